// The CAD desegmentation stages (see vr_cad_deseg.h).
//
// The two numbers of a level are the line and arc engines' minimum chain length, in mean widths,
// and minimum seed length-to-width ratio. The topological stage runs the strict level (10, 3)
// and then the loose one (2, 1); the spatial stage runs (20, 5). Warnings about a stage asked to
// run twice go to the log only, and the stage runs again.
#include "toolkit/cr2vlib/desegment/vr_cad_deseg.h"

#include "toolkit/cr2vlib/desegment/vr_arc_deseg.h"
#include "toolkit/cr2vlib/desegment/vr_line_deseg.h"
#include "toolkit/cr2vlib/desegment/vr_overlaps.h"
#include "toolkit/cr2vlib/vr_blob_merge.h"
#include "toolkit/cr2vlib/vr_errors.h"
#include "toolkit/cr2vlib/vr_locational.h"
#include "toolkit/cr2vlib/vr_quadtree.h"
#include "toolkit/cr2vlib/vr_store.h"
#include "toolkit/kestrix/picture/tool_error.h"

namespace zun::cr2vlib {

namespace {

namespace kx = zun::kestrix;

constexpr const char* kSource = "vrcadds";
constexpr VrKindMask kStraightPieces = kind_mask::kLines | kind_mask::kFlatCurves;
constexpr VrKindMask kPieces = kStraightPieces | VrKindMask(1u << kVrArc);

struct Level {
    std::int32_t minChainWidths;
    std::int32_t minSeedAspect;
};
constexpr Level kStrictTopological{10, 3};
constexpr Level kLooseTopological{2, 1};
constexpr Level kSpatial{20, 5};

void Warn(const char* message) {
    vrWarn(kSource, __LINE__, kx::log_code::kInternal, message);
}

void RequireCad(const VrRecogParam* parameters, const char* message) {
    if (!parameters || parameters->type != kVrCadType)
        vrFailFatal(kSource, __LINE__, kx::log_code::kInternal, message);
}

void DesegmentLevel(const VrRecogParam& p, std::int32_t window, Level level) {
    vrSetDesegDeviationLimit(kVrDefaultDesegDeviation);
    if (p.desegVec)
        vrTopoDesegLines(kVrLine, kStraightPieces, window, level.minChainWidths,
                         level.minSeedAspect, 0);
    if (p.desegArc) {
        vrTopoDesegArcs(kVrArc, kPieces, window, level.minChainWidths, level.minSeedAspect);
        vrTopoDesegArcs(kVrFlatCurve, kPieces, window, level.minChainWidths, level.minSeedAspect);
    }
}

// Arcs alone were asked for: the desegmented lines made on the way go again.
void UndoDesegmentedLines() {
    V_Open_scan(kStraightPieces, 0);
    while (VrRecord* r = V_Next_record()) {
        if (!VrIsMarked(r)) continue;
        std::int32_t kept = 0;
        for (std::int32_t i = 0; i < kVrOwnerSlots && r->owners[i]; ++i)
            if (VrKind(r->owners[i]) != kVrDesegLine) r->owners[kept++] = r->owners[i];
        for (std::int32_t i = kept; i < kVrOwnerSlots; ++i) r->owners[i] = nullptr;
        if (kept == 0) r->type &= static_cast<std::uint16_t>(~type_bits::kAbsorbed);
    }
    V_Close_scan();
    V_Open_scan(VrKindMask(1u << kVrDesegLine), 0);
    while (VrRecord* r = V_Next_record()) V_Delete_record(r);
    V_Close_scan();
}

// The segment quadtree of the spatial stage, given to the locational read while it lives.
class SegmentTree {
public:
    explicit SegmentTree(const VrDatabaseHandle* db)
        : tree_(vrCreateCadSegmentQuadtree(db->xmin, db->ymin, db->xmax, db->ymax)) {
        Set_locational_quadtree(tree_);
    }
    ~SegmentTree() {
        Set_locational_quadtree(nullptr);
        vrFreeQuadtree(tree_);
    }
    SegmentTree(const SegmentTree&) = delete;
    SegmentTree& operator=(const SegmentTree&) = delete;

private:
    VrQuadtree* tree_;
};

}  // namespace

VrDatabaseHandle* VrCadTopoDeseg(VrDatabaseHandle* database, const VrRecogParam* parameters) {
    RequireCad(parameters, "VR - VrCadTopoDeseg: Recognition parameter structure not of CAD type");
    const VrRecogParam& p = *parameters;
    if (!p.desegVec && p.desegArc && !database->stages.topoDesegVec)
        Warn("VR - VrCadTopoDeseg: Attempting to deseg arcs without desegmenting vectors");
    if (!p.desegVec && !p.desegArc)
        Warn("VR - VrCadTopoDeseg: Neither DesegVec set nor DesegArc set");
    if (p.desegVec && database->stages.topoDesegVec)
        Warn("VR - VrCadTopoDeseg: DesegVec set when DesegVec already done");
    if (p.desegArc && database->stages.topoDesegArc)
        Warn("VR - VrCadTopoDeseg: DesegArc set when DesegArc already done");
    if (p.desegVec) database->stages.topoDesegVec = 1;
    if (p.desegArc) database->stages.topoDesegArc = 1;
    VrSelection selection(database);
    for (VrRecord* object = database->objects; object; object = object->next)
        VrCadTopoDesegObject(object, parameters);
    return database;
}

void VrCadTopoDesegObject(VrRecord* object, const VrRecogParam* parameters) {
    RequireCad(parameters,
               "VR - VrCadTopoDesegObject: Recognition parameter structure not of CAD type");
    const VrRecogParam& p = *parameters;
    if (!p.desegVec && !p.desegArc)
        Warn(
            "VR - VrCadTopoDesegObject: Neither DesegVec nor DesegArc set in recognition "
            "parameter structure");
    VrObjectAlone alone(object);
    DesegmentLevel(p, 0, kStrictTopological);
    DesegmentLevel(p, 0, kLooseTopological);
    if (p.desegArc && !p.desegVec) UndoDesegmentedLines();
    V_Clear_work_flags(kPieces);
    Merge_adjacent_blobs();
    vrResolveOwnerOverlaps();
}

VrDatabaseHandle* VrCadSpatialDeseg(VrDatabaseHandle* database, const VrRecogParam* parameters) {
    RequireCad(parameters,
               "VR - VrCadSpatialDeseg: Recognition parameter structure not of CAD type");
    const VrRecogParam& p = *parameters;
    if (!p.desegVec && !p.desegArc)
        Warn("VR - VrCadSpatialDeseg: Neither DesegVec nor DesegArc set");
    if (p.desegVec && database->stages.spatialDesegVec)
        Warn("VR - VrCadSpatialDeseg: DesegVec set and DesegVec already done");
    if (p.desegArc && database->stages.spatialDesegArc)
        Warn("VR - VrCadSpatialDeseg: DesegArc set and DesegArc already done");
    if (p.desegVec) database->stages.spatialDesegVec = 1;
    if (p.desegArc) database->stages.spatialDesegArc = 1;
    vrRefitObjects(database);
    {
        VrSelection selection(database, false);
        // Every record this stage makes goes into a new first object.
        V_Set_current_object(V_Create_object());
        SegmentTree tree(database);
        const std::int32_t window = p.desegWidth;
        vrSetDesegDeviationLimit(kVrDefaultDesegDeviation);
        if (p.desegVec)
            vrTopoDesegLines(kVrLine, kStraightPieces, window, kSpatial.minChainWidths,
                             kSpatial.minSeedAspect, 0);
        if (p.desegArc) {
            vrTopoDesegArcs(kVrArc, kPieces, window, kSpatial.minChainWidths,
                            kSpatial.minSeedAspect);
            vrTopoDesegArcs(kVrFlatCurve, kPieces, window, kSpatial.minChainWidths,
                            kSpatial.minSeedAspect);
            if (window > 0) vrSpatialDesegArcs(window);
        }
        V_Clear_work_flags(kPieces);
    }
    if (database->objects && vrVrObjectEmpty(database->objects)) vrRemoveFirstObject(database);
    return database;
}

}  // namespace zun::cr2vlib
