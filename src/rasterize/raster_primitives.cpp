// Raster drawing primitives and the clippers that spare the toolkit shapes lying wholly outside
// the image.
//
// Why the clippers only answer inside, outside or partly: the toolkit clips every shape to the
// picture while it draws, so the primitives need only know whether any of it can touch the image.
// The rectangle is the image widened by the pen width on every side, because a wide pen along a
// line just outside the image still paints into it. A line is cut against the four edges in turn
// (left, right, bottom, top); a circle or an arc is cut into pieces at the points where it
// crosses an edge, and the pieces alternate between inside and outside, starting from a point of
// known side (angle 0 of a circle, the start of an arc).
#include "rasterize/raster_primitives.h"

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <new>

#include "image/image_geometry.h"
#include "shell/command_line_output.h"
#include "shell/pixel_coordinates.h"
#include "shell/prompt_table.h"
#include "shell/settings.h"
#include "toolkit/kestrix/edit/raster_edit.h"

using zun::kestrix::geoArc;
using zun::kestrix::geoCircle;
using zun::kestrix::geoEntityList;
using zun::kestrix::geoExtents;
using zun::kestrix::geoPoint;
using zun::kestrix::geoSegment;
using zun::kestrix::kGeoTolerance;
using zun::kestrix::kGeoTwoPi;

namespace {

bool SamePoint(const geoPoint& a, const geoPoint& b) {
    return std::fabs(a.x - b.x) < kGeoTolerance && std::fabs(a.y - b.y) < kGeoTolerance;
}

bool Degenerate(const geoSegment& s) {
    return SamePoint(s.p1, s.p2);
}

int32_t PenWidth(double width) {
    return static_cast<int32_t>(width + 0.5);
}

// The common tail of the primitives: 0 and 7 count as done, any other status is shown.
int32_t Finish(int32_t status) {
    if (status == REDIT_OK || status == REDIT_NOTHING_FOUND) return kRasterDrawDone;
    ShowMessage(GetPrompt(status));
    return kRasterDrawFailed;
}

// The four edges in the order the circle and arc clippers take them.
void RoundEdges(const geoExtents& r, geoSegment edges[4], bool horizontal[4]) {
    edges[0] = {{r.xmax, r.ymax}, {r.xmax, r.ymin}};  // right
    edges[1] = {{r.xmin, r.ymax}, {r.xmax, r.ymax}};  // top
    edges[2] = {{r.xmin, r.ymin}, {r.xmin, r.ymax}};  // left
    edges[3] = {{r.xmin, r.ymin}, {r.xmax, r.ymin}};  // bottom
    horizontal[0] = false;
    horizontal[1] = true;
    horizontal[2] = false;
    horizontal[3] = true;
}

// Builds the alternating pieces between sorted angles; the first piece is inside when `first`.
void CollectPieces(const geoPoint& centre, double radius, const std::vector<double>& angles,
                   bool firstInside, int32_t wantOutside, geoEntityList* inside,
                   geoEntityList* outside) {
    bool in = firstInside;
    for (size_t i = 0; i + 1 < angles.size(); ++i) {
        const geoArc piece{centre, radius, angles[i], angles[i + 1]};
        if (in && inside != nullptr) zun::kestrix::geoAppendArc(inside, piece);
        if (!in && wantOutside == 1 && outside != nullptr)
            zun::kestrix::geoAppendArc(outside, piece);
        in = !in;
    }
}

}  // namespace

int32_t PointPairList::Add(const gPoint& first, const gPoint& second) {
    try {
        if (count + 2 > static_cast<int32_t>(items.size()))
            items.resize(items.size() + kCollectorGrowth);
    } catch (const std::bad_alloc&) {
        return 1;
    }
    items[count] = first;
    items[count + 1] = second;
    count += 2;
    return 0;
}

PointPairList& StrokeCollector() {
    static PointPairList collector;
    return collector;
}

geoExtents ImageClipRectangle(double tolerance) {
    const RastSettings& settings = CurrentSettings();
    return {-tolerance, -tolerance, settings.widthPixels + tolerance,
            settings.heightPixels + tolerance};
}

int32_t ComputeOutcode(const geoPoint& p, const geoExtents& r) {
    int32_t code = 0;
    if (p.y > r.ymax + kGeoTolerance)
        code |= kOutAbove;
    else if (p.y < r.ymin - kGeoTolerance)
        code |= kOutBelow;
    if (p.x > r.xmax + kGeoTolerance)
        code |= kOutRight;
    else if (p.x < r.xmin - kGeoTolerance)
        code |= kOutLeft;
    return code;
}

int32_t ClipPointToRect(const geoPoint& point, const geoExtents& rectangle) {
    return ComputeOutcode(point, rectangle) == 0 ? kClipInside : kClipOutside;
}

int32_t ClipLineToRect(const geoSegment& line, const geoExtents& r, geoSegment* insideOut,
                       geoSegment* startOut, geoSegment* endOut) {
    const geoPoint& a = line.p1;
    const geoPoint& b = line.p2;
    const double e = kGeoTolerance;
    geoSegment start{a, a};
    geoSegment end{b, b};
    geoSegment inside = line;
    auto done = [&](int32_t result) {
        if (insideOut) *insideOut = inside;
        if (startOut) *startOut = start;
        if (endOut) *endOut = end;
        return result;
    };
    if ((a.x < r.xmin - e && b.x < r.xmin - e) || (a.x > r.xmax + e && b.x > r.xmax + e) ||
        (a.y < r.ymin - e && b.y < r.ymin - e) || (a.y > r.ymax + e && b.y > r.ymax + e)) {
        start = line;
        return done(kClipOutside);
    }
    const geoSegment edges[4] = {{{r.xmin, r.ymin}, {r.xmin, r.ymax}},   // left
                                 {{r.xmax, r.ymin}, {r.xmax, r.ymax}},   // right
                                 {{r.xmin, r.ymin}, {r.xmax, r.ymin}},   // bottom
                                 {{r.xmin, r.ymax}, {r.xmax, r.ymax}}};  // top
    bool startCut = false;
    bool endCut = false;
    geoPoint sideHits[2];
    bool sideHit[2] = {false, false};
    for (int32_t k = 0; k < 4; ++k) {
        geoPoint p;
        if (!zun::kestrix::geoIntersectLines(line, edges[k], &p)) continue;
        if (!zun::kestrix::geoPointOnSegment(line, p) ||
            !zun::kestrix::geoPointOnSegment(edges[k], p))
            continue;
        if (k < 2) {
            sideHits[k] = p;
            sideHit[k] = true;
        } else if ((sideHit[0] && sideHits[0].x == p.x && sideHits[0].y == p.y) ||
                   (sideHit[1] && sideHits[1].x == p.x && sideHits[1].y == p.y)) {
            continue;
        }
        bool atStart;
        switch (k) {
            case 0:
                atStart = a.x < b.x;
                break;
            case 1:
                atStart = !(a.x < b.x);
                break;
            case 2:
                atStart = a.y < b.y;
                break;
            default:
                atStart = !(a.y < b.y);
                break;
        }
        if (atStart) {
            start = {a, p};
            inside.p1 = p;
            startCut = true;
        } else {
            end = {p, b};
            inside.p2 = p;
            endCut = true;
        }
    }
    if (Degenerate(inside)) return done(kClipOutside);
    if (startCut && endCut)
        return done(Degenerate(start) && Degenerate(end) ? kClipInside : kClipPartly);
    if (startCut) return done(Degenerate(start) ? kClipInside : kClipPartly);
    if (endCut) return done(Degenerate(end) ? kClipInside : kClipPartly);
    return done(ClipPointToRect(a, r));
}

int32_t ClipCircleToRect(const geoCircle& circle, const geoExtents& r, int32_t wantOutside,
                         geoEntityList* inside, geoEntityList* outside) {
    geoSegment edges[4];
    bool horizontal[4];
    RoundEdges(r, edges, horizontal);
    std::vector<double> angles;
    for (const geoSegment& edge : edges) {
        geoPoint p[2];
        if (zun::kestrix::geoIntersectLineCircle(edge, circle, &p[0], &p[1]) != 2) continue;
        for (const geoPoint& q : p)
            if (zun::kestrix::geoPointOnSegment(edge, q))
                angles.push_back(zun::kestrix::geoAngleAboutCenter(circle.centre, q));
    }
    if (angles.empty()) {
        if (ClipPointToRect(circle.centre, r) == kClipOutside) return kClipOutside;
        return r.xmax - r.xmin > circle.radius ? kClipInside : kClipOutside;
    }
    angles.push_back(0.0);
    std::sort(angles.begin(), angles.end());
    angles.push_back(angles.front());
    const geoPoint atZero{circle.centre.x + circle.radius, circle.centre.y};
    CollectPieces(circle.centre, circle.radius, angles, ClipPointToRect(atZero, r) == kClipInside,
                  wantOutside, inside, outside);
    return kClipPartly;
}

int32_t ClipArcToRect(const geoArc& arc, const geoExtents& r, int32_t wantOutside,
                      geoEntityList* inside, geoEntityList* outside) {
    geoSegment edges[4];
    bool horizontal[4];
    RoundEdges(r, edges, horizontal);
    std::vector<geoPoint> hits;
    for (int32_t k = 0; k < 4; ++k) {
        geoPoint p[2];
        const int32_t n = zun::kestrix::geoIntersectLineArc(edges[k], arc, &p[0], &p[1]);
        if (n == 2) {
            for (const geoPoint& q : p)
                if (zun::kestrix::geoPointOnSegment(edges[k], q)) hits.push_back(q);
        } else if (n == 1 && zun::kestrix::geoPointOnSegment(edges[k], p[0])) {
            const bool tangent = horizontal[k] ? std::fabs(p[0].x - arc.centre.x) < kGeoTolerance
                                               : std::fabs(p[0].y - arc.centre.y) < kGeoTolerance;
            if (!tangent) hits.push_back(p[0]);
        }
    }
    const geoPoint startPoint{arc.centre.x + arc.radius * std::cos(arc.startAngle),
                              arc.centre.y + arc.radius * std::sin(arc.startAngle)};
    const bool startInside = ClipPointToRect(startPoint, r) == kClipInside;
    if (hits.empty()) return startInside ? kClipInside : kClipOutside;
    const double start = zun::kestrix::geoNormalizeAngle(arc.startAngle);
    std::vector<double> angles{start};
    for (const geoPoint& q : hits) {
        const double a = zun::kestrix::geoAngleAboutCenter(arc.centre, q);
        angles.push_back(a > start ? a : a + kGeoTwoPi);
    }
    std::sort(angles.begin(), angles.end());
    for (size_t i = 1; i < angles.size(); ++i)
        angles[i] = zun::kestrix::geoNormalizeAngle(angles[i]);
    angles.push_back(zun::kestrix::geoNormalizeAngle(arc.endAngle));
    CollectPieces(arc.centre, arc.radius, angles, startInside, wantOutside, inside, outside);
    return kClipPartly;
}

int32_t ClipShapeToImage(const double* shape, int32_t kind, double tolerance) {
    const geoExtents rectangle = ImageClipRectangle(tolerance);
    const double height = CurrentSettings().heightPixels;
    switch (kind) {
        case kClipShapePoint:
            return ClipPointToRect({shape[0], height - shape[1]}, rectangle);
        case kClipShapeLine: {
            const geoSegment line{{shape[0], height - shape[1]}, {shape[2], height - shape[3]}};
            if (Degenerate(line)) return ClipPointToRect(line.p1, rectangle);
            return ClipLineToRect(line, rectangle, nullptr, nullptr, nullptr);
        }
        case kClipShapeCircle: {
            geoEntityList pieces{0, nullptr, nullptr};
            const int32_t result = ClipCircleToRect({{shape[0], height - shape[1]}, shape[2]},
                                                    rectangle, 0, &pieces, nullptr);
            zun::kestrix::geoFreeEntityList(&pieces);
            return result;
        }
        case kClipShapeArc: {
            geoEntityList pieces{0, nullptr, nullptr};
            const int32_t result =
                ClipArcToRect({{shape[0], height - shape[1]}, shape[2], shape[3], shape[4]},
                              rectangle, 0, &pieces, nullptr);
            zun::kestrix::geoFreeEntityList(&pieces);
            return result;
        }
        default:
            return 0;
    }
}

int32_t RasterDrawClippedLine(const gPoint& first, const gPoint& second, double width) {
    reditLine packet;
    packet.source = {first.x, first.y, second.x, second.y};
    packet.width = PenWidth(width);
    const double shape[4] = {first.x, first.y, second.x, second.y};
    if (ClipShapeToImage(shape, kClipShapeLine, width) == kClipOutside) return kRasterDrawDone;
    return Finish(RasterEdit(REDIT_LINE, &packet));
}

int32_t RasterDrawLine(const gPoint& first, const gPoint& second, double width,
                       PointTransform transform, int32_t pixelFlag) {
    gPoint a = first;
    gPoint b = second;
    if (transform != nullptr) {
        transform(&a);
        transform(&b);
    }
    if (pixelFlag == 0) {
        WcsToPixel(&a);
        WcsToPixel(&b);
    }
    PointPairList& collector = StrokeCollector();
    if (collector.mode == kCollectStrokes) return collector.Add(a, b);
    return RasterDrawClippedLine(a, b, width);
}

int32_t RasterDrawArc(RasterArc& arc, double width) {
    gPoint centre{arc.xcenter, arc.ycenter};
    WcsToPixel(&centre);
    reditArc packet;
    packet.source.xcenter = centre.x;
    packet.source.ycenter = centre.y;
    packet.source.radius = ModelToPixelDistance(arc.radius);
    packet.source.stangle = arc.stangle - GetImageAngle();
    packet.source.endangle = arc.endangle - GetImageAngle();
    packet.width = PenWidth(width);
    const double shape[5] = {packet.source.xcenter, packet.source.ycenter, packet.source.radius,
                             packet.source.stangle, packet.source.endangle};
    if (ClipShapeToImage(shape, kClipShapeArc, width) == kClipOutside) return kRasterDrawDone;
    return Finish(RasterEdit(REDIT_ARC, &packet));
}

int32_t RasterDrawCircle(RasterCircle& circle, double width) {
    gPoint centre{circle.xcenter, circle.ycenter};
    WcsToPixel(&centre);
    circle.xcenter = centre.x;
    circle.ycenter = centre.y;
    reditCircle packet;
    packet.source.xcenter = centre.x;
    packet.source.ycenter = centre.y;
    packet.source.radius = ModelToPixelDistance(circle.radius);
    packet.width = PenWidth(width);
    const double shape[3] = {centre.x, centre.y, packet.source.radius};
    if (ClipShapeToImage(shape, kClipShapeCircle, width) == kClipOutside) return kRasterDrawDone;
    return Finish(RasterEdit(REDIT_CIRCLE, &packet));
}

int32_t RasterDrawPolygon(gPoint* points, int32_t count, int32_t filled, int32_t width) {
    if (filled != 0) {
        reditPolygon packet;
        packet.poly = {count, kGeometryClosed, points};
        return Finish(RasterEdit(REDIT_POLYGON, &packet));
    }
    reditPline packet;
    packet.source = {count, kGeometryClosed, points};
    packet.width = width;
    return Finish(RasterEdit(REDIT_PLINE, &packet));
}

int32_t RasterSetFont(PointPairList& collector) {
    if (collector.mode != kCollectStrokes) return kRasterDrawDone;
    reditPolygon packet;
    packet.poly = {collector.count, kGeometryClosed, collector.items.data()};
    return Finish(RasterEdit(REDIT_FONT, &packet));
}
