// Near and far points of candidates at the ends of an arc chain.
//
// The chain is the quarter of the circle about (100, 100), radius 50, from (150, 100) at angle 0
// to (100, 50) at angle -90 degrees (decreasing atan2, pixel space): the upper right quarter as
// drawn. Past its start lie the points below y = 100, past its end those left of x = 100.
#include "toolkit/cr2vlib/desegment/vr_arc_sector.h"

#include <gtest/gtest.h>

#include <numbers>

#include "toolkit/cr2vlib/desegment/deseg_fixture.h"
#include "toolkit/kestrix/picture/tool_error.h"

namespace zun::cr2vlib::test {
namespace {

constexpr double kDegree = std::numbers::pi / 180;

class ArcSector : public DesegTest {
protected:
    void SetUp() override {
        DesegTest::SetUp();
        chain = Arc(nullptr, nullptr, 100, 100, 50, 0, -90 * kDegree);
    }
    VrRecord* ArcPiece(double fromDegrees, double toDegrees) {
        return Arc(nullptr, nullptr, 100, 100, 50, fromDegrees * kDegree, toDegrees * kDegree);
    }
    VrRecord* Straight(std::int32_t x1, std::int32_t y1, std::int32_t x2, std::int32_t y2) {
        return Line(nullptr, nullptr, x1, y1, x2, y2);
    }
    VrRecord* chain = nullptr;
    VrPoint nearPoint{}, farPoint{};
};

TEST_F(ArcSector, StraightCandidatesAreJudgedByTheirFarEnd) {
    struct Case {
        std::int32_t side, x1, y1, x2, y2, accepted;
    };
    const Case cases[] = {
        {kVrChainStart, 150, 102, 145, 130, 1},  // goes on below the start
        {kVrChainStart, 150, 102, 140, 95, 0},   // folds back into the chain's side, however near
        {kVrChainEnd, 70, 55, 98, 50, 1},        // goes on left of the end, given backwards
        {kVrChainEnd, 98, 50, 120, 55, 0},
    };
    for (const Case& c : cases) {
        VrRecord* line = Straight(c.x1, c.y1, c.x2, c.y2);
        EXPECT_EQ(Get_near_and_far_points(chain, line, c.side, &nearPoint, &farPoint), c.accepted)
            << c.x2 << " " << c.y2;
        if (c.accepted) {
            const VrPoint e = c.side == kVrChainStart ? VrPoint{150, 100} : VrPoint{100, 50};
            EXPECT_LT(vrDistSq(nearPoint, e), vrDistSq(farPoint, e));
        }
    }
}

TEST_F(ArcSector, CurvedCandidatesByTheirEndsInTheSector) {
    // Wholly inside the sector: accepted, the circle tests of the caller decide.
    VrRecord* inside = ArcPiece(-20, -40);
    ASSERT_EQ(Get_near_and_far_points(chain, inside, kVrChainStart, &nearPoint, &farPoint), 1);
    EXPECT_EQ(nearPoint.x, inside->x1);
    EXPECT_EQ(farPoint.x, inside->x2);
    // Both ends past the start: the one nearer the start joins.
    VrRecord* beyond = ArcPiece(30, 10);
    ASSERT_EQ(Get_near_and_far_points(chain, beyond, kVrChainStart, &nearPoint, &farPoint), 1);
    EXPECT_EQ(nearPoint.y, beyond->y2);
    // Neither in the sector nor past the start.
    EXPECT_EQ(
        Get_near_and_far_points(chain, ArcPiece(-120, -150), kVrChainStart, &nearPoint, &farPoint),
        0);
    // One end inside, near the start, the other neither inside nor past it.
    VrRecord* across = ArcPiece(-10, -120);
    ASSERT_EQ(Get_near_and_far_points(chain, across, kVrChainStart, &nearPoint, &farPoint), 1);
    EXPECT_EQ(nearPoint.x, across->x1);
}

TEST_F(ArcSector, OneEndInsideAndOnePastTheStartCrossingTheRadialLine) {
    // From 40 degrees past the start to 10 degrees inside: its arc crosses the start's radius.
    VrRecord* straddling = ArcPiece(40, -10);
    ASSERT_EQ(Get_near_and_far_points(chain, straddling, kVrChainStart, &nearPoint, &farPoint), 1);
    VrPoint g1{}, g2{};
    EXPECT_EQ(arc_intersect_points_line(straddling, 150, 100, 100, 100, &g1, &g2), 1);
    EXPECT_NEAR(g1.x, 150, 1);
    EXPECT_NEAR(g1.y, 100, 1);
    EXPECT_EQ(nearPoint.x, straddling->x2);  // the inside end joins
    // Mostly inside: the inside end would join farther from the start than the other end lies.
    EXPECT_EQ(
        Get_near_and_far_points(chain, ArcPiece(10, -40), kVrChainStart, &nearPoint, &farPoint), 0);
}

TEST_F(ArcSector, ImpossibleKindsAreInternalErrors) {
    EXPECT_THROW(
        Get_near_and_far_points(chain, Make(kVrBlob), kVrChainStart, &nearPoint, &farPoint),
        kx::ToolkitFatalError);
    EXPECT_THROW(
        Get_near_and_far_points(chain, Make(kVrCircle), kVrChainStart, &nearPoint, &farPoint),
        kx::ToolkitFatalError);
}

}  // namespace
}  // namespace zun::cr2vlib::test
