// Segment selection: the one stroke of line work that passes through (or next to) a pick point,
// followed from one end to the other as a chain of touching runs, and stopped where the stroke
// ends, where it meets a junction with other long strokes, or at the edge of the window.
#pragma once

#include <cstdint>

#include "toolkit/kestrix/picture/tpicture.h"
#include "toolkit/kestrix/rast/component_scan.h"

namespace zun::kestrix {

// Sets the stroke's pixels black in the target; the source is not changed. 1 when a stroke was
// selected; 0 when the point lies outside the window (x < x0, x > x1 - 1, y < y0 or y > y1),
// when no black pixel lies near it, or when memory ran out.
int32_t SelectSegmentTPicture(TPicture* source, TPicture* target, const PixelWindow& window,
                              int32_t x, int32_t y);

}  // namespace zun::kestrix
