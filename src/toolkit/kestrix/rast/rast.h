// The rast picture interface: the toolkit's public calls over pictures, used by the edit engine,
// the selection back ends and the recognition, vectorising and clean-up code instead of the
// picture layer itself.
//
// Conventions of every call here:
// - A failing call hands (error code, its own name) to ReportToolError, sets the toolkit last
//   error to the code and returns 0 (a null handle, or 0.0 for the double queries).
// - Arguments are checked in this order: the image (7), a second or third picture (7), geometry
//   and output pointers (6), the graphics context (5), then modes and ranges (8, 9, 2).
// - Doubles become pixels by one of three rules named per call: rounded, floor(v + 0.5) (sizes
//   and line widths); rounded half away from zero (wide pens, circles, arcs, circle picks);
//   truncated toward zero (thin drawing, windows, points, polygon vertices, translations).
// - A call that returns a new picture hands it to the caller. A copy flag of 1 works on a copy and
//   leaves the caller's picture alone; 0 works on the caller's picture, which the call may
//   replace or free.
// Pixel (x, y) is column x, row y; row 0 is the top row. Angles are radians.
#pragma once

#include <cstdint>

#include "toolkit/kestrix/picture/tpicture.h"
#include "toolkit/kestrix/rast/packet_geometry.h"

namespace zun::kestrix {

// The pen of the drawing calls: colour (0 white, 1 black) and line width in pixels.
struct rastGC {
    int32_t color = 1;
    int32_t lineWidth = 1;
};

// Callbacks of the display calls.
// One black run of an output row, columns inclusive.
using rastRunSinkFn = void (*)(int32_t firstColumn, int32_t lastColumn, int32_t row);
// Display start; 0 ends the display at once.
using rastDisplayInitFn = int32_t (*)(void* context, int32_t firstRow, int32_t firstColumn,
                                      int32_t rows, int32_t columns);
using rastDisplayTermFn = int32_t (*)(void* context);
// The row's runs are in the row buffer; returns the buffer for the next row, or null to stop.
using rastRowSinkFn = int32_t* (*)(void* context);
using rastBitmapSinkFn = uint32_t* (*)(void* context);

// ---- Shared point buffer ----

// Makes room for n + 1 (x, y) int pairs in the module-wide point buffer; 0 with error 1 when it
// cannot be had. Its contents are valid until the next call that uses it.
int32_t getRastPointsBuffer(int32_t n);
int32_t* rastPointsBuffer();

// ---- Allocation, copies and size ----

TPicture* rastAllocImage(double height, double width);
TPicture* rastAllocRegisterImage(TPicture* image);
int32_t rastFreeImage(TPicture* image);
int32_t rastClearImage(TPicture* image);
TPicture* rastCopyImage(TPicture* image);
TPicture* rastMaybeCopyImage(int32_t copy, TPicture* image);
// A new picture of rounded height x width holding the old contents from the top-left corner;
// the old one is freed. Null on failure, the old picture then staying the caller's.
TPicture* rastResizeImage(TPicture* image, double height, double width);

// ---- Graphics context ----

int32_t rastSetGCColor(rastGC* gc, int32_t color);
int32_t rastGetGCColor(const rastGC* gc);
int32_t rastSetGCLineWidth(rastGC* gc, double width);

// ---- Boolean operations (mode 1 consumes B) ----

int32_t rastAndImage(TPicture* a, TPicture* b, int32_t mode);
int32_t rastAndNotImage(TPicture* a, TPicture* b, int32_t mode);
int32_t rastOrImage(TPicture* a, TPicture* b, int32_t mode);
int32_t rastXorImage(TPicture* a, TPicture* b, int32_t mode);
int32_t rastNotImage(TPicture* image);
int32_t rastImageAndImage(TPicture* c, TPicture* a, TPicture* b);

// ---- Queries ----

double rastGetImageHeight(const TPicture* image);
double rastGetImageWidth(const TPicture* image);
double rastGetImageRowDPI(const TPicture* image);
double rastGetImageColumnDPI(const TPicture* image);
int32_t rastSetImageDPI(TPicture* image, double rowDpi, double columnDpi);
int32_t rastGetImageBounds(const TPicture* image, double* xmin, double* ymin, double* xmax,
                           double* ymax);
int32_t rastImageIsAllWhite(TPicture* image);
int32_t rastImageIsAllBlack(TPicture* image);
int32_t rastPixelIsWhite(const TPicture* image, const gPoint* point);
int32_t rastPixelIsBlack(const TPicture* image, const gPoint* point);
int32_t rastFindClosestBlackPixel(const TPicture* image, const gPoint* point, gPoint* found);
int32_t rastGetLastError();
int32_t rastLastErrorIs(int32_t code);
void rastClearLastError();
// Orders a packet window's corners (swapping where a minimum exceeds its maximum) and clamps
// every coordinate to the picture: x to 0 .. width - 1, y to 0 .. height - 1 (a coordinate that
// is not a number becomes 0). Changes the window in place; always 1.
int32_t reditNormalizeBox(gExtents* window, const TPicture* image);
// The same for a search window whose far sides are exclusive (the viewport that object and
// point picks and the measures search): x to 0 .. width, y to 0 .. height, so that the last
// column and row lie inside it.
int32_t reditNormalizeSearchWindow(gExtents* window, const TPicture* image);

// ---- Undo and packing ----

int32_t rastUndoProtectImage(TPicture* image);
int32_t rastUndoEnableImage(TPicture* image);
int32_t rastUndoDisableImage(TPicture* image);
int32_t rastUndoResetImage(TPicture* image);
int32_t rastUndoAbandonImage(TPicture* image);
int32_t rastUndoToggleImage(TPicture* image);
int32_t rastUndoInquireImage(TPicture* image, TPicture* target);
int32_t rastPackWhiteImage(TPicture* image);
int32_t rastPackBlackImage(TPicture* image);

// ---- Display ----

int32_t rastDisplayImageAsLineDraw(TPicture* image, rastRunSinkFn sink, int32_t firstColumn,
                                   int32_t firstRow, int32_t columns, int32_t rows,
                                   const gExtents* window);
int32_t rastDisplayImage(TPicture* image, void* context, rastDisplayInitFn init,
                         rastDisplayTermFn term, int32_t* rowBuffer, rastRowSinkFn rowSink,
                         uint32_t* bitmapBuffer, rastBitmapSinkFn bitmapSink, int32_t firstColumn,
                         int32_t firstRow, int32_t columns, int32_t rows, const gExtents* window);
int32_t rastDisplayImageAsBitmap(TPicture* image, void* sink, int32_t a, int32_t b,
                                 const gExtents* window);
int32_t rastApplyPattern(TPicture* image, const rastGC* gc);
int32_t rastApplyImage(TPicture* image, TPicture* other, const rastGC* gc);

// ---- Selection entry points ----

int32_t rastSelectObject(TPicture* source, TPicture* target, const gPoint* seed,
                         const gExtents* window, const rastGC* gc);
int32_t rastSelectObjectPoints(TPicture* source, TPicture* target, const gPolyline* seeds,
                               const gExtents* window, const rastGC* gc);
int32_t rastSelectObjectPolyLines(TPicture* source, TPicture* target, const gPolyline* polyline,
                                  const gExtents* window, const rastGC* gc);
int32_t rastSelectWindowObjects(TPicture* source, TPicture* target, const gExtents* window,
                                int32_t colour, double smallest, double largest, int32_t invert);
int32_t rastSelectSpeckles(TPicture* source, TPicture* target, const gExtents* window,
                           const rastGC* gc, double size);
int32_t rastSelectSegment(TPicture* source, TPicture* target, const gPoint* point,
                          const gExtents* window);
int32_t rastSelectLine(TPicture* source, TPicture* target, const gLine* line, int32_t traceType,
                       int32_t mode, int32_t widthHint, gLine* fitted, double* width);
int32_t rastSelectCircle(TPicture* source, TPicture* target, const gCircle* circle, int32_t mode,
                         int32_t widthHint, gCircle* fitted, double* width);
int32_t rastSelectArc(TPicture* source, TPicture* target, const gArc* arc, int32_t traceType,
                      int32_t mode, int32_t widthHint, gArc* fitted, double* width);

// ---- Drawing ----

int32_t DrawRoundEnds(TPicture* image, int32_t column, int32_t row, const rastGC* gc);
int32_t rastPoint(TPicture* image, const gPoint* point, const rastGC* gc);
int32_t rastLine(TPicture* image, const gLine* line, const rastGC* gc);
int32_t rastDrawMline(TPicture* image, const gPolyline* polyline, const rastGC* gc);
int32_t rastDrawPline(TPicture* image, const gPolyline* polyline, const rastGC* gc);
// Marks the record closed (the caller's record keeps the mark) and draws it.
int32_t rastDrawPolygon(TPicture* image, gPolyline* polyline, const rastGC* gc);
int32_t rastDrawRectangle(TPicture* image, const gExtents* box, const rastGC* gc);
int32_t rastDrawFilledRectangle(TPicture* image, const gExtents* box, const rastGC* gc);
int32_t rastDrawFilledPolygon(TPicture* image, const gPolygon* polygon, const rastGC* gc);
// Fills at sub-pixel precision; exchanges x and y in the caller's vertices and moves duplicate
// vertices out of the way, as it always has.
int32_t rastDrawFilledPolygonDbl(TPicture* image, gPolygon* polygon, const rastGC* gc);
int32_t rastDrawCircle(TPicture* image, const gCircle* circle, const rastGC* gc);
int32_t rastDrawFilledCircle(TPicture* image, const gCircle* circle, const rastGC* gc);
int32_t rastDrawArc(TPicture* image, const gArc* arc, const rastGC* gc);
int32_t rastDrawEllipse(TPicture* image, const void* ellipse, const rastGC* gc);
int32_t rastDrawFilledEllipse(TPicture* image, const void* ellipse, const rastGC* gc);
int32_t rastDrawEllipticalArc(TPicture* image, const void* ellipse, const rastGC* gc);

// ---- Geometric transforms ----

TPicture* rastTranslateImageData(TPicture* image, double dx, double dy, int32_t copy);
TPicture* rastTranslateImage(TPicture* image, double dx, double dy, int32_t copy);
TPicture* rastScaleImage(TPicture* image, double rowFactor, double columnFactor, int32_t copy);
// The window [xmin, xmax) x [ymin, ymax) scaled to rounded width x height; a crop at scale 1.
TPicture* rastScaleImageWindow(TPicture* image, double width, double height,
                               const gExtents* window);
TPicture* rastScaleImageData(TPicture* image, const gPoint* centre, double rowFactor,
                             double columnFactor, int32_t copy);
TPicture* rastRotateImageData(TPicture* image, const gPoint* centre, double angle, int32_t copy);
// The whole picture rotated into a picture just large enough; `origin` receives where the old
// pixel (0, 0) lies in the result.
TPicture* rastRotateImage(TPicture* image, double angle, gPoint* origin, int32_t copy);
TPicture* rastMirrorImageData(TPicture* image, const gPoint* point, double angle, int32_t copy);
TPicture* rastMirrorImage(TPicture* image, const gPoint* point, double angle, int32_t copy);
// Rows reversed over the tile-row count x 32 rows.
TPicture* rastHorizontalMirrorImage(TPicture* image, const gPoint* unused, int32_t copy);
// Columns reversed over the tile-column count x 32 columns.
TPicture* rastVerticalMirrorImage(TPicture* image, const gPoint* unused, int32_t copy);
TPicture* rastDiagonalMirrorImage(TPicture* image, const gPoint* point, int32_t copy);
TPicture* rastShearImage(TPicture* image, double rowShear, double columnShear, int32_t copy);

}  // namespace zun::kestrix
