// Small wrappers of the host side around `RasterEdit`: each builds one packet on the stack, runs
// one operation (a few chain several and stop at the first non-zero status) and returns the
// status, 0 for success. The whole image means the window from (0, 0) to the current picture's
// width and height as REDIT_STATUS reports them.
#pragma once

#include <cstdint>

#include "toolkit/kestrix/edit/raster_edit.h"

// Display callbacks.
int32_t RegisterDisplayCallbacks(int32_t layer, int32_t* rowBuffer, void* context,
                                 reditColorFn colour, reditDisplayInitFn start,
                                 reditRowSinkFn rowSink, reditDisplayTermFn end);
int32_t ClearDisplayCallbacks();
int32_t RegisterDefaultDisplayCallbacks(int32_t layer);
int32_t SetDefaultDisplayCallbacks(int32_t layer);
int32_t ResetDisplayAndRedraw(int32_t layer);
using DisplayColourHook = void (*)(int32_t, int32_t);
using DisplayRunHook = void (*)(int32_t firstColumn, int32_t lastColumn, int32_t row);
void SetDisplayHooks(DisplayColourHook colour, DisplayRunHook run);
void DefaultColorForwarder(int32_t first, int32_t second);
void DefaultRunForwarder(int32_t firstColumn, int32_t lastColumn, int32_t row);

// Images.
int32_t LoadRasterImage(const char* fileName);
int32_t CreateRasterImage(int32_t layer, double width, double height, double rowDpi,
                          double columnDpi);
int32_t CloseRasterImage();
int32_t SaveRasterImage(const char* fileName, int32_t format, double angle);
int32_t SaveImageAs(const char* fileName, int32_t format, double angle);
int32_t SaveRasterImageTiff(const char* fileName);
int32_t SaveRasterImageCG4(const char* fileName);
int32_t EnsureImageDpi();
int32_t ResetImageDpi(double rowDpi, double columnDpi);
int32_t FitToImageAspect(int32_t unused, int32_t* width, int32_t* height);
int32_t CutImageToPasteBuffer();
int32_t EraseWholeImage();
int32_t WriteImageRow(int32_t row, uint32_t* words);

// Layers and views.
int32_t SetCurrentRasterLayer(int32_t layer);
int32_t SetLayerVisible(int32_t layer, int32_t value);
int32_t ZoomLayer(int32_t layer, int32_t columns, int32_t rows, int32_t offsetX, int32_t offsetY);
int32_t RedrawWholeLayer(int32_t layer);
int32_t RedrawImageLayer(int32_t layer);
int32_t ZoomLayerWindow(int32_t layer, double xmin, double ymin, double xmax, double ymax,
                        double rows, double columns);
int32_t ZoomLayerWindowRedrawForeground(int32_t layer, double xmin, double ymin, double xmax,
                                        double ymax, double rows, double columns);
int32_t ZoomLayerWindowRedrawHighlight(int32_t layer, double xmin, double ymin, double xmax,
                                       double ymax, double rows, double columns);
int32_t ZoomLayerWindowRedraw(int32_t layer, double xmin, double ymin, double xmax, double ymax,
                              double rows, double columns);
int32_t ZoomLayerCornersForeground(int32_t layer, int32_t x1, int32_t y1, int32_t x2, int32_t y2,
                                   int32_t rows, int32_t columns);
int32_t ZoomLayerCornersHighlight(int32_t layer, int32_t x1, int32_t y1, int32_t x2, int32_t y2,
                                  int32_t rows, int32_t columns);
int32_t ZoomLayerCornersRedraw(int32_t layer, int32_t x1, int32_t y1, int32_t x2, int32_t y2,
                               int32_t rows, int32_t columns);
int32_t ZoomLayerWindowDefaultRedraw(int32_t layer, double xmin, double ymin, double xmax,
                                     double ymax, double rows, double columns);
int32_t RedrawForeground();
int32_t RedrawHighlight();
int32_t MergeRasterLayers(int32_t a, int32_t b);
int32_t GetLayerStatusNumber(int32_t* layer);

// Drawing into the picture.
int32_t BeginRasterize();
int32_t EndRasterize();
int32_t DrawLineRun(double x1, double y1, double x2, double y2, int32_t width);
int32_t DrawRasterRun(int32_t row, int32_t first, int32_t last, int32_t width);
int32_t DrawRowRun(int32_t row, int32_t first, int32_t last);
int32_t DrawRowRunTraced(int32_t row, int32_t first, int32_t last);
int32_t DrawBitmapRow(int32_t row, int32_t width, const uint8_t* bytes);

// Selection.
bool SelectionHasBounds();
bool GetSelectionBounds(gExtents* bounds);
