// The 2D geometry module and the integer geometry.
#include <gtest/gtest.h>

#include <cmath>

#include "toolkit/kestrix/geometry/geo.h"
#include "toolkit/kestrix/geometry/int_geometry.h"

namespace zun::kestrix {
namespace {

TEST(GeoNormalizeAngle, StaysWithinOneTurn) {
    struct Case {
        double in, out;
    } cases[] = {{0, 0},
                 {-kGeoTwoPi, 0},  // a whole negative turn is 0, not 2 pi
                 {kGeoTwoPi, 0},
                 {-kGeoPi / 2, 3 * kGeoPi / 2},
                 {5 * kGeoPi, kGeoPi},
                 {-5 * kGeoPi, kGeoPi},
                 {-1e-9, 1e-9}};
    for (const Case& c : cases) {
        const double r = geoNormalizeAngle(c.in);
        EXPECT_NEAR(r, c.out, 1e-12) << c.in;
        EXPECT_GE(r, 0.0);
        EXPECT_LT(r, kGeoTwoPi);
    }
}

TEST(GeoAngles, AboutCentreAndOnArc) {
    EXPECT_EQ(geoAngleAboutCenter({1, 1}, {1, 1}), 0.0);
    EXPECT_NEAR(geoAngleAboutCenter({0, 0}, {0, -2}), 3 * kGeoPi / 2, 1e-12);
    const geoArc upper = {{0, 0}, 1, 0, kGeoPi};
    EXPECT_EQ(geoAngleOnArc(upper, kGeoPi / 2), 1);
    EXPECT_EQ(geoAngleOnArc(upper, 3 * kGeoPi / 2), 0);
    const geoArc wrapping = {{0, 0}, 1, 3 * kGeoPi / 2, kGeoPi / 2};
    EXPECT_EQ(geoAngleOnArc(wrapping, 0.1), 1);
    EXPECT_EQ(geoAngleOnArc(wrapping, kGeoPi), 0);
    EXPECT_NEAR(geoArcSweep(0, kGeoTwoPi), kGeoTwoPi, 1e-12);
    EXPECT_EQ(geoArcSweep(1, 1), 0.0);
}

// Sweeps far from one turn are reduced at once, not turn by turn; undefined ones are empty.
TEST(GeoAngles, SweepOfHugeAndUndefinedAngles) {
    EXPECT_NEAR(geoArcSweep(1, 1 - 3 * kGeoTwoPi - 0.5), kGeoTwoPi - 0.5, 1e-12);
    const double huge = geoArcSweep(1e300, -1e300);
    EXPECT_GE(huge, 0.0);
    EXPECT_LE(huge, kGeoTwoPi);
    EXPECT_EQ(geoArcSweep(0, -INFINITY), 0.0);
    EXPECT_EQ(geoArcSweep(0, std::nan("")), 0.0);
}

TEST(GeoLines, IntersectParallelVerticalAndSides) {
    geoPoint p;
    EXPECT_EQ(geoIntersectLines({{0, 0}, {2, 2}}, {{0, 2}, {2, 0}}, &p), 1);
    EXPECT_NEAR(p.x, 1, 1e-12);
    EXPECT_NEAR(p.y, 1, 1e-12);
    EXPECT_EQ(geoIntersectLines({{0, 0}, {1, 1}}, {{0, 1}, {1, 2}}, &p), 0);
    EXPECT_EQ(geoIntersectLines({{3, 0}, {3, 5}}, {{0, 1}, {1, 1}}, &p), 1);
    EXPECT_NEAR(p.x, 3, 1e-12);
    EXPECT_NEAR(p.y, 1, 1e-12);
    EXPECT_EQ(geoIntersectLines({{3, 0}, {3, 5}}, {{4, 0}, {4, 5}}, &p), 0);

    EXPECT_EQ(geoPointOnSegment({{0, 0}, {4, 4}}, {2, 2}), 1);
    EXPECT_EQ(geoPointOnSegment({{0, 0}, {4, 4}}, {5, 5}), 0);
    EXPECT_EQ(geoLineSide({{0, 0}, {4, 4}}, {1, 1}), 1);
    EXPECT_EQ(geoLineSide({{0, 0}, {4, 4}}, {1, 3}), 2);
    EXPECT_EQ(geoLineSide({{0, 0}, {4, 4}}, {3, 1}), 3);
}

TEST(GeoLines, FeetAndClosestPointsGiveSquaredDistances) {
    geoPoint foot;
    EXPECT_NEAR(geoPerpendicularFoot({{0, 0}, {4, 4}}, {0, 4}, &foot), 8, 1e-12);
    EXPECT_NEAR(foot.x, 2, 1e-12);
    EXPECT_NEAR(geoPerpendicularFoot({{1, 0}, {1, 9}}, {4, 3}, &foot), 9, 1e-12);
    EXPECT_EQ(foot.x, 1);
    EXPECT_EQ(foot.y, 3);
    EXPECT_NEAR(geoClosestPointOnSegment({{0, 0}, {4, 0}}, {6, 3}, &foot), 13, 1e-12);
    EXPECT_EQ(foot.x, 4);
}

TEST(GeoCircles, ThroughThreePointsAndArcDirection) {
    geoCircle c;
    ASSERT_EQ(geoCircleThrough3Points({1, 0}, {0, 1}, {-1, 0}, &c), 1);
    EXPECT_NEAR(c.centre.x, 0, 1e-12);
    EXPECT_NEAR(c.radius, 1, 1e-12);
    EXPECT_EQ(geoCircleThrough3Points({0, 0}, {1, 1}, {2, 2}, &c), 0);
    EXPECT_EQ(geoCircleThrough3Points({0, 0}, {0, 0}, {2, 2}, &c), 0);

    // Counter-clockwise points keep their order; clockwise ones are swapped so that the arc still
    // passes the second point.
    geoArc arc;
    ASSERT_EQ(geoArcThrough3Points({1, 0}, {0, 1}, {-1, 0}, &arc), 1);
    EXPECT_NEAR(arc.startAngle, 0, 1e-12);
    EXPECT_NEAR(arc.endAngle, kGeoPi, 1e-12);
    ASSERT_EQ(geoArcThrough3Points({-1, 0}, {0, 1}, {1, 0}, &arc), 1);
    EXPECT_NEAR(arc.startAngle, 0, 1e-12);
    EXPECT_NEAR(arc.endAngle, kGeoPi, 1e-12);
    geoPoint mid;
    geoArcMidpoint(arc, &mid);
    EXPECT_NEAR(mid.x, 0, 1e-12);
    EXPECT_NEAR(mid.y, 1, 1e-12);
    ASSERT_EQ(geoArcThrough3Points({-1, 0}, {0, -1}, {1, 0}, &arc), 1);
    geoArcMidpoint(arc, &mid);
    EXPECT_NEAR(mid.y, -1, 1e-12);
}

TEST(GeoCircles, ClassifyIntersectAndNearest) {
    const geoCircle unit = {{0, 0}, 1};
    EXPECT_EQ(geoCircleClassifyPoint(unit, {1, 0}), 1);
    EXPECT_EQ(geoCircleClassifyPoint(unit, {0.5, 0}), 2);
    EXPECT_EQ(geoCircleClassifyPoint(unit, {2, 0}), 3);

    geoPoint a, b;
    EXPECT_EQ(geoIntersectLineCircle({{-5, 0}, {5, 0}}, unit, &a, &b), 2);
    EXPECT_NEAR(std::fabs(a.x), 1, 1e-12);
    EXPECT_NEAR(a.x + b.x, 0, 1e-12);
    EXPECT_EQ(geoIntersectLineCircle({{-5, 1}, {5, 1}}, unit, &a, &b), 1);
    EXPECT_EQ(geoIntersectLineCircle({{-5, 2}, {5, 2}}, unit, &a, &b), 0);
    EXPECT_EQ(geoIntersectLineArc({{-5, 0}, {5, 0}}, {{0, 0}, 1, -0.5, 0.5}, &a, &b), 1);
    EXPECT_NEAR(a.x, 1, 1e-12);

    geoPoint n;
    EXPECT_NEAR(geoCircleNearestPoint(unit, {3, 0}, &n), 4, 1e-12);
    // The nearest point of the upper half circle to a point below is an end point.
    EXPECT_NEAR(geoArcNearestPoint({{0, 0}, 1, 0, kGeoPi}, {0.9, -3}, &n), 0.01 + 9, 1e-9);
    EXPECT_NEAR(n.x, 1, 1e-12);
    EXPECT_NEAR(geoArcNearestPoint({{0, 0}, 1, 0, kGeoPi}, {0, 3}, &n), 4, 1e-12);
}

TEST(GeoPolylines, FacetArcsCirclesAndEllipses) {
    geoPoint points[7];
    geoPolyline line = {{}, 0, points};
    ASSERT_EQ(geoArcToPolyline({{0, 0}, 2, kGeoPi / 2, 0}, 6, &line), 1);  // a sweep of 3/2 pi
    EXPECT_EQ(line.count, 7);
    EXPECT_NEAR(points[6].x, 2, 1e-12);
    EXPECT_NEAR(points[4].x, 0, 1e-12);
    EXPECT_NEAR(points[4].y, -2, 1e-12);
    EXPECT_NEAR(line.extents.xmin, -2, 1e-12);
    EXPECT_NEAR(line.extents.ymax, 2, 1e-12);
    ASSERT_EQ(geoEllipseToPolyline({{1, 1}, 3, 1, kGeoPi / 2, 0, 0}, 4, &line), 1);
    EXPECT_NEAR(points[0].x, 1, 1e-12);
    EXPECT_NEAR(points[0].y, 4, 1e-12);
    EXPECT_NEAR(points[1].x, 0, 1e-12);
    geoPoint s, e;
    geoEllipseArcEndPoints({{0, 0}, 2, 1, 0, 0, kGeoPi / 2}, &s, &e);
    EXPECT_NEAR(s.x, 2, 1e-12);
    EXPECT_NEAR(e.y, 1, 1e-12);

    geoEntityList list = {0, nullptr, nullptr};
    geoAppendArc(&list, {{0, 0}, 1, 0, 1});
    geoAppendArc(&list, {{0, 0}, 2, 0, 1});
    EXPECT_EQ(list.count, 2);
    EXPECT_EQ(list.last->arc.radius, 2);
    geoFreeEntityList(&list);
    EXPECT_EQ(list.first, nullptr);
}

TEST(IsqrtRound, RoundsHalvesUpAndIsExactOnSquares) {
    EXPECT_EQ(isqrt_round(0), 0);
    EXPECT_EQ(isqrt_round(2), 1);
    EXPECT_EQ(isqrt_round(3), 2);
    EXPECT_EQ(isqrt_round(24), 5);
    EXPECT_EQ(isqrt_round(-9), 3);
    EXPECT_EQ(isqrt_round(2147483646), 46341);
    for (int32_t i = 0; i <= 32767; ++i) ASSERT_EQ(isqrt_round(i * i), i);
    for (int32_t i = 1; i <= 32767; i += 7) {
        ASSERT_EQ(isqrt_round(i * i + i), i) << i;  // just below (i + 1/2)^2
        ASSERT_EQ(isqrt_round(i * i + i + 1), i + 1) << i;
    }
}

TEST(IntGeometry, CircleArcPixelsAndBoxes) {
    int32_t cx, cy, r;
    ASSERT_EQ(CircleThrough3PointsInt(10, 0, 0, 10, -10, 0, &cx, &cy, &r), 1);
    EXPECT_EQ(cx, 0);
    EXPECT_EQ(cy, 0);
    EXPECT_EQ(r, 10);
    EXPECT_EQ(CircleThrough3PointsInt(0, 0, 5, 5, 10, 10, &cx, &cy, &r), 0);

    int32_t sx, sy, mx, my, ex, ey;
    ArcToIntegerGeometry({{100, 100}, 10, 0, kGeoPi}, &sx, &sy, &mx, &my, &ex, &ey);
    EXPECT_EQ(sx, 110);
    EXPECT_EQ(sy, 100);
    EXPECT_EQ(mx, 100);
    EXPECT_EQ(my, 90);  // the middle of the upper half lies above the centre on the screen
    EXPECT_EQ(ex, 90);

    // From the top down the left side to the bottom: the box takes the leftmost point only.
    IntBox box = ArcBoundingBoxInt({50, 40}, {50, 60}, {50, 50}, 10);
    EXPECT_EQ(box.x0, 40);
    EXPECT_EQ(box.x1, 50);
    EXPECT_EQ(box.y0, 40);
    EXPECT_EQ(box.y1, 60);
    box = ArcBoundingBoxInt({50, 60}, {50, 40}, {50, 50}, 10);
    EXPECT_EQ(box.x0, 50);
    EXPECT_EQ(box.x1, 60);
    box = ArcBoundingBoxInt({60, 50}, {60, 50}, {50, 50}, 10);
    EXPECT_EQ(box.x0, 40);
    EXPECT_EQ(box.y1, 60);
}

}  // namespace
}  // namespace zun::kestrix
