// Geometry on whole pixels: the rounded integer square root, the circle through three pixels, the
// pixels of an arc and the bounding box of an arc. Pixel coordinates have x to the right and y
// downwards; the angles of an arc are measured as seen on the screen, from +x towards the top.
#pragma once

#include <cstdint>

#include "toolkit/kestrix/geometry/geo.h"

namespace zun::kestrix {

struct IntPoint {
    int32_t x;
    int32_t y;
};

// Inclusive pixel box.
struct IntBox {
    int32_t x0;
    int32_t y0;
    int32_t x1;
    int32_t y1;
};

// The square root of |a|, rounded to the nearest integer, halves up.
int32_t isqrt_round(int32_t a);

// 1 and the circle through three pixels (centre and radius rounded to the nearest pixel); 0 when
// the points are collinear or two coincide.
int CircleThrough3PointsInt(int32_t x1, int32_t y1, int32_t x2, int32_t y2, int32_t x3, int32_t y3,
                            int32_t* cx, int32_t* cy, int32_t* radius);

// The pixels (truncated) of the arc's start point, of the point halfway along its sweep and of its
// end point: (cx + cos(a) r, cy - sin(a) r) for each angle a. Returns 1.
int ArcToIntegerGeometry(const geoArc& arc, int32_t* startX, int32_t* startY, int32_t* middleX,
                         int32_t* middleY, int32_t* endX, int32_t* endY);

// The box of the arc that runs from `start` to `end` down the left side of the circle and up its
// right side: the box of the two ends, widened to the circle's leftmost, rightmost, top and bottom
// points wherever the arc passes them. Equal ends give the whole circle's box.
IntBox ArcBoundingBoxInt(IntPoint start, IntPoint end, IntPoint centre, int32_t radius);

}  // namespace zun::kestrix
