// Dashed straight segments, arcs, circles and ellipses, and the filled bands of wide polyline
// segments.
//
// Fitting a pattern. Along a segment of length L with pattern length T, n = L / T whole patterns
// are laid out and the remainder r = L - n T is split between the two ends: the first dash is
// lengthened by r / 2 and so, by symmetry, is the piece drawn solid after the last pattern. Arcs
// do the same in angle (pattern angle T / radius). Closed curves have no ends to share the
// remainder, so the pattern is stretched or squeezed to a whole number of repetitions: n grows
// by one when the remainder is at least 0.5161363 T, the point where squeezing changes the
// pattern less than stretching does.
//
// Facetting. A chord of angle a on a circle of radius R pixels strays R (1 - cos(a / 2)) from
// it; setting that to one pixel gives a = 2 acos((R - 1) / R), the step used whenever a curve is
// cut into chords (an arc or circle that the chain makes elliptic, every ellipse).
//
// Wide segments are filled quadrilaterals between the two end cross-sections; consecutive wide
// segments are joined by filling the wedges between the end of one and the start of the next,
// which the module's joint record remembers in pixels.
#include "rasterize/dashed_shapes.h"

#include <algorithm>
#include <cmath>
#include <new>
#include <vector>

#include "shell/error_report.h"
#include "shell/pixel_coordinates.h"
#include "shell/settings.h"

using zun::kestrix::geoArc;
using zun::kestrix::geoCircle;
using zun::kestrix::geoEllipse;
using zun::kestrix::geoPoint;
using zun::kestrix::geoPolyline;
using zun::kestrix::geoSegment;
using zun::kestrix::kGeoPi;
using zun::kestrix::kGeoTolerance;
using zun::kestrix::kGeoTwoPi;

namespace {

// The share of a pattern length above which a closed curve takes one more repetition.
constexpr double kExtraPatternShare = 0.5161363;
// The shortest pattern whose dashes are laid out, in pixels.
constexpr double kFinestPatternPixels = 1.0;
// Chords when the one-pixel step cannot be computed.
constexpr int32_t kFallbackArcChords = 2;
constexpr int32_t kFallbackEllipseChords = 7;
// The error report of an allocation failure.
constexpr int32_t kErrorNoMemory = 1;

struct JointRecord {
    gPoint end;          // pixels
    gPoint cornerMinus;  // end - o
    gPoint cornerPlus;   // end + o
    // Set by a band that ends wide, cleared by one that ends in a point and by any other kind of
    // segment: a wedge is only ever filled toward the end of the segment just drawn.
    bool recorded = false;
};

JointRecord& Joint() {
    static JointRecord joint;
    return joint;
}

double PixelsPerUnit() {
    const RastSettings& s = CurrentSettings();
    return s.unitsPerInchX != 0.0 ? s.resolution / s.unitsPerInchX : 1.0;
}

bool HasDashes(const LinetypeDashes* dashes) {
    return dashes != nullptr && dashes->count > 0 && PatternShowsInPixels(dashes->patternLength) &&
           static_cast<int32_t>(dashes->dashes.size()) >= dashes->count;
}

// The angle step whose chord strays one pixel from a curve of radius R pixels.
double OnePixelStep(double radiusPixels) {
    const double s = radiusPixels >= 0.0 ? 1.0 : -1.0;
    return 2.0 * std::acos((radiusPixels - s) / radiusPixels);
}

int32_t DrawSegment(const gPoint& a, const gPoint& b, double pen) {
    return RasterDrawLine(a, b, pen, nullptr, 0) == kRasterDrawFailed ? kShapeFailed : kShapeDrawn;
}

// The arc record drawn as a dot at its start angle.
int32_t DrawArcDot(const RasterArc& arc, double pen) {
    const gPoint p{arc.xcenter + arc.radius * std::cos(arc.stangle),
                   arc.ycenter + arc.radius * std::sin(arc.stangle)};
    return DrawSegment(p, p, pen);
}

int32_t DrawArcPiece(RasterArc& arc, double pen) {
    if (std::fabs(arc.endangle - arc.stangle) < kGeoTolerance) return DrawArcDot(arc, pen);
    return RasterDrawArc(arc, pen) == kRasterDrawFailed ? kShapeFailed : kShapeDrawn;
}

// Points of a facetted curve; empty when memory cannot be had (the error is reported).
bool AllocatePoints(std::vector<geoPoint>& points, int32_t chords) {
    try {
        points.resize(static_cast<size_t>(chords) + 1);
    } catch (const std::bad_alloc&) {
        ReportError(kErrorNoMemory);
        return false;
    }
    return true;
}

int32_t DrawChords(const std::vector<geoPoint>& points, int32_t count, const LinetypeDashes* dashes,
                   double pen, const TextTransform* chain) {
    for (int32_t i = 0; i + 1 < count; ++i) {
        gPoint a{points[i].x, points[i].y};
        gPoint b{points[i + 1].x, points[i + 1].y};
        if (RasterDrawPolySegment(dashes, &a, &b, pen, chain) == kShapeFailed) return kShapeFailed;
    }
    return kShapeDrawn;
}

// An arc or circle that the chain made elliptic, cut into one-pixel chords before the chain.
int32_t FacetArc(const RasterArc& original, double sweep, bool circle, const LinetypeDashes* dashes,
                 double pen, const TextTransform* chain) {
    const double radiusPixels = ChainMaxScale(chain) * original.radius * PixelsPerUnit();
    const double step = OnePixelStep(radiusPixels);
    int32_t chords = 0;
    if (!std::isfinite(step) || step <= 0.0) {
        if (circle) return kShapeFailed;
        chords = kFallbackArcChords;
    } else {
        chords = 1 + static_cast<int32_t>(std::min(sweep / step, 1e6));
    }
    std::vector<geoPoint> points;
    if (!AllocatePoints(points, chords)) return kShapeFailed;
    geoPolyline line{{0, 0, 0, 0}, 0, points.data()};
    const geoArc arc{{original.xcenter, original.ycenter},
                     original.radius,
                     circle ? 0.0 : original.stangle,
                     circle ? kGeoTwoPi : original.endangle};
    const int ok = circle
                       ? zun::kestrix::geoCircleToPolyline({arc.centre, arc.radius}, chords, &line)
                       : zun::kestrix::geoArcToPolyline(arc, chords, &line);
    if (!ok) return kShapeFailed;
    return DrawChords(points, line.count, dashes, pen, chain);
}

double ArcSweep(double start, double end) {
    double sweep = end - start;
    if (sweep < 0.0) sweep += kGeoTwoPi;
    return sweep;
}

// The dashes along a circular arc already transformed; the record's angles move.
int32_t DashArc(RasterArc& arc, const LinetypeDashes& dashes, double pen) {
    const double sweep = ArcSweep(arc.stangle, arc.endangle);
    const double patternAngle = dashes.patternLength / arc.radius;
    const int32_t n = static_cast<int32_t>(std::min(sweep / patternAngle, 1e6));
    if (n <= 0) return DrawArcPiece(arc, pen);
    const double finalEnd = arc.endangle;
    const double halfRemainder = (sweep - n * patternAngle) / 2.0;
    bool first = true;
    for (int32_t k = 0; k < n; ++k) {
        for (int32_t j = 0; j < dashes.count; ++j) {
            const double dash = dashes.dashes[j];
            double step = std::fabs(dash) / arc.radius;
            if (first) step = std::fabs(dash) / (2.0 * arc.radius) + halfRemainder;
            first = false;
            arc.endangle = arc.stangle + step;
            if (arc.endangle > kGeoTwoPi) arc.endangle -= kGeoTwoPi;
            if (dash >= 0.0 && DrawArcPiece(arc, pen) == kShapeFailed) return kShapeFailed;
            arc.stangle = arc.endangle;
        }
    }
    arc.endangle = finalEnd;
    // A pattern that starts with a dot ends with one on the end point: nothing is left to draw.
    if (dashes.dashes[0] == 0.0)
        return DrawArcDot(
            RasterArc{arc.xcenter, arc.ycenter, arc.radius, arc.radius, finalEnd, finalEnd, 0.0},
            pen);
    return DrawArcPiece(arc, pen);
}

// Lays the pattern out centred along the straight piece from start to end: `piece(dash, from,
// to)` is called for every element in order (it draws dashes and dots and passes gaps) and
// answers false to stop. The current point ends where the pattern ends, or at the end when the
// pattern starts with a dot; it stays at the start when not one pattern fits. False when a
// piece failed; `laid` tells whether any pattern was laid out.
template <typename Piece>
bool LayOutDashes(const LinetypeDashes& dashes, const gPoint& start, const gPoint& end,
                  gPoint* current, bool* laid, Piece&& piece) {
    *current = start;
    *laid = false;
    const double dx = end.x - start.x;
    const double dy = end.y - start.y;
    const double length = std::hypot(dx, dy);
    const int32_t n =
        length > 0.0 ? static_cast<int32_t>(std::min(length / dashes.patternLength, 1e6)) : 0;
    if (n <= 0) return true;
    *laid = true;
    const double remainder = length - n * dashes.patternLength;
    bool first = true;
    for (int32_t k = 0; k < n; ++k) {
        for (int32_t j = 0; j < dashes.count; ++j) {
            const double dash = dashes.dashes[j];
            const double t =
                first ? (std::fabs(dash) + remainder) / (2.0 * length) : std::fabs(dash) / length;
            first = false;
            const gPoint next{current->x + dx * t, current->y + dy * t};
            if (!piece(dash, *current, next)) return false;
            *current = next;
        }
    }
    if (dashes.dashes[0] == 0.0) *current = end;
    return true;
}

}  // namespace

bool PatternShowsInPixels(double patternLength) {
    return patternLength > 0.0 && patternLength * PixelsPerUnit() >= kFinestPatternPixels;
}

ClosedPatternFit FitClosedPattern(double length, double patternLength) {
    ClosedPatternFit fit;
    if (patternLength <= 0.0) return fit;
    int32_t n = static_cast<int32_t>(std::min(length / patternLength, 1e6));
    if (n <= 0) return fit;
    if (length - n * patternLength >= kExtraPatternShare * patternLength) ++n;
    fit.stretch = length / (patternLength * n);
    if (n == 1) {
        fit.stretch /= 2.0;
        n = 2;
    }
    fit.repetitions = n;
    return fit;
}

int32_t RasterDrawPolySegment(const LinetypeDashes* dashes, gPoint* start, gPoint* end, double pen,
                              const TextTransform* chain) {
    ApplyTextTransformToPoint(start, chain);
    ApplyTextTransformToPoint(end, chain);
    if (pen < 1.0) pen = 1.0;
    gPoint current = *start;
    if (HasDashes(dashes)) {
        bool laid = false;
        const bool ok = LayOutDashes(*dashes, *start, *end, &current, &laid,
                                     [pen](double dash, const gPoint& from, const gPoint& to) {
                                         if (dash > 0.0)
                                             return DrawSegment(from, to, pen) != kShapeFailed;
                                         if (dash == 0.0)
                                             return DrawSegment(from, from, pen) != kShapeFailed;
                                         return true;
                                     });
        if (!ok) return kShapeFailed;
    }
    return DrawSegment(current, *end, pen);
}

int32_t RasterDrawDashedLine(const LinetypeDashes* dashes, const gPoint& start, const gPoint& end,
                             double pen, const TextTransform* chain) {
    gPoint a = start;
    gPoint b = end;
    return RasterDrawPolySegment(dashes, &a, &b, pen, chain);
}

int32_t RasterDrawDashedArc(RasterArc* arc, const LinetypeDashes* dashes, double pen,
                            const TextTransform* chain) {
    const RasterArc original = *arc;
    if (ApplyTextTransformToArc(arc, chain) == kTransformElliptic)
        return FacetArc(original, ArcSweep(original.stangle, original.endangle), false, dashes, pen,
                        chain);
    if (HasDashes(dashes) && arc->radius > 0.0) return DashArc(*arc, *dashes, pen);
    return DrawArcPiece(*arc, pen);
}

int32_t RasterDrawWideArc(RasterArc* arc, const LinetypeDashes* dashes, double startWidth,
                          double /*endWidth*/, const TextTransform* chain) {
    const double c = std::cos(arc->stangle);
    const double s = std::sin(arc->stangle);
    gPoint inner{arc->xcenter + arc->radius * c, arc->ycenter + arc->radius * s};
    gPoint outer{arc->xcenter + (arc->radius + startWidth / 2.0) * c,
                 arc->ycenter + (arc->radius + startWidth / 2.0) * s};
    ApplyTextTransformToPoint(&inner, chain);
    ApplyTextTransformToPoint(&outer, chain);
    const double pen = ModelToPixelFactor(2.0 * std::hypot(outer.x - inner.x, outer.y - inner.y));
    return RasterDrawDashedArc(arc, dashes, pen, chain);
}

int32_t RasterDrawDashedCircle(RasterArc* circle, const LinetypeDashes* dashes, double pen,
                               const TextTransform* chain) {
    const RasterArc original = *circle;
    if (ApplyTextTransformToCircle(circle, chain) == kTransformElliptic)
        return FacetArc(original, kGeoTwoPi, true, dashes, pen, chain);
    if (HasDashes(dashes) && circle->radius > 0.0) {
        const ClosedPatternFit fit =
            FitClosedPattern(kGeoTwoPi * circle->radius, dashes->patternLength);
        const int32_t n = fit.repetitions;
        const double stretch = fit.stretch;
        if (n > 0) {
            RasterArc piece = *circle;
            piece.stangle = 0.0;
            for (int32_t k = 0; k < n; ++k) {
                for (int32_t j = 0; j < dashes->count; ++j) {
                    const double dash = dashes->dashes[j];
                    piece.endangle = piece.stangle + std::fabs(dash) / circle->radius * stretch;
                    if (dash >= 0.0 && DrawArcPiece(piece, pen) == kShapeFailed)
                        return kShapeFailed;
                    piece.stangle = piece.endangle;
                }
            }
            return kShapeDrawn;
        }
    }
    RasterCircle whole{circle->xcenter, circle->ycenter, circle->radius};
    return RasterDrawCircle(whole, pen) == kRasterDrawFailed ? kShapeFailed : kShapeDrawn;
}

int32_t RasterDrawDashedEllipse(RasterArc* ellipse, const LinetypeDashes* dashes, double pen,
                                const TextTransform* chain) {
    const double perimeter = kGeoPi * (ellipse->radius + ellipse->radius2);
    int32_t n = HasDashes(dashes)
                    ? static_cast<int32_t>(std::min(perimeter / dashes->patternLength, 1e6))
                    : 0;
    if (n > 0) {
        if (perimeter - n * dashes->patternLength >= kExtraPatternShare * dashes->patternLength)
            ++n;
        double span = (ellipse->endangle - ellipse->stangle) / n;
        if (n == 1) {
            span /= 2.0;
            n = 2;
        }
        double total = 0.0;
        for (int32_t j = 0; j < dashes->count; ++j) total += std::fabs(dashes->dashes[j]);
        RasterArc piece = *ellipse;
        piece.stangle = 0.0;
        for (int32_t k = 0; k < n; ++k) {
            for (int32_t j = 0; j < dashes->count; ++j) {
                const double dash = dashes->dashes[j];
                piece.endangle =
                    piece.stangle + (total > 0.0 ? std::fabs(dash) / total : 0.0) * span;
                if (dash >= 0.0) {
                    RasterArc part = piece;
                    if (RasterDrawDashedEllipseArc(&part, nullptr, pen, chain) == kShapeFailed)
                        return kShapeFailed;
                }
                piece.stangle = piece.endangle;
            }
        }
        return kShapeDrawn;
    }
    const double step = OnePixelStep(ChainMaxScale(chain) * ellipse->radius * PixelsPerUnit());
    const int32_t chords = !std::isfinite(step) || step <= 0.0
                               ? kFallbackEllipseChords
                               : 1 + static_cast<int32_t>(std::min(kGeoTwoPi / step, 1e6));
    std::vector<geoPoint> points;
    if (!AllocatePoints(points, chords)) return kShapeFailed;
    geoPolyline line{{0, 0, 0, 0}, 0, points.data()};
    const geoEllipse shape{{ellipse->xcenter, ellipse->ycenter},
                           ellipse->radius,
                           ellipse->radius2,
                           ellipse->rotation,
                           0.0,
                           kGeoTwoPi};
    if (!zun::kestrix::geoEllipseToPolyline(shape, chords, &line)) return kShapeFailed;
    return DrawChords(points, line.count, dashes, pen, chain);
}

int32_t RasterDrawDashedEllipseArc(RasterArc* ellipse, const LinetypeDashes* dashes, double pen,
                                   const TextTransform* chain) {
    const double radiusPixels =
        ChainMaxScale(chain) * (ellipse->radius + ellipse->radius2) / 2.0 * PixelsPerUnit();
    const double step = OnePixelStep(radiusPixels);
    if (!std::isfinite(step) || step <= 0.0) return kShapeFailed;
    const double sweep = ArcSweep(ellipse->stangle, ellipse->endangle);
    const int32_t chords = 1 + static_cast<int32_t>(std::min(sweep / step, 1e6));
    std::vector<geoPoint> points;
    if (!AllocatePoints(points, chords)) return kShapeFailed;
    geoPolyline line{{0, 0, 0, 0}, 0, points.data()};
    const geoEllipse shape{{ellipse->xcenter, ellipse->ycenter},
                           ellipse->radius,
                           ellipse->radius2,
                           ellipse->rotation,
                           ellipse->stangle,
                           ellipse->endangle};
    if (!zun::kestrix::geoEllipseArcToPolyline(shape, chords, &line)) return kShapeFailed;
    return DrawChords(points, line.count, dashes, pen, chain);
}

// ---- wide segments

namespace {

gPoint Offset(const gPoint& p, double halfWidth, double angle) {
    return {p.x + halfWidth * std::cos(angle), p.y + halfWidth * std::sin(angle)};
}

gPoint ToPixel(gPoint p) {
    WcsToPixel(&p);
    return p;
}

double ThinMeasure(const gPoint& p, const gPoint& q) {
    const double dx = std::fabs(p.x) - std::fabs(q.x);
    const double dy = std::fabs(p.y) - std::fabs(q.y);
    return dx * dx + dy * dy;
}

int32_t FillPolygon(std::vector<gPoint> points, int32_t filled) {
    return RasterDrawPolygon(points.data(), static_cast<int32_t>(points.size()), filled, 1) ==
                   kRasterDrawFailed
               ? kShapeFailed
               : kShapeDrawn;
}

// A band from start to end whose widths (drawing units) run from w1 to w2 across the side angle.
int32_t FillWideSegment(const gPoint& start, const gPoint& end, double w1, double w2,
                        double sideAngle, int32_t joint, double* previousEndWidth) {
    const bool same =
        std::fabs(start.x - end.x) < kGeoTolerance && std::fabs(start.y - end.y) < kGeoTolerance;
    const int32_t filled = same ? 0 : 1;
    const bool thinStart = std::fabs(w1) < kGeoTolerance;
    const bool thinEnd = std::fabs(w2) < kGeoTolerance;
    const gPoint startPlus = ToPixel(Offset(start, w1 / 2.0, sideAngle));
    const gPoint startMinus = ToPixel(Offset(start, -w1 / 2.0, sideAngle));
    const gPoint endPlus = ToPixel(Offset(end, w2 / 2.0, sideAngle));
    const gPoint endMinus = ToPixel(Offset(end, -w2 / 2.0, sideAngle));
    const gPoint startPixel = ToPixel(start);
    const gPoint endPixel = ToPixel(end);
    std::vector<gPoint> outline;
    if (thinStart) {
        outline.push_back(startPixel);
    } else {
        outline.push_back(startPlus);
        outline.push_back(startMinus);
    }
    if (thinEnd) {
        outline.push_back(endPixel);
    } else {
        outline.push_back(endMinus);
        outline.push_back(endPlus);
    }
    outline.push_back(outline.front());

    JointRecord& record = Joint();
    if (joint != 0 && record.recorded && !thinStart &&
        std::fabs(*previousEndWidth) >= kGeoTolerance) {
        if (FillPolygon({record.end, record.cornerMinus, startMinus, record.end}, 1) ==
                kShapeFailed ||
            FillPolygon({record.end, record.cornerPlus, startPlus, record.end}, 1) == kShapeFailed)
            return kShapeFailed;
    }
    *previousEndWidth = w2;
    record = {endPixel, endMinus, endPlus, !thinEnd};

    if (thinStart) {
        if (ThinMeasure(endMinus, endPlus) < 1.0)
            return RasterDrawLine(startPixel, endPixel, 1.0, nullptr, 1) == kRasterDrawFailed
                       ? kShapeFailed
                       : kShapeDrawn;
    } else if (ThinMeasure(startMinus, startPlus) < 1.0 &&
               (thinEnd || ThinMeasure(endMinus, endPlus) < 1.0)) {
        return RasterDrawLine(startPixel, endPixel, 1.0, nullptr, 1) == kRasterDrawFailed
                   ? kShapeFailed
                   : kShapeDrawn;
    }
    return FillPolygon(outline, filled);
}

// The band's width at a point: twice the distance along `across` to the side line.
double BandWidthAt(const gPoint& point, const geoSegment& side, const gPoint& across) {
    const geoSegment through{{point.x, point.y}, {point.x + across.x, point.y + across.y}};
    geoPoint hit{point.x, point.y};
    if (!zun::kestrix::geoIntersectLines(through, side, &hit)) return 0.0;
    return 2.0 * std::hypot(hit.x - point.x, hit.y - point.y);
}

// The transformed side angle and width at one end of the segment.
void TransformCrossSection(gPoint* point, double width, double sideAngle,
                           const TextTransform* chain, double* angle, double* transformedWidth) {
    gPoint side = Offset(*point, width / 2.0, sideAngle);
    ApplyTextTransformToPoint(point, chain);
    ApplyTextTransformToPoint(&side, chain);
    *angle = zun::kestrix::geoAngleAboutCenter({point->x, point->y}, {side.x, side.y});
    *transformedWidth = 2.0 * std::hypot(side.x - point->x, side.y - point->y);
}

}  // namespace

void ForgetWideJoint() {
    Joint().recorded = false;
}

int32_t RasterDrawTaperedSegment(const gPoint& startPoint, const gPoint& endPoint,
                                 double startWidth, double endWidth, int32_t joint,
                                 const LinetypeDashes* dashes, const TextTransform* chain,
                                 double* previousEndWidth) {
    const double sideAngle =
        zun::kestrix::geoAngleAboutCenter({startPoint.x, startPoint.y}, {endPoint.x, endPoint.y}) +
        kGeoPi / 2.0;
    gPoint start = startPoint;
    gPoint end = endPoint;
    double angle = 0.0;
    double endAngle = 0.0;
    double w1 = 0.0;
    double w2 = 0.0;
    TransformCrossSection(&start, startWidth, sideAngle, chain, &angle, &w1);
    TransformCrossSection(&end, endWidth, sideAngle, chain, &endAngle, &w2);
    if (std::fabs(angle) < kGeoTolerance) angle = endAngle;

    gPoint current = start;
    if (HasDashes(dashes)) {
        const gPoint sideStart = Offset(start, w1 / 2.0, angle);
        const gPoint sideEnd = Offset(end, w2 / 2.0, angle);
        const geoSegment side{{sideStart.x, sideStart.y}, {sideEnd.x, sideEnd.y}};
        const gPoint across{std::max(w1, w2) / 2.0 * std::cos(angle),
                            std::max(w1, w2) / 2.0 * std::sin(angle)};
        bool laid = false;
        const bool ok =
            LayOutDashes(*dashes, start, end, &current, &laid,
                         [&](double dash, const gPoint& from, const gPoint& to) {
                             if (dash < 0.0) return true;
                             double unused = 0.0;
                             return FillWideSegment(from, to, BandWidthAt(from, side, across),
                                                    BandWidthAt(to, side, across), angle, 0,
                                                    &unused) != kShapeFailed;
                         });
        if (!ok) return kShapeFailed;
        if (laid) {
            w1 = BandWidthAt(current, side, across);
            w2 = BandWidthAt(end, side, across);
            joint = 0;
        }
    }
    return FillWideSegment(current, end, w1, w2, angle, joint, previousEndWidth);
}
