// Single pixels of a picture, named by tile and bit so that a walker steps by one shift.
//
// A PixelAddress names pixel (x, y) by tile column x / 32, tile row y / 32, row in tile y % 32 and
// the column bit 0x80000000 >> (x % 32) (BitMask32(x)), a plain number with tile column 0 in the
// top bit; it is byte-swapped (SwapBytes32) before it is applied to a row word in tile layout.
// Colours are 0 white and 1 black.
#pragma once

#include <cstdint>

#include "toolkit/kestrix/picture/tpicture.h"

namespace zun::kestrix {

struct PixelAddress {
    std::uint32_t tileColumn;  // x / 32
    std::uint32_t tileRow;     // y / 32
    std::uint32_t rowInTile;   // y % 32
    std::uint32_t columnBit;   // BitMask32(x)
};

// A point at real pixel coordinates.
struct PixelPoint {
    double x;
    double y;
};

// MatchPixelAddress modes.
namespace match_mode {
constexpr std::int32_t kTopRow = 0;
constexpr std::int32_t kReferenceRow = 1;
constexpr std::int32_t kLeftColumn = 2;
constexpr std::int32_t kReferenceColumn = 3;
}  // namespace match_mode

double SquareDouble(double x);
std::uint32_t SwapBytes32(std::uint32_t v);
// The smallest integer not below x (x within the 32-bit range).
std::int32_t CeilToInt(double x);
// 1 << (31 - x % 32).
std::uint32_t BitMask32(std::uint32_t x);
// 31 - floor(log2(mask)); 31 for 0 and 1.
std::uint32_t BitIndex32(std::uint32_t mask);
// The address of pixel (x, y), and its coordinates back.
PixelAddress MakePixelAddress(std::uint32_t x, std::uint32_t y);
std::uint32_t PixelAddressX(const PixelAddress& address);
std::uint32_t PixelAddressY(const PixelAddress& address);
// 1 when a lies right of b or below b, else 0.
std::int32_t ComparePixelAddress(const PixelAddress& a, const PixelAddress& b);
// Whether a lies on a row or column chosen by mode (any other mode: always 1).
std::int32_t MatchPixelAddress(const PixelAddress& a, const PixelAddress& reference,
                               std::int32_t mode);
// Colour 0: 1 for the white marker; colour 1: 1 for the black marker (saved mark ignored); other
// colours: 0 with error 18.
std::int32_t CheckBitonalColor(TileSlot slot, std::int32_t colour);
// The pixel's colour; an address outside the tile grid reads white.
std::int32_t GetPixelTPicture(const TPicture* picture, const PixelAddress& address);
// 1; 0 on error 18 (colour) or 1 (no tile). An address outside the tile grid changes nothing.
std::int32_t SetPixelTPicture(TPicture* picture, const PixelAddress& address, std::int32_t colour);
// The colour at the point truncated toward zero; outside the picture reads white.
std::int32_t GetPixelTPictureAt(const TPicture* picture, const PixelPoint& point);
// Colour 1 sets, any other clears, the pixel at the truncated point; a marker slot always becomes
// a tile. 1; 0 on error 1. A point outside the picture changes nothing.
std::int32_t SetPixelTPictureAt(TPicture* picture, const PixelPoint& point, std::int32_t colour);

}  // namespace zun::kestrix
