// Filling areas of one colour into a picture: axis-parallel rectangles tile by tile, and polygons
// of integer or double vertices span by span. Colours: 1 black, 0 white. All refuse a picture that
// records undo (error 3 under their own name).
#pragma once

#include <cstdint>

#include "toolkit/kestrix/picture/tpicture.h"

namespace zun::kestrix {

// Fills the rectangle of columns x0..x1 and rows y0..y1 (both corners inside). The caller keeps
// 0 <= x0 <= x1 < width and 0 <= y0 <= y1 < height; other corners are ordered and cut to the
// picture rather than trusted. Any non-zero colour is
// black. Interior tiles become markers; border tiles go through the span kernels. 1, or 0 when a
// tile cannot be had.
int FillRectangleTPicture(TPicture* picture, int32_t x0, int32_t y0, int32_t x1, int32_t y1,
                          int32_t colour);
// The per-tile step of the rectangle fill over one slot and a part of its tile (first column and
// row 0..31, counts 1..32 within the tile), in the colour of the fill in progress.
int FillTileRectTPicture(TPicture* picture, TileSlot* slot, int32_t firstColumn,
                         int32_t columnCount, int32_t firstRow, int32_t rowCount);

// Fills the polygon of `count` (row, column) vertices (room for one more pair), clipped to the
// picture. 1 when done, also when nothing lies in the picture; 0 with error 12 when no edge list
// can be built, 0 when a span cannot be written.
int FillPolygonTPicture(TPicture* picture, int32_t* vertices, int32_t count, int32_t colour);
// The same for double vertices; each span is truncated to pixels, and a span within one column
// is written two pixels wide.
int dblFillPolygonTPicture(TPicture* picture, double* vertices, int32_t count, int32_t colour);

}  // namespace zun::kestrix
