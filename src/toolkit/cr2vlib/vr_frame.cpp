// Frames and the distance transform (see vr_frame.h).
//
// The transform is the classic two-pass chamfer transform with the 3 x 3 mask, computed on the
// runs. The forward pass (rows down, pixels rightwards) takes the minimum over the neighbours
// already visited (left, upper left, up, upper right) of their value plus the step weight, a
// neighbour outside the object counting 0; the backward pass (rows up, pixels leftwards) does the
// same with the mirrored neighbours. Any path to the background is a chain of such steps whose
// direction changes at most once between the forward and the backward half-planes, so the two
// passes give the exact weighted distance.
#include "toolkit/cr2vlib/vr_frame.h"

#include <algorithm>
#include <new>
#include <vector>

#include "toolkit/cr2vlib/vr_errors.h"
#include "toolkit/kestrix/picture/ogmm_pool.h"
#include "toolkit/kestrix/picture/tool_error.h"

namespace zun::cr2vlib {

namespace kx = zun::kestrix;

namespace {

constexpr const char* kFrameNoMemory = "VrFrameCreator - Insufficient memory";
constexpr const char* kBlackSlice = "VrFrameCreator - BlackSlice";
constexpr const char* kIllegalOffset = "VrFrameCreator - illegal offset in CreateFrameRecd";

std::uint16_t Saturate(std::int32_t v) {
    return static_cast<std::uint16_t>(std::min<std::int32_t>(v, kVrDistanceBits));
}

}  // namespace

void vrDropEmptyValues(VrFrameSlot& slot) {
    if (!slot.values) return;
    for (std::int32_t i = 0; i < slot.length; ++i)
        if (slot.values[i]) return;
    // The values live in their row's block and go with it.
    slot.values = nullptr;
}

namespace {

// Where a row's value arrays start in its block: right after its slots.
std::uint16_t* ValueArea(VrFrameRow* row) {
    return reinterpret_cast<std::uint16_t*>(row->slots + row->slotCount);
}

}  // namespace

// A row is one block: the row, its slots, and room for one value a pixel of every slot, which
// the distance transform hands out. One allocation a row instead of one for the row, one for
// its slots and one for each slot's values.
VrFrameRow* CreateFrameRecd(VrRaster* raster, std::uint16_t rowIndex) {
    std::int32_t count = 0;
    std::size_t pixels = 0;
    for (const VrRun* r = raster->rows[rowIndex]; r; r = r->next) {
        ++count;
        pixels += static_cast<std::size_t>(r->last - r->first + 1);
    }
    if (count == 0) {
        vrRasterFree(raster);
        vrFailFatal("vrframcr", __LINE__, kx::log_code::kInternal, kIllegalOffset);
    }
    static_assert(sizeof(VrFrameRow) % alignof(VrFrameSlot) == 0);
    static_assert(sizeof(VrFrameSlot) % alignof(std::uint16_t) == 0);
    const std::size_t bytes = sizeof(VrFrameRow) +
                              static_cast<std::size_t>(count) * sizeof(VrFrameSlot) +
                              pixels * sizeof(std::uint16_t);
    auto* row = static_cast<VrFrameRow*>(kx::vrCalloc(1, bytes));
    if (!row) {
        vrRasterFree(raster);
        vrFailMemory("vrframcr", __LINE__, kFrameNoMemory);
    }
    auto* slots = reinterpret_cast<VrFrameSlot*>(row + 1);
    row->slotCount = count;
    row->slots = slots;
    std::int32_t k = 0;
    for (const VrRun* r = raster->rows[rowIndex]; r; r = r->next, ++k)
        slots[k] =
            VrFrameSlot{r->first, static_cast<std::uint16_t>(r->last - r->first + 1), nullptr};
    return row;
}

VrFrame* VrFrameCreator(const VrObject* object) {
    auto* frame = static_cast<VrFrame*>(kx::vrCalloc(1, sizeof(VrFrame)));
    if (!frame) vrFailMemory("vrframcr", __LINE__, kFrameNoMemory);
    frame->pixelCount = object->pixelCount;
    frame->xmin = static_cast<std::uint16_t>(object->xmin);
    frame->xmax = static_cast<std::uint16_t>(object->xmax);
    frame->ymin = static_cast<std::uint16_t>(object->ymin);
    frame->ymax = static_cast<std::uint16_t>(object->ymax);
    const auto rows = static_cast<std::uint16_t>(object->ymax - object->ymin + 1);
    VrRaster* raster = vrRasterCreate(rows, static_cast<std::uint16_t>(object->xmax + 1));
    // The runs go into the canvas row by row from right to left, so that each lands in front of
    // its row's first run and costs the same however many runs the row already holds; the canvas
    // joins runs that touch whatever order they come in.
    struct Span {
        std::int32_t row, start, length;
    };
    std::vector<Span> spans;
    try {
        vrForEachRun(object, [&](std::int32_t row, std::int32_t start, std::int32_t length) {
            spans.push_back({row, start, length});
        });
    } catch (const std::bad_alloc&) {
        vrRasterFree(raster);
        kx::vrFree(frame);
        vrFailMemory("vrframcr", __LINE__, kFrameNoMemory);
    }
    std::sort(spans.begin(), spans.end(), [](const Span& a, const Span& b) {
        return a.row != b.row ? a.row < b.row : a.start > b.start;
    });
    bool sliceRefused = false;
    for (const Span& span : spans)
        if (!vrRasterSetSpan(raster, static_cast<std::uint16_t>(span.start),
                             static_cast<std::uint16_t>(span.row - object->ymin),
                             static_cast<std::uint16_t>(span.length)))
            sliceRefused = true;
    if (sliceRefused) {
        vrRasterFree(raster);
        kx::vrFree(frame);
        vrFailFatal("vrframcr", __LINE__, kx::log_code::kInternal, kBlackSlice);
    }
    vrFrameTakeRows(frame, raster, rows);
    return frame;
}

void vrFrameTakeRows(VrFrame* frame, VrRaster* raster, std::uint16_t rows) {
    VrFrameRow* last = nullptr;
    try {
        for (std::uint16_t r = 0; r < rows; ++r) {
            VrFrameRow* row = CreateFrameRecd(raster, r);
            row->prev = last;
            if (last)
                last->next = row;
            else
                frame->firstRow = row;
            last = row;
            frame->lastRow = row;
        }
    } catch (...) {
        vrFreeFrame(frame);
        throw;
    }
    vrRasterFree(raster);
}

void vrFreeFrameRow(VrFrameRow* row) {
    kx::vrFree(row);
}

void vrFreeFrame(VrFrame* frame) {
    if (!frame) return;
    for (VrFrameRow* row = frame->firstRow; row;) {
        VrFrameRow* next = row->next;
        vrFreeFrameRow(row);
        row = next;
    }
    kx::vrFree(frame);
}

namespace {

// The values of a neighbouring row at columns first-1 .. first+length, read in one sweep. The
// passes never change the neighbouring row while they work on a row, so it can be read first.
void ReadAround(VrRowReader& reader, std::int32_t first, std::int32_t length,
                std::vector<std::int32_t>& out) {
    out.resize(static_cast<std::size_t>(length) + 2);
    reader.Span(first - 1, length + 2, out.data());
}

// Forward pass over one row: left, upper left, up and upper right.
void ForwardRow(VrFrameRow* row, std::vector<std::int32_t>& near) {
    VrRowReader above(row->prev);
    for (std::int32_t k = 0; k < row->slotCount; ++k) {
        VrFrameSlot& s = row->slots[k];
        ReadAround(above, s.start, s.length, near);
        std::int32_t left = 0;
        for (std::int32_t i = 0; i < s.length; ++i) {
            std::int32_t v = left + kVrEdgeStep;
            v = std::min(v, near[i] + kVrDiagonalStep);
            v = std::min(v, near[i + 1] + kVrEdgeStep);
            v = std::min(v, near[i + 2] + kVrDiagonalStep);
            s.values[i] = Saturate(v);
            left = s.values[i];
        }
    }
}

// Backward pass over one row: right, lower right, down and lower left.
void BackwardRow(VrFrameRow* row, std::vector<std::int32_t>& near) {
    VrRowReader below(row->next);
    for (std::int32_t k = row->slotCount - 1; k >= 0; --k) {
        VrFrameSlot& s = row->slots[k];
        ReadAround(below, s.start, s.length, near);
        std::int32_t right = 0;
        for (std::int32_t i = s.length - 1; i >= 0; --i) {
            std::int32_t v = s.values[i];
            v = std::min(v, right + kVrEdgeStep);
            v = std::min(v, near[i + 2] + kVrDiagonalStep);
            v = std::min(v, near[i + 1] + kVrEdgeStep);
            v = std::min(v, near[i] + kVrDiagonalStep);
            s.values[i] = Saturate(v);
            right = s.values[i];
        }
    }
}

}  // namespace

VrFrame* VrDistTransform(VrFrame* frame) {
    // The rows were made with room for their values, zero until the passes fill them.
    for (VrFrameRow* row = frame->firstRow; row; row = row->next) {
        std::uint16_t* next = ValueArea(row);
        for (std::int32_t k = 0; k < row->slotCount; ++k) {
            VrFrameSlot& s = row->slots[k];
            if (s.length == 0) continue;
            s.values = next;
            next += s.length;
        }
    }
    std::vector<std::int32_t> near;
    for (VrFrameRow* row = frame->firstRow; row; row = row->next) ForwardRow(row, near);
    for (VrFrameRow* row = frame->lastRow; row; row = row->prev) BackwardRow(row, near);
    return frame;
}

}  // namespace zun::cr2vlib
