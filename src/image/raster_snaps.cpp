// Raster snaps: CAD point input locks onto the geometry of the scanned drawing. The transparent
// snap commands (RNONE ... RMIDA) ask one to three points near raster geometry, let the toolkit
// find a snap point for each (REDIT_SNAP) and type the answer into the interrupted command. The
// automatic snap (GAUTOSNAP) registers an input point filter for the time of every point input
// and replaces the cursor's point by a raster snap point.
//
// Points reach the toolkit in pixels of the current image; the snap's answer is the offset from
// the source point to the snap point, in pixels. The aperture is the host's pick box height in
// drawing units, turned into pixels, at least 10.
#include "image/raster_snaps.h"

#include <algorithm>
#include <string>

#include "image/image_commands_common.h"
#include "image/loaded_images.h"
#include "image/neighbour_services.h"
#include "image/raster_commands.h"
#include "platform/cad/database_resbuf.h"
#include "platform/cad/editor.h"
#include "shell/command_input.h"
#include "shell/command_line_output.h"
#include "shell/pixel_coordinates.h"
#include "shell/prompt_table.h"
#include "shell/settings.h"
#include "shell/sysvar_helpers.h"
#include "support/qova_prompts.h"
#include "toolkit/kestrix/edit/raster_edit.h"
#include "toolkit/kestrix/geometry/geo.h"

namespace {

constexpr double kSmallestAperture = 10.0;
constexpr double kApertureUnits = 1024.0;
// The coordinate systems of the host's point translation.
constexpr int16_t kWorldSystem = 0;
constexpr int16_t kUserSystem = 1;
constexpr int32_t kSnapListSize = 4;

// Snap modes of the transparent commands.
constexpr int32_t kModeNone = 0;
constexpr int32_t kModeMidpoint = 16;
constexpr int32_t kModePerpendicular = 32;
constexpr int32_t kModeCentre = 64;
constexpr int32_t kModePerpendicularArc = 128;
constexpr int32_t kModeTangent = 256;
constexpr int32_t kModeMidArc = 512;
// The kinds asked for the points of the two- and three-point modes.
constexpr int32_t kKindsEndIntersectionNearest = 7;

// The running snap bits of the automatic snap, in the order they are tried, with the kind sent
// and the tooltip prompt.
struct RunningSnap {
    int32_t bit;
    int32_t kind;
    int32_t tooltip;
};
constexpr RunningSnap kRunningSnaps[] = {
    {32, 2, prompt::kSnapIntersection},
    {1, 1, prompt::kSnapEnd},
    {512, 4, prompt::kSnapMidArc},
    {8, 8, prompt::kSnapExit},
};

class GCInputPointFilter : public AcEdInputPointFilter {
public:
    Acad::ErrorStatus processInputPoint(const AcEdInputPoint& input,
                                        AcEdInputPointFilterResult& output) override;
};

class ZunContextReactor : public AcEdInputContextReactor {
public:
    void beginPointInput(const AcGePoint3d* base, const ACHAR* prompt) override;
    void endPointInput(int32_t status, const AcGePoint3d& point) override;
};

// The module's one hook: the reactor, the filter and where they are installed.
struct RasterSnapHook {
    int32_t snapCommandRunning = 0;
    ZunContextReactor reactor;
    int32_t reactorInstalled = 0;
    AcEdInputPointManager* reactorManager = nullptr;
    GCInputPointFilter filter;
    AcEdInputPointFilter* previousFilter = nullptr;
    int32_t filterInstalled = 0;
    int32_t autoSnap = 0;

    int32_t AddContextReactor();
    int32_t RemoveContextReactor();
    int32_t InstallPointFilter();
    int32_t RemovePointFilter();
};

RasterSnapHook& Hook() {
    static RasterSnapHook hook;
    return hook;
}

AcEdInputPointManager* CurrentManager() {
    AcApDocManager* manager = acDocManagerPtr();
    if (manager == nullptr || manager->curDocument() == nullptr) return nullptr;
    return manager->curDocument()->inputPointManager();
}

int32_t RasterSnapHook::AddContextReactor() {
    AcEdInputPointManager* manager = CurrentManager();
    if (manager == nullptr) return 0;
    if (reactorInstalled == 1 && reactorManager == manager) return 1;
    if (manager->addInputContextReactor(&reactor) != Acad::eOk) {
        reactorManager = nullptr;
        return 0;
    }
    reactorInstalled = 1;
    reactorManager = manager;
    return 1;
}

int32_t RasterSnapHook::RemoveContextReactor() {
    if (reactorInstalled == 1 && reactorManager != nullptr) {
        AcApDocManager* documents = acDocManagerPtr();
        if (documents == nullptr || documents->curDocument() == nullptr) return 0;
        AcApDocumentIterator* it = documents->newAcApDocumentIterator();
        for (; it != nullptr && !it->done(); it->step()) {
            if (it->document()->inputPointManager() != reactorManager) continue;
            reactorInstalled = 0;
            if (reactorManager->removeInputContextReactor(&reactor) != Acad::eOk) {
                reactorManager = nullptr;
                delete it;
                return 0;
            }
        }
        delete it;
    }
    reactorInstalled = 0;
    reactorManager = nullptr;
    return 1;
}

int32_t RasterSnapHook::InstallPointFilter() {
    if (autoSnap == 0) return 1;
    AcEdInputPointManager* manager = CurrentManager();
    if (manager == nullptr) return 0;
    previousFilter = manager->currentPointFilter();
    if (previousFilter == &filter) {
        previousFilter = nullptr;
        filterInstalled = 1;
        return 1;
    }
    if (previousFilter != nullptr && manager->revokePointFilter() != Acad::eOk) {
        previousFilter = nullptr;
        return 0;
    }
    if (manager->registerPointFilter(&filter) == Acad::eOk) {
        filterInstalled = 1;
        return 1;
    }
    if (previousFilter != nullptr) manager->registerPointFilter(previousFilter);
    previousFilter = nullptr;
    return 0;
}

int32_t RasterSnapHook::RemovePointFilter() {
    if (filterInstalled == 0) return 1;
    AcEdInputPointManager* manager = CurrentManager();
    if (manager == nullptr) return 0;
    filterInstalled = 0;
    if (manager->revokePointFilter() != Acad::eOk) {
        previousFilter = nullptr;
        return 0;
    }
    if (previousFilter != nullptr) manager->registerPointFilter(previousFilter);
    previousFilter = nullptr;
    return 1;
}

void ZunContextReactor::beginPointInput(const AcGePoint3d*, const ACHAR*) {
    if (Hook().autoSnap == 0) return;
    if (!Hook().InstallPointFilter()) {
        acutPrintf(L"Cannot install point filter.\n");
        PrintFormatted(L"%s", GetPrompt(prompt::kPointFilterFailed));
    }
}

void ZunContextReactor::endPointInput(int32_t, const AcGePoint3d&) {
    Hook().RemovePointFilter();
}

// The aperture of a snap, pixels.
double SnapAperture() {
    int32_t box = 0;
    ReadSysvarShort(0, GetPrompt(prompt::kApertureVariable), &box);
    double viewSize = 0.0;
    ReadSysvarReal(0, L"VIEWSIZE", &viewSize);
    const double aperture = ModelToPixelDistance(box / kApertureUnits * viewSize);
    return std::max(aperture, kSmallestAperture);
}

void SetPickBox() {
    resbuf value{};
    value.restype = RTSHORT;
    value.resval.rint = 1;
    acedSetVar(L"APBOX", &value);
}

// One snap at a pixel point: 1 and the snap point (pixels) when the toolkit found one.
int32_t SnapAt(const gPoint& source, int32_t kind, double aperture, gPoint* snapped) {
    reditSnap packet;
    packet.source = source;
    packet.mode = kind;
    packet.aperture = aperture;
    packet.tolerance = 0.0;
    packet.type = static_cast<uint32_t>(kind);
    const int32_t status = RasterEdit(REDIT_SNAP, &packet);
    if (status != REDIT_OK || packet.type == 0) return 0;
    *snapped = {source.x + packet.result.x, source.y + packet.result.y};
    return 1;
}

// The prompts of a mode's points: the first is made of two prompts joined.
struct SnapModeRow {
    int32_t mode;
    int32_t kind;
    int32_t points;
    int32_t first;
    int32_t firstTail;
    int32_t second;
    int32_t third;
};
constexpr SnapModeRow kSnapModes[] = {
    {kModeNone, 0, 1, -1, -1, -1, -1},
    {1, 1, 1, prompt::kSnapEndPrompt, -1, -1, -1},
    {2, 2, 1, prompt::kSnapIntPrompt, -1, -1, -1},
    {4, 4, 1, prompt::kSnapNearPrompt, -1, -1, -1},
    {8, 8, 1, prompt::kSnapEdgePrompt, -1, -1, -1},
    {kModeMidpoint, kKindsEndIntersectionNearest, 2, prompt::kSnapMidPrompt,
     prompt::kSnapFirstOfTwo, prompt::kSnapSecondOfTwo, -1},
    {kModeCentre, 4, 3, prompt::kSnapCenterPrompt, prompt::kThreePointFirst,
     prompt::kThreePointSecond, prompt::kThreePointThird},
    {kModeMidArc, kKindsEndIntersectionNearest, 3, prompt::kSnapMidArcPrompt, prompt::kMidArcFirst,
     prompt::kMidArcSecond, prompt::kMidArcThird},
};

const SnapModeRow* FindMode(int32_t mode) {
    for (const SnapModeRow& row : kSnapModes)
        if (row.mode == mode) return &row;
    return nullptr;
}

std::wstring PromptOf(int32_t number, int32_t tail = -1) {
    if (number < 0) return L"";
    std::wstring text = GetPrompt(number);
    if (tail >= 0) text += GetPrompt(tail);
    return text;
}

bool AskSnapPoint(const std::wstring& prompt, gPoint* point) {
    ads_point result = {0, 0, 0};
    if (acedGetPoint(nullptr, prompt.c_str(), result) != RTNORM) return false;
    *point = {result[0], result[1]};
    return true;
}

// A point between the world, in which the host hands the filter its points and takes them back,
// and the user coordinate system of the snap.
gPoint TranslatePoint(const gPoint& point, int16_t from, int16_t to) {
    resbuf source{};
    resbuf target{};
    source.restype = RTSHORT;
    source.resval.rint = from;
    target.restype = RTSHORT;
    target.resval.rint = to;
    const ads_point in = {point.x, point.y, 0.0};
    ads_point out = {point.x, point.y, 0.0};
    acedTrans(in, &source, &target, 0, out);
    return {out[0], out[1]};
}

}  // namespace

int32_t RunRasterSnap(int32_t mode) {
    if (mode == kModePerpendicular || mode == kModePerpendicularArc) {
        acutPrintf(L"Perpendicular Raster Snaps are not fully implemented.");
        acutPrintf(L"\n");
        return 0;
    }
    if (mode == kModeTangent) {
        acutPrintf(L"Tangent Raster Snap not yet fully implemented,");
        acutPrintf(L"\n");
        return 0;
    }
    const SnapModeRow* row = FindMode(mode);
    if (row == nullptr) return 0;
    if (!CheckImageReady(CurrentSettings())) return 0;
    const double aperture = SnapAperture();
    SetPickBox();
    gPoint found[kSnapListSize];
    bool retried = false;
    const std::wstring prompts[3] = {PromptOf(row->first, row->firstTail), PromptOf(row->second),
                                     PromptOf(row->third)};
    for (int32_t index = 0; index < row->points;) {
        gPoint point;
        if (!AskSnapPoint(prompts[index], &point)) return 0;
        gPoint snapped;
        if (SnapAt(ToPixel(point), row->kind, aperture, &snapped)) {
            found[index++] = snapped;
            continue;
        }
        if (retried) return 0;
        PromptLine(GetPrompt(prompt::kNoSnapFound));
        retried = true;
    }
    using zun::kestrix::geoPoint;
    geoPoint answer{found[0].x, found[0].y};
    if (mode == kModeMidpoint) {
        zun::kestrix::geoMidpoint({found[0].x, found[0].y}, {found[1].x, found[1].y}, &answer);
    } else if (mode == kModeCentre) {
        zun::kestrix::geoCircle circle;
        if (!zun::kestrix::geoCircleThrough3Points({found[0].x, found[0].y},
                                                   {found[1].x, found[1].y},
                                                   {found[2].x, found[2].y}, &circle))
            return 0;
        answer = circle.centre;
    } else if (mode == kModeMidArc) {
        zun::kestrix::geoArc arc;
        if (!zun::kestrix::geoArcThrough3Points({found[0].x, found[0].y}, {found[1].x, found[1].y},
                                                {found[2].x, found[2].y}, &arc))
            return 0;
        zun::kestrix::geoArcMidpoint(arc, &answer);
    }
    gPoint result{answer.x, answer.y};
    PixelToUcs(&result);
    return SendCommandToHost(zun::os::Format(L"%f,%f", result.x, result.y).c_str());
}

int32_t CmdRasterSnap(int32_t mode) {
    SetSnapCommandRunning();
    const int32_t result = RunRasterSnap(mode);
    ClearSnapCommandRunning();
    return result;
}

int32_t CmdAutoSnap() {
    int32_t active = GetSnapActive();
    if (AskSwitch(GetPrompt(prompt::kAutoSnapName), &active)) {
        if (active == 1) {
            SetSnapActive();
        } else {
            SetSnapInactive();
        }
    }
    return 1;
}

int32_t GetSnapActive() {
    return Hook().autoSnap;
}

int32_t SetSnapActive() {
    Hook().autoSnap = 1;
    return 1;
}

int32_t SetSnapInactive() {
    Hook().autoSnap = 0;
    return 1;
}

int32_t IsSnapCommandRunning() {
    return Hook().snapCommandRunning;
}

void SetSnapCommandRunning() {
    Hook().snapCommandRunning = 1;
}

void ClearSnapCommandRunning() {
    Hook().snapCommandRunning = 0;
}

int32_t SnapInputPoint(int32_t bit, const gPoint& point, const gPoint&, gPoint* out) {
    int32_t kind = 0;
    for (const RunningSnap& snap : kRunningSnaps)
        if (snap.bit == bit) kind = snap.kind;
    if (!IsImageReadyQuiet(&CurrentSettings())) return 0;
    const double aperture = SnapAperture();
    const gPoint pixel = ToPixel(point);
    const RastSettings& settings = CurrentSettings();
    if (pixel.x < 0 || pixel.y < 0 || pixel.x > settings.widthPixels ||
        pixel.y > settings.heightPixels)
        return 0;
    SetPickBox();
    gPoint snapped;
    if (!SnapAt(pixel, kind, aperture, &snapped)) return 0;
    PixelToUcs(&snapped);
    *out = snapped;
    return 1;
}

Acad::ErrorStatus GCInputPointFilter::processInputPoint(const AcEdInputPoint& input,
                                                        AcEdInputPointFilterResult& output) {
    if (Hook().autoSnap == 0 || !input.pointComputed() || Hook().snapCommandRunning == 1)
        return Acad::eOk;
    const gPoint point = TranslatePoint({input.computedPoint().x, input.computedPoint().y},
                                        kWorldSystem, kUserSystem);
    const int32_t bits = GetSysvarShort();
    for (const RunningSnap& snap : kRunningSnaps) {
        if ((bits & snap.bit) == 0) continue;
        gPoint snapped;
        if (!SnapInputPoint(snap.bit, point, point, &snapped)) continue;
        output.setDisplayOsnapGlyph(true);
        output.setNewTooltipString(GetPrompt(snap.tooltip));
        const gPoint world = TranslatePoint(snapped, kUserSystem, kWorldSystem);
        output.setNewPoint(AcGePoint3d(world.x, world.y, 0.0));
        break;
    }
    return Acad::eOk;
}

int32_t InstallContextReactor() {
    return Hook().AddContextReactor();
}

void RemoveContextReactor() {
    Hook().RemoveContextReactor();
}
