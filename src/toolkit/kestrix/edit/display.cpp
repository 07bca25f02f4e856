// Display and redraw: the engine owns no screen, it hands the rows of a picture to the display
// callbacks the host registered, after telling the colour callback which colour pair the coming
// rows stand for (foreground for image pixels, highlight for the selection, background for
// erased pixels). Handlers repaint only what changed; REDIT_REDRAW repaints everything by the
// pick state.
#include <algorithm>
#include <cmath>

#include "toolkit/kestrix/edit/edit_handlers.h"
#include "toolkit/kestrix/edit/edit_pictures.h"

namespace zun::kestrix {
namespace {

// The part of the view that a picture is painted through: viewport (image pixels) and canvas.
struct View {
    gExtents viewport;
    int32_t columns, rows, offsetX, offsetY;
};

// When the canvas shows the viewport one pixel for one (the host's usual view), a pass need only
// cover the tiles of the picture that hold black pixels: the rows outside them would paint
// nothing. Any other scale is painted whole, so that the scaler sees the window it always sees.
// False when there is nothing to paint.
bool ClipToInk(TPicture* picture, View& view) {
    const gExtents& v = view.viewport;
    const bool oneForOne = v.xmax - v.xmin == view.columns && v.ymax - v.ymin == view.rows &&
                           v.xmin == std::floor(v.xmin) && v.ymin == std::floor(v.ymin);
    if (!oneForOne) return true;
    if (IsEmpty(picture)) return false;
    double x0, y0, x1, y1;
    rastGetImageBounds(picture, &x0, &y0, &x1, &y1);
    const double left = std::max(v.xmin, x0);
    const double top = std::max(v.ymin, y0);
    const double right = std::min(v.xmax, x1 + 1);
    const double bottom = std::min(v.ymax, y1 + 1);
    if (right <= left || bottom <= top) return false;
    view.offsetX += static_cast<int32_t>(left - v.xmin);
    view.offsetY += static_cast<int32_t>(top - v.ymin);
    view.columns = static_cast<int32_t>(right - left);
    view.rows = static_cast<int32_t>(bottom - top);
    view.viewport = {left, top, right, bottom};
    return true;
}

// Paints a picture through the edit state's current view in (first, second).
void PaintThroughView(TPicture* picture, int32_t first, int32_t second) {
    reditSession& s = Session();
    if (!picture || !s.layerRedraw || s.canvasColumns == 0 || s.canvasRows == 0) return;
    if (s.colorCallback) s.colorCallback(first, second);
    View view{s.viewport, s.canvasColumns, s.canvasRows, s.canvasOffsetX, s.canvasOffsetY};
    if (!ClipToInk(picture, view)) return;
    const DisplayCallbacks& d = s.display;
    if (d.zoom) {
        rastDisplayImageAsLineDraw(picture, d.zoom, view.offsetX, view.offsetY, view.columns,
                                   view.rows, &view.viewport);
    } else {
        rastDisplayImage(picture, d.context, d.init, d.term, d.rowBuffer, d.rowSink, d.bitmapBuffer,
                         d.bitmapSink, view.offsetX, view.offsetY, view.columns, view.rows,
                         &view.viewport);
    }
}

// Paints one picture for one layer in (first, second).
void PaintForLayer(int32_t index, TPicture* picture, int32_t first, int32_t second) {
    reditLoadLayerView(index);
    PaintThroughView(picture, first, second);
}

bool PickIsNormal() {
    const reditSession& s = Session();
    return s.lastPickOp != REDIT_ALL || s.lastPickUndone;
}

// The picture holding the selected pixels and the one holding the rest, by select mode.
TPicture* SelectedSlot() {
    reditSession& s = Session();
    return s.selectMode == kSelectRemove ? s.current : s.selection;
}
TPicture* UnselectedSlot() {
    reditSession& s = Session();
    return s.selectMode == kSelectRemove ? s.selection : s.current;
}

}  // namespace

void reditSelectModeColor() {
    reditSession& s = Session();
    if (s.selectMode == kSelectAdd) {
        reditSetDrawColors(s.highlight, s.foreground);
    } else if (s.selectMode == kSelectRemove && s.speckleMode && s.speckleColor == kSpeckleWhite) {
        reditSetDrawColors(s.background, s.foreground);
    } else {
        reditSetDrawColors(s.foreground, s.foreground);
    }
}

void reditRedrawLayers(TPicture* picture) {
    reditSession& s = Session();
    const int32_t currentIndex = s.layerIndex;
    if (picture && picture == s.current) {
        for (int32_t i = 0; i < static_cast<int32_t>(s.layers.size()); ++i) {
            RasterLayer* layer = s.layers[static_cast<size_t>(i)];
            if (!layer || layer == s.layer || !layer->visible) continue;
            PaintForLayer(i, layer->image, layer->color, layer->highlight);
        }
    }
    if (s.layer && !s.layer->visible) {
        reditLoadLayerView(currentIndex);
        return;
    }
    if (s.layer) {
        PaintForLayer(currentIndex, picture, s.drawFirst, s.drawSecond);
    } else {
        // Without a layer table the edit state's own view is used.
        PaintThroughView(picture, s.drawFirst, s.drawSecond);
    }
}

void reditPaint(TPicture* picture, int32_t first, int32_t second) {
    reditSetDrawColors(first, second);
    reditRedrawLayers(picture);
}

int32_t reditOpRedraw() {
    reditSession& s = Session();
    const int32_t fg = s.foreground;
    const int32_t hl = s.highlight;
    if (!s.pickOpen || s.pickCount == 0) {
        reditPaint(s.current, fg, fg);
    } else if (s.entityPick) {
        reditPaint(s.current, fg, fg);
        if (s.showEntity) reditPaint(s.work1, hl, fg);
    } else if (PickIsNormal()) {
        if (s.pickCut) {
            reditPaint(SelectedSlot(), hl, fg);
            reditPaint(UnselectedSlot(), fg, fg);
        } else {
            reditPaint(UnselectedSlot(), fg, fg);
            reditPaint(SelectedSlot(), hl, fg);
        }
    } else {
        const int32_t first = s.selectModeAtPick == kSelectAdd ? hl : fg;
        reditPaint(s.current, first, fg);
        reditPaint(s.selection, first, fg);
    }
    reditSelectModeColor();
    return REDIT_OK;
}

int32_t reditOpHighlightRedraw() {
    reditSession& s = Session();
    const int32_t fg = s.foreground;
    const int32_t hl = s.highlight;
    if (s.pickOpen && s.pickCount != 0) {
        if (s.entityPick) {
            if (s.showEntity) reditPaint(s.work1, hl, fg);
        } else if (PickIsNormal()) {
            reditPaint(SelectedSlot(), hl, fg);
        } else if (s.selectModeAtPick == kSelectAdd) {
            reditPaint(s.current, hl, fg);
            reditPaint(s.selection, hl, fg);
        }
    }
    reditSelectModeColor();
    return REDIT_OK;
}

int32_t reditOpForegroundRedraw() {
    reditSession& s = Session();
    const int32_t fg = s.foreground;
    if (!s.pickOpen || s.pickCount == 0 || s.entityPick) {
        reditPaint(s.current, fg, fg);
    } else if (PickIsNormal()) {
        reditPaint(UnselectedSlot(), fg, fg);
    } else if (s.selectModeAtPick != kSelectAdd) {
        reditPaint(s.current, fg, fg);
        reditPaint(s.selection, fg, fg);
    }
    reditSelectModeColor();
    return REDIT_OK;
}

int32_t reditOpLayer() {
    reditSession& s = Session();
    if (s.layerRedraw) {
        reditPaint(s.current, s.background, s.foreground);
        s.layerRedraw = false;
    } else {
        s.layerRedraw = true;
        reditPaint(s.current, s.foreground, s.foreground);
    }
    return REDIT_OK;
}

int32_t reditOpZoom(const reditZoom* packet) {
    if (!packet) return REDIT_OK;
    reditSession& s = Session();
    // The edit state's view only: a layer keeps its own, set by REDIT_LAYER_ZOOM.
    CopyView(*packet, s);
    return REDIT_OK;
}

int32_t reditOpLayerZoom(const reditLayerZoom* packet) {
    if (!packet) return REDIT_OK;
    CopyView(*packet, Session());
    if (RasterLayer* layer = reditGetLayer(packet->layer)) CopyView(*packet, *layer);
    return REDIT_OK;
}

int32_t reditOpZoomSelection(const reditZoomSelection* packet) {
    reditSession& s = Session();
    if (!s.selection || !packet) return REDIT_OK;
    reditPaint(s.selection, s.foreground, s.foreground);
    const double width = rastGetImageWidth(s.selection);
    const double height = rastGetImageHeight(s.selection);
    const double columnDpi = rastGetImageColumnDPI(s.selection);
    const double rowDpi = rastGetImageRowDPI(s.selection);
    if (packet->function && columnDpi > 0 && rowDpi > 0) {
        gExtents whole{0.0, 0.0, width, height};
        rastDisplayImageAsLineDraw(s.selection, packet->function, 0, 0,
                                   static_cast<int32_t>(width * packet->columnDpi / columnDpi),
                                   static_cast<int32_t>(height * packet->rowDpi / rowDpi), &whole);
    }
    return reditEndEdit();
}

}  // namespace zun::kestrix
