// Arrowhead recognition (see arrowheads.h).
//
// At each small blob with an outline, a handler chosen by the blob's shape class and reference
// count decides which record is the shaft (the arrow's line, narrow) and which the head (wide,
// short, leading to the tip), and the axis the arrow runs along: the shaft's composed owner, the
// shaft itself, or a line or arc fitted through two records. The head may be extended along the
// axis across further short records. The ideal triangle then has its tip Q on the axis and its
// base corners on the normal through the base point P, where lines from the axis' sides towards Q
// meet it. The triangle passes when its area and the area of the records it replaces (drawn at
// their widths) agree, and the parts of each outside the other are small.
//
// Coordinates are plain pixels (16-bit); widths are fifths of a pixel; directions are 16-bit unit
// vectors of length 32767; angle codes make a full turn 2^31 - 1.
#include "toolkit/r2vtool/arrowheads.h"

#include <algorithm>
#include <cmath>
#include <cstdlib>

#include "toolkit/cr2vlib/vr_geometry.h"
#include "toolkit/cr2vlib/vr_record_geometry.h"
#include "toolkit/cr2vlib/vr_regres.h"
#include "toolkit/cr2vlib/vr_store.h"
#include "toolkit/kestrix/picture/ogmm_pool.h"
#include "toolkit/r2vtool/arrow_regions.h"

namespace zun::r2vtool {
namespace {

using namespace zun::cr2vlib;
namespace kx = zun::kestrix;

constexpr std::int32_t kVisitedMax = 10;
constexpr std::uint16_t kBlobAreaLimit = 10000;
constexpr std::int32_t kPixelMax = 65535;
constexpr std::int32_t kFifths = 5;
constexpr std::int32_t kUnit = 32767;
constexpr std::int32_t kNoDeviation = 32767;
constexpr std::int16_t kLineDeviationLimit = 512;
constexpr std::int16_t kCircleDeviationLimit = 511;
// Curved axis: the tip and base seen from the centre within 40 degrees.
constexpr std::int32_t kCurvedAxisAngle = 238609280;
constexpr std::int32_t kHalfTurn = 1073741823;
// Base-to-height ratio bounds of a triangle.
constexpr float kBaseRatioMax = 1.5f, kBaseRatioMin = 0.2f;
// Area tests (pixels).
constexpr std::int32_t kRowSpanLimit = 200;
constexpr std::int32_t kTriangleAreaMin = 100, kTriangleAreaMax = 10000;
constexpr std::int32_t kAreaDifferenceMax = 2000;
constexpr std::int32_t kAreaDifferencePercent = 50;
constexpr std::int32_t kOutsideAreaMax = 2000;
constexpr std::int32_t kOutsidePercent = 20;
// 50 per cent wider: relative difference x 32767 of at least this.
constexpr std::int32_t kWiderBy = 0x4000;
// Cross bars: within 10 degrees of perpendicular (straight) or of the axis (curved).
constexpr std::int64_t kCrossBarStraight = 1057391089;
constexpr std::int64_t kCrossBarCurved = 186444230;
// Extension: at most this many junction widths of head; a shaft this much narrower extends.
constexpr std::int32_t kExtendLengthPerWidth = 3;
constexpr std::int32_t kCommitLengthPerWidth = 8;

struct ArrowContext {
    VrRecord* junction = nullptr;
    VrRecord* axis = nullptr;
    VrRecord* shaft = nullptr;
    VrRecord* head = nullptr;
    VrRecord* tip = nullptr;
    VrPoint base{0, 0};  // P
    VrPoint top{0, 0};   // Q, the tip point
    std::int32_t junctionWidth = 0;
    std::int32_t shaftWidth = 0;
    std::int32_t headLength = 0;
};

struct ArrowState {
    VrRecord* visited[kVisitedMax];
    std::int32_t visitedCount = 0;
    VrRecord scratch{};
    VrRegres scratchRegres{};
};

ArrowState& State() {
    static ArrowState state;
    return state;
}

VrRecord* Scratch() {
    ArrowState& s = State();
    s.scratch.regres = &s.scratchRegres;
    return &s.scratch;
}

bool Visit(VrRecord* record) {
    ArrowState& s = State();
    if (s.visitedCount >= kVisitedMax) return false;
    s.visited[s.visitedCount++] = record;
    return true;
}

bool IsVisited(const VrRecord* record) {
    const ArrowState& s = State();
    return std::find(s.visited, s.visited + s.visitedCount, record) != s.visited + s.visitedCount;
}

VrRecord* OwnerOrSelf(VrRecord* r) {
    return r->owners[0] ? r->owners[0] : r;
}
bool HasSecondOwner(const VrRecord* r) {
    return r->owners[1] != nullptr;
}
bool Lists(const VrRecord* r, const VrRecord* owner) {
    for (const VrRecord* o : r->owners)
        if (o == owner) return true;
    return false;
}
bool IsCurved(const VrRecord* r) {
    return VrKindIn(r, kind_mask::kCurved);
}
VrPoint Centre(const VrRecord* j) {
    return {j->centreX, j->centreY};
}
VrPoint Carrier(const VrRecord* r) {
    return {r->carrierX, r->carrierY};
}
std::int32_t SafeWidth(std::int32_t w) {
    return w == 0 ? 1 : w;
}
VrPoint Clamp(VrPoint p) {
    return {std::clamp(p.x, 0, kPixelMax), std::clamp(p.y, 0, kPixelMax)};
}
bool Same(VrPoint a, VrPoint b) {
    return a.x == b.x && a.y == b.y;
}

// The end of a record at a junction, and the junction at its other end.
VrPoint EndAt(const VrRecord* r, const VrRecord* j) {
    if (r->startJunction == j) return {r->x1, r->y1};
    if (r->endJunction == j) return {r->x2, r->y2};
    VrPoint end;
    vrNearerEndPoint(Centre(j), r, &end);
    return end;
}
VrPoint FarEnd(const VrRecord* r, const VrRecord* j) {
    const VrPoint near = EndAt(r, j);
    return Same(near, {r->x1, r->y1}) ? VrPoint{r->x2, r->y2} : VrPoint{r->x1, r->y1};
}
VrRecord* OtherJunction(const VrRecord* r, const VrRecord* j) {
    return r->startJunction == j ? r->endJunction : r->startJunction;
}
bool EndsAt(const VrRecord* r, const VrRecord* j) {
    return r->startJunction == j || r->endJunction == j;
}

VrPoint Project(VrPoint p, const VrRecord* axis) {
    VrPoint foot = p;
    vrProjectOnRecord(p, axis, &foot);
    return Clamp(foot);
}

std::int32_t RelativeWidthDifference(std::int32_t wider, std::int32_t narrower) {
    return static_cast<std::int32_t>(static_cast<std::int64_t>(wider - narrower) * kUnit /
                                     SafeWidth(narrower));
}

// ---- Geometry of the triangle ----

bool ah_base_corners(const VrRecord* j, const VrRecord* axis, VrPoint p, VrPoint q, VrPoint* c1,
                     VrPoint* c2) {
    if (Same(p, q)) return false;
    if (IsCurved(axis)) {
        std::int32_t d = std::abs(vrAngleCode(Carrier(axis), q) - vrAngleCode(Carrier(axis), p));
        if (d > kHalfTurn) d = kVrFullTurnCode - d;
        if (d > kCurvedAxisAngle) return false;
    }
    VrPoint foot;
    if (!vrProjectOnRecord(Centre(j), axis, &foot)) return false;
    std::int16_t nx = 0, ny = 0;
    if (IsCurved(axis)) {
        if (Same(foot, Carrier(axis))) return false;
        vrUnitDirection(foot.x - axis->carrierX, foot.y - axis->carrierY, &nx, &ny);
    } else {
        nx = static_cast<std::int16_t>(-axis->dirY);
        ny = axis->dirX;
    }
    if (nx == 0 && ny == 0) return false;
    const double r = j->width / 10 + 1;
    VrPoint x1, x2;
    if (vrIntersectCarrierCircle(foot, nx, ny, foot, r, &x1, &x2) < 3) return false;
    VrPoint corners[2];
    const VrPoint sides[2] = {x1, x2};
    for (int k = 0; k < 2; ++k) {
        if (Same(sides[k], q)) return false;
        std::int16_t ux = 0, uy = 0;
        vrUnitDirection(q.x - sides[k].x, q.y - sides[k].y, &ux, &uy);
        if (!vrIntersectLines(p, nx, ny, sides[k], ux, uy, &corners[k])) return false;
        if (corners[k].x < 0 || corners[k].x > kPixelMax || corners[k].y < 0 ||
            corners[k].y > kPixelMax)
            return false;
    }
    const float ratio =
        static_cast<float>(std::sqrt(vrDistSq(corners[0], corners[1])) / std::sqrt(vrDistSq(p, q)));
    if (ratio > kBaseRatioMax || ratio < kBaseRatioMin) return false;
    *c1 = corners[0];
    *c2 = corners[1];
    return true;
}

bool ah_filled_triangle_test(const ArrowContext& c, VrPoint c1, VrPoint c2, VrPoint q) {
    const VrPoint triangle[3] = {c1, c2, q};
    std::int32_t t0 = 0, t1 = 0;
    ah_polygon_rows(triangle, 3, &t0, &t1);
    std::int32_t r0 = 32767, r1 = 0;
    const ArrowState& s = State();
    for (std::int32_t i = 0; i < s.visitedCount; ++i) {
        std::int32_t first = 0, last = 0;
        ah_record_rows(s.visited[i], &first, &last);
        r0 = std::min(r0, first);
        r1 = std::max(r1, last);
    }
    if (t1 - t0 >= kRowSpanLimit || r1 - r0 >= kRowSpanLimit || r1 < r0) return false;
    const VrPoint ref = Centre(c.junction);
    ArrowRegionOwner tri{ah_region_create(t0, t1, ref.x, ref.y)};
    ArrowRegionOwner triOutside{ah_region_create(t0, t1, ref.x, ref.y)};
    ArrowRegionOwner drawn{ah_region_create(r0, r1, ref.x, ref.y)};
    ArrowRegionOwner drawnOutside{ah_region_create(r0, r1, ref.x, ref.y)};
    ah_region_fill_polygon(triangle, 3, tri.region);
    const std::int32_t a = ah_region_area(tri.region);
    if (!(a > kTriangleAreaMin && a < kTriangleAreaMax)) return false;
    for (std::int32_t i = 0; i < s.visitedCount; ++i)
        ah_region_draw_record(s.visited[i], drawn.region);
    const std::int32_t b = ah_region_area(drawn.region);
    const std::int32_t d = std::abs(b - a);
    // Nothing drawn cannot match a triangle.
    if (b == 0 || !(d < kAreaDifferenceMax && d * 100 / b < kAreaDifferencePercent)) return false;
    ah_region_copy(tri.region, triOutside.region);
    ah_region_subtract(triOutside.region, drawn.region);
    const std::int32_t m = ah_region_area(triOutside.region);
    ah_region_copy(drawn.region, drawnOutside.region);
    ah_region_subtract(drawnOutside.region, tri.region);
    const std::int32_t o = ah_region_area(drawnOutside.region);
    ah_region_union(tri.region, drawn.region);
    const std::int32_t u = ah_region_area(tri.region);
    if (m + o >= kOutsideAreaMax || u == 0) return false;
    const double k = std::sqrt(vrDistSq(c1, c2) / vrDistSq(c.base, c.top));
    return static_cast<std::int64_t>(k * (m + o)) * 100 / u < kOutsidePercent;
}

bool ah_check_line_end(ArrowContext& c) {
    VrPoint c1, c2;
    if (!ah_base_corners(c.junction, c.axis, c.base, c.top, &c1, &c2)) return false;
    if (!ah_filled_triangle_test(c, c1, c2, c.top)) return false;
    VrBlobShape* triangle = vrCreateBlobShape(shape_class::kPolygon, 7);
    triangle->pointCount = 3;
    const VrPoint points[3] = {c1, c2, c.top};
    for (int i = 0; i < 3; ++i) {
        triangle->words[2 * i] = static_cast<std::uint16_t>(points[i].x);
        triangle->words[2 * i + 1] = static_cast<std::uint16_t>(points[i].y);
    }
    triangle->words[6] = kVrShapeEnd;
    for (VrBlobShape* s = c.junction->shapes; s;) {
        VrBlobShape* next = s->next;
        kx::vrFree(s);
        s = next;
    }
    c.junction->shapes = triangle;
    return true;
}

// ---- Axis, tip and base ----

bool ah_fit_axis(const VrRecord* a, const VrRecord* b, std::int32_t* deviation) {
    *deviation = kNoDeviation;
    if (!a->regres || !b->regres) return false;
    VrRecord* scratch = Scratch();
    VrRegres sum;
    vrRegresAdd(a->regres, b->regres, &sum);
    VrLineFit line{};
    VrCircleFit circle{};
    std::int32_t dl = vrRegresDirection(&sum, fit_flags::kDeviation, &line);
    std::int32_t dc = vrRegresFitCircle(&sum, fit_flags::kDeviation, &circle);
    if (dl < 0) dl = kNoDeviation;
    if (dc <= 0) dc = kNoDeviation;
    const auto setKind = [scratch](std::uint16_t kind) {
        scratch->type = static_cast<std::uint16_t>((kind << type_bits::kKindShift) |
                                                   (scratch->type & type_bits::kLowBits));
    };
    if (dl < kLineDeviationLimit && dl < dc) {
        setKind(kVrLine);
        scratch->carrierX = line.x;
        scratch->carrierY = line.y;
        scratch->dirX = line.dx;
        scratch->dirY = line.dy;
        *deviation = dl;
    } else if (dc <= kCircleDeviationLimit) {
        setKind(kVrArc);
        scratch->carrierX = circle.x;
        scratch->carrierY = circle.y;
        scratch->radius = circle.radius;
        *deviation = dc;
    } else {
        return false;
    }
    *scratch->regres = sum;
    scratch->x1 = a->x1;
    scratch->y1 = a->y1;
    scratch->x2 = b->x2;
    scratch->y2 = b->y2;
    scratch->width = std::max(a->width, b->width);
    return true;
}

bool ah_far_shape_point(const VrRecord* j, const VrRecord* axis, VrPoint* tip,
                        std::int32_t* maxDistSq) {
    *tip = {0, 0};
    *maxDistSq = 0;
    if (!j->shapes || (j->shapes->shapeClass != shape_class::kPolygon &&
                       j->shapes->shapeClass != shape_class::kNarrowPolygon))
        return false;
    auto forEachPoint = [j](auto visit) {
        for (const VrBlobShape* s = j->shapes; s; s = s->next) {
            if (s->shapeClass == shape_class::kDisk || s->shapeClass == shape_class::kNarrowDisk) {
                visit(VrPoint{s->words[0], s->words[1]});
                continue;
            }
            for (std::uint16_t i = 0; i < s->pointCount; ++i)
                visit(VrPoint{s->words[2 * i], s->words[2 * i + 1]});
        }
    };
    double largest = 0;
    forEachPoint([&](VrPoint p) { largest = std::max(largest, vrDistSqPointToRecord(p, axis)); });
    *maxDistSq = static_cast<std::int32_t>(std::min(largest, 2147483647.0));
    bool found = false;
    double farthest = -1;
    forEachPoint([&](VrPoint p) {
        if (vrDistSqPointToRecord(p, axis) >= largest / 2) return;
        const double d = vrDistSq(p, Centre(j));
        if (d > farthest) {
            farthest = d;
            *tip = p;
            found = true;
        }
    });
    if (found && farthest > *maxDistSq) return true;
    *tip = {0, 0};
    return false;
}

void ah_set_tip_from_junction(ArrowContext& c) {
    c.top = Project(Centre(c.tip), c.axis);
}

void ah_set_base_from_shaft(ArrowContext& c) {
    c.base = EndAt(c.shaft, c.junction);
}

void ah_move_base_along_axis(ArrowContext& c) {
    const std::int32_t dx = c.axis->dirX, dy = c.axis->dirY;
    const std::int32_t ex = ((c.base.x < c.top.x && dx < 0) || dx > 0) ? -dx : dx;
    const std::int32_t ey = ((c.base.y < c.top.y && dy < 0) || dy > 0) ? -dy : dy;
    const std::int32_t w = c.junctionWidth;
    c.base = Clamp({c.base.x - ex * w / kUnit, c.base.y - ey * w / kUnit});
}

void ah_add_tip_junction(ArrowContext& c) {
    VrRecord* tip = c.tip;
    if (!tip || VrKind(tip) != kVrBlob) return;
    const std::int32_t count = vrTopoRefCount(tip);
    bool all = true;
    for (std::int32_t i = 0; i < count && all; ++i) all = IsVisited(V_Get_topo_ref(tip, i));
    if (count <= 1 || all) Visit(tip);
}

bool ah_is_cross_bar(const ArrowContext& c, VrRecord* r) {
    if (r->owners[0] && !EndsAt(r->owners[0], c.tip)) r = r->owners[0];
    const std::int64_t ax = c.axis->dirX, ay = c.axis->dirY;
    if (!IsCurved(r)) return std::llabs(r->dirY * ax - r->dirX * ay) > kCrossBarStraight;
    const VrPoint from = EndAt(c.head, c.tip);
    std::int16_t vx = 0, vy = 0;
    vrUnitDirection(r->carrierX - from.x, r->carrierY - from.y, &vx, &vy);
    return std::llabs(ax * vy - vx * ay) < kCrossBarCurved;
}

// ---- Which record is the head ----

bool ah_pick_wider(ArrowContext& c, VrRecord* r1, VrRecord* r2) {
    VrRecord* wider = r1->width >= r2->width ? r1 : r2;
    VrRecord* narrower = wider == r1 ? r2 : r1;
    if (RelativeWidthDifference(wider->width, narrower->width) < kWiderBy) return false;
    c.head = wider;
    c.shaft = narrower;
    return true;
}

bool ah_pick_by_width_or_length(ArrowContext& c, VrRecord* r1, VrRecord* r2) {
    if (ah_pick_wider(c, r1, r2)) return true;
    if (r1->width == r2->width) return false;
    VrRecord* wider = r1->width > r2->width ? r1 : r2;
    VrRecord* narrower = wider == r1 ? r2 : r1;
    if (!(wider->length < narrower->length &&
          wider->length * kFifths / SafeWidth(wider->width) <= 4))
        return false;
    c.head = wider;
    c.shaft = narrower;
    return true;
}

bool ah_pick_by_tip_distance(ArrowContext& c, VrRecord* r1, VrRecord* r2, VrPoint t) {
    const double e1 = vrDistSq(EndAt(r1, c.junction), t);
    const double e2 = vrDistSq(EndAt(r2, c.junction), t);
    if (e1 == e2) return false;
    const double smaller = std::min(e1, e2), larger = std::max(e1, e2);
    if (smaller != 0 && (larger - smaller) * kUnit / smaller < kWiderBy) return false;
    c.head = e1 < e2 ? r1 : r2;
    c.shaft = e1 < e2 ? r2 : r1;
    return true;
}

// ---- Extension of the head along the axis ----

// What an extension along the axis met on its way: whether it passed a junction of more than
// two references, the first cross bar seen there (with the head and tip before it) and the
// record it continued with.
struct ExtendWalk {
    bool passedMultiWay = false;
    bool sawCrossBar = false;
    VrRecord* crossHead = nullptr;
    VrRecord* crossTip = nullptr;
    std::int32_t crossVisited = 0;
    VrRecord* continued = nullptr;
};

// The record that continues the head beyond its tip along the axis, or null: through a two-link
// junction the other record (re-fitting the axis to it when it is not a piece of the axis),
// through one larger junction (only once) a piece of the axis, noting a cross bar there.
VrRecord* NextAlongAxis(ArrowContext& trial, ExtendWalk& walk) {
    VrRecord* k = trial.tip;
    VrRecord* h = trial.head;
    VrRecord* next = nullptr;
    const std::int32_t count = vrTopoRefCount(k);
    if (VrKind(k) == kVrNode || (VrKind(k) == kVrBlob && count == 2)) {
        next = V_Get_topo_ref(k, 0) == h ? V_Get_topo_ref(k, 1) : V_Get_topo_ref(k, 0);
        if (!next || next == h) return nullptr;
        if (next->owners[0] != trial.axis) {
            std::int32_t deviation = 0;
            if (!ah_fit_axis(trial.axis, next, &deviation)) return nullptr;
            trial.axis = Scratch();
        }
        return next;
    }
    if (walk.passedMultiWay) return nullptr;
    for (std::int32_t i = 0; i < count; ++i) {
        VrRecord* ref = V_Get_topo_ref(k, i);
        if (!ref || ref == h) continue;
        if (!next && (ref->owners[0] == trial.axis || ref->owners[1] == trial.axis)) {
            next = ref;
        } else if (!walk.sawCrossBar && ah_is_cross_bar(trial, ref)) {
            walk.sawCrossBar = true;
            walk.crossHead = h;
            walk.crossTip = k;
        }
    }
    if (!next) return nullptr;
    walk.passedMultiWay = true;
    walk.crossVisited = State().visitedCount;
    walk.continued = next;
    return next;
}

// After passing a cross bar: the head goes back to the cross bar unless a cross bar also stands
// at the new tip and the record continued with is much wider than the shaft.
void BackOffToCrossBar(ArrowContext& c, const ExtendWalk& walk) {
    bool crossAtEnd = false;
    if (c.tip) {
        const std::int32_t count = vrTopoRefCount(c.tip);
        for (std::int32_t i = 0; i < count && !crossAtEnd; ++i) {
            VrRecord* ref = V_Get_topo_ref(c.tip, i);
            crossAtEnd = ref && ref != c.head && ah_is_cross_bar(c, ref);
        }
    }
    const bool keep =
        crossAtEnd && c.shaft && walk.continued && walk.continued->width > c.shaft->width * 3 / 2;
    if (keep) return;
    c.head = walk.crossHead;
    c.tip = walk.crossTip;
    ah_set_tip_from_junction(c);
    ArrowState& s = State();
    s.visitedCount = std::min(s.visitedCount, walk.crossVisited);
}

void ah_extend_along_axis(ArrowContext& c) {
    ArrowContext trial = c;
    ArrowState& s = State();
    ExtendWalk walk;
    while (trial.tip && s.visitedCount < kVisitedMax) {
        VrRecord* k = trial.tip;
        VrRecord* h = trial.head;
        VrRecord* next = NextAlongAxis(trial, walk);
        if (!next) break;
        const std::int32_t length = trial.headLength + next->length;
        if (h->width < next->width ||
            length / SafeWidth(trial.junctionWidth) > kExtendLengthPerWidth)
            break;
        trial.tip = OtherJunction(next, k);
        trial.head = next;
        trial.headLength = length;
        if (!trial.tip) break;
        ah_set_tip_from_junction(trial);
        VrPoint c1, c2;
        if (!ah_base_corners(trial.junction, trial.axis, trial.base, trial.top, &c1, &c2)) break;
        c = trial;
        Visit(next);
    }
    if (walk.passedMultiWay && walk.sawCrossBar) BackOffToCrossBar(c, walk);
}

// The commit of a head chosen at J with its shaft.
void CommitHead(ArrowContext& c) {
    ah_set_base_from_shaft(c);
    c.tip = OtherJunction(c.head, c.junction);
    if (!c.tip) return;
    ah_set_tip_from_junction(c);
    c.headLength = c.head->length;
    c.shaftWidth = c.shaft->width / kFifths;
    Visit(c.head);
    if (c.shaftWidth * 3 / 2 < c.junctionWidth &&
        c.headLength / SafeWidth(c.junctionWidth) < kCommitLengthPerWidth)
        ah_extend_along_axis(c);
    ah_add_tip_junction(c);
    ah_check_line_end(c);
}

bool CentreNearAxis(const ArrowContext& c, double limitSq) {
    return vrDistSqPointToRecord(Centre(c.junction), c.axis) < limitSq;
}

// ---- Handlers ----

void ah_disk_many_refs(ArrowContext& c) {
    VrRecord* j = c.junction;
    const std::int32_t count = vrTopoRefCount(j);
    VrRecord* head = nullptr;
    for (std::int32_t i = 0; i < count; ++i) {
        VrRecord* r = V_Get_topo_ref(j, i);
        if (r && (!head || r->width > head->width)) head = r;
    }
    if (!head || !(j->width / 3 < head->width) || HasSecondOwner(head)) return;
    c.axis = OwnerOrSelf(head);
    VrRecord* shaft = nullptr;
    if (EndsAt(c.axis, j)) {
        for (std::int32_t i = 0; i < count && !shaft; ++i) {
            VrRecord* r = V_Get_topo_ref(j, i);
            if (!r || r == head || OwnerOrSelf(r) == c.axis || HasSecondOwner(r)) continue;
            std::int32_t deviation = 0;
            if (ah_fit_axis(c.axis, OwnerOrSelf(r), &deviation)) shaft = r;
        }
        if (!shaft) return;
        c.axis = Scratch();
    } else {
        for (std::int32_t i = 0; i < count && !shaft; ++i) {
            VrRecord* r = V_Get_topo_ref(j, i);
            if (r && r != head && Lists(r, c.axis)) shaft = r;
        }
        if (!shaft) return;
    }
    const double w = c.junctionWidth;
    if (!CentreNearAxis(c, w * w)) return;
    const bool decided =
        j->shapes->shapeClass == shape_class::kDisk && ah_pick_by_width_or_length(c, head, shaft);
    if (!decided && !ah_pick_wider(c, head, shaft)) return;
    Visit(c.head);
    ah_set_base_from_shaft(c);
    c.tip = OtherJunction(c.head, j);
    if (!c.tip) return;
    ah_set_tip_from_junction(c);
    ah_add_tip_junction(c);
    ah_check_line_end(c);
}

void ah_disk_junction(ArrowContext& c) {
    VrRecord* j = c.junction;
    const std::int32_t count = vrTopoRefCount(j);
    if (count == 1) {
        VrRecord* r = V_Get_topo_ref(j, 0);
        if (!r || HasSecondOwner(r)) return;
        c.head = r;
        c.axis = OwnerOrSelf(r);
        c.top = FarEnd(r, j);
        c.base = Centre(j);
        ah_move_base_along_axis(c);
        c.headLength = static_cast<std::int32_t>(std::sqrt(vrDistSq(c.base, c.top)));
        if (!(j->width / 3 < r->width)) return;
        c.tip = OtherJunction(r, j);
        c.shaft = nullptr;
        Visit(r);
        if (c.tip) ah_extend_along_axis(c);
        ah_add_tip_junction(c);
        ah_check_line_end(c);
    } else if (count == 2) {
        VrRecord* r1 = V_Get_topo_ref(j, 0);
        VrRecord* r2 = V_Get_topo_ref(j, 1);
        if (!r1 || !r2 || r1 == r2 || HasSecondOwner(r1) || HasSecondOwner(r2)) return;
        if (OwnerOrSelf(r1) == OwnerOrSelf(r2)) {
            c.axis = OwnerOrSelf(r1);
        } else {
            std::int32_t deviation = 0;
            if (!ah_fit_axis(r1, r2, &deviation)) return;
            c.axis = Scratch();
        }
        if (!ah_pick_by_width_or_length(c, r1, r2)) return;
        CommitHead(c);
    } else if (count >= 3) {
        ah_disk_many_refs(c);
    }
}

// The tip is a point of the outline beyond the axis' end: the arrow ends here.
bool TipBeyondAxisEnd(ArrowContext& c) {
    VrPoint t;
    std::int32_t maxDistSq = 0;
    if (!ah_far_shape_point(c.junction, c.axis, &t, &maxDistSq)) return false;
    const VrPoint tipOnAxis = Project(t, c.axis);
    const VrPoint centreOnAxis = Project(Centre(c.junction), c.axis);
    const VrPoint end = EndAt(c.axis, c.junction);
    if (vrIsFarther(end, centreOnAxis, tipOnAxis)) {
        c.top = tipOnAxis;
        c.base = end;
        return true;
    }
    c.base = centreOnAxis;
    return false;
}

void ah_polygon_one_ref(ArrowContext& c) {
    VrRecord* r = V_Get_topo_ref(c.junction, 0);
    if (!r || HasSecondOwner(r)) return;
    c.axis = OwnerOrSelf(r);
    const double w = c.junctionWidth;
    if (!CentreNearAxis(c, w * w)) return;
    VrPoint t;
    std::int32_t maxDistSq = 0;
    if (!ah_far_shape_point(c.junction, c.axis, &t, &maxDistSq)) return;
    if (TipBeyondAxisEnd(c)) {
        c.shaft = c.axis;
        c.head = nullptr;
    } else {
        c.head = c.axis;
        c.tip = OtherJunction(c.axis, c.junction);
        if (!c.tip) return;
        ah_set_tip_from_junction(c);
        ah_move_base_along_axis(c);
        Visit(c.head);
        ah_extend_along_axis(c);
        ah_add_tip_junction(c);
    }
    ah_check_line_end(c);
}

void ah_polygon_two_refs(ArrowContext& c) {
    VrRecord* r1 = V_Get_topo_ref(c.junction, 0);
    VrRecord* r2 = V_Get_topo_ref(c.junction, 1);
    if (!r1 || !r2 || r1 == r2 || HasSecondOwner(r1) || HasSecondOwner(r2)) return;
    VrRecord* s1 = OwnerOrSelf(r1);
    VrRecord* s2 = OwnerOrSelf(r2);
    std::int32_t deviation = 0;
    if (s1 != s2 && !ah_fit_axis(s1, s2, &deviation)) {
        const double half = c.junctionWidth / 2;
        const double h = half * half;
        const double d1 = vrDistSqPointToRecord(Centre(c.junction), r1);
        const double d2 = vrDistSqPointToRecord(Centre(c.junction), r2);
        VrRecord* shaft = d1 < h && d2 > h ? r1 : d2 < h && d1 > h ? r2 : nullptr;
        if (!shaft) return;
        c.axis = OwnerOrSelf(shaft);
        c.shaft = shaft;
        if (TipBeyondAxisEnd(c)) ah_check_line_end(c);
        return;
    }
    c.axis = s1 == s2 ? s1 : Scratch();
    VrPoint t;
    std::int32_t maxDistSq = 0;
    const bool picked = ah_pick_wider(c, r1, r2) ||
                        (ah_far_shape_point(c.junction, c.axis, &t, &maxDistSq) &&
                         ah_pick_by_tip_distance(c, r1, r2, t)) ||
                        ah_pick_by_width_or_length(c, r1, r2);
    if (!picked) return;
    CommitHead(c);
}

// One candidate arrow of a many-way polygon blob.
struct ManyRefsCandidate {
    ArrowContext context;
    bool partner = false;
    std::int32_t score = 0;
    VrRecord scratch{};
    VrRegres scratchRegres{};
};

void KeepScratch(ManyRefsCandidate& result) {
    result.scratch = State().scratch;
    result.scratchRegres = State().scratchRegres;
}
void RestoreScratch(const ManyRefsCandidate& result) {
    State().scratch = result.scratch;
    State().scratchRegres = result.scratchRegres;
    State().scratch.regres = &State().scratchRegres;
}

// The partner that continues the arrow on the other side of J: for an axis ending at J the
// reference that fits one axis with it best (the axis becomes that joint fit), otherwise a
// reference that lists the axis.
VrRecord* ManyRefsPartner(VrRecord* j, VrRecord* o, VrRecord* a, VrRecord** axis) {
    const std::int32_t count = vrTopoRefCount(j);
    VrRecord* partner = nullptr;
    *axis = a;
    if (EndsAt(a, j)) {
        std::int32_t best = kNoDeviation;
        for (std::int32_t k = 0; k < count; ++k) {
            VrRecord* r = V_Get_topo_ref(j, k);
            if (!r || r == o || (r->startJunction == j && r->endJunction == j)) continue;
            std::int32_t deviation = 0;
            if (ah_fit_axis(a, r, &deviation) && deviation < best) {
                best = deviation;
                partner = r;
            }
        }
        if (partner) {
            std::int32_t deviation = 0;
            ah_fit_axis(a, partner, &deviation);
            *axis = Scratch();
        }
    } else {
        for (std::int32_t k = 0; k < count && !partner; ++k) {
            VrRecord* r = V_Get_topo_ref(j, k);
            if (r && r != o && Lists(r, a)) partner = r;
        }
    }
    return partner;
}

// A head along the axis with the partner as the other side; true when the pair was tried.
bool TryManyRefsWithPartner(const ArrowContext& c, VrRecord* o, VrRecord* partner, VrRecord* axis,
                            VrPoint t, std::int32_t score, ManyRefsCandidate& result,
                            bool& haveResult) {
    VrRecord* j = c.junction;
    ArrowContext trial = c;
    trial.axis = axis;
    if (!ah_pick_wider(trial, o, partner) && !ah_pick_by_tip_distance(trial, o, partner, t))
        return false;
    ah_set_base_from_shaft(trial);
    trial.tip = OtherJunction(trial.head, j);
    if (trial.tip) {
        ah_set_tip_from_junction(trial);
        VrPoint c1, c2;
        if (ah_base_corners(j, trial.axis, trial.base, trial.top, &c1, &c2)) {
            result.context = trial;
            result.partner = true;
            result.score = score;
            KeepScratch(result);
            haveResult = true;
        }
    }
    return true;
}

// A head on the reference alone, its base at its end at J and its top at the far shape point.
void TryManyRefsAlone(const ArrowContext& c, VrRecord* o, VrPoint t, std::int32_t score,
                      ManyRefsCandidate& result, bool& haveResult) {
    VrRecord* j = c.junction;
    ArrowContext trial = c;
    trial.axis = o;
    trial.shaft = o;
    trial.head = nullptr;
    trial.base = EndAt(o, j);
    trial.top = Project(t, o);
    VrPoint c1, c2;
    if (ah_base_corners(j, trial.axis, trial.base, trial.top, &c1, &c2)) {
        result.context = trial;
        result.partner = false;
        result.score = score;
        haveResult = true;
    }
}

// The chosen head is committed: visited, extended along its axis when short, given its tip.
void CommitManyRefs(VrRecord* j, ManyRefsCandidate& result) {
    if (result.partner) RestoreScratch(result);
    ArrowContext& r = result.context;
    if (r.axis == &result.scratch) r.axis = Scratch();
    if (r.head) Visit(r.head);
    if (j->shapes->shapeClass == shape_class::kNarrowPolygon) {
        const ArrowState& s = State();
        if (s.visitedCount < 2 || !r.shaft) return;
        const std::int32_t twice = 2 * r.shaft->width;
        if (!(twice < j->width && twice < s.visited[1]->width)) return;
    }
    if (result.partner) {
        r.headLength = r.head ? r.head->length : 0;
        r.shaftWidth = r.shaft ? r.shaft->width / kFifths : 0;
        if (r.shaftWidth * 3 / 2 < r.junctionWidth &&
            r.headLength / SafeWidth(r.junctionWidth) < kCommitLengthPerWidth)
            ah_extend_along_axis(r);
    }
    ah_add_tip_junction(r);
    ah_check_line_end(r);
}

void ah_polygon_many_refs(ArrowContext& c) {
    VrRecord* j = c.junction;
    const std::int32_t count = vrTopoRefCount(j);
    const double half = c.junctionWidth / 2;
    const double nearSq = half * half;
    ManyRefsCandidate result;
    bool haveResult = false;
    for (std::int32_t i = 0; i < count; ++i) {
        VrRecord* o = V_Get_topo_ref(j, i);
        if (!o || (o->startJunction == j && o->endJunction == j)) continue;
        VrRecord* a = OwnerOrSelf(o);
        const std::int64_t points = a->regres ? a->regres->n : 0;
        const std::int64_t width = SafeWidth(a->width);
        if (!(points * points * 25 / (width * width) > 3)) continue;
        VrPoint foot;
        if (!vrProjectOnRecord(Centre(j), a, &foot) || vrDistSq(foot, Centre(j)) >= nearSq)
            continue;
        VrRecord* axis = a;
        VrRecord* partner = ManyRefsPartner(j, o, a, &axis);
        VrPoint t;
        std::int32_t score = 0;
        if (!ah_far_shape_point(j, axis, &t, &score)) continue;
        if (vrDistSqPointToRecord(t, axis) >= nearSq) continue;
        bool triedAsPartner = false;
        if (partner && (!result.partner || score < result.score))
            triedAsPartner =
                TryManyRefsWithPartner(c, o, partner, axis, t, score, result, haveResult);
        if ((!partner || !triedAsPartner) && !result.partner)
            TryManyRefsAlone(c, o, t, score, result, haveResult);
    }
    if (haveResult) CommitManyRefs(j, result);
}

void ExamineBlob(VrRecord* blob) {
    ArrowState& s = State();
    s.visitedCount = 0;
    Visit(blob);
    ArrowContext c;
    c.junction = blob;
    c.junctionWidth = blob->width / kFifths;
    const std::int32_t count = vrTopoRefCount(blob);
    switch (blob->shapes->shapeClass) {
        case shape_class::kPolygon:
        case shape_class::kNarrowPolygon:
            if (count == 1)
                ah_polygon_one_ref(c);
            else if (count == 2)
                ah_polygon_two_refs(c);
            else if (count >= 3)
                ah_polygon_many_refs(c);
            break;
        case shape_class::kDisk:
        case shape_class::kNarrowDisk:
            ah_disk_junction(c);
            break;
        default:
            break;
    }
}

}  // namespace

void vrRecognizeArrowheads() {
    ArrowState& s = State();
    s.visitedCount = 0;
    s.scratch.type &= static_cast<std::uint16_t>(~type_bits::kClearedByWorkReset);
    V_Open_scan(kind_mask::kBlobs, 1);
    for (VrRecord* blob = V_Next_record(); blob; blob = V_Next_record())
        if (blob->length < kBlobAreaLimit && blob->shapes) ExamineBlob(blob);
    V_Close_scan();
}

VrDatabaseHandle* vrArrowheadStage(VrDatabaseHandle* database, const VrRecogParam* parameters) {
    if (!parameters || parameters->arrowheads == 0) return database;
    database->stages.arrowheads = 1;
    if (!database->objects) return database;
    VrSelection selection(database);
    vrRecognizeArrowheads();
    return database;
}

}  // namespace zun::r2vtool
