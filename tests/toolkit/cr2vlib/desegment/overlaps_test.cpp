// Overlap resolution on rows of straight pieces along y = 0, with composed owners laid over them.
#include "toolkit/cr2vlib/desegment/vr_overlaps.h"

#include <gtest/gtest.h>

#include "toolkit/cr2vlib/desegment/deseg_fixture.h"

namespace zun::cr2vlib::test {
namespace {

class Overlaps : public DesegTest {
protected:
    // Blobs at the given x positions and a piece between each pair.
    void Row(const std::vector<std::int32_t>& xs) {
        for (std::int32_t x : xs) blobs.push_back(Blob(x, 0));
        for (std::size_t i = 0; i + 1 < xs.size(); ++i)
            pieces.push_back(Line(blobs[i], blobs[i + 1], xs[i], 0, xs[i + 1], 0));
    }
    // A desegmented line over pieces first..last (indices into pieces).
    VrRecord* Owner(std::size_t first, std::size_t last) {
        VrRecord* o = Make(kVrDesegLine);
        o->startJunction = pieces[first]->startJunction;
        o->endJunction = pieces[last]->endJunction;
        o->x1 = pieces[first]->x1, o->x2 = pieces[last]->x2;
        o->regres = V_Create_regres();
        for (std::size_t i = first; i <= last; ++i) {
            vrRegresAdd(o->regres, pieces[i]->regres, o->regres);
            pieces[i]->owners[OwnerCount(pieces[i])] = o;
            pieces[i]->type |= type_bits::kAbsorbed;
        }
        o->carrierX = (o->x1 + o->x2) / 2, o->dirX = 32767;
        return o;
    }
    bool Owns(const VrRecord* owner, std::size_t piece) const {
        return V_Has_owner(pieces[piece], owner) != 0;
    }
    // A third record at the blob, so that it is a real branch point.
    void Branch(std::size_t blob) {
        VrRecord* side = Blob(blobs[blob]->centreX, 100);
        Line(blobs[blob], side, blobs[blob]->centreX, 0, blobs[blob]->centreX, 100);
    }
    std::vector<VrRecord*> blobs, pieces;
};

TEST_F(Overlaps, ClosedPiecesGoUnlessAnOwnerStartsThere) {
    VrRecord* j = Blob(0, 0);
    VrRecord* k = Blob(100, 0);
    VrRecord* kept = Line(j, j, 0, 0, 0, 0);
    VrRecord* startsHere = Make(kVrDesegLine);
    startsHere->startJunction = j;
    kept->owners[0] = startsHere;
    VrRecord* loop = Line(k, k, 100, 0, 100, 0);
    VrRecord* passes = Make(kVrDesegLine);
    loop->owners[0] = passes;
    vrResolveOwnerOverlaps();
    EXPECT_EQ(Count(kVrLine), 1);
    EXPECT_EQ(All(kVrLine)[0], kept);
    EXPECT_EQ(k->refCount, 0);
    EXPECT_EQ(j->refCount, 2);
}

TEST_F(Overlaps, ShortChainAlongALongerOneGoes) {
    Row({0, 50, 100, 150, 200, 250});
    VrRecord* longer = Owner(0, 4);
    Owner(1, 3);
    vrResolveOwnerOverlaps();
    EXPECT_EQ(Count(kVrDesegLine), 1);
    for (std::size_t i = 0; i < pieces.size(); ++i) {
        EXPECT_EQ(OwnerCount(pieces[i]), 1) << i;
        EXPECT_TRUE(Owns(longer, i)) << i;
    }
}

TEST_F(Overlaps, OverlapIsCutAtTheBestJunctionNearItsMiddle) {
    // A over pieces 0-5, B over 1-6: they share pieces 1-5 and the junctions 2 to 5, of which 3
    // and 4 are equally near the middle (the walk from A's end meets 4 first).
    struct Case {
        std::int32_t branch;  // blob made a branch point, or -1
        std::size_t cut;      // blob the two owners meet at
    };
    const Case cases[] = {{-1, 4}, {3, 3}, {2, 4}};
    for (const Case& c : cases) {
        NewObject();
        blobs.clear(), pieces.clear();
        Row({0, 50, 100, 150, 200, 250, 300, 350});
        if (c.branch >= 0) Branch(c.branch);
        VrRecord* a = Owner(0, 5);
        VrRecord* b = Owner(1, 6);
        vrResolveOwnerOverlaps();
        EXPECT_EQ(a->endJunction, blobs[c.cut]) << c.branch;
        EXPECT_EQ(b->startJunction, blobs[c.cut]) << c.branch;
        EXPECT_EQ(a->x2, blobs[c.cut]->centreX);
        for (std::size_t i = 0; i < pieces.size(); ++i) {
            EXPECT_EQ(OwnerCount(pieces[i]), 1) << c.branch << " piece " << i;
            EXPECT_EQ(Owns(a, i), i < c.cut) << c.branch << " piece " << i;
        }
    }
}

TEST_F(Overlaps, UnevenOverlapSplitsThePieceAtItsMiddle) {
    // The shared pieces are 10 and 100 pixels long: their junction is far from the middle.
    Row({0, 50, 60, 160, 210});
    VrRecord* a = Owner(0, 2);
    VrRecord* b = Owner(1, 3);
    vrResolveOwnerOverlaps();
    ASSERT_EQ(Count(kVrNode), 1);
    const VrRecord* node = All(kVrNode)[0];
    EXPECT_NEAR(node->centreX, 105, 1);
    EXPECT_EQ(node->centreY, 0);
    EXPECT_EQ(a->endJunction, node);
    EXPECT_EQ(b->startJunction, node);
    EXPECT_EQ(Count(kVrLine), 5);
    for (const VrRecord* piece : All(kVrLine)) EXPECT_EQ(OwnerCount(piece), 1);
    // Each half touches the node at its cut end.
    for (std::int32_t i = 0; i < 2; ++i) {
        const VrRecord* half = node->refs[i];
        EXPECT_TRUE(half->startJunction == node || half->endJunction == node);
        EXPECT_TRUE(half->x1 == node->centreX || half->x2 == node->centreX);
    }
}

TEST_F(Overlaps, ChainsEndingOnOnePieceFromBothSidesSplitIt) {
    Row({0, 50, 150, 200});
    VrRecord* a = Owner(0, 1);
    VrRecord* b = Owner(1, 2);
    VrRecord* shared = pieces[1];
    vrResolveOwnerOverlaps();
    ASSERT_EQ(Count(kVrNode), 1);
    VrRecord* node = All(kVrNode)[0];
    EXPECT_EQ(node->centreX, 100);
    EXPECT_EQ(shared->endJunction, node);
    EXPECT_EQ(shared->x2, 100);
    EXPECT_EQ(a->endJunction, node);
    EXPECT_EQ(b->startJunction, node);
    EXPECT_TRUE(V_Has_owner(shared, a));
    EXPECT_FALSE(V_Has_owner(shared, b));
    VrRecord* copy = node->refs[1];
    EXPECT_EQ(copy->startJunction, node);
    EXPECT_EQ(copy->endJunction, blobs[2]);
    EXPECT_TRUE(V_Has_owner(copy, b));
    EXPECT_FALSE(V_Has_owner(copy, a));
    EXPECT_EQ(V_Get_topo_ref(blobs[2], 0), copy);
}

TEST_F(Overlaps, OverlapLongerThanTheWalkLimitStays) {
    std::vector<std::int32_t> xs;
    for (std::int32_t i = 0; i <= 23; ++i) xs.push_back(20 * i);
    Row(xs);
    VrRecord* a = Owner(0, 21);
    VrRecord* b = Owner(1, 22);
    vrResolveOwnerOverlaps();
    EXPECT_EQ(Count(kVrNode), 0);
    for (std::size_t i = 1; i <= 21; ++i) EXPECT_TRUE(Owns(a, i) && Owns(b, i)) << i;
}

}  // namespace
}  // namespace zun::cr2vlib::test
