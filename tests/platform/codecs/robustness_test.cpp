// Files are outside input: headers that claim absurd sizes are refused before memory is taken,
// and truncated or mutated files of every format are read to the end without a crash (the
// sanitizer builds make any stray read fatal here).
#include <random>

#include "codec_test_support.h"

namespace zun::codecs::testing {
namespace {

// Reads every row the reader will give; the outcome does not matter, only that it ends.
void ReadAll(std::span<const std::uint8_t> file) {
    std::unique_ptr<RowReader> reader;
    if (OpenReader(file, FileFormat::kUnknown, reader) != Status::kOk) return;
    const RasterInfo& info = reader->Info();
    std::vector<std::uint8_t> row(BytesPerRow(info.layout, info.width));
    for (std::uint32_t y = 0; y < info.height; ++y) {
        const Status status = reader->ReadRow(row.data());
        if (status != Status::kOk && status != Status::kDamaged) return;
    }
}

std::vector<std::vector<std::uint8_t>> SeedFiles() {
    std::vector<std::vector<std::uint8_t>> seeds;
    struct Seed {
        FileFormat format;
        PixelLayout layout;
        WriteOptions options;
    };
    WriteOptions tiles;
    tiles.tileSide = 16;
    WriteOptions g3;
    g3.compression = TiffCompression::kG3;
    WriteOptions lzw;
    lzw.compression = TiffCompression::kLzw;
    const Seed list[] = {
        {FileFormat::kTiff, PixelLayout::kBitonal, {}},
        {FileFormat::kTiff, PixelLayout::kBitonal, tiles},
        {FileFormat::kTiff, PixelLayout::kBitonal, g3},
        {FileFormat::kTiff, PixelLayout::kRgba32, lzw},
        {FileFormat::kTiff, PixelLayout::kPalette8, tiles},
        {FileFormat::kCals, PixelLayout::kBitonal, {}},
        {FileFormat::kPcx, PixelLayout::kBitonal, {}},
        {FileFormat::kPcx, PixelLayout::kPalette8, {}},
        {FileFormat::kPcx, PixelLayout::kRgba32, {}},
        {FileFormat::kBmp, PixelLayout::kBitonal, {}},
        {FileFormat::kBmp, PixelLayout::kRgba32, {}},
        {FileFormat::kPng, PixelLayout::kPalette8, {}},
        {FileFormat::kPng, PixelLayout::kRgba32, {}},
        {FileFormat::kJpeg, PixelLayout::kRgba32, {}},
    };
    for (const Seed& s : list) {
        std::vector<std::uint8_t> file;
        EXPECT_EQ(Encode(Pattern(s.layout, 45, 23), s.format, s.options, file), Status::kOk);
        seeds.push_back(std::move(file));
    }
    // Hand-made files of the read-only formats: an RLE TGA and a GIF.
    std::vector<std::uint8_t> tga = {0, 0, 10, 0, 0, 0, 0, 0, 0, 0, 0, 0, 4, 0, 2, 0, 24, 0};
    for (int i = 0; i < 2; ++i)
        tga.insert(tga.end(), {0x83, 10, 20, 30, 0x03, 1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11, 12});
    seeds.push_back(tga);
    const std::uint8_t gif[] = {'G', 'I', 'F', '8', '9',  'a', 2,   0,    2,    0,    0x80, 0,
                                0,   0,   0,   0,   255,  255, 255, 0x2c, 0,    0,    0,    0,
                                2,   0,   2,   0,   0x40, 2,   3,   0x44, 0x34, 0x05, 0,    0x3b};
    seeds.emplace_back(std::begin(gif), std::end(gif));
    return seeds;
}

TEST(Robustness, TruncatedFilesOfEveryFormatReadWithoutCrashing) {
    for (const auto& seed : SeedFiles()) {
        for (std::size_t length = 0; length < seed.size(); length += 1 + length / 16) {
            const std::vector<std::uint8_t> cut(seed.begin(),
                                                seed.begin() + std::ptrdiff_t(length));
            ReadAll(cut);
        }
    }
}

TEST(Robustness, MutatedFilesOfEveryFormatReadWithoutCrashing) {
    std::mt19937 random(20261228);
    for (const auto& seed : SeedFiles()) {
        for (int trial = 0; trial < 300; ++trial) {
            std::vector<std::uint8_t> file = seed;
            const int edits = 1 + static_cast<int>(random() % 4);
            for (int e = 0; e < edits; ++e) {
                const std::size_t at = random() % file.size();
                switch (random() % 3) {
                    case 0:
                        file[at] ^= static_cast<std::uint8_t>(1u << (random() % 8));
                        break;
                    case 1:
                        file[at] = static_cast<std::uint8_t>(random());
                        break;
                    default:
                        file[at] = (random() & 1) ? 0xff : 0;
                        break;
                }
            }
            ReadAll(file);
        }
    }
}

TEST(Robustness, DamageThatCanBeReadPastStillGivesEveryRow) {
    std::vector<std::uint8_t> file;
    ASSERT_EQ(Encode(Pattern(PixelLayout::kBitonal, 200, 50), FileFormat::kCals, {}, file),
              Status::kOk);
    file.resize(2048 + (file.size() - 2048) / 2);
    Image back;
    ASSERT_EQ(Decode(file, back), Status::kOk);
    EXPECT_EQ(back.rows.size(), 50u);
    EXPECT_EQ(back.worst, Status::kDamaged);
}

TEST(Robustness, AbsurdSizesAreRefusedBeforeAnythingIsAllocated) {
    // Each header claims a page far beyond what its few bytes could hold.
    std::vector<std::uint8_t> tga = {0,    0,    10,   0,    0,  0, 0,    0, 0, 0, 0, 0,
                                     0xff, 0xff, 0xff, 0xff, 32, 0, 0x80, 1, 2, 3, 4};
    std::vector<std::uint8_t> bmp(64, 0);
    bmp[0] = 'B';
    bmp[1] = 'M';
    bmp[10] = 54;
    bmp[14] = 40;
    bmp[18] = 0xff, bmp[19] = 0xff, bmp[20] = 0x0f;  // width 1048575
    bmp[22] = 0xff, bmp[23] = 0xff, bmp[24] = 0x0f;  // height 1048575
    bmp[26] = 1;
    bmp[28] = 8;
    bmp[30] = 1;  // run-length coded: decoded whole
    std::vector<std::uint8_t> huge = bmp;
    huge[20] = 0xff, huge[21] = 0x7f;  // width beyond the limit
    // Uncompressed rows of 40 kB, 24624 of them, behind a 64-byte file.
    std::vector<std::uint8_t> rows = bmp;
    rows[18] = 0xbb, rows[19] = 0x00, rows[20] = 0x05;
    rows[22] = 0x30, rows[23] = 0x60, rows[24] = 0;
    rows[28] = 1;
    rows[30] = 0;
    std::vector<std::uint8_t> cals(2048, ' ');
    const std::string header = "rtype: 1";
    std::copy(header.begin(), header.end(), cals.begin());
    const std::string count = "rpelcnt: 9999999,9999999";
    std::copy(count.begin(), count.end(), cals.begin() + 128);
    for (const auto& file : {tga, bmp, huge, rows, cals}) {
        std::unique_ptr<RowReader> reader;
        const Status status = OpenReader(file, FileFormat::kUnknown, reader);
        EXPECT_TRUE(status == Status::kTooLarge || status == Status::kBadFormat) << int(status);
        EXPECT_EQ(reader, nullptr);
    }
}

// A blank page of 24000 x 24000 pixels in Group 4: a few kilobytes claiming 72 MB, beyond the
// guard's ratio. Once accepted as a page made here it is read; a file of another size is not.
TEST(Robustness, APageMadeHereIsReadBackHoweverFarItCompresses) {
    Image blank;
    blank.info.width = blank.info.height = 24000;
    blank.info.layout = PixelLayout::kBitonal;
    blank.info.resolution = {600, 600};
    blank.rows.assign(blank.info.height,
                      std::vector<std::uint8_t>(BytesPerRow(PixelLayout::kBitonal, 24000), 0));
    std::vector<std::uint8_t> file;
    ASSERT_EQ(Encode(blank, FileFormat::kTiff, {}, file), Status::kOk);
    std::vector<std::uint8_t> other = file;
    other.push_back(0);
    std::unique_ptr<RowReader> reader;
    ASSERT_EQ(OpenReader(file, FileFormat::kTiff, reader), Status::kTooLarge);
    AcceptOwnPage(file.size(), std::uint64_t{BytesPerRow(PixelLayout::kBitonal, 24000)} * 24000);
    EXPECT_EQ(OpenReader(file, FileFormat::kTiff, reader), Status::kOk);
    EXPECT_EQ(OpenReader(other, FileFormat::kTiff, reader), Status::kTooLarge);
}

TEST(Robustness, UnknownBytesAreNoFormat) {
    const std::vector<std::uint8_t> text = {'h', 'e', 'l', 'l', 'o'};
    EXPECT_EQ(DetectFormat(text), FileFormat::kUnknown);
    std::unique_ptr<RowReader> reader;
    EXPECT_EQ(OpenReader(text, FileFormat::kUnknown, reader), Status::kBadFormat);
    EXPECT_EQ(OpenReader({}, FileFormat::kTiff, reader), Status::kBadFormat);
    EXPECT_EQ(OpenReader({}, FileFormat::kPng, reader), Status::kBadFormat);
    EXPECT_EQ(OpenReader({}, FileFormat::kJpeg, reader), Status::kBadFormat);
    EXPECT_EQ(OpenReader({}, FileFormat::kGif, reader), Status::kBadFormat);
}

}  // namespace
}  // namespace zun::codecs::testing
