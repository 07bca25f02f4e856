// Slice pictures: small bitonal pictures kept as one sorted list of black slices per row.
//
// The selection tracers paint strokes into slice pictures, whiten what they consumed, walk the
// slices row by row with a cursor, transpose a picture to trace the other way, and close small
// gaps by dilation then erosion. Coordinates are 16-bit (0 to 32767). Each row's slices are
// ascending, inside the picture, and separated by at least one white column. The record and its
// row heads are one block of the toolkit heap; the slice nodes come from the picture's own pool.
#pragma once

#include <cstdint>

#include "toolkit/kestrix/picture/toolkit_heap.h"

namespace zun::kestrix {

struct PSlice {
    PSlice* next;        // next slice of the row, null in the last
    std::int16_t start;  // first black column
    std::int16_t end;    // last black column, inclusive
};

struct PPicture {
    std::int16_t rowCount;
    std::int16_t columnCount;
    std::int16_t cursorRow;  // row of the read cursor; -1 before the first row
    std::uint16_t isEmpty;   // 1 from allocation or clearing until the first slice is added
    PSlice* cursorSlice;     // the slice the cursor returns next; null: move to the next row
    Pool slicePool;          // PSlice nodes, blocks on the toolkit heap
    PSlice** rowHeads;       // rowCount heads, null for a row without black
};

// An empty slice picture; null with error 1 under "AllocPPicture" (also for negative sizes).
PPicture* AllocPPicture(std::int16_t rows, std::int16_t columns);
std::int32_t ClearPPicture(PPicture* picture);
void FreePPicture(PPicture* picture);
void RewindPPicture(PPicture* picture);
// The next slice read is the first one of `row` (a negative row counts as 0) or a later row.
void SeekPPictureRow(PPicture* picture, std::int16_t row);
// The next slice at the cursor, or null at the end.
PSlice* NextPSlice(PPicture* picture, std::int16_t* start, std::int16_t* row, std::int16_t* length);
// Paints columns start..start + length - 1 of the row black (merging) or white (cutting,
// splitting). Out-of-range parts are ignored or clipped. 1, or 0 with error 1 when a node cannot
// be had (picture unchanged).
std::int32_t BlackPSlice(PPicture* picture, std::int16_t start, std::int16_t row,
                         std::int16_t length);
std::int32_t WhitePSlice(PPicture* picture, std::int16_t start, std::int16_t row,
                         std::int16_t length);
// The same with 32-bit spans, for callers whose start + length may pass 32767.
std::int32_t BlackPSpan(PPicture* picture, std::int32_t start, std::int32_t row,
                        std::int32_t length);
std::int32_t WhitePSpan(PPicture* picture, std::int32_t start, std::int32_t row,
                        std::int32_t length);
// Adds to destination the source's 3 x 3 dilation. 1, or 0 on failure.
std::int32_t DilatePPicture(PPicture* source, PPicture* destination);
// Adds the source's slices to destination, then whitens in destination every pixel with a white
// neighbour in the source (rows above row 0 count black, all other outside pixels white).
std::int32_t ErodePPicture(PPicture* source, PPicture* destination);
// The erosion under its other name.
inline std::int32_t OutlinePPicture(PPicture* source, PPicture* destination) {
    return ErodePPicture(source, destination);
}
// Adds to the (empty) destination the source transposed. 1, or 0 with error 1 "MirrorPPicture".
std::int32_t MirrorPPicture(PPicture* source, PPicture* destination);

}  // namespace zun::kestrix
