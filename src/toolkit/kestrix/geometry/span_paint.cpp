// Painting spans straight into tile words (see span_paint.h).
#include "toolkit/kestrix/geometry/span_paint.h"

#include <algorithm>

#include "toolkit/kestrix/picture/tool_error.h"

namespace zun::kestrix {

namespace {

// Makes the slot a real tile when the colour must change a marker; null when the slot needs
// nothing (a marker of the colour) or when no tile can be had (*failed set).
TileWord* TileToPaint(TPicture* picture, TileSlot* slot, bool black, bool* failed) {
    const TileSlot value = *slot;
    if (SlotIsTile(value)) return SlotTile(value);
    if (SlotIsBlack(value) == black) return nullptr;
    TileWord* tile = AllocTPictureTile(picture, black ? 0 : -1);
    if (!tile) {
        *failed = true;
        return nullptr;
    }
    *slot = TileSlotOf(tile) | (value & kSavedMark);
    return tile;
}

}  // namespace

int PaintSpanClipped(TPicture* picture, int64_t row, int64_t first, int64_t last, int32_t colour) {
    if (row < 0 || row >= picture->height) return 1;
    first = std::max<int64_t>(first, 0);
    last = std::min<int64_t>(last, static_cast<int64_t>(picture->width) - 1);
    if (first > last) return 1;
    const bool black = colour == 1;
    TileSlot* slots = picture->directory[row / kTilePixels];
    const int32_t rowInTile = static_cast<int32_t>(row % kTilePixels);
    const int64_t firstTile = first / kTilePixels;
    const int64_t lastTile = last / kTilePixels;
    bool failed = false;
    for (int64_t t = firstTile; t <= lastTile; ++t) {
        const int32_t s = t == firstTile ? static_cast<int32_t>(first % kTilePixels) : 0;
        const int32_t e = t == lastTile ? static_cast<int32_t>(last % kTilePixels) : 31;
        TileWord* tile = TileToPaint(picture, &slots[t], black, &failed);
        if (failed) return 0;
        if (!tile) continue;
        if (black) {
            tile[rowInTile] |= SpanSetMask(s, e - s + 1);
        } else {
            tile[rowInTile] &= SpanClearMask(s, e - s + 1);
        }
    }
    return 1;
}

bool RefuseWhileRecording(const TPicture* picture, const char* name) {
    if (!TPictureRecords(picture)) return false;
    FailTool(tool_error::kUndoRecording, name);
    return true;
}

}  // namespace zun::kestrix
