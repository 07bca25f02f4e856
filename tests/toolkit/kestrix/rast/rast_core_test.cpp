#include <gtest/gtest.h>

#include <array>

#include "toolkit/kestrix/picture/tile_undo.h"
#include "toolkit/kestrix/picture/tool_error.h"
#include "toolkit/kestrix/rast/picture_text.h"
#include "toolkit/kestrix/rast/rast.h"

namespace zun::kestrix {
namespace {

using test::BlackCount;
using test::Owned;

TEST(RastAlloc, RoundsSizesAndRefusesHugeOnes) {
    Owned p(rastAllocImage(100.5, 200.4));
    ASSERT_NE(p.get(), nullptr);
    EXPECT_EQ(p.get()->height, 101u);
    EXPECT_EQ(p.get()->width, 200u);
    rastClearLastError();
    EXPECT_EQ(rastAllocImage(3e9, 10), nullptr);
    EXPECT_EQ(rastGetLastError(), 9);
    EXPECT_EQ(rastAllocImage(-5, 10), nullptr);
    EXPECT_EQ(rastGetLastError(), 9);
}

TEST(RastGC, ColourAndWidth) {
    rastGC gc;
    gc.color = 1;
    EXPECT_EQ(rastSetGCColor(&gc, 2), 0);
    EXPECT_EQ(rastGetLastError(), 8);
    EXPECT_EQ(gc.color, 1);
    EXPECT_EQ(rastSetGCColor(nullptr, 1), 0);
    EXPECT_EQ(rastGetLastError(), 5);
    rastSetGCLineWidth(&gc, 2.5);
    EXPECT_EQ(gc.lineWidth, 3);
    rastSetGCLineWidth(&gc, -0.7);
    EXPECT_EQ(gc.lineWidth, -1);
}

TEST(RastQueries, PixelsOutsideAndNearest) {
    Owned p(test::BlankPicture(40, 50));
    test::SetBlack(p.get(), 13, 39);
    rastClearLastError();
    const gPoint outside{-1, 5};
    EXPECT_EQ(rastPixelIsWhite(p.get(), &outside), 1);
    EXPECT_EQ(rastPixelIsBlack(p.get(), &outside), 0);
    const gPoint on{13.7, 39.2};
    EXPECT_EQ(rastPixelIsBlack(p.get(), &on), 1);
    EXPECT_EQ(rastGetLastError(), 0);
    gPoint found{};
    const gPoint from{0, 0};
    ASSERT_EQ(rastFindClosestBlackPixel(p.get(), &from, &found), 1);
    EXPECT_EQ(found.x, 13);
    EXPECT_EQ(found.y, 39);
    EXPECT_EQ(rastFindClosestBlackPixel(p.get(), &from, nullptr), 0);
    EXPECT_EQ(rastGetLastError(), 6);
}

TEST(RastQueries, BoundsAreWholeTilesClampedToThePicture) {
    struct Case {
        int height, width;
        double x0, y0, x1, y1;
    } cases[] = {{100, 100, 32, 64, 63, 95}, {80, 50, 32, 64, 49, 79}};
    for (const Case& c : cases) {
        Owned p(test::BlankPicture(c.height, c.width));
        test::SetBlack(p.get(), 40, 70);
        double b[4];
        ASSERT_EQ(rastGetImageBounds(p.get(), &b[0], &b[1], &b[2], &b[3]), 1);
        EXPECT_EQ(b[0], c.x0);
        EXPECT_EQ(b[1], c.y0);
        EXPECT_EQ(b[2], c.x1);
        EXPECT_EQ(b[3], c.y1);
    }
    Owned blank(test::BlankPicture(10, 10));
    double b[4] = {1, 1, 1, 1};
    rastGetImageBounds(blank.get(), &b[0], &b[1], &b[2], &b[3]);
    EXPECT_EQ(b[0] + b[1] + b[2] + b[3], 0);
}

TEST(RastBoolean, ModesAndRefusalOfARecordingSource) {
    Owned a(test::Picture({"##..", "...."}));
    Owned b(test::Picture({"..##", "...."}));
    EXPECT_EQ(rastOrImage(a.get(), b.get(), 2), 0);
    EXPECT_EQ(rastGetLastError(), 8);
    EXPECT_EQ(rastOrImage(a.get(), nullptr, 0), 0);
    EXPECT_EQ(rastGetLastError(), 7);
    ASSERT_EQ(rastUndoProtectImage(b.get()), 1);
    EXPECT_EQ(rastOrImage(a.get(), b.get(), 1), 0);
    EXPECT_EQ(rastGetLastError(), 4);
    EXPECT_EQ(test::Text(a.get())[0], "##..");
    EXPECT_EQ(test::Text(b.get())[0], "..##");
    rastUndoAbandonImage(b.get());
    EXPECT_EQ(rastOrImage(a.get(), b.get(), 1), 1);
    EXPECT_EQ(test::Text(a.get())[0], "####");
    EXPECT_EQ(BlackCount(b.get()), 0);
}

TEST(RastUndo, TwoTogglesRestore) {
    Owned p(test::Picture({"#...", "...."}));
    ASSERT_EQ(rastUndoProtectImage(p.get()), 1);
    Owned q(test::Picture({".##.", "...."}));
    rastOrImage(p.get(), q.get(), 0);
    const auto edited = test::Text(p.get());
    rastUndoToggleImage(p.get());
    EXPECT_EQ(test::Text(p.get())[0], "#...");
    rastUndoToggleImage(p.get());
    EXPECT_EQ(test::Text(p.get()), edited);
}

// Inverting keeps the pixels beyond the picture's size white, so that a later enlargement, flip
// or move adds only white.
TEST(RastNot, InvertThenEnlargeAddsOnlyWhite) {
    Owned p(test::BlankPicture(40, 50));
    ASSERT_EQ(rastNotImage(p.get()), 1);
    EXPECT_EQ(BlackCount(p.get()), 40 * 50);
    EXPECT_EQ(rastImageIsAllBlack(p.get()), 1);
    TPicture* bigger = rastResizeImage(p.get(), 100, 100);
    ASSERT_NE(bigger, nullptr);
    p.release();
    Owned big(bigger);
    EXPECT_EQ(BlackCount(big.get()), 40 * 50);
    EXPECT_EQ(rastImageIsAllBlack(big.get()), 0);
}

TEST(RastResize, KeepsContentsFromTheTopLeftAndFailsCleanly) {
    Owned p(test::Picture({"#..#", ".##.", "#..#"}));
    TPicture* r = rastResizeImage(p.get(), 2.4, 3.0);
    ASSERT_NE(r, nullptr);
    p.release();
    Owned small(r);
    EXPECT_EQ(test::Text(small.get()), (std::vector<std::string>{"#..", ".##"}));
    EXPECT_EQ(rastResizeImage(small.get(), 3e9, 3), nullptr);
    EXPECT_EQ(rastGetLastError(), 9);
    EXPECT_EQ(small.get()->height, 2u);
}

}  // namespace
}  // namespace zun::kestrix

namespace zun::kestrix {
namespace {

struct Runs {
    std::vector<std::array<int32_t, 3>> runs;
};
Runs seen;
void CollectRun(int32_t first, int32_t last, int32_t row) {
    seen.runs.push_back({first, last, row});
}

int32_t rowBuffer[64];
int32_t rowsSunk = 0;
int32_t* SinkRow(void*) {
    ++rowsSunk;
    return rowBuffer;
}

TEST(RastDisplay, WindowMayReachThePicturesFarEdgesButNotBeyond) {
    test::Owned p(test::Picture({"........", "..###...", "........", "......##"}));
    seen.runs.clear();
    const gExtents whole{0, 0, 8, 4};
    ASSERT_EQ(rastDisplayImageAsLineDraw(p.get(), CollectRun, 10, 20, 8, 4, &whole), 1);
    const std::vector<std::array<int32_t, 3>> expected = {{12, 14, 21}, {16, 17, 23}};
    EXPECT_EQ(seen.runs, expected);
    const gExtents beyond{0, 0, 9, 4};
    EXPECT_EQ(rastDisplayImageAsLineDraw(p.get(), CollectRun, 0, 0, 8, 4, &beyond), 0);
    EXPECT_EQ(rastGetLastError(), 8);
    rowsSunk = 0;
    ASSERT_EQ(rastDisplayImage(p.get(), nullptr, nullptr, nullptr, rowBuffer, SinkRow, nullptr,
                               nullptr, 0, 0, 4, 2, &whole),
              1);
    EXPECT_EQ(rowsSunk, 2);
    EXPECT_EQ(rastDisplayImage(p.get(), nullptr, nullptr, nullptr, nullptr, SinkRow, nullptr,
                               nullptr, 0, 0, 4, 2, &whole),
              0);
    EXPECT_EQ(rastGetLastError(), 6);
}

}  // namespace
}  // namespace zun::kestrix
