// Record operations shared by the desegmentation and combining passes: direction vectors at a
// record's ends and the angle between two ends, the combination of two records that meet at a
// junction, the member flags of composed pieces, the purge of absorbed records, the mean width of
// a run of records and a few plane tests on 16-bit points.
//
// Everything here works on the plain (pixel) form of a record and on the record store's current
// object list. Angles are angle codes (a full turn is 2147483647, half a turn 2^30).
#pragma once

#include <cstdint>

#include "toolkit/cr2vlib/vr_record.h"

namespace zun::cr2vlib {

// What Combine_recs fits to the joint sums.
inline constexpr std::int32_t kVrCombineLine = 1;
inline constexpr std::int32_t kVrCombineArc = 3;

// Work flags of the type word set here.
namespace member_flags {
constexpr std::uint16_t kLineFirst = 0x0001;  // line member, first composition
constexpr std::uint16_t kLineLater = 0x0002;  // line member, a later composition
constexpr std::uint16_t kArcFirst = 0x0004;
constexpr std::uint16_t kArcLater = 0x0008;
constexpr std::uint16_t kCombined = 0x0010;  // absorbed by Combine_recs
}  // namespace member_flags

// The tail is the record's end point at the chosen end, the head a point towards its interior.
void Set_direction_vector(std::int32_t atStart, const VrRecord* record, std::uint16_t* tailX,
                          std::uint16_t* tailY, std::uint16_t* headX, std::uint16_t* headY);
// As Set_direction_vector, but a point-list curve always takes its second point as the head.
void Set_short_direction_vector(std::int32_t atStart, const VrRecord* record, std::uint16_t* tailX,
                                std::uint16_t* tailY, std::uint16_t* headX, std::uint16_t* headY);
// The folded angle 0 .. 2^30 between the direction vectors at the two ends: about 2^30 when the
// records continue each other straight, about 0 when they fold back.
std::int32_t Get_angle_between_ends(const VrRecord* a, std::int32_t atStartA, const VrRecord* b,
                                    std::int32_t atStartB);
std::int32_t Get_short_angle_between_ends(const VrRecord* a, std::int32_t atStartA,
                                          const VrRecord* b, std::int32_t atStartB);

// Absorbs `absorbed` into `survivor` at the junction where they meet; `reversed` is read and
// written for arcs only (it may be null for lines). Returns 1.
std::int32_t Combine_recs(VrRecord* survivor, VrRecord* absorbed, VrRecord* junction,
                          std::int32_t type, std::int32_t* reversed);
std::uint16_t Set_line_member_flags(VrRecord* record);
std::uint16_t Set_arc_member_flags(VrRecord* record);
// Blobs refer to the survivors instead of the absorbed records, which are then deleted.
void Remove_absorbed_recs(VrKindMask mask);

// Length-weighted mean width (fifths of a pixel); records of no length count as one pixel each
// when the lengths sum to zero.
std::uint16_t Get_mean_width(VrRecord* const* records, std::int16_t count);
std::int32_t Is_end_at_junction(std::int16_t force, const VrRecord* junction,
                                const VrRecord* record, std::int32_t x, std::int32_t y);
// 0 when P1 lies between P0 and P2, else 1.
std::int32_t Point_not_between(std::uint16_t x0, std::uint16_t y0, std::uint16_t x1,
                               std::uint16_t y1, std::uint16_t x2, std::uint16_t y2);
void Project_point_on_line(std::uint16_t x, std::uint16_t y, std::uint16_t x1, std::uint16_t y1,
                           std::uint16_t x2, std::uint16_t y2, std::uint16_t* fx,
                           std::uint16_t* fy);
void Reverse_rec_list(VrRecord** records, std::int32_t* values, std::int16_t n);
// The junction at the end of `record` that leads on in chain direction, when `next` is attached
// to it at its own earlier end.
std::int32_t Get_end_junction(const VrRecord* record, std::int32_t forward, const VrRecord* next,
                              std::int32_t nextForward, VrRecord** junction);
// 32767 times the cosine of the angle at V between V->P1 and V->P2; 0 for a zero-length arm.
std::int32_t Get_cos_angle(std::int32_t x1, std::int32_t y1, std::int32_t xv, std::int32_t yv,
                           std::int32_t x2, std::int32_t y2);
std::int32_t Is_span_longest(std::int32_t x0, std::int32_t y0, std::int32_t x1, std::int32_t y1,
                             std::int32_t x2, std::int32_t y2);

}  // namespace zun::cr2vlib
