// Pixel and drawing coordinates; see pixel_coordinates.h.
#include "shell/pixel_coordinates.h"

#include <cmath>
#include <utility>

#include "platform/cad/database_resbuf.h"
#include "shell/feature_hooks.h"

namespace {

constexpr double kTwoPi = 6.283185307179586;
enum CoordinateSystem : int16_t { kWorld = 0, kUcs = 1 };

PixelTransformRecord& PixelTransform() {
    static PixelTransformRecord record;
    return record;
}

// Translates a point between the world and the UCS (not as a displacement).
void Translate(double point[2], CoordinateSystem from, CoordinateSystem to) {
    resbuf source{}, target{};
    source.restype = RTSHORT;
    source.resval.rint = from;
    target.restype = RTSHORT;
    target.resval.rint = to;
    const ads_point in = {point[0], point[1], 0.0};
    ads_point out = {point[0], point[1], 0.0};
    if (acedTrans(in, &source, &target, 0, out) != RTNORM) return;
    point[0] = out[0];
    point[1] = out[1];
}

void PointToUcs(double& x, double& y) {
    double p[2] = {x, y};
    Hooks().pixelToModel(p);
    Translate(p, kWorld, kUcs);
    x = p[0];
    y = p[1];
}

void PointToPixel(double& x, double& y) {
    double p[2] = {x, y};
    Translate(p, kUcs, kWorld);
    Hooks().modelToPixel(p);
    x = p[0];
    y = p[1];
}

}  // namespace

void PixelToUcs(gPoint* point) {
    PointToUcs(point->x, point->y);
}

void UcsToPixel(gPoint* point) {
    PointToPixel(point->x, point->y);
}

gPoint* PointPixelToUcs(gPoint* point) {
    PixelToUcs(point);
    return point;
}

gPoint* PointUcsToPixel(gPoint* point) {
    UcsToPixel(point);
    return point;
}

gPoint* PixelToWcs(gPoint* point) {
    double p[2] = {point->x, point->y};
    Hooks().pixelToModel(p);
    *point = {p[0], p[1]};
    return point;
}

gPoint* WcsToPixel(gPoint* point) {
    double p[2] = {point->x, point->y};
    Hooks().modelToPixel(p);
    *point = {p[0], p[1]};
    return point;
}

void LinePixelToUcs(gLine* line) {
    PointToUcs(line->x1, line->y1);
    PointToUcs(line->x2, line->y2);
}

void LineUcsToPixel(gLine* line) {
    PointToPixel(line->x1, line->y1);
    PointToPixel(line->x2, line->y2);
}

void CirclePixelToUcs(gCircle* circle) {
    PointToUcs(circle->xcenter, circle->ycenter);
    circle->radius = PixelToModelDistance(circle->radius);
}

void CircleUcsToPixel(gCircle* circle) {
    PointToPixel(circle->xcenter, circle->ycenter);
    circle->radius = ModelToPixelDistance(circle->radius);
}

void ArcPixelToUcs(gArc* arc) {
    PointToUcs(arc->xcenter, arc->ycenter);
    arc->radius = PixelToModelDistance(arc->radius);
    const double angle = Hooks().imageAngle();
    arc->stangle += angle;
    arc->endangle += angle;
}

void ArcUcsToPixel(gArc* arc) {
    PointToPixel(arc->xcenter, arc->ycenter);
    arc->radius = ModelToPixelDistance(arc->radius);
    const double angle = Hooks().imageAngle();
    arc->stangle -= angle;
    arc->endangle -= angle;
}

void WindowPixelToUcs(gExtents* window) {
    PointToUcs(window->xmin, window->ymin);
    PointToUcs(window->xmax, window->ymax);
    std::swap(window->ymin, window->ymax);
}

void WindowUcsToPixel(gExtents* window) {
    PointToPixel(window->xmin, window->ymin);
    PointToPixel(window->xmax, window->ymax);
    std::swap(window->ymin, window->ymax);
}

void PolygonPixelToUcs(gPolygon* polygon) {
    for (int32_t i = 0; i < polygon->vertcnt; ++i) PixelToUcs(&polygon->vertlst[i]);
}

void PolygonUcsToPixel(gPolygon* polygon) {
    for (int32_t i = 0; i < polygon->vertcnt; ++i) UcsToPixel(&polygon->vertlst[i]);
}

double PixelToModelDistance(double pixels) {
    return pixels / Hooks().pixelsPerDrawingUnit();
}

double PixelToModelFactor(double value) {
    return PixelToModelDistance(value);
}

double ModelToPixelDistance(double units) {
    return units * Hooks().pixelsPerDrawingUnit();
}

double ModelToPixelFactor(double value) {
    return ModelToPixelDistance(value);
}

void SetPixelTransform(double scale, const gPoint& origin) {
    PixelTransform().scale = scale;
    PixelTransform().origin = origin;
}

PixelTransformRecord GetPixelTransform() {
    return PixelTransform();
}

int32_t GetArcPoints(const gArc& arc, gPoint* start, gPoint* middle, gPoint* end) {
    const double s = arc.stangle;
    const double e = arc.endangle;
    const double r = arc.radius;
    *end = {arc.xcenter + r * std::cos(e), arc.ycenter + r * std::sin(e)};
    double m = s < e ? s + (e - s) / 2.0 : s + (e - s + kTwoPi) / 2.0;
    if (m >= kTwoPi) m -= kTwoPi;
    *middle = {arc.xcenter + r * std::cos(m), arc.ycenter + r * std::sin(m)};
    *start = {arc.xcenter + r * std::cos(s), arc.ycenter + r * std::sin(s)};
    return 1;
}
