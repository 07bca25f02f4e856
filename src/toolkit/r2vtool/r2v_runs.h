// The raster-to-vector front end: the CAD runs that turn the black line work of a picture (or of
// an object list grabbed by the caller) into lines, arcs, circles and filled triangles, handed one
// by one to the caller's output callback, together with the progress reporting that all runs share.
//
// Every run is trapped: a fatal entry in the toolkit error log or a processor signal inside a stage
// ends the run with a status instead of ending the process, and whatever the run built is freed.
// The host's signal handlers and the error log's handler are as before once a run returns.
//
// Output values are 32-bit integers in 1/1024 pixel of the picture's pixel space (x right, y
// down); widths are the record's fifths of a pixel times 1024 / 5, truncated.
#pragma once

#include <cstdint>
#include <string>

#include "toolkit/cr2vlib/vr_database.h"
#include "toolkit/cr2vlib/vr_objects.h"
#include "toolkit/kestrix/picture/tpicture.h"
#include "toolkit/kestrix/rast/packet_geometry.h"

namespace zun::r2vtool {

// What a run returns.
namespace run_result {
constexpr std::int32_t kDone = 0;          // also when the picture held nothing to vectorise
constexpr std::int32_t kNoResult = 20;     // the recognition found no objects
constexpr std::int32_t kTrapped = 24;      // a fatal error or a signal was trapped
constexpr std::int32_t kOutOfMemory = 27;  // no parameters, or the trapped error was memory
}  // namespace run_result

// The output types handed to the output callback, with their values in order.
namespace output_type {
constexpr std::int32_t kLine = 1;        // x1, y1, x2, y2, width
constexpr std::int32_t kArc = 2;         // cx, cy, radius, x1, y1, x2, y2, width
constexpr std::int32_t kCircle = 3;      // cx, cy, radius, width
constexpr std::int32_t kTriangle = 4;    // x1, y1, x2, y2, x3, y3
constexpr std::int32_t kPointArray = 5;  // doubles: width, n, n points (x, y) in pixels
constexpr std::int32_t kLinestyle = 16;  // added to 1, 2, 3: a member of a linestyle
constexpr std::int32_t kHatch = 256;     // added to 1 and 17: a hatch line
}  // namespace output_type

// The caller's output callback: (output type, values). For type 5 the values are doubles, passed
// through the same pointer. The return value is not looked at.
using R2vOutputFn = std::int32_t (*)(std::int32_t type, const std::int32_t* values);
// The progress callback: a per-cent value. The return value is not looked at.
using R2vProgressFn = int (*)(int percent);

// Why the last run that failed since the last call failed ("interrupted by SIGTERM", the
// toolkit's message of a fatal error ...), and forgets it; empty when none failed.
std::string r2vTakeRunFailure();

// Installs the progress callback (null: none); it stays installed across runs. Returns nothing;
// r2vProgressCallback gives the one installed, so that a caller can put it back.
void r2vSetProgressCallback(R2vProgressFn callback);
R2vProgressFn r2vProgressCallback();

// A CAD run over a picture. The rectify info holds the preferred angle pairs of the rectify stage
// (vertex 2j the grid origin, vertex 2j + 1 the angle in radians and the grid spacing); it may be
// null or empty. The alignment width (pixels) becomes the desegmentation width.
std::int32_t r2vCadVectorize(const zun::kestrix::TPicture* picture, double orthoTolerance,
                             std::int32_t orthoUseWidth, double gridTolerance,
                             std::int32_t gridUseWidth, std::int32_t composedSegments,
                             std::int32_t promoteAlignments, R2vOutputFn output,
                             const gPolygon* rectifyInfo, std::int32_t arrowheads,
                             std::int32_t rectifyFlag, std::int32_t alignmentFlag,
                             std::int16_t alignmentWidth);

// The same run over an object list the caller grabbed (it may carry a ready frame instead of
// objects), at the resolution given in dots per inch. The list is consumed by the run.
std::int32_t r2vObjectVectorize(zun::cr2vlib::VrObjectList* objects, double orthoTolerance,
                                std::int32_t orthoUseWidth, double gridTolerance,
                                std::int32_t gridUseWidth, std::int32_t composedSegments,
                                std::int32_t promoteAlignments, R2vOutputFn output,
                                const gPolygon* rectifyInfo, std::int32_t arrowheads,
                                std::int32_t rectifyFlag, std::int32_t alignmentFlag,
                                std::int16_t alignmentWidth, std::int16_t resolution);

// The post-processing of a desegmented CAD database: links or promoted alignments, the extended
// form, rectify, arc snapping, junctions (when asked) and the purge. Returns the database.
zun::cr2vlib::VrDatabaseHandle* r2vPostProcess(
    zun::cr2vlib::VrDatabaseHandle* database, double orthoTolerance, std::int32_t orthoUseWidth,
    double gridTolerance, std::int32_t gridUseWidth, std::int32_t composedSegments,
    std::int32_t promoteAlignments, std::int32_t processJunctions, const gPolygon* rectifyInfo,
    std::int32_t rectifyFlag, std::int32_t alignmentFlag);

// The object progress of the CAD runs: done x 90 / total per cent, reported when it changes.
void r2vProgress(double done, double total);

}  // namespace zun::r2vtool
