// Levels of a page, the page grid and the histogram helpers.
//
// Level 0 holds the page itself and its objects; level 1 the page at half size; level 2 the filled
// boxes of the character-sized objects at a quarter of the size, where the characters of a word or
// a row merge into one blob. The objects of every level carry level-0 boxes. The page grid sorts a
// level's objects into cells of a fifth of an inch by their top-left corner, so that neighbours
// are found by looking at a few cells.
#pragma once

#include <cstdint>

#include "toolkit/cleantool/page_objects.h"

namespace zun::cleantool {

struct ctLevel {
    ctLevel* next;
    ctLevel* prev;
    TPicture* image;  // level 0: the page (not owned); above: its own picture
    int32_t level;
    ctObjectList* grab;
    int32_t count;
    ctObject* first;                   // the level's list in grab order; grid_build empties it
    ctObject** array;                  // the same objects in grab order
    ctObject* big;                     // after grid_build: objects with a side reaching maxSize
    int32_t kind, vertical, lineMass;  // set by level_classify
};

struct ctCell {
    ctObject* head;
    int16_t smallCount;  // objects smaller than the noise size (page analysis)
    int16_t noisy;       // 1 once the cell belongs to a noisy area
};

struct ctGrid {
    int32_t cellWidth, cellHeight;
    int32_t cols, rows, cellCount;
    ctCell* cells;
};

ctLevel* levels_create(TPicture* image, int32_t level, int32_t type);
ctLevel* level_make(ctLevel* any, int32_t level, int32_t type);
int32_t level_grab(ctLevel* node, int32_t type);
ctLevel* level_seek(ctLevel* node, int32_t level);
int32_t level_classify(ctLevel* node, int32_t level);
void levels_free(ctLevel* any);
// Puts the level's objects back into one list in array order.
void level_relink(ctLevel* node);

int32_t grid_build(ctLevel* node, int32_t vertical, int32_t minSize, int32_t maxSize, ctGrid* grid);
void grid_free(ctGrid* grid);
inline ctCell& grid_cell(ctGrid* grid, int32_t c, int32_t r) {
    return grid->cells[static_cast<size_t>(r) * grid->cols + c];
}

// Plateau-peak smoothing over n bins with a running sum of 2w + 1 bins.
void hist_smooth(int32_t* hist, int32_t* tmp, int32_t n, int32_t halfWidth);
// The index of the largest bin (the last of equals), its value, the bin cleared; 0 for none.
int32_t hist_take_peak(int32_t* hist, int32_t n, int32_t ignored, int32_t* value);

// The picture reduced by the factors (a target pixel is black when any source pixel mapped onto
// it is), as a new picture; a side too short to reduce is padded with white first, so that even
// a tiny page has a reduced picture of at least one pixel. Null on failure.
TPicture* ReducedPicture(TPicture* image, double rowFactor, double columnFactor);

// The integer dpi of a picture: its column resolution truncated.
int32_t PictureDpi(const TPicture* image);

}  // namespace zun::cleantool
