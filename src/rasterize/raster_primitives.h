// The few functions through which geometry in drawing coordinates reaches the pixels of the
// current image: a line, an arc, a circle, a polygon or wide polyline and a batch of glyph
// strokes. Each converts to pixels, asks whether the shape can touch the image at all, and sends
// it to the toolkit in one RasterEdit call. Between REDIT_BEGIN_RASTERIZE and
// REDIT_END_RASTERIZE the toolkit draws the shape; while a pick is open it selects the raster
// along it. The clippers here only decide whether a shape lies wholly outside the image
// rectangle; the toolkit clips while it draws, so a shape partly inside is sent whole.
//
// Pixel x grows to the right and pixel y downward from the image's top row. The clippers work in
// a frame with y upward (y' = image height - y), where the image rectangle is widened on every
// side by a tolerance (the pen width). Angles are radians, counter-clockwise in the drawing.
#pragma once

#include <cstdint>
#include <vector>

#include "toolkit/kestrix/geometry/geo.h"
#include "toolkit/kestrix/rast/packet_geometry.h"

// Results of the primitives.
inline constexpr int32_t kRasterDrawDone = 0;  // drawn, or skipped as lying outside the image
inline constexpr int32_t kRasterCollectorFull = 1;
inline constexpr int32_t kRasterDrawFailed = 2;  // a message was shown

// Clip results.
inline constexpr int32_t kClipInside = 1;
inline constexpr int32_t kClipOutside = 2;
inline constexpr int32_t kClipPartly = 3;

// Shape kinds of ClipShapeToImage.
inline constexpr int32_t kClipShapePoint = 0;
inline constexpr int32_t kClipShapeLine = 1;
inline constexpr int32_t kClipShapeCircle = 2;
inline constexpr int32_t kClipShapeArc = 8;

// Outcode bits of a point against a rectangle.
inline constexpr int32_t kOutLeft = 1;
inline constexpr int32_t kOutRight = 2;
inline constexpr int32_t kOutBelow = 4;
inline constexpr int32_t kOutAbove = 8;

// The arc record of the rasteriser: centre, radius, second radius, start and end angle, rotation.
struct RasterArc {
    double xcenter = 0.0;
    double ycenter = 0.0;
    double radius = 0.0;
    double radius2 = 0.0;
    double stangle = 0.0;
    double endangle = 0.0;
    double rotation = 0.0;
};

struct RasterCircle {
    double xcenter = 0.0;
    double ycenter = 0.0;
    double radius = 0.0;
};

// The stroke collector: in collect mode RasterDrawLine appends its two end points instead of
// drawing; RasterSetFont sends them as one glyph.
inline constexpr int32_t kCollectStrokes = 1;
inline constexpr int32_t kCollectorGrowth = 48;

struct PointPairList {
    int32_t mode = 0;
    std::vector<gPoint> items;  // capacity grows by kCollectorGrowth points
    int32_t count = 0;          // points collected; always even

    // Appends both points: 0, or 1 with the collector unchanged when memory cannot be had.
    int32_t Add(const gPoint& first, const gPoint& second);
};

// The module's collector.
PointPairList& StrokeCollector();

// A transform applied to each point of a line before it is converted (text placement).
using PointTransform = void (*)(gPoint* point);

// Draws a line of `width` pixels between two points: drawing coordinates (pixelFlag 0) or
// pixels (pixelFlag 1). In collect mode the pair is collected instead.
int32_t RasterDrawLine(const gPoint& first, const gPoint& second, double width,
                       PointTransform transform, int32_t pixelFlag);
int32_t RasterDrawClippedLine(const gPoint& first, const gPoint& second, double width);
// The record's centre is in drawing coordinates and stays so.
int32_t RasterDrawArc(RasterArc& arc, double width);
// The record's centre is converted to pixels in place.
int32_t RasterDrawCircle(RasterCircle& circle, double width);
// Pixels; the toolkit may rewrite the points.
int32_t RasterDrawPolygon(gPoint* points, int32_t count, int32_t filled, int32_t width);
int32_t RasterSetFont(PointPairList& collector);

// The clip rectangle of the current image widened by the tolerance (y upward).
zun::kestrix::geoExtents ImageClipRectangle(double tolerance);
// `shape` holds the kind's values (see the kinds above) in pixels; never changed.
int32_t ClipShapeToImage(const double* shape, int32_t kind, double tolerance);
int32_t ComputeOutcode(const zun::kestrix::geoPoint& point,
                       const zun::kestrix::geoExtents& rectangle);
int32_t ClipPointToRect(const zun::kestrix::geoPoint& point,
                        const zun::kestrix::geoExtents& rectangle);
// The pieces of a line: inside, and the parts cut off before and after it.
int32_t ClipLineToRect(const zun::kestrix::geoSegment& line,
                       const zun::kestrix::geoExtents& rectangle, zun::kestrix::geoSegment* inside,
                       zun::kestrix::geoSegment* start, zun::kestrix::geoSegment* end);
// The pieces are arcs of the shape's centre and radius; outside pieces only with the flag.
int32_t ClipCircleToRect(const zun::kestrix::geoCircle& circle,
                         const zun::kestrix::geoExtents& rectangle, int32_t wantOutside,
                         zun::kestrix::geoEntityList* inside, zun::kestrix::geoEntityList* outside);
int32_t ClipArcToRect(const zun::kestrix::geoArc& arc, const zun::kestrix::geoExtents& rectangle,
                      int32_t wantOutside, zun::kestrix::geoEntityList* inside,
                      zun::kestrix::geoEntityList* outside);
