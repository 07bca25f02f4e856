// Width snapping for map drawings: the list of standard pen widths, the snapping of a measured
// width to it, the test whether two records' widths belong to different pens, and the check that
// recognises a short record that only links two three-way junctions (a cross link).
//
// Records are in plain (pixel) form: widths in fifths of a pixel, lengths in whole pixels.
// Standard widths are whole pixels.
#pragma once

#include <cstdint>

#include "toolkit/cr2vlib/vr_param.h"
#include "toolkit/cr2vlib/vr_record.h"

namespace zun::cr2vlib {

inline constexpr std::int32_t kVrSnapValueCount = 8;
inline constexpr std::uint8_t kVrSnapListEnd = 255;

// Copies the widths before the first 255, at most eight, into the standard width list.
void set_snap_values(const std::uint8_t* widths);
// Sets the standard width list from the recognition parameters' standard widths.
void vrSetSnapValuesFromParams(const VrRecogParam* parameters);
// The standard width a width in whole pixels snaps to.
std::uint16_t snap_val(std::uint16_t width);
// 1 when the two records' widths are to be treated as different pens, 0 when they may combine.
std::int32_t Adjacent_snap_values(const VrRecord* a, const VrRecord* b);
// 1 when the line only links two three-way junctions; the full check also stores the width of
// the branches it links (whole pixels).
std::int32_t vrCheckCrossLink(const VrRecord* record, std::uint16_t* width);

}  // namespace zun::cr2vlib
