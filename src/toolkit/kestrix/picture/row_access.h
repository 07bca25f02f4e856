// Reading and writing a picture a row at a time: run lists, spans and word rows.
//
// A word row is an array of row words in tile layout; word i stands for one tile column (which
// one is said per function). A word offset list is signed 16-bit byte offsets (4 x word index) of
// the words that may be non-zero, ended by -1.
//
// Tile rules of the writers: painting black into a white marker (or white into a black marker)
// first puts a new constant tile in the slot, which keeps the slot's saved mark; a real tile is
// changed in place. No writer turns a tile back into a marker, and none records undo.
// Coordinates are clipped to the tile grid and rows at or below the height are ignored, so a bad
// argument never writes outside the picture's memory.
#pragma once

#include <cstdint>

#include "toolkit/kestrix/picture/sline.h"
#include "toolkit/kestrix/picture/tpicture.h"

namespace zun::kestrix {

using WordOffset = std::int16_t;
inline constexpr WordOffset kWordOffsetEnd = -1;

// Colour arguments.
inline constexpr std::int32_t kWhite = 0;
inline constexpr std::int32_t kBlack = 1;

// ---- Writers: 1, or 0 when a tile cannot be had (error 1 "AllocTPictureTile") ----

// Paints the runs into the row; a run starting at or beyond width ends the list, ends are cut to
// width. Colour 1 black, any other white.
std::int32_t PutRowRunsTPicture(TPicture* picture, std::uint32_t row, const std::int32_t* runs,
                                std::int32_t colour);
// Paints row ranges [start, end) into one column. Colour 1 black, 0 white, others nothing.
std::int32_t PutColumnRunsTPicture(TPicture* picture, std::uint32_t column,
                                   const std::int32_t* runs, std::int32_t colour);
// Paints columns first to last (inclusive). Colour 1 black, any other white.
std::int32_t PutRowSpanTPicture(TPicture* picture, std::uint32_t row, std::uint32_t first,
                                std::uint32_t last, std::int32_t colour);
// Stores word i into tile column firstTileColumn + i of the row.
std::int32_t PutRowWordsTPicture(TPicture* picture, std::uint32_t row,
                                 std::uint32_t firstTileColumn, const TileWord* words,
                                 std::uint32_t count);
// ORs word i into tile column firstTileColumn + i of the row.
std::int32_t OrRowWordsTPicture(TPicture* picture, std::uint32_t row, std::uint32_t firstTileColumn,
                                const TileWord* words, std::uint32_t count);

// ---- Readers ----

// The black runs of columns x0..x1 (inclusive) of the row. `last`, when not null, receives the
// address of the last value written (the last end) or, without runs, of the terminator's second
// value.
void GetRowRunsTPicture(const TPicture* picture, std::uint32_t row, std::int32_t* out,
                        std::uint32_t x0, std::uint32_t x1, std::int32_t** last);
// Columns x0..x1 as words, word 0 = tile column x0 / 32. White-marker slots leave their words
// untouched (callers clear the words first); pixels outside x0..x1 are cleared in the end words.
void GetRowWordsTPicture(const TPicture* picture, std::uint32_t row, std::uint32_t x0,
                         std::uint32_t x1, WordOffset* offsets, TileWord* words);
// ORs rows firstRow..lastRow into one word row (zero on entry), word 0 = tile column x0 / 32.
void OrRowBandWordsTPicture(const TPicture* picture, std::uint32_t firstRow, std::uint32_t lastRow,
                            std::uint32_t x0, std::uint32_t x1, WordOffset* offsets,
                            TileWord* words);
// Lists the byte offsets of the non-zero words, then -1.
void ListNonZeroWords(const TileWord* words, WordOffset* offsets, std::uint32_t count);
// Shift < 0: moved left by -shift; 0: GetRowWordsTPicture; > 0: moved right.
void GetRowWordsShiftedTPicture(const TPicture* picture, std::uint32_t row, std::uint32_t x0,
                                std::uint32_t x1, WordOffset* offsets, TileWord* words,
                                std::int32_t shift);
// Columns x0..x1 moved n (1 to 31, at most x0 % 32) columns left; word 0 = tile column x0 / 32;
// (x1 - n) / 32 - x0 / 32 + 1 words are written.
void GetRowWordsShiftLeftTPicture(const TPicture* picture, std::uint32_t row, std::uint32_t x0,
                                  std::uint32_t x1, WordOffset* offsets, TileWord* words,
                                  std::uint32_t n);
// Columns x0..x1 moved n (1 to 31, x0 % 32 + n at most 31) columns right; word 0 = tile column
// x0 / 32; (x1 + n) / 32 - x0 / 32 + 1 words are written.
void GetRowWordsShiftRightTPicture(const TPicture* picture, std::uint32_t row, std::uint32_t x0,
                                   std::uint32_t x1, WordOffset* offsets, TileWord* words,
                                   std::uint32_t n);
// For each mask word i (the list ends with a zero word) ORs (mask AND row word of tile column
// firstTileColumn + i) into out[i]; returns the address of the ending zero mask.
const TileWord* OrMaskedRowWordsTPicture(const TPicture* picture, std::uint32_t row,
                                         std::uint32_t firstTileColumn, const TileWord* masks,
                                         TileWord* out);
void OrMaskedRowWordTPicture(const TPicture* picture, std::uint32_t row, std::uint32_t tileColumn,
                             TileWord mask, TileWord* out);

// ---- Searches ----

// 1 and the black pixel nearest to (x, y) (first found among equals: upper row, then leftmost);
// 0 when there is none or the working Sline cannot be had.
std::int32_t FindClosestBlackPixelTPicture(const TPicture* picture, std::int32_t x, std::int32_t y,
                                           std::int32_t* bestX, std::int32_t* bestY);
// One row's step of the search; `best` is the best squared distance so far.
void FindClosestBlackPixelInRow(std::int32_t x, std::int32_t y, std::int32_t row,
                                const std::int32_t* runs, std::int32_t* bestX, std::int32_t* bestY,
                                std::int64_t* best);
// 1 when the pixel is white, 0 when black; outside the picture reads white.
std::int32_t PixelIsWhiteTPicture(const TPicture* picture, std::int32_t x, std::int32_t y);

}  // namespace zun::kestrix
