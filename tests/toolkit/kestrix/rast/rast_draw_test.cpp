#include <gtest/gtest.h>

#include "toolkit/kestrix/rast/picture_text.h"
#include "toolkit/kestrix/rast/rast.h"

namespace zun::kestrix {
namespace {

using test::BlackCount;
using test::Owned;

rastGC Pen(int width) {
    rastGC gc;
    gc.color = 1;
    gc.lineWidth = width;
    return gc;
}

TEST(RastDraw, ThinLinesTruncateWideOnesRound) {
    Owned thin(test::BlankPicture(20, 20));
    const gLine line{2.9, 3.9, 10.9, 3.9};
    rastGC one = Pen(1);
    ASSERT_EQ(rastLine(thin.get(), &line, &one), 1);
    EXPECT_EQ(test::Text(thin.get())[3], "..#########.........");
    EXPECT_EQ(BlackCount(thin.get()), 9);
    Owned wide(test::BlankPicture(20, 20));
    rastGC three = Pen(3);
    ASSERT_EQ(rastLine(wide.get(), &line, &three), 1);
    EXPECT_TRUE(test::Black(wide.get(), 3, 4));
    EXPECT_TRUE(test::Black(wide.get(), 11, 4));
    EXPECT_FALSE(test::Black(wide.get(), 2, 4));
    EXPECT_FALSE(test::Black(wide.get(), 12, 4));
}

TEST(RastDraw, CapsFromWidthFive) {
    const gLine line{20, 20, 40, 20};
    Owned four(test::BlankPicture(40, 60));
    rastGC w4 = Pen(4);
    ASSERT_EQ(rastLine(four.get(), &line, &w4), 1);
    EXPECT_FALSE(test::Black(four.get(), 18, 20));
    Owned five(test::BlankPicture(40, 60));
    rastGC w5 = Pen(5);
    ASSERT_EQ(rastLine(five.get(), &line, &w5), 1);
    EXPECT_TRUE(test::Black(five.get(), 18, 20));
    EXPECT_TRUE(test::Black(five.get(), 42, 20));
}

TEST(RastDraw, PointsAndDegenerateLines) {
    Owned p(test::BlankPicture(20, 20));
    rastGC one = Pen(1);
    const gPoint outside{-1, 0};
    EXPECT_EQ(rastPoint(p.get(), &outside, &one), 1);
    EXPECT_EQ(BlackCount(p.get()), 0);
    rastGC three = Pen(3);
    const gLine dot{5.2, 5.4, 4.8, 4.6};
    ASSERT_EQ(rastLine(p.get(), &dot, &three), 1);
    EXPECT_EQ(BlackCount(p.get()), 9);
    EXPECT_TRUE(test::Black(p.get(), 4, 4));
    EXPECT_TRUE(test::Black(p.get(), 6, 6));
    // A pen wider than the picture is cut to its smaller side.
    Owned small(test::BlankPicture(6, 30));
    rastGC huge = Pen(100);
    const gLine across{0, 3, 29, 3};
    ASSERT_EQ(rastLine(small.get(), &across, &huge), 1);
    EXPECT_EQ(BlackCount(small.get()), 6 * 30);
}

TEST(RastDraw, FilledPolygonsNeedThreeDistinctVerticesClosed) {
    Owned p(test::BlankPicture(20, 20));
    rastGC one = Pen(1);
    gPoint open[] = {{0, 0}, {10, 0}, {10, 0}, {0, 10}};
    gPolygon poly{4, kGeometryOpen, open};
    rastClearLastError();
    EXPECT_EQ(rastDrawFilledPolygon(p.get(), &poly, &one), 0);
    EXPECT_EQ(rastGetLastError(), 12);
    gPoint closed[] = {{0, 0}, {10, 0}, {10, 0}, {0, 10}, {0, 0}};
    gPolygon triangle{5, kGeometryClosed, closed};
    ASSERT_EQ(rastDrawFilledPolygon(p.get(), &triangle, &one), 1);
    EXPECT_TRUE(test::Black(p.get(), 2, 2));
    EXPECT_FALSE(test::Black(p.get(), 9, 9));
    // The double fill rewrites the caller's vertices as (y, x) and fills the same triangle.
    Owned q(test::BlankPicture(20, 20));
    gPoint v[] = {{0, 0}, {10, 0}, {0, 10}, {0, 0}};
    gPolygon dbl{4, kGeometryClosed, v};
    ASSERT_EQ(rastDrawFilledPolygonDbl(q.get(), &dbl, &one), 1);
    EXPECT_EQ(v[1].x, 0);
    EXPECT_EQ(v[1].y, 10);
    EXPECT_TRUE(test::Black(q.get(), 2, 2));
    EXPECT_FALSE(test::Black(q.get(), 9, 9));
}

TEST(RastDraw, RectangleBoundsPolygonsAndPolylines) {
    Owned p(test::BlankPicture(20, 30));
    rastGC one = Pen(1);
    const gExtents wide{0, 0, 30, 10};
    EXPECT_EQ(rastDrawRectangle(p.get(), &wide, &one), 0);
    EXPECT_EQ(rastGetLastError(), 8);
    EXPECT_EQ(BlackCount(p.get()), 0);
    const gExtents box{2, 2, 8, 6};
    ASSERT_EQ(rastDrawRectangle(p.get(), &box, &one), 1);
    EXPECT_EQ(BlackCount(p.get()), 2 * 7 + 2 * 3);
    gPoint v[] = {{12, 2}, {20, 2}, {20, 9}};
    gPolyline pl{3, kGeometryOpen, v};
    ASSERT_EQ(rastDrawPolygon(p.get(), &pl, &one), 1);
    EXPECT_EQ(pl.closed, kGeometryClosed);
    EXPECT_TRUE(test::Black(p.get(), 16, 5));  // on the closing side
    gPolyline single{1, kGeometryOpen, v};
    const long before = BlackCount(p.get());
    EXPECT_EQ(rastDrawPline(p.get(), &single, &one), 1);
    EXPECT_EQ(BlackCount(p.get()), before);
}

TEST(RastDraw, ArcsWithHugeAnglesEndAndCirclesDraw) {
    Owned p(test::BlankPicture(100, 100));
    rastGC three = Pen(3);
    const gArc arc{50, 50, 30, 1e300, -1e300};
    EXPECT_EQ(rastDrawArc(p.get(), &arc, &three), 1);
    const gArc quarter{50, 50, 30, 0, 1.5707963267948966};
    Owned q(test::BlankPicture(100, 100));
    ASSERT_EQ(rastDrawArc(q.get(), &quarter, &three), 1);
    EXPECT_TRUE(test::Black(q.get(), 80, 50));
    EXPECT_TRUE(test::Black(q.get(), 50, 20));
    EXPECT_FALSE(test::Black(q.get(), 20, 50));
    const gCircle c{50, 50, 20};
    Owned disc(test::BlankPicture(100, 100));
    ASSERT_EQ(rastDrawFilledCircle(disc.get(), &c, &three), 1);
    EXPECT_TRUE(test::Black(disc.get(), 50, 50));
    EXPECT_EQ(rastDrawEllipticalArc(disc.get(), &c, &three), 0);
    EXPECT_EQ(rastGetLastError(), 10);
}

TEST(RastDraw, RefusedWhileRecording) {
    Owned p(test::BlankPicture(20, 20));
    ASSERT_EQ(rastUndoProtectImage(p.get()), 1);
    rastGC one = Pen(1);
    const gLine line{1, 1, 10, 10};
    EXPECT_EQ(rastLine(p.get(), &line, &one), 0);
    EXPECT_EQ(rastGetLastError(), 3);
}

}  // namespace
}  // namespace zun::kestrix
