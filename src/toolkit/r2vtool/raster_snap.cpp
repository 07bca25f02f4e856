// Raster snaps (see raster_snap.h). Every snap function replaces the result only when strictly
// closer than the best so far and within the square aperture, so the final result is the closest
// snap of the kinds asked for; a tie goes to the earlier kind (end point, intersection, nearest,
// pixel edge) and within a kind to the first record in scan order.
//
// Records are in the extended form after junction processing: 1/1024 pixel, divided here into the
// window's pixels. Records run from start to end with decreasing angle, a geometry arc with
// increasing angle, so an arc's ends are swapped for the nearest-point search.
#include "toolkit/r2vtool/raster_snap.h"

#include <algorithm>
#include <cfloat>
#include <cmath>

#include "toolkit/cr2vlib/desegment/vr_cad_deseg.h"
#include "toolkit/cr2vlib/junctions/junctions.h"
#include "toolkit/cr2vlib/vr_geometry.h"
#include "toolkit/cr2vlib/vr_param.h"
#include "toolkit/cr2vlib/vr_runs.h"
#include "toolkit/cr2vlib/vr_store.h"
#include "toolkit/kestrix/geometry/geo.h"
#include "toolkit/kestrix/picture/tool_error.h"
#include "toolkit/kestrix/rast/rast.h"
#include "toolkit/r2vtool/arrowheads.h"
#include "toolkit/r2vtool/map_run.h"
#include "toolkit/r2vtool/run_state.h"
#include "toolkit/r2vtool/run_trap.h"

namespace zun::r2vtool {
namespace {

using namespace zun::cr2vlib;
namespace kx = zun::kestrix;

constexpr double kExtendedUnit = 1024.0;
constexpr std::uint16_t kNoiseMax = 4;
constexpr std::int32_t kGeometryTolerance = 1;
constexpr std::int32_t kMemoryError = 1;   // the toolkit's last error for memory
constexpr VrKindMask kSnapLines = 0x00a6;  // 1, 2, 5, 7

struct SnapRunState {
    sigjmp_buf trap;
    RunHoldings holdings;
};

SnapRunState& SnapRun() {
    static SnapRunState state;
    return state;
}

struct SnapEntry {
    std::int32_t bit;
    R2vSnapFn function;
};
constexpr SnapEntry kSnapTable[] = {
    {snap_kind::kEndPoint, r2vSnapEndPoints},
    {snap_kind::kIntersection, r2vSnapIntersections},
    {snap_kind::kNearest, r2vSnapNearest},
    {0, nullptr},
};

kx::geoPoint Pixels(std::int32_t x, std::int32_t y) {
    return {x / kExtendedUnit, y / kExtendedUnit};
}

// A point found: kept when within the square aperture and strictly closer than the best.
void OfferCentre(VrSnapQuery* q, kx::geoPoint p, std::int32_t kind) {
    const double dx = p.x - q->pickX, dy = p.y - q->pickY;
    if (std::max(std::fabs(dx), std::fabs(dy)) >= q->aperture) return;
    const double d = std::sqrt(dx * dx + dy * dy);
    if (d >= q->bestDistance) return;
    q->bestDistance = d;
    q->resultX = p.x;
    q->resultY = p.y;
    q->resultKind = kind;
}

void OfferNearest(VrSnapQuery* q, kx::geoPoint p, double distanceSq) {
    const double d = std::sqrt(distanceSq);
    if (d >= q->bestDistance || d >= q->aperture) return;
    q->bestDistance = d;
    q->resultX = p.x;
    q->resultY = p.y;
    q->resultKind = snap_kind::kNearest;
}

// A junction is an end point when a record ends there: its first reference that is not composed
// into a record passing through (or looping at) the junction.
bool IsEndPoint(const VrRecord* junction) {
    const std::int32_t count = vrTopoRefCount(junction);
    for (std::int32_t i = 0; i < count; ++i) {
        const VrRecord* ref = V_Get_topo_ref(junction, i);
        if (!ref) continue;
        const VrRecord* owner = ref->owners[0];
        if (!owner) return true;
        if ((owner->startJunction == junction) != (owner->endJunction == junction)) return true;
    }
    return false;
}

void SetSnapParameters(VrRecogParam* p, const kx::TPicture* picture) {
    p->resolution = static_cast<std::uint16_t>(picture->rowDpi);
    p->noiseMin = 0;
    p->noiseMax = kNoiseMax;
    p->textMin = 0;
    p->textMax = 0;
    p->arrowheads = 0;
    vrSetGeomTolerance(kGeometryTolerance);
}

std::int32_t WindowRunBody(const kx::TPicture* picture, R2vSnapFn function, VrSnapQuery* query) {
    RunHoldings& held = SnapRun().holdings;
    held.parameters = vrCreateVrRecogParam(kVrCadType);
    kx::SetErrLogLastCode(0);
    SetSnapParameters(held.parameters, picture);
    held.result = vrCadR2v(picture, held.parameters, nullptr);
    const bool recognised = held.result != nullptr;
    VrDatabaseHandle* db = recognised ? held.result->kept : nullptr;
    if (db && db->objects) {
        vrMergeShortLinks(db);
        VrCadTopoDeseg(db, held.parameters);
        vrRightAngleStage(db);
        vrArrowheadStage(db, held.parameters);
        VrCadSpatialDeseg(db, held.parameters);
        VrProcessJunctions(db);
        function(db, query);
    }
    held.Release();
    return recognised ? 1 : 0;
}

// The nearest edge point of the pixel at (px, py): its four edges in a fixed order, the first of
// equals kept.
kx::geoPoint NearestPixelEdge(double px, double py, kx::geoPoint pick, double* distanceSq) {
    const kx::geoSegment edges[4] = {{{px, py}, {px + 1, py}},
                                     {{px, py}, {px, py + 1}},
                                     {{px + 1, py + 1}, {px + 1, py}},
                                     {{px + 1, py + 1}, {px, py + 1}}};
    kx::geoPoint best{};
    *distanceSq = DBL_MAX;
    for (const kx::geoSegment& edge : edges) {
        kx::geoPoint closest;
        const double d = kx::geoClosestPointOnSegment(edge, pick, &closest);
        if (d < *distanceSq) {
            *distanceSq = d;
            best = closest;
        }
    }
    return best;
}

}  // namespace

std::int32_t r2vCadVectorizeWindow(const kx::TPicture* picture, R2vSnapFn function,
                                   VrSnapQuery* query) {
    if (!picture || !r2vInkWithinRecordRange(picture)) return 0;
    SnapRunState& run = SnapRun();
    run.holdings.Begin();
    const std::int32_t status = RunTrapped(
        run.trap, [&] { return WindowRunBody(picture, function, query); },
        [&] { run.holdings.ReleaseAfterTrap(); });
    // A sprung trap gives a run status; the window run reports it as no result.
    return status == 1 ? 1 : 0;
}

void r2vCallSnaps(VrDatabaseHandle* database, VrSnapQuery* query) {
    for (const SnapEntry* e = kSnapTable; e->function; ++e)
        if (query->mode & e->bit) e->function(database, query);
}

void r2vSnapEndPoints(VrDatabaseHandle* database, VrSnapQuery* query) {
    vrOpenScan(database, kind_mask::kJunctions);
    for (VrRecord* j = vrNextRecord(); j; j = vrNextRecord())
        if (IsEndPoint(j)) OfferCentre(query, Pixels(j->centreX, j->centreY), snap_kind::kEndPoint);
    vrCloseScan();
}

void r2vSnapIntersections(VrDatabaseHandle* database, VrSnapQuery* query) {
    vrOpenScan(database, kind_mask::kJunctions);
    for (VrRecord* j = vrNextRecord(); j; j = vrNextRecord()) {
        if (VrKind(j) == kVrBlob && j->refCount < 2) continue;
        OfferCentre(query, Pixels(j->centreX, j->centreY), snap_kind::kIntersection);
    }
    vrCloseScan();
}

void r2vSnapNearest(VrDatabaseHandle* database, VrSnapQuery* query) {
    const kx::geoPoint pick{query->pickX, query->pickY};
    vrOpenScan(database, kSnapLines);
    for (VrRecord* r = vrNextRecord(); r; r = vrNextRecord()) {
        kx::geoPoint nearest;
        const double d = kx::geoClosestPointOnSegment({Pixels(r->x1, r->y1), Pixels(r->x2, r->y2)},
                                                      pick, &nearest);
        OfferNearest(query, nearest, d);
    }
    vrCloseScan();
    vrOpenScan(database, kind_mask::kArcs);
    for (VrRecord* r = vrNextRecord(); r; r = vrNextRecord()) {
        const kx::geoPoint centre = Pixels(r->carrierX, r->carrierY);
        const kx::geoArc arc{centre, r->radius / kExtendedUnit,
                             kx::geoAngleAboutCenter(centre, Pixels(r->x2, r->y2)),
                             kx::geoAngleAboutCenter(centre, Pixels(r->x1, r->y1))};
        kx::geoPoint nearest;
        const double d = kx::geoArcNearestPoint(arc, pick, &nearest);
        OfferNearest(query, nearest, d);
    }
    vrCloseScan();
    vrOpenScan(database, kind_mask::kCircles);
    for (VrRecord* r = vrNextRecord(); r; r = vrNextRecord()) {
        const kx::geoCircle circle{Pixels(r->carrierX, r->carrierY), r->radius / kExtendedUnit};
        kx::geoPoint nearest;
        const double d = kx::geoCircleNearestPoint(circle, pick, &nearest);
        OfferNearest(query, nearest, d);
    }
    vrCloseScan();
}

std::int32_t r2vRasterSnap(kx::TPicture* picture, gPoint pick, double aperture, std::int32_t mode,
                           gPoint* result, std::int32_t* resultKind) {
    VrSnapQuery q{};
    q.pickX = pick.x;
    q.pickY = pick.y;
    q.mode = mode;
    q.resultKind = snap_kind::kNone;
    q.bestDistance = DBL_MAX;
    q.aperture = std::trunc(aperture);
    if (mode != snap_kind::kPixelEdge) r2vCadVectorizeWindow(picture, r2vCallSnaps, &q);
    auto publish = [&] {
        if (resultKind) *resultKind = q.resultKind;
        if (q.resultKind != snap_kind::kNone && result) *result = gPoint{q.resultX, q.resultY};
    };
    publish();
    if (!(mode & snap_kind::kPixelEdge)) return 1;
    // Inside ink the nearest white pixel's edge is wanted: search the inverted window.
    if (!kx::rastPixelIsWhite(picture, &pick)) kx::rastNotImage(picture);
    gPoint pixel;
    if (!kx::rastFindClosestBlackPixel(picture, &pick, &pixel)) {
        if (kx::rastLastErrorIs(kMemoryError)) {
            kx::rastClearLastError();
            return 0;
        }
        return 1;
    }
    double distanceSq = 0;
    const kx::geoPoint edge = NearestPixelEdge(pixel.x, pixel.y, {pick.x, pick.y}, &distanceSq);
    const double d = std::sqrt(distanceSq);
    if (d < q.bestDistance && d < q.aperture) {
        q.resultKind = snap_kind::kPixelEdge;
        q.resultX = edge.x;
        q.resultY = edge.y;
        publish();
    }
    return 1;
}

}  // namespace zun::r2vtool
