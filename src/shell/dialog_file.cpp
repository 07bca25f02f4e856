// The dialog file and the shared dialog conventions; see dialog_file.h.
#include "shell/dialog_file.h"

#include "platform/cad/database_resbuf.h"
#include "platform/cad/host_extras_shell_b.h"
#include "platform/os/numbers.h"
#include "shell/host_version.h"
#include "shell/prompt_table.h"
#include "support/qovadlg_prompts.h"

namespace {

// Dialog prompts 2 to 9 name colours 0 to 7.
constexpr int32_t kNamedColours = 8;

void ReportFailure(const std::wstring& text) {
    std::wstring& buffer = DialogFile().textBuffer;
    buffer = text;
    if (buffer.size() > kDialogTextLimit) buffer.resize(kDialogTextLimit);
    acdbFail(buffer.c_str());
}

// A colour number in base 10, as std::to_wstring writes it, without a trip through the C
// library's formatter for each of the 248 numbers.
std::wstring ColourNumber(int32_t colour) {
    wchar_t digits[4];
    wchar_t* first = std::end(digits);
    do {
        *--first = static_cast<wchar_t>(L'0' + colour % 10);
        colour /= 10;
    } while (colour > 0);
    return std::wstring(first, std::end(digits));
}

void FillColourNames() {
    auto& names = DialogFile().colourNames;
    for (int32_t colour = 0; colour < kColourCount; ++colour) {
        if (colour < kNamedColours) {
            names[colour] = GetDlgPrompt(dlgprompt::kColourNameBlack + colour);
            if (names[colour].size() > kColourNameLimit) names[colour].resize(kColourNameLimit);
        } else {
            names[colour] = ColourNumber(colour);
        }
    }
}

}  // namespace

DialogFileState& DialogFile() {
    static DialogFileState state;
    return state;
}

int32_t LoadDialogFile() {
    DialogFileState& file = DialogFile();
    SetDialogsEnabledFlag(0);
    int32_t id = -1;
    if (ads_load_dialog(kDialogFileName, &id) != RTNORM) {
        ReportFailure(std::wstring(GetDlgPrompt(dlgprompt::kCannotLoadDialogFile)) +
                      kDialogFileName);
        return 0;
    }
    file.fileId = id;
    file.loaded = true;
    SetDialogsEnabledFlag(GetDialogSysvarFlags());
    FillColourNames();
    return 1;
}

int32_t GetDialogFileId() {
    return DialogFile().fileId;
}

const wchar_t* ColourName(int32_t colour) {
    if (colour < 0 || colour >= kColourCount) return L"";
    return DialogFile().colourNames[colour].c_str();
}

std::wstring QuotedDialogName(const wchar_t* name) {
    return L"\"" + std::wstring(name) + L"\"\n";
}

ads_hdlg OpenModuleDialog(const wchar_t* name, const std::wstring& failureName) {
    ads_hdlg dialog = nullptr;
    if (ads_new_dialog(name, DialogFile().fileId, nullptr, &dialog) != RTNORM || !dialog) {
        ReportFailure(std::wstring(GetDlgPrompt(dlgprompt::kCannotOpenDialog)) + failureName);
        return nullptr;
    }
    return dialog;
}

double ParseDecimal(const wchar_t* text) {
    if (!text) return 0.0;
    bool seenPoint = false;
    for (const wchar_t* c = text; *c; ++c) {
        if (*c == L'.' && !seenPoint) {
            seenPoint = true;
            continue;
        }
        if (*c < L'0' || *c > L'9') return 0.0;
    }
    return zun::os::ParseDoublePrefix(text);
}

int32_t TextToInt(const wchar_t* text) {
    if (!text) return 0;
    return zun::os::ParseInt32Prefix(text);
}

double TextToDouble(const wchar_t* text) {
    return text ? zun::os::ParseDoublePrefix(text) : 0.0;
}

bool IsEmptyValue(const wchar_t* text) {
    return !text || !*text;
}

void FillImageTile(ads_hdlg dialog, const wchar_t* key, int32_t colour, bool framed) {
    short width = 0, height = 0;
    ads_dimensions_tile(dialog, key, &width, &height);
    ads_start_image(dialog, key);
    ads_fill_image(0, 0, width, height, colour);
    if (framed) DrawImageFrame(0, 0, width, height, kFrameColour);
    ads_end_image();
}

void DrawImageFrame(int32_t x, int32_t y, int32_t width, int32_t height, int32_t colour) {
    ads_vector_image(x, y, x, y + height - 1, colour);
    ads_vector_image(x, y + height - 1, x + width - 1, y + height - 1, colour);
    ads_vector_image(x + width - 1, y + height - 1, x + width - 1, y, colour);
    ads_vector_image(x + width - 1, y, x, y, colour);
}

void AcceptDialogAction(ads_callback_packet* packet) {
    ads_done_dialog(packet->dialog, kDialogAccepted);
}

void CancelDialogAction(ads_callback_packet* packet) {
    ads_done_dialog(packet->dialog, kDialogCancelled);
}

void RegisterAcceptCancel(ads_hdlg dialog) {
    ads_action_tile(dialog, L"accept", AcceptDialogAction);
    ads_action_tile(dialog, L"cancel", CancelDialogAction);
}
