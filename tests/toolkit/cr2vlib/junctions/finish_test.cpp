// Finishing the junctions the vectoriser made, on hand-built junctions without others: one or two
// links move the junction or split it, seven or more links each keep their own end.
#include <cmath>

#include "toolkit/cr2vlib/junctions/junction_fixture.h"
#include "toolkit/cr2vlib/junctions/junction_work.h"

namespace zun::cr2vlib::test {
namespace {

class Finish : public JunctionTest {
protected:
    // Converts the object to the extended form and finishes one junction.
    static void FinishJunction(VrRecord* j) {
        vrConvertToExtendedInteger();
        jpFinishJunction(j);
    }
    static bool CentreIs(const VrRecord* j, std::int32_t x, std::int32_t y) {
        return AtCentre(x * kPx, y * kPx, j);
    }
};

TEST_F(Finish, SevenLinksEachGetAJunctionOfTheirOwn) {
    constexpr std::int32_t kLinks = 7;
    VrRecord* j = Blob(100, 100);
    VrRecord* links[kLinks];
    for (std::int32_t k = 0; k < kLinks; ++k) {
        const double t = 2 * M_PI * k / kLinks;
        const auto at = [t](double r, bool x) {
            return static_cast<std::int32_t>(
                std::lround(100 + r * (x ? std::cos(t) : std::sin(t))));
        };
        links[k] = Line(j, Blob(at(60, true), at(60, false)), at(3, true), at(3, false),
                        at(60, true), at(60, false));
    }
    FinishJunction(j);
    for (std::int32_t k = 0; k < kLinks; ++k) {
        const VrRecord* start = links[k]->startJunction;
        EXPECT_NE(start, j) << k;
        EXPECT_EQ(start->refCount, 1) << k;
        EXPECT_EQ(start->refs[0], links[k]) << k;
        EXPECT_TRUE(AtCentre(links[k]->x1, links[k]->y1, start)) << k;
        for (std::int32_t m = 0; m < k; ++m) EXPECT_NE(start, links[m]->startJunction);
    }
    ExpectEndsOnJunctions();
}

TEST_F(Finish, OneOrTwoLinksMoveTheJunctionOrSplitIt) {
    // One link: the junction moves onto its end and becomes two pixels wide.
    VrRecord* single = Blob(100, 100);
    single->width = 30;
    Line(single, Blob(160, 100), 102, 100, 160, 100);
    // Two links ending at one point: the junction moves there.
    VrRecord* shared = Blob(300, 100);
    Line(shared, Blob(360, 101), 303, 101, 360, 101);
    Line(Blob(240, 101), shared, 240, 101, 303, 101);
    // Two links ending apart: each gets a junction of its own.
    VrRecord* apart = Blob(500, 100);
    VrRecord* upper = Line(apart, Blob(560, 95), 500, 95, 560, 95);
    VrRecord* lower = Line(Blob(440, 105), apart, 440, 105, 500, 105);
    vrConvertToExtendedInteger();
    for (VrRecord* j : {single, shared, apart}) jpFinishJunction(j);

    EXPECT_TRUE(CentreIs(single, 102, 100));
    EXPECT_EQ(single->width, kJpNewJunctionWidth);
    EXPECT_TRUE(CentreIs(shared, 303, 101));
    EXPECT_EQ(shared->width, kJpNewJunctionWidth);
    EXPECT_NE(upper->startJunction, lower->endJunction);
    EXPECT_EQ(upper->startJunction->refCount, 1);
    EXPECT_EQ(lower->endJunction->refCount, 1);
    EXPECT_TRUE(CentreIs(upper->startJunction, 500, 95));
    EXPECT_TRUE(CentreIs(lower->endJunction, 500, 105));
    ExpectEndsOnJunctions();
}

}  // namespace
}  // namespace zun::cr2vlib::test
