// The record store and the vector database: chains, scans, references, merges.
#include <gtest/gtest.h>

#include <vector>

#include "toolkit/cr2vlib/vr_database.h"
#include "toolkit/cr2vlib/vr_store.h"
#include "toolkit/cr2vlib/vr_test_support.h"

namespace zun::cr2vlib::test {
namespace {

class Store : public PoolTest {
protected:
    void SetUp() override {
        PoolTest::SetUp();
        db = vrCreateVrDatabaseHandle();
        V_Set_object_list(nullptr);
        object = V_Create_object();
        V_Set_current_object(object);
    }
    void TearDown() override {
        db->objects = V_Get_object_list()->next;
        vrFreeDatabase(db);
        PoolTest::TearDown();
    }
    VrRecord* Make(std::uint16_t kind) {
        VrRecord* r = V_Create_record(kind);
        V_Insert_record(r);
        return r;
    }
    std::vector<VrRecord*> Scan(VrKindMask mask, bool skip = false) {
        std::vector<VrRecord*> out;
        V_Open_scan(mask, skip);
        for (VrRecord* r = V_Next_record(); r; r = V_Next_record()) out.push_back(r);
        V_Close_scan();
        return out;
    }
    VrDatabaseHandle* db = nullptr;
    VrRecord* object = nullptr;
};

TEST_F(Store, ScansVisitKindsThenChainsFromTheHead) {
    VrRecord* l1 = Make(kVrLine);
    VrRecord* l2 = Make(kVrLine);
    VrRecord* blob = Make(kVrBlob);
    VrRecord* marked = Make(kVrArc);
    marked->type |= type_bits::kAbsorbed;
    EXPECT_EQ(Scan(kind_mask::kLines | kind_mask::kBlobs | kind_mask::kArcs),
              (std::vector<VrRecord*>{blob, l2, l1, marked}));
    EXPECT_EQ(Scan(kind_mask::kArcs, true), std::vector<VrRecord*>{});
    EXPECT_EQ(Scan(kind_mask::kHeaders), std::vector<VrRecord*>{object});
}

TEST_F(Store, ScanSurvivesDeletingWhatItReturned) {
    VrRecord* a = Make(kVrLine);
    VrRecord* b = Make(kVrLine);
    VrRecord* c = Make(kVrLine);  // chain: c, b, a
    V_Open_scan(kind_mask::kLines, 0);
    EXPECT_EQ(V_Next_record(), c);
    V_Delete_record(c);  // the chain head: the scan re-reads from the new head
    EXPECT_EQ(V_Next_record(), b);
    V_Change_record_kind(b, kVrArc);
    EXPECT_EQ(V_Next_record(), a);
    EXPECT_EQ(V_Next_record(), nullptr);
    EXPECT_EQ(object->chains[kVrArc], b);
}

TEST_F(Store, OpeningWithNoMaskKeepsTheScan) {
    VrRecord* a = Make(kVrLine);
    Make(kVrLine);
    V_Open_scan(kind_mask::kLines, 0);
    V_Next_record();
    V_Open_scan(0, 1);
    EXPECT_EQ(V_Next_record(), a);
}

TEST_F(Store, BlobReferencesGrowAndShrinkByContinuations) {
    VrRecord* blob = Make(kVrBlob);
    std::vector<VrRecord*> lines;
    for (int k = 0; k < 31; ++k) {
        lines.push_back(Make(kVrLine));
        V_Add_topo_ref(blob, lines.back());
        const std::int32_t n = k + 1;
        EXPECT_EQ(vrContinuationCount(blob), n <= 11 ? 0 : (n <= 30 ? 1 : 2)) << n;
    }
    for (int k = 0; k < 31; ++k) EXPECT_EQ(V_Get_topo_ref(blob, k), lines[k]);
    EXPECT_EQ(V_Get_topo_ref(blob, 31), nullptr);
    // A reference listed three times goes three times.
    V_Set_topo_ref(blob, 5, lines[0]);
    V_Set_topo_ref(blob, 20, lines[0]);
    V_Remove_topo_references(blob, lines[0]);
    EXPECT_EQ(blob->refCount, 28);
    EXPECT_EQ(vrContinuationCount(blob), 1);
    for (int k = 1; k < 31; ++k) V_Remove_topo_references(blob, lines[k]);
    EXPECT_EQ(blob->refCount, 0);
    EXPECT_EQ(vrContinuationCount(blob), 0);
}

TEST_F(Store, WrongKindsAreInternalErrors) {
    VrRecord* node = Make(kVrNode);
    VrRecord* line = Make(kVrLine);
    EXPECT_EQ(V_Get_topo_ref(node, 2), nullptr);
    EXPECT_THROW(V_Set_topo_ref(node, 2, line), kx::ToolkitFatalError);
    EXPECT_THROW(V_Get_topo_ref(line, 0), kx::ToolkitFatalError);
    EXPECT_THROW(V_Add_topo_ref(node, line), kx::ToolkitFatalError);
    EXPECT_EQ(kx::ErrLogLastCode(), kx::log_code::kInternal);
    EXPECT_EQ(V_Get_basic_line_type(Make(kVrCrossover)), 9);
}

// A junction knotted of more strokes than a blob's 16-bit count holds (a page of noise) is an
// internal error of the run, never a count that wraps and writes before the blob: by adding one
// reference after another and by merging two blobs that fit alone.
TEST_F(Store, ABlobPastItsLargestCountIsAnInternalError) {
    constexpr int32_t kLargest = 32767;
    VrRecord* line = Make(kVrLine);
    VrRecord* full = Make(kVrBlob);
    for (int32_t k = 0; k < kLargest; ++k) V_Add_topo_ref(full, line);
    EXPECT_EQ(full->refCount, kLargest);
    EXPECT_THROW(V_Add_topo_ref(full, line), kx::ToolkitFatalError);
    EXPECT_EQ(full->refCount, kLargest);
    EXPECT_EQ(V_Get_topo_ref(full, kLargest - 1), line);

    VrRecord* half = Make(kVrBlob);
    VrRecord* other = Make(kVrBlob);
    for (int32_t k = 0; k < kLargest / 2 + 1; ++k) {
        V_Add_topo_ref(half, line);
        V_Add_topo_ref(other, line);
    }
    EXPECT_THROW(V_Merge_blobs(half, other), kx::ToolkitFatalError);
    EXPECT_EQ(half->refCount, kLargest / 2 + 1);
}

TEST_F(Store, MergingBlobsJoinsReferencesCentresAndAreas) {
    VrRecord* keep = Make(kVrBlob);
    VrRecord* gone = Make(kVrBlob);
    keep->centreX = 3, keep->centreY = 4, keep->length = 20000, keep->width = 10;
    gone->centreX = 4, gone->centreY = 5, gone->length = 20000, gone->width = 30;
    std::vector<VrRecord*> lines;
    for (int k = 0; k < 15; ++k) {
        VrRecord* l = Make(kVrLine);
        l->startJunction = k < 5 ? keep : gone;
        l->endJunction = Make(kVrNode);
        V_Add_topo_ref(k < 5 ? keep : gone, l);
        lines.push_back(l);
    }
    // A curve's own junction and its end lines' junctions both follow the merge.
    VrRecord* curve = Make(kVrCurve);
    curve->line1 = V_Create_record(kVrLine);
    curve->line2 = V_Create_record(kVrLine);
    curve->startJunction = gone;
    curve->line1->endJunction = gone;
    V_Add_topo_ref(gone, curve);
    V_Merge_blobs(keep, gone);
    EXPECT_EQ(keep->refCount, 16);
    EXPECT_EQ(vrContinuationCount(keep), 1);
    EXPECT_EQ(keep->centreX, 3);
    EXPECT_EQ(keep->centreY, 4);
    EXPECT_EQ(keep->length, 32767);
    EXPECT_EQ(keep->width, 30);
    for (VrRecord* l : lines) EXPECT_EQ(l->startJunction, keep);
    EXPECT_EQ(curve->startJunction, keep);
    EXPECT_EQ(curve->line1->endJunction, keep);
    EXPECT_EQ(Scan(kind_mask::kBlobs), std::vector<VrRecord*>{keep});
}

TEST_F(Store, CollapsingALinkMergesItsJunctions) {
    VrRecord* a = Make(kVrBlob);
    VrRecord* b = Make(kVrNode);
    VrRecord* link = Make(kVrLine);
    VrRecord* other = Make(kVrLine);
    link->startJunction = a, link->endJunction = b, link->width = 10, link->length = 3;
    other->startJunction = b, other->endJunction = Make(kVrNode);
    V_Add_topo_ref(a, link);
    V_Set_topo_ref(b, 0, link);
    V_Set_topo_ref(b, 1, other);
    V_Collapse_link(link);
    EXPECT_EQ(VrKind(a), kVrBlob);
    EXPECT_EQ(a->refCount, 1);
    EXPECT_EQ(V_Get_topo_ref(a, 0), other);
    EXPECT_EQ(other->startJunction, a);
    EXPECT_EQ(a->length, 30);
    EXPECT_EQ(Scan(kind_mask::kJunctions).size(), 2u);  // a and the far node
}

TEST_F(Store, OwnersAndMembers) {
    VrRecord* line = Make(kVrLine);
    VrRecord* o1 = Make(kVrDesegLine);
    VrRecord* o2 = Make(kVrDesegLine);
    line->owners[0] = o1;
    line->type |= type_bits::kAbsorbed;
    V_Remove_owner(line, o1);
    EXPECT_FALSE(VrIsMarked(line));
    line->owners[0] = o1, line->owners[1] = o2;
    line->type |= type_bits::kAbsorbed;
    V_Remove_owner(line, o1);
    EXPECT_EQ(line->owners[0], o2);
    EXPECT_TRUE(VrIsMarked(line));

    VrRecord* poly = Make(kVrPolyline);
    VrRecord* m[3] = {Make(kVrLine), Make(kVrCurve), Make(kVrLine)};
    VrListLink* links[3];
    for (int k = 0; k < 3; ++k) {
        links[k] = V_Create_listlink();
        links[k]->member = m[k];
        links[k]->flags = k == 1 ? kVrListLinkDirection : 0;
        m[k]->memberLink = links[k];
    }
    for (int k = 0; k < 3; ++k) {
        links[k]->next = k < 2 ? links[k + 1] : nullptr;
        links[k]->prev = links[(k + 2) % 3];
    }
    poly->members = links[0];
    EXPECT_EQ(V_Get_member(poly, 0), m[0]);
    EXPECT_EQ(V_Get_member_back(poly, 0), m[2]);
    EXPECT_EQ(V_Member_reversed(poly, 1), 1);
    EXPECT_EQ(V_Member_reversed_back(poly, 0), 0);
}

TEST_F(Store, WorkFlagsAreClearedEverywhereTheScanReaches) {
    VrRecord* a = Make(kVrLine);
    VrRecord* b = Make(kVrArc);
    VrRecord* c = Make(kVrBlob);
    for (VrRecord* r : {a, b, c}) r->type |= 0x03ff | type_bits::kAbsorbedOwner;
    V_Clear_work_flags(kind_mask::kLines | kind_mask::kArcs);
    EXPECT_EQ(a->type, (kVrLine << 12) | type_bits::kAbsorbedOwner);
    EXPECT_EQ(b->type, (kVrArc << 12) | type_bits::kAbsorbedOwner);
    EXPECT_EQ(c->type & 0x03ff, 0x03ff);  // not in the set
}

TEST_F(Store, DatabaseObjects) {
    VrDatabaseHandle* other = vrCreateVrDatabaseHandle();
    VrRecord* h = V_Create_record(kVrObjectHeader);
    EXPECT_EQ(vrAddObject(h, other), nullptr);
    EXPECT_EQ(other->objects, h);
    EXPECT_EQ(vrVrObjectEmpty(h), 1);
    vrRemoveFirstObject(other);
    EXPECT_EQ(other->objects, nullptr);
    EXPECT_EQ(vrVrObjectEmpty(nullptr), 1);  // logged as a warning
    vrFreeDatabase(other);
}

}  // namespace
}  // namespace zun::cr2vlib::test
