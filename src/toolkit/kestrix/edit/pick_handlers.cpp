// The pick handlers: each takes the pixels one pick shape selects out of the current-image slot
// into the selection-image slot, leaving in work image 1 the pixels it took and in work image 2
// those it added to the selection, so that the pick can be taken back.
//
// The window pick is the model: fill the window into work image 2, take current AND window into
// work image 1, remove it from the current image, keep in work image 2 only what is new to the
// selection and add that. The object, segment, polyline, box, speckle and stroke picks differ
// only in how work image 1 is found. Every handler completes or reverses its moves before it
// returns, so that each black pixel is again in exactly one slot whatever failed.
#include <algorithm>
#include <cmath>

#include "toolkit/kestrix/edit/edit_handlers.h"
#include "toolkit/kestrix/edit/edit_pictures.h"
#include "toolkit/kestrix/edit/engines.h"
#include "toolkit/kestrix/picture/tool_error.h"
#include "toolkit/kestrix/rast/text_pick.h"

namespace zun::kestrix {
namespace {

constexpr int32_t kBlack = 1;

// A back end failed: memory is 27 (work image 1 cleared), anything else "nothing found".
int32_t BackEndFailed() {
    if (rastLastErrorIs(tool_error::kNoMemory)) {
        Clear(Session().work1);
        return REDIT_NO_MEMORY;
    }
    return REDIT_NOTHING_FOUND;
}

// Adds what work image 2 holds that is new to the selection: work image 2 := work image 2 AND
// NOT selection, selection := selection OR work image 2. A failure moves all of work image 2
// into the selection.
int32_t AddNewToSelection() {
    reditSession& s = Session();
    if (!AndNot(s.work2, s.selection)) {
        MoveAllInto(s.selection, s.work2);
        return REDIT_NO_MEMORY;
    }
    PackWhite(s.work2);
    if (!Or(s.selection, s.work2)) {
        MoveAllInto(s.selection, s.work2);
        return REDIT_NO_MEMORY;
    }
    return REDIT_OK;
}

// Adds the pixels of work image 1, already out of the current image, to the selection: work
// image 2 := (work image 2 OR work image 1) AND NOT selection, selection := selection OR work 2.
int32_t AddTakenToSelection() {
    reditSession& s = Session();
    if (!Or(s.work2, s.work1)) {
        Clear(s.work2);
        MoveAllInto(s.selection, s.work1);
        return REDIT_NO_MEMORY;
    }
    return AddNewToSelection();
}

// Takes the pixels of the current image under the mask in work image 2 (window pick steps 3 to
// 6). With white specks being picked the pixels only leave the current image.
int32_t TakeUnderMask() {
    reditSession& s = Session();
    if (!AndInto(s.work1, s.current, s.work2)) {
        Clear(s.work1);
        Clear(s.work2);
        return REDIT_NO_MEMORY;
    }
    if (!AndNotConsume(s.current, s.work2)) {
        MoveAllInto(s.current, s.work1);
        Clear(s.work1);
        Clear(s.work2);
        return REDIT_NO_MEMORY;
    }
    if (s.speckleMode && s.speckleColor == kSpeckleWhite) {
        Or(s.work2, s.work1);
        return REDIT_OK;
    }
    return AddTakenToSelection();
}

int32_t reditPickWindow(gExtents window, bool outside) {
    reditSession& s = Session();
    reditNormalizeBox(&window, s.current);
    rastSetGCColor(&s.gc, kBlack);
    if (!rastDrawFilledRectangle(s.work2, &window, &s.gc) || (outside && !rastNotImage(s.work2))) {
        Clear(s.work1);
        Clear(s.work2);
        return REDIT_NO_MEMORY;
    }
    return TakeUnderMask();
}

int32_t reditPickPolygon(const gPolygon& polygon) {
    reditSession& s = Session();
    rastSetGCColor(&s.gc, kBlack);
    if (!rastDrawFilledPolygon(s.work2, &polygon, &s.gc)) {
        const bool memory = rastLastErrorIs(tool_error::kNoMemory);
        Clear(s.work2);
        return memory ? REDIT_NO_MEMORY : REDIT_OK;
    }
    PackBlack(s.work2);
    return TakeUnderMask();
}

// Object and point picks: a back end finds the pixels at the point.
int32_t PickAtPoint(int32_t op, const reditPoint* packet, const gExtents& window) {
    reditSession& s = Session();
    rastSetGCColor(&s.gc, kBlack);
    const bool found =
        op == REDIT_OBJECT
            ? rastSelectObject(s.current, s.work1, &packet->source, &window, &s.gc) != 0
            : rastSelectSegment(s.current, s.work1, &packet->source, &window) != 0;
    if (!found) return BackEndFailed();
    if (!AndNot(s.current, s.work1)) {
        MoveAllInto(s.current, s.work1);
        return REDIT_NO_MEMORY;
    }
    PackWhite(s.current);
    return AddTakenToSelection();
}

int32_t reditPickPline(const gPolyline& polyline, const gExtents& window) {
    reditSession& s = Session();
    if (polyline.vertcnt < 2 || !polyline.vertlst) return REDIT_OK;
    rastSetGCColor(&s.gc, kBlack);
    if (!rastSelectObjectPolyLines(s.current, s.work1, &polyline, &window, &s.gc)) {
        if (rastLastErrorIs(tool_error::kNoMemory)) return REDIT_NO_MEMORY;
        Clear(s.work1);
        return REDIT_OK;
    }
    return AddTakenToSelection();
}

// Crossing and inside picks of a window or polygon: the objects that the border touches, plus
// (crossing) or minus (inside) everything within the border.
int32_t PickBox(const gPolyline& border, const gExtents& searchWindow, bool inside,
                const gPolygon* mask, gExtents box) {
    reditSession& s = Session();
    rastSetGCColor(&s.gc, kBlack);
    if (!rastSelectObjectPolyLines(s.current, s.work1, &border, &searchWindow, &s.gc)) {
        if (rastLastErrorIs(tool_error::kNoMemory)) return REDIT_NO_MEMORY;
        Clear(s.work1);
    }
    const bool filled = mask ? rastDrawFilledPolygon(s.work2, mask, &s.gc) != 0
                             : rastDrawFilledRectangle(s.work2, &box, &s.gc) != 0;
    if (!filled && rastLastErrorIs(tool_error::kNoMemory)) {
        MoveAllInto(s.current, s.work1);
        Clear(s.work2);
        return REDIT_NO_MEMORY;
    }
    if (!And(s.work2, s.current)) {
        MoveAllInto(s.current, s.work1);
        Clear(s.work2);
        return REDIT_NO_MEMORY;
    }
    if (!AndNot(s.current, s.work2)) {
        MoveAllInto(s.current, s.work2);
        MoveAllInto(s.current, s.work1);
        return REDIT_NO_MEMORY;
    }
    PackWhite(s.current);
    bool ok;
    if (inside) {
        ok = MoveAllInto(s.current, s.work1) && Or(s.work1, s.work2);
    } else {
        ok = MoveAllInto(s.work1, s.work2) && Or(s.work2, s.work1);
    }
    if (!ok) {
        MoveAllInto(s.current, s.work2);
        MoveAllInto(s.current, s.work1);
        return REDIT_NO_MEMORY;
    }
    return AddNewToSelection();
}

int32_t reditPickBox(const gExtents& given, const gExtents& viewport, bool inside) {
    reditSession& s = Session();
    gExtents box = given;
    reditNormalizeBox(&box, s.current);
    gPoint corners[5] = {{box.xmin, box.ymin},
                         {box.xmin, box.ymax},
                         {box.xmax, box.ymax},
                         {box.xmax, box.ymin},
                         {box.xmin, box.ymin}};
    gPolyline border;
    border.vertcnt = 5;
    border.closed = kGeometryClosed;
    border.vertlst = corners;
    return PickBox(border, inside ? box : viewport, inside, nullptr, box);
}

// The bounding box of the first `count` vertices, ordered and clamped to the current image.
gExtents VertexBounds(const gPoint* vertices, int32_t count) {
    constexpr double kNoMinimumYet = 2147483647.0;
    gExtents box{kNoMinimumYet, kNoMinimumYet, 0.0, 0.0};
    for (int32_t i = 0; i < count; ++i) {
        box.xmin = std::min(box.xmin, vertices[i].x);
        box.ymin = std::min(box.ymin, vertices[i].y);
        box.xmax = std::max(box.xmax, vertices[i].x);
        box.ymax = std::max(box.ymax, vertices[i].y);
    }
    reditNormalizeBox(&box, Session().current);
    return box;
}

int32_t reditPickPolyBox(const gPolygon& polygon, const gExtents& viewport, bool inside) {
    if (polygon.vertcnt < 3 || !polygon.vertlst) return REDIT_OK;
    gPolyline border;
    border.vertcnt = polygon.vertcnt;
    border.closed = polygon.closed;
    border.vertlst = polygon.vertlst;
    // A closed polygon repeats its first vertex last.
    const gExtents box = VertexBounds(polygon.vertlst, polygon.vertcnt - 1);
    return PickBox(border, inside ? box : viewport, inside, &polygon, box);
}

// Takes the specks of work image 1 found by the speckle back end.
int32_t TakeSpecks() {
    reditSession& s = Session();
    if (!AndNot(s.work1, s.selection) || !Or(s.work2, s.work1)) {
        Clear(s.work1);
        Clear(s.work2);
        return REDIT_NO_MEMORY;
    }
    if (s.speckleColor != kSpeckleWhite) {
        if (!AndNot(s.current, s.work1)) {
            MoveAllInto(s.current, s.work1);
            Clear(s.work2);
            return REDIT_NO_MEMORY;
        }
        PackWhite(s.current);
    }
    if (!Or(s.selection, s.work2)) {
        MoveAllInto(s.selection, s.work2);
        return REDIT_NO_MEMORY;
    }
    return REDIT_OK;
}

double SpeckleSize() {
    const reditSession& s = Session();
    return std::max(s.speckleHeight, s.speckleWidth);
}

int32_t reditPickSpeckles(gExtents window) {
    reditSession& s = Session();
    reditNormalizeBox(&window, s.current);
    rastSetGCColor(&s.gc, s.speckleColor != kSpeckleWhite ? kBlack : 0);
    if (!rastSelectSpeckles(s.current, s.work1, &window, &s.gc, SpeckleSize())) {
        return BackEndFailed();
    }
    return TakeSpecks();
}

int32_t reditPickSpecklePolygon(const gPolygon& polygon) {
    reditSession& s = Session();
    if (polygon.vertcnt < 1 || !polygon.vertlst) return REDIT_NOTHING_FOUND;
    const gExtents box = VertexBounds(polygon.vertlst, polygon.vertcnt);
    rastSetGCColor(&s.gc, s.speckleColor != kSpeckleWhite ? kBlack : 0);
    if (!rastSelectSpeckles(s.current, s.work1, &box, &s.gc, SpeckleSize())) {
        return BackEndFailed();
    }
    rastSetGCColor(&s.gc, kBlack);
    if (!rastDrawFilledPolygon(s.work2, &polygon, &s.gc)) {
        const bool memory = rastLastErrorIs(tool_error::kNoMemory);
        Clear(s.work1);
        Clear(s.work2);
        return memory ? REDIT_NO_MEMORY : REDIT_NOTHING_FOUND;
    }
    PackBlack(s.work2);
    if (!AndConsume(s.work1, s.work2)) {
        Clear(s.work1);
        Clear(s.work2);
        return REDIT_NO_MEMORY;
    }
    return TakeSpecks();
}

// The tolerance of a stroke pick in image pixels: five screen pixels, between 1 and 20, and at
// most a quarter of the stroke's size.
constexpr int32_t kToleranceScreenPixels = 5;
constexpr int32_t kToleranceMin = 1;
constexpr int32_t kToleranceMax = 20;
constexpr int32_t kToleranceSizeShare = 4;

int32_t StrokeTolerance(double size) {
    const reditSession& s = Session();
    if (s.canvasColumns == 0) return 0;
    int32_t t = static_cast<int32_t>((s.viewport.xmax - s.viewport.xmin) * kToleranceScreenPixels /
                                     s.canvasColumns);
    t = std::clamp(t, kToleranceMin, kToleranceMax);
    if (size < kToleranceSizeShare * t) t = static_cast<int32_t>(size / kToleranceSizeShare);
    return t;
}

// Draws the fitted stroke of a stroke pick into work image 2 with the measured width.
bool DrawFitted(int32_t op, const void* packet) {
    reditSession& s = Session();
    switch (op) {
        case REDIT_LINE: {
            const auto* p = static_cast<const reditLine*>(packet);
            return rastLine(s.work2, &p->fitted, &s.gc) != 0;
        }
        case REDIT_CIRCLE: {
            const auto* p = static_cast<const reditCircle*>(packet);
            return rastDrawCircle(s.work2, &p->fitted, &s.gc) != 0;
        }
        default: {
            const auto* p = static_cast<const reditArc*>(packet);
            return rastDrawArc(s.work2, &p->fitted, &s.gc) != 0;
        }
    }
}

// Line, circle and arc picks: a tracer follows the raster stroke along the given geometry and
// fits it; the selection gains every black pixel under the fitted stroke, while only the traced
// pixels leave the current image.
int32_t PickStroke(int32_t op, void* packet) {
    reditSession& s = Session();
    constexpr int32_t kTraceType = 0;
    constexpr int32_t kTraceMode = 0;
    double width = 0.0;
    int32_t* widthField = nullptr;
    bool found = false;
    if (op == REDIT_LINE) {
        auto* p = static_cast<reditLine*>(packet);
        const double length = std::hypot(p->source.x2 - p->source.x1, p->source.y2 - p->source.y1);
        found = rastSelectLine(s.current, s.work1, &p->source, kTraceType, kTraceMode,
                               StrokeTolerance(length), &p->fitted, &width) != 0;
        widthField = &p->width;
    } else if (op == REDIT_CIRCLE) {
        auto* p = static_cast<reditCircle*>(packet);
        found = rastSelectCircle(s.current, s.work1, &p->source, kTraceMode,
                                 StrokeTolerance(p->source.radius), &p->fitted, &width) != 0;
        widthField = &p->width;
    } else {
        auto* p = static_cast<reditArc*>(packet);
        found = rastSelectArc(s.current, s.work1, &p->source, kTraceType, kTraceMode,
                              StrokeTolerance(p->source.radius), &p->fitted, &width) != 0;
        widthField = &p->width;
    }
    if (!found) return BackEndFailed();
    *widthField = static_cast<int32_t>(width);

    if (s.entityPick) {
        if (!And(s.work1, s.current) || !AndNot(s.current, s.work1)) {
            MoveAllInto(s.current, s.work1);
            return REDIT_NO_MEMORY;
        }
        if (s.showEntity) reditPaint(s.work1, s.highlight, s.foreground);
        return REDIT_OK;
    }
    rastSetGCColor(&s.gc, kBlack);
    rastSetGCLineWidth(&s.gc, width);
    const bool drawn = And(s.work1, s.current) && DrawFitted(op, packet) && Or(s.work2, s.work1) &&
                       And(s.work2, s.current) && AndNot(s.work2, s.selection);
    if (!drawn) {
        Clear(s.work1);
        Clear(s.work2);
        return REDIT_NO_MEMORY;
    }
    if (!Or(s.selection, s.work2) || !AndNot(s.current, s.work1)) {
        MoveAllInto(s.selection, s.work2);
        AndNotConsume(s.current, s.work1);
        return REDIT_NO_MEMORY;
    }
    return REDIT_OK;
}

// The text of the page part: the page clean-up's text pick finds the text rows.
int32_t SelectText() {
    reditSession& s = Session();
    if (!s.current) return REDIT_OK;
    Clear(s.work1);
    Clear(s.work2);
    constexpr int32_t kTextPickMode = 8;
    TPicture* page = engines::Despeckle(s.current, s.work1, kTextPickMode);
    if (!page) {
        FailTool(tool_error::kFailed, "SelectText");
        MoveAllInto(s.current, s.work1);
        Clear(s.work1);
        return REDIT_NO_MEMORY;
    }
    if (page != s.current) Free(s.current);
    s.current = page;
    if (!AndNot(s.work1, s.current)) {
        MoveAllInto(s.current, s.work1);
        return REDIT_NO_MEMORY;
    }
    if (s.entityPick) {
        if (s.showEntity) reditPaint(s.work1, s.highlight, s.foreground);
        return REDIT_OK;
    }
    if (!Or(s.work2, s.work1) || !Or(s.selection, s.work1)) {
        AndNot(s.selection, s.work1);
        MoveAllInto(s.current, s.work1);
        return REDIT_NO_MEMORY;
    }
    return REDIT_OK;
}

// Text of character size in a window or along a line (the text picks of the rast layer).
int32_t PickText(int32_t op, void* packet) {
    reditSession& s = Session();
    engines::InstallTextPickVectorizer();
    if (op == REDIT_TEXTWINDOW) {
        auto* p = static_cast<reditTextWindow*>(packet);
        reditNormalizeBox(&p->Window, s.current);
        return reditPickTextWindow(&p->Window, &p->CharSizeMin, &p->CharSizeMax, &s.gc, s.current,
                                   s.work1, s.work2, s.selection);
    }
    auto* p = static_cast<reditTextLine*>(packet);
    return reditPickTextLine(&p->SourceLine, &p->CharSizeMin, &p->CharSizeMax, &s.gc, s.current,
                             s.work1, s.work2, s.selection);
}

// The object pick takes the 8-connected object at the point; the point pick takes the stroke
// through it.
int32_t reditPickObject(const reditPoint* packet, const gExtents& window) {
    return PickAtPoint(REDIT_OBJECT, packet, window);
}
int32_t reditPickPoint(const reditPoint* packet, const gExtents& window) {
    return PickAtPoint(REDIT_POINT, packet, window);
}

// The stroke picks: the raster line, circle or arc along the given geometry.
int32_t reditPickLine(void* packet) {
    return PickStroke(REDIT_LINE, packet);
}
int32_t reditPickCircle(void* packet) {
    return PickStroke(REDIT_CIRCLE, packet);
}
int32_t reditPickArc(void* packet) {
    return PickStroke(REDIT_ARC, packet);
}

bool SpecklePicking() {
    const reditSession& s = Session();
    return s.speckleMode && s.selectMode == kSelectAdd;
}

}  // namespace

int32_t reditRunPickHandler(int32_t op, void* packet, const gExtents& window) {
    reditSession& s = Session();
    if (!packet && op != REDIT_VIEW && op != REDIT_TEXTIOP) return REDIT_OK;
    switch (op) {
        case REDIT_WINDOW:
        case REDIT_OUTSIDE_WINDOW: {
            auto* p = static_cast<reditWindow*>(packet);
            reditNormalizeBox(&p->extents, s.current);
            if (SpecklePicking()) return reditPickSpeckles(p->extents);
            return reditPickWindow(p->extents, op == REDIT_OUTSIDE_WINDOW);
        }
        case REDIT_VIEW:
            return SpecklePicking() ? reditPickSpeckles(window) : reditPickWindow(window, false);
        case REDIT_POLYGON:
        case REDIT_FONT: {
            const auto* p = static_cast<reditPolygon*>(packet);
            return SpecklePicking() ? reditPickSpecklePolygon(p->poly) : reditPickPolygon(p->poly);
        }
        case REDIT_OBJECT:
            return reditPickObject(static_cast<reditPoint*>(packet), window);
        case REDIT_POINT:
        case REDIT_CONTOURIOP:
            return reditPickPoint(static_cast<reditPoint*>(packet), window);
        case REDIT_PLINE:
            return reditPickPline(static_cast<reditPline*>(packet)->source, window);
        case REDIT_CROSSING:
        case REDIT_INSIDE:
            return reditPickBox(static_cast<reditWindow*>(packet)->extents, window,
                                op == REDIT_INSIDE);
        case REDIT_PCROSSING:
        case REDIT_PINSIDE:
            return reditPickPolyBox(static_cast<reditPolygon*>(packet)->poly, window,
                                    op == REDIT_PINSIDE);
        case REDIT_LINE:
            return reditPickLine(packet);
        case REDIT_CIRCLE:
            return reditPickCircle(packet);
        case REDIT_ARC:
            return reditPickArc(packet);
        case REDIT_TEXTWINDOW:
        case REDIT_TEXTLINE:
            return PickText(op, packet);
        case REDIT_TEXTIOP:
            return SelectText();
        default:
            return REDIT_OK;
    }
}

}  // namespace zun::kestrix
