// Four-way junction pairing, chain combining and run merging on hand-built topologies.
#include <gtest/gtest.h>

#include <vector>

#include "toolkit/cr2vlib/desegment/deseg_fixture.h"
#include "toolkit/cr2vlib/map/vr_map_combine.h"
#include "toolkit/cr2vlib/map/vr_width_snap.h"
#include "toolkit/cr2vlib/vr_checker.h"
#include "toolkit/cr2vlib/vr_locational.h"
#include "toolkit/cr2vlib/vr_quadtree.h"

namespace zun::cr2vlib::test {
namespace {

constexpr std::int32_t kDegrees20 = 119304647;
constexpr std::int32_t kDegrees30 = 178956970;
constexpr std::int32_t kDegrees100 = 596523235;
constexpr VrKindMask kLinesAndPolylines = 0x0202;

class MapCombine : public DesegTest {
protected:
    void SetUp() override {
        DesegTest::SetUp();
        const std::uint8_t widths[] = {3, 6, 9, kVrSnapListEnd};
        set_snap_values(widths);
        Set_locational_quadtree(nullptr);
        DBG_set_debug_switch(1);
    }
    void TearDown() override {
        DBG_set_debug_switch(0);
        DesegTest::TearDown();
    }
    static bool Consistent() {
        const bool ok = DBG_check_database(kVrCheckMapLevel) == 1;
        for (const std::string& m : DBG_last_messages()) ADD_FAILURE() << m;
        return ok;
    }
    // The members of a polyline in ring order.
    static std::vector<VrRecord*> Members(const VrRecord* polyline) {
        std::vector<VrRecord*> out;
        const VrListLink* l = polyline->members;
        for (std::int32_t k = 0; l && k < polyline->memberCount; ++k, l = l->next)
            out.push_back(l->member);
        return out;
    }
    // A blob as the vectoriser leaves it: at least two pixels wide.
    VrRecord* Junction(std::int32_t x, std::int32_t y) {
        VrRecord* b = Blob(x, y);
        b->width = 10;
        return b;
    }
    static VrRecord* Paired(const VrRecord* r, std::int32_t atStart) {
        return r->continuationRefs[atStart ? 0 : 1];
    }
};

TEST_F(MapCombine, CrossingPairsEachLineWithItsOwnContinuation) {
    VrRecord* j = Junction(100, 100);
    VrRecord* left = Line(j, Junction(0, 100), 100, 100, 0, 100);
    VrRecord* up = Line(j, Junction(100, 0), 100, 100, 100, 0);
    VrRecord* right = Line(j, Junction(200, 100), 100, 100, 200, 100);
    VrRecord* down = Line(j, Junction(100, 200), 100, 100, 100, 200);
    Pair_4_junction(j, kDegrees30, kDegrees20);
    EXPECT_EQ(Paired(left, 1), right);
    EXPECT_EQ(Paired(right, 1), left);
    EXPECT_EQ(Paired(up, 1), down);
    EXPECT_EQ(Paired(down, 1), up);
    EXPECT_EQ(Paired(left, 0), nullptr);
}

TEST_F(MapCombine, TwoParallelLinesThroughOneBlobPairAlongTheirOwnLine) {
    // Every branch fits a line with the two branches across from it: four straight pairs.
    VrRecord* j = Junction(100, 100);
    VrRecord* r0 = Line(j, Junction(0, 98), 98, 98, 0, 98);
    VrRecord* r1 = Line(j, Junction(200, 98), 102, 98, 200, 98);
    VrRecord* r2 = Line(j, Junction(0, 102), 98, 102, 0, 102);
    VrRecord* r3 = Line(j, Junction(200, 102), 102, 102, 200, 102);
    Pair_4_junction(j, kDegrees30, kDegrees20);
    EXPECT_EQ(Paired(r0, 1), r1);
    EXPECT_EQ(Paired(r1, 1), r0);
    EXPECT_EQ(Paired(r2, 1), nullptr);
    EXPECT_EQ(Paired(r3, 1), nullptr);
}

TEST_F(MapCombine, OppositeBranchSeparatesTheOtherTwo) {
    VrRecord* j = Junction(100, 100);
    VrRecord* a = Line(j, Junction(0, 90), 98, 99, 0, 90);
    Line(j, Junction(100, 0), 100, 98, 100, 0);
    VrRecord* c = Line(j, Junction(200, 110), 102, 101, 200, 110);
    Line(j, Junction(100, 200), 100, 102, 100, 200);
    VrRecord* opposite = nullptr;
    std::int32_t atStart = 0;
    ASSERT_EQ(Find_opposite_branch(j, a, 1, &opposite, &atStart), 1);
    EXPECT_EQ(opposite, c);
    EXPECT_EQ(atStart, 1);
}

// Four collinear lines of the given widths through two-reference blobs, 100 pixels each.
struct Row {
    std::vector<std::uint16_t> widths;  // fifths of a pixel
    std::vector<std::int32_t> runLengths;
};

TEST_F(MapCombine, ChainsThroughJunctionsBreakWhereThePenChanges) {
    const Row rows[] = {
        {{30, 30, 30, 30}, {4}},
        {{30, 30, 45, 45}, {2, 2}},
        {{30, 45, 45, 45}, {3}},  // the run of one is left alone
        {{30, 45, 30, 45}, {}},
        {{4, 4, 4, 4}, {4}},  // narrower than a pixel: taken as one pixel wide, no division by 0
    };
    for (const Row& row : rows) {
        TearDown();  // a fresh object for each case
        SetUp();
        VrRecord* at = Junction(0, 50);
        for (std::size_t k = 0; k < row.widths.size(); ++k) {
            VrRecord* next = Junction(100 * (k + 1), 50);
            Line(at, next, 100 * k, 50, 100 * (k + 1), 50, row.widths[k]);
            at = next;
        }
        const VrCombineBlock block{kVrLine, kind_mask::kLines, 1};
        vrCombineAdjacentRecs(0, 0, 3, kDegrees30, kDegrees20, &block);

        std::vector<std::int32_t> runs;
        for (VrRecord* p : All(kVrPolyline)) {
            runs.push_back(p->memberCount);
            for (VrRecord* m : Members(p)) {
                EXPECT_EQ(m->polyline, p);
                EXPECT_TRUE(m->type & type_bits::kAbsorbed);
            }
        }
        std::sort(runs.begin(), runs.end());
        EXPECT_EQ(runs, row.runLengths) << "widths " << row.widths[0] << " " << row.widths[1] << " "
                                        << row.widths[2] << " " << row.widths[3];
        if (row.widths[0] >= 10) {  // the checker wants records two pixels wide
            EXPECT_TRUE(Consistent());
        }
    }
}

TEST_F(MapCombine, AWholeChainBecomesOnePolylineInChainOrder) {
    VrRecord* a = Junction(0, 50);
    VrRecord* b = Junction(100, 50);
    VrRecord* c = Junction(200, 50);
    VrRecord* d = Junction(300, 50);
    VrRecord* first = Line(a, b, 0, 50, 100, 50, 30);
    VrRecord* middle = Line(c, b, 200, 50, 100, 50, 30);  // runs backwards
    VrRecord* last = Line(c, d, 200, 50, 300, 50, 30);
    const VrCombineBlock block{kVrLine, kind_mask::kLines, 1};
    vrCombineAdjacentRecs(0, 0, 3, kDegrees30, kDegrees20, &block);
    const auto polylines = All(kVrPolyline);
    ASSERT_EQ(polylines.size(), 1u);
    const VrRecord* p = polylines[0];
    std::vector<VrRecord*> members = Members(p);
    if (members.front() != first) std::reverse(members.begin(), members.end());
    EXPECT_EQ(members, (std::vector<VrRecord*>{first, middle, last}));
    EXPECT_EQ(middle->memberLink->flags & kVrListLinkDirection,
              first->memberLink->flags & kVrListLinkDirection ? 0u : 1u);
    EXPECT_EQ(p->width, 30);
    EXPECT_EQ(std::min(p->x1, p->x2), 0);
    EXPECT_EQ(std::max(p->x1, p->x2), 300);
    EXPECT_TRUE(Consistent());
}

TEST_F(MapCombine, MembersMeetingApartInOneJunctionGetACrossover) {
    struct Case {
        std::int32_t gap;  // between the two members' ends in the junction
        std::int32_t links, crossovers;
    };
    for (const Case c : {Case{0, 2, 0}, Case{4, 3, 1}}) {
        TearDown();  // a fresh object for each case
        SetUp();
        VrRecord* j = Junction(100, 100);
        VrRecord* a = Line(Junction(0, 100), j, 0, 100, 100, 100);
        VrRecord* b = Line(j, Junction(200, 100), 100 + c.gap, 100, 200, 100);
        Line(j, Junction(100, 0), 100, 98, 100, 0);
        Line(j, Junction(100, 200), 100, 102, 100, 200);
        VrRecord* members[] = {a, b};
        const std::int32_t forward[] = {1, 1};
        EXPECT_EQ(Merge_chain_run(members, 2, forward, {a->startJunction, b->endJunction, 200}, 0),
                  c.links);
        EXPECT_EQ(Count(kVrCrossover), c.crossovers);
        if (c.crossovers) {
            const VrRecord* x = All(kVrCrossover)[0];
            EXPECT_EQ(x->crossBlob, j);
            EXPECT_EQ(x->link1, a);
            EXPECT_EQ(x->link2, b);
            EXPECT_EQ(VrKind(a->endJunction), kVrNode);
            EXPECT_EQ(a->endJunction, x->intvec->startJunction);
            EXPECT_EQ(b->startJunction, x->intvec->endJunction);
            EXPECT_EQ(j->refCount, 4);  // the crossover in place of both members
        }
        EXPECT_TRUE(Consistent());
    }
}

TEST_F(MapCombine, AbsorbingAPolylineThroughJunctionsNeedsNoQuadtree) {
    // A freed tree leaves no stale tree behind for the passes through junctions.
    VrQuadtree* tree = vrCreateMapSegmentQuadtree(0, 0, 400, 100);
    Set_locational_quadtree(tree);
    vrFreeQuadtree(tree);
    EXPECT_EQ(Get_locational_quadtree(), nullptr);

    VrRecord* a = Junction(0, 50);
    VrRecord* b = Junction(100, 50);
    VrRecord* c = Junction(200, 50);
    VrRecord* d = Junction(300, 50);
    VrRecord* l1 = Line(a, b, 0, 50, 100, 50, 30);
    VrRecord* l2 = Line(b, c, 100, 50, 200, 50, 30);
    VrRecord* l3 = Line(c, d, 200, 50, 300, 50, 30);
    VrRecord* firstRun[] = {l1, l2};
    const std::int32_t forward[] = {1, 1};
    Merge_chain_run(firstRun, 2, forward, {a, c, 200}, 0);
    VrRecord* inner = All(kVrPolyline)[0];
    VrRecord* secondRun[] = {inner, l3};
    EXPECT_EQ(Merge_chain_run(secondRun, 2, forward, {a, d, 300}, 0), 3);
    const auto polylines = All(kVrPolyline);
    ASSERT_EQ(polylines.size(), 1u);  // the inner one was taken over and went
    EXPECT_EQ(Members(polylines[0]), (std::vector<VrRecord*>{l1, l2, l3}));
    EXPECT_TRUE(Consistent());
}

TEST_F(MapCombine, AcrossAGapFreeEndsGetAJoinMember) {
    VrRecord* a = Junction(0, 50);
    VrRecord* gapStart = Junction(100, 50);
    VrRecord* gapEnd = Junction(106, 50);
    VrRecord* d = Junction(206, 50);
    VrRecord* l1 = Line(a, gapStart, 0, 50, 100, 50, 30);
    VrRecord* l2 = Line(gapEnd, d, 106, 50, 206, 50, 30);
    VrQuadtree* tree = vrCreateMapSegmentQuadtree(0, 0, 300, 100);
    Set_locational_quadtree(tree);
    const VrCombineBlock block{kVrLine, kLinesAndPolylines, 0};
    vrCombineAdjacentRecs(10, 10, 3, kDegrees100, kDegrees20, &block);
    vrFreeQuadtree(tree);

    const auto polylines = All(kVrPolyline);
    ASSERT_EQ(polylines.size(), 1u);
    std::vector<VrRecord*> members = Members(polylines[0]);
    ASSERT_EQ(members.size(), 3u);
    if (members.front() != l1) std::reverse(members.begin(), members.end());
    EXPECT_EQ(members[0], l1);
    EXPECT_EQ(members[2], l2);
    const VrRecord* join = members[1];
    EXPECT_EQ(VrKind(join), kVrPolylineMember);
    EXPECT_EQ(join->width, 10);
    EXPECT_TRUE(V_Junction_references_record(gapStart, join));
    EXPECT_TRUE(V_Junction_references_record(gapEnd, join));
    EXPECT_TRUE(Consistent());
}

}  // namespace
}  // namespace zun::cr2vlib::test
