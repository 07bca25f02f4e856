// Fixed-point geometry (see vr_geometry.h). Intermediate values are doubles unless said.
#include "toolkit/cr2vlib/vr_geometry.h"

#include <cmath>
#include <cstdlib>
#include <limits>

#include "toolkit/cr2vlib/vr_regres.h"
#include "toolkit/kestrix/rast/rast_convert.h"

namespace zun::cr2vlib {

namespace kx = zun::kestrix;

namespace {

constexpr double kTwoPi = 6.283185307179586;
constexpr double kInt32Max = 2147483647.0;
constexpr double kUnit = 32767.0;
constexpr std::int16_t kDiagonal = 23169;  // 32767 / sqrt 2, truncated

struct GeometryState {
    std::int32_t tolerance = 1;
};
GeometryState& Geometry() {
    static GeometryState state;
    return state;
}

}  // namespace

void vrSetGeomTolerance(std::int32_t tolerance) {
    Geometry().tolerance = tolerance;
}
std::int32_t vrGeomTolerance() {
    return Geometry().tolerance;
}

std::int32_t vrInRange(VrPoint p) {
    const auto max = static_cast<std::uint32_t>(kVrCoordinateMax);
    return (static_cast<std::uint32_t>(p.x) <= max && static_cast<std::uint32_t>(p.y) <= max) ? 1
                                                                                              : 2;
}

void vrUnitDirection(std::int32_t dx, std::int32_t dy, std::int16_t* ux, std::int16_t* uy) {
    const double ax = std::fabs(double(dx)), ay = std::fabs(double(dy));
    if (dx == 0 && dy == 0) {
        *ux = *uy = 0;
        return;
    }
    if (ax == ay) {
        *ux = static_cast<std::int16_t>(dx > 0 ? kDiagonal : -kDiagonal);
        *uy = static_cast<std::int16_t>(dy > 0 ? kDiagonal : -kDiagonal);
        return;
    }
    double u, v;
    if (ax < ay) {
        u = dx / ay;
        v = dy > 0 ? 1 : -1;
    } else {
        u = dx > 0 ? 1 : -1;
        v = dy / ax;
    }
    const double g = std::sqrt(u * u + v * v);
    auto component = [g](double w) {
        const auto scaled = static_cast<std::int16_t>(
            static_cast<std::uint16_t>(static_cast<std::int32_t>(w * kUnit)));
        return static_cast<std::int16_t>(std::trunc(scaled / g));
    };
    *ux = component(u);
    *uy = component(v);
}

double vrDistSq(VrPoint p, VrPoint q) {
    const double dx = double(p.x) - q.x, dy = double(p.y) - q.y;
    return dx * dx + dy * dy;
}

std::int32_t vrIsFarther(VrPoint p0, VrPoint p1, VrPoint p2) {
    return vrDistSq(p0, p2) > vrDistSq(p0, p1);
}

std::int32_t vrSideOfLine(VrPoint p, VrPoint a, VrPoint b) {
    const double v = double(p.y) * (double(a.x) - b.x) + double(p.x) * (double(b.y) - a.y) -
                     (double(a.y) * (double(a.x) - b.x) + double(a.x) * (double(b.y) - a.y));
    return v > 0;
}

std::int32_t vrPointAtDistance(VrPoint p, VrPoint c, double d, VrPoint* q) {
    if (p.x == c.x && p.y == c.y) return 0;
    const double len = std::sqrt(vrDistSq(p, c));
    q->x = kx::RoundAwayToInt(c.x + (double(p.x) - c.x) * d / len);
    q->y = kx::RoundAwayToInt(c.y + (double(p.y) - c.y) * d / len);
    return vrInRange(*q);
}

double vrDistSqToCircle(VrPoint p, VrPoint c, double r) {
    VrPoint q;
    if (!vrPointAtDistance(p, c, r, &q)) return r * r;
    return vrDistSq(p, q);
}

std::int32_t vrFootOfPerpendicular(VrPoint p, VrPoint a, std::int32_t dx, std::int32_t dy,
                                   VrPoint* foot) {
    const double m = double(dx) * dx + double(dy) * dy;
    const double t = m == 0 ? 0 : ((double(p.x) - a.x) * dx + (double(p.y) - a.y) * dy) / m;
    foot->x = static_cast<std::int32_t>(a.x + t * dx);
    foot->y = static_cast<std::int32_t>(a.y + t * dy);
    return vrInRange(*foot);
}

double vrDistSqToLine(VrPoint p, VrPoint a, std::int32_t dx, std::int32_t dy) {
    VrPoint f;
    vrFootOfPerpendicular(p, a, dx, dy, &f);
    return vrDistSq(p, f);
}

std::int32_t vrIntersectLines(VrPoint a, std::int32_t dxa, std::int32_t dya, VrPoint b,
                              std::int32_t dxb, std::int32_t dyb, VrPoint* x) {
    const double det = double(dxb) * dya - double(dyb) * dxa;
    if (det == 0) return 0;
    const double t = ((double(b.y) - a.y) * dxb - (double(b.x) - a.x) * dyb) / det;
    const double xx = a.x + t * dxa, yy = a.y + t * dya;
    if (std::fabs(xx) > kInt32Max || std::fabs(yy) > kInt32Max) return 0;
    *x = VrPoint{kx::RoundAwayToInt(xx), kx::RoundAwayToInt(yy)};
    return vrInRange(*x);
}

std::int32_t vrIntersectLinesThroughPoints(VrPoint p1, VrPoint p2, VrPoint p3, VrPoint p4,
                                           VrPoint* x) {
    const double a = double(p1.x) - p2.x, b = double(p2.y) - p1.y;
    const double e = double(p3.x) - p4.x, h = double(p4.y) - p3.y;
    const double det = e * b - h * a;
    if (det == 0) return 0;
    const double m = -(p3.y * e + p3.x * h), o = -(p1.y * a + p1.x * b);
    *x = VrPoint{kx::RoundAwayToInt((m * a - e * o) / det),
                 kx::RoundAwayToInt((h * o - m * b) / det)};
    return vrInRange(*x);
}

std::int32_t vrCircleThrough3Points(VrPoint p1, VrPoint p2, VrPoint p3, VrPoint* c,
                                    std::int32_t* r) {
    const std::int64_t ax = std::int64_t(p1.x) - p3.x, ay = std::int64_t(p1.y) - p3.y;
    const std::int64_t bx = std::int64_t(p2.x) - p3.x, by = std::int64_t(p2.y) - p3.y;
    const __int128 g = 2 * (__int128(ay) * bx - __int128(ax) * by);
    if (g == 0) return 0;
    const __int128 l = __int128(ax) * ax + __int128(ay) * ay;
    const __int128 h = __int128(bx) * bx + __int128(by) * by;
    const __int128 cx = p3.x + (h * ay - l * by) / g;
    const __int128 cy = p3.y + (l * bx - h * ax) / g;
    constexpr __int128 kMin = std::numeric_limits<std::int32_t>::min();
    constexpr __int128 kMax = std::numeric_limits<std::int32_t>::max();
    if (cx < kMin || cx > kMax || cy < kMin || cy > kMax) return 0;
    const __int128 ex = p3.x - cx, ey = p3.y - cy;
    const __int128 r2 = ex * ex + ey * ey;
    if (r2 > __int128(std::numeric_limits<std::uint32_t>::max())) return 0;
    *c = VrPoint{static_cast<std::int32_t>(cx), static_cast<std::int32_t>(cy)};
    *r = static_cast<std::int32_t>(vrIsqrt(static_cast<std::uint32_t>(r2)));
    return 1;
}

float vrDirectionAngle(VrPoint p, VrPoint q) {
    const std::int32_t dx = q.x - p.x, dy = q.y - p.y;
    if (dx == 0) return dy < 0 ? float(3 * M_PI / 2) : float(M_PI / 2);
    float angle = static_cast<float>(std::atan2(float(dy), float(dx)));
    if (angle < 0) angle = static_cast<float>(angle + kTwoPi);
    return angle;
}

std::int32_t vrAngleCode(VrPoint p, VrPoint q) {
    const double code = std::trunc(vrDirectionAngle(p, q) / kTwoPi * kInt32Max);
    // A tiny negative angle rounds up to a float of 2 pi: that is the last code, not a wrap.
    return code > kVrLargestAngleCode ? kVrLargestAngleCode : static_cast<std::int32_t>(code);
}

float vrAngleBetween(VrPoint c, VrPoint p1, VrPoint p2) {
    if ((p1.x == c.x && p1.y == c.y) || (p2.x == c.x && p2.y == c.y)) return 0;
    const double a1 = std::atan2(double(p1.y) - c.y, double(p1.x) - c.x);
    const double a2 = std::atan2(double(p2.y) - c.y, double(p2.x) - c.x);
    return static_cast<float>(a2 >= a1 ? kTwoPi - (a2 - a1) : a1 - a2);
}

namespace {

// Stores two points, the one inside the range first when only one is.
std::int32_t TwoPoints(VrPoint a, VrPoint b, VrPoint* x1, VrPoint* x2) {
    const bool ia = vrInRange(a) == 1, ib = vrInRange(b) == 1;
    if (ia && ib) {
        *x1 = a, *x2 = b;
        return 3;
    }
    if (ia || ib) {
        *x1 = ia ? a : b;
        *x2 = ia ? b : a;
        return 4;
    }
    *x1 = a, *x2 = b;
    return 5;
}

VrPoint Along(VrPoint a, double t, double dx, double dy) {
    return VrPoint{kx::RoundAwayToInt(a.x + t * dx), kx::RoundAwayToInt(a.y + t * dy)};
}

}  // namespace

double vrDistSqToSegmentLine(VrPoint p, VrPoint a, VrPoint b) {
    std::int16_t ux, uy;
    vrUnitDirection(a.x - b.x, a.y - b.y, &ux, &uy);
    return vrDistSqToLine(p, VrPoint{(a.x + b.x) / 2, (a.y + b.y) / 2}, ux, uy);
}

std::int32_t vrIntersectLineCircle(VrPoint c, double r, VrPoint p1, VrPoint p2, VrPoint* x1,
                                   VrPoint* x2) {
    std::int16_t dx, dy;
    vrUnitDirection(p2.x - p1.x, p2.y - p1.y, &dx, &dy);
    const double m = double(dx) * dx + double(dy) * dy;
    if (m == 0) return 0;
    const double cross = (double(c.y) - p1.y) * dx - (double(c.x) - p1.x) * dy;
    const double dot = (double(c.y) - p1.y) * dy + (double(c.x) - p1.x) * dx;
    const double disc = r * r * m - cross * cross;
    if (disc < -1) return 0;
    if (disc < 1) {
        *x1 = Along(p1, dot / m, dx, dy);
        return vrInRange(*x1);
    }
    const double root = std::sqrt(disc);
    return TwoPoints(Along(p1, (dot - root) / m, dx, dy), Along(p1, (dot + root) / m, dx, dy), x1,
                     x2);
}

std::int32_t vrIntersectCarrierCircle(VrPoint a, std::int32_t dx, std::int32_t dy, VrPoint c,
                                      double r, VrPoint* x1, VrPoint* x2) {
    const double m = double(dx) * dx + double(dy) * dy;
    if (m == 0) return 0;
    const double dot = dy * (double(c.y) - a.y) + dx * (double(c.x) - a.x);
    const VrPoint f{static_cast<std::int32_t>(a.x + dot / m * dx),
                    static_cast<std::int32_t>(a.y + dot / m * dy)};
    const double w = std::sqrt(vrDistSq(f, c));
    const double tol = Geometry().tolerance;
    if (w - r >= -tol) {
        if (w - r > tol) return 0;
        *x1 = f;
        return vrInRange(f);
    }
    const double cross = (double(c.y) - a.y) * dx - dy * (double(c.x) - a.x);
    const double root = std::sqrt(std::fabs(r * r * m - cross * cross));
    const VrPoint p = Along(a, (dot - root) / m, dx, dy), q = Along(a, (dot + root) / m, dx, dy);
    *x1 = p, *x2 = q;
    const bool ip = vrInRange(p) == 1, iq = vrInRange(q) == 1;
    return ip && iq ? 3 : (ip || iq ? 4 : 5);
}

std::int32_t vrIntersectCircles(VrPoint c1, double r1, VrPoint c2, double r2, VrPoint* x1,
                                VrPoint* x2) {
    const double tol = Geometry().tolerance;
    const double h = std::sqrt(vrDistSqToCircle(c1, c2, r2));
    const double l = std::sqrt(vrDistSqToCircle(c2, c1, r1));
    if (h - r1 < -tol && l - r2 < -tol) {
        const double d2 = vrDistSq(c1, c2);
        if (d2 == 0) return 0;
        const double w = r1 * r1 - r2 * r2;
        const double root = std::sqrt(std::fabs((2 * (r1 * r1 + r2 * r2) - d2) * d2 - w * w));
        const double v = 0.5 / d2, f = 0.5 - v * w;
        const double mx = c2.x + f * (double(c1.x) - c2.x), my = c2.y + f * (double(c1.y) - c2.y);
        const double ox = root * v * (double(c1.y) - c2.y), oy = root * v * -(double(c1.x) - c2.x);
        const VrPoint p{kx::RoundAwayToInt(mx - ox), kx::RoundAwayToInt(my - oy)};
        const VrPoint q{kx::RoundAwayToInt(mx + ox), kx::RoundAwayToInt(my + oy)};
        *x1 = p, *x2 = q;
        const bool ip = vrInRange(p) == 1, iq = vrInRange(q) == 1;
        return ip && iq ? 3 : (ip || iq ? 4 : 5);
    }
    if (h - r1 <= tol && l - r2 <= tol) {
        // The touching point on the larger circle, nearest the other centre.
        VrPoint t;
        const bool firstLarger = r1 >= r2;
        if (!vrPointAtDistance(firstLarger ? c2 : c1, firstLarger ? c1 : c2, firstLarger ? r1 : r2,
                               &t))
            return 0;
        *x1 = *x2 = t;
        return vrInRange(t);
    }
    return 0;
}

std::int32_t vrCarriersMeetPoint(VrPoint a, std::int32_t dxa, std::int32_t dya, VrPoint b,
                                 std::int32_t dxb, std::int32_t dyb, VrPoint* x, std::int16_t* ux,
                                 std::int16_t* uy) {
    VrPoint i;
    if (!vrIntersectLines(a, dxa, dya, b, dxb, dyb, &i)) {
        *x = VrPoint{(a.x + b.x) / 2, (a.y + b.y) / 2};
        *ux = static_cast<std::int16_t>(dxa);
        *uy = static_cast<std::int16_t>(dya);
        return 1;
    }
    VrPoint f1, f2;
    vrFootOfPerpendicular(b, a, dxa, dya, &f1);
    vrFootOfPerpendicular(a, b, dxb, dyb, &f2);
    const VrPoint m{(f1.x + f2.x + 1) / 2, (f1.y + f2.y + 1) / 2};
    if (i.x == m.x && i.y == m.y) return 0;
    *x = i;
    vrUnitDirection(i.x - m.x, i.y - m.y, ux, uy);
    return 1;
}

std::int32_t vrCarrierCircleMeetPoint(VrPoint a, std::int32_t dx, std::int32_t dy, VrPoint c,
                                      double r, VrPoint* x, std::int16_t* ux, std::int16_t* uy) {
    *ux = static_cast<std::int16_t>(dx);
    *uy = static_cast<std::int16_t>(dy);
    VrPoint f;
    vrFootOfPerpendicular(c, a, dx, dy, &f);
    VrPoint q = f;  // the carrier through the centre leaves the nearest circle point open
    vrPointAtDistance(f, c, r, &q);
    VrPoint m{(q.x + f.x + 1) / 2, (q.y + f.y + 1) / 2};
    const VrPoint back{m.x - dx, m.y - dy};
    auto pull = [&](bool alongX, std::int32_t limit) {
        const VrPoint l1 = alongX ? VrPoint{limit, 0} : VrPoint{0, limit};
        const VrPoint l2 = alongX ? VrPoint{limit, 1} : VrPoint{1, limit};
        VrPoint cut;
        if (vrIntersectLinesThroughPoints(m, back, l1, l2, &cut)) m = cut;
    };
    if (m.x < 0)
        pull(true, 0);
    else if (m.x > kVrCoordinateMax)
        pull(true, kVrCoordinateMax);
    if (m.y < 0)
        pull(false, 0);
    else if (m.y > kVrCoordinateMax)
        pull(false, kVrCoordinateMax);
    *x = m;
    return 1;
}

std::int32_t vrCirclesMeetPoint(VrPoint c1, double r1, VrPoint c2, double r2, VrPoint* x,
                                std::int16_t* ux, std::int16_t* uy) {
    VrPoint p, q;
    const std::int32_t code = vrIntersectCircles(c1, r1, c2, r2, &p, &q);
    if (code >= 3) {
        if (!vrIntersectLinesThroughPoints(p, q, c1, c2, x)) *x = p;
    } else if (code >= 1) {
        *x = p;
    } else {
        const double gap = r1 + r2;
        if (vrDistSq(c1, c2) <= gap * gap) return 0;
        VrPoint q1, q2;
        vrPointAtDistance(c1, c2, r2, &q1);
        vrPointAtDistance(c2, c1, r1, &q2);
        *x = VrPoint{(q1.x + q2.x + 1) / 2, (q1.y + q2.y + 1) / 2};
    }
    // The centres' difference with its components exchanged, as the junction stages expect.
    vrUnitDirection(c2.y - c1.y, c2.x - c1.x, ux, uy);
    return 1;
}

}  // namespace zun::cr2vlib
