// GEXPORT; see image_export.h.
//
// Four of the ten types (FileNET, the MMR and run-length files, EDMICS) have no known layout, so
// the toolkit has no writer for them: choosing one of them is refused with a message before any
// file is touched, rather than left to fail inside the save.
#include "files/image_export.h"

#include <exception>

#include "files/file_types.h"
#include "image/image_def_lookups.h"
#include "image/image_state.h"
#include "image/loaded_images.h"
#include "image/toolkit_wrappers.h"
#include "platform/cad/editor.h"
#include "platform/cad/editor_core.h"
#include "platform/os/text.h"
#include "platform/ui/file_dialog.h"
#include "shell/command_line_output.h"
#include "shell/error_report.h"
#include "shell/host_version.h"
#include "shell/prompt_table.h"
#include "shell/question_boxes.h"
#include "shell/settings.h"
#include "support/qova_prompts.h"
#include "toolkit/rio/rio.h"

namespace {

constexpr const wchar_t* kExportFilter =
    L"CALS G4 - (MIL-STD-28002A) Type I (*.CG4)|*.cg4|Tagged Image File Format - Uncompressed "
    L"(*.TIF; *.TIFF)|*.tif|TIFF Version 6 Tiled (*.TIF; *.TIFF)\t\t|*.tif|TIFF CCITT-G4-TIFF   "
    L"(*.TIF; *.TIFF)\t\t|*.tif|TIFF Stripped\t\t (*.TIF; *.TIFF)\t\t|*.tif|FileNET G4 Tiled "
    L"(*.IMG)\t\t\t\t|*.img|Fuji/Xerox       (*.MMR)\t\t\t\t|*.mmr|Image Systems Runlength "
    L"(*.RLC)\t\t\t\t|*.rlc|Navy EDMICS tiled g4 (*.C4)\t\t\t\t\t|*.c4|PC Paint format  "
    L"(*.PCX)\t\t\t\t|*.pcx||All types           (*.*)|*.*||";
constexpr const wchar_t* kExportDefaultExtension = L"cg4";
// An extension part (from the dot) at least this long is kept in the dialog's initial name.
constexpr size_t kLongestCutExtension = 6;
// The CALS format, when the dialog's type has no row.
constexpr int32_t kCalsFormat = 6;
constexpr size_t kLongestName = 255;

}  // namespace

std::wstring ExportDialogStartName(const std::wstring& path) {
    const size_t slash = path.find_last_of(L"/\\");
    const size_t nameStart = slash == std::wstring::npos ? 0 : slash + 1;
    const size_t dot = path.rfind(L'.');
    if (dot == std::wstring::npos || dot < nameStart) return path;
    if (path.size() - dot >= kLongestCutExtension) return path;
    return path.substr(0, dot);
}

bool RunExportDialog(std::wstring& path, std::wstring& extension, int32_t& filterIndex) {
    try {
        zun::ui::FileDialogRequest request;
        request.kind = zun::ui::FileDialogKind::kSave;
        request.fileName = path;
        request.filter = kExportFilter;
        request.filterIndex = 1;
        request.defaultExtension = kExportDefaultExtension;
        // As a save dialog does, a name typed without an extension takes the chosen type's, so
        // that "scan" with the G4 TIFF type writes scan.tif, not a TIFF named scan.cg4.
        request.onAccept = [](int32_t index, const std::wstring& name) {
            const size_t slash = name.find_last_of(L"/\\");
            if (name.find(L'.', slash == std::wstring::npos ? 0 : slash + 1) != std::wstring::npos)
                return name;
            const wchar_t* typeExtension =
                FileTypeExtensionOfIndex(GetRasterExportTypeTable(), index);
            return typeExtension ? name + L"." + typeExtension : name;
        };
        request.overwritePrompt = true;
        const auto result = zun::ui::RunFileDialog(request);
        if (!result) return false;
        path = result->path;
        extension = result->Extension();
        filterIndex = result->filterIndex;
        return true;
    } catch (const std::exception& error) {
        const std::wstring text = L"The export dialog failed: " + zun::os::Utf8ToWide(error.what());
        ShowWarningMessage(text.c_str());
        return false;
    }
}

bool ExportImageFile(std::wstring& path, bool verbose) {
    path = ExportDialogStartName(path);
    std::wstring extension;
    int32_t filterIndex = 1;
    for (;;) {
        if (!RunExportDialog(path, extension, filterIndex) || path.empty()) return false;
        if (!extension.empty()) break;
        ShowWarningMessage(L"File extension is blank. Please select the format.");
    }
    const FileTypeTable& table = GetRasterExportTypeTable();
    int32_t format = FileTypeIdAt(table, filterIndex - 1);
    if (format < 0) format = kCalsFormat;
    if (!zun::rio::rioCanWrite(format)) {
        std::wstring description;
        FileTypeDescriptionById(table, format, description);
        const std::wstring message = FormatPrompt(prompt::kExportTypeNotWritable, description);
        if (verbose) ShowWarningMessage(message.c_str());
        PromptLine(message.c_str());
        return false;
    }
    const std::string narrow = zun::os::WideToUtf8(path);
    if (path.size() > kLongestName || narrow.size() > kLongestName) {
        if (verbose)
            PrintFormatted(L"Filename too long (%d): %s", static_cast<int32_t>(path.size()), path);
        return false;
    }
    const int32_t status = SaveRasterImage(narrow.c_str(), format, 0.0);
    if (status == 0) return true;
    if (verbose) ShowWarningMessage(L"GEXPORT could not save the image file");
    acutPrintf(L"%s\n", FormatPrompt(prompt::kImageNotSaved, path).c_str());
    ReportError(status);
    return false;
}

int32_t CmdExport() {
    DialogsEnabled();
    if (!IsDrawingReady()) {
        ShowMessage(GetPrompt(prompt::kDrawingNotReady));
        return 0;
    }
    if (!CheckImageReady(CurrentSettings())) return 0;
    auto name = GetImageFileName(GetIsmState().GetImageDefId());
    if (!name || name->empty()) {
        PromptLine(L"Error cannot retrieve image file name from XREF:Definition");
        return 0;
    }
    std::wstring path = *name;
    try {
        if (!ExportImageFile(path, true)) return 0;
    } catch (const std::exception&) {
        ReportLastSystemError();
        PromptLine(GetPrompt(prompt::kAttachException));
        return 0;
    }
    // The prompt names the file itself, so the path goes into it.
    acutPrintf(L"%s\n", FormatPrompt(prompt::kImageSavedTo, path).c_str());
    return 1;
}
