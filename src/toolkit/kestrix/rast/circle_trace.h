// The circle trace: the black pixels of a circle or arc stroke near an indicated one, traced in
// four halves of slice pictures, with the circle fitted to them and the stroke's width. Circle and
// arc selection (circle_select.h) cut the pictures out and paint what was traced.
#pragma once

#include <climits>
#include <cstdint>

#include "toolkit/kestrix/geometry/int_geometry.h"
#include "toolkit/kestrix/picture/ppicture.h"

namespace zun::kestrix::circle_trace {

// The largest side of the working box, in pixels.
inline constexpr int32_t kLargestBoxSide = 32767;

// The halves a circle is traced in: left and right in the picture as it is, top and bottom in
// the transposed picture, whose rows are the columns.
enum Half { kLeft = 0, kRight = 1, kTop = 2, kBottom = 3, kHalves = 4 };

// What the trace works on, in pixels of the working box (y grows downwards).
struct TraceInput {
    PPicture* input;             // the stroke pixels, as they are
    PPicture* transposed;        // the same, transposed, for the top and bottom halves
    PPicture* rejects[kHalves];  // each half's collected ring slices
    PPicture* traced[kHalves];   // each half's traced pixels, the result
    IntPoint s, m, e, c;         // the indicated start, middle and end points and centre
    bool fullCircle;             // a circle rather than the arc from s to e
    int32_t halfWidth;           // the corridor's half width
    int32_t tolerance;           // the ring's width tolerance on either side
    int32_t traceType;           // 2: the arc's ends are not looked for
    int32_t mode;                // 1: trace the outlines of the strokes
};

// What the trace found; an end not found keeps INT32_MIN.
struct TraceOutput {
    IntPoint start{INT32_MIN, INT32_MIN};
    IntPoint end{INT32_MIN, INT32_MIN};
    IntPoint centre{};
    int32_t radius = 0;
    int32_t width = 0;
};

// 1 with the traced pixels in `traced` and the fit in `out`; 0 when the stroke cannot be traced.
int32_t CircleTrace(const TraceInput& t, TraceOutput* out);

}  // namespace zun::kestrix::circle_trace
