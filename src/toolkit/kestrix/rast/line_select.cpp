// Line selection.
//
// The search works in a corridor 30 pixels either side of the indicated line and 30 pixels
// beyond its ends. The corridor's black pixels become a slice picture in which the line is at
// least as steep as 45 degrees (a flatter line is traced in the transposed picture), so that each
// row crosses the stroke once. The slices near the indicated line give a first width histogram
// and a first least-squares line through their middles; the stages then separate the stroke's
// slices from the rest against that fit, the line is fitted again to what was kept, and the
// stages are run once more against the better fit. The end rows of what is left, pulled in by half
// the stroke's width along the line, give the fitted ends; the histogram's peak gives the width.
// Coordinates are pixels relative to the corridor box's top-left corner while tracing.
#include "toolkit/kestrix/rast/line_select.h"

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <utility>
#include <vector>

#include "toolkit/kestrix/geometry/fill.h"
#include "toolkit/kestrix/geometry/int_geometry.h"
#include "toolkit/kestrix/geometry/mirror.h"
#include "toolkit/kestrix/picture/booleans.h"
#include "toolkit/kestrix/picture/row_access.h"
#include "toolkit/kestrix/picture/tool_error.h"
#include "toolkit/kestrix/rast/line_fit.h"
#include "toolkit/kestrix/rast/row_runs.h"
#include "toolkit/kestrix/rast/slice_trace.h"

namespace zun::kestrix {

namespace {

// Slice coordinates are 16-bit.
constexpr int32_t kLargestBoxSide = 32767;
// Hints below this become the smallest tolerance.
constexpr int32_t kSmallestHint = 4;
constexpr int32_t kSmallestTolerance = 3;
// Slice tolerances of the line slice test in the stages.
constexpr int32_t kSplitTolerance = 4;
constexpr int32_t kRetestTolerance = 3;
// Slices this long or longer are not counted in the histogram.
constexpr int32_t kLongestCounted = 100;

struct Corridor {
    int32_t vertices[4][2];  // (x, y)
    int32_t x0, y0, x1, y1;  // the box, inclusive, not clipped
    bool transpose;
};

Corridor LineCorridorPolygon(int32_t x0, int32_t y0, int32_t x1, int32_t y1, int32_t e) {
    Corridor c{};
    const int32_t dx = x1 - x0, dy = y1 - y0;
    const int32_t length = static_cast<int32_t>(
        std::sqrt(static_cast<double>(dx) * dx + static_cast<double>(dy) * dy));
    if (std::abs(dy) < std::abs(dx)) {
        c.transpose = true;
        const bool firstIsA = x1 >= x0;
        const int32_t xa = firstIsA ? x0 : x1, ya = firstIsA ? y0 : y1;
        const int32_t xb = firstIsA ? x1 : x0, yb = firstIsA ? y1 : y0;
        const int32_t s = e * (yb - ya) / (xb - xa);
        const int32_t w = e * length / (xb - xa);
        const int32_t v[4][2] = {
            {xa - e, ya - s + w}, {xa - e, ya - s - w}, {xb + e, yb + s - w}, {xb + e, yb + s + w}};
        std::copy(&v[0][0], &v[0][0] + 8, &c.vertices[0][0]);
        c.x0 = xa - e;
        c.x1 = xb + e;
        if (ya >= yb) {
            c.y0 = yb + s - w;
            c.y1 = ya - s + w;
        } else {
            c.y0 = ya - s - w;
            c.y1 = yb + s + w;
        }
    } else {
        c.transpose = false;
        const bool firstIsA = y1 >= y0;
        const int32_t xa = firstIsA ? x0 : x1, ya = firstIsA ? y0 : y1;
        const int32_t xb = firstIsA ? x1 : x0, yb = firstIsA ? y1 : y0;
        const int32_t s = e * (xb - xa) / (yb - ya);
        const int32_t w = e * length / (yb - ya);
        const int32_t v[4][2] = {
            {xa - s - w, ya - e}, {xa - s + w, ya - e}, {xb + s + w, yb + e}, {xb + s - w, yb + e}};
        std::copy(&v[0][0], &v[0][0] + 8, &c.vertices[0][0]);
        c.y0 = ya - e;
        c.y1 = yb + e;
        if (xa >= xb) {
            c.x0 = xb + s - w;
            c.x1 = xa - s + w;
        } else {
            c.x0 = xa - s - w;
            c.x1 = xb + s + w;
        }
    }
    return c;
}

void SetLineConstant() {
    const LineFitResult& fit = LineFitResults();
    CurrentTraceGeometry().lineConstant = fit.meanX * fit.dirY - fit.meanY * fit.dirX;
}

void CollectLineCorridor(PPicture* input, PPicture* rejects, int32_t x0, int32_t y0, int32_t x1,
                         int32_t y1, int32_t firstRow, int32_t lastRow, int32_t tolerance,
                         bool* ok) {
    const int32_t r0 = std::max(firstRow, 0), r1 = std::min(lastRow, input->rowCount - 1);
    for (int32_t row = r0; row <= r1; ++row) {
        const int64_t column =
            (static_cast<int64_t>(y1 - y0) * x0 + static_cast<int64_t>(x0 - x1) * (y0 - row)) /
            (y1 - y0);
        for (const PSlice* s = input->rowHeads[row]; s != nullptr; s = s->next) {
            const int32_t length = s->end - s->start + 1;
            if (s->start - tolerance <= column && column <= s->start + length - 1 + tolerance) {
                if (BlackPSpan(rejects, s->start, row, length) == 0) *ok = false;
                if (length < kLongestCounted) CountWidth(length);
            }
        }
    }
}

bool HasTraced(const PPicture* p, int32_t row) {
    return row >= 0 && row < p->rowCount && p->rowHeads[row] != nullptr;
}

// Drops short pieces at the ends of the traced rows: a first (last) row that is followed (preceded)
// by an empty row within L rows.
bool TrimShortEnds(PPicture* traced, int32_t r0, int32_t r1, int32_t limit) {
    if (r0 + limit >= r1) return true;
    if (HasTraced(traced, r0)) {
        for (int32_t k = r0; k < r0 + limit; ++k)
            if (!HasTraced(traced, k)) {
                for (int32_t d = r0; d < k; ++d)
                    if (WhitePSpan(traced, 0, d, traced->columnCount) == 0) return false;
                break;
            }
    }
    if (HasTraced(traced, r1)) {
        for (int32_t k = r1; k > r1 - limit; --k)
            if (!HasTraced(traced, k)) {
                for (int32_t d = k + 1; d <= r1; ++d)
                    if (WhitePSpan(traced, 0, d, traced->columnCount) == 0) return false;
                break;
            }
    }
    return true;
}

// Owners of the pictures of one selection.
struct SlicePictures {
    PPicture* input = nullptr;
    PPicture* rejects = nullptr;
    PPicture* traced = nullptr;
    ~SlicePictures() {
        FreePPicture(input);
        FreePPicture(rejects);
        FreePPicture(traced);
    }
};

}  // namespace

int32_t WidthToleranceForHint(int32_t hint) {
    if (hint == 0) return kDefaultWidthTolerance;
    return hint < kSmallestHint ? kSmallestTolerance : hint;
}

int32_t LineXAtRow(int32_t row) {
    const LineFitResult& fit = LineFitResults();
    if (fit.dirY == 0) return 0;
    return static_cast<int32_t>(
        (static_cast<int64_t>(row) * fit.dirX + CurrentTraceGeometry().lineConstant) / fit.dirY);
}

int32_t LineSliceTest(int32_t start, int32_t row, int32_t length) {
    const int32_t t = CurrentTraceGeometry().sliceTolerance;
    const int32_t x = LineXAtRow(row);
    return (start - t <= x && x <= start + length - 1 + t) ? 1 : 0;
}

// The fitted line's ends on the traced rows, pulled in by half the stroke's width along the
// line, and the width across the stroke from its typical slice length (peak), in tenths rounded.
// A trace left with one row has no last end: it is no line (false).
bool LineEnds(const PPicture* traced, int32_t r0, int32_t r1, int32_t peak, int32_t ends[4],
              int32_t* width) {
    const LineFitResult& fit = LineFitResults();
    const int32_t top = std::max(r0, 0), bottom = std::min(r1, traced->rowCount - 1);
    int32_t firstEnd = -1, lastEnd = -1;
    for (int32_t row = top; row <= bottom && firstEnd < 0; ++row)
        if (HasTraced(traced, row)) firstEnd = row;
    for (int32_t row = bottom; row > top && lastEnd < 0; --row)
        if (HasTraced(traced, row)) lastEnd = row;
    if (firstEnd < 0 || lastEnd < 0 || lastEnd <= firstEnd) return false;
    // Width across the stroke from its typical slice length, in tenths.
    const int32_t dx = fit.dirX, dy = fit.dirY;
    const int32_t d = isqrt_round(dy * dy + dx * dx);
    const int32_t v = peak * 10 * std::abs(dy) / d;
    *width = v / 10 + (v % 10 > 4 ? 1 : 0);
    const int32_t h = v * std::abs(dy) / d / 20;
    firstEnd += h;
    lastEnd -= h;
    ends[0] = LineXAtRow(firstEnd);
    ends[1] = firstEnd;
    ends[2] = LineXAtRow(lastEnd);
    ends[3] = lastEnd;
    return true;
}

// A line fit to the slice middles that `add` feeds in; false when the line has no vertical
// component. The line constant is set for the slice tests.
template <typename AddMiddles>
bool FitLine(AddMiddles add) {
    LineFitReset(kLineFitModeLine);
    add();
    LineFitDirection();
    if (LineFitResults().dirY == 0) return false;
    SetLineConstant();
    return true;
}

int32_t LineTrace(PPicture* input, PPicture* rejects, PPicture* traced, int32_t x0, int32_t y0,
                  int32_t x1, int32_t y1, int32_t halfWidth, int32_t tolerance, int32_t traceType,
                  int32_t mode, int32_t ends[4], int32_t* width) {
    (void)traceType;
    const int32_t r0 = std::min(y0, y1), r1 = std::max(y0, y1);
    if (r0 == r1) return 0;
    LineFitResult& fit = LineFitResults();
    fit.centreX = fit.centreY = 0;
    fit.radius = 0;
    TraceGeometry& g = CurrentTraceGeometry();
    if (mode == 1) {
        if (DilatePPicture(input, rejects) == 0 || ClearPPicture(input) == 0 ||
            OutlinePPicture(rejects, input) == 0 || ClearPPicture(rejects) == 0)
            return 0;
    }
    // First collection and fit.
    ClearWidthHistogram();
    bool ok = true;
    CollectLineCorridor(input, rejects, x0, y0, x1, y1, r0, r1, tolerance, &ok);
    if (!ok) return 0;
    const int32_t firstPeak = WidthHistogramPeak();
    if (firstPeak > 3 * halfWidth / 2) return 0;
    const int32_t firstLimit = firstPeak + 4;
    if (!FitLine([&] { AddSliceMiddles(rejects, firstLimit, 0); })) return 0;
    g.sliceTolerance = kSplitTolerance;
    if (SplitOnFit(rejects, traced, r0, r1, firstLimit, LineSliceTest) == 0) return 0;
    ClearWidthHistogram();
    g.sliceTolerance = 0;
    if (ResolveTracedRows(input, rejects, traced, r0, r1, firstLimit, LineSliceTest) == 0) return 0;
    const int32_t peak = WidthHistogramPeak();
    const int32_t limit = peak + 4;
    // Second fit, on the stroke's own slices.
    if (!FitLine([&] { AddFirstSliceMiddles(traced, r0, r1, peak, 0); })) return 0;
    g.sliceTolerance = kRetestTolerance;
    if (RetestTracedRows(input, rejects, traced, r0, r1, limit, LineSliceTest) == 0 ||
        BridgeTracedGaps(input, rejects, traced, r0, r1, peak, limit) == 0 ||
        ShedJunctionTaper(rejects, traced, r0, r1, peak) == 0)
        return 0;
    if (!TrimShortEnds(traced, r0, r1, limit) ||
        CleanTracedSegments(input, rejects, traced, r0, r1, LineXAtRow, limit) == 0)
        return 0;
    if (!ResolveTraceJunctions(input, rejects, traced, r0, r1, limit, LineXAtRow)) return 0;
    if (!LineEnds(traced, r0, r1, peak, ends, width)) return 0;
    ClearPPicture(input);
    ClearPPicture(rejects);
    return 1;
}

namespace {

// Transposes the selection picture back after a failure, with the fallback that needs no memory.
void TransposeBack(TPicture* selection) {
    if (MirrorDiagonalTPicture(selection) == 0) MirrorDiagonaTPicturePanic(selection);
}

// Copies the black runs of the box rows of the picture into the slice picture, relative to the
// box corner (bx, by).
bool CopyBoxRuns(const TPicture* picture, PPicture* input, int32_t cx0, int32_t cy0, int32_t cx1,
                 int32_t cy1, int32_t bx, int32_t by) {
    std::vector<RowRun> runs;
    for (int32_t row = cy0; row <= cy1; ++row) {
        ReadColourRuns(picture, row, cx0, cx1, kBlack, runs);
        for (const RowRun& r : runs)
            if (BlackPSpan(input, r.start - bx, row - by, r.end - r.start) == 0) return false;
    }
    return true;
}

bool PaintSlices(TPicture* picture, PPicture* slices, int32_t bx, int32_t by) {
    for (int32_t row = 0; row < slices->rowCount; ++row)
        for (const PSlice* s = slices->rowHeads[row]; s != nullptr; s = s->next) {
            const int32_t y = row + by, a = s->start + bx, b = s->end + bx;
            if (y < 0 || y >= static_cast<int32_t>(picture->height)) continue;
            const int32_t first = std::max(a, 0);
            const int32_t last = std::min(b, static_cast<int32_t>(picture->width) - 1);
            if (first > last) continue;
            if (PutRowSpanTPicture(picture, static_cast<uint32_t>(y), static_cast<uint32_t>(first),
                                   static_cast<uint32_t>(last), kBlack) == 0)
                return false;
        }
    return true;
}

// The corridor's black pixels, cut into the selection picture. The fill gets a closed list of
// (row, column) pairs with a spare pair after it.
bool CutLineCorridor(TPicture* source, TPicture* selection, const Corridor& c) {
    constexpr int32_t kCorners = 4;
    int32_t pairs[kCorners + 2][2];
    for (int32_t i = 0; i < kCorners; ++i) {
        pairs[i][0] = c.vertices[i][1];
        pairs[i][1] = c.vertices[i][0];
    }
    pairs[kCorners][0] = pairs[0][0];
    pairs[kCorners][1] = pairs[0][1];
    pairs[kCorners + 1][0] = pairs[kCorners + 1][1] = 0;
    return FillPolygonTPicture(selection, &pairs[0][0], kCorners + 1, kBlack) != 0 &&
           TPictureAndTPicture(selection, source, kKeepSource) != 0;
}

}  // namespace

int32_t SelectLineTPicture(TPicture* source, TPicture* selection, int32_t x0, int32_t y0,
                           int32_t x1, int32_t y1, int32_t traceType, int32_t mode,
                           int32_t widthHint, int32_t* outX0, int32_t* outY0, int32_t* outX1,
                           int32_t* outY1, int16_t* outWidth) {
    const int32_t tolerance = WidthToleranceForHint(widthHint);
    ClearTPicture(selection);
    if (x0 == x1 && y0 == y1) return 0;
    // A corridor too long for slice coordinates finds no line; refusing it first keeps the
    // corridor's arithmetic within 32 bits for points given far off the page.
    if (std::llabs(int64_t{x1} - x0) + 2 * kCorridorHalfWidth + 1 > kLargestBoxSide ||
        std::llabs(int64_t{y1} - y0) + 2 * kCorridorHalfWidth + 1 > kLargestBoxSide)
        return 0;
    Corridor c = LineCorridorPolygon(x0, y0, x1, y1, kCorridorHalfWidth);
    int32_t cx0 = std::max(c.x0, 0), cy0 = std::max(c.y0, 0);
    int32_t cx1 = std::min(c.x1, static_cast<int32_t>(source->width) - 1);
    int32_t cy1 = std::min(c.y1, static_cast<int32_t>(source->height) - 1);
    if (cx0 >= cx1 || cy0 >= cy1) return 0;
    if (c.x1 - c.x0 + 1 > kLargestBoxSide || c.y1 - c.y0 + 1 > kLargestBoxSide) return 0;
    if (!CutLineCorridor(source, selection, c)) {
        ClearTPicture(selection);
        return 0;
    }
    int32_t bx = c.x0, by = c.y0;
    int32_t boxWidth = c.x1 - c.x0 + 1, boxHeight = c.y1 - c.y0 + 1;
    int32_t ax = x0 - bx, ay = y0 - by, ex = x1 - bx, ey = y1 - by;
    bool transposed = false;
    auto fail = [&]() -> int32_t {
        ClearTPicture(selection);
        if (transposed) TransposeBack(selection);
        return 0;
    };
    if (c.transpose) {
        if (MirrorDiagonalTPicture(selection) == 0) return fail();
        transposed = true;
        std::swap(bx, by);
        std::swap(boxWidth, boxHeight);
        std::swap(cx0, cy0);
        std::swap(cx1, cy1);
        std::swap(ax, ay);
        std::swap(ex, ey);
    }
    SlicePictures p;
    p.input = AllocPPicture(static_cast<int16_t>(boxHeight), static_cast<int16_t>(boxWidth));
    if (p.input == nullptr || !CopyBoxRuns(selection, p.input, cx0, cy0, cx1, cy1, bx, by))
        return fail();
    ClearTPicture(selection);
    p.rejects = AllocPPicture(static_cast<int16_t>(boxHeight), static_cast<int16_t>(boxWidth));
    p.traced = AllocPPicture(static_cast<int16_t>(boxHeight), static_cast<int16_t>(boxWidth));
    if (p.rejects == nullptr || p.traced == nullptr) return fail();
    int32_t ends[4] = {0, 0, 0, 0};
    int32_t width = 0;
    if (LineTrace(p.input, p.rejects, p.traced, ax, ay, ex, ey, kCorridorHalfWidth, tolerance,
                  traceType, mode, ends, &width) == 0)
        return fail();
    if (!PaintSlices(selection, p.traced, bx, by)) return fail();
    int32_t fx0 = ends[0] + bx, fy0 = ends[1] + by, fx1 = ends[2] + bx, fy1 = ends[3] + by;
    if (transposed) {
        std::swap(fx0, fy0);
        std::swap(fx1, fy1);
        if (MirrorDiagonalTPicture(selection) == 0) {
            ClearTPicture(selection);
            MirrorDiagonaTPicturePanic(selection);
            return 0;
        }
        transposed = false;
    }
    // Joined slices and strokes rebuilt through junctions may cover pixels that are white in
    // the source; the selection holds source pixels only.
    if (TPictureAndTPicture(selection, source, kKeepSource) == 0) return fail();
    *outX0 = fx0;
    *outY0 = fy0;
    *outX1 = fx1;
    *outY1 = fy1;
    *outWidth = static_cast<int16_t>(width);
    return 1;
}

}  // namespace zun::kestrix
