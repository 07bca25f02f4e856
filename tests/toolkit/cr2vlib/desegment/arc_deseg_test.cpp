// Arc desegmentation on hand-built pieces of circles, and its tolerance and radius rules.
#include "toolkit/cr2vlib/desegment/vr_arc_deseg.h"

#include <gtest/gtest.h>

#include <cmath>
#include <numbers>

#include "toolkit/cr2vlib/desegment/deseg_fixture.h"
#include "toolkit/cr2vlib/desegment/vr_arc_sector.h"
#include "toolkit/cr2vlib/desegment/vr_combine.h"
#include "toolkit/cr2vlib/vr_locational.h"
#include "toolkit/cr2vlib/vr_quadtree.h"

namespace zun::cr2vlib::test {
namespace {

constexpr double kDegree = std::numbers::pi / 180;
constexpr VrKindMask kPieces = 0x000e;  // kinds 1 to 3

class ArcDeseg : public DesegTest {
protected:
    // Arcs of the circle about (300, 300) between the angles (degrees, decreasing), meeting at
    // blobs; the last meets the first when the angles close the circle.
    void Pieces(std::int32_t radius, const std::vector<double>& degrees) {
        pieces.clear();
        const bool closed = std::fabs(degrees.front() - degrees.back()) >= 360;
        std::vector<VrRecord*> blobs;
        for (std::size_t i = 0; i < degrees.size(); ++i)
            blobs.push_back(closed && i + 1 == degrees.size() ? blobs[0] : Blob(0, 0));
        for (std::size_t i = 0; i + 1 < degrees.size(); ++i)
            pieces.push_back(Arc(blobs[i], blobs[i + 1], 300, 300, radius, degrees[i] * kDegree,
                                 degrees[i + 1] * kDegree));
    }
    void Desegment() { vrTopoDesegArcs(kVrArc, kPieces, 0, 2, 1); }
    std::vector<VrRecord*> pieces;
};

TEST_F(ArcDeseg, PiecesOfOneCircleBecomeAnArcOrACircle) {
    Pieces(100, {0, -40, -80, -120});
    Desegment();
    ASSERT_EQ(Count(kVrDesegArc), 1);
    const VrRecord* arc = All(kVrDesegArc)[0];
    EXPECT_NEAR(arc->carrierX, 300, 1);
    EXPECT_NEAR(arc->carrierY, 300, 1);
    EXPECT_NEAR(arc->radius, 100, 1);
    for (const VrRecord* p : pieces) {
        EXPECT_EQ(p->owners[0], arc);
        EXPECT_EQ(p->type & 0xfff, 0x404);
    }
    NewObject();
    Pieces(100, {0, -90, -180, -270, -360});
    Desegment();
    EXPECT_EQ(Count(kVrDesegCircle), 1);
    EXPECT_EQ(Count(kVrDesegArc), 0);
}

TEST_F(ArcDeseg, ALineJoinsTheArcOnlyAsAChordOfItsCircle) {
    // A fifth of a circle about (300, 300) of radius 25 in two pieces, from the bottom to
    // (324, 308), and a line of 29 pixels from there: up along the tangent, as the side of a
    // rounded corner runs on (6.9 pixels off the circle at its far end), or on as a chord.
    struct Case {
        std::int32_t farX, farY;
        bool joins;
    };
    const Case cases[] = {{324, 279, false}, {322, 287, true}};
    for (const Case& c : cases) {
        NewObject();
        Pieces(25, {90, 54, 18});
        VrRecord* line = Line(pieces[1]->endJunction, nullptr, 324, 308, c.farX, c.farY);
        Desegment();
        ASSERT_EQ(Count(kVrDesegArc), 1) << c.farY;
        const VrRecord* arc = All(kVrDesegArc)[0];
        EXPECT_EQ(line->owners[0] == arc, c.joins) << c.farY;
        EXPECT_NEAR(arc->carrierX, 300, 1) << c.farY;
        EXPECT_NEAR(arc->carrierY, 300, 1) << c.farY;
        EXPECT_NEAR(arc->radius, 25, 1) << c.farY;
    }
}

TEST_F(ArcDeseg, AChordJoinsASeedWhoseOwnCircleIsOffTheInk) {
    // A short arc of 25 degrees on the circle about (300, 300) of radius 62, from the bottom,
    // whose own circle came out with radius 47 through its ends, and a chord of 30 pixels on from
    // its end: 8 pixels off the seed's circle at its far end, a pixel off the circle of both.
    const double r = 62, fitted = 47;
    const VrPoint bottom{300, 362};
    const auto on = [&](double degrees) {
        return VrPoint{std::int32_t(std::lround(300 + r * std::cos(degrees * kDegree))),
                       std::int32_t(std::lround(300 + r * std::sin(degrees * kDegree)))};
    };
    const VrPoint end = on(65), far = on(37);
    VrRecord* seed = Arc(Blob(0, 0), Blob(0, 0), 300, 300, 62, 90 * kDegree, 65 * kDegree);
    // The centre of radius 47 through both ends, on the side of the true centre.
    const double mx = (bottom.x + end.x) / 2.0, my = (bottom.y + end.y) / 2.0;
    const double hx = end.x - bottom.x, hy = end.y - bottom.y, half = std::hypot(hx, hy) / 2;
    const double back = std::sqrt(fitted * fitted - half * half);
    seed->carrierX = std::int32_t(std::lround(mx + back * hy / (2 * half)));
    seed->carrierY = std::int32_t(std::lround(my - back * hx / (2 * half)));
    seed->radius = std::int32_t(fitted);
    VrRecord* chord = Line(seed->endJunction, nullptr, end.x, end.y, far.x, far.y);
    Desegment();
    ASSERT_EQ(Count(kVrDesegArc), 1);
    const VrRecord* arc = All(kVrDesegArc)[0];
    EXPECT_EQ(chord->owners[0], arc);
    EXPECT_NEAR(arc->radius, r, 2);
}

TEST_F(ArcDeseg, FlatCurvesThatStillFitALineBecomeAFlatCurve) {
    // 150 pixels of a circle of radius 2000: 1.4 pixels off its chord.
    for (const std::uint16_t kind : {kVrFlatCurve, kVrArc}) {
        NewObject();
        std::vector<VrRecord*> blobs;
        for (std::int32_t i = 0; i < 4; ++i) blobs.push_back(Blob(0, 0));
        for (std::int32_t i = 0; i < 3; ++i)
            Arc(blobs[i], blobs[i + 1], 300, 2300, 2000, -1.5708 + 0.0375 - 0.025 * i,
                -1.5708 + 0.0125 - 0.025 * i, 10, kind);
        vrTopoDesegArcs(kind, kPieces, 0, 2, 1);
        EXPECT_EQ(Count(kVrDesegFlatCurve), kind == kVrFlatCurve ? 1 : 0);
        EXPECT_EQ(Count(kVrDesegArc), kind == kVrFlatCurve ? 0 : 1);
    }
}

TEST_F(ArcDeseg, SeedsNeedARadiusOf16AndAFreeOwnerSlot) {
    Pieces(12, {0, -60, -120, -180});
    Desegment();
    EXPECT_EQ(Count(kVrDesegArc), 0);
    // A piece with four owners neither seeds a chain nor joins one.
    NewObject();
    Pieces(100, {0, -40, -80});
    for (std::int32_t i = 0; i < kVrOwnerSlots; ++i) pieces[0]->owners[i] = Make(kVrDesegLine);
    Desegment();
    EXPECT_EQ(Count(kVrDesegArc), 0);
    EXPECT_EQ(OwnerCount(pieces[0]), kVrOwnerSlots);
}

TEST_F(ArcDeseg, ToleranceGrowsWithTheArcLength) {
    VrArcChain chain{};
    const VrPoint c{1000, 1000};
    auto at = [&](double radians) {
        return VrPoint{std::int32_t(std::lround(c.x + 1000 * std::cos(radians))),
                       std::int32_t(std::lround(c.y + 1000 * std::sin(radians)))};
    };
    struct Case {
        std::int32_t radius;
        double from, to;  // the far point and the chain end, radians
        std::int32_t tolerance;
    };
    const Case cases[] = {
        {100, 2.5, -2.5, 460},  // sweep 5 radians: past half a turn the base rises
        {100, 0.2, 0, 256},     // 20 pixels of arc
        {100, 1.0, -1.0, 318},  // 200 pixels within half a turn
        {400, 1.0, -1.0, 512},  // 800 pixels
    };
    for (const Case& k : cases) {
        const VrPoint end = at(k.to);
        chain.arc.x2 = end.x, chain.arc.y2 = end.y;
        const VrCircleFit fit{c.x, c.y, k.radius};
        EXPECT_EQ(vrArcTolerance(kVrChainStart, at(k.from), &chain, fit), k.tolerance) << k.radius;
    }
}

TEST(ArcRadiusChange, SmallChangesOrLongGrowthPass) {
    struct Case {
        std::int32_t oldRadius;
        std::uint32_t count;
        std::int32_t newRadius;
        std::uint32_t joint;
        std::uint16_t width;
        std::int32_t ok;
    };
    const Case cases[] = {
        {100, 100, 101, 110, 10, 1},  // one pixel
        {20, 100, 23, 110, 25, 1},    // a small circle within one width
        {100, 100, 150, 200, 10, 1},  // the quotient 50 / 100 is 0
        {100, 100, 250, 110, 10, 0},  // 0.04 is below 150 / 100
        {3, 100, 5, 110, 0, 1},       // under a pixel wide: the width rule is not taken
        {3, 0, 5, 110, 0, 0},
    };
    for (const Case& c : cases)
        EXPECT_EQ(vrArcRadiusChangeOk(c.oldRadius, c.count, c.newRadius, c.joint, c.width), c.ok)
            << c.oldRadius << " -> " << c.newRadius;
}

TEST_F(ArcDeseg, ThreeShortLinesOnACircleSeedAnArc) {
    // Chords of 60 pixels on the circle about (300, 300), radius 200, 6 pixels apart.
    auto chord = [&](double fromDegrees, double toDegrees) {
        auto at = [](double d) {
            return VrPoint{std::int32_t(std::lround(300 + 200 * std::cos(d * kDegree))),
                           std::int32_t(std::lround(300 + 200 * std::sin(d * kDegree)))};
        };
        const VrPoint a = at(fromDegrees), b = at(toDegrees);
        return Line(Blob(a.x, a.y), Blob(b.x, b.y), a.x, a.y, b.x, b.y, 25);
    };
    // Three lines, the same drawn the other way round, and two lines.
    for (const std::int32_t lines : {3, -3, 2}) {
        NewObject();
        for (std::int32_t i = 0; i < std::abs(lines); ++i)
            if (lines > 0)
                chord(-19.0 * i, -19.0 * i - 17.2);
            else
                chord(-19.0 * i - 17.2, -19.0 * i);
        VrQuadtree* tree = vrCreateCadSegmentQuadtree(0, 0, 600, 600);
        Set_locational_quadtree(tree);
        vrSpatialDesegArcs(20);
        Set_locational_quadtree(nullptr);
        vrFreeQuadtree(tree);
        if (lines == 2) {
            EXPECT_EQ(Count(kVrDesegArc), 0);
            continue;
        }
        ASSERT_EQ(Count(kVrDesegArc), 1);
        // The seed's circle runs through the outer ends and the middle line's carrier point,
        // which lies inside the drawn circle: a little flatter than the drawn one.
        const VrRecord* arc = All(kVrDesegArc)[0];
        EXPECT_NEAR(arc->radius, 200, 25);
        for (const VrPoint e : {VrPoint{arc->x1, arc->y1}, VrPoint{arc->x2, arc->y2}}) {
            EXPECT_NEAR(std::sqrt(vrDistSq(e, VrPoint{arc->carrierX, arc->carrierY})), arc->radius,
                        1.5);
            EXPECT_NEAR(std::sqrt(vrDistSq(e, VrPoint{300, 300})), 200, 1);
        }
        for (const VrRecord* l : All(kVrLine)) EXPECT_EQ(l->owners[0], arc);
    }
}

TEST_F(ArcDeseg, ShortLineChainsInsideANewArcGo) {
    vrCurrentArcFit() = vrMakeArcFit(300, 300, 200);
    VrRecord* j = Blob(0, 0);
    VrRecord* a = Line(nullptr, j, 500, 300, 497, 335);
    VrRecord* b = Line(j, nullptr, 497, 335, 488, 369);
    VrRecord* outside = Line(nullptr, nullptr, 488, 369, 480, 400);
    auto owner = [&](std::vector<VrRecord*> members) {
        VrRecord* o = Make(kVrDesegLine);
        o->x1 = members.front()->x1, o->y1 = members.front()->y1;
        o->x2 = members.back()->x2, o->y2 = members.back()->y2;
        o->regres = V_Create_regres();
        for (VrRecord* m : members) {
            vrRegresAdd(o->regres, m->regres, o->regres);
            m->owners[OwnerCount(m)] = o;
        }
        return o;
    };
    owner({a, b});  // wholly inside the arc
    VrRecord* partly = owner({b, outside});
    VrArcChain chain{};
    chain.members[0] = a, chain.members[1] = b;
    chain.forward[0] = chain.forward[1] = 1;
    chain.memberCount = 2;
    vrDropLineChainsInArc(&chain);
    EXPECT_EQ(Count(kVrDesegLine), 1);
    EXPECT_EQ(All(kVrDesegLine)[0], partly);
    EXPECT_EQ(a->owners[0], nullptr);
    EXPECT_EQ(b->owners[0], partly);
}

}  // namespace
}  // namespace zun::cr2vlib::test
