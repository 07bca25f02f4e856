// Record combining and direction vectors (see vr_combine.h).
//
// A direction vector is a pair of points at one end of a record: the tail on the end itself, the
// head a little way into the record, so that the angle code from tail to head is the direction in
// which the record leaves that end. Polylines and linestyles are followed down to the member at
// that end. Combine_recs keeps the survivor's own far end, takes over the absorbed record's far
// end and junction, and refits the survivor to the joint regression sums.
#include "toolkit/cr2vlib/desegment/vr_combine.h"

#include <algorithm>
#include <cmath>
#include <cstdlib>

#include "toolkit/cr2vlib/desegment/vr_chain_records.h"
#include "toolkit/cr2vlib/vr_errors.h"
#include "toolkit/cr2vlib/vr_geometry.h"
#include "toolkit/cr2vlib/vr_locational.h"
#include "toolkit/cr2vlib/vr_quadtree.h"
#include "toolkit/cr2vlib/vr_regres.h"
#include "toolkit/cr2vlib/vr_store.h"

namespace zun::cr2vlib {

namespace {

constexpr std::int32_t kDirectionKindError = 213;
// A curve's second point closer to its end than sqrt(6) widths gives too short a vector.
constexpr std::uint32_t kMinCurveHeadWidthsSq = 6;
constexpr std::int32_t kHalfTurnCode = 1 << 30;

struct Vector {
    std::uint16_t tx, ty, hx, hy;
};

std::uint16_t U16(std::int32_t v) {
    return static_cast<std::uint16_t>(v);
}

std::uint16_t PointX(std::uint32_t packed) {
    return static_cast<std::uint16_t>(packed & 0xffff);
}
std::uint16_t PointY(std::uint32_t packed) {
    return static_cast<std::uint16_t>(packed >> 16);
}

Vector LinkVector(const VrRecord* r, bool atStart) {
    if (atStart) return {U16(r->x1), U16(r->y1), U16(r->x2), U16(r->y2)};
    return {U16(r->x2), U16(r->y2), U16(r->x1), U16(r->y1)};
}

Vector CurveVector(const VrRecord* r, bool atStart, bool shortVector) {
    const std::int32_t forward = atStart ? 1 : 0;
    const std::uint32_t tail = V_Get_lnpoint(r, 0, forward);
    std::uint32_t head = V_Get_lnpoint(r, 1, forward);
    Vector v{PointX(tail), PointY(tail), PointX(head), PointY(head)};
    if (shortVector) return v;
    // A width below one pixel counts as one pixel.
    const std::uint32_t w = std::max<std::uint32_t>(r->width / 5, 1);
    const std::int32_t dx = std::int32_t(v.hx) - v.tx, dy = std::int32_t(v.hy) - v.ty;
    const std::uint32_t d2 = std::uint32_t(dx * dx + dy * dy);
    if (d2 / (w * w) < kMinCurveHeadWidthsSq) {
        head = V_Get_lnpoint(r, 2, forward);
        v.hx = PointX(head);
        v.hy = PointY(head);
    }
    return v;
}

// Follows polylines and linestyles down to the simple record at the chosen end.
Vector DirectionVector(bool atStart, const VrRecord* r, bool shortVector, const char* caller) {
    for (;;) {
        switch (VrKind(r)) {
            case kVrLine:
            case kVrDesegLine:
                return LinkVector(r, atStart);
            case kVrFlatCurve:
                if (shortVector) Err_Rtn(caller, kDirectionKindError);
                return LinkVector(r, atStart);
            case kVrCurve:
                return CurveVector(r, atStart, shortVector);
            case kVrPolyline:
                if (atStart) {
                    atStart = V_Member_reversed(r, 0) != 0;
                    r = V_Get_member(r, 0);
                } else {
                    atStart = V_Member_reversed_back(r, 0) == 0;
                    r = V_Get_member_back(r, 0);
                }
                break;
            case kVrLinestyle: {
                if (shortVector) Err_Rtn(caller, kDirectionKindError);
                const VrRecord* style = r;
                if (atStart) {
                    r = V_Get_member(style, 0);
                    atStart = r && r->x1 == style->x1 && r->y1 == style->y1;
                } else {
                    r = V_Get_member_back(style, 0);
                    atStart = r && (r->x2 != style->x2 || r->y2 != style->y2);
                }
                break;
            }
            default:
                Err_Rtn(caller, kDirectionKindError);
        }
        if (!r) Err_Rtn(caller, kDirectionKindError);
    }
}

std::int32_t FoldedAngle(std::int32_t a1, std::int32_t a2) {
    const std::int32_t d = std::abs(a1 - a2);
    return d < kHalfTurnCode ? d : kVrFullTurnCode - d;
}

std::int32_t VectorAngle(const Vector& v) {
    return vrAngleCode(VrPoint{v.tx, v.ty}, VrPoint{v.hx, v.hy});
}

// Owners that end at the junction no longer hold the survivor, whose extent changes there.
void DropOwnersEndingAt(VrRecord* a, const VrRecord* junction) {
    std::int32_t kept = 0;
    for (std::int32_t i = 0; i < kVrOwnerSlots && a->owners[i]; ++i) {
        VrRecord* o = a->owners[i];
        if (o->startJunction == junction || o->endJunction == junction) continue;
        a->owners[kept++] = o;
    }
    for (std::int32_t i = kept; i < kVrOwnerSlots; ++i) a->owners[i] = nullptr;
    if (kept == 0) a->type &= static_cast<std::uint16_t>(~type_bits::kMarked);
}

void RefitArc(VrRecord* a) {
    VrCircleFit fit;
    // Sums that hold no circle leave the old one in place.
    if (vrRegresFitCircle(a->regres, 0, &fit) == kVrNoFit) return;
    a->carrierX = fit.x;
    a->carrierY = fit.y;
    a->radius = fit.radius;
}

void RefitLine(VrRecord* a) {
    VrLineFit fit;
    if (vrRegresDirection(a->regres, 0, &fit) == kVrNoFit) return;
    a->carrierX = fit.x;
    a->carrierY = fit.y;
    a->dirX = fit.dx;
    a->dirY = fit.dy;
}

void QuadtreeMove(VrRecord* r, std::int32_t x, std::int32_t y, bool insert) {
    VrQuadtree* tree = Get_locational_quadtree();
    if (!tree) return;
    const std::uint32_t key = vrQuadtreePointKey(tree, x, y);
    if (insert)
        vrQuadtreeInsert(r, key, tree);
    else
        vrQuadtreeRemove(r, key, tree);
}

VrPoint OnCircle(VrPoint p, const VrRecord* arc) {
    VrPoint q = p;
    vrPointAtDistance(p, VrPoint{arc->carrierX, arc->carrierY}, arc->radius, &q);
    return q;
}

}  // namespace

void Set_direction_vector(std::int32_t atStart, const VrRecord* record, std::uint16_t* tailX,
                          std::uint16_t* tailY, std::uint16_t* headX, std::uint16_t* headY) {
    const Vector v = DirectionVector(atStart != 0, record, false, "Set_direction_vector()");
    *tailX = v.tx, *tailY = v.ty, *headX = v.hx, *headY = v.hy;
}

void Set_short_direction_vector(std::int32_t atStart, const VrRecord* record, std::uint16_t* tailX,
                                std::uint16_t* tailY, std::uint16_t* headX, std::uint16_t* headY) {
    const Vector v = DirectionVector(atStart != 0, record, true, "Set_short_direction_vector()");
    *tailX = v.tx, *tailY = v.ty, *headX = v.hx, *headY = v.hy;
}

std::int32_t Get_angle_between_ends(const VrRecord* a, std::int32_t atStartA, const VrRecord* b,
                                    std::int32_t atStartB) {
    const Vector va = DirectionVector(atStartA != 0, a, false, "Set_direction_vector()");
    const Vector vb = DirectionVector(atStartB != 0, b, false, "Set_direction_vector()");
    return FoldedAngle(VectorAngle(va), VectorAngle(vb));
}

std::int32_t Get_short_angle_between_ends(const VrRecord* a, std::int32_t atStartA,
                                          const VrRecord* b, std::int32_t atStartB) {
    const Vector va = DirectionVector(atStartA != 0, a, true, "Set_short_direction_vector()");
    const Vector vb = DirectionVector(atStartB != 0, b, true, "Set_short_direction_vector()");
    return FoldedAngle(VectorAngle(va), VectorAngle(vb));
}

std::int32_t Combine_recs(VrRecord* a, VrRecord* b, VrRecord* j, std::int32_t type,
                          std::int32_t* reversed) {
    if (type != kVrCombineLine && type != kVrCombineArc) raise_error("Combine_recs()");
    DropOwnersEndingAt(a, j);
    if (type == kVrCombineArc) {
        if (*reversed == 0) {
            vrReverseEnds(a);
            *reversed = 1;
        }
        V_Change_record_kind(a, kVrArc);
        vrRegresAdd(a->regres, b->regres, a->regres);
        RefitArc(a);
    } else {
        V_Change_record_kind(a, kVrLine);
        vrRegresAdd(a->regres, b->regres, a->regres);
        RefitLine(a);
    }
    const bool atStart = a->startJunction == j;
    const VrPoint attached = atStart ? VrPoint{a->x1, a->y1} : VrPoint{a->x2, a->y2};
    const bool bStartsAtJ = b->startJunction == j;
    VrRecord* k = bStartsAtJ ? b->endJunction : b->startJunction;
    const VrPoint bFar = bStartsAtJ ? VrPoint{b->x2, b->y2} : VrPoint{b->x1, b->y1};
    if (atStart) {
        a->startJunction = k;
        QuadtreeMove(a, a->x1, a->y1, false);
        a->x1 = bFar.x, a->y1 = bFar.y;
        QuadtreeMove(a, a->x1, a->y1, true);
    } else {
        a->endJunction = k;
        QuadtreeMove(a, a->x2, a->y2, false);
        a->x2 = bFar.x, a->y2 = bFar.y;
        QuadtreeMove(a, a->x2, a->y2, true);
    }
    V_Replace_topo_references(k, b, a);
    if (j != k) V_Replace_topo_references(j, b, a);
    b->type |= static_cast<std::uint16_t>(
        type_bits::kAbsorbed | member_flags::kCombined |
        (type == kVrCombineLine ? member_flags::kLineFirst : member_flags::kArcFirst));
    b->owners[0] = a;
    for (std::int32_t i = 1; i < kVrOwnerSlots; ++i) b->owners[i] = nullptr;
    if (type == kVrCombineArc) {
        const VrPoint p1 = OnCircle(VrPoint{a->x1, a->y1}, a);
        const VrPoint p2 = OnCircle(VrPoint{a->x2, a->y2}, a);
        const VrPoint p3 = OnCircle(attached, a);
        if (vrSideOfLine(p3, p1, p2) == 1) {
            vrReverseEnds(a);
            *reversed = 0;
        }
    }
    QuadtreeMove(b, b->x1, b->y1, false);
    QuadtreeMove(b, b->x2, b->y2, false);
    return 1;
}

std::uint16_t Set_line_member_flags(VrRecord* r) {
    if ((r->type & type_bits::kClearedByWorkReset) == 0)
        r->type |= type_bits::kAbsorbed | member_flags::kLineFirst;
    else
        r->type |= member_flags::kLineLater;
    return r->type;
}

std::uint16_t Set_arc_member_flags(VrRecord* r) {
    if ((r->type & type_bits::kClearedByWorkReset) == 0)
        r->type |= type_bits::kAbsorbed | member_flags::kArcFirst;
    else
        r->type |= member_flags::kArcLater;
    return r->type;
}

void Remove_absorbed_recs(VrKindMask mask) {
    auto combined = [](const VrRecord* r) { return (r->type & member_flags::kCombined) != 0; };
    V_Open_scan(kind_mask::kBlobs, 0);
    while (VrRecord* blob = V_Next_record()) {
        const std::int32_t count = vrTopoRefCount(blob);
        for (std::int32_t i = 0; i < count; ++i) {
            VrRecord* r = V_Get_topo_ref(blob, i);
            if (!r || !combined(r)) continue;
            VrRecord* f = r->owners[0];
            // A chain of survivors that were absorbed in turn ends at the last survivor; the
            // bound keeps a damaged chain from looping.
            for (std::int32_t guard = 0; f && combined(f) && f->owners[0] && guard < 1000; ++guard)
                f = f->owners[0];
            if (f) V_Replace_topo_references(blob, r, f);
        }
    }
    V_Close_scan();
    V_Open_scan(mask, 0);
    while (VrRecord* r = V_Next_record())
        if (combined(r)) V_Delete_record(r);
    V_Close_scan();
}

std::uint16_t Get_mean_width(VrRecord* const* records, std::int16_t count) {
    std::uint32_t weighted = 0, total = 0, widths = 0;
    for (std::int16_t i = 0; i < count; ++i) {
        weighted += std::uint32_t(records[i]->length) * records[i]->width;
        total += records[i]->length;
        widths += records[i]->width;
    }
    if (total == 0) return count > 0 ? static_cast<std::uint16_t>(widths / count) : 0;
    return static_cast<std::uint16_t>(weighted / total);
}

std::int32_t Is_end_at_junction(std::int16_t force, const VrRecord* j, const VrRecord* r,
                                std::int32_t x, std::int32_t y) {
    if (force != 0) return 1;
    if (r->startJunction == j && r->endJunction == j) return 1;
    const bool atFirst = x == r->x1 && y == r->y1;
    if (atFirst) return r->startJunction == j;
    return r->endJunction == j;
}

namespace {
std::uint32_t DistSq(std::int32_t ax, std::int32_t ay, std::int32_t bx, std::int32_t by) {
    const std::int64_t dx = ax - bx, dy = ay - by;
    return static_cast<std::uint32_t>(dx * dx + dy * dy);
}
}  // namespace

std::int32_t Point_not_between(std::uint16_t x0, std::uint16_t y0, std::uint16_t x1,
                               std::uint16_t y1, std::uint16_t x2, std::uint16_t y2) {
    const std::uint32_t d02 = DistSq(x0, y0, x2, y2);
    if (d02 > DistSq(x1, y1, x2, y2) && d02 > DistSq(x0, y0, x1, y1)) return 0;
    return 1;
}

void Project_point_on_line(std::uint16_t x, std::uint16_t y, std::uint16_t x1, std::uint16_t y1,
                           std::uint16_t x2, std::uint16_t y2, std::uint16_t* fx,
                           std::uint16_t* fy) {
    const double dx = double(x2) - x1, dy = double(y2) - y1;
    const double m = dx * dx + dy * dy;
    if (m == 0) {
        *fx = x, *fy = y;
        return;
    }
    const double mx = (std::int32_t(x1) + x2) >> 1, my = (std::int32_t(y1) + y2) >> 1;
    const double t = ((y - my) * dy + (x - mx) * dx) / m;
    *fx = static_cast<std::uint16_t>(static_cast<std::int32_t>(t * dx + mx));
    *fy = static_cast<std::uint16_t>(static_cast<std::int32_t>(t * dy + my));
}

void Reverse_rec_list(VrRecord** records, std::int32_t* values, std::int16_t n) {
    if (n <= 1) return;
    std::reverse(records, records + n);
    std::reverse(values, values + n);
}

std::int32_t Get_end_junction(const VrRecord* r, std::int32_t forward, const VrRecord* next,
                              std::int32_t nextForward, VrRecord** junction) {
    *junction = forward != 0 ? r->endJunction : r->startJunction;
    return *junction == (nextForward != 0 ? next->startJunction : next->endJunction);
}

std::int32_t Get_cos_angle(std::int32_t x1, std::int32_t y1, std::int32_t xv, std::int32_t yv,
                           std::int32_t x2, std::int32_t y2) {
    const double ux = double(x2) - xv, uy = double(y2) - yv;
    const double wx = double(x1) - xv, wy = double(y1) - yv;
    const double norms = std::sqrt((ux * ux + uy * uy) * (wx * wx + wy * wy));
    if (norms == 0) return 0;
    return static_cast<std::int32_t>(32767.0 * (ux * wx + uy * wy) / norms);
}

std::int32_t Is_span_longest(std::int32_t x0, std::int32_t y0, std::int32_t x1, std::int32_t y1,
                             std::int32_t x2, std::int32_t y2) {
    const std::uint32_t d12 = DistSq(x1, y1, x2, y2);
    return d12 >= DistSq(x0, y0, x1, y1) && d12 >= DistSq(x0, y0, x2, y2) ? 1 : 0;
}

}  // namespace zun::cr2vlib
