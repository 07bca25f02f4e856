// Conversions between the pixels of the current image and the drawing, for the toolkit's
// geometry records: points, lines, circles, arcs, windows and polygons, and distances.
//
// Pixel coordinates are doubles, x along the columns and y down the rows of the current image.
// The image code hands the shell the current image's pixel frame (feature_hooks.h), which
// keeps the half-pixel offset between the module's pixels and the host's. Drawing points are world
// (WCS) or current-UCS points as the names say; the UCS forms translate with the host's acedTrans,
// so a pick made under a rotated UCS reaches the right pixels. Distances relate through the current
// image's pixels per drawing unit; angles are radians.
#pragma once

#include <cstdint>

#include "toolkit/kestrix/rast/packet_geometry.h"

// Points, converted in place.
void PixelToUcs(gPoint* point);
void UcsToPixel(gPoint* point);
gPoint* PointPixelToUcs(gPoint* point);
gPoint* PointUcsToPixel(gPoint* point);
gPoint* PixelToWcs(gPoint* point);
gPoint* WcsToPixel(gPoint* point);

// Records, converted in place.
void LinePixelToUcs(gLine* line);
void LineUcsToPixel(gLine* line);
void CirclePixelToUcs(gCircle* circle);
void CircleUcsToPixel(gCircle* circle);
// The image's angle is added to both angles (not reduced to [0, 2 pi)).
void ArcPixelToUcs(gArc* arc);
// The image's angle is taken off both angles, so the two arc conversions are inverses.
void ArcUcsToPixel(gArc* arc);
// Both corners converted, then ymin and ymax exchanged.
void WindowPixelToUcs(gExtents* window);
void WindowUcsToPixel(gExtents* window);
void PolygonPixelToUcs(gPolygon* polygon);
void PolygonUcsToPixel(gPolygon* polygon);

double PixelToModelDistance(double pixels);
double PixelToModelFactor(double value);
double ModelToPixelDistance(double units);
double ModelToPixelFactor(double value);

// The drawing transform that the image code stores; no conversion here reads it.
struct PixelTransformRecord {
    double scale = 0.0;
    gPoint origin;
};
void SetPixelTransform(double scale, const gPoint& origin);
PixelTransformRecord GetPixelTransform();

// The start, middle and end point of an arc read counter-clockwise; 1.
int32_t GetArcPoints(const gArc& arc, gPoint* start, gPoint* middle, gPoint* end);
