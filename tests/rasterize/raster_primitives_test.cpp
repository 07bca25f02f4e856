// The clippers decide only whether a shape can touch the image: whole-outside shapes are not
// sent, partly-inside shapes are sent whole. Cases on a 1000 x 1000 image in pixels (y down).
#include "rasterize/raster_primitives.h"

#include <gtest/gtest.h>

#include "shell/settings.h"

namespace {

class ClipTest : public ::testing::Test {
protected:
    void SetUp() override {
        CurrentSettings().widthPixels = 1000;
        CurrentSettings().heightPixels = 1000;
    }
};

struct ClipCase {
    const char* what;
    int32_t kind;
    double shape[5];
    double tolerance;
    int32_t expected;
};

TEST_F(ClipTest, ShapesAgainstTheWidenedImage) {
    const double pi = 3.141592653589793;
    const ClipCase cases[] = {
        {"line left of the pen", kClipShapeLine, {-50, 10, -20, 10}, 5, kClipOutside},
        {"line within a wide pen", kClipShapeLine, {-50, 10, -20, 10}, 60, kClipInside},
        {"line crossing the left side", kClipShapeLine, {-10, 50, 50, 50}, 5, kClipPartly},
        {"line inside", kClipShapeLine, {10, 10, 900, 700}, 5, kClipInside},
        {"line through the image", kClipShapeLine, {-100, 500, 1100, 500}, 5, kClipPartly},
        {"point line outside", kClipShapeLine, {-20, 10, -20, 10}, 5, kClipOutside},
        {"point line inside", kClipShapeLine, {20, 10, 20, 10}, 5, kClipInside},
        {"small circle", kClipShapeCircle, {500, 500, 30}, 5, kClipInside},
        {"circle enclosing the image", kClipShapeCircle, {500, 500, 800}, 5, kClipInside},
        {"huge circle", kClipShapeCircle, {500, 500, 2000}, 5, kClipOutside},
        {"circle crossing an edge", kClipShapeCircle, {0, 500, 100}, 5, kClipPartly},
        {"circle away from the image", kClipShapeCircle, {-300, 500, 100}, 5, kClipOutside},
        {"arc inside", kClipShapeArc, {500, 500, 100, 0, pi}, 5, kClipInside},
        {"arc outside", kClipShapeArc, {-300, 500, 100, 0, pi}, 5, kClipOutside},
        {"arc crossing the top", kClipShapeArc, {500, 0, 100, 0, pi}, 5, kClipPartly},
        {"point outside", kClipShapePoint, {1006, 3}, 5, kClipOutside},
        {"unknown kind", 5, {0, 0}, 5, 0},
    };
    for (const ClipCase& c : cases)
        EXPECT_EQ(ClipShapeToImage(c.shape, c.kind, c.tolerance), c.expected) << c.what;
}

TEST_F(ClipTest, LinePiecesAtBothEnds) {
    const zun::kestrix::geoExtents r{0, 0, 100, 100};
    zun::kestrix::geoSegment inside, start, end;
    EXPECT_EQ(ClipLineToRect({{-50, 50}, {150, 50}}, r, &inside, &start, &end), kClipPartly);
    EXPECT_DOUBLE_EQ(inside.p1.x, 0);
    EXPECT_DOUBLE_EQ(inside.p2.x, 100);
    EXPECT_DOUBLE_EQ(start.p1.x, -50);
    EXPECT_DOUBLE_EQ(end.p2.x, 150);
}

TEST_F(ClipTest, CirclePiecesAlternate) {
    // A circle centred on the right edge: the half towards the image is the inside piece.
    zun::kestrix::geoEntityList inside{0, nullptr, nullptr};
    zun::kestrix::geoEntityList outside{0, nullptr, nullptr};
    EXPECT_EQ(ClipCircleToRect({{100, 50}, 10}, {0, 0, 100, 100}, 1, &inside, &outside),
              kClipPartly);
    EXPECT_EQ(inside.count + outside.count, 3);
    double insideSweep = 0;
    for (auto* e = inside.first; e; e = e->next)
        insideSweep += zun::kestrix::geoArcSweep(e->arc.startAngle, e->arc.endAngle);
    EXPECT_NEAR(insideSweep, 3.141592653589793, 1e-9);
    zun::kestrix::geoFreeEntityList(&inside);
    zun::kestrix::geoFreeEntityList(&outside);
}

TEST(StrokeCollector, GrowsByFortyEightPoints) {
    PointPairList collector;
    collector.mode = kCollectStrokes;
    for (int32_t i = 0; i < 24; ++i) ASSERT_EQ(collector.Add({1.0 * i, 0}, {1.0 * i, 1}), 0);
    EXPECT_EQ(collector.count, 48);
    EXPECT_EQ(collector.items.size(), 48u);
    ASSERT_EQ(collector.Add({24, 0}, {24, 1}), 0);
    EXPECT_EQ(collector.count, 50);
    EXPECT_EQ(collector.items.size(), 96u);
    EXPECT_DOUBLE_EQ(collector.items[49].x, 24);
}

}  // namespace
