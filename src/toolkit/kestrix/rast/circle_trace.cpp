// The circle trace: the black pixels of a circle or arc stroke near an indicated one, the circle
// fitted to them and the stroke's width; circle and arc selection stand on it.
//
// A slice picture cuts a circle into horizontal slices, which cross the stroke at a useful angle
// only on its left and right sides; so the circle is traced in four halves: the left and right
// halves in the picture as it is, the top and bottom halves in the transposed picture (whose rows
// are the columns). Each half goes through the slice stages with the circle geometry: a slice
// belongs to the stroke when it lies on the half's side of the fitted centre and reaches the
// accepted ring around the fitted radius. The ring's black pixels are collected first, a circle
// is fitted to their middles, the stages split and resolve the slices against that circle, the
// circle is fitted again to what was kept and the stages run once more. For an arc, the corridor
// is cut to the arc's sector (extended by the corridor's width at both ends), and the arc's ends
// are looked for along the arc on the traced pixels. Working coordinates are pixels relative to
// the working box's top-left corner; y grows downwards.

#include "toolkit/kestrix/rast/circle_trace.h"

#include <algorithm>
#include <climits>
#include <cmath>
#include <cstdlib>
#include <utility>
#include <vector>

#include "toolkit/kestrix/geometry/circles.h"
#include "toolkit/kestrix/picture/row_access.h"
#include "toolkit/kestrix/rast/line_fit.h"
#include "toolkit/kestrix/rast/slice_trace.h"

namespace zun::kestrix::circle_trace {

namespace {

constexpr int32_t kEmptyRangeFirst = 32767;
constexpr int32_t kEmptyRangeLast = 0;
constexpr int32_t kLongestCounted = 100;
// Extra ring widths of the split and the retest.
constexpr int32_t kSplitRingSlack = 4;
constexpr int32_t kRetestRingSlack = 3;

struct Range {
    int32_t first = kEmptyRangeFirst;
    int32_t last = kEmptyRangeLast;
    bool Empty() const { return first > last; }
};

struct HalfRanges {
    Range a, b;
};

enum Quadrant { kUpperLeft, kLowerLeft, kUpperRight, kLowerRight };

Quadrant QuadrantOf(IntPoint p, IntPoint c) {
    if (p.x < c.x) return p.y < c.y ? kUpperLeft : kLowerLeft;
    return p.y < c.y ? kUpperRight : kLowerRight;
}

// The rows that the arc from s to e (down the left side, up the right) occupies in the left and
// right halves.
void QuadrantRows(IntPoint s, IntPoint e, IntPoint c, int32_t radius, HalfRanges* left,
                  HalfRanges* right) {
    const int32_t top = std::max(0, c.y - radius);
    const int32_t bottom = std::min(c.y + radius, kLargestBoxSide);
    *left = {};
    *right = {};
    const auto around = [&] {  // the arc passes both halves' far ends
        left->a = {top, e.y};
        left->b = {s.y, bottom};
        right->a = {top, bottom};
    };
    const auto aroundRight = [&] {
        left->a = {top, bottom};
        right->a = {top, s.y};
        right->b = {e.y, bottom};
    };
    if (s.x == e.x && s.y == e.y) {
        left->a = {top, bottom};
        right->a = {top, bottom};
        return;
    }
    const Quadrant qs = QuadrantOf(s, c), qe = QuadrantOf(e, c);
    const bool eLeft = qe == kUpperLeft || qe == kLowerLeft;
    switch (qs) {
        case kUpperLeft:
            if (qe == kUpperLeft) {
                if (e.x <= s.x && e.y >= s.y)
                    left->a = {s.y, e.y};
                else
                    around();
            } else if (qe == kLowerLeft) {
                left->a = {s.y, e.y};
            } else {
                left->a = {s.y, bottom};
                right->a = {e.y, bottom};
            }
            break;
        case kLowerLeft:
            if (qe == kUpperLeft) {
                around();
            } else if (qe == kLowerLeft) {
                if (e.x >= s.x && e.y >= s.y)
                    left->a = {s.y, e.y};
                else
                    around();
            } else {
                left->a = {s.y, bottom};
                right->a = {e.y, bottom};
            }
            break;
        case kUpperRight:
            if (qe == kUpperRight && e.x <= s.x && e.y <= s.y) {
                right->a = {e.y, s.y};
            } else if (eLeft) {
                left->a = {top, e.y};
                right->a = {top, s.y};
            } else {
                aroundRight();
            }
            break;
        case kLowerRight:
            if (qe == kUpperRight || (qe == kLowerRight && e.x >= s.x && e.y <= s.y)) {
                right->a = {e.y, s.y};
            } else if (eLeft) {
                left->a = {top, e.y};
                right->a = {top, s.y};
            } else {
                aroundRight();
            }
            break;
    }
}

Range Unite(const HalfRanges& r) {
    Range u;
    for (const Range& x : {r.a, r.b})
        if (!x.Empty()) {
            u.first = std::min(u.first, x.first);
            u.last = std::max(u.last, x.last);
        }
    return u;
}

bool InRanges(const HalfRanges& r, int32_t row) {
    return (!r.a.Empty() && row >= r.a.first && row <= r.a.last) ||
           (!r.b.Empty() && row >= r.b.first && row <= r.b.last);
}

int64_t Sq(int64_t v) {
    return v * v;
}

// ---- Circle geometry of the stages ----

// The centre the stages of a half see (exchanged for the top and bottom halves).
struct CircleState {
    int32_t cx = 0, cy = 0;  // fitted centre, picture orientation
};

void SetRing(int32_t inner, int32_t outer) {
    TraceGeometry& g = CurrentTraceGeometry();
    const int32_t i = std::max(inner, 0);
    g.innerSquared = i * i;
    g.outerSquared = outer * outer;
}

// Points the stages at a half: its side, and the centre in its orientation.
void UseHalf(int32_t half, const CircleState& c) {
    TraceGeometry& g = CurrentTraceGeometry();
    g.side = (half == kLeft || half == kTop) ? -1 : 1;
    LineFitResult& fit = LineFitResults();
    if (half == kTop || half == kBottom) {
        fit.centreX = c.cy;
        fit.centreY = c.cx;
    } else {
        fit.centreX = c.cx;
        fit.centreY = c.cy;
    }
}

int32_t CircleXAtRow(int32_t row) {
    const LineFitResult& fit = LineFitResults();
    const int32_t r = fit.radius;
    const int32_t d = row - fit.centreY;
    return CurrentTraceGeometry().side * isqrt_round(r * r - d * d) + fit.centreX;
}

int32_t CircleSliceTest(int32_t start, int32_t row, int32_t length) {
    const LineFitResult& fit = LineFitResults();
    const TraceGeometry& g = CurrentTraceGeometry();
    const int32_t middle = start + length / 2;
    if (g.side > 0 ? middle <= fit.centreX : middle >= fit.centreX) return 0;
    const int64_t dy = Sq(row - fit.centreY);
    const int64_t d1 = Sq(start - fit.centreX) + dy;
    const int64_t d2 = Sq(start + length - 1 - fit.centreX) + dy;
    return ((d1 >= g.innerSquared || d2 >= g.innerSquared) &&
            (d1 <= g.outerSquared || d2 <= g.outerSquared))
               ? 1
               : 0;
}

// Collects the ring's slices of one orientation into the left and right (top and bottom)
// rejects, counting their widths across the circle.
bool CollectCircleCorridor(PPicture* input, PPicture* left, PPicture* right, int32_t cx, int32_t cy,
                           int32_t radius, const HalfRanges& leftRanges,
                           const HalfRanges& rightRanges) {
    const TraceGeometry& g = CurrentTraceGeometry();
    const Range all = [&] {
        Range u = Unite(leftRanges);
        const Range v = Unite(rightRanges);
        if (!v.Empty()) {
            u.first = std::min(u.first, v.first);
            u.last = std::max(u.last, v.last);
        }
        return u;
    }();
    if (all.Empty()) return true;
    const int32_t r0 = std::max(all.first, 0), r1 = std::min(all.last, input->rowCount - 1);
    for (int32_t row = r0; row <= r1; ++row) {
        for (const PSlice* s = input->rowHeads[row]; s != nullptr; s = s->next) {
            const int32_t length = s->end - s->start + 1;
            const bool isLeft = s->start + length < cx && InRanges(leftRanges, row);
            const bool isRight = s->start > cx && InRanges(rightRanges, row);
            if (!isLeft && !isRight) continue;
            const int64_t dy = Sq(row - cy);
            const int64_t d1 = Sq(s->start - cx) + dy, d2 = Sq(s->end - cx) + dy;
            if ((d1 < g.innerSquared && d2 < g.innerSquared) ||
                (d1 > g.outerSquared && d2 > g.outerSquared))
                continue;
            PPicture* target = isLeft ? left : right;
            if (target == nullptr) continue;
            if (BlackPSpan(target, s->start, row, length) == 0) return false;
            const int32_t width =
                isLeft ? (cx - s->end) * length / radius : length * (s->start - cx) / radius;
            if (width < kLongestCounted) CountWidth(width);
        }
    }
    return true;
}

bool FirstTracedRow(const PPicture* p, int32_t from, int32_t to, int32_t* row) {
    if (p == nullptr) return false;
    const int32_t last = p->rowCount - 1;
    from = std::clamp(from, 0, last);
    to = std::clamp(to, -1, last + 1);
    const int32_t step = to >= from ? 1 : -1;
    for (int32_t k = from; k != to; k += step) {
        if (k < 0 || k > last) break;
        if (p->rowHeads[k] != nullptr) {
            *row = k;
            return true;
        }
    }
    return false;
}

bool RowEmpty(const PPicture* p, int32_t row) {
    return row < 0 || row >= p->rowCount || p->rowHeads[row] == nullptr;
}

// Deletes a short run of traced rows from row a towards the limit row c when it breaks off
// within n rows.
bool TrimShortRun(PPicture* traced, int32_t a, int32_t c, int32_t n) {
    if (RowEmpty(traced, a)) return true;
    std::vector<int32_t> walked;
    if (a < c) {
        const int32_t end = std::min({c, a + n, traced->rowCount - 1});
        for (int32_t k = a; k <= end && !RowEmpty(traced, k); ++k) walked.push_back(k);
    } else {
        const int32_t end = std::max({c, a - n, 0});
        for (int32_t k = a; k >= end && !RowEmpty(traced, k); --k) walked.push_back(k);
    }
    if (static_cast<int32_t>(walked.size()) >= n) return true;
    for (int32_t k : walked)
        if (WhitePSpan(traced, 0, k, traced->columnCount) == 0) return false;
    return true;
}

PPicture* InputOf(const TraceInput& t, int32_t half) {
    return (half == kTop || half == kBottom) ? t.transposed : t.input;
}

bool NearFit(IntPoint p, const CircleState& c, int32_t radius, int32_t v) {
    const int32_t d = isqrt_round(
        static_cast<int32_t>(std::min<int64_t>(Sq(p.x - c.cx) + Sq(p.y - c.cy), INT32_MAX)));
    return std::abs(d - radius) <= v;
}

// The point of the fitted circle (centre c, radius r) in row k of a half (for the top and bottom
// halves: column k), on that half's side.
IntPoint PointOfHalf(int32_t half, int32_t k, const CircleState& c, int32_t r) {
    if (half == kLeft || half == kRight) {
        const int32_t dx = isqrt_round(r * r - (k - c.cy) * (k - c.cy));
        return {half == kLeft ? c.cx - dx : c.cx + dx, k};
    }
    const int32_t dy = isqrt_round(r * r - (k - c.cx) * (k - c.cx));
    return {k, half == kTop ? c.cy - dy : c.cy + dy};
}

// Looks for the first traced row from the point p along the arc (forward) or against it. The
// halves are tried in the order in which the way passes them from p's quadrant q (`halves`,
// eight entries from q on); in the first half the search starts at p but not before the centre,
// in the second at p, in the others at the half's end, and the fifth (p's own half again) ends
// at the centre. Along the arc the left half is searched downwards, the right half upwards, the
// top half to smaller columns and the bottom half to larger ones; against it the other way.
bool SearchAlongArc(const TraceInput& t, const Range span[kHalves], const CircleState& c, int32_t r,
                    IntPoint p, int32_t q, const int32_t* halves, bool forward, IntPoint* found) {
    constexpr int32_t kHalvesPassed = 5;
    for (int32_t i = 0; i < kHalvesPassed; ++i) {
        const int32_t half = halves[q + i];
        const Range& sp = span[half];
        if (t.traced[half] == nullptr || sp.Empty()) continue;
        const bool rows = half == kLeft || half == kRight;
        const int32_t centre = rows ? c.cy : c.cx;
        const int32_t at = rows ? p.y : p.x;
        const bool increasing = (half == kLeft || half == kBottom) == forward;
        int32_t from = 0, to = 0;
        if (increasing) {
            from = i == 0 ? std::max(centre, at) : i == 1 ? at : sp.first;
            to = i == kHalvesPassed - 1 ? centre : sp.last + 1;
        } else {
            from = i == 0 ? std::min(centre, at) : i == 1 ? at : sp.last;
            to = i == kHalvesPassed - 1 ? centre : sp.first - 1;
        }
        int32_t k = 0;
        if (FirstTracedRow(t.traced[half], from, to, &k)) {
            *found = PointOfHalf(half, k, c, r);
            return true;
        }
    }
    return false;
}

// The arc's ends on the traced pixels: from the indicated start along the arc, and backwards
// from the indicated end. An end that is not found leaves its output as it was.
void FindArcEndPoints(const TraceInput& t, const Range span[kHalves], const CircleState& c,
                      int32_t r, TraceOutput* out) {
    // The halves passed from each quadrant: along the arc from 0 upper left, 1 lower left,
    // 2 lower right, 3 upper right; against it from 0 upper left, 1 upper right, 2 lower right,
    // 3 lower left.
    static constexpr int32_t kStartHalves[8] = {kTop, kLeft, kBottom, kRight,
                                                kTop, kLeft, kBottom, kRight};
    static constexpr int32_t kEndHalves[8] = {kLeft, kTop, kRight, kBottom,
                                              kLeft, kTop, kRight, kBottom};
    const IntPoint s = t.s;
    const int32_t qs = s.x < c.cx ? (s.y < c.cy ? 0 : 1) : (s.y < c.cy ? 3 : 2);
    SearchAlongArc(t, span, c, r, s, qs, kStartHalves, true, &out->start);
    const IntPoint e = t.e;
    const int32_t qe = e.x < c.cx ? (e.y < c.cy ? 0 : 3) : (e.y < c.cy ? 1 : 2);
    SearchAlongArc(t, span, c, r, e, qe, kEndHalves, false, &out->end);
}

// Runs one stage over every half that exists; false when a stage failed.
template <typename Stage>
bool ForEachHalf(const TraceInput& t, const CircleState& c, Stage stage) {
    for (int32_t h = 0; h < kHalves; ++h) {
        if (t.rejects[h] == nullptr || t.traced[h] == nullptr) continue;
        UseHalf(h, c);
        if (!stage(h)) return false;
    }
    UseHalf(kLeft, c);
    return true;
}

bool FitCircle(const TraceInput& t, const Range span[kHalves], CircleState* c, int32_t limit,
               bool firstFit) {
    LineFitReset(kLineFitModeCircle);
    for (int32_t h = 0; h < kHalves; ++h) {
        if (t.rejects[h] == nullptr || t.traced[h] == nullptr) continue;
        const int32_t swap = (h == kTop || h == kBottom) ? 1 : 0;
        if (firstFit) {
            AddSliceMiddles(t.rejects[h], limit, swap);
        } else {
            UseHalf(h, *c);
            AddFirstSliceMiddles(t.traced[h], span[h].first, span[h].last, limit, swap);
        }
    }
    CircleFitFromSums();
    const LineFitResult& fit = LineFitResults();
    if (fit.radius == 0) return false;
    c->cx = fit.centreX;
    c->cy = fit.centreY;
    const int32_t v = t.halfWidth;
    return NearFit(t.s, *c, fit.radius, v) && NearFit(t.m, *c, fit.radius, v) &&
           NearFit(t.e, *c, fit.radius, v);
}

// Mode 1 traces the outlines of the strokes: each input is dilated by one pixel into a rejects
// picture of its orientation and replaced by the outline of the dilation.
bool OutlineInputs(const TraceInput& t) {
    for (PPicture* in : {t.input, t.transposed}) {
        if (in == nullptr) continue;
        PPicture* scratch = nullptr;
        for (int32_t h = 0; h < kHalves && scratch == nullptr; ++h)
            if (InputOf(t, h) == in) scratch = t.rejects[h];
        if (scratch == nullptr) continue;
        if (DilatePPicture(in, scratch) == 0 || ClearPPicture(in) == 0 ||
            OutlinePPicture(scratch, in) == 0 || ClearPPicture(scratch) == 0)
            return false;
    }
    return true;
}

// Collects the slices of the ring around the indicated circle (radius r0, the width tolerance
// on either side) into the halves' rejects. Widths are measured across the indicated circle
// while collecting, so no circle may be fitted yet.
bool CollectRing(const TraceInput& t, const HalfRanges ranges[kHalves], int32_t r0) {
    LineFitResults().radius = 0;
    ClearWidthHistogram();
    SetRing(r0 - t.tolerance, r0 + t.tolerance);
    if (t.input != nullptr &&
        !CollectCircleCorridor(t.input, t.rejects[kLeft], t.rejects[kRight], t.c.x, t.c.y, r0,
                               ranges[kLeft], ranges[kRight]))
        return false;
    return t.transposed == nullptr ||
           CollectCircleCorridor(t.transposed, t.rejects[kTop], t.rejects[kBottom], t.c.y, t.c.x,
                                 r0, ranges[kTop], ranges[kBottom]);
}

// The rows of a half (for the top and bottom halves: the columns) within the band around the
// fitted centre where its slices cross the stroke at a useful angle: 0.8 of the radius.
Range BandOf(int32_t half, const CircleState& c, int32_t radius) {
    const int32_t band = radius * 8 / 10;
    const int32_t centre = (half == kTop || half == kBottom) ? c.cx : c.cy;
    return Range{centre - band, centre + band};
}

// Splits the collected slices against the first fit (peak width j) and resolves the traced
// rows; the spans are clipped to the pictures and the stroke's widths counted anew.
bool SplitAndResolve(const TraceInput& t, const CircleState& c, int32_t r, int32_t j, int32_t l0,
                     Range span[kHalves]) {
    CurrentTraceGeometry().squaredRadius = r * r;
    const int32_t h2 = (j + 1) / 2;
    SetRing(r - h2 - kSplitRingSlack, r + h2 + kSplitRingSlack);
    if (!ForEachHalf(t, c, [&](int32_t h) {
            const Range b = BandOf(h, c, r);
            return SplitOnFit(t.rejects[h], t.traced[h], b.first, b.last, l0, CircleSliceTest) != 0;
        }))
        return false;
    ClearWidthHistogram();
    for (int32_t h = 0; h < kHalves; ++h) {
        const PPicture* p = InputOf(t, h);
        if (p == nullptr || span[h].Empty()) continue;
        span[h].first = std::max(span[h].first, 0);
        span[h].last = std::min(span[h].last, p->rowCount - 1);
    }
    SetRing(r - h2, r + h2);
    return ForEachHalf(t, c, [&](int32_t h) {
        if (span[h].Empty()) return true;
        return ResolveTracedRows(InputOf(t, h), t.rejects[h], t.traced[h], span[h].first,
                                 span[h].last, l0, CircleSliceTest) != 0;
    });
}

// Retests the traced rows against the second fit (peak width j1), bridges their gaps and sheds
// the tapers of junctions.
bool RetestAndBridge(const TraceInput& t, const CircleState& c, int32_t r, int32_t j1, int32_t l1,
                     const Range span[kHalves]) {
    CurrentTraceGeometry().squaredRadius = r * r;
    const int32_t h2 = (j1 + 1) / 2;
    SetRing(r - h2 - kRetestRingSlack, r + h2 + kRetestRingSlack);
    if (!ForEachHalf(t, c, [&](int32_t h) {
            const Range b = BandOf(h, c, r);
            return RetestTracedRows(InputOf(t, h), t.rejects[h], t.traced[h], b.first, b.last, l1,
                                    CircleSliceTest) != 0;
        }))
        return false;
    return ForEachHalf(t, c, [&](int32_t h) {
        if (span[h].Empty()) return true;
        return BridgeTracedGaps(InputOf(t, h), t.rejects[h], t.traced[h], span[h].first,
                                span[h].last, j1, l1) != 0 &&
               ShedJunctionTaper(t.rejects[h], t.traced[h], span[h].first, span[h].last, j1) != 0;
    });
}

// An arc's short stray pieces at its ends, followed along the arc away from each end: from the
// start down in the left half, up in the right, to smaller columns in the top half and larger
// ones in the bottom half; from the end the other way.
bool TrimArcEnds(const TraceInput& t, const CircleState& c, int32_t r, int32_t l1,
                 const Range span[kHalves]) {
    for (int32_t which = 0; which < 2; ++which) {
        const IntPoint p = which == 0 ? t.s : t.e;
        for (int32_t h = 0; h < kHalves; ++h) {
            if (t.traced[h] == nullptr || span[h].Empty()) continue;
            const bool onSide = h == kLeft    ? p.x < t.c.x
                                : h == kRight ? p.x > t.c.x
                                : h == kTop   ? p.y < t.c.y
                                              : p.y > t.c.y;
            const int32_t k = (h == kLeft || h == kRight) ? p.y : p.x;
            const Range b = BandOf(h, c, r);
            if (!onSide || k <= b.first || k >= b.last) continue;
            bool forward = h == kLeft || h == kBottom;
            if (which == 1) forward = !forward;
            const int32_t a = std::clamp(k, span[h].first, span[h].last);
            const int32_t limitRow =
                std::clamp(forward ? b.last : b.first, span[h].first, span[h].last);
            if (!TrimShortRun(t.traced[h], a, limitRow, l1)) return false;
        }
    }
    return true;
}

// Finds the junctions of each half and rebuilds the stroke's edges through them.
bool ResolveJunctions(const TraceInput& t, const CircleState& c, int32_t l1,
                      const Range span[kHalves]) {
    return ForEachHalf(t, c, [&](int32_t h) {
        return span[h].Empty() ||
               ResolveTraceJunctions(InputOf(t, h), t.rejects[h], t.traced[h], span[h].first,
                                     span[h].last, l1, CircleXAtRow);
    });
}

}  // namespace

int32_t CircleTrace(const TraceInput& t, TraceOutput* out) {
    const int32_t r0 = isqrt_round(
        static_cast<int32_t>(std::min<int64_t>(Sq(t.s.x - t.c.x) + Sq(t.s.y - t.c.y), INT32_MAX)));
    if (r0 == 0) return 0;
    // Row ranges of the halves; the top and bottom halves in the transposed orientation.
    HalfRanges ranges[kHalves];
    const IntPoint s = t.s;
    const IntPoint e = t.fullCircle ? t.s : t.e;
    QuadrantRows(s, e, t.c, r0, &ranges[kLeft], &ranges[kRight]);
    QuadrantRows({e.y, e.x}, {s.y, s.x}, {t.c.y, t.c.x}, r0, &ranges[kTop], &ranges[kBottom]);
    if (t.mode == 1 && !OutlineInputs(t)) return 0;
    if (!CollectRing(t, ranges, r0)) return 0;
    Range span[kHalves];
    for (int32_t h = 0; h < kHalves; ++h) span[h] = Unite(ranges[h]);
    const int32_t j = WidthHistogramPeak();
    if (j > 3 * t.halfWidth / 2) return 0;
    const int32_t l0 = j + 4;
    CircleState c;
    if (!FitCircle(t, span, &c, l0, true)) return 0;
    if (!SplitAndResolve(t, c, LineFitResults().radius, j, l0, span)) return 0;
    const int32_t j1 = WidthHistogramPeak();
    const int32_t l1 = j1 + 4;
    // Second fit, on the stroke's own slices.
    if (!FitCircle(t, span, &c, j1, false)) return 0;
    const int32_t r = LineFitResults().radius;
    if (!RetestAndBridge(t, c, r, j1, l1, span)) return 0;
    if (!t.fullCircle && !TrimArcEnds(t, c, r, l1, span)) return 0;
    if (!ForEachHalf(t, c, [&](int32_t h) {
            if (span[h].Empty()) return true;
            return CleanTracedSegments(InputOf(t, h), t.rejects[h], t.traced[h], span[h].first,
                                       span[h].last, CircleXAtRow, l1) != 0;
        }))
        return 0;
    if (!t.fullCircle && t.traceType != 2) FindArcEndPoints(t, span, c, r, out);
    if (!ResolveJunctions(t, c, l1, span)) return 0;
    out->centre = {c.cx, c.cy};
    out->radius = r;
    out->width = j1;
    return 1;
}

}  // namespace zun::kestrix::circle_trace
