// A line meeting an arc at a two-way junction, on hand-built records as the vectoriser leaves
// them at the end of a slot: the junctions lie inside the arc, away from the tangent points, and
// the fitted carriers miss the circle or cut it by a pixel.
#include "toolkit/cr2vlib/junctions/junction_fixture.h"

namespace zun::cr2vlib::test {
namespace {

class Tangent : public JunctionTest {
protected:
    // An arc (kind 3) about (cx, cy) from angle t0 down to t1 (radians, pixel space; the
    // vectoriser's arcs run towards smaller angles) through its pixels, one a pixel of arc
    // length, from the junction a to the junction b.
    VrRecord* Arc(VrRecord* a, VrRecord* b, double cx, double cy, double r, double t0, double t1) {
        VrRecord* arc = Make(kVrArc);
        auto x = [&](double t) {
            return static_cast<std::int32_t>(std::lround(cx + r * std::cos(t)));
        };
        auto y = [&](double t) {
            return static_cast<std::int32_t>(std::lround(cy + r * std::sin(t)));
        };
        arc->startJunction = a, arc->endJunction = b;
        arc->x1 = x(t0), arc->y1 = y(t0), arc->x2 = x(t1), arc->y2 = y(t1);
        arc->carrierX = static_cast<std::int32_t>(cx);
        arc->carrierY = static_cast<std::int32_t>(cy);
        arc->radius = static_cast<std::int32_t>(r);
        arc->width = 20;
        arc->regres = V_Create_regres();
        const auto steps = static_cast<std::int32_t>(std::fabs(t1 - t0) * r);
        for (std::int32_t i = 0; i <= steps; ++i) {
            const double t = t0 + (t1 - t0) * i / steps;
            vrRegresAddPoint(arc->regres, static_cast<std::uint16_t>(x(t)),
                             static_cast<std::uint16_t>(y(t)));
        }
        arc->length = static_cast<std::uint16_t>(steps + 1);
        Attach(a, arc);
        Attach(b, arc);
        return arc;
    }
    VrRecord* Node(std::int32_t x, std::int32_t y) {
        VrRecord* n = Make(kVrNode);
        n->centreX = x, n->centreY = y, n->width = 20;
        return n;
    }
    static void Attach(VrRecord* junction, VrRecord* r) {
        if (VrKind(junction) == kVrNode)
            junction->refs[junction->refs[0] ? 1 : 0] = r;
        else
            V_Add_topo_ref(junction, r);
    }
    // Links a line's end to a node (the fixture's lines attach to blobs).
    static void EndAtNode(VrRecord* line, VrRecord* node, bool atStart) {
        (atStart ? line->startJunction : line->endJunction) = node;
        Attach(node, line);
    }
    static double Px(std::int32_t v) { return v / double(kPx); }
};

TEST_F(Tangent, SlotEndMeetsItsLinesAtTheTangentPointsAndKeepsItsCircle) {
    // The right end of a slot: a half circle about (300, 300) of radius 100 from the bottom to the
    // top, the straight sides at y = 199 (a pixel outside the circle) and y = 399 (a pixel
    // inside it). The vectoriser's junctions lie 10 and 20 pixels past the tangent points.
    VrRecord* top = Node(310, 200);
    VrRecord* bottom = Node(318, 398);
    VrRecord* arc = Arc(bottom, top, 300, 300, 100, 1.3895, -1.4706);
    VrRecord* upper = Line(Blob(100, 199), nullptr, 100, 199, 310, 199, 20);
    VrRecord* lower = Line(nullptr, Blob(100, 399), 318, 399, 100, 399, 20);
    EndAtNode(upper, top, false);
    EndAtNode(lower, bottom, true);
    Process();

    EXPECT_EQ(VrKind(arc), kVrArc);
    EXPECT_EQ(arc->carrierX, 300 * kPx) << "the arc keeps the circle of its pixels";
    EXPECT_EQ(arc->carrierY, 300 * kPx);
    EXPECT_EQ(arc->radius, 100 * kPx);
    // Both ends meet at the tangent points, half way between the line and the circle.
    EXPECT_NEAR(Px(arc->x2), 300, 0.5);
    EXPECT_NEAR(Px(arc->y2), 199.5, 0.5);
    EXPECT_NEAR(Px(arc->x1), 300, 0.5);
    EXPECT_NEAR(Px(arc->y1), 399.5, 0.5);
    EXPECT_EQ(upper->x2, arc->x2);
    EXPECT_EQ(upper->y2, arc->y2);
    EXPECT_EQ(lower->x1, arc->x1);
    EXPECT_EQ(lower->y1, arc->y1);
    // The sides stay on their ink: their far ends do not move off it.
    EXPECT_NEAR(Px(upper->y1), 199, 0.5);
    EXPECT_NEAR(Px(lower->y2), 399, 0.5);
    ExpectEndsOnJunctions();
}

TEST_F(Tangent, ALineCrossingAnArcSteeplyStillEndsAtTheCrossing) {
    // A quarter circle about (300, 300) from the top to the right, and a line that runs on from
    // its end through the centre: a corner, where the line ends on the circle.
    VrRecord* corner = Node(401, 300);
    VrRecord* arc = Arc(corner, Blob(300, 200), 300, 300, 100, 0, -M_PI / 2);
    VrRecord* line = Line(nullptr, Blob(600, 300), 401, 300, 600, 300, 20);
    EndAtNode(line, corner, true);
    Process();
    EXPECT_EQ(line->x1, 400 * kPx);
    EXPECT_EQ(line->y1, 300 * kPx);
    EXPECT_EQ(arc->x1, line->x1);
    EXPECT_EQ(arc->y1, line->y1);
    EXPECT_EQ(arc->radius, 100 * kPx);
    ExpectEndsOnJunctions();
}

}  // namespace
}  // namespace zun::cr2vlib::test
