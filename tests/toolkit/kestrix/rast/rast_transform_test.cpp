#include <gtest/gtest.h>

#include <cmath>

#include "toolkit/kestrix/rast/picture_text.h"
#include "toolkit/kestrix/rast/rast.h"

namespace zun::kestrix {
namespace {

using test::BlackCount;
using test::Owned;

TEST(RastTranslate, OutOfFrameClearsAndSmallMovesTruncate) {
    Owned p(test::BlankPicture(40, 50));
    test::FillBox(p.get(), 10, 10, 12, 12);
    Owned copy(rastTranslateImageData(p.get(), 51, 0, 1));
    ASSERT_NE(copy.get(), nullptr);
    EXPECT_NE(copy.get(), p.get());
    EXPECT_EQ(BlackCount(copy.get()), 0);
    EXPECT_EQ(BlackCount(p.get()), 9);
    Owned moved(rastTranslateImageData(p.get(), 2.9, -2.9, 1));
    ASSERT_NE(moved.get(), nullptr);
    EXPECT_TRUE(test::Black(moved.get(), 12, 8));
    EXPECT_FALSE(test::Black(moved.get(), 11, 12));
    EXPECT_EQ(rastTranslateImageData(p.get(), 51, 0, 0), p.get());
    EXPECT_EQ(BlackCount(p.get()), 0);
}

TEST(RastRotate, QuarterTurnIsCounterClockwise) {
    Owned p(test::BlankPicture(40, 70));
    for (int i = 0; i < 30; ++i) test::SetBlack(p.get(), 3 + 2 * i, i % 37);
    test::SetBlack(p.get(), 69, 0);
    gPoint origin{};
    Owned r(rastRotateImage(p.get(), 1.5707963267948966, &origin, 1));
    ASSERT_NE(r.get(), nullptr);
    ASSERT_EQ(r.get()->height, 70u);
    ASSERT_EQ(r.get()->width, 40u);
    const auto a = test::Bytes(p.get()), b = test::Bytes(r.get());
    for (int y = 0; y < 40; ++y)
        for (int x = 0; x < 70; ++x)
            EXPECT_EQ(a[y * 70 + x], b[(69 - x) * 40 + y]) << x << "," << y;
    EXPECT_EQ(origin.x, 0);
    EXPECT_EQ(origin.y, 69);
}

TEST(RastRotate, TurnAboutAPointKeepsTheFrameAndTheInk) {
    Owned p(test::BlankPicture(300, 300));
    test::FillBox(p.get(), 120, 140, 180, 160);
    test::FillBox(p.get(), 140, 100, 150, 200);
    const long ink = BlackCount(p.get());
    const gPoint centre{150, 150};
    for (double angle : {0.0, 2 * 3.141592653589793}) {
        Owned same(rastRotateImageData(p.get(), &centre, angle, 1));
        ASSERT_NE(same.get(), nullptr);
        EXPECT_EQ(test::Bytes(same.get()), test::Bytes(p.get()));
    }
    Owned turned(rastRotateImageData(p.get(), &centre, 30 * 3.141592653589793 / 180, 1));
    ASSERT_NE(turned.get(), nullptr);
    EXPECT_EQ(turned.get()->height, 300u);
    EXPECT_EQ(turned.get()->width, 300u);
    EXPECT_EQ(BlackCount(turned.get()), ink);
    EXPECT_TRUE(test::Black(turned.get(), 150, 150));
    // A huge angle ends.
    Owned any(rastRotateImageData(p.get(), &centre, 1e200, 1));
    EXPECT_NE(any.get(), nullptr);
}

TEST(RastMirror, FlipRoundsToWholeTilesAndShearsMayDoNothing) {
    Owned p(test::BlankPicture(40, 20));
    test::SetBlack(p.get(), 3, 0);
    Owned f(rastHorizontalMirrorImage(p.get(), nullptr, 1));
    ASSERT_NE(f.get(), nullptr);
    EXPECT_EQ(f.get()->height, 64u);
    EXPECT_TRUE(test::Black(f.get(), 3, 63));
    Owned small(test::BlankPicture(10, 10));
    test::SetBlack(small.get(), 2, 2);
    Owned s(rastShearImage(small.get(), 0.04, 0.04, 1));
    ASSERT_NE(s.get(), nullptr);
    EXPECT_NE(s.get(), small.get());
    EXPECT_EQ(test::Bytes(s.get()), test::Bytes(small.get()));
}

TEST(RastScale, WindowCropFactorsAndScalingAboutAPoint) {
    Owned p(test::BlankPicture(100, 100));
    test::FillBox(p.get(), 2, 2, 5, 5);
    const gExtents window{1, 1, 11, 6};
    Owned crop(rastScaleImageWindow(p.get(), 10, 5, &window));
    ASSERT_NE(crop.get(), nullptr);
    EXPECT_EQ(test::Text(crop.get())[1], ".####.....");
    EXPECT_EQ(BlackCount(crop.get()), 16);
    EXPECT_EQ(rastScaleImage(p.get(), 1, 0.005, 1), nullptr);
    EXPECT_EQ(rastGetLastError(), 8);
    const gPoint centre{50, 50};
    Owned corner(test::BlankPicture(100, 100));
    test::FillBox(corner.get(), 25, 25, 30, 30);
    // Doubled about (50, 50): columns 25..30 land on 0..11, cut at the picture's edge.
    Owned big(rastScaleImageData(corner.get(), &centre, 2, 2, 1));
    ASSERT_NE(big.get(), nullptr);
    EXPECT_EQ(big.get()->width, 100u);
    EXPECT_EQ(BlackCount(big.get()), 144);
    EXPECT_TRUE(test::Black(big.get(), 0, 0));
    EXPECT_TRUE(test::Black(big.get(), 11, 11));
    const gPoint far{5000, 5000};
    Owned missed(rastScaleImageData(corner.get(), &far, 2, 2, 1));
    ASSERT_NE(missed.get(), nullptr);
    EXPECT_EQ(BlackCount(missed.get()), 0);
}

}  // namespace
}  // namespace zun::kestrix
