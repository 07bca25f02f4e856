// The curved and wide shapes of the rasteriser with their dash patterns: straight segments,
// arcs, circles, ellipses and elliptical arcs, the wide arc and the tapered segment of wide
// polylines.
//
// A pattern is fitted to the shape: the number of whole patterns that fit its length is laid out
// along it, and the remainder is shared out so that the shape begins and ends with the same part
// of the pattern (straight segments and arcs) or the pattern is stretched to fill it (circles and
// ellipses). A circle or arc that a non-uniformly scaled insert turns into an ellipse is cut into
// chords that stray about one pixel from the curve and drawn as straight dashed segments through
// the chain. Points are drawing coordinates inside the chain; pens and the wide-segment corners
// are pixels. Results are 0 drawn and 2 failed (a message was shown, or no memory).
#pragma once

#include <cstdint>

#include "rasterize/linetypes.h"
#include "rasterize/raster_primitives.h"
#include "rasterize/text_transform.h"

inline constexpr int32_t kShapeDrawn = 0;
inline constexpr int32_t kShapeFailed = 2;

// Whether a linetype pattern of this length (drawing units, after the block transforms) is at
// least a pixel of the current image long. A finer pattern cannot show its dashes: it is drawn
// as a solid line, in the time the line takes whatever the dash.
bool PatternShowsInPixels(double patternLength);

// Repetitions of a pattern around a closed curve: n whole patterns, one more when the remainder
// is at least 0.5161363 of a pattern, and the stretch that makes n patterns fill the length; one
// pattern becomes two of half size. n is 0 when not even one pattern fits.
struct ClosedPatternFit {
    int32_t repetitions = 0;
    double stretch = 1.0;
};
ClosedPatternFit FitClosedPattern(double length, double patternLength);

// Transforms both points by the chain in place and draws the dashed line between them.
int32_t RasterDrawPolySegment(const LinetypeDashes* dashes, gPoint* start, gPoint* end, double pen,
                              const TextTransform* chain);
// The same on copies of the points.
int32_t RasterDrawDashedLine(const LinetypeDashes* dashes, const gPoint& start, const gPoint& end,
                             double pen, const TextTransform* chain);
// The record is changed (transformed, angles moved).
int32_t RasterDrawDashedArc(RasterArc* arc, const LinetypeDashes* dashes, double pen,
                            const TextTransform* chain);
// An arc of a polyline whose widths differ: drawn with the start width (drawing units).
int32_t RasterDrawWideArc(RasterArc* arc, const LinetypeDashes* dashes, double startWidth,
                          double endWidth, const TextTransform* chain);
int32_t RasterDrawDashedCircle(RasterArc* circle, const LinetypeDashes* dashes, double pen,
                               const TextTransform* chain);
// An ellipse record: radius along rotation, radius2 across it, angles are parameters.
int32_t RasterDrawDashedEllipse(RasterArc* ellipse, const LinetypeDashes* dashes, double pen,
                                const TextTransform* chain);
int32_t RasterDrawDashedEllipseArc(RasterArc* ellipse, const LinetypeDashes* dashes, double pen,
                                   const TextTransform* chain);
// A straight segment whose widths (drawing units) differ, filled between its two sides.
// `joint` 1 fills the wedge to the wide segment drawn just before; `previousEndWidth` carries the
// last end width from segment to segment.
int32_t RasterDrawTaperedSegment(const gPoint& start, const gPoint& end, double startWidth,
                                 double endWidth, int32_t joint, const LinetypeDashes* dashes,
                                 const TextTransform* chain, double* previousEndWidth);
// Tells the wide segments that the last segment drawn was no band of theirs (a constant-width
// straight or an arc), so the next one fills no wedge toward an older band's end.
void ForgetWideJoint();
