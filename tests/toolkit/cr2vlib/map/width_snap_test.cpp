// Width snapping and the cross-link check on hand-built records.
#include <gtest/gtest.h>

#include <vector>

#include "toolkit/cr2vlib/desegment/deseg_fixture.h"
#include "toolkit/cr2vlib/map/vr_width_snap.h"

namespace zun::cr2vlib::test {
namespace {

void SetWidths(std::vector<std::uint8_t> widths) {
    widths.push_back(kVrSnapListEnd);
    set_snap_values(widths.data());
}

TEST(SnapVal, SnapsToTheNearestStandardWidthTiesUp) {
    struct Case {
        std::vector<std::uint8_t> widths;
        std::uint16_t width, snapped;
    };
    const Case cases[] = {
        {{3, 6, 9}, 0, 3},
        {{3, 6, 9}, 4, 3},
        {{3, 6, 9}, 5, 6},
        {{3, 6, 9}, 7, 6},
        {{3, 6, 9}, 8, 9},
        {{3, 6, 9}, 40, 9},
        {{4, 6}, 5, 6},
        {{4, 6}, 4, 4},
        {{3, 6, 9, 12, 15, 18, 20, 20}, 19, 20},
        {{2, 4, 6, 8, 10, 12, 14, 16, 30, 40}, 100, 16},  // more than eight: the first eight
    };
    for (const Case& c : cases) {
        SetWidths(c.widths);
        EXPECT_EQ(snap_val(c.width), c.snapped) << "width " << c.width;
    }
}

TEST(SnapVal, ParametersGiveTheListUpToTheEndMark) {
    VrRecogParam p{};
    vrSetRecogStdWidths(&p, 3, 6, 9, -1, 0, 0, 0, 0, -1);
    vrSetSnapValuesFromParams(&p);
    EXPECT_EQ(snap_val(100), 9);
    EXPECT_EQ(snap_val(0), 3);
}

class AdjacentSnapValues : public DesegTest {};

TEST_F(AdjacentSnapValues, DifferentPensOnlyWhenTheWiderRecordIsLongEnough) {
    struct Case {
        std::vector<std::uint8_t> widths;
        std::uint16_t widthA, widthB;  // whole pixels
        std::uint16_t lengthOfWider;
        std::int32_t different;
    };
    const Case cases[] = {
        {{3, 6, 9}, 5, 6, 200, 0},  // both snap to 6
        {{3, 6, 9}, 4, 8, 80, 1},   // 3 and 9, ten widths long
        {{3, 6, 9}, 8, 4, 80, 1},   // the same, the other way round
        {{3, 6, 9}, 4, 8, 79, 0},   // too short to trust its width
        {{3, 6, 9}, 9, 5, 200, 1},  // the wider one is at its pen's width
        {{3, 10}, 5, 7, 200, 0},    // neighbours 3 and 10, 2 apart: within half the step
        {{3, 10}, 4, 8, 200, 1},    // 4 apart: beyond half the step
    };
    for (const Case& c : cases) {
        SetWidths(c.widths);
        VrRecord* a = Line(nullptr, nullptr, 0, 0, 10, 0, c.widthA * 5);
        VrRecord* b = Line(nullptr, nullptr, 0, 5, 10, 5, c.widthB * 5);
        (c.widthA >= c.widthB ? a : b)->length = c.lengthOfWider;
        EXPECT_EQ(Adjacent_snap_values(a, b), c.different)
            << c.widthA << " against " << c.widthB << ", length " << c.lengthOfWider;
    }
}

// Two three-way junctions at (100, 100) and (107, 100) joined by a short line; at each end two
// branches leave towards the given far points.
class CrossLink : public DesegTest {
protected:
    VrRecord* Build(VrPoint a1, VrPoint a2, VrPoint b1, VrPoint b2, std::int32_t linkPoints) {
        VrRecord* left = Blob(100, 100);
        VrRecord* right = Blob(107, 100);
        VrRecord* link = Line(left, right, 100, 100, 100 + linkPoints - 1, 100);
        link->x2 = 107;
        for (VrPoint far : {a1, a2}) Line(left, Blob(far.x, far.y), 100, 100, far.x, far.y);
        for (VrPoint far : {b1, b2}) Line(right, Blob(far.x, far.y), 107, 100, far.x, far.y);
        return link;
    }
};

TEST_F(CrossLink, ShallowCrossingIsACrossLink) {
    // Two strokes crossing at about 11 degrees, cut into two three-way junctions.
    std::uint16_t width = 0;
    VrRecord* quick = Build({0, 90}, {0, 110}, {207, 90}, {207, 110}, 3);
    EXPECT_EQ(vrCheckCrossLink(quick, &width), 1);
    EXPECT_EQ(width, 0);  // the quick test gives no width

    VrRecord* full = Build({0, 90}, {0, 110}, {207, 90}, {207, 110}, 8);
    ASSERT_GE(full->regres->n, 5u);
    EXPECT_EQ(vrCheckCrossLink(full, &width), 1);
    EXPECT_EQ(width, 4);  // two 2-pixel branches
}

TEST_F(CrossLink, TJunctionsAndLoopsAreNot) {
    std::uint16_t width = 0;
    // Branches straight up and down at both ends: two T junctions.
    EXPECT_EQ(vrCheckCrossLink(Build({100, 0}, {100, 200}, {107, 0}, {107, 200}, 3), &width), 0);
    EXPECT_EQ(vrCheckCrossLink(Build({100, 0}, {100, 200}, {107, 0}, {107, 200}, 8), &width), 0);
    // Branches that turn back over the link.
    EXPECT_EQ(vrCheckCrossLink(Build({200, 90}, {200, 110}, {0, 90}, {0, 110}, 8), &width), 0);
    VrRecord* b = Blob(50, 50);
    EXPECT_EQ(vrCheckCrossLink(Line(b, b, 50, 50, 50, 50), &width), 0);
}

TEST_F(CrossLink, JunctionsHoldingBridgesAreNoCrossings) {
    // A crossover (listed twice in its blob) or a join member across a gap has no end direction
    // to test; asking for one would end the run.
    std::uint16_t width = 0;
    VrRecord* crossed = Build({0, 90}, {0, 110}, {207, 90}, {207, 110}, 8);
    VrRecord* crossover = Make(kVrCrossover);
    V_Set_topo_ref(crossed->startJunction, 1, crossover);
    V_Set_topo_ref(crossed->startJunction, 2, crossover);
    EXPECT_EQ(vrCheckCrossLink(crossed, &width), 0);

    VrRecord* joined = Build({0, 90}, {0, 110}, {207, 90}, {207, 110}, 8);
    VrRecord* join = V_Get_topo_ref(joined->startJunction, 1);
    V_Change_record_kind(join, kVrPolylineMember);
    EXPECT_EQ(vrCheckCrossLink(joined, &width), 0);
}

TEST_F(CrossLink, ZeroWidthLinkIsNoDivisionByZero) {
    std::uint16_t width = 0;
    VrRecord* link = Build({0, 90}, {0, 110}, {207, 90}, {207, 110}, 8);
    link->width = 0;
    EXPECT_EQ(vrCheckCrossLink(link, &width), 1);  // takes the full check
    EXPECT_EQ(width, 4);
}

}  // namespace
}  // namespace zun::cr2vlib::test
