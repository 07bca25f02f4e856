// The pen-size table, rasterise and colour dialogs; see pen_dialogs.h.
//
// Palette images: each of "hiside" and "loside" is a grid of 24 columns and 5 rows of the
// tile's pixels; cell (r, c) of "hiside" shows the even colour 10 c + 18 - 2 r, of "loside" the
// odd colour 10 c + 11 + 2 r, so the two images hold colours 10 to 249 between them. Lines in
// the dialog's background colour separate the cells.
#include "shell/pen_dialogs.h"

#include <algorithm>
#include <cstdint>
#include <cwctype>
#include <string>

#include "shell/dialog_file.h"
#include "shell/dialog_options.h"
#include "shell/message_boxes.h"
#include "shell/prompt_table.h"
#include "support/qova_prompts.h"
#include "support/qovadlg_prompts.h"

namespace {

constexpr int32_t kPaletteColumns = 24;
constexpr int32_t kPaletteRows = 5;
constexpr int32_t kLastColour = 255;
constexpr int32_t kFirstPenColour = 1;
constexpr int32_t kNamedPenColours = 7;
constexpr int kColourTextLimit = 16;
constexpr int kColourEditLimit = 16;  // 15 characters and the terminator
constexpr const wchar_t* kPenDialog = L"pensize_table";
constexpr const wchar_t* kRasterizeDialog = L"rasterize";

struct ColourDialogState {
    int16_t chosen = 0;
};
ColourDialogState& ColourDialog() {
    static ColourDialogState state;
    return state;
}

struct RasterizeWorkingState {
    double fixedWidth = 0.0;
    int32_t widthMode = kWidthFixedTyped;
    int32_t shxText = 0, ttfLineWidth = 0, keepEntities = 0;
};
RasterizeWorkingState& RasterizeWorking() {
    static RasterizeWorkingState state;
    return state;
}

bool InInches() {
    return CurrentSettings().units == 1;
}
double Shown(double inches) {
    return InInches() ? inches : inches * kMillimetresPerInch;
}

const wchar_t* FlagText(int32_t flag) {
    return flag == 1 ? L"1" : L"0";
}

// ---- the pen-size table

std::wstring PenItemText(int32_t pen) {
    const PenEntry& entry = PenDialog().editPens[pen];
    const double width = Shown(entry.width);
    if (entry.colour >= kFirstPenColour && entry.colour <= kNamedPenColours)
        return FormatDlgPrompt(dlgprompt::kPenWidthGuideMillimetres + entry.colour, pen + 1, width);
    return FormatDlgPrompt(dlgprompt::kPenItemNumbered, pen + 1, entry.colour, width);
}

void ReplacePenItem(ads_hdlg dialog, int32_t pen) {
    const std::wstring text = PenItemText(pen);
    ads_start_list(dialog, L"width_select", zun::ui::LIST_CHANGE, static_cast<short>(pen));
    ads_add_list(text.c_str());
    ads_end_list();
}

PenEntry* SelectedPen() {
    PenDialogState& state = PenDialog();
    if (state.selectedPen < 0 || state.selectedPen >= kPenCount) return nullptr;
    return &state.editPens[state.selectedPen];
}

void OnWidthSelect(ads_callback_packet* packet) {
    if (IsEmptyValue(packet->value)) return;
    const int32_t pen = TextToInt(packet->value);
    if (pen < 0 || pen >= kPenCount) return;
    PenDialog().selectedPen = pen;
    const PenEntry& entry = PenDialog().editPens[pen];
    SetTileFormatted(packet->dialog, L"p_width", L"%.3f", Shown(entry.width));
    SetTileFormatted(packet->dialog, L"color_number", L"%d", entry.colour);
    FillImageTile(packet->dialog, L"show_image_color", entry.colour, true);
}

void OnPenColour(ads_callback_packet* packet) {
    PenEntry* pen = SelectedPen();
    if (!pen || IsEmptyValue(packet->value)) return;
    const int32_t colour = TextToInt(packet->value);
    if (colour < kFirstPenColour || colour > kLastColour) {
        ShowWarningMessage(GetDlgPrompt(dlgprompt::kBadNumber));
        SetTileFormatted(packet->dialog, L"color_number", L"%d", pen->colour);
        return;
    }
    SetTileFormatted(packet->dialog, L"color_number", L"%d", colour);
    pen->colour = colour;
    FillImageTile(packet->dialog, L"show_image_color", colour, true);
    ReplacePenItem(packet->dialog, PenDialog().selectedPen);
}

void OnPenWidth(ads_callback_packet* packet) {
    PenEntry* pen = SelectedPen();
    if (!pen || IsEmptyValue(packet->value)) return;
    const double width = ParseDecimal(packet->value);
    if (width == 0.0) {
        ShowWarningMessage(GetDlgPrompt(dlgprompt::kBadNumber));
        SetTileFormatted(packet->dialog, L"p_width", L"%.3f", Shown(pen->width));
        return;
    }
    SetTileFormatted(packet->dialog, L"p_width", L"%.3f", width);
    pen->width = InInches() ? width : width / kMillimetresPerInch;
    ReplacePenItem(packet->dialog, PenDialog().selectedPen);
}

void OnDefaultWidth(ads_callback_packet* packet) {
    if (IsEmptyValue(packet->value)) return;
    PenDialog().localDefaultWidth = ParseDecimal(packet->value);
    SetTileFormatted(packet->dialog, L"default_width", L"%.3f", PenDialog().localDefaultWidth);
}

std::wstring WithoutLeadingBlanks(const wchar_t* text) {
    std::wstring result = text ? text : L"";
    const size_t first = result.find_first_not_of(L" \t");
    return first == std::wstring::npos ? std::wstring() : result.substr(first);
}

// ---- the rasterise dialog

void OnRasterizeBox(ads_callback_packet* packet) {
    VectorizeOptions().UseStoredWidthMode = 0;
    ads_done_dialog(packet->dialog, kStatusMeasureWindow);
}

void OnRasterizePick(ads_callback_packet* packet) {
    VectorizeOptions().UseStoredWidthMode = 0;
    ads_done_dialog(packet->dialog, kStatusMeasurePick);
}

void OnRasterizeTable(ads_callback_packet* packet) {
    RasterizeWorking().widthMode = kWidthPenTable;
    VectorizeOptions().UseStoredWidthMode = -1;
    ads_mode_tile(packet->dialog, L"size_table", zun::ui::MODE_ENABLE);
    ads_mode_tile(packet->dialog, L"user_option", zun::ui::MODE_DISABLE);
}

void OnRasterizeFixed(ads_callback_packet* packet) {
    RasterizeWorking().widthMode = kWidthFixedTyped;
    ads_mode_tile(packet->dialog, L"size_table", zun::ui::MODE_DISABLE);
    ads_mode_tile(packet->dialog, L"user_option", zun::ui::MODE_ENABLE);
    SetTileFormatted(packet->dialog, L"fwidth", L"%.3f", RasterizeWorking().fixedWidth);
}

void OnRasterizeWidth(ads_callback_packet* packet) {
    if (IsEmptyValue(packet->value)) return;
    RasterizeWorkingState& working = RasterizeWorking();
    const double width = ParseDecimal(packet->value);
    if (width != 0.0) {
        SetTileFormatted(packet->dialog, L"fwidth", L"%.3f", width);
        working.fixedWidth = width;
    } else {
        ShowWarningMessage(GetDlgPrompt(dlgprompt::kBadNumber));
        SetTileFormatted(packet->dialog, L"fwidth", L"%.3f", working.fixedWidth);
    }
    working.widthMode = kWidthFixedTyped;
    ads_mode_tile(packet->dialog, L"size_table", zun::ui::MODE_DISABLE);
}

void Toggle(ads_callback_packet* packet, const wchar_t* key, int32_t& flag) {
    flag = flag == 1 ? 0 : 1;
    ads_set_tile(packet->dialog, key, FlagText(flag));
}
void OnShxText(ads_callback_packet* packet) {
    Toggle(packet, L"dtext_shx_checkbox", RasterizeWorking().shxText);
}
void OnTtfWidth(ads_callback_packet* packet) {
    Toggle(packet, L"ttf_linewidth_checkbox", RasterizeWorking().ttfLineWidth);
}
void OnKeepEntities(ads_callback_packet* packet) {
    Toggle(packet, L"save_vector", RasterizeWorking().keepEntities);
}

// ---- the colour dialog

// The colour a text names: a non-zero number, "0", or a colour name; -1 for none.
int32_t ColourOfText(const wchar_t* text) {
    const int32_t number = TextToInt(text);
    if (number != 0) return number;
    if (std::wstring(text) == L"0") return 0;
    static constexpr int32_t kNamePrompts[] = {
        prompt::kColourBlack, prompt::kColourRed,  prompt::kColourYellow,  prompt::kColourGreen,
        prompt::kColourCyan,  prompt::kColourBlue, prompt::kColourMagenta, prompt::kColourWhite};
    std::wstring typed = text;
    for (wchar_t& c : typed) c = static_cast<wchar_t>(std::towupper(c));
    for (int32_t colour = 0; colour < 8; ++colour) {
        std::wstring name = GetPrompt(kNamePrompts[colour]);
        for (wchar_t& c : name) c = static_cast<wchar_t>(std::towupper(c));
        if (name == typed) return colour;
    }
    return -1;
}

// Applies the reading rule; a name that matches none gives the warning and shows the chosen
// colour again.
void ReadColourText(ads_hdlg dialog, const wchar_t* text) {
    const int32_t colour = ColourOfText(text);
    if (colour < 0) {
        ShowWarningMessage(GetDlgPrompt(dlgprompt::kBadColour));
        SetTileFormatted(dialog, L"color_edit", L"%s", ColourName(ColourDialog().chosen));
        return;
    }
    ColourDialog().chosen = static_cast<int16_t>(colour);
}

void OnStandardColour(ads_callback_packet* packet) {
    wchar_t attribute[kColourTextLimit] = {};
    ads_get_attr_string(packet->tile, L"color", attribute, kColourTextLimit);
    const int32_t colour = TextToInt(attribute);
    SetTileFormatted(packet->dialog, L"color_edit", L"%s", ColourName(colour));
    UpdateColorPreview(packet);
}

void OnPalette(ads_callback_packet* packet, int32_t side) {
    ColourDialog().chosen = static_cast<int16_t>(PaletteColorAt(packet, side));
    SetTileFormatted(packet->dialog, L"color_edit", L"%d", ColourDialog().chosen);
    UpdateColorPreview(packet);
}
void OnHighSide(ads_callback_packet* packet) {
    OnPalette(packet, 0);
}
void OnLowSide(ads_callback_packet* packet) {
    OnPalette(packet, 1);
}

void OnColourEdit(ads_callback_packet* packet) {
    if (IsEmptyValue(packet->value)) return;
    const int32_t number = TextToInt(packet->value);
    if (number < 0 || number > kLastColour) {
        ShowWarningMessage(GetDlgPrompt(dlgprompt::kBadColour));
    } else {
        ReadColourText(packet->dialog, packet->value);
    }
    SetTileFormatted(packet->dialog, L"color_edit", L"%s", ColourName(ColourDialog().chosen));
}

void DrawPalette(ads_hdlg dialog, const wchar_t* key, bool high) {
    short w = 0, h = 0;
    ads_dimensions_tile(dialog, key, &w, &h);
    ads_start_image(dialog, key);
    const auto columnStart = [&](int32_t c) { return c * w / kPaletteColumns; };
    const auto rowStart = [&](int32_t r) { return r * h / kPaletteRows; };
    for (int32_t c = 0; c < kPaletteColumns; ++c) {
        for (int32_t r = 0; r < kPaletteRows; ++r) {
            const int32_t colour = high ? 10 * c + 18 - 2 * r : 10 * c + 11 + 2 * r;
            ads_fill_image(columnStart(c), rowStart(r), columnStart(c + 1) - columnStart(c),
                           rowStart(r + 1) - rowStart(r), colour);
        }
    }
    for (int32_t r = 1; r < kPaletteRows; ++r)
        ads_vector_image(0, rowStart(r), w, rowStart(r), kDialogBackground);
    for (int32_t c = high ? 1 : 0; c < kPaletteColumns; ++c)
        ads_vector_image(columnStart(c), 0, columnStart(c), h, kDialogBackground);
    ads_end_image();
}

}  // namespace

PenDialogState& PenDialog() {
    static PenDialogState state;
    return state;
}

void PenSizeTableDialog(ads_callback_packet* packet) {
    PenDialogState& state = PenDialog();
    ads_hdlg dialog = OpenModuleDialog(kPenDialog, QuotedDialogName(kPenDialog));
    if (!dialog) return;
    if (reinterpret_cast<intptr_t>(packet ? packet->client_data : nullptr) == 0)
        ads_mode_tile(dialog, L"default_width", zun::ui::MODE_DISABLE);
    ads_action_tile(dialog, L"width_select", OnWidthSelect);
    ads_action_tile(dialog, L"color_number", OnPenColour);
    ads_action_tile(dialog, L"default_width", OnDefaultWidth);
    ads_action_tile(dialog, L"p_width", OnPenWidth);
    RegisterAcceptCancel(dialog);
    state.localDefaultWidth = state.penDefaultWidth;
    ads_client_data_tile(dialog, L"default_width", &state.localDefaultWidth);
    SetTileFormatted(dialog, L"default_width", L"%.3f", state.localDefaultWidth);
    const std::wstring guide =
        WithoutLeadingBlanks(FormatDlgPrompt(InInches() ? dlgprompt::kPenWidthGuideInches
                                                        : dlgprompt::kPenWidthGuideMillimetres)
                                 .c_str());
    ads_set_tile(dialog, L"width_guide", guide.c_str());
    ads_start_list(dialog, L"width_select", zun::ui::LIST_NEW, 0);
    for (int32_t pen = 0; pen < kPenCount; ++pen) {
        state.editPens[pen] = state.workingPens[pen];
        ads_add_list(PenItemText(pen).c_str());
    }
    ads_end_list();
    state.selectedPen = -1;
    int status = kDialogCancelled;
    ads_start_dialog(dialog, &status);
    if (status == kDialogAccepted) {
        std::copy(state.editPens, state.editPens + kPenCount, state.workingPens);
        state.penDefaultWidth = state.localDefaultWidth;
    }
}

int32_t RasterizeDialog(double* fixedWidth) {
    RasterizeWorkingState& working = RasterizeWorking();
    RasterizeOptionsState& options = RasterizeOptions();
    working.fixedWidth = *fixedWidth;
    std::copy(CurrentSettings().pens, CurrentSettings().pens + kPenCount, PenDialog().workingPens);
    working.widthMode =
        VectorizeOptions().UseStoredWidthMode != 0 ? options.RasterizeWidthMode : kWidthFixedTyped;
    ads_hdlg dialog = OpenModuleDialog(kRasterizeDialog, QuotedDialogName(kRasterizeDialog));
    if (!dialog) return kDialogCancelled;
    if (working.widthMode == kWidthPenTable) ads_set_tile(dialog, L"table", L"1");
    if (working.widthMode == kWidthFixedTyped) ads_set_tile(dialog, L"fixed", L"1");
    if (working.widthMode != kWidthPenTable)
        ads_mode_tile(dialog, L"size_table", zun::ui::MODE_DISABLE);
    if (working.widthMode != kWidthFixedTyped)
        ads_mode_tile(dialog, L"user_option", zun::ui::MODE_DISABLE);
    working.shxText = options.RasterizeShxText;
    working.ttfLineWidth = options.RasterizeTtfLineWidth;
    working.keepEntities = SettingsGlobals().rasterizeFlag;
    ads_set_tile(dialog, L"dtext_shx_checkbox", FlagText(working.shxText));
    ads_set_tile(dialog, L"ttf_linewidth_checkbox", FlagText(working.ttfLineWidth));
    ads_set_tile(dialog, L"save_vector", FlagText(working.keepEntities));
    ads_action_tile(dialog, L"dtext_shx_checkbox", OnShxText);
    ads_action_tile(dialog, L"ttf_linewidth_checkbox", OnTtfWidth);
    ads_action_tile(dialog, L"save_vector", OnKeepEntities);
    ads_action_tile(dialog, L"box", OnRasterizeBox);
    ads_action_tile(dialog, L"pick", OnRasterizePick);
    ads_action_tile(dialog, L"table", OnRasterizeTable);
    ads_action_tile(dialog, L"fixed", OnRasterizeFixed);
    SetTileFormatted(dialog, L"fwidth", L"%.3f", working.fixedWidth);
    ads_action_tile(dialog, L"fwidth", OnRasterizeWidth);
    ads_action_tile(dialog, L"size_table", PenSizeTableDialog);
    RegisterAcceptCancel(dialog);
    PenDialog().penDefaultWidth = working.fixedWidth;
    ads_client_data_tile(dialog, L"size_table", reinterpret_cast<void*>(intptr_t{1}));
    int status = kDialogCancelled;
    ads_start_dialog(dialog, &status);
    if (status == kDialogAccepted) {
        SettingsGlobals().rasterizeFlag = working.keepEntities;
        options.RasterizeWidthMode = working.widthMode;
        options.RasterizeShxText = working.shxText;
        options.RasterizeTtfLineWidth = working.ttfLineWidth;
        std::copy(PenDialog().workingPens, PenDialog().workingPens + kPenCount,
                  CurrentSettings().pens);
    }
    *fixedWidth = working.fixedWidth;
    return status;
}

int32_t ColorDialog(int32_t initialColour, int32_t* colour, int32_t* status, int32_t kind) {
    const wchar_t* name = kind == 0 ? L"Rcolordialog" : L"Hcolordialog";
    ads_hdlg dialog = OpenModuleDialog(name, QuotedDialogName(name));
    if (!dialog) return kDialogCancelled;
    static constexpr const wchar_t* kStandardTiles[] = {L"001", L"002", L"003", L"004", L"005",
                                                        L"006", L"007", L"008", L"009", L"250",
                                                        L"251", L"252", L"253", L"254", L"255"};
    for (const wchar_t* key : kStandardTiles) ads_action_tile(dialog, key, OnStandardColour);
    ads_action_tile(dialog, L"hiside", OnHighSide);
    ads_action_tile(dialog, L"loside", OnLowSide);
    SetTileFormatted(dialog, L"color_edit", L"%s", ColourName(initialColour));
    ads_mode_tile(dialog, L"color_edit", zun::ui::MODE_SETFOCUS);
    ads_mode_tile(dialog, L"color_edit", zun::ui::MODE_SETSEL);
    ads_action_tile(dialog, L"color_edit", OnColourEdit);
    RegisterAcceptCancel(dialog);
    DrawPalette(dialog, L"hiside", true);
    DrawPalette(dialog, L"loside", false);
    FillImageTile(dialog, L"color_image", initialColour, false);
    ColourDialog().chosen = static_cast<int16_t>(initialColour);
    int result = kDialogCancelled;
    ads_start_dialog(dialog, &result);
    if (result != kDialogCancelled) *colour = ColourDialog().chosen;
    *status = result;
    return result;
}

int32_t PaletteColorAt(const ads_callback_packet* packet, int32_t side) {
    short w = 0, h = 0;
    ads_dimensions_tile(packet->dialog, side == 0 ? L"hiside" : L"loside", &w, &h);
    int32_t column =
        w > 0 ? static_cast<int32_t>(static_cast<double>(packet->x) / w * kPaletteColumns) : 0;
    int32_t row =
        h > 0 ? static_cast<int32_t>(static_cast<double>(packet->y) / h * kPaletteRows) : 0;
    // A click on the far edge belongs to the last cell.
    column = std::clamp(column, 0, kPaletteColumns - 1);
    row = std::clamp(row, 0, kPaletteRows - 1);
    return side == 0 ? 10 * column + 2 * (4 - row) + 10 : 10 * column + 2 * row + 11;
}

void UpdateColorPreview(ads_callback_packet* packet) {
    wchar_t text[kColourEditLimit] = {};
    ads_get_tile(packet->dialog, L"color_edit", text, kColourEditLimit);
    const int32_t number = TextToInt(text);
    if (number < 0 || number > kLastColour)
        ads_set_tile(packet->dialog, L"invalid", GetDlgPrompt(dlgprompt::kBadColour));
    else
        ReadColourText(packet->dialog, text);
    FillImageTile(packet->dialog, L"color_image", ColourDialog().chosen, false);
}
