// The services of the whole-image commands that other commands use.
#pragma once

#include <cstdint>

#include "toolkit/kestrix/rast/packet_geometry.h"

// Asks a point on a raster line and measures the line's width there; the default pen width
// when no line is found. 0 when the point is refused. The width is read with MeasuredWidth.
int32_t MeasureRasterWidth();
// The width, pixels, that the last MeasureRasterWidth found.
int32_t MeasuredWidth();
// 1 when a picture of this size (pixels) may be made; else a warning box and 0.
int32_t CheckPictureSize(double width, double height);
// GRESIZE's work: the picture grows or shrinks to hold the window (user coordinates).
int32_t ResizeRasterImage(const gExtents& window);
