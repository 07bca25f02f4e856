// Geometry of vector records (see vr_record_geometry.h).
#include "toolkit/cr2vlib/vr_record_geometry.h"

#include <algorithm>
#include <limits>

namespace zun::cr2vlib {

namespace {

bool Straight(const VrRecord* r) {
    // Kinds 2 and 7 carry a centre until junction processing gives them a direction.
    return VrKindIn(r, kind_mask::kStraight) && (r->dirX != 0 || r->dirY != 0);
}
bool Curved(const VrRecord* r) {
    return VrKindIn(r, kind_mask::kCurved);
}
bool FullCircle(const VrRecord* r) {
    return VrKindIn(r, kind_mask::kCircles);
}
VrPoint Start(const VrRecord* r) {
    return {r->x1, r->y1};
}
VrPoint End(const VrRecord* r) {
    return {r->x2, r->y2};
}
VrPoint Carrier(const VrRecord* r) {
    return {r->carrierX, r->carrierY};
}

double Cross(double ax, double ay, double bx, double by) {
    return ax * by - ay * bx;
}

bool Within(std::int32_t v, std::int32_t a, std::int32_t b) {
    return v >= std::min(a, b) && v <= std::max(a, b);
}

}  // namespace

VrRecord* vrNearerEnd(VrPoint p, const VrRecord* r) {
    return vrDistSq(p, Start(r)) < vrDistSq(p, End(r)) ? r->startJunction : r->endJunction;
}

void vrNearerEndPoint(VrPoint p, const VrRecord* r, VrPoint* e) {
    *e = vrDistSq(p, Start(r)) < vrDistSq(p, End(r)) ? Start(r) : End(r);
}

double vrDistSqToNearerEnd(VrPoint p, const VrRecord* r) {
    return std::min(vrDistSq(p, Start(r)), vrDistSq(p, End(r)));
}

double vrDistSqToEndAtJunction(VrPoint p, const VrRecord* r, const VrRecord* j) {
    return vrDistSq(p, r->startJunction == j ? Start(r) : End(r));
}

double vrPixelCountSq(const VrRecord* r) {
    const double n = r->regres ? r->regres->n : 0;
    return n * n;
}

std::int32_t vrPointOnLineSpan(VrPoint p, const VrRecord* r) {
    VrPoint a, b;
    vrFootOfPerpendicular(Start(r), Carrier(r), r->dirX, r->dirY, &a);
    vrFootOfPerpendicular(End(r), Carrier(r), r->dirX, r->dirY, &b);
    return Within(p.x, a.x, b.x) && Within(p.y, a.y, b.y);
}

std::int32_t vrPointInArcSector(VrPoint p, const VrRecord* r) {
    const VrPoint s = Start(r), e = End(r), c = Carrier(r);
    const double o =
        Cross(double(c.x) - p.x, double(c.y) - p.y, double(s.x) - p.x, double(s.y) - p.y);
    const double q =
        Cross(double(c.x) - e.x, double(c.y) - e.y, double(p.x) - e.x, double(p.y) - e.y);
    const double t =
        Cross(double(c.x) - e.x, double(c.y) - e.y, double(s.x) - e.x, double(s.y) - e.y);
    if (t > 0) return !(o > 0 && q > 0);
    return !(o > 0) && !(q > 0);
}

std::int32_t vrPointOnRecord(VrPoint p, const VrRecord* r) {
    if (Straight(r)) return vrPointOnLineSpan(p, r);
    if (FullCircle(r)) return 1;
    if (VrKindIn(r, kind_mask::kArcs)) return vrPointInArcSector(p, r);
    return 0;
}

double vrDistSqPointToRecord(VrPoint p, const VrRecord* r) {
    if (Straight(r)) return vrDistSqToLine(p, Carrier(r), r->dirX, r->dirY);
    if (Curved(r)) return vrDistSqToCircle(p, Carrier(r), r->radius);
    return std::numeric_limits<double>::max();
}

std::int32_t vrProjectOnRecord(VrPoint p, const VrRecord* r, VrPoint* f) {
    if (Straight(r)) return vrFootOfPerpendicular(p, Carrier(r), r->dirX, r->dirY, f);
    if (Curved(r)) {
        VrPoint q;
        const std::int32_t code = vrPointAtDistance(p, Carrier(r), r->radius, &q);
        if (code) *f = q;
        return code;
    }
    return 0;
}

std::int32_t vrLinesOverlap(const VrRecord* a, const VrRecord* b) {
    auto inBox = [](VrPoint f, const VrRecord* r) {
        return Within(f.x, r->x1, r->x2) && Within(f.y, r->y1, r->y2);
    };
    for (auto [from, onto] : {std::pair{a, b}, std::pair{b, a}}) {
        for (VrPoint p : {Start(from), End(from)}) {
            VrPoint f;
            if (vrProjectOnRecord(p, onto, &f) && inBox(f, onto)) return 1;
        }
    }
    return 0;
}

std::int32_t vrIntersectRecords(const VrRecord* j, const VrRecord* a, const VrRecord* b,
                                VrPoint* x) {
    VrPoint p{}, q{};
    std::int32_t code = 0;
    const bool sa = Straight(a), sb = Straight(b), ca = Curved(a), cb = Curved(b);
    if (sa && sb) {
        code = vrIntersectLines(Carrier(a), a->dirX, a->dirY, Carrier(b), b->dirX, b->dirY, &p);
    } else if (sa && cb) {
        code =
            vrIntersectCarrierCircle(Carrier(a), a->dirX, a->dirY, Carrier(b), b->radius, &p, &q);
    } else if (ca && sb) {
        code =
            vrIntersectCarrierCircle(Carrier(b), b->dirX, b->dirY, Carrier(a), a->radius, &p, &q);
    } else if (ca && cb) {
        code = vrIntersectCircles(Carrier(a), a->radius, Carrier(b), b->radius, &p, &q);
    }
    if (code < 1 || code > 5) return 0;
    if (code <= 2) {
        *x = p;
        return sa && sb ? 1 : 2;
    }
    const VrPoint centre{j->centreX, j->centreY};
    auto nearer = [&](VrPoint to) { return vrDistSq(p, to) < vrDistSq(q, to) ? p : q; };
    if (FullCircle(a) && FullCircle(b)) {
        *x = nearer(centre);
        return 1;
    }
    const VrRecord* r = FullCircle(a) ? b : a;
    const bool atStart = r->startJunction == j, atEnd = r->endJunction == j;
    if (atEnd && !atStart) {
        *x = nearer(End(r));
    } else if (atStart && !atEnd) {
        *x = nearer(Start(r));
    } else if (atStart && atEnd) {
        const bool pBoth = vrDistSq(p, Start(r)) < vrDistSq(q, Start(r)) &&
                           vrDistSq(p, End(r)) < vrDistSq(q, End(r));
        const bool qBoth = vrDistSq(q, Start(r)) < vrDistSq(p, Start(r)) &&
                           vrDistSq(q, End(r)) < vrDistSq(p, End(r));
        *x = pBoth ? p : (qBoth ? q : nearer(centre));
    } else {
        *x = nearer(centre);
    }
    return 1;
}

std::int32_t vrIntersectWithJunctionRecords(const VrRecord* j, const VrRecord* r, const VrRecord* k,
                                            VrPoint* x, const VrRecord** hit) {
    for (const VrRecord* candidate : {k->intvec, k->link1, k->link2}) {
        if (!candidate) continue;
        VrPoint p;
        const std::int32_t code = vrIntersectRecords(j, r, candidate, &p);
        if (code && vrPointOnRecord(p, candidate)) {
            *x = p;
            *hit = candidate;
            return code;
        }
    }
    return 0;
}

std::int32_t vrIntersectJunctionRecords(const VrRecord* j, const VrRecord* k1, const VrRecord* k2,
                                        VrPoint* x, const VrRecord** hit1, const VrRecord** hit2) {
    const std::pair<const VrRecord*, const VrRecord*> pairs[] = {
        {k1->intvec, k2->intvec}, {k1->intvec, k2->link1}, {k1->intvec, k2->link2},
        {k1->link1, k2->intvec},  {k1->link2, k2->intvec}, {k1->link1, k2->link1},
        {k1->link1, k2->link2},   {k1->link2, k2->link1},  {k1->link2, k2->link2}};
    for (const auto& [a, b] : pairs) {
        if (!a || !b) continue;
        VrPoint p;
        const std::int32_t code = vrIntersectRecords(j, a, b, &p);
        if (code && vrPointOnRecord(p, a) && vrPointOnRecord(p, b)) {
            *x = p;
            *hit1 = a;
            *hit2 = b;
            return code;
        }
    }
    return 0;
}

std::int32_t vrIntersectFittedRecords(const VrRecord* a, const VrRecord* b, VrPoint* x,
                                      std::int16_t* ux, std::int16_t* uy) {
    const bool sa = Straight(a), sb = Straight(b), ca = Curved(a), cb = Curved(b);
    if (sa && sb)
        return vrCarriersMeetPoint(Carrier(a), a->dirX, a->dirY, Carrier(b), b->dirX, b->dirY, x,
                                   ux, uy);
    if (sa && cb)
        return vrCarrierCircleMeetPoint(Carrier(a), a->dirX, a->dirY, Carrier(b), b->radius, x, ux,
                                        uy);
    if (ca && sb)
        return vrCarrierCircleMeetPoint(Carrier(b), b->dirX, b->dirY, Carrier(a), a->radius, x, ux,
                                        uy);
    if (ca && cb)
        return vrCirclesMeetPoint(Carrier(a), a->radius, Carrier(b), b->radius, x, ux, uy);
    return 0;
}

}  // namespace zun::cr2vlib
