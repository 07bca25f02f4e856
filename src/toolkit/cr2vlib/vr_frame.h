// Frames: the working form of one object for the skeleton stages, its rows as runs with one
// 16-bit value a pixel, and the chamfer distance transform that fills those values.
//
// Values after the transform are 10/14 chamfer distances (10 for an edge step, 14 for a diagonal
// one) from the pixel to the nearest pixel outside the object: about ten times the distance in
// pixels. Bit 15 is left to the marks of the later stages, so distances stay below 32768. A value
// of 0 inside a run is a background pixel of the later stages.
#pragma once

#include <algorithm>
#include <cstdint>

#include "toolkit/cr2vlib/vr_objects.h"
#include "toolkit/cr2vlib/vr_raster.h"

namespace zun::cr2vlib {

inline constexpr std::uint16_t kVrEdgeStep = 10;
inline constexpr std::uint16_t kVrDiagonalStep = 14;
inline constexpr std::uint16_t kVrMark = 0x8000;
inline constexpr std::uint16_t kVrDistanceBits = 0x7fff;

struct VrFrameSlot {
    std::uint16_t start;    // absolute picture column
    std::uint16_t length;   // pixels; 0 is an empty slot
    std::uint16_t* values;  // one a pixel, or null
};

struct VrFrameRow {
    VrFrameRow* prev;
    VrFrameRow* next;
    std::int32_t slotCount;
    VrFrameSlot* slots;  // left to right
};

struct VrFrame {
    VrFrameRow* firstRow;  // row ymin
    VrFrameRow* lastRow;   // row ymax
    std::int32_t pixelCount;
    std::uint16_t xmin, xmax, ymin, ymax;
};

VrFrame* VrFrameCreator(const VrObject* object);
VrFrameRow* CreateFrameRecd(VrRaster* raster, std::uint16_t rowIndex);
// Links one row record for each of the raster's first `rows` rows into the frame, top to bottom,
// then frees the raster. A row that cannot be made frees the raster itself; the frame is then
// freed too and the failure goes on up, so that the caller is left holding neither.
void vrFrameTakeRows(VrFrame* frame, VrRaster* raster, std::uint16_t rows);
void vrFreeFrame(VrFrame* frame);
void vrFreeFrameRow(VrFrameRow* row);
VrFrame* VrDistTransform(VrFrame* frame);

// Reads the values of a neighbouring row at columns asked in any order (cheapest when they move
// steadily one way). A column outside the row's runs, or in a run without values, reads 0.
class VrRowReader {
public:
    explicit VrRowReader(const VrFrameRow* row) : row_(row) {}
    // The value's address, or null when the column has none. Inline: the distance transform and
    // the skeleton stages ask it several times a pixel.
    std::uint16_t* At(std::int32_t x) {
        if (!row_ || row_->slotCount == 0) return nullptr;
        const VrFrameSlot* slots = row_->slots;
        while (slot_ > 0 && slots[slot_].start > x) --slot_;
        while (slot_ + 1 < row_->slotCount && slots[slot_].start + slots[slot_].length <= x)
            ++slot_;
        const VrFrameSlot& s = slots[slot_];
        if (x < s.start || x >= s.start + s.length || !s.values) return nullptr;
        return &s.values[x - s.start];
    }
    std::uint16_t Value(std::int32_t x) {
        const std::uint16_t* v = At(x);
        return v ? *v : 0;
    }
    // The values of columns [first, first + count) into out[0 .. count), each under the mask;
    // what Value would read for each column, in one sweep over the runs that cover them.
    template <typename T>
    void Span(std::int32_t first, std::int32_t count, T* out, std::uint16_t mask = 0xffff) {
        if (count <= 0) return;
        std::fill(out, out + count, T{0});
        ForEachCovered(first, count, [&](std::int32_t at, const std::uint16_t* value) {
            out[at] = static_cast<T>(*value & mask);
        });
    }

    // The addresses of columns [first, first + count) into out[0 .. count): what At would give
    // for each column, in one sweep.
    void Addresses(std::int32_t first, std::int32_t count, std::uint16_t** out) {
        if (count <= 0) return;
        std::fill(out, out + count, nullptr);
        ForEachCovered(first, count,
                       [&](std::int32_t at, std::uint16_t* value) { out[at] = value; });
    }

private:
    // Calls put(column - first, the address of its value) for each column of [first, first +
    // count) that a run with values covers, from the left; the slot cursor moves as for At.
    template <typename Put>
    void ForEachCovered(std::int32_t first, std::int32_t count, Put put) {
        if (!row_ || row_->slotCount == 0) return;
        const VrFrameSlot* slots = row_->slots;
        const std::int32_t end = first + count;
        while (slot_ > 0 && slots[slot_ - 1].start + slots[slot_ - 1].length > first) --slot_;
        while (slot_ + 1 < row_->slotCount && slots[slot_].start + slots[slot_].length <= first)
            ++slot_;
        for (std::int32_t k = slot_; k < row_->slotCount && slots[k].start < end; ++k) {
            const VrFrameSlot& s = slots[k];
            if (!s.values) continue;
            const std::int32_t from = std::max<std::int32_t>(first, s.start);
            const std::int32_t to = std::min<std::int32_t>(end, s.start + s.length);
            for (std::int32_t x = from; x < to; ++x) put(x - first, &s.values[x - s.start]);
        }
    }

    const VrFrameRow* row_;
    std::int32_t slot_ = 0;
};

// Drops a slot's value array (the slot then reads as without values) when no pixel of the slot
// is non-zero. The array's memory belongs to the row and goes with it.
void vrDropEmptyValues(VrFrameSlot& slot);

}  // namespace zun::cr2vlib
