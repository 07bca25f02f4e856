// The connected objects of a scanned page, and moving one object's pixels out of a picture.
//
// scObjectGrabber finds the 8-connected black objects of a page window in one pass over the rows'
// black runs and measures each one (box, mass, perimeter, strokes, share of short runs).
// PickAndMoveObject moves the pixels of one object, found by flood fill from seed points, out of
// a picture into another picture and/or a vectoriser run raster. Coordinates are page pixels, x
// to the right, y downwards; boxes are inclusive.
#pragma once

#include <cstdint>

#include "toolkit/kestrix/picture/toolkit_heap.h"
#include "toolkit/kestrix/picture/tpicture.h"

namespace zun::cr2vlib {
struct VrRaster;
}

namespace zun::cleantool {

using zun::kestrix::TPicture;

// One page object. An object sits in one list at a time (a level, a grid cell, a big list, a row)
// through its own next and prev.
struct ctObject {
    ctObject* next;
    ctObject* prev;
    ctObject** link;  // the pointer that points at this object in its list (a head or a next)
    int32_t xmin, ymin, xmax, ymax;
    int32_t width, height;
    uint8_t transposed;  // 1 while x and y of this entry are exchanged
    uint8_t cls;         // the clean-up's decision mark; 0 after grabbing
    int16_t mpRatio;     // mass x 100 / perimeter, saturated at 32767
    int32_t mass;        // black pixels
    int32_t perimeter;   // horizontal boundary edges plus 2 per run
    int16_t numcols;     // ended vertical run chains of two or more rows, at least 1
    int16_t pctShort;    // percentage of runs shorter than 3 pixels
    int32_t seedX;       // a run of the top row starts here: (seedX, ymin) is black
};

// The grabber's result: the window scanned, the objects and the pool that owns them.
struct ctObjectList {
    int32_t x0, x1, y0, y1;
    int32_t count;
    double resolution;
    ctObject* first;
    zun::kestrix::Pool* pool;
};

// The objects of columns x0..x1, rows y0..y1; null when memory ran out.
ctObjectList* scObjectGrabber(TPicture* image, int32_t x0, int32_t y0, int32_t x1, int32_t y1,
                              double dpi);
// The grabber over the picture's black-pixel bounds at its column resolution.
ctObjectList* grab_objects(TPicture* image);
void free_object_list(ctObjectList* list);

// The seeds handed to PickAndMoveObject.
struct ctSeedPoint {
    int32_t x, y;
};
struct ctSeedList {
    int32_t box[4];  // not used by the fill
    int32_t count;
    const ctSeedPoint* points;
};

// Moves the 8-connected pixels reached from each seed inside box (x0, y0, x1, y1 inclusive) out
// of source into target and/or raster (raster rows counted from rowOffset). With copyBack and a
// raster, the raster is painted back so the source ends unchanged. 1, or 0 on failure (a target
// is then merged back into the source).
int32_t PickAndMoveObject(TPicture* source, TPicture* target, const int32_t box[4], int32_t ignored,
                          const ctSeedList* seeds, zun::cr2vlib::VrRaster* raster,
                          int32_t rowOffset, int32_t copyBack);
// Moves one object (seed (seedX, ymin), inside its box) from source to target (or nowhere).
int32_t PickObjectsInBox(TPicture* target, TPicture* source, const ctObject* object);
// Releases PickAndMoveObject's working state.
void pick_release();

// List helpers over next and link: push at the head, and take out of whatever list holds it.
void ObjectPush(ctObject** head, ctObject* object);
void ObjectUnlink(ctObject* object);

// Exchanges x and y of the object and toggles its transposed flag.
void SwapObjectAxes(ctObject* object);

}  // namespace zun::cleantool
