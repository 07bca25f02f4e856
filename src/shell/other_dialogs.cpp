// The elevation, save-question and edge dialogs; see other_dialogs.h.
#include "shell/other_dialogs.h"

#include <cwchar>

#include "shell/dialog_file.h"

namespace {

constexpr int32_t kStatusYes = 16;
constexpr int32_t kStatusNo = 32;
constexpr int32_t kStatusCancel = 48;

struct ElevationWorking {
    double base = 0.0, interval = 0.0;
};
ElevationWorking& Elevation() {
    static ElevationWorking state;
    return state;
}

void OnBaseElevation(ads_callback_packet* packet) {
    if (IsEmptyValue(packet->value)) return;
    Elevation().base = TextToDouble(packet->value);
    SetTileFormatted(packet->dialog, L"b_elev", L"%.2f", Elevation().base);
}

void OnInterval(ads_callback_packet* packet) {
    if (IsEmptyValue(packet->value)) return;
    Elevation().interval = TextToDouble(packet->value);
    SetTileFormatted(packet->dialog, L"c_int", L"%.2f", Elevation().interval);
}

void OnYes(ads_callback_packet* packet) {
    ads_done_dialog(packet->dialog, kStatusYes);
}
void OnNo(ads_callback_packet* packet) {
    ads_done_dialog(packet->dialog, kStatusNo);
}
void OnCancelQuestion(ads_callback_packet* packet) {
    ads_done_dialog(packet->dialog, kStatusCancel);
}

void ShowEdgeChoice(ads_hdlg dialog) {
    const bool raster = OtherDialogs().EdgeDetectRaster == 1;
    ads_set_tile(dialog, L"raster_edge", raster ? L"1" : L"0");
    ads_set_tile(dialog, L"vector_edge", raster ? L"0" : L"1");
}
void OnRasterEdge(ads_callback_packet* packet) {
    OtherDialogs().EdgeDetectRaster = 1;
    ShowEdgeChoice(packet->dialog);
}
void OnVectorEdge(ads_callback_packet* packet) {
    OtherDialogs().EdgeDetectRaster = 0;
    ShowEdgeChoice(packet->dialog);
}

}  // namespace

OtherDialogsState& OtherDialogs() {
    static OtherDialogsState state;
    return state;
}

int32_t ElevationDialog() {
    constexpr const wchar_t* kName = L"cinfo";
    ads_hdlg dialog = OpenModuleDialog(kName, QuotedDialogName(kName));
    if (!dialog) return kDialogCancelled;
    OtherDialogsState& stored = OtherDialogs();
    SetTileFormatted(dialog, L"b_elev", L"%.2f", stored.ContourBaseElevation);
    SetTileFormatted(dialog, L"c_int", L"%.2f", stored.ContourInterval);
    Elevation() = {stored.ContourBaseElevation, stored.ContourInterval};
    ads_action_tile(dialog, L"b_elev", OnBaseElevation);
    ads_action_tile(dialog, L"c_int", OnInterval);
    RegisterAcceptCancel(dialog);
    int status = kDialogCancelled;
    ads_start_dialog(dialog, &status);
    if (status == kDialogAccepted) {
        stored.ContourBaseElevation = Elevation().base;
        stored.ContourInterval = Elevation().interval;
    }
    return status;
}

const wchar_t* SaveQuestionDialogName(size_t firstLineLength) {
    struct Row {
        size_t longest;
        const wchar_t* name;
    };
    static constexpr Row kRows[] = {{40, L"dyesnosave40"},
                                    {55, L"dyesnosave55"},
                                    {70, L"dyesnosave70"},
                                    {85, L"dyesnosave85"},
                                    {100, L"dyesnosave100"}};
    for (const Row& row : kRows)
        if (firstLineLength <= row.longest) return row.name;
    return L"dyesnosave150";
}

int32_t YesNoSaveDialog(const wchar_t* firstLine, const wchar_t* secondLine, int32_t* answer) {
    const wchar_t* first = firstLine ? firstLine : L"";
    const wchar_t* name = SaveQuestionDialogName(std::wcslen(first));
    ads_hdlg dialog = OpenModuleDialog(name, QuotedDialogName(L"dyesnosave"));
    if (!dialog) return 0;
    ads_set_tile(dialog, L"out_pmt", first);
    ads_set_tile(dialog, L"out_pmt1", secondLine ? secondLine : L"");
    ads_set_tile(dialog, L"accept", L"Yes");
    ads_action_tile(dialog, L"accept", OnYes);
    ads_action_tile(dialog, L"deny", OnNo);
    ads_action_tile(dialog, L"cancel", OnCancelQuestion);
    int status = 0;
    ads_start_dialog(dialog, &status);
    if (status == kStatusYes) {
        *answer = 1;
        return 1;
    }
    *answer = 0;
    return status == kStatusNo ? 1 : 0;
}

int32_t EdgeDetectDialog(int32_t* choice) {
    constexpr const wchar_t* kName = L"edgedetect";
    ads_hdlg dialog = OpenModuleDialog(kName, QuotedDialogName(kName));
    if (!dialog) return kDialogCancelled;
    ShowEdgeChoice(dialog);
    ads_action_tile(dialog, L"raster_edge", OnRasterEdge);
    ads_action_tile(dialog, L"vector_edge", OnVectorEdge);
    RegisterAcceptCancel(dialog);
    int status = kDialogCancelled;
    ads_start_dialog(dialog, &status);
    *choice = OtherDialogs().EdgeDetectRaster;
    return status;
}
