// Raster files in the toolkit's formats; see toolkit_images.h.
//
// The host reads only common image files, so a definition whose file is in one of the toolkit's
// formats is pointed at a TIFF copy that the toolkit writes beside it: "scan.cg4" gets
// "scan.cg4.TIF". The toolkit works on its layer 0, which is the current image's layer too, so
// the edit session is reset before a file is loaded there; a definition whose image holds edits
// that are not saved is copied from memory instead, so that no edit is lost.
#include "files/toolkit_images.h"

#include <array>
#include <filesystem>

#include "files/file_dialogs.h"
#include "files/pdf_export.h"
#include "image/image_activate.h"
#include "image/image_attach.h"
#include "image/image_def_lookups.h"
#include "image/image_entities.h"
#include "image/image_selection.h"
#include "image/image_state.h"
#include "image/toolkit_wrappers.h"
#include "platform/cad/database_dictionary.h"
#include "platform/cad/database_image.h"
#include "platform/cad/database_resbuf.h"
#include "platform/cad/editor.h"
#include "platform/cad/editor_core.h"
#include "platform/os/paths.h"
#include "platform/os/system_error.h"
#include "platform/os/text.h"
#include "platform/ui/message_box.h"
#include "shell/command_line_output.h"
#include "shell/database_helpers.h"
#include "shell/error_report.h"
#include "shell/host_version.h"
#include "shell/path_utils.h"
#include "shell/prompt_table.h"
#include "shell/question_boxes.h"
#include "shell/settings.h"
#include "support/qova_prompts.h"
#include "toolkit/kestrix/edit/raster_edit.h"
#include "toolkit/rio/rio.h"

namespace {

// The extensions of the toolkit's own formats.
constexpr std::array<std::wstring_view, 16> kToolkitExtensions = {
    L"rnl", L"g3", L"g4", L"cg4", L"cal", L"mil", L"rlc", L"ps",
    L"nkk", L"c4", L"b4", L"IMG", L"OPT", L"OCE", L"CIT", L"MMR"};

// The longest file name the toolkit's packets hold, in characters and in bytes.
constexpr size_t kLongestName = 255;
constexpr int32_t kToolkitLayer = 0;
constexpr const wchar_t* kTiffCopySuffix = L".TIF";

struct ImportState {
    AcDbObjectId lastEntity;  // the drawing's last entity when the command started
};

ImportState& Import() {
    static ImportState state;
    return state;
}

void ReportTooLong(const std::wstring& name, bool verbose) {
    if (verbose)
        PrintFormatted(L"Filename too long (%d): %s", static_cast<int32_t>(name.size()), name);
}

// The name as the toolkit's packets take it, or nothing when it does not fit.
std::optional<std::string> ToolkitName(const std::wstring& name) {
    const std::string narrow = zun::os::WideToUtf8(name);
    if (name.size() > kLongestName || narrow.size() > kLongestName) return std::nullopt;
    return narrow;
}

void ReportConversionFailure(const std::wstring& name, int32_t status, bool verbose) {
    if (verbose) ShowWarningMessage(GetPrompt(prompt::kRasterFileNotConverted));
    PrintFormatted(L"%s: %s\n", std::wstring(GetPrompt(prompt::kRasterFileNotConverted)), name);
    ReportError(status);
}

bool FileIsThere(const std::wstring& name) {
    std::error_code error;
    return std::filesystem::exists(zun::os::NativePath(name), error);
}

// Asks for another name while a file stands at `name`; false when the user gives none.
bool ChooseFreeTiffName(std::wstring& name) {
    if (!FileIsThere(name)) return true;
    ShowWarningMessage(GetPrompt(prompt::kFileExistsChooseAnother));
    std::wstring chosen = name;
    if (!RunTifSaveDialog(chosen, nullptr) || chosen.empty()) return false;
    name = chosen;
    return true;
}

// Re-points an open definition at its TIFF copy and shows its entities through it.
void PointDefinitionAt(AcDbRasterImageDef* definition, const std::wstring& tiffName) {
    definition->unload(true);
    definition->setActiveFileName(tiffName.c_str());
    definition->setSourceFileName(tiffName.c_str());
    definition->load();
    EnsureImageDefUnits(definition);
    definition->setImageModified(false);
    AcDbObjectIdArray entities;
    FindUnlockedImageOfDef(definition, &entities);
    for (const AcDbObjectId& entity : entities) SetImageTransparent(entity);
    acutPrintf(L"%s", FormatPrompt(prompt::kImageAttached, std::wstring(), tiffName).c_str());
    acutPrintf(L"\n");
}

bool AskToConvert(const std::wstring& fileName) {
    const std::wstring question =
        std::wstring(GetPrompt(prompt::kConvertToTiffAsk)) + L"  :  " + fileName;
    return ShowPromptMessage(nullptr, question.c_str(),
                             zun::ui::MB_YESNO | zun::ui::MB_ICONQUESTION) == kButtonYes;
}

}  // namespace

bool IsToolkitRasterExtension(std::wstring_view extension) {
    for (const std::wstring_view known : kToolkitExtensions)
        if (zun::os::EqualIgnoringCase(extension, known)) return true;
    return false;
}

bool HasToolkitRasterExtension(std::wstring_view fileName) {
    const size_t slash = fileName.find_last_of(L"/\\");
    const std::wstring_view name =
        slash == std::wstring_view::npos ? fileName : fileName.substr(slash + 1);
    const size_t dot = name.rfind(L'.');
    if (dot == std::wstring_view::npos || dot == 0) return false;
    return IsToolkitRasterExtension(name.substr(dot + 1));
}

// The host keeps no file type text of its own for a definition, so the source name decides.
bool IsToolkitImageDef(const AcDbRasterImageDef* definition) {
    if (!definition || IsEmbeddedImageDef(definition) || !definition->isLoaded()) return false;
    return HasToolkitRasterExtension(definition->sourceFileName());
}

int32_t WalkImageDictionary(AcDbObjectIdArray* ids) {
    AcDbDatabase* database = GetWorkingDatabase();
    if (!database) return 0;
    const AcDbObjectId dictionaryId = AcDbRasterImageDef::imageDictionary(database);
    if (dictionaryId.isNull()) return 0;
    AcDbObjectIdArray entries;
    {
        AcDbObjectPointer<AcDbDictionary> dictionary(dictionaryId, AcDb::kForRead);
        if (!dictionary) return 0;
        std::unique_ptr<AcDbDictionaryIterator> it(dictionary->newIterator());
        for (; it && !it->done(); it->next()) entries.append(it->objectId());
    }
    int32_t count = 0;
    for (const AcDbObjectId& id : entries) {
        AcDbObjectPointer<AcDbRasterImageDef> definition(id, AcDb::kForRead);
        if (!definition || !IsToolkitImageDef(definition.object())) continue;
        ++count;
        if (ids) ids->append(id);
    }
    return count;
}

std::wstring TiffCopyName(const std::wstring& fileName) {
    return fileName + kTiffCopySuffix;
}

// A file that was read past damage (cut short, rows that do not decode) gave a page whose rows
// from the damage on are white. The user is told where it ends; a script stops there, for a
// page that is only partly the file must not become a copy that looks whole.
bool RefusedAsDamaged(const std::wstring& fileName) {
    const int32_t row = zun::rio::rioLastDamagedRow();
    if (row < 0) return false;
    reditStatus picture;
    RasterEdit(REDIT_STATUS, &picture);
    const int32_t height = static_cast<int32_t>(picture.height);
    PrintFormatted(
        L"\nThe file %s is damaged: it can be read to row %d of %d; the rows after are "
        L"white.\n",
        fileName, row, height);
    zun::cad::Editor& editor = zun::cad::TheEditor();
    if (editor.Interactive()) return false;
    editor.CommandFailed(zun::os::WideToUtf8(fileName) + " is damaged");
    CloseRasterImage();
    return true;
}

// The TIFF copy of a toolkit file lies in the output folder (the working folder when none is
// set), not beside the file: the scans' folder may be read-only or shared, and stays as it was.
std::wstring TiffCopyInOutputFolder(const std::wstring& fileName) {
    std::wstring folder = CurrentSettings().outputFolder;
    if (!folder.empty() && folder.back() != L'/' && folder.back() != L'\\') folder += L'/';
    const size_t slash = fileName.find_last_of(L"/\\");
    const std::wstring name = slash == std::wstring::npos ? fileName : fileName.substr(slash + 1);
    return folder + name + kTiffCopySuffix;
}

bool LoadToolkitImageFile(const std::wstring& fileName, bool verbose) {
    const auto narrow = ToolkitName(fileName);
    if (!narrow) {
        ReportTooLong(fileName, verbose);
        return false;
    }
    SetDefaultDisplayCallbacks(kToolkitLayer);
    const int32_t status = LoadRasterImage(narrow->c_str());
    if (status == 0) return !RefusedAsDamaged(fileName);
    // The toolkit's own status says what went wrong (a format it cannot read, a damaged file),
    // rather than a report of lack of memory whatever the cause.
    ReportConversionFailure(fileName, status, verbose);
    CloseRasterImage();
    return false;
}

bool SaveToolkitImageAsTiff(std::wstring& fileName, bool verbose) {
    if (!ChooseFreeTiffName(fileName)) return false;
    const auto narrow = ToolkitName(fileName);
    if (!narrow) {
        ReportTooLong(fileName, verbose);
        return false;
    }
    const int32_t status = SaveRasterImageTiff(narrow->c_str());
    if (status == 0) return true;
    ReportConversionFailure(fileName, status, verbose);
    return false;
}

// Writes the loaded picture as the TIFF copy, under the name `tiffName` or a numbered one when
// another file holds that name; a copy of the same picture made before is taken as it is.
bool SaveTiffCopy(std::wstring& tiffName) {
    const std::wstring scratch = MakeScratchFileBeside(tiffName);
    const auto narrow = ToolkitName(scratch);
    if (scratch.empty() || !narrow) {
        if (!scratch.empty()) RemoveFileIfExists(scratch.c_str());
        ReportConversionFailure(tiffName, REDIT_WRITE_FAILED, true);
        return false;
    }
    const int32_t status = SaveRasterImageTiff(narrow->c_str());
    if (status != 0) {
        RemoveFileIfExists(scratch.c_str());
        ReportConversionFailure(tiffName, status, true);
        return false;
    }
    const std::wstring placed = PlaceOwnFile(scratch, tiffName);
    if (placed.empty()) {
        ReportConversionFailure(tiffName, REDIT_WRITE_FAILED, true);
        return false;
    }
    tiffName = placed;
    return true;
}

bool ConvertToTiffFile(const std::wstring& fileName, std::wstring& tiffName) {
    bool converted = false;
    if (LoadToolkitImageFile(fileName, true)) {
        EnsureImageDpi();
        tiffName = TiffCopyInOutputFolder(fileName);
        converted = SaveTiffCopy(tiffName);
    }
    CloseRasterImage();
    return converted;
}

// The definition is opened for each step and closed after it, so that the reset of the edit
// session in between finds it closed; every way out leaves it closed.
bool ConvertImageDefToTiff(AcDbObjectId id, bool ask) {
    std::wstring fileName;
    bool modified = false;
    {
        AcDbObjectPointer<AcDbRasterImageDef> definition(id, AcDb::kForWrite);
        if (!definition) {
            acutPrintf(L" Can't open image def: %s\n",
                       std::wstring(acadErrorStatusText(definition.openStatus())).c_str());
            return false;
        }
        fileName = definition->activeFileName();
        modified = definition->imageModified();
    }
    if (ask && !AskToConvert(fileName)) return false;
    std::wstring tiffName = TiffCopyName(fileName);
    if (modified) {
        if (!ChooseFreeTiffName(tiffName)) return false;
        // The image in memory, with its edits, becomes the copy.
        if (!WriteImageDefCopy(id, tiffName)) {
            PromptLine(FormatPrompt(prompt::kImageNotSaved, tiffName).c_str());
            return false;
        }
    } else {
        // The toolkit's layer is the current image's: that image stops being current first.
        ResetEditSession();
        if (!ConvertToTiffFile(fileName, tiffName)) return false;
    }
    AcDbObjectPointer<AcDbRasterImageDef> definition(id, AcDb::kForWrite);
    if (!definition) return false;
    PointDefinitionAt(definition.object(), tiffName);
    return true;
}

void ConvertToolkitImageDefs() {
    AcDbObjectIdArray ids;
    WalkImageDictionary(&ids);
    for (const AcDbObjectId& id : ids) ConvertImageDefToTiff(id, true);
}

void RecordLastEntity() {
    ads_name last;
    if (acdbEntLast(last) != RTNORM) return;
    AcDbObjectId id;
    if (acdbGetObjectId(id, last) == Acad::eOk) Import().lastEntity = id;
}

void OpenNewToolkitImage() {
    const AcDbObjectId before = Import().lastEntity;
    RecordLastEntity();
    const AcDbObjectId entity = Import().lastEntity;
    if (entity == before || entity.isNull()) return;
    AcDbObjectId definitionId;
    {
        AcDbObjectPointer<AcDbRasterImage> image(entity, AcDb::kForRead);
        if (!image || image->isErased()) return;
        definitionId = image->imageDefId();
    }
    bool toolkitFile = false;
    {
        AcDbObjectPointer<AcDbRasterImageDef> definition(definitionId, AcDb::kForRead);
        toolkitFile = definition && IsToolkitImageDef(definition.object());
    }
    if (toolkitFile) ConvertImageDefToTiff(definitionId, true);
}

int32_t CmdReference() {
    if (!IsDrawingReady()) {
        ShowMessage(GetPrompt(prompt::kDrawingNotReady));
        return 0;
    }
    ResetEditSession();
    AcDbObjectIdArray ids;
    if (WalkImageDictionary(&ids) == 0) {
        PromptLine(GetPrompt(prompt::kNoToolkitImages));
        return 1;
    }
    for (const AcDbObjectId& id : ids) ConvertImageDefToTiff(id, true);
    return 1;
}

int32_t CmdImport() {
    const int32_t dialogs = DialogsEnabled();
    if (!IsDrawingReady()) {
        ShowMessage(GetPrompt(prompt::kDrawingNotReady));
        return 0;
    }
    try {
        ResetEditSession();
        const DialogChoice choice = RunRasterFileDialog();
        if (choice.path.empty()) return 0;
        if (!LoadToolkitImageFile(choice.path, true)) return 0;
        EnsureImageDpi();
        std::wstring tiffName = TiffCopyName(choice.path);
        const bool saved = SaveToolkitImageAsTiff(tiffName, true);
        CloseRasterImage();
        if (!saved) return 0;
        const RastSettings& settings = CurrentSettings();
        AcDbObjectId entity;
        const double origin[2] = {0, 0};
        if (!AttachImageFile(tiffName.c_str(), dialogs, &entity, origin,
                             settings.imageFolder.c_str(), settings.imageColour))
            return 0;
    } catch (const std::exception&) {
        ReportLastSystemError();
        PromptLine(GetPrompt(prompt::kAttachException));
        return 0;
    }
    ShowWarningMessage(GetPrompt(prompt::kImportDone));
    return 1;
}
