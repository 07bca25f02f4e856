// The transform chain of nested block references, and what it does to the points, angles,
// scales, arcs and circles of the geometry drawn inside them.
//
// The entity walker puts one `TextTransform` on its stack for every block reference (and every
// cell of a multiple insert) it enters; the head of the chain is the innermost block and each link
// points to the link of the enclosing block. A point inside the block is carried outward link by
// link: the block's base point is subtracted, the point is scaled by the insert's x and y factors
// (a negative x factor mirrors), turned by the insert's rotation and moved to its insertion point.
// All values are drawing units and radians, counter-clockwise. An empty chain (null) changes
// nothing. Coordinates above 65535 drawing units are reported as out of range, with the record
// still carried through the whole chain.
#pragma once

#include <cstdint>

#include "rasterize/raster_primitives.h"

struct TextTransform {
    double xScale = 1.0;  // negative for a mirrored insert
    double yScale = 1.0;
    double rotation = 0.0;  // radians
    double insertionX = 0.0;
    double insertionY = 0.0;
    double baseX = 0.0;  // base point of the block definition
    double baseY = 0.0;
    const TextTransform* next = nullptr;  // the enclosing block's link
};

// Results of the point, arc and circle transforms.
inline constexpr int32_t kTransformOutOfRange = 0;
inline constexpr int32_t kTransformCircular = 1;  // a point, or a circle or arc still circular
inline constexpr int32_t kTransformElliptic = 2;  // the record now describes an ellipse
inline constexpr double kTransformCoordinateLimit = 65535.0;

// The products of the links' x scales and y scales; 1 and 1 for an empty chain.
void TextTransformScale(const TextTransform* chain, double* xFactor, double* yFactor);
// The angle as seen outside the chain: each link's rotation is added, or subtracted for a
// mirrored link. `angle` receives the raw sum; the result is it normalised into [0, 2 pi).
double TextTransformAngle(double* angle, const TextTransform* chain);
// The point through every link: subtract base, scale, rotate, translate. 1, or 0 when x or y
// ends above 65535 (the point is changed in either case).
int32_t ApplyTextTransformToPoint(gPoint* point, const TextTransform* chain);
// Centre, radius and angles through the chain. A non-uniform scale turns the arc into an
// elliptical arc (result 2): `radius` along `rotation`, `radius2` perpendicular to it, and the
// angles are then parameters of that ellipse. 0 when the centre or a radius is out of range.
int32_t ApplyTextTransformToArc(RasterArc* arc, const TextTransform* chain);
// The same for a full circle: 1 still a circle, 2 now an ellipse, 0 out of range.
int32_t ApplyTextTransformToCircle(RasterArc* circle, const TextTransform* chain);
