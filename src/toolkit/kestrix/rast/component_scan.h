// Whole raster objects of a window selected by their size: speckles, and the objects of
// character size that the text pick looks for. One connected-component scan over the run lists
// of the window groups the runs into 8-connected components with their boxes; a predicate marks
// the components to take; a second pass paints their runs into the selection picture. The source
// picture is not changed.
#pragma once

#include <cstdint>

#include "toolkit/kestrix/picture/tpicture.h"

namespace zun::kestrix {

// An inclusive pixel window: first column, first row, last column, last row.
struct PixelWindow {
    int32_t x0;
    int32_t y0;
    int32_t x1;
    int32_t y1;
};

// Selects the objects of `colour` (1 black, 0 white) in the window whose width and height (last
// minus first column or row, so a pixel has size 0) are both at most `size`. 1 when at least one
// object was painted into the selection picture, else 0 (also on exhausted memory, error 1).
int32_t SelectSpecklesTPicture(TPicture* source, TPicture* selection, const PixelWindow& window,
                               int32_t colour, int32_t size);

// Selects the objects of the window whose size test ((w >= smallest or h >= smallest) and
// w <= largest and h <= largest) holds, or with `invert` fails. Result as above.
int32_t SelectWindowObjectsTPicture(TPicture* source, TPicture* selection,
                                    const PixelWindow& window, int32_t colour, int32_t smallest,
                                    int32_t largest, int32_t invert);

}  // namespace zun::kestrix
