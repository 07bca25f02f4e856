// The raster-to-vector settings dialog; see vectorize_dialog.h.
#include "shell/vectorize_dialog.h"

#include <algorithm>
#include <string>

#include "shell/dialog_file.h"
#include "shell/dialog_options.h"
#include "shell/message_boxes.h"
#include "shell/pen_dialogs.h"
#include "shell/pixel_coordinates.h"
#include "shell/prompt_table.h"
#include "shell/settings.h"
#include "support/qovadlg_prompts.h"

namespace {

using zun::ui::MODE_DISABLE;
using zun::ui::MODE_ENABLE;

constexpr int32_t kSmoothingBase = 10;
constexpr int32_t kFirstIndex = 1;
constexpr int32_t kLastIndex = 9;

// The working copies, kept between the openings of one command.
struct VectorizeWorkingState {
    int32_t kind = 0;
    int32_t contour = 0, angleMode = 0, linear = 0, angleList = 0, arrowheads = 0;
    int32_t linestyles = 0, spline = 0, byWidth = 0, keepRaster = 1, widthMode = 2;
    int32_t smoothIndex = 8;
    int32_t gapJump = 18;  // pixels
    double fixedWidth = 0.0;
    double elevation = 0.0;
};

VectorizeWorkingState& Working() {
    static VectorizeWorkingState state;
    return state;
}

const wchar_t* DialogName(int32_t kind) {
    switch (kind) {
        case kVectorizeLines:
            return L"rasterconvert";
        case kVectorizeSmooth:
            return L"rastersmooth";
        default:
            return L"edgeconvert";
    }
}

void Mode(ads_hdlg dialog, const wchar_t* key, bool enabled) {
    ads_mode_tile(dialog, key, enabled ? MODE_ENABLE : MODE_DISABLE);
}

// The tiles that the smoothing dialog's width mode enables.
void SmoothWidthTiles(ads_hdlg dialog) {
    const int32_t mode = Working().widthMode;
    Mode(dialog, L"size_table", mode == kWidthPenTable);
    Mode(dialog, L"user_option", mode == kWidthFixedTyped);
}

void LoadWorkingCopies(int32_t reopenCode, int32_t kind, const double* fixedWidth) {
    VectorizeWorkingState& w = Working();
    const VectorizeOptionsState& o = VectorizeOptions();
    if (reopenCode == kFirstOpening) {
        std::copy(CurrentSettings().pens, CurrentSettings().pens + kPenCount,
                  PenDialog().workingPens);
        PenDialog().penDefaultWidth = CurrentSettings().lineWidthB;
        w.contour = o.VectorizeContourMode;
        w.linear = o.VectorizeLinear;
        w.keepRaster = o.VectorizeKeepRaster;
        w.byWidth = o.VectorizeByWidth;
        w.angleMode = o.VectorizeAngleMode;
        w.arrowheads = o.VectorizeArrowheads;
        w.linestyles = o.VectorizeLinestyles;
        w.spline = o.VectorizeSpline;
        w.elevation = o.EntityElevation;
        w.angleList = o.VectorizeAngleList;
        w.smoothIndex = kSmoothingBase - o.VectorizeSmoothing;
        w.widthMode = o.UseStoredWidthMode != 0 ? o.VectorizeWidthMode : kWidthFixedTyped;
    }
    if (reopenCode == kFirstOpening || reopenCode == kAfterGapPick)
        w.gapJump = SettingsGlobals().vectorizeValue;
    if (kind == kVectorizeSmooth) w.fixedWidth = *fixedWidth;
    w.kind = kind;
}

void EmptyReferenceAngles() {
    ReferenceAngleList().count = 0;
}

// ---- actions of every kind

void OnLines(ads_callback_packet* packet) {
    ads_hdlg d = packet->dialog;
    Working().contour = 0;
    Mode(d, L"rectify_box", true);
    Mode(d, L"contour_settings", false);
    if (Working().kind == kVectorizeLines) Mode(d, L"advanced", true);
    if (Working().kind == kVectorizeSmooth) {
        Mode(d, L"smoothSettings", false);
        SmoothWidthTiles(d);
    }
}

void OnContour(ads_callback_packet* packet) {
    ads_hdlg d = packet->dialog;
    Working().contour = 1;
    Mode(d, L"rectify_box", false);
    Mode(d, L"contour_settings", true);
    if (Working().kind == kVectorizeLines) Mode(d, L"advanced", false);
    if (Working().kind == kVectorizeSmooth) {
        Mode(d, L"smoothSettings", true);
        SmoothWidthTiles(d);
    }
}

void OnOrthogonal(ads_callback_packet* packet) {
    Working().angleMode = kAnglesOrthogonal;
    EmptyReferenceAngles();
    Mode(packet->dialog, L"reference", false);
}

void OnNoAngles(ads_callback_packet* packet) {
    Working().angleMode = kAnglesNone;
    EmptyReferenceAngles();
    Mode(packet->dialog, L"reference", false);
}

void OnReferenceAngles(ads_callback_packet* packet) {
    Working().angleMode = kAnglesReference;
    EmptyReferenceAngles();
    ads_done_dialog(packet->dialog, kStatusPickReference);
}

void ShowSmoothing(ads_hdlg dialog, int32_t index) {
    SetTileFormatted(dialog, L"smooth_indx", L"%d", index);
    SetTileFormatted(dialog, L"sliderNumElements", L"%d", index);
}

void OnSmoothIndex(ads_callback_packet* packet) {
    if (IsEmptyValue(packet->value)) return;
    int32_t index = TextToInt(packet->value);
    if (index < kFirstIndex || index > kLastIndex) {
        ShowWarningMessage(GetDlgPrompt(dlgprompt::kBadNumber));
        index = kSmoothingBase - VectorizeOptions().VectorizeSmoothing;
    }
    Working().smoothIndex = index;
    ShowSmoothing(packet->dialog, index);
}

void OnSmoothSlider(ads_callback_packet* packet) {
    if (IsEmptyValue(packet->value)) return;
    const int32_t value = TextToInt(packet->value);
    if (packet->reason == zun::ui::CBR_SELECT) {
        Working().smoothIndex = value;
        ShowSmoothing(packet->dialog, value);
    } else if (packet->reason == zun::ui::CBR_DRAG) {
        ShowSmoothing(packet->dialog, std::clamp(value, kFirstIndex, kLastIndex));
    }
}

void OnElevation(ads_callback_packet* packet) {
    if (IsEmptyValue(packet->value)) return;
    Working().elevation = TextToDouble(packet->value);
    SetTileFormatted(packet->dialog, L"elevation", L"%f", Working().elevation);
}

void OnKeepRaster(ads_callback_packet* packet) {
    if (IsEmptyValue(packet->value)) return;
    Working().keepRaster = std::wstring(packet->value) == L"1" ? 1 : 0;
}

void OnPolyline(ads_callback_packet* packet) {
    ads_set_tile(packet->dialog, L"polyline", L"1");
    Working().spline = 0;
}

void OnSpline(ads_callback_packet* packet) {
    ads_set_tile(packet->dialog, L"spline", L"1");
    Working().spline = 1;
}

// ---- the line dialog

void OnByWidth(ads_callback_packet* packet) {
    if (IsEmptyValue(packet->value)) return;
    Working().byWidth = std::wstring(packet->value) != L"0" ? 1 : 0;
    Mode(packet->dialog, L"size_table", Working().byWidth == 1);
}

void Toggle(ads_callback_packet* packet, const wchar_t* key, int32_t& flag) {
    flag = flag == 1 ? 0 : 1;
    ads_set_tile(packet->dialog, key, flag == 1 ? L"1" : L"0");
}
void OnArrowheads(ads_callback_packet* packet) {
    Toggle(packet, L"arrowheads", Working().arrowheads);
}
void OnLinestyles(ads_callback_packet* packet) {
    Toggle(packet, L"linestyle", Working().linestyles);
}

void OnLinear(ads_callback_packet* packet) {
    if (IsEmptyValue(packet->value)) return;
    Working().linear = std::wstring(packet->value) == L"1" ? 1 : 0;
}

void OnGapJump(ads_callback_packet* packet) {
    if (IsEmptyValue(packet->value)) return;
    const double units = TextToDouble(packet->value);
    Working().gapJump = static_cast<int32_t>(ModelToPixelDistance(units));
    SetTileFormatted(packet->dialog, L"gapjump", L"%0.3f", units);
}

void OnGapPick(ads_callback_packet* packet) {
    ads_done_dialog(packet->dialog, kStatusPickGap);
}

// ---- the smoothing dialog

void OnWidthWindow(ads_callback_packet* packet) {
    Working().widthMode = kWidthMeasuredWindow;
    VectorizeOptions().UseStoredWidthMode = 0;
    ads_done_dialog(packet->dialog, kStatusFixedWidthWindow);
}

void OnWidthPick(ads_callback_packet* packet) {
    Working().widthMode = kWidthMeasuredPick;
    VectorizeOptions().UseStoredWidthMode = 0;
    ads_done_dialog(packet->dialog, kStatusFixedWidthPick);
}

void OnWidthTable(ads_callback_packet* packet) {
    Working().widthMode = kWidthPenTable;
    VectorizeOptions().UseStoredWidthMode = -1;
    Mode(packet->dialog, L"size_table", true);
    Mode(packet->dialog, L"user_option", false);
}

void OnWidthAverage(ads_callback_packet* packet) {
    Working().widthMode = kWidthAverage;
    VectorizeOptions().UseStoredWidthMode = -1;
    Mode(packet->dialog, L"size_table", false);
    Mode(packet->dialog, L"user_option", false);
}

void OnWidthFixed(ads_callback_packet* packet) {
    Working().widthMode = kWidthFixedTyped;
    Mode(packet->dialog, L"size_table", false);
    Mode(packet->dialog, L"user_option", true);
}

void OnFixedWidth(ads_callback_packet* packet) {
    if (IsEmptyValue(packet->value)) return;
    const double width = ParseDecimal(packet->value);
    if (width != 0.0) {
        SetTileFormatted(packet->dialog, L"fwidth", L"%.3f", width);
        Working().fixedWidth = width;
    } else {
        ShowWarningMessage(GetDlgPrompt(dlgprompt::kBadNumber));
        SetTileFormatted(packet->dialog, L"fwidth", L"%.3f", Working().fixedWidth);
    }
    Working().widthMode = kWidthFixedTyped;
    Mode(packet->dialog, L"size_table", false);
}

// ---- opening

void SetCommonTiles(ads_hdlg d) {
    const VectorizeWorkingState& w = Working();
    ads_action_tile(d, L"cad", OnLines);
    ads_action_tile(d, L"contour", OnContour);
    if (w.contour == 1) {
        ads_set_tile(d, L"contour", L"1");
        Mode(d, L"rectify_box", false);
        Mode(d, L"advanced", false);
        Mode(d, L"contour_settings", true);
        Mode(d, L"polyline_spline_smooth", true);
        Mode(d, L"smoothSettings", true);
    } else {
        ads_set_tile(d, L"cad", L"1");
        Mode(d, L"rectify_box", true);
        Mode(d, L"advanced", true);
        Mode(d, L"contour_settings", false);
        Mode(d, L"polyline_spline_smooth", false);
        Mode(d, L"smoothSettings", false);
    }
    static constexpr const wchar_t* kAngleTiles[] = {L"ortho", L"none", L"ref"};
    if (w.angleMode >= kAnglesOrthogonal && w.angleMode <= kAnglesReference)
        ads_set_tile(d, kAngleTiles[w.angleMode], L"1");
    ads_action_tile(d, L"ortho", OnOrthogonal);
    ads_action_tile(d, L"none", OnNoAngles);
    ads_action_tile(d, L"ref", OnReferenceAngles);
}

void SetLineTiles(ads_hdlg d) {
    const VectorizeWorkingState& w = Working();
    ads_action_tile(d, L"by_width", OnByWidth);
    ads_action_tile(d, L"size_table", PenSizeTableDialog);
    ads_client_data_tile(d, L"size_table", nullptr);
    Mode(d, L"line_widths", true);
    if (w.byWidth == 1) {
        ads_set_tile(d, L"by_width", L"1");
        Mode(d, L"size_table", true);
    } else {
        Mode(d, L"size_table", false);
    }
    ads_action_tile(d, L"arrowheads", OnArrowheads);
    ads_action_tile(d, L"linestyle", OnLinestyles);
    ads_action_tile(d, L"linear", OnLinear);
    ads_action_tile(d, L"gapjump", OnGapJump);
    ads_action_tile(d, L"gappick", OnGapPick);
    if (w.arrowheads == 1) ads_set_tile(d, L"arrowheads", L"1");
    if (w.linestyles == 1) ads_set_tile(d, L"linestyle", L"1");
    if (w.linear == 1) ads_set_tile(d, L"linear", L"1");
    SetTileFormatted(d, L"gapjump", L"%0.3f", PixelToModelDistance(w.gapJump));
}

void SetSmoothTiles(ads_hdlg d) {
    const VectorizeWorkingState& w = Working();
    ads_set_tile(d, L"line_widths", L"1");
    if (w.widthMode == kWidthMeasuredWindow || w.widthMode == kWidthFixedTyped ||
        w.widthMode == kWidthMeasuredPick)
        ads_set_tile(d, L"fixed", L"1");
    else if (w.widthMode == kWidthPenTable)
        ads_set_tile(d, L"table", L"1");
    else if (w.widthMode == kWidthAverage)
        ads_set_tile(d, L"average", L"1");
    Mode(d, L"size_table", w.widthMode == kWidthPenTable);
    Mode(d, L"user_option",
         w.widthMode == kWidthMeasuredWindow || w.widthMode == kWidthFixedTyped ||
             w.widthMode == kWidthMeasuredPick);
    ads_action_tile(d, L"box", OnWidthWindow);
    ads_action_tile(d, L"pick", OnWidthPick);
    ads_action_tile(d, L"table", OnWidthTable);
    ads_action_tile(d, L"average", OnWidthAverage);
    ads_action_tile(d, L"fixed", OnWidthFixed);
    ads_action_tile(d, L"fwidth", OnFixedWidth);
    ads_action_tile(d, L"size_table", PenSizeTableDialog);
    ads_client_data_tile(d, L"size_table", nullptr);
    SetTileFormatted(d, L"fwidth", L"%.3f", w.fixedWidth);
}

void SetOutlineTiles(ads_hdlg d) {
    ads_action_tile(d, L"polyline", OnPolyline);
    ads_action_tile(d, L"spline", OnSpline);
    ads_set_tile(d, Working().spline == 1 ? L"spline" : L"polyline", L"1");
}

void SetTrailingTiles(ads_hdlg d) {
    const VectorizeWorkingState& w = Working();
    ShowSmoothing(d, w.smoothIndex);
    ads_action_tile(d, L"smooth_indx", OnSmoothIndex);
    ads_action_tile(d, L"sliderNumElements", OnSmoothSlider);
    SetTileFormatted(d, L"elevation", L"%f", w.elevation);
    ads_action_tile(d, L"elevation", OnElevation);
    if (w.keepRaster == 1) ads_set_tile(d, L"save_raster", L"1");
    ads_action_tile(d, L"save_raster", OnKeepRaster);
    RegisterAcceptCancel(d);
}

void CommitOptions() {
    const VectorizeWorkingState& w = Working();
    VectorizeOptionsState& o = VectorizeOptions();
    o.VectorizeContourMode = w.contour;
    o.VectorizeLinear = w.linear;
    o.VectorizeKeepRaster = w.keepRaster;
    o.VectorizeByWidth = w.byWidth;
    o.VectorizeAngleMode = w.angleMode;
    o.VectorizeAngleList = w.angleList;
    o.VectorizeArrowheads = w.arrowheads;
    o.VectorizeLinestyles = w.linestyles;
    SettingsGlobals().vectorizeValue = w.gapJump;
    o.VectorizeSpline = w.spline;
    o.VectorizeWidthMode = w.widthMode;
    o.EntityElevation = w.elevation;
    o.VectorizeSmoothing = kSmoothingBase - w.smoothIndex;
    std::copy(PenDialog().workingPens, PenDialog().workingPens + kPenCount, CurrentSettings().pens);
}

}  // namespace

int32_t RasterConvertDialog(int32_t kind, double* fixedWidth, int32_t reopenCode) {
    if (kind < kVectorizeLines || kind > kVectorizeEdges) return kDialogCancelled;
    LoadWorkingCopies(reopenCode, kind, fixedWidth);
    const wchar_t* name = DialogName(kind);
    ads_hdlg dialog = OpenModuleDialog(name, L" L" + std::wstring(name) + L"\n");
    if (!dialog) return kDialogCancelled;
    SetCommonTiles(dialog);
    if (kind == kVectorizeLines) SetLineTiles(dialog);
    if (kind == kVectorizeSmooth) SetSmoothTiles(dialog);
    if (kind != kVectorizeSmooth) SetOutlineTiles(dialog);
    SetTrailingTiles(dialog);
    int status = kDialogCancelled;
    ads_start_dialog(dialog, &status);
    if (status == kDialogAccepted) CommitOptions();
    if (kind == kVectorizeSmooth) *fixedWidth = Working().fixedWidth;
    return status;
}
