// Tile kernels, mask tables and byte scale tables.
#include "toolkit/kestrix/picture/tile_kernels.h"

#include <gtest/gtest.h>

#include <random>

namespace zun::kestrix {
namespace {

// Pixel p of a memory-layout row word.
bool Pixel(TileWord w, int p) {
    return (RowWordValue(w) >> (31 - p)) & 1;
}

TileWord Pixels(std::initializer_list<std::pair<int, int>> spans) {
    std::uint32_t v = 0;
    for (auto [a, b] : spans)
        for (int p = a; p <= b; ++p) v |= 0x80000000u >> p;
    return RowWordFromValue(v);
}

TEST(MaskTables, FollowTheirRules) {
    for (int e = 0; e <= 32; ++e)
        for (int p = 0; p < 32; ++p) EXPECT_EQ(Pixel(TileTailMask[e], p), p >= e);
    for (int s = 0; s < 32; ++s) {
        EXPECT_EQ(TilePixelMask[s], Pixels({{s, s}}));
        for (int l = 1; l <= 32 - s; ++l) EXPECT_EQ(SpanSetMask(s, l), Pixels({{s, s + l - 1}}));
    }
    EXPECT_EQ(TileSpanMask[0], 0u);
    for (int i = 0; i < kTileSpanMaskEntries; ++i)
        EXPECT_EQ(TileSpanMask[1057 - i], ~TileSpanMask[i]);
    // The byte layout: pixel 0 is the top bit of the first byte.
    const TileWord first = TilePixelMask[0];
    EXPECT_EQ(reinterpret_cast<const std::uint8_t*>(&first)[0], 0x80);
    EXPECT_EQ(BitReverseByte[0x01], 0x80);
    EXPECT_EQ(BitReverseByte[0x03], 0xc0);
}

TEST(TileShifts, MoveSidewaysAndByRows) {
    TileWord tile[32] = {};
    tile[0] = Pixels({{0, 3}, {12, 16}});
    tile[1] = kBlackWord;
    tile[2] = Pixels({{31, 31}});
    TileShiftBitsLeft(tile, 5);
    EXPECT_EQ(tile[0], Pixels({{7, 11}}));
    EXPECT_EQ(tile[1], Pixels({{0, 26}}));
    EXPECT_EQ(tile[2], Pixels({{26, 26}}));
    TileShiftBitsRight(tile, 5);
    EXPECT_EQ(tile[0], Pixels({{12, 16}}));
    EXPECT_EQ(tile[1], Pixels({{5, 31}}));

    TileWord rows[32];
    for (int i = 0; i < 32; ++i) rows[i] = static_cast<TileWord>(i + 1);
    TileShiftRowsUp(rows, 33);
    EXPECT_EQ(rows[0], 1u);
    TileShiftRowsUp(rows, 3);
    EXPECT_EQ(rows[0], 4u);
    EXPECT_EQ(rows[28], 32u);
    EXPECT_EQ(rows[29], 0u);
    TileShiftRowsDown(rows, 4);
    EXPECT_EQ(rows[3], 0u);
    EXPECT_EQ(rows[4], 4u);
    TileShiftRowsUp(rows, 32);
    EXPECT_EQ(TileIsWhite(rows), 1);
}

TEST(TileSpans, PaintOnlyTheirRows) {
    TileWord tile[32] = {};
    TileOrSpan(tile, 31, 1, 31, 1);
    EXPECT_EQ(tile[31], Pixels({{31, 31}}));
    EXPECT_EQ(tile[30], 0u);
    TileOrSpan(tile, 0, 0, 0, 32);  // the empty span
    TileOrSpan(tile, 0, 32, 0, 0);  // no rows
    EXPECT_EQ(tile[0], 0u);
    TileFill(tile, kBlackWord);
    TileAndSpan(tile, 4, 8, 2, 3);
    EXPECT_EQ(tile[2], ~Pixels({{4, 11}}));
    EXPECT_EQ(tile[5], kBlackWord);
    TileAndSpan(tile, 0, 32, 0, 32);
    EXPECT_EQ(TileIsWhite(tile), 1);
    tile[31] = Pixels({{31, 31}});
    EXPECT_EQ(TileIsWhite(tile), 0);
    TileFill(tile, kBlackWord);
    tile[31] &= ~Pixels({{9, 9}});
    EXPECT_EQ(TileIsBlack(tile), 0);
}

TEST(TileTransforms, TransposeAndReverseMatchPixelByPixel) {
    std::mt19937 random(7);
    TileWord tile[32], turned[32], reversed[32];
    for (auto& w : tile) w = random() % 4 == 0 ? kBlackWord : static_cast<TileWord>(random());
    CopyTileWords(tile, turned);
    CopyTileWords(tile, reversed);
    TileTranspose(turned);
    TileReverseRows(reversed);
    for (int y = 0; y < 32; ++y)
        for (int x = 0; x < 32; ++x) {
            EXPECT_EQ(Pixel(turned[x], y), Pixel(tile[y], x));
            EXPECT_EQ(Pixel(reversed[y], 31 - x), Pixel(tile[y], x));
        }
}

struct ScaleCase {
    int x0, x1, y0, y1;
    int leadingZeros;
};

TEST(ByteScaleTables, HalvingGivesTheDocumentedEntries) {
    BuildByteScaleTables(0, 63, 0, 31);
    const ByteScaleTables& t = GetByteScaleTables();
    ASSERT_EQ(t.entries, 8);
    const int index[] = {0, 0, 1, 1, 2, 2, 3, 3};
    for (int j = 0; j < 8; ++j) {
        EXPECT_EQ(t.count[j], 4);
        EXPECT_EQ(t.byteIndex[j], index[j]);
        EXPECT_EQ(t.endOffset[j], j % 2 == 0 ? 4 : 0);
    }
}

TEST(ByteScaleTables, StartWithinAWordSkipsOneEntryPerByteBeforeIt) {
    // Column 8 is byte 1 of its word: one byte lies before the span.
    const ScaleCase cases[] = {{8, 71, 0, 31, 1}, {24, 87, 0, 31, 3}, {33, 96, 0, 31, 0}};
    for (const ScaleCase& c : cases) {
        BuildByteScaleTables(c.x0, c.x1, c.y0, c.y1);
        const ByteScaleTables& t = GetByteScaleTables();
        int zeros = 0;
        while (zeros < t.entries && t.count[zeros] == 0) ++zeros;
        EXPECT_EQ(zeros, c.leadingZeros) << c.x0;
        EXPECT_GT(t.count[zeros], 0);
    }
}

TEST(ByteScaleTables, NeverWriteMoreThanTheirEntries) {
    BuildByteScaleTables(31, 131000, 0, 99);
    EXPECT_LE(GetByteScaleTables().entries, kByteScaleEntries);
}

}  // namespace
}  // namespace zun::kestrix
