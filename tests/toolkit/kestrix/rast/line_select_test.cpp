#include <gtest/gtest.h>

#include "toolkit/kestrix/picture/booleans.h"
#include "toolkit/kestrix/rast/line_select.h"
#include "toolkit/kestrix/rast/picture_text.h"

namespace zun::kestrix {
namespace {

using test::BlackCount;
using test::Owned;

struct LinePick {
    int ok;
    int x0, y0, x1, y1;
    int16_t width;
};

LinePick Pick(TPicture* source, TPicture* selection, int x0, int y0, int x1, int y1) {
    LinePick r{};
    r.ok = SelectLineTPicture(source, selection, x0, y0, x1, y1, 0, 0, 0, &r.x0, &r.y0, &r.x1,
                              &r.y1, &r.width);
    return r;
}

TEST(LineSelect, VerticalStrokeGivesCentreEndsAndWidth) {
    Owned page(test::BlankPicture(400, 300));
    test::FillBox(page.get(), 99, 100, 101, 300);
    Owned sel(test::BlankPicture(400, 300));
    const LinePick r = Pick(page.get(), sel.get(), 100, 100, 100, 300);
    ASSERT_EQ(r.ok, 1);
    EXPECT_EQ(r.x0, 100);
    EXPECT_EQ(r.y0, 102);
    EXPECT_EQ(r.x1, 100);
    EXPECT_EQ(r.y1, 298);
    EXPECT_EQ(r.width, 4);
    EXPECT_EQ(BlackCount(sel.get()), 3 * 201);
    // Indicated 3 pixels off, the fit still lands on the stroke.
    const LinePick off = Pick(page.get(), sel.get(), 103, 100, 103, 300);
    ASSERT_EQ(off.ok, 1);
    EXPECT_EQ(off.x0, 100);
    EXPECT_EQ(off.x1, 100);
}

TEST(LineSelect, HorizontalStrokeIsTracedTransposed) {
    Owned page(test::BlankPicture(200, 400));
    test::FillBox(page.get(), 50, 80, 350, 83);
    Owned sel(test::BlankPicture(200, 400));
    const LinePick r = Pick(page.get(), sel.get(), 50, 81, 350, 81);
    ASSERT_EQ(r.ok, 1);
    EXPECT_NEAR(r.y0, 81.5, 1);
    EXPECT_NEAR(r.y1, 81.5, 1);
    EXPECT_NEAR(r.x0, 52, 1);
    EXPECT_NEAR(r.x1, 348, 1);
    EXPECT_EQ(BlackCount(sel.get()), 4 * 301);
    EXPECT_EQ(sel.get()->height, 200u);
    EXPECT_EQ(sel.get()->width, 400u);
}

TEST(LineSelect, ParallelStrokeStaysAndCrossingStaysConnected) {
    Owned page(test::BlankPicture(400, 300));
    test::FillBox(page.get(), 99, 100, 101, 300);   // the stroke
    test::FillBox(page.get(), 114, 100, 116, 300);  // a parallel one 15 pixels away
    test::FillBox(page.get(), 40, 200, 180, 202);   // a crossing line
    Owned sel(test::BlankPicture(400, 300));
    const LinePick r = Pick(page.get(), sel.get(), 100, 100, 100, 300);
    ASSERT_EQ(r.ok, 1);
    EXPECT_FALSE(test::Black(sel.get(), 115, 150));
    EXPECT_TRUE(test::Black(sel.get(), 100, 150));
    // Erasing the pick leaves the crossing line connected.
    ASSERT_EQ(TPictureAndNotTPicture(page.get(), sel.get(), 0), 1);
    for (int x = 40; x <= 180; ++x) EXPECT_TRUE(test::Black(page.get(), x, 201)) << x;
    EXPECT_FALSE(test::Black(page.get(), 100, 150));
}

TEST(LineSelect, TooThickAStrokeIsRefusedAndLeavesNothing) {
    Owned page(test::BlankPicture(400, 300));
    test::FillBox(page.get(), 78, 100, 122, 300);  // 45 wide
    Owned sel(test::BlankPicture(400, 300));
    EXPECT_EQ(Pick(page.get(), sel.get(), 100, 100, 100, 300).ok, 0);
    EXPECT_EQ(BlackCount(sel.get()), 0);
}

TEST(LineSelect, StrokeInTheLastRowIsIncluded) {
    Owned page(test::BlankPicture(120, 100));
    test::FillBox(page.get(), 49, 20, 51, 119);
    Owned sel(test::BlankPicture(120, 100));
    ASSERT_EQ(Pick(page.get(), sel.get(), 50, 20, 50, 119).ok, 1);
    EXPECT_TRUE(test::Black(sel.get(), 50, 119));
}

}  // namespace
}  // namespace zun::kestrix
