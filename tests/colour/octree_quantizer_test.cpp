// The octree quantizer against palettes worked out by hand from its folding rules.
#include "colour/octree_quantizer.h"

#include <gtest/gtest.h>

#include <array>
#include <vector>

namespace {

using Rgb = std::array<int, 3>;

// The palette as (red, green, blue) triples; entries leave as blue, green, red, alpha.
std::vector<Rgb> PaletteOf(const CQuantizer& quantizer, int32_t wanted) {
    std::vector<uint8_t> bytes(256 * 4);
    quantizer.GetPalette(bytes.data());
    const uint32_t count = std::min<uint32_t>(quantizer.GetColorCount(), wanted);
    std::vector<Rgb> out;
    for (uint32_t i = 0; i < count; ++i)
        out.push_back({bytes[i * 4 + 2], bytes[i * 4 + 1], bytes[i * 4]});
    return out;
}

// 64 x 64 pixels (4x, 4y, 2(x + y)), rows in order.
void AddGradient(CQuantizer& quantizer) {
    for (int y = 0; y < 64; ++y)
        for (int x = 0; x < 64; ++x)
            quantizer.AddColor(static_cast<uint8_t>(4 * x), static_cast<uint8_t>(4 * y),
                               static_cast<uint8_t>(2 * (x + y)), 255);
}

TEST(OctreeQuantizer, GradientToFiveMergesSixteenLeafTree) {
    CQuantizer quantizer(5, 8);
    AddGradient(quantizer);
    EXPECT_EQ(quantizer.GetColorCount(), 15u);
    EXPECT_EQ(PaletteOf(quantizer, 5),
              (std::vector<Rgb>{
                  {29, 61, 45}, {93, 61, 77}, {81, 157, 119}, {176, 68, 122}, {199, 159, 179}}));
}

TEST(OctreeQuantizer, GradientToTwentyMayGiveFewer) {
    CQuantizer quantizer(20, 8);
    AddGradient(quantizer);
    const auto palette = PaletteOf(quantizer, 20);
    ASSERT_EQ(palette.size(), 17u);
    EXPECT_EQ(palette.front(), (Rgb{30, 30, 30}));
    EXPECT_EQ(palette.back(), (Rgb{190, 190, 190}));
}

TEST(OctreeQuantizer, GradientToTwo) {
    CQuantizer quantizer(2, 8);
    AddGradient(quantizer);
    EXPECT_EQ(PaletteOf(quantizer, 2), (std::vector<Rgb>{{54, 98, 76}, {169, 142, 156}}));
}

TEST(OctreeQuantizer, FewColoursStayExactAndAlphaIsAveraged) {
    CQuantizer quantizer(4, 8);
    quantizer.AddColor(10, 20, 30, 255);
    quantizer.AddColor(10, 20, 30, 0);  // same leaf: alpha does not split
    quantizer.AddColor(10, 20, 30, 0);
    quantizer.AddColor(200, 0, 0, 255);
    quantizer.AddColor(0, 0, 255, 255);
    ASSERT_EQ(quantizer.GetColorCount(), 3u);
    std::vector<uint8_t> bytes(256 * 4);
    quantizer.GetPalette(bytes.data());
    // Depth first, red most significant: the dark colour, blue, then red.
    EXPECT_EQ(std::vector<uint8_t>(bytes.begin(), bytes.begin() + 12),
              (std::vector<uint8_t>{30, 20, 10, 85, 255, 0, 0, 255, 0, 0, 200, 255}));
}

TEST(OctreeQuantizer, AveragesTruncate) {
    CQuantizer one(16, 1);  // one colour bit: all three fall in one leaf
    for (uint8_t r : {10, 11, 11}) one.AddColor(r, 0, 0, 0);
    EXPECT_EQ(PaletteOf(one, 16), (std::vector<Rgb>{{10, 0, 0}}));
}

TEST(OctreeQuantizer, WhitePageLargerThanThirtyTwoBitSumsStaysWhite) {
    // 17 M white pixels pass 2^32 / 255 in one leaf and again in the merge of four leaves
    // (two dark blues, a light grey and white) down to two.
    CQuantizer quantizer(2, 8);
    for (int i = 0; i < 17'000'000; ++i) quantizer.AddColor(255, 255, 255, 255);
    for (int i = 0; i < 100; ++i) {
        quantizer.AddColor(0, 0, 128, 255);
        quantizer.AddColor(0, 0, 120, 255);
        quantizer.AddColor(254, 254, 254, 255);
    }
    ASSERT_EQ(quantizer.GetColorCount(), 4u);
    EXPECT_EQ(PaletteOf(quantizer, 2), (std::vector<Rgb>{{0, 0, 124}, {254, 254, 254}}));
}

TEST(OctreeQuantizer, LeavesStayWithinTheLimit) {
    CQuantizer quantizer(20, 8);
    for (int i = 0; i < 25; ++i) {
        quantizer.AddColor(static_cast<uint8_t>(i * 10), static_cast<uint8_t>(255 - i * 10),
                           static_cast<uint8_t>(i * 7), 255);
        EXPECT_LE(quantizer.GetColorCount(), 20u);
    }
    EXPECT_LT(quantizer.GetColorCount(), 25u);
}

}  // namespace
