// The map desegmentation stages (see vr_map_deseg.h).
//
// The topological stage composes straight pieces through junctions, leaving the chains whose
// junctions are all simple to the polyline stages. The polyline stages pair the branches of
// four-way junctions and merge runs of one pen width into polylines, first through junctions
// object by object, then across gaps through the map segment quadtree. The spatial stage joins
// straight pieces across gaps only where a long chain fits perfectly. Angles are folded angle
// codes (half a turn is 2^30); lengths are in pixels and widths in whole pixels.
#include "toolkit/cr2vlib/map/vr_map_deseg.h"

#include "toolkit/cr2vlib/desegment/vr_line_deseg.h"
#include "toolkit/cr2vlib/desegment/vr_overlaps.h"
#include "toolkit/cr2vlib/map/vr_map_combine.h"
#include "toolkit/cr2vlib/map/vr_width_snap.h"
#include "toolkit/cr2vlib/vr_blob_merge.h"
#include "toolkit/cr2vlib/vr_errors.h"
#include "toolkit/cr2vlib/vr_locational.h"
#include "toolkit/cr2vlib/vr_quadtree.h"
#include "toolkit/cr2vlib/vr_store.h"
#include "toolkit/kestrix/picture/tool_error.h"

namespace zun::cr2vlib {

namespace {

namespace kx = zun::kestrix;

constexpr const char* kSource = "vr_map_deseg";

inline constexpr std::int32_t kDegrees20 = 119304647;
inline constexpr std::int32_t kDegrees30 = 178956970;
inline constexpr std::int32_t kDegrees100 = 596523235;

inline constexpr VrKindMask kLinesAndCurves = 0x0012;         // 1, 4
inline constexpr VrKindMask kLinesCurvesDeseg = 0x0032;       // 1, 4, 5
inline constexpr VrKindMask kLinesCurvesPolylines = 0x0212;   // 1, 4, 9
inline constexpr VrKindMask kLinesCurvesDesegPolys = 0x0232;  // 1, 4, 5, 9
inline constexpr VrKindMask kLinesAndFlatCurves = 0x0006;     // 1, 2

// Seed levels of the line engine: minimum chain length in mean widths, minimum seed aspect.
struct DesegLevel {
    std::int32_t minChainWidths;
    std::int32_t minSeedAspect;
};
inline constexpr DesegLevel kTopoStrict{10, 3};
inline constexpr DesegLevel kTopoLoose{2, 1};
inline constexpr DesegLevel kSpatialPerfect{100, 10};
inline constexpr std::int32_t kSpatialWindow = 100;  // pixels
inline constexpr std::int16_t kPerfectFit = 0;
inline constexpr std::int32_t kMapRule = 1;

// Combining through junctions: seeds at least 3 widths long, continuations within 30 degrees of
// straight, candidates within 20 degrees of each other ambiguous.
inline constexpr std::int16_t kTopoSeedRatio = 3;
inline constexpr std::int32_t kTopoUnread = 10;  // handed on, read by no pass
// Across gaps: seeds at least 50 widths long, windows of 10 pixels, 100 degrees.
inline constexpr std::int32_t kGapWindow = 10;
inline constexpr std::int16_t kGapSeedRatio = 50;

constexpr VrCombineBlock kTopoPasses[] = {
    {kVrCurve, kLinesAndCurves, 1},
    {kVrLine, kLinesAndCurves, 1},
    {kVrPolyline, kLinesCurvesDesegPolys, 0},
    {kVrCurve, kLinesCurvesDesegPolys, 0},
    {kVrDesegLine, kLinesCurvesDesegPolys, 0},
    {kVrLine, kLinesCurvesDesegPolys, 0},
};
constexpr VrCombineBlock kGapPasses[] = {
    {kVrPolyline, kLinesCurvesPolylines, 0},
    {kVrCurve, kLinesCurvesPolylines, 0},
    {kVrLine, kLinesCurvesPolylines, 0},
};

void RequireMap(const VrRecogParam* parameters, const char* message) {
    if (!parameters || parameters->type != kVrMapType)
        vrFailFatal(kSource, __LINE__, kx::log_code::kInternal, message);
}

void WarnRunAgain(std::int32_t done, const char* message) {
    if (done) vrWarn(kSource, __LINE__, kx::log_code::kInternal, message);
}

// Runs the work on every object of the database, each object alone.
template <typename Work>
void ForEachObject(VrDatabaseHandle* database, Work work) {
    for (VrRecord* header = database->objects; header; header = header->next) {
        VrObjectAlone alone(header);
        work();
    }
}

// Continuation references pair branches for one run of the polyline stage; a new run pairs
// afresh, since records they named may have gone since.
void ClearPairings() {
    V_Open_scan(kLinesCurvesDeseg, 0);
    while (VrRecord* r = V_Next_record()) r->continuationRefs[0] = r->continuationRefs[1] = nullptr;
    V_Close_scan();
}

// The database-wide work of a spatial stage: a new first object takes what the stage makes, and
// the map segment quadtree serves the locational reads; both go when the stage ends.
class SpatialStage {
public:
    explicit SpatialStage(VrDatabaseHandle* database)
        : database_(database), selection_(database, false) {
        object_ = V_Create_object();
        V_Set_current_object(object_);
        tree_ = vrCreateMapSegmentQuadtree(database->xmin, database->ymin, database->xmax,
                                           database->ymax);
        Set_locational_quadtree(tree_);
    }
    ~SpatialStage() {
        vrFreeQuadtree(tree_);  // also clears the locational read's tree
        database_->objects = V_Get_object_list()->next;
        if (database_->objects == object_ && vrVrObjectEmpty(object_)) {
            vrRemoveFirstObject(database_);
            V_Set_object_list(database_->objects);
        }
    }
    SpatialStage(const SpatialStage&) = delete;
    SpatialStage& operator=(const SpatialStage&) = delete;

private:
    VrDatabaseHandle* database_;
    VrSelection selection_;
    VrRecord* object_ = nullptr;
    VrQuadtree* tree_ = nullptr;
};

void TopoDesegObject(const VrRecogParam* parameters) {
    RequireMap(parameters,
               "VR - VrMapTopoDesegObject: Recognition parameter structure not of MAP type");
    vrSetDesegDeviationLimit(kVrDefaultDesegDeviation);
    vrTopoDesegLines(kVrLine, kind_mask::kLines, 0, kTopoStrict.minChainWidths,
                     kTopoStrict.minSeedAspect, kMapRule);
    vrSetDesegDeviationLimit(kVrDefaultDesegDeviation);
    vrTopoDesegLines(kVrLine, kind_mask::kLines, 0, kTopoLoose.minChainWidths,
                     kTopoLoose.minSeedAspect, kMapRule);
    V_Clear_work_flags(kind_mask::kLines);
    Merge_adjacent_blobs();
    vrResolveOwnerOverlaps();
}

void TopoDesegPolylineObject(const VrRecogParam* parameters) {
    RequireMap(parameters,
               "VR - VrMapTopoDesegObject: Recognition parameter structure not of MAP type");
    vrSetSnapValuesFromParams(parameters);
    ClearPairings();
    vrResolveMapJunctions(kLinesAndCurves, kDegrees30, kDegrees20);
    for (const VrCombineBlock& block : kTopoPasses)
        vrCombineAdjacentRecs(0, kTopoUnread, kTopoSeedRatio, kDegrees30, kDegrees20, &block);
    V_Clear_work_flags(kLinesCurvesDeseg);
}

}  // namespace

VrDatabaseHandle* VrMapTopoDeseg(VrDatabaseHandle* database, const VrRecogParam* parameters) {
    RequireMap(parameters, "VR - VrMapTopoDeseg: Recognition parameter structure not of MAP type");
    WarnRunAgain(database->stages.mapTopoDeseg,
                 "VR - VrMapTopoDeseg: DesegVec set when DesegVec already done");
    database->stages.mapTopoDeseg = 1;
    ForEachObject(database, [&] { TopoDesegObject(parameters); });
    return database;
}

VrDatabaseHandle* VrMapPolylineDeseg(VrDatabaseHandle* database, const VrRecogParam* parameters) {
    RequireMap(parameters, "VR - VrMapTopoDeseg: Recognition parameter structure not of MAP type");
    database->stages.mapPolylineDeseg = 1;
    VrMapTopoDesegPolyline(database, parameters);
    vrRefitObjects(database);
    vrMapSpatialDesegPolyline(database, parameters);
    return database;
}

VrDatabaseHandle* VrMapTopoDesegPolyline(VrDatabaseHandle* database,
                                         const VrRecogParam* parameters) {
    RequireMap(parameters, "VR - VrMapBasic: vrRecogParam structure not of MAP type");
    WarnRunAgain(database->stages.mapTopoPolylineDeseg,
                 "VR - VrMapTopoDesegPolyline: Attempting to deseg polylines when already done");
    database->stages.mapTopoPolylineDeseg = 1;
    ForEachObject(database, [&] { TopoDesegPolylineObject(parameters); });
    return database;
}

VrDatabaseHandle* vrMapSpatialDesegPolyline(VrDatabaseHandle* database,
                                            const VrRecogParam* parameters) {
    RequireMap(parameters,
               "VR - vrMapSpatialDesegPolyline: vrRecogParam structure not of MAP type");
    database->stages.mapSpatialPolylineDeseg = 1;
    vrRefitObjects(database);
    {
        SpatialStage stage(database);
        vrSetSnapValuesFromParams(parameters);
        for (const VrCombineBlock& block : kGapPasses)
            vrCombineAdjacentRecs(kGapWindow, kGapWindow, kGapSeedRatio, kDegrees100, kDegrees20,
                                  &block);
        V_Clear_work_flags(kLinesCurvesPolylines);
    }
    return database;
}

VrDatabaseHandle* VrMapSpatialDeseg(VrDatabaseHandle* database, const VrRecogParam* parameters) {
    RequireMap(parameters,
               "VR - VrMapSpatialDeseg: Recognition parameter structure not of MAP type");
    database->stages.mapSpatialDeseg = 1;
    vrRefitObjects(database);
    {
        SpatialStage stage(database);
        vrSetDesegDeviationLimit(kPerfectFit);
        vrTopoDesegLines(kVrLine, kLinesAndFlatCurves, kSpatialWindow,
                         kSpatialPerfect.minChainWidths, kSpatialPerfect.minSeedAspect, 0);
        V_Clear_work_flags(kind_mask::kLines);
    }
    return database;
}

}  // namespace zun::cr2vlib
