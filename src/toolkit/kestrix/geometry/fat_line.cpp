// Fat lines: the body of a line of a given width, the rectangle about the middle line with its
// ends cut square at the end points.
//
// Axis-parallel lines are rectangles. Any other line, with its end points ordered downwards, has
// four corners: the top corner, the bottom corner and one middle corner at each end. The rows of
// the two middle corners cut the body into a top triangle, a middle band with parallel sides and a
// bottom triangle. The corners are found in 1/16 pixel (the offsets from the end points to the
// corners are half the width along the line's normal) and rounded to pixels, halves away from
// zero. Each piece is a Trapezoid: a left and a right side walked row by row with integer
// steppers, the sides turning where a corner row is passed. In the long layout (the middle corner
// at the upper end lies above the other) the band is bounded by the two long sides, in the short
// layout by the two square ends.
#include <algorithm>
#include <cmath>
#include <cstdlib>

#include "toolkit/kestrix/geometry/fill.h"
#include "toolkit/kestrix/geometry/int_geometry.h"
#include "toolkit/kestrix/geometry/lines.h"
#include "toolkit/kestrix/geometry/span_paint.h"

namespace zun::kestrix {

namespace {

// Fixed point of the corner computation: 16 steps a pixel.
constexpr int64_t kSubpixels = 16;
// Below this both coordinate differences make an exact 32-bit squared length.
constexpr int64_t kExactLengthLimit = 32767;
constexpr int64_t kLargestSlopeTerm = 1 << 30;

EdgeStepper MakeStepper(int32_t n, int32_t d) {
    EdgeStepper s;
    s.n = n;
    s.d = d;
    s.q = n / d;
    s.r = n - s.q * d;
    s.e = n < 0 ? -(d / 2) : d / 2;
    return s;
}

// The same slope with a fresh error term.
EdgeStepper FreshStepper(const EdgeStepper& slope) {
    return MakeStepper(slope.n, slope.d);
}

void Step(int32_t* x, EdgeStepper* s) {
    *x += s->q;
    s->e += s->r;
    if (s->e >= s->d) {
        ++*x;
        s->e -= s->d;
    } else if (s->e <= -s->d) {
        --*x;
        s->e += s->d;
    }
}

// The right side steps with the left side's slope and its own error term.
void StepParallel(int32_t* x, const EdgeStepper& slope, int32_t* e) {
    *x += slope.q;
    *e += slope.r;
    if (*e >= slope.d) {
        ++*x;
        *e -= slope.d;
    } else if (*e <= -slope.d) {
        --*x;
        *e += slope.d;
    }
}

// k steps at once: the error term gathers e + k r, every whole d of it (toward the side of the
// slope) being one more column, exactly as k calls of Step would leave it.
void StepMany(int32_t* x, int32_t q, int32_t r, int32_t d, int32_t* e, int64_t k) {
    const __int128 t = static_cast<__int128>(*e) + static_cast<__int128>(k) * r;
    __int128 carries, rest;
    if (t >= 0) {
        carries = t / d;
        rest = t % d;
    } else {
        carries = -((-t) / d);
        rest = -((-t) % d);
    }
    *x = static_cast<int32_t>(*x + static_cast<__int128>(k) * q + carries);
    *e = static_cast<int32_t>(rest);
}

int32_t RoundSubpixels(int64_t v) {
    return static_cast<int32_t>(v >= 0 ? (v + 8) / kSubpixels : (v - 8) / kSubpixels);
}

enum class PieceKind { kRhombus, kParallelogram };

// Advances both sides of a piece by k rows without painting.
void SkipPieceRows(Trapezoid* t, PieceKind kind, int64_t k) {
    StepMany(&t->leftColumn, t->left.q, t->left.r, t->left.d, &t->left.e, k);
    if (kind == PieceKind::kRhombus) {
        StepMany(&t->rightColumn, t->right.q, t->right.r, t->right.d, &t->right.e, k);
    } else {
        StepMany(&t->rightColumn, t->left.q, t->left.r, t->left.d, &t->right.e, k);
    }
}

// Fills the rows of a piece. Every row is cut to the picture (the steppers may overshoot the
// pieces' end columns by one). `stopWhenCrossed` ends the piece once the sides cross; otherwise
// crossed rows are only skipped. Rows above and below the picture are stepped over in one jump
// each, so a line reaching far outside costs no more than its visible rows.
int FillPiece(TPicture* picture, Trapezoid* t, int32_t colour, PieceKind kind,
              bool stopWhenCrossed) {
    int64_t row = t->firstRow;
    const int64_t last = t->lastRow;
    const int64_t height = picture->height;
    if (row < 0 && last >= row) {
        const int64_t k = std::min<int64_t>(-row, last - row + 1);
        SkipPieceRows(t, kind, k);
        row += k;
    }
    for (; row <= last && row < height; ++row) {
        if (t->rightColumn >= t->leftColumn) {
            if (!PaintSpanClipped(picture, row, t->leftColumn, t->rightColumn, colour)) return 0;
        }
        Step(&t->leftColumn, &t->left);
        if (kind == PieceKind::kRhombus) {
            Step(&t->rightColumn, &t->right);
        } else {
            StepParallel(&t->rightColumn, t->left, &t->right.e);
        }
        if (stopWhenCrossed && t->rightColumn < t->leftColumn) {
            row = last + 1;
            break;
        }
    }
    if (row <= last) SkipPieceRows(t, kind, last - row + 1);
    t->firstRow = t->lastRow + 1;
    return 1;
}

struct FatLineGeometry {
    int32_t tx, ty, bx, by;  // top and bottom corners
    int32_t a1, b1, r1;      // span of the upper middle row
    int32_t a2, b2, r2;      // span of the lower middle row
    int32_t sx, sy;          // slope pair, whole pixels
};

struct SubPoint {
    int64_t x, y;
};

FatLineGeometry FatLineCorners(int32_t x0, int32_t y0, int32_t x1, int32_t y1, int32_t width,
                               int64_t dx, int64_t dy) {
    const int64_t h = 8 * static_cast<int64_t>(width);
    const SubPoint p0 = {kSubpixels * x0, kSubpixels * y0};
    const SubPoint p1 = {kSubpixels * x1, kSubpixels * y1};
    double l2;
    int64_t len;
    if (std::llabs(dx) < kExactLengthLimit && std::llabs(dy) < kExactLengthLimit) {
        const int64_t exact = dx * dx + dy * dy;
        l2 = static_cast<double>(exact);
        len = isqrt_round(static_cast<int32_t>(exact));
    } else {
        l2 = static_cast<double>(dx) * dx + static_cast<double>(dy) * dy;
        len = static_cast<int64_t>(std::sqrt(l2));
    }
    const int64_t ox = (h * dy) / len;
    const int64_t oy = (h * dx) / len;
    const SubPoint c0a = {p0.x - ox, p0.y + oy}, c0b = {p0.x + ox, p0.y - oy};
    const SubPoint c1a = {p1.x - ox, p1.y + oy}, c1b = {p1.x + ox, p1.y - oy};
    const bool right = dx > 0;
    const SubPoint top = right ? c0b : c0a;
    const SubPoint bottom = right ? c1a : c1b;
    const SubPoint m0 = right ? c0a : c0b;
    const SubPoint m1 = right ? c1b : c1a;

    int64_t s1a, s1b, s2a, s2b, row1, row2;
    int64_t sx = dx, sy = dy;
    if (m0.y < m1.y) {
        const int64_t w2 = (2 * h * len) / dy;
        row1 = m0.y;
        row2 = m1.y;
        if (right) {
            s1a = m0.x, s1b = m0.x + w2, s2a = m1.x - w2, s2b = m1.x;
        } else {
            s1a = m0.x - w2, s1b = m0.x, s2a = m1.x, s2b = m1.x + w2;
        }
    } else if (m0.y > m1.y) {
        const double quotient = l2 / (static_cast<double>(dx) * static_cast<double>(dy));
        const int64_t k = static_cast<int64_t>(static_cast<double>(kSubpixels * dy) * quotient);
        row1 = m1.y;
        row2 = m0.y;
        if (right) {
            s1a = m1.x - k, s1b = m1.x, s2a = m0.x, s2b = m0.x + k;
            sx = -dy, sy = dx;
        } else {
            s1a = m1.x, s1b = m1.x - k, s2a = m0.x + k, s2b = m0.x;
            sx = dy, sy = -dx;
        }
    } else {
        row1 = row2 = m0.y;
        s1a = s2a = std::min(m0.x, m1.x);
        s1b = s2b = std::max(m0.x, m1.x);
    }
    // The steppers are 32-bit: a slope pair beyond that (a line more than 2^31 pixels long) is
    // halved until it fits, which keeps its direction to within a pixel in 2^30.
    const int64_t sxSign = sx < 0 ? -1 : 1;
    while (std::llabs(sx) > kLargestSlopeTerm || std::llabs(sy) > kLargestSlopeTerm) {
        sx /= 2;
        sy /= 2;
    }
    if (sx == 0) sx = sxSign;  // both terms serve as denominators somewhere
    if (sy == 0) sy = 1;
    FatLineGeometry g;
    g.tx = RoundSubpixels(top.x), g.ty = RoundSubpixels(top.y);
    g.bx = RoundSubpixels(bottom.x), g.by = RoundSubpixels(bottom.y);
    g.a1 = RoundSubpixels(s1a), g.b1 = RoundSubpixels(s1b), g.r1 = RoundSubpixels(row1);
    g.a2 = RoundSubpixels(s2a), g.b2 = RoundSubpixels(s2b), g.r2 = RoundSubpixels(row2);
    g.sx = static_cast<int32_t>(sx), g.sy = static_cast<int32_t>(sy);
    return g;
}

// An axis-parallel body: the rectangle, cut to the picture.
int FillClippedRectangle(TPicture* picture, int64_t xa, int64_t ya, int64_t xb, int64_t yb,
                         int32_t colour) {
    const int64_t w = picture->width, hgt = picture->height;
    if (xb < 0 || yb < 0 || xa > w - 1 || ya > hgt - 1) return 1;
    return FillRectangleTPicture(picture, static_cast<int32_t>(std::max<int64_t>(xa, 0)),
                                 static_cast<int32_t>(std::max<int64_t>(ya, 0)),
                                 static_cast<int32_t>(std::min<int64_t>(xb, w - 1)),
                                 static_cast<int32_t>(std::min<int64_t>(yb, hgt - 1)), colour);
}

bool ColumnsInside(const TPicture* picture, int64_t left, int64_t right) {
    return left >= 0 && right <= static_cast<int64_t>(picture->width) - 1;
}

bool RowsInside(const TPicture* picture, int64_t first, int64_t last) {
    return first >= 0 && last <= static_cast<int64_t>(picture->height) - 1;
}

// Top piece: the two sides that meet at the top corner. Leaves `t` on the first row of the
// middle band, with the columns where the sides cross it.
int DrawTopPiece(TPicture* picture, const FatLineGeometry& g, int32_t colour, Trapezoid& t) {
    t.leftColumn = t.rightColumn = g.tx;
    t.firstRow = g.ty;
    t.lastRow = g.r1 - 1;
    if (g.sx < 0) {
        t.left = MakeStepper(g.sx, g.sy);
        t.right = MakeStepper(g.sy, -g.sx);
    } else {
        t.left = MakeStepper(-g.sy, g.sx);
        t.right = MakeStepper(g.sx, g.sy);
    }
    if (t.lastRow >= t.firstRow) {
        if (ColumnsInside(picture, g.a1, g.b1) && RowsInside(picture, g.ty, g.r1 - 1))
            return FillRhombusTPicture(picture, &t, colour);
        if (!ClipAndFillRhombusTPicture(picture, &t, colour)) return 0;
    }
    t.leftColumn = g.a1;
    t.rightColumn = g.b1;
    return 1;
}

// Middle band: the side whose corner lies on the upper middle row turns parallel.
int DrawMiddleBand(TPicture* picture, const FatLineGeometry& g, int32_t colour, Trapezoid& t) {
    t.lastRow = g.r2 - 1;
    if (g.sx < 0) {
        t.right = FreshStepper(t.left);
        t.rightColumn = g.b1;
    } else {
        t.left = FreshStepper(t.right);
        t.leftColumn = g.a1;
    }
    if (t.lastRow < t.firstRow) return 1;
    if (ColumnsInside(picture, t.leftColumn, t.rightColumn) && ColumnsInside(picture, g.a2, g.b2) &&
        RowsInside(picture, t.firstRow, g.r2 - 1))
        return FillParallelogramTPicture(picture, &t, colour);
    return ClipAndFillParallelogramTPicture(picture, &t, colour);
}

// Bottom piece: the other side turns at the lower middle row.
int DrawBottomPiece(TPicture* picture, const FatLineGeometry& g, int32_t colour, Trapezoid& t) {
    t.lastRow = g.by;
    if (g.sx < 0) {
        t.left = MakeStepper(g.sy, -g.sx);
        t.leftColumn = g.a2;
    } else {
        t.right = MakeStepper(-g.sy, g.sx);
        t.rightColumn = g.b2;
    }
    if (t.lastRow < t.firstRow) return 1;
    if (ColumnsInside(picture, t.leftColumn, t.rightColumn) &&
        RowsInside(picture, t.firstRow, g.by))
        return FillRhombusTPicture(picture, &t, colour);
    return ClipAndFillRhombusTPicture(picture, &t, colour);
}

int DrawSlantedBody(TPicture* picture, const FatLineGeometry& g, int32_t colour) {
    const int32_t width = static_cast<int32_t>(picture->width);
    const int32_t height = static_cast<int32_t>(picture->height);
    if ((g.b1 < 0 && g.b2 < 0) || (g.a1 > width - 1 && g.a2 > width - 1) || g.by < 0 ||
        g.ty > height - 1) {
        return 1;
    }
    Trapezoid t;
    return DrawTopPiece(picture, g, colour, t) && DrawMiddleBand(picture, g, colour, t) &&
                   DrawBottomPiece(picture, g, colour, t)
               ? 1
               : 0;
}

}  // namespace

int FillRhombusTPicture(TPicture* picture, Trapezoid* piece, int32_t colour) {
    if (RefuseWhileRecording(picture, "FillRhombusTPicture")) return 0;
    return FillPiece(picture, piece, colour, PieceKind::kRhombus, true);
}

int FillParallelogramTPicture(TPicture* picture, Trapezoid* piece, int32_t colour) {
    if (RefuseWhileRecording(picture, "FillParallelogramTPicture")) return 0;
    return FillPiece(picture, piece, colour, PieceKind::kParallelogram, false);
}

int ClipAndFillRhombusTPicture(TPicture* picture, Trapezoid* piece, int32_t colour) {
    if (RefuseWhileRecording(picture, "ClipAndFillRhombusTPicture")) return 0;
    return FillPiece(picture, piece, colour, PieceKind::kRhombus, false);
}

int ClipAndFillParallelogramTPicture(TPicture* picture, Trapezoid* piece, int32_t colour) {
    if (RefuseWhileRecording(picture, "ClipAndFillParallelogramTPicture")) return 0;
    return FillPiece(picture, piece, colour, PieceKind::kParallelogram, false);
}

int DrawFatLineTPicture(TPicture* picture, int32_t x0, int32_t y0, int32_t x1, int32_t y1,
                        int32_t width, int32_t colour) {
    if (RefuseWhileRecording(picture, "DrawFatLineTPicture")) return 0;
    if (y1 < y0) {
        std::swap(x0, x1);
        std::swap(y0, y1);
    }
    const int64_t dx = static_cast<int64_t>(x1) - x0;
    const int64_t dy = static_cast<int64_t>(y1) - y0;
    if (dx == 0) {
        const int64_t xa = static_cast<int64_t>(x0) - width / 2;
        return FillClippedRectangle(picture, xa, y0, xa + width - 1, y1, colour);
    }
    if (dy == 0) {
        const int64_t ya = static_cast<int64_t>(y0) - width / 2;
        return FillClippedRectangle(picture, std::min(x0, x1), ya, std::max(x0, x1), ya + width - 1,
                                    colour);
    }
    return DrawSlantedBody(picture, FatLineCorners(x0, y0, x1, y1, width, dx, dy), colour);
}

}  // namespace zun::kestrix
