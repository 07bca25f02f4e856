// The post-processing steps on records built by hand: measuring and cutting along composed
// records, the arc snap and its regression, and the spacing histogram.
#include "toolkit/r2vtool/postprocess.h"
#include "r2v_test_support.h"
#include "toolkit/cr2vlib/vr_regres.h"
#include "toolkit/cr2vlib/vr_store.h"

namespace zun::r2vtool::test {
namespace {

using namespace zun::cr2vlib;
using PostProcess = RunTest;

VrRecord* Circle(std::uint16_t kind, std::int32_t cx, std::int32_t cy, std::int32_t r) {
    VrRecord* c = V_Create_record(kind);
    c->carrierX = cx;
    c->carrierY = cy;
    c->radius = r;
    return c;
}

TEST_F(PostProcess, ArcDistanceIsTheShorterWayRoundEvenAcrossAnAxis) {
    const VrRecord* owner = Circle(kVrDesegCircle, 100, 100, 50);
    const struct {
        VrPoint p, q;
        std::int32_t expected;
    } cases[] = {
        {{150, 99}, {150, 101}, 2},    // across the horizontal axis
        {{99, 50}, {101, 50}, 2},      // across the vertical one
        {{150, 100}, {50, 100}, 157},  // half a turn
        {{150, 100}, {100, 150}, 79},  // a quarter
    };
    for (const auto& c : cases) EXPECT_EQ(r2vArcDistance(c.p, c.q, owner), c.expected);
}

TEST_F(PostProcess, PointAlongACircleIsOnTheCircleAtEveryAngle) {
    const VrRecord* owner = Circle(kVrDesegCircle, 100, 100, 50);
    // From the point right of the centre (angle 0), and near half a turn, moved both ways.
    for (VrPoint q : {VrPoint{150, 100}, VrPoint{50, 100}, VrPoint{50, 101}})
        for (std::int32_t sense : {-1, 1}) {
            const VrPoint moved = r2vPointAlongOwner({100, 50}, q, 20, sense, owner);
            EXPECT_NEAR(std::hypot(moved.x - 100, moved.y - 100), 50, 1.0);
            EXPECT_NEAR(r2vArcDistance(q, moved, owner), 20, 1);
        }
    VrRecord* line = V_Create_record(kVrDesegLine);
    const VrPoint same = r2vPointAlongOwner({30, 40}, {30, 40}, 10, 1, line);
    EXPECT_EQ(same.x, 30);
    EXPECT_EQ(same.y, 40);
    const VrPoint on = r2vPointAlongOwner({0, 0}, {30, 40}, 10, 1, line);
    EXPECT_EQ(on.x, 36);
    EXPECT_EQ(on.y, 48);
}

TEST_F(PostProcess, PiecesOfDashedCirclesAndArcsAreArcs) {
    VrRecord* object = V_Create_object();
    V_Set_current_object(object);
    for (std::uint16_t ownerKind : {kVrDesegCircle, kVrDesegArc}) {
        VrRecord* owner = Circle(ownerKind, 100, 100, 50);
        owner->width = 15;
        r2vMakePieceRecord({150, 100}, {100, 150}, 1, owner);
        VrRecord* piece = object->chains[kVrArc];
        ASSERT_NE(piece, nullptr);
        EXPECT_EQ(piece->radius, 50);
        EXPECT_EQ(piece->width, 15);
        EXPECT_EQ(piece->style, 1);
        EXPECT_EQ(object->chains[kVrCircle], nullptr);
        V_Delete_record(piece);
    }
    r2vMakePieceRecord({1, 1}, {1, 1}, 0, Circle(kVrDesegLine, 0, 0, 0));
    EXPECT_EQ(object->chains[kVrLine], nullptr) << "no piece between equal points";
}

// An arc from a vertical line on its left round to one on its right: the snap centres it between
// them; its regression becomes the snapped circle's, unless the circle leaves the pixel range.
TEST_F(PostProcess, ArcSnapsBetweenVerticalLinesAndKeepsItsSumsOutOfRange) {
    VrRecord* object = V_Create_object();
    V_Set_current_object(object);
    const struct {
        std::int32_t left, right;
        bool rewritten;
    } cases[] = {{200, 300, true}, {-20, 80, false}};
    for (const auto& c : cases) {
        const std::int32_t k = 1024;
        VrRecord* startJ = V_Create_record(kVrBlob);
        VrRecord* endJ = V_Create_record(kVrBlob);
        VrRecord* v1 = V_Create_record(kVrLine);
        VrRecord* v2 = V_Create_record(kVrLine);
        v1->carrierX = c.left * k, v1->dirY = 32767;
        v2->carrierX = c.right * k, v2->dirY = 32767;
        V_Add_topo_ref(startJ, v1);
        V_Add_topo_ref(endJ, v2);
        const std::int32_t cx = (c.left + c.right) / 2 + 3, cy = 500;
        VrRecord* arc = Circle(kVrArc, cx * k, cy * k, 48 * k);
        arc->x1 = (cx - 48) * k, arc->y1 = cy * k;
        arc->x2 = (cx + 48) * k, arc->y2 = cy * k;
        arc->startJunction = startJ;
        arc->endJunction = endJ;
        arc->regres = V_Create_regres();
        vrRegresSetPoint(10, 10, 7, arc->regres);
        V_Insert_record(arc);
        r2vArcRegression();
        EXPECT_EQ(arc->carrierX, (c.left + c.right) / 2 * k);
        EXPECT_EQ(arc->radius, (c.right - c.left) / 2 * k);
        EXPECT_EQ(arc->regres->n, c.rewritten ? 32767u : 7u) << c.left;
        V_Delete_record(arc);
    }
}

TEST_F(PostProcess, SpacingHistogramCountsNearValuesAndZeroClearsIt) {
    r2vSpacingHistogramAdd(0, 0);
    EXPECT_EQ(r2vSpacingHistogramPeak(), 0);
    for (std::int32_t v : {100, 300, 102, 305, 98}) r2vSpacingHistogramAdd(v, 5);
    EXPECT_EQ(r2vSpacingHistogramPeak(), 100);
    r2vSpacingHistogramAdd(0, 0);
    r2vSpacingHistogramAdd(300, 5);
    EXPECT_EQ(r2vSpacingHistogramPeak(), 300);
    for (std::int32_t v = 1; v < 40; ++v) r2vSpacingHistogramAdd(1000 * v, 5);
    EXPECT_EQ(r2vSpacingHistogramAdd(999999, 5), 0) << "thirty slots";
}

}  // namespace
}  // namespace zun::r2vtool::test
