// Junctions that carry others, and the splitting of the records they cut, on hand-built
// topologies (pixels, converted to the extended form by the processing).
#include "toolkit/cr2vlib/junctions/junction_fixture.h"
#include "toolkit/cr2vlib/junctions/junction_work.h"

namespace zun::cr2vlib::test {
namespace {

class Others : public JunctionTest {
protected:
    static VrPoint Start(const VrRecord* r) { return {r->x1, r->y1}; }
    static VrPoint End(const VrRecord* r) { return {r->x2, r->y2}; }
    static bool Same(VrPoint p, std::int32_t x, std::int32_t y) {
        return p.x == x * kPx && p.y == y * kPx;
    }
    static std::vector<VrRecord*> PiecesOf(const VrRecord* owner, std::uint16_t kind) {
        std::vector<VrRecord*> out;
        for (VrRecord* r : All(kind))
            if (r->owners[0] == owner) out.push_back(r);
        return out;
    }
    // A junction that refers to a record passing by (as the vectoriser leaves a blob on it).
    VrRecord* BlobOn(VrRecord* passing, std::int32_t x, std::int32_t y) {
        VrRecord* j = Blob(x, y);
        V_Add_topo_ref(j, passing);
        return j;
    }
};

TEST_F(Others, LineEndingOnAPassingLineCutsItThere) {
    VrRecord* p = Line(Blob(0, 100), Blob(200, 100), 0, 100, 200, 100);
    VrRecord* j = BlobOn(p, 100, 103);
    VrRecord* l = Line(Blob(100, 200), j, 100, 200, 100, 105);
    Process();
    EXPECT_EQ(VrKind(p), kVrDesegLine) << "the passing line is composed of its pieces";
    const auto pieces = PiecesOf(p, kVrLine);
    ASSERT_EQ(pieces.size(), 2u);
    for (const VrRecord* piece : pieces)
        EXPECT_EQ(piece->type & type_bits::kMarked, type_bits::kAbsorbed);
    const VrRecord* cut =
        Same(End(pieces[0]), 100, 100) ? pieces[0]->endJunction : pieces[0]->startJunction;
    EXPECT_TRUE(Same(End(l), 100, 100));
    EXPECT_EQ(l->endJunction, cut);
    ASSERT_EQ(cut->refCount, 3);
    EXPECT_EQ(cut->width, 10);
    ExpectEndsOnJunctions();
}

TEST_F(Others, LinksFromBothSidesOfAPassingLineEndOnItAtOneJunction) {
    // A cross whose horizontal stroke was composed into one record through the junction.
    VrRecord* p = Line(Blob(0, 100), Blob(200, 100), 0, 100, 200, 100);
    VrRecord* j = BlobOn(p, 100, 101);
    VrRecord* up = Line(Blob(101, 0), j, 101, 0, 100, 96);
    VrRecord* down = Line(j, Blob(99, 200), 100, 105, 99, 200);
    Process();
    ASSERT_EQ(PiecesOf(p, kVrLine).size(), 2u);
    EXPECT_EQ(up->endJunction, down->startJunction);
    const VrRecord* crossing = up->endJunction;
    EXPECT_EQ(crossing->refCount, 4);
    EXPECT_NEAR(crossing->centreX / double(kPx), 100, 0.6);
    EXPECT_EQ(crossing->centreY, 100 * kPx);
    ExpectEndsOnJunctions();
}

TEST_F(Others, TwoOthersCrossingAtAJunctionAreBothCut) {
    VrRecord* p = Line(Blob(0, 90), Blob(200, 110), 0, 90, 200, 110);
    VrRecord* q = Line(Blob(90, 0), Blob(110, 200), 90, 0, 110, 200);
    VrRecord* j = BlobOn(p, 100, 100);
    V_Add_topo_ref(j, q);
    Process();
    const auto ps = PiecesOf(p, kVrLine), qs = PiecesOf(q, kVrLine);
    ASSERT_EQ(ps.size(), 2u);
    ASSERT_EQ(qs.size(), 2u);
    const VrRecord* crossing =
        ps[0]->endJunction == ps[1]->startJunction ? ps[0]->endJunction : ps[1]->endJunction;
    EXPECT_EQ(crossing->refCount, 4);
    EXPECT_NEAR(crossing->centreX / double(kPx), 100, 0.5);
    EXPECT_NEAR(crossing->centreY / double(kPx), 100, 0.5);
    for (const VrRecord* piece : qs)
        EXPECT_TRUE(piece->startJunction == crossing || piece->endJunction == crossing);
    ExpectEndsOnJunctions();
}

TEST_F(Others, TwoLinesEndingOnOnePointOfALineMergeTheirJunctions) {
    VrRecord* p = Line(Blob(0, 100), Blob(200, 100), 0, 100, 200, 100);
    VrRecord* above = Line(Blob(100, 0), BlobOn(p, 100, 97), 100, 0, 100, 96);
    VrRecord* below = Line(Blob(100, 200), BlobOn(p, 100, 103), 100, 200, 100, 104);
    Process();
    // The piece between the two cuts had no length: one junction of four remains there.
    ASSERT_EQ(PiecesOf(p, kVrLine).size(), 2u);
    EXPECT_EQ(above->endJunction, below->endJunction);
    EXPECT_EQ(above->endJunction->refCount, 4);
    EXPECT_TRUE(Same(End(above), 100, 100));
    ExpectEndsOnJunctions();
}

TEST_F(Others, CircleCutOnceIsOpenedAndTwiceIsSplitIntoArcs) {
    for (const bool twice : {false, true}) {
        SetUp();
        VrRecord* c = Circle(Blob(250, 200), 200, 200, 50);
        Line(Blob(200, 100), BlobOn(c, 200, 149), 200, 100, 200, 147);
        if (twice) Line(Blob(200, 300), BlobOn(c, 200, 251), 200, 300, 200, 253);
        Process();
        if (!twice) {
            EXPECT_EQ(VrKind(c), kVrCircle);
            EXPECT_TRUE(Same(Start(c), 200, 150));
            EXPECT_TRUE(Same(End(c), 200, 150));
            EXPECT_EQ(c->startJunction, c->endJunction);
            EXPECT_EQ(Count(kVrArc), 0);
        } else {
            EXPECT_EQ(VrKind(c), kVrDesegCircle);
            const auto arcs = PiecesOf(c, kVrArc);
            ASSERT_EQ(arcs.size(), 2u);
            for (const VrRecord* a : arcs) {
                EXPECT_EQ(a->radius, 50 * kPx);
                EXPECT_TRUE(Same(Start(a), 200, 150) || Same(Start(a), 200, 250));
                EXPECT_TRUE(Same(End(a), 200, 150) || Same(End(a), 200, 250));
                EXPECT_FALSE(Start(a).y == End(a).y);
            }
        }
        ExpectEndsOnJunctions();
        TearDown();
    }
    SetUp();
}

TEST_F(Others, SplitPolylineMemberIsReplacedByItsPiecesInChainOrder) {
    for (const bool forward : {true, false}) {
        SetUp();
        VrRecord* a = Blob(0, 100);
        VrRecord* b = Blob(200, 100);
        VrRecord* p = forward ? Line(a, b, 0, 100, 200, 100) : Line(b, a, 200, 100, 0, 100);
        VrRecord* q = Line(b, Blob(200, 300), 200, 100, 200, 300);
        VrRecord* poly = Make(kVrPolyline);
        VrListLink* lp = V_Create_listlink();
        VrListLink* lq = V_Create_listlink();
        lp->member = p, lp->flags = forward ? kVrListLinkDirection : 0, lp->next = lq;
        lq->member = q, lq->flags = kVrListLinkDirection, lq->prev = lp;
        lp->prev = lq;
        p->memberLink = lp, q->memberLink = lq;
        p->polyline = q->polyline = poly;
        poly->members = lp, poly->memberCount = 2;
        poly->startJunction = a, poly->endJunction = q->endJunction;
        Line(Blob(100, 200), BlobOn(p, 100, 103), 100, 200, 100, 105);
        Process();
        EXPECT_EQ(poly->memberCount, 3);
        const VrRecord* first = V_Get_member(poly, 0);
        const VrRecord* second = V_Get_member(poly, 1);
        ASSERT_TRUE(first && second);
        EXPECT_EQ(V_Get_member(poly, 2), q);
        EXPECT_EQ(first->polyline, poly);
        // Walking the chain: from the polyline's start to the cut, then to the corner.
        const bool firstForward = V_Member_reversed(poly, 0) != 0;
        EXPECT_EQ(firstForward, forward);
        EXPECT_TRUE(Same(firstForward ? Start(first) : End(first), 0, 100));
        EXPECT_TRUE(Same(firstForward ? End(first) : Start(first), 100, 100));
        EXPECT_TRUE(Same({poly->x1, poly->y1}, 0, 100));
        EXPECT_EQ(Count(kVrDesegLine), 0) << "a member keeps its kind until it is replaced";
        EXPECT_EQ(Count(kVrLine), 4);  // two pieces, the corner's second member, the T's stem
        TearDown();
    }
    SetUp();
}

TEST_F(Others, CrossoverGivesItsLineAndNodesToItsObject) {
    // Two members of a chain that met at different points of a junction g: a crossover at g
    // and a private line between two private nodes.
    VrRecord* g = Blob(100, 100);
    VrRecord* n1 = V_Create_record(kVrNode);
    VrRecord* n2 = V_Create_record(kVrNode);
    n1->centreX = 98, n1->centreY = 100, n2->centreX = 102, n2->centreY = 101;
    n1->width = n2->width = 10;
    VrRecord* m1 = Line(Blob(0, 100), nullptr, 0, 100, 98, 100);
    VrRecord* m2 = Line(nullptr, Blob(200, 101), 102, 101, 200, 101);
    m1->endJunction = n1, m2->startJunction = n2;
    VrRecord* vector = V_Create_record(kVrLine);
    vector->startJunction = n1, vector->endJunction = n2;
    vector->x1 = 98, vector->y1 = 100, vector->x2 = 102, vector->y2 = 101, vector->width = 10;
    vector->carrierX = 100, vector->carrierY = 100;
    vrUnitDirection(-4, -1, &vector->dirX, &vector->dirY);
    n1->refs[0] = m1, n1->refs[1] = vector;
    n2->refs[0] = vector, n2->refs[1] = m2;
    VrRecord* crossover = Make(kVrCrossover);
    crossover->link1 = m1, crossover->link2 = m2, crossover->intvec = vector;
    crossover->crossBlob = g;
    V_Add_topo_ref(g, crossover);
    V_Add_topo_ref(g, crossover);
    Process();
    EXPECT_EQ(Count(kVrCrossover), 0);
    EXPECT_EQ(Count(kVrNode), 2);
    EXPECT_EQ(vector->holder, object);
    EXPECT_EQ(m1->endJunction, n1);
    EXPECT_TRUE(Same(End(m1), 98, 100)) << "a crossover's link stays pinned to its node";
    EXPECT_TRUE(Same(Start(m2), 102, 101));
    EXPECT_TRUE(Same(Start(vector), 98, 100));
    for (const VrRecord* b : All(kVrBlob)) EXPECT_NE(b, g) << "g is gone";
    ExpectEndsOnJunctions();
    VrDatabaseHandle db{};
    db.objects = object;
    DBG_set_debug_switch(1);
    EXPECT_EQ(DBG_vr_data_consistent("test", __LINE__, &db), 1);
    for (const std::string& m : DBG_last_messages()) ADD_FAILURE() << m;
}

TEST_F(Others, NodeWhoseLinksCannotMeetGivesEachItsOwnJunction) {
    // Two parallel strokes 30 pixels apart that the vectoriser joined at one node.
    VrRecord* node = Make(kVrNode);
    node->centreX = 100, node->centreY = 115, node->width = 10;
    VrRecord* a = Line(Blob(0, 100), nullptr, 0, 100, 100, 100);
    VrRecord* b = Line(nullptr, Blob(0, 130), 100, 130, 0, 130);
    a->endJunction = node, b->startJunction = node;
    node->refs[0] = a, node->refs[1] = b;
    Process();
    EXPECT_EQ(Count(kVrNode), 0) << "the node is replaced";
    EXPECT_NE(a->endJunction, b->startJunction);
    EXPECT_EQ(a->endJunction->refCount, 1);
    EXPECT_EQ(b->startJunction->refCount, 1);
    EXPECT_TRUE(Same(End(a), 100, 100));
    EXPECT_TRUE(Same(Start(b), 100, 130));
    ExpectEndsOnJunctions();
}

TEST_F(Others, ShortArcBecomesALineAtTheEnd) {
    VrRecord* arc = Make(kVrArc);
    VrRecord* a = Blob(100, 100);
    VrRecord* b = Blob(101, 100);
    arc->startJunction = a, arc->endJunction = b;
    arc->x1 = 100, arc->y1 = 100, arc->x2 = 101, arc->y2 = 100;
    arc->carrierX = 100, arc->carrierY = 150, arc->radius = 50, arc->width = 10, arc->length = 2;
    V_Add_topo_ref(a, arc);
    V_Add_topo_ref(b, arc);
    Process();
    EXPECT_EQ(VrKind(arc), kVrLine);
    EXPECT_EQ(arc->dirY, 0);
    EXPECT_EQ(std::abs(arc->dirX), 32767);
}

TEST_F(Others, SegmentsTakeTheirOwnersCarrierAndMeetOnIt) {
    VrRecord* a = Blob(0, 100);
    VrRecord* j = Blob(100, 101);
    VrRecord* b = Blob(200, 100);
    VrRecord* s1 = Line(a, j, 0, 100, 100, 102);
    VrRecord* s2 = Line(j, b, 100, 101, 200, 100);
    VrRecord* owner = Line(a, b, 0, 100, 200, 100);
    V_Remove_topo_references(a, owner);
    V_Remove_topo_references(b, owner);
    V_Change_record_kind(owner, kVrDesegLine);
    for (VrRecord* s : {s1, s2}) s->type |= type_bits::kAbsorbed, s->owners[0] = owner;
    Process();
    EXPECT_EQ(Count(kVrDesegLine), 0) << "composed records are dissolved";
    for (VrRecord* s : {s1, s2}) {
        EXPECT_EQ(VrKind(s), kVrLine);
        EXPECT_EQ(s->type & type_bits::kMarked, 0);
        EXPECT_TRUE(s->type & 0x0080) << "a fixed carrier";
        EXPECT_EQ(s->dirY, 0);
        EXPECT_EQ(s->y1, 100 * kPx);
        EXPECT_EQ(s->y2, 100 * kPx);
    }
    EXPECT_EQ(s1->x2, s2->x1);
    ExpectEndsOnJunctions();
}

TEST_F(Others, RecordsWithoutWidthStillMeet) {
    // Widths below a fifth of a pixel count as one fifth: tolerances stay finite.
    VrRecord* a = Line(nullptr, nullptr, 0, 0, 0, 0, 0);
    VrRecord* b = Line(nullptr, nullptr, 0, 0, 0, 0, 1);
    EXPECT_EQ(jpEndToleranceSq(a), jpEndToleranceSq(b));
    V_Delete_record(a);
    V_Delete_record(b);
    VrRecord* corner = Blob(100, 101);
    VrRecord* h = Line(Blob(0, 100), corner, 0, 100, 99, 100, 0);
    VrRecord* v = Line(corner, Blob(100, 200), 100, 102, 100, 200, 0);
    Process();
    EXPECT_TRUE(Same(End(h), 100, 100));
    EXPECT_TRUE(Same(Start(v), 100, 100));
    ExpectEndsOnJunctions();
}

}  // namespace
}  // namespace zun::cr2vlib::test
