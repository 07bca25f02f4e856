// Junction processing: the point where the links of a junction meet (see junction_work.h).
//
// Two links meet at the intersection of their carriers when it lies at their ends and near the
// junction. When it does not, the meeting point is looked for near their fitted carriers, near
// the junction's centre and near the mid point of their ends, each candidate accepted only when
// it lies close to both records and their ends (the acceptance tests: in range, within 16 end
// tolerances of each record's nearer end, within one end tolerance of each record). Three to six
// links meet at a weighted centre of their pairwise intersections, from which the links that do
// not pass near it are excluded one round at a time. A record with a fixed carrier (one taken
// from its owner or snapped to an angle) is never moved off it; the others are fitted to it.
//
// A line that runs into an arc along its tangent (a slot, a rounded corner) is the exception to
// meeting at the crossing: there the carriers touch, or cross at a shallow angle, and a pixel of
// difference between the two fits slides their crossing far along both; nor can the vectoriser
// tell where one stroke turns into the other, so its junction may lie well inside either. Such a
// pair meets at the tangent point, half way between the foot of the arc's centre on the line and
// the point of the circle nearest that foot: each end moves along its own record to it. That holds
// only where the two leave the junction in opposite directions, one stroke running on into the
// other. At a cusp, where a line runs off an arc at a shallow angle on the same side, the tangent
// point lies behind both strokes or far along them, and the pair meets at its true crossing.
#include <algorithm>
#include <cmath>
#include <initializer_list>

#include "toolkit/cr2vlib/junctions/junction_work.h"
#include "toolkit/cr2vlib/vr_record_geometry.h"
#include "toolkit/cr2vlib/vr_store.h"

namespace zun::cr2vlib {

namespace {

constexpr std::int32_t kLinesMeet = 1;      // meeting code: carriers meet exactly
constexpr std::int32_t kCurveMeets = 2;     // a circle is involved; the carriers are re-derived
constexpr double kNearEndFactor = 16.0;     // acceptance test (ii), in end tolerances
constexpr std::int32_t kWidthReach = 2048;  // two pixels per whole pixel of width
// A line and a circle are tangent when the line passes outside the circle by no more than half
// the thinner stroke's width and the geometry tolerance, or crosses it at no more than 30 degrees
// and within that distance.
constexpr double kTangentCrossingCos = 0.8660254;  // cos 30 degrees

bool NearEnds(VrPoint p, const VrRecord* a, const VrRecord* b) {
    return vrDistSqToNearerEnd(p, a) <= kNearEndFactor * jpEndToleranceSq(a) &&
           vrDistSqToNearerEnd(p, b) <= kNearEndFactor * jpEndToleranceSq(b);
}
bool OnBoth(VrPoint p, const VrRecord* a, const VrRecord* b) {
    return vrDistSqPointToRecord(p, a) <= jpEndToleranceSq(a) &&
           vrDistSqPointToRecord(p, b) <= jpEndToleranceSq(b);
}
// Tests (i), (ii) and (iii).
bool AcceptAll(VrPoint p, const VrRecord* a, const VrRecord* b) {
    return jpInRange(p) && NearEnds(p, a, b) && OnBoth(p, a, b);
}
// Tests (i) and (iii).
bool AcceptOnBoth(VrPoint p, const VrRecord* a, const VrRecord* b) {
    return jpInRange(p) && OnBoth(p, a, b);
}

// A meeting point away from the junction: it must be at both records' ends at J, within two
// widths of a's end, and within the (unsquared) reach of b's width beyond that.
bool AcceptedAwayFromJunction(VrPoint p, const VrRecord* j, const VrRecord* a, const VrRecord* b) {
    const double da = vrDistSqToEndAtJunction(p, a, j);
    const double db = vrDistSqToEndAtJunction(p, b, j);
    if (da != vrDistSqToNearerEnd(p, a) || db != vrDistSqToNearerEnd(p, b)) return false;
    const double reachA = double(a->width / 5) * kWidthReach;
    const double reachB = double(b->width / 5) * kWidthReach;
    return da <= reachA * reachA && db <= reachA * reachA * reachB;
}

// Points on the line through p along d: the mid point of p and the foot of J's centre, the foot
// itself, then the average of the feet of both records' ends at J.
bool jpMeetCheck(const VrRecord* j, const VrRecord* a, const VrRecord* b, VrPoint p,
                 std::int16_t dx, std::int16_t dy, VrPoint* out) {
    if (dx == 0 && dy == 0) return false;
    VrPoint foot;
    vrFootOfPerpendicular(jpCentre(j), p, dx, dy, &foot);
    const VrPoint mid = jpMidPoint(p, foot);
    if (AcceptAll(mid, a, b)) return *out = mid, true;
    if (AcceptOnBoth(foot, a, b)) return *out = foot, true;
    VrPoint fa, fb;
    vrFootOfPerpendicular(jpEndAt(a, j), p, dx, dy, &fa);
    vrFootOfPerpendicular(jpEndAt(b, j), p, dx, dy, &fb);
    const VrPoint average = jpMidPoint(fa, fb);
    if (AcceptOnBoth(average, a, b)) return *out = average, true;
    return false;
}

// One carrier fixed and curved: the fitted meeting point, else J's centre, moved onto it.
bool MeetOnFixedCircle(const VrRecord* j, const VrRecord* a, const VrRecord* b,
                       const VrRecord* fixed, VrPoint* out) {
    const VrPoint centre{fixed->carrierX, fixed->carrierY};
    VrPoint x, q;
    std::int16_t ux, uy;
    if (vrIntersectFittedRecords(a, b, &x, &ux, &uy) &&
        vrPointAtDistance(x, centre, fixed->radius, &q) && AcceptAll(q, a, b))
        return *out = q, true;
    if (vrPointAtDistance(jpCentre(j), centre, fixed->radius, &q) && AcceptOnBoth(q, a, b))
        return *out = q, true;
    return false;
}

// Whether a line and an arc leave J in opposite directions: the line towards its other end, the
// arc along its tangent into its sweep. An arc runs from its start to its end by decreasing
// angle (y downwards), so from its start it heads along the radius turned a quarter one way, and
// from its end the other way.
bool LeaveOppositely(const VrRecord* j, const VrRecord* line, const VrRecord* arc) {
    const VrPoint at = jpEndAt(line, j);
    const VrPoint other =
        jpStartsAt(line, j) ? VrPoint{line->x2, line->y2} : VrPoint{line->x1, line->y1};
    const VrPoint arcAt = jpEndAt(arc, j);
    const double rx = double(arcAt.x) - arc->carrierX, ry = double(arcAt.y) - arc->carrierY;
    const double sign = jpStartsAt(arc, j) ? 1.0 : -1.0;
    const double along =
        (double(other.x) - at.x) * sign * ry - (double(other.y) - at.y) * sign * rx;
    return along < 0;
}

// The tangent point of a straight and a curved link (see the file comment), on the carrier of
// the one whose carrier is fixed; false when the two are not tangent or do not leave J in
// opposite directions, when both carriers are fixed, or when the point does not lie at both
// links' ends at J.
bool TangentMeeting(const VrRecord* j, const VrRecord* a, const VrRecord* b, VrPoint* out) {
    const VrRecord* line = jpStraight(a) ? a : b;
    const VrRecord* arc = line == a ? b : a;
    if (!jpStraight(line) || !VrKindIn(arc, kind_mask::kArcs)) return false;
    if (line->dirX == 0 && line->dirY == 0) return false;
    if (!LeaveOppositely(j, line, arc)) return false;
    const bool lineFixed = jpHasFixedCarrier(line), arcFixed = jpHasFixedCarrier(arc);
    if (lineFixed && arcFixed) return false;
    const VrPoint centre{arc->carrierX, arc->carrierY};
    VrPoint foot, onCircle;
    vrFootOfPerpendicular(centre, {line->carrierX, line->carrierY}, line->dirX, line->dirY, &foot);
    if (!vrPointAtDistance(foot, centre, arc->radius, &onCircle)) return false;
    const double radius = arc->radius;
    const double outside = std::sqrt(vrDistSq(foot, centre)) - radius;
    const double reach =
        double(std::min(line->width, arc->width)) / 10.0 * kJpOnePixel + vrGeomTolerance();
    const double inside = std::min(reach, radius * (1.0 - kTangentCrossingCos));
    if (outside > reach || outside < -inside) return false;
    VrPoint p = lineFixed ? foot : onCircle;
    if (!lineFixed && !arcFixed)
        p = {static_cast<std::int32_t>((std::int64_t{foot.x} + onCircle.x + 1) / 2),
             static_cast<std::int32_t>((std::int64_t{foot.y} + onCircle.y + 1) / 2)};
    if (!jpInRange(p) || !jpCloserToEndAt(p, a, j) || !jpCloserToEndAt(p, b, j)) return false;
    *out = p;
    return true;
}

// Both ends go to the point; a record without a fixed carrier is re-derived afterwards.
void MeetAt(VrRecord* j, VrRecord* a, VrRecord* b, VrPoint p, bool fitted) {
    jpPlaceEnd(a, j, p, fitted && !jpHasFixedCarrier(a));
    jpPlaceEnd(b, j, p, fitted && !jpHasFixedCarrier(b));
}

// ---- the weighted centre of three to six links ----

struct Contribution {
    double weight, x, y;
};

double LengthScaled(const VrRecord* r) {
    return double(jpLinkLength(r)) * kJpOnePixel;
}

// The intersections of link i with the anchor, or with every other link, that lie at the other
// record's end at J and near J, weighted by length.
Contribution ContributionOf(const VrRecord* j, const VrRecord* link, const VrRecord* anchor) {
    const JpWork& w = jpWork();
    Contribution c{0, 0, 0};
    auto add = [&](const VrRecord* k, double weight) {
        VrPoint p;
        if (!vrIntersectRecords(j, link, k, &p)) return;
        if (!jpCloserToEndAt(p, k, j) || !jpNearJunction(p, j)) return;
        c.weight += weight;
        c.x += weight * p.x;
        c.y += weight * p.y;
    };
    if (anchor) {
        if (link != anchor) add(anchor, LengthScaled(link));
        return c;
    }
    for (std::int32_t k = 0; k < w.linkCount; ++k)
        if (w.links[k] != link)
            add(w.links[k], std::sqrt(LengthScaled(w.links[k]) * LengthScaled(link)));
    return c;
}

void ClearScratch() {
    JpWork& w = jpWork();
    for (std::int32_t i = 0; i < w.linkCount; ++i) jpClearFlag(w.links[i], jp_flags::kScratch);
}

void jpEstimateCentre(VrRecord* j, VrRecord* anchor) {
    JpWork& w = jpWork();
    Contribution each[kJpMaxLinks];
    Contribution total{0, 0, 0};
    std::int32_t contributing = 0;
    for (std::int32_t i = 0; i < w.linkCount; ++i) {
        each[i] = ContributionOf(j, w.links[i], anchor);
        if (each[i].weight == 0) continue;
        total.weight += each[i].weight, total.x += each[i].x, total.y += each[i].y;
        ++contributing;
    }
    const double reach = double(j->width / 10) * kJpOnePixel;
    VrPoint centre{};
    for (bool excluded = true; excluded;) {
        if (total.weight == 0 || contributing < 2) return ClearScratch();
        centre = {static_cast<std::int32_t>(total.x / total.weight),
                  static_cast<std::int32_t>(total.y / total.weight)};
        const bool strayed = vrDistSq(centre, jpCentre(j)) > reach * reach;
        excluded = false;
        for (std::int32_t i = 0; i < w.linkCount; ++i) {
            VrRecord* link = w.links[i];
            if (jpHasFlag(link, jp_flags::kScratch)) continue;
            if (!strayed && vrDistSqPointToRecord(centre, link) <= jpEndToleranceSq(link)) continue;
            jpSetFlag(link, jp_flags::kScratch);
            excluded = true;
            if (each[i].weight == 0) continue;
            total.weight -= each[i].weight, total.x -= each[i].x, total.y -= each[i].y;
            --contributing;
        }
    }
    if (!jpInRange(centre)) return ClearScratch();
    for (std::int32_t i = 0; i < w.linkCount; ++i) {
        VrRecord* link = w.links[i];
        if (jpHasFlag(link, jp_flags::kScratch)) continue;
        jpPlaceEnd(link, j, centre, link != anchor);
        jpUpdateCrossing(link, centre);
    }
    ClearScratch();
}

}  // namespace

std::int32_t jpMeetPoint(const VrRecord* j, const VrRecord* a, const VrRecord* b, VrPoint* out) {
    VrPoint p;
    const std::int32_t code = vrIntersectRecords(j, a, b, &p);
    if (code == 0) return 0;
    if (!jpCloserToEndAt(p, a, j) || !jpCloserToEndAt(p, b, j) || !jpInRange(p)) return 0;
    if (code == kCurveMeets) {
        const bool fa = jpHasFixedCarrier(a), fb = jpHasFixedCarrier(b);
        if (fa && fb) return 0;
        if (fa || fb) {
            VrPoint f;
            if (!vrProjectOnRecord(p, fa ? a : b, &f) || !jpInRange(f)) return 0;
            p = f;
        }
    }
    if (!jpNearJunction(p, j) && !AcceptedAwayFromJunction(p, j, a, b)) return 0;
    *out = p;
    return code;
}

bool jpMeetFitted(const VrRecord* j, const VrRecord* a, const VrRecord* b, VrPoint* out) {
    const bool fa = jpHasFixedCarrier(a), fb = jpHasFixedCarrier(b);
    if (fa && fb) return false;
    if (!fa && !fb) {
        VrPoint x;
        std::int16_t ux, uy;
        if (!vrIntersectFittedRecords(a, b, &x, &ux, &uy)) return false;
        return jpMeetCheck(j, a, b, x, ux, uy, out);
    }
    const VrRecord* fixed = fa ? a : b;
    if (jpStraight(fixed))
        return jpMeetCheck(j, a, b, {fixed->carrierX, fixed->carrierY}, fixed->dirX, fixed->dirY,
                           out);
    return MeetOnFixedCircle(j, a, b, fixed, out);
}

bool jpMeetNear(const VrRecord* a, const VrRecord* b, VrPoint at, VrPoint* out) {
    const bool fa = jpHasFixedCarrier(a), fb = jpHasFixedCarrier(b);
    if (fa && fb) return false;
    if (fa || fb) {
        VrPoint f;
        if (!vrProjectOnRecord(at, fa ? a : b, &f) || !jpInRange(f) || !OnBoth(f, a, b))
            return false;
        return *out = f, true;
    }
    VrPoint pa, pb;
    if (!vrProjectOnRecord(at, a, &pa) || !vrProjectOnRecord(at, b, &pb)) return false;
    const VrPoint average = jpMidPoint(pa, pb);
    if (jpInRange(average) && OnBoth(average, a, b)) return *out = average, true;
    if (jpInRange(at) && OnBoth(at, a, b)) return *out = at, true;
    return false;
}

void jpTwoWayJunction(VrRecord* j, VrRecord* a, VrRecord* b) {
    VrPoint p;
    if (TangentMeeting(j, a, b, &p)) {
        MeetAt(j, a, b, p, true);
        jpUpdateCrossing(a, p);
        jpUpdateCrossing(b, p);
        return;
    }
    const std::int32_t code = jpMeetPoint(j, a, b, &p);
    bool met = code != 0;
    if (met) {
        MeetAt(j, a, b, p, code != kLinesMeet);
    } else {
        const VrPoint centre = jpCentre(j);
        const VrPoint mid = jpMidPoint(jpEndAt(a, j), jpEndAt(b, j));
        if (jpCurved(a) && jpCurved(b))
            met = jpMeetNear(a, b, centre, &p) || jpMeetFitted(j, a, b, &p) ||
                  jpMeetNear(a, b, mid, &p);
        else
            met = jpMeetFitted(j, a, b, &p) || jpMeetNear(a, b, centre, &p) ||
                  jpMeetNear(a, b, mid, &p);
        if (met) MeetAt(j, a, b, p, true);
    }
    if (!met) {
        for (VrRecord* r : {a, b}) {
            jpSettleEndOnCarrier(j, r);
            jpClearFlag(r, jpFixedBit(r, j));
        }
        jpUpdateCrossing(a, jpEndAt(a, j));
        jpUpdateCrossing(b, jpEndAt(b, j));
        return;
    }
    jpUpdateCrossing(a, p);
    jpUpdateCrossing(b, p);
}

void jpMultiWayJunction(VrRecord* j) {
    JpWork& w = jpWork();
    VrRecord* fixed[2] = {nullptr, nullptr};
    std::int32_t fixedCount = 0;
    for (std::int32_t i = 0; i < w.linkCount; ++i) {
        if (!jpHasFixedCarrier(w.links[i])) continue;
        if (fixedCount < 2) fixed[fixedCount] = w.links[i];
        ++fixedCount;
    }
    if (fixedCount == 0) return jpEstimateCentre(j, nullptr);
    if (fixedCount == 1) return jpEstimateCentre(j, fixed[0]);
    if (fixedCount > 2) return;
    VrPoint p;
    if (!jpMeetPoint(j, fixed[0], fixed[1], &p)) return;
    for (std::int32_t i = 0; i < w.linkCount; ++i) {
        VrRecord* link = w.links[i];
        if (link == fixed[0] || link == fixed[1]) {
            jpPlaceEnd(link, j, p, false);
        } else if (vrDistSqPointToRecord(p, link) <= jpEndToleranceSq(link)) {
            jpPlaceEnd(link, j, p, true);
        } else {
            continue;
        }
        jpUpdateCrossing(link, p);
    }
}

}  // namespace zun::cr2vlib
