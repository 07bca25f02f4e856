// The consistency checker as the oracle of the CAD run, and on a database broken on purpose.
#include <gtest/gtest.h>

#include <random>

#include "toolkit/cr2vlib/vr_checker.h"
#include "toolkit/cr2vlib/vr_runs.h"
#include "toolkit/cr2vlib/vr_store.h"
#include "toolkit/cr2vlib/vr_test_support.h"

namespace zun::cr2vlib::test {
namespace {

class Checker : public PoolTest {
protected:
    void SetUp() override {
        PoolTest::SetUp();
        param = vrCreateVrRecogParam(kVrCadType);
        param->textMax = 0;
        DBG_set_debug_switch(1);
    }
    void TearDown() override {
        DBG_set_debug_switch(0);
        PoolTest::TearDown();
    }
    VrRecogParam* param = nullptr;
};

// Strokes of random width between random points, some crossing.
PicturePtr RandomDrawing(std::uint32_t seed) {
    std::mt19937 random(seed);
    PicturePtr p = MakePicture(300, 300);
    for (int s = 0; s < 8; ++s) {
        const std::int32_t x0 = random() % 260 + 20, y0 = random() % 260 + 20;
        const std::int32_t x1 = random() % 260 + 20, y1 = random() % 260 + 20;
        const std::int32_t half = random() % 4;
        const std::int32_t n = std::max(std::abs(x1 - x0), std::abs(y1 - y0)) + 1;
        for (std::int32_t k = 0; k <= n; ++k) {
            const std::int32_t x = x0 + (x1 - x0) * k / n, y = y0 + (y1 - y0) * k / n;
            for (std::int32_t dy = -half; dy <= half; ++dy)
                kx::PutRowSpanTPicture(p.get(), y + dy, x - half, x + half, 1);
        }
    }
    return p;
}

TEST_F(Checker, RandomDrawingsStayConsistent) {
    for (std::uint32_t seed = 1; seed <= 12; ++seed) {
        PicturePtr p = RandomDrawing(seed);
        VrRecogResult* r = vrCadR2v(p.get(), param, nullptr);
        ASSERT_NE(r, nullptr);
        EXPECT_EQ(DBG_vr_data_consistent("test", __LINE__, r->kept), 1) << "seed " << seed;
        for (const std::string& m : DBG_last_messages()) ADD_FAILURE() << m;
        vrMergeShortLinks(r->kept);
        EXPECT_EQ(DBG_vr_data_consistent("test", __LINE__, r->kept), 1) << "merged, seed " << seed;
        for (const std::string& m : DBG_last_messages()) ADD_FAILURE() << m;
        vrFreeRecogResult(r);
    }
}

TEST_F(Checker, MapRunsOfRandomDrawingsStayConsistent) {
    VrRecogParam* map = vrCreateVrRecogParam(kVrMapType);
    map->textMax = 0;
    for (std::uint32_t seed = 21; seed <= 30; ++seed) {
        PicturePtr p = RandomDrawing(seed);
        VrRecogResult* r = vrMapR2v(p.get(), map, nullptr);
        ASSERT_NE(r, nullptr);
        EXPECT_EQ(DBG_vr_data_consistent("test", __LINE__, r->kept), 1) << "seed " << seed;
        for (const std::string& m : DBG_last_messages()) ADD_FAILURE() << m;
        vrFreeRecogResult(r);
    }
}

TEST_F(Checker, BrokenLinksAreFound) {
    PicturePtr p = MakePicture(100, 300);
    kx::PutRowSpanTPicture(p.get(), 50, 10, 200, 1);
    VrRecogResult* r = vrCadR2v(p.get(), param, nullptr);
    ASSERT_NE(r, nullptr);
    ASSERT_EQ(DBG_vr_data_consistent("test", __LINE__, r->kept), 1);
    VrRecord* line = r->kept->objects->chains[kVrLine];
    ASSERT_NE(line, nullptr);
    VrRecord* junction = line->endJunction;
    line->endJunction = line->startJunction;  // no longer points back to its end blob
    EXPECT_EQ(DBG_vr_data_consistent("test", __LINE__, r->kept), 0);
    EXPECT_FALSE(DBG_last_messages().empty());
    DBG_set_debug_switch(0);
    EXPECT_EQ(DBG_vr_data_consistent("test", __LINE__, r->kept), 1);  // off: nothing read
    line->endJunction = junction;
    vrFreeRecogResult(r);
}

TEST_F(Checker, BrokenChainStopsTheCheckAtOnce) {
    PicturePtr p = MakePicture(100, 300);
    kx::PutRowSpanTPicture(p.get(), 50, 10, 200, 1);
    VrRecogResult* r = vrCadR2v(p.get(), param, nullptr);
    ASSERT_NE(r, nullptr);
    VrRecord* second = r->kept->objects->chains[kVrBlob]->next;
    ASSERT_NE(second, nullptr);
    VrRecord* prev = second->prev;
    second->prev = nullptr;
    EXPECT_EQ(DBG_vr_data_consistent("test", __LINE__, r->kept), 0);
    EXPECT_EQ(DBG_last_messages().size(), 1u);
    second->prev = prev;
    vrFreeRecogResult(r);
}

// Two links that reach the junction g at different points, joined there by an intermediate
// vector between two nodes of their own: the crossover records the four of them.
class Crossover : public Checker {
protected:
    void SetUp() override {
        Checker::SetUp();
        V_Set_object_list(nullptr);
        object = V_Create_object();
        V_Set_current_object(object);
        g = Junction(kVrBlob, 100, 100);
        n1 = Junction(kVrNode, 98, 100);
        n2 = Junction(kVrNode, 102, 101);
        link1 = Link(Junction(kVrBlob, 0, 100), n1);
        link2 = Link(n2, Junction(kVrBlob, 200, 101));
        vector = Link(n1, n2);
        n1->refs[0] = link1, n1->refs[1] = vector;
        n2->refs[0] = vector, n2->refs[1] = link2;
        crossover = Make(kVrCrossover);
        crossover->link1 = link1, crossover->link2 = link2, crossover->intvec = vector;
        crossover->crossBlob = g;
        V_Add_topo_ref(g, crossover);
        V_Add_topo_ref(g, crossover);
    }
    VrRecord* Make(std::uint16_t kind) {
        VrRecord* r = V_Create_record(kind);
        V_Insert_record(r);
        return r;
    }
    VrRecord* Junction(std::uint16_t kind, std::int32_t x, std::int32_t y) {
        VrRecord* j = Make(kind);
        j->centreX = x, j->centreY = y, j->width = 10;
        return j;
    }
    // A line between two junctions; blobs are told of it, nodes are set by the caller.
    VrRecord* Link(VrRecord* a, VrRecord* b) {
        VrRecord* l = Make(kVrLine);
        l->startJunction = a, l->endJunction = b, l->width = 10;
        l->x1 = a->centreX, l->y1 = a->centreY, l->x2 = b->centreX, l->y2 = b->centreY;
        for (VrRecord* j : {a, b})
            if (VrKind(j) == kVrBlob) V_Add_topo_ref(j, l);
        return l;
    }
    // The messages of a check that must fail.
    std::vector<std::string> Violations() {
        VrDatabaseHandle db{};
        db.objects = object;
        EXPECT_EQ(DBG_vr_data_consistent("test", __LINE__, &db), 0);
        return DBG_last_messages();
    }
    VrRecord *object = nullptr, *g = nullptr, *n1 = nullptr, *n2 = nullptr;
    VrRecord *link1 = nullptr, *link2 = nullptr, *vector = nullptr, *crossover = nullptr;
};

bool Says(const std::vector<std::string>& messages, const std::string& text) {
    for (const std::string& m : messages)
        if (m.find(text) != std::string::npos) return true;
    return false;
}

TEST_F(Crossover, IsCheckedThroughItsLinksVectorBlobAndNodes) {
    VrDatabaseHandle db{};
    db.objects = object;
    EXPECT_EQ(DBG_vr_data_consistent("test", __LINE__, &db), 1);
    for (const std::string& m : DBG_last_messages()) ADD_FAILURE() << m;

    n1->refs[1] = link1;  // node1 forgets the vector
    EXPECT_TRUE(Says(Violations(), "does not point to intvec")) << "node1";
    n1->refs[1] = vector;

    n2->refs[1] = vector;  // node2 forgets link2
    EXPECT_TRUE(Says(Violations(), "does not point to link2"));
    n2->refs[1] = link2;

    crossover->intvec = nullptr;
    EXPECT_TRUE(Says(Violations(), "points to null intvec"));
    crossover->intvec = link1->startJunction;  // a blob in place of a line
    EXPECT_TRUE(Says(Violations(), "points to intvec"));
    crossover->intvec = vector;

    crossover->link2 = crossover;
    EXPECT_TRUE(Says(Violations(), "points to link2"));
    crossover->link2 = link2;

    V_Remove_topo_references(g, crossover);  // the blob no longer lists its crossover
    EXPECT_TRUE(Says(Violations(), "does not point back to crossover"));
    crossover->crossBlob = n1;
    EXPECT_TRUE(Says(Violations(), "points to blob"));
}

TEST_F(Checker, LinkWithoutStartJunctionStillHasItsEndChecked) {
    V_Set_object_list(nullptr);
    VrRecord* object = V_Create_object();
    V_Set_current_object(object);
    VrRecord* line = V_Create_record(kVrLine);
    V_Insert_record(line);
    line->width = 10;
    VrRecord* end = V_Create_record(kVrBlob);  // in no chain: only the link leads to it
    end->width = 9;                            // too narrow
    line->endJunction = end;
    VrDatabaseHandle db{};
    db.objects = object;
    EXPECT_EQ(DBG_vr_data_consistent("test", __LINE__, &db), 0);
    EXPECT_TRUE(Says(DBG_last_messages(), "points to null start junction"));
    EXPECT_TRUE(Says(DBG_last_messages(), "has invalid width 0x9"));
}

}  // namespace
}  // namespace zun::cr2vlib::test
