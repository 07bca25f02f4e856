// The geometry records that raster edit packets are built from: points, windows, lines, circles,
// arcs, polygons and polylines in pixel coordinates of the current image (x the column, y the
// row, both from 0; doubles). Angles are radians, counter-clockwise as seen with row 0 at the top.
#pragma once

#include <cstdint>

// A point.
struct gPoint {
    double x = 0.0;
    double y = 0.0;
};

// A window. It need not be ordered; callers that need it ordered and clamped normalise it.
struct gExtents {
    double xmin = 0.0;
    double ymin = 0.0;
    double xmax = 0.0;
    double ymax = 0.0;
};

// A line from (x1, y1) to (x2, y2).
struct gLine {
    double x1 = 0.0;
    double y1 = 0.0;
    double x2 = 0.0;
    double y2 = 0.0;
};

// A circle.
struct gCircle {
    double xcenter = 0.0;
    double ycenter = 0.0;
    double radius = 0.0;
};

// A circular arc from the start angle counter-clockwise to the end angle.
struct gArc {
    double xcenter = 0.0;
    double ycenter = 0.0;
    double radius = 0.0;
    double stangle = 0.0;
    double endangle = 0.0;
};

// Values of the closed flag of a polygon or polyline.
inline constexpr int16_t kGeometryOpen = 0;
inline constexpr int16_t kGeometryClosed = 1;

// A polygon: a vertex count, the closed flag (1 closed) and a vertex list that the caller owns.
// Drawing calls may rewrite the caller's vertices in place. A closed polygon handed to a pick
// repeats its first vertex last.
struct gPolygon {
    int32_t vertcnt = 0;
    int16_t closed = kGeometryOpen;
    gPoint* vertlst = nullptr;
};

// A polyline, laid out as a polygon.
struct gPolyline {
    int32_t vertcnt = 0;
    int16_t closed = kGeometryOpen;
    gPoint* vertlst = nullptr;
};
