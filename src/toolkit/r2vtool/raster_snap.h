// Raster snaps: a point of the line work near a picked point of a small window picture - an end
// of a line, a junction, the nearest point of a line, arc or circle, or the nearest pixel edge.
// The window is vectorised by a trapped CAD run that stops after junction processing; the snap
// functions asked for then search its records. Coordinates are the window's pixels.
#pragma once

#include <cstdint>

#include "toolkit/cr2vlib/vr_database.h"
#include "toolkit/kestrix/picture/tpicture.h"
#include "toolkit/kestrix/rast/packet_geometry.h"

namespace zun::r2vtool {

// Snap kinds: the mode's bits and the result kind.
namespace snap_kind {
constexpr std::int32_t kNone = 0;
constexpr std::int32_t kEndPoint = 1;
constexpr std::int32_t kIntersection = 2;
constexpr std::int32_t kNearest = 4;
constexpr std::int32_t kPixelEdge = 8;
}  // namespace snap_kind

struct VrSnapQuery {
    double pickX, pickY;
    double resultX, resultY;
    std::int32_t mode;
    std::int32_t resultKind;
    double bestDistance;  // of the best snap so far
    double aperture;      // pixels, whole
};

using R2vSnapFn = void (*)(zun::cr2vlib::VrDatabaseHandle* database, VrSnapQuery* query);

// Returns 1, or 0 when the pixel-edge search ran out of memory. The result point is written only
// when a snap was found; the kind always. The window picture may be inverted by the edge search.
std::int32_t r2vRasterSnap(zun::kestrix::TPicture* picture, gPoint pick, double aperture,
                           std::int32_t mode, gPoint* result, std::int32_t* resultKind);

// A trapped CAD run over the window that ends with junction processing and calls the function on
// the database. 1 when the recognition gave a result, 0 when none or the trap sprang.
std::int32_t r2vCadVectorizeWindow(const zun::kestrix::TPicture* picture, R2vSnapFn function,
                                   VrSnapQuery* query);

void r2vCallSnaps(zun::cr2vlib::VrDatabaseHandle* database, VrSnapQuery* query);
void r2vSnapEndPoints(zun::cr2vlib::VrDatabaseHandle* database, VrSnapQuery* query);
void r2vSnapIntersections(zun::cr2vlib::VrDatabaseHandle* database, VrSnapQuery* query);
void r2vSnapNearest(zun::cr2vlib::VrDatabaseHandle* database, VrSnapQuery* query);

}  // namespace zun::r2vtool
