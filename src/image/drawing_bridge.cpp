// The drawing bridge; see drawing_bridge.h.
//
// One drawing pass: the display start sizes the run-list store for the target's definition and
// raises the pending flag; the row sink keeps each row's run list (the toolkit writes every row
// into the same buffer, whose address the sink hands back); the display end pastes. The paste
// reads the host image through a pipe wrapped in `CDrawAtil` and pastes it onto the same image,
// so that only the rows the filter paints are touched. Row r of the pass is image row r: the
// bridge's layer shows the whole picture at one display row per picture row.
//
// Runs are (first black column, first white column after it) pairs of 32-bit ints ended by a
// pair holding -1. Host image rows hold one bit a pixel, column c under the mask 0x80 >> (c % 8)
// of byte c / 8.
#include "image/drawing_bridge.h"

#include <algorithm>
#include <cstdint>
#include <cstring>
#include <functional>
#include <new>

#include "image/image_state.h"
#include "image/toolkit_wrappers.h"
#include "platform/cad/database_image.h"
#include "platform/cad/editor.h"
#include "platform/cad/editor_core.h"
#include "platform/imaging/image.h"
#include "platform/os/bits.h"
#include "shell/database_helpers.h"
#include "shell/draw_order.h"
#include "shell/error_report.h"

namespace {

// The row buffer is at least this many ints, and at least the larger image side.
constexpr int32_t kMinimumRowBuffer = 8192;
// A row's run list can hold one pair for every other pixel and a closing pair: width + 3 ints,
// and the toolkit writes a leading pair in some passes. Room for width + 5 is always kept.
constexpr int32_t kRowBufferSlack = 5;
// The ints beyond the capacity the buffer is allocated with.
constexpr int32_t kRowBufferExtra = 2;
constexpr int32_t kRunEnd = -1;
constexpr int32_t kBackgroundColour = 2;
constexpr int32_t kForegroundColour = 0;

// Rows that do not reach the drawing's image leave it without the edit the toolkit made: the
// running command fails, so that a script saves no image that lacks it. (The pick image only
// shows the selection; a paste into it that fails loses nothing.)
void FailCommand(const char* why) {
    zun::cad::TheEditor().FailActiveCommand(why);
}

struct RowRecord {
    int32_t cursor = 0;         // the image row the next stored row belongs to
    int32_t* buffer = nullptr;  // the row buffer
};

struct BridgeState {
    std::vector<int32_t> rowBuffer;
    int32_t capacity = 0;
    RowRecord record;
    std::unique_ptr<RunListStore> store;
    int32_t targetWidth = 0;
    int32_t targetHeight = 0;
    int32_t pending = 0;
    int32_t paint = 1;
};

BridgeState& Bridge() {
    static BridgeState state;
    return state;
}

// The image definition of the drawing target; false (with its message) when the target does not
// open.
bool TargetDefinition(AcDbObjectId target, AcDbObjectId* definition) {
    AcDbObjectPointer<AcDbRasterImage> entity(target, AcDb::kForRead);
    if (!entity) {
        acutPrintf(L" Can't open image\n");
        return false;
    }
    *definition = entity->imageDefId();
    return true;
}

}  // namespace

// ---------------------------------------------------------------------------------------------
// The run-list store

bool RunListStore::Alloc(int32_t rows) {
    if (RowCount() < rows) {
        Release();
    } else {
        FreeRows();
        if (!rows_.empty()) return true;
    }
    try {
        rows_.resize(static_cast<size_t>(std::max(rows, 0)));
    } catch (const std::bad_alloc&) {
        rows_.clear();
        return false;
    }
    return true;
}

bool RunListStore::SetRow(int32_t row, const int32_t* runs) {
    if (rows_.empty() || row < 0 || row >= RowCount()) return false;
    int32_t pairs = 0;
    while (runs[2 * pairs] != kRunEnd && runs[2 * pairs + 1] != kRunEnd) ++pairs;
    if (pairs == 0) return true;
    std::unique_ptr<int32_t[]> copy(new (std::nothrow) int32_t[2 * (pairs + 1)]);
    if (!copy) {
        outOfMemory_ = true;
        return false;
    }
    std::copy(runs, runs + 2 * (pairs + 1), copy.get());
    rows_[static_cast<size_t>(row)] = std::move(copy);
    return true;
}

void RunListStore::FreeRows() {
    for (auto& row : rows_) row.reset();
}

void RunListStore::Release() {
    rows_.clear();
    rows_.shrink_to_fit();
}

const int32_t* RunListStore::Row(int32_t row) const {
    if (row < 0 || row >= RowCount()) return nullptr;
    return rows_[static_cast<size_t>(row)].get();
}

// ---------------------------------------------------------------------------------------------
// The filter

namespace {

// Sets (black) or clears the pixels first .. end - 1 of a row of `width` pixels.
void PaintRunInto(int32_t first, int32_t end, uint8_t* bytes, int32_t width, bool black) {
    first = std::max(first, 0);
    end = std::min(end, width);
    if (first >= end) return;
    // The run's first and last bytes are painted under a mask, the whole bytes between at once.
    auto paint = [&](int32_t byte, uint8_t mask) {
        if (black) {
            bytes[byte] |= mask;
        } else {
            bytes[byte] &= static_cast<uint8_t>(~mask);
        }
    };
    const int32_t firstByte = first / 8, lastByte = (end - 1) / 8;
    const auto from = static_cast<uint8_t>(0xffu >> (first % 8));
    const auto to = static_cast<uint8_t>(0xff00u >> ((end - 1) % 8 + 1));
    if (firstByte == lastByte) {
        paint(firstByte, static_cast<uint8_t>(from & to));
        return;
    }
    paint(firstByte, from);
    if (lastByte > firstByte + 1)
        std::memset(bytes + firstByte + 1, black ? 0xff : 0,
                    static_cast<size_t>(lastByte - firstByte - 1));
    paint(lastByte, to);
}

// Sets (black) or clears the bits of `mask` in the 8 bytes from `at`, read as one big-endian word.
void PaintWindow(uint8_t* at, uint64_t mask, bool black) {
    const uint64_t window = zun::os::LoadBigEndian64(at);
    zun::os::StoreBigEndian64(at, black ? window | mask : window & ~mask);
}

// Paints a row's runs. Most runs of a page are short: one that lies inside the 8 bytes from its
// first byte, with those bytes inside the row, is painted as one word; the others byte by byte.
void FillRowRunsFrom(const RunListStore& store, int32_t row, uint8_t* bytes, int32_t width,
                     bool black) {
    const int32_t* runs = store.Row(row);
    if (!runs) return;
    const int32_t rowBytes = width > 0 ? (width - 1) / 8 + 1 : 0;
    for (; runs[0] != kRunEnd && runs[1] != kRunEnd; runs += 2) {
        const int32_t first = std::max(runs[0], 0), end = std::min(runs[1], width);
        if (first >= end) continue;
        const int32_t byte = first / 8, shift = first % 8, length = end - first;
        if (shift + length <= 64 && byte + 8 <= rowBytes) {
            const uint64_t mask = (~uint64_t{0} >> (64 - length)) << (64 - shift - length);
            PaintWindow(bytes + byte, mask, black);
            continue;
        }
        PaintRunInto(first, end, bytes, width, black);
    }
}

}  // namespace

CDrawAtil::CDrawAtil(Atil::RowProviderInterface* input) {
    connectInput(input);
    const Atil::Size size = input->size();
    total_ = remaining_ = size.height;
    // Runs are clipped to the rows of the image this filter paints.
    Bridge().targetWidth = size.width;
    init(size);
}

CDrawAtil::CDrawAtil(Atil::RowProviderInterface* input, std::shared_ptr<const RunListStore> rows,
                     int32_t paint)
    : rows_(std::move(rows)), paint_(paint) {
    connectInput(input);
    const Atil::Size size = input->size();
    total_ = remaining_ = size.height;
    width_ = size.width;
    init(size);
}

void CDrawAtil::getNextRow(Atil::DataBuffer& buffer) {
    input(0)->getNextRow(buffer);
    if (remaining_ <= 0) return;
    if (rows_)
        FillRowRunsFrom(*rows_, total_ - remaining_, buffer.dataPtr(), width_, paint_ == 1);
    else
        IsmFillRowRuns(total_ - remaining_, buffer.dataPtr());
    --remaining_;
}

void IsmPaintRun(int32_t first, int32_t end, uint8_t* bytes) {
    PaintRunInto(first, end, bytes, Bridge().targetWidth, Bridge().paint == 1);
}

void IsmFillRowRuns(int32_t row, uint8_t* bytes) {
    if (!Bridge().store) return;
    FillRowRunsFrom(*Bridge().store, row, bytes, Bridge().targetWidth, Bridge().paint == 1);
}

// ---------------------------------------------------------------------------------------------
// The row buffer and the registration

int32_t IsmAllocRowBuffer(int32_t capacity) {
    BridgeState& bridge = Bridge();
    try {
        bridge.rowBuffer.assign(static_cast<size_t>(capacity) + kRowBufferExtra, 0);
        bridge.capacity = capacity;
    } catch (const std::bad_alloc&) {
        bridge.rowBuffer.clear();
        bridge.capacity = 0;
        ReportError(kErrorAllocation);
        return 0;
    }
    return 1;
}

void IsmReleaseRowBuffer() {
    Bridge().rowBuffer.clear();
    Bridge().rowBuffer.shrink_to_fit();
    Bridge().capacity = 0;
}

void IsmFreeRowBuffer() {
    IsmReleaseRowBuffer();
}

int32_t IsmPrepareDrawing(double width, double height) {
    BridgeState& bridge = Bridge();
    int32_t needed = static_cast<int32_t>(std::max(width, height));
    needed = std::max(needed, kMinimumRowBuffer);
    needed = std::max(needed, static_cast<int32_t>(width) + kRowBufferSlack);
    if (bridge.capacity < needed && !IsmAllocRowBuffer(needed)) return 0;
    bridge.record.cursor = 0;
    bridge.record.buffer = bridge.rowBuffer.data();
    IsmRegisterDrawing();
    return 1;
}

int32_t IsmRegisterDrawing() {
    BridgeState& bridge = Bridge();
    return RegisterDisplayCallbacks(0, bridge.rowBuffer.empty() ? nullptr : bridge.rowBuffer.data(),
                                    &bridge.record, IsmDrawingMode, DrawingInitializer, IsmStoreRow,
                                    IsmFinishDrawing);
}

int32_t IsmUnregisterDrawing() {
    return ClearDisplayCallbacks();
}

int32_t IsmCancelEdit() {
    IsmUnregisterDrawing();
    RasterEdit(REDIT_CANCEL, nullptr);
    return IsmRegisterDrawing();
}

// ---------------------------------------------------------------------------------------------
// The callbacks

int32_t IsmPrepareRunStore(AcDbObjectId target) {
    BridgeState& bridge = Bridge();
    AcDbObjectId definitionId;
    if (!TargetDefinition(target, &definitionId)) return 0;
    if (!bridge.store) {
        bridge.store.reset(new (std::nothrow) RunListStore());
        if (!bridge.store) {
            acutPrintf(L" Out of memory\n");
            FailCommand("out of memory");
            return 0;
        }
    }
    {
        AcDbObjectPointer<AcDbRasterImageDef> definition(definitionId, AcDb::kForRead);
        if (!definition) {
            acutPrintf(L" Can't open image def\n");
            return 0;
        }
        const AcGeVector2d size = definition->size();
        bridge.targetWidth = static_cast<int32_t>(size.x);
        bridge.targetHeight = static_cast<int32_t>(size.y);
    }
    // A new pass starts with a clean store: an earlier shortage has been reported already.
    bridge.store->ClearOutOfMemory();
    if (!bridge.store->Alloc(bridge.targetHeight)) {
        FailCommand("out of memory");
        return 0;
    }
    bridge.pending = 1;
    return 1;
}

int32_t DrawingInitializer(void* context, int32_t firstRow, int32_t, int32_t, int32_t) {
    if (!context) {
        acutPrintf(L" DrawingInitializer() Context is NULL\n");
        return 0;
    }
    static_cast<RowRecord*>(context)->cursor = firstRow;
    return IsmPrepareRunStore(GetIsmState().GetDrawTargetId());
}

int32_t* IsmStoreRow(void* context) {
    auto* record = static_cast<RowRecord*>(context);
    BridgeState& bridge = Bridge();
    if (bridge.store) bridge.store->SetRow(record->cursor, record->buffer);
    ++record->cursor;
    return record->buffer;
}

int32_t IsmFinishDrawing(void* context) {
    if (context) static_cast<RowRecord*>(context)->cursor = 0;
    const CIsmState& state = GetIsmState();
    if (!state.GetCloneEntityId().isNull()) MoveToTopDrawOrder(state.GetCloneEntityId());
    IsmDraw(state.GetDrawTargetId());
    return 1;
}

void IsmDrawingMode(int32_t first, int32_t) {
    BridgeState& bridge = Bridge();
    bridge.paint = first == kBackgroundColour ? 0 : 1;
    if (GetIsmState().GetMode() == kIsmModeClone && first == kForegroundColour) bridge.paint = 0;
}

namespace {

// Pastes the image onto itself through the filter `make` wraps around a read pipe of the whole
// image: null, or the message of the pipe that could not be made.
template <typename MakeFilter>
const wchar_t* PasteThroughFilter(Atil::Image& image, MakeFilter make) {
    Atil::RowProviderInterface* pipe = nullptr;
    try {
        pipe = image.read(image.size(), Atil::Offset{0, 0});
    } catch (const Atil::Exception&) {
        pipe = nullptr;
    }
    if (!pipe) return L"\n IsmDraw - Failed to create pipe\n";
    if (!pipe->isValid()) {
        delete pipe;
        return L"\n IsmDraw - Pipe is not valid\n";
    }
    CDrawAtil* filter = make(pipe);
    if (!filter) {
        delete pipe;
        return L"\n IsmDraw - Failed to create pipe\n";
    }
    if (filter->isValid()) {
        image.paste(filter, Atil::Offset{0, 0}, false);
    } else {
        delete filter;
    }
    return nullptr;
}

// Hands the pass's rows, with the paint value they were stored with, to the pick definition as
// a paste put off until its pixels are looked at. Nothing shows the pick image on its own, and a
// pick usually ends by clearing it, so most such pastes are never made. False, with nothing
// changed, when there is no memory to keep the rows back; else the definition's status is in
// `status`.
bool KeepBackForPickImage(AcDbRasterImageDef& definition, Acad::ErrorStatus* status) {
    BridgeState& bridge = Bridge();
    std::shared_ptr<RunListStore> rows;
    std::function<void(Atil::Image&)> paste;
    try {
        rows = std::make_shared<RunListStore>();
        paste = [rows, paint = bridge.paint](Atil::Image& image) {
            const wchar_t* failure = PasteThroughFilter(image, [&](Atil::RowProviderInterface* p) {
                return new (std::nothrow) CDrawAtil(p, rows, paint);
            });
            if (failure) acutPrintf(L"%s", failure);
        };
    } catch (const std::bad_alloc&) {
        return false;
    }
    *rows = std::move(*bridge.store);
    *status = definition.zunDeferPaint(std::move(paste));
    return true;
}

}  // namespace

int32_t IsmDraw(AcDbObjectId target) {
    BridgeState& bridge = Bridge();
    if (!bridge.pending) return 0;
    bridge.pending = 0;
    if (bridge.store->OutOfMemory()) {
        acutPrintf(L"\n  Error: Out of memory\n");
        bridge.store->FreeRows();
        FailCommand("out of memory");
        return 0;
    }
    AcDbObjectId definitionId;
    if (!TargetDefinition(target, &definitionId)) return 0;
    const bool current = definitionId == GetIsmState().GetImageDefId();
    constexpr const char* kNotPasted = "the edit could not be pasted into the drawing's image";
    AcDbRasterImageDef* definition = nullptr;
    const Acad::ErrorStatus open = acdbOpenObject(definition, definitionId, AcDb::kForWrite);
    if (open != Acad::eOk) {
        acutPrintf(L"%s", acadErrorStatusText(open));
        acutPrintf(L" Can't open image def for write\n");
        if (current) FailCommand(kNotPasted);
        return 0;
    }
    if (Acad::ErrorStatus kept = Acad::eOk;
        definitionId == GetIsmState().GetPickDefId() && KeepBackForPickImage(*definition, &kept)) {
        if (kept != Acad::eOk) {
            acutPrintf(L"%s", acadErrorStatusText(kept));
            acutPrintf(L" Can't open image (IeImg)\n");
        }
        definition->close();
        return kept == Acad::eOk ? 1 : 0;
    }
    Atil::Image* image = nullptr;
    const Acad::ErrorStatus status = definition->openImage(image);
    if (status != Acad::eOk || !image) {
        acutPrintf(L"%s", acadErrorStatusText(status));
        definition->close();
        acutPrintf(L" Can't open image (IeImg)\n");
        if (current) FailCommand(kNotPasted);
        return 0;
    }
    auto giveUp = [&](const wchar_t* message) {
        acutPrintf(L"%s", message);
        definition->closeImage();
        definition->close();
        if (current) FailCommand(kNotPasted);
        return 0;
    };
    if (!image->isValid()) return giveUp(L"\n pImage not valid\n");
    const wchar_t* failure = PasteThroughFilter(*image, [](Atil::RowProviderInterface* pipe) {
        return new (std::nothrow) CDrawAtil(pipe);
    });
    if (failure) return giveUp(failure);
    // Every paste into the current image is an edit the next save must write.
    if (current) definition->setImageModified(true);
    definition->closeImage();
    definition->close();
    bridge.store->FreeRows();
    return 1;
}

int32_t IsmRowBufferCapacity() {
    return Bridge().capacity;
}

RunListStore& IsmRunStore() {
    if (!Bridge().store) Bridge().store = std::make_unique<RunListStore>();
    return *Bridge().store;
}

int32_t IsmPaintValue() {
    return Bridge().paint;
}
