// The contour (map-mode) run (see map_run.h): recognition with the map stages, the map
// desegmentations, junction processing, and the output of straight lines (1/1024 pixel), curves
// and polylines (point arrays of doubles, pixels).
//
// Progress as in the CAD runs, with its own last value: 0 to 90 per cent by pixels, then 91, 93,
// 94, 95, 97 after the stages and 98, 99, 100 after the three output groups.
#include "toolkit/r2vtool/map_run.h"

#include <csetjmp>
#include <vector>

#include "toolkit/cr2vlib/junctions/junctions.h"
#include "toolkit/cr2vlib/map/vr_map_deseg.h"
#include "toolkit/cr2vlib/vr_checker.h"
#include "toolkit/cr2vlib/vr_errors.h"
#include "toolkit/cr2vlib/vr_geometry.h"
#include "toolkit/cr2vlib/vr_param.h"
#include "toolkit/cr2vlib/vr_runs.h"
#include "toolkit/cr2vlib/vr_store.h"
#include "toolkit/kestrix/picture/ogmm_pool.h"
#include "toolkit/kestrix/picture/tool_error.h"
#include "toolkit/r2vtool/r2v_output.h"
#include "toolkit/r2vtool/run_state.h"
#include "toolkit/r2vtool/run_trap.h"

namespace zun::r2vtool {
namespace {

using namespace zun::cr2vlib;
namespace kx = zun::kestrix;

constexpr std::uint16_t kNoiseMax = 4;
constexpr std::int32_t kGeometryTolerance = 1;
constexpr std::int32_t kMinStandardWidth = 2;
constexpr std::int32_t kWidthCount = 8;
constexpr std::int32_t kMapValue5 = 5;
constexpr double kExtendedUnit = 1024.0;
constexpr std::int32_t kExtendedShift = 1024;
constexpr std::uint16_t kRunsForward = 0x0001;  // work flag of a polyline member
constexpr int kNoProgressYet = 2147483647;

namespace progress_step {
constexpr int kShortLinks = 91;
constexpr int kTopoDeseg = 93;
constexpr int kPolylineDeseg = 94;
constexpr int kSpatialDeseg = 95;
constexpr int kJunctions = 97;
constexpr int kLines = 98;
constexpr int kCurves = 99;
constexpr int kPolylines = 100;
}  // namespace progress_step

struct MapRunState {
    sigjmp_buf trap;
    RunHoldings holdings;
    int lastObjectPercent = kNoProgressYet;
};

MapRunState& MapRun() {
    static MapRunState state;
    return state;
}

void MapProgress(double done, double total) {
    r2vProgressInto(done, total, &MapRun().lastObjectPercent);
}

// A map database's records of other kinds than these are left to the pool heap.
void FreeMapDatabase(VrDatabaseHandle* database) {
    static constexpr std::uint16_t kFreedKinds[] = {kVrBlob,      kVrLine,     kVrCurve,
                                                    kVrDesegLine, kVrPolyline, kVrNode};
    vrFreeDatabaseKinds(database, kFreedKinds, sizeof kFreedKinds / sizeof kFreedKinds[0]);
}

void FreeMapResult(VrRecogResult* result) {
    if (!result) return;
    FreeMapDatabase(result->kept);
    FreeMapDatabase(result->small);
    kx::vrFree(result);
}

void StoreMapParameters(double lineWidthMax, const double* standardWidths, double smoothing,
                        std::int32_t composeSegments, std::int32_t layerFill,
                        std::int32_t textString, double textOption, char units) {
    set_mapparam_val(map_value::kSmoothing, smoothing);
    set_mapparam_val(map_value::kLineWidthMax, lineWidthMax);
    set_mapparam_val(map_value::kTextOption, textOption);
    set_mapparam_bol(map_flag::kComposeSegments, composeSegments);
    set_mapparam_bol(map_flag::kLayerFill, layerFill);
    set_mapparam_bol(map_flag::kTextString, textString);
    set_mapparam_widths(standardWidths);
    set_mapparam_units(units);
}

void SetMapParameters(VrRecogParam* p, double resolution) {
    p->resolution = static_cast<std::uint16_t>(resolution);
    p->noiseMin = 0;
    p->noiseMax = kNoiseMax;
    p->textMin = 0;
    p->textMax = 0;
    p->lineWidthMax =
        static_cast<std::uint16_t>(get_mapparam(map_value::kLineWidthMax, resolution));
    p->mapValue = static_cast<std::uint16_t>(get_mapparam(kMapValue5, resolution));
    p->textOption = static_cast<std::uint16_t>(get_mapparam(map_value::kTextOption, resolution));
    p->smoothing = static_cast<std::uint16_t>(get_mapparam(map_value::kSmoothing, resolution));
    const std::int32_t* pixels = get_mapparam_widths(0, resolution);
    std::int32_t widths[kWidthCount + 1];
    for (std::int32_t i = 0; i < kWidthCount; ++i)
        widths[i] = pixels[i] < kMinStandardWidth ? kMinStandardWidth : pixels[i];
    widths[kWidthCount] = -1;
    rastmapCheckWidths(widths);
    const auto w = [&](std::int32_t i) { return static_cast<std::int16_t>(widths[i]); };
    vrSetRecogStdWidths(p, w(0), w(1), w(2), w(3), w(4), w(5), w(6), w(7), -1);
    vrSetGeomTolerance(kGeometryTolerance);
}

// The points of a curve in list order, pixels.
std::vector<VrPoint> CurvePoints(const VrRecord* curve) {
    std::vector<VrPoint> points;
    points.reserve(static_cast<std::size_t>(curve->pointCount));
    const VrPointBlock* block = curve->points;
    for (std::int32_t i = 0; i < curve->pointCount && block; ++i) {
        const std::uint32_t packed = block->points[i % kVrPointsPerBlock];
        points.push_back(
            {static_cast<std::int32_t>(packed & 0xffff), static_cast<std::int32_t>(packed >> 16)});
        if (i % kVrPointsPerBlock == kVrPointsPerBlock - 1) block = block->next;
    }
    return points;
}

void EmitPointArray(std::vector<double>& values, R2vOutputFn output) {
    output(output_type::kPointArray, reinterpret_cast<const std::int32_t*>(values.data()));
}

void OutputMapLines(VrDatabaseHandle* db, R2vOutputFn output) {
    vrOpenScan(db, kind_mask::kAllLines);
    for (VrRecord* r = vrNextRecord(); r; r = vrNextRecord()) {
        const std::int32_t values[] = {r->x1, r->y1, r->x2, r->y2, r2vOutputWidth(r->width)};
        output(output_type::kLine, values);
    }
    vrCloseScan();
}

void OutputMapCurves(VrDatabaseHandle* db, R2vOutputFn output) {
    vrOpenScan(db, kind_mask::kCurves);
    for (VrRecord* r = vrNextRecord(); r; r = vrNextRecord()) {
        if (r->pointCount <= 0) continue;
        const std::vector<VrPoint> points = CurvePoints(r);
        std::vector<double> values{static_cast<double>(r2vOutputWidth(r->width)),
                                   static_cast<double>(points.size())};
        for (const VrPoint& p : points) {
            values.push_back(p.x);
            values.push_back(p.y);
        }
        EmitPointArray(values, output);
    }
    vrCloseScan();
}

void OutputMapPolylines(VrDatabaseHandle* db, R2vOutputFn output) {
    vrOpenScan(db, kind_mask::kPolylines);
    for (VrRecord* r = vrNextRecord(); r; r = vrNextRecord()) rastmapOutputPolyline(r, output);
    vrCloseScan();
}

void ProcessMapDatabase(VrDatabaseHandle* db, const VrRecogParam* parameters, R2vOutputFn output) {
    vrMergeShortLinks(db);
    r2vReportProgress(progress_step::kShortLinks);
    VrMapTopoDeseg(db, parameters);
    r2vReportProgress(progress_step::kTopoDeseg);
    VrMapPolylineDeseg(db, parameters);
    r2vReportProgress(progress_step::kPolylineDeseg);
    VrMapSpatialDeseg(db, parameters);
    r2vReportProgress(progress_step::kSpatialDeseg);
    VrProcessJunctions(db);
    r2vReportProgress(progress_step::kJunctions);
    DBG_vr_data_consistent("map_run", __LINE__, db);
    if (output) OutputMapLines(db, output);
    r2vReportProgress(progress_step::kLines);
    if (output) OutputMapCurves(db, output);
    r2vReportProgress(progress_step::kCurves);
    if (output) OutputMapPolylines(db, output);
    r2vReportProgress(progress_step::kPolylines);
}

std::int32_t MapRunBody(const kx::TPicture* picture, R2vOutputFn output) {
    RunHoldings& held = MapRun().holdings;
    held.freeResult = FreeMapResult;
    held.parameters = vrCreateVrRecogParam(kVrMapType);
    const double resolution = static_cast<std::int32_t>(picture ? picture->rowDpi : 0.0f);
    SetMapParameters(held.parameters, resolution);
    held.result = vrMapR2v(picture, held.parameters, MapProgress);
    const bool recognised = held.result != nullptr;
    if (recognised && held.result->kept && held.result->kept->objects)
        ProcessMapDatabase(held.result->kept, held.parameters, output);
    held.Release();
    return recognised ? run_result::kDone : run_result::kNoResult;
}

}  // namespace

std::int32_t vrMapR2vRun(const kx::TPicture* picture, double lineWidthMax,
                         const double* standardWidths, double smoothing,
                         std::int32_t composeSegments, std::int32_t layerFill,
                         std::int32_t textString, double textOption, char units,
                         R2vOutputFn output) {
    if (!r2vInkWithinRecordRange(picture)) return RefuseInkBeyondRecords();
    MapRunState& run = MapRun();
    run.holdings.Begin();
    return RunTrapped(
        run.trap,
        [&] {
            kx::SetErrLogLastCode(0);
            StoreMapParameters(lineWidthMax, standardWidths, smoothing, composeSegments, layerFill,
                               textString, textOption, units);
            return MapRunBody(picture, output);
        },
        [&] { run.holdings.ReleaseAfterTrap(); });
}

VrDatabaseHandle* VrProcessJunctions(VrDatabaseHandle* database) {
    if (database->stages.junctionsProcessed)
        vrFailFatal("map_run", __LINE__, kx::log_code::kInternal,
                    "VR - VrProcessJunctions: Junction processing already done");
    if (database->stages.extendedInteger)
        vrFailFatal("map_run", __LINE__, kx::log_code::kInternal,
                    "VR - VrProcessJunctions: Database already converted to extended integer");
    database->stages.junctionsProcessed = 1;
    database->stages.extendedInteger = 1;
    VrSelection selection(database);
    jpSelectBestLinks();
    vrConvertToExtendedInteger();
    jpProcessJunctions();
    return database;
}

namespace {

// Marks each member's direction along the chain (the running junction starts at the
// polyline's start) and returns the members in chain order with their point count.
std::vector<VrRecord*> MarkMemberDirections(VrRecord* polyline, std::int64_t* points) {
    std::vector<VrRecord*> members;
    VrRecord* running = polyline->startJunction;
    *points = 0;
    VrListLink* link = polyline->members;
    for (std::int32_t i = 0; i < polyline->memberCount && link; ++i, link = link->next) {
        VrRecord* m = link->member;
        members.push_back(m);
        if (m->startJunction == running) {
            m->type |= kRunsForward;
            running = m->endJunction;
        } else {
            m->type &= static_cast<std::uint16_t>(~kRunsForward);
            running = m->startJunction;
        }
        *points += VrKind(m) == kVrCurve ? m->pointCount : 2;
    }
    return members;
}

// The point array of the callback: width, n, then n points in pixels, consecutive members
// sharing their joint point.
std::vector<double> PolylinePoints(const VrRecord* polyline, const std::vector<VrRecord*>& members,
                                   std::int64_t n) {
    std::vector<double> values;
    values.reserve(static_cast<std::size_t>(2 + 2 * n));
    values.push_back(r2vOutputWidth(polyline->width));
    values.push_back(static_cast<double>(n));
    values.push_back(polyline->x1 / kExtendedShift);
    values.push_back(polyline->y1 / kExtendedShift);
    std::int64_t placed = 1;
    for (const VrRecord* m : members) {
        const bool forward = (m->type & kRunsForward) != 0;
        if (VrKind(m) == kVrCurve) {
            const std::vector<VrPoint> curve = CurvePoints(m);
            const std::int64_t count = static_cast<std::int64_t>(curve.size());
            for (std::int64_t k = 1; k < count && placed < n; ++k, ++placed) {
                const VrPoint& p = curve[static_cast<std::size_t>(forward ? k : count - 1 - k)];
                values.push_back(p.x);
                values.push_back(p.y);
            }
        } else if (placed < n) {
            values.push_back((forward ? m->x2 : m->x1) / kExtendedUnit);
            values.push_back((forward ? m->y2 : m->y1) / kExtendedUnit);
            ++placed;
        }
    }
    // A member shorter than its count announced leaves the rest at the last point.
    while (placed < n) {
        values.push_back(values[values.size() - 2]);
        values.push_back(values[values.size() - 2]);
        ++placed;
    }
    return values;
}

// Frees the polyline's listlinks and its straight members; the polyline record stays.
void FreePolylineMembers(VrRecord* polyline, std::size_t memberCount) {
    for (VrListLink* l = polyline->members; l && memberCount > 0; --memberCount) {
        VrListLink* next = l->next;
        if (VrKind(l->member) == kVrPolylineMember) V_Delete_record(l->member);
        kx::vrFree(l);
        l = next;
    }
    polyline->members = nullptr;
    polyline->memberCount = 0;
}

}  // namespace

void rastmapOutputPolyline(VrRecord* polyline, R2vOutputFn output) {
    std::int64_t points = 0;
    const std::vector<VrRecord*> members = MarkMemberDirections(polyline, &points);
    const std::int64_t n = points - static_cast<std::int64_t>(members.size()) + 1;
    if (n > 0) {
        std::vector<double> values = PolylinePoints(polyline, members, n);
        EmitPointArray(values, output);
    }
    FreePolylineMembers(polyline, members.size());
}

}  // namespace zun::r2vtool
