// Single-pixel access by tile address or real coordinates; see pixel_address.h.
#include "toolkit/kestrix/picture/pixel_address.h"

#include <bit>
#include <cmath>

#include "toolkit/kestrix/picture/tool_error.h"

namespace zun::kestrix {

namespace {

bool InsideGrid(const TPicture* picture, const PixelAddress& a) {
    return a.tileColumn < picture->tileColumns && a.tileRow < picture->tileRows &&
           a.rowInTile < 32 && a.columnBit != 0;
}

// The truncated point inside the picture; false when it lies outside.
bool PixelOf(const TPicture* picture, const PixelPoint& point, std::uint32_t* x, std::uint32_t* y) {
    if (!(point.x > -1.0) || !(point.y > -1.0)) return false;  // also rejects NaN
    if (!(point.x < static_cast<double>(picture->width)) ||
        !(point.y < static_cast<double>(picture->height)))
        return false;
    *x = static_cast<std::uint32_t>(point.x);
    *y = static_cast<std::uint32_t>(point.y);
    return true;
}

}  // namespace

double SquareDouble(double x) {
    return x * x;
}

std::uint32_t SwapBytes32(std::uint32_t v) {
    return __builtin_bswap32(v);
}

std::int32_t CeilToInt(double x) {
    return static_cast<std::int32_t>(std::ceil(x));
}

std::uint32_t BitMask32(std::uint32_t x) {
    return std::uint32_t{1} << (31 - x % 32);
}

std::uint32_t BitIndex32(std::uint32_t mask) {
    if (mask == 0) return 31;
    return static_cast<std::uint32_t>(std::countl_zero(mask));
}

PixelAddress MakePixelAddress(std::uint32_t x, std::uint32_t y) {
    return PixelAddress{x / 32, y / 32, y % 32, BitMask32(x)};
}

std::uint32_t PixelAddressX(const PixelAddress& a) {
    return 32 * a.tileColumn + BitIndex32(a.columnBit);
}

std::uint32_t PixelAddressY(const PixelAddress& a) {
    return 32 * a.tileRow + a.rowInTile;
}

std::int32_t ComparePixelAddress(const PixelAddress& a, const PixelAddress& b) {
    const bool right =
        a.tileColumn > b.tileColumn || (a.tileColumn == b.tileColumn && a.columnBit < b.columnBit);
    const bool below =
        a.tileRow > b.tileRow || (a.tileRow == b.tileRow && a.rowInTile > b.rowInTile);
    return right || below ? 1 : 0;
}

std::int32_t MatchPixelAddress(const PixelAddress& a, const PixelAddress& reference,
                               std::int32_t mode) {
    switch (mode) {
        case match_mode::kTopRow:
            return a.tileRow == 0 && a.rowInTile == 0;
        case match_mode::kReferenceRow:
            return a.tileRow == reference.tileRow && a.rowInTile == reference.rowInTile;
        case match_mode::kLeftColumn:
            return a.tileColumn == 0 && a.columnBit == 0x80000000u;
        case match_mode::kReferenceColumn:
            return a.tileColumn == reference.tileColumn && a.columnBit == reference.columnBit;
        default:
            return 1;
    }
}

std::int32_t CheckBitonalColor(TileSlot slot, std::int32_t colour) {
    if (colour == 0) return SlotIsWhite(slot) ? 1 : 0;
    if (colour == 1) return SlotIsBlack(slot) ? 1 : 0;
    FailTool(tool_error::kBadColour, kColourOutOfRangeMessage);
    return 0;
}

namespace {

// Turns a marker slot into a tile of the marker's colour, keeping its saved mark; false, with
// the error reported, when no tile can be had.
bool UnpackSlot(TPicture* picture, TileSlot& slot) {
    if (SlotIsTile(slot)) return true;
    TileWord* tile = NewTileTPicture(picture);
    if (tile == nullptr) {
        FailTool(tool_error::kNoMemory, kNoTileMessage);
        return false;
    }
    TileFill(tile, SlotIsBlack(slot) ? kBlackWord : kWhiteWord);
    slot = TileSlotOf(tile) | (slot & kSavedMark);
    return true;
}

}  // namespace

std::int32_t GetPixelTPicture(const TPicture* picture, const PixelAddress& a) {
    if (!InsideGrid(picture, a)) return 0;
    const TileSlot slot = SlotAt(picture, a.tileColumn, a.tileRow);
    if (SlotIsWhite(slot)) return 0;
    if (SlotIsBlack(slot)) return 1;
    return (SlotTile(slot)[a.rowInTile] & SwapBytes32(a.columnBit)) != 0 ? 1 : 0;
}

std::int32_t SetPixelTPicture(TPicture* picture, const PixelAddress& a, std::int32_t colour) {
    if (colour != 0 && colour != 1) {
        FailTool(tool_error::kBadColour, kColourOutOfRangeMessage);
        return 0;
    }
    if (!InsideGrid(picture, a)) return 1;
    TileSlot& slot = SlotAt(picture, a.tileColumn, a.tileRow);
    if (colour == 0 ? SlotIsWhite(slot) : SlotIsBlack(slot)) return 1;
    if (!UnpackSlot(picture, slot)) return 0;
    TileWord& word = SlotTile(slot)[a.rowInTile];
    if (colour == 1)
        word |= SwapBytes32(a.columnBit);
    else
        word &= ~SwapBytes32(a.columnBit);
    return 1;
}

std::int32_t GetPixelTPictureAt(const TPicture* picture, const PixelPoint& point) {
    std::uint32_t x = 0, y = 0;
    if (!PixelOf(picture, point, &x, &y)) return 0;
    const TileSlot slot = SlotAt(picture, x / 32, y / 32);
    if (SlotIsBlack(slot)) return 1;
    if (SlotIsWhite(slot)) return 0;
    return (SlotTile(slot)[y % 32] & TileSpanMask[32 * (x % 32) + 1]) != 0 ? 1 : 0;
}

std::int32_t SetPixelTPictureAt(TPicture* picture, const PixelPoint& point, std::int32_t colour) {
    std::uint32_t x = 0, y = 0;
    if (!PixelOf(picture, point, &x, &y)) return 1;
    TileSlot& slot = SlotAt(picture, x / 32, y / 32);
    if (!UnpackSlot(picture, slot)) return 0;
    TileWord& word = SlotTile(slot)[y % 32];
    if (colour == 1)
        word |= TilePixelMask[x % 32];
    else
        word &= ~TilePixelMask[x % 32];
    return 1;
}

}  // namespace zun::kestrix
