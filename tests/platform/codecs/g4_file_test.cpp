// Group 4 TIFF pages are coded and decoded by the codecs themselves; before that libtiff did both,
// row by row, and a page must still be saved in the same bytes and read as the same pixels, with
// the same rows reported damaged when its data is faulty. libtiff itself is the reference.
#include <tiffio.h>

#include <cstdarg>
#include <random>

#include "codec_test_support.h"

namespace zun::codecs::testing {
namespace {

// The file libtiff writes for the rows with the tags our writer sets.
std::vector<std::uint8_t> LibtiffG4File(const Image& image, std::uint32_t rowsPerStrip,
                                        bool bigEndian) {
    const std::string path = TempPath("libtiff_g4.tif");
    TIFF* tiff = TIFFOpen(path.c_str(), bigEndian ? "wb" : "wl");
    EXPECT_NE(tiff, nullptr);
    if (tiff == nullptr) return {};
    TIFFSetField(tiff, TIFFTAG_IMAGEWIDTH, image.info.width);
    TIFFSetField(tiff, TIFFTAG_IMAGELENGTH, image.info.height);
    TIFFSetField(tiff, TIFFTAG_PLANARCONFIG, PLANARCONFIG_CONTIG);
    TIFFSetField(tiff, TIFFTAG_COMPRESSION, COMPRESSION_CCITTFAX4);
    TIFFSetField(tiff, TIFFTAG_BITSPERSAMPLE, 1);
    TIFFSetField(tiff, TIFFTAG_SAMPLESPERPIXEL, 1);
    TIFFSetField(tiff, TIFFTAG_PHOTOMETRIC, PHOTOMETRIC_MINISWHITE);
    TIFFSetField(tiff, TIFFTAG_FILLORDER, FILLORDER_MSB2LSB);
    TIFFSetField(tiff, TIFFTAG_RESOLUTIONUNIT, RESUNIT_INCH);
    TIFFSetField(tiff, TIFFTAG_XRESOLUTION, static_cast<float>(image.info.resolution.xDpi));
    TIFFSetField(tiff, TIFFTAG_YRESOLUTION, static_cast<float>(image.info.resolution.yDpi));
    TIFFSetField(tiff, TIFFTAG_ROWSPERSTRIP,
                 rowsPerStrip > 0 ? std::min(rowsPerStrip, image.info.height) : image.info.height);
    for (std::uint32_t y = 0; y < image.info.height; ++y) {
        std::vector<std::uint8_t> row = image.rows[y];
        EXPECT_EQ(TIFFWriteScanline(tiff, row.data(), y, 0), 1);
    }
    TIFFClose(tiff);
    std::ifstream in(path, std::ios::binary);
    return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}

// A drawing-like page: each row is the one above with its edges moved a little (vertical and
// pass modes) or not at all, now and then a fresh row of random runs (horizontal mode), and, on
// wide pages, runs far longer than the longest make-up code.
Image DrawingPage(std::uint32_t width, std::uint32_t height, std::uint32_t seed) {
    Image image;
    image.info.width = width;
    image.info.height = height;
    image.info.layout = PixelLayout::kBitonal;
    image.info.resolution = {400, 400};
    std::mt19937 random(seed);
    std::vector<std::uint8_t> ink(width, 0);
    for (std::uint32_t y = 0; y < height; ++y) {
        if (y % 5 == 4) {  // a row like the one above
            image.rows.push_back(image.rows.back());
            continue;
        }
        if (y % 7 == 0) {
            bool black = random() % 2 == 0;
            for (std::uint32_t x = 0; x < width;) {
                const std::uint32_t run = 1 + random() % (random() % 3 == 0 ? 6000 : 40);
                for (std::uint32_t i = 0; i < run && x < width; ++i, ++x) ink[x] = black;
                black = !black;
            }
        } else {
            std::vector<std::uint8_t> moved = ink;
            for (std::uint32_t x = 1; x + 1 < width; ++x) {
                if (ink[x] != ink[x - 1] && random() % 3 == 0) {
                    const std::uint32_t shift = random() % 5;
                    for (std::uint32_t i = 0; i < shift && x + i < width; ++i)
                        moved[x + i] = ink[x - 1];
                }
            }
            ink = moved;
        }
        std::vector<std::uint8_t> row(BytesPerRow(PixelLayout::kBitonal, width), 0);
        for (std::uint32_t x = 0; x < width; ++x)
            if (ink[x]) row[x / 8] |= static_cast<std::uint8_t>(0x80 >> (x % 8));
        image.rows.push_back(std::move(row));
    }
    return image;
}

// Rows of the given runs, alternately white and black; the second row starts black.
Image RunsPage(const std::vector<std::uint32_t>& runs) {
    std::uint32_t width = 0;
    for (const std::uint32_t run : runs) width += run;
    Image image = DrawingPage(width, 0, 0);
    for (const bool startBlack : {false, true}) {
        std::vector<std::uint8_t> row(BytesPerRow(PixelLayout::kBitonal, width), 0);
        bool black = startBlack;
        std::uint32_t x = 0;
        for (const std::uint32_t run : runs) {
            for (std::uint32_t i = 0; i < run; ++i, ++x)
                if (black) row[x / 8] |= static_cast<std::uint8_t>(0x80 >> (x % 8));
            black = !black;
        }
        image.rows.push_back(std::move(row));
        ++image.info.height;
    }
    return image;
}

struct G4Case {
    const char* name;
    Image image;
    std::uint32_t rowsPerStrip;
    bool bigEndian;
};

TEST(G4Files, AreTheBytesLibtiffWritesRowByRow) {
    Image shortRuns = Pattern(PixelLayout::kBitonal, 203, 40, 400);
    Image allBlack = Pattern(PixelLayout::kBitonal, 5000, 1, 400);
    const G4Case cases[] = {
        {"short runs, rows starting black", shortRuns, 0, false},
        {"one all-black row wider than two make-up codes", allBlack, 0, false},
        {"a width of whole words", DrawingPage(128, 60, 1), 0, false},
        {"a width ending inside a byte, in strips", DrawingPage(1021, 90, 2), 16, false},
        {"long runs, big-endian", DrawingPage(7000, 50, 3), 0, true},
        {"runs around the longest make-up code",
         RunsPage({2623, 2624, 2625, 2560, 2688, 5184, 5248, 5247, 64, 63, 1, 2624}), 0, false},
        {"many short runs, then one to the row's end of either colour",
         RunsPage({1, 2, 1, 3, 1, 1, 2, 2, 1, 1, 3, 1, 2, 1, 1, 2, 1, 1, 2, 3, 901}), 0, false},
        {"short runs across a whole row", Pattern(PixelLayout::kBitonal, 1021, 6, 400), 0, false},
        {"white and black words, runs ending at word edges",
         RunsPage({256, 64, 193, 63, 512, 1, 255, 257, 320, 100}), 0, false},
        {"strips of one row", DrawingPage(9, 30, 4), 1, false},
        {"one pixel wide", DrawingPage(1, 20, 5), 7, false},
    };
    for (const G4Case& c : cases) {
        SCOPED_TRACE(c.name);
        WriteOptions options;
        options.compression = TiffCompression::kG4;
        options.rowsPerStrip = c.rowsPerStrip;
        options.bigEndian = c.bigEndian;
        std::vector<std::uint8_t> ours;
        ASSERT_EQ(Encode(c.image, FileFormat::kTiff, options, ours), Status::kOk);
        EXPECT_EQ(ours, LibtiffG4File(c.image, c.rowsPerStrip, c.bigEndian));
        Image back;
        ASSERT_EQ(Decode(ours, back), Status::kOk);
        EXPECT_EQ(back.rows, c.image.rows);
    }
}

TEST(G4Files, IgnoreThePaddingBitsOfARow) {
    // Rows ending inside a byte, one of them black to its last pixel, so that the padding's
    // first bit would be a change.
    Image clean = DrawingPage(1021, 40, 6);
    for (std::uint32_t x = 900; x < 1021; ++x)
        clean.rows[20][x / 8] |= static_cast<std::uint8_t>(0x80 >> (x % 8));
    Image padded = clean;
    for (auto& row : padded.rows) row.back() |= 0x07;
    std::vector<std::uint8_t> fromClean, fromPadded;
    ASSERT_EQ(Encode(clean, FileFormat::kTiff, WriteOptions{}, fromClean), Status::kOk);
    ASSERT_EQ(Encode(padded, FileFormat::kTiff, WriteOptions{}, fromPadded), Status::kOk);
    EXPECT_EQ(fromPadded, fromClean);
    EXPECT_EQ(fromClean, LibtiffG4File(clean, 0, false));
}

int CountComplaint(TIFF*, void* count, const char*, const char*, va_list) {
    ++*static_cast<int*>(count);
    return 1;
}

// Each row as libtiff decodes it scanline by scanline, and whether it complained meanwhile.
struct DecodedRows {
    std::vector<std::vector<std::uint8_t>> rows;
    std::vector<bool> damaged;
};

DecodedRows LibtiffRows(const std::vector<std::uint8_t>& file) {
    static int files = 0;
    const std::string path = TempPath("libtiff_read" + std::to_string(files++) + ".tif");
    WriteFile(path, file);
    int complaints = 0;
    TIFFOpenOptions* options = TIFFOpenOptionsAlloc();
    TIFFOpenOptionsSetErrorHandlerExtR(options, CountComplaint, &complaints);
    TIFFOpenOptionsSetWarningHandlerExtR(options, CountComplaint, &complaints);
    TIFF* tiff = TIFFOpenExt(path.c_str(), "rm", options);
    TIFFOpenOptionsFree(options);
    DecodedRows out;
    EXPECT_NE(tiff, nullptr);
    if (tiff == nullptr) return out;
    std::uint32_t width = 0, height = 0;
    TIFFGetField(tiff, TIFFTAG_IMAGEWIDTH, &width);
    TIFFGetField(tiff, TIFFTAG_IMAGELENGTH, &height);
    for (std::uint32_t y = 0; y < height; ++y) {
        std::vector<std::uint8_t> row(BytesPerRow(PixelLayout::kBitonal, width), 0);
        const int before = complaints;
        const bool read = TIFFReadScanline(tiff, row.data(), y, 0) >= 0;
        if (!read) std::fill(row.begin(), row.end(), 0);
        if (width % 8 != 0) row.back() &= static_cast<std::uint8_t>(0xff << (8 - width % 8));
        out.rows.push_back(std::move(row));
        out.damaged.push_back(!read || complaints > before);
    }
    TIFFClose(tiff);
    return out;
}

DecodedRows OurRows(const std::vector<std::uint8_t>& file) {
    DecodedRows out;
    std::unique_ptr<RowReader> reader;
    EXPECT_EQ(OpenReader(file, FileFormat::kTiff, reader), Status::kOk);
    if (!reader) return out;
    const RasterInfo& info = reader->Info();
    for (std::uint32_t y = 0; y < info.height; ++y) {
        std::vector<std::uint8_t> row(BytesPerRow(info.layout, info.width));
        const Status status = reader->ReadRow(row.data());
        EXPECT_TRUE(status == Status::kOk || status == Status::kDamaged) << "row " << y;
        out.rows.push_back(std::move(row));
        out.damaged.push_back(status == Status::kDamaged);
    }
    return out;
}

TEST(G4Files, ReadFaultyDataAsLibtiffDoes) {
    // Three strips of a page drawn like a sheet; the second strip is spoiled in several ways.
    const Image page = DrawingPage(301, 48, 7);
    WriteOptions options;
    options.rowsPerStrip = 16;
    std::vector<std::uint8_t> good;
    ASSERT_EQ(Encode(page, FileFormat::kTiff, options, good), Status::kOk);
    const DecodedRows clean = OurRows(good);
    EXPECT_EQ(clean.rows, page.rows);
    EXPECT_EQ(clean.damaged, std::vector<bool>(48, false));

    TIFF* probe = nullptr;
    {
        const std::string path = TempPath("probe.tif");
        WriteFile(path, good);
        probe = TIFFOpen(path.c_str(), "r");
        ASSERT_NE(probe, nullptr);
    }
    const std::uint64_t start = TIFFGetStrileOffset(probe, 1);
    const std::uint64_t count = TIFFGetStrileByteCount(probe, 1);
    TIFFClose(probe);
    ASSERT_GT(count, 8u);

    struct Spoil {
        const char* name;
        std::uint64_t at;  // from the start of the second strip
        std::vector<std::uint8_t> bytes;
    };
    const Spoil spoils[] = {
        {"a code that is no code", count / 2, {0x00, 0x00}},
        {"codes changed into others", count / 3, {0xff, 0x81, 0x7e}},
        {"the strip's first byte", 0, {0x00}},
        {"its end cut to end-of-line codes", count - 6, {0x00, 0x10, 0x01, 0x00, 0x10, 0x01}},
        {"its last bytes", count - 2, {0xa5, 0x5a}},
    };
    for (const Spoil& spoil : spoils) {
        SCOPED_TRACE(spoil.name);
        std::vector<std::uint8_t> file = good;
        std::copy(spoil.bytes.begin(), spoil.bytes.end(),
                  file.begin() + static_cast<std::ptrdiff_t>(start + spoil.at));
        const DecodedRows theirs = LibtiffRows(file);
        const DecodedRows ours = OurRows(file);
        ASSERT_EQ(ours.rows.size(), theirs.rows.size());
        for (std::size_t y = 0; y < ours.rows.size(); ++y) {
            EXPECT_EQ(ours.rows[y] == theirs.rows[y], true) << "pixels of row " << y;
            EXPECT_EQ(ours.damaged[y], theirs.damaged[y]) << "damage of row " << y;
        }
    }
}

}  // namespace
}  // namespace zun::codecs::testing
