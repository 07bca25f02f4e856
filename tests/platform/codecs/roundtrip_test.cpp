// Every writable format and layout written and read back: the same pixels, the same resolution.
#include "codec_test_support.h"

namespace zun::codecs::testing {
namespace {

struct Case {
    const char* name;
    FileFormat format;
    PixelLayout layout;
    WriteOptions options;
    ResolutionUnit unit = ResolutionUnit::kInch;
};

WriteOptions Tiff(TiffCompression compression, std::uint32_t rowsPerStrip = 0,
                  std::uint32_t tileSide = 0, bool bigEndian = false) {
    WriteOptions options;
    options.compression = compression;
    options.rowsPerStrip = rowsPerStrip;
    options.tileSide = tileSide;
    options.bigEndian = bigEndian;
    return options;
}

const Case kCases[] = {
    {"tiff_g4", FileFormat::kTiff, PixelLayout::kBitonal, Tiff(TiffCompression::kG4)},
    {"tiff_g4_strips", FileFormat::kTiff, PixelLayout::kBitonal, Tiff(TiffCompression::kG4, 7)},
    {"tiff_g4_tiles", FileFormat::kTiff, PixelLayout::kBitonal, Tiff(TiffCompression::kG4, 0, 32)},
    {"tiff_g4_big_endian", FileFormat::kTiff, PixelLayout::kBitonal,
     Tiff(TiffCompression::kG4, 0, 0, true)},
    {"tiff_g3", FileFormat::kTiff, PixelLayout::kBitonal, Tiff(TiffCompression::kG3, 5)},
    {"tiff_none", FileFormat::kTiff, PixelLayout::kBitonal, Tiff(TiffCompression::kNone),
     ResolutionUnit::kCentimetre},
    {"tiff_packbits_tiles", FileFormat::kTiff, PixelLayout::kBitonal,
     Tiff(TiffCompression::kPackBits, 0, 16, true)},
    {"tiff_grey_lzw", FileFormat::kTiff, PixelLayout::kGrey8, Tiff(TiffCompression::kLzw)},
    {"tiff_palette_deflate_tiles", FileFormat::kTiff, PixelLayout::kPalette8,
     Tiff(TiffCompression::kDeflate, 0, 16)},
    {"tiff_rgba", FileFormat::kTiff, PixelLayout::kRgba32, Tiff(TiffCompression::kLzw, 3),
     ResolutionUnit::kCentimetre},
    {"cals", FileFormat::kCals, PixelLayout::kBitonal, {}},
    {"pcx_bitonal", FileFormat::kPcx, PixelLayout::kBitonal, {}},
    {"pcx_grey", FileFormat::kPcx, PixelLayout::kGrey8, {}},
    {"pcx_palette", FileFormat::kPcx, PixelLayout::kPalette8, {}},
    {"pcx_rgb", FileFormat::kPcx, PixelLayout::kRgba32, {}},
    {"bmp_bitonal", FileFormat::kBmp, PixelLayout::kBitonal, {}},
    {"bmp_grey", FileFormat::kBmp, PixelLayout::kGrey8, {}},
    {"bmp_palette", FileFormat::kBmp, PixelLayout::kPalette8, {}},
    {"bmp_rgb", FileFormat::kBmp, PixelLayout::kRgba32, {}},
    {"png_bitonal", FileFormat::kPng, PixelLayout::kBitonal, {}},
    {"png_grey", FileFormat::kPng, PixelLayout::kGrey8, {}},
    {"png_palette", FileFormat::kPng, PixelLayout::kPalette8, {}},
    {"png_rgba", FileFormat::kPng, PixelLayout::kRgba32, {}},
};

void PrintTo(const Case& c, std::ostream* os) {
    *os << c.name;
}

class RoundTrip : public ::testing::TestWithParam<Case> {};

TEST_P(RoundTrip, KeepsEveryPixelAndTheResolution) {
    const Case& c = GetParam();
    // Widths 1 and 33 end inside a byte; 3000 holds a run over 2560 in its first row.
    for (const std::uint32_t width : {1u, 33u, 3000u}) {
        for (const double dpi : {87.0, 91.0, 95.0, 300.0}) {
            SCOPED_TRACE(::testing::Message() << "width " << width << " dpi " << dpi);
            Image image = Pattern(c.layout, width, 37, dpi);
            image.info.unit = c.unit;
            std::vector<std::uint8_t> file;
            ASSERT_EQ(Encode(image, c.format, c.options, file), Status::kOk);
            EXPECT_EQ(DetectFormat(file), c.format);
            Image back;
            ASSERT_EQ(Decode(file, back), Status::kOk);
            EXPECT_EQ(back.worst, Status::kOk);
            ASSERT_EQ(back.info.width, width);
            ASSERT_EQ(back.info.height, 37u);
            if (c.layout == PixelLayout::kBitonal) {
                ASSERT_EQ(back.info.layout, PixelLayout::kBitonal);
                EXPECT_EQ(back.rows, image.rows);
            } else {
                EXPECT_EQ(ColoursOf(back), ColoursOf(image));
            }
            // The trip through millimetres per pixel, as the host keeps a resolution.
            const double mm = MmPerPixelFromDpi(back.info.resolution.xDpi);
            EXPECT_EQ(static_cast<int>(DpiFromMmPerPixel(mm)), static_cast<int>(dpi));
            EXPECT_EQ(back.info.resolution.yDpi, dpi);
        }
    }
}

INSTANTIATE_TEST_SUITE_P(Formats, RoundTrip, ::testing::ValuesIn(kCases),
                         [](const auto& info) { return std::string(info.param.name); });

TEST(RoundTripJpeg, KeepsSizeResolutionAndColoursClosely) {
    for (const PixelLayout layout : {PixelLayout::kGrey8, PixelLayout::kRgba32}) {
        Image image = Pattern(layout, 64, 16, 91);
        // Smooth content, so the lossy coder's error stays small.
        for (std::uint32_t y = 0; y < 16; ++y)
            for (std::size_t i = 0; i < image.rows[y].size(); ++i)
                image.rows[y][i] = layout == PixelLayout::kRgba32 && i % 4 == 3
                                       ? 255
                                       : static_cast<std::uint8_t>(i / 8 + y * 4);
        std::vector<std::uint8_t> file;
        ASSERT_EQ(Encode(image, FileFormat::kJpeg, WriteOptions{}, file), Status::kOk);
        Image back;
        ASSERT_EQ(Decode(file, back), Status::kOk);
        EXPECT_EQ(back.info.layout, layout);
        EXPECT_EQ(back.info.resolution.xDpi, 91.0);
        const auto a = ColoursOf(image), b = ColoursOf(back);
        ASSERT_EQ(a.size(), b.size());
        for (std::size_t i = 0; i < a.size(); ++i)
            for (int shift = 0; shift < 24; shift += 8)
                ASSERT_NEAR(int((a[i] >> shift) & 255), int((b[i] >> shift) & 255), 12) << i;
    }
}

TEST(Resolution, SurvivesMillimetresPerPixelForEveryWholeDpi) {
    for (int dpi = 1; dpi <= 2400; ++dpi)
        ASSERT_EQ(static_cast<int>(DpiFromMmPerPixel(MmPerPixelFromDpi(dpi))), dpi);
    EXPECT_EQ(DpiFromMmPerPixel(0), 0);
    EXPECT_EQ(MmPerPixelFromDpi(0), 0);
    EXPECT_DOUBLE_EQ(SnapDpi(299.5), 299.5);
}

TEST(Resolution, MissingOneReadsAsZero) {
    for (const FileFormat format : {FileFormat::kTiff, FileFormat::kPng, FileFormat::kBmp,
                                    FileFormat::kPcx, FileFormat::kCals, FileFormat::kJpeg}) {
        Image image = Pattern(
            format == FileFormat::kJpeg ? PixelLayout::kGrey8 : PixelLayout::kBitonal, 20, 4, 0);
        std::vector<std::uint8_t> file;
        ASSERT_EQ(Encode(image, format, WriteOptions{}, file), Status::kOk) << FormatName(format);
        Image back;
        ASSERT_EQ(Decode(file, back), Status::kOk) << FormatName(format);
        EXPECT_EQ(back.info.resolution.xDpi, 0) << FormatName(format);
        EXPECT_EQ(back.info.resolution.yDpi, 0) << FormatName(format);
    }
}

TEST(Writers, RefuseWhatTheyCannotStore) {
    std::vector<std::uint8_t> file;
    std::unique_ptr<RowWriter> writer;
    RasterInfo colour;
    colour.width = colour.height = 4;
    colour.layout = PixelLayout::kRgba32;
    EXPECT_EQ(OpenWriter(file, FileFormat::kCals, colour, {}, writer), Status::kUnsupported);
    EXPECT_EQ(OpenWriter(file, FileFormat::kGif, colour, {}, writer), Status::kUnsupported);
    RasterInfo empty;
    EXPECT_EQ(OpenWriter(file, FileFormat::kTiff, empty, {}, writer), Status::kBadFormat);
    RasterInfo paletteless = colour;
    paletteless.layout = PixelLayout::kPalette8;
    EXPECT_EQ(OpenWriter(file, FileFormat::kPng, paletteless, {}, writer), Status::kBadFormat);
    // A writer that is given too few rows does not finish a file.
    ASSERT_EQ(OpenWriter(file, FileFormat::kTiff, colour, {}, writer), Status::kOk);
    EXPECT_EQ(writer->Finish(), Status::kIoError);
    EXPECT_TRUE(file.empty());
}

TEST(Formats, AreKnownByExtensionIgnoringCase) {
    EXPECT_EQ(FormatFromExtension("C:/scans/Plan.TIF"), FileFormat::kTiff);
    EXPECT_EQ(FormatFromExtension("a.tiff"), FileFormat::kTiff);
    EXPECT_EQ(FormatFromExtension("b.Cg4"), FileFormat::kCals);
    EXPECT_EQ(FormatFromExtension("JPG"), FileFormat::kJpeg);
    EXPECT_EQ(FormatFromExtension("x.dib"), FileFormat::kBmp);
    EXPECT_EQ(FormatFromExtension("dir.v2/noext"), FileFormat::kUnknown);
    EXPECT_EQ(FormatFromExtension("x.rlc"), FileFormat::kUnknown);
}

}  // namespace
}  // namespace zun::codecs::testing
