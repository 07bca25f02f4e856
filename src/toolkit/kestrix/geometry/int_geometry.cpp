// Geometry on whole pixels (see int_geometry.h).
#include "toolkit/kestrix/geometry/int_geometry.h"

#include <algorithm>
#include <cmath>
#include <cstdlib>

namespace zun::kestrix {

namespace {

int32_t RoundHalfAway(double v) {
    return static_cast<int32_t>(v < 0 ? v - 0.5 : v + 0.5);
}

// The screen angle of a pixel seen from the centre: y grows downwards, so it is negated.
double ScreenAngle(IntPoint centre, IntPoint p) {
    return geoNormalizeAngle(
        std::atan2(static_cast<double>(centre.y) - p.y, static_cast<double>(p.x) - centre.x));
}

}  // namespace

// Newton's iteration from (a + 1) / 2 decreases monotonically to floor(sqrt(a)); the rounding test
// a >= (b + 1/2)^2 is done as 100 a >= (10 b + 5)^2 in 64 bits to stay exact.
int32_t isqrt_round(int32_t value) {
    const int64_t a = std::llabs(static_cast<int64_t>(value));
    if (a <= 1) return static_cast<int32_t>(a);
    int64_t b = (a + 1) / 2;
    for (;;) {
        const int64_t c = (b + a / b) / 2;
        if (c >= b) break;
        b = c;
    }
    const int64_t half = 10 * b + 5;
    return static_cast<int32_t>(100 * a >= half * half ? b + 1 : b);
}

int CircleThrough3PointsInt(int32_t x1, int32_t y1, int32_t x2, int32_t y2, int32_t x3, int32_t y3,
                            int32_t* cx, int32_t* cy, int32_t* radius) {
    // Twice the signed area, exactly: zero for collinear or coinciding points.
    const int64_t area2 = static_cast<int64_t>(x1) * (y2 - y3) +
                          static_cast<int64_t>(x2) * (y3 - y1) +
                          static_cast<int64_t>(x3) * (y1 - y2);
    if (area2 == 0) return 0;
    geoCircle circle;
    if (!geoCircleThrough3Points({double(x1), double(y1)}, {double(x2), double(y2)},
                                 {double(x3), double(y3)}, &circle)) {
        return 0;
    }
    *cx = RoundHalfAway(circle.centre.x);
    *cy = RoundHalfAway(circle.centre.y);
    *radius = RoundHalfAway(circle.radius);
    return 1;
}

int ArcToIntegerGeometry(const geoArc& arc, int32_t* startX, int32_t* startY, int32_t* middleX,
                         int32_t* middleY, int32_t* endX, int32_t* endY) {
    const double middleAngle =
        geoNormalizeAngle(arc.startAngle + geoArcSweep(arc.startAngle, arc.endAngle) * 0.5);
    auto pixelAt = [&](double a, int32_t* x, int32_t* y) {
        *x = static_cast<int32_t>(arc.centre.x + std::cos(a) * arc.radius);
        *y = static_cast<int32_t>(arc.centre.y - std::sin(a) * arc.radius);
    };
    pixelAt(arc.startAngle, startX, startY);
    pixelAt(middleAngle, middleX, middleY);
    pixelAt(arc.endAngle, endX, endY);
    return 1;
}

IntBox ArcBoundingBoxInt(IntPoint start, IntPoint end, IntPoint centre, int32_t radius) {
    if (start.x == end.x && start.y == end.y) {
        return {centre.x - radius, centre.y - radius, centre.x + radius, centre.y + radius};
    }
    IntBox box = {std::min(start.x, end.x), std::min(start.y, end.y), std::max(start.x, end.x),
                  std::max(start.y, end.y)};
    const geoArc sweep = {{0, 0}, 0, ScreenAngle(centre, start), ScreenAngle(centre, end)};
    if (geoAngleOnArc(sweep, 0.0)) box.x1 = std::max(box.x1, centre.x + radius);
    if (geoAngleOnArc(sweep, kGeoPi / 2)) box.y0 = std::min(box.y0, centre.y - radius);
    if (geoAngleOnArc(sweep, kGeoPi)) box.x0 = std::min(box.x0, centre.x - radius);
    if (geoAngleOnArc(sweep, 3 * kGeoPi / 2)) box.y1 = std::max(box.y1, centre.y + radius);
    return box;
}

}  // namespace zun::kestrix
