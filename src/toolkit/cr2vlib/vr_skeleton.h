// Centre location, connection and thinning: from the distance map of a frame to a skeleton one
// pixel wide that runs along the middle of every stroke and keeps, in every skeleton pixel, the
// distance to the stroke's edge.
//
// Neighbours are numbered counter-clockwise from the right, rows growing downwards: 0 right,
// 1 upper right, 2 up, 3 upper left, 4 left, 5 lower left, 6 down, 7 lower right. A neighbour
// outside the frame's runs reads 0. Bit 15 of a value is the mark of the stage that runs.
#pragma once

#include "toolkit/cr2vlib/vr_frame.h"

namespace zun::cr2vlib {

// Marks (bit 15) every pixel whose neighbourhood pattern is a centre pattern.
VrFrame* VrCenterLocate(VrFrame* frame);
// Joins the marked pixels into ridges by steepest ascent, then keeps only marked pixels: every
// value is a distance or 0, and slots without a kept pixel lose their values.
VrFrame* vrConnect(VrFrame* frame);
// Thins the non-zero pixels to lines one pixel wide (sequential Hilditch thinning).
VrFrame* VrThinning(VrFrame* frame);

}  // namespace zun::cr2vlib
