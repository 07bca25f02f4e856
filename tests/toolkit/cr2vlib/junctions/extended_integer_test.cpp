// Conversion to the extended-integer form (1/1024 pixel).
#include "toolkit/cr2vlib/junctions/junction_fixture.h"

namespace zun::cr2vlib::test {
namespace {

class Extended : public JunctionTest {};

TEST_F(Extended, EveryKindIsScaledOnceAndFlagged) {
    VrRecord* a = Blob(10, 20);
    VrRecord* b = Blob(30, 20);
    VrRecord* line = Line(a, b, 10, 20, 30, 20);
    VrRecord* extra = Make(kVrDesegLine);
    line->owners[0] = extra, line->owners[1] = Make(kVrDesegLine);
    VrRecord* member = Make(kVrPolylineMember);
    member->x1 = member->y1 = 1, member->x2 = member->y2 = 2;
    VrRecord* arc = Make(kVrArc);
    arc->x1 = 5, arc->y1 = 6, arc->x2 = 7, arc->y2 = 8;
    arc->carrierX = -3, arc->carrierY = 4, arc->radius = 9;
    // A flat curve whose centre lies far outside the picture saturates instead of wrapping.
    VrRecord* flat = Make(kVrFlatCurve);
    flat->carrierX = 3'000'000, flat->radius = 2'999'000;
    VrRecord* curve = Make(kVrCurve);
    curve->x1 = 1, curve->y1 = 2, curve->x2 = 3, curve->y2 = 4;
    curve->line1 = V_Create_record(kVrLine);
    curve->line1->startJunction = curve;
    curve->line1->x1 = 4, curve->line1->y1 = 4, curve->line1->x2 = 1, curve->line1->y2 = 2;
    curve->line2 = V_Create_record(kVrLine);
    curve->line2->x1 = 2, curve->line2->x2 = 3, curve->line2->y2 = 4;
    VrRecord* polyline = Make(kVrPolyline);
    polyline->x2 = 65535, polyline->y2 = 65535;

    vrConvertToExtendedInteger();

    EXPECT_EQ(a->centreX, 10240);
    EXPECT_EQ(a->centreY, 20480);
    EXPECT_EQ(line->x1, 10240);
    EXPECT_EQ(line->y1, 20480);
    EXPECT_EQ(line->x2, 30720);
    EXPECT_EQ(line->y2, 20480);
    EXPECT_EQ(line->dirX, 32767);
    EXPECT_EQ(line->dirY, 0);
    EXPECT_EQ(line->carrierX, 20 * kPx);
    EXPECT_EQ(line->owners[0], extra);
    EXPECT_EQ(line->owners[1], nullptr);
    EXPECT_EQ(member->carrierX, 1536);
    EXPECT_EQ(member->carrierY, 1536);
    EXPECT_EQ(member->dirX, -23169);
    EXPECT_EQ(member->dirY, -23169);
    EXPECT_EQ(arc->carrierX, -3 * kPx);
    EXPECT_EQ(arc->radius, 9 * kPx);
    EXPECT_EQ(arc->y2, 8 * kPx);
    EXPECT_EQ(flat->carrierX, INT32_MAX);
    EXPECT_EQ(flat->radius, INT32_MAX);
    EXPECT_EQ(curve->x2, 3 * kPx);
    // End lines lie in no chain: converted once, through their curve, carrier from their ends.
    EXPECT_EQ(curve->line1->x1, 4 * kPx);
    EXPECT_EQ(curve->line1->carrierX, 2560);
    EXPECT_EQ(curve->line1->carrierY, 3 * kPx);
    EXPECT_EQ(curve->line2->y2, 4 * kPx);
    EXPECT_EQ(polyline->x2, 0x3fffc00);
    for (VrRecord* r : {a, line, member, arc, flat, curve, curve->line1, polyline})
        EXPECT_TRUE(VrIsExtended(r));
    EXPECT_EQ(vrGeomTolerance(), kPx);
}

}  // namespace
}  // namespace zun::cr2vlib::test
