// The two previews of the colour separation dialog: the pixels of one colour, or of every colour
// of the group being edited, white on a black box that keeps the image's aspect. The pixels are
// not read here: every colour is a raster layer of the toolkit, a preview makes the wanted layers
// visible, zooms them onto the box and asks for a redraw, and the toolkit hands each scaled row
// to the display callbacks registered here as a list of runs, which are drawn as lines.
//
// The drawing state is one per module: one separation dialog exists at a time, and while it
// lives no other toolkit drawing may run.
#pragma once

#include <cstdint>

#include "colour/colour_separation_data.h"
#include "platform/ui/pixel_surface.h"

// One preview pane: where its box lies, in dialog client pixels.
struct CDrawRasterImage {
    zun::ui::SurfaceRect rect;
};

// Fits a pane's area (the rectangle inside its frame) to the picture's aspect, placed at its top
// left; the unfitted width goes to `areaWidth`.
CDrawRasterImage FitSeparationPane(const zun::ui::SurfaceRect& area, int32_t& areaWidth);

// The run buffer for rows of up to `width` columns, and the callbacks: 1, or 0 when the buffer
// cannot be made (then nothing is registered).
int32_t ClrSepPrepareDrawing(int32_t width);
int32_t ClrSepAllocRowBuffer(int32_t width);
int32_t ClrSepRegisterDrawing();
// Frees the buffer and clears the toolkit's display callbacks.
void ClrSepReleaseDrawing();
void ClrSepFreeRowBuffer();

// 1 when drawn; 0 without record or surface, for no colour, or without the prepared drawing.
int32_t ClrSepDrawColorPreview(const CDrawRasterImage& pane, zun::ui::PixelSurface* surface,
                               const CColorSepData* data, int32_t color);
int32_t ClrSepDrawGroupPreview(const CDrawRasterImage& pane, zun::ui::PixelSurface* surface,
                               const CColorSepData* data, int32_t group);
// Fills the pane's box with the button-face colour.
int32_t ClrSepClearPane(const CDrawRasterImage& pane, zun::ui::PixelSurface* surface);

// The toolkit's callbacks, public for the tests.
struct ClrSepRowRecord {
    int32_t row = 0;
    int32_t* runs = nullptr;
};
void ClrSepSetDC(zun::ui::PixelSurface* surface);
void ClrSepSetOrigin(int32_t left, int32_t top);
int32_t ClrSepSelectPen(uint8_t red, uint8_t green, uint8_t blue);
void ClrSepDeletePen();
void ClrSepDrawingMode(int32_t mode, int32_t value);
int32_t ClrSepDrawingInitializer(void* context, int32_t firstRow, int32_t firstColumn, int32_t rows,
                                 int32_t columns);
int32_t* ClrSepDrawRowRuns(void* context);
int32_t ClrSepFinishDrawing(void* context);
// The module's row record and run buffer (null when there is none).
ClrSepRowRecord& ClrSepRowContext();
