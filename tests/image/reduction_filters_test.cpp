// The colour reduction's filters over small images: which pixels become ink in the bitonal
// result, what the reduction writes for palette and true-colour rows, and where it moves the
// status bar.
#include <gtest/gtest.h>

#include <vector>

#include "image/reduction_filters.h"
#include "platform/imaging/image.h"

namespace {

// Blue, green, red, alpha.
const PaletteEntry kReduced[] = {{0, 0, 0, 255}, {255, 255, 255, 255}};

Atil::Image RgbImage(const std::vector<std::vector<Atil::RgbColor>>& rows) {
    Atil::Image image(
        Atil::Size{static_cast<int32_t>(rows[0].size()), static_cast<int32_t>(rows.size())},
        Atil::RgbModel());
    for (size_t y = 0; y < rows.size(); ++y)
        for (size_t x = 0; x < rows[y].size(); ++x) {
            uint8_t* p = image.row(static_cast<int32_t>(y)) + 4 * x;
            p[0] = rows[y][x] & 0xff;
            p[1] = (rows[y][x] >> 8) & 0xff;
            p[2] = (rows[y][x] >> 16) & 0xff;
            p[3] = 255;
        }
    return image;
}

TEST(CGABitonalFilter, InkWhereTheNearestColourIsTheSetEntry) {
    const Atil::RgbColor dark = Atil::MakeRgbColor(20, 30, 10);
    const Atil::RgbColor light = Atil::MakeRgbColor(230, 220, 250);
    const Atil::Image colour = RgbImage({{dark, light, dark}, {light, light, dark}});
    Atil::Image bitonal(colour.size(), Atil::BitonalModel());
    Atil::DataBuffer sourceRow(colour.bytesPerRow());
    std::unique_ptr<Atil::RowProviderInterface> source(colour.read(colour.size(), {0, 0}));
    ReductionContext context;
    context.reader = RowPixelAccessor(32, 0);
    context.writer = RowPixelAccessor(1, 0);
    context.palette = kReduced;
    context.paletteCount = 2;
    context.darkIndex = 0;
    context.rowBuffer = &sourceRow;
    context.sourcePipe = source.get();
    bitonal.paste(new CGABitonalFilter(bitonal.read(bitonal.size(), {0, 0}), &context), {0, 0});
    EXPECT_EQ(bitonal.row(0)[0] & 0xe0, 0xa0);  // # . #
    EXPECT_EQ(bitonal.row(1)[0] & 0xe0, 0x20);  // . . #
}

TEST(CGAReductionFilter, MapsPaletteIndicesAndTrueColours) {
    // A palette image: its rows keep the palette model and become indices of the reduced colours.
    Atil::RgbPaletteModel model(3);
    const Atil::RgbColor entries[] = {Atil::MakeRgbColor(250, 250, 250),
                                      Atil::MakeRgbColor(5, 5, 5),
                                      Atil::MakeRgbColor(200, 200, 210)};
    model.setEntries(0, 3, entries);
    Atil::Image palette(Atil::Size{3, 1}, model);
    palette.row(0)[0] = 0;
    palette.row(0)[1] = 1;
    palette.row(0)[2] = 2;
    ReductionContext context;
    context.reader = RowPixelAccessor(8, 1);
    context.writer = RowPixelAccessor(8, 1);
    context.palette = kReduced;
    context.paletteCount = 2;
    palette.paste(new CGAReductionFilter(palette.read(palette.size(), {0, 0}), &context), {0, 0});
    EXPECT_EQ(palette.dataModel().dataModelType(), Atil::DataModel::kRgbPaletteModel);
    EXPECT_EQ(palette.row(0)[0], 1);
    EXPECT_EQ(palette.row(0)[1], 0);
    EXPECT_EQ(palette.row(0)[2], 1);

    // A true-colour image: each pixel becomes its nearest reduced colour.
    Atil::Image rgb =
        RgbImage({{Atil::MakeRgbColor(40, 40, 40), Atil::MakeRgbColor(220, 200, 255)}});
    context.reader = RowPixelAccessor(32, 0);
    context.writer = RowPixelAccessor(32, 0);
    rgb.paste(new CGAReductionFilter(rgb.read(rgb.size(), {0, 0}), &context), {0, 0});
    EXPECT_EQ(rgb.row(0)[0], 0);
    EXPECT_EQ(rgb.row(0)[4], 255);
    EXPECT_EQ(rgb.row(0)[6], 255);
}

TEST(RowPixelAccessor, OneBitRowsHoldBlackAsASetBitAndClearForAnyOtherValue) {
    const RowPixelAccessor bits(1, 0);
    uint8_t row[2] = {0x80, 0x40};
    EXPECT_EQ(bits.getThroughPalette(row, 0, nullptr), PixelBlack);  // top bit of byte 0
    EXPECT_EQ(bits.getThroughPalette(row, 9, nullptr), PixelBlack);  // bit 0x40 of byte 1
    EXPECT_EQ(bits.getThroughPalette(row, 8, nullptr), PixelWhite);
    // Only black itself sets a pixel; white, zero and a value one bit off black clear it.
    for (const uint32_t other : {PixelWhite, 0u, PixelBlack ^ 1u, 1u}) {
        uint8_t byte[1] = {0xff};
        bits.put(byte, 3, other);
        EXPECT_EQ(byte[0], 0xef) << std::hex << other;
        PutPixelCurrent(bits, byte, 3);
        EXPECT_EQ(byte[0], 0xff);
    }
    // Palette rows: the stored index, or the entry it selects; without the flag both the index.
    uint32_t table[8] = {};
    table[5] = Atil::MakeRgbColor(10, 20, 30, 255);
    uint8_t indices[2] = {0, 5};
    const RowPixelAccessor palette(8, 1);
    EXPECT_EQ(palette.get(indices, 1), 5u);
    EXPECT_EQ(palette.getThroughPalette(indices, 1, table), table[5]);
    EXPECT_EQ(RowPixelAccessor(8, 0).getThroughPalette(indices, 1, table), 5u);
    palette.put(indices, 0, 0x12345678u);
    EXPECT_EQ(indices[0], 0x78);
    // Deeper rows: 24 bits are served as 32, column 3 is the word at byte 12.
    const RowPixelAccessor words(24, 0);
    EXPECT_EQ(words.bitsPerPixel, 32);
    uint8_t wide[16] = {};
    PutPixelAlternate(words, wide, 3);
    EXPECT_EQ(wide[12] & wide[13] & wide[14] & wide[15], 0xff);
    EXPECT_EQ(wide[11], 0);
    EXPECT_EQ(words.get(wide, 3), PixelWhite);
    EXPECT_EQ(words.get(wide, 2), 0u);
    // Without a palette, 32-bit rows read as the stored word, red in the lowest byte.
    const uint8_t rgba[4] = {120, 86, 52, 18};
    EXPECT_EQ(words.getThroughPalette(rgba, 0, table), Atil::MakeRgbColor(120, 86, 52, 18));
    // Built from a data model: the palette flag only for a palette model.
    EXPECT_EQ(RowPixelAccessor(Atil::RgbModel(24)).paletteFlag, 0);
    EXPECT_EQ(RowPixelAccessor(Atil::RgbModel(24)).bitsPerPixel, 32);
    const RowPixelAccessor fromPalette{Atil::RgbPaletteModel(16)};
    EXPECT_EQ(fromPalette.paletteFlag, 1);
    EXPECT_EQ(fromPalette.bitsPerPixel, 8);
}

TEST(MapToNearestPaletteColor, TakesTheFirstOfEqualDistances) {
    const PaletteEntry entries[] = {{10, 10, 10, 0}, {30, 30, 30, 0}, {20, 20, 20, 0}};
    uint32_t colour = ColourOfEntry(PaletteEntry{20, 20, 20, 0});
    EXPECT_EQ(MapToNearestPaletteColor(colour, entries, 3), 2);  // exact match
    colour = ColourOfEntry(PaletteEntry{15, 15, 15, 0});
    EXPECT_EQ(MapToNearestPaletteColor(colour, entries, 3), 0);  // tie with entry 2
    EXPECT_EQ(colour, ColourOfEntry(entries[0]));
    // A pixel keeps its own alpha, also when the table of mapped colours answers.
    NearestPaletteColor nearest;
    nearest.Reset(entries, 3);
    for (int32_t twice = 0; twice < 2; ++twice) {
        colour = ColourOfEntry(PaletteEntry{28, 28, 28, 128});
        EXPECT_EQ(nearest.Map(colour), 1);
        EXPECT_EQ(colour, ColourOfEntry(PaletteEntry{30, 30, 30, 128}));
    }
}

}  // namespace

namespace {

TEST(NearestPaletteColor, AnswersAsTheWholeSearchForEveryKindOfPalette) {
    // Palettes of random entries, of entries repeated (ties go to the first), of near-greys
    // crowded in one cube of colour space, and of a single entry; colours spread over the whole
    // space and crowded round the entries.
    uint32_t seed = 12345;
    auto next = [&seed] {
        seed = seed * 1664525u + 1013904223u;
        return seed >> 8;
    };
    auto byte = [&next] { return static_cast<uint8_t>(next()); };
    for (int32_t trial = 0; trial < 24; ++trial) {
        const int32_t count = trial % 4 == 3 ? 1 : 2 + static_cast<int32_t>(next() % 255);
        std::vector<PaletteEntry> entries(static_cast<size_t>(count));
        for (PaletteEntry& e : entries) {
            if (trial % 4 == 1) {
                const uint8_t grey = static_cast<uint8_t>(120 + next() % 8);
                e = {grey, static_cast<uint8_t>(grey + next() % 3), grey, 255};
            } else {
                e = {byte(), byte(), byte(), 255};
            }
        }
        if (trial % 4 == 2)
            for (size_t i = 1; i < entries.size(); i += 2) entries[i] = entries[i - 1];
        NearestPaletteColor nearest;
        nearest.Reset(entries.data(), count);
        for (int32_t k = 0; k < 20000; ++k) {
            uint32_t colour = next();
            if (k % 2) {  // near an entry
                const PaletteEntry& e = entries[next() % static_cast<uint32_t>(count)];
                colour = ColourOfEntry(PaletteEntry{static_cast<uint8_t>(e.blue + next() % 9 - 4),
                                                    static_cast<uint8_t>(e.green + next() % 9 - 4),
                                                    static_cast<uint8_t>(e.red + next() % 9 - 4),
                                                    byte()});
            }
            uint32_t whole = colour, fast = colour;
            const int32_t expected = MapToNearestPaletteColor(whole, entries.data(), count);
            ASSERT_EQ(nearest.Map(fast), expected) << "trial " << trial << " colour " << colour;
            ASSERT_EQ(fast, whole);
        }
    }
}

}  // namespace
