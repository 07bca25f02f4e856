// The thin command bodies: vectorising the current image (GCONVRT, GECONVRT, GSMOOTH), tracing
// raster shapes into CAD entities (GTRACE, GVECTOR), burning CAD entities into the raster
// (GBURN), the running raster snap set (GOSNAP), the status report (GINFO) and the notices of
// GOSR, GSCAN and GVSCAN.
#include <string>

#include "image/drawing_bridge.h"
#include "image/image_commands_common.h"
#include "image/image_selection.h"
#include "image/loaded_images.h"
#include "image/raster_commands.h"
#include "image/raster_selection.h"
#include "platform/cad/editor.h"
#include "rasterize/rasterize_run.h"
#include "shell/command_input.h"
#include "shell/command_line_output.h"
#include "shell/entity_builders.h"
#include "shell/keyword_tables.h"
#include "shell/prompt_table.h"
#include "shell/settings.h"
#include "support/qova_prompts.h"
#include "toolkit/kestrix/edit/raster_edit.h"
#include "vectorize/vector_output.h"
#include "vectorize/vectorize_driver.h"

namespace {

// The notice of the commands that only print.
constexpr int32_t kNotAvailableNotice = prompt::kTestPlotText;
// The longest snap name.
constexpr size_t kSnapNameLimit = 8;
constexpr size_t kSnapTextLength = 1024;
// The snap name table's code that clears the set, and its end code.
constexpr int32_t kSnapClear = 0;
constexpr int32_t kSnapUnknown = 2048;
// The bits of the running raster snap set that the other snap names stand for.
constexpr int32_t kSnapEndBit = 1;
constexpr int32_t kSnapIntersectionBit = 32;
constexpr int32_t kSnapMidArcBit = 512;

struct InformationState {
    int32_t runningSnaps = 0;
};

InformationState& InfoState() {
    static InformationState state;
    return state;
}

// The snap names of GOSNAP: prompts 556 to 559 with their values.
const std::vector<KeywordEntry>& SnapNameTable() {
    static std::vector<KeywordEntry> table;
    table = {{GetPrompt(prompt::kSnapOff), kSnapClear},
             {GetPrompt(prompt::kSnapEnd), kSnapEndBit},
             {GetPrompt(prompt::kSnapMidArc), kSnapMidArcBit},
             {GetPrompt(prompt::kSnapIntersection), kSnapIntersectionBit},
             {nullptr, kSnapUnknown}};
    return table;
}

}  // namespace

int32_t CmdConvert() {
    ResetVectorCounters();
    return RunVectorize(kVectorizeConvert);
}

int32_t CmdEdgeConvert() {
    ResetVectorCounters();
    return RunVectorize(kVectorizeEdgeRun);
}

int32_t CmdSmooth() {
    ResetVectorCounters();
    if (!RunVectorize(kVectorizeSmoothRun)) {
        FlushCollectedVectors(0);
        return 0;
    }
    // A replay that lost line work is reported and fails the command; what was drawn is still
    // applied, so the erase can be undone.
    const int32_t replayed = FlushCollectedVectors(1);
    RasterEdit(REDIT_APPLY, nullptr);
    return replayed;
}

int32_t CmdTrace() {
    return TraceRasterShapes(0, MakeTracedLineEntity, MakeArcEntity, MakeCircleEntity);
}

int32_t CmdVector() {
    return TraceRasterShapes(1, MakeTracedLineEntity, MakeArcEntity, MakeCircleEntity);
}

int32_t CmdBurn() {
    if (!CheckImageReady(CurrentSettings())) return 0;
    SetBurnAll(1);
    RasterizeCommand();
    return 1;
}

// Walks the comma-separated names: -1 to ask again (a name too long), else the set (0 for an
// empty text or a clear).
int32_t ParseSnapNames(const std::wstring& text, bool* cleared) {
    *cleared = false;
    int32_t set = 0;
    size_t position = 0;
    while (position < text.size()) {
        const size_t comma = text.find(L',', position);
        const std::wstring name = text.substr(
            position, comma == std::wstring::npos ? std::wstring::npos : comma - position);
        if (name.empty()) break;
        if (name.size() > kSnapNameLimit) return -1;
        const int32_t value = LookupKeywordUpper(SnapNameTable(), name);
        if (value == kSnapClear) {
            *cleared = true;
            return 0;
        }
        set |= value;
        if (comma == std::wstring::npos) break;
        position = comma + 1;
    }
    return set;
}

int32_t CmdOsnap() {
    for (;;) {
        wchar_t text[kSnapTextLength] = {};
        if (!GetStringOrEnter(0, GetPrompt(prompt::kOsnapAsk), text, kSnapTextLength)) return 0;
        bool cleared = false;
        const int32_t set = ParseSnapNames(text, &cleared);
        if (set < 0) {
            PromptLine(GetPrompt(prompt::kOsnapNameTooLong));
            continue;
        }
        if (cleared) {
            InfoState().runningSnaps = 0;
            return 1;
        }
        if (set == 0) return 0;
        InfoState().runningSnaps = set;
        return 1;
    }
}

namespace {

int32_t FormatPromptOf(int32_t format) {
    switch (format) {
        case 3:
            return prompt::kInfoFormatCals;
        case 4:
            return prompt::kInfoFormatCalsG4;
        case 5:
            return prompt::kInfoFormatG3;
        case 6:
            return prompt::kInfoFormatCg4;
        case 7:
            return prompt::kInfoFormatRlc;
        case 10:
            return prompt::kInfoFormatTiff;
        case 13:
            return prompt::kInfoFormatG4;
        case 20:
            return prompt::kInfoFormatPcx;
        case 32:
            return prompt::kInfoFormatEdmics;
        default:
            return -1;
    }
}

}  // namespace

int32_t CmdInfo() {
    ShowTextScreen();
    reditStatus status;
    RasterEdit(REDIT_STATUS, &status);
    acutPrintf(L"\n");
    PromptLine(GetPrompt(prompt::kInfoHeader));
    const RastSettings& settings = CurrentSettings();
    PrintFormatted(L"\n%s: %s \n", GetPrompt(prompt::kInfoUnits),
                   GetPrompt(settings.units == kUnitsInches ? prompt::kUnitsInches
                                                            : prompt::kUnitsMillimetres));
    const int32_t formatPrompt = FormatPromptOf(status.format);
    if (settings.modified != 0 && formatPrompt >= 0) PromptLine(GetPrompt(formatPrompt));
    PrintImageInfo();
    gExtents box;
    GetDrawingExtents(&box);
    PrintFormatted(
        L"%s",
        FormatPrompt(prompt::kInfoDrawingLimits, box.xmin, box.ymin, box.xmax, box.ymax).c_str());
    acutPrintf(L"\n------------------------------------------------------");
    acutPrintf(L"\n\n");
    acutPrintf(L"\n\n");
    WaitForEnter(GetPrompt(prompt::kPressEnter));
    ShowGraphicsScreen();
    return 1;
}

int32_t CmdOsr() {
    PromptLine(GetPrompt(kNotAvailableNotice));
    return 1;
}

int32_t CmdScan() {
    MessageLine(GetPrompt(kNotAvailableNotice));
    return 1;
}

int32_t CmdVScan() {
    return CmdScan();
}
