// Drawing CAD geometry into the raster: REDIT_BEGIN_RASTERIZE starts a drawing, the pick shape
// codes sent while no pick is open paint strokes into the draw target (the selection image, so
// that the drawing shows as a selection), and REDIT_END_RASTERIZE commits them as one undoable
// change. While a rescaled selection waits to be placed (REDIT_SCALE_SELECTION) the strokes go
// into it instead, with every coordinate c mapped to (c - offset) x scale.
#include <cmath>
#include <vector>

#include "toolkit/kestrix/edit/edit_handlers.h"
#include "toolkit/kestrix/edit/edit_pictures.h"
#include "toolkit/kestrix/picture/tool_error.h"

namespace zun::kestrix {
namespace {

constexpr int32_t kBlack = 1;
constexpr int32_t kWhite = 0;

bool ScaledPending() {
    return Session().pastePending;
}

void MapX(double& x) {
    const reditSession& s = Session();
    x = (x - s.pasteOffsetX) * s.pasteScale;
}
void MapY(double& y) {
    const reditSession& s = Session();
    y = (y - s.pasteOffsetY) * s.pasteScale;
}
void MapPoint(gPoint& p) {
    MapX(p.x);
    MapY(p.y);
}
void MapLength(double& v) {
    v = std::trunc(v * Session().pasteScale);
}
void MapWidth(int32_t& w) {
    w = static_cast<int32_t>(std::trunc(static_cast<double>(w) * Session().pasteScale));
}

// The picture the strokes go into: the scaled selection while one is pending, else the
// selection image.
TPicture* Target() {
    reditSession& s = Session();
    if (!ScaledPending()) s.drawTarget = &s.selection;
    return s.drawTarget ? *s.drawTarget : s.selection;
}

// Sets the pen: black, with 0 and 1 both meaning one pixel.
void SetPen(int32_t width) {
    reditSession& s = Session();
    const uint32_t pen = static_cast<uint32_t>(width) <= 1 ? 1u : static_cast<uint32_t>(width);
    rastSetGCColor(&s.gc, kBlack);
    rastSetGCLineWidth(&s.gc, static_cast<double>(pen));
}

int32_t DrawStatus(bool drawn) {
    return !drawn && rastLastErrorIs(tool_error::kNoMemory) ? REDIT_DRAW_NO_MEMORY : REDIT_OK;
}

// Circles and arcs alike: their centre is a point, their radius a length.
template <typename Round>
void MapCentreAndRadius(Round& shape) {
    MapX(shape.xcenter);
    MapY(shape.ycenter);
    MapLength(shape.radius);
}

}  // namespace

int32_t reditDrawPoint(reditPoint* packet) {
    if (!packet) return REDIT_OK;
    if (ScaledPending()) {
        MapPoint(packet->source);
        MapWidth(packet->width);
    }
    TPicture* target = Target();
    SetPen(packet->width);
    return DrawStatus(rastPoint(target, &packet->source, &Session().gc) != 0);
}

int32_t reditDrawLine(reditLine* packet) {
    if (!packet) return REDIT_OK;
    if (ScaledPending()) {
        MapX(packet->source.x1);
        MapY(packet->source.y1);
        MapX(packet->source.x2);
        MapY(packet->source.y2);
        MapWidth(packet->width);
    }
    TPicture* target = Target();
    SetPen(packet->width);
    return DrawStatus(rastLine(target, &packet->source, &Session().gc) != 0);
}

int32_t reditDrawPline(reditPline* packet) {
    if (!packet) return REDIT_OK;
    if (ScaledPending()) {
        for (int32_t i = 0; packet->source.vertlst && i < packet->source.vertcnt; ++i)
            MapPoint(packet->source.vertlst[i]);
        MapWidth(packet->width);
    }
    TPicture* target = Target();
    if (packet->source.vertcnt < 2 || !packet->source.vertlst) return REDIT_OK;
    SetPen(packet->width);
    return DrawStatus(rastDrawPline(target, &packet->source, &Session().gc) != 0);
}

namespace {

// Circles and arcs draw alike: the centre is mapped as a point and the radius as a length.
template <typename Packet, typename Draw>
int32_t DrawRound(Packet* packet, Draw draw) {
    if (!packet) return REDIT_OK;
    if (ScaledPending()) {
        MapCentreAndRadius(packet->source);
        MapWidth(packet->width);
    }
    TPicture* target = Target();
    SetPen(packet->width);
    return DrawStatus(draw(target, &packet->source, &Session().gc) != 0);
}

}  // namespace

int32_t reditDrawCircle(reditCircle* packet) {
    return DrawRound(packet, rastDrawCircle);
}

int32_t reditDrawArc(reditArc* packet) {
    return DrawRound(packet, rastDrawArc);
}

int32_t reditDrawPolygon(reditPolygon* packet) {
    if (!packet) return REDIT_OK;
    if (ScaledPending()) {
        for (int32_t i = 0; packet->poly.vertlst && i < packet->poly.vertcnt; ++i)
            MapPoint(packet->poly.vertlst[i]);
    }
    TPicture* target = Target();
    rastSetGCColor(&Session().gc, kBlack);
    return DrawStatus(rastDrawFilledPolygon(target, &packet->poly, &Session().gc) != 0);
}

namespace {

// One closed outline of a glyph: vertices [first, end) of the packet's list.
struct Contour {
    int32_t first;
    int32_t end;
};

// Splits concatenated glyph outlines. A contour starts at its start vertex S and always takes
// the vertex after it; the start box is their bounding box. A later vertex is "near" when it lies
// in the start box or within one pixel of S. The contour is followed while it has not yet left
// and come back near S; the first vertex that is not near after the return starts the next
// contour. The last vertex of each contour is then set to S, so that it closes exactly.
std::vector<Contour> SplitContours(gPolygon& polygon) {
    std::vector<Contour> contours;
    const int32_t n = polygon.vertcnt;
    gPoint* v = polygon.vertlst;
    int32_t i = 0;
    while (i < n) {
        const gPoint start = v[i];
        int32_t j = i + 1;
        double x0 = start.x, x1 = start.x, y0 = start.y, y1 = start.y;
        if (j < n) {
            x0 = std::min(x0, v[j].x);
            x1 = std::max(x1, v[j].x);
            y0 = std::min(y0, v[j].y);
            y1 = std::max(y1, v[j].y);
            ++j;
        }
        bool left = false;
        bool returned = false;
        for (; j < n; ++j) {
            const gPoint& p = v[j];
            const bool inBox = p.x >= x0 && p.x <= x1 && p.y >= y0 && p.y <= y1;
            const bool near =
                inBox || (std::fabs(p.x - start.x) < 1 && std::fabs(p.y - start.y) < 1);
            if (returned && !near) break;
            if (left && near) returned = true;
            if (!near) left = true;
        }
        v[j - 1] = start;
        contours.push_back({i, j});
        i = j;
    }
    return contours;
}

bool FillContour(TPicture* picture, gPolygon& polygon, const Contour& c) {
    gPolygon part;
    part.vertcnt = c.end - c.first;
    part.closed = kGeometryClosed;
    part.vertlst = polygon.vertlst + c.first;
    return rastDrawFilledPolygonDbl(picture, &part, &Session().gc) != 0;
}

}  // namespace

int32_t reditDrawFont(reditPolygon* packet) {
    if (!packet || packet->poly.vertcnt < 1 || !packet->poly.vertlst) return REDIT_OK;
    if (ScaledPending()) {
        for (int32_t i = 0; i < packet->poly.vertcnt; ++i) MapPoint(packet->poly.vertlst[i]);
    }
    TPicture* target = Target();
    rastSetGCColor(&Session().gc, kBlack);
    const std::vector<Contour> contours = SplitContours(packet->poly);
    if (contours.size() == 1) return DrawStatus(FillContour(target, packet->poly, contours[0]));
    // Even-odd over all outlines: each is filled alone and XORed into an accumulator, so that an
    // outline inside another (the counter of an "o") is cut out.
    TPicture* accumulator = NewLike(target);
    TPicture* one = NewLike(target);
    bool ok = accumulator && one;
    for (size_t k = 0; ok && k < contours.size(); ++k) {
        Clear(one);
        const bool filled = FillContour(one, packet->poly, contours[k]);
        if (!filled && rastLastErrorIs(tool_error::kNoMemory)) ok = false;
        if (filled && !Xor(accumulator, one)) ok = false;
    }
    if (ok) ok = Or(target, accumulator);
    Free(accumulator);
    Free(one);
    return ok ? REDIT_OK : REDIT_DRAW_NO_MEMORY;
}

int32_t reditOpBeginRasterize(const reditBeginRasterize* packet) {
    reditSession& s = Session();
    reditReturnPickedPixels();
    s.pickOpen = false;
    s.pasteScale = 1.0;
    UndoReset(s.current);
    UndoOff(s.selection);
    Clear(s.selection);
    s.drawTarget = &s.selection;
    s.rasterizeColor = (!packet || packet->color != 0) ? kBlack : kWhite;
    rastSetGCColor(&s.gc, s.rasterizeColor);
    return REDIT_OK;
}

int32_t reditOpEndRasterize() {
    reditSession& s = Session();
    if (!s.current || !s.selection) return REDIT_OK;
    UndoOn(s.current);
    int32_t status = REDIT_OK;
    if (s.rasterizeColor == kBlack) {
        reditPaint(s.selection, s.foreground, s.foreground);
        status = reditEndEdit();
        if (status == REDIT_OK) {
            Clear(s.work2);
            TPicture* strokes = s.exchange ? s.current : s.selection;
            UndoReset(strokes);
            UndoOn(strokes);
            Clear(strokes);
            UndoToggle(strokes);
        }
    } else {
        if (!AndNot(s.current, s.selection)) {
            UndoToggle(s.current);
            UndoReset(s.current);
            status = REDIT_NO_MEMORY;
        }
        reditPaint(s.selection, s.background, s.foreground);
    }
    rastSetGCColor(&s.gc, kBlack);
    return status;
}

}  // namespace zun::kestrix
