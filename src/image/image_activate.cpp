// Making an image current and resetting the edit state; see image_activate.h.
#include "image/image_activate.h"

#include <cmath>

#include "image/drawing_bridge.h"
#include "image/image_attach.h"
#include "image/image_def_lookups.h"
#include "image/image_defs.h"
#include "image/image_geometry.h"
#include "image/image_selection.h"
#include "image/image_state.h"
#include "image/loaded_images.h"
#include "image/neighbour_services.h"
#include "image/pick_definition.h"
#include "image/raster_commands.h"
#include "image/toolkit_wrappers.h"
#include "platform/cad/database_image.h"
#include "platform/cad/editor.h"
#include "platform/imaging/image.h"
#include "shell/command_input.h"
#include "shell/command_line_output.h"
#include "shell/dialog_file.h"
#include "shell/error_report.h"
#include "shell/host_version.h"
#include "shell/keyword_tables.h"
#include "shell/message_boxes.h"
#include "shell/prompt_table.h"
#include "shell/question_boxes.h"
#include "shell/settings.h"
#include "shell/text_convert.h"
#include "support/qova_prompts.h"

namespace {

// State error code of a definition that does not open.
constexpr int32_t kResolutionDefNotOpen = 8;
constexpr size_t kNarrowPathLimit = 1024;

struct ActivateState {
    int32_t saveRequest = 0;   // GSAVE takes its save-as road when set
    bool moduleReset = false;  // the once-per-load part of the module reset ran
};

ActivateState& Activate() {
    static ActivateState state;
    return state;
}

// A resolution rounded to a whole number, as the toolkit picture takes it: a file that states
// pixels per metre gives 149.99 for 150 dpi.
double WholeDpi(double dpi) {
    return std::round(dpi);
}

}  // namespace

int32_t& ImageSaveRequestFlag() {
    return Activate().saveRequest;
}

int32_t GetImageDefResolution(AcDbObjectId id, double* columnDpi, double* rowDpi, double* width,
                              double* height) {
    DefReactorsOff off;
    AcDbRasterImageDef* definition = nullptr;
    if (acdbOpenObject(definition, id, AcDb::kForWrite) != Acad::eOk) {
        acutPrintf(L" Can't open image def\n");
        return kResolutionDefNotOpen;
    }
    const int32_t units = definition->resolutionUnits();
    const AcGeVector2d pixel = definition->resolutionMMPerPixel();
    const AcGeVector2d size = definition->size();
    *columnDpi = ResolutionFromPixelSize(units, pixel.x);
    *rowDpi = ResolutionFromPixelSize(units, pixel.y);
    *width = size.x;
    *height = size.y;
    definition->close();
    return 0;
}

int32_t SetImageDefModified(AcDbObjectId id, int32_t flag) {
    AcDbRasterImageDef* definition = nullptr;
    if (acdbOpenObject(definition, id, AcDb::kForWrite) != Acad::eOk) return 0;
    definition->setImageModified(flag == 1);
    definition->close();
    return 1;
}

int32_t PictureSizeAllowed(double width, double height) {
    if (width >= kPictureSideLimit || height >= kPictureSideLimit) return 0;
    const double limit = CurrentSettings().maxImageArea;
    if (limit != 0 && width * height > limit) return 0;
    return 1;
}

namespace {

// A toolkit picture of the size within the limits (a refused size shows its warning box); a
// toolkit failure is reported.
bool CreatePicture(double width, double height, double rowDpi, double columnDpi) {
    if (!PictureSizeAllowed(width, height)) {
        ShowWarningMessage(GetPrompt(prompt::kImageTooLarge));
        return false;
    }
    reditCreate create;
    create.width = width;
    create.height = height;
    create.rowDpi = rowDpi;
    create.columnDpi = columnDpi;
    const int32_t status = RasterEdit(REDIT_CREATE, &create);
    if (status != 0) {
        ReportError(status);
        return false;
    }
    return true;
}

}  // namespace

// ---------------------------------------------------------------------------------------------
// The reset

int32_t ResetEditSession() {
    CloseAllImages();
    ClearDisplayCallbacks();
    RemoveContextReactor();
    IsmResetStateAndDictionary();
    return 1;
}

int32_t ResetRasterModule() {
    if (!Activate().moduleReset) {
        Activate().moduleReset = true;
        RememberDefaultDrawingScale();
        ResetLoadedImageList();
        LoadDialogFile();
    }
    CloseAllImages();
    ClearDisplayCallbacks();
    IsmResetAll();
    if (AttachFileViewerImages()) return 1;
    RastSettings& defaults = DefaultSettings();
    if (!defaults.attachViewerImages) return 1;
    return AttachDrawingNamedImage(defaults.imageName, defaults.defaultExtension,
                                   defaults.extensionList);
}

// ---------------------------------------------------------------------------------------------
// Making an image current

int32_t IsmSetImageEntity(AcDbObjectId entity) {
    if (entity.isNull()) return 0;
    CIsmState& state = GetIsmState();
    state.SetImageEntityId(entity);
    state.LoadImageDefId();
    state.SetDrawTargetId(entity);
    return 1;
}

int32_t IsmInitializeImageState(int32_t boxMode, double* columnDpi, double* rowDpi, double* width,
                                double* height) {
    CIsmState& state = GetIsmState();
    if (!IsmReloadImageGeometry()) {
        acutPrintf(L" ERROR InitializeImageState(): Couldn't init coordinates\n");
        IsmResetState();
        return 0;
    }
    if (state.GetImageDefId().isNull()) {
        acutPrintf(L" ERROR InitializeImageState(): Don't have valid def\n");
        IsmResetState();
        return 0;
    }
    const int32_t status =
        GetImageDefResolution(state.GetImageDefId(), columnDpi, rowDpi, width, height);
    if (status != 0) {
        IsmReportStateError(status, "IsmInitializeImageState", boxMode);
        return 0;
    }
    if (!AttachImageReactor(state.GetImageEntityId())) {
        IsmResetState();
        return 0;
    }
    if (!IsmCreatePickDef()) {
        acutPrintf(L" ERROR InitializeImageState(): Couldn't create pick def\n");
        IsmResetState();
        DeleteImageReactor();
        return 0;
    }
    SetImageDefModified(state.GetImageDefId(), 1);
    return 1;
}

int32_t IsmCreateToolkitPicture(double resolution, double width, double height, double scale,
                                const double origin[2]) {
    if (GetLoadedImageCount() == 0 || CurrentSettings().inUse) {
        if (!AddRasterImage()) return 0;
    }
    RastSettings& record = CurrentSettings();
    record.imageName = record.outputExtension;
    SetCurrentRasterLayer(GetCurrentImageIndex());
    record.resolution = WholeDpi(resolution);
    if (scale != 0) record.unitsPerInchX = scale;
    if (!CreatePicture(width, height, record.resolution, record.resolution)) return 0;
    record.inUse = 1;
    record.modified = 0;
    record.imageReady = 1;
    SetCurrentRasterLayer(GetCurrentImageIndex());
    SetLayerVisible(GetCurrentImageIndex(), 1);
    SetLayerColor(GetCurrentImageIndex(), record.imageColour, record.highlightColour);
    SyncImageScale(origin[0], origin[1]);
    return 1;
}

int32_t CreateEmptyToolkitPicture(const wchar_t* path, int32_t format, double angle,
                                  double columnDpi, double rowDpi, double width, double height) {
    if (!CreatePicture(width, height, WholeDpi(rowDpi), WholeDpi(columnDpi))) return 0;
    char narrow[kNarrowPathLimit];
    reditSave save;
    // The packet holds 255 bytes and the terminator: a longer name is refused, not cut.
    if (!WideToNarrow(path, narrow, sizeof narrow) ||
        std::char_traits<char>::length(narrow) >= sizeof save.fileName) {
        ReportLastSystemError();
        MessageLine(FormatPrompt(prompt::kPathNotConverted, path ? path : L"").c_str());
        return 0;
    }
    std::char_traits<char>::copy(save.fileName, narrow, std::char_traits<char>::length(narrow) + 1);
    save.angle = angle;
    save.format = format;
    if (const int32_t status = RasterEdit(REDIT_SAVE, &save); status != 0) {
        ReportError(status);
        return 0;
    }
    return 1;
}

void WarnClippedImage() {
    ShowTextScreen();
    acutPrintf(L"\n\n%s", GetPrompt(prompt::kClippedWarning1));
    acutPrintf(L"\n\n%s", GetPrompt(prompt::kClippedWarning2));
    acutPrintf(L"\n\n%s", GetPrompt(prompt::kClippedWarning3));
    acutPrintf(L"\n\n");
    WaitForEnter(GetPrompt(prompt::kPressEnter));
    ShowGraphicsScreen();
}

int32_t IsmSetupImage(int32_t boxMode) {
    double columnDpi = 0, rowDpi = 0, width = 0, height = 0;
    if (!IsmInitializeImageState(boxMode, &columnDpi, &rowDpi, &width, &height)) {
        IsmResetState();
        return 0;
    }
    if (columnDpi < 1 || rowDpi < 1) {
        acutPrintf(L"Invalid Image resolution. DPI less than 1.0");
        acutPrintf(L"\n");
        return 0;
    }
    if (width == 0 || height == 0) {
        MessageLine(GetPrompt(prompt::kImageHasNoSize));
        return 0;
    }
    const double origin[2] = {CurrentSettings().insertionX, CurrentSettings().insertionY};
    if (!IsmCreateToolkitPicture(columnDpi, width, height, 0, origin)) return 0;
    int32_t clipped = 0;
    if (IsmIsImageClipped(&clipped) && clipped) WarnClippedImage();
    if (!CopyFromIeImage()) {
        acutPrintf(L"\n");
        return 0;
    }
    RedrawImageLayer(0);
    if (!IsmPrepareDrawing(width, height)) return 0;
    if (!InstallContextReactor()) PrintFormatted(L"%s", GetPrompt(prompt::kPointFilterFailed));
    ImageSaveRequestFlag() = 1;
    return 1;
}

int32_t IsmActivateImage(int32_t boxMode, AcDbObjectId entity, int32_t refuseColour) {
    ResetEditSession();
    if (!IsmOfferColorReduction(boxMode, entity, refuseColour)) {
        MessageLine(GetPrompt(prompt::kNoImageChosen));
        return 0;
    }
    if (entity.isNull()) {
        MessageLine(GetPrompt(prompt::kNoImageChosen));
        return 0;
    }
    if (!IsmSetImageEntity(entity)) {
        IsmResetState();
        return 0;
    }
    return IsmSetupImage(boxMode);
}

int32_t IsmSelectImage() {
    const int32_t boxMode = DialogsEnabled();
    ResetEditSession();
    if (!IsDrawingReady()) {
        if (boxMode) {
            ShowWarningMessage(GetPrompt(prompt::kDrawingNotReady));
        } else {
            MessageLine(GetPrompt(prompt::kDrawingNotReady));
        }
        return 0;
    }
    int32_t count = 0;
    CountImageEntities(&count);
    if (count == 0) {
        PromptLine(GetPrompt(prompt::kNoImagesCreateOne));
        return CmdCreate();
    }
    AcDbObjectId entity;
    if (!SelectImageForEdit(boxMode, &entity)) return 0;
    if (entity.isNull()) {
        MessageLine(GetPrompt(prompt::kNoImageChosen));
        return 0;
    }
    AcDbObjectId definition;
    GetImageDefIdOfEntity(entity, &definition);
    int32_t embedded = 0;
    if (QueryImageDefEmbedded(definition, &embedded) && embedded) {
        int32_t answer = 0;
        if (AskYesNoCancel(GetPrompt(prompt::kEmbeddedWriteFirst), &answer) && answer == 1)
            return ReattachAtSamePosition(entity, definition);
        return 0;
    }
    if (!IsmSetImageEntity(entity)) {
        IsmResetState();
        return 0;
    }
    if (!IsmSetupImage(boxMode)) return 0;
    IsmUpdateImageEntity();
    return 1;
}

// ---------------------------------------------------------------------------------------------
// Choosing the image

int32_t IsBitonalImage(int32_t* bitonal, AcDbObjectId entityId) {
    *bitonal = 0;
    AcDbObjectId definitionId;
    {
        AcDbObjectPointer<AcDbRasterImage> entity(entityId, AcDb::kForRead);
        if (!entity) {
            PromptLine(GetPrompt(prompt::kImageDoesNotOpen));
            acutPrintf(L" Can't open image\n");
            return 0;
        }
        definitionId = entity->imageDefId();
    }
    if (definitionId.isNull()) return 0;
    AcDbObjectPointer<AcDbRasterImageDef> definition(definitionId, AcDb::kForRead);
    if (!definition) {
        PromptLine(GetPrompt(prompt::kImageDoesNotOpen));
        acutPrintf(L" Can't open image def\n");
        return 0;
    }
    if (definition->zunOrganization() == 0) *bitonal = 1;
    return 1;
}

int32_t IsmOfferColorReduction(int32_t boxMode, AcDbObjectId entity, int32_t refuseColour) {
    int32_t bitonal = 0;
    if (!IsBitonalImage(&bitonal, entity)) return 0;
    if (bitonal) return 1;
    if (refuseColour == 1) return 0;
    int32_t answer = 1;
    if (boxMode) {
        if (!AskYesNoCancel(GetPrompt(prompt::kReduceColourImage), &answer)) return 0;
    } else {
        int32_t code = 1;
        if (!GetKeyword(Keywords().YesNoKeywords.data(), GetPrompt(prompt::kYesNoKeywordList),
                        GetPrompt(prompt::kReduceColourImage), &code)) {
            if (GetInputStatus() != kInputEmpty) return 0;
            code = 1;
        }
        answer = code;
    }
    if (answer != 1) return 0;
    return CmdColorImage(entity);
}

int32_t SelectImageForEdit(int32_t boxMode, AcDbObjectId* entity) {
    *entity = AcDbObjectId();
    int32_t bitonalCount = 0, colourCount = 0;
    if (!FindOnlyImage(entity, 1, &bitonalCount, &colourCount)) {
        MessageLine(GetPrompt(prompt::kImageStateError));
        return 0;
    }
    if (bitonalCount == 1) return 1;
    if (bitonalCount > 1) {
        if (boxMode) {
            if (!RunImageListDialog(entity, kSelectBitonal, 1)) return 0;
            if (!entity->isNull()) return 1;
        }
        acutPrintf(L"\n");
        if (!PickImageOfClass(entity, GetPrompt(prompt::kPickBitonalImage), AcDbRasterImage::desc(),
                              0))
            return 0;
        int32_t bitonal = 0;
        if (IsBitonalImage(&bitonal, *entity) && bitonal) return 1;
    }
    if (!entity->isNull() || colourCount < 2) {
        if (entity->isNull()) FindOnlyImage(entity, 0, &bitonalCount, &colourCount);
        if (entity->isNull()) return 0;
        CmdColorImage(*entity);
        int32_t bitonal = 0;
        return IsBitonalImage(&bitonal, *entity) && bitonal ? 1 : 0;
    }
    MessageLine(GetPrompt(prompt::kSeveralColourImages));
    return 0;
}

int32_t ChooseImageEntity(int32_t boxMode, AcDbObjectId* entity) {
    *entity = AcDbObjectId();
    AcDbObjectId bitonal, colour;
    int32_t bitonalCount = 0, colourCount = 0;
    if (!FindFirstImage(&bitonal, &colour, &bitonalCount, &colourCount)) {
        MessageLine(GetPrompt(prompt::kNoImageInDrawing));
        return 0;
    }
    if (bitonalCount + colourCount == 1) {
        *entity = bitonalCount == 1 ? bitonal : colour;
        return 1;
    }
    if (boxMode) return RunImageListDialog(entity, kSelectAny, 1);
    acutPrintf(L"\n");
    return PickImageOfClass(entity, GetPrompt(prompt::kPickAnyImage), AcDbRasterImage::desc(), 0);
}

int32_t SelectColorImage(int32_t boxMode, AcDbObjectId* entity, int32_t* count) {
    *entity = AcDbObjectId();
    int32_t bitonalCount = 0, colourCount = 0;
    if (!FindOnlyImage(entity, 0, &bitonalCount, &colourCount) || colourCount == 0) {
        MessageLine(GetPrompt(prompt::kNoColourImage));
        return 0;
    }
    if (count) *count = colourCount;
    if (colourCount == 1) return 1;
    if (boxMode) return RunImageListDialog(entity, kSelectColour, 0);
    acutPrintf(L"\n");
    return PickImageByKind(entity, GetPrompt(prompt::kPickColourImage), 0);
}
