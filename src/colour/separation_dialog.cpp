// The colour separation dialog; see separation_dialog.h.
//
// Layout of the strips: the available strip is a grid of four columns and one row per four
// colours (at most 64 rows); colour k sits in row k / 4, column k mod 4. The assigned strip has
// the same cells shifted sideways, so a colour keeps its place when it moves between the strips.
// Cells hold their left and top edges, not their right and bottom edges.
#include "colour/separation_dialog.h"

#include <algorithm>
#include <cmath>
#include <filesystem>
#include <sstream>

#include "image/raster_commands.h"
#include "platform/os/format.h"
#include "platform/os/paths.h"
#include "platform/ui/message_box.h"
#include "shell/prompt_table.h"
#include "support/qova_prompts.h"
#include "support/qovadlg_prompts.h"

namespace {

using zun::ui::ControlKind;
using zun::ui::SurfaceRect;

constexpr int32_t kTemplateId = 103;
constexpr int32_t kIdOk = 1;
constexpr int32_t kIdCancel = 2;
constexpr int32_t kIdHelp = 9;
constexpr int32_t kIdPreviewNumber = 1012;
constexpr int32_t kIdAssignedStrip = 1015;
constexpr int32_t kIdSwatch = 1016;
constexpr int32_t kIdAvailableStrip = 1021;
constexpr int32_t kIdGroups = 1023;
constexpr int32_t kIdLayers = 1024;
constexpr int32_t kIdPreviewRgb = 1025;
constexpr int32_t kIdAddOne = 1026;
constexpr int32_t kIdAddAll = 1027;
constexpr int32_t kIdRemoveAll = 1028;
constexpr int32_t kIdRemoveOne = 1029;
constexpr int32_t kIdPreviewGroupName = 1030;
constexpr int32_t kIdNew = 1032;
constexpr int32_t kIdRename = 1033;
constexpr int32_t kIdGroupColourCount = 1035;
constexpr int32_t kIdApply = 1036;
constexpr int32_t kIdPreviewPixels = 1037;
constexpr int32_t kIdAddRemaining = 1038;
constexpr int32_t kIdPreviewArea = 1039;
constexpr int32_t kIdRgbLabel = 1043;
constexpr int32_t kIdNameLabel = 1044;
constexpr int32_t kIdLayerName = 1045;
constexpr int32_t kIdGroupArea = 1046;
constexpr int32_t kIdColourHint = 1067;
constexpr int32_t kIdGroupHint = 1068;
constexpr int32_t kGroupNameLimit = 128;
constexpr int32_t kMaxTileRows = 64;
// Existing output files named in the overwrite question before "...".
constexpr int32_t kListedFiles = 4;

zun::ui::DialogTemplate Layout() {
    zun::ui::DialogTemplate t{kTemplateId, L"Color Separation/Color Dialog", 472, 369, {}};
    auto add = [&t](int32_t id, ControlKind kind, const wchar_t* caption, int16_t x, int16_t y,
                    int16_t w, int16_t h, bool hidden = false) {
        t.controls.push_back({id, kind, caption, x, y, w, h, hidden});
    };
    add(1053, ControlKind::kStatic, L"Select Image & Name:", 4, 3, 158, 8);
    add(kIdGroups, ControlKind::kSimpleCombo, L"", 4, 16, 160, 102);
    add(kIdRename, ControlKind::kButton, L"Rename", 4, 123, 60, 14);
    add(kIdNew, ControlKind::kButton, L"New", 103, 123, 60, 14);
    add(1034, ControlKind::kGroupBox, L"Acad Layer:  ", 4, 147, 162, 38);
    add(kIdLayerName, ControlKind::kStatic, L"Layer name", 16, 162, 143, 19, true);
    add(kIdLayers, ControlKind::kDropList, L"", 8, 163, 151, 63, true);
    add(1057, ControlKind::kGroupBox, L"Instructions :  ", 4, 193, 161, 148);
    static const wchar_t* const kInstructions[] = {
        L"-Update filename 1", L"-Update filename 2", L"-Update filename 3",
        L"-Update filename 4", L"-Update filename 5", L"-Update filename 6",
        L"-Update filename 7", L"-Update filename 8", L"-Update filename 9"};
    for (int16_t i = 0; i < 9; ++i)
        add(1058 + i, ControlKind::kStatic, kInstructions[i], 6, static_cast<int16_t>(206 + 13 * i),
            153, 8);
    add(1069, ControlKind::kStatic, L"-Update filename 10", 6, 324, 153, 8);
    add(kIdHelp, ControlKind::kButton, L"Help", 106, 334, 50, 14, true);
    add(kIdApply, ControlKind::kButton, L"Apply Separation", 12, 351, 81, 14);
    add(kIdCancel, ControlKind::kButton, L"Cancel", 105, 351, 50, 14);
    add(1054, ControlKind::kStatic, L"Available:", 169, 3, 63, 8);
    add(kIdAvailableStrip, ControlKind::kFrame, L"", 169, 16, 61, 349);
    add(kIdAddOne, ControlKind::kButton, L">", 235, 108, 27, 14);
    add(kIdAddAll, ControlKind::kButton, L">>", 235, 134, 27, 14);
    add(kIdAddRemaining, ControlKind::kButton, L">>|", 235, 161, 27, 14);
    add(kIdRemoveAll, ControlKind::kButton, L"<<", 235, 186, 27, 14);
    add(kIdRemoveOne, ControlKind::kButton, L"<", 235, 212, 27, 14);
    add(1055, ControlKind::kStatic, L"Assigned:", 268, 3, 91, 8);
    add(kIdGroupColourCount, ControlKind::kStatic, L"###", 310, 3, 16, 8);
    add(kIdAssignedStrip, ControlKind::kFrame, L"", 268, 16, 61, 349);
    add(1056, ControlKind::kStatic, L"Properties:", 374, 3, 94, 8);
    add(kIdPreviewArea, ControlKind::kFrame, L"", 332, 16, 136, 132, true);
    add(kIdColourHint, ControlKind::kStatic,
        L"Preview a color by placing the mouse cursor over the color and click the right mouse "
        L"button",
        339, 30, 121, 40, true);
    add(kIdPreviewNumber, ControlKind::kStatic, L"[001/256]", 371, 149, 36, 8);
    add(kIdSwatch, ControlKind::kFrame, L"", 332, 157, 20, 20);
    add(kIdPreviewPixels, ControlKind::kStatic, L"# pixcount", 371, 165, 53, 8);
    add(kIdRgbLabel, ControlKind::kStatic, L"RGB:", 335, 181, 17, 8);
    add(kIdPreviewRgb, ControlKind::kStatic, L" 255, 0, 0", 371, 181, 59, 8);
    add(kIdNameLabel, ControlKind::kStatic, L"Assigned Image name:", 334, 203, 117, 8);
    add(kIdPreviewGroupName, ControlKind::kStatic, L"imagename", 354, 217, 114, 8);
    add(kIdGroupArea, ControlKind::kFrame, L"", 332, 233, 136, 132, true);
    add(kIdGroupHint, ControlKind::kStatic,
        L"Preview of all the colors selected for the currently selected image file.  Selected "
        L"pixels will show as white on a black background.",
        339, 249, 122, 47, true);
    return t;
}

const zun::ui::SurfaceColour kDesktop = zun::ui::SystemColour(zun::ui::kDesktopColourIndex);
constexpr zun::ui::SurfaceColour kPenColour = zun::ui::MakeSurfaceColour(0, 0, 0);

bool FileExists(const std::wstring& path) {
    std::error_code error;
    return std::filesystem::exists(zun::os::NativePath(std::wstring_view(path)), error);
}

}  // namespace

CClrSepColorDlg::CClrSepColorDlg(CColorSepData* data, const ColorImageNames* imageNames)
    : TemplateDialog(Layout()), sepData(data), names(imageNames) {}

CClrSepColorDlg::~CClrSepColorDlg() {
    ClrSepReleaseDrawing();
}

std::wstring CClrSepColorDlg::OutputPath(const std::wstring& groupName) const {
    return zun::os::Format(L"%s%s_%s.%s", names->folder, groupName, names->baseName,
                           names->extension);
}

int32_t CClrSepColorDlg::OnInitDialog() {
    SetTitle(std::wstring(GetDlgPrompt(dlgprompt::kSeparationTitle)) + L": " + names->fileName);
    const struct {
        int32_t control, text;
    } texts[] = {{1053, dlgprompt::kGroupLabel},
                 {1054, dlgprompt::kAvailableLabel},
                 {1055, dlgprompt::kAssignedLabel},
                 {1056, dlgprompt::kPropertiesLabel},
                 {kIdNameLabel, dlgprompt::kAssignedNameLabel},
                 {1034, dlgprompt::kLayerFrame},
                 {1057, dlgprompt::kInstructionsFrame},
                 {1069, dlgprompt::kInstruction10},
                 {kIdColourHint, dlgprompt::kColourPreviewHint},
                 {kIdGroupHint, dlgprompt::kGroupPreviewHint},
                 {kIdRename, dlgprompt::kRenameButton},
                 {kIdNew, dlgprompt::kNewButton},
                 {kIdApply, dlgprompt::kApplyButton},
                 {kIdHelp, dlgprompt::kHelpButton},
                 {kIdCancel, dlgprompt::kCancelButton}};
    for (const auto& t : texts) SetItemText(t.control, GetDlgPrompt(t.text));
    for (int32_t i = 0; i < 9; ++i)
        SetItemText(1058 + i, GetDlgPrompt(dlgprompt::kInstruction1 + i));
    FillGroupControls();
    LayOutTiles();
    UpdateGroupColorCount();
    PreparePreviewPanes();
    previewReady = 1;
    ClearColorPreview();
    EnableItem(kIdRemoveAll, false);
    ShowItem(kIdAddOne, false);
    ShowItem(kIdRemoveOne, false);
    if (sepData->groupCount >= sepData->colorCount) EnableItem(kIdNew, false);
    return 1;
}

void CClrSepColorDlg::FillGroupControls() {
    LimitText(kIdGroups, kGroupNameLimit);
    for (int32_t g = 0; g < sepData->groupCount; ++g) AddItem(kIdGroups, sepData->GetGroupName(g));
    SelectItem(kIdGroups, 0);
    if (sepData->groupCount == sepData->colorCount) EnableItem(kIdNew, false);
    const size_t layers = sepData->layerNames.size();
    if (layers <= 1) {
        ShowItem(kIdLayerName, true);
        const bool named = layers == 1 && !sepData->layerNames.front().empty();
        SetItemText(kIdLayerName,
                    named ? sepData->layerNames.front() : GetDlgPrompt(dlgprompt::kNoLayerName));
    } else if (sepData->perGroupLayers) {
        for (const std::wstring& name : sepData->layerNames)
            if (!name.empty()) AddItem(kIdLayers, name);
        SelectItem(kIdLayers, 0);
        ShowItem(kIdLayers, true);
    }
}

// The control's rectangle shrunk by a pixel on every side, split into a grid; the cell size and
// the margins that centre the grid come back. Sizes are truncated as the division gives them.
SurfaceRect CClrSepColorDlg::GetControlGrid(int32_t id, int32_t columns, int32_t rows,
                                            int32_t& cellWidth, int32_t& cellHeight,
                                            int32_t& marginX, int32_t& marginY) const {
    const SurfaceRect r = ItemRect(id);
    const SurfaceRect inner{r.left + 1, r.top + 1, r.right - 1, r.bottom - 1};
    const double w = inner.Width(), h = inner.Height();
    cellWidth = static_cast<int32_t>(std::floor(w / columns));
    cellHeight = static_cast<int32_t>(std::floor(h / rows));
    marginX = static_cast<int32_t>(std::floor((w - columns * cellWidth) / 2));
    marginY = static_cast<int32_t>(std::floor((h - rows * cellHeight) / 2));
    return inner;
}

void CClrSepColorDlg::LayOutTiles() {
    int32_t cw = 0, ch = 0, mx = 0, my = 0;
    swatchRect = GetControlGrid(kIdSwatch, 1, 1, cw, ch, mx, my);
    int32_t rows = static_cast<int32_t>(sepData->colorCount / 4.0 + 0.999);
    if (rows == 0 || rows > kMaxTileRows) rows = kMaxTileRows;
    availableRect = GetControlGrid(kIdAvailableStrip, kTileColumns, rows, cw, ch, mx, my);
    const int32_t used = std::min(sepData->colorCount, kMaxTiles);
    int32_t aw = 0, ah = 0, amx = 0, amy = 0;
    assignedRect = GetControlGrid(kIdAssignedStrip, 1, 1, aw, ah, amx, amy);
    const int32_t shift = assignedRect.left - availableRect.left;
    for (int32_t k = 0; k < used; ++k) {
        const int32_t row = k / kTileColumns, column = k % kTileColumns;
        const int32_t left = availableRect.left + mx + column * cw;
        const int32_t top = availableRect.top + my + row * ch;
        tiles[k].availableCell = SurfaceRect{left, top, left + cw, top + ch};
        tiles[k].assignedCell = SurfaceRect{left + shift, top, left + shift + cw, top + ch};
    }
}

void CClrSepColorDlg::UpdateGroupColorCount() {
    SetItemText(kIdGroupColourCount,
                zun::os::Format(L"%d", sepData->CountGroupColors(currentGroup)));
}

void CClrSepColorDlg::PreparePreviewPanes() {
    int32_t previewWidth = 0, groupWidth = 0;
    previewPane = FitSeparationPane(ItemRect(kIdPreviewArea), previewWidth);
    groupPane = FitSeparationPane(ItemRect(kIdGroupArea), groupWidth);
    ClrSepPrepareDrawing(std::max(previewWidth, groupWidth));
}

// ---------------------------------------------------------------------------------------------
// Painting

zun::ui::SurfaceColour CClrSepColorDlg::PaletteColour(int32_t k) const {
    const SeparationPalette* palette = sepData->palette;
    if (!palette || k < 0 || k >= palette->count) return kPenColour;
    const SeparationPaletteEntry& e = palette->entries[static_cast<size_t>(k)];
    return zun::ui::MakeSurfaceColour(e.red, e.green, e.blue);
}

bool CClrSepColorDlg::SelectDialogPalette() const {
    return sepData->palette != nullptr;
}

void CClrSepColorDlg::ClearStrip(zun::ui::PixelSurface& surface,
                                 const zun::ui::SurfaceRect& strip) {
    surface.FillRect(strip, kDesktop);
}

void CClrSepColorDlg::DrawTiles(zun::ui::PixelSurface& surface) {
    int32_t assignedTiles = 0;
    const int32_t used = std::min(sepData->colorCount, kMaxTiles);
    for (int32_t k = 0; k < used; ++k) {
        const int32_t g = sepData->GetColorGroup(k);
        const bool inGroup = g == currentGroup;
        const SurfaceRect cell = inGroup ? tiles[k].assignedCell : tiles[k].availableCell;
        if (inGroup) ++assignedTiles;
        surface.FillRect(cell, PaletteColour(k));
        if (!inGroup && g != kNoGroup) {
            // Taken by another group: sunken, with a mark in the lower right corner.
            surface.Edge(cell, zun::ui::EdgeKind::kSunken);
            const SurfaceRect mark{cell.right - cell.Width() / 3, cell.bottom - cell.Height() / 3,
                                   cell.right - 2, cell.bottom - 2};
            surface.FillRect(mark, kDesktop);
            surface.Line(mark.left, mark.bottom, mark.left, mark.top, kPenColour);
            surface.Line(mark.left, mark.top, mark.right, mark.top, kPenColour);
        } else {
            surface.Edge(cell, zun::ui::EdgeKind::kEtched);
        }
    }
    if (currentGroup < 0 || assignedTiles == 0) {
        ClrSepClearPane(groupPane, &surface);
        ShowItem(kIdGroupHint, true);
    } else {
        ShowItem(kIdGroupHint, false);
        ClrSepDrawGroupPreview(groupPane, &surface, sepData, currentGroup);
    }
}

void CClrSepColorDlg::DrawGroupPreview(zun::ui::PixelSurface& surface) {
    if (currentGroup < 0) {
        ClrSepClearPane(groupPane, &surface);
        ShowItem(kIdGroupHint, true);
        return;
    }
    ShowItem(kIdGroupHint, false);
    ClrSepDrawGroupPreview(groupPane, &surface, sepData, currentGroup);
}

void CClrSepColorDlg::OnPaint(zun::ui::PixelSurface& surface) {
    SelectDialogPalette();
    ClearStrip(surface, availableRect);
    ClearStrip(surface, assignedRect);
    DrawTiles(surface);
    RefreshColorPreview(surface);
}

void CClrSepColorDlg::RedrawStrips() {
    SelectDialogPalette();
    ClearStrip(Surface(), availableRect);
    ClearStrip(Surface(), assignedRect);
    DrawTiles(Surface());
}

void CClrSepColorDlg::RefreshColorPreview(zun::ui::PixelSurface& surface) {
    if (!previewReady && previewColor == -1) return;
    SelectDialogPalette();
    DrawPreviewSwatch(surface);
    UpdateColorProperties();
    if (previewColor < 0) {
        ClrSepClearPane(previewPane, &surface);
        ShowItem(kIdColourHint, true);
    } else {
        ShowItem(kIdColourHint, false);
        ClrSepDrawColorPreview(previewPane, &surface, sepData, previewColor);
    }
}

void CClrSepColorDlg::RedrawColorPreview() {
    RefreshColorPreview(Surface());
}

void CClrSepColorDlg::ClearColorPreview() {
    previewColor = -1;
    RedrawColorPreview();
}

void CClrSepColorDlg::DrawPreviewSwatch(zun::ui::PixelSurface& surface) {
    if (previewColor < 0) {
        ShowItem(kIdSwatch, false);
        surface.FillRect(ItemRect(kIdSwatch),
                         zun::ui::SystemColour(zun::ui::kButtonFaceColourIndex));
        return;
    }
    ShowItem(kIdSwatch, true);
    surface.FillRect(swatchRect, PaletteColour(previewColor));
    surface.Edge(swatchRect, zun::ui::EdgeKind::kSunken);
}

void CClrSepColorDlg::UpdateColorProperties() {
    const bool shown = previewColor >= 0;
    for (int32_t id : {kIdPreviewNumber, kIdPreviewPixels, kIdPreviewRgb, kIdRgbLabel, kIdNameLabel,
                       kIdPreviewGroupName})
        ShowItem(id, shown);
    SetItemText(kIdPreviewNumber,
                zun::os::Format(L"[%d-%d]", previewColor + 1, sepData->colorCount));
    int32_t red = 0, green = 0, blue = 0;
    if (sepData->palette && previewColor >= 0 && previewColor < sepData->colorCount) {
        const SeparationPaletteEntry& e =
            sepData->palette->entries[static_cast<size_t>(previewColor)];
        red = e.red;
        green = e.green;
        blue = e.blue;
    }
    SetItemText(kIdPreviewRgb, zun::os::Format(L"%d, %d, %d", red, green, blue));
    UpdateAssignedImageName();
    SetItemText(kIdPreviewPixels, zun::os::Format(L"#%d", sepData->GetPixelCount(previewColor)));
}

void CClrSepColorDlg::UpdateAssignedImageName() {
    const wchar_t* name = sepData->GetGroupName(sepData->GetColorGroup(previewColor));
    SetItemText(kIdPreviewGroupName, name ? name : L"");
}

// ---------------------------------------------------------------------------------------------
// The mouse

int32_t CClrSepColorDlg::HitTestTile(int32_t x, int32_t y, int32_t* inAvailable) const {
    if (inAvailable) *inAvailable = 0;
    const int32_t used = std::min(sepData->colorCount, kMaxTiles);
    if (availableRect.Contains(x, y)) {
        if (inAvailable) *inAvailable = 1;
        for (int32_t k = 0; k < used; ++k)
            if (tiles[k].availableCell.Contains(x, y)) return k;
        return -1;
    }
    if (assignedRect.Contains(x, y)) {
        for (int32_t k = 0; k < used; ++k)
            if (tiles[k].assignedCell.Contains(x, y)) return k;
    }
    return -1;
}

void CClrSepColorDlg::OnLButtonDown(int32_t x, int32_t y) {
    mouseDownPoint = Point{x, y};
}

void CClrSepColorDlg::OnLButtonUp(int32_t x, int32_t y) {
    AssignDraggedTiles(mouseDownPoint, Point{x, y});
    mouseDownPoint = Point{};
}

void CClrSepColorDlg::OnRButtonUp(int32_t x, int32_t y) {
    previewColor = HitTestTile(x, y, nullptr);
    if (previewColor >= 0)
        RedrawColorPreview();
    else
        ClearColorPreview();
}

int32_t CClrSepColorDlg::AssignDraggedTiles(Point press, Point release) {
    bool inAvailable = false;
    if (!SelectTilesByDrag(press, release, inAvailable)) return 0;
    const int32_t used = std::min(sepData->colorCount, kMaxTiles);
    for (int32_t k = 0; k < used; ++k)
        if (tiles[k].selected) sepData->SetColorGroup(k, inAvailable ? currentGroup : kNoGroup);
    MoveSelectedTiles(inAvailable);
    ClearColorPreview();
    EnableArrowButtons();
    UpdateGroupColorCount();
    return 1;
}

int32_t CClrSepColorDlg::SelectTilesByDrag(Point press, Point release, bool& inAvailable) {
    for (CTile& tile : tiles) tile.selected = 0;
    const int32_t gesture = (availableRect.Contains(release.x, release.y) ? 1 : 0) +
                            (availableRect.Contains(press.x, press.y) ? 2 : 0) +
                            (assignedRect.Contains(release.x, release.y) ? 4 : 0) +
                            (assignedRect.Contains(press.x, press.y) ? 8 : 0);
    switch (gesture) {
        case 1:
        case 4:
            press = release;
            [[fallthrough]];
        case 3:
        case 12:
            inAvailable = availableRect.Contains(press.x, press.y);
            return SelectTileRange(press, release);
        default:
            return 0;
    }
}

// The block of tiles between the two ends: every tile numbered between them whose column lies
// between their columns. An end on no tile selects nothing.
int32_t CClrSepColorDlg::SelectTileRange(Point press, Point release) {
    if (press.x == release.x && press.y == release.y) {
        const int32_t t = HitTestTile(release.x, release.y, nullptr);
        if (t < 0) return 0;
        tiles[t].selected = 1;
        return 1;
    }
    const int32_t a = HitTestTile(release.x, release.y, nullptr);
    const int32_t b = HitTestTile(press.x, press.y, nullptr);
    if (a < 0 || b < 0) return 0;
    const int32_t lo = std::min(a, b), hi = std::max(a, b);
    const int32_t firstColumn = lo % kTileColumns, lastColumn = hi % kTileColumns;
    for (int32_t k = lo; k <= hi; ++k) {
        const int32_t column = k % kTileColumns;
        if (column >= firstColumn && column <= lastColumn) tiles[k].selected = 1;
    }
    return 1;
}

void CClrSepColorDlg::MoveSelectedTiles(bool toAssigned) {
    zun::ui::PixelSurface& surface = Surface();
    const int32_t used = std::min(sepData->colorCount, kMaxTiles);
    for (int32_t k = 0; k < used; ++k)
        if (tiles[k].selected)
            surface.FillRect(toAssigned ? tiles[k].availableCell : tiles[k].assignedCell, kDesktop);
    SelectDialogPalette();
    for (int32_t k = 0; k < used; ++k) {
        if (!tiles[k].selected) continue;
        const SurfaceRect& target = toAssigned ? tiles[k].assignedCell : tiles[k].availableCell;
        surface.FillRect(target, PaletteColour(k));
        surface.Edge(target, zun::ui::EdgeKind::kEtched);
    }
    DrawGroupPreview(surface);
}

void CClrSepColorDlg::EnableArrowButtons() {
    EnableItem(kIdRemoveAll, true);
    EnableItem(kIdAddAll, true);
}

// ---------------------------------------------------------------------------------------------
// Buttons and lists

void CClrSepColorDlg::OnCommand(int32_t id, int32_t code) {
    if (id == kIdGroups && code == zun::ui::CBN_SELCHANGE) return OnSelchangeGroup();
    if (id == kIdLayers && code == zun::ui::CBN_SELCHANGE) return OnSelchangeLayer();
    if (code != zun::ui::BN_CLICKED) return;
    switch (id) {
        case kIdAddAll:
            OnAddAll();
            break;
        case kIdAddRemaining:
            OnAddRemaining();
            break;
        case kIdRemoveAll:
            OnRemoveAll();
            break;
        case kIdNew:
            OnNew();
            break;
        case kIdOk:
            OnEnter();
            break;
        case kIdRename:
            OnRename();
            break;
        case kIdApply:
            OnApplySeparation();
            break;
        case kIdCancel:
            OnCancelButton();
            break;
        case kIdHelp:
            OnHelpButton();
            break;
        default:
            break;  // ">" and "<" do nothing
    }
}

void CClrSepColorDlg::OnAddAll() {
    OnAssignAll(&CColorSepData::AssignAllColors);
}

void CClrSepColorDlg::OnAddRemaining() {
    OnAssignAll(&CColorSepData::AssignFreeColors);
}

void CClrSepColorDlg::OnRemoveAll() {
    OnAssignAll(&CColorSepData::ReleaseGroupColors);
}

// Enter renames the group and keeps the dialog open.
void CClrSepColorDlg::OnEnter() {
    OnRename();
}

void CClrSepColorDlg::OnCancelButton() {
    OnCancel();
}

void CClrSepColorDlg::OnHelpButton() {
    CmdHelp();
}

bool CClrSepColorDlg::OnHelpInfo() {
    CmdHelp();
    return true;
}

void CClrSepColorDlg::OnAssignAll(int32_t (CColorSepData::*operation)(int32_t)) {
    if (!(sepData->*operation)(currentGroup)) return;
    RedrawStrips();
    ClearColorPreview();
    EnableArrowButtons();
    UpdateGroupColorCount();
}

void CClrSepColorDlg::OnSelchangeGroup() {
    const int32_t selection = Selection(kIdGroups);
    if (selection == currentGroup) return;
    currentGroup = selection;
    OnGroupChanged();
}

void CClrSepColorDlg::OnGroupChanged() {
    for (CTile& tile : tiles) tile.selected = 0;
    RedrawStrips();
    ClearColorPreview();
    EnableArrowButtons();
    ShowGroupLayer();
    UpdateGroupColorCount();
}

void CClrSepColorDlg::ShowGroupLayer() {
    if (!sepData->perGroupLayers || sepData->layerNames.empty()) return;
    if (!sepData->GroupInRange(currentGroup)) return;
    const int32_t layer = sepData->groupLayer[static_cast<size_t>(currentGroup)];
    if (layer < static_cast<int32_t>(sepData->layerNames.size())) SelectItem(kIdLayers, layer);
}

void CClrSepColorDlg::OnSelchangeLayer() {
    if (!sepData->perGroupLayers || sepData->layerNames.empty()) return;
    const int32_t selection = Selection(kIdLayers);
    // No group current, or no layer chosen: nothing to record.
    if (!sepData->GroupInRange(currentGroup) || selection < 0) return;
    sepData->groupLayer[static_cast<size_t>(currentGroup)] = selection;
}

void CClrSepColorDlg::OnNew() {
    if (sepData->groupCount >= sepData->colorCount) {
        AfxMessageBox(GetDlgPrompt(dlgprompt::kGroupLimit), zun::ui::MB_OK);
        EnableItem(kIdNew, false);
        return;
    }
    std::wstring name = ItemText(kIdGroups);
    if (!name.empty() && sepData->GroupNameExists(name)) name.clear();
    if (!CColorSepData::IsValidGroupName(name)) {
        AfxMessageBox(GetPrompt(prompt::kGroupNameRefused), zun::ui::MB_OK);
        return;
    }
    if (!sepData->AddGroup(name)) return;
    AddItem(kIdGroups, name);
    currentGroup = sepData->groupCount - 1;
    SelectItem(kIdGroups, currentGroup);
    OnGroupChanged();
    if (sepData->groupCount == sepData->colorCount) EnableItem(kIdNew, false);
}

// A group may not take a name whose output file exists already: that is said in a message box.
bool CClrSepColorDlg::IsOutputFileFree(const std::wstring& name) const {
    const std::wstring path = OutputPath(name);
    if (!FileExists(path)) return true;
    AfxMessageBox(zun::os::Format(GetDlgPrompt(dlgprompt::kOutputFileExists), path).c_str(),
                  zun::ui::MB_OK);
    return false;
}

void CClrSepColorDlg::OnRename() {
    const std::wstring name = ItemText(kIdGroups);
    if (name.empty()) return;
    if (!IsOutputFileFree(name)) return;
    const wchar_t* current = sepData->GetGroupName(currentGroup);
    if (!current) return;
    if (name == current) return;
    if (!CColorSepData::IsValidGroupName(name)) {
        AfxMessageBox(GetPrompt(prompt::kGroupNameRefused), zun::ui::MB_OK);
        return;
    }
    if (sepData->GroupNameExists(name)) {
        AfxMessageBox(GetDlgPrompt(dlgprompt::kGroupNameInUse), zun::ui::MB_OK);
        return;
    }
    if (sepData->SetGroupName(currentGroup, name)) {
        DeleteItem(kIdGroups, currentGroup);
        InsertItem(kIdGroups, currentGroup, name);
    }
    SelectItem(kIdGroups, currentGroup);
    UpdateAssignedImageName();
}

void CClrSepColorDlg::OnApplySeparation() {
    if (ConfirmOverwrite()) EndDialog(kIdOk);
}

int32_t CClrSepColorDlg::ConfirmOverwrite() {
    int32_t existing = 0;
    std::wstring list;
    for (int32_t g = 0; g < sepData->groupCount; ++g) {
        const std::wstring name = sepData->GetGroupName(g);
        if (!FileExists(OutputPath(name))) continue;
        ++existing;
        if (existing <= kListedFiles)
            list += zun::os::Format(L"%s_%s.%s", name, names->baseName, names->extension) + L", ";
        else if (existing == kListedFiles + 1)
            list += L"...";
    }
    if (existing == 0) return 1;
    const std::wstring text = std::wstring(GetDlgPrompt(dlgprompt::kOverwriteFiles)) + list;
    return AfxMessageBox(text.c_str(), zun::ui::MB_YESNO | zun::ui::MB_ICONINFORMATION) ==
                   zun::ui::IDYES
               ? 1
               : 0;
}

// ---------------------------------------------------------------------------------------------
// The listing: where each colour's swatch is drawn, so that a script can click it.

std::wstring CClrSepColorDlg::Describe() const {
    std::wostringstream out;
    out << L"  strips: available " << availableRect.left << L"," << availableRect.top << L" size "
        << availableRect.Width() << L"x" << availableRect.Height() << L", assigned "
        << assignedRect.left << L"," << assignedRect.top << L"\n";
    for (const auto& [label, pane] :
         {std::pair{L"colour", &previewPane}, std::pair{L"group", &groupPane}})
        out << L"  " << label << L" preview " << pane->rect.left << L"," << pane->rect.top
            << L" size " << pane->rect.Width() << L"x" << pane->rect.Height() << L"\n";
    const int32_t used = std::min(sepData->colorCount, kMaxTiles);
    for (int32_t k = 0; k < used; ++k) {
        const int32_t g = sepData->GetColorGroup(k);
        const SurfaceRect& cell =
            g == currentGroup ? tiles[k].assignedCell : tiles[k].availableCell;
        const zun::ui::SurfaceColour c = PaletteColour(k);
        out << L"  tile " << k << L"  rgb " << (c & 0xFF) << L"," << ((c >> 8) & 0xFF) << L","
            << ((c >> 16) & 0xFF) << L"  " << sepData->GetPixelCount(k) << L" pixels  group "
            << (g == kNoGroup ? std::wstring(L"-") : std::wstring(sepData->GetGroupName(g)))
            << L"  at " << (cell.left + cell.right) / 2 << L"," << (cell.top + cell.bottom) / 2
            << L"\n";
    }
    return out.str();
}
