// The drawing bridge: the toolkit's display callbacks that carry every repainted row of the
// drawing target back into the host image the drawing shows. Rows arrive as run lists while the
// toolkit repaints; they are kept in a run-list store and, at the end of the pass, painted into
// the host image by the `CDrawAtil` filter while the image is pasted onto itself. The pick image
// only shows a selection: a pass into it keeps its rows and is pasted when the pick image's
// pixels are next looked at, or dropped when the pick image is cleared first.
#pragma once

#include <cstdint>
#include <memory>
#include <vector>

#include "platform/cad/database.h"
#include "platform/imaging/row_provider.h"

// One run list per image row, as the display row sink received them.
class RunListStore {
public:
    RunListStore() = default;
    ~RunListStore() { Release(); }
    RunListStore(const RunListStore&) = delete;
    RunListStore& operator=(const RunListStore&) = delete;
    // Takes the other's rows and flag over; the other is left without slots.
    RunListStore& operator=(RunListStore&& other) noexcept {
        rows_ = std::move(other.rows_);
        other.rows_.clear();
        outOfMemory_ = other.outOfMemory_;
        return *this;
    }

    // Room for n rows, every row empty. False when the slot array cannot be had.
    bool Alloc(int32_t rows);
    // Keeps a copy of the row's run list; a list without runs is not kept. False (and the
    // out-of-memory flag set) when the copy cannot be had, or without slots.
    bool SetRow(int32_t row, const int32_t* runs);
    void FreeRows();
    void Release();

    const int32_t* Row(int32_t row) const;
    int32_t RowCount() const { return static_cast<int32_t>(rows_.size()); }
    bool OutOfMemory() const { return outOfMemory_; }
    void ClearOutOfMemory() { outOfMemory_ = false; }

private:
    std::vector<std::unique_ptr<int32_t[]>> rows_;
    bool outOfMemory_ = false;
};

// The filter that paints the stored runs into each row flowing through it: the bridge's store
// with its paint value, or the rows of a pass kept back with the paint value it had.
class CDrawAtil : public Atil::ImageFilter {
public:
    explicit CDrawAtil(Atil::RowProviderInterface* input);
    CDrawAtil(Atil::RowProviderInterface* input, std::shared_ptr<const RunListStore> rows,
              int32_t paint);
    void getNextRow(Atil::DataBuffer& buffer) override;
    std::int32_t rowsRemaining() override { return remaining_; }

private:
    int32_t total_ = 0;
    int32_t remaining_ = 0;
    std::shared_ptr<const RunListStore> rows_;  // null: the bridge's store
    int32_t paint_ = 1;
    int32_t width_ = 0;
};

// Row buffer handed to the toolkit (capacity n, room for n + 2 ints).
int32_t IsmAllocRowBuffer(int32_t capacity);
void IsmReleaseRowBuffer();
// Sizes the row buffer for an image of this size and registers the callbacks: 1 or 0.
int32_t IsmPrepareDrawing(double width, double height);
// Registers the bridge's callbacks for layer 0; the status of the last RasterEdit call.
int32_t IsmRegisterDrawing();
// Removes every display callback.
int32_t IsmUnregisterDrawing();
// REDIT_CANCEL with no callbacks in place, then the callbacks again; the registration's status.
int32_t IsmCancelEdit();
// Sizes the run-list store for the target entity's definition: 1 or 0.
int32_t IsmPrepareRunStore(AcDbObjectId target);
// Pastes the stored rows into the target's host image: 1 pasted, 0 not. Into the pick image
// the paste is put off until its pixels are looked at (a clear drops it).
int32_t IsmDraw(AcDbObjectId target);
// Paints the stored runs of one row into its bytes (one bit a pixel, top bit leftmost).
void IsmFillRowRuns(int32_t row, uint8_t* bytes);
void IsmPaintRun(int32_t first, int32_t end, uint8_t* bytes);

// The callbacks, for the toolkit.
int32_t DrawingInitializer(void* context, int32_t firstRow, int32_t firstColumn, int32_t rows,
                           int32_t columns);
int32_t* IsmStoreRow(void* context);
int32_t IsmFinishDrawing(void* context);
void IsmDrawingMode(int32_t first, int32_t second);

// What the bridge holds, for tests: the row buffer's capacity (ints), the store, the paint value.
int32_t IsmRowBufferCapacity();
RunListStore& IsmRunStore();
int32_t IsmPaintValue();

// Frees the row buffer of the drawing passes (module unload).
void IsmFreeRowBuffer();
