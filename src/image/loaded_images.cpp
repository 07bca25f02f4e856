// The loaded images, their raster layers and the image-ready check; see loaded_images.h.
#include "image/loaded_images.h"

#include <algorithm>
#include <memory>
#include <vector>

#include "image/image_activate.h"
#include "image/image_attach.h"
#include "image/image_state.h"
#include "image/toolkit_wrappers.h"
#include "platform/cad/editor.h"
#include "shell/command_input.h"
#include "shell/command_line_output.h"
#include "shell/entity_builders.h"
#include "shell/error_report.h"
#include "shell/host_version.h"
#include "shell/keyword_tables.h"
#include "shell/pixel_coordinates.h"
#include "shell/prompt_table.h"
#include "shell/question_boxes.h"
#include "shell/text_convert.h"
#include "support/qova_prompts.h"

namespace {

constexpr size_t kEntryGrowth = 8;
// The first layer number of the "L%d" names.
constexpr int32_t kFirstLayerNumber = 1;
// Host versions from this one on show boxes.
constexpr int32_t kFirstBoxHostVersion = 12;
// A union of no extents starts here.
constexpr double kExtentsStart = 2147483647.0;
constexpr double kRatioStart = 10000.0;

struct LoadedImages {
    std::vector<std::unique_ptr<RastSettings>> entries;
    int32_t current = 0;
    double savedDrawingScale = 1.0;  // the default record's scale at the module reset
};

LoadedImages& Loaded() {
    static LoadedImages images;
    return images;
}

int32_t Count() {
    return static_cast<int32_t>(Loaded().entries.size());
}

bool LayerNameTaken(const std::wstring& name, int32_t below) {
    for (int32_t i = 0; i < below; ++i)
        if (Loaded().entries[static_cast<size_t>(i)]->layerName == name) return true;
    return false;
}

}  // namespace

int32_t AddRasterImage() {
    LoadedImages& images = Loaded();
    std::unique_ptr<RastSettings> record;
    try {
        if (images.entries.size() % kEntryGrowth == 0)
            images.entries.reserve(images.entries.size() + kEntryGrowth);
        record = std::make_unique<RastSettings>(DefaultSettings());
    } catch (const std::bad_alloc&) {
        ReportError(kErrorAllocation);
        return 0;
    }
    const int32_t index = Count();
    int32_t number = index + kFirstLayerNumber;
    while (LayerNameTaken(L"L" + std::to_wstring(number), index)) ++number;
    if (index > 0) record->unitsPerInchX = images.entries.back()->unitsPerInchX;
    record->imageName = L"UNNAMED";
    record->layerName = L"L" + std::to_wstring(number);
    images.entries.push_back(std::move(record));
    images.current = index;
    SetCurrentSettings(images.entries.back().get());
    return 1;
}

void ResetLoadedImageList() {
    LoadedImages& images = Loaded();
    images.entries.clear();
    images.current = 0;
    SetCurrentSettings(nullptr);
    RastSettings& defaults = DefaultSettings();
    defaults.resolution = 0;
    defaults.inUse = 0;
    defaults.modified = 0;
    defaults.imageReady = 1;
    reditColor colour;
    colour.foreground = defaults.imageColour;
    colour.background = 0;
    colour.highlight = defaults.highlightColour;
    RasterEdit(REDIT_COLOR, &colour);
    reditDefaults dpi;
    dpi.rowDpi = 200;
    dpi.columnDpi = 200;
    RasterEdit(REDIT_SET_DEFAULTS, &dpi);
}

void RememberDefaultDrawingScale() {
    Loaded().savedDrawingScale = DefaultSettings().unitsPerInchX;
}

int32_t CloseAllImages() {
    LoadedImages& images = Loaded();
    if (images.entries.empty()) return 0;
    // The settings of the image that was current become the defaults of the next one.
    DefaultSettings() = CurrentSettings();
    for (int32_t i = 0; i < Count(); ++i) {
        images.current = i;
        SetCurrentSettings(images.entries[static_cast<size_t>(i)].get());
        SetCurrentRasterLayer(i);
        RasterEdit(REDIT_CLOSE, nullptr);
    }
    SetCurrentSettings(nullptr);
    ResetLoadedImageList();
    DefaultSettings().unitsPerInchX = images.savedDrawingScale;
    return 1;
}

int32_t IsAnyImageBroken() {
    for (const auto& entry : Loaded().entries)
        if (entry->broken) return 1;
    return 0;
}

int32_t IsImageEditable(const RastSettings* record) {
    return !Loaded().entries.empty() && record && record->inUse && !IsAnyImageBroken() ? 1 : 0;
}

int32_t AnyImageEditable() {
    for (const auto& entry : Loaded().entries)
        if (IsImageEditable(entry.get())) return 1;
    return 0;
}

int32_t ConfirmCloseAllImages() {
    if (IsAnyImageBroken()) return 0;
    if (Loaded().entries.empty()) return 1;
    const int32_t flags = GetDialogSysvarFlags();
    int32_t answer = 0;
    if (HostVersion() < kFirstBoxHostVersion || (flags & 1) == 0) {
        PromptLine(GetPrompt(prompt::kCloseImagesQuestion));
        int32_t code = 0;
        if (!GetKeyword(Keywords().YesNoKeywords.data(), GetPrompt(prompt::kYesNoKeywordList),
                        GetPrompt(prompt::kCloseImagesAsk), &code) &&
            GetInputStatus() != kInputEmpty)
            return 0;
        answer = GetInputStatus() == kInputEmpty ? 0 : code;
    } else if (!AskOkCancel(GetPrompt(prompt::kCloseImagesQuestion), &answer)) {
        return 0;
    }
    if (answer == 0) return 0;
    CloseAllImages();
    return 1;
}

int32_t ConfirmCloseAllImagesYesNo() {
    if (IsAnyImageBroken()) return 0;
    if (Loaded().entries.empty()) return 1;
    const int32_t flags = GetDialogSysvarFlags();
    int32_t answer = 0;
    if (HostVersion() < kFirstBoxHostVersion || (flags & 1) == 0) {
        PrintFormatted(L"%s %s", GetPrompt(prompt::kCloseImagesAskSave),
                       GetPrompt(prompt::kCloseImagesYesNo));
        int32_t code = 0;
        if (!GetKeyword(Keywords().YesNoKeywords.data(), GetPrompt(prompt::kYesNoKeywordList), L"",
                        &code))
            return 0;
        answer = code;
    } else if (!AskYesNoCancel(GetPrompt(prompt::kCloseImagesAskSave), &answer)) {
        return 0;
    }
    if (answer == 0) return 1;
    CloseAllImages();
    return 1;
}

int32_t IsImageReadyQuiet(const RastSettings* record) {
    return IsImageEditable(record) && record->imageReady && IsmIsImageLoaded() ? 1 : 0;
}

int32_t CheckImageReady(RastSettings& record) {
    const bool editable = IsImageEditable(&record) != 0;
    if (editable && record.imageReady && IsmIsImageLoaded()) return 1;
    PromptLine(GetPrompt(prompt::kMakeImageCurrent));
    if (!editable) acutPrintf(L"\n");
    return IsmSelectImage();
}

int32_t GetCurrentImageIndex() {
    return Loaded().current;
}

int32_t GetLoadedImageCount() {
    return Count();
}

int32_t GetImageColour(int32_t index) {
    if (index < 0 || index >= Count()) return 0;
    return Loaded().entries[static_cast<size_t>(index)]->imageColour;
}

int32_t GetImagePictureFlag(int32_t index) {
    if (index < 0 || index >= Count()) return 0;
    return Loaded().entries[static_cast<size_t>(index)]->imageReady;
}

int32_t SaveLoadedImage(const wchar_t* fileName, int32_t index) {
    if (index < 0 || index >= Count()) return 0;
    RastSettings& record = *Loaded().entries[static_cast<size_t>(index)];
    if (!IsImageEditable(&record)) return 0;
    reditSave save;
    if (!WideToNarrow(fileName, save.fileName, sizeof save.fileName)) {
        ReportLastSystemError();
        MessageLine(FormatPrompt(prompt::kPathNotConverted, fileName).c_str());
        return 0;
    }
    const std::wstring name = fileName;
    const size_t dot = name.rfind(L'.');
    const std::wstring extension = dot == std::wstring::npos ? L"" : name.substr(dot);
    save.format = record.outputFormat;
    save.angle = record.cfg3Angle;
    SetCurrentRasterLayer(index);
    const int32_t status = RasterEdit(REDIT_SAVE, &save);
    if (status != 0) {
        ReportError(status);
        SetCurrentRasterLayer(Loaded().current);
        return 0;
    }
    MessageLine(FormatPrompt(prompt::kCutDone, fileName).c_str());
    record.imageName = name;
    if (extension.size() <= kExtensionLimit) record.outputExtension = extension;
    return 1;
}

int32_t SaveCurrentImageAs(const wchar_t* fileName) {
    if (!SaveLoadedImage(fileName, Loaded().current)) return 0;
    CurrentSettings().modified = 1;
    return 1;
}

void RemoveLastAttachedImage() {
    RemoveImageFromDictionary(LastAttachedImageName().c_str());
}

int32_t SetLayerColor(int32_t layer, int32_t colour, int32_t highlight) {
    reditLayerColor packet;
    packet.color = colour;
    packet.highlight = highlight;
    packet.layer = layer;
    return RasterEdit(REDIT_SET_COLOR_BY_LAYER, &packet);
}

int32_t SetLayerInsert(int32_t layer, double units, double x, double y) {
    reditLayerInsert packet;
    packet.layer = layer;
    packet.inchesPerUnit = units;
    packet.origin = gPoint{x, y};
    return RasterEdit(REDIT_SET_INSERT_BY_LAYER, &packet);
}

int32_t SetLayerVisibility(int32_t layer, int32_t value) {
    return SetLayerVisible(layer, value);
}

int32_t SyncImageScale(double x, double y) {
    reditStatus picture;
    RasterEdit(REDIT_STATUS, &picture);
    RastSettings& record = CurrentSettings();
    record.widthPixels = picture.width;
    record.heightPixels = picture.height;
    record.resolution = (picture.rowDpi + picture.columnDpi) / 2;
    const double scale = record.resolution > 0 ? record.unitsPerInchX / record.resolution : 0;
    record.insertionX = x;
    record.insertionY = y;
    record.extents[0] = x;
    record.extents[1] = y;
    record.extents[2] = x + picture.width * scale;
    record.extents[3] = y + picture.height * scale;
    if (record.unitsPerInchX != 0)
        SetPixelTransform(record.resolution / record.unitsPerInchX, gPoint{x, record.extents[3]});
    // The image origin is a world point (the corner of the image's extents).
    gPoint origin{x, y};
    WcsToPixel(&origin);
    PixelToWcs(&origin);
    const double units = record.unitsPerInchX != 0 ? 1.0 / record.unitsPerInchX : 0;
    return SetLayerInsert(Loaded().current, units, origin.x, origin.y);
}

void SyncImageScaleAndLimits(double x, double y) {
    SyncImageScale(x, y);
    ExtendLimitsToImages();
}

int32_t CollectImageExtents(double extents[4], int32_t* resolution, double* ratio) {
    extents[0] = extents[1] = kExtentsStart;
    extents[2] = extents[3] = 0;
    *ratio = kRatioStart;
    *resolution = 0;
    int32_t count = 0;
    for (const auto& entry : Loaded().entries) {
        if (!entry->inUse || !entry->imageReady) continue;
        if (entry->resolution > 0 && entry->unitsPerInchX / entry->resolution < *ratio) {
            *ratio = entry->unitsPerInchX / entry->resolution;
            *resolution = static_cast<int32_t>(entry->resolution);
        }
        extents[0] = std::min(extents[0], entry->extents[0]);
        extents[1] = std::min(extents[1], entry->extents[1]);
        extents[2] = std::max(extents[2], entry->extents[2]);
        extents[3] = std::max(extents[3], entry->extents[3]);
        ++count;
    }
    return count;
}

void ExtendLimitsToImages() {
    double extents[4];
    int32_t resolution = 0;
    double ratio = 0;
    if (CollectImageExtents(extents, &resolution, &ratio) > 0)
        ExtendLimitsToBox(extents[0], extents[1], extents[2], extents[3]);
}

void ResetDrawingTransform() {
    SetPixelTransform(1.0, gPoint{0.0, 0.0});
}

int32_t RunMappedEdit(MappedEditFill fill, void* user, int32_t operation, void* packet) {
    const RastSettings& record = CurrentSettings();
    const gPoint origin{record.extents[0], record.extents[3]};
    if (record.unitsPerInchX != 0)
        SetPixelTransform(record.resolution / record.unitsPerInchX, origin);
    if (fill) fill(user, origin, operation, packet);
    const int32_t status = RasterEdit(operation, packet);
    if (status != 0) {
        ReportError(status);
        return 0;
    }
    return 1;
}

int32_t TurnImage(double angle) {
    reditTurn turn;
    turn.angle = angle;
    const int32_t status = RasterEdit(REDIT_TURN, &turn);
    if (status != 0) {
        ReportError(status);
        return 0;
    }
    SyncImageScale(CurrentSettings().insertionX, CurrentSettings().insertionY);
    reditStatus picture;
    RasterEdit(REDIT_STATUS, &picture);
    return IsmImageChangedSize(picture.height, picture.width);
}

int32_t AutoDeskewImage() {
    int32_t status = RasterEdit(REDIT_PICK_CUT, nullptr);
    status = RasterEdit(REDIT_ADD, nullptr);
    status = RasterEdit(REDIT_CLEAR, nullptr);
    status = RasterEdit(REDIT_AUTODESKEW, nullptr);
    return status;
}

void PrintImageExtents() {
    reditStatus picture;
    RasterEdit(REDIT_STATUS, &picture);
    reditBounds bounds;
    RasterEdit(REDIT_BOUNDS, &bounds);
    gExtents window = bounds.image;
    WindowPixelToUcs(&window);
    if (CurrentSettings().resolution == 0) return;
    if (window.xmin == window.xmax && window.ymin == window.ymax) return;
    PrintFormatted(GetPrompt(prompt::kImageExtents), window.xmin, window.ymin, window.xmax,
                   window.ymax);
    acutPrintf(L"\n");
}

void WindowToPolygon(const gExtents& window, gPolygon* polygon) {
    polygon->vertcnt = 5;
    polygon->vertlst[0] = gPoint{window.xmin, window.ymin};
    polygon->vertlst[1] = gPoint{window.xmin, window.ymax};
    polygon->vertlst[2] = gPoint{window.xmax, window.ymax};
    polygon->vertlst[3] = gPoint{window.xmax, window.ymin};
    polygon->vertlst[4] = gPoint{window.xmin, window.ymin};
}

int32_t HostSnapToRasterSnap(int32_t mask) {
    if ((mask & 0x800) == 0) return 0;
    return 8 + ((mask & 0x1) ? 1 : 0) + ((mask & 0x20) ? 2 : 0) + ((mask & 0x200) ? 4 : 0);
}

int32_t SendCommandToHost(const wchar_t* text) {
    AcApDocManager* documents = acDocManagerPtr();
    if (!documents || !text || !documents->curDocument()) return 0;
    const std::wstring typed = std::wstring(text) + L" ";
    return documents->sendStringToExecute(documents->curDocument(), typed.c_str(), true, false,
                                          false) == Acad::eOk
               ? 1
               : 0;
}
