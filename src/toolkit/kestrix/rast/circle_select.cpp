// Circle and arc selection: the ring, or the arc's corridor, around the indicated shape is cut
// out of the picture, traced by the circle trace and the traced pixels painted into the
// selection picture; the fitted shape and the stroke's width come back. Coordinates are pixels
// of the picture; the trace works in a box of its own.

#include "toolkit/kestrix/rast/circle_select.h"

#include <algorithm>
#include <climits>
#include <cmath>
#include <numbers>
#include <utility>
#include <vector>

#include "toolkit/kestrix/geometry/circles.h"
#include "toolkit/kestrix/geometry/fill.h"
#include "toolkit/kestrix/geometry/mirror.h"
#include "toolkit/kestrix/picture/booleans.h"
#include "toolkit/kestrix/picture/row_access.h"
#include "toolkit/kestrix/picture/tool_error.h"
#include "toolkit/kestrix/rast/circle_trace.h"
#include "toolkit/kestrix/rast/line_select.h"
#include "toolkit/kestrix/rast/row_runs.h"
#include "toolkit/kestrix/rast/slice_trace.h"

namespace zun::kestrix {

namespace {

using circle_trace::CircleTrace;
using circle_trace::kBottom;
using circle_trace::kHalves;
using circle_trace::kLargestBoxSide;
using circle_trace::kLeft;
using circle_trace::kRight;
using circle_trace::kTop;
using circle_trace::TraceInput;
using circle_trace::TraceOutput;

struct CirclePictures {
    PPicture* input = nullptr;
    PPicture* transposed = nullptr;
    PPicture* rejects[kHalves] = {};
    PPicture* traced[kHalves] = {};
    ~CirclePictures() {
        FreePPicture(input);
        FreePPicture(transposed);
        for (PPicture* p : rejects) FreePPicture(p);
        for (PPicture* p : traced) FreePPicture(p);
    }
};

bool CopyBoxRuns(const TPicture* picture, PPicture* input, const IntBox& clipped, int32_t bx,
                 int32_t by) {
    std::vector<RowRun> runs;
    for (int32_t row = clipped.y0; row <= clipped.y1; ++row) {
        ReadColourRuns(picture, row, clipped.x0, clipped.x1, kBlack, runs);
        for (const RowRun& r : runs)
            if (BlackPSpan(input, r.start - bx, row - by, r.end - r.start) == 0) return false;
    }
    return true;
}

// Paints a slice picture into the picture; `transposed` says the slices' rows are columns.
bool PaintSlices(TPicture* picture, const PPicture* slices, int32_t rowOffset,
                 int32_t columnOffset) {
    if (slices == nullptr) return true;
    for (int32_t row = 0; row < slices->rowCount; ++row)
        for (const PSlice* s = slices->rowHeads[row]; s != nullptr; s = s->next) {
            const int32_t y = row + rowOffset;
            if (y < 0 || y >= static_cast<int32_t>(picture->height)) continue;
            const int32_t first = std::max(s->start + columnOffset, 0);
            const int32_t last =
                std::min(s->end + columnOffset, static_cast<int32_t>(picture->width) - 1);
            if (first > last) continue;
            if (PutRowSpanTPicture(picture, static_cast<uint32_t>(y), static_cast<uint32_t>(first),
                                   static_cast<uint32_t>(last), kBlack) == 0)
                return false;
        }
    return true;
}

// Paints the four halves: top and bottom through the transposed selection picture.
bool PaintHalves(TPicture* selection, const CirclePictures& p, int32_t bx, int32_t by) {
    if (p.traced[kTop] != nullptr || p.traced[kBottom] != nullptr) {
        if (MirrorDiagonalTPicture(selection) == 0) return false;
        const bool ok = PaintSlices(selection, p.traced[kTop], bx, by) &&
                        PaintSlices(selection, p.traced[kBottom], bx, by);
        if (MirrorDiagonalTPicture(selection) == 0) {
            ClearTPicture(selection);
            MirrorDiagonaTPicturePanic(selection);
            return false;
        }
        if (!ok) return false;
    }
    return PaintSlices(selection, p.traced[kLeft], by, bx) &&
           PaintSlices(selection, p.traced[kRight], by, bx);
}

// The ring between r - 30 and r + 30 around the centre, black.
bool DrawRing(TPicture* picture, int32_t cx, int32_t cy, int32_t r) {
    if (DrawFilledCircleTPicture(picture, cx, cy, r + kCorridorHalfWidth, kBlack) == 0)
        return false;
    if (r - kCorridorHalfWidth >= 1 &&
        DrawFilledCircleTPicture(picture, cx, cy, r - kCorridorHalfWidth, kWhite) == 0)
        return false;
    return true;
}

IntBox ClipBox(const IntBox& b, const TPicture* p) {
    return {std::max(b.x0, 0), std::max(b.y0, 0),
            std::min(b.x1, static_cast<int32_t>(p->width) - 1),
            std::min(b.y1, static_cast<int32_t>(p->height) - 1)};
}

// ---- The arc's corridor ----

bool ArcExtendedEnds(IntPoint c, IntPoint s, IntPoint e, int32_t extension, int32_t radius,
                     IntPoint* es, IntPoint* ee) {
    constexpr float kTwoPiF = 2.0f * std::numbers::pi_v<float>;
    float a1 = std::atan2(static_cast<float>(s.y - c.y), static_cast<float>(s.x - c.x));
    float a2 = std::atan2(static_cast<float>(e.y - c.y), static_cast<float>(e.x - c.x));
    if (a1 < 0.0f) a1 += kTwoPiF;
    if (a2 < 0.0f) a2 += kTwoPiF;
    const float extent = a1 <= a2 ? a1 - a2 + kTwoPiF : a1 - a2;
    const float m = static_cast<float>(extension) / static_cast<float>(radius);
    if (extent + 2.0f * m >= kTwoPiF) return false;
    *es = {c.x + static_cast<int32_t>(radius * std::cos(a1 + m)),
           c.y + static_cast<int32_t>(radius * std::sin(a1 + m))};
    *ee = {c.x + static_cast<int32_t>(radius * std::cos(a2 - m)),
           c.y + static_cast<int32_t>(radius * std::sin(a2 - m))};
    return true;
}

IntPoint ScaleFromCentre(IntPoint c, IntPoint p, int32_t oldRadius, int32_t newRadius) {
    return {c.x + static_cast<int32_t>(static_cast<int64_t>(p.x - c.x) * newRadius / oldRadius),
            c.y + static_cast<int32_t>(static_cast<int64_t>(p.y - c.y) * newRadius / oldRadius)};
}

IntBox Union(const IntBox& a, const IntBox& b) {
    return {std::min(a.x0, b.x0), std::min(a.y0, b.y0), std::max(a.x1, b.x1), std::max(a.y1, b.y1)};
}

// The corridor of an arc: its sector of the ring, the arc extended by the corridor's width at
// both ends. The polygon runs along the square around the outer circle from the end's outer
// point back to the start's (against the arc's direction), then across the inner points.
// The outer chain of an arc's corridor polygon: from Po2 back to Po1 against the arc's direction
// (clockwise on the picture) along the square around the circle: Po2's projection onto the
// square's edge that the way meets first, the corners passed, and Po1's projection onto the edge
// by which the way arrives; or the single meeting point of the two projections when both points
// lie in one quadrant with Po2 further along the arc.
void OuterChain(IntPoint c, const IntBox& square, IntPoint po1, IntPoint po2,
                std::vector<IntPoint>* polygon) {
    // Quadrants in the order the way back passes them (clockwise on the picture).
    enum Q { kUL = 0, kUR = 1, kLR = 2, kLL = 3 };
    const auto quadrant = [&](IntPoint p) {
        if (p.x < c.x) return p.y < c.y ? kUL : kLL;
        return p.y < c.y ? kUR : kLR;
    };
    const IntPoint corner[4] = {{square.x0, square.y0},
                                {square.x1, square.y0},
                                {square.x1, square.y1},
                                {square.x0, square.y1}};
    const auto leave = [&](IntPoint p, int q) -> IntPoint {  // the edge the way meets first
        switch (q) {
            case kUL:
                return {p.x, square.y0};
            case kUR:
                return {square.x1, p.y};
            case kLR:
                return {p.x, square.y1};
            default:
                return {square.x0, p.y};
        }
    };
    const auto arrive = [&](IntPoint p, int q) -> IntPoint {  // the edge the way arrives by
        switch (q) {
            case kUL:
                return {square.x0, p.y};
            case kUR:
                return {p.x, square.y0};
            case kLR:
                return {square.x1, p.y};
            default:
                return {p.x, square.y1};
        }
    };
    const int q2 = quadrant(po2), q1 = quadrant(po1);
    bool further = false;
    if (q1 == q2) {
        switch (q2) {
            case kUL:
                further = po2.x <= po1.x && po2.y >= po1.y;
                break;
            case kLL:
                further = po2.x >= po1.x && po2.y >= po1.y;
                break;
            case kLR:
                further = po2.x >= po1.x && po2.y <= po1.y;
                break;
            default:
                further = po2.x <= po1.x && po2.y <= po1.y;
                break;
        }
    }
    if (further) {
        const bool columnFirst = q2 == kUL || q2 == kLR;
        polygon->push_back(columnFirst ? IntPoint{po2.x, po1.y} : IntPoint{po1.x, po2.y});
    } else {
        polygon->push_back(leave(po2, q2));
        for (int q = (q2 + 1) % 4; q != q1; q = (q + 1) % 4) polygon->push_back(corner[q]);
        polygon->push_back(arrive(po1, q1));
    }
}

void ArcCorridorPolygon(const TPicture* picture, IntPoint c, IntPoint s, IntPoint e,
                        int32_t extension, int32_t r, IntBox* box, std::vector<IntPoint>* polygon) {
    const int32_t big = r + extension;
    const IntBox square{c.x - big, c.y - big, c.x + big, c.y + big};
    IntPoint es{}, ee{};
    polygon->clear();
    if (!ArcExtendedEnds(c, s, e, extension, r, &es, &ee)) {
        *box = ClipBox(square, picture);
        *polygon = {{square.x0, square.y0},
                    {square.x1, square.y0},
                    {square.x1, square.y1},
                    {square.x0, square.y1}};
        return;
    }
    const IntPoint po1 = ScaleFromCentre(c, es, r, big), po2 = ScaleFromCentre(c, ee, r, big);
    const bool small = r <= extension;
    const IntPoint pi1 = small ? c : ScaleFromCentre(c, es, r, r - extension);
    const IntPoint pi2 = small ? c : ScaleFromCentre(c, ee, r, r - extension);
    IntBox b = ArcBoundingBoxInt(po1, po2, c, big);
    b = Union(b,
              small ? IntBox{c.x, c.y, c.x, c.y} : ArcBoundingBoxInt(pi1, pi2, c, r - extension));
    *box = ClipBox(b, picture);
    OuterChain(c, square, po1, po2, polygon);
    polygon->push_back(po1);
    polygon->push_back(pi1);
    polygon->push_back(pi2);
    polygon->push_back(po2);
}

bool FillPolygon(TPicture* picture, const std::vector<IntPoint>& polygon) {
    std::vector<int32_t> pairs;
    for (const IntPoint& p : polygon) {
        pairs.push_back(p.y);
        pairs.push_back(p.x);
    }
    pairs.push_back(polygon.front().y);
    pairs.push_back(polygon.front().x);
    pairs.push_back(0);
    pairs.push_back(0);
    return FillPolygonTPicture(picture, pairs.data(), static_cast<int32_t>(polygon.size()) + 1,
                               kBlack) != 0;
}

IntPoint ProjectOntoCircle(IntPoint p, IntPoint c, int32_t radius, bool* ok) {
    const double dx = p.x - c.x, dy = p.y - c.y;
    const double d = std::sqrt(dx * dx + dy * dy);
    if (d == 0.0) {
        *ok = false;
        return c;
    }
    const auto away = [](double v) { return static_cast<int32_t>(v < 0 ? v - 0.5 : v + 0.5); };
    *ok = true;
    return {c.x + away(dx * radius / d), c.y + away(dy * radius / d)};
}

// Joined slices and strokes rebuilt through junctions may cover pixels that are white in the
// source; the selection holds source pixels only.
bool KeepSourcePixels(TPicture* selection, TPicture* source) {
    return TPictureAndTPicture(selection, source, kKeepSource) != 0;
}

// The traced halves, painted into the selection at the working box's corner (bx, by); the
// inputs are freed first, since painting may need their memory.
bool PaintTraced(TPicture* selection, TPicture* source, CirclePictures& p, int32_t bx, int32_t by) {
    FreePPicture(p.input);
    p.input = nullptr;
    FreePPicture(p.transposed);
    p.transposed = nullptr;
    return PaintHalves(selection, p, bx, by) && KeepSourcePixels(selection, source);
}

// True when the ring around the circle and the box of its corridor stay within 32-bit pixel
// coordinates; a point given far off the page makes circles that do not.
bool RingFits(IntPoint c, int32_t r) {
    const int64_t reach = int64_t{r} + kCorridorHalfWidth;
    auto fits = [&](int32_t v) {
        return int64_t{v} - reach >= INT32_MIN && int64_t{v} + 2 * reach + 1 <= INT32_MAX;
    };
    return r >= 0 && fits(c.x) && fits(c.y);
}

int32_t FailSelection(TPicture* selection) {
    ClearTPicture(selection);
    return 0;
}

// 1 when the arc from start to end through middle runs the other way round, that is when
// (end - start) x (middle - start) is negative; rows grow downwards.
int32_t ArcSideTest(const IntPoint& start, const IntPoint& end, const IntPoint& middle) {
    const int64_t cross = static_cast<int64_t>(end.x - start.x) * (middle.y - start.y) -
                          static_cast<int64_t>(end.y - start.y) * (middle.x - start.x);
    return cross < 0 ? 1 : 0;
}

// Cuts the source's black pixels in the arc's corridor (the ring around the circle, within the
// corridor polygon of the arc's sector) into the selection, and gives the working box; false
// when memory failed or the box is empty or too large for slice coordinates.
bool CutArcCorridor(TPicture* source, TPicture* selection, IntPoint c, int32_t r, IntPoint start,
                    IntPoint end, IntBox* box) {
    TPicture* ring = AllocTPictureLike(source);
    if (ring == nullptr) return false;
    std::vector<IntPoint> polygon;
    ArcCorridorPolygon(source, c, start, end, kCorridorHalfWidth, r, box, &polygon);
    const bool ok = DrawRing(ring, c.x, c.y, r) && FillPolygon(selection, polygon) &&
                    TPictureAndTPicture(selection, ring, kEmptySource) != 0 &&
                    TPictureAndTPicture(selection, source, kKeepSource) != 0;
    FreeTPicture(ring);
    return ok && box->x0 < box->x1 && box->y0 < box->y1 &&
           box->x1 - box->x0 + 1 <= kLargestBoxSide && box->y1 - box->y0 + 1 <= kLargestBoxSide;
}

// The slice pictures of an arc's trace: the corridor's runs as input (the selection is cleared),
// and the rejects and traced pictures of the halves that the working box reaches, a half being
// needed when the box reaches beyond half the radius on its side; the transposed input when the
// top or bottom half is needed.
bool MakeArcPictures(TPicture* selection, const IntBox& box, IntPoint c, int32_t r,
                     CirclePictures& p) {
    const bool need[kHalves] = {box.x0<c.x - r / 2, box.x1> c.x + r / 2,
                                box.y0<c.y - r / 2, box.y1> c.y + r / 2};
    const auto h = static_cast<int16_t>(box.y1 - box.y0 + 1);
    const auto w = static_cast<int16_t>(box.x1 - box.x0 + 1);
    p.input = AllocPPicture(h, w);
    if (p.input == nullptr || !CopyBoxRuns(selection, p.input, box, box.x0, box.y0)) return false;
    ClearTPicture(selection);
    for (int32_t k = 0; k < kHalves; ++k) {
        if (!need[k]) continue;
        const bool transposed = k == kTop || k == kBottom;
        p.rejects[k] = transposed ? AllocPPicture(w, h) : AllocPPicture(h, w);
        p.traced[k] = transposed ? AllocPPicture(w, h) : AllocPPicture(h, w);
        if (p.rejects[k] == nullptr || p.traced[k] == nullptr) return false;
    }
    if (!need[kTop] && !need[kBottom]) return true;
    p.transposed = AllocPPicture(w, h);
    return p.transposed != nullptr && MirrorPPicture(p.input, p.transposed) != 0;
}

}  // namespace

int32_t SelectCircleTPicture(TPicture* source, TPicture* selection, int32_t cx, int32_t cy,
                             int32_t r, int32_t mode, int32_t widthHint, int32_t* outCx,
                             int32_t* outCy, int32_t* outR, int16_t* outWidth) {
    const int32_t tolerance = WidthToleranceForHint(widthHint);
    ClearTPicture(selection);
    // A ring larger than a trace can hold finds no circle.
    if (!RingFits({cx, cy}, r) || 2 * (int64_t{r} + kCorridorHalfWidth) + 1 > kLargestBoxSide)
        return FailSelection(selection);
    if (!DrawRing(selection, cx, cy, r) || TPictureAndTPicture(selection, source, kKeepSource) == 0)
        return FailSelection(selection);
    const int32_t big = r + kCorridorHalfWidth;
    const int32_t side = 2 * big + 1;
    const int32_t bx = cx - big, by = cy - big;
    const IntBox clipped = ClipBox({bx, by, bx + side - 1, by + side - 1}, source);
    if (clipped.x0 >= clipped.x1 || clipped.y0 >= clipped.y1) return FailSelection(selection);
    CirclePictures p;
    const auto n = static_cast<int16_t>(side);
    p.input = AllocPPicture(n, n);
    if (p.input == nullptr || !CopyBoxRuns(selection, p.input, clipped, bx, by))
        return FailSelection(selection);
    ClearTPicture(selection);
    p.transposed = AllocPPicture(n, n);
    if (p.transposed == nullptr || MirrorPPicture(p.input, p.transposed) == 0)
        return FailSelection(selection);
    for (int32_t h = 0; h < kHalves; ++h) {
        p.rejects[h] = AllocPPicture(n, n);
        p.traced[h] = AllocPPicture(n, n);
        if (p.rejects[h] == nullptr || p.traced[h] == nullptr) return FailSelection(selection);
    }
    TraceInput t{p.input,
                 p.transposed,
                 {p.rejects[0], p.rejects[1], p.rejects[2], p.rejects[3]},
                 {p.traced[0], p.traced[1], p.traced[2], p.traced[3]},
                 {big + r, big},
                 {kCorridorHalfWidth, big},
                 {big, big + r},
                 {big, big},
                 true,
                 kCorridorHalfWidth,
                 tolerance,
                 0,
                 mode};
    TraceOutput out;
    if (CircleTrace(t, &out) == 0) return FailSelection(selection);
    if (!PaintTraced(selection, source, p, bx, by)) return FailSelection(selection);
    *outCx = out.centre.x + bx;
    *outCy = out.centre.y + by;
    *outR = out.radius;
    *outWidth = static_cast<int16_t>(out.width);
    return 1;
}

int32_t SelectArcTPicture(TPicture* source, TPicture* selection, IntPoint start, IntPoint middle,
                          IntPoint end, int32_t traceType, int32_t mode, int32_t widthHint,
                          IntPoint* outStart, IntPoint* outMiddle, IntPoint* outEnd,
                          int16_t* outWidth) {
    const int32_t tolerance = WidthToleranceForHint(widthHint);
    ClearTPicture(selection);
    IntPoint c{};
    int32_t r = 0;
    if (CircleThrough3PointsInt(start.x, start.y, middle.x, middle.y, end.x, end.y, &c.x, &c.y,
                                &r) == 0) {
        FailTool(tool_error::kNoArc, "SelectArcTPicture");
        return 0;
    }
    if (!RingFits(c, r)) return FailSelection(selection);
    // Every arc runs down the left side of its circle and up its right side.
    if (ArcSideTest(start, end, middle)) std::swap(start, end);
    IntBox box{};
    if (!CutArcCorridor(source, selection, c, r, start, end, &box)) return FailSelection(selection);
    const int32_t bx = box.x0, by = box.y0;
    CirclePictures p;
    if (!MakeArcPictures(selection, box, c, r, p)) return FailSelection(selection);
    const IntPoint rel{-bx, -by};
    const auto shift = [&](IntPoint q) { return IntPoint{q.x + rel.x, q.y + rel.y}; };
    TraceInput t{p.rejects[kLeft] != nullptr || p.rejects[kRight] != nullptr ? p.input : nullptr,
                 p.transposed,
                 {p.rejects[0], p.rejects[1], p.rejects[2], p.rejects[3]},
                 {p.traced[0], p.traced[1], p.traced[2], p.traced[3]},
                 shift(start),
                 shift(middle),
                 shift(end),
                 shift(c),
                 false,
                 kCorridorHalfWidth,
                 tolerance,
                 traceType,
                 mode};
    TraceOutput out;
    if (CircleTrace(t, &out) == 0) return FailSelection(selection);
    bool projected = false;
    const IntPoint m = ProjectOntoCircle(t.m, out.centre, out.radius, &projected);
    // Ends or middle that the trace could not find leave no arc.
    if (!projected || out.start.x == INT32_MIN || out.end.x == INT32_MIN ||
        (out.start.x == m.x && out.start.y == m.y) || (out.end.x == m.x && out.end.y == m.y))
        return FailSelection(selection);
    if (!PaintTraced(selection, source, p, bx, by)) return FailSelection(selection);
    *outStart = {out.start.x + bx, out.start.y + by};
    *outMiddle = {m.x + bx, m.y + by};
    *outEnd = {out.end.x + bx, out.end.y + by};
    *outWidth = static_cast<int16_t>(out.width);
    return 1;
}

}  // namespace zun::kestrix
