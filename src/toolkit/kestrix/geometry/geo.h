// The 2D geometry module: points, segments, circles, arcs and ellipses in doubles, shared by the
// toolkit and the host side (arc fitting, snaps, the rasteriser's clippers and facetting).
//
// Conventions. Coordinates are plain doubles in whatever frame the caller uses; angles are radians
// measured from the +x axis towards +y (atan2(dy, dx)) and normalised into [0, 2 pi). An arc runs
// from its start angle to its end angle in the direction of growing angle; a sweep that comes out
// negative has 2 pi added. One tolerance, kGeoTolerance, decides every "equal" and "on".
#pragma once

#include <cstdint>
#include <numbers>

namespace zun::kestrix {

inline constexpr double kGeoTolerance = 1e-8;
inline constexpr double kGeoPi = std::numbers::pi;
inline constexpr double kGeoTwoPi = 6.283185307179586;
// The slope given to a vertical line when two lines are compared.
inline constexpr double kGeoVerticalSlope = 1.7976931348623157e308;

struct geoPoint {
    double x;
    double y;
};

// Two points in a row: x1, y1, x2, y2.
struct geoSegment {
    geoPoint p1;
    geoPoint p2;
};

struct geoCircle {
    geoPoint centre;
    double radius;
};

struct geoArc {
    geoPoint centre;
    double radius;
    double startAngle;
    double endAngle;
};

// An ellipse, or an elliptical arc between two parameters (radians along the parametric form
// centre + major cos(t) u + minor sin(t) v, u at `rotation` from +x and v a quarter turn on).
struct geoEllipse {
    geoPoint centre;
    double majorRadius;
    double minorRadius;
    double rotation;
    double startParameter;
    double endParameter;
};

struct geoExtents {
    double xmin;
    double ymin;
    double xmax;
    double ymax;
};

// The points array is the caller's; the facetting functions fill `count` points into it.
struct geoPolyline {
    geoExtents extents;
    int32_t count;
    geoPoint* points;
};

// ---- angles and points

// Brings an angle into [0, 2 pi). A magnitude of 2 pi or more is reduced with fmod; an angle below
// -1e-8 gives 2 pi minus its reduced magnitude; a whole negative turn gives 0.
double geoNormalizeAngle(double angle);
// The angle of `point` seen from `centre`, normalised; 0 when the two coincide within tolerance.
double geoAngleAboutCenter(const geoPoint& centre, const geoPoint& point);
void geoMidpoint(const geoPoint& a, const geoPoint& b, geoPoint* out);
// (radius cos angle, radius sin angle).
void geoPolarOffset(double radius, double angle, geoPoint* out);
// The counter-clockwise sweep from start to end, in (0, 2 pi]; equal angles give 0 and a start of
// 0 with an end of 2 pi a whole turn; angles whose difference is not finite give 0.
double geoArcSweep(double startAngle, double endAngle);
// 1 when `angle` lies on the arc's sweep (within tolerance), else 0.
int geoAngleOnArc(const geoArc& arc, double angle);

// ---- lines

// Intersects the infinite lines through two segments: 0 when their slopes differ by less than the
// tolerance, else 1 and the point.
int geoIntersectLines(const geoSegment& a, const geoSegment& b, geoPoint* out);
// 1 when the point's distances to the two ends add up to the segment's length within tolerance.
int geoPointOnSegment(const geoSegment& segment, const geoPoint& point);
// 1 on the line's infinite extension, 2 above it (greater y at its x), 3 below. The line must not
// be vertical.
int geoLineSide(const geoSegment& line, const geoPoint& point);
// The foot of the perpendicular from the point onto the infinite line; returns the squared
// distance from the point to the foot.
double geoPerpendicularFoot(const geoSegment& line, const geoPoint& point, geoPoint* foot);
// The point of the segment closest to the point; returns the squared distance.
double geoClosestPointOnSegment(const geoSegment& segment, const geoPoint& point,
                                geoPoint* closest);

// ---- circles and arcs

// 1 and the circle through three points; 0 when they are collinear or two coincide.
int geoCircleThrough3Points(const geoPoint& a, const geoPoint& b, const geoPoint& c,
                            geoCircle* out);
// 1 and the arc that starts at the first point, passes the second and ends at the third; for
// points in clockwise order the ends are exchanged so that the arc's sweep still passes the
// second. 0 when the points are collinear or coincide.
int geoArcThrough3Points(const geoPoint& first, const geoPoint& second, const geoPoint& third,
                         geoArc* out);
// The point halfway along the arc.
void geoArcMidpoint(const geoArc& arc, geoPoint* out);
// 1 on the circle (squared distances within tolerance), 2 inside, 3 outside.
int geoCircleClassifyPoint(const geoCircle& circle, const geoPoint& point);
// The number of intersections (0, 1 or 2) of the infinite line with the circle.
int geoIntersectLineCircle(const geoSegment& line, const geoCircle& circle, geoPoint* first,
                           geoPoint* second);
// The number of those intersections that lie on the arc; they come first in the outputs.
int geoIntersectLineArc(const geoSegment& line, const geoArc& arc, geoPoint* first,
                        geoPoint* second);
// The nearest point of the circle to the point; returns the squared distance. For the centre
// itself, the circle's point at angle 0.
double geoCircleNearestPoint(const geoCircle& circle, const geoPoint& point, geoPoint* nearest);
// The nearest point of the arc: the circle point towards the point or away from it when on the
// arc, or the nearer end; returns the squared distance.
double geoArcNearestPoint(const geoArc& arc, const geoPoint& point, geoPoint* nearest);

// ---- facetting into polylines (the points array holds n + 1 points)

int geoArcToPolyline(const geoArc& arc, int32_t chords, geoPolyline* out);
int geoCircleToPolyline(const geoCircle& circle, int32_t chords, geoPolyline* out);
// The whole ellipse, from parameter 0.
int geoEllipseToPolyline(const geoEllipse& ellipse, int32_t chords, geoPolyline* out);
// From the start parameter to the end parameter at evenly spaced parameters.
int geoEllipseArcToPolyline(const geoEllipse& ellipse, int32_t chords, geoPolyline* out);
// The elliptical arc's points at its start and end parameters.
int geoEllipseArcEndPoints(const geoEllipse& ellipse, geoPoint* start, geoPoint* end);
// The point of the ellipse at parameter t.
geoPoint geoEllipsePoint(const geoEllipse& ellipse, double t);

// ---- entity lists (the clippers' output)

enum class geoEntityKind : int32_t { kPoint = 0, kSegment = 1, kCircle = 2, kArc = 3 };

struct geoEntity {
    geoEntityKind kind;
    union {
        geoPoint point;
        geoSegment segment;
        geoCircle circle;
        geoArc arc;
    };
    geoEntity* next;
};

struct geoEntityList {
    int32_t count;
    geoEntity* first;
    geoEntity* last;
};

// A new node of the given kind, all zero, or null when memory is short.
geoEntity* geoNewEntity(geoEntityKind kind);
// A new arc node appended to the list; null (the list unchanged) when memory is short.
geoEntity* geoAppendArc(geoEntityList* list, const geoArc& arc);
// Frees the nodes from the first and empties the head.
void geoFreeEntityList(geoEntityList* list);

}  // namespace zun::kestrix
