// Circle and arc selection: the black pixels of the drawn circle or arc near an indicated one,
// traced in four halves, with the fitted shape and the stroke's width.
#pragma once

#include <cstdint>

#include "toolkit/kestrix/geometry/int_geometry.h"
#include "toolkit/kestrix/picture/tpicture.h"

namespace zun::kestrix {

// 1 with the fitted centre, radius and width; 0 on failure with the selection picture empty.
int32_t SelectCircleTPicture(TPicture* source, TPicture* selection, int32_t cx, int32_t cy,
                             int32_t r, int32_t mode, int32_t widthHint, int32_t* outCx,
                             int32_t* outCy, int32_t* outR, int16_t* outWidth);

// 1 with three points on the fitted arc (start, middle, end) and the width; 0 on failure (error 2
// for collinear points) with the selection picture empty.
int32_t SelectArcTPicture(TPicture* source, TPicture* selection, IntPoint start, IntPoint middle,
                          IntPoint end, int32_t traceType, int32_t mode, int32_t widthHint,
                          IntPoint* outStart, IntPoint* outMiddle, IntPoint* outEnd,
                          int16_t* outWidth);

}  // namespace zun::kestrix
