// Junction processing: the working data of one junction, its tolerances, gathering its records,
// and settling records whose ends moved (see junction_work.h).
//
// Coordinates are 1/1024 pixel; widths fifths of a pixel, lengths whole pixels. A tolerance is a
// squared distance in 1/1024 pixel, compared with the squared distances of the geometry module.
// When an end of a line moves, its carrier no longer runs through its ends: settling projects the
// end that is still free onto the old carrier and then derives the carrier from the two ends
// again. An arc keeps the circle fitted to its own pixels and brings its ends onto it: the free
// end, and each end that met another record there, which takes the straight records ending at
// the same point along, so that both ends stay one point; the output draws an arc between the
// angles of its ends. (A circle fitted through moved ends would let a junction drag the whole arc
// off its ink: the ends of a half circle lie almost on a diameter, and there a shift of an end
// along the tangent moves the centre half as far.)
#include "toolkit/cr2vlib/junctions/junction_work.h"

#include <algorithm>
#include <cmath>
#include <initializer_list>

#include "toolkit/cr2vlib/vr_record_geometry.h"
#include "toolkit/cr2vlib/vr_regres.h"
#include "toolkit/cr2vlib/vr_store.h"

namespace zun::cr2vlib {

namespace {

constexpr VrKindMask kBasicStraight = 0x00a6;    // 1, 2, 5, 7
constexpr double kSkewCrossLimit = 0.766044443;  // compared with a raw cross product
constexpr std::int32_t kShortRatio = 10;         // end tolerance widening below these ...
constexpr std::int32_t kVeryShortRatio = 6;      // ... length-to-half-width ratios
constexpr std::int32_t kStubRatio = 2;

bool Contains(VrRecord* const* list, std::int32_t count, const VrRecord* r) {
    return std::find(list, list + count, r) != list + count;
}

void RemoveFrom(VrRecord** list, std::int32_t* count, const VrRecord* r) {
    VrRecord** end = list + *count;
    VrRecord** kept = std::remove(list, end, r);
    *count = static_cast<std::int32_t>(kept - list);
}

bool Append(VrRecord** list, std::int32_t* count, std::int32_t capacity, VrRecord* r) {
    if (*count >= capacity) return false;
    list[(*count)++] = r;
    return true;
}

bool AppendLink(VrRecord* r) {
    JpWork& w = jpWork();
    return Append(w.links, &w.linkCount, kJpMaxLinks, r);
}
bool AppendOther(VrRecord* r) {
    JpWork& w = jpWork();
    return Append(w.others, &w.otherCount, kJpMaxOthers, r);
}

// The end line of a curve that ends at J: its first, else its second.
VrRecord* EndLineAt(const VrRecord* curve, const VrRecord* j) {
    return curve->line1 && curve->line1->endJunction == j ? curve->line1 : curve->line2;
}

// Walks J's references into the two lists (a record met twice has both ends here).
bool CollectReferences(VrRecord* j, bool* curveSeen, bool* crossoverSeen) {
    JpWork& w = jpWork();
    const std::int32_t n = vrTopoRefCount(j);
    for (std::int32_t i = 0; i < n; ++i) {
        VrRecord* r = V_Get_topo_ref(j, i);
        if (!r) continue;
        if (VrKind(r) == kVrCrossover) {
            *crossoverSeen = true;
            if (!jpIsOther(r) && !AppendOther(r)) return false;
            continue;
        }
        if (VrKind(r) == kVrCurve) *curveSeen = true;
        if (jpLinkIndex(r) >= 0) {
            RemoveFrom(w.links, &w.linkCount, r);
            if (!AppendOther(r)) return false;
        } else {
            RemoveFrom(w.others, &w.otherCount, r);
            if (!AppendLink(r)) return false;
        }
    }
    return true;
}

bool MovePassingLinks(const VrRecord* j) {
    JpWork& w = jpWork();
    for (std::int32_t i = 0; i < w.linkCount;) {
        VrRecord* r = w.links[i];
        if (r->startJunction != j && r->endJunction != j) {
            RemoveFrom(w.links, &w.linkCount, r);
            if (!AppendOther(r)) return false;
        } else {
            ++i;
        }
    }
    return true;
}

// A curve takes part through its end lines.
bool ReplaceCurvesByEndLines(const VrRecord* j) {
    JpWork& w = jpWork();
    for (std::int32_t i = 0; i < w.linkCount; ++i)
        if (VrKind(w.links[i]) == kVrCurve) w.links[i] = EndLineAt(w.links[i], j);
    for (std::int32_t i = 0; i < w.otherCount;) {
        VrRecord* r = w.others[i];
        if (VrKind(r) != kVrCurve) {
            ++i;
            continue;
        }
        RemoveFrom(w.others, &w.otherCount, r);
        for (VrRecord* line : {r->line1, r->line2})
            if (line && !AppendLink(line)) return false;
    }
    return true;
}

void DropCrossoverLinks() {
    JpWork& w = jpWork();
    for (std::int32_t i = 0; i < w.otherCount; ++i) {
        const VrRecord* k = w.others[i];
        if (VrKind(k) != kVrCrossover) continue;
        RemoveFrom(w.links, &w.linkCount, k->link1);
        RemoveFrom(w.links, &w.linkCount, k->link2);
    }
}

VrPoint FootOnCarrier(VrPoint p, const VrRecord* r) {
    VrPoint foot = p;
    vrFootOfPerpendicular(p, {r->carrierX, r->carrierY}, r->dirX, r->dirY, &foot);
    return jpClamp(foot);
}

// The point of the arc's circle nearest p, on the grid; false when p is its centre.
bool NearestOnCircle(const VrRecord* arc, VrPoint p, VrPoint* q) {
    if (!vrPointAtDistance(p, {arc->carrierX, arc->carrierY}, arc->radius, q)) return false;
    *q = jpClamp(*q);
    return true;
}

// Moves the free end (the start unless it is fixed) onto the circle.
void MoveFreeEndOntoCircle(VrRecord* r) {
    const bool start = !jpHasFlag(r, jp_flags::kStartFixed);
    if (!start && jpHasFlag(r, jp_flags::kEndFixed)) return;
    const VrPoint end = start ? VrPoint{r->x1, r->y1} : VrPoint{r->x2, r->y2};
    VrPoint q;
    if (!NearestOnCircle(r, end, &q)) return;
    if (start)
        r->x1 = q.x, r->y1 = q.y;
    else
        r->x2 = q.x, r->y2 = q.y;
}

// The end of a record at J that lies on p: its start, its end, or neither.
enum class EndOnPoint { kNone, kStart, kEnd };
EndOnPoint EndAt(const VrRecord* r, const VrRecord* j, VrPoint p) {
    if (r->startJunction == j && vrSamePoint({r->x1, r->y1}, p)) return EndOnPoint::kStart;
    if (r->endJunction == j && vrSamePoint({r->x2, r->y2}, p)) return EndOnPoint::kEnd;
    return EndOnPoint::kNone;
}

// Whether every other record that ends on p at J can follow the arc's end: a straight record
// whose carrier is not fixed, which is settled again afterwards. A curve, another arc or a fixed
// carrier keeps the point, and then the arc's end stays with it.
bool NeighboursCanFollow(const VrRecord* arc, const VrRecord* j, VrPoint p) {
    const std::int32_t n = vrTopoRefCount(j);
    for (std::int32_t i = 0; i < n; ++i) {
        const VrRecord* r = V_Get_topo_ref(j, i);
        if (!r || r == arc || EndAt(r, j, p) == EndOnPoint::kNone) continue;
        if (!jpStraight(r) || jpHasFixedCarrier(r)) return false;
    }
    return true;
}

void FollowTo(VrRecord* r, const VrRecord* j, VrPoint p, VrPoint q) {
    switch (EndAt(r, j, p)) {
        case EndOnPoint::kStart:
            r->x1 = q.x, r->y1 = q.y;
            jpSetFlag(r, jp_flags::kStartMoved);
            break;
        case EndOnPoint::kEnd:
            r->x2 = q.x, r->y2 = q.y;
            jpSetFlag(r, jp_flags::kEndMoved);
            break;
        case EndOnPoint::kNone:
            return;
    }
    jpSettleLine(r);
}

// An end of the arc that met other records away from its circle goes onto the circle, and the
// straight records that end with it at its junction follow, and so does the junction's centre
// when it lay there; when one of them cannot follow, the end stays where they met.
void BringMetEndOntoCircle(VrRecord* arc, bool start) {
    const VrPoint p = start ? VrPoint{arc->x1, arc->y1} : VrPoint{arc->x2, arc->y2};
    VrPoint q;
    if (!NearestOnCircle(arc, p, &q)) return;
    if (vrSamePoint(p, q)) return;
    VrRecord* j = start ? arc->startJunction : arc->endJunction;
    if (j && !NeighboursCanFollow(arc, j, p)) return;
    if (start)
        arc->x1 = q.x, arc->y1 = q.y;
    else
        arc->x2 = q.x, arc->y2 = q.y;
    if (!j) return;
    const std::int32_t n = vrTopoRefCount(j);
    for (std::int32_t i = 0; i < n; ++i)
        if (VrRecord* r = V_Get_topo_ref(j, i); r && r != arc) FollowTo(r, j, p, q);
    if (vrSamePoint(jpCentre(j), p)) j->centreX = q.x, j->centreY = q.y;
}

}  // namespace

JpWork& jpWork() {
    static JpWork work{};
    return work;
}

VrPoint jpClamp(VrPoint p) {
    return {std::clamp(p.x, 0, kVrCoordinateMax), std::clamp(p.y, 0, kVrCoordinateMax)};
}

// The basic line types by kind; kinds without one (polylines, linestyles) are neither.
bool jpCurved(const VrRecord* r) {
    return VrKindIn(r, kind_mask::kCurved);
}
bool jpStraight(const VrRecord* r) {
    return VrKindIn(r, kBasicStraight);
}

void jpSetEndAt(VrRecord* link, const VrRecord* j, VrPoint p) {
    if (jpStartsAt(link, j))
        link->x1 = p.x, link->y1 = p.y;
    else
        link->x2 = p.x, link->y2 = p.y;
}

void jpPlaceEnd(VrRecord* link, const VrRecord* j, VrPoint p, bool moved) {
    jpSetEndAt(link, j, p);
    jpSetFlag(link, jpFixedBit(link, j));
    if (moved) jpSetFlag(link, jpMovedBit(link, j));
}

void jpPlaceEndFitted(VrRecord* link, const VrRecord* j, VrPoint p) {
    jpPlaceEnd(link, j, p, !jpHasFixedCarrier(link));
}

bool jpCloserToEndAt(VrPoint p, const VrRecord* link, const VrRecord* j) {
    return vrNearerEnd(p, link) == (jpStartsAt(link, j) ? link->startJunction : link->endJunction);
}

VrPoint jpCentre(const VrRecord* junction) {
    return {junction->centreX, junction->centreY};
}

VrPoint jpMidPoint(VrPoint a, VrPoint b) {
    return {static_cast<std::int32_t>((std::int64_t{a.x} + b.x) / 2),
            static_cast<std::int32_t>((std::int64_t{a.y} + b.y) / 2)};
}

// ---------------------------------------------------------------- lists and crossings

std::int32_t jpLinkIndex(const VrRecord* r) {
    const JpWork& w = jpWork();
    for (std::int32_t i = 0; i < w.linkCount; ++i)
        if (w.links[i] == r) return i;
    return -1;
}

bool jpIsOther(const VrRecord* r) {
    const JpWork& w = jpWork();
    return Contains(w.others, w.otherCount, r);
}

void jpClearCrossings() {
    jpWork().crossingCount = 0;
}

static JpCrossing* FindCrossing(const VrRecord* link) {
    JpWork& w = jpWork();
    for (std::int32_t i = 0; i < w.crossingCount; ++i)
        if (w.crossings[i].link == link) return &w.crossings[i];
    return nullptr;
}

void jpRecordCrossing(VrPoint p, VrRecord* link, VrRecord* partner) {
    JpWork& w = jpWork();
    JpCrossing* entry = FindCrossing(link);
    if (!entry) {
        if (w.crossingCount >= kJpMaxLinks) return;  // one entry per link: cannot happen
        entry = &w.crossings[w.crossingCount++];
    }
    *entry = JpCrossing{p, link, partner};
}

void jpUpdateCrossing(VrRecord* link, VrPoint p) {
    if (JpCrossing* entry = FindCrossing(link)) *entry = JpCrossing{p, link, nullptr};
}

VrRecord* jpFindPartner(const VrRecord* link) {
    const JpCrossing* entry = FindCrossing(link);
    return entry ? entry->partner : nullptr;
}

// ---------------------------------------------------------------- tolerances

std::int32_t jpLinkLength(const VrRecord* r) {
    if (r->startJunction && VrKind(r->startJunction) == kVrCurve) return r->length;
    if (VrKind(r) == kVrPolylineMember) {
        const auto dx = static_cast<std::int16_t>((r->x1 - r->x2) / kJpOnePixel);
        const auto dy = static_cast<std::int16_t>((r->y1 - r->y2) / kJpOnePixel);
        return static_cast<std::int32_t>(
            vrIsqrt(static_cast<std::uint32_t>(dx * dx) + static_cast<std::uint32_t>(dy * dy)));
    }
    return r->regres ? static_cast<std::int32_t>(r->regres->n) : 0;
}

double jpEndToleranceSq(const VrRecord* r) {
    // A record of zero width counts as one fifth of a pixel wide.
    const double halfWidth = std::max<std::uint16_t>(r->width, 1) / 10.0;
    const auto ratio = static_cast<std::int64_t>(jpLinkLength(r) / halfWidth);
    double t = halfWidth;
    if (ratio < kShortRatio) t += 2;
    if (ratio < kVeryShortRatio) t += 1;
    if (ratio <= kStubRatio) t += 1;
    const double scaled = t * kJpOnePixel;
    return scaled * scaled;
}

double jpPairToleranceSq(const VrRecord* a, const VrRecord* b) {
    std::int64_t length = jpLinkLength(a);
    if (jpStraight(a) && jpStraight(b)) {
        const double cross = double(a->dirY) * b->dirX - double(a->dirX) * b->dirY;
        if (std::fabs(cross) > kSkewCrossLimit) length *= 2;
    }
    const double scaled = double(length) * kJpOnePixel;
    return scaled * scaled;
}

bool jpNearJunction(VrPoint p, const VrRecord* junction) {
    const double reach = double(junction->width / 10) * kJpOnePixel;
    if (vrDistSq(p, jpCentre(junction)) <= reach * reach) return true;
    const std::int32_t n = vrTopoRefCount(junction);
    for (std::int32_t i = 0; i < n; ++i) {
        const VrRecord* r = V_Get_topo_ref(junction, i);
        if (!r || VrKind(r) == kVrCrossover) continue;
        if (VrKind(r) == kVrCurve) r = EndLineAt(r, junction);
        if (!r || (r->startJunction != junction && r->endJunction != junction)) continue;
        if (vrDistSqToEndAtJunction(p, r, junction) <= jpEndToleranceSq(r) && vrPointOnRecord(p, r))
            return true;
    }
    return false;
}

// ---------------------------------------------------------------- gathering

std::int32_t jpGatherJunction(VrRecord* junction) {
    JpWork& w = jpWork();
    w.linkCount = 0;
    w.otherCount = 0;
    bool curveSeen = false, crossoverSeen = false;
    if (!CollectReferences(junction, &curveSeen, &crossoverSeen)) return 0;
    if (!MovePassingLinks(junction)) return 0;
    if (curveSeen && !ReplaceCurvesByEndLines(junction)) return 0;
    if (crossoverSeen) DropCrossoverLinks();
    return 1;
}

// ---------------------------------------------------------------- settling

void jpCarrierFromEnds(VrRecord* r) {
    r->carrierX = static_cast<std::int32_t>((std::int64_t{r->x1} + r->x2) / 2);
    r->carrierY = static_cast<std::int32_t>((std::int64_t{r->y1} + r->y2) / 2);
    std::int16_t dx = 0, dy = 0;
    vrUnitDirection(r->x1 - r->x2, r->y1 - r->y2, &dx, &dy);
    // A record whose ends coincide keeps its direction rather than losing its carrier.
    if (dx != 0 || dy != 0) r->dirX = dx, r->dirY = dy;
}

void jpSettleLine(VrRecord* r) {
    if (!jpHasFlag(r, jp_flags::kMoved)) return;
    if (!jpHasFlag(r, jp_flags::kStartFixed)) {
        const VrPoint f = FootOnCarrier({r->x1, r->y1}, r);
        r->x1 = f.x, r->y1 = f.y;
    } else if (!jpHasFlag(r, jp_flags::kEndFixed)) {
        const VrPoint f = FootOnCarrier({r->x2, r->y2}, r);
        r->x2 = f.x, r->y2 = f.y;
    }
    jpCarrierFromEnds(r);
    jpClearFlag(r, jp_flags::kMoved);
}

void jpSettleArc(VrRecord* r) {
    if (jpHasFlag(r, jp_flags::kMoved)) {
        MoveFreeEndOntoCircle(r);
        for (const bool start : {true, false}) {
            const std::uint16_t met = start ? jp_flags::kStartFixed | jp_flags::kStartMoved
                                            : jp_flags::kEndFixed | jp_flags::kEndMoved;
            if ((r->type & met) == met) BringMetEndOntoCircle(r, start);
        }
        jpClearFlag(r, jp_flags::kMoved);
    }
    const bool centreBeyondChord =
        !vrSideOfLine({r->carrierX, r->carrierY}, {r->x1, r->y1}, {r->x2, r->y2});
    if (centreBeyondChord && r->radius / kJpOnePixel > r->length) jpArcToLine(r);
}

void jpSettleLink(VrRecord* r) {
    if (jpCurved(r))
        jpSettleArc(r);
    else
        jpSettleLine(r);
}

void jpSettleAll() {
    jpScanAll(kBasicStraight, jpSettleLine);
    jpScanAll(kind_mask::kArcs, jpSettleArc);
    jpScanAll(kind_mask::kCurves, [](VrRecord* curve) {
        for (VrRecord* line : {curve->line1, curve->line2})
            if (line) jpSettleLink(line);
    });
}

void jpSettleEndOnCarrier(const VrRecord* junction, VrRecord* link) {
    VrPoint f;
    const std::int32_t code = vrProjectOnRecord(jpEndAt(link, junction), link, &f);
    if (code == 0) return;
    if (code == 1) {
        jpPlaceEnd(link, junction, f, false);
    } else {
        f = jpClamp(f);
        jpPlaceEnd(link, junction, f, true);
    }
    jpUpdateCrossing(link, f);
}

void jpChangeKind(VrRecord* r, std::uint16_t kind) {
    if (VrKind(r) == kind) return;
    if (!r->holder) {
        r->type = static_cast<std::uint16_t>((r->type & type_bits::kLowBits) |
                                             (kind << type_bits::kKindShift));
        return;
    }
    JpCurrentObject in(r->holder);
    V_Change_record_kind(r, kind);
}

void jpArcToLine(VrRecord* r) {
    jpCarrierFromEnds(r);
    jpChangeKind(r, VrKind(r) == kVrArc ? kVrLine : kVrDesegLine);
}

}  // namespace zun::cr2vlib
