// Object picks by seed point: the 8-connected set of pixels of one colour that holds a seed,
// within a window, moved out of the source into a selection picture; and the objects that a
// polyline drawn by the user touches.
#pragma once

#include <cstdint>

#include "toolkit/kestrix/picture/tpicture.h"
#include "toolkit/kestrix/rast/component_scan.h"

namespace zun::kestrix {

// A list of (x, y) points: the seeds of an object pick, or the vertices of a polyline pick.
struct SelSeedList {
    int32_t count;
    int32_t* points;  // count (x, y) pairs
};

// Floods from each seed in turn (seeds outside the window, or on the other colour, are skipped).
// Collecting black (colour 1) moves the object from the source into the selection; collecting
// white (colour 0) paints the white area black in both. The selection may be null. 1 when every
// seed was handled (also when nothing was collected); 0 when a row write failed, after the
// partial work has been undone.
int32_t SelectObjectTPicture(TPicture* source, TPicture* selection, const PixelWindow& window,
                             int32_t colour, SelSeedList* seeds);
int32_t FloodObjectTPicture(TPicture* source, TPicture* selection, const PixelWindow& window,
                            int32_t colour, SelSeedList* seeds);

// Takes every object of `colour` that the polyline (its vertices in order) touches inside the
// window. 1 when the selection holds a black pixel afterwards, else 0.
int32_t SelectObjectPolyLinesTPicture(TPicture* source, TPicture* selection,
                                      const PixelWindow& window, int32_t colour,
                                      SelSeedList* polyline);

}  // namespace zun::kestrix
