// The selection entry points of the rast interface: they check and convert their arguments and
// call the selection back ends. Windows become four truncated ints, points truncated (x, y).
#include <cmath>
#include <numbers>

#include "toolkit/kestrix/geometry/int_geometry.h"
#include "toolkit/kestrix/rast/circle_select.h"
#include "toolkit/kestrix/rast/component_scan.h"
#include "toolkit/kestrix/rast/line_select.h"
#include "toolkit/kestrix/rast/object_select.h"
#include "toolkit/kestrix/rast/rast.h"
#include "toolkit/kestrix/rast/rast_convert.h"
#include "toolkit/kestrix/rast/segment_select.h"

namespace zun::kestrix {

namespace {

constexpr double kTwoPi = 2.0 * std::numbers::pi;
// The smallest radius a circle pick accepts is just above this.
constexpr double kSmallestPickRadius = 1.0;

PixelWindow ToWindow(const gExtents& e) {
    return {TruncToInt(e.xmin), TruncToInt(e.ymin), TruncToInt(e.xmax), TruncToInt(e.ymax)};
}

// The vertices truncated into the shared point buffer, ended by (-1, -1).
bool ToSeedList(const gPolyline& polyline, SelSeedList* list) {
    const int32_t n = polyline.vertcnt < 0 ? 0 : polyline.vertcnt;
    if (getRastPointsBuffer(n) == 0) return false;
    int32_t* pairs = rastPointsBuffer();
    for (int32_t i = 0; i < n; ++i) {
        pairs[2 * i] = TruncToInt(polyline.vertlst[i].x);
        pairs[2 * i + 1] = TruncToInt(polyline.vertlst[i].y);
    }
    pairs[2 * n] = -1;
    pairs[2 * n + 1] = -1;
    list->count = n;
    list->points = pairs;
    return true;
}

int32_t CheckPictures(const TPicture* source, const TPicture* target, const char* name) {
    if (source == nullptr || target == nullptr) return Fail(tool_error::kNullPicture, name);
    return 1;
}

}  // namespace

int32_t rastSelectObject(TPicture* source, TPicture* target, const gPoint* seed,
                         const gExtents* window, const rastGC* gc) {
    constexpr const char* kName = "rastSelectObject";
    if (CheckPictures(source, target, kName) == 0) return 0;
    if (seed == nullptr || window == nullptr) return Fail(tool_error::kNullArgument, kName);
    if (gc == nullptr) return Fail(tool_error::kGraphicsContext, kName);
    int32_t point[2] = {TruncToInt(seed->x), TruncToInt(seed->y)};
    SelSeedList list{1, point};
    return SelectObjectTPicture(source, target, ToWindow(*window), gc->color, &list);
}

int32_t rastSelectObjectPoints(TPicture* source, TPicture* target, const gPolyline* seeds,
                               const gExtents* window, const rastGC* gc) {
    constexpr const char* kName = "rastSelectObjectPoints";
    if (CheckPictures(source, target, kName) == 0) return 0;
    if (seeds == nullptr || window == nullptr) return Fail(tool_error::kNullArgument, kName);
    if (gc == nullptr) return Fail(tool_error::kGraphicsContext, kName);
    SelSeedList list{};
    if (!ToSeedList(*seeds, &list)) return 0;
    return SelectObjectTPicture(source, target, ToWindow(*window), gc->color, &list);
}

int32_t rastSelectObjectPolyLines(TPicture* source, TPicture* target, const gPolyline* polyline,
                                  const gExtents* window, const rastGC* gc) {
    constexpr const char* kName = "rastSelectObjectPolyLines";
    if (CheckPictures(source, target, kName) == 0) return 0;
    if (polyline == nullptr || window == nullptr) return Fail(tool_error::kNullArgument, kName);
    if (gc == nullptr) return Fail(tool_error::kGraphicsContext, kName);
    SelSeedList list{};
    if (!ToSeedList(*polyline, &list)) return 0;
    return SelectObjectPolyLinesTPicture(source, target, ToWindow(*window), gc->color, &list);
}

int32_t rastSelectWindowObjects(TPicture* source, TPicture* target, const gExtents* window,
                                int32_t colour, double smallest, double largest, int32_t invert) {
    constexpr const char* kName = "rastSelectWindowObjects";
    if (CheckPictures(source, target, kName) == 0) return 0;
    if (window == nullptr) return Fail(tool_error::kNullArgument, kName);
    return SelectWindowObjectsTPicture(source, target, ToWindow(*window), colour,
                                       TruncToInt(smallest), TruncToInt(largest), invert);
}

int32_t rastSelectSpeckles(TPicture* source, TPicture* target, const gExtents* window,
                           const rastGC* gc, double size) {
    constexpr const char* kName = "rastSelectSpeckles";
    if (CheckPictures(source, target, kName) == 0) return 0;
    if (window == nullptr) return Fail(tool_error::kNullArgument, kName);
    if (gc == nullptr) return Fail(tool_error::kGraphicsContext, kName);
    return SelectSpecklesTPicture(source, target, ToWindow(*window), gc->color, TruncToInt(size));
}

int32_t rastSelectSegment(TPicture* source, TPicture* target, const gPoint* point,
                          const gExtents* window) {
    constexpr const char* kName = "rastSelectSegment";
    if (CheckPictures(source, target, kName) == 0) return 0;
    if (point == nullptr || window == nullptr) return Fail(tool_error::kNullArgument, kName);
    return SelectSegmentTPicture(source, target, ToWindow(*window), TruncToInt(point->x),
                                 TruncToInt(point->y));
}

int32_t rastSelectLine(TPicture* source, TPicture* target, const gLine* line, int32_t traceType,
                       int32_t mode, int32_t widthHint, gLine* fitted, double* width) {
    constexpr const char* kName = "rastSelectLine";
    if (CheckPictures(source, target, kName) == 0) return 0;
    if (line == nullptr || fitted == nullptr || width == nullptr)
        return Fail(tool_error::kNullArgument, kName);
    if (traceType < 0 || traceType > 2 || (mode != 0 && mode != 1))
        return Fail(tool_error::kBadMode, kName);
    const int32_t x0 = TruncToInt(line->x1), y0 = TruncToInt(line->y1);
    const int32_t x1 = TruncToInt(line->x2), y1 = TruncToInt(line->y2);
    if (x0 == x1 && y0 == y1) return 0;
    int32_t fx0 = 0, fy0 = 0, fx1 = 0, fy1 = 0;
    int16_t w = 0;
    if (SelectLineTPicture(source, target, x0, y0, x1, y1, traceType, mode, widthHint, &fx0, &fy0,
                           &fx1, &fy1, &w) == 0)
        return 0;
    *fitted = {static_cast<double>(fx0), static_cast<double>(fy0), static_cast<double>(fx1),
               static_cast<double>(fy1)};
    *width = w;
    return 1;
}

int32_t rastSelectCircle(TPicture* source, TPicture* target, const gCircle* circle, int32_t mode,
                         int32_t widthHint, gCircle* fitted, double* width) {
    constexpr const char* kName = "rastSelectCircle";
    if (CheckPictures(source, target, kName) == 0) return 0;
    if (circle == nullptr || fitted == nullptr || width == nullptr)
        return Fail(tool_error::kNullArgument, kName);
    if (mode != 0 && mode != 1) return Fail(tool_error::kBadMode, kName);
    if (circle->radius <= kSmallestPickRadius) return Fail(tool_error::kNoArc, kName);
    int32_t cx = 0, cy = 0, r = 0;
    int16_t w = 0;
    if (SelectCircleTPicture(source, target, RoundAwayToInt(circle->xcenter),
                             RoundAwayToInt(circle->ycenter), RoundAwayToInt(circle->radius), mode,
                             widthHint, &cx, &cy, &r, &w) == 0)
        return 0;
    *fitted = {static_cast<double>(cx), static_cast<double>(cy), static_cast<double>(r)};
    *width = w;
    return 1;
}

int32_t rastSelectArc(TPicture* source, TPicture* target, const gArc* arc, int32_t traceType,
                      int32_t mode, int32_t widthHint, gArc* fitted, double* width) {
    constexpr const char* kName = "rastSelectArc";
    if (CheckPictures(source, target, kName) == 0) return 0;
    if (arc == nullptr || fitted == nullptr || width == nullptr)
        return Fail(tool_error::kNullArgument, kName);
    if (traceType < 0 || traceType > 2 || (mode != 0 && mode != 1))
        return Fail(tool_error::kBadMode, kName);
    const geoArc g{{arc->xcenter, arc->ycenter}, arc->radius, arc->stangle, arc->endangle};
    IntPoint s{}, m{}, e{};
    ArcToIntegerGeometry(g, &s.x, &s.y, &m.x, &m.y, &e.x, &e.y);
    const auto same = [](IntPoint a, IntPoint b) { return a.x == b.x && a.y == b.y; };
    if (same(m, s) || same(e, m) || same(e, s)) return 0;
    IntPoint fs{}, fm{}, fe{};
    int16_t w = 0;
    if (SelectArcTPicture(source, target, s, m, e, traceType, mode, widthHint, &fs, &fm, &fe, &w) ==
        0)
        return 0;
    int32_t cx = 0, cy = 0, r = 0;
    if (CircleThrough3PointsInt(fs.x, fs.y, fm.x, fm.y, fe.x, fe.y, &cx, &cy, &r) == 0) return 0;
    double start = std::atan2(static_cast<double>(cy - fs.y), static_cast<double>(fs.x - cx));
    double end = std::atan2(static_cast<double>(cy - fe.y), static_cast<double>(fe.x - cx));
    if (start < 0.0) start += kTwoPi;
    if (end < 0.0) end += kTwoPi;
    *fitted = {static_cast<double>(cx), static_cast<double>(cy), static_cast<double>(r), start,
               end};
    *width = w;
    return 1;
}

}  // namespace zun::kestrix
