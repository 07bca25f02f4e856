// The locational read: the records attached to a junction, or the records with an end point in a
// polygon (through the quadtree), filtered by kind and, on request, each at most once. Also the
// search windows made at line ends, arc ends and around points.
//
// Polygons are 32-bit (x, y) points in one orientation: clockwise with y upwards (negative signed
// area), which is counter-clockwise as drawn with rows downwards. A caller's array has room for
// one point more than it holds. One read is open at a time.
#pragma once

#include <cstdint>

#include "toolkit/cr2vlib/vr_geometry.h"
#include "toolkit/cr2vlib/vr_quadtree.h"
#include "toolkit/cr2vlib/vr_record.h"

namespace zun::cr2vlib {

inline constexpr std::int32_t kVrClipMax = 65535;
inline constexpr std::int32_t kVrArcWindowSteps = 12;

// The end points a region read tests for a record.
using VrEndPointFn = void (*)(const VrRecord* record, std::uint16_t* x1, std::uint16_t* y1,
                              std::uint16_t* x2, std::uint16_t* y2);

std::uint16_t Open_locational_read(VrRecord* junction, VrPoint* points, std::int32_t count,
                                   std::int32_t kindFilter, std::int32_t passFilter,
                                   VrEndPointFn endPoints);
VrRecord* Next_locational_read();
void Close_locational_read();
void Set_locational_kind_mask(VrKindMask mask);
void Set_locational_quadtree(VrQuadtree* tree);
VrQuadtree* Get_locational_quadtree();

std::int32_t Make_line_end_window(const VrRecord* line, std::int32_t atStart, VrPoint* points,
                                  std::int32_t* count, std::int32_t length);
void Make_arc_end_window(const VrRecord* arc, std::int32_t atStart, VrPoint* points,
                         std::int32_t* count, std::int32_t length);
std::int32_t Make_square_window(std::int32_t x, std::int32_t y, VrPoint* points,
                                std::int32_t* count, std::int32_t half);

// Whether the point lies in the closed polygon (winding by octants; the edge counts as inside).
bool vrPointInPolygon(VrPoint p, const VrPoint* polygon, std::int32_t count);

}  // namespace zun::cr2vlib
