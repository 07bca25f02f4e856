// Object grabbing and object search: the first raster stage of the vectoriser.
//
// The grabber turns a picture's rows, given as run lists, into 8-connected black objects in one
// top-to-bottom pass over the runs, never over pixels. An object is a list of strands, each a
// vertical sequence of one run per row in consecutive rows, 18 runs to a block. The search then
// sorts the objects by size: specks go, text-sized objects move to a second list.
//
// Coordinates are picture columns and rows, 0-based. Vector records keep pixels in 16 bits, so
// ink at column or row 65535 or beyond is refused as a fatal error.
#pragma once

#include <cstdint>

#include "toolkit/cr2vlib/vr_param.h"
#include "toolkit/kestrix/picture/tpicture.h"

namespace zun::cr2vlib {

inline constexpr std::int32_t kVrRunsPerBlock = 18;
inline constexpr std::int32_t kVrCoordinateLimit = 65535;  // first column or row refused

struct VrRunBlock {
    std::int32_t start[kVrRunsPerBlock];
    std::int32_t length[kVrRunsPerBlock];  // 0: empty slot
    VrRunBlock* prev;
    VrRunBlock* next;
};

struct VrStrand {
    VrStrand* prev;
    VrStrand* next;
    std::int32_t firstRow;
    std::int32_t lastRow;
    VrRunBlock* firstBlock;
    VrRunBlock* lastBlock;
};

struct VrObject {
    VrObject* prev;
    VrObject* next;
    VrStrand* firstStrand;
    VrStrand* lastStrand;
    std::int32_t pixelCount;
    std::int32_t xmin, xmax, ymin, ymax;
};

struct VrFrame;

struct VrObjectList {
    std::int32_t xmin, xmax, ymin, ymax;
    std::int32_t objectCount;
    double resolution;
    VrObject* objects;
    VrObject* setAside;
    VrFrame* readyFrame;  // a frame built elsewhere, or null
};

struct VrSearchResult {
    std::int32_t xmin, xmax, ymin, ymax;
    double resolution;
    VrObjectList* kept;
    VrObjectList* small;
};

// The next row as a run list (start, exclusive end pairs ended by -1, -1), or null at the end.
using VrRowSource = const std::int32_t* (*)();

VrObjectList* vrGrabObjectsFromPicture(const zun::kestrix::TPicture* picture);
const std::int32_t* vrPictureRowSource();
VrObjectList* VrObjectGrabber(VrRowSource source, std::int32_t xmin, std::int32_t ymin,
                              std::int32_t xmax, std::int32_t ymax, double resolution);
void vrFreeObject(VrObject* object);
void vrFreeObjectList(VrObject* first);
// Frees the list record with every object and set-aside object in it.
void vrFreeVrObjectList(VrObjectList* list);
VrSearchResult* vrObjectSearch(VrObjectList* list, const VrRecogParam* parameters);
void vrFreeSearchResult(VrSearchResult* result);

// Calls fn(row, start, length) for every run of the object.
template <typename Fn>
void vrForEachRun(const VrObject* object, Fn fn) {
    for (const VrStrand* s = object->firstStrand; s; s = s->next) {
        std::int32_t row = s->firstRow;
        for (const VrRunBlock* b = s->firstBlock; b; b = b->next)
            for (std::int32_t k = 0; k < kVrRunsPerBlock; ++k, ++row)
                if (b->length[k] > 0) fn(row, b->start[k], b->length[k]);
    }
}

}  // namespace zun::cr2vlib
