// The run-length regions of the arrowhead test: a triangle and the records it stands for are drawn
// into regions covering their rows, and areas of their differences and union are compared.
//
// A region is a row band first..last of pixels; its raster holds rows relative to the first row,
// so that two regions of different bands are combined by shifting rows by the difference of their
// first rows. Coordinates are plain pixels.
#pragma once

#include <cstdint>

#include "toolkit/cr2vlib/vr_geometry.h"
#include "toolkit/cr2vlib/vr_raster.h"
#include "toolkit/cr2vlib/vr_record.h"

namespace zun::r2vtool {

struct ArrowRegion {
    zun::cr2vlib::VrRaster* raster;
    std::int32_t firstRow;
    zun::cr2vlib::VrPoint reference;
};

ArrowRegion* ah_region_create(std::int32_t firstRow, std::int32_t lastRow, std::int32_t refX,
                              std::int32_t refY);
void ah_region_free(ArrowRegion* region);
void ah_region_fill_polygon(const zun::cr2vlib::VrPoint* points, std::int32_t count,
                            ArrowRegion* region);
void ah_region_draw_record(const zun::cr2vlib::VrRecord* record, ArrowRegion* region);
std::int32_t ah_region_area(ArrowRegion* region);
void ah_region_copy(ArrowRegion* from, ArrowRegion* to);
void ah_region_union(ArrowRegion* target, ArrowRegion* other);
void ah_region_subtract(ArrowRegion* target, ArrowRegion* other);
void ah_polygon_rows(const zun::cr2vlib::VrPoint* points, std::int32_t count, std::int32_t* first,
                     std::int32_t* last);
void ah_record_rows(const zun::cr2vlib::VrRecord* record, std::int32_t* first, std::int32_t* last);

// Frees a region when it goes out of scope.
struct ArrowRegionOwner {
    ArrowRegion* region;
    ~ArrowRegionOwner() { ah_region_free(region); }
};

}  // namespace zun::r2vtool
