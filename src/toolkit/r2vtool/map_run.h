// The contour (map-mode) run: the line work of a picture through the map stages into straight
// lines (output type 1, 1/1024 pixel) and curves and polylines (type 5, point arrays of doubles in
// pixels), with the settings of the map parameter block converted to pixels at the picture's
// resolution.
#pragma once

#include <cstdint>

#include "toolkit/cr2vlib/vr_database.h"
#include "toolkit/kestrix/picture/tpicture.h"
#include "toolkit/r2vtool/r2v_runs.h"

namespace zun::r2vtool {

// Units of the map parameter block.
namespace map_units {
constexpr char kInches = 'I';
constexpr char kMillimetres = 'M';
constexpr char kPixels = 'P';
}  // namespace map_units

// Ids of the map parameter block's values.
namespace map_value {
constexpr std::int32_t kSmoothing = 2;     // stored whole
constexpr std::int32_t kTextOption = 6;    // stored whole
constexpr std::int32_t kLineWidthMax = 7;  // in units
}  // namespace map_value

namespace map_flag {
constexpr std::int32_t kComposeSegments = 2;
constexpr std::int32_t kLayerFill = 3;
constexpr std::int32_t kTextString = 5;
}  // namespace map_flag

// The run. The widths are 8 standard line widths in units. Returns a run result (0, 20, 24, 27).
std::int32_t vrMapR2vRun(const zun::kestrix::TPicture* picture, double lineWidthMax,
                         const double* standardWidths, double smoothing,
                         std::int32_t composeSegments, std::int32_t layerFill,
                         std::int32_t textString, double textOption, char units,
                         R2vOutputFn output);

// The map parameter block.
void set_mapparam_val(std::int32_t id, double value);
void set_mapparam_bol(std::int32_t id, std::int32_t flag);
void set_mapparam_widths(const double* widths);
void set_mapparam_units(char units);
// A value in pixels at the resolution (ids 2 and 6 as stored); converts after a change.
std::int32_t get_mapparam(std::int32_t id, double resolution);
// The 8 standard widths in pixels; the first argument must be 0.
const std::int32_t* get_mapparam_widths(std::int32_t id, double resolution);

// Sorts 8 widths ascending, drops repeats and ends them with -1 in a ninth slot.
void rastmapCheckWidths(std::int32_t widths[9]);
// Outputs one polyline (kind 9) as a point array and frees its chain.
void rastmapOutputPolyline(zun::cr2vlib::VrRecord* polyline, R2vOutputFn output);
// The junction processing of a map run. Returns the database.
zun::cr2vlib::VrDatabaseHandle* VrProcessJunctions(zun::cr2vlib::VrDatabaseHandle* database);

}  // namespace zun::r2vtool
