// Blob merging on small hand-built topologies.
#include <gtest/gtest.h>

#include "toolkit/cr2vlib/vr_blob_merge.h"
#include "toolkit/cr2vlib/vr_database.h"
#include "toolkit/cr2vlib/vr_store.h"
#include "toolkit/cr2vlib/vr_test_support.h"

namespace zun::cr2vlib::test {
namespace {

class BlobMerge : public PoolTest {
protected:
    void SetUp() override {
        PoolTest::SetUp();
        V_Set_object_list(nullptr);
        object = V_Create_object();
        V_Set_current_object(object);
    }
    VrRecord* Make(std::uint16_t kind) {
        VrRecord* r = V_Create_record(kind);
        V_Insert_record(r);
        return r;
    }
    VrRecord* Link(std::uint16_t kind, VrRecord* a, VrRecord* b, std::uint16_t length) {
        VrRecord* l = Make(kind);
        l->startJunction = a, l->endJunction = b, l->length = length, l->width = 10;
        V_Add_topo_ref(a, l);
        V_Add_topo_ref(b, l);
        return l;
    }
    std::int32_t Count(std::uint16_t kind) {
        std::int32_t n = 0;
        for (VrRecord* r = object->chains[kind]; r; r = r->next) ++n;
        return n;
    }
    VrRecord* object = nullptr;
};

TEST_F(BlobMerge, TwoShortSidesOfAHoleMergeTheirBlobs) {
    for (std::uint16_t second : {8, 11}) {
        SetUp();
        VrRecord* a = Make(kVrBlob);
        VrRecord* b = Make(kVrBlob);
        a->length = b->length = 100;
        Link(kVrLine, a, b, 8);
        Link(kVrLine, b, a, second);
        vrMergeShortLinksInObject();
        if (second == 8) {
            EXPECT_EQ(Count(kVrLine), 0);
            EXPECT_EQ(Count(kVrBlob), 1);
            EXPECT_EQ(object->chains[kVrBlob]->length, 100 + 100 + 80 + 80);
        } else {
            EXPECT_EQ(Count(kVrLine), 2);
            EXPECT_EQ(Count(kVrBlob), 2);
        }
    }
}

TEST_F(BlobMerge, ShortLoopIsAbsorbed) {
    VrRecord* a = Make(kVrBlob);
    a->length = 32700;
    Link(kVrLine, a, a, 10);
    vrMergeShortLinksInObject();
    EXPECT_EQ(Count(kVrLine), 0);
    EXPECT_EQ(a->refCount, 0);
    EXPECT_EQ(a->length, 32767);
}

TEST_F(BlobMerge, CompositeRepeatingItsMemberGoes) {
    VrRecord* a = Make(kVrBlob);
    VrRecord* b = Make(kVrBlob);
    VrRecord* line = Link(kVrLine, a, b, 40);
    line->x1 = 0, line->y1 = 0, line->x2 = 40, line->y2 = 0;
    // Two composites with the line's own ends, and one that is longer.
    VrRecord* c1 = Make(kVrDesegLine);
    VrRecord* c2 = Make(kVrDesegLine);
    VrRecord* c3 = Make(kVrDesegLine);
    c1->x1 = 40, c1->x2 = 0;
    c2->x2 = 40;
    c3->x2 = 90;
    line->owners[0] = c1, line->owners[1] = c2, line->owners[2] = c3;
    line->type |= type_bits::kAbsorbed;
    // Another member of c1 still lists it until the purge.
    VrRecord* other = Link(kVrLine, b, Make(kVrBlob), 50);
    other->owners[0] = c1;
    other->type |= type_bits::kAbsorbed;
    Merge_adjacent_blobs();
    EXPECT_EQ(line->owners[0], c3);
    EXPECT_EQ(line->owners[1], nullptr);
    EXPECT_TRUE(VrIsMarked(line));
    EXPECT_EQ(other->owners[0], nullptr);
    EXPECT_FALSE(VrIsMarked(other));
    EXPECT_EQ(Count(kVrDesegLine), 1);
}

TEST_F(BlobMerge, DesegmentedLoopTakesItsBasicKindBack) {
    for (std::uint16_t kind : {kVrDesegArc, kVrDesegFlatCurve}) {
        SetUp();
        VrRecord* j = Make(kVrNode);  // a node junction is made a blob before it gains references
        VrRecord* loop = Make(kind);
        loop->startJunction = loop->endJunction = j;
        Merge_adjacent_blobs();
        EXPECT_EQ(VrKind(loop), kind == kVrDesegArc ? kVrArc : kVrFlatCurve);
        EXPECT_EQ(VrKind(j), kVrBlob);
        EXPECT_EQ(j->refCount, 2 + 2);  // the node's two slots, then the loop twice
        EXPECT_EQ(V_Get_topo_ref(j, 2), loop);
        EXPECT_EQ(V_Get_topo_ref(j, 3), loop);
    }
}

}  // namespace
}  // namespace zun::cr2vlib::test

namespace zun::cr2vlib::test {
namespace {

using Refit = PoolTest;

TEST_F(Refit, NodeOnASingleDesegmentedRecordGoes) {
    for (std::uint16_t kind : {kVrDesegLine, kVrLine}) {
        VrDatabaseHandle* db = vrCreateVrDatabaseHandle();
        V_Set_object_list(nullptr);
        VrRecord* object = V_Create_object();
        V_Set_current_object(object);
        VrRecord* node = V_Create_record(kVrNode);
        V_Insert_record(node);
        VrRecord* link = V_Create_record(kind);
        V_Insert_record(link);
        VrRecord* deseg = V_Create_record(kVrDesegArc);  // makes the re-fit run at all
        V_Insert_record(deseg);
        node->refs[0] = node->refs[1] = link;
        db->objects = object;
        vrRefitObjects(db);
        EXPECT_EQ(object->chains[kVrNode] != nullptr, kind == kVrLine);
        // The desegmented kinds are basic again.
        EXPECT_EQ(object->chains[kVrDesegArc], nullptr);
        EXPECT_EQ(object->chains[kVrArc], deseg);
        EXPECT_EQ(VrKind(deseg), kVrArc);
        db->objects = V_Get_object_list()->next;
        vrFreeDatabase(db);
    }
}

}  // namespace
}  // namespace zun::cr2vlib::test
