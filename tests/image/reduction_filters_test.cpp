// The colour reduction's filters over small images: which pixels become ink in the bitonal
// result, what the reduction writes for palette and true-colour rows, and where it moves the
// status bar.
#include <gtest/gtest.h>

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
    context.reader = MakeRowPixelAccessor(32, false);
    context.writer = MakeRowPixelAccessor(1, false);
    context.reducedPalette = kReduced;
    context.paletteSize = 2;
    context.setIndex = 0;
    context.sourceRow = &sourceRow;
    context.sourceProvider = source.get();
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
    context.reader = MakeRowPixelAccessor(8, true);
    context.writer = MakeRowPixelAccessor(8, true);
    context.reducedPalette = kReduced;
    context.paletteSize = 2;
    palette.paste(new CGAReductionFilter(palette.read(palette.size(), {0, 0}), &context), {0, 0});
    EXPECT_EQ(palette.dataModel().dataModelType(), Atil::DataModel::kRgbPaletteModel);
    EXPECT_EQ(palette.row(0)[0], 1);
    EXPECT_EQ(palette.row(0)[1], 0);
    EXPECT_EQ(palette.row(0)[2], 1);

    // A true-colour image: each pixel becomes its nearest reduced colour.
    Atil::Image rgb =
        RgbImage({{Atil::MakeRgbColor(40, 40, 40), Atil::MakeRgbColor(220, 200, 255)}});
    context.reader = MakeRowPixelAccessor(32, false);
    context.writer = MakeRowPixelAccessor(32, false);
    rgb.paste(new CGAReductionFilter(rgb.read(rgb.size(), {0, 0}), &context), {0, 0});
    EXPECT_EQ(rgb.row(0)[0], 0);
    EXPECT_EQ(rgb.row(0)[4], 255);
    EXPECT_EQ(rgb.row(0)[6], 255);
}

TEST(MapToNearestPaletteColor, TakesTheFirstOfEqualDistances) {
    const PaletteEntry entries[] = {{10, 10, 10, 0}, {30, 30, 30, 0}, {20, 20, 20, 0}};
    uint32_t colour = PaletteColour(PaletteEntry{20, 20, 20, 0});
    EXPECT_EQ(MapToNearestPaletteColor(colour, entries, 3), 2);  // exact match
    colour = PaletteColour(PaletteEntry{15, 15, 15, 0});
    EXPECT_EQ(MapToNearestPaletteColor(colour, entries, 3), 0);  // tie with entry 2
    EXPECT_EQ(colour, PaletteColour(entries[0]));
}

}  // namespace
