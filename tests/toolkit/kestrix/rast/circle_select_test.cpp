#include <gtest/gtest.h>

#include <cmath>

#include "toolkit/kestrix/geometry/circles.h"
#include "toolkit/kestrix/picture/booleans.h"
#include "toolkit/kestrix/picture/tool_error.h"
#include "toolkit/kestrix/rast/circle_select.h"
#include "toolkit/kestrix/rast/picture_text.h"

namespace zun::kestrix {
namespace {

using test::BlackCount;
using test::Owned;

// A ring of width 3 around (cx, cy) at radius r.
void DrawRing(TPicture* p, int cx, int cy, int r) {
    ASSERT_EQ(DrawCircleTPicture(p, cx, cy, r, 3, 1), 1);
}

TEST(CircleSelect, FindsTheIndicatedCircleAmongAConcentricOneAndACrossingLine) {
    Owned page(test::BlankPicture(400, 400));
    DrawRing(page.get(), 200, 200, 100);
    DrawRing(page.get(), 200, 200, 120);
    test::FillBox(page.get(), 40, 199, 360, 201);  // a line through both
    Owned sel(test::BlankPicture(400, 400));
    int32_t cx = 0, cy = 0, r = 0;
    int16_t w = 0;
    ASSERT_EQ(SelectCircleTPicture(page.get(), sel.get(), 203, 200, 100, 0, 0, &cx, &cy, &r, &w),
              1);
    EXPECT_NEAR(cx, 200, 1);
    EXPECT_NEAR(cy, 200, 1);
    EXPECT_NEAR(r, 100, 1);
    EXPECT_GE(w, 3);
    EXPECT_LE(w, 5);
    // The picked pixels lie on the indicated ring; the other ring and the line far from it stay.
    EXPECT_TRUE(test::Black(sel.get(), 200, 100));
    EXPECT_TRUE(test::Black(sel.get(), 129, 129));
    EXPECT_TRUE(test::Black(sel.get(), 300, 190));
    EXPECT_FALSE(test::Black(sel.get(), 200, 80));
    EXPECT_FALSE(test::Black(sel.get(), 150, 200));
    const long picked = BlackCount(sel.get());
    Owned ring(test::BlankPicture(400, 400));
    DrawRing(ring.get(), 200, 200, 100);
    EXPECT_GT(picked, BlackCount(ring.get()) * 9 / 10);
    EXPECT_LT(picked, BlackCount(ring.get()) * 11 / 10);
}

TEST(CircleSelect, FarOffIndicationFails) {
    Owned page(test::BlankPicture(400, 400));
    DrawRing(page.get(), 200, 200, 100);
    Owned sel(test::BlankPicture(400, 400));
    int32_t cx = 0, cy = 0, r = 0;
    int16_t w = 0;
    EXPECT_EQ(SelectCircleTPicture(page.get(), sel.get(), 200, 200, 140, 0, 0, &cx, &cy, &r, &w),
              0);
    EXPECT_EQ(BlackCount(sel.get()), 0);
}

TEST(CircleSelect, RingBeyondThePictureIsClipped) {
    Owned page(test::BlankPicture(150, 150));
    DrawRing(page.get(), 75, 75, 70);
    Owned sel(test::BlankPicture(150, 150));
    int32_t cx = 0, cy = 0, r = 0;
    int16_t w = 0;
    ASSERT_EQ(SelectCircleTPicture(page.get(), sel.get(), 75, 75, 70, 0, 0, &cx, &cy, &r, &w), 1);
    EXPECT_NEAR(r, 70, 1);
}

struct ArcPick {
    int ok;
    IntPoint s, m, e;
    int16_t w;
};

ArcPick PickArc(TPicture* page, TPicture* sel, IntPoint s, IntPoint m, IntPoint e) {
    ArcPick a{};
    a.ok = SelectArcTPicture(page, sel, s, m, e, 0, 0, 0, &a.s, &a.m, &a.e, &a.w);
    return a;
}

TEST(ArcSelect, EitherEndOrderTakesTheSamePixels) {
    Owned page(test::BlankPicture(400, 400));
    // An arc of radius 100 about (200, 200) from 0 to 90 degrees (upper right), 3 wide.
    ASSERT_EQ(DrawArcTPicture(page.get(), 200, 200, 100, 3, 0.0, 1.5707963, 1), 1);
    DrawRing(page.get(), 200, 200, 130);
    Owned a(test::BlankPicture(400, 400)), b(test::BlankPicture(400, 400));
    const IntPoint s{300, 200}, m{271, 129}, e{200, 100};
    const ArcPick one = PickArc(page.get(), a.get(), s, m, e);
    const ArcPick two = PickArc(page.get(), b.get(), e, m, s);
    ASSERT_EQ(one.ok, 1);
    ASSERT_EQ(two.ok, 1);
    EXPECT_EQ(test::Bytes(a.get()), test::Bytes(b.get()));
    EXPECT_TRUE(test::Black(a.get(), 271, 129));
    EXPECT_FALSE(test::Black(a.get(), 200, 70));  // the outer ring stays
    EXPECT_NEAR(std::hypot(one.m.x - 200, one.m.y - 200), 100, 2);
}

TEST(ArcSelect, CollinearPointsReportError2) {
    Owned page(test::BlankPicture(100, 100));
    Owned sel(test::BlankPicture(100, 100));
    ClearToolLastError();
    EXPECT_EQ(PickArc(page.get(), sel.get(), {10, 10}, {20, 20}, {30, 30}).ok, 0);
    EXPECT_EQ(ToolLastError(), tool_error::kNoArc);
    EXPECT_EQ(tool_error::kNoArc, 2);
}

}  // namespace
}  // namespace zun::kestrix
