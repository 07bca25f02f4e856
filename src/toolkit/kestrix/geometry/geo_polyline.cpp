// Facetting of arcs, circles and ellipses into polylines, and the entity lists in which the
// rasteriser's clippers return their pieces.
#include <cmath>
#include <new>

#include "toolkit/kestrix/geometry/geo.h"

namespace zun::kestrix {

namespace {

void StartExtents(geoExtents* extents, const geoPoint& p) {
    *extents = {p.x, p.y, p.x, p.y};
}

void GrowExtents(geoExtents* extents, const geoPoint& p) {
    if (p.x < extents->xmin) extents->xmin = p.x;
    if (p.y < extents->ymin) extents->ymin = p.y;
    if (p.x > extents->xmax) extents->xmax = p.x;
    if (p.y > extents->ymax) extents->ymax = p.y;
}

// Writes chords + 1 points of `pointAt` for parameters evenly spaced from `start` over `sweep`.
template <typename PointAt>
int FacetInto(geoPolyline* out, int32_t chords, double start, double sweep, PointAt pointAt) {
    if (chords < 1) return 0;
    for (int32_t i = 0; i <= chords; ++i) {
        const double t = start + sweep * static_cast<double>(i) / static_cast<double>(chords);
        out->points[i] = pointAt(t);
        if (i == 0) {
            StartExtents(&out->extents, out->points[0]);
        } else {
            GrowExtents(&out->extents, out->points[i]);
        }
    }
    out->count = chords + 1;
    return 1;
}

double SweepOf(double start, double end) {
    const double sweep = end - start;
    return sweep < 0 ? sweep + kGeoTwoPi : sweep;
}

}  // namespace

int geoArcToPolyline(const geoArc& arc, int32_t chords, geoPolyline* out) {
    return FacetInto(out, chords, arc.startAngle, SweepOf(arc.startAngle, arc.endAngle),
                     [&](double t) {
                         return geoPoint{arc.centre.x + arc.radius * std::cos(t),
                                         arc.centre.y + arc.radius * std::sin(t)};
                     });
}

int geoCircleToPolyline(const geoCircle& circle, int32_t chords, geoPolyline* out) {
    return geoArcToPolyline({circle.centre, circle.radius, 0.0, kGeoTwoPi}, chords, out);
}

geoPoint geoEllipsePoint(const geoEllipse& e, double t) {
    const double c = std::cos(e.rotation);
    const double s = std::sin(e.rotation);
    const double u = e.majorRadius * std::cos(t);
    const double v = e.minorRadius * std::sin(t);
    return {e.centre.x + u * c - v * s, e.centre.y + u * s + v * c};
}

int geoEllipseToPolyline(const geoEllipse& ellipse, int32_t chords, geoPolyline* out) {
    return FacetInto(out, chords, 0.0, kGeoTwoPi,
                     [&](double t) { return geoEllipsePoint(ellipse, t); });
}

int geoEllipseArcToPolyline(const geoEllipse& ellipse, int32_t chords, geoPolyline* out) {
    return FacetInto(out, chords, ellipse.startParameter,
                     SweepOf(ellipse.startParameter, ellipse.endParameter),
                     [&](double t) { return geoEllipsePoint(ellipse, t); });
}

int geoEllipseArcEndPoints(const geoEllipse& ellipse, geoPoint* start, geoPoint* end) {
    *start = geoEllipsePoint(ellipse, ellipse.startParameter);
    *end = geoEllipsePoint(ellipse, ellipse.endParameter);
    return 1;
}

geoEntity* geoNewEntity(geoEntityKind kind) {
    auto* entity = new (std::nothrow) geoEntity{};
    if (entity) entity->kind = kind;
    return entity;
}

geoEntity* geoAppendArc(geoEntityList* list, const geoArc& arc) {
    geoEntity* entity = geoNewEntity(geoEntityKind::kArc);
    if (!entity) return nullptr;
    entity->arc = arc;
    if (list->last) {
        list->last->next = entity;
    } else {
        list->first = entity;
    }
    list->last = entity;
    ++list->count;
    return entity;
}

void geoFreeEntityList(geoEntityList* list) {
    geoEntity* entity = list->first;
    while (entity) {
        geoEntity* next = entity->next;
        delete entity;
        entity = next;
    }
    *list = {0, nullptr, nullptr};
}

}  // namespace zun::kestrix
