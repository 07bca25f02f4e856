// The CAD and map vectorisers: from the analysed chains of one object to the vector records of one
// object header: lines, flat curves, arcs, circles (CAD) or curves (map), nodes, and blobs with
// their shapes.
//
// Coordinates are 16-bit pixels of the picture, widths fifths of a pixel. The input trace result
// is consumed.
#pragma once

#include <cstdint>

#include "toolkit/cr2vlib/vr_param.h"
#include "toolkit/cr2vlib/vr_record.h"
#include "toolkit/cr2vlib/vr_tracer.h"

namespace zun::cr2vlib {

inline constexpr std::uint16_t kVrSmallObjectSize = 5;  // used when the text size maximum is 0
inline constexpr std::int32_t kVrMaxVertices = 999;

VrObjectHeader* vrCadVectorizer(VrTraceResult* result, const VrRecogParam* parameters);
// The map twin: bent sub-chains become curves (point lists with two end lines), straight ones
// lines; no flat curves, arcs or circles.
VrObjectHeader* vrMapVectorizer(VrTraceResult* result, const VrRecogParam* parameters);

}  // namespace zun::cr2vlib
