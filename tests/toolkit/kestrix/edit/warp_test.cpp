// The rubber-sheet warp: control points land on their targets, the frame stays, an identity pair
// changes nothing, and the triangulation is Delaunay (no vertex inside another triangle's
// circumcircle).
#include <cmath>
#include <random>

#include "edit_test_support.h"
#include "toolkit/kestrix/edit/warp.h"

namespace {

using namespace edit_test;
using zun::kestrix::WarpMesh;

int32_t Warp(std::vector<gPoint> source, std::vector<gPoint> target, int32_t mode) {
    reditWarp warp;
    warp.mode = mode;
    warp.count = int32_t(source.size());
    warp.source = source.data();
    warp.destination = target.data();
    return Edit(REDIT_WARP, &warp);
}

TEST(Warp, OnePairStretchesTheLeftAndCompressesTheRight) {
    Bitmap page(1000, 500);
    for (auto [x, y] : {std::pair{500, 250}, {250, 250}, {750, 250}, {0, 0}, {999, 499}})
        page.at(x, y) = 1;
    LoadImage(page);
    ASSERT_EQ(Warp({{500, 250}}, {{600, 250}}, kWarpMapOnly), 0);
    const Bitmap out = Current();
    for (auto [x, y] : {std::pair{600, 250}, {300, 250}, {800, 250}, {0, 0}, {999, 499}})
        EXPECT_EQ(out.at(x, y), 1) << x << "," << y;
    EXPECT_EQ(out.Count(), 5);
    EXPECT_EQ(Read(Session().selection).Count(), 0) << "the unwarped page is not kept";
}

TEST(Warp, IdentityPairChangesNothing) {
    Bitmap page(850, 1100);
    std::mt19937 rng(7);
    for (int32_t i = 0; i < 20000; ++i) page.at(int32_t(rng() % 850), int32_t(rng() % 1100)) = 1;
    for (int32_t y = 100; y < 140; ++y)
        for (int32_t x = 600; x < 660; ++x) page.at(x, y) = 1;
    LoadImage(page);
    ASSERT_EQ(Warp({{401, 333}}, {{401, 333}}, kWarpMapAndFill), 0);
    EXPECT_EQ(Current(), page);
}

TEST(Warp, NothingHappensWithoutPointsOrWithAnUnknownMode) {
    Bitmap page(64, 48);
    page.at(10, 10) = 1;
    LoadImage(page);
    EXPECT_EQ(Warp({}, {}, kWarpMapAndFill), 0);
    std::vector<gPoint> source = {{32, 24}, {10, 10}, {50, 30}, {20, 40}};
    std::vector<gPoint> target = source;
    reditWarp warp;
    warp.mode = 3;
    warp.count = 4;
    warp.source = source.data();
    warp.destination = target.data();
    EXPECT_EQ(Edit(REDIT_WARP, &warp), 0);
    EXPECT_DOUBLE_EQ(source[0].x, 0.5) << "the arrays are divided by the image size";
    EXPECT_DOUBLE_EQ(source[0].y, 0.5);
    EXPECT_EQ(Current(), page);
}

TEST(Warp, FirstPairOutsideTheImageIsLeftOut) {
    Bitmap page(200, 100);
    page.at(100, 50) = 1;
    LoadImage(page);
    ASSERT_EQ(Warp({{-40, 50}, {100, 50}}, {{0, 0}, {120, 50}}, kWarpMapOnly), 0);
    EXPECT_EQ(Current().at(120, 50), 1);
}

TEST(Warp, RandomPointsAreDelaunayAndHitTheirTargets) {
    std::mt19937 rng(11);
    std::uniform_real_distribution<double> ux(20, 980), uy(20, 480), jitter(-15, 15);
    std::vector<gPoint> source, target;
    for (int32_t i = 0; i < 30; ++i) {
        const gPoint p{std::floor(ux(rng)), std::floor(uy(rng))};
        source.push_back(p);
        target.push_back({std::floor(p.x + jitter(rng)), std::floor(p.y + jitter(rng))});
    }
    // The triangulation itself.
    std::vector<gPoint> s = source, t = target;
    reditWarp packet;
    packet.count = 30;
    packet.source = s.data();
    packet.destination = t.data();
    WarpMesh mesh;
    ASSERT_TRUE(zun::kestrix::TriangulateControlPoints(packet, 1000, 500, mesh));
    EXPECT_EQ(mesh.triangles.size(), 2u * 30 + 2) << "Euler: 2n + 2 triangles with 4 corners";
    for (const auto* tri : mesh.triangles) {
        const gPoint a = *tri->src[0], b = *tri->src[1], c = *tri->src[2];
        const double d = 2 * (a.x * (b.y - c.y) + b.x * (c.y - a.y) + c.x * (a.y - b.y));
        ASSERT_NE(d, 0.0);
        const double ux2 =
            ((a.x * a.x + a.y * a.y) * (b.y - c.y) + (b.x * b.x + b.y * b.y) * (c.y - a.y) +
             (c.x * c.x + c.y * c.y) * (a.y - b.y)) /
            d;
        const double uy2 =
            ((a.x * a.x + a.y * a.y) * (c.x - b.x) + (b.x * b.x + b.y * b.y) * (a.x - c.x) +
             (c.x * c.x + c.y * c.y) * (b.x - a.x)) /
            d;
        const double r = std::hypot(a.x - ux2, a.y - uy2);
        for (const gPoint& p : s)
            EXPECT_GE(std::hypot(p.x - ux2, p.y - uy2), r - 1e-9) << "empty circle";
    }
    // And the warp: a black pixel at every source lands on its target.
    Bitmap page(1000, 500);
    for (const gPoint& p : source) page.at(int32_t(p.x), int32_t(p.y)) = 1;
    LoadImage(page);
    ASSERT_EQ(Warp(source, target, kWarpMapOnly), 0);
    const Bitmap out = Current();
    for (const gPoint& p : target) EXPECT_EQ(out.at(int32_t(p.x), int32_t(p.y)), 1);
}

TEST(Warp, FillClosesTheGapsOfAStretchedSheet) {
    Bitmap page(400, 200);
    for (int32_t y = 60; y < 140; ++y)
        for (int32_t x = 100; x < 200; ++x) page.at(x, y) = 1;
    LoadImage(page);
    ASSERT_EQ(Warp({{200, 100}}, {{260, 100}}, kWarpMapAndFill), 0);
    const Bitmap filled = Current();
    LoadImage(page);
    ASSERT_EQ(Warp({{200, 100}}, {{260, 100}}, kWarpMapOnly), 0);
    const Bitmap mapped = Current();
    EXPECT_GT(filled.Count(), mapped.Count());
    // A row through the stretched block is solid once filled, tile borders aside.
    int32_t holes = 0;
    for (int32_t x = 130; x < 250; ++x) holes += filled.at(x, 100) == 0;
    EXPECT_LE(holes, 4);
}

}  // namespace
