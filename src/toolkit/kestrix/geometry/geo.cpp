// The 2D geometry module: angles, lines, circles and arcs in doubles (see geo.h for the
// conventions). Facetting and entity lists are in geo_polyline.cpp.
#include "toolkit/kestrix/geometry/geo.h"

#include <cmath>

namespace zun::kestrix {

namespace {

double SquaredDistance(const geoPoint& a, const geoPoint& b) {
    const double dx = a.x - b.x;
    const double dy = a.y - b.y;
    return dx * dx + dy * dy;
}

double Slope(const geoSegment& s) {
    const double dx = s.p2.x - s.p1.x;
    if (std::fabs(dx) < kGeoTolerance) return kGeoVerticalSlope;
    return (s.p2.y - s.p1.y) / dx;
}

geoPoint PointAtAngle(const geoPoint& centre, double radius, double angle) {
    return {centre.x + radius * std::cos(angle), centre.y + radius * std::sin(angle)};
}

}  // namespace

double geoNormalizeAngle(double angle) {
    double r = std::fabs(angle);
    if (!(r < kGeoTwoPi - kGeoTolerance)) r = std::fmod(r, kGeoTwoPi);
    const double result = angle > -kGeoTolerance ? r : kGeoTwoPi - r;
    // A whole negative turn reduces to 0 and would otherwise come back as 2 pi.
    return result >= kGeoTwoPi ? 0.0 : result;
}

double geoAngleAboutCenter(const geoPoint& centre, const geoPoint& point) {
    const double dx = point.x - centre.x;
    const double dy = point.y - centre.y;
    if (std::fabs(dx) < kGeoTolerance && std::fabs(dy) < kGeoTolerance) return 0.0;
    return geoNormalizeAngle(std::atan2(dy, dx));
}

void geoMidpoint(const geoPoint& a, const geoPoint& b, geoPoint* out) {
    *out = {(a.x + b.x) * 0.5, (a.y + b.y) * 0.5};
}

void geoPolarOffset(double radius, double angle, geoPoint* out) {
    *out = {radius * std::cos(angle), radius * std::sin(angle)};
}

double geoArcSweep(double startAngle, double endAngle) {
    // fmod, not a loop of turns: an angle of 1e300 is a number too, and adding 2 pi to it changes
    // nothing.
    double sweep = endAngle - startAngle;
    if (!std::isfinite(sweep)) return 0.0;
    if (sweep < 0) {
        sweep = std::fmod(sweep, kGeoTwoPi);
        if (sweep < 0) sweep += kGeoTwoPi;
    }
    if (sweep > kGeoTwoPi) sweep = std::fmod(sweep, kGeoTwoPi);
    return sweep;
}

int geoAngleOnArc(const geoArc& arc, double angle) {
    const double sweep = geoArcSweep(arc.startAngle, arc.endAngle);
    const double along = geoNormalizeAngle(angle - arc.startAngle);
    if (along <= sweep + kGeoTolerance) return 1;
    // Just short of a whole turn past the start is the start itself.
    return along >= kGeoTwoPi - kGeoTolerance ? 1 : 0;
}

int geoIntersectLines(const geoSegment& a, const geoSegment& b, geoPoint* out) {
    const double ma = Slope(a);
    const double mb = Slope(b);
    if (std::fabs(ma - mb) < kGeoTolerance) return 0;
    if (ma == kGeoVerticalSlope) {
        const double x = a.p1.x;
        *out = {x, b.p1.y + mb * (x - b.p1.x)};
    } else if (mb == kGeoVerticalSlope) {
        const double x = b.p1.x;
        *out = {x, a.p1.y + ma * (x - a.p1.x)};
    } else {
        const double ca = a.p1.y - ma * a.p1.x;
        const double cb = b.p1.y - mb * b.p1.x;
        const double x = (cb - ca) / (ma - mb);
        *out = {x, ma * x + ca};
    }
    return 1;
}

int geoPointOnSegment(const geoSegment& segment, const geoPoint& point) {
    const double length = std::sqrt(SquaredDistance(segment.p1, segment.p2));
    const double viaPoint = std::sqrt(SquaredDistance(segment.p1, point)) +
                            std::sqrt(SquaredDistance(point, segment.p2));
    return std::fabs(viaPoint - length) < kGeoTolerance ? 1 : 0;
}

int geoLineSide(const geoSegment& line, const geoPoint& point) {
    const double m = (line.p2.y - line.p1.y) / (line.p2.x - line.p1.x);
    const double yOnLine = line.p1.y + m * (point.x - line.p1.x);
    if (std::fabs(point.y - yOnLine) < kGeoTolerance) return 1;
    return point.y > yOnLine ? 2 : 3;
}

double geoPerpendicularFoot(const geoSegment& line, const geoPoint& point, geoPoint* foot) {
    const double dx = line.p2.x - line.p1.x;
    const double dy = line.p2.y - line.p1.y;
    if (std::fabs(dx) < kGeoTolerance) {
        *foot = {line.p1.x, point.y};
    } else if (std::fabs(dy) < kGeoTolerance) {
        *foot = {point.x, line.p1.y};
    } else {
        const double t =
            ((point.x - line.p1.x) * dx + (point.y - line.p1.y) * dy) / (dx * dx + dy * dy);
        *foot = {line.p1.x + t * dx, line.p1.y + t * dy};
    }
    return SquaredDistance(point, *foot);
}

double geoClosestPointOnSegment(const geoSegment& segment, const geoPoint& point,
                                geoPoint* closest) {
    const double dx = segment.p2.x - segment.p1.x;
    const double dy = segment.p2.y - segment.p1.y;
    const double lengthSquared = dx * dx + dy * dy;
    double t = 0.0;
    if (lengthSquared > 0.0) {
        t = ((point.x - segment.p1.x) * dx + (point.y - segment.p1.y) * dy) / lengthSquared;
        if (t < 0.0) t = 0.0;
        if (t > 1.0) t = 1.0;
    }
    *closest = {segment.p1.x + t * dx, segment.p1.y + t * dy};
    return SquaredDistance(point, *closest);
}

// The centre is where the perpendicular bisectors of ab and bc meet; the determinant below is twice
// the signed area of the triangle, so it vanishes exactly for collinear or coinciding points.
int geoCircleThrough3Points(const geoPoint& a, const geoPoint& b, const geoPoint& c,
                            geoCircle* out) {
    const double d = 2.0 * (a.x * (b.y - c.y) + b.x * (c.y - a.y) + c.x * (a.y - b.y));
    if (std::fabs(d) < kGeoTolerance) return 0;
    const double a2 = a.x * a.x + a.y * a.y;
    const double b2 = b.x * b.x + b.y * b.y;
    const double c2 = c.x * c.x + c.y * c.y;
    const geoPoint centre = {(a2 * (b.y - c.y) + b2 * (c.y - a.y) + c2 * (a.y - b.y)) / d,
                             (a2 * (c.x - b.x) + b2 * (a.x - c.x) + c2 * (b.x - a.x)) / d};
    *out = {centre, std::sqrt(SquaredDistance(centre, a))};
    return 1;
}

int geoArcThrough3Points(const geoPoint& first, const geoPoint& second, const geoPoint& third,
                         geoArc* out) {
    geoCircle circle;
    if (!geoCircleThrough3Points(first, second, third, &circle)) return 0;
    double start = geoAngleAboutCenter(circle.centre, first);
    double end = geoAngleAboutCenter(circle.centre, third);
    const double turn =
        (second.x - first.x) * (third.y - first.y) - (second.y - first.y) * (third.x - first.x);
    if (turn < 0) {
        const double swap = start;
        start = end;
        end = swap;
    }
    *out = {circle.centre, circle.radius, start, end};
    return 1;
}

void geoArcMidpoint(const geoArc& arc, geoPoint* out) {
    const double middle = arc.startAngle + geoArcSweep(arc.startAngle, arc.endAngle) * 0.5;
    *out = PointAtAngle(arc.centre, arc.radius, middle);
}

int geoCircleClassifyPoint(const geoCircle& circle, const geoPoint& point) {
    const double d2 = SquaredDistance(circle.centre, point);
    const double r2 = circle.radius * circle.radius;
    if (std::fabs(d2 - r2) < kGeoTolerance) return 1;
    return d2 < r2 ? 2 : 3;
}

int geoIntersectLineCircle(const geoSegment& line, const geoCircle& circle, geoPoint* first,
                           geoPoint* second) {
    geoPoint foot;
    const double h2 = geoPerpendicularFoot(line, circle.centre, &foot);
    const double r2 = circle.radius * circle.radius;
    const double h = std::sqrt(h2);
    if (h > circle.radius + kGeoTolerance) return 0;
    if (std::fabs(h - circle.radius) <= kGeoTolerance) {
        *first = foot;
        return 1;
    }
    const double dx = line.p2.x - line.p1.x;
    const double dy = line.p2.y - line.p1.y;
    const double length = std::sqrt(dx * dx + dy * dy);
    if (length == 0.0) return 0;
    const double half = std::sqrt(r2 - h2) / length;
    *first = {foot.x - half * dx, foot.y - half * dy};
    *second = {foot.x + half * dx, foot.y + half * dy};
    return 2;
}

int geoIntersectLineArc(const geoSegment& line, const geoArc& arc, geoPoint* first,
                        geoPoint* second) {
    geoPoint hits[2];
    const int count = geoIntersectLineCircle(line, {arc.centre, arc.radius}, &hits[0], &hits[1]);
    int kept = 0;
    geoPoint* outs[2] = {first, second};
    for (int i = 0; i < count; ++i) {
        if (geoAngleOnArc(arc, geoAngleAboutCenter(arc.centre, hits[i]))) *outs[kept++] = hits[i];
    }
    return kept;
}

double geoCircleNearestPoint(const geoCircle& circle, const geoPoint& point, geoPoint* nearest) {
    const double d = std::sqrt(SquaredDistance(circle.centre, point));
    if (d < kGeoTolerance) {
        *nearest = {circle.centre.x + circle.radius, circle.centre.y};
    } else {
        const double k = circle.radius / d;
        *nearest = {circle.centre.x + (point.x - circle.centre.x) * k,
                    circle.centre.y + (point.y - circle.centre.y) * k};
    }
    return SquaredDistance(point, *nearest);
}

double geoArcNearestPoint(const geoArc& arc, const geoPoint& point, geoPoint* nearest) {
    geoPoint candidates[4];
    int count = 0;
    candidates[count++] = PointAtAngle(arc.centre, arc.radius, arc.startAngle);
    candidates[count++] = PointAtAngle(arc.centre, arc.radius, arc.endAngle);
    const double d = std::sqrt(SquaredDistance(arc.centre, point));
    if (d >= kGeoTolerance) {
        const double towards = geoAngleAboutCenter(arc.centre, point);
        const double away = geoNormalizeAngle(towards + kGeoPi);
        if (geoAngleOnArc(arc, towards)) {
            candidates[count++] = PointAtAngle(arc.centre, arc.radius, towards);
        }
        if (geoAngleOnArc(arc, away))
            candidates[count++] = PointAtAngle(arc.centre, arc.radius, away);
    }
    double best = SquaredDistance(point, candidates[0]);
    *nearest = candidates[0];
    for (int i = 1; i < count; ++i) {
        const double d2 = SquaredDistance(point, candidates[i]);
        if (d2 < best) {
            best = d2;
            *nearest = candidates[i];
        }
    }
    return best;
}

}  // namespace zun::kestrix
