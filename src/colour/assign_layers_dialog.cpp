// The assign-layers dialog; see assign_layers_dialog.h.
#include "colour/assign_layers_dialog.h"

#include <cwctype>

#include "files/file_types.h"
#include "image/raster_commands.h"
#include "platform/os/format.h"
#include "shell/prompt_table.h"
#include "support/qovadlg_prompts.h"

namespace {

using zun::ui::ControlKind;

constexpr int32_t kTemplateId = 102;
constexpr int32_t kIdOk = 1;
constexpr int32_t kIdCancel = 2;
constexpr int32_t kIdCurrentLayer = 1005;
constexpr int32_t kIdGroupNameLayer = 1006;
constexpr int32_t kIdExistingLayer = 1007;
constexpr int32_t kIdImageCount = 1008;
constexpr int32_t kIdColourCount = 1012;
constexpr int32_t kIdRange = 1013;
constexpr int32_t kIdFormats = 1041;
constexpr int32_t kIdNext = 1051;
// The image count box takes at most this many digits.
constexpr size_t kMaxCountDigits = 4;

zun::ui::DialogTemplate Layout() {
    return {
        kTemplateId,
        L"Assign Image Layers",
        275,
        212,
        {
            {1047, ControlKind::kStatic, L"Number of active colors in image:  ", 29, 7, 129, 8},
            {kIdColourCount, ControlKind::kStatic, L"#colors", 165, 7, 25, 8},
            {1048, ControlKind::kStatic, L"Number of bitonal images to create:", 29, 24, 123, 8},
            {kIdImageCount, ControlKind::kEdit, L"", 163, 21, 32, 14},
            {kIdRange, ControlKind::kStatic, L"(1-?\?\?)", 201, 23, 37, 8},
            {1049, ControlKind::kGroupBox, L"Assign bitonal images to Acad layers", 17, 47, 238,
             87},
            {kIdCurrentLayer, ControlKind::kRadio, L"Use current Acad layer", 35, 66, 217, 10},
            {kIdGroupNameLayer, ControlKind::kRadio,
             L"Use user defined image name as Acad layer name", 35, 82, 218, 19},
            {kIdExistingLayer, ControlKind::kRadio, L"Select from existing Acad layers", 35, 111,
             219, 10},
            {1050, ControlKind::kGroupBox, L"Bitonal Image Output Format:", 17, 141, 238, 40},
            {kIdFormats, ControlKind::kDropList, L"", 33, 158, 208, 53},
            {kIdNext, ControlKind::kDefaultButton, L"Next", 62, 191, 50, 14},
            {kIdCancel, ControlKind::kButton, L"Cancel", 156, 191, 50, 14},
        }};
}

bool AllDigits(const std::wstring& text) {
    for (wchar_t c : text)
        if (c < L'0' || c > L'9') return false;
    return true;
}

// The decimal value of a text of digits (at most four, so it cannot overflow).
int32_t DecimalValue(const std::wstring& text) {
    int32_t value = 0;
    for (wchar_t c : text) value = value * 10 + (c - L'0');
    return value;
}

}  // namespace

CClrSepAssignLayers::CClrSepAssignLayers(int32_t colorCount, std::wstring imageFileName)
    : TemplateDialog(Layout()),
      maxImages(colorCount),
      imageCount(colorCount),
      imageName(std::move(imageFileName)) {}

int32_t CClrSepAssignLayers::OnInitDialog() {
    SetTitle(std::wstring(GetDlgPrompt(dlgprompt::kAssignLayersTitle)) + L": " + imageName);
    const struct {
        int32_t control, text;
    } texts[] = {{1047, dlgprompt::kActiveColoursLabel},
                 {1048, dlgprompt::kImageCountLabel},
                 {1049, dlgprompt::kLayerPolicyFrame},
                 {1050, dlgprompt::kOutputFormatFrame},
                 {kIdNext, dlgprompt::kNextButton},
                 {kIdCancel, dlgprompt::kCancelButton},
                 {kIdExistingLayer, dlgprompt::kExistingLayers},
                 {kIdGroupNameLayer, dlgprompt::kGroupNameLayers},
                 {kIdCurrentLayer, dlgprompt::kCurrentLayer}};
    for (const auto& t : texts) SetItemText(t.control, GetDlgPrompt(t.text));
    CheckItem(kIdCurrentLayer, layerPolicy == kLayerPolicyCurrent);
    CheckItem(kIdGroupNameLayer, layerPolicy == kLayerPolicyGroupName);
    CheckItem(kIdExistingLayer, layerPolicy == kLayerPolicyExisting);
    SetItemText(kIdImageCount, L"1");
    SetItemText(kIdColourCount, zun::os::Format(L"%d", maxImages));
    SetItemText(kIdRange, zun::os::Format(L"(1 - %d)", maxImages));
    FillFormatList();
    return 1;
}

void CClrSepAssignLayers::FillFormatList() {
    const FileTypeTable& table = GetSaveFileTypeTable();
    for (int32_t n = 0; FileTypeIdAt(table, n) >= 0; ++n) {
        std::wstring description;
        FileTypeDescriptionById(table, FileTypeIdAt(table, n), description);
        if (!description.empty()) AddItem(kIdFormats, description);
    }
    SelectItem(kIdFormats, 0);
    outputFormat = FileTypeIdAt(table, 0);
}

bool CClrSepAssignLayers::OnHelpInfo() {
    CmdHelp();
    return true;
}

void CClrSepAssignLayers::OnCommand(int32_t id, int32_t code) {
    if (id == kIdImageCount && code == zun::ui::EN_CHANGE) return OnChangeImageCount();
    if (id == kIdFormats && code == zun::ui::CBN_SELCHANGE) return OnSelchangeFormat();
    if (code != zun::ui::BN_CLICKED) return;
    switch (id) {
        case kIdCurrentLayer:
            OnCurrentLayer();
            break;
        case kIdGroupNameLayer:
            OnGroupNameLayer();
            break;
        case kIdExistingLayer:
            OnExistingLayer();
            break;
        case kIdOk:
        case kIdNext:
            OnNext();
            break;
        case kIdCancel:
            OnCancel();
            break;
        default:
            break;
    }
}

void CClrSepAssignLayers::OnCurrentLayer() {
    layerPolicy = kLayerPolicyCurrent;
}

void CClrSepAssignLayers::OnGroupNameLayer() {
    layerPolicy = kLayerPolicyGroupName;
}

void CClrSepAssignLayers::OnExistingLayer() {
    layerPolicy = kLayerPolicyExisting;
}

// Every change of the count box, the program's own included: a valid count is kept; anything
// else is corrected in the box, whose own notification then settles on a valid text.
void CClrSepAssignLayers::OnChangeImageCount() {
    countText = ItemText(kIdImageCount);
    if (countText.empty()) {
        imageCount = 0;
        return;
    }
    if (AllDigits(countText) && countText.size() <= kMaxCountDigits) {
        const int32_t value = DecimalValue(countText);
        if (value >= 1 && value <= maxImages) {
            imageCount = value;
            return;
        }
        imageCount = 1;
        // "1" itself out of range (no colours) is left alone rather than rewritten for ever.
        if (countText != L"1") SetItemText(kIdImageCount, L"1");
        return;
    }
    countText.pop_back();
    SetItemText(kIdImageCount, countText);
}

void CClrSepAssignLayers::OnNext() {
    const std::wstring text = ItemText(kIdImageCount);
    if (!text.empty() && AllDigits(text) && text.size() <= kMaxCountDigits) {
        const int32_t value = DecimalValue(text);
        if (value >= 1 && value <= maxImages) {
            imageCount = value;
            EndDialog(kIdOk);
            return;
        }
    }
    imageCount = 1;
    SetItemText(kIdImageCount, L"1");
    SetFocusItem(kIdImageCount);
}

void CClrSepAssignLayers::OnSelchangeFormat() {
    // The list shows the table's rows with a description, in order: position n is row n.
    const FileTypeTable& table = GetSaveFileTypeTable();
    const int32_t position = Selection(kIdFormats);
    if (position < 0) return;
    const int32_t id = FileTypeIdAt(table, position);
    if (id >= 0) outputFormat = id;
}
