// TIFF files laid out by hand, byte by byte, for what no other tool here writes reliably: the
// least significant bit first fill order, big-endian offsets, and min-is-black bitonal pages.
#include <tiffio.h>

#include <algorithm>

#include "codec_test_support.h"

namespace zun::codecs::testing {
namespace {

std::uint8_t Reversed(std::uint8_t b) {
    std::uint8_t r = 0;
    for (int i = 0; i < 8; ++i) r = static_cast<std::uint8_t>(r | (((b >> i) & 1) << (7 - i)));
    return r;
}

struct Tag {
    std::uint16_t tag;
    std::uint32_t value;
};

// One-strip TIFF: header, image data at offset 8, then the directory of short/long tags.
std::vector<std::uint8_t> MakeTiff(bool bigEndian, std::vector<Tag> tags,
                                   const std::vector<std::uint8_t>& data) {
    std::vector<std::uint8_t> out;
    auto put16 = [&](std::uint32_t v) {
        if (bigEndian) {
            out.push_back(std::uint8_t(v >> 8));
            out.push_back(std::uint8_t(v));
        } else {
            out.push_back(std::uint8_t(v));
            out.push_back(std::uint8_t(v >> 8));
        }
    };
    auto put32 = [&](std::uint32_t v) {
        if (bigEndian) {
            put16(v >> 16);
            put16(v & 0xffff);
        } else {
            put16(v & 0xffff);
            put16(v >> 16);
        }
    };
    out.push_back(bigEndian ? 'M' : 'I');
    out.push_back(bigEndian ? 'M' : 'I');
    put16(42);
    const std::uint32_t directory = static_cast<std::uint32_t>(8 + data.size() + (data.size() & 1));
    put32(directory);
    out.insert(out.end(), data.begin(), data.end());
    if (data.size() & 1) out.push_back(0);
    tags.push_back({273, 8});                                        // strip offsets
    tags.push_back({279, static_cast<std::uint32_t>(data.size())});  // strip byte counts
    std::sort(tags.begin(), tags.end(), [](Tag a, Tag b) { return a.tag < b.tag; });
    put16(static_cast<std::uint32_t>(tags.size()));
    for (const Tag& t : tags) {
        put16(t.tag);
        put16(4);  // LONG
        put32(1);
        put32(t.value);
    }
    put32(0);
    return out;
}

std::vector<std::uint8_t> G4DataOf(const Image& image) {
    std::vector<std::uint8_t> cals;
    EXPECT_EQ(Encode(image, FileFormat::kCals, {}, cals), Status::kOk);
    return {cals.begin() + 2048, cals.end()};
}

TEST(TiffLayouts, FillOrdersByteOrdersAndPhotometricsGiveTheSamePage) {
    const Image image = Pattern(PixelLayout::kBitonal, 33, 9);
    std::vector<std::uint8_t> raw;
    for (const auto& row : image.rows) raw.insert(raw.end(), row.begin(), row.end());
    const std::vector<std::uint8_t> g4 = G4DataOf(image);
    struct Variant {
        const char* name;
        std::uint32_t compression, photometric, fillOrder;
        bool bigEndian;
    };
    const Variant variants[] = {
        {"raw msb", 1, 0, 1, false},         {"raw lsb", 1, 0, 2, true},
        {"raw min-is-black", 1, 1, 1, true}, {"g4 msb big-endian", 4, 0, 1, true},
        {"g4 lsb", 4, 0, 2, false},
    };
    for (const Variant& v : variants) {
        SCOPED_TRACE(v.name);
        std::vector<std::uint8_t> data = v.compression == 4 ? g4 : raw;
        if (v.photometric == 1)
            for (auto& b : data) b = static_cast<std::uint8_t>(~b);
        if (v.fillOrder == 2)
            for (auto& b : data) b = Reversed(b);
        const auto file = MakeTiff(v.bigEndian,
                                   {{256, 33},
                                    {257, 9},
                                    {258, 1},
                                    {259, v.compression},
                                    {262, v.photometric},
                                    {266, v.fillOrder},
                                    {278, 9}},
                                   data);
        Image back;
        ASSERT_EQ(Decode(file, back), Status::kOk);
        EXPECT_EQ(back.worst, Status::kOk);
        EXPECT_EQ(back.info.layout, PixelLayout::kBitonal);
        EXPECT_EQ(back.rows, image.rows);  // padding bits are 0 even when the file's are 1
        EXPECT_EQ(back.info.resolution.xDpi, 0);
    }
}

TEST(TiffLayouts, MultiPageFilesCountTheirPages) {
    const Image image = Pattern(PixelLayout::kBitonal, 16, 4);
    const std::string path = TempPath("pages.tif");
    TIFF* tiff = TIFFOpen(path.c_str(), "w");
    ASSERT_NE(tiff, nullptr);
    for (int page = 0; page < 3; ++page) {
        TIFFSetField(tiff, TIFFTAG_IMAGEWIDTH, 16);
        TIFFSetField(tiff, TIFFTAG_IMAGELENGTH, 4);
        TIFFSetField(tiff, TIFFTAG_BITSPERSAMPLE, 1);
        TIFFSetField(tiff, TIFFTAG_PHOTOMETRIC, PHOTOMETRIC_MINISWHITE);
        for (std::uint32_t y = 0; y < 4; ++y)
            TIFFWriteScanline(tiff, const_cast<std::uint8_t*>(image.rows[y].data()), y, 0);
        TIFFWriteDirectory(tiff);
    }
    TIFFClose(tiff);
    Image back;
    ASSERT_EQ(Decode(ReadFile(path), back), Status::kOk);
    EXPECT_EQ(back.info.pageCount, 3u);
    EXPECT_EQ(back.rows, image.rows);
}

}  // namespace
}  // namespace zun::codecs::testing

namespace zun::codecs::testing {
namespace {

// Writes a one-page TIFF through libtiff with the given fields and raw scanlines.
template <typename SetFields>
std::vector<std::uint8_t> LibtiffFile(const std::string& name, std::uint32_t height,
                                      const std::vector<std::vector<std::uint8_t>>& scanlines,
                                      SetFields setFields, std::uint16_t planes = 1) {
    const std::string path = TempPath(name);
    TIFF* tiff = TIFFOpen(path.c_str(), "w");
    EXPECT_NE(tiff, nullptr);
    setFields(tiff);
    for (std::uint16_t plane = 0; plane < planes; ++plane)
        for (std::uint32_t y = 0; y < height; ++y)
            TIFFWriteScanline(tiff, const_cast<std::uint8_t*>(scanlines[plane * height + y].data()),
                              y, plane);
    TIFFClose(tiff);
    return ReadFile(path);
}

TEST(TiffLayouts, ATwoColourPaletteIsABitonalPageWithTheDarkerColourAsInk) {
    // Index 1 is dark blue, index 0 light yellow: set bits are ink.
    const auto file = LibtiffFile("palette1.tif", 2, {{0xa0}, {0x01}}, [](TIFF* t) {
        static std::uint16_t red[2] = {0xffff, 0x0000}, green[2] = {0xffff, 0x0000},
                             blue[2] = {0x8000, 0x8000};
        TIFFSetField(t, TIFFTAG_IMAGEWIDTH, 8);
        TIFFSetField(t, TIFFTAG_IMAGELENGTH, 2);
        TIFFSetField(t, TIFFTAG_BITSPERSAMPLE, 1);
        TIFFSetField(t, TIFFTAG_PHOTOMETRIC, PHOTOMETRIC_PALETTE);
        TIFFSetField(t, TIFFTAG_COLORMAP, red, green, blue);
    });
    Image back;
    ASSERT_EQ(Decode(file, back), Status::kOk);
    EXPECT_EQ(back.info.layout, PixelLayout::kBitonal);
    EXPECT_EQ(back.rows, (std::vector<std::vector<std::uint8_t>>{{0xa0}, {0x01}}));
}

TEST(TiffLayouts, SixteenBitGreyAndSeparatePlanesReadAsColour) {
    const auto grey = LibtiffFile("grey16.tif", 1, {{0x12, 0x34, 0xff, 0x00}}, [](TIFF* t) {
        TIFFSetField(t, TIFFTAG_IMAGEWIDTH, 2);
        TIFFSetField(t, TIFFTAG_IMAGELENGTH, 1);
        TIFFSetField(t, TIFFTAG_BITSPERSAMPLE, 16);
        TIFFSetField(t, TIFFTAG_PHOTOMETRIC, PHOTOMETRIC_MINISBLACK);
    });
    Image back;
    ASSERT_EQ(Decode(grey, back), Status::kOk);
    ASSERT_EQ(back.info.layout, PixelLayout::kRgba32);
    // Native byte order of the file: 0x3412 and 0x00ff, to 8 bits 0x34 and 0x00.
    EXPECT_EQ(ColoursOf(back), (std::vector<std::uint32_t>{0xff343434, 0xff000000}));

    const auto planar = LibtiffFile(
        "planar.tif", 1, {{10, 20}, {30, 40}, {50, 60}},
        [](TIFF* t) {
            TIFFSetField(t, TIFFTAG_IMAGEWIDTH, 2);
            TIFFSetField(t, TIFFTAG_IMAGELENGTH, 1);
            TIFFSetField(t, TIFFTAG_BITSPERSAMPLE, 8);
            TIFFSetField(t, TIFFTAG_SAMPLESPERPIXEL, 3);
            TIFFSetField(t, TIFFTAG_PLANARCONFIG, PLANARCONFIG_SEPARATE);
            TIFFSetField(t, TIFFTAG_PHOTOMETRIC, PHOTOMETRIC_RGB);
        },
        3);
    ASSERT_EQ(Decode(planar, back), Status::kOk);
    EXPECT_EQ(ColoursOf(back), (std::vector<std::uint32_t>{0xff321e0a, 0xff3c2814}));
}

}  // namespace
}  // namespace zun::codecs::testing
