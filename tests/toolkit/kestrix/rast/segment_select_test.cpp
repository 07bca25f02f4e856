#include <gtest/gtest.h>

#include "toolkit/kestrix/geometry/circles.h"
#include "toolkit/kestrix/rast/picture_text.h"
#include "toolkit/kestrix/rast/segment_select.h"

namespace zun::kestrix {
namespace {

using test::BlackCount;
using test::Owned;

int Pick(TPicture* page, TPicture* sel, int x, int y) {
    const PixelWindow whole{0, 0, static_cast<int32_t>(page->width) - 1,
                            static_cast<int32_t>(page->height)};
    return SelectSegmentTPicture(page, sel, whole, x, y);
}

TEST(SegmentSelect, VerticalAndHorizontalStrokesAreTakenEndToEnd) {
    Owned page(test::BlankPicture(300, 300));
    test::FillBox(page.get(), 99, 20, 101, 280);  // vertical, 3 wide
    test::FillBox(page.get(), 150, 50, 290, 53);  // horizontal, 4 high
    Owned v(test::BlankPicture(300, 300));
    ASSERT_EQ(Pick(page.get(), v.get(), 100, 150), 1);
    EXPECT_EQ(BlackCount(v.get()), 3 * 261);
    Owned h(test::BlankPicture(300, 300));
    ASSERT_EQ(Pick(page.get(), h.get(), 200, 51), 1);
    EXPECT_EQ(BlackCount(h.get()), 4 * 141);
    // A pick 3 pixels beside the stroke starts on its nearest pixel.
    Owned beside(test::BlankPicture(300, 300));
    ASSERT_EQ(Pick(page.get(), beside.get(), 104, 150), 1);
    EXPECT_EQ(BlackCount(beside.get()), 3 * 261);
}

TEST(SegmentSelect, LongHorizontalStrokeMovesTheColumnWindowAlong) {
    Owned page(test::BlankPicture(300, 900));
    test::FillBox(page.get(), 30, 100, 870, 102);
    Owned sel(test::BlankPicture(300, 900));
    ASSERT_EQ(Pick(page.get(), sel.get(), 450, 101), 1);
    EXPECT_EQ(BlackCount(sel.get()), 3 * 841);
    // Cut at the pick window's columns.
    Owned cut(test::BlankPicture(300, 900));
    ASSERT_EQ(SelectSegmentTPicture(page.get(), cut.get(), {100, 0, 700, 299}, 450, 101), 1);
    EXPECT_TRUE(test::Black(cut.get(), 650, 101));
    EXPECT_FALSE(test::Black(cut.get(), 50, 101));
    EXPECT_FALSE(test::Black(cut.get(), 800, 101));
}

TEST(SegmentSelect, ArmOfALongCrossStopsAtTheCrossing) {
    Owned page(test::BlankPicture(400, 400));
    test::FillBox(page.get(), 199, 20, 201, 380);
    test::FillBox(page.get(), 20, 199, 380, 201);
    Owned sel(test::BlankPicture(400, 400));
    ASSERT_EQ(Pick(page.get(), sel.get(), 200, 60), 1);
    EXPECT_TRUE(test::Black(sel.get(), 200, 25));
    EXPECT_TRUE(test::Black(sel.get(), 200, 190));
    EXPECT_FALSE(test::Black(sel.get(), 200, 260));  // the arm beyond the crossing
    EXPECT_FALSE(test::Black(sel.get(), 100, 200));  // the crossing line
}

TEST(SegmentSelect, ARingIsTakenWhole) {
    Owned page(test::BlankPicture(300, 300));
    ASSERT_EQ(DrawCircleTPicture(page.get(), 150, 150, 80, 3, 1), 1);
    Owned sel(test::BlankPicture(300, 300));
    ASSERT_EQ(Pick(page.get(), sel.get(), 70, 150), 1);
    EXPECT_EQ(BlackCount(sel.get()), BlackCount(page.get()));
}

TEST(SegmentSelect, ShortSpurIsLeftAndLongStrokeFollowedPastIt) {
    Owned page(test::BlankPicture(300, 300));
    test::FillBox(page.get(), 99, 20, 101, 280);
    // A spur of 9 rows joining from above on the right: the chain merges as it is followed down.
    for (int i = 0; i < 9; ++i) test::FillBox(page.get(), 102 + i, 150 - i, 103 + i, 150 - i);
    Owned sel(test::BlankPicture(300, 300));
    ASSERT_EQ(Pick(page.get(), sel.get(), 100, 40), 1);
    EXPECT_TRUE(test::Black(sel.get(), 100, 279));
    EXPECT_FALSE(test::Black(sel.get(), 107, 145));
    // A long branch splitting off ahead, and the stroke itself, are both taken.
    Owned fork(test::BlankPicture(300, 300));
    test::FillBox(fork.get(), 99, 20, 101, 280);
    for (int i = 0; i < 60; ++i) test::FillBox(fork.get(), 102 + i, 150 + i, 103 + i, 150 + i);
    Owned both(test::BlankPicture(300, 300));
    ASSERT_EQ(Pick(fork.get(), both.get(), 100, 40), 1);
    EXPECT_TRUE(test::Black(both.get(), 100, 100));
}

TEST(SegmentSelect, TurnsAtACornerAndFollowsDiagonals) {
    Owned page(test::BlankPicture(300, 300));
    test::FillBox(page.get(), 49, 20, 51, 200);    // down
    test::FillBox(page.get(), 49, 198, 250, 200);  // then right
    Owned sel(test::BlankPicture(300, 300));
    ASSERT_EQ(Pick(page.get(), sel.get(), 50, 60), 1);
    EXPECT_TRUE(test::Black(sel.get(), 50, 21));
    EXPECT_TRUE(test::Black(sel.get(), 249, 199));
    EXPECT_EQ(test::BlackCount(sel.get()), test::BlackCount(page.get()));
    Owned diagonal(test::BlankPicture(300, 300));
    for (int i = 0; i < 200; ++i) test::FillBox(diagonal.get(), 40 + i, 50 + i, 42 + i, 50 + i);
    Owned d(test::BlankPicture(300, 300));
    ASSERT_EQ(Pick(diagonal.get(), d.get(), 140, 150), 1);
    EXPECT_EQ(test::BlackCount(d.get()), test::BlackCount(diagonal.get()));
}

TEST(SegmentSelect, ShortForkAheadFollowsOnlyTheLeftmostBranch) {
    Owned page(test::BlankPicture(300, 300));
    test::FillBox(page.get(), 99, 20, 101, 200);
    for (int i = 1; i <= 8; ++i) {
        test::FillBox(page.get(), 99 - i, 200 + i, 100 - i, 200 + i);   // left branch
        test::FillBox(page.get(), 101 + i, 200 + i, 102 + i, 200 + i);  // right branch
    }
    Owned sel(test::BlankPicture(300, 300));
    ASSERT_EQ(Pick(page.get(), sel.get(), 100, 60), 1);
    EXPECT_TRUE(test::Black(sel.get(), 92, 207));
    EXPECT_FALSE(test::Black(sel.get(), 109, 207));
}

TEST(SegmentSelect, PickOutsideTheWindowIsRefused) {
    Owned page(test::BlankPicture(100, 100));
    test::FillBox(page.get(), 10, 10, 90, 12);
    Owned sel(test::BlankPicture(100, 100));
    EXPECT_EQ(SelectSegmentTPicture(page.get(), sel.get(), {0, 0, 50, 99}, 50, 11), 0);
    EXPECT_EQ(BlackCount(sel.get()), 0);
    EXPECT_EQ(Pick(page.get(), sel.get(), 50, 60), 0);  // nothing near
}

TEST(SegmentSelect, LongNoisyStrokeDoesNotOverflowTheStack) {
    Owned page(test::BlankPicture(3000, 200));
    test::FillBox(page.get(), 99, 10, 101, 2990);
    for (int y = 15; y < 2985; y += 7) test::FillBox(page.get(), 102, y, 103, y);  // bumps
    for (int y = 18; y < 2985; y += 11) test::FillBox(page.get(), 97, y, 98, y);
    Owned sel(test::BlankPicture(3000, 200));
    ASSERT_EQ(Pick(page.get(), sel.get(), 100, 1500), 1);
    EXPECT_TRUE(test::Black(sel.get(), 100, 2980));
    EXPECT_TRUE(test::Black(sel.get(), 100, 20));
}

}  // namespace
}  // namespace zun::kestrix
