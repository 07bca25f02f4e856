// Composed records made first-class: after desegmentation the junctions still refer to the pieces
// that a longer (composed) record was built of. Promotion points the junctions at the composed
// records instead, drops the pieces (or turns a dashed composed line into linestyle pieces, see
// linestyles.cpp) and folds the desegmented kinds back into the basic ones. The purge at the end of
// post-processing keeps either the composed records or the pieces.
//
// Coordinates are plain pixels here. An arc runs from its start to its end with decreasing
// atan2(y - cy, x - cx) in pixel space, so the angle from the start round to the end measured the
// other way is the part of the circle the arc leaves open.
#include <cmath>
#include <set>
#include <vector>

#include "toolkit/cr2vlib/vr_errors.h"
#include "toolkit/cr2vlib/vr_refit.h"
#include "toolkit/cr2vlib/vr_store.h"
#include "toolkit/kestrix/picture/tool_error.h"
#include "toolkit/r2vtool/postprocess.h"

namespace zun::r2vtool {
namespace {

using namespace zun::cr2vlib;
namespace kx = zun::kestrix;

// A composed arc whose open part is at most this long (pixels) is a circle.
constexpr double kNearClosedGap = 100.0;
// At most this many distinct pieces, and distinct owners, are collected at one junction.
constexpr std::size_t kPromoteListLimit = 1024;
constexpr VrKindMask kComposedKinds = 0x05a0;  // 5, 7, 8, 10
constexpr VrKindMask kPurgedKinds = 0x05ee;    // 1, 2, 3, 5, 6, 7, 8, 10
constexpr const char* kSource = "postprocess";

void CloseNearClosedArcs() {
    V_Open_scan(1u << kVrDesegArc, 0);
    for (VrRecord* arc = V_Next_record(); arc; arc = V_Next_record()) {
        double open = std::atan2(static_cast<double>(arc->y2 - arc->carrierY),
                                 static_cast<double>(arc->x2 - arc->carrierX)) -
                      std::atan2(static_cast<double>(arc->y1 - arc->carrierY),
                                 static_cast<double>(arc->x1 - arc->carrierX));
        if (open < 0.0) open += 2.0 * M_PI;
        if (arc->radius * open > kNearClosedGap) continue;
        V_Change_record_kind(arc, kVrDesegCircle);
        arc->x2 = arc->x1;
        arc->y2 = arc->y1;
        arc->endJunction = arc->startJunction;
    }
    V_Close_scan();
}

void NodesToBlobs() {
    V_Open_scan(kind_mask::kNodes, 0);
    for (VrRecord* node = V_Next_record(); node; node = V_Next_record()) {
        V_Change_record_kind(node, kVrBlob);
        node->refCount = 2;
        node->secondCount = 0;
        node->shapes = nullptr;
        for (std::int32_t i = 2; i < kVrBlobInlineRefs; ++i) node->refs[i] = nullptr;
        node->continuation = nullptr;
    }
    V_Close_scan();
}

void AddDistinct(std::vector<VrRecord*>& list, VrRecord* record, const char* overflow) {
    for (VrRecord* r : list)
        if (r == record) return;
    if (list.size() >= kPromoteListLimit)
        vrFailFatal(kSource, __LINE__, kx::log_code::kInternal, overflow);
    list.push_back(record);
}

// The blob refers to the owners of its pieces in place of the pieces: once at one of the owner's
// ends, twice where the owner both starts and ends or passes through.
void PromoteAtBlob(VrRecord* blob) {
    std::vector<VrRecord*> pieces;
    const std::int32_t count = vrTopoRefCount(blob);
    for (std::int32_t i = 0; i < count; ++i) {
        VrRecord* ref = V_Get_topo_ref(blob, i);
        if (ref && ref->owners[0])
            AddDistinct(pieces, ref, "promote alignments line list overflow");
    }
    std::vector<VrRecord*> owners;
    for (VrRecord* piece : pieces) {
        V_Remove_topo_references(blob, piece);
        for (VrRecord* owner : piece->owners) {
            if (!owner) break;
            AddDistinct(owners, owner, "promote alignments owner list overflow");
        }
    }
    for (VrRecord* owner : owners) {
        const bool atStart = owner->startJunction == blob;
        const bool atEnd = owner->endJunction == blob;
        V_Add_topo_ref(blob, owner);
        if (atStart == atEnd) V_Add_topo_ref(blob, owner);
    }
}

void PromoteJunctionReferences() {
    V_Open_scan(kind_mask::kBlobs, 0);
    for (VrRecord* blob = V_Next_record(); blob; blob = V_Next_record()) PromoteAtBlob(blob);
    V_Close_scan();
}

std::int32_t ReferencesTo(const VrRecord* blob, const VrRecord* record) {
    std::int32_t n = 0;
    const std::int32_t count = vrTopoRefCount(blob);
    for (std::int32_t i = 0; i < count; ++i)
        if (V_Get_topo_ref(blob, i) == record) ++n;
    return n;
}

void FixReferenceCount(VrRecord* blob, VrRecord* record, std::int32_t wanted) {
    if (!blob || VrKind(blob) != kVrBlob) return;
    if (ReferencesTo(blob, record) == wanted) return;
    V_Remove_topo_references(blob, record);
    for (std::int32_t i = 0; i < wanted; ++i) V_Add_topo_ref(blob, record);
}

void FixComposedReferenceCounts() {
    V_Open_scan(kComposedKinds, 0);
    for (VrRecord* r = V_Next_record(); r; r = V_Next_record()) {
        if (r->startJunction == r->endJunction) {
            FixReferenceCount(r->startJunction, r, 2);
        } else {
            FixReferenceCount(r->startJunction, r, 1);
            FixReferenceCount(r->endJunction, r, 1);
        }
    }
    V_Close_scan();
}

// The pieces take the place of the records composed of them: the composed records go and the
// pieces lose their marks, so that the output (which skips marked records) shows them. Records
// that were never composed stay as they are.
void KeepPiecesOfComposedRecords() {
    std::set<const VrRecord*> composed;
    V_Open_scan(kPurgedKinds, 0);
    for (VrRecord* r = V_Next_record(); r; r = V_Next_record())
        if (VrIsMarked(r))
            for (const VrRecord* owner : r->owners)
                if (owner) composed.insert(owner);
    V_Close_scan();
    V_Open_scan(kPurgedKinds, 0);
    for (VrRecord* r = V_Next_record(); r; r = V_Next_record()) {
        if (VrIsMarked(r)) {
            r->type &= static_cast<std::uint16_t>(~type_bits::kMarked);
            for (VrRecord*& owner : r->owners) owner = nullptr;
        } else if (composed.count(r) != 0) {
            V_Delete_record(r);
        }
    }
    V_Close_scan();
}

}  // namespace

void r2vPromoteAlignments(std::int32_t linestyleFlag) {
    CloseNearClosedArcs();
    NodesToBlobs();
    PromoteJunctionReferences();
    r2vFindLinestyles(linestyleFlag);
    FixComposedReferenceCounts();
    V_Clear_flags_and_change_kind(kVrDesegLine, kVrLine);
    V_Clear_flags_and_change_kind(kVrDesegFlatCurve, kVrFlatCurve);
    V_Clear_flags_and_change_kind(kVrDesegArc, kVrArc);
    V_Clear_flags_and_change_kind(kVrDesegCircle, kVrCircle);
}

void r2vPurgeRecords(std::int32_t composedSegments) {
    if (composedSegments != 0) {
        V_Open_scan(kPurgedKinds, 0);
        for (VrRecord* r = V_Next_record(); r; r = V_Next_record())
            if (VrIsMarked(r)) V_Delete_record(r);
        V_Close_scan();
    } else {
        KeepPiecesOfComposedRecords();
    }
    V_Change_kind_all(kVrFlatCurve, kVrLine);
    V_Change_kind_all(kVrDesegLine, kVrLine);
    V_Change_kind_all(kVrDesegFlatCurve, kVrLine);
    V_Change_kind_all(kVrDesegArc, kVrArc);
    V_Change_kind_all(kVrDesegCircle, kVrCircle);
}

}  // namespace zun::r2vtool
