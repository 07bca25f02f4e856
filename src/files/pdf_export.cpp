// GPDFSAVE; see pdf_export.h.
//
// Each image definition's image is written, as it is in memory, to a temporary TIFF file, which
// the PDF writer then loads as one page and which is removed at once. A document that ends
// without a page gets a page that says so, so that no PDF of no pages is written. When any image
// cannot become its page (its temporary copy fails, the writer cannot load it, memory runs out)
// the document is dropped unwritten: the file chosen keeps what it held, and the command fails.
// The written file is opened in the system's viewer only when a person is at the terminal.
#include "files/pdf_export.h"

#include <filesystem>
#include <memory>
#include <new>

#include "files/file_dialogs.h"
#include "files/image_save.h"
#include "files/pdf_import.h"
#include "files/pdf_library.h"
#include "image/image_def_lookups.h"
#include "image/image_selection.h"
#include "image/image_state.h"
#include "platform/cad/database_dictionary.h"
#include "platform/cad/database_image.h"
#include "platform/cad/editor.h"
#include "platform/cad/editor_core.h"
#include "platform/imaging/image_file.h"
#include "platform/os/paths.h"
#include "platform/os/text.h"
#include "platform/pdf/pdf_writer.h"
#include "shell/command_line_output.h"
#include "shell/database_helpers.h"
#include "shell/error_report.h"
#include "shell/host_version.h"
#include "shell/path_utils.h"
#include "shell/prompt_table.h"
#include "shell/question_boxes.h"
#include "shell/settings.h"
#include "support/qova_prompts.h"

namespace {

constexpr const char* kCreator = "MorvaneCAD ZunRX raster tools";
constexpr const wchar_t* kNoNameFile = L"rasterImages.pdf";
constexpr const char* kNoImagesText = "No images were written to this file.";
constexpr double kNoImagesPageWidth = 500;
constexpr double kNoImagesPageHeight = 800;
constexpr double kNoImagesTextAt = 50;
constexpr double kNoImagesFontSize = 24;
// Answers of the page step.
constexpr int32_t kPageAdded = 0;
constexpr int32_t kPageWriterFailed = 2;
constexpr int32_t kPageImageNotLoaded = 3;
constexpr int32_t kNoWriter = -1;

struct PdfExportState {
    std::unique_ptr<zun::pdf::WriterInterface> writer;  // the document being written
    int32_t failedPages = 0;                            // images of the document that got no page
};

PdfExportState& Export() {
    static PdfExportState state;
    return state;
}

std::wstring Wide(const std::string& text) {
    return zun::os::Utf8ToWide(text);
}

void ReportWriterException(const wchar_t* what, const zun::pdf::Error& error) {
    const std::wstring text = zun::os::Format(
        L"PDF writer %s: %d;  message: %s", std::wstring(what), error.Number(), Wide(error.what()));
    PrintAndShowMessage(text.c_str());
}

std::wstring FolderWithSeparator(std::wstring folder) {
    AppendPathSeparator(folder);
    return folder;
}

AcDbObjectId ImageDictionaryId() {
    AcDbDatabase* database = GetWorkingDatabase();
    return database ? AcDbRasterImageDef::imageDictionary(database) : AcDbObjectId();
}

}  // namespace

std::wstring DefaultPdfFileName(const std::wstring& outputFolder, AcDbObjectId bitonalEntity,
                                AcDbObjectId colourEntity) {
    std::optional<std::wstring> name;
    if (!bitonalEntity.isNull()) name = GetImageEntityName(bitonalEntity);
    if ((!name || name->empty()) && !colourEntity.isNull()) name = GetImageEntityName(colourEntity);
    const std::wstring folder = FolderWithSeparator(outputFolder);
    return name && !name->empty() ? folder + *name + L".pdf" : folder + kNoNameFile;
}

bool PdfOpenDocument(const std::wstring& fileName, const std::wstring& author) {
    PdfExportState& state = Export();
    try {
        std::string why;
        state.writer = NewPdfWriter(why);
        if (!state.writer) {
            if (why.empty()) throw std::bad_alloc();
            const std::wstring text = zun::os::Format(L"PDF Open Error: %s", Wide(why));
            PrintAndShowMessage(text.c_str());
            return false;
        }
        if (state.writer->BeginDocument(zun::os::NativePath(fileName)) == -1) {
            const std::wstring text =
                zun::os::Format(L"PDF Open Error: %s", Wide(state.writer->ErrorMessage()));
            PrintAndShowMessage(text.c_str());
            state.writer.reset();
            return false;
        }
        state.writer->SetInfo("Creator", kCreator);
        if (!author.empty()) state.writer->SetInfo("Author", zun::os::WideToUtf8(author));
    } catch (const zun::pdf::Error& error) {
        ReportWriterException(L"exception", error);
        state.writer.reset();
        return false;
    } catch (const std::bad_alloc&) {
        ReportLastSystemError();
        PromptLine(GetPrompt(prompt::kAttachException));
        state.writer.reset();
        return false;
    }
    return true;
}

bool WriteImageDefCopy(AcDbObjectId id, const std::wstring& fileName) {
    AcDbObjectPointer<AcDbRasterImageDef> definition(id, AcDb::kForWrite);
    if (!definition) return false;
    Atil::FileStatus written = Atil::FileStatus::kOk;
    return WriteDefImageToFile(definition.object(), fileName, &written);
}

int32_t PdfWriteImagePage(const std::wstring& fileName) {
    zun::pdf::WriterInterface* writer = Export().writer.get();
    if (!writer) return kPageWriterFailed;
    try {
        const int32_t image = writer->LoadImage(zun::os::NativePath(fileName));
        if (image == -1) {
            PrintFormatted(L"PDF image load error occurred: %d;   message: %s\n",
                           writer->ErrorNumber(), Wide(writer->ErrorMessage()));
            return kPageImageNotLoaded;
        }
        writer->BeginPage(10, 10);
        writer->FitImage(image, 0, 0, true);
        writer->CloseImage(image);
        writer->EndPage();
    } catch (const zun::pdf::Error& error) {
        PrintFormatted(L"PDF writer exception: %d;  message: %s ", error.Number(),
                       Wide(error.what()));
        return kPageWriterFailed;
    } catch (const std::bad_alloc&) {
        PrintFormatted(L"\nOut of memory while the page of %s was made.\n", fileName);
        return kPageWriterFailed;
    }
    return kPageAdded;
}

int32_t PdfAddNoImagesPage() {
    zun::pdf::WriterInterface* writer = Export().writer.get();
    if (!writer) return kNoWriter;
    try {
        writer->BeginPage(kNoImagesPageWidth, kNoImagesPageHeight);
        writer->FitTextLine(kNoImagesText, kNoImagesTextAt, kNoImagesTextAt, kNoImagesFontSize);
        writer->EndPage();
    } catch (const zun::pdf::Error& error) {
        ReportWriterException(L"exception", error);
        return kPageWriterFailed;
    }
    return 0;
}

// The writer is released whatever the outcome, so that the next export starts afresh.
int32_t PdfCloseDocument(int32_t) {
    PdfExportState& state = Export();
    if (!state.writer) return kNoWriter;
    // The count of temporary files says nothing of the pages made from them: the pages decide.
    if (state.writer->PageCount() == 0) PdfAddNoImagesPage();
    int32_t result = 0;
    try {
        if (state.writer->EndDocument() == -1) {
            result = state.writer->ErrorNumber();
            PrintFormatted(L"PDF close error occurred: %d;  message: %s\n", result,
                           Wide(state.writer->ErrorMessage()));
        }
    } catch (const zun::pdf::Error& error) {
        result = error.Number();
        PrintFormatted(L"PDF close exception occurred: %d;  message: %s\n", result,
                       Wide(error.what()));
    }
    state.writer.reset();
    return result;
}

int32_t WriteImageTempTiff(int32_t& count) {
    count = 0;
    Export().failedPages = 0;
    const std::wstring fallback = FolderWithSeparator(CurrentSettings().outputFolder);
    const AcDbObjectId dictionaryId = ImageDictionaryId();
    if (dictionaryId.isNull()) return 0;
    AcDbObjectIdArray ids;
    {
        AcDbObjectPointer<AcDbDictionary> dictionary(dictionaryId, AcDb::kForRead);
        if (!dictionary || dictionary->numEntries() == 0) return 0;
        std::unique_ptr<AcDbDictionaryIterator> it(dictionary->newIterator());
        for (; it && !it->done(); it->next()) ids.append(it->objectId());
    }
    int32_t failures = 0;
    for (const AcDbObjectId& id : ids) {
        std::wstring file;
        {
            AcDbObjectPointer<AcDbRasterImageDef> definition(id, AcDb::kForRead);
            if (!definition) continue;
            if (!definition->isLoaded()) PromptLine(GetPrompt(prompt::kImageNotLoadedSkipped));
            file = definition->activeFileName();
            if (file.empty()) continue;
        }
        // The message names the file that could not be written: the temporary copy, never the
        // user's scan, which is not touched here.
        std::wstring temporary;
        bool copied = false;
        try {
            copied =
                MakeTempImagePath(temporary, L"tif", fallback) && WriteImageDefCopy(id, temporary);
        } catch (const std::bad_alloc&) {
            copied = false;
        }
        if (!copied) {
            PromptLine(
                FormatPrompt(prompt::kImageNotSaved, temporary.empty() ? fallback : temporary)
                    .c_str());
            ++failures;
            if (!temporary.empty()) RemoveFileIfExists(temporary.c_str());
            break;
        }
        ++count;
        const bool paged = PdfWriteImagePage(temporary) == kPageAdded;
        RemoveFileIfExists(temporary.c_str());
        if (!paged) {
            ++failures;
            break;
        }
    }
    Export().failedPages = failures;
    if (failures > 0) PromptLine(FormatPrompt(prompt::kPdfImagesNotWritten, failures).c_str());
    return 1;
}

int32_t CmdPdfSave() {
    DialogsEnabled();
    if (!IsDrawingReady()) {
        ShowMessage(GetPrompt(prompt::kDrawingNotReady));
        return 0;
    }
    AcDbObjectId bitonal, colour;
    int32_t bitonalCount = 0, colourCount = 0;
    if (!FindFirstImage(&bitonal, &colour, &bitonalCount, &colourCount) ||
        bitonalCount + colourCount == 0) {
        PromptLine(GetPrompt(prompt::kNoImageInDrawing));
        return 0;
    }
    RunSaveModifiedImages();
    const RastSettings& settings = CurrentSettings();
    std::wstring file = DefaultPdfFileName(settings.outputFolder, bitonal, colour);
    if (!RunPdfSaveDialog(file, nullptr) || file.empty()) return 0;
    if (PdfOpenDocument(file, settings.pdfAuthor)) {
        int32_t count = 0;
        WriteImageTempTiff(count);
        if (Export().failedPages > 0) {
            // A PDF that lacks pages is no export: nothing is written, the old file stays.
            Export().writer.reset();
            PromptLine(GetPrompt(prompt::kPdfNotCompleted));
            zun::cad::TheEditor().CommandFailed(zun::os::WideToUtf8(file) +
                                                " was not written: an image got no page");
            return 1;
        }
        if (PdfCloseDocument(count) != 0) PromptLine(GetPrompt(prompt::kPdfNotCompleted));
        if (zun::cad::TheEditor().Interactive()) OpenWithShell(file.c_str());
    }
    return 1;
}
