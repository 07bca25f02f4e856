// The file dialogs; see file_dialogs.h.
//
// The command-line form keeps a typed name as typed: its case and its blanks are part of the name
// on this file system. The save questions ask about the final name, after any extension has been
// added to it.
#include "files/file_dialogs.h"

#include <filesystem>
#include <string>

#include "image/image_attach.h"
#include "image/image_state.h"
#include "platform/cad/database_resbuf.h"
#include "platform/cad/editor.h"
#include "platform/cad/editor_output.h"
#include "platform/cad/editor_sysvars.h"
#include "platform/cad/input_functions.h"
#include "platform/os/file_replace.h"
#include "platform/os/paths.h"
#include "platform/os/win32.h"
#include "platform/ui/file_dialog.h"
#include "platform/ui/message_box.h"
#include "shell/command_input.h"
#include "shell/command_line_output.h"
#include "shell/keyword_tables.h"
#include "shell/path_utils.h"
#include "shell/prompt_table.h"
#include "shell/question_boxes.h"
#include "shell/settings.h"
#include "support/qova_prompts.h"
#include "support/qovadlg_prompts.h"

namespace {

constexpr const wchar_t* kRasterFilter =
    L"CALS G4 file(*.CG4;*.GP4;*.CAL;*.MIL;*.NKK)|*.CG4;*.GP4;*.CAL;*.MIL;*.NKK|Jedmics Tiled "
    L"G4(*.C4)|*.C4|CCITT G4-ZUN(*.G4)|*.G4|CCITT G3-ZUN(*.G3)|*.G3|ZUN runlgth "
    L"file(*.RNL)|*.RNL|Image Sys runlgth(*.RLC)|*.RLC|Filenet IMG(*.IMG)|*.IMG|TIFF "
    L"Formats(*.TIF)|*.TIF|Optigraphics(*.OPT)|*.OPT|Boeing Edmics(*.B4)|*.B4|Fuji/Xerox "
    L"MMR(*.MMR)|*.MMR|All types(*.*)|*.*||";
constexpr const wchar_t* kPdfFilter = L"PDF(*.PDF)|*.PDF|All types(*.*)|*.*||";
constexpr const wchar_t* kTifFilter = L"TIF(*.TIF)|*.TIF||";
constexpr const wchar_t* kColourOpenFilter =
    L"Graphics Interchange Format (*.GIF)|*.GIF|JPEG File Interchange Format (*.JPG)|*.JPG|"
    L"Portable Network Graphics(*.PNG)|*.PNG|Tagged Image File Format (*.TIF; *.TIFF)|*.TIF;*.TIFF|"
    L"Truevision Targa (*.TGA)|*.TGA|Windows Bitmap (*.BMP; *.DIB; *.RLE)|*.BMP;*.DIB;*.RLE|"
    L"ZSoft PC Paintbrush (*.PCX)|*.PCX|All types(*.*)|*.*||";
constexpr const wchar_t* kBitonalFilter =
    L"Tagged Image File Format (TIF)(*.TIF; *.TIFF)|*.TIF;*.TIFF|Uncompressed tiff (TIF)(*.TIF; "
    L"*.TIFF)|*.TIF;*.TIFF|G3 tiff (*.TIF; *.TIFF)|*.TIF;*.TIFF|CALS Type I(*.CG4)|*.CG4;||";
constexpr const wchar_t* kBitonalSaveFilter =
    L"Tagged Image File Format - Uncompressed (*.TIF; *.TIFF)|*.TIF;*.TIFF|Windows Bitmap (*.BMP; "
    L"*.DIB; *.RLE)|*.BMP;*.DIB;*.RLE||";
constexpr const wchar_t* kPaletteFilter =
    L"TIFF Uncomp.(*.TIF)|*.TIF|Bitmap Uncompressed(*.BMP)|*.BMP|Portable Network "
    L"Graphics(*.PNG)|*.PNG||";
constexpr const wchar_t* kColourFilter =
    L"TIFF Uncomp.(*.TIF)|*.TIF|Bitmap Uncompressed(*.BMP)|*.BMP|Portable Network "
    L"Graphics(*.PNG)|*.PNG|JFIF JPEG(*.JPG)|*.JPG||";

constexpr int32_t kRTNORM = 5100;
constexpr size_t kAnswerLength = 1025;
// Dialog prompts of the titles and the host variable that selects the dialog form.
constexpr int32_t kOpenTitle = 17;
constexpr int32_t kSaveTitle = 16;
constexpr int32_t kFileDialogVariable = 19;

enum class DialogKind { kOpen, kSave };

struct DialogState {
    std::wstring lastFolder;
    const FileTypeTable* table = nullptr;
};

DialogState& Dialogs() {
    static DialogState state;
    return state;
}

// Splits at the last separator and the last dot of the name; the drive stays empty.
SplitParts Split(const std::wstring& path) {
    SplitParts parts;
    const size_t slash = path.find_last_of(L"/\\");
    parts.folder = slash == std::wstring::npos ? L"" : path.substr(0, slash + 1);
    std::wstring name = slash == std::wstring::npos ? path : path.substr(slash + 1);
    const size_t dot = name.rfind(L'.');
    if (dot != std::wstring::npos) {
        parts.extension = name.substr(dot);
        name.resize(dot);
    }
    parts.name = name;
    return parts;
}

std::wstring Join(const SplitParts& parts) {
    return parts.drive + parts.folder + parts.name + parts.extension;
}

bool FileThere(const std::wstring& path) {
    std::error_code error;
    return std::filesystem::is_regular_file(zun::os::NativePath(path), error);
}

bool FolderThere(const std::wstring& folder) {
    if (folder.empty()) return true;
    std::error_code error;
    return std::filesystem::is_directory(zun::os::NativePath(folder), error);
}

bool DialogFormWanted() {
    resbuf value;
    if (acedGetVar(GetDlgPrompt(kFileDialogVariable), &value) != kRTNORM) return true;
    if (value.restype == RTSHORT) return value.resval.rint != 0;
    if (value.restype == RTLONG) return value.resval.rlong != 0;
    return true;
}

std::wstring DefaultExtensionOf(const std::wstring& given, DialogKind kind) {
    std::wstring extension = given;
    if (extension.empty()) extension = CurrentSettings().defaultExtension;
    if (kind == DialogKind::kOpen && zun::win32::_wcsicmp(extension.c_str(), L".dwg") == 0)
        extension = CurrentSettings().defaultExtension;
    return extension;
}

// The yes/no question about replacing a file at the command line; an empty answer is yes.
bool ConfirmReplaceAtCommandLine(const std::wstring& path) {
    const std::wstring question =
        FormatPrompt(prompt::kReplaceFileAsk, path) + L" " + GetPrompt(prompt::kReplaceYesNo);
    int32_t code = 1;
    if (GetKeyword(Keywords().YesNoKeywords.data(), GetPrompt(prompt::kYesNoKeywordList),
                   question.c_str(), &code))
        return code == 1;
    return GetInputStatus() == kInputEmpty;
}

int32_t CommandLineForm(const wchar_t* prompt, SplitParts& parts, DialogKind kind,
                        const std::wstring& defaultExtension) {
    for (;;) {
        const std::wstring defaultName = parts.name.empty() ? L"" : Join(parts);
        wchar_t answer[kAnswerLength] = {};
        const std::wstring text = prompt ? prompt : L"";
        const std::wstring question = text.find(L"%s") != std::wstring::npos
                                          ? zun::os::Format(text.c_str(), defaultName)
                                          : text + L" <" + defaultName + L">: ";
        acutPrintf(L"\n");
        if (acedGetString(1, question.c_str(), answer, kAnswerLength) != kRTNORM) return 0;
        std::wstring typed = answer;
        // The folder last used by a dialog is the folder of an empty answer.
        const std::wstring& folder =
            Dialogs().lastFolder.empty() ? parts.folder : Dialogs().lastFolder;
        if (typed.empty()) typed = parts.drive + folder + parts.name + defaultExtension;
        SplitParts chosen = Split(typed);
        if (chosen.extension.empty()) chosen.extension = defaultExtension;
        if (!chosen.folder.empty()) {
            Dialogs().lastFolder = chosen.folder;
        } else {
            chosen.folder = Dialogs().lastFolder;
        }
        const std::wstring path = Join(chosen);
        if (!FolderThere(chosen.folder)) {
            ShowPrompt(FormatPrompt(prompt::kFolderMissing, path).c_str());
            continue;
        }
        if (chosen.name.empty()) {
            ShowPrompt(GetPrompt(prompt::kNameMissing));
            continue;
        }
        if (kind == DialogKind::kSave && FileThere(path) && !ConfirmReplaceAtCommandLine(path))
            continue;
        parts = chosen;
        return 1;
    }
}

int32_t DialogForm(SplitParts& parts, DialogKind kind, const wchar_t* filter,
                   const FileTypeTable* table, int32_t fallbackIndex,
                   const std::wstring& defaultExtension, int32_t* chosenIndex) {
    zun::ui::FileDialogRequest request;
    request.kind =
        kind == DialogKind::kOpen ? zun::ui::FileDialogKind::kOpen : zun::ui::FileDialogKind::kSave;
    request.title = GetDlgPrompt(kind == DialogKind::kOpen ? kOpenTitle : kSaveTitle);
    request.folder = Dialogs().lastFolder;
    request.fileName = kind == DialogKind::kOpen ? L"" : parts.name + defaultExtension;
    request.filter = filter;
    const std::wstring bare = defaultExtension.empty() || defaultExtension[0] != L'.'
                                  ? defaultExtension
                                  : defaultExtension.substr(1);
    request.defaultExtension = bare;
    int32_t index = table ? FileTypeIndexOfExtension(*table, bare.c_str()) : -1;
    request.filterIndex = index > 0 ? index : fallbackIndex;
    request.fileMustExist = kind == DialogKind::kOpen;
    if (kind == DialogKind::kSave) {
        SetDialogFileTypeTable(table);
        request.onTypeChange = [](int32_t i, const std::wstring& name) {
            return name.empty() ? name : AppendTypeExtension(i, name);
        };
        request.onAccept = [](int32_t i, const std::wstring& name) {
            return name.find(L'.') == std::wstring::npos ? AppendTypeExtension(i, name) : name;
        };
    }
    const auto result = zun::ui::RunFileDialog(request);
    if (!result) return 0;
    parts = Split(result->path);
    Dialogs().lastFolder = parts.folder;
    if (chosenIndex) *chosenIndex = result->filterIndex;
    return 1;
}

// After a save choice: asks before an existing file is replaced; false shows the dialog again.
// With `writableOnly` a file that cannot be written is only reported.
bool ConfirmReplaceInBox(const std::wstring& path, bool writableOnly) {
    if (!FileThere(path)) return true;
    if (writableOnly && !IsFileWritable(path.c_str())) {
        ShowPromptMessage(nullptr, FormatPrompt(prompt::kFileNotWritable, path).c_str(),
                          zun::ui::MB_OK | zun::ui::MB_ICONWARNING);
        return false;
    }
    const int32_t button =
        ShowPromptMessage(nullptr, FormatPrompt(prompt::kReplaceFileAsk, path).c_str(),
                          zun::ui::MB_OKCANCEL | zun::ui::MB_ICONWARNING);
    return button == zun::ui::IDOK;
}

int32_t RasterDialog(const wchar_t* prompt, SplitParts& parts, DialogKind kind,
                     const wchar_t* filter, const FileTypeTable* table, int32_t fallbackIndex,
                     int32_t* chosenIndex, bool writableOnly = false) {
    const std::wstring defaultExtension = DefaultExtensionOf(parts.extension, kind);
    if (!DialogFormWanted()) return CommandLineForm(prompt, parts, kind, defaultExtension);
    // Only the dialog opens in the folder it was given; at the command line a bare name goes to
    // the folder last named there.
    if (kind == DialogKind::kSave) Dialogs().lastFolder = parts.folder;
    for (;;) {
        SplitParts chosen = parts;
        if (!DialogForm(chosen, kind, filter, table, fallbackIndex, defaultExtension, chosenIndex))
            return 0;
        if (kind == DialogKind::kSave && !ConfirmReplaceInBox(Join(chosen), writableOnly)) continue;
        parts = chosen;
        return 1;
    }
}

// A name like a.cal.cg4 keeps the CALS extension the user typed first.
void DropDoubledCalsExtension(SplitParts& parts) {
    if (zun::win32::_wcsicmp(parts.extension.c_str(), L".cg4") != 0) return;
    const size_t dot = parts.name.rfind(L'.');
    if (dot == std::wstring::npos) return;
    const std::wstring inner = parts.name.substr(dot);
    for (const wchar_t* cals : {L".cg4", L".gp4", L".cal", L".mil", L".nkk"}) {
        if (zun::win32::_wcsicmp(inner.c_str(), cals) == 0) {
            parts.extension = inner;
            parts.name.resize(dot);
            return;
        }
    }
}

int32_t SimpleSave(std::wstring& path, std::wstring* title, const wchar_t* filter,
                   const wchar_t* extension) {
    for (;;) {
        zun::ui::FileDialogRequest request;
        request.kind = zun::ui::FileDialogKind::kSave;
        request.fileName = path;
        request.filter = filter;
        const auto result = zun::ui::RunFileDialog(request);
        if (!result || result->path.empty()) return 0;
        std::wstring chosen = result->path;
        if (zun::win32::_wcsicmp(result->Extension().c_str(), extension + 1) != 0)
            chosen += extension;
        // The question is about the file that will be written, with its extension.
        if (FileThere(chosen)) {
            const int32_t button =
                ShowPromptMessage(nullptr, FormatPrompt(prompt::kReplaceFileAsk, chosen).c_str(),
                                  zun::ui::MB_YESNO | zun::ui::MB_ICONWARNING);
            if (button != zun::ui::IDYES) continue;
        }
        path = chosen;
        if (title) *title = Split(chosen).name + Split(chosen).extension;
        return 1;
    }
}

DialogChoice SimpleOpen(const std::wstring& filter) {
    zun::ui::FileDialogRequest request;
    request.kind = zun::ui::FileDialogKind::kOpen;
    request.filter = filter;
    request.fileMustExist = true;
    DialogChoice choice;
    if (const auto result = zun::ui::RunFileDialog(request)) {
        choice.path = result->path;
        choice.title = result->FileTitle();
        choice.extension = result->Extension();
    }
    return choice;
}

}  // namespace

DialogChoice RunFileDialog(const std::wstring& filter) {
    return SimpleOpen(filter);
}
DialogChoice RunRasterFileDialog() {
    return SimpleOpen(kRasterFilter);
}
DialogChoice RunPdfFileDialog() {
    return SimpleOpen(kPdfFilter);
}

int32_t RunPdfSaveDialog(std::wstring& path, std::wstring* title) {
    return SimpleSave(path, title, kPdfFilter, L".pdf");
}

int32_t RunTifSaveDialog(std::wstring& path, std::wstring* title) {
    return SimpleSave(path, title, kTifFilter, L".tif");
}

void SetDialogFileTypeTable(const FileTypeTable* table) {
    Dialogs().table = table;
}

std::wstring AppendTypeExtension(int32_t filterIndex, const std::wstring& name) {
    const FileTypeTable* table = Dialogs().table;
    const wchar_t* extension = table ? FileTypeExtensionOfIndex(*table, filterIndex) : nullptr;
    if (!extension) return name;
    std::wstring result = name.substr(0, std::min<size_t>(name.size(), 255));
    const size_t dot = result.rfind(L'.');
    const size_t slash = result.find_last_of(L"/\\");
    if (dot != std::wstring::npos && (slash == std::wstring::npos || dot > slash))
        result.resize(dot);
    return result + L"." + extension;
}

int32_t RunOpenColorImageDialog(const wchar_t* prompt, SplitParts& parts) {
    return RasterDialog(prompt, parts, DialogKind::kOpen, kColourOpenFilter,
                        &GetHostImageTypeTable(), 4, nullptr);
}

int32_t RunOpenBitonalImageDialog(const wchar_t* prompt, SplitParts& parts) {
    return RasterDialog(prompt, parts, DialogKind::kOpen, kBitonalFilter, &GetSaveFileTypeTable(),
                        1, nullptr);
}

// The output type code is left as it is: the types of this dialog are the host's writer's
// (TIFF, bitmap), which the extension of the chosen name selects.
int32_t RunSaveBitonalDialog(const wchar_t* prompt, SplitParts& parts) {
    if (!RasterDialog(prompt, parts, DialogKind::kSave, kBitonalSaveFilter,
                      &GetBitonalExportTypeTable(), 1, nullptr, true))
        return 0;
    DropDoubledCalsExtension(parts);
    return 1;
}

int32_t RunSaveImageDialog(const wchar_t* prompt, SplitParts& parts, int32_t palette) {
    return RasterDialog(prompt, parts, DialogKind::kSave, palette ? kPaletteFilter : kColourFilter,
                        palette ? &GetExportTypeTable() : &GetExportTypeTableJpeg(), 1, nullptr);
}

int32_t RunSaveCalsDialog(const wchar_t* prompt, SplitParts& parts) {
    int32_t index = 0;
    if (!RasterDialog(prompt, parts, DialogKind::kSave, kBitonalFilter, &GetSaveFileTypeTable(), 1,
                      &index))
        return 0;
    DropDoubledCalsExtension(parts);
    if (index > 0)
        CurrentSettings().outputFormat = FileTypeIdOfIndex(GetSaveFileTypeTable(), index);
    return 1;
}

int32_t LocateImageFile(const wchar_t* prompt, std::wstring& path, std::wstring& defaultExtension,
                        const std::vector<std::wstring>& extensions, std::wstring& outExtension,
                        int32_t bitonal) {
    for (;;) {
        SplitParts parts = Split(path);
        if (parts.extension.empty()) parts.extension = defaultExtension;
        const int32_t chosen = bitonal ? RunOpenBitonalImageDialog(prompt, parts)
                                       : RunOpenColorImageDialog(prompt, parts);
        if (!chosen) return 0;
        path = Join(parts);
        if (!parts.extension.empty() && FileThere(path)) {
            defaultExtension = outExtension = parts.extension;
            return 1;
        }
        if (parts.extension.empty()) {
            std::vector<std::wstring> tries{defaultExtension};
            tries.insert(tries.end(), extensions.begin(), extensions.end());
            for (const std::wstring& extension : tries) {
                wchar_t found[1024] = {};
                if (acedFindFile((path + extension).c_str(), found, 1024) == kRTNORM) {
                    path = found;
                    outExtension = Split(path).extension;
                    return 1;
                }
            }
        }
        ShowPrompt(FormatPrompt(prompt::kFileNotFound, path).c_str());
    }
}

int32_t BackupImageFile(const std::wstring& path, const std::wstring& backupExtension) {
    SplitParts parts = Split(path);
    parts.extension = backupExtension;
    const std::wstring backup = Join(parts);
    std::error_code error;
    const std::filesystem::path source = zun::os::NativePath(path);
    const std::filesystem::path target = zun::os::NativePath(backup);
    if (!std::filesystem::is_regular_file(source, error)) return 1;
    if (std::filesystem::exists(target, error) &&
        std::filesystem::equivalent(source, target, error))
        return 1;
    // The backup replaces an older one only once it is complete.
    std::string contents;
    error = zun::os::ReadFileContents(source, contents);
    if (!error) error = zun::os::ReplaceFileContents(target, contents);
    if (error) {
        acutPrintf(L"File error! Backup file not created\n");
        return 0;
    }
    return 1;
}

int32_t SaveImageFileAs(const wchar_t* prompt, std::wstring& path, const std::wstring& folder,
                        const std::wstring& defaultExtension, int32_t backup,
                        std::wstring& outExtension, int32_t mode, std::wstring* typeText,
                        int32_t* format) {
    for (;;) {
        SplitParts parts = Split(path);
        if (backup && !NewImageFlag()) BackupImageFile(path, CurrentSettings().backupExtension);
        if (parts.folder.empty()) parts.folder = CurrentSettings().outputFolder;
        int32_t chosen = 0;
        if (mode == 1) {
            chosen = RunSaveCalsDialog(prompt, parts);
        } else {
            int32_t bitonal = 0, palette = 0;
            if (!GetImageDefKind(&bitonal, &palette)) return 0;
            chosen = bitonal ? RunSaveBitonalDialog(prompt, parts)
                             : RunSaveImageDialog(prompt, parts, palette);
        }
        if (!chosen) return 0;
        if (parts.extension.empty()) parts.extension = defaultExtension;
        if (parts.drive.empty() && parts.folder.empty()) parts.folder = folder;
        path = Join(parts);
        outExtension = parts.extension;
        if (typeText) *typeText = parts.extension;
        if (format) *format = CurrentSettings().outputFormat;
        return 1;
    }
}
