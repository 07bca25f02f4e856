// Which end of a candidate record joins an arc chain, and which end the chain would reach: the
// near and far points, and the refusal of candidates that do not carry the chain on past its end.
//
// The chain is read as an arc record (centre, radius, start and end point, all pixels); its
// angular sector is the sector of that arc. Side 1 is the chain's start, 0 its end.
#pragma once

#include <cstdint>

#include "toolkit/cr2vlib/vr_geometry.h"
#include "toolkit/cr2vlib/vr_record.h"

namespace zun::cr2vlib {

inline constexpr std::int32_t kVrChainStart = 1;
inline constexpr std::int32_t kVrChainEnd = 0;

// 1 accepted with the near and far points set, 0 refused.
std::int32_t Get_near_and_far_points(const VrRecord* chain, const VrRecord* candidate,
                                     std::int32_t side, VrPoint* nearPoint, VrPoint* farPoint);
// A curved candidate with exactly one end point in the chain's sector (the start point when
// startInside is 1).
std::int32_t Case_of_one_point_in_sector(const VrRecord* chain, const VrRecord* candidate,
                                         std::int32_t side, std::int32_t startInside,
                                         VrPoint* nearPoint, VrPoint* farPoint);
// How many of the candidate's end points (start first) lie beyond the chain end at that side.
std::int32_t vrPointsBeyondChainEnd(const VrRecord* chain, std::int32_t side,
                                    const VrRecord* candidate, VrPoint* first, VrPoint* second);
// The points where the arc's circle meets the line through the two points, within its sector.
std::int32_t arc_intersect_points_line(const VrRecord* arc, std::int32_t x1, std::int32_t y1,
                                       std::int32_t x2, std::int32_t y2, VrPoint* first,
                                       VrPoint* second);

}  // namespace zun::cr2vlib
