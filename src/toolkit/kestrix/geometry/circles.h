// Discs, circles, rings and arcs drawn into a picture. Centres and radii are whole pixels; x to
// the right, y downwards. A disc holds the pixels within r + 1/2 of the centre; a thin circle is
// the midpoint circle; a circle of some width is the ring of the pixels whose distance from the
// centre lies within half the width of r; an arc is that ring cut to its sector, running from the
// start angle counter-clockwise as seen on the screen to the end angle (0 to 2 pi is the whole
// ring; equal angles give a dot of the width at that angle). Colours: 1 black, 0 white. All refuse
// a picture that records undo (error 3) and a radius or width that is negative or above 2^29 (error
// 9); what lies outside the picture is cut off. 1 when done, 0 when a tile cannot be had.
#pragma once

#include <cstdint>

#include "toolkit/kestrix/picture/tpicture.h"

namespace zun::kestrix {

int DrawFilledCircleTPicture(TPicture* picture, int32_t cx, int32_t cy, int32_t radius,
                             int32_t colour);
int DrawThinCircleTPicture(TPicture* picture, int32_t cx, int32_t cy, int32_t radius,
                           int32_t colour);
int DrawCircleTPicture(TPicture* picture, int32_t cx, int32_t cy, int32_t radius, int32_t width,
                       int32_t colour);
int DrawArcTPicture(TPicture* picture, int32_t cx, int32_t cy, int32_t radius, int32_t width,
                    double startAngle, double endAngle, int32_t colour);

}  // namespace zun::kestrix
