// The vector record store: creation, chains, scans and junction references of `VrRecord`s.
//
// The store works on one selected object list, one current object and one scan cursor, held in
// one module state; callers select before use and put the previous selection back. A scan visits
// records kind by kind in ascending kind order, within a kind object by object from the head of
// the list, and within an object from the head of its chain. A scan survives the deletion or the
// kind change of the record it has just returned (the cursor rule).
#pragma once

#include <cstdint>

#include "toolkit/cr2vlib/vr_record.h"

namespace zun::cr2vlib {

// ---- Creation (memory failures are fatal) ----
VrRecord* V_Create_record(std::uint16_t kind);
VrRecord* V_Create_object();  // at the head of the selected object list
VrListLink* V_Create_listlink();
VrRegres* V_Create_regres();
void V_Expand_blob_record(VrRecord* blob);
// A blob shape with room for `words` 16-bit words.
// A zeroed blob shape with room for the given words; an allocation failure is reported with the
// message given.
VrBlobShape* vrCreateBlobShape(std::uint16_t shapeClass, std::uint32_t words,
                               const char* failMessage = "vrCadVectorizer - Insufficient memory");

// ---- Chains and kinds ----
void V_Insert_record(VrRecord* record);
void V_Insert_chain(VrRecord* first, VrRecord* last);
// Appends at the tail of its kind chain in the given object (the vectorisers build in order).
void vrAppendRecord(VrRecord* object, VrRecord* record);
void V_Unlink_record(VrRecord* record);
void V_Delete_record(VrRecord* record);
void V_Free_record(VrRecord* record);
void V_Change_record_kind(VrRecord* record, std::uint16_t kind);
void V_Change_kind_all(std::uint16_t from, std::uint16_t to);
void V_Delete_kind(std::uint16_t kind);
void V_Clear_work_flags(VrKindMask mask);

// ---- Store state ----
void V_Set_object_list(VrRecord* firstObject);
VrRecord* V_Get_object_list();  // the anchor; its next is the first object
void V_Set_current_object(VrRecord* object);
VrRecord* V_Get_current_object();
VrRecord* V_Get_scan_object();

// ---- Scans ----
void V_Open_scan(VrKindMask mask, std::int32_t skipMarked);
VrRecord* V_Next_record();
void V_Close_scan();

// ---- Junction references (blob or node) ----
VrRecord* V_Get_topo_ref(const VrRecord* junction, std::int32_t index);
void V_Set_topo_ref(VrRecord* junction, std::int32_t index, VrRecord* ref);
void V_Add_topo_ref(VrRecord* blob, VrRecord* ref);
void V_Remove_topo_references(VrRecord* blob, VrRecord* ref);
void V_Replace_topo_reference(VrRecord* junction, VrRecord* from, VrRecord* to);
void V_Replace_topo_references(VrRecord* junction, VrRecord* from, VrRecord* to);
std::int32_t vrTopoRefCount(const VrRecord* junction);  // 2 for a node
void V_Make_two_link_blob(VrRecord* record);
void V_Merge_blobs(VrRecord* keep, VrRecord* gone);
void V_Collapse_link(VrRecord* link);
std::int32_t V_Same_junctions(const VrRecord* a, const VrRecord* b);
std::int32_t V_Shares_junction_twice(const VrRecord* record, const VrRecord* junction);
std::int32_t V_Junction_references_record(const VrRecord* junction, const VrRecord* record);
// Continuations a blob with this many references owns.
std::int32_t vrContinuationsFor(std::int32_t refCount);
// A blob's reference count as it is kept (16 bits); a count past that is an internal error (a
// page of noise can knot that many strokes into one junction), never a count that wraps.
std::int16_t vrBlobRefCount(std::int32_t refCount);
std::int32_t vrContinuationCount(const VrRecord* blob);

// ---- Owners and members ----
std::int32_t V_Has_owner(const VrRecord* record, const VrRecord* owner);
void V_Remove_owner(VrRecord* record, const VrRecord* owner);
VrRecord* V_Get_member(const VrRecord* record, std::int32_t n);
VrRecord* V_Get_member_back(const VrRecord* record, std::int32_t n);
// The raw direction bit of the member's own listlink (1: forward in the chain).
std::int32_t V_Member_reversed(const VrRecord* record, std::int32_t n);
std::int32_t V_Member_reversed_back(const VrRecord* record, std::int32_t n);
std::uint32_t V_Get_lnpoint(const VrRecord* curve, std::int32_t n, std::int32_t forward);
void V_Set_lnpoints_pnt(VrRecord* curve, std::int32_t n, std::int32_t forward, std::uint32_t point);

// ---- Kinds and geometry ----
std::int32_t V_Get_basic_line_type(const VrRecord* record);
void V_Orient_by_side(VrRecord* record, std::int32_t px, std::int32_t py, std::int32_t ax,
                      std::int32_t ay, std::int32_t bx, std::int32_t by);

}  // namespace zun::cr2vlib
