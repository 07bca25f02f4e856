// Fixed-point geometry, regression accumulators and the run-length canvas.
#include <gtest/gtest.h>

#include <array>
#include <cmath>

#include "toolkit/cr2vlib/vr_geometry.h"
#include "toolkit/cr2vlib/vr_raster.h"
#include "toolkit/cr2vlib/vr_record_geometry.h"
#include "toolkit/cr2vlib/vr_regres.h"
#include "toolkit/cr2vlib/vr_test_support.h"

namespace zun::cr2vlib::test {
namespace {

TEST(Geometry, UnitDirections) {
    struct Case {
        std::int32_t dx, dy;
        std::int16_t ux, uy;
    };
    for (const Case& c : {Case{5, -5, 23169, -23169}, Case{0, 7, 0, 32767}, Case{0, 0, 0, 0},
                          Case{-9, 0, -32767, 0}}) {
        std::int16_t ux, uy;
        vrUnitDirection(c.dx, c.dy, &ux, &uy);
        EXPECT_EQ(ux, c.ux) << c.dx << "," << c.dy;
        EXPECT_EQ(uy, c.uy) << c.dx << "," << c.dy;
    }
}

TEST(Geometry, RangeIsTestedUnsigned) {
    EXPECT_EQ(vrInRange({-1, 0}), 2);
    EXPECT_EQ(vrInRange({kVrCoordinateMax, 0}), 1);
    EXPECT_EQ(vrInRange({kVrCoordinateMax + 1, 0}), 2);
}

TEST(Geometry, CircleThroughThreePointsDoesNotOverflow) {
    VrPoint c{};
    std::int32_t r = 0;
    ASSERT_EQ(vrCircleThrough3Points({1000, 2000}, {2000, 1000}, {3000, 2000}, &c, &r), 1);
    EXPECT_EQ(c.x, 2000);
    EXPECT_EQ(c.y, 2000);
    EXPECT_EQ(r, 1000);
    c = VrPoint{-5, -5};
    EXPECT_EQ(vrCircleThrough3Points({0, 0}, {5, 5}, {10, 10}, &c, &r), 0);
    EXPECT_EQ(c.x, -5);  // collinear: outputs untouched
}

TEST(Geometry, AngleCodes) {
    const float down = float(M_PI / 2);
    EXPECT_EQ(vrAngleCode({0, 0}, {0, 5}),
              static_cast<std::int32_t>(down / (2 * M_PI) * 2147483647.0));
    EXPECT_EQ(vrAngleCode({0, 0}, {5, 0}), 0);
    // A tiny negative angle rounds to a float of 2 pi: the last code, not an overflow.
    EXPECT_EQ(vrAngleCode({0, 0}, {100000000, -1}), kVrLargestAngleCode);
    EXPECT_FLOAT_EQ(vrAngleBetween({0, 0}, {5, 0}, {5, 0}), float(2 * M_PI));
}

TEST(Regres, IntegerSquareRoot) {
    struct Case {
        std::uint32_t a, root;
    };
    for (const Case& c :
         {Case{0, 0}, Case{1, 1}, Case{2, 1}, Case{3, 2}, Case{6, 2}, Case{7, 3},
          Case{1073676289, 32767}, Case{1000000000, 31623}, Case{4294967295u, 65536}})
        EXPECT_EQ(vrIsqrt(c.a), c.root) << c.a;
}

bool SameSums(const VrRegres& a, const VrRegres& b) {
    return a.n == b.n && a.sx == b.sx && a.sy == b.sy && a.sxx == b.sxx && a.syy == b.syy &&
           a.sxy == b.sxy && a.sxxx == b.sxxx && a.syyy == b.syyy && a.sxxy == b.sxxy &&
           a.sxyy == b.sxyy && a.sxxxx == b.sxxxx && a.syyyy == b.syyyy && a.sxxyy == b.sxxyy;
}

TEST(Regres, SetPointEqualsRepeatedAdds) {
    for (std::uint16_t w : {1, 2, 65535}) {
        VrRegres set, added{};
        vrRegresSetPoint(65535, 65535, w, &set);
        for (std::uint32_t k = 0; k < w; ++k) vrRegresAddPoint(&added, 65535, 65535);
        EXPECT_TRUE(SameSums(set, added)) << w;
    }
}

TEST(Regres, SubtractUndoesAdd) {
    VrRegres a{}, b{}, sum, back;
    for (std::uint16_t k = 0; k < 300; ++k) vrRegresAddPoint(&a, 60000 + k, 65535 - k);
    for (std::uint16_t k = 0; k < 200; ++k) vrRegresAddPoint(&b, 65535, k);
    vrRegresAdd(&a, &b, &sum);
    vrRegresSub(&sum, &b, &back);
    EXPECT_TRUE(SameSums(a, back));
}

TEST(Regres, LineFits) {
    VrRegres h{}, v{};
    for (std::uint16_t x = 10; x < 30; ++x) vrRegresAddPoint(&h, x, 5);
    for (std::uint16_t y = 10; y < 30; ++y) vrRegresAddPoint(&v, 7, y);
    VrLineFit fit{};
    EXPECT_EQ(vrRegresDirection(&h, fit_flags::kDeviation, &fit), 0);
    EXPECT_EQ(fit.dx, 32767);
    EXPECT_EQ(fit.dy, 0);
    EXPECT_EQ(fit.x, 20);  // (390 + 10) / 20
    EXPECT_EQ(fit.y, 5);
    vrRegresDirection(&v, 0, &fit);
    EXPECT_EQ(fit.dx, 0);
    EXPECT_EQ(fit.dy, 32767);
    VrRegres one{};
    vrRegresAddPoint(&one, 3, 3);
    fit = VrLineFit{1, 1, 1, 1};
    EXPECT_EQ(vrRegresDirection(&one, 1, &fit), kVrNoFit);
    EXPECT_EQ(fit.dx, 0);
}

TEST(Regres, CircleFitsFarFromTheOrigin) {
    // Four points on radius 10, then rings of radius 10, 20 and 50 near the origin and at
    // (20000, 20000): the fit must not depend on where the ring lies.
    VrRegres four{};
    for (auto [x, y] :
         {std::pair{110, 100}, std::pair{100, 110}, std::pair{90, 100}, std::pair{100, 90}})
        vrRegresAddPoint(&four, x, y);
    VrCircleFit c{};
    vrRegresFitCircle(&four, 0, &c);
    EXPECT_EQ(c.radius, 10);
    vrRegresFitCircle(&four, fit_flags::kExtended, &c);
    EXPECT_EQ(c.radius, 10240);
    EXPECT_EQ(c.x, 102400);
    for (std::int32_t radius : {10, 20, 50}) {
        std::int16_t codes[2];
        for (std::int32_t place = 0; place < 2; ++place) {
            const std::int32_t cx = place ? 20000 : 60, cy = cx;
            VrRegres ring{};
            for (std::int32_t y = cy - radius - 1; y <= cy + radius + 1; ++y)
                for (std::int32_t x = cx - radius - 1; x <= cx + radius + 1; ++x) {
                    const double d = std::hypot(x - cx, y - cy);
                    if (std::fabs(d - radius) < 0.5) vrRegresAddPoint(&ring, x, y);
                }
            codes[place] = vrRegresFitCircle(&ring, fit_flags::kDeviation, &c);
            EXPECT_EQ(c.x, cx);
            EXPECT_EQ(c.radius, radius);
        }
        EXPECT_GT(codes[0], 0);
        EXPECT_NEAR(codes[1], codes[0], 1) << "radius " << radius;
    }
    VrRegres one{};
    vrRegresAddPoint(&one, 4, 4);
    EXPECT_EQ(vrRegresFitCircle(&one, 1, &c), kVrNoFit);
}

// ------------------------------------------------------------------ the canvas

using Canvas = PoolTest;

std::vector<std::array<std::uint16_t, 3>> Runs(VrRaster* r) {
    std::vector<std::array<std::uint16_t, 3>> runs;
    std::uint16_t x, row, length;
    vrRasterRewind(r);
    while (vrRasterNextRun(r, &x, &row, &length)) runs.push_back({x, row, length});
    return runs;
}

std::size_t Area(VrRaster* r) {
    std::size_t n = 0;
    for (const auto& run : Runs(r)) n += run[2];
    return n;
}

TEST_F(Canvas, SpansMergeAndSplit) {
    using Run = std::array<std::uint16_t, 3>;
    VrRaster* r = vrRasterCreate(4, 20);
    EXPECT_TRUE(Runs(r).empty());
    vrRasterSetSpan(r, 0, 1, 3);
    vrRasterSetSpan(r, 3, 1, 2);  // touches: one run 0..4
    EXPECT_EQ(Runs(r), (std::vector<Run>{{0, 1, 5}}));
    vrRasterSetSpan(r, 6, 1, 2);
    vrRasterSetSpan(r, 10, 1, 2);
    vrRasterSetSpan(r, 4, 1, 7);  // bridges three runs
    EXPECT_EQ(Runs(r), (std::vector<Run>{{0, 1, 12}}));
    vrRasterClearSpan(r, 4, 1, 2);
    EXPECT_EQ(Runs(r), (std::vector<Run>{{0, 1, 4}, {6, 1, 6}}));
    EXPECT_EQ(vrRasterSetSpan(r, 17, 2, 3), 1);  // reaches the last column
    EXPECT_EQ(vrRasterSetSpan(r, 18, 2, 3), 0);  // one beyond
    EXPECT_EQ(vrRasterSetSpan(r, 0, 4, 1), 0);   // row beyond
    vrRasterFree(r);
}

TEST_F(Canvas, ClearedCanvasStaysEmptyUntilSet) {
    VrRaster* r = vrRasterCreate(4, 20);
    vrRasterClearSpan(r, 0, 0, 5);
    EXPECT_TRUE(Runs(r).empty());
    PicturePtr p = MakePicture(10, 30);
    EXPECT_EQ(vrRasterToTPicture(p.get(), r, 2), 1);
    vrRasterSetSpan(r, 2, 3, 4);
    EXPECT_EQ(vrRasterToTPicture(p.get(), r, 2), 1);
    std::int32_t runs[40];
    kx::GetRowRunsTPicture(p.get(), 5, runs, 0, 29, nullptr);
    EXPECT_EQ(runs[0], 2);
    EXPECT_EQ(runs[1], 6);
    vrRasterFree(r);
}

TEST_F(Canvas, DisksOfSmallDiameters) {
    struct Case {
        std::uint16_t diameter;
        std::size_t area;
    };
    for (const Case& c : {Case{1, 1}, Case{2, 2}, Case{3, 2}, Case{4, 16}, Case{5, 16}}) {
        VrRaster* r = vrRasterCreate(40, 40);
        vrRasterDisk(1, r, 20, 20, c.diameter);
        EXPECT_EQ(Area(r), c.area) << c.diameter;
        vrRasterFree(r);
    }
    VrRaster* r = vrRasterCreate(40, 40);
    vrRasterDisk(1, r, 20, 20, 4);
    using Run = std::array<std::uint16_t, 3>;
    EXPECT_EQ(Runs(r),
              (std::vector<Run>{{19, 18, 2}, {18, 19, 4}, {18, 20, 4}, {18, 21, 4}, {19, 22, 2}}));
    vrRasterFree(r);
}

TEST_F(Canvas, QuarterArcPassesItsPenPositions) {
    VrRaster* r = vrRasterCreate(40, 40);
    vrRasterArc(1, r, 20, 20, 20, 25, 25, 20, 1);
    Pixels got;
    for (const auto& run : Runs(r))
        for (std::uint16_t k = 0; k < run[2]; ++k) got.insert({run[0] + k, run[1]});
    const Pixels want = {{25, 20}, {25, 21}, {25, 22}, {24, 22}, {24, 23},
                         {24, 24}, {23, 24}, {22, 25}, {21, 25}, {20, 25}};
    EXPECT_EQ(got, want);
    vrRasterFree(r);
}

TEST_F(Canvas, TriangleFillsBetweenItsSlantedEdges) {
    VrRaster* r = vrRasterCreate(20, 20);
    const VrRasterPoint t[3] = {{2, 10}, {12, 10}, {2, 0}};
    vrRasterPolygon(1, r, t, 3);
    std::size_t area = 0;
    for (const auto& run : Runs(r)) {
        EXPECT_EQ(run[0], 2);
        EXPECT_EQ(run[2], run[1] + 1);  // row y spans columns 2 .. 2 + y
        area += run[2];
    }
    EXPECT_EQ(area, 66u);
    vrRasterFree(r);
}

TEST_F(Canvas, ThickSegmentsCoverTheirLength) {
    VrRaster* r = vrRasterCreate(60, 60);
    vrRasterSegment(1, r, 10, 30, 50, 30, 5);
    // Disks of radius 2 at the ends and the band of rows 28..32 between.
    for (const auto& run : Runs(r))
        if (run[1] == 30) {
            EXPECT_EQ(run[0], 8);
            EXPECT_EQ(run[0] + run[2] - 1, 51);
        }
    vrRasterFree(r);
    r = vrRasterCreate(60, 60);
    vrRasterSegment(1, r, 10, 10, 40, 40, 1);
    EXPECT_EQ(Area(r), 31u);
    vrRasterFree(r);
}

}  // namespace
}  // namespace zun::cr2vlib::test

namespace zun::cr2vlib::test {
namespace {

TEST(Geometry, LinesAndCircles) {
    VrPoint a{}, b{};
    // A line missing the circle within the discriminant band touches it once.
    EXPECT_EQ(vrIntersectLineCircle({0, 10}, 10, {-50, 0}, {50, 0}, &a, &b), 1);
    EXPECT_EQ(a.x, 0);
    EXPECT_EQ(a.y, 0);
    EXPECT_EQ(vrIntersectLineCircle({100, 100}, 10, {0, 100}, {200, 100}, &a, &b), 3);
    EXPECT_EQ(a.x, 90);
    EXPECT_EQ(b.x, 110);
    // Circles touching from inside: one point, on the larger circle.
    vrSetGeomTolerance(1);
    EXPECT_EQ(vrIntersectCircles({100, 100}, 20, {110, 100}, 10, &a, &b), 1);
    EXPECT_EQ(a.x, 120);
    EXPECT_EQ(vrIntersectCircles({100, 100}, 20, {100, 100}, 5, &a, &b), 0);  // concentric
}

TEST(Geometry, RecordIntersectionsPickTheJunctionsPoint) {
    VrRecord blob{}, line{}, circle{}, tangent{};
    blob.type = kVrBlob << 12;
    blob.centreX = 150, blob.centreY = 100;
    line.type = kVrLine << 12;
    line.x1 = 0, line.y1 = 100, line.x2 = 150, line.y2 = 100;
    line.carrierX = 0, line.carrierY = 100, line.dirX = 32767, line.dirY = 0;
    line.endJunction = &blob;
    circle.type = kVrCircle << 12;
    circle.carrierX = 100, circle.carrierY = 100, circle.radius = 40;
    VrPoint x{};
    EXPECT_EQ(vrIntersectRecords(&blob, &line, &circle, &x), 1);
    EXPECT_EQ(x.x, 140);  // nearer the line's end at the junction
    tangent = line;
    tangent.carrierY = 60, tangent.y1 = tangent.y2 = 60;
    EXPECT_EQ(vrIntersectRecords(&blob, &tangent, &circle, &x), 2);
    EXPECT_EQ(x.x, 100);
    VrRecord other = line;
    other.carrierX = 120, other.carrierY = 0, other.dirX = 0, other.dirY = 32767;
    EXPECT_EQ(vrIntersectRecords(&blob, &line, &other, &x), 1);
    EXPECT_EQ(x.x, 120);
    EXPECT_EQ(x.y, 100);
}

}  // namespace
}  // namespace zun::cr2vlib::test
