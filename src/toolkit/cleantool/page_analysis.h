// Page analysis: deciding, object by object, what on a scanned page is worth keeping, and erasing
// the rest.
#pragma once

#include <cstdint>

#include "toolkit/cleantool/page_context.h"

namespace zun::cleantool {

// Runs the analysis on the page context; 1 when it ran to its end (and erased what it decided to
// erase), 0 when a step failed (nothing is then erased by the final step).
int32_t AnalyzePage(ctPage* page, TPicture* image);

// The bounding box of the level's objects reaching minWidth or minHeight; box[0] and box[1] start
// at xStart and yStart, box[2] at 0, box[3] at its value on entry. Returns the objects taken.
int32_t content_box(ctLevel* level, int32_t xStart, int32_t yStart, int32_t minWidth,
                    int32_t minHeight, double box[4]);

// Erases one object from the picture (its box row by row when it is one pixel thin, else its
// connected pixels); 0 when a write failed.
int32_t EraseObject(TPicture* image, ctObject* object);

}  // namespace zun::cleantool
