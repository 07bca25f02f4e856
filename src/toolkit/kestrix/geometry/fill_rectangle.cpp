// The rectangle fill: interior tiles become markers, each border tile is written once through a
// span kernel covering all its rows of the rectangle.
#include <algorithm>
#include <cstdint>
#include <utility>

#include "toolkit/kestrix/geometry/fill.h"
#include "toolkit/kestrix/geometry/span_paint.h"

namespace zun::kestrix {

namespace {

// What the fill in progress writes; set from the colour at the start of each fill.
struct RectangleFillState {
    TileSlot done;      // slot value that already has the colour
    TileSlot other;     // slot value of the other colour
    int32_t otherFill;  // fill of a tile made from such a slot
    bool black;         // kernel: TileOrSpan (black) or TileAndSpan (white)
};

RectangleFillState& RectangleFill() {
    static RectangleFillState state;
    return state;
}

void SetRectangleFill(int32_t colour) {
    RectangleFillState& state = RectangleFill();
    state.black = colour != 0;
    state.done = state.black ? kBlackSlot : kWhiteSlot;
    state.other = state.black ? kWhiteSlot : kBlackSlot;
    state.otherFill = state.black ? 0 : -1;
}

// An interior slot takes the done marker; its tile, if any, goes back to the pool.
void MarkInteriorSlot(TPicture* picture, TileSlot* slot) {
    const RectangleFillState& state = RectangleFill();
    if (SlotIsTile(*slot)) FreeTileTPicture(picture, SlotTile(*slot));
    *slot = state.done | (*slot & kSavedMark);
}

struct TilePart {
    int32_t firstColumn, columnCount, firstRow, rowCount;
};

}  // namespace

int FillTileRectTPicture(TPicture* picture, TileSlot* slot, int32_t firstColumn,
                         int32_t columnCount, int32_t firstRow, int32_t rowCount) {
    const RectangleFillState& state = RectangleFill();
    if (SlotValue(*slot) == state.done) return 1;
    if (SlotValue(*slot) == state.other) {
        TileWord* tile = AllocTPictureTile(picture, state.otherFill);
        if (!tile) return 0;
        *slot = TileSlotOf(tile) | (*slot & kSavedMark);
    }
    TileWord* tile = SlotTile(*slot);
    if (state.black) {
        TileOrSpan(tile, firstColumn, columnCount, firstRow, rowCount);
    } else {
        TileAndSpan(tile, firstColumn, columnCount, firstRow, rowCount);
    }
    return 1;
}

int FillRectangleTPicture(TPicture* picture, int32_t x0, int32_t y0, int32_t x1, int32_t y1,
                          int32_t colour) {
    if (RefuseWhileRecording(picture, "FillRectangleTPicture")) return 0;
    // Corners in the wrong order or outside the picture would address slots that do not exist:
    // order them and cut the rectangle to the picture.
    if (x1 < x0) std::swap(x0, x1);
    if (y1 < y0) std::swap(y0, y1);
    const int64_t right = static_cast<int64_t>(picture->width) - 1;
    const int64_t bottom = static_cast<int64_t>(picture->height) - 1;
    if (x1 < 0 || y1 < 0 || x0 > right || y0 > bottom) return 1;
    x0 = std::max(x0, 0), y0 = std::max(y0, 0);
    x1 = static_cast<int32_t>(std::min<int64_t>(x1, right));
    y1 = static_cast<int32_t>(std::min<int64_t>(y1, bottom));
    SetRectangleFill(colour);
    const int32_t a = x0 % 32, b = x1 % 32, c = y0 % 32, d = y1 % 32;
    const uint32_t tc0 = x0 / 32, tc1 = x1 / 32, tr0 = y0 / 32, tr1 = y1 / 32;
    // The part of the tile at (tile column, tile row) that the rectangle covers.
    auto part = [&](uint32_t tc, uint32_t tr) {
        TilePart p;
        p.firstColumn = tc == tc0 ? a : 0;
        p.columnCount = (tc == tc1 ? b + 1 : 32) - p.firstColumn;
        p.firstRow = tr == tr0 ? c : 0;
        p.rowCount = (tr == tr1 ? d + 1 : 32) - p.firstRow;
        return p;
    };
    auto fill = [&](uint32_t tc, uint32_t tr) {
        const TilePart p = part(tc, tr);
        return FillTileRectTPicture(picture, &SlotAt(picture, tc, tr), p.firstColumn, p.columnCount,
                                    p.firstRow, p.rowCount);
    };
    // The border tiles in the order corners, left and right columns, top and bottom rows; then
    // the interior becomes markers.
    if (tc0 == tc1 || tr0 == tr1) {
        for (uint32_t tr = tr0; tr <= tr1; ++tr) {
            for (uint32_t tc = tc0; tc <= tc1; ++tc) {
                if (!fill(tc, tr)) return 0;
            }
        }
        return 1;
    }
    if (!fill(tc0, tr0) || !fill(tc1, tr0) || !fill(tc1, tr1) || !fill(tc0, tr1)) return 0;
    for (uint32_t tr = tr0 + 1; tr < tr1; ++tr) {
        if (!fill(tc0, tr)) return 0;
    }
    for (uint32_t tr = tr0 + 1; tr < tr1; ++tr) {
        if (!fill(tc1, tr)) return 0;
    }
    for (uint32_t tc = tc0 + 1; tc < tc1; ++tc) {
        if (!fill(tc, tr0)) return 0;
    }
    for (uint32_t tc = tc0 + 1; tc < tc1; ++tc) {
        if (!fill(tc, tr1)) return 0;
    }
    for (uint32_t tr = tr0 + 1; tr < tr1; ++tr) {
        for (uint32_t tc = tc0 + 1; tc < tc1; ++tc)
            MarkInteriorSlot(picture, &SlotAt(picture, tc, tr));
    }
    return 1;
}

}  // namespace zun::kestrix
