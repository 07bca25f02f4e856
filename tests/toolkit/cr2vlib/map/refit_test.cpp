// The re-fit that runs between the map stages: junctions inside a desegmented record go, the
// junctions it ends at stay.
#include <gtest/gtest.h>

#include <algorithm>

#include "toolkit/cr2vlib/desegment/deseg_fixture.h"
#include "toolkit/cr2vlib/vr_refit.h"

namespace zun::cr2vlib::test {
namespace {

class Refit : public DesegTest {
protected:
    // Two pieces p1: from -> via and p2: via -> to, composed into one record of the given kind.
    VrRecord* Compose(std::uint16_t kind, VrRecord* from, VrRecord* via, VrRecord* to) {
        VrRecord* p1 = Line(from, via, 0, 0, 50, 0);
        VrRecord* p2 = Line(via, to, 50, 0, 100, 0);
        VrRecord* owner = Make(kind);
        owner->startJunction = from;
        owner->endJunction = to;
        owner->width = 10;
        for (VrRecord* p : {p1, p2}) {
            p->owners[0] = owner;
            p->type |= type_bits::kAbsorbed;
        }
        return owner;
    }
    bool Exists(const VrRecord* junction) const {
        for (std::uint16_t kind : {kVrBlob, kVrNode}) {
            const auto all = All(kind);
            if (std::find(all.begin(), all.end(), junction) != all.end()) return true;
        }
        return false;
    }
};

TEST_F(Refit, InnerJunctionOfADesegmentedRecordGoes) {
    VrRecord* via = Blob(50, 0);
    Compose(kVrDesegLine, Blob(0, 0), via, Blob(100, 0));
    vrRefitTopology();
    EXPECT_FALSE(Exists(via));
}

TEST_F(Refit, InnerJunctionOfABasicRecordStays) {
    VrRecord* via = Blob(50, 0);
    Compose(kVrLine, Blob(0, 0), via, Blob(100, 0));
    vrRefitTopology();
    EXPECT_TRUE(Exists(via));
}

TEST_F(Refit, JunctionADesegmentedRecordEndsAtStays) {
    // A desegmented line closing on one two-reference blob: the blob is both its ends.
    for (std::uint16_t kind : {kVrDesegLine, kVrDesegFlatCurve, kVrDesegArc, kVrDesegCircle}) {
        TearDown();  // a fresh object for each case
        SetUp();
        VrRecord* ends = Blob(0, 0);
        VrRecord* owner = Compose(kind, ends, Blob(50, 0), ends);
        vrRefitTopology();
        EXPECT_TRUE(Exists(ends)) << "kind " << kind;
        EXPECT_EQ(owner->startJunction, ends);
    }
}

}  // namespace
}  // namespace zun::cr2vlib::test
