// GWARP: rubber-sheets the current image so that each source point the user gives moves onto
// its target. The pairs are collected on the command line (a number of pairs, then each pair) or
// in the control-point dialog (add, delete, edit, delete all, grid, warp); while they are
// collected each pair shows in the drawing as a line from source to target and a point at each
// end. The markers go and the point display is restored on every way out.
//
// Points are collected in user coordinates and reach the toolkit in pixels of the current image.
#include <algorithm>
#include <cmath>
#include <string>
#include <vector>

#include "image/image_commands_common.h"
#include "image/image_state.h"
#include "image/loaded_images.h"
#include "image/point_list.h"
#include "image/raster_commands.h"
#include "image/warp_command.h"
#include "image/warp_dialog.h"
#include "platform/cad/editor.h"
#include "shell/command_input.h"
#include "shell/command_line_output.h"
#include "shell/database_helpers.h"
#include "shell/entity_builders.h"
#include "shell/host_version.h"
#include "shell/pixel_coordinates.h"
#include "shell/prompt_table.h"
#include "shell/region_inputs.h"
#include "shell/settings.h"
#include "support/qova_prompts.h"
#include "toolkit/kestrix/edit/raster_edit.h"

namespace {

// Point display while the pairs show: mode 34 (a circled cross), size 2 % of the screen.
constexpr int16_t kMarkerPointMode = 34;
constexpr double kMarkerPointSize = -2.0;
constexpr int16_t kSourceColour = 2;
constexpr int16_t kTargetColour = 5;
// The number of pairs is asked with no empty, zero or negative answer.
constexpr int32_t kCountFlags = 7;

// The message keys of the dialog's texts and the dialog prompts they map to.
struct KeyRange {
    int32_t first;
    int32_t last;
    int32_t offset;  // dialog prompt = key - offset
};
constexpr KeyRange kWarpKeys[] = {{5001, 5017, 4882}, {5100, 5118, 4964}, {5200, 5222, 5045}};

struct WarpMarkers {
    AcDbObjectId line;
    AcDbObjectId source;
    AcDbObjectId target;
};

struct WarpState {
    int16_t command = 0;
    int32_t selected = 0;
};

WarpState& Warp() {
    static WarpState state;
    return state;
}

AcDbObjectId AppendEntity(AcDbEntity* entity, int16_t colour) {
    AcDbObjectId id;
    entity->setColorIndex(colour);
    if (AddEntityToModelSpace(&id, entity) != Acad::eOk) {
        delete entity;
        return AcDbObjectId();
    }
    entity->close();
    return id;
}

AcDbObjectId MakeWarpLine(const gPoint& from, const gPoint& to) {
    return AppendEntity(new AcDbLine(AcGePoint3d(from.x, from.y, 0), AcGePoint3d(to.x, to.y, 0)),
                        static_cast<int16_t>(CurrentSettings().highlightColour));
}

AcDbObjectId MakeWarpPoint(const gPoint& at, int16_t colour) {
    return AppendEntity(new AcDbPoint(AcGePoint3d(at.x, at.y, 0)), colour);
}

void EraseMarker(AcDbObjectId& id) {
    if (!id.isNull()) EraseEntityById(id);
    id = AcDbObjectId();
}

// The run of one GWARP: the two lists, the markers of each pair, the point display found.
class WarpRun {
public:
    WarpRun() {
        resbuf value{};
        if (acedGetVar(L"PDMODE", &value) == RTNORM) pointMode_ = value.resval.rint;
        if (acedGetVar(L"PDSIZE", &value) == RTNORM) pointSize_ = value.resval.rreal;
    }
    ~WarpRun() {
        EraseAllWarpMarkers();
        RestoreDisplay();
    }

    void ShowMarkers() {
        resbuf mode{};
        mode.restype = RTSHORT;
        mode.resval.rint = kMarkerPointMode;
        acedSetVar(L"PDMODE", &mode);
        resbuf size{};
        size.restype = RTREAL;
        size.resval.rreal = kMarkerPointSize;
        acedSetVar(L"PDSIZE", &size);
    }

    void RestoreDisplay() {
        resbuf mode{};
        mode.restype = RTSHORT;
        mode.resval.rint = static_cast<int16_t>(pointMode_);
        acedSetVar(L"PDMODE", &mode);
        resbuf size{};
        size.restype = RTREAL;
        size.resval.rreal = pointSize_;
        acedSetVar(L"PDSIZE", &size);
    }

    int32_t Count() const { return sources_.Count(); }

    void AddPair(const gPoint& source, const gPoint& target) {
        sources_.Add(AcGePoint2d(source.x, source.y));
        targets_.Add(AcGePoint2d(target.x, target.y));
        markers_.push_back({MakeWarpLine(source, target), MakeWarpPoint(source, kSourceColour),
                            MakeWarpPoint(target, kTargetColour)});
    }

    void RemovePair(int32_t i) {
        sources_.RemoveAt(i);
        targets_.RemoveAt(i);
        EraseWarpMarkers(i);
        markers_.erase(markers_.begin() + i);
    }

    void SetPair(int32_t i, const gPoint& source, const gPoint& target) {
        sources_.SetAt(i, AcGePoint2d(source.x, source.y));
        targets_.SetAt(i, AcGePoint2d(target.x, target.y));
        EraseWarpMarkers(i);
        markers_[i] = {MakeWarpLine(source, target), MakeWarpPoint(source, kSourceColour),
                       MakeWarpPoint(target, kTargetColour)};
    }

    void RemoveAll() {
        while (Count() > 0) RemovePair(Count() - 1);
    }

    gPoint Source(int32_t i) const { return {sources_.At(i)->x, sources_.At(i)->y}; }
    gPoint Target(int32_t i) const { return {targets_.At(i)->x, targets_.At(i)->y}; }

    void EraseAllWarpMarkers() {
        for (size_t i = 0; i < markers_.size(); ++i) EraseWarpMarkers(static_cast<int32_t>(i));
    }

    std::vector<zun::ui::WarpPoint> Points(bool sources) const {
        std::vector<zun::ui::WarpPoint> points;
        for (int32_t i = 0; i < Count(); ++i) {
            const gPoint p = sources ? Source(i) : Target(i);
            points.push_back({p.x, p.y});
        }
        return points;
    }

    // The default of the next source question.
    gPoint lastSource;

private:
    void EraseWarpMarkers(int32_t i) {
        EraseMarker(markers_[i].line);
        EraseMarker(markers_[i].source);
        EraseMarker(markers_[i].target);
    }

    CGcPointList sources_{0, 8};
    CGcPointList targets_{0, 8};
    std::vector<WarpMarkers> markers_;
    int32_t pointMode_ = 0;
    double pointSize_ = 0.0;
};

// A point rubber-banded from the base, the shell's point pair with the base as its given first
// point: Enter takes the base itself. false on a cancel or an error.
bool GetSecondPointOrDefault(const gPoint& base, const std::wstring& prompt, gPoint* point) {
    gPoint pair[2] = {base, base};
    if (!GetPointPairOrEnter(nullptr, nullptr, nullptr, prompt.c_str(), &base, pair)) return false;
    *point = pair[1];
    return true;
}

// One pair: 1 with the pair added, 2 when the source question got Enter and `enterEnds`, 0 on a
// cancel.
int32_t AskPair(WarpRun& run, bool enterEnds) {
    const std::wstring format = FormatPrompt(prompt::kWarpSourcePoint, run.Count() + 1);
    gPoint source = run.lastSource;
    const int32_t answer = GetPointWithDefaultOrEnter(format.c_str(), &source);
    if (answer == RTNONE && enterEnds) return 2;
    if (answer != 1 && answer != RTNONE) return 0;
    run.lastSource = source;
    gPoint target;
    if (!GetSecondPointOrDefault(source, FormatPrompt(prompt::kWarpTargetPoint, source.x, source.y),
                                 &target))
        return 0;
    run.AddPair(source, target);
    return 1;
}

bool EditPair(WarpRun& run, int32_t i) {
    const gPoint old = run.Source(i);
    gPoint source;
    if (!GetSecondPointOrDefault(old, FormatPrompt(prompt::kWarpNewSource, old.x, old.y), &source))
        return false;
    gPoint target;
    if (!GetSecondPointOrDefault(source, FormatPrompt(prompt::kWarpTargetPoint, source.x, source.y),
                                 &target))
        return false;
    run.SetPair(i, source, target);
    run.lastSource = source;
    return true;
}

bool AskCorners(int32_t firstPrompt, int32_t secondPrompt, gPoint* a, gPoint* b) {
    ads_point first = {0, 0, 0};
    ads_point second = {0, 0, 0};
    acutPrintf(L"\n");
    if (acedGetPoint(nullptr, GetPrompt(firstPrompt), first) != RTNORM) return false;
    acutPrintf(L"\n");
    if (acedGetCorner(first, GetPrompt(secondPrompt), second) != RTNORM) return false;
    *a = {first[0], first[1]};
    *b = {second[0], second[1]};
    return true;
}

// A grid of targets over a window and then the source of each: false on a cancel.
bool MakeGrid(WarpRun& run) {
    gPoint a, b;
    if (!AskCorners(prompt::kWarpGridCorner, prompt::kWarpGridOtherCorner, &a, &b)) return false;
    const double xmin = std::min(a.x, b.x), xmax = std::max(a.x, b.x);
    const double ymin = std::min(a.y, b.y), ymax = std::max(a.y, b.y);
    double w = 0.0, h = 0.0;
    for (;;) {
        gPoint c, d;
        if (!AskCorners(prompt::kWarpCellCorner, prompt::kWarpCellOtherCorner, &c, &d))
            return false;
        w = std::fabs(d.x - c.x);
        h = std::fabs(d.y - c.y);
        // A cell of no width or height would never reach the window's far side.
        if (w > 0.0 && h > 0.0 && w <= xmax - xmin && h <= ymax - ymin) break;
        PromptLine(GetPrompt(prompt::kWarpCellTooLarge));
    }
    const std::vector<double> columns = WarpGridSteps(xmin, xmax, w);
    const std::vector<double> rows = WarpGridSteps(ymin, ymax, h);
    std::vector<gPoint> targets;
    for (double y : rows)
        for (double x : columns) targets.push_back({x, y});
    for (const gPoint& target : targets) {
        gPoint source;
        if (!GetSecondPointOrDefault(
                target, FormatPrompt(prompt::kWarpNewSource, target.x, target.y), &source))
            return false;
        run.AddPair(source, target);
        run.lastSource = target;
    }
    return true;
}

int32_t ApplyWarp(WarpRun& run) {
    run.EraseAllWarpMarkers();
    run.RestoreDisplay();
    if (run.Count() == 0) {
        MessageLine(GetPrompt(prompt::kWarpTooFewPairs));
        return 0;
    }
    std::vector<gPoint> sources;
    std::vector<gPoint> targets;
    for (int32_t i = 0; i < run.Count(); ++i) {
        sources.push_back(ToPixel(run.Source(i)));
        targets.push_back(ToPixel(run.Target(i)));
    }
    acutPrintf(L"\n");
    MessageLine(GetPrompt(prompt::kWarping));
    reditWarp packet;
    packet.mode = CurrentSettings().cfg78 == 1 ? kWarpMapAndFill : kWarpMapOnly;
    packet.count = run.Count();
    packet.source = sources.data();
    packet.destination = targets.data();
    const int32_t status = RasterEdit(REDIT_WARP, &packet);
    if (status != REDIT_OK) {
        MessageLine(GetPrompt(prompt::kWarpFailed));
        return 0;
    }
    IsmClearAndRefresh();
    return 1;
}

int32_t CommandLineWarp(WarpRun& run) {
    acedInitGet(kCountFlags, nullptr);
    acutPrintf(L"\n");
    int count = 0;
    if (acedGetInt(GetPrompt(prompt::kWarpPairCount), &count) != RTNORM) return 0;
    if (count < 2) {
        MessageLine(GetPrompt(prompt::kWarpTooFewPairs));
        return 0;
    }
    run.ShowMarkers();
    for (int32_t i = 0; i < count; ++i)
        if (AskPair(run, false) != 1) return 0;
    return ApplyWarp(run);
}

int32_t DialogWarp(WarpRun& run) {
    zun::ui::InstallWarpTextSource(WarpMessageCallback);
    WarpState& state = Warp();
    int16_t continueFlag = 1;
    if (!zun::ui::RunWarpDialog(run.Points(true), run.Points(false), &state.command, &continueFlag,
                                &state.selected))
        return 0;
    run.ShowMarkers();
    for (;;) {
        if (continueFlag != 1) return ApplyWarp(run);
        switch (state.command) {
            case zun::ui::kWarpAddPairs:
                for (;;) {
                    const int32_t added = AskPair(run, true);
                    if (added == 0) return 0;
                    if (added == 2) break;
                }
                break;
            case zun::ui::kWarpDeletePair:
            case zun::ui::kWarpEditPair:
                if (state.selected < 0 || state.selected >= run.Count()) {
                    PromptLine(GetPrompt(prompt::kWarpNoPairChosen));
                    break;
                }
                if (state.command == zun::ui::kWarpDeletePair) {
                    run.RemovePair(state.selected);
                } else if (!EditPair(run, state.selected)) {
                    return 0;
                }
                // The erased markers leave the drawing only when it is shown again.
                RunHostCommand();
                break;
            case zun::ui::kWarpDeleteAll:
                run.RemoveAll();
                RunHostCommand();
                break;
            case zun::ui::kWarpGrid:
                run.RemoveAll();
                if (!MakeGrid(run)) return 0;
                break;
            default:
                break;
        }
        if (!zun::ui::RunWarpDialog(run.Points(true), run.Points(false), &state.command,
                                    &continueFlag, &state.selected))
            return 0;
    }
}

}  // namespace

const wchar_t* WarpMessageCallback(int32_t key) {
    constexpr int32_t kFirstDialogPrompt = 0;  // key 0 is the first dialog prompt itself
    if (key == 0) return GetDlgPrompt(kFirstDialogPrompt);
    for (const KeyRange& range : kWarpKeys)
        if (key >= range.first && key <= range.last) return GetDlgPrompt(key - range.offset);
    return nullptr;
}

int32_t WarpImage() {
    if (!CheckImageReady(CurrentSettings())) return 0;
    WarpRun run;
    const int32_t flags = GetDialogSysvarFlags();
    SetDialogsEnabledFlag(flags);
    if (HostVersion() > kLastHostWithoutBoxes && (flags & 1) != 0) return DialogWarp(run);
    return CommandLineWarp(run);
}
