// Topology re-fit (see vr_refit.h). The "work word" of a record is its pass number.
#include "toolkit/cr2vlib/vr_refit.h"

#include <algorithm>
#include <iterator>

#include "toolkit/cr2vlib/vr_store.h"

namespace zun::cr2vlib {

namespace {

constexpr std::uint16_t kKindBits = 0xf000;

void CutToKind(VrRecord* r) {
    r->type &= kKindBits;
    r->pass = 0;
}

template <typename Fn>
void ScanAll(VrKindMask mask, Fn fn) {
    V_Open_scan(mask, 0);
    for (VrRecord* r = V_Next_record(); r; r = V_Next_record()) fn(r);
    V_Close_scan();
}

bool Liftable(const VrRecord* r) {
    return r && VrKind(r) != kVrCurve && VrKind(r) != kVrCrossover && r->owners[0];
}

// A node becomes a blob of its two references, in place and in its chain.
void NodeToBlob(VrRecord* node) {
    VrRecord* a = node->refs[0];
    VrRecord* b = node->refs[1];
    V_Change_record_kind(node, kVrBlob);
    node->secondCount = 0;
    node->shapes = nullptr;
    std::fill(std::begin(node->refs), std::end(node->refs), nullptr);
    node->refs[0] = a;
    node->refs[1] = b;
    node->refCount = 2;
    node->continuation = nullptr;
}

}  // namespace

void vrLiftRefsToOwners(VrRecord* j) {
    const bool node = VrKind(j) == kVrNode;
    const std::int32_t n = vrTopoRefCount(j);
    for (std::int32_t i = 0; i < n; ++i) {
        VrRecord* r = V_Get_topo_ref(j, i);
        if (!Liftable(r)) continue;
        V_Set_topo_ref(j, i, r->owners[0]);
        // A node has no room for more: only a blob takes the further owners.
        if (node) continue;
        for (std::int32_t k = 1; k < kVrOwnerSlots && r->owners[k]; ++k)
            V_Add_topo_ref(j, r->owners[k]);
    }
}

void vrDropRedundantJunction(VrRecord* j) {
    const bool node = VrKind(j) == kVrNode;
    if (!node && !(VrKind(j) == kVrBlob && j->refCount == 2 && !j->shapes)) return;
    VrRecord* a = V_Get_topo_ref(j, 0);
    if (!a || a != V_Get_topo_ref(j, 1)) return;
    const std::uint16_t kind = VrKind(a);
    const bool desegmented = kind == kVrDesegLine || kind == kVrDesegFlatCurve ||
                             kind == kVrDesegArc || kind == kVrDesegCircle;
    // Only a junction inside the record is redundant; one the record ends at must stay, or the
    // record would name a junction that is gone.
    if (desegmented && a->startJunction != j && a->endJunction != j) V_Delete_record(j);
}

void V_Clear_flags_and_change_kind(std::uint16_t kind, std::uint16_t newKind) {
    ScanAll(static_cast<VrKindMask>(1u << kind), [](VrRecord* r) {
        r->pass = 0;
        r->type &= kKindBits | type_bits::kMarked;
        if (VrKind(r) == kVrLinestyle || !r->polyline)
            r->type &= static_cast<std::uint16_t>(~type_bits::kMarked);
    });
    V_Change_kind_all(kind, newKind);
}

void vrRefitTopology() {
    ScanAll(kind_mask::kBlobs, [](VrRecord* b) {
        CutToKind(b);
        vrLiftRefsToOwners(b);
        vrDropRedundantJunction(b);
    });
    ScanAll(kind_mask::kNodes, [](VrRecord* n) {
        CutToKind(n);
        for (VrRecord* r : {n->refs[0], n->refs[1]})
            if (r && VrKind(r) != kVrCurve && r->owners[1]) {
                NodeToBlob(n);
                break;
            }
        vrLiftRefsToOwners(n);
        if (VrKind(n) == kVrNode || (n->refCount == 2 && !n->shapes)) vrDropRedundantJunction(n);
    });
    ScanAll(kind_mask::kCrossovers, [](VrRecord* x) {
        CutToKind(x);
        if (!x->intvec) return;
        for (VrRecord* n : {x->intvec->startJunction, x->intvec->endJunction})
            if (n) vrLiftRefsToOwners(n);
    });
    constexpr VrKindMask kBasic = 0x005e;  // 1, 2, 3, 4, 6
    ScanAll(kBasic, [](VrRecord* r) {
        if (VrIsMarked(r) && !r->polyline) {
            V_Delete_record(r);
            return;
        }
        r->pass = 0;
        r->type &= static_cast<std::uint16_t>(~type_bits::kClearedByWorkReset);
    });
    V_Clear_flags_and_change_kind(kVrDesegLine, kVrLine);
    V_Clear_flags_and_change_kind(kVrDesegFlatCurve, kVrFlatCurve);
    V_Clear_flags_and_change_kind(kVrDesegArc, kVrArc);
    V_Clear_flags_and_change_kind(kVrDesegCircle, kVrCircle);
}

}  // namespace zun::cr2vlib
