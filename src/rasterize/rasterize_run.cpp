// The rasterisation run: selection, pen width, counting, the walk of every selected entity and
// what becomes of each afterwards.
//
// The pen width of a run is a drawing-unit width (typed, measured with a box, measured on the
// raster, or the pen table by colour); the pixel pen size follows from the image's resolution:
// pixels = dots per inch x width, divided by 25.4 for millimetre settings. Nothing reaches the
// toolkit before every question was answered, so a cancel leaves the image and the drawing as
// they were.
#include "rasterize/rasterize_run.h"

#include <cmath>
#include <exception>
#include <string>
#include <unordered_map>

#include "image/loaded_images.h"
#include "image/whole_image_commands.h"
#include "platform/cad/editor.h"
#include "platform/cad/editor_core.h"
#include "platform/cad/editor_progress.h"
#include "rasterize/entity_walker.h"
#include "rasterize/host_handles.h"
#include "rasterize/shx_host_services.h"
#include "shell/command_input.h"
#include "shell/command_line_output.h"
#include "shell/database_helpers.h"
#include "shell/dialog_options.h"
#include "shell/host_version.h"
#include "shell/keyword_tables.h"
#include "shell/pen_dialogs.h"
#include "shell/prompt_table.h"
#include "shell/region_inputs.h"
#include "shell/settings.h"
#include "support/qova_prompts.h"
#include "toolkit/kestrix/edit/raster_edit.h"

namespace {

// Width modes of the rasterise dialog and prompt.
constexpr int32_t kWidthFromPenTable = 1;
constexpr int32_t kWidthFixed = 3;
// Width question keyword codes.
constexpr int32_t kKeywordTable = 1;
constexpr int32_t kKeywordMeasure = 4;
// The largest width the prompt takes, drawing units.
constexpr double kLargestWidth = 10000.0;
// The largest pixel pen size.
constexpr double kLargestPen = 32767.0;
// Host versions from this on show dialogs.
constexpr int32_t kFirstDialogHostVersion = 12;
// The value of the selection error variable that means an empty pick in select mode.
constexpr int32_t kEmptyPickError = 4;
constexpr int32_t kProgressMaximum = 100;
// A run that would draw more entities than this is refused before it draws: no real drawing
// comes near it, while a few nested arrays of blocks pass it easily and would run for hours.
constexpr int64_t kEntityLimit = 100'000'000;

// a x b, held at the limit's next value so that no product overflows.
int64_t CappedProduct(int64_t a, int64_t b) {
    int64_t product = 0;
    if (__builtin_mul_overflow(a, b, &product) || product > kEntityLimit) return kEntityLimit + 1;
    return product;
}

// Frees the run's selection set at every exit.
class RunSelection {
public:
    RunSelection() { ads_name_clear(set_); }
    ~RunSelection() { Free(); }
    RunSelection(const RunSelection&) = delete;
    RunSelection& operator=(const RunSelection&) = delete;
    ads_namep Name() { return set_; }
    void Publish(int32_t length) {
        WalkerState& state = Walker();
        ads_name_set(set_, state.selection);
        state.members.clear();
        for (int32_t i = 0; i < length; ++i) {
            ads_name entity;
            if (acedSSName(set_, i, entity) == RTNORM) state.members.insert(entity[0]);
        }
        state.haveSelection = true;
    }
    void Free() {
        WalkerState& state = Walker();
        state.haveSelection = false;
        state.members.clear();
        ads_name_clear(state.selection);
        if (!ads_name_nil(set_)) acedSSFree(set_);
        ads_name_clear(set_);
    }

private:
    ads_name set_;
};

int32_t ReadIntegerVariable(const wchar_t* name, int32_t* value) {
    resbuf result{};
    if (acedGetVar(name, &result) != RTNORM) return 0;
    if (result.restype == RTSHORT)
        *value = result.resval.rint;
    else if (result.restype == RTLONG)
        *value = result.resval.rlong;
    else
        return 0;
    return 1;
}

// The smaller side of a box the user draws; false on a cancel.
bool MeasureBox(double* width) {
    acedInitGet(7, nullptr);
    acutPrintf(L"\n");
    ads_point a = {0, 0, 0};
    ads_point b = {0, 0, 0};
    if (acedGetPoint(nullptr, GetPrompt(prompt::kMeasureFirstCorner), a) != RTNORM) return false;
    if (acedGetCorner(a, GetPrompt(prompt::kMeasureOtherCorner), b) != RTNORM) return false;
    *width = std::min(std::fabs(b[0] - a[0]), std::fabs(b[1] - a[1]));
    return true;
}

// The width of a raster line the user picks, in drawing units.
double MeasureOnRaster() {
    MeasureRasterWidth();
    const RastSettings& s = CurrentSettings();
    return s.resolution != 0.0 ? MeasuredWidth() / s.resolution * s.unitsPerInchX : 0.0;
}

bool AskWidthByDialog(double* width) {
    RastSettings& s = CurrentSettings();
    RasterizeOptionsState& options = RasterizeOptions();
    if (s.lineWidthAIsDefault == 1) options.RasterizeWidthMode = kWidthFromPenTable;
    for (;;) {
        const int32_t result = RasterizeDialog(width);
        if (result == 0) return false;
        if (result == kStatusMeasureWindow) {
            if (!MeasureBox(width)) return false;
            continue;
        }
        if (result == kStatusMeasurePick) {
            *width = MeasureOnRaster();
            continue;
        }
        break;
    }
    s.lineWidthAIsDefault = options.RasterizeWidthMode == kWidthFromPenTable ? 1 : 0;
    return true;
}

// The keep question; false on a cancel, which leaves the flag as it was.
bool AskKeepEntities() {
    const std::wstring question = zun::os::Format(
        L"%s %s", GetPrompt(prompt::kKeepRasterizedEntities), GetPrompt(prompt::kCloseImagesYesNo));
    int32_t code = 0;
    GetKeyword(Keywords().YesNoKeywords.data(), GetPrompt(prompt::kYesNoKeywordList),
               question.c_str(), &code);
    const int32_t status = GetInputStatus();
    if (status == kInputCancelled) return false;
    SettingsGlobals().rasterizeFlag = status != kInputEmpty && code > 0 ? 1 : 0;
    return true;
}

bool AskWidthOnCommandLine(double* width) {
    RastSettings& s = CurrentSettings();
    const int32_t question =
        s.lineWidthAIsDefault == 1 ? prompt::kRasterizePenTable : prompt::kRasterizePenWidth;
    const std::wstring text = zun::os::Format(GetPrompt(question), *width);
    double value = *width;
    GetCornerOrValue(Keywords().value[1].data(), GetPrompt(prompt::kRasterizeWidthKeywords),
                     text.c_str(), 0, kLargestWidth, &value);
    int32_t status = GetInputStatus();
    if (status == kInputEmpty) status = s.lineWidthAIsDefault == 1 ? kKeywordTable : kWidthFixed;
    if (status != kKeywordTable && status != kKeywordMeasure && status != kInputMeasured &&
        status != kInputTyped && status != kWidthFixed)
        return false;
    s.lineWidthAIsDefault = 0;
    if (status == kKeywordTable) {
        if (EditPenWidths() == 0) return false;
        s.lineWidthAIsDefault = 1;
    } else if (status == kKeywordMeasure) {
        *width = MeasureOnRaster();
    } else if (status == kInputMeasured || status == kInputTyped) {
        *width = value;
    }
    return AskKeepEntities();
}

int32_t PixelPenSize(double width) {
    const RastSettings& s = CurrentSettings();
    const double p = s.resolution * width;
    if (p > kLargestPen) return static_cast<int32_t>(kLargestPen);
    const int32_t pen = NearestInteger(s.units == kUnitsMillimetres ? p / kMillimetresPerInch : p);
    return pen == 0 ? 1 : pen;
}

// A run that was asked to draw and drew nothing of it fails the command, so that a script stops
// before it saves a page without it.
void FailRun(const char* why) {
    zun::cad::TheEditor().FailActiveCommand(why);
}

// The counting pass; the entity count is at least 1. False when the run must stop: the user
// broke off, or the count passed the limit (both said).
bool CountEntities(RunSelection& selection, int32_t length) {
    WalkerState& state = Walker();
    state.entityCount = 0;
    Run().blockCounts.clear();
    for (int32_t i = 0; i < length && state.entityCount <= kEntityLimit; ++i) {
        ads_name entity;
        if (acedSSName(selection.Name(), i, entity) != RTNORM) continue;
        if (RunBroken()) return false;
        if (CountRasterizeEntities(entity) == 2) {
            ShowMessage(GetPrompt(prompt::kErrorDrawNoMemory));
            break;
        }
    }
    if (RunBroken()) return false;
    if (state.entityCount > kEntityLimit) {
        PrintFormatted(
            L"\nThe selection holds more than %lld entities with its blocks; it is not "
            L"rasterized.\n",
            static_cast<long long>(kEntityLimit));
        FailRun(("the selection holds more than " + std::to_string(kEntityLimit) +
                 " entities with its blocks; nothing was rasterized")
                    .c_str());
        return false;
    }
    if (state.entityCount == 0) state.entityCount = 1;
    PrintFormatted(L" %lld %s\n", static_cast<long long>(state.entityCount),
                   GetPrompt(prompt::kWordEntities));
    state.remainingCount = state.entityCount;
    state.shownPercent = -1;
    acedSetStatusBarProgressMeter(GetPrompt(prompt::kRasterizeMeter), 0, kProgressMaximum);
    return true;
}

// What the walk of the set came to.
struct WalkResult {
    bool failed = false;  // an entity failed (its message was shown)
    bool drew = false;    // an entity was drawn, or exploded into pieces that were
};

// Walks every entity of the set and keeps or erases it.
WalkResult WalkSelection(RunSelection& selection, int32_t length, int32_t mode, double width) {
    RastSettings& s = CurrentSettings();
    const int32_t keep = SettingsGlobals().rasterizeFlag;
    WalkResult walk;
    for (int32_t i = 0; i < length && !RunBroken(); ++i) {
        ads_name entity;
        if (acedSSName(selection.Name(), i, entity) != RTNORM) continue;
        if (mode == kRunRasterize)
            s.lineWidthA = width;
        else
            s.lineWidthB = width;
        const int32_t outcome = RasterizeEntities(
            entity, nullptr, mode == kRunRasterize ? kWalkRasterize : kWalkSelect, 0, L"", 1);
        if (outcome == kWalkFailed) {
            walk.failed = true;
        } else if (outcome == kWalkExploded) {
            walk.drew = true;
            if (mode == kRunSelect || keep == 1) acdbEntDel(entity);
        } else if (outcome == kWalkDrawn || outcome == kWalkEndOfBlock) {
            walk.drew = true;
            if (mode == kRunRasterize && keep == 0) acdbEntDel(entity);
        }
    }
    return walk;
}

// The selection of the run; false when it was cancelled or failed.
bool SelectEntities(RunSelection& selection) {
    RunState& run = Run();
    if (run.burnAll == 1) {
        run.burnAll = 0;
        return acedSSGet(L"X", nullptr, nullptr, nullptr, selection.Name()) != RTCAN;
    }
    return acedSSGet(nullptr, nullptr, nullptr, nullptr, selection.Name()) == RTNORM;
}

// The set's length; -1 when the run ends here with the result in `result`.
int32_t SelectionLength(RunSelection& selection, int32_t mode, int32_t* result) {
    int32_t length = 0;
    if (acedSSLength(selection.Name(), &length) != RTNORM) {
        int32_t error = 0;
        if (ReadIntegerVariable(GetPrompt(prompt::kSelectionErrorVariable), &error) &&
            error == kEmptyPickError && mode == kRunSelect) {
            *result = 1;
            return -1;
        }
        PromptLine(GetPrompt(prompt::kSelectionUnreadable));
        *result = 0;
        return -1;
    }
    if (length == 0) {
        if (mode == kRunRasterize) PromptLine(GetPrompt(prompt::kNoEntitiesSelected));
        *result = 0;
        return -1;
    }
    return length;
}

}  // namespace

RunState& Run() {
    static RunState state;
    return state;
}

void SetBurnAll(int32_t flag) {
    Run().burnAll = flag;
}

namespace {

// Adds the entities of a block to the count: once for a dimension (and one for the dimension
// itself), once a cell for an insert; the count stops just past the limit.
void AddBlockCount(int32_t code, int64_t inside, int32_t columns, int32_t rows) {
    WalkerState& state = Walker();
    int64_t added = inside;
    if (code == kTypeDimension)
        added += 1;
    else
        added = CappedProduct(CappedProduct(inside, std::max(columns, 1)), std::max(rows, 1));
    state.entityCount = std::min(state.entityCount + added, kEntityLimit + 1);
}

}  // namespace

int32_t CountRasterizeEntities(const ads_name entity) {
    std::wstring type;
    std::wstring block;
    int32_t columns = 0;
    int32_t rows = 0;
    {
        GroupList list(acdbEntGet(entity));
        if (!list) return 0;
        for (const resbuf* g = list.get(); g; g = g->rbnext) {
            if (g->restype == 0 && g->resval.rstring) type = g->resval.rstring;
            if (g->restype == 2 && g->resval.rstring) block = g->resval.rstring;
            if (g->restype == 70) columns = g->resval.rint;
            if (g->restype == 71) rows = g->resval.rint;
        }
    }
    // Images and viewports are passed over by the walk; they are not counted either.
    if (type == GetPrompt(prompt::kEntityTypeRasterImage) ||
        type == GetPrompt(prompt::kEntityTypeViewport))
        return 0;
    WalkerState& state = Walker();
    const int32_t code = LookupKeyword(Keywords().entityType, type);
    if (code == kTypeEndBlock) return 1;
    if (code == kTypeAttribute || code == kTypeSequenceEnd || code == kTypeRay ||
        code == kTypeXline || code < 0)
        return 0;
    if (code != kTypeInsert && code != kTypeDimension) {
        ++state.entityCount;
        return 0;
    }
    if (code == kTypeDimension && block.empty()) return 0;
    const std::wstring key = BlockKey(block);
    // A block inside itself is counted once, one deeper than the walk goes not at all; the walk
    // refuses both and says so.
    if (IsOpenBlock(key) || state.openBlocks.size() >= kMostBlockNesting) return 0;
    // A block is counted once a run, however often it is inserted: a tree of blocks that insert
    // the next twice is counted in its depth, not in its 2^depth cells.
    std::unordered_map<std::wstring, int64_t>& counted = Run().blockCounts;
    if (const auto known = counted.find(key); known != counted.end()) {
        AddBlockCount(code, known->second, columns, rows);
        return 0;
    }
    ads_name entityInBlock;
    {
        GroupList record(acdbTblSearch(GetPrompt(prompt::kBlockTableName), block.c_str(), 0));
        if (!record && code == kTypeDimension) return 0;
        const resbuf* first = record.get();
        while (first && first->restype != -2) first = first->rbnext;
        if (!first) {
            PrintFormatted(GetPrompt(prompt::kBlockNotFound), block.c_str());
            acutPrintf(L"\n");
            return 0;
        }
        ads_name_set(first->resval.rlname, entityInBlock);
    }
    const int64_t before = state.entityCount;
    state.entityCount = 0;
    state.openBlocks.push_back(key);
    int32_t result = 0;
    while (result == 0 && !RunBroken()) {
        result = CountRasterizeEntities(entityInBlock);
        ads_name next;
        if (result != 0 || acdbEntNext(entityInBlock, next) != RTNORM) break;
        ads_name_set(next, entityInBlock);
    }
    state.openBlocks.pop_back();
    const int64_t inside = state.entityCount;
    state.entityCount = before;
    if (result == 2) return 2;
    counted[key] = inside;
    AddBlockCount(code, inside, columns, rows);
    return 0;
}

int32_t Rasterization(int32_t mode) {
    RastSettings& s = CurrentSettings();
    double width = mode == kRunRasterize ? s.lineWidthA : s.lineWidthB;
    if (s.broken || !CheckImageReady(s)) return 0;
    RunSelection selection;
    if (!SelectEntities(selection)) return 0;
    int32_t result = 0;
    const int32_t length = SelectionLength(selection, mode, &result);
    if (length < 0) return result;

    if (mode == kRunRasterize) {
        const bool dialog =
            HostVersion() >= kFirstDialogHostVersion && (GetDialogSysvarFlags() & 1) != 0;
        if (!(dialog ? AskWidthByDialog(&width) : AskWidthOnCommandLine(&width))) return 0;
        reditBeginRasterize begin;
        begin.color = 1;
        RasterEdit(REDIT_BEGIN_RASTERIZE, &begin);
    }
    s.lineWidthPixels = PixelPenSize(width);
    UseHostForShxFonts();
    PromptLine(
        GetPrompt(mode == kRunSelect ? prompt::kWorkingOnPage : prompt::kRasterizingEntities));

    selection.Publish(length);
    Walker().userBreak = false;
    if (!CountEntities(selection, length)) {
        // Nothing was drawn yet: the run ends as a cancel would.
        if (mode == kRunRasterize) RasterEdit(REDIT_END_RASTERIZE, nullptr);
        return 0;
    }
    const WalkResult walk = WalkSelection(selection, length, mode, width);
    acedRestoreStatusBar();
    PrintFormatted(L"\r%s%d", GetPrompt(prompt::kRasterizeProgress), kProgressMaximum);

    if (mode == kRunRasterize) {
        s.lineWidthA = width;
        acedGraphScr();
        RasterEdit(REDIT_END_RASTERIZE, nullptr);
    } else {
        s.lineWidthB = width;
    }
    if (Walker().userBreak) return 0;
    if (walk.failed) ShowMessage(GetPrompt(prompt::kErrorDrawNoMemory));
    if (walk.failed && !walk.drew) FailRun("no entity of the selection could be rasterized");
    return 1;
}

int32_t RasterizeCommand() {
    if (!CheckImageReady(CurrentSettings())) return 0;
    try {
        return Rasterization(kRunRasterize);
    } catch (const std::exception&) {
    } catch (...) {
    }
    CurrentSettings().broken = 1;
    acedRestoreStatusBar();
    ReportCommandError(L"Rasterization()", GetPrompt(prompt::kErrorDrawNoMemory));
    ShowMessage(GetPrompt(prompt::kAttachException));
    return 0;
}
