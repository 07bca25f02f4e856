// Bitmap strings: shifting, painting and reading runs, and byte remapping for reductions.
#include "toolkit/kestrix/picture/bitmap_string.h"

#include <gtest/gtest.h>

#include <vector>

namespace zun::kestrix {
namespace {

using Runs = std::vector<std::int32_t>;

bool Pixel(const TileWord* s, int x) {
    return (reinterpret_cast<const std::uint8_t*>(s)[x / 8] >> (7 - x % 8)) & 1;
}

void Set(TileWord* s, int from, int to) {
    for (int x = from; x <= to; ++x) reinterpret_cast<std::uint8_t*>(s)[x / 8] |= 0x80 >> (x % 8);
}

std::vector<int> Black(const TileWord* s, int pixels) {
    std::vector<int> black;
    for (int x = 0; x < pixels; ++x)
        if (Pixel(s, x)) black.push_back(x);
    return black;
}

std::vector<int> Range(int from, int to) {
    std::vector<int> r;
    for (int x = from; x <= to; ++x) r.push_back(x);
    return r;
}

Runs ReadRuns(const TileWord* s, int first, int last) {
    std::int32_t out[64];
    GetRunsBitmapString(s, out, first, last);
    Runs runs;
    for (int i = 0; out[i] != -1; ++i) runs.push_back(out[i]);
    return runs;
}

TEST(BitmapString, WordCountsAndAllocation) {
    EXPECT_EQ(BitmapStringWords(0), 0);
    EXPECT_EQ(BitmapStringWords(1), 1);
    EXPECT_EQ(BitmapStringWords(32), 1);
    EXPECT_EQ(BitmapStringWords(33), 2);
    EXPECT_EQ(BitmapStringWords(64), 2);
    BitmapString s = AllocBitmapString(3);
    ASSERT_NE(s, nullptr);
    EXPECT_TRUE(Black(s, 96).empty());
    FillBitmapString(s, 2, kBlackWord);
    EXPECT_EQ(Black(s, 96), Range(0, 63));
    FreeBitmapString(s);
}

TEST(ShiftBitmapString, MovesPixelsWithoutRotating) {
    TileWord s[2] = {};
    Set(s, 0, 3);
    Set(s, 30, 40);
    TileWord left[2] = {s[0], s[1]}, right[2] = {s[0], s[1]}, none[2] = {s[0], s[1]};
    ShiftBitmapString(left, 2, -5);
    EXPECT_EQ(Black(left, 64), Range(25, 35));
    ShiftBitmapString(right, 2, 5);
    std::vector<int> expected = Range(5, 8);
    for (int x : Range(35, 45)) expected.push_back(x);
    EXPECT_EQ(Black(right, 64), expected);
    ShiftBitmapString(none, 2, 0);
    EXPECT_EQ(Black(none, 64), Black(s, 64));
    TileWord black[1] = {kBlackWord};
    ShiftBitmapString(black, 1, 3);
    EXPECT_EQ(Black(black, 32), Range(3, 31));
}

TEST(PaintRunsBitmapString, PaintsAndClearsExactlyTheRuns) {
    TileWord s[3] = {};
    const std::int32_t runs[] = {3, 40, 45, 45, -1, -1};
    PaintRunsBitmapString(s, runs, 1);
    EXPECT_EQ(Black(s, 96), Range(3, 39));
    FillBitmapString(s, 3, kBlackWord);
    PaintRunsBitmapString(s, runs, 2);
    std::vector<int> expected = Range(0, 2);
    for (int x : Range(40, 95)) expected.push_back(x);
    EXPECT_EQ(Black(s, 96), expected);
}

TEST(GetRunsBitmapString, ReadsMaximalRunsInsideTheRange) {
    TileWord s[2] = {};
    Set(s, 49, 63);
    EXPECT_EQ(ReadRuns(s, 0, 63), (Runs{49, 64}));
    TileWord black[2] = {kBlackWord, kBlackWord};
    EXPECT_EQ(ReadRuns(black, 5, 40), (Runs{5, 41}));
    EXPECT_EQ(ReadRuns(black, 0, 63), (Runs{0, 64}));
    TileWord middle[2] = {};
    Set(middle, 30, 33);
    EXPECT_EQ(ReadRuns(middle, 0, 31), (Runs{30, 32}));
    EXPECT_EQ(ReadRuns(middle, 0, 63), (Runs{30, 34}));
    EXPECT_EQ(ReadRuns(middle, 40, 39), Runs{});
}

TEST(RemapBitmapStringBytes, SqueezesBytesOntoTheReducedRow) {
    BuildByteScaleTables(0, 63, 0, 31);
    TileWord source[2] = {};
    reinterpret_cast<std::uint8_t*>(source)[0] = 0xc0;  // pixels 0 and 1
    reinterpret_cast<std::uint8_t*>(source)[1] = 0x0f;  // pixels 12 to 15
    const WordOffset offsets[] = {0, kWordOffsetEnd};
    TileWord destination[1] = {};
    RemapBitmapStringBytes(source, offsets, destination);
    EXPECT_EQ(Black(destination, 32), (std::vector<int>{0, 6, 7}));
    EXPECT_EQ(ByteReduceMap[3][0x07], 0x01);  // input bits 0 to 2 go to output bit 0
    EXPECT_EQ(ByteReduceMap[8][0x5a], 0x5a);
    EXPECT_EQ(ByteReduceMap[1][0x10], 0x01);
}

}  // namespace
}  // namespace zun::kestrix
