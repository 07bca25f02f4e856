// Lines drawn into a picture: thin lines one pixel thick, and the bodies of fat lines (the
// rectangle about the middle line, ends cut square; the caller adds round caps). End points are
// (column, row) pixels, both included, and may lie outside the picture. Colours: 1 black, 0
// white. Every operation refuses a picture that records undo (error 3 under its own name); a line
// wholly outside the picture is no failure.
#pragma once

#include <cstdint>

#include "toolkit/kestrix/picture/tpicture.h"

namespace zun::kestrix {

// One horizontal run of pixels per row. 1 when done, 0 when a tile cannot be had.
int DrawThinLineTPicture(TPicture* picture, int32_t x0, int32_t y0, int32_t x1, int32_t y1,
                         int32_t colour);
// The clipping path of the thin line, for end points ordered so that y0 < y1.
int ClipAndDrawThinLineTPicture(TPicture* picture, int32_t x0, int32_t y0, int32_t x1, int32_t y1,
                                int32_t colour);

// One straight side walked row by row: n columns per d rows (d > 0), q = n / d and r = n - q d
// toward zero, error term e starting at floor(d / 2), negated when n < 0.
struct EdgeStepper {
    int32_t n, d, q, r, e;
};

// A piece of a fat line: on each row from firstRow to lastRow the columns leftColumn..rightColumn,
// each side stepping with its own stepper. A fill leaves the columns of the row after its last,
// firstRow = lastRow + 1 and both error terms in the record for the next piece.
struct Trapezoid {
    int32_t leftColumn, rightColumn, firstRow, lastRow;
    EdgeStepper left, right;
};

// The body of a line of `width` pixels (width at least 1). 1 when done, 0 when a tile cannot be
// had (the pieces written before stay).
int DrawFatLineTPicture(TPicture* picture, int32_t x0, int32_t y0, int32_t x1, int32_t y1,
                        int32_t width, int32_t colour);
// The four piece fills. Every row is cut to the picture. The rhombus fills step each side with its
// own stepper; the parallelogram fills step both with the left side's slope. FillRhombus stops
// once the sides cross, the clipping rhombus skips crossed rows.
int FillRhombusTPicture(TPicture* picture, Trapezoid* piece, int32_t colour);
int FillParallelogramTPicture(TPicture* picture, Trapezoid* piece, int32_t colour);
int ClipAndFillRhombusTPicture(TPicture* picture, Trapezoid* piece, int32_t colour);
int ClipAndFillParallelogramTPicture(TPicture* picture, Trapezoid* piece, int32_t colour);

}  // namespace zun::kestrix
