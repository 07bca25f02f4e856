// The handlers of the raster edit engine, one group per file, as the dispatcher routes to them.
// Every handler returns a `reditStatusCode`; packets are those of raster_edit.h.
#pragma once

#include <cstdint>
#include <string>

#include "toolkit/kestrix/edit/edit_state.h"

namespace zun::kestrix {

// ---- the dispatcher's own steps (dispatch.cpp) ----
// Runs REDIT_PANIC through the dispatcher (so that it is traced) and returns its status.
int32_t reditIssuePanic();
// The pick shapes: the operations that pick while a pick is open; some of them draw while none
// is.
bool IsPickShape(int32_t op);

// ---- display and redraw (display.cpp) ----
void reditSelectModeColor();
void reditRedrawLayers(TPicture* picture);
// Sets the draw colour pair and repaints the picture.
void reditPaint(TPicture* picture, int32_t first, int32_t second);
int32_t reditOpRedraw();
int32_t reditOpHighlightRedraw();
int32_t reditOpForegroundRedraw();
int32_t reditOpLayer();
int32_t reditOpZoom(const reditZoom* packet);
int32_t reditOpLayerZoom(const reditLayerZoom* packet);
int32_t reditOpZoomSelection(const reditZoomSelection* packet);

// ---- picking (picking.cpp) ----
int32_t reditOpPickMode(int32_t op);
int32_t reditOpAdd();
int32_t reditOpRemove();
int32_t reditOpSpeckle(const reditSpeckle* packet);
int32_t reditPick(int32_t op, void* packet);
int32_t reditOpAll();
int32_t reditOpPrevious();
int32_t reditOpUnpick();
int32_t reditOpCancel();
int32_t reditOpMerge();
int32_t reditOpSpeckEnd();

// ---- pick handlers (pick_handlers.cpp) ----
// Runs the handler of pick shape `op`; `window` is the search window (the viewport, clamped).
int32_t reditRunPickHandler(int32_t op, void* packet, const gExtents& window);

// ---- selection edits (selection_edits.cpp) ----
void reditBeginEdit();
int32_t reditEndEdit();
int32_t reditErase();
int32_t reditOpTransform(int32_t op, void* packet);
int32_t reditOpCopy(const reditCopy* packet);
int32_t reditOpArray(int32_t op, void* packet);
int32_t reditOpScaleSelection(reditScaleSelection* packet, bool picked);
int32_t reditOpApply();
int32_t reditOpUndo();
int32_t reditOpClear();

// ---- whole image (whole_image.cpp) ----
int32_t reditOpCrop(reditCrop* packet);
int32_t reditOpFlip(const reditFlip* packet);
int32_t reditOpTurn(const reditTurn* packet);
int32_t reditOpInvert();
int32_t reditOpResize(const reditResize* packet);
int32_t reditOpCenter(const reditPoint* packet);
int32_t reditOpDeskew(const reditDeskew* packet);

// ---- drawing (drawing.cpp) ----
int32_t reditDrawPoint(reditPoint* packet);
int32_t reditDrawLine(reditLine* packet);
int32_t reditDrawPline(reditPline* packet);
int32_t reditDrawCircle(reditCircle* packet);
int32_t reditDrawArc(reditArc* packet);
int32_t reditDrawPolygon(reditPolygon* packet);
int32_t reditDrawFont(reditPolygon* packet);
int32_t reditOpBeginRasterize(const reditBeginRasterize* packet);
int32_t reditOpEndRasterize();

// ---- images and files (image_files.cpp) ----
int32_t reditOpCreate(const reditCreate* packet);
int32_t reditOpLoad(const reditLoad* packet);
int32_t reditOpSave(reditSave* packet);
int32_t reditOpSaveSelection(const reditSaveSelection* packet);
int32_t reditOpStatus(reditStatus* packet);
int32_t reditOpBounds(reditBounds* packet);
int32_t reditOpClose();
int32_t reditOpGetRow(const reditRow* packet);
int32_t reditOpPutRow(const reditRow* packet);

// ---- cut and paste (cut_paste.cpp) ----
int32_t reditOpCut(reditCut* packet);
int32_t reditOpPaste(const reditPaste* packet);

// ---- measures and snap (measures.cpp) ----
int32_t reditOpWidth(reditPoint* packet);
int32_t reditOpSpeckleSize(reditPoint* packet);
int32_t reditOpSnap(reditSnap* packet);

// ---- vectorising, page and text (page_text.cpp) ----
int32_t reditOpConvert(reditConvert* packet);
int32_t reditOpContour(reditContour* packet);
int32_t reditOpEdge(reditEdge* packet);
int32_t reditOpConvertText(reditTextConvert* packet);
int32_t reditOpPageClean(int32_t op, const reditClean* packet);
int32_t reditOpRecognition(int32_t op, void* packet);
// Writes a picture as a CALS G4 file for diagnostics; 1 when written.
int32_t WriteDebugImage(TPicture* picture, const char* fileName);

// ---- warp (warp.cpp) ----
int32_t reditOpWarp(reditWarp* packet);

// ---- call trace (call_trace.cpp) ----
void reditTrace(int32_t op, const void* packet);
// A name with every backslash doubled, as it stands in a string literal.
std::string reditTraceEscape(const char* name);

}  // namespace zun::kestrix
