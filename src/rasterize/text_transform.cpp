// The block transform chain applied to points, angles, scales, arcs and circles.
//
// A link maps a point p of its block to (R(r) D(sx, sy) (p - base)) + insertion, with D the
// scale (a negative factor mirrors) and R the rotation. Points go through the links one by one,
// head (innermost) first. Arcs and circles need the whole chain at once: the chain's linear part
// L (the product of every link's R D) maps the unit circle onto an ellipse. When L is a
// similarity (equal absolute scales in every link) the circle stays a circle of radius k r and
// its angles are turned by L (and reversed in direction by an odd number of mirrors); otherwise
// the ellipse's axes are those of L L^T, and the arc's angles become parameters of that ellipse,
// measured from its first axis.
#include "rasterize/text_transform.h"

#include <algorithm>
#include <cmath>
#include <utility>

#include "toolkit/kestrix/geometry/geo.h"

using zun::kestrix::geoNormalizeAngle;

namespace {

constexpr double kZeroTolerance = 1e-8;

bool IsZero(double value) {
    return std::fabs(value) < kZeroTolerance;
}

// A 2x2 matrix acting on column vectors: (a x + b y, c x + d y).
struct Linear {
    double a = 1.0, b = 0.0, c = 0.0, d = 1.0;
};

Linear Multiply(const Linear& m, const Linear& n) {
    return {m.a * n.a + m.b * n.c, m.a * n.b + m.b * n.d, m.c * n.a + m.d * n.c,
            m.c * n.b + m.d * n.d};
}

// The chain's linear part: the outermost link applied last.
Linear ChainLinear(const TextTransform* chain) {
    Linear total;
    for (const TextTransform* link = chain; link; link = link->next) {
        const double cs = std::cos(link->rotation), sn = std::sin(link->rotation);
        const Linear own{cs * link->xScale, -sn * link->yScale, sn * link->xScale,
                         cs * link->yScale};
        total = Multiply(own, total);
    }
    return total;
}

gPoint Apply(const Linear& m, double x, double y) {
    return {m.a * x + m.b * y, m.c * x + m.d * y};
}

// The circle of `radius` under the chain: a circle (angles turned, direction kept or reversed)
// or an ellipse (axes, rotation, angles as parameters). 0 when a radius is out of range.
int32_t TransformRoundShape(RasterArc* shape, const TextTransform* chain, bool hasAngles) {
    const Linear m = ChainLinear(chain);
    const double det = m.a * m.d - m.b * m.c;
    // The ellipse's frame: the images of the block's axes when they stay perpendicular (every
    // link's rotation turns the same frame), else the eigenvectors of L L^T = [[p, q], [q, s]].
    double axis = std::atan2(m.c, m.a);
    double alongAxis = std::hypot(m.a, m.c), across = std::hypot(m.b, m.d);
    if (!IsZero(m.a * m.b + m.c * m.d)) {
        const double p = m.a * m.a + m.b * m.b, q = m.a * m.c + m.b * m.d,
                     s = m.c * m.c + m.d * m.d;
        const double mean = (p + s) / 2, spread = std::hypot((p - s) / 2, q);
        axis = 0.5 * std::atan2(2 * q, p - s);
        alongAxis = std::sqrt(mean + spread);
        across = std::sqrt(std::max(0.0, mean - spread));
    }
    const double r1 = alongAxis * shape->radius;
    if (r1 > kTransformCoordinateLimit) return kTransformOutOfRange;
    if (IsZero(alongAxis - across)) {
        if (hasAngles) {
            // The image of the x axis gives the turn; a mirror reverses the direction.
            const double turn = std::atan2(m.c, m.a);
            double start = shape->stangle, end = shape->endangle;
            if (det < 0) std::swap(start, end), start = -start, end = -end;
            shape->stangle = geoNormalizeAngle(start + turn);
            shape->endangle = geoNormalizeAngle(end + turn);
        }
        shape->radius = r1;
        return kTransformCircular;
    }
    const double r2 = across * shape->radius;
    if (r2 > kTransformCoordinateLimit) return kTransformOutOfRange;
    if (hasAngles) {
        // Each end point of the arc, seen in the ellipse's own frame, gives its parameter.
        const auto parameter = [&](double angle) {
            const gPoint v = Apply(m, std::cos(angle), std::sin(angle));
            const double u = v.x * std::cos(axis) + v.y * std::sin(axis);
            const double w = -v.x * std::sin(axis) + v.y * std::cos(axis);
            return geoNormalizeAngle(std::atan2(w / across, u / alongAxis));
        };
        double start = parameter(shape->stangle), end = parameter(shape->endangle);
        if (det < 0) std::swap(start, end);
        shape->stangle = start;
        shape->endangle = end;
    }
    shape->radius = r1;
    shape->radius2 = r2;
    shape->rotation = geoNormalizeAngle(axis);
    return kTransformElliptic;
}

// The centre through the chain, then the radii and angles; the whole record is carried even
// when the centre falls out of range.
int32_t TransformRoundRecord(RasterArc* shape, const TextTransform* chain, bool hasAngles) {
    if (!chain) return kTransformCircular;
    gPoint centre{shape->xcenter, shape->ycenter};
    const int32_t inRange = ApplyTextTransformToPoint(&centre, chain);
    shape->xcenter = centre.x;
    shape->ycenter = centre.y;
    const int32_t result = TransformRoundShape(shape, chain, hasAngles);
    return inRange ? result : kTransformOutOfRange;
}

}  // namespace

void TextTransformScale(const TextTransform* chain, double* xFactor, double* yFactor) {
    double x = 1.0, y = 1.0;
    for (const TextTransform* link = chain; link; link = link->next) {
        x *= link->xScale;
        y *= link->yScale;
    }
    *xFactor = x;
    *yFactor = y;
}

double TextTransformAngle(double* angle, const TextTransform* chain) {
    for (const TextTransform* link = chain; link; link = link->next) {
        if (link->xScale < 0)
            *angle -= link->rotation;
        else
            *angle += link->rotation;
    }
    return geoNormalizeAngle(*angle);
}

int32_t ApplyTextTransformToPoint(gPoint* point, const TextTransform* chain) {
    if (!chain) return 1;
    double x = point->x, y = point->y;
    for (const TextTransform* link = chain; link; link = link->next) {
        const double a = (x - link->baseX) * link->xScale;
        const double b = (y - link->baseY) * link->yScale;
        if (IsZero(link->rotation)) {
            x = a;
            y = b;
        } else {
            const double cs = std::cos(link->rotation), sn = std::sin(link->rotation);
            x = a * cs - b * sn;
            y = a * sn + b * cs;
        }
        x += link->insertionX;
        y += link->insertionY;
    }
    point->x = x;
    point->y = y;
    return (x > kTransformCoordinateLimit || y > kTransformCoordinateLimit) ? 0 : 1;
}

int32_t ApplyTextTransformToArc(RasterArc* arc, const TextTransform* chain) {
    return TransformRoundRecord(arc, chain, true);
}

int32_t ApplyTextTransformToCircle(RasterArc* circle, const TextTransform* chain) {
    return TransformRoundRecord(circle, chain, false);
}
