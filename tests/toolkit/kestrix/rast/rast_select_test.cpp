#include <gtest/gtest.h>

#include <cmath>

#include "toolkit/kestrix/geometry/circles.h"
#include "toolkit/kestrix/rast/picture_text.h"
#include "toolkit/kestrix/rast/rast.h"

namespace zun::kestrix {
namespace {

using test::BlackCount;
using test::Owned;

TEST(RastSelect, ArgumentChecksAndConversions) {
    Owned page(test::BlankPicture(200, 200));
    Owned sel(test::BlankPicture(200, 200));
    gCircle fitted{};
    double width = 0;
    const gCircle tiny{50, 50, 1.0};
    EXPECT_EQ(rastSelectCircle(page.get(), sel.get(), &tiny, 0, 0, &fitted, &width), 0);
    EXPECT_EQ(rastGetLastError(), 2);
    EXPECT_EQ(rastSelectCircle(page.get(), sel.get(), &tiny, 2, 0, &fitted, &width), 0);
    EXPECT_EQ(rastGetLastError(), 8);
    EXPECT_EQ(rastSelectCircle(page.get(), nullptr, &tiny, 0, 0, &fitted, &width), 0);
    EXPECT_EQ(rastGetLastError(), 7);
    gLine out{};
    const gLine dot{10.2, 10.7, 10.9, 10.1};
    rastClearLastError();
    EXPECT_EQ(rastSelectLine(page.get(), sel.get(), &dot, 0, 0, 0, &out, &width), 0);
    EXPECT_EQ(rastGetLastError(), 0);
    EXPECT_EQ(rastSelectLine(page.get(), sel.get(), &dot, 3, 0, 0, &out, &width), 0);
    EXPECT_EQ(rastGetLastError(), 8);
    EXPECT_EQ(rastSelectLine(page.get(), sel.get(), &dot, 0, 0, 0, nullptr, &width), 0);
    EXPECT_EQ(rastGetLastError(), 6);
}

TEST(RastSelect, LineAndArcPicksReturnTheirFits) {
    Owned page(test::BlankPicture(400, 400));
    test::FillBox(page.get(), 99, 100, 101, 300);
    ASSERT_EQ(DrawArcTPicture(page.get(), 250, 200, 100, 3, 0.0, 1.5707963, 1), 1);
    Owned sel(test::BlankPicture(400, 400));
    const gLine line{100.7, 100.2, 100.4, 300.9};
    gLine fitted{};
    double width = 0;
    ASSERT_EQ(rastSelectLine(page.get(), sel.get(), &line, 0, 0, 0, &fitted, &width), 1);
    EXPECT_EQ(fitted.x1, 100);
    EXPECT_EQ(fitted.y1, 102);
    EXPECT_EQ(fitted.y2, 298);
    EXPECT_EQ(width, 4);
    const gArc arc{250, 200, 100, 0.1, 1.4};
    gArc fit{};
    Owned arcSel(test::BlankPicture(400, 400));
    ASSERT_EQ(rastSelectArc(page.get(), arcSel.get(), &arc, 0, 0, 0, &fit, &width), 1);
    EXPECT_NEAR(fit.xcenter, 250, 2);
    EXPECT_NEAR(fit.ycenter, 200, 2);
    EXPECT_NEAR(fit.radius, 100, 2);
    // The ends are looked for from the indicated ones along the arc, on traced pixels.
    EXPECT_NEAR(fit.stangle, 0.1, 0.05);
    EXPECT_NEAR(fit.endangle, 1.4, 0.05);
    EXPECT_FALSE(test::Black(arcSel.get(), 100, 200));  // the vertical stroke stays out
}

TEST(RastSelect, SegmentObjectsAndSpecklesThroughTheInterface) {
    Owned page(test::BlankPicture(200, 200));
    test::FillBox(page.get(), 20, 50, 180, 52);
    test::FillBox(page.get(), 30, 100, 31, 101);
    const gExtents whole{0, 0, 199, 199};
    Owned seg(test::BlankPicture(200, 200));
    const gPoint on{100.6, 51.3};
    ASSERT_EQ(rastSelectSegment(page.get(), seg.get(), &on, &whole), 1);
    EXPECT_EQ(BlackCount(seg.get()), 3 * 161);
    rastGC gc;
    Owned specks(test::BlankPicture(200, 200));
    ASSERT_EQ(rastSelectSpeckles(page.get(), specks.get(), &whole, &gc, 3.9), 1);
    EXPECT_EQ(BlackCount(specks.get()), 4);
    gPoint seeds[] = {{25, 51}, {30.5, 100.5}};
    const gPolyline list{2, kGeometryOpen, seeds};
    Owned objects(test::BlankPicture(200, 200));
    ASSERT_EQ(rastSelectObjectPoints(page.get(), objects.get(), &list, &whole, &gc), 1);
    EXPECT_EQ(BlackCount(objects.get()), 3 * 161 + 4);
    EXPECT_EQ(BlackCount(page.get()), 0);
    EXPECT_EQ(rastSelectSpeckles(page.get(), specks.get(), &whole, nullptr, 3), 0);
    EXPECT_EQ(rastGetLastError(), 5);
}

}  // namespace
}  // namespace zun::kestrix
