// Colour counting over images made here pixel by pixel.
#include "colour/colour_count.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <memory>
#include <vector>

namespace {

Atil::Image PaletteImage(int32_t width, int32_t height) {
    Atil::RgbPaletteModel model(256);
    Atil::RgbColor colours[256];
    for (uint32_t i = 0; i < 256; ++i) colours[i] = Atil::MakeRgbColor(i, 255 - i, i / 2);
    model.setEntries(0, 256, colours);
    return Atil::Image(Atil::Size{width, height}, model);
}

TEST(ColourCount, PaletteImageCountsUsedIndicesOnly) {
    Atil::Image image = PaletteImage(4, 2);
    {
        Atil::ImageContext pixels(image);
        for (int32_t x = 0; x < 4; ++x) {
            pixels.put8(x, 0, 3);
            pixels.put8(x, 1, x == 0 ? 3 : 200);
        }
    }
    ColourCounts counts;
    EXPECT_EQ(CountImageColors(image, 1, 8, counts), 2);
    EXPECT_EQ(counts.paletteSize, 2);
    EXPECT_EQ(counts.paletteIndex[0], 3);
    EXPECT_EQ(counts.paletteIndex[1], 200);
    EXPECT_EQ(counts.colors[0], Atil::MakeRgbColor(3, 252, 1));
    EXPECT_EQ(counts.colors[1], Atil::MakeRgbColor(200, 55, 100));
    EXPECT_EQ(counts.pixelCounts[0], 5u);
    EXPECT_EQ(counts.pixelCounts[1], 3u);
}

TEST(ColourCount, PaletteImageUsingEveryIndexCountsThePalette) {
    Atil::Image image = PaletteImage(256, 1);
    {
        Atil::ImageContext pixels(image);
        for (int32_t x = 0; x < 256; ++x) pixels.put8(x, 0, static_cast<uint8_t>(x));
    }
    ColourCounts counts;
    EXPECT_EQ(CountImageColors(image, 1, 8, counts), 256);
}

TEST(ColourCount, DirectColourStopsAtTheLimitAndSeesAlpha) {
    // 300 colours in a row, then two pixels that differ only in alpha.
    Atil::Image image(Atil::Size{300, 2}, Atil::RgbModel(32));
    {
        Atil::ImageContext pixels(image);
        for (int32_t x = 0; x < 300; ++x)
            pixels.put32(x, 0, Atil::MakeRgbColor(x % 256, x / 256, 7));
        for (int32_t x = 0; x < 300; ++x)
            pixels.put32(x, 1, Atil::MakeRgbColor(1, 1, 1, x % 2 ? 255 : 0));
    }
    ColourCounts counts;
    EXPECT_EQ(CountImageColors(image, 3, 32, counts), kMaxCountedColors);
    EXPECT_EQ(counts.colors[259], Atil::MakeRgbColor(259 % 256, 1, 7));

    Atil::Image alpha(Atil::Size{2, 1}, Atil::RgbModel(32));
    {
        Atil::ImageContext pixels(alpha);
        pixels.put32(0, 0, Atil::MakeRgbColor(1, 1, 1, 0));
        pixels.put32(1, 0, Atil::MakeRgbColor(1, 1, 1, 255));
    }
    EXPECT_EQ(CountImageColors(alpha, 3, 32, counts), 2);
}

TEST(ColourCount, KindDecidesBeforeReading) {
    ColourCounts counts;
    const Atil::Image none;
    EXPECT_EQ(CountImageColors(none, 0, 8, counts), 2);   // bitonal organization
    EXPECT_EQ(CountImageColors(none, 3, 1, counts), 2);   // one bit a pixel
    EXPECT_EQ(CountImageColors(none, 3, 16, counts), 0);  // depths that are not counted
    EXPECT_EQ(CountImageColors(none, 3, 4, counts), 0);
    EXPECT_EQ(CountImageColors(none, 3, 24, counts), 0);  // no pixels to read
}

}  // namespace

namespace {

TEST(ColourCount, DirectColoursComeInOrderOfAppearanceWithTheirPixels) {
    // 259 colours scattered over 64 x 64 pixels, colours that differ in one byte only among them;
    // the reference is a plain search of the colours found so far.
    Atil::Image image(Atil::Size{64, 64}, Atil::RgbModel(32));
    std::vector<uint32_t> order;
    std::vector<uint32_t> pixels;
    {
        Atil::ImageContext context(image);
        uint32_t seed = 7;
        for (int32_t y = 0; y < 64; ++y)
            for (int32_t x = 0; x < 64; ++x) {
                seed = seed * 1664525u + 1013904223u;
                const uint32_t k = (seed >> 16) % 259;
                const uint32_t colour = Atil::MakeRgbColor(k % 3, k / 3, 9, 255 - k % 2);
                context.put32(x, y, colour);
                if (std::find(order.begin(), order.end(), colour) == order.end())
                    order.push_back(colour);
                pixels.push_back(colour);
            }
    }
    ColourCounts counts;
    ASSERT_EQ(CountImageColors(image, 3, 32, counts), static_cast<int32_t>(order.size()));
    for (size_t j = 0; j < order.size(); ++j) {
        EXPECT_EQ(counts.colors[j], order[j]) << j;
        EXPECT_EQ(counts.pixelCounts[j],
                  static_cast<uint32_t>(std::count(pixels.begin(), pixels.end(), order[j])))
            << j;
    }
}

}  // namespace
