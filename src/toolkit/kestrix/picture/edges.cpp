// Edge pixels of a picture, tile by tile; see edges.h.
//
// A black pixel is an edge pixel when its left, right, upper or lower neighbour is white. Inside a
// tile this is four word operations per row: on the big-endian value X of a row (pixel 0 in bit
// 31) the black pixels with a white left neighbour are ((X << 1) & ~X) >> 1 and those with a white
// right neighbour ((X >> 1) & ~X) << 1; a row AND NOT the row below (above) gives those with a
// white lower (upper) neighbour. Across tile borders the adjoining column or row of the
// neighbouring tile is consulted; constant neighbours count as all white or all black, and the
// outer border of the tile grid has no neighbours.
#include "toolkit/kestrix/picture/edges.h"

#include "toolkit/kestrix/picture/booleans.h"

namespace zun::kestrix {

namespace {

constexpr std::uint32_t kPixel0 = 0x80000000u;  // pixel 0 of a big-endian row value
constexpr std::uint32_t kPixel31 = 0x00000001u;

// Row k of a slot in tile layout, markers read as constants.
TileWord SlotRow(TileSlot slot, std::int32_t k) {
    if (SlotIsWhite(slot)) return kWhiteWord;
    if (SlotIsBlack(slot)) return kBlackWord;
    return SlotTile(slot)[k];
}

// Marks the edges of source tile (c, r) into `marks` (tile layout).
void MarkTile(const TPicture* s, std::uint32_t c, std::uint32_t r, TileWord* marks) {
    const TileSlot slot = SlotAt(s, c, r);
    const bool hasLeft = c > 0;
    const bool hasRight = c + 1 < s->tileColumns;
    for (std::int32_t k = 0; k < kTileWords; ++k) {
        const std::uint32_t x = RowWordValue(SlotRow(slot, k));
        std::uint32_t m = 0;
        if (hasLeft && (RowWordValue(SlotRow(SlotAt(s, c - 1, r), k)) & kPixel31) == 0)
            m |= x & kPixel0;
        if (hasRight && (RowWordValue(SlotRow(SlotAt(s, c + 1, r), k)) & kPixel0) == 0)
            m |= x & kPixel31;
        m |= ((x << 1) & ~x) >> 1;
        m |= ((x >> 1) & ~x) << 1;
        marks[k] = RowWordFromValue(m);
    }
    for (std::int32_t k = 0; k + 1 < kTileWords; ++k)
        marks[k] |= SlotRow(slot, k) & ~SlotRow(slot, k + 1);
    for (std::int32_t k = kTileWords - 1; k >= 1; --k)
        marks[k] |= SlotRow(slot, k) & ~SlotRow(slot, k - 1);
    if (r > 0) marks[0] |= SlotRow(slot, 0) & ~SlotRow(SlotAt(s, c, r - 1), kTileWords - 1);
    if (r + 1 < s->tileRows)
        marks[kTileWords - 1] |= SlotRow(slot, kTileWords - 1) & ~SlotRow(SlotAt(s, c, r + 1), 0);
}

// ORs the marks into the edge picture's tile, creating it on first use; false when none can be had.
bool StoreMarks(TPicture* edge, std::uint32_t c, std::uint32_t r, const TileWord* marks) {
    TileWord any = 0;
    for (std::int32_t k = 0; k < kTileWords; ++k) any |= marks[k];
    if (any == 0) return true;
    TileSlot& slot = SlotAt(edge, c, r);
    if (!SlotIsTile(slot)) {
        TileWord* tile = NewTileTPicture(edge);
        if (tile == nullptr) return false;
        TileFill(tile, kWhiteWord);
        slot = TileSlotOf(tile) | (slot & kSavedMark);
    }
    TileOr(SlotTile(slot), marks);
    return true;
}

}  // namespace

std::int32_t EdgeTPicture(TPicture* owner, TPicture* source, TPicture* edge) {
    if (owner == nullptr || source == nullptr || edge == nullptr) return 0;
    ClearTPicture(edge);
    TileWord marks[kTileWords];
    for (std::uint32_t r = 0; r < source->tileRows && r < edge->tileRows; ++r)
        for (std::uint32_t c = 0; c < source->tileColumns && c < edge->tileColumns; ++c) {
            if (SlotIsWhite(SlotAt(source, c, r))) continue;
            MarkTile(source, c, r, marks);
            if (!StoreMarks(edge, c, r, marks)) {
                AbandonEdgeTPicture(owner, source, edge);
                return 0;
            }
        }
    return 1;
}

void AbandonEdgeTPicture(TPicture* owner, TPicture* source, TPicture* edge) {
    TPictureOrTPicture(owner, source, kKeepSource);
    ClearTPicture(source);
    ClearTPicture(edge);
}

}  // namespace zun::kestrix
