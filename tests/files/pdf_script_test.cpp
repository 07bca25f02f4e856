// GPDFSAVE and GPDFATTACH run as scripts through the real host and module: the pages written
// and what other programs' readers find in them, and the images of PDF files made as other
// programs make them, attached without writing over earlier files.
#include <gtest/gtest.h>

#include <fstream>
#include <tuple>

#include <qpdf/QPDF.hh>
#include <qpdf/QPDFPageDocumentHelper.hh>

#include "files_script_support.h"
#include "platform/codecs/ccitt_stream.h"
#include "platform/pdf/pdf_document_builder.h"  // tests/platform/pdf
#include "platform/pdf/pdf_writer.h"

namespace {

using filestest::Bytes;
using filestest::Example;
using filestest::Mentions;
using filestest::ReadBitonal;
using filestest::ToolInstalled;
using imagetest::WorkFolder;

uint32_t Colour(int32_t x, int32_t y) {
    return static_cast<uint32_t>(x * 2) | (static_cast<uint32_t>(y * 3) << 8) | (0x60u << 16);
}

// An RGB TIFF of width x height pixels coloured by Colour().
void WriteColourTiff(const std::filesystem::path& path, uint32_t width, uint32_t height,
                     double dpi) {
    zun::codecs::RasterInfo info;
    info.width = width;
    info.height = height;
    info.layout = zun::codecs::PixelLayout::kRgba32;
    info.resolution = {dpi, dpi};
    std::vector<uint8_t> bytes;
    std::unique_ptr<zun::codecs::RowWriter> writer;
    ASSERT_EQ(zun::codecs::OpenWriter(bytes, zun::codecs::FileFormat::kTiff, info, {}, writer),
              zun::codecs::Status::kOk);
    std::vector<uint8_t> row(4 * width);
    for (uint32_t y = 0; y < height; ++y) {
        for (uint32_t x = 0; x < width; ++x) {
            const uint32_t c = Colour(static_cast<int32_t>(x), static_cast<int32_t>(y));
            row[4 * x] = static_cast<uint8_t>(c);
            row[4 * x + 1] = static_cast<uint8_t>(c >> 8);
            row[4 * x + 2] = static_cast<uint8_t>(c >> 16);
            row[4 * x + 3] = 255;
        }
        writer->WriteRow(row.data());
    }
    writer->Finish();
    std::ofstream(path, std::ios::binary)
        .write(reinterpret_cast<const char*>(bytes.data()),
               static_cast<std::streamsize>(bytes.size()));
}

// A raster file opened for reading; its bytes are kept while its rows are read.
struct OpenedRaster {
    std::string bytes;
    std::unique_ptr<zun::codecs::RowReader> reader;
};

// False when the codecs do not know the file.
bool OpenRaster(const std::filesystem::path& path, OpenedRaster& opened) {
    opened.bytes = Bytes(path);
    const std::span<const uint8_t> bytes(reinterpret_cast<const uint8_t*>(opened.bytes.data()),
                                         opened.bytes.size());
    return zun::codecs::OpenReader(bytes, zun::codecs::FileFormat::kUnknown, opened.reader) ==
           zun::codecs::Status::kOk;
}

// Pixels of an RGB file that differ from Colour().
int64_t ColourDifferences(const std::filesystem::path& path, uint32_t width, uint32_t height) {
    OpenedRaster opened;
    if (!OpenRaster(path, opened)) return -1;
    zun::codecs::RowReader* reader = opened.reader.get();
    const zun::codecs::RasterInfo& info = reader->Info();
    if (info.width != width || info.height != height ||
        info.layout != zun::codecs::PixelLayout::kRgba32)
        return -1;
    int64_t differences = 0;
    std::vector<uint8_t> row(4 * width);
    for (uint32_t y = 0; y < height; ++y) {
        reader->ReadRow(row.data());
        for (uint32_t x = 0; x < width; ++x) {
            const uint32_t c = Colour(static_cast<int32_t>(x), static_cast<int32_t>(y));
            differences += row[4 * x] != (c & 0xff) || row[4 * x + 1] != ((c >> 8) & 0xff) ||
                           row[4 * x + 2] != (c >> 16);
        }
    }
    return differences;
}

TEST(PdfSave, EachImageIsAPageOfItsPhysicalSize) {
    WorkFolder folder("pdfsave");
    const imagetest::Page plan = imagetest::MakePage(
        600, 300, 300, [](int32_t x, int32_t y) { return (x / 9 + y / 4) % 5 == 0 || x == 2 * y; });
    imagetest::WriteTiff(plan, folder / "plan.tif");
    WriteColourTiff(folder / "photo.tif", 120, 80, 100);
    std::ofstream(folder / "zunrast.cfg") << "PDFAUTHOR = Jane Draughtsman\n";
    const std::string before = Bytes(folder / "plan.tif");
    const auto run = folder.Run({"SETVAR", "FILEDIA", "0", "GATTACH", "plan.tif", "GATTACH",
                                 "photo.tif", "GPDFSAVE", "file = out.pdf", "accept"});
    ASSERT_EQ(run.exitStatus, 0) << run.output;
    // The dialog offers the first bitonal image's name in the output folder (here none).
    EXPECT_TRUE(Mentions(run, "file = plan.pdf")) << run.output;
    EXPECT_EQ(Bytes(folder / "plan.tif"), before);

    QPDF pdf;
    pdf.processFile((folder / "out.pdf").string().c_str());
    auto pages = QPDFPageDocumentHelper(pdf).getAllPages();
    ASSERT_EQ(pages.size(), 2u);
    // 600 x 300 pixels at 300 dpi are 144 x 72 points; 120 x 80 at 100 dpi are 86.4 x 57.6.
    const auto first = pages[0].getMediaBox().getArrayAsRectangle();
    EXPECT_DOUBLE_EQ(first.urx, 144);
    EXPECT_DOUBLE_EQ(first.ury, 72);
    const auto second = pages[1].getMediaBox().getArrayAsRectangle();
    EXPECT_NEAR(second.urx, 86.4, 1e-3);
    EXPECT_NEAR(second.ury, 57.6, 1e-3);
    EXPECT_EQ(pdf.getTrailer().getKey("/Info").getKey("/Author").getUTF8Value(),
              "Jane Draughtsman");
    EXPECT_EQ(pages[0].getImages().begin()->second.getDict().getKey("/Filter").getName(),
              "/CCITTFaxDecode");

    if (ToolInstalled("qpdf")) {
        EXPECT_EQ(
            std::system(("qpdf --check " + (folder / "out.pdf").string() + " > /dev/null").c_str()),
            0);
    }
    if (ToolInstalled("pdfimages")) {
        ASSERT_EQ(std::system(("pdfimages -png " + (folder / "out.pdf").string() + " " +
                               (folder / "ref").string())
                                  .c_str()),
                  0);
        EXPECT_EQ(ReadBitonal(folder / "ref-000.png").page.CountDifferences(plan), 0);
        EXPECT_EQ(ColourDifferences(folder / "ref-001.png", 120, 80), 0);
    }
}

// The resolution a raster file states of itself, 0 when it states none.
double StatedDpi(const std::filesystem::path& path) {
    OpenedRaster opened;
    return OpenRaster(path, opened) ? opened.reader->Info().resolution.xDpi : -1;
}

// A file that states no resolution is placed at 300 dpi, and every road out of the drawing says
// the same size: GINFO, the PDF page, GSAVE's file and GEXPORT's file. The pages: a black and
// white PNG, a grey JPEG and a GIF (made by netpbm, when it is there), none with a resolution.
TEST(UnstatedResolution, GivesOneSizeInTheDrawingThePdfPageAndTheSavedFiles) {
    constexpr uint32_t kWidth = 330;
    constexpr uint32_t kHeight = 150;
    const imagetest::Page page = imagetest::MakePage(
        kWidth, kHeight, 0, [](int32_t x, int32_t y) { return (x / 7 + y / 5) % 4 == 0; });
    struct Input {
        std::string name;
        bool colour;  // made black and white by GACTIVE before GEXPORT
    };
    WorkFolder folder("unstated");
    std::vector<Input> inputs = {{"page.png", false}, {"page.jpg", true}};
    for (const auto& [name, format, layout] :
         {std::tuple{"page.png", zun::codecs::FileFormat::kPng, zun::codecs::PixelLayout::kBitonal},
          std::tuple{"page.jpg", zun::codecs::FileFormat::kJpeg,
                     zun::codecs::PixelLayout::kGrey8}}) {
        zun::codecs::RasterInfo info;
        info.width = kWidth;
        info.height = kHeight;
        info.layout = layout;
        std::vector<uint8_t> bytes;
        std::unique_ptr<zun::codecs::RowWriter> writer;
        ASSERT_EQ(zun::codecs::OpenWriter(bytes, format, info, {}, writer),
                  zun::codecs::Status::kOk);
        std::vector<uint8_t> row(zun::codecs::BytesPerRow(layout, kWidth));
        for (uint32_t y = 0; y < kHeight; ++y) {
            std::fill(row.begin(), row.end(), 0);
            for (uint32_t x = 0; x < kWidth; ++x) {
                const bool ink = page.ink[y][x];
                if (layout == zun::codecs::PixelLayout::kBitonal)
                    row[x / 8] |= ink ? static_cast<uint8_t>(0x80 >> (x % 8)) : 0;
                else
                    row[x] = ink ? 0 : 255;
            }
            writer->WriteRow(row.data());
        }
        writer->Finish();
        std::ofstream(folder / name, std::ios::binary)
            .write(reinterpret_cast<const char*>(bytes.data()),
                   static_cast<std::streamsize>(bytes.size()));
        ASSERT_EQ(StatedDpi(folder / name), 0) << name;
    }
    if (ToolInstalled("pngtopam") && ToolInstalled("pamtogif")) {
        const std::string png = (folder / "page.png").string();
        const std::string gif = (folder / "page.gif").string();
        ASSERT_EQ(
            std::system(("pngtopam " + png + " | pamtogif > " + gif + " 2> /dev/null").c_str()), 0);
        inputs.push_back({"page.gif", true});
    }
    for (const Input& input : inputs) {
        SCOPED_TRACE(input.name);
        std::vector<std::string> script = {"SETVAR",         "FILEDIA", "0",      "GATTACH",
                                           input.name,       "GINFO",   "",       "GPDFSAVE",
                                           "file = out.pdf", "accept",  "?yes",   "GSAVE",
                                           "saved.tif",      "?Yes",    "GACTIVE"};
        if (input.colour) script.insert(script.end(), {"?Yes", "?bw.tif", "?Yes"});
        script.insert(script.end(),
                      {"GEXPORT", "file = exported.tif", "type = 4", "accept", "?yes"});
        const auto run = folder.Run(script);
        ASSERT_EQ(run.exitStatus, 0) << run.output;
        EXPECT_TRUE(Mentions(run, "Resolution: 300 dpi (the file states none)")) << run.output;
        // 330 x 150 pixels at 300 dpi: 1.1 x 0.5 inches, 79.2 x 36 points.
        EXPECT_TRUE(Mentions(run, "Entity extents: 0.000000,0.000000 to 1.100000,0.500000"))
            << run.output;
        QPDF pdf;
        pdf.processFile((folder / "out.pdf").string().c_str());
        auto pages = QPDFPageDocumentHelper(pdf).getAllPages();
        ASSERT_EQ(pages.size(), 1u);
        const auto box = pages[0].getMediaBox().getArrayAsRectangle();
        EXPECT_NEAR(box.urx, 79.2, 1e-3);
        EXPECT_NEAR(box.ury, 36, 1e-3);
        EXPECT_NEAR(StatedDpi(folder / "saved.tif"), 300, 1e-3);
        EXPECT_NEAR(StatedDpi(folder / "exported.tif"), 300, 1e-3);
    }
}

// A file that states pixels per metre (5905 for 150 dpi, 149.99 dpi) is taken at the whole dpi
// nearest, not the one below.
TEST(StatedResolution, InPixelsPerMetreIsRoundedToTheNearestDpi) {
    WorkFolder folder("metres");
    const imagetest::Page page =
        imagetest::MakePage(150, 60, 0, [](int32_t x, int32_t y) { return x == 2 * y; });
    zun::codecs::RasterInfo info;
    info.width = 150;
    info.height = 60;
    info.layout = zun::codecs::PixelLayout::kBitonal;
    info.resolution = {5905 * 0.0254, 5905 * 0.0254};
    std::vector<uint8_t> bytes;
    std::unique_ptr<zun::codecs::RowWriter> writer;
    ASSERT_EQ(zun::codecs::OpenWriter(bytes, zun::codecs::FileFormat::kPng, info, {}, writer),
              zun::codecs::Status::kOk);
    for (int32_t y = 0; y < 60; ++y) {
        std::vector<uint8_t> row(zun::codecs::BytesPerRow(info.layout, info.width), 0);
        for (int32_t x = 0; x < 150; ++x)
            if (page.ink[y][x]) row[x / 8] |= static_cast<uint8_t>(0x80 >> (x % 8));
        writer->WriteRow(row.data());
    }
    writer->Finish();
    std::ofstream(folder / "page.png", std::ios::binary)
        .write(reinterpret_cast<const char*>(bytes.data()),
               static_cast<std::streamsize>(bytes.size()));
    ASSERT_LT(StatedDpi(folder / "page.png"), 150);
    const auto run =
        folder.Run({"SETVAR", "FILEDIA", "0", "GATTACH", "page.png", "GACTIVE", "GINFO", "",
                    "GEXPORT", "file = exported.tif", "type = 4", "accept"});
    ASSERT_EQ(run.exitStatus, 0) << run.output;
    EXPECT_TRUE(Mentions(run, "Resolution: 150 dpi\n")) << run.output;
    EXPECT_EQ(StatedDpi(folder / "exported.tif"), 150);
}

TEST(PdfSave, ADrawingWithoutImagesWritesNothing) {
    WorkFolder folder("pdfnone");
    const auto run = folder.Run({"GPDFSAVE"});
    EXPECT_TRUE(Mentions(run, "The drawing has no image.")) << run.output;
}

// An image that cannot become its page (here its file is gone, so its copy cannot be written)
// drops the whole document: the PDF already there stays as it was and the job fails.
TEST(PdfSave, AnImageWithoutItsPageLeavesTheOldFileAndFails) {
    WorkFolder folder("pdfmissing");
    const imagetest::Page page =
        imagetest::MakePage(200, 100, 100, [](int32_t x, int32_t y) { return (x + y) % 7 == 0; });
    imagetest::WriteTiff(page, folder / "a.tif");
    imagetest::WriteTiff(page, folder / "b.tif");
    ASSERT_EQ(folder.Run({"GATTACH", "a.tif", "GATTACH", "b.tif", "SAVEAS", "d.dxf"}).exitStatus,
              0);
    std::filesystem::remove(folder / "b.tif");
    std::ofstream(folder / "out.pdf") << "the old PDF of five pages\n";
    const auto run = folder.Run(
        {"SETVAR", "FILEDIA", "0", "OPEN", "d.dxf", "GPDFSAVE", "file = out.pdf", "accept", "yes"});
    EXPECT_EQ(run.exitStatus, 1) << run.output;
    EXPECT_EQ(Bytes(folder / "out.pdf"), "the old PDF of five pages\n");
    EXPECT_TRUE(Mentions(run, "out.pdf was not written")) << run.output;
    // The copy that failed is named, not the scan; nothing is left beside the PDF.
    EXPECT_FALSE(Mentions(run, "could not be saved to b.tif")) << run.output;
    EXPECT_TRUE(Mentions(run, ".tif. Its changes")) << run.output;
    for (const auto& entry : std::filesystem::directory_iterator(folder.Path()))
        EXPECT_NE(entry.path().filename().string().rfind(".out.pdf", 0), 0u) << entry.path();
}

constexpr int32_t kSide = 90;

bool DrawingInk(int32_t x, int32_t y) {
    return (x * 5 + y * 3) % 11 < 3 || y == kSide - 1;
}

// drawing.pdf as other programs write it: a Group 4 stencil, an RGB image and a JPEG, one a
// page, with the objects in object streams when asked.
std::vector<uint8_t> WriteOtherProgramsPdf(const std::filesystem::path& path, bool objectStreams) {
    pdftest::DocumentBuilder document;
    const imagetest::Page ink = imagetest::MakePage(kSide, kSide, 300, DrawingInk);
    std::vector<uint8_t> rows;
    for (int32_t y = 0; y < kSide; ++y) {
        std::vector<uint8_t> row((kSide + 7) / 8, 0);
        for (int32_t x = 0; x < kSide; ++x)
            if (ink.At(x, y)) row[x / 8] |= static_cast<uint8_t>(0x80 >> (x % 8));
        rows.insert(rows.end(), row.begin(), row.end());
    }
    std::vector<uint8_t> g4;
    zun::codecs::EncodeG4(rows, kSide, kSide, g4);
    std::string rgb;
    for (int32_t y = 0; y < kSide; ++y)
        for (int32_t x = 0; x < kSide; ++x) {
            const uint32_t c = Colour(x, y);
            rgb += {static_cast<char>(c), static_cast<char>(c >> 8), static_cast<char>(c >> 16)};
        }
    zun::codecs::RasterInfo info;
    info.width = info.height = kSide;
    info.layout = zun::codecs::PixelLayout::kGrey8;
    std::vector<uint8_t> jpeg;
    std::unique_ptr<zun::codecs::RowWriter> writer;
    zun::codecs::OpenWriter(jpeg, zun::codecs::FileFormat::kJpeg, info, {}, writer);
    std::vector<uint8_t> grey(kSide);
    for (int32_t y = 0; y < kSide; ++y) {
        for (int32_t x = 0; x < kSide; ++x) grey[x] = static_cast<uint8_t>(x + y);
        writer->WriteRow(grey.data());
    }
    writer->Finish();
    document.Page(
        {document.Image(kSide, kSide, "/ImageMask true", std::string(g4.begin(), g4.end()),
                        "/CCITTFaxDecode", "<< /K -1 /Columns " + std::to_string(kSide) + " >>")});
    document.Page(
        {document.Image(kSide, kSide, "/ColorSpace /DeviceRGB /BitsPerComponent 8", rgb)});
    document.Page({document.Image(kSide, kSide, "/ColorSpace /DeviceGray /BitsPerComponent 8",
                                  std::string(jpeg.begin(), jpeg.end()), "/DCTDecode")});
    document.Save(path, objectStreams);
    return jpeg;
}

TEST(PdfAttach, OtherProgramsImagesAreAttachedAndNothingIsWrittenOver) {
    for (const bool objectStreams : {false, true}) {
        SCOPED_TRACE(objectStreams);
        WorkFolder folder("pdfattach");
        const std::vector<uint8_t> jpeg =
            WriteOtherProgramsPdf(folder / "drawing.pdf", objectStreams);
        const std::string pdfBefore = Bytes(folder / "drawing.pdf");
        const auto run = folder.RunFile(Example("from-pdf.scr"), {"drawing.pdf", "plan.dxf"});
        ASSERT_EQ(run.exitStatus, 0) << run.output;
        EXPECT_EQ(ReadBitonal(folder / "drawing_1.tif")
                      .page.CountDifferences(imagetest::MakePage(kSide, kSide, 300, DrawingInk)),
                  0);
        EXPECT_EQ(ColourDifferences(folder / "drawing_2.tif", kSide, kSide), 0);
        EXPECT_EQ(Bytes(folder / "drawing_3.jpg"), std::string(jpeg.begin(), jpeg.end()));
        const std::string dxf = Bytes(folder / "plan.dxf");
        for (const char* name : {"drawing_1.tif", "drawing_2.tif", "drawing_3.jpg"})
            EXPECT_NE(dxf.find(name), std::string::npos) << name;
        EXPECT_EQ(Bytes(folder / "drawing.pdf"), pdfBefore);

        // A second import takes the same files again: a rerun adds none.
        const auto again = folder.RunFile(Example("from-pdf.scr"), {"drawing.pdf", "plan2.dxf"});
        ASSERT_EQ(again.exitStatus, 0) << again.output;
        EXPECT_NE(Bytes(folder / "plan2.dxf").find("drawing_1.tif"), std::string::npos);
        EXPECT_FALSE(std::filesystem::exists(folder / "drawing_4.tif"));

        // A number whose file holds another image is passed over, and that file is kept.
        const std::string other = "another program's file";
        std::ofstream(folder / "drawing_1.tif", std::ios::binary) << other;
        const auto third = folder.RunFile(Example("from-pdf.scr"), {"drawing.pdf", "plan3.dxf"});
        ASSERT_EQ(third.exitStatus, 0) << third.output;
        EXPECT_EQ(Bytes(folder / "drawing_1.tif"), other);
        EXPECT_EQ(ReadBitonal(folder / "drawing_4.tif")
                      .page.CountDifferences(imagetest::MakePage(kSide, kSide, 300, DrawingInk)),
                  0);
        EXPECT_EQ(Bytes(folder / "plan3.dxf").find("drawing_1.tif"), std::string::npos);
    }
}

// An import that attaches nothing is a failed command: a script stops there.
TEST(PdfAttach, TextOnlyAndDamagedFilesAttachNothing) {
    WorkFolder folder("pdfbad");
    {
        zun::pdf::Writer writer;
        ASSERT_EQ(writer.BeginDocument(folder / "text.pdf"), 0);
        writer.BeginPage(500, 800);
        writer.FitTextLine("Only words here.", 50, 50, 24);
        writer.EndPage();
        ASSERT_EQ(writer.EndDocument(), 0);
    }
    const auto text = folder.Run({"GPDFATTACH", "file = text.pdf", "accept"});
    EXPECT_EQ(text.exitStatus, 1) << text.output;
    EXPECT_TRUE(Mentions(text, "The PDF file holds no images.")) << text.output;

    WriteOtherProgramsPdf(folder / "whole.pdf", false);
    const std::string whole = Bytes(folder / "whole.pdf");
    std::ofstream(folder / "cut.pdf", std::ios::binary) << whole.substr(0, whole.size() / 2);
    const auto cut = folder.Run({"GPDFATTACH", "file = cut.pdf", "accept", "ok"});
    EXPECT_EQ(cut.exitStatus, 1) << cut.output;
    // The reason is printed once, and the reader's version on a line of its own after it; the
    // script's own report of the failed line comes at the end.
    const size_t reason = cut.output.find("PDF Open Error: ");
    const size_t version = cut.output.find(" \nPDF reader version: qpdf ");
    ASSERT_NE(reason, std::string::npos) << cut.output;
    ASSERT_NE(version, std::string::npos) << cut.output;
    EXPECT_GT(cut.output.find("PDF Open Error: ", reason + 1), version) << cut.output;
    EXPECT_FALSE(std::filesystem::exists(folder / "cut_1.tif"));

    // Braces and blanks in the file's name are only part of the names written.
    std::filesystem::copy_file(folder / "whole.pdf", folder / "odd {name} dpi={72}.pdf");
    const auto odd = folder.Run({"GPDFATTACH", "file = odd {name} dpi={72}.pdf", "accept"});
    ASSERT_EQ(odd.exitStatus, 0) << odd.output;
    EXPECT_EQ(ReadBitonal(folder / "odd {name} dpi={72}_1.tif").page.dpi, 300);
    EXPECT_TRUE(std::filesystem::exists(folder / "odd {name} dpi={72}_3.jpg"));
    EXPECT_FALSE(std::filesystem::exists(folder / "text_1.tif"));
}

// An image drawn inline in a page is attached like any other; one in a coding that is not read
// is named as such, not taken for a file without images.
TEST(PdfAttach, InlineImagesAreAttachedAndUnreadCodingsNamed) {
    WorkFolder folder("pdfinline");
    {
        pdftest::DocumentBuilder document;
        std::string hex;
        for (int32_t y = 0; y < kSide; ++y)
            for (int32_t x = 0; x < kSide; x += 8) {
                int32_t byte = 0;
                for (int32_t b = 0; b < 8; ++b)
                    if (x + b < kSide && !DrawingInk(x + b, y)) byte |= 0x80 >> b;
                static const char* const kHex = "0123456789abcdef";
                hex += {kHex[byte >> 4], kHex[byte & 15]};
            }
        document.PageOfContent("q 100 0 0 100 0 0 cm BI /W " + std::to_string(kSide) + " /H " +
                               std::to_string(kSide) + " /IM true /F /AHx ID\n" + hex +
                               ">\nEI Q\n");
        document.Save(folder / "inline.pdf");
    }
    const auto inlined = folder.Run({"GPDFATTACH", "file = inline.pdf", "accept"});
    ASSERT_EQ(inlined.exitStatus, 0) << inlined.output;
    EXPECT_EQ(ReadBitonal(folder / "inline_1.tif")
                  .page.CountDifferences(imagetest::MakePage(kSide, kSide, 300, DrawingInk)),
              0);

    for (const char* coding : {"JPXDecode", "JBIG2Decode"}) {
        SCOPED_TRACE(coding);
        pdftest::DocumentBuilder document;
        document.Page({document.Image(kSide, kSide, "/ColorSpace /DeviceGray /BitsPerComponent 8",
                                      "coded data", std::string("/") + coding)});
        document.Save(folder / "coded.pdf");
        const auto coded = folder.Run({"GPDFATTACH", "file = coded.pdf", "accept"});
        EXPECT_EQ(coded.exitStatus, 1) << coded.output;
        EXPECT_FALSE(Mentions(coded, "The PDF file holds no images.")) << coded.output;
        EXPECT_TRUE(Mentions(coded, coding)) << coded.output;
        EXPECT_TRUE(Mentions(coded, "No image of the PDF file was attached.")) << coded.output;
    }
}

// The bytes of `whole` without the object that holds its `nth` image (0 is the first).
std::string WithoutImage(const std::string& whole, int32_t nth) {
    size_t image = 0;
    for (int32_t i = 0; i <= nth; ++i) image = whole.find("/Subtype /Image", image + 1);
    const size_t start = whole.rfind(" 0 obj", image);
    const size_t begin = whole.rfind('\n', start) + 1;
    const size_t end = whole.find("endobj\n", image) + 7;
    return whole.substr(0, begin) + whole.substr(end);
}

// from-pdf.scr on damaged copies of a document of three images: a file whose cross-reference
// table is only shifted is read whole, as repaired; one that lacks a page's image or has lost its
// end saves no drawing and fails, after attaching what it could.
TEST(PdfAttach, DamagedFilesAreRepairedOrFailTheJob) {
    WorkFolder folder("pdfdamaged");
    WriteOtherProgramsPdf(folder / "whole.pdf", false);
    const std::string whole = Bytes(folder / "whole.pdf");
    const size_t header = whole.find('\n') + 1;
    struct Case {
        const char* name;
        std::string bytes;
        int32_t exitStatus;
        const char* says;
        int32_t attached;
    };
    const Case cases[] = {
        {"shifted",
         whole.substr(0, header) + "% forty-one bytes that no offset counts\n" +
             whole.substr(header),
         0, "PDF Repaired", 3},
        {"holed", WithoutImage(whole, 1), 1, "Page#: 2, message: the object of /X0 is missing", 2},
        {"cut", whole.substr(0, whole.size() * 3 / 4), 1, "PDF Open Error", 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const std::string name = c.name;
        std::ofstream(folder / (name + ".pdf"), std::ios::binary) << c.bytes;

        const auto run = folder.RunFile(Example("from-pdf.scr"), {name + ".pdf", name + ".dxf"});
        EXPECT_EQ(run.exitStatus, c.exitStatus) << run.output;
        EXPECT_TRUE(Mentions(run, c.says)) << run.output;
        EXPECT_EQ(std::filesystem::exists(folder / (name + ".dxf")), c.exitStatus == 0);
        int32_t attached = 0;
        for (const auto& entry : std::filesystem::directory_iterator(folder.Path()))
            attached += entry.path().filename().string().rfind(name + "_", 0) == 0;
        EXPECT_EQ(attached, c.attached) << run.output;
    }
    // What the repaired file gave is what the whole one gives.
    ASSERT_EQ(folder.RunFile(Example("from-pdf.scr"), {"whole.pdf", "whole.dxf"}).exitStatus, 0);
    for (const char* suffix : {"_1.tif", "_2.tif", "_3.jpg"})
        EXPECT_EQ(Bytes(folder / (std::string("shifted") + suffix)),
                  Bytes(folder / (std::string("whole") + suffix)))
            << suffix;
}

}  // namespace
