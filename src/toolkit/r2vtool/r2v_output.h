// The output of a processed CAD database through the caller's output callback: lines, arcs and
// circles by style and hatch mark, then the triangles of recognised arrowheads.
#pragma once

#include <cstdint>

#include "toolkit/cr2vlib/vr_database.h"
#include "toolkit/r2vtool/r2v_runs.h"

namespace zun::r2vtool {

// A width in fifths of a pixel as 1/1024 pixel, truncated.
std::int32_t r2vOutputWidth(std::uint16_t width);
void r2vOutputDatabase(zun::cr2vlib::VrDatabaseHandle* database, R2vOutputFn output);

}  // namespace zun::r2vtool
