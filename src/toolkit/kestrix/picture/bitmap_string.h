// Bitmap strings: one raster row as packed bits, in the layout of tile row words.
//
// Pixel x is in word x / 32, bit 0x80 >> (x % 8) of byte (x % 32) / 8 of that word; read byte by
// byte the string is a plain most-significant-bit-first bitmap row. The codecs hand rows in this
// form, scaling reduces and shifts it, shearing uses it as its row buffer.
#pragma once

#include <cstdint>

#include "toolkit/kestrix/picture/row_access.h"
#include "toolkit/kestrix/picture/tile_kernels.h"

namespace zun::kestrix {

using BitmapString = TileWord*;

// ByteReduceMap[k][v]: the 8 pixels of byte v squeezed into k pixels, OR-ing neighbours (input bit
// j, counted from 0x01, goes to output bit j x k / 8).
extern const std::uint8_t (&ByteReduceMap)[9][256];

// n / 32, plus 1 when n % 32 is not 0.
std::int32_t BitmapStringWords(std::int32_t n);
// A white string of `words` words on the toolkit heap; null with error 1 "AllocBitmapString".
BitmapString AllocBitmapString(std::int32_t words);
void FreeBitmapString(BitmapString string);
void FillBitmapString(BitmapString string, std::int32_t n, TileWord value);
void OrBitmapString(BitmapString destination, const TileWord* source, std::int32_t n);
void CopyBitmapWords(const TileWord* source, TileWord* destination, std::int32_t n);
// Moves every pixel by count (-31 to 31): negative towards pixel 0, positive towards the end.
void ShiftBitmapString(BitmapString string, std::int32_t wordCount, std::int16_t count);
// ORs the reduced image of the listed source words into destination, through the byte scale
// tables of the last BuildByteScaleTables.
void RemapBitmapStringBytes(const TileWord* source, const WordOffset* offsets,
                            BitmapString destination);
// Colour 1 sets the runs' pixels black, any other white.
void PaintRunsBitmapString(BitmapString string, const std::int32_t* runs, std::int32_t colour);
// The black runs of pixels first..last.
void GetRunsBitmapString(const TileWord* string, std::int32_t* out, std::int32_t first,
                         std::int32_t last);

}  // namespace zun::kestrix
