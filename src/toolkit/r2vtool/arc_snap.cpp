// Arcs snapped to the rectified lines at their ends. An arc that leaves a vertical line and ends on
// the opposite vertical line (or on horizontal ones, or turns from a vertical to a horizontal one)
// gets its centre and radius from those lines, so that after rectify a rounded slot or a rounded
// corner comes out exact. Its regression data is then rewritten as the four axis points of the
// snapped circle, so that later fits keep the snapped circle.
//
// An end point is classed by where it lies on the circle: 2 left of the centre, 1 right, 4 above,
// 8 below (picture rows grow downwards), 0 elsewhere; it must lie within half a radius of the axis.
// Coordinates are extended (1/1024 pixel); the regression points are pixels.
#include <cstdlib>

#include "toolkit/cr2vlib/vr_regres.h"
#include "toolkit/cr2vlib/vr_store.h"
#include "toolkit/r2vtool/postprocess.h"

namespace zun::r2vtool {
namespace {

using namespace zun::cr2vlib;

constexpr std::int32_t kSideNone = 0;
constexpr std::int32_t kSideRight = 1;  // the point lies right of the centre
constexpr std::int32_t kSideLeft = 2;
constexpr std::int32_t kSideAbove = 4;  // rows grow downwards: above has the smaller y
constexpr std::int32_t kSideBelow = 8;
constexpr std::int32_t kExtendedShift = 1024;
constexpr std::int32_t kPixelMax = 65535;
// The weights of the four circle points; they sum to 32767.
constexpr std::uint16_t kAxisWeight = 8191;
constexpr std::uint16_t kLastAxisWeight = 8194;

std::int32_t SideOf(std::int32_t px, std::int32_t py, const VrRecord* arc) {
    const std::int32_t half = arc->radius / 2;
    const std::int32_t dx = arc->carrierX - px, dy = arc->carrierY - py;
    if (dx > 0 && std::abs(dy) < half) return kSideLeft;
    if (dx < 0 && std::abs(dy) < half) return kSideRight;
    if (dy > 0 && std::abs(dx) < half) return kSideAbove;
    if (dy < 0 && std::abs(dx) < half) return kSideBelow;
    return kSideNone;
}

VrRecord* FirstLine(const VrRecord* junction, bool vertical) {
    if (!junction) return nullptr;
    const std::int32_t count = vrTopoRefCount(junction);
    for (std::int32_t i = 0; i < count; ++i) {
        VrRecord* ref = V_Get_topo_ref(junction, i);
        if (!ref || !VrKindIn(ref, kind_mask::kAllLines)) continue;
        if ((vertical ? ref->dirX : ref->dirY) == 0) return ref;
    }
    return nullptr;
}

// Centre from a vertical line and a horizontal one, radius kept.
void CornerCentre(VrRecord* arc, const VrRecord* v, const VrRecord* h) {
    const std::int32_t r = arc->radius;
    arc->carrierX = h->carrierX >= v->carrierX ? v->carrierX + r : v->carrierX - r;
    arc->carrierY = h->carrierY >= v->carrierY ? h->carrierY - r : h->carrierY + r;
}

bool InPixelRange(std::int32_t v) {
    return v >= 0 && v <= kPixelMax;
}

}  // namespace

VrRecord* r2vFirstVerticalLine(const VrRecord* junction) {
    return FirstLine(junction, true);
}

VrRecord* r2vFirstHorizontalLine(const VrRecord* junction) {
    return FirstLine(junction, false);
}

std::int32_t r2vSnapArcToLines(VrRecord* arc) {
    if (!arc->startJunction && !arc->endJunction) return 0;
    const std::int32_t s = SideOf(arc->x1, arc->y1, arc);
    const std::int32_t e = SideOf(arc->x2, arc->y2, arc);
    const VrRecord* startJ = arc->startJunction;
    const VrRecord* endJ = arc->endJunction;
    if ((s == kSideLeft && e == kSideRight) || (s == kSideRight && e == kSideLeft)) {
        const VrRecord* vs = r2vFirstVerticalLine(startJ);
        const VrRecord* ve = r2vFirstVerticalLine(endJ);
        if (!vs || !ve) return 0;
        arc->carrierX = (vs->carrierX + ve->carrierX) / 2;
        arc->radius = std::abs(arc->carrierX - (s == kSideLeft ? vs : ve)->carrierX);
        return 1;
    }
    if ((s == kSideAbove && e == kSideBelow) || (s == kSideBelow && e == kSideAbove)) {
        const VrRecord* hs = r2vFirstHorizontalLine(startJ);
        const VrRecord* he = r2vFirstHorizontalLine(endJ);
        if (!hs || !he) return 0;
        arc->carrierY = (hs->carrierY + he->carrierY) / 2;
        arc->radius = std::abs(arc->carrierY - (s == kSideBelow ? he : hs)->carrierY);
        return 1;
    }
    if ((s == kSideRight && e == kSideAbove) || (s == kSideLeft && e == kSideBelow)) {
        const VrRecord* v = r2vFirstVerticalLine(startJ);
        const VrRecord* h = r2vFirstHorizontalLine(endJ);
        if (!v || !h) return 0;
        CornerCentre(arc, v, h);
        return 1;
    }
    if ((s == kSideBelow && e == kSideRight) || (s == kSideAbove && e == kSideLeft)) {
        const VrRecord* v = r2vFirstVerticalLine(endJ);
        const VrRecord* h = r2vFirstHorizontalLine(startJ);
        if (!v || !h) return 0;
        CornerCentre(arc, v, h);
        return 1;
    }
    return 0;
}

void r2vArcRegression() {
    V_Open_scan(kind_mask::kCurved, 0);
    for (VrRecord* arc = V_Next_record(); arc; arc = V_Next_record()) {
        if (arc->owners[0] || !r2vSnapArcToLines(arc)) continue;
        const std::int32_t cx = arc->carrierX / kExtendedShift;
        const std::int32_t cy = arc->carrierY / kExtendedShift;
        const std::int32_t r = arc->radius / kExtendedShift;
        // A circle reaching outside the 16-bit pixel range keeps its old sums.
        if (!InPixelRange(cx - r) || !InPixelRange(cx + r) || !InPixelRange(cy - r) ||
            !InPixelRange(cy + r))
            continue;
        const auto u16 = [](std::int32_t v) { return static_cast<std::uint16_t>(v); };
        VrRegres left, right, below, above, sum;
        vrRegresSetPoint(u16(cx - r), u16(cy), kAxisWeight, &left);
        vrRegresSetPoint(u16(cx + r), u16(cy), kAxisWeight, &right);
        vrRegresSetPoint(u16(cx), u16(cy + r), kAxisWeight, &below);
        vrRegresSetPoint(u16(cx), u16(cy - r), kLastAxisWeight, &above);
        vrRegresAdd(&left, &right, &sum);
        vrRegresAdd(&sum, &below, &sum);
        vrRegresAdd(&sum, &above, &sum);
        if (!arc->regres) arc->regres = V_Create_regres();
        *arc->regres = sum;
    }
    V_Close_scan();
}

}  // namespace zun::r2vtool
