// Record combining, direction vectors and the small plane tests.
#include "toolkit/cr2vlib/desegment/vr_combine.h"

#include <gtest/gtest.h>

#include "toolkit/cr2vlib/desegment/deseg_fixture.h"
#include "toolkit/cr2vlib/vr_errors.h"
#include "toolkit/kestrix/picture/tool_error.h"

namespace zun::cr2vlib::test {
namespace {

constexpr std::int32_t kHalfTurn = 1 << 30;

using Combine = DesegTest;

TEST_F(Combine, AnglesBetweenEndsOfStraightAndFoldedRecords) {
    VrRecord* a = Blob(0, 0);
    VrRecord* j = Blob(100, 0);
    VrRecord* b = Blob(200, 0);
    VrRecord* c = Blob(100, 100);
    VrRecord* left = Line(a, j, 0, 0, 100, 0);
    VrRecord* right = Line(j, b, 100, 0, 200, 0);
    VrRecord* down = Line(j, c, 100, 0, 100, 100);
    EXPECT_NEAR(Get_angle_between_ends(left, 0, right, 1), kHalfTurn, 100);
    EXPECT_EQ(Get_angle_between_ends(left, 0, left, 0), 0);
    EXPECT_NEAR(Get_short_angle_between_ends(left, 0, down, 1), kHalfTurn / 2, 100);
}

TEST_F(Combine, CurveHeadSkipsASecondPointTooNearTheEnd) {
    VrRecord* curve = Make(kVrCurve);
    curve->width = 10;  // 2 pixels: the head must be at least sqrt(6) * 2 pixels away
    auto* block = static_cast<VrPointBlock*>(vrCallocOrFail(1, sizeof(VrPointBlock), "test"));
    block->points[0] = 10 | (10u << 16);
    block->points[1] = 13 | (10u << 16);
    block->points[2] = 30 | (20u << 16);
    curve->points = block;
    curve->pointCount = 3;
    std::uint16_t tx, ty, hx, hy;
    Set_direction_vector(1, curve, &tx, &ty, &hx, &hy);
    EXPECT_EQ(hx, 30);
    EXPECT_EQ(hy, 20);
    Set_short_direction_vector(1, curve, &tx, &ty, &hx, &hy);
    EXPECT_EQ(hx, 13);
    // A width under one pixel counts as one pixel instead of dividing by zero: 3 pixels is far
    // enough then.
    curve->width = 3;
    Set_direction_vector(1, curve, &tx, &ty, &hx, &hy);
    EXPECT_EQ(hx, 13);
    EXPECT_THROW(Set_short_direction_vector(1, Make(kVrFlatCurve), &tx, &ty, &hx, &hy),
                 kx::ToolkitFatalError);
    EXPECT_THROW(Set_direction_vector(1, Make(kVrArc), &tx, &ty, &hx, &hy), kx::ToolkitFatalError);
}

TEST_F(Combine, TwoLinesBecomeOneAtTheirJunction) {
    VrRecord* a = Blob(0, 0);
    VrRecord* j = Blob(50, 0);
    VrRecord* b = Blob(100, 0);
    VrRecord* first = Line(a, j, 0, 0, 50, 0);
    VrRecord* second = Line(b, j, 100, 0, 50, 0);  // runs backwards
    VrRecord* endingAtJ = Make(kVrDesegLine);
    endingAtJ->endJunction = j;
    VrRecord* passing = Make(kVrDesegLine);
    first->owners[0] = endingAtJ;
    first->owners[1] = passing;
    first->type |= type_bits::kAbsorbed;
    const std::uint32_t points = first->regres->n + second->regres->n;
    EXPECT_EQ(Combine_recs(first, second, j, kVrCombineLine, nullptr), 1);
    EXPECT_EQ(first->x1, 0);
    EXPECT_EQ(first->x2, 100);
    EXPECT_EQ(first->endJunction, b);
    EXPECT_EQ(first->regres->n, points);
    EXPECT_EQ(first->owners[0], passing);
    EXPECT_EQ(first->owners[1], nullptr);
    EXPECT_TRUE(VrIsMarked(first));
    EXPECT_EQ(second->type & 0x411, 0x411);
    EXPECT_EQ(second->owners[0], first);
    EXPECT_EQ(V_Get_topo_ref(b, 0), first);
    EXPECT_THROW(Combine_recs(first, second, j, 2, nullptr), kx::ToolkitFatalError);
}

TEST_F(Combine, MemberFlagsMarkFirstAndLaterCompositions) {
    VrRecord* r = Make(kVrLine);
    EXPECT_EQ(Set_line_member_flags(r) & 0xfff, 0x401);
    EXPECT_EQ(Set_line_member_flags(r) & 0xfff, 0x403);
    VrRecord* arc = Make(kVrArc);
    EXPECT_EQ(Set_arc_member_flags(arc) & 0xfff, 0x404);
    EXPECT_EQ(Set_arc_member_flags(arc) & 0xfff, 0x40c);
}

TEST_F(Combine, AbsorbedRecordsLeaveTheirBlobsToTheLastSurvivor) {
    VrRecord* blob = Blob(0, 0);
    VrRecord* far = Blob(30, 0);
    VrRecord* gone = Line(blob, far, 0, 0, 10, 0);
    VrRecord* middle = Make(kVrLine);
    VrRecord* survivor = Make(kVrLine);
    gone->type |= member_flags::kCombined;
    middle->type |= member_flags::kCombined;
    gone->owners[0] = middle;
    middle->owners[0] = survivor;
    Remove_absorbed_recs(kind_mask::kLines);
    EXPECT_EQ(V_Get_topo_ref(blob, 0), survivor);
    EXPECT_EQ(Count(kVrLine), 1);
}

TEST_F(Combine, MeanWidthIsWeightedByLength) {
    VrRecord* a = Make(kVrLine);
    VrRecord* b = Make(kVrLine);
    a->length = 30, a->width = 10;
    b->length = 10, b->width = 30;
    VrRecord* both[] = {a, b};
    EXPECT_EQ(Get_mean_width(both, 2), 15);
    // Records of no length: each counts once rather than dividing by zero.
    a->length = b->length = 0;
    EXPECT_EQ(Get_mean_width(both, 2), 20);
}

TEST(PlaneTests, BetweenLongestAndProjection) {
    struct Case {
        std::int32_t x0, y0, x1, y1, x2, y2, notBetween, longest;
    };
    const Case cases[] = {
        {0, 0, 5, 0, 10, 0, 0, 0},  // P1 between
        {0, 0, 15, 0, 10, 0, 1, 0},
        {5, 0, 0, 0, 10, 0, 1, 1},  // P1 P2 the widest pair
        {3, 3, 3, 3, 3, 3, 1, 1},   // all equal
    };
    for (const Case& c : cases) {
        EXPECT_EQ(Point_not_between(c.x0, c.y0, c.x1, c.y1, c.x2, c.y2), c.notBetween) << c.x1;
        EXPECT_EQ(Is_span_longest(c.x0, c.y0, c.x1, c.y1, c.x2, c.y2), c.longest) << c.x1;
    }
    std::uint16_t fx, fy;
    Project_point_on_line(5, 7, 0, 0, 10, 0, &fx, &fy);
    EXPECT_EQ(fx, 5);
    EXPECT_EQ(fy, 0);
    Project_point_on_line(5, 7, 4, 4, 4, 4, &fx, &fy);
    EXPECT_EQ(fx, 5);
    EXPECT_EQ(fy, 7);
    EXPECT_EQ(Get_cos_angle(10, 0, 0, 0, 0, 10), 0);
    EXPECT_EQ(Get_cos_angle(10, 0, 0, 0, 20, 0), 32767);
    EXPECT_EQ(Get_cos_angle(0, 0, 0, 0, 20, 0), 0);
}

}  // namespace
}  // namespace zun::cr2vlib::test
