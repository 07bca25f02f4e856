// Attaching, detaching and unembedding images; see image_attach.h.
#include "image/image_attach.h"

#include "files/file_dialogs.h"
#include "files/file_viewer_registry.h"
#include "files/image_save.h"
#include "image/image_activate.h"
#include "image/image_def_lookups.h"
#include "image/image_defs.h"
#include "image/image_entities.h"
#include "image/image_selection.h"
#include "image/image_state.h"
#include "platform/cad/database_dictionary.h"
#include "platform/cad/database_resbuf.h"
#include "platform/cad/editor.h"
#include "platform/cad/editor_core.h"
#include "platform/cad/editor_output.h"
#include "platform/cad/editor_sysvars.h"
#include "platform/cad/editor_text.h"
#include "platform/imaging/image_file.h"
#include "platform/os/paths.h"
#include "platform/os/win32.h"
#include "platform/ui/message_box.h"
#include "shell/command_line_output.h"
#include "shell/database_helpers.h"
#include "shell/error_report.h"
#include "shell/host_version.h"
#include "shell/message_boxes.h"
#include "shell/path_utils.h"
#include "shell/prompt_table.h"
#include "shell/question_boxes.h"
#include "shell/settings.h"
#include "support/qova_prompts.h"

namespace {

// The status of MakeImageEntityForDef when the image entity could not be allocated (the others
// are the host's).
constexpr int32_t kStatusEntityNotAllocated = 20;

// A save that wrote nothing fails its command: the job did not do what it was asked. The failure
// carries the first reason the save printed ("this kind of image file is not supported").
void ReportImageNotSaved(const std::wstring& path) {
    zun::cad::Editor& editor = zun::cad::TheEditor();
    const std::string reason(editor.FirstLinePrinted());
    const std::wstring message = FormatPrompt(prompt::kImageNotSaved, path);
    MessageLine(message.c_str());
    const std::string said = zun::cad::Utf8FromWide(message);
    editor.CommandFailed(reason.empty() ? said : reason + ": " + said);
}

// Raster user scale of drawings in inches, in millimetres, and of unitless images.
constexpr int32_t kUserScaleInches = 5;
constexpr int32_t kUserScaleMillimetres = 1;
constexpr int32_t kUserScaleNone = 0;
// The first registry value that is not a path.
constexpr size_t kShortestViewerPath = 4;
constexpr int32_t kLastViewerImage = 99;
constexpr size_t kNameBufferLimit = 1023;

struct AttachState {
    std::wstring lastAttached;
    std::wstring lastSaved;
    int32_t newImage = 0;
};

AttachState& Attach() {
    static AttachState state;
    return state;
}

AcDbObjectId CurrentImageDictionaryId() {
    AcDbDatabase* database = GetWorkingDatabase();
    return database ? AcDbRasterImageDef::imageDictionary(database) : AcDbObjectId();
}

void ReportDrawingNotReady(int32_t boxMode) {
    if (boxMode) {
        ShowWarningMessage(GetPrompt(prompt::kDrawingNotReady));
    } else {
        MessageLine(GetPrompt(prompt::kDrawingNotReady));
    }
}

}  // namespace

const std::wstring& LastAttachedImageName() {
    return Attach().lastAttached;
}
const std::wstring& LastSavedFileName() {
    return Attach().lastSaved;
}
int32_t& NewImageFlag() {
    return Attach().newImage;
}

int32_t SetRasterUserScale(int32_t unitValue) {
    AcDbRasterVariables* variables = AcDbRasterVariables::openRasterVariables(AcDb::kForWrite);
    if (!variables) {
        acutPrintf(L"pRasterVariables is NULL\n");
        return 0;
    }
    const auto units = static_cast<AcDbRasterImageDef::Units>(unitValue);
    if (variables->userScale() != units) variables->setUserScale(units);
    variables->close();
    return 1;
}

int32_t MakeImageEntityForDef(AcDbObjectId* entityId, AcDbObjectId definition, double width,
                              double height, int32_t units, const double pixelSize[2],
                              const double point[2], const double scale[2], int32_t inches,
                              const wchar_t* layer) {
    auto* entity = new (std::nothrow) AcDbRasterImage();
    if (!entity) return kStatusEntityNotAllocated;
    Acad::ErrorStatus status = entity->setImageDefId(definition);
    if (status != Acad::eOk) {
        delete entity;
        return status;
    }
    status = AppendEntityToSpace(entity, 0, entityId);
    if (status != Acad::eOk) {
        delete entity;
        return status;
    }
    double r = ResolutionFromPixelSize(units, pixelSize[0]);
    if (units == AcDbRasterImageDef::kInch && !inches) r /= kMillimetresPerInch;
    const AcGeVector3d u(width / r * scale[0], 0, 0);
    const AcGeVector3d v(0, height / r * scale[1], 0);
    if (!entity->setOrientation(AcGePoint3d(point[0], point[1], 0), u, v)) {
        MessageLine(GetPrompt(prompt::kOrientationRefused));
    }
    entity->setDisplayOpt(AcDbRasterImage::kTransparent, true);
    entity->setShowClipped(false);
    if (layer && *layer) entity->setLayer(layer);
    entity->close();
    return 0;
}

int32_t CreateImageEntity(std::wstring& name, const wchar_t* path, const double point[2],
                          const double scale[2], int32_t inches, AcDbObjectId* entity,
                          const wchar_t* layer) {
    AcDbObjectId definition;
    double width = 0, height = 0, pixel[2] = {0, 0};
    int32_t units = 0;
    if (CreateImageDefFromFile(&definition, name, path, &width, &height, &units, pixel) != 0)
        return 0;
    SetRasterUserScale(units == AcDbRasterImageDef::kNone
                           ? kUserScaleNone
                           : (inches ? kUserScaleInches : kUserScaleMillimetres));
    if (MakeImageEntityForDef(entity, definition, width, height, units, pixel, point, scale, inches,
                              layer) != 0) {
        acutPrintf(L"Image attached but no entity created\n");
        return 0;
    }
    AcDbObjectId reactor;
    return CreateImageDefReactor(&reactor, definition, *entity) == 0 ? 1 : 0;
}

int32_t AttachImageFile(const wchar_t* path, int32_t boxMode, AcDbObjectId* entity,
                        const double point[2], const wchar_t* layer, int32_t layerColour) {
    const RastSettings& settings = CurrentSettings();
    const bool millimetres = settings.units == kUnitsMillimetres;
    const double base = settings.unitsPerInchY / (millimetres ? kMillimetresPerInch : 1.0);
    const double scale[2] = {base, base};
    CreateLayer(layer, layerColour);
    std::wstring name = L"image";
    if (CreateImageEntity(name, path, point, scale, millimetres ? 0 : 1, entity, layer)) {
        acutPrintf(L"%s", FormatPrompt(prompt::kImageAttached, std::wstring(), name).c_str());
        acutPrintf(L"\n%s\n", path);
        Attach().lastAttached = name;
        return 1;
    }
    const std::wstring notAttached = FormatPrompt(prompt::kImageNotAttached, std::wstring(path));
    acutPrintf(L"%s\n", notAttached.c_str());
    if (boxMode) ShowWarningMessage(GetPrompt(prompt::kAttachFailed));
    // The job did not get its image: it fails, with what the file's reader said of it.
    std::string why = zun::cad::Utf8FromWide(notAttached);
    Atil::FileProbe probe;
    const Atil::FileStatus read = Atil::ProbeImageFile(zun::os::NativePath(path), probe);
    if (read != Atil::FileStatus::kOk) {
        if (!why.empty() && why.back() == '.') why.pop_back();
        why += std::string(": ") + Atil::FileStatusText(read);
    }
    zun::cad::TheEditor().CommandFailed(why);
    return 0;
}

int32_t AttachImageFileDefault(const wchar_t* path, const wchar_t* layer) {
    AcDbObjectId entity;
    const double origin[2] = {0, 0};
    return AttachImageFile(path, 1, &entity, origin, layer, CurrentSettings().imageColour);
}

// The edit state is reset first: the new image becomes the only loaded image, on the layer that
// the bridge and the zoom serve, and nothing of the old picture can be painted into it.
int32_t AttachAndSelectImage(const wchar_t* path, const double point[2]) {
    const int32_t boxMode = DialogsEnabled();
    if (!IsDrawingReady()) {
        ReportDrawingNotReady(boxMode);
        return 0;
    }
    ResetEditSession();
    AcDbObjectId entity;
    if (!AttachImageFile(path, boxMode, &entity, point, CurrentSettings().imageFolder.c_str(),
                         CurrentSettings().imageColour) ||
        entity.isNull())
        return 0;
    if (!IsmSetImageEntity(entity)) {
        IsmResetState();
        return 0;
    }
    CurrentSettings().insertionX = point[0];
    CurrentSettings().insertionY = point[1];
    if (IsmSetupImage(boxMode)) return 1;
    IsmResetState();
    return 0;
}

int32_t AttachRasterFile() {
    const int32_t boxMode = DialogsEnabled();
    if (!IsDrawingReady()) {
        ReportDrawingNotReady(boxMode);
        return 0;
    }
    try {
        RastSettings& settings = CurrentSettings();
        std::wstring path = settings.outputFolder + settings.defaultExtension;
        std::wstring defaultExtension = settings.defaultExtension;
        std::wstring extension;
        if (!LocateImageFile(GetPrompt(prompt::kRasterFileTitle), path, defaultExtension,
                             settings.extensionList, extension, 0))
            return 0;
        settings.defaultExtension = defaultExtension;
        AcDbObjectId entity;
        const double origin[2] = {0, 0};
        if (!AttachImageFile(path.c_str(), boxMode, &entity, origin, settings.imageFolder.c_str(),
                             settings.imageColour))
            return 0;
        int32_t bitonal = 0;
        if (CurrentSettings().cfg63 == 0 || !IsBitonalImage(&bitonal, entity) || !bitonal) return 1;
        if (IsmActivateImage(boxMode, entity, 1)) return 1;
        MessageLine(GetPrompt(prompt::kNoImageChosen));
        return 0;
    } catch (...) {
        ReportLastSystemError();
        MessageLine(GetPrompt(prompt::kAttachException));
        return 0;
    }
}

int32_t EraseImageEntitiesOfDef(AcDbRasterImageDef* definition) {
    int32_t count = 0;
    const AcDbObjectIdArray reactors = definition->getPersistentReactors();
    for (const AcDbObjectId& reactorId : reactors) {
        AcDbObjectId owner;
        {
            AcDbObjectPointer<AcDbRasterImageDefReactor> reactor(reactorId, AcDb::kForRead);
            if (!reactor) continue;
            owner = reactor->ownerId();
        }
        AcDbObjectPointer<AcDbRasterImage> entity(owner, AcDb::kForWrite);
        if (entity && !entity->isErased() && entity->erase() == Acad::eOk) ++count;
    }
    return count;
}

int32_t DetachImageDef(AcDbObjectId definitionId) {
    AcDbDictionary* dictionary = nullptr;
    Acad::ErrorStatus status =
        acdbOpenObject(dictionary, CurrentImageDictionaryId(), AcDb::kForWrite);
    if (status != Acad::eOk) {
        PrintAcadError(status, L"DetachImageDef");
        return 0;
    }
    status = dictionary->remove(definitionId);
    dictionary->close();
    if (status != Acad::eOk) {
        PrintAcadError(status, L"DetachImageDef");
        return 0;
    }
    AcDbRasterImageDef* definition = nullptr;
    status = acdbOpenObject(definition, definitionId, AcDb::kForWrite);
    if (status != Acad::eOk) {
        PrintAcadError(status, L"DetachImageDef");
        return 0;
    }
    EraseImageEntitiesOfDef(definition);
    status = definition->erase();
    definition->close();
    if (status != Acad::eOk) {
        PrintAcadError(status, L"DetachImageDef");
        return 0;
    }
    return 1;
}

void RemoveImageFromDictionary(const wchar_t* name) {
    AcDbDictionary* dictionary = nullptr;
    Acad::ErrorStatus status =
        acdbOpenObject(dictionary, CurrentImageDictionaryId(), AcDb::kForWrite);
    if (status != Acad::eOk) {
        PrintAcadError(status, L"RemoveImageFromDictionary");
        return;
    }
    AcDbObjectId id;
    status = dictionary->getAt(name, id);
    if (status == Acad::eOk) status = dictionary->remove(name);
    dictionary->close();
    if (status != Acad::eOk) {
        PrintAcadError(status, L"RemoveImageFromDictionary");
        return;
    }
    AcDbObjectPointer<AcDbRasterImageDef> definition(id, AcDb::kForWrite);
    if (!definition) {
        PrintAcadError(definition.openStatus(), L"RemoveImageFromDictionary");
        return;
    }
    definition->erase();
}

int32_t SaveImageDefAs(const wchar_t* path, AcDbObjectId definition) {
    if (!path) return 0;
    // The dialog offers the types that fit the image it saves: the save target.
    GetIsmState().SetSaveTargetId(definition);
    RastSettings& settings = CurrentSettings();
    std::wstring chosen = path;
    std::wstring extension, typeText;
    int32_t format = 0;
    if (!SaveImageFileAs(GetPrompt(prompt::kRasterFileTitle), chosen, settings.outputFolder,
                         settings.outputExtension, settings.makeBackup, extension, 0, &typeText,
                         &format))
        return 0;
    if (SaveImageDefToFile(definition, chosen.c_str(), nullptr, format)) {
        Attach().lastSaved = chosen;
        return 1;
    }
    ReportImageNotSaved(chosen);
    return 0;
}

int32_t ReattachAtSamePosition(AcDbObjectId entity, AcDbObjectId definition) {
    const std::wstring name = GetImageFileName(definition).value_or(L"");
    GetIsmState().SetSaveTargetId(definition);
    if (!SaveImageDefAs(name.c_str(), definition)) return 0;
    if (definition == GetIsmState().GetImageDefId()) ResetEditSession();
    AcGePoint3d origin;
    GetImageOrigin(entity, &origin);
    if (!DetachImageDef(definition)) return 0;
    const double point[2] = {origin.x, origin.y};
    return AttachAndSelectImage(Attach().lastSaved.c_str(), point);
}

int32_t SaveSelectedImageAs() {
    const int32_t boxMode = DialogsEnabled();
    std::wstring initial;
    CIsmState& state = GetIsmState();
    if (Attach().newImage && !state.GetImageDefId().isNull()) {
        state.SetSaveTargetId(state.GetImageDefId());
        initial = CurrentSettings().imageName;
    } else {
        const auto name = GetSelectedImageFileName(boxMode);
        if (!name) return 0;
        initial = *name;
    }
    RastSettings& settings = CurrentSettings();
    std::wstring extension, typeText;
    int32_t format = 0;
    if (!SaveImageFileAs(GetPrompt(prompt::kRasterFileTitle), initial, settings.outputFolder,
                         settings.outputExtension, settings.makeBackup, extension, 0, &typeText,
                         &format))
        return 0;
    std::wstring formatName = typeText;
    const size_t dot = typeText.rfind(L'.');
    if (dot != std::wstring::npos) {
        const wchar_t* found = FileTypeFromExtension(typeText.substr(dot + 1).c_str());
        formatName = found ? found : typeText.substr(dot + 1);
    }
    // The save writes beside the target and replaces it only when complete: a failed save leaves
    // whatever stood at the path as it was, and nothing of its own.
    if (SaveTargetImageDef(boxMode, initial.c_str(), formatName.c_str(), format)) return 1;
    ReportImageNotSaved(initial);
    return 0;
}

int32_t DetachRasterImage() {
    const int32_t boxMode = DialogsEnabled();
    if (!IsDrawingReady()) {
        ReportDrawingNotReady(boxMode);
        return 0;
    }
    CIsmSelectObject selection;
    selection.mode = kSelectAny;
    if (!selection.Select() || selection.selected.isNull()) return 0;
    AcDbObjectId definition;
    GetImageDefIdOfEntity(selection.selected, &definition);
    int32_t modified = 0;
    IsImageDefModified(definition, &modified);
    if (modified) {
        const int32_t answer = MessageBoxW(nullptr, GetPrompt(prompt::kSaveBeforeDetach),
                                           GetPrompt(prompt::kMessageCaption),
                                           zun::ui::MB_YESNO | zun::ui::MB_ICONINFORMATION);
        if (answer == zun::ui::IDYES) {
            GetIsmState().SetSaveTargetId(definition);
            const std::wstring name = GetImageFileName(definition).value_or(L"");
            if (!SaveImageDefAs(name.c_str(), definition)) return 0;
        } else if (answer != zun::ui::IDNO) {
            return 0;
        }
    }
    if (definition == GetIsmState().GetImageDefId()) ResetEditSession();
    return DetachImageDef(definition);
}

int32_t UnembedImage() {
    const int32_t boxMode = DialogsEnabled();
    if (!IsDrawingReady()) {
        ReportDrawingNotReady(boxMode);
        return 0;
    }
    CIsmSelectObject selection;
    selection.mode = kSelectEmbedded;
    if (!selection.Select() || selection.selected.isNull()) {
        ShowWarningMessage(GetPrompt(prompt::kNoEmbeddedImage));
        return 0;
    }
    AcDbObjectId definition;
    GetImageDefIdOfEntity(selection.selected, &definition);
    return ReattachAtSamePosition(selection.selected, definition);
}

int32_t AttachFileViewerImages() {
    CZunRegistryFileViewer viewer;
    if (!viewer.Open()) return 0;
    bool first = false;
    for (int32_t n = 1; n <= kLastViewerImage; ++n) {
        std::wstring path;
        if (!viewer.GetImage(n, path)) break;
        if (n == 1) first = true;
        if (path.size() < kShortestViewerPath) break;
        AttachImageFileDefault(path.c_str(), CurrentSettings().imageFolder.c_str());
    }
    return first ? 1 : 0;
}

int32_t AttachDrawingNamedImage(std::wstring& nameBuffer, std::wstring& extensionBuffer,
                                const std::vector<std::wstring>& extensions) {
    resbuf value;
    if (acedGetVar(GetPrompt(prompt::kDrawingNameVariable), &value) != RTNORM ||
        value.restype != RTSTR || !value.resval.rstring)
        return 0;
    std::wstring drawing = value.resval.rstring;
    acutDelString(value.resval.rstring);
    std::wstring folder;
    if (acedGetVar(L"DWGPREFIX", &value) == RTNORM && value.restype == RTSTR &&
        value.resval.rstring) {
        folder = value.resval.rstring;
        acutDelString(value.resval.rstring);
    }
    if (PathPartsEqual(drawing.c_str(), GetPrompt(prompt::kUnnamedDrawing), 1, 1, 1) ||
        zun::win32::_wcsicmp(drawing.c_str(), GetPrompt(prompt::kUnnamedDrawing)) == 0)
        return 0;
    const size_t dot = drawing.rfind(L'.');
    if (dot != std::wstring::npos) drawing.resize(dot);
    if (drawing.size() > kNameBufferLimit) return 0;
    std::wstring found;
    for (const std::wstring& extension : extensions) {
        wchar_t result[1024] = {};
        const std::wstring candidate = folder + drawing + extension;
        if (acedFindFile(candidate.c_str(), result, 1024) == RTNORM) {
            found = result;
            break;
        }
    }
    if (found.empty()) return 1;
    bool attached = false;
    const AcDbObjectId dictionaryId = CurrentImageDictionaryId();
    if (!dictionaryId.isNull()) {
        AcDbObjectPointer<AcDbDictionary> dictionary(dictionaryId, AcDb::kForRead);
        if (dictionary) {
            std::unique_ptr<AcDbDictionaryIterator> it(dictionary->newIterator());
            for (; it && !it->done() && !attached; it->next()) {
                AcDbObjectPointer<AcDbRasterImageDef> definition(it->objectId(), AcDb::kForRead);
                if (definition &&
                    PathPartsEqual(definition->sourceFileName(), found.c_str(), 0, 1, 1))
                    attached = true;
            }
        }
    }
    if (attached) return 1;
    const size_t foundDot = found.rfind(L'.');
    const std::wstring extension = foundDot == std::wstring::npos ? L"" : found.substr(foundDot);
    if (found.size() > kNameBufferLimit || extension.size() > kExtensionLimit) return 1;
    extensionBuffer = extension;
    nameBuffer = found;
    AcDbObjectId entity;
    const double origin[2] = {0, 0};
    if (AttachImageFile(found.c_str(), 0, &entity, origin, CurrentSettings().imageFolder.c_str(),
                        CurrentSettings().imageColour) &&
        CurrentSettings().cfg63 == 1)
        IsmActivateImage(0, entity, 1);
    return 1;
}
