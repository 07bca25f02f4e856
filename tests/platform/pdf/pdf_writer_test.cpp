// The PDF writer: pages of the images' physical size in the order they were added, bitonal
// images as Group 4, every pixel kept (read back by our extractor and, where installed, by
// poppler's pdfimages), document information, and failures reported without a file.
#include <qpdf/Buffer.hh>
#include <qpdf/QPDF.hh>
#include <qpdf/QPDFPageDocumentHelper.hh>

#include "pdf_test_support.h"
#include "platform/codecs/ccitt_stream.h"
#include "platform/pdf/pdf_extractor.h"
#include "platform/pdf/pdf_writer.h"

namespace {

using pdftest::CountDifferences;
using pdftest::MakeRaster;
using pdftest::PixelLayout;
using pdftest::Raster;
using pdftest::ReadRaster;
using pdftest::ScratchFolder;

Raster Drawing() {
    return MakeRaster(PixelLayout::kBitonal, 600, 300, 300,
                      [](int x, int y) { return (x / 7 + y / 5) % 3 == 0 || x == y; });
}

Raster Photo() {
    return MakeRaster(PixelLayout::kRgba32, 150, 50, 150, [](int x, int y) {
        return static_cast<std::uint32_t>(x * 1.7) | (static_cast<std::uint32_t>(y * 5) << 8) |
               (static_cast<std::uint32_t>((x + y) % 256) << 16);
    });
}

void WriteFile(const Raster& raster, const std::filesystem::path& path) {
    pdftest::WriteBytes(path, [&] {
        const auto bytes = pdftest::Encode(raster, zun::codecs::FileFormat::kTiff);
        return std::string(bytes.begin(), bytes.end());
    }());
}

// Writes a document of one page per file, as the export does.
void WriteDocument(const std::filesystem::path& pdf,
                   const std::vector<std::filesystem::path>& files) {
    zun::pdf::Writer writer;
    ASSERT_EQ(writer.BeginDocument(pdf), 0) << writer.ErrorMessage();
    writer.SetInfo("Creator", "tests");
    writer.SetInfo("Author", "Jane Draughtsman");
    for (const auto& file : files) {
        const int32_t image = writer.LoadImage(file);
        ASSERT_NE(image, -1) << writer.ErrorMessage();
        writer.BeginPage(10, 10);
        writer.FitImage(image, 0, 0, true);
        writer.CloseImage(image);
        writer.EndPage();
    }
    ASSERT_EQ(writer.EndDocument(), 0) << writer.ErrorMessage();
}

TEST(PdfWriter, PagesHoldEachImageAtItsPhysicalSize) {
    ScratchFolder folder("writer");
    WriteFile(Drawing(), folder / "drawing.tif");
    WriteFile(Photo(), folder / "photo.tif");
    WriteDocument(folder / "out.pdf", {folder / "drawing.tif", folder / "photo.tif"});

    QPDF pdf;
    pdf.processFile((folder / "out.pdf").string().c_str());
    auto pages = QPDFPageDocumentHelper(pdf).getAllPages();
    ASSERT_EQ(pages.size(), 2u);
    // 600 x 300 pixels at 300 dpi are 2 x 1 inches; 150 x 50 at 150 dpi are 1 x 1/3.
    const QPDFObjectHandle::Rectangle first = pages[0].getMediaBox().getArrayAsRectangle();
    EXPECT_DOUBLE_EQ(first.urx, 144);
    EXPECT_DOUBLE_EQ(first.ury, 72);
    const QPDFObjectHandle::Rectangle second = pages[1].getMediaBox().getArrayAsRectangle();
    EXPECT_DOUBLE_EQ(second.urx, 72);
    EXPECT_DOUBLE_EQ(second.ury, 24);
    QPDFObjectHandle drawing = pages[0].getImages().begin()->second;
    EXPECT_EQ(drawing.getDict().getKey("/Filter").getName(), "/CCITTFaxDecode");
    QPDFObjectHandle info = pdf.getTrailer().getKey("/Info");
    EXPECT_EQ(info.getKey("/Author").getUTF8Value(), "Jane Draughtsman");

    zun::pdf::Extractor extractor;
    ASSERT_EQ(extractor.OpenDocument(folder / "out.pdf"), 0);
    for (int32_t page = 1; page <= extractor.PageCount(); ++page) extractor.OpenPage(page);
    ASSERT_EQ(extractor.ImageCount(), 2);
    ASSERT_EQ(extractor.WriteImageFile(0, folder / "back_1", 300), zun::pdf::kImageFileTiff);
    ASSERT_EQ(extractor.WriteImageFile(1, folder / "back_2", 300), zun::pdf::kImageFileTiff);
    EXPECT_EQ(CountDifferences(ReadRaster(folder / "back_1.tif"), Drawing()), 0);
    EXPECT_EQ(ReadRaster(folder / "back_1.tif").info.layout, PixelLayout::kBitonal);
    EXPECT_EQ(CountDifferences(ReadRaster(folder / "back_2.tif"), Photo()), 0);

    if (pdftest::ToolInstalled("qpdf")) {
        EXPECT_EQ(
            std::system(("qpdf --check " + (folder / "out.pdf").string() + " > /dev/null").c_str()),
            0);
    }
    if (pdftest::ToolInstalled("pdfimages")) {
        const std::string command =
            "pdfimages -png " + (folder / "out.pdf").string() + " " + (folder / "ref").string();
        ASSERT_EQ(std::system(command.c_str()), 0);
        EXPECT_EQ(CountDifferences(ReadRaster(folder / "ref-000.png"), Drawing()), 0);
        EXPECT_EQ(CountDifferences(ReadRaster(folder / "ref-001.png"), Photo()), 0);
    }
}

TEST(PdfWriter, GreyAndPaletteImagesKeepTheirPixels) {
    ScratchFolder folder("layouts");
    Raster grey =
        MakeRaster(PixelLayout::kGrey8, 33, 17, 72, [](int x, int y) { return x * 7 + y; });
    Raster palette =
        MakeRaster(PixelLayout::kPalette8, 31, 9, 72, [](int x, int y) { return (x + y) % 3; });
    palette.info.palette = {0xff0000ff, 0xff00ff00, 0xffff0000};
    for (const Raster* raster : {&grey, &palette}) {
        WriteFile(*raster, folder / "in.tif");
        WriteDocument(folder / "out.pdf", {folder / "in.tif"});
        zun::pdf::Extractor extractor;
        ASSERT_EQ(extractor.OpenDocument(folder / "out.pdf"), 0);
        extractor.OpenPage(1);
        ASSERT_EQ(extractor.WriteImageFile(0, folder / "back", 72), zun::pdf::kImageFileTiff);
        EXPECT_EQ(CountDifferences(ReadRaster(folder / "back.tif"), *raster), 0);
    }
}

// The data of the document's one image stream.
std::string ImageStreamData(const std::filesystem::path& pdf) {
    QPDF document;
    document.processFile(pdf.string().c_str());
    QPDFObjectHandle image =
        QPDFPageDocumentHelper(document).getAllPages().at(0).getImages().begin()->second;
    const std::shared_ptr<Buffer> data = image.getRawStreamData();
    return std::string(reinterpret_cast<const char*>(data->getBuffer()), data->getSize());
}

TEST(PdfWriter, GroupFourDataOfOneStripAreCarriedAsTheyStand) {
    ScratchFolder folder("strips");
    const Raster drawing = Drawing();
    std::vector<std::uint8_t> rows;
    for (const auto& row : drawing.rows) rows.insert(rows.end(), row.begin(), row.end());
    std::vector<std::uint8_t> coded;
    ASSERT_EQ(zun::codecs::EncodeG4(rows, drawing.info.width, drawing.info.height, coded),
              zun::codecs::Status::kOk);
    const std::string expected(coded.begin(), coded.end());

    // One strip is carried, strips of 7 rows are decoded and coded again: the same data.
    const std::vector<std::uint8_t> whole =
        pdftest::Encode(drawing, zun::codecs::FileFormat::kTiff);
    zun::codecs::WriteOptions striped;
    striped.rowsPerStrip = 7;
    for (const auto& file :
         {whole, pdftest::Encode(drawing, zun::codecs::FileFormat::kTiff, striped)}) {
        pdftest::WriteBytes(folder / "in.tif", std::string(file.begin(), file.end()));
        WriteDocument(folder / "out.pdf", {folder / "in.tif"});
        EXPECT_EQ(ImageStreamData(folder / "out.pdf"), expected);
    }

    // A strip whose rows do not all decode is not carried: the page is read as it was before.
    std::string damaged(whole.begin(), whole.end());
    const std::size_t strip = damaged.find(expected);
    ASSERT_NE(strip, std::string::npos);
    std::fill_n(damaged.begin() + strip + expected.size() / 2, 16, '\0');
    pdftest::WriteBytes(folder / "damaged.tif", damaged);
    zun::pdf::Writer writer;
    ASSERT_EQ(writer.BeginDocument(folder / "damaged.pdf"), 0);
    EXPECT_EQ(writer.LoadImage(folder / "damaged.tif"), -1);
    EXPECT_EQ(writer.ErrorNumber(), zun::pdf::kErrorImageFile);
}

TEST(PdfWriter, FailuresAreReportedAndWriteNoFile) {
    ScratchFolder folder("failures");
    zun::pdf::Writer writer;
    EXPECT_EQ(writer.BeginDocument(folder / "missing" / "out.pdf"), -1);
    EXPECT_EQ(writer.ErrorNumber(), zun::pdf::kErrorCannotCreate);

    ASSERT_EQ(writer.BeginDocument(folder / "out.pdf"), 0);
    pdftest::WriteBytes(folder / "junk.tif", "not an image");
    EXPECT_EQ(writer.LoadImage(folder / "junk.tif"), -1);
    EXPECT_EQ(writer.ErrorNumber(), zun::pdf::kErrorImageFile);
    EXPECT_THROW(writer.EndPage(), zun::pdf::Error);
    // A page of text only: the document holds no image.
    writer.BeginPage(500, 800);
    writer.FitTextLine("No images (here).", 50, 50, 24);
    writer.EndPage();
    EXPECT_FALSE(std::filesystem::exists(folder / "out.pdf"));
    ASSERT_EQ(writer.EndDocument(), 0);
    zun::pdf::Extractor extractor;
    ASSERT_EQ(extractor.OpenDocument(folder / "out.pdf"), 0);
    EXPECT_EQ(extractor.OpenPage(1), 0);
    EXPECT_EQ(extractor.ImageCount(), 0);
}

}  // namespace
