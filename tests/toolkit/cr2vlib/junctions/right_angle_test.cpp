// Right-angle marking: a flat curve between two lines turning by 80 to 100 degrees is an arc.
#include "toolkit/cr2vlib/junctions/junction_fixture.h"

namespace zun::cr2vlib::test {
namespace {

class RightAngle : public JunctionTest {
protected:
    // A horizontal line ending at (100, 100), a flat curve from (150, 150) back to it (its
    // circle's centre far down to the left), and a line leaving (150, 150) at `degrees` in pixel
    // space (90 is straight down).
    VrRecord* Corner(double degrees, std::uint16_t farKind = kVrLine, std::uint16_t marks = 0) {
        VrRecord* j1 = Blob(100, 100);
        VrRecord* j2 = Blob(150, 150);
        Line(Blob(0, 100), j1, 0, 100, 100, 100);
        VrRecord* flat = Make(kVrFlatCurve);
        flat->type |= marks;
        flat->startJunction = j2, flat->endJunction = j1;
        flat->x1 = 150, flat->y1 = 150, flat->x2 = 100, flat->y2 = 100;
        flat->carrierX = 0, flat->carrierY = 250;
        V_Add_topo_ref(j1, flat);
        V_Add_topo_ref(j2, flat);
        const double t = degrees * M_PI / 180;
        VrRecord* out = Line(
            j2, Blob(150 + std::lround(100 * std::cos(t)), 150 + std::lround(100 * std::sin(t))),
            150, 150, 150 + std::lround(100 * std::cos(t)), 150 + std::lround(100 * std::sin(t)));
        if (farKind != kVrLine) V_Change_record_kind(out, farKind);
        return flat;
    }
};

TEST_F(RightAngle, OnlyFlatCurvesBetweenRoughlyPerpendicularLinesBecomeArcs) {
    struct Case {
        const char* what;
        VrRecord* flat;
        std::uint16_t kind;
    };
    const Case cases[] = {
        {"an L turns 90 degrees", Corner(90), kVrArc},
        {"80 degrees is inside", Corner(100), kVrArc},
        {"120 degrees", Corner(60), kVrFlatCurve},
        {"no line at one end", Corner(90, kVrArc), kVrFlatCurve},
        {"marked flat curves are skipped", Corner(90, kVrLine, type_bits::kAbsorbed), kVrFlatCurve},
    };
    VrDatabaseHandle db{};
    db.objects = object;
    vrRightAngleStage(&db);
    EXPECT_EQ(db.stages.rightAngles, 1);
    for (const Case& c : cases) EXPECT_EQ(VrKind(c.flat), c.kind) << c.what;
    for (const VrRecord* l : All(kVrLine)) EXPECT_EQ(l->type & 1, 0) << "walk marks cleared";
}

TEST_F(RightAngle, ALoopLineIsTakenAtItsEndPointBothTimes) {
    // A loop at the flat curve's start whose start point lies just past the curve's direction
    // (146 degrees from the junction) and whose end point lies well before it: taken at its end
    // point on both visits, it loses to the line leaving at 90 degrees, and the corner is an arc.
    VrRecord* flat = Corner(90);
    VrRecord* j2 = flat->startJunction;
    Line(j2, j2, 63, 200, 73, 214);
    VrDatabaseHandle db{};
    db.objects = object;
    vrRightAngleStage(&db);
    EXPECT_EQ(VrKind(flat), kVrArc);
}

}  // namespace
}  // namespace zun::cr2vlib::test
