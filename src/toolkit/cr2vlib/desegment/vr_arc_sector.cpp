// Arc end sector tests (see vr_arc_sector.h).
//
// E is the chain's end point at the side asked for, E' its other end and P its centre. A point X
// lies beyond E when it is on the far side of the radial line P-E as seen from the chain: at the
// start side vrSideOfLine(P, E, X) is false, at the end side vrSideOfLine(P, X, E) is false. A
// straight candidate is decided by its far end alone. A curved one is decided by how many of its
// ends lie in the chain's sector and beyond E, and, when one end is inside and one beyond, by
// where its own arc crosses the radial lines through E and E'.
#include "toolkit/cr2vlib/desegment/vr_arc_sector.h"

#include <initializer_list>

#include "toolkit/cr2vlib/desegment/vr_chain_records.h"
#include "toolkit/cr2vlib/vr_errors.h"
#include "toolkit/cr2vlib/vr_record_geometry.h"

namespace zun::cr2vlib {

namespace {

constexpr std::int32_t kImpossibleCase = 62;

struct ChainEnds {
    VrPoint e;      // the chain's end at the side asked for
    VrPoint other;  // its other end
    VrPoint centre;
};

ChainEnds EndsOf(const VrRecord* chain, std::int32_t side) {
    const VrPoint s{chain->x1, chain->y1}, t{chain->x2, chain->y2};
    const VrPoint c{chain->carrierX, chain->carrierY};
    return side == kVrChainStart ? ChainEnds{s, t, c} : ChainEnds{t, s, c};
}

bool Beyond(const ChainEnds& ends, std::int32_t side, VrPoint x) {
    return side == kVrChainStart ? !vrSideOfLine(ends.centre, ends.e, x)
                                 : !vrSideOfLine(ends.centre, x, ends.e);
}

// Strictly nearer to p than to q.
bool Nearer(VrPoint x, VrPoint p, VrPoint q) {
    return vrDistSq(x, p) < vrDistSq(x, q);
}

// Near is the one of a and b nearer to E (a on equal distances), far the other.
void ByNearness(VrPoint a, VrPoint b, VrPoint e, VrPoint* nearPoint, VrPoint* farPoint) {
    const bool bNearer = vrDistSq(b, e) < vrDistSq(a, e);
    *nearPoint = bNearer ? b : a;
    *farPoint = bNearer ? a : b;
}

bool Set(VrPoint n, VrPoint f, VrPoint* nearPoint, VrPoint* farPoint) {
    *nearPoint = n;
    *farPoint = f;
    return true;
}

bool OnePointCrossed(const ChainEnds& ends, std::int32_t side, std::int32_t g, std::int32_t l,
                     VrPoint inside, VrPoint outside, VrPoint crossing, VrPoint* nearPoint,
                     VrPoint* farPoint) {
    const bool insideNearE = Nearer(inside, ends.e, ends.other);
    auto nearerFirst = [&] {
        return insideNearE ? Set(inside, outside, nearPoint, farPoint)
                           : Set(outside, inside, nearPoint, farPoint);
    };
    switch (g * 3 + l) {
        case 0:  // (0, 0)
            return insideNearE && Set(inside, outside, nearPoint, farPoint);
        case 1: {  // (0, 1)
            const bool ok = side == kVrChainStart ? !vrSideOfLine(crossing, ends.centre, ends.e)
                                                  : !vrSideOfLine(crossing, ends.e, ends.centre);
            return ok && Set(inside, outside, nearPoint, farPoint);
        }
        case 3:  // (1, 0)
            nearerFirst();
            return vrDistSq(*nearPoint, ends.e) < vrDistSq(*farPoint, ends.e);
        case 4:  // (1, 1)
        case 8:  // (2, 2)
            return nearerFirst();
        case 5:  // (1, 2)
            return Nearer(inside, ends.other, ends.e) && Set(outside, inside, nearPoint, farPoint);
        case 7:  // (2, 1)
            return insideNearE && Set(inside, outside, nearPoint, farPoint);
        default:  // (0, 2), (2, 0)
            return false;
    }
}

}  // namespace

std::int32_t vrPointsBeyondChainEnd(const VrRecord* chain, std::int32_t side,
                                    const VrRecord* candidate, VrPoint* first, VrPoint* second) {
    const ChainEnds ends = EndsOf(chain, side);
    std::int32_t found = 0;
    for (const VrPoint x : {vrStartPoint(candidate), vrEndPoint(candidate)}) {
        if (!Beyond(ends, side, x)) continue;
        *(found == 0 ? first : second) = x;
        ++found;
    }
    return found;
}

std::int32_t arc_intersect_points_line(const VrRecord* arc, std::int32_t x1, std::int32_t y1,
                                       std::int32_t x2, std::int32_t y2, VrPoint* first,
                                       VrPoint* second) {
    VrPoint a{}, b{};
    const double radius = static_cast<std::uint16_t>(arc->radius);
    const std::int32_t code = vrIntersectLineCircle(VrPoint{arc->carrierX, arc->carrierY}, radius,
                                                    VrPoint{x1, y1}, VrPoint{x2, y2}, &a, &b);
    std::int32_t found = 0;
    auto take = [&](VrPoint p) {
        if (!vrPointInArcSector(p, arc)) return;
        *(found == 0 ? first : second) = p;
        ++found;
    };
    switch (code) {
        case 0:
        case 2:
        case 5:
            break;
        case 1:
        case 4:
            take(a);
            break;
        case 3:
            take(a);
            take(b);
            break;
        default:
            Err_Rtn("arc_intersect_points_line", kImpossibleCase);
    }
    return found;
}

std::int32_t Case_of_one_point_in_sector(const VrRecord* chain, const VrRecord* candidate,
                                         std::int32_t side, std::int32_t startInside,
                                         VrPoint* nearPoint, VrPoint* farPoint) {
    const ChainEnds ends = EndsOf(chain, side);
    const VrPoint inside = startInside ? vrStartPoint(candidate) : vrEndPoint(candidate);
    const VrPoint outside = startInside ? vrEndPoint(candidate) : vrStartPoint(candidate);
    VrPoint b1{}, b2{};
    const std::int32_t d = vrPointsBeyondChainEnd(chain, side, candidate, &b1, &b2);
    switch (d) {
        case 0:
            return Nearer(inside, ends.e, ends.other) && Set(inside, outside, nearPoint, farPoint);
        case 2:
            ByNearness(b1, b2, ends.e, nearPoint, farPoint);
            return 1;
        case 1: {
            VrPoint g1{}, g2{}, l1{}, l2{};
            const std::int32_t g = arc_intersect_points_line(
                candidate, ends.e.x, ends.e.y, ends.centre.x, ends.centre.y, &g1, &g2);
            const std::int32_t l = arc_intersect_points_line(
                candidate, ends.other.x, ends.other.y, ends.centre.x, ends.centre.y, &l1, &l2);
            return OnePointCrossed(ends, side, g, l, inside, outside, l1, nearPoint, farPoint);
        }
        default:
            Err_Rtn("Case_of_one_point_in_sector", kImpossibleCase);
    }
}

std::int32_t Get_near_and_far_points(const VrRecord* chain, const VrRecord* candidate,
                                     std::int32_t side, VrPoint* nearPoint, VrPoint* farPoint) {
    const ChainEnds ends = EndsOf(chain, side);
    const VrPoint s = vrStartPoint(candidate), t = vrEndPoint(candidate);
    switch (VrKind(candidate)) {
        case kVrLine:
        case kVrFlatCurve:
        case kVrDesegLine:
            ByNearness(s, t, ends.e, nearPoint, farPoint);
            return Beyond(ends, side, *farPoint) ? 1 : 0;
        case kVrArc:
        case kVrDesegArc:
            break;
        default:
            Err_Rtn("Get_near_and_far_points()", kImpossibleCase);
    }
    const bool sIn = vrPointInArcSector(s, chain) != 0;
    const bool tIn = vrPointInArcSector(t, chain) != 0;
    if (sIn && tIn) {
        ByNearness(s, t, ends.e, nearPoint, farPoint);
        return 1;
    }
    if (sIn || tIn)
        return Case_of_one_point_in_sector(chain, candidate, side, sIn ? 1 : 0, nearPoint,
                                           farPoint);
    VrPoint b1{}, b2{};
    const std::int32_t k = vrPointsBeyondChainEnd(chain, side, candidate, &b1, &b2);
    switch (k) {
        case 0:
            return 0;
        case 1:
            *nearPoint = b1;
            *farPoint = (b1.x == s.x && b1.y == s.y) ? t : s;
            return 1;
        case 2:
            ByNearness(b1, b2, ends.e, nearPoint, farPoint);
            return 1;
        default:
            Err_Rtn("Case_of_zero_points_in_sector()", kImpossibleCase);
    }
}

}  // namespace zun::cr2vlib
