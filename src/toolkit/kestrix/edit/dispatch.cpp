// `RasterEdit`: the entry point of the raster edit engine and its routing.
//
// A call clears the toolkit last error, is traced, and is then served in one of two ways. Light
// operations (settings, pick modes, layers, status, single rows) run at once and touch neither
// heap nor pool, because the host calls them many times in a row. Every other operation is
// counted: the outermost counted call creates the toolkit heap and the OGMM pool and destroys
// both on its way out, so that every short-lived allocation of the toolkit lives exactly as long
// as that call. After a memory failure has lost the current image (REDIT_PANIC), counted calls
// are served by a reduced service that can still save, redraw and close. Whatever the path, the
// current raster layer is finally pointed at the current image.
#include <cstdio>
#include <optional>

#include "toolkit/kestrix/edit/edit_handlers.h"
#include "toolkit/kestrix/edit/edit_pictures.h"
#include "toolkit/kestrix/picture/ogmm_pool.h"
#include "toolkit/kestrix/picture/toolkit_heap.h"

namespace zun::kestrix {
namespace {

bool IsLightOperation(int32_t op) {
    switch (op) {
        case REDIT_SPECKLE:
        case REDIT_ADD:
        case REDIT_STATUS:
        case REDIT_FUNCTION:
        case REDIT_REMOVE:
        case REDIT_COLOR:
        case REDIT_PICK_SELECT:
        case REDIT_PICK_CUT:
        case REDIT_PANIC:
        case REDIT_GET_DEFAULTS:
        case REDIT_SET_DEFAULTS:
        case REDIT_SET_CUR_RAST_LAYER:
        case REDIT_SET_LAYER_VISIBLE:
        case REDIT_SET_COLOR_BY_LAYER:
        case REDIT_SET_INSERT_BY_LAYER:
        case REDIT_PICK_ENT:
        case REDIT_PICK_SHOW_ENT:
        case REDIT_LAYER_STATUS:
        case REDIT_GET_ROW:
        case REDIT_PUT_ROW:
        case REDIT_RESET_DPI:
            return true;
        default:
            return false;
    }
}

int32_t ServeLight(int32_t op, void* packet) {
    switch (op) {
        case REDIT_SPECKLE:
            return reditOpSpeckle(static_cast<reditSpeckle*>(packet));
        case REDIT_ADD:
            return reditOpAdd();
        case REDIT_REMOVE:
            return reditOpRemove();
        case REDIT_PICK_SELECT:
        case REDIT_PICK_CUT:
        case REDIT_PICK_ENT:
        case REDIT_PICK_SHOW_ENT:
            return reditOpPickMode(op);
        case REDIT_STATUS:
            return reditOpStatus(static_cast<reditStatus*>(packet));
        case REDIT_FUNCTION:
            return reditOpFunction(static_cast<reditFunction*>(packet));
        case REDIT_COLOR:
            return reditOpColor(static_cast<reditColor*>(packet));
        case REDIT_PANIC:
            return reditOpPanic();
        case REDIT_GET_DEFAULTS:
            return reditOpGetDefaults(static_cast<reditDefaults*>(packet));
        case REDIT_SET_DEFAULTS:
            return reditOpSetDefaults(static_cast<reditDefaults*>(packet));
        case REDIT_SET_CUR_RAST_LAYER:
            return reditOpSetCurrentLayer(static_cast<reditCurRastLayer*>(packet));
        case REDIT_SET_LAYER_VISIBLE:
            return reditOpSetLayerVisible(static_cast<reditLayerVisible*>(packet));
        case REDIT_SET_COLOR_BY_LAYER:
            return reditOpSetLayerColor(static_cast<reditLayerColor*>(packet));
        case REDIT_SET_INSERT_BY_LAYER:
            return reditOpSetLayerInsert(static_cast<reditLayerInsert*>(packet));
        case REDIT_LAYER_STATUS:
            return reditOpLayerStatus(static_cast<reditLayerStatus*>(packet));
        case REDIT_GET_ROW:
            return reditOpGetRow(static_cast<reditRow*>(packet));
        case REDIT_PUT_ROW:
            return reditOpPutRow(static_cast<reditRow*>(packet));
        case REDIT_RESET_DPI:
            return reditOpResetDpi(static_cast<reditResetDPI*>(packet));
        default:
            return REDIT_OK;
    }
}

// Keeps the nesting count of one counted call and, for the outermost one, the toolkit heap and
// the OGMM pool. The destructor is the common exit.
class CountedCall {
public:
    CountedCall() {
        reditSession& s = Session();
        ++s.nesting;
        if (!ToolkitHeapIsOpen() && !ToolkitHeapOpen()) {
            --s.nesting;
            return;
        }
        if (ZUN_initOGMMPool() == 0) {
            ToolkitHeapClose();
            --s.nesting;
            return;
        }
        entered_ = true;
    }
    ~CountedCall() {
        if (!entered_) return;
        reditSession& s = Session();
        --s.nesting;
        if (s.nesting <= 0) {
            s.nesting = 0;
            ToolkitHeapClose();
            OGMMDestroyPool();
        }
        reditDebugMessage("After Zizevov", 1);
    }
    CountedCall(const CountedCall&) = delete;
    CountedCall& operator=(const CountedCall&) = delete;
    bool Entered() const { return entered_; }

private:
    bool entered_ = false;
};

// The bookkeeping of a successful pick: it stands as the last pick of the sequence.
void RecordPick(int32_t op) {
    reditSession& s = Session();
    s.exchangeAtPick = s.exchange;
    s.exchange = false;
    ++s.pickCount;
    s.lastPickUndone = false;
    s.lastPickOp = op;
    s.selectModeAtPick = s.selectMode;
}

// A selection call: closes the pick; with something picked folds a pending "all" pick, puts the
// selection into the selection slot and runs the handler.
template <typename Handler>
int32_t SelectionCall(Handler handler, int32_t exchangeMode = kSelectRemove) {
    reditSession& s = Session();
    s.pickOpen = false;
    s.mergedPick = false;
    if (s.pickCount == 0) return REDIT_OK;
    reditBeginEdit();
    if (s.selectMode == exchangeMode) reditExchangeSlots();
    return handler();
}

int32_t DrawShape(int32_t op, void* packet) {
    switch (op) {
        case REDIT_POLYGON:
            return reditDrawPolygon(static_cast<reditPolygon*>(packet));
        case REDIT_LINE:
            return reditDrawLine(static_cast<reditLine*>(packet));
        case REDIT_ARC:
            return reditDrawArc(static_cast<reditArc*>(packet));
        case REDIT_CIRCLE:
            return reditDrawCircle(static_cast<reditCircle*>(packet));
        case REDIT_PLINE:
            return reditDrawPline(static_cast<reditPline*>(packet));
        case REDIT_POINT:
            return reditDrawPoint(static_cast<reditPoint*>(packet));
        case REDIT_FONT:
            return reditDrawFont(static_cast<reditPolygon*>(packet));
        default:
            return REDIT_OK;
    }
}

int32_t RoutePickShape(int32_t op, void* packet) {
    reditSession& s = Session();
    if (s.pickOpen) {
        const int32_t status = reditPick(op, packet);
        if (status == REDIT_OK) RecordPick(op);
        return status;
    }
    UndoOff(s.selection);
    return DrawShape(op, packet);
}

// Images and files, cut and paste.
std::optional<int32_t> RouteImageAndFiles(int32_t op, void* packet) {
    reditSession& s = Session();
    switch (op) {
        case REDIT_LOAD:
            s.layerRedraw = true;
            return reditOpLoad(static_cast<reditLoad*>(packet));
        case REDIT_CREATE:
            s.layerRedraw = true;
            return reditOpCreate(static_cast<reditCreate*>(packet));
        case REDIT_SAVE:
            return reditOpSave(static_cast<reditSave*>(packet));
        case REDIT_CLOSE:
            return reditOpClose();
        case REDIT_SAVE_SELECTION:
            return reditOpSaveSelection(static_cast<reditSaveSelection*>(packet));
        case REDIT_BOUNDS:
            return reditOpBounds(static_cast<reditBounds*>(packet));
        case REDIT_PASTE: {
            const int32_t status = reditOpPaste(static_cast<reditPaste*>(packet));
            s.pickOpen = false;
            s.mergedPick = false;
            s.exchange = false;
            return status;
        }
        case REDIT_CUT:
            return SelectionCall([&] { return reditOpCut(static_cast<reditCut*>(packet)); });
        default:
            return std::nullopt;
    }
}

// The picking operations that are not pick shapes.
std::optional<int32_t> RoutePicking(int32_t op, void* /*packet*/) {
    reditSession& s = Session();
    switch (op) {
        case REDIT_PREVIOUS: {
            if (s.pickCount != 0) return REDIT_PICK_IS_OPEN;
            const bool exchangeBefore = s.exchange;
            const int32_t status = reditOpPrevious();
            if (status == REDIT_OK) {
                s.exchange = exchangeBefore;
                RecordPick(REDIT_PREVIOUS);
            }
            return status;
        }
        case REDIT_ALL: {
            if (!s.pickOpen) return REDIT_OK;
            const int32_t status = reditOpAll();
            if (status == REDIT_OK) RecordPick(REDIT_ALL);
            return status;
        }
        case REDIT_UNPICK:
            if (!s.pickOpen || s.pickCount == 0) return REDIT_OK;
            return reditOpUnpick();
        case REDIT_SPECK_END:
            s.pickOpen = false;
            s.mergedPick = false;
            s.speckleMode = false;
            if (s.pickCount == 0) return REDIT_OK;
            if (s.selectMode == kSelectRemove) reditExchangeSlots();
            return reditOpSpeckEnd();
        case REDIT_CANCEL:
            return reditOpCancel();
        case REDIT_MERGE:
            return reditOpMerge();
        default:
            return std::nullopt;
    }
}

// The edits of the selection, undo, clear and apply.
std::optional<int32_t> RouteSelectionEdits(int32_t op, void* packet) {
    reditSession& s = Session();
    switch (op) {
        case REDIT_ERASE: {
            const int32_t status = SelectionCall([] { return reditErase(); });
            s.entityPick = false;
            return status;
        }
        case REDIT_MOVE:
        case REDIT_ROTATE:
        case REDIT_SCALE:
        case REDIT_MIRROR:
            return SelectionCall([&] { return reditOpTransform(op, packet); });
        case REDIT_COPY:
            return SelectionCall([&] { return reditOpCopy(static_cast<reditCopy*>(packet)); });
        case REDIT_RECT_ARRAY:
        case REDIT_POLAR_ARRAY:
            return SelectionCall([&] { return reditOpArray(op, packet); });
        case REDIT_SCALE_SELECTION: {
            s.pickOpen = false;
            s.mergedPick = false;
            const bool picked = s.pickCount != 0;
            if (picked) {
                reditBeginEdit();
                if (s.selectMode == kSelectRemove) reditExchangeSlots();
            }
            s.exchange = false;
            const int32_t status =
                reditOpScaleSelection(static_cast<reditScaleSelection*>(packet), picked);
            s.drawTarget = &s.work1;
            return status;
        }
        case REDIT_UNDO:
            return reditOpUndo();
        case REDIT_CLEAR:
            return reditOpClear();
        case REDIT_APPLY:
            return reditOpApply();
        default:
            return std::nullopt;
    }
}

// The operations on the image as a whole; all but crop and deskew leave the whole image as the
// previous selection.
std::optional<int32_t> RouteWholeImage(int32_t op, void* packet) {
    reditSession& s = Session();
    switch (op) {
        case REDIT_DESKEW:
            return SelectionCall([&] { return reditOpDeskew(static_cast<reditDeskew*>(packet)); },
                                 kSelectAdd);
        case REDIT_CROP:
            return reditOpCrop(static_cast<reditCrop*>(packet));
        case REDIT_FLIP:
            s.exchange = true;
            return reditOpFlip(static_cast<reditFlip*>(packet));
        case REDIT_INVERT:
            s.exchange = true;
            return reditOpInvert();
        case REDIT_RESIZE:
            s.exchange = true;
            return reditOpResize(static_cast<reditResize*>(packet));
        case REDIT_TURN:
            s.exchange = true;
            return reditOpTurn(static_cast<reditTurn*>(packet));
        case REDIT_CENTER:
            s.exchange = true;
            return reditOpCenter(static_cast<reditPoint*>(packet));
        default:
            return std::nullopt;
    }
}

// Drawing, redrawing and zoom.
std::optional<int32_t> RouteDisplayAndDrawing(int32_t op, void* packet) {
    switch (op) {
        case REDIT_BEGIN_RASTERIZE:
            return reditOpBeginRasterize(static_cast<reditBeginRasterize*>(packet));
        case REDIT_END_RASTERIZE:
            return reditOpEndRasterize();
        case REDIT_REDRAW:
            return reditOpRedraw();
        case REDIT_ZOOM:
            return reditOpZoom(static_cast<reditZoom*>(packet));
        case REDIT_LAYER:
            return reditOpLayer();
        case REDIT_LAYER_ZOOM:
            return reditOpLayerZoom(static_cast<reditLayerZoom*>(packet));
        case REDIT_HIGHLIGHT_REDRAW:
            reditOpHighlightRedraw();
            return REDIT_OK;
        case REDIT_FOREGROUND_REDRAW:
            reditOpForegroundRedraw();
            return REDIT_OK;
        case REDIT_ZOOM_SELECTION:
            return SelectionCall(
                [&] { return reditOpZoomSelection(static_cast<reditZoomSelection*>(packet)); });
        default:
            return std::nullopt;
    }
}

// Measures, snap, vectorising, recognition, page clean-up and warp.
std::optional<int32_t> RouteEngines(int32_t op, void* packet) {
    switch (op) {
        case REDIT_SNAP:
            return reditOpSnap(static_cast<reditSnap*>(packet));
        case REDIT_WIDTH:
            return reditOpWidth(static_cast<reditPoint*>(packet));
        case REDIT_SPECKLE_SIZE:
            return reditOpSpeckleSize(static_cast<reditPoint*>(packet));
        case REDIT_CONVERT:
            return SelectionCall(
                [&] { return reditOpConvert(static_cast<reditConvert*>(packet)); });
        case REDIT_CONTOUR:
            return SelectionCall(
                [&] { return reditOpContour(static_cast<reditContour*>(packet)); });
        case REDIT_EDGE:
            return SelectionCall([&] { return reditOpEdge(static_cast<reditEdge*>(packet)); });
        case REDIT_CONVERT_TEXT:
            return SelectionCall(
                [&] { return reditOpConvertText(static_cast<reditTextConvert*>(packet)); });
        case REDIT_AUTODESKEW:
        case REDIT_AUTOCLEAN:
        case REDIT_AUTOCLEANIOP:
        case REDIT_TEXT_EXTRACT:
            return reditOpPageClean(op, static_cast<reditClean*>(packet));
        case REDIT_TRAIN_TEXT:
        case REDIT_TEXT_ICR_INIT:
        case REDIT_TEXT_ICR_OPEN:
        case REDIT_TEXT_ICR_TRAIN:
        case REDIT_TEXT_ICR_SAVE:
        case REDIT_TEXT_ICR_CLOSE:
        case REDIT_TEXT_WORD_INIT:
        case REDIT_TEXT_WORD_SAVE:
        case REDIT_TEXT_TOUCH_INIT:
            return reditOpRecognition(op, packet);
        case REDIT_WARP:
            return reditOpWarp(static_cast<reditWarp*>(packet));
        default:
            return std::nullopt;
    }
}

// Routes a counted operation to its handler; codes that name no operation, and those without
// effect, yield 0.
int32_t RouteCounted(int32_t op, void* packet) {
    if (IsPickShape(op)) return RoutePickShape(op, packet);
    for (auto route : {RouteImageAndFiles, RoutePicking, RouteSelectionEdits, RouteWholeImage,
                       RouteDisplayAndDrawing, RouteEngines}) {
        if (const std::optional<int32_t> status = route(op, packet)) return *status;
    }
    return REDIT_OK;
}

// Operations without any effect, also in normal service.
bool HasNoEffect(int32_t op) {
    return op == REDIT_CANVAS || op == REDIT_REPLACE || op == REDIT_ROTATE_ALL;
}

bool NamesCountedOperation(int32_t op) {
    return op >= REDIT_LOAD && op <= REDIT_RESET_DPI && op != 18 && op != 20 && op != 40 &&
           op != 43 && op != 65 && op != 83 && !HasNoEffect(op) && !IsLightOperation(op);
}

// The reduced service once the current image is lost: saving, redrawing, zooming, bounds and
// closing still act; every other operation is refused with "image lost".
int32_t reditPanicDispatch(int32_t op, void* packet) {
    switch (op) {
        case REDIT_SAVE:
        case REDIT_REDRAW:
        case REDIT_ZOOM:
        case REDIT_CLOSE:
        case REDIT_BOUNDS:
        case REDIT_LAYER_ZOOM:
            return RouteCounted(op, packet);
        default:
            return NamesCountedOperation(op) ? REDIT_IMAGE_LOST : REDIT_OK;
    }
}

// The layer step: the current layer always holds the picture the last call left current.
void KeepLayerOnCurrentImage() {
    reditSession& s = Session();
    if (s.layer) s.layer->image = s.current;
}

}  // namespace

bool IsPickShape(int32_t op) {
    switch (op) {
        case REDIT_WINDOW:
        case REDIT_POLYGON:
        case REDIT_LINE:
        case REDIT_ARC:
        case REDIT_CIRCLE:
        case REDIT_OBJECT:
        case REDIT_PLINE:
        case REDIT_VIEW:
        case REDIT_POINT:
        case REDIT_CROSSING:
        case REDIT_PCROSSING:
        case REDIT_INSIDE:
        case REDIT_PINSIDE:
        case REDIT_TEXTLINE:
        case REDIT_TEXTWINDOW:
        case REDIT_CONTOURIOP:
        case REDIT_FONT:
        case REDIT_OUTSIDE_WINDOW:
        case REDIT_TEXTIOP:
            return true;
        default:
            return false;
    }
}

int32_t reditIssuePanic() {
    return RasterEdit(REDIT_PANIC, nullptr);
}

}  // namespace zun::kestrix

int32_t reditDebugMessage(const char* /*text*/, int32_t /*level*/) {
    return 0;
}

using namespace zun::kestrix;

int32_t RasterEdit(int32_t op, void* packet) {
    rastClearLastError();
    reditTrace(op, packet);
    if (op != REDIT_SET_CUR_RAST_LAYER) Session().workImagesUnused = false;
    int32_t status = REDIT_OK;
    if (IsLightOperation(op)) {
        status = ServeLight(op, packet);
    } else {
        CountedCall call;
        if (!call.Entered()) return REDIT_NO_MEMORY;
        status = Session().imageLost ? reditPanicDispatch(op, packet) : RouteCounted(op, packet);
    }
    KeepLayerOnCurrentImage();
    return status;
}
