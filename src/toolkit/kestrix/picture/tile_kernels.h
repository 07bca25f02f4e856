// Word-level operations on one 32 x 32 tile, the shared mask tables and the byte scale tables.
//
// A tile is 32 row words, top row first (128 bytes). A row word is four bytes in memory: byte k
// holds pixels 8k to 8k + 7 with the leftmost pixel in the byte's top bit; a set bit is black. Read
// as a big-endian number (RowWordValue) a row word has pixel 0 in bit 31. Every mask here is kept
// in the memory layout, so it is ANDed or ORed into a row without conversion; only the kernels that
// move pixels sideways convert a row to its value, shift it and convert it back.
#pragma once

#include <bit>
#include <cstdint>
#include <limits>
#include <type_traits>

#include "platform/os/bits.h"

namespace zun::kestrix {

// One tile row (or one word of a word row) in memory layout.
using TileWord = std::uint32_t;

inline constexpr std::int32_t kTilePixels = 32;  // pixels per tile side
inline constexpr std::int32_t kTileWords = 32;   // row words per tile
inline constexpr std::int32_t kTileBytes = 128;
inline constexpr TileWord kWhiteWord = 0;
inline constexpr TileWord kBlackWord = 0xffffffffu;

// The memory-layout word of a big-endian value (pixel 0 in bit 31), and back.
constexpr TileWord RowWordFromValue(std::uint32_t value) {
    if constexpr (std::endian::native == std::endian::little)
        return __builtin_bswap32(value);
    else
        return value;
}
constexpr std::uint32_t RowWordValue(TileWord word) {
    return RowWordFromValue(word);
}

// ---- Mask tables (memory layout) ----

// Entry e (0 to 32): pixels e to 31. Entry 0 all black, entry 32 empty.
extern const TileWord (&TileTailMask)[33];
// Entry e: pixel e alone.
extern const TileWord (&TilePixelMask)[32];
// Entry 32 s + l (l from 1 to 32 - s): pixels s to s + l - 1; entry 0 empty; entry 1057 - i is the
// complement of entry i.
inline constexpr std::int32_t kTileSpanMaskEntries = 1058;
extern const TileWord (&TileSpanMask)[kTileSpanMaskEntries];
// Entry v: the byte v with its bit order reversed.
extern const std::uint8_t (&BitReverseByte)[256];

// Set and clear forms of the span of l pixels from s (l = 0 only with s = 0).
inline TileWord SpanSetMask(std::int32_t s, std::int32_t l) {
    return TileSpanMask[32 * s + l];
}
inline TileWord SpanClearMask(std::int32_t s, std::int32_t l) {
    return TileSpanMask[1057 - (32 * s + l)];
}

// ---- Row word values (big-endian numbers: pixel 0 in bit 31) ----

// Bits from pixel p to 31; none for p of 32 or more.
constexpr std::uint32_t FromPixel(std::uint32_t p) {
    return p >= 32 ? 0 : 0xffffffffu >> p;
}
// Appends the run edges of a (masked) row word value whose pixel 0 is column `base`: a run's first
// column, then its column after the last. The value is one row word (32 bits) or two side by side
// (64, the first in the top half). `open` carries a run that goes on from the word before and is
// left set when one goes on into the next. Returns the end of what was appended.
// A bit of `edges` is set where a pixel differs from the one before it (the first pixel from the
// colour left open), so the set bits, from the top, are the word's run edges in order. They are
// taken from the lowest up, each into its place counted back from the end, because clearing the
// lowest set bit does not wait for the search that found it.
template <typename Word>
inline std::int32_t* AppendWordRunEdges(Word value, std::int32_t base, bool& open,
                                        std::int32_t* out) {
    static_assert(std::is_same_v<Word, std::uint32_t> || std::is_same_v<Word, std::uint64_t>);
    constexpr std::int32_t kLastPixel = std::numeric_limits<Word>::digits - 1;
    Word edges = value ^ ((value >> 1) | (open ? Word{1} << kLastPixel : Word{0}));
    std::int32_t* const end = out + zun::os::CountSetBits(edges);
    for (std::int32_t* at = end; edges != 0; edges &= edges - 1)
        *--at = base + kLastPixel - std::countr_zero(edges);
    open = (value & 1u) != 0;
    return end;
}

// ---- Tile kernels (tiles are pointers to 32 row words; nothing is validated) ----

void TileFill(TileWord* tile, TileWord value);
void CopyTileWords(const TileWord* source, TileWord* destination);
// Every row moves n (0 to 31) pixels towards pixel 0; white enters at the right.
void TileShiftBitsLeft(TileWord* tile, std::int32_t n);
// Every row moves n (0 to 31) pixels towards pixel 31; white enters at the left.
void TileShiftBitsRight(TileWord* tile, std::int32_t n);
// Row i = row i + n; the last n rows white. n 0 to 32; larger n leaves the tile unchanged.
void TileShiftRowsUp(TileWord* tile, std::int32_t n);
// Row i = row i - n; the first n rows white. n 0 to 32; larger n leaves the tile unchanged.
void TileShiftRowsDown(TileWord* tile, std::int32_t n);
void TileInvert(TileWord* tile);
// Pixels s to s + l - 1 black (Or) or white (And) in rows firstRow to firstRow + rowCount - 1.
// A row count of 0 or above 32 changes nothing.
void TileOrSpan(TileWord* tile, std::int32_t s, std::int32_t l, std::int32_t firstRow,
                std::int32_t rowCount);
void TileAndSpan(TileWord* tile, std::int32_t s, std::int32_t l, std::int32_t firstRow,
                 std::int32_t rowCount);
void TileOr(TileWord* destination, const TileWord* source);
void TileXor(TileWord* destination, const TileWord* source);
void TileAnd(TileWord* destination, const TileWord* source);
void TileAndNot(TileWord* destination, const TileWord* source);
std::int32_t TileIsWhite(const TileWord* tile);
std::int32_t TileIsBlack(const TileWord* tile);
// Every row word reversed left to right (pixel x goes to 31 - x).
void TileReverseRows(TileWord* tile);
// The tile turned on its main diagonal: pixel (x, y) goes to (y, x).
void TileTranspose(TileWord* tile);

// ---- Byte scale tables ----

// Entries per table: one per source byte of a row.
inline constexpr std::int32_t kByteScaleEntries = 16384;

struct ByteScaleTables {
    std::uint8_t count[kByteScaleEntries];       // destination pixels of source byte j
    std::uint8_t endOffset[kByteScaleEntries];   // bits from the right end of its destination byte
    std::uint16_t byteIndex[kByteScaleEntries];  // destination byte where its output ends
    std::int32_t entries;                        // entries written by the last build
};

// Fills the tables for reducing source columns x0..x1 onto destination columns y0..y1 (a
// destination span no longer than the source span). Writes at most kByteScaleEntries entries.
void BuildByteScaleTables(std::int32_t x0, std::int32_t x1, std::int32_t y0, std::int32_t y1);
// The tables as the last build left them.
const ByteScaleTables& GetByteScaleTables();

}  // namespace zun::kestrix
