// The names the file commands make: the export dialog's initial name, the output folder's
// separator, and the page that a PDF with no image page gets.
#include <gtest/gtest.h>

#include <qpdf/Buffer.hh>
#include <qpdf/QPDF.hh>
#include <qpdf/QPDFPageDocumentHelper.hh>

#include <dlfcn.h>
#include <unistd.h>

#include <filesystem>

#include "files/image_export.h"
#include "files/pdf_export.h"
#include "files/pdf_import.h"
#include "files/pdf_library.h"
#include "platform/pdf/pdf_library.h"

namespace {

TEST(ExportName, OnlyAShortExtensionOfTheFileNameIsCut) {
    const std::pair<const wchar_t*, const wchar_t*> cases[] = {
        {L"drawing.cg4", L"drawing"},
        {L"c:/scans/plan.tif", L"c:/scans/plan"},
        {L"c:/scans.v2/plan", L"c:/scans.v2/plan"},  // the dot is in a folder name
        {L"c:\\scans.old\\plan", L"c:\\scans.old\\plan"},
        {L"plan", L"plan"},
        {L"plan.tiff5", L"plan.tiff5"},  // six characters from the dot: kept
        {L"plan.tiff", L"plan"},
    };
    for (const auto& [path, expected] : cases)
        EXPECT_EQ(ExportDialogStartName(path), expected) << path;
}

TEST(OutputFolder, GetsOneSeparatorOfItsOwnKind) {
    const std::pair<const wchar_t*, const wchar_t*> cases[] = {
        {L"", L""},
        {L"c:\\out", L"c:\\out\\"},
        {L"c:/out", L"c:/out/"},
        {L"c:\\out\\", L"c:\\out\\"},
        {L"/tmp/out/", L"/tmp/out/"},
        {L"/tmp", L"/tmp/"},
        {L"out", L"out/"},
    };
    for (const auto& [folder, expected] : cases) {
        std::wstring text = folder;
        AppendPathSeparator(text);
        EXPECT_EQ(text, expected) << folder;
    }
}

// Jobs without PDF files do not pay for loading the PDF library and the chain beneath it.
TEST(PdfLibrary, IsLoadedByTheFirstPdfJob) {
    const auto loaded = [] {
        void* library = dlopen(zun::pdf::kLibraryFile, RTLD_NOW | RTLD_NOLOAD);
        if (library) dlclose(library);
        return library != nullptr;
    };
    EXPECT_FALSE(loaded());
    std::string why;
    const auto writer = NewPdfWriter(why);
    ASSERT_NE(writer, nullptr) << why;
    EXPECT_TRUE(loaded());
    EXPECT_NE(NewPdfExtractor(why), nullptr) << why;
    EXPECT_EQ(PdfReaderVersion().rfind("qpdf ", 0), 0u) << PdfReaderVersion();
}

TEST(PdfExport, ADocumentWithoutAnImagePageSaysSo) {
    const std::filesystem::path path = std::filesystem::temp_directory_path() /
                                       ("zun-empty-" + std::to_string(::getpid()) + ".pdf");
    ASSERT_TRUE(PdfOpenDocument(path.wstring(), L""));
    // One image was written to a temporary file, but none became a page.
    EXPECT_EQ(PdfCloseDocument(1), 0);
    QPDF pdf;
    pdf.processFile(path.string().c_str());
    auto pages = QPDFPageDocumentHelper(pdf).getAllPages();
    ASSERT_EQ(pages.size(), 1u);
    const auto box = pages[0].getMediaBox().getArrayAsRectangle();
    EXPECT_DOUBLE_EQ(box.urx, 500);
    EXPECT_DOUBLE_EQ(box.ury, 800);
    const auto data = pages[0].getObjectHandle().getKey("/Contents").getStreamData();
    const std::string content(reinterpret_cast<const char*>(data->getBuffer()), data->getSize());
    EXPECT_NE(content.find("(No images were written to this file.) Tj"), std::string::npos);
    EXPECT_EQ(PdfCloseDocument(0), -1);  // the writer is gone
    std::filesystem::remove(path);
}

}  // namespace
