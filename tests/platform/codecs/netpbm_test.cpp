// The codecs against independent implementations: files we write are read by netpbm (and CALS
// by ImageMagick), files they write are read by us, and the pixels must agree exactly.
#include "codec_test_support.h"

namespace zun::codecs::testing {
namespace {

constexpr const char* kImageMagick = "/usr/bin/convert";

bool HaveImageMagick() {
    return RunTool(std::string(kImageMagick) + " -version | grep -q ImageMagick");
}

// Converts `file` with a tool line ("tifftopnm %in > %out") and reads the PNM it made.
bool ThroughTool(const std::vector<std::uint8_t>& file, const std::string& line,
                 const std::string& tag, Image& pnm) {
    const std::string in = TempPath(tag + ".in"), out = TempPath(tag + ".pnm");
    WriteFile(in, file);
    std::string command = line;
    command.replace(command.find("%in"), 3, in);
    command.replace(command.find("%out"), 4, out);
    return RunTool(command) && FromPnm(ReadFile(out), pnm);
}

struct Outgoing {
    const char* name;
    FileFormat format;
    PixelLayout layout;
    TiffCompression compression;
    std::uint32_t tileSide;
    bool bigEndian;
    const char* tool;
};

const Outgoing kOutgoing[] = {
    {"tiff_g4", FileFormat::kTiff, PixelLayout::kBitonal, TiffCompression::kG4, 0, false,
     "tifftopnm %in > %out"},
    {"tiff_g3_big_endian", FileFormat::kTiff, PixelLayout::kBitonal, TiffCompression::kG3, 0, true,
     "tifftopnm %in > %out"},
    {"tiff_g4_tiles", FileFormat::kTiff, PixelLayout::kBitonal, TiffCompression::kG4, 64, false,
     "tifftopnm %in > %out"},
    {"tiff_grey", FileFormat::kTiff, PixelLayout::kGrey8, TiffCompression::kLzw, 0, true,
     "tifftopnm %in > %out"},
    {"tiff_palette", FileFormat::kTiff, PixelLayout::kPalette8, TiffCompression::kNone, 0, false,
     "tifftopnm %in > %out"},
    {"tiff_rgba", FileFormat::kTiff, PixelLayout::kRgba32, TiffCompression::kNone, 0, false,
     "tifftopnm -alphaout=/dev/null %in > %out"},
    {"pcx_bitonal", FileFormat::kPcx, PixelLayout::kBitonal, {}, 0, false, "pcxtoppm %in > %out"},
    {"pcx_palette", FileFormat::kPcx, PixelLayout::kPalette8, {}, 0, false, "pcxtoppm %in > %out"},
    {"pcx_rgb", FileFormat::kPcx, PixelLayout::kRgba32, {}, 0, false, "pcxtoppm %in > %out"},
    {"bmp_bitonal", FileFormat::kBmp, PixelLayout::kBitonal, {}, 0, false, "bmptopnm %in > %out"},
    {"bmp_palette", FileFormat::kBmp, PixelLayout::kPalette8, {}, 0, false, "bmptopnm %in > %out"},
    {"bmp_rgb", FileFormat::kBmp, PixelLayout::kRgba32, {}, 0, false, "bmptopnm %in > %out"},
    {"png_bitonal", FileFormat::kPng, PixelLayout::kBitonal, {}, 0, false, "pngtopnm %in > %out"},
    {"png_palette", FileFormat::kPng, PixelLayout::kPalette8, {}, 0, false, "pngtopnm %in > %out"},
    {"png_grey", FileFormat::kPng, PixelLayout::kGrey8, {}, 0, false, "pngtopnm %in > %out"},
};

void PrintTo(const Outgoing& c, std::ostream* os) {
    *os << c.name;
}

class NetpbmReads : public ::testing::TestWithParam<Outgoing> {};

TEST_P(NetpbmReads, WhatWeWrite) {
    const Outgoing& c = GetParam();
    if (!HaveTool(std::string(c.tool).substr(0, std::string(c.tool).find(' '))))
        GTEST_SKIP() << "netpbm is not installed";
    for (const std::uint32_t width : {1u, 33u, 2600u}) {
        SCOPED_TRACE(width);
        const Image image = Pattern(c.layout, width, 21);
        WriteOptions options;
        options.compression = c.compression;
        options.tileSide = c.tileSide;
        options.bigEndian = c.bigEndian;
        std::vector<std::uint8_t> file;
        ASSERT_EQ(Encode(image, c.format, options, file), Status::kOk);
        Image pnm;
        ASSERT_TRUE(ThroughTool(file, c.tool, c.name, pnm));
        EXPECT_EQ(ColoursOf(pnm), ColoursOf(image));
    }
}

INSTANTIATE_TEST_SUITE_P(Formats, NetpbmReads, ::testing::ValuesIn(kOutgoing),
                         [](const auto& info) { return std::string(info.param.name); });

struct Incoming {
    const char* name;
    PixelLayout layout;
    const char* tool;  // makes %out from the PNM %in
};

const Incoming kIncoming[] = {
    {"tiff_g4", PixelLayout::kBitonal, "pnmtotiff -g4 %in > %out"},
    {"tiff_g3_2d", PixelLayout::kBitonal, "pnmtotiff -g3 -2d -rowsperstrip 4 %in > %out"},
    {"tiff_min_is_black", PixelLayout::kBitonal, "pnmtotiff -none -minisblack %in > %out"},
    {"tiff_packbits", PixelLayout::kBitonal, "pnmtotiff -packbits %in > %out"},
    {"tiff_grey_min_is_white", PixelLayout::kGrey8, "pnmtotiff -lzw -miniswhite %in > %out"},
    {"tiff_rgb_flate", PixelLayout::kRgba32, "pnmtotiff -flate -truecolor %in > %out"},
    {"pcx_bitonal", PixelLayout::kBitonal, "ppmtopcx %in > %out"},
    {"pcx_rgb_planes", PixelLayout::kRgba32, "ppmtopcx -24bit %in > %out"},
    {"bmp_bitonal", PixelLayout::kBitonal, "ppmtobmp %in > %out"},
    {"bmp_rgb", PixelLayout::kRgba32, "ppmtobmp -bpp=24 %in > %out"},
    {"png_rgb_interlaced", PixelLayout::kRgba32, "pnmtopng -interlace %in > %out"},
    {"png_grey", PixelLayout::kGrey8, "pnmtopng %in > %out"},
    {"gif_interlaced", PixelLayout::kBitonal, "pamtogif -interlace %in > %out"},
    {"gif", PixelLayout::kGrey8, "pamtogif %in > %out"},
    {"tga_rle", PixelLayout::kRgba32, "pamtotga -rgb %in > %out"},
    {"tga_raw_grey", PixelLayout::kGrey8, "pamtotga -norle %in > %out"},
};

void PrintTo(const Incoming& c, std::ostream* os) {
    *os << c.name;
}

class WeRead : public ::testing::TestWithParam<Incoming> {};

TEST_P(WeRead, WhatNetpbmWrites) {
    const Incoming& c = GetParam();
    if (!HaveTool(std::string(c.tool).substr(0, std::string(c.tool).find(' '))))
        GTEST_SKIP() << "netpbm is not installed";
    for (const std::uint32_t width : {1u, 33u, 2600u}) {
        SCOPED_TRACE(width);
        Image image = Pattern(c.layout, width, 19);
        if (std::string(c.name).rfind("gif", 0) == 0 && c.layout == PixelLayout::kGrey8) {
            for (auto& row : image.rows)
                for (auto& v : row) v = static_cast<std::uint8_t>(v & 0xf0);  // few colours
        }
        const std::string in = TempPath(std::string(c.name) + ".pnm");
        const std::string out = TempPath(c.name);
        WriteFile(in, ToPnm(image));
        std::string command = c.tool;
        command.replace(command.find("%in"), 3, in);
        command.replace(command.find("%out"), 4, out);
        ASSERT_TRUE(RunTool(command));
        Image back;
        ASSERT_EQ(Decode(ReadFile(out), back), Status::kOk);
        EXPECT_EQ(back.worst, Status::kOk);
        EXPECT_EQ(ColoursOf(back), ColoursOf(image));
        if (c.layout == PixelLayout::kBitonal && std::string(c.name).rfind("gif", 0) != 0) {
            EXPECT_EQ(back.info.layout, PixelLayout::kBitonal);
        }
    }
}

INSTANTIATE_TEST_SUITE_P(Formats, WeRead, ::testing::ValuesIn(kIncoming),
                         [](const auto& info) { return std::string(info.param.name); });

TEST(NetpbmResolution, CentimetreUnitsReadAsTheirDpi) {
    if (!HaveTool("pnmtotiff")) GTEST_SKIP() << "netpbm is not installed";
    // 87 dpi is 34.2519685 dots per centimetre; a naive conversion gives 86.
    const Image image = Pattern(PixelLayout::kBitonal, 40, 3);
    const std::string in = TempPath("cm.pbm"), out = TempPath("cm.tif");
    WriteFile(in, ToPnm(image));
    ASSERT_TRUE(
        RunTool("pnmtotiff -g4 -xresolution 34.2519685 -yresolution 35.8267717 "
                "-resolutionunit centimeter " +
                in + " > " + out));
    Image back;
    ASSERT_EQ(Decode(ReadFile(out), back), Status::kOk);
    EXPECT_EQ(back.info.resolution.xDpi, 87.0);
    EXPECT_EQ(back.info.resolution.yDpi, 91.0);
    EXPECT_EQ(back.info.unit, ResolutionUnit::kCentimetre);
}

TEST(ImageMagickCals, ReadsOursAndWeReadItsOwn) {
    if (!HaveImageMagick()) GTEST_SKIP() << "ImageMagick is not installed";
    for (const std::uint32_t width : {1u, 33u, 2600u}) {
        SCOPED_TRACE(width);
        const Image image = Pattern(PixelLayout::kBitonal, width, 23, 400);
        std::vector<std::uint8_t> file;
        ASSERT_EQ(Encode(image, FileFormat::kCals, {}, file), Status::kOk);
        Image pnm;
        ASSERT_TRUE(
            ThroughTool(file, std::string(kImageMagick) + " CAL:%in pbm:%out", "cals", pnm));
        EXPECT_EQ(pnm.rows, image.rows);

        const std::string in = TempPath("im.pbm"), out = TempPath("im.cal");
        WriteFile(in, ToPnm(image));
        ASSERT_TRUE(RunTool(std::string(kImageMagick) + " " + in + " CAL:" + out));
        Image back;
        ASSERT_EQ(Decode(ReadFile(out), back), Status::kOk);
        EXPECT_EQ(back.rows, image.rows);
    }
}

// A one-bit PCX reads the same in a reader that follows its palette (netpbm) and in one that
// takes a set bit for black (ImageMagick).
TEST(ImageMagickPcx, ReadsOurOneBitPageAsNetpbmDoes) {
    if (!HaveImageMagick()) GTEST_SKIP() << "ImageMagick is not installed";
    const Image image = Pattern(PixelLayout::kBitonal, 33, 23, 400);
    std::vector<std::uint8_t> file;
    ASSERT_EQ(Encode(image, FileFormat::kPcx, {}, file), Status::kOk);
    Image magick, netpbm;
    ASSERT_TRUE(ThroughTool(file, std::string(kImageMagick) + " PCX:%in pbm:%out", "pcx", magick));
    ASSERT_TRUE(ThroughTool(file, "pcxtoppm %in | ppmtopgm | pgmtopbm > %out", "pcxnet", netpbm));
    EXPECT_EQ(magick.rows, image.rows);
    EXPECT_EQ(netpbm.rows, image.rows);
}

}  // namespace
}  // namespace zun::codecs::testing

namespace zun::codecs::testing {
namespace {

// netpbm records resolutions in its own files; we must read the same dpi.
TEST(NetpbmResolution, PngAndJpegResolutionsReadAsTheirDpi) {
    if (!HaveTool("pnmtopng") || !HaveTool("pnmtojpeg")) GTEST_SKIP() << "netpbm is not installed";
    const Image image = Pattern(PixelLayout::kGrey8, 12, 5);
    const std::string in = TempPath("res.pgm");
    WriteFile(in, ToPnm(image));
    // 3425 pixels a metre is 86.995 dpi, the nearest a PNG gets to 87.
    ASSERT_TRUE(RunTool("pnmtopng -size '3425 3740 1' " + in + " > " + TempPath("res.png")));
    ASSERT_TRUE(RunTool("pnmtojpeg -density=87x95dpi " + in + " > " + TempPath("res.jpg")));
    for (const char* name : {"res.png", "res.jpg"}) {
        Image back;
        ASSERT_EQ(Decode(ReadFile(TempPath(name)), back), Status::kOk) << name;
        EXPECT_EQ(back.info.resolution.xDpi, 87.0) << name;
        EXPECT_EQ(back.info.resolution.yDpi, 95.0) << name;
    }
}

// Both sides decode JPEG with the same library, so the pixels must agree exactly.
TEST(NetpbmJpeg, DecodesOursAndItsOwnAlike) {
    if (!HaveTool("pnmtojpeg") || !HaveTool("jpegtopnm")) GTEST_SKIP() << "netpbm is not installed";
    const Image image = Pattern(PixelLayout::kRgba32, 33, 17);
    std::vector<std::uint8_t> ours;
    ASSERT_EQ(Encode(image, FileFormat::kJpeg, WriteOptions{}, ours), Status::kOk);
    const std::string in = TempPath("src.ppm");
    WriteFile(in, ToPnm(image));
    ASSERT_TRUE(RunTool("pnmtojpeg " + in + " > " + TempPath("theirs.jpg")));
    for (const auto& file : {ours, ReadFile(TempPath("theirs.jpg"))}) {
        Image back, pnm;
        ASSERT_EQ(Decode(file, back), Status::kOk);
        ASSERT_TRUE(ThroughTool(file, "jpegtopnm %in > %out", "jpeg", pnm));
        EXPECT_EQ(ColoursOf(back), ColoursOf(pnm));
    }
}

}  // namespace
}  // namespace zun::codecs::testing
