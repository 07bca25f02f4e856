// Line selection: the black pixels of the one drawn straight stroke that runs near two indicated
// end points, separated from crossing lines, text and blobs, with the fitted line and the
// stroke's width.
#pragma once

#include <cstdint>

#include "toolkit/kestrix/picture/ppicture.h"
#include "toolkit/kestrix/picture/tpicture.h"

namespace zun::kestrix {

// Half-width of the corridor searched around an indicated line or circle, pixels.
inline constexpr int32_t kCorridorHalfWidth = 30;
// Slice tolerance of the first collection when the caller gives no width hint.
inline constexpr int32_t kDefaultWidthTolerance = 7;
// Strokes whose typical width is above this are refused (three halves of the corridor).
inline constexpr int32_t kLargestPeakWidth = 45;

// The width tolerance for a caller's width hint (0 for none).
int32_t WidthToleranceForHint(int32_t hint);

// Traces the stroke; on success the selection picture holds exactly its pixels, the outputs the
// fitted end points (on the stroke's centre, pulled in by half the stroke's width) and the width.
// On failure 0 and the selection picture is empty.
int32_t SelectLineTPicture(TPicture* source, TPicture* selection, int32_t x0, int32_t y0,
                           int32_t x1, int32_t y1, int32_t traceType, int32_t mode,
                           int32_t widthHint, int32_t* outX0, int32_t* outY0, int32_t* outX1,
                           int32_t* outY1, int16_t* outWidth);

// The stage sequence on slice pictures in working coordinates (steep orientation).
int32_t LineTrace(PPicture* input, PPicture* rejects, PPicture* traced, int32_t x0, int32_t y0,
                  int32_t x1, int32_t y1, int32_t halfWidth, int32_t tolerance, int32_t traceType,
                  int32_t mode, int32_t ends[4], int32_t* width);

// The column of the fitted line in a row.
int32_t LineXAtRow(int32_t row);
int32_t LineSliceTest(int32_t start, int32_t row, int32_t length);

}  // namespace zun::kestrix
