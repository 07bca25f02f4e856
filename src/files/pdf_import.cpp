// GPDFATTACH; see pdf_import.h.
//
// Processing every page builds the document's image list; each listed image that is a picture
// of its own (not merged into another, not small) gets the next free number, so that the files
// of an earlier import, perhaps edited since, are never written over.
//
// An import is whole or it fails: a page that cannot be read, or an image that cannot be written
// or attached, is reported and passed over, the others are attached all the same, and the
// command then fails with the first reason, so that a script never saves a drawing that lacks
// some of the document's images as if it held them all.
#include "files/pdf_import.h"

#include <array>
#include <filesystem>

#include "files/file_dialogs.h"
#include "files/pdf_library.h"
#include "image/image_attach.h"
#include "image/image_state.h"
#include "platform/cad/editor.h"
#include "platform/cad/editor_core.h"
#include "platform/os/format.h"
#include "platform/os/paths.h"
#include "platform/os/system_error.h"
#include "platform/os/text.h"
#include "platform/pdf/pdf_extractor.h"
#include "shell/command_line_output.h"
#include "shell/error_report.h"
#include "shell/host_version.h"
#include "shell/path_utils.h"
#include "shell/prompt_table.h"
#include "shell/settings.h"
#include "support/qova_prompts.h"

namespace {

constexpr double kImageDpi = 300;
constexpr int32_t kImportRan = 0;
constexpr int32_t kImportFailed = 2;

// The extensions the extractor may give a file, by its answer.
struct WrittenKind {
    int32_t answer;
    const wchar_t* extension;
};
constexpr std::array<WrittenKind, 2> kWrittenKinds = {{
    {zun::pdf::kImageFileTiff, L".tif"},
    {zun::pdf::kImageFileJpeg, L".jpg"},
}};

std::wstring Wide(const std::string& text) {
    return zun::os::Utf8ToWide(text);
}

void Report(const std::wstring& text, std::wstring& message) {
    PrintAndShowMessage(text.c_str());
    message = text;
}

bool NumberTaken(const std::wstring& stem) {
    std::error_code error;
    for (const WrittenKind& kind : kWrittenKinds)
        if (std::filesystem::exists(zun::os::NativePath(stem + kind.extension), error)) return true;
    return false;
}

// Gives the written image the stem "<base>_<n>" of the first number from `number` on whose
// files do not exist, or whose file of this kind holds the same image; empty when none can be.
std::wstring PlaceNumberedImage(const std::wstring& written, const std::wstring& base,
                                const wchar_t* extension, int32_t& number) {
    for (; number < kLastNameNumber; ++number) {
        const std::wstring stem = base + L"_" + std::to_wstring(number);
        const std::wstring path = stem + extension;
        std::error_code error;
        if (NumberTaken(stem) && !std::filesystem::exists(zun::os::NativePath(path), error))
            continue;  // another kind of image has the number
        const int32_t taken = TakeOwnFileName(written, path);
        if (taken < 0) return {};
        if (taken > 0) return stem;
    }
    return {};
}

const wchar_t* ExtensionOf(int32_t answer) {
    for (const WrittenKind& kind : kWrittenKinds)
        if (kind.answer == answer) return kind.extension;
    return nullptr;
}

// The pages and images an import passed over, and the first reason.
struct Shortfall {
    int32_t count = 0;
    std::wstring first;

    // Prints the reason on a line of its own and counts it.
    void Note(const std::wstring& why) {
        acutPrintf(L"%s\n", why.c_str());
        if (count++ == 0) first = why;
    }
};

std::wstring SystemText() {
    return zun::os::SystemErrorText(zun::os::LastSystemError());
}

void ProcessPages(zun::pdf::ExtractorInterface& extractor, Shortfall& lost) {
    const int32_t pages = extractor.PageCount();
    for (int32_t page = 1; page <= pages; ++page) {
        const bool opened = extractor.OpenPage(page) != -1;
        if (!opened || extractor.ErrorNumber() != 0) {
            const std::wstring text =
                zun::os::Format(L"PDF Page Error: %d;   Page#: %d, message: %s ",
                                extractor.ErrorNumber(), page, Wide(extractor.ErrorMessage()));
            if (opened)
                acutPrintf(L"%s\n", text.c_str());
            else
                lost.Note(text);
        }
        if (opened) extractor.ClosePage();
    }
}

int32_t AttachImages(zun::pdf::ExtractorInterface& extractor, const std::wstring& base,
                     Shortfall& lost) {
    const std::wstring& layer = CurrentSettings().imageFolder;
    int32_t number = 1;
    int32_t attached = 0;
    for (int32_t j = 0; j < extractor.ImageCount(); ++j) {
        if (extractor.MergeType(j) == zun::pdf::kMergeConsumed || extractor.IsSmall(j)) continue;
        // Written under a scratch name, the image then takes the first free number, or the number
        // of the same image written before (a rerun); jobs side by side never share a file.
        const std::wstring scratch = MakeScratchFileBeside(base);
        if (scratch.empty()) {
            lost.Note(L"Image Write Error: no scratch file can be made beside " + base + L": " +
                      SystemText());
            continue;
        }
        const int32_t answer = extractor.WriteImageFile(j, zun::os::NativePath(scratch), kImageDpi);
        RemoveFileIfExists(scratch.c_str());
        const wchar_t* extension = ExtensionOf(answer);
        if (!extension) {
            lost.Note(zun::os::Format(L"Image Write Error: %d; message: %s",
                                      extractor.ErrorNumber(), Wide(extractor.ErrorMessage())));
            continue;
        }
        const std::wstring written = scratch + extension;
        const std::wstring stem = PlaceNumberedImage(written, base, extension, number);
        RemoveFileIfExists(written.c_str());
        if (stem.empty()) {
            lost.Note(L"Image Write Error: no free name for " + base + L"_N" + extension);
            continue;
        }
        ++number;
        const std::wstring path = stem + extension;
        if (AttachImageFileDefault(path.c_str(), layer.c_str()))
            ++attached;
        else
            lost.Note(L"Image Attach Error: " + path + L" was not attached");
        acutPrintf(L"\n");
    }
    return attached;
}

// An import that found or attached no image: the prompt that says so, and as the reason the
// first thing passed over, or else the prompt.
int32_t FailWithPrompt(int32_t n, const Shortfall& lost, std::wstring& message) {
    PromptLine(GetPrompt(n));
    message = lost.count != 0 ? lost.first : GetPrompt(n);
    return kImportFailed;
}

}  // namespace

void AppendPathSeparator(std::wstring& folder) {
    if (folder.empty() || folder.back() == L'\\' || folder.back() == L'/') return;
    const size_t separator = folder.find_last_of(L"/\\");
    folder += separator != std::wstring::npos && folder[separator] == L'\\' ? L'\\' : L'/';
}

int32_t ImportPdfImages(const std::wstring& file, const std::wstring& base, std::wstring& message) {
    message.clear();
    try {
        std::string why;
        const std::unique_ptr<zun::pdf::ExtractorInterface> made = NewPdfExtractor(why);
        if (!made) {
            if (why.empty()) throw std::bad_alloc();
            Report(L"PDF Open Error: " + Wide(why), message);
            return kImportFailed;
        }
        zun::pdf::ExtractorInterface& extractor = *made;
        if (extractor.OpenDocument(zun::os::NativePath(file)) == -1) {
            Report(zun::os::Format(L"PDF Open Error: %d;  message: %s ", extractor.ErrorNumber(),
                                   Wide(extractor.ErrorMessage())),
                   message);
            PrintFormatted(L"PDF reader version: %s\n", Wide(PdfReaderVersion()));
            return kImportFailed;
        }
        if (extractor.ErrorNumber() != 0)
            PrintFormatted(
                L"PDF Repaired: %d;  message: %s; the images are taken from the "
                L"repaired file\n",
                extractor.ErrorNumber(), Wide(extractor.ErrorMessage()));
        Shortfall lost;
        ProcessPages(extractor, lost);
        if (extractor.ImageCount() == 0)
            return FailWithPrompt(prompt::kPdfHasNoImages, lost, message);
        const int32_t attached = AttachImages(extractor, base, lost);
        extractor.CloseDocument();
        if (attached == 0) return FailWithPrompt(prompt::kPdfNoImageAttached, lost, message);
        if (lost.count != 0) {
            message = zun::os::Format(
                L"%d of the PDF file's pages and images were not taken; "
                L"the first: %s",
                lost.count, lost.first);
            acutPrintf(L"%s\n", message.c_str());
            return kImportFailed;
        }
    } catch (const zun::pdf::Error& error) {
        Report(zun::os::Format(L"PDF reader exception: %d;  message: %s ", error.Number(),
                               Wide(error.what())),
               message);
        return kImportFailed;
    } catch (const std::exception& error) {
        Report(L"PDF reader: unexpected error: " + Wide(error.what()), message);
        return kImportFailed;
    }
    return kImportRan;
}

void ImportPdfDialog() {
    const DialogChoice choice = RunPdfFileDialog();
    if (choice.path.empty()) return;
    std::wstring base = CurrentSettings().outputFolder;
    AppendPathSeparator(base);
    std::wstring title = choice.title;
    const size_t dot = title.rfind(L'.');
    if (dot != std::wstring::npos && dot > 0) title.resize(dot);
    std::wstring message;
    if (ImportPdfImages(choice.path, base + title, message) != kImportRan)
        zun::cad::TheEditor().CommandFailed(zun::os::WideToUtf8(message));
}

int32_t CmdPdfAttach() {
    DialogsEnabled();
    if (!IsDrawingReady()) {
        ShowMessage(GetPrompt(prompt::kDrawingNotReady));
        return 0;
    }
    try {
        ImportPdfDialog();
    } catch (const std::exception&) {
        ReportLastSystemError();
        PromptLine(GetPrompt(prompt::kAttachException));
        return 0;
    }
    return 1;
}
