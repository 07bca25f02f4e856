// Measuring at a point (line width, stroke size), the box picks (inside and crossing) and the
// speckle pick.
#include <cmath>

#include "edit_test_support.h"
#include "platform/os/private_heap.h"
#include "toolkit/kestrix/picture/tool_error.h"
#include "toolkit/kestrix/rast/rast.h"

namespace {

using namespace edit_test;

int32_t WidthAt(double x, double y) {
    reditPoint p;
    p.source = {x, y};
    p.width = -1;
    const int32_t status = Edit(REDIT_WIDTH, &p);
    EXPECT_EQ(status, 0);
    return p.width;
}

TEST(Measures, WidthAcrossVerticalHorizontalAndSlantedLines) {
    Bitmap page(300, 300);
    for (int32_t y = 20; y < 280; ++y)
        for (int32_t x = 50; x < 54; ++x) page.at(x, y) = 1;  // vertical, 4 wide
    for (int32_t y = 150; y < 153; ++y)
        for (int32_t x = 100; x < 280; ++x) page.at(x, y) = 1;  // horizontal, 3 thick
    for (int32_t t = 0; t < 120; ++t)                           // 45 degrees, 5 thick across
        for (int32_t k = 0; k < 7; ++k) page.at(120 + t + k, 20 + t) = 1;
    LoadImage(page);
    EXPECT_EQ(WidthAt(51, 100), 4);
    EXPECT_EQ(WidthAt(200, 151), 3);
    EXPECT_NEAR(WidthAt(183, 80), 5, 1);
}

TEST(Measures, WidthWithoutInkOrResolution) {
    LoadImage(Bitmap(50, 50));
    reditPoint p;
    p.source = {10, 10};
    EXPECT_EQ(Edit(REDIT_WIDTH, &p), REDIT_NO_IMAGE);
    Bitmap page(50, 50);
    page.at(10, 10) = 1;
    LoadImage(page, 1);
    p.width = 42;
    EXPECT_EQ(Edit(REDIT_WIDTH, &p), 0);
    EXPECT_EQ(p.width, 42) << "below 2 dpi there is no window to measure in";
}

TEST(Measures, SpeckSizeIsTheLargerSide) {
    Bitmap page(60, 40);
    for (int32_t y = 10; y < 13; ++y)
        for (int32_t x = 20; x < 25; ++x) page.at(x, y) = 1;
    LoadImage(page);
    reditPoint p;
    p.source = {22, 11};
    ASSERT_EQ(Edit(REDIT_SPECKLE_SIZE, &p), 0);
    EXPECT_EQ(p.width, 5);
    EXPECT_EQ(Current(), page);
    p.source = {50, 30};
    LoadImage(Bitmap(60, 40));
    EXPECT_EQ(Edit(REDIT_SPECKLE_SIZE, &p), REDIT_NOTHING_FOUND);
}

// A speck measure that ran out of memory leaves the toolkit's last error at "no memory"; the next
// measure, on white paper, finds nothing and says so instead of reporting that memory again.
TEST(Measures, AFailedSpeckMeasureLeavesNoStaleMemoryErrorForTheNext) {
    Bitmap page(60, 40);
    for (int32_t y = 10; y < 13; ++y)
        for (int32_t x = 20; x < 25; ++x) page.at(x, y) = 1;
    bool failed = false;
    for (uint64_t failAt = 1; failAt <= 40 && !failed; ++failAt) {
        LoadImage(page);
        reditPoint speck;
        speck.source = {22, 11};
        zun::os::FailNthHeapAllocation(failAt);
        failed = Edit(REDIT_SPECKLE_SIZE, &speck) == REDIT_NO_MEMORY;
        zun::os::FailNthHeapAllocation(0);
    }
    ASSERT_TRUE(failed);
    ASSERT_TRUE(zun::kestrix::rastLastErrorIs(zun::kestrix::tool_error::kNoMemory));
    reditPoint white;
    white.source = {50, 30};
    EXPECT_EQ(Edit(REDIT_SPECKLE_SIZE, &white), REDIT_NOTHING_FOUND);
}

// Strokes that reach the right and bottom edges of the picture: the last column and row are
// measured and picked like any other.
TEST(Measures, StrokesAtTheRightAndBottomEdgesAreMeasuredWhole) {
    Bitmap page(60, 54);
    for (int32_t y = 10; y < 40; ++y)
        for (int32_t x = 56; x < 60; ++x) page.at(x, y) = 1;  // 4 wide, at the right edge
    for (int32_t y = 0; y < 54; ++y)
        for (int32_t x = 10; x < 13; ++x) page.at(x, y) = 1;  // 54 rows, down to the bottom
    LoadImage(page);
    EXPECT_EQ(WidthAt(58, 25), 4);
    reditPoint p;
    p.source = {11, 27};
    ASSERT_EQ(Edit(REDIT_SPECKLE_SIZE, &p), 0);
    EXPECT_EQ(p.width, 54);
}

TEST(Picking, PointPicksReachTheLastRowAndColumn) {
    Bitmap page(60, 54);
    for (int32_t x = 20; x < 60; ++x) page.at(x, 30) = 1;  // to the right edge
    for (int32_t y = 5; y < 54; ++y) page.at(8, y) = 1;    // to the bottom edge
    struct Case {
        double x, y;
    };
    for (const Case c : {Case{59, 30}, Case{40, 30}, Case{8, 53}, Case{8, 20}}) {
        SCOPED_TRACE(testing::Message() << "pick at " << c.x << "," << c.y);
        LoadImage(page);
        Edit(REDIT_PICK_SELECT);
        Edit(REDIT_ADD);
        reditPoint point;
        point.source = {c.x, c.y};
        ASSERT_EQ(Edit(REDIT_POINT, &point), 0);
        ASSERT_EQ(Edit(REDIT_ERASE), 0);
        const Bitmap left = Current();
        const bool horizontal = c.y == 30;
        for (int32_t x = 20; x < 60; ++x) EXPECT_EQ(left.at(x, 30), horizontal ? 0 : 1) << x;
        for (int32_t y = 5; y < 54; ++y) EXPECT_EQ(left.at(8, y), horizontal ? 1 : 0) << y;
    }
}

TEST(BoxPicks, InsideLeavesACutLineCrossingTakesAllOfIt) {
    Bitmap page(120, 80);
    for (int32_t x = 5; x < 115; ++x) page.at(x, 40) = 1;  // cut by the window
    for (int32_t y = 30; y < 35; ++y) page.at(50, y) = 1;  // wholly inside
    for (int32_t op : {REDIT_INSIDE, REDIT_CROSSING}) {
        LoadImage(page);
        Edit(REDIT_PICK_SELECT);
        Edit(REDIT_ADD);
        reditWindow w = Window(40, 25, 70, 50);
        ASSERT_EQ(Edit(op, &w), 0);
        const Bitmap selected = Read(Session().selection);
        EXPECT_EQ(selected.at(50, 32), 1);
        if (op == REDIT_INSIDE) {
            EXPECT_EQ(selected.at(55, 40), 0) << "inside leaves the cut line";
            EXPECT_EQ(Read(Session().current).at(55, 40), 1);
        } else {
            EXPECT_EQ(selected.at(5, 40) + selected.at(114, 40) + selected.at(55, 40), 3)
                << "crossing takes all of it";
        }
        Edit(REDIT_CANCEL);
        EXPECT_EQ(Current(), page);
    }
}

TEST(SpecklePick, RemovesSmallSpecksAndUndoBringsThemBack) {
    Bitmap page(100, 60);
    auto square = [&](int32_t x0, int32_t y0, int32_t n) {
        for (int32_t y = y0; y < y0 + n; ++y)
            for (int32_t x = x0; x < x0 + n; ++x) page.at(x, y) = 1;
    };
    square(10, 10, 6);  // taken: size 5 takes objects up to 6 across
    square(30, 10, 7);  // kept
    square(97, 30, 2);  // in the last four columns: kept
    LoadImage(page);
    reditSpeckle speckle;
    speckle.height = speckle.width = 5;
    speckle.mode = kSpeckleBlack;
    ASSERT_EQ(Edit(REDIT_SPECKLE, &speckle), 0);
    reditWindow w = Window(0, 0, 99, 59);
    ASSERT_EQ(Edit(REDIT_WINDOW, &w), 0);
    ASSERT_EQ(Edit(REDIT_SPECK_END), 0);
    const Bitmap cleaned = Current();
    EXPECT_EQ(cleaned.at(12, 12), 0);
    EXPECT_EQ(cleaned.at(33, 13), 1);
    EXPECT_EQ(cleaned.at(98, 31), 1);
    Edit(REDIT_UNDO);
    EXPECT_EQ(Current(), page);
}

TEST(SpecklePick, WhiteModeFillsHoles) {
    Bitmap page(60, 40);
    for (int32_t y = 5; y < 35; ++y)
        for (int32_t x = 5; x < 45; ++x) page.at(x, y) = 1;
    page.at(20, 20) = page.at(21, 20) = page.at(20, 21) = 0;  // a small hole
    LoadImage(page);
    reditSpeckle speckle;
    speckle.height = speckle.width = 5;
    speckle.mode = kSpeckleWhite;
    ASSERT_EQ(Edit(REDIT_SPECKLE, &speckle), 0);
    reditWindow w = Window(0, 0, 59, 39);
    ASSERT_EQ(Edit(REDIT_WINDOW, &w), 0);
    EXPECT_EQ(Read(Session().current).at(20, 20), 0) << "the image keeps the hole while picking";
    ASSERT_EQ(Edit(REDIT_SPECK_END), 0);
    const Bitmap filled = Current();
    EXPECT_EQ(filled.at(20, 20) & filled.at(21, 20) & filled.at(20, 21), 1);
    EXPECT_EQ(filled.at(50, 20), 0) << "the white around the block is no speck";
}

TEST(Picking, ANewPickModeGivesAnOpenPickBack) {
    Bitmap page(40, 30);
    for (int32_t x = 0; x < 40; ++x) page.at(x, 10) = 1;
    LoadImage(page);
    Edit(REDIT_PICK_SELECT);
    Edit(REDIT_ADD);
    reditWindow w = Window(0, 0, 20, 20);
    ASSERT_EQ(Edit(REDIT_WINDOW, &w), 0);
    Edit(REDIT_PICK_SELECT);  // without a cancel
    Edit(REDIT_ADD);
    w = Window(30, 0, 39, 29);
    ASSERT_EQ(Edit(REDIT_WINDOW, &w), 0);
    Edit(REDIT_CANCEL);
    EXPECT_EQ(Current(), page);
}

}  // namespace
