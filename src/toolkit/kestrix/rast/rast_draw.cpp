// The rast drawing calls: points, lines, polylines, polygons, rectangles, circles and arcs burnt
// into a picture with the pen of a graphics context.
//
// The pen is the context's width clamped by the picture: 0 and 1 draw one-pixel lines with
// truncated coordinates through the thin primitives; wider pens draw with the wide primitives at
// coordinates rounded half away from zero. Circular end caps of radius round(width / 2 - 1) are
// added at line ends and polyline vertices when that radius is at least 2 (widths of 5 and more),
// so that wide strokes join without notches.
#include <algorithm>
#include <cmath>
#include <new>
#include <vector>

#include "toolkit/kestrix/geometry/circles.h"
#include "toolkit/kestrix/geometry/fill.h"
#include "toolkit/kestrix/geometry/int_geometry.h"
#include "toolkit/kestrix/geometry/lines.h"
#include "toolkit/kestrix/picture/row_access.h"
#include "toolkit/kestrix/rast/rast.h"
#include "toolkit/kestrix/rast/rast_convert.h"

namespace zun::kestrix {

namespace {

// End caps are drawn from this radius on.
constexpr int32_t kSmallestCapRadius = 2;

// The pen width of the context, clamped to the picture's smaller side (compared unsigned, so a
// negative width gives that side).
int32_t PenWidth(const TPicture* image, const rastGC* gc) {
    const uint32_t w0 =
        (gc->lineWidth == 0 || gc->lineWidth == 1) ? 1u : static_cast<uint32_t>(gc->lineWidth);
    const uint32_t side = std::min(image->height, image->width);
    return static_cast<int32_t>(w0 >= side ? side : w0);
}

int32_t CapRadius(const rastGC* gc) {
    return RoundAwayToInt(gc->lineWidth / 2.0 - 1.0);
}

struct Pixel {
    int32_t x;
    int32_t y;
    bool operator==(const Pixel&) const = default;
};

Pixel ToPixel(double x, double y, int32_t pen) {
    if (pen > 1) return {RoundAwayToInt(x), RoundAwayToInt(y)};
    return {TruncToInt(x), TruncToInt(y)};
}

int32_t Segment(TPicture* image, Pixel a, Pixel b, int32_t pen, int32_t colour) {
    if (pen > 1) return DrawFatLineTPicture(image, a.x, a.y, b.x, b.y, pen, colour);
    return DrawThinLineTPicture(image, a.x, a.y, b.x, b.y, colour);
}

}  // namespace

int32_t DrawRoundEnds(TPicture* image, int32_t column, int32_t row, const rastGC* gc) {
    if (image == nullptr) return Fail(tool_error::kNullPicture, "DrawRoundEnds");
    if (gc == nullptr) return Fail(tool_error::kGraphicsContext, "DrawRoundEnds");
    const int32_t radius = CapRadius(gc);
    if (radius < kSmallestCapRadius) return 1;
    return DrawFilledCircleTPicture(image, column, row, radius, gc->color) != 0 ? 1 : 0;
}

int32_t rastPoint(TPicture* image, const gPoint* point, const rastGC* gc) {
    if (image == nullptr) return Fail(tool_error::kNullPicture, "rastPoint");
    if (point == nullptr) return Fail(tool_error::kNullArgument, "rastPoint");
    if (gc == nullptr) return Fail(tool_error::kGraphicsContext, "rastPoint");
    const int32_t radius = PenWidth(image, gc) / 2;
    const int32_t x = TruncToInt(point->x);
    const int32_t y = TruncToInt(point->y);
    if (radius >= 1) return DrawFilledCircleTPicture(image, x, y, radius, gc->color) != 0 ? 1 : 0;
    if (x < 0 || y < 0 || x >= static_cast<int32_t>(image->width) ||
        y >= static_cast<int32_t>(image->height))
        return 1;
    return PutRowSpanTPicture(image, static_cast<uint32_t>(y), static_cast<uint32_t>(x),
                              static_cast<uint32_t>(x), gc->color) != 0
               ? 1
               : 0;
}

int32_t rastLine(TPicture* image, const gLine* line, const rastGC* gc) {
    if (image == nullptr) return Fail(tool_error::kNullPicture, "rastLine");
    if (line == nullptr) return Fail(tool_error::kNullArgument, "rastLine");
    if (gc == nullptr) return Fail(tool_error::kGraphicsContext, "rastLine");
    const int32_t pen = PenWidth(image, gc);
    const Pixel a = ToPixel(line->x1, line->y1, pen);
    const Pixel b = ToPixel(line->x2, line->y2, pen);
    if (a == b) {
        const gPoint p{static_cast<double>(a.x), static_cast<double>(a.y)};
        return rastPoint(image, &p, gc);
    }
    if (pen == 1) return DrawThinLineTPicture(image, a.x, a.y, b.x, b.y, gc->color) != 0 ? 1 : 0;
    return DrawRoundEnds(image, a.x, a.y, gc) != 0 &&
                   DrawFatLineTPicture(image, a.x, a.y, b.x, b.y, pen, gc->color) != 0 &&
                   DrawRoundEnds(image, b.x, b.y, gc) != 0
               ? 1
               : 0;
}

int32_t rastDrawMline(TPicture* image, const gPolyline* polyline, const rastGC* gc) {
    if (image == nullptr) return Fail(tool_error::kNullPicture, "rastDrawMline");
    if (polyline == nullptr || (polyline->vertcnt > 0 && polyline->vertlst == nullptr))
        return Fail(tool_error::kNullArgument, "rastDrawMline");
    if (gc == nullptr) return Fail(tool_error::kGraphicsContext, "rastDrawMline");
    for (int32_t i = 0; i + 1 < polyline->vertcnt; i += 2) {
        const gPoint& p = polyline->vertlst[i];
        const gPoint& q = polyline->vertlst[i + 1];
        const gLine line{p.x, p.y, q.x, q.y};
        if (rastLine(image, &line, gc) == 0) return 0;
    }
    return 1;
}

// Every segment of a wide polyline has a cap at its start, and the last vertex one too, so that
// every vertex is round; a thin polyline has none.
int32_t rastDrawPline(TPicture* image, const gPolyline* polyline, const rastGC* gc) {
    if (image == nullptr) return Fail(tool_error::kNullPicture, "rastDrawPline");
    if (polyline == nullptr) return Fail(tool_error::kNullArgument, "rastDrawPline");
    if (gc == nullptr) return Fail(tool_error::kGraphicsContext, "rastDrawPline");
    const int32_t n = polyline->vertcnt;
    if (n < 2 || polyline->vertlst == nullptr) return 1;
    const int32_t pen = PenWidth(image, gc);
    const gPoint* v = polyline->vertlst;
    Pixel last{};
    for (int32_t i = 0; i + 1 < n; ++i) {
        const Pixel a = ToPixel(v[i].x, v[i].y, pen);
        const Pixel b = ToPixel(v[i + 1].x, v[i + 1].y, pen);
        last = b;
        if (a == b && DrawRoundEnds(image, a.x, a.y, gc) == 0) continue;
        if (pen > 1 && DrawRoundEnds(image, a.x, a.y, gc) == 0) return 0;
        if (Segment(image, a, b, pen, gc->color) == 0) return 0;
    }
    if (DrawRoundEnds(image, last.x, last.y, gc) == 0) return 0;
    if (polyline->closed == kGeometryClosed) {
        const Pixel first = ToPixel(v[0].x, v[0].y, pen);
        if (first == last) return 1;
        return Segment(image, first, last, pen, gc->color) != 0 ? 1 : 0;
    }
    return 1;
}

int32_t rastDrawPolygon(TPicture* image, gPolyline* polyline, const rastGC* gc) {
    if (image == nullptr) return Fail(tool_error::kNullPicture, "rastDrawPolygon");
    if (polyline == nullptr) return Fail(tool_error::kNullArgument, "rastDrawPolygon");
    if (gc == nullptr) return Fail(tool_error::kGraphicsContext, "rastDrawPolygon");
    polyline->closed = kGeometryClosed;
    return rastDrawPline(image, polyline, gc);
}

namespace {

bool BoxInside(const TPicture* image, const gExtents& box) {
    return !(box.xmin < 0.0 || box.ymin < 0.0 || box.xmax > image->width - 1.0 ||
             box.ymax > image->height - 1.0);
}

}  // namespace

int32_t rastDrawRectangle(TPicture* image, const gExtents* box, const rastGC* gc) {
    if (image == nullptr) return Fail(tool_error::kNullPicture, "rastDrawRectangle");
    if (box == nullptr) return Fail(tool_error::kNullArgument, "rastDrawRectangle");
    if (gc == nullptr) return Fail(tool_error::kGraphicsContext, "rastDrawRectangle");
    if (!BoxInside(image, *box)) return Fail(tool_error::kBadMode, "rastDrawRectangle");
    const gLine sides[4] = {{box->xmin, box->ymin, box->xmax, box->ymin},
                            {box->xmax, box->ymin, box->xmax, box->ymax},
                            {box->xmax, box->ymax, box->xmin, box->ymax},
                            {box->xmin, box->ymax, box->xmin, box->ymin}};
    for (const gLine& side : sides)
        if (rastLine(image, &side, gc) == 0) return 0;
    return 1;
}

int32_t rastDrawFilledRectangle(TPicture* image, const gExtents* box, const rastGC* gc) {
    if (image == nullptr) return Fail(tool_error::kNullPicture, "rastDrawFilledRectangle");
    if (box == nullptr) return Fail(tool_error::kNullArgument, "rastDrawFilledRectangle");
    if (gc == nullptr) return Fail(tool_error::kGraphicsContext, "rastDrawFilledRectangle");
    if (!BoxInside(image, *box)) return Fail(tool_error::kBadMode, "rastDrawFilledRectangle");
    int32_t x0 = TruncToInt(box->xmin), x1 = TruncToInt(box->xmax);
    int32_t y0 = TruncToInt(box->ymin), y1 = TruncToInt(box->ymax);
    if (x0 > x1) std::swap(x0, x1);
    if (y0 > y1) std::swap(y0, y1);
    return FillRectangleTPicture(image, x0, y0, x1, y1, gc->color) != 0 ? 1 : 0;
}

// The vertices go into the shared point buffer, which holds one pair more than the count: the
// polygon fill uses that pair as scratch.
int32_t rastDrawFilledPolygon(TPicture* image, const gPolygon* polygon, const rastGC* gc) {
    if (image == nullptr) return Fail(tool_error::kNullPicture, "rastDrawFilledPolygon");
    if (polygon == nullptr || (polygon->vertcnt > 0 && polygon->vertlst == nullptr))
        return Fail(tool_error::kNullArgument, "rastDrawFilledPolygon");
    if (gc == nullptr) return Fail(tool_error::kGraphicsContext, "rastDrawFilledPolygon");
    const int32_t n = std::max(polygon->vertcnt, 0);
    if (getRastPointsBuffer(n) == 0) return 0;
    int32_t* pairs = rastPointsBuffer();
    int32_t count = 0;
    for (int32_t i = 0; i < n; ++i) {
        const int32_t row = TruncToInt(polygon->vertlst[i].y);
        const int32_t column = TruncToInt(polygon->vertlst[i].x);
        if (count > 0 && pairs[2 * count - 2] == row && pairs[2 * count - 1] == column) continue;
        pairs[2 * count] = row;
        pairs[2 * count + 1] = column;
        ++count;
    }
    if (count <= 3) return Fail(tool_error::kBadPolygon, "rastDrawFilledPolygon");
    return FillPolygonTPicture(image, pairs, count, gc->color) != 0 ? 1 : 0;
}

// The caller's vertices are rewritten as they always have been (x and y exchanged, consecutive
// duplicates moved out); the fill itself works on a copy with a spare pair.
int32_t rastDrawFilledPolygonDbl(TPicture* image, gPolygon* polygon, const rastGC* gc) {
    if (image == nullptr) return Fail(tool_error::kNullPicture, "rastDrawFilledPolygon");
    if (polygon == nullptr || (polygon->vertcnt > 0 && polygon->vertlst == nullptr))
        return Fail(tool_error::kNullArgument, "rastDrawFilledPolygon");
    if (gc == nullptr) return Fail(tool_error::kGraphicsContext, "rastDrawFilledPolygon");
    const int32_t n = std::max(polygon->vertcnt, 0);
    gPoint* v = polygon->vertlst;
    for (int32_t i = 0; i < n; ++i) std::swap(v[i].x, v[i].y);
    int32_t count = n > 0 ? 1 : 0;
    for (int32_t i = 1; i < n; ++i) {
        if (v[i].x == v[count - 1].x && v[i].y == v[count - 1].y) continue;
        v[count++] = v[i];
    }
    if (count <= 3) return Fail(tool_error::kBadPolygon, "rastDrawFilledPolygon");
    std::vector<double> pairs;
    try {
        pairs.resize(2 * (static_cast<std::size_t>(count) + 1));
    } catch (const std::bad_alloc&) {
        return Fail(tool_error::kNoMemory, "rastDrawFilledPolygon");
    }
    for (int32_t i = 0; i < count; ++i) {
        pairs[2 * i] = v[i].x;
        pairs[2 * i + 1] = v[i].y;
    }
    return dblFillPolygonTPicture(image, pairs.data(), count, gc->color) != 0 ? 1 : 0;
}

int32_t rastDrawCircle(TPicture* image, const gCircle* circle, const rastGC* gc) {
    if (image == nullptr) return Fail(tool_error::kNullPicture, "rastDrawCircle");
    if (circle == nullptr) return Fail(tool_error::kNullArgument, "rastDrawCircle");
    if (gc == nullptr) return Fail(tool_error::kGraphicsContext, "rastDrawCircle");
    const int32_t pen = PenWidth(image, gc);
    if (pen < 2)
        return DrawThinCircleTPicture(image, TruncToInt(circle->xcenter),
                                      TruncToInt(circle->ycenter), TruncToInt(circle->radius),
                                      gc->color) != 0
                   ? 1
                   : 0;
    return DrawCircleTPicture(image, RoundAwayToInt(circle->xcenter),
                              RoundAwayToInt(circle->ycenter), RoundAwayToInt(circle->radius), pen,
                              gc->color) != 0
               ? 1
               : 0;
}

int32_t rastDrawFilledCircle(TPicture* image, const gCircle* circle, const rastGC* gc) {
    if (image == nullptr) return Fail(tool_error::kNullPicture, "rastDrawFilledCircle");
    if (circle == nullptr) return Fail(tool_error::kNullArgument, "rastDrawFilledCircle");
    if (gc == nullptr) return Fail(tool_error::kGraphicsContext, "rastDrawFilledCircle");
    return DrawFilledCircleTPicture(image, RoundAwayToInt(circle->xcenter),
                                    RoundAwayToInt(circle->ycenter), RoundAwayToInt(circle->radius),
                                    gc->color) != 0
               ? 1
               : 0;
}

int32_t rastDrawArc(TPicture* image, const gArc* arc, const rastGC* gc) {
    if (image == nullptr) return Fail(tool_error::kNullPicture, "rastDrawArc");
    if (arc == nullptr) return Fail(tool_error::kNullArgument, "rastDrawArc");
    if (gc == nullptr) return Fail(tool_error::kGraphicsContext, "rastDrawArc");
    const double start = AngleIntoTurn(arc->stangle);
    const double end = AngleIntoTurn(arc->endangle);
    const geoArc g{{arc->xcenter, arc->ycenter}, arc->radius, start, end};
    int32_t sx = 0, sy = 0, mx = 0, my = 0, ex = 0, ey = 0;
    ArcToIntegerGeometry(g, &sx, &sy, &mx, &my, &ex, &ey);
    const int32_t pen = PenWidth(image, gc);
    return DrawRoundEnds(image, sx, sy, gc) != 0 &&
                   DrawArcTPicture(image, RoundAwayToInt(arc->xcenter),
                                   RoundAwayToInt(arc->ycenter), RoundAwayToInt(arc->radius), pen,
                                   start, end, gc->color) != 0 &&
                   DrawRoundEnds(image, ex, ey, gc) != 0
               ? 1
               : 0;
}

namespace {

int32_t EllipseNotSupported(TPicture* image, const void* ellipse, const rastGC* gc,
                            const char* checkName, const char* name) {
    if (image == nullptr) return Fail(tool_error::kNullPicture, checkName);
    if (ellipse == nullptr) return Fail(tool_error::kNullArgument, checkName);
    if (gc == nullptr) return Fail(tool_error::kGraphicsContext, checkName);
    return Fail(tool_error::kUnsupported, name);
}

}  // namespace

int32_t rastDrawEllipse(TPicture* image, const void* ellipse, const rastGC* gc) {
    return EllipseNotSupported(image, ellipse, gc, "rastDrawEllipse", "rastDrawEllipse");
}
int32_t rastDrawFilledEllipse(TPicture* image, const void* ellipse, const rastGC* gc) {
    return EllipseNotSupported(image, ellipse, gc, "rastDrawFilledEllipse",
                               "rastDrawFilledEllipse");
}
int32_t rastDrawEllipticalArc(TPicture* image, const void* ellipse, const rastGC* gc) {
    return EllipseNotSupported(image, ellipse, gc, "rastDrawEllipticatArc",
                               "rastDrawEllipticalArc");
}

}  // namespace zun::kestrix
