// The CAD runs of the raster-to-vector front end (see r2v_runs.h): recognition of the picture or
// object list into a vector database, the fixed chain of topology stages with its progress values,
// the post-processing, and the output.
//
// Progress: the recognition reports 0 to 90 per cent by pixels done; the stages after it report
// fixed values (91 after the short-link merge, 93, 94, 95, 97 after the desegmentations and the
// arrowhead stage, 99 after post-processing, 100 after output).
#include "toolkit/r2vtool/r2v_runs.h"

#include <csetjmp>

#include "toolkit/cr2vlib/desegment/vr_cad_deseg.h"
#include "toolkit/cr2vlib/junctions/junctions.h"
#include "toolkit/cr2vlib/vr_checker.h"
#include "toolkit/cr2vlib/vr_geometry.h"
#include "toolkit/cr2vlib/vr_param.h"
#include "toolkit/cr2vlib/vr_runs.h"
#include "toolkit/cr2vlib/vr_store.h"
#include "toolkit/kestrix/picture/tile_kernels.h"
#include "toolkit/kestrix/picture/tool_error.h"
#include "toolkit/r2vtool/arrowheads.h"
#include "toolkit/r2vtool/postprocess.h"
#include "toolkit/r2vtool/r2v_output.h"
#include "toolkit/r2vtool/run_state.h"
#include "toolkit/r2vtool/run_trap.h"

namespace zun::r2vtool {
namespace {

using namespace zun::cr2vlib;
namespace kx = zun::kestrix;

// Recognition settings of the CAD runs.
constexpr std::uint16_t kNoiseMin = 0;
constexpr std::uint16_t kNoiseMax = 4;
constexpr std::uint16_t kLineWidthMax = 64;
constexpr std::int32_t kGeometryTolerance = 1;

// Progress after each stage of a CAD run.
namespace progress_step {
constexpr int kShortLinks = 91;
constexpr int kTopoDeseg = 93;
constexpr int kRightAngles = 94;
constexpr int kArrowheads = 95;
constexpr int kSpatialDeseg = 97;
constexpr int kPostProcess = 99;
constexpr int kOutput = 100;
}  // namespace progress_step

constexpr int kNoProgressYet = 2147483647;

struct ProgressState {
    R2vProgressFn callback = nullptr;
    int lastObjectPercent = kNoProgressYet;
};

ProgressState& Progress() {
    static ProgressState state;
    return state;
}

// The run's arguments, as the stages after recognition need them.
struct CadSettings {
    double orthoTolerance;
    std::int32_t orthoUseWidth;
    double gridTolerance;
    std::int32_t gridUseWidth;
    std::int32_t composedSegments;
    std::int32_t promoteAlignments;
    R2vOutputFn output;
    const gPolygon* rectifyInfo;
    std::int32_t arrowheads;
    std::int32_t rectifyFlag;
    std::int32_t alignmentFlag;
    std::int16_t alignmentWidth;
};

// What a CAD run has built, kept outside its frames so that a sprung trap can free it.
struct CadRunState {
    sigjmp_buf trap;
    RunHoldings holdings;
};

CadRunState& CadRun() {
    static CadRunState state;
    return state;
}

void SetCadParameters(VrRecogParam* p, std::uint16_t resolution, const CadSettings& s) {
    p->resolution = resolution;
    p->noiseMin = kNoiseMin;
    p->noiseMax = kNoiseMax;
    p->textMin = 0;
    p->textMax = 0;
    p->lineWidthMax = kLineWidthMax;
    p->arrowheads = s.arrowheads;
    p->desegWidth = static_cast<std::uint16_t>(s.alignmentWidth);
    vrSetGeomTolerance(kGeometryTolerance);
}

void ProcessCadDatabase(VrDatabaseHandle* db, const VrRecogParam* parameters,
                        const CadSettings& s) {
    vrMergeShortLinks(db);
    r2vReportProgress(progress_step::kShortLinks);
    VrCadTopoDeseg(db, parameters);
    r2vReportProgress(progress_step::kTopoDeseg);
    vrRightAngleStage(db);
    r2vReportProgress(progress_step::kRightAngles);
    vrArrowheadStage(db, parameters);
    r2vReportProgress(progress_step::kArrowheads);
    VrCadSpatialDeseg(db, parameters);
    r2vReportProgress(progress_step::kSpatialDeseg);
    r2vPostProcess(db, s.orthoTolerance, s.orthoUseWidth, s.gridTolerance, s.gridUseWidth,
                   s.composedSegments, s.promoteAlignments, 1, s.rectifyInfo, s.rectifyFlag,
                   s.alignmentFlag);
    r2vReportProgress(progress_step::kPostProcess);
    r2vOutputDatabase(db, s.output);
    r2vReportProgress(progress_step::kOutput);
}

// The run after the trap is armed: parameters, recognition, stages, output.
template <typename Recognise>
std::int32_t CadRunBody(std::uint16_t resolution, const CadSettings& s, Recognise recognise) {
    RunHoldings& held = CadRun().holdings;
    held.parameters = vrCreateVrRecogParam(kVrCadType);
    if (!held.parameters) return run_result::kOutOfMemory;
    kx::SetErrLogLastCode(0);
    DBG_set_debug_switch(0);
    SetCadParameters(held.parameters, resolution, s);
    held.result = recognise(held.parameters);
    const bool recognised = held.result != nullptr;
    if (recognised && held.result->kept && held.result->kept->objects)
        ProcessCadDatabase(held.result->kept, held.parameters, s);
    held.Release();
    return recognised ? run_result::kDone : run_result::kNoResult;
}

template <typename Recognise>
std::int32_t TrappedCadRun(std::uint16_t resolution, const CadSettings& s, Recognise recognise) {
    CadRunState& run = CadRun();
    run.holdings.Begin();
    return RunTrapped(
        run.trap, [&] { return CadRunBody(resolution, s, recognise); },
        [&] { run.holdings.ReleaseAfterTrap(); });
}

}  // namespace

void r2vSetProgressCallback(R2vProgressFn callback) {
    Progress().callback = callback;
}

R2vProgressFn r2vProgressCallback() {
    return Progress().callback;
}

void r2vReportProgress(int percent) {
    if (R2vProgressFn callback = Progress().callback) callback(percent);
}

void r2vProgressInto(double done, double total, int* last) {
    R2vProgressFn callback = Progress().callback;
    if (total == 0.0 || !callback) return;
    const int percent = static_cast<int>(done * 90.0 / total);
    if (percent == *last) return;
    *last = percent;
    callback(percent);
}

void r2vProgress(double done, double total) {
    r2vProgressInto(done, total, &Progress().lastObjectPercent);
}

bool r2vInkWithinRecordRange(const kx::TPicture* picture) {
    if (!picture) return true;
    constexpr std::uint32_t kFirstTileBeyond = (kVrPixelMax + 1) / kx::kTileWords;
    for (std::uint32_t r = 0; r < picture->tileRows; ++r)
        for (std::uint32_t c = 0; c < picture->tileColumns; ++c) {
            if (r < kFirstTileBeyond && c < kFirstTileBeyond) continue;
            const kx::TileSlot slot = kx::SlotAt(picture, c, r);
            if (kx::SlotIsWhite(slot)) continue;
            if (kx::SlotIsBlack(slot)) return false;
            const kx::TileWord* tile = kx::SlotTile(slot);
            for (std::int32_t i = 0; i < kx::kTileWords; ++i)
                if (tile[i] != 0) return false;
        }
    return true;
}

// Records hold 16-bit pixels: ink beyond them cannot be vectorised without wrapping.
std::int32_t RefuseInkBeyondRecords() {
    NoteRunFailure("the page has ink beyond pixel " + std::to_string(kVrPixelMax) +
                   " across or down, more than the vectoriser's records hold");
    return run_result::kTrapped;
}

std::int32_t r2vCadVectorize(const kx::TPicture* picture, double orthoTolerance,
                             std::int32_t orthoUseWidth, double gridTolerance,
                             std::int32_t gridUseWidth, std::int32_t composedSegments,
                             std::int32_t promoteAlignments, R2vOutputFn output,
                             const gPolygon* rectifyInfo, std::int32_t arrowheads,
                             std::int32_t rectifyFlag, std::int32_t alignmentFlag,
                             std::int16_t alignmentWidth) {
    if (!r2vInkWithinRecordRange(picture)) return RefuseInkBeyondRecords();
    const CadSettings s{orthoTolerance,   orthoUseWidth,     gridTolerance, gridUseWidth,
                        composedSegments, promoteAlignments, output,        rectifyInfo,
                        arrowheads,       rectifyFlag,       alignmentFlag, alignmentWidth};
    const auto resolution = static_cast<std::uint16_t>(picture ? picture->rowDpi : 0.0f);
    return TrappedCadRun(resolution, s, [picture](const VrRecogParam* p) {
        return vrCadR2v(picture, p, r2vProgress);
    });
}

std::int32_t r2vObjectVectorize(VrObjectList* objects, double orthoTolerance,
                                std::int32_t orthoUseWidth, double gridTolerance,
                                std::int32_t gridUseWidth, std::int32_t composedSegments,
                                std::int32_t promoteAlignments, R2vOutputFn output,
                                const gPolygon* rectifyInfo, std::int32_t arrowheads,
                                std::int32_t rectifyFlag, std::int32_t alignmentFlag,
                                std::int16_t alignmentWidth, std::int16_t resolution) {
    const CadSettings s{orthoTolerance,   orthoUseWidth,     gridTolerance, gridUseWidth,
                        composedSegments, promoteAlignments, output,        rectifyInfo,
                        arrowheads,       rectifyFlag,       alignmentFlag, alignmentWidth};
    CadRun().holdings.objects = objects;
    return TrappedCadRun(static_cast<std::uint16_t>(resolution), s, [](const VrRecogParam* p) {
        VrObjectList* list = CadRun().holdings.objects;
        CadRun().holdings.objects = nullptr;
        return vrCadR2vFromObjects(list, p, r2vProgress);
    });
}

VrDatabaseHandle* r2vPostProcess(VrDatabaseHandle* database, double orthoTolerance,
                                 std::int32_t orthoUseWidth, double gridTolerance,
                                 std::int32_t gridUseWidth, std::int32_t composedSegments,
                                 std::int32_t promoteAlignments, std::int32_t processJunctions,
                                 const gPolygon* rectifyInfo, std::int32_t rectifyFlag,
                                 std::int32_t alignmentFlag) {
    VrSelection selection(database);
    std::int32_t consistent = 1;
    if (promoteAlignments) {
        r2vPromoteAlignments(alignmentFlag);
        consistent = DBG_vr_data_consistent("r2v_runs", __LINE__, database);
    } else {
        jpSelectBestLinks();
    }
    vrConvertToExtendedInteger();
    database->stages.extendedInteger = 1;
    r2vRectify(orthoTolerance, orthoUseWidth, gridTolerance, gridUseWidth, rectifyInfo,
               rectifyFlag);
    r2vArcRegression();
    if (consistent) {
        if (processJunctions) {
            jpProcessJunctions();
            database->stages.junctionsProcessed = 1;
        }
        r2vPurgeRecords(composedSegments);
    }
    return database;
}

}  // namespace zun::r2vtool
