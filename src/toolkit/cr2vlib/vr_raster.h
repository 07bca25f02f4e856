// A small bitonal canvas held as one sorted list of black runs per row, never as a bitmap.
//
// The frame builders draw an object into one to get its rows as runs; the shape tests draw thick
// segments, arcs, disks and filled polygons into one and walk the result with the run iterator.
// Coordinates are unsigned 16-bit pixels, x to the right, rows downwards. The runs of a row are
// ascending, disjoint and never touch: setting a span merges it with every run it meets.
#pragma once

#include <cstdint>

#include "toolkit/kestrix/picture/tpicture.h"

namespace zun::cr2vlib {

struct VrRun {
    VrRun* prev;
    VrRun* next;
    std::uint16_t first;
    std::uint16_t last;  // inclusive
};

struct VrRaster {
    std::uint16_t rowCount;
    std::uint16_t width;
    std::uint16_t iteratorRow;  // 0xFFFF before the first row
    std::uint16_t empty;        // 1 until the first span is set
    VrRun* iteratorRun;
    VrRun** rows;
};

struct VrRasterPoint {
    std::uint16_t x, y;
};

inline constexpr std::uint16_t kVrRasterBeforeFirstRow = 0xFFFF;
inline constexpr std::int32_t kVrPolygonMaxVertices = 256;

VrRaster* vrRasterCreate(std::uint16_t rows, std::uint16_t width);
void vrRasterFree(VrRaster* raster);
std::int32_t vrRasterSetSpan(VrRaster* raster, std::uint16_t x, std::uint16_t row,
                             std::uint16_t length);
std::int32_t vrRasterClearSpan(VrRaster* raster, std::uint16_t x, std::uint16_t row,
                               std::uint16_t length);
std::int32_t vrRasterRect(std::int32_t flag, VrRaster* raster, std::uint16_t x0, std::uint16_t y0,
                          std::uint16_t x1, std::uint16_t y1);
std::int32_t vrRasterSegment(std::int32_t flag, VrRaster* raster, std::uint16_t x1,
                             std::uint16_t y1, std::uint16_t x2, std::uint16_t y2,
                             std::uint16_t width);
std::int32_t vrRasterArc(std::int32_t flag, VrRaster* raster, std::uint16_t cx, std::uint16_t cy,
                         std::uint16_t x1, std::uint16_t y1, std::uint16_t x2, std::uint16_t y2,
                         std::uint16_t diameter);
std::int32_t vrRasterDisk(std::int32_t flag, VrRaster* raster, std::uint16_t cx, std::uint16_t cy,
                          std::uint16_t diameter);
std::int32_t vrRasterPolygon(std::int32_t flag, VrRaster* raster, const VrRasterPoint* points,
                             std::int32_t count);
void vrRasterRewind(VrRaster* raster);
VrRun* vrRasterNextRun(VrRaster* raster, std::uint16_t* x, std::uint16_t* row,
                       std::uint16_t* length);
std::int32_t vrRasterToTPicture(zun::kestrix::TPicture* picture, VrRaster* raster,
                                std::uint32_t rowOffset);

}  // namespace zun::cr2vlib
