// Row runs of one colour and the whitening of edge-tile padding.
#include "toolkit/kestrix/rast/row_runs.h"

#include "toolkit/kestrix/picture/row_access.h"
#include "toolkit/kestrix/picture/tile_undo.h"
#include "toolkit/kestrix/picture/tool_error.h"

namespace zun::kestrix {

namespace {

// One reused run buffer per thread of control; rows are read one at a time.
std::vector<int32_t>& RunBuffer(std::size_t pixels) {
    static std::vector<int32_t> buffer;
    if (buffer.size() < pixels + kSlineSpare) buffer.resize(pixels + kSlineSpare);
    return buffer;
}

}  // namespace

void ReadColourRuns(const TPicture* picture, int32_t row, int32_t t, int32_t u, int32_t colour,
                    std::vector<RowRun>& runs) {
    runs.clear();
    if (t > u) return;
    std::vector<int32_t>& buffer = RunBuffer(static_cast<std::size_t>(u - t + 1));
    GetRowRunsTPicture(picture, static_cast<uint32_t>(row), buffer.data(), static_cast<uint32_t>(t),
                       static_cast<uint32_t>(u), nullptr);
    if (colour == kBlack) {
        for (const int32_t* p = buffer.data(); p[0] != kSlineEnd; p += 2)
            runs.push_back({p[0], p[1]});
        return;
    }
    int32_t whiteStart = t;
    for (const int32_t* p = buffer.data(); p[0] != kSlineEnd; p += 2) {
        if (p[0] > whiteStart) runs.push_back({whiteStart, p[0]});
        whiteStart = p[1];
    }
    if (whiteStart <= u) runs.push_back({whiteStart, u + 1});
}

bool WriteRowRuns(TPicture* picture, int32_t row, const RowRun* runs, std::size_t count,
                  int32_t colour) {
    if (count == 0) return true;
    std::vector<int32_t> sline;
    sline.reserve(2 * count + 2);
    for (std::size_t i = 0; i < count; ++i) {
        sline.push_back(runs[i].start);
        sline.push_back(runs[i].end);
    }
    sline.push_back(kSlineEnd);
    sline.push_back(kSlineEnd);
    return PutRowRunsTPicture(picture, static_cast<uint32_t>(row), sline.data(), colour) != 0;
}

bool WriteRowRuns(TPicture* picture, int32_t row, const std::vector<RowRun>& runs, int32_t colour) {
    return WriteRowRuns(picture, row, runs.data(), runs.size(), colour);
}

namespace {

// Clears the pixels of one slot's tile outside `keepColumns` x `keepRows` (counted from the tile's
// top-left corner). A black marker becomes a tile; a slot not yet saved is saved first while the
// picture records.
bool WhitenTileOutside(TPicture* picture, TileSlot& slot, int32_t keepColumns, int32_t keepRows) {
    if (SlotIsWhite(slot)) return true;
    bool copy = SlotIsBlack(slot);
    if (TPictureRecords(picture) && !SlotIsSaved(slot)) {
        RecordSlotTPicture(picture, &slot);
        slot |= kSavedMark;
        copy = true;
    }
    TileWord* tile = SlotTile(slot);
    if (copy) {
        tile = SlotIsBlack(slot) ? AllocTPictureTile(picture, -1) : CopyTile(picture, tile);
        if (tile == nullptr) return false;
        slot = TileSlotOf(tile) | (slot & kSavedMark);
    }
    const TileWord columnMask = ~TileTailMask[keepColumns];
    for (int32_t r = 0; r < kTileWords; ++r) tile[r] = r < keepRows ? (tile[r] & columnMask) : 0u;
    return true;
}

}  // namespace

bool WhitenPaddingTPicture(TPicture* picture) {
    if (picture->tileColumns == 0 || picture->tileRows == 0) return true;
    const int32_t extraColumns = static_cast<int32_t>(picture->width % kTilePixels);
    const int32_t extraRows = static_cast<int32_t>(picture->height % kTilePixels);
    const uint32_t lastColumn = picture->tileColumns - 1;
    const uint32_t lastRow = picture->tileRows - 1;
    if (extraColumns != 0) {
        for (uint32_t r = 0; r < picture->tileRows; ++r) {
            const int32_t rows = (r == lastRow && extraRows != 0) ? extraRows : kTilePixels;
            if (!WhitenTileOutside(picture, SlotAt(picture, lastColumn, r), extraColumns, rows))
                return FailTool(tool_error::kNoMemory, "WhitenPaddingTPicture"), false;
        }
    }
    if (extraRows != 0) {
        const uint32_t columns = extraColumns != 0 ? lastColumn : picture->tileColumns;
        for (uint32_t c = 0; c < columns; ++c) {
            if (!WhitenTileOutside(picture, SlotAt(picture, c, lastRow), kTilePixels, extraRows))
                return FailTool(tool_error::kNoMemory, "WhitenPaddingTPicture"), false;
        }
    }
    return true;
}

}  // namespace zun::kestrix
