// The image extractor on documents made as other programs make them: each case stores a known
// picture in one of the ways PDF allows (filters, colour spaces, masks, forms, object streams),
// and the file written must hold the same pixels.
#include <qpdf/Buffer.hh>
#include <qpdf/Pl_Buffer.hh>
#include <qpdf/Pl_Flate.hh>
#include <qpdf/QPDF.hh>
#include <qpdf/QPDFPageDocumentHelper.hh>
#include <qpdf/QPDFWriter.hh>

#include <tiffio.h>

#include "pdf_document_builder.h"
#include "pdf_test_support.h"
#include "platform/codecs/ccitt_stream.h"
#include "platform/pdf/pdf_extractor.h"

namespace {

using pdftest::CountDifferences;
using Document = pdftest::DocumentBuilder;
using pdftest::MakeRaster;
using pdftest::PixelLayout;
using pdftest::Raster;
using pdftest::ReadRaster;
using pdftest::ScratchFolder;

constexpr int kWidth = 61;
constexpr int kHeight = 23;

bool Ink(int x, int y) {
    return (x * 3 + y * 5) % 7 < 3 || y == 0;
}

std::string Bytes(const std::vector<std::uint8_t>& bytes) {
    return std::string(bytes.begin(), bytes.end());
}

std::string PackedBits(const std::function<bool(int, int)>& bit) {
    std::string data;
    for (int y = 0; y < kHeight; ++y) {
        std::string row((kWidth + 7) / 8, '\0');
        for (int x = 0; x < kWidth; ++x)
            if (bit(x, y)) row[x / 8] = static_cast<char>(row[x / 8] | (0x80 >> (x % 8)));
        data += row;
    }
    return data;
}

std::string G4Of(const std::function<bool(int, int)>& black) {
    const Raster rows = MakeRaster(PixelLayout::kBitonal, kWidth, kHeight, 72,
                                   [&](int x, int y) { return black(x, y) ? 1u : 0u; });
    std::vector<std::uint8_t> flat;
    for (const auto& row : rows.rows) flat.insert(flat.end(), row.begin(), row.end());
    std::vector<std::uint8_t> coded;
    EXPECT_EQ(zun::codecs::EncodeG4(flat, kWidth, kHeight, coded), zun::codecs::Status::kOk);
    return Bytes(coded);
}

// Group 3 data as a TIFF writer codes it (rows led by end-of-line codes), and the PDF filter
// parameters that describe it.
struct Group3 {
    std::string data;
    std::string parameters;
};

Group3 Group3Of(const std::function<bool(int, int)>& black) {
    const Raster rows = MakeRaster(PixelLayout::kBitonal, kWidth, kHeight, 72,
                                   [&](int x, int y) { return black(x, y) ? 1u : 0u; });
    zun::codecs::WriteOptions options;
    options.compression = zun::codecs::TiffCompression::kG3;
    const std::vector<std::uint8_t> tiff =
        pdftest::Encode(rows, zun::codecs::FileFormat::kTiff, options);
    // The one strip of the little-endian file, and its T4 options.
    auto u16 = [&](size_t at) {
        return static_cast<std::uint32_t>(tiff[at] | (tiff[at + 1] << 8));
    };
    auto u32 = [&](size_t at) { return u16(at) | (u16(at + 2) << 16); };
    const size_t directory = u32(4);
    std::uint32_t offset = 0, count = 0, t4 = 0;
    for (std::uint32_t i = 0; i < u16(directory); ++i) {
        const size_t entry = directory + 2 + 12 * i;
        const std::uint32_t value = u16(entry + 2) == 3 ? u16(entry + 8) : u32(entry + 8);
        if (u16(entry) == 273) offset = value;
        if (u16(entry) == 279) count = value;
        if (u16(entry) == 292) t4 = value;
    }
    const std::string k = (t4 & 1) ? "1" : "0";
    const std::string aligned = (t4 & 4) ? "true" : "false";
    return {std::string(tiff.begin() + offset, tiff.begin() + offset + count),
            "<< /K " + k + " /EndOfLine true /EncodedByteAlign " + aligned + " /Columns " +
                std::to_string(kWidth) + " >>"};
}

// Modified Huffman data (one-dimensional rows, byte-aligned, no end-of-line codes) as libtiff
// codes it.
std::string ModifiedHuffmanOf(const std::function<bool(int, int)>& black,
                              const std::filesystem::path& scratch) {
    TIFF* tiff = TIFFOpen(scratch.string().c_str(), "w");
    TIFFSetField(tiff, TIFFTAG_IMAGEWIDTH, kWidth);
    TIFFSetField(tiff, TIFFTAG_IMAGELENGTH, kHeight);
    TIFFSetField(tiff, TIFFTAG_BITSPERSAMPLE, 1);
    TIFFSetField(tiff, TIFFTAG_SAMPLESPERPIXEL, 1);
    TIFFSetField(tiff, TIFFTAG_COMPRESSION, COMPRESSION_CCITTRLE);
    TIFFSetField(tiff, TIFFTAG_PHOTOMETRIC, PHOTOMETRIC_MINISWHITE);
    TIFFSetField(tiff, TIFFTAG_ROWSPERSTRIP, kHeight);
    for (int y = 0; y < kHeight; ++y) {
        std::vector<unsigned char> row((kWidth + 7) / 8, 0);
        for (int x = 0; x < kWidth; ++x)
            if (black(x, y)) row[x / 8] |= static_cast<unsigned char>(0x80 >> (x % 8));
        TIFFWriteScanline(tiff, row.data(), static_cast<std::uint32_t>(y), 0);
    }
    TIFFClose(tiff);
    tiff = TIFFOpen(scratch.string().c_str(), "r");
    std::string data(static_cast<size_t>(TIFFRawStripSize(tiff, 0)), '\0');
    TIFFReadRawStrip(tiff, 0, data.data(), static_cast<tmsize_t>(data.size()));
    TIFFClose(tiff);
    return data;
}

// Flate data of grey rows under the PNG "Sub" predictor: each byte less its left neighbour.
std::string FlateWithPredictorOf(const std::string& grey) {
    std::string predicted;
    for (int y = 0; y < kHeight; ++y) {
        predicted += '\x01';
        for (int x = 0; x < kWidth; ++x) {
            const unsigned char left = x > 0 ? grey[y * kWidth + x - 1] : 0;
            predicted += static_cast<char>(static_cast<unsigned char>(grey[y * kWidth + x]) - left);
        }
    }
    Pl_Buffer buffer("flate");
    Pl_Flate flate("deflate", &buffer, Pl_Flate::a_deflate);
    flate.write(reinterpret_cast<const unsigned char*>(predicted.data()), predicted.size());
    flate.finish();
    const auto data = buffer.getBufferSharedPointer();
    return std::string(reinterpret_cast<const char*>(data->getBuffer()), data->getSize());
}

// LZW data of literal codes only, with a clear code often enough that codes stay 9 bits wide.
std::string LzwOf(const std::string& data) {
    std::string out;
    std::uint32_t buffer = 0;
    int bits = 0;
    auto put = [&](std::uint32_t code) {
        buffer = (buffer << 9) | code;
        bits += 9;
        while (bits >= 8) {
            out += static_cast<char>((buffer >> (bits - 8)) & 0xff);
            bits -= 8;
        }
    };
    put(256);
    for (size_t i = 0; i < data.size(); ++i) {
        if (i > 0 && i % 200 == 0) put(256);
        put(static_cast<std::uint8_t>(data[i]));
    }
    put(257);
    if (bits > 0) out += static_cast<char>((buffer << (8 - bits)) & 0xff);
    return out;
}

struct Extracted {
    int32_t images = 0;
    std::vector<int32_t> answers;
};

Extracted ExtractAll(const std::filesystem::path& pdf, const std::filesystem::path& base) {
    Extracted result;
    zun::pdf::Extractor extractor;
    EXPECT_EQ(extractor.OpenDocument(pdf), 0) << extractor.ErrorMessage();
    for (int32_t page = 1; page <= extractor.PageCount(); ++page)
        EXPECT_EQ(extractor.OpenPage(page), 0);
    result.images = extractor.ImageCount();
    for (int32_t j = 0; j < result.images; ++j)
        result.answers.push_back(
            extractor.WriteImageFile(j, base.string() + "_" + std::to_string(j + 1), 300));
    return result;
}

TEST(PdfExtractor, ImagesStoredInEveryWayComeOutWithTheirPixels) {
    const Raster bitonal = MakeRaster(PixelLayout::kBitonal, kWidth, kHeight, 300,
                                      [](int x, int y) { return Ink(x, y); });
    const Raster grey = MakeRaster(PixelLayout::kGrey8, kWidth, kHeight, 300, [](int x, int y) {
        return static_cast<std::uint32_t>((x * 4 + y) % 256);
    });
    const Raster rgb = MakeRaster(PixelLayout::kRgba32, kWidth, kHeight, 300, [](int x, int y) {
        return static_cast<std::uint32_t>(x * 4) | (static_cast<std::uint32_t>(y * 11) << 8) |
               (0x40u << 16);
    });
    const std::uint32_t colours[4] = {0xff0000, 0x00ff00, 0x0000ff, 0x808080};  // as RGB bytes
    const Raster indexed =
        MakeRaster(PixelLayout::kRgba32, kWidth, kHeight, 300, [&](int x, int y) {
            const std::uint32_t c = colours[(x + y) % 4];
            return ((c >> 16) & 0xff) | (c & 0xff00) | ((c & 0xff) << 16);
        });

    std::string rgbData, greyData, greyNibbles, indexData, cmykData;
    for (int y = 0; y < kHeight; ++y) {
        std::string nibbles((kWidth + 1) / 2, '\0');
        std::string twoBit((kWidth + 3) / 4, '\0');
        for (int x = 0; x < kWidth; ++x) {
            const std::uint32_t v = rgb.At(x, y);
            rgbData += {static_cast<char>(v & 0xff), static_cast<char>((v >> 8) & 0xff),
                        static_cast<char>(v >> 16)};
            greyData += static_cast<char>(grey.At(x, y));
            // 4-bit grey stored inverted (Decode [1 0]): sample 15 - level/17 of (x % 16) * 17.
            const int level = x % 16;
            nibbles[x / 2] = static_cast<char>(nibbles[x / 2] | ((15 - level) << (x % 2 ? 0 : 4)));
            twoBit[x / 4] = static_cast<char>(twoBit[x / 4] | (((x + y) % 4) << (6 - 2 * (x % 4))));
            // CMYK of the RGB colour with no black: c = 255 - r...
            cmykData +=
                {static_cast<char>(255 - (v & 0xff)), static_cast<char>(255 - ((v >> 8) & 0xff)),
                 static_cast<char>(255 - (v >> 16)), 0};
        }
        greyNibbles += nibbles;
        indexData += twoBit;
    }
    const Raster nibbleGrey = MakeRaster(PixelLayout::kGrey8, kWidth, kHeight, 300, [](int x, int) {
        return static_cast<std::uint32_t>((x % 16) * 17);
    });
    const std::string palette = "<ff000000ff000000ff808080>";
    const std::vector<std::uint8_t> jpeg = pdftest::Encode(rgb, zun::codecs::FileFormat::kJpeg);

    struct Case {
        const char* name;
        std::string keys, data, filter, parameters;
        const Raster* expected;
    };
    ScratchFolder folder("cases");
    const std::string g4Parameters = "<< /K -1 /Columns " + std::to_string(kWidth) + " >>";
    const std::vector<Case> cases = {
        {"flate rgb", "/ColorSpace /DeviceRGB /BitsPerComponent 8", rgbData, "null", "null", &rgb},
        {"flate with png predictor", "/ColorSpace /DeviceGray /BitsPerComponent 8",
         FlateWithPredictorOf(greyData), "/FlateDecode",
         "<< /Predictor 15 /Colors 1 /BitsPerComponent 8 /Columns " + std::to_string(kWidth) +
             " >>",
         &grey},
        {"lzw grey", "/ColorSpace /DeviceGray /BitsPerComponent 8", LzwOf(greyData), "/LZWDecode",
         "null", &grey},
        {"lzw in a filter array, calibrated grey", "/ColorSpace /CalGray /BitsPerComponent 8",
         LzwOf(greyData), "[/LZWDecode]", "[null]", &grey},
        {"4-bit grey inverted", "/ColorSpace /DeviceGray /BitsPerComponent 4 /Decode [1 0]",
         greyNibbles, "null", "null", &nibbleGrey},
        {"raw bits", "/ColorSpace /DeviceGray /BitsPerComponent 1",
         PackedBits([](int x, int y) { return !Ink(x, y); }), "null", "null", &bitonal},
        {"stencil mask", "/ImageMask true", PackedBits([](int x, int y) { return !Ink(x, y); }),
         "null", "null", &bitonal},
        {"stencil mask inverted", "/ImageMask true /Decode [1 0]", PackedBits(Ink), "null", "null",
         &bitonal},
        {"g4 stencil", "/ImageMask true", G4Of(Ink), "/CCITTFaxDecode", g4Parameters, &bitonal},
        {"g3 stencil", "/ImageMask true", Group3Of(Ink).data, "/CCITTFaxDecode",
         Group3Of(Ink).parameters, &bitonal},
        {"modified huffman stencil", "/ImageMask true", ModifiedHuffmanOf(Ink, folder / "mh.tif"),
         "/CCITTFaxDecode",
         "<< /K 0 /EncodedByteAlign true /Columns " + std::to_string(kWidth) + " >>", &bitonal},
        {"g4 grey black is 1", "/ColorSpace /DeviceGray /BitsPerComponent 1",
         G4Of([](int x, int y) { return !Ink(x, y); }), "/CCITTFaxDecode",
         "<< /K -1 /BlackIs1 true /Columns " + std::to_string(kWidth) + " >>", &bitonal},
        {"indexed 2 bit", "/ColorSpace [/Indexed /DeviceRGB 3 " + palette + "] /BitsPerComponent 2",
         indexData, "null", "null", &indexed},
        {"indexed black and white",
         "/ColorSpace [/Indexed /DeviceRGB 1 <ffffff000000>] /BitsPerComponent 1", PackedBits(Ink),
         "null", "null", &bitonal},
        {"cmyk", "/ColorSpace /DeviceCMYK /BitsPerComponent 8", cmykData, "null", "null", &rgb},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        Document document;
        document.Page({document.Image(kWidth, kHeight, c.keys, c.data, c.filter, c.parameters)});
        document.Save(folder / "case.pdf");
        const Extracted result = ExtractAll(folder / "case.pdf", folder / "case");
        ASSERT_EQ(result.images, 1);
        ASSERT_EQ(result.answers[0], zun::pdf::kImageFileTiff);
        const Raster back = ReadRaster(folder / "case_1.tif");
        EXPECT_EQ(CountDifferences(back, *c.expected), 0);
        EXPECT_DOUBLE_EQ(back.info.resolution.xDpi, 300);
        if (c.expected == &bitonal) {
            EXPECT_EQ(back.info.layout, PixelLayout::kBitonal);
        }
    }

    // JPEG data is written as the JPEG file it is.
    Document document;
    document.Page({document.Image(kWidth, kHeight, "/ColorSpace /DeviceRGB /BitsPerComponent 8",
                                  Bytes(jpeg), "/DCTDecode")});
    document.Save(folder / "jpeg.pdf");
    const Extracted result = ExtractAll(folder / "jpeg.pdf", folder / "jpeg");
    ASSERT_EQ(result.answers, std::vector<int32_t>{zun::pdf::kImageFileJpeg});
    EXPECT_EQ(pdftest::ReadBytes(folder / "jpeg_1.jpg"), jpeg);
}

// An image drawn inline in the page's content, in the short key names inline images use,
// comes out like one kept as an object; one of a few pixels stays small.
TEST(PdfExtractor, InlineImagesAreListedAndWritten) {
    const Raster bitonal = MakeRaster(PixelLayout::kBitonal, kWidth, kHeight, 300,
                                      [](int x, int y) { return Ink(x, y); });
    // A stencil paints ink where its bits are 0 (no Decode array), so store the ink as 0.
    const std::string bits = PackedBits([](int x, int y) { return !Ink(x, y); });
    static const char* const kHex = "0123456789abcdef";
    std::string hex;
    for (const char c : bits) {
        hex += kHex[(static_cast<unsigned char>(c) >> 4) & 15];
        hex += kHex[static_cast<unsigned char>(c) & 15];
    }
    ScratchFolder folder("inline");
    Document document;
    document.PageOfContent("q 61 0 0 23 0 0 cm\nBI /W " + std::to_string(kWidth) + " /H " +
                           std::to_string(kHeight) + " /IM true /F /AHx\nID\n" + hex +
                           ">\nEI\nQ\nq 2 0 0 2 0 0 cm BI /W 2 /H 2 /CS /G /BPC 8 ID\n" +
                           "abcd\nEI Q\n");
    document.Save(folder / "inline.pdf");
    zun::pdf::Extractor extractor;
    ASSERT_EQ(extractor.OpenDocument(folder / "inline.pdf"), 0);
    ASSERT_EQ(extractor.OpenPage(1), 0);
    ASSERT_EQ(extractor.ImageCount(), 2);
    EXPECT_FALSE(extractor.IsSmall(0));
    EXPECT_TRUE(extractor.IsSmall(1));
    ASSERT_EQ(extractor.WriteImageFile(0, folder / "inline_1", 300), zun::pdf::kImageFileTiff)
        << extractor.ErrorMessage();
    const Raster back = ReadRaster(folder / "inline_1.tif");
    EXPECT_EQ(back.info.layout, PixelLayout::kBitonal);
    EXPECT_EQ(CountDifferences(back, bitonal), 0);

    // Content that cannot be decoded still leaves the page's image objects listed.
    Document broken;
    broken.Page({broken.Image(kWidth, kHeight, "/ImageMask true", bits)});
    broken.Save(folder / "broken.pdf");
    {
        // qpdf keeps the names it is given.
        const std::string from = (folder / "broken.pdf").string();
        const std::string to = (folder / "broken2.pdf").string();
        QPDF pdf;
        pdf.processFile(from.c_str());
        QPDFPageObjectHelper page = QPDFPageDocumentHelper(pdf).getAllPages().front();
        QPDFObjectHandle contents = QPDFObjectHandle::newStream(&pdf);
        contents.replaceStreamData("not flate data at all", QPDFObjectHandle::parse("/FlateDecode"),
                                   QPDFObjectHandle::newNull());
        page.getObjectHandle().replaceKey("/Contents", contents);
        QPDFWriter writer(pdf, to.c_str());
        writer.write();
    }
    zun::pdf::Extractor reader;
    ASSERT_EQ(reader.OpenDocument(folder / "broken2.pdf"), 0);
    ASSERT_EQ(reader.OpenPage(1), 0);
    EXPECT_EQ(reader.ImageCount(), 1);
}

TEST(PdfExtractor, ListsEachImageOnceThroughFormsAndObjectStreams) {
    ScratchFolder folder("list");
    for (const bool objectStreams : {false, true}) {
        SCOPED_TRACE(objectStreams);
        Document document;
        const std::string ink = PackedBits([](int x, int y) { return !Ink(x, y); });
        QPDFObjectHandle shared = document.Image(kWidth, kHeight, "/ImageMask true", ink);
        QPDFObjectHandle mask =
            document.Image(kWidth, kHeight, "/ColorSpace /DeviceGray /BitsPerComponent 8",
                           std::string(kWidth * kHeight, '\x80'));
        QPDFObjectHandle masked =
            document.Image(kWidth, kHeight, "/ColorSpace /DeviceGray /BitsPerComponent 8",
                           std::string(kWidth * kHeight, '\x10'));
        masked.getDict().replaceKey("/SMask", mask);
        QPDFObjectHandle dot =
            document.Image(kWidth, kHeight, "/ImageMask true", "", "null", "null");
        dot.getDict().replaceKey("/Width", QPDFObjectHandle::newInteger(4));
        dot.getDict().replaceKey("/Height", QPDFObjectHandle::newInteger(4));
        dot.replaceStreamData(std::string(4, '\0'), QPDFObjectHandle::newNull(),
                              QPDFObjectHandle::newNull());
        document.Page({document.Form(shared), masked, mask});
        document.Page({shared, dot});
        document.Save(folder / "list.pdf", objectStreams);

        zun::pdf::Extractor extractor;
        ASSERT_EQ(extractor.OpenDocument(folder / "list.pdf"), 0) << extractor.ErrorMessage();
        ASSERT_EQ(extractor.PageCount(), 2);
        EXPECT_EQ(extractor.OpenPage(1), 0);
        EXPECT_EQ(extractor.OpenPage(2), 0);
        // The shared image once; the mask merged into the image it masks; the dot small.
        ASSERT_EQ(extractor.ImageCount(), 4);
        int32_t merged = 0, small = 0;
        for (int32_t j = 0; j < 4; ++j) {
            merged += extractor.MergeType(j) == zun::pdf::kMergeConsumed;
            small += extractor.IsSmall(j);
        }
        EXPECT_EQ(merged, 1);
        EXPECT_EQ(small, 1);
        // The shared stencil is the one bitonal image among them.
        int32_t stencils = 0;
        for (int32_t j = 0; j < 4; ++j) {
            const std::string base = (folder / ("image" + std::to_string(j))).string();
            ASSERT_EQ(extractor.WriteImageFile(j, base, 300), zun::pdf::kImageFileTiff);
            const Raster back = ReadRaster(base + ".tif");
            if (back.info.layout != PixelLayout::kBitonal || back.info.width != kWidth) continue;
            ++stencils;
            EXPECT_EQ(CountDifferences(back, MakeRaster(PixelLayout::kBitonal, kWidth, kHeight, 300,
                                                        [](int x, int y) { return Ink(x, y); })),
                      0);
        }
        EXPECT_EQ(stencils, 1);
    }
}

TEST(PdfExtractor, DamagedDocumentsAndImagesAreRefused) {
    ScratchFolder folder("damaged");
    Document document;
    document.Page({document.Image(kWidth, kHeight, "/ColorSpace /DeviceRGB /BitsPerComponent 8",
                                  std::string(kWidth * kHeight * 3, '\x55'))});
    // An image whose data is short, and one in a coding that is not read.
    document.Page(
        {document.Image(kWidth, kHeight, "/ColorSpace /DeviceGray /BitsPerComponent 8", "short")});
    document.Page({document.Image(kWidth, kHeight, "/ColorSpace /DeviceGray /BitsPerComponent 8",
                                  "data", "/JBIG2Decode")});
    document.Save(folder / "good.pdf");

    zun::pdf::Extractor extractor;
    ASSERT_EQ(extractor.OpenDocument(folder / "good.pdf"), 0);
    for (int32_t page = 1; page <= 3; ++page) extractor.OpenPage(page);
    ASSERT_EQ(extractor.ImageCount(), 3);
    EXPECT_EQ(extractor.WriteImageFile(1, folder / "short", 300), -1);
    EXPECT_EQ(extractor.ErrorNumber(), zun::pdf::kErrorDamagedImage);
    EXPECT_EQ(extractor.WriteImageFile(2, folder / "jbig2", 300), -1);
    EXPECT_EQ(extractor.ErrorNumber(), zun::pdf::kErrorUnsupportedImage);
    EXPECT_FALSE(std::filesystem::exists(folder / "short.tif"));

    const std::vector<std::uint8_t> bytes = pdftest::ReadBytes(folder / "good.pdf");
    for (const char* name : {"truncated.pdf", "empty.pdf", "text.pdf"}) {
        SCOPED_TRACE(name);
        const std::string cut(
            bytes.begin(),
            bytes.begin() + (std::string(name) == "empty.pdf" ? 0 : bytes.size() * 2 / 3));
        pdftest::WriteBytes(folder / name,
                            std::string(name) == "text.pdf" ? "hello, world\n" : cut);
        zun::pdf::Extractor reader;
        EXPECT_EQ(reader.OpenDocument(folder / name), -1);
        EXPECT_EQ(reader.ErrorNumber(), zun::pdf::kErrorOpen);
        EXPECT_FALSE(reader.ErrorMessage().empty());
    }
    zun::pdf::Extractor missing;
    EXPECT_EQ(missing.OpenDocument(folder / "missing.pdf"), -1);
}

}  // namespace
