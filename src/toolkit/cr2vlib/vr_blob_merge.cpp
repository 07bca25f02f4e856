// Blob merging (see vr_blob_merge.h).
//
// A composite deleted by Merge_adjacent_blobs may still be listed as an owner by other records
// until the purge after the scan; it is taken out of its chain at once, passed over from then on,
// and freed only after the purge, so nothing reads or writes a freed record.
#include "toolkit/cr2vlib/vr_blob_merge.h"

#include <algorithm>
#include <new>
#include <vector>

#include "toolkit/cr2vlib/vr_errors.h"
#include "toolkit/cr2vlib/vr_store.h"

namespace zun::cr2vlib {

namespace {

bool Joins(const VrRecord* r, const VrRecord* a, const VrRecord* b) {
    return (r->startJunction == a && r->endJunction == b) ||
           (r->startJunction == b && r->endJunction == a);
}

std::uint16_t AddArea(std::int32_t area, std::int32_t more) {
    return static_cast<std::uint16_t>(std::min<std::int32_t>(area + more, kVrAreaLimit));
}

// A junction that must lose or gain references is made a blob first.
void AsBlob(VrRecord* j) {
    if (VrKind(j) == kVrNode) V_Make_two_link_blob(j);
}

void ClearMarks(VrRecord* r) {
    r->type &= static_cast<std::uint16_t>(~type_bits::kMarked);
}

bool NoOwners(const VrRecord* r) {
    return r->owners[0] == nullptr;
}

// The composites deleted during one pass.
struct DeletedOwners {
    std::vector<VrRecord*> records;
    bool Contains(const VrRecord* r) const {
        return std::find(records.begin(), records.end(), r) != records.end();
    }
    void Add(VrRecord* r) {
        try {
            records.push_back(r);
        } catch (const std::bad_alloc&) {
            vrFailMemory("vrfilhol", __LINE__, "Merge_adjacent_blobs - Insufficient memory");
        }
    }
    void FreeAll() {
        for (VrRecord* r : records) V_Free_record(r);
        records.clear();
    }
};

void vrDropDuplicateOwners(VrRecord* r, DeletedOwners& deleted) {
    for (std::int32_t slot = 0, looked = 0; slot < kVrOwnerSlots && looked < kVrOwnerSlots;
         ++looked) {
        VrRecord* o = r->owners[slot];
        if (!o) break;
        const bool same = (o->x1 == r->x1 && o->y1 == r->y1 && o->x2 == r->x2 && o->y2 == r->y2) ||
                          (o->x1 == r->x2 && o->y1 == r->y2 && o->x2 == r->x1 && o->y2 == r->y1);
        if (!same) {
            ++slot;
            continue;
        }
        V_Remove_owner(r, o);
        if (!deleted.Contains(o)) {
            V_Unlink_record(o);
            deleted.Add(o);
        }
        if (NoOwners(r)) {
            ClearMarks(r);
            return;
        }
    }
}

void vrPurgeDeletedOwners(VrRecord* r, const DeletedOwners& deleted) {
    bool removed = false;
    for (std::int32_t k = 0; k < kVrOwnerSlots;) {
        if (r->owners[k] && deleted.Contains(r->owners[k])) {
            for (std::int32_t m = k; m + 1 < kVrOwnerSlots; ++m) r->owners[m] = r->owners[m + 1];
            r->owners[kVrOwnerSlots - 1] = nullptr;
            removed = true;
            continue;
        }
        ++k;
    }
    if (removed && NoOwners(r) && (VrKind(r) == kVrLinestyle || !r->polyline)) ClearMarks(r);
}

bool HasOwnerInSlots(const VrRecord* r, const VrRecord* owner) {
    for (const VrRecord* o : r->owners) {
        if (!o) break;
        if (o == owner) return true;
    }
    return false;
}

void vrMoveOwnerEndsOffLoop(VrRecord* r, VrRecord* j) {
    for (VrRecord* o : r->owners) {
        if (!o) break;
        const bool startHere =
            (o->x1 == r->x1 && o->y1 == r->y1) || (o->x1 == r->x2 && o->y1 == r->y2);
        const bool endHere = !startHere && ((o->x2 == r->x1 && o->y2 == r->y1) ||
                                            (o->x2 == r->x2 && o->y2 == r->y2));
        if (!startHere && !endHere) continue;
        const std::int32_t n = vrTopoRefCount(j);
        for (std::int32_t i = 0; i < n; ++i) {
            const VrRecord* other = V_Get_topo_ref(j, i);
            if (!other || other == r || other->startJunction == other->endJunction ||
                !HasOwnerInSlots(other, o))
                continue;
            const bool atStart = other->startJunction == j;
            const std::int32_t x = atStart ? other->x1 : other->x2;
            const std::int32_t y = atStart ? other->y1 : other->y2;
            if (startHere)
                o->x1 = x, o->y1 = y;
            else
                o->x2 = x, o->y2 = y;
            break;
        }
    }
}

template <typename Fn>
void ScanAll(VrKindMask mask, Fn fn) {
    V_Open_scan(mask, 0);
    for (VrRecord* r = V_Next_record(); r; r = V_Next_record()) fn(r);
    V_Close_scan();
}

bool OwnsAReference(const VrRecord* r, const VrRecord* j) {
    const std::int32_t n = vrTopoRefCount(j);
    for (std::int32_t i = 0; i < n; ++i) {
        const VrRecord* ref = V_Get_topo_ref(j, i);
        if (ref && HasOwnerInSlots(ref, r)) return true;
    }
    return false;
}

std::uint16_t BasicKind(std::uint16_t kind) {
    switch (kind) {
        case kVrDesegLine:
            return kVrLine;
        case kVrDesegFlatCurve:
            return kVrFlatCurve;
        case kVrDesegArc:
            return kVrArc;
        default:
            return kVrCircle;
    }
}

}  // namespace

void vrMergeShortLinksInObject() {
    ScanAll(kind_mask::kLines, [](VrRecord* l) {
        if (l->length > kVrShortLink) return;
        VrRecord* s = l->startJunction;
        VrRecord* e = l->endJunction;
        if (!s || !e) return;
        if (s == e) {
            AsBlob(s);
            V_Remove_topo_references(s, l);
            s->length = AddArea(s->length, l->width * l->length);
            V_Delete_record(l);
            return;
        }
        if (VrKind(s) != kVrBlob || VrKind(e) != kVrBlob || s->refCount >= kVrMaxMergeReferences)
            return;
        VrRecord* m = nullptr;
        for (std::int32_t i = 0; i < s->refCount && !m; ++i) {
            VrRecord* ref = V_Get_topo_ref(s, i);
            if (ref && ref != l && ref->length <= kVrShortLink && Joins(ref, s, e)) m = ref;
        }
        if (!m) return;
        for (VrRecord* j : {s, e}) {
            V_Remove_topo_references(j, l);
            V_Remove_topo_references(j, m);
        }
        s->length = AddArea(s->length, l->width * l->length + m->width * m->length);
        V_Merge_blobs(s, e);
        V_Delete_record(l);
        V_Delete_record(m);
    });
}

void Merge_adjacent_blobs() {
    DeletedOwners deleted;
    ScanAll(kind_mask::kLines, [&](VrRecord* l) {
        if (l->owners[1]) vrDropDuplicateOwners(l, deleted);
        if (l->owners[1] && l->width >= 2 * l->length && l->startJunction != l->endJunction) {
            vrPurgeDeletedOwners(l, deleted);
            V_Collapse_link(l);
        }
    });
    ScanAll(kind_mask::kLines, [&](VrRecord* l) { vrPurgeDeletedOwners(l, deleted); });
    deleted.FreeAll();

    constexpr VrKindMask kOneToThree = 0x000e;
    ScanAll(kOneToThree, [&](VrRecord* r) {
        VrRecord* j = r->startJunction;
        if (j && j == r->endJunction && r->owners[0]) {
            vrMoveOwnerEndsOffLoop(r, j);
            AsBlob(j);
            V_Remove_topo_references(j, r);
            V_Delete_record(r);
            return;
        }
        if (r->owners[1]) vrDropDuplicateOwners(r, deleted);
    });
    ScanAll(kOneToThree, [&](VrRecord* r) { vrPurgeDeletedOwners(r, deleted); });
    deleted.FreeAll();

    constexpr VrKindMask kDesegmentedLoops = 0x05a0;  // 5, 7, 8, 10
    ScanAll(kDesegmentedLoops, [](VrRecord* r) {
        VrRecord* j = r->startJunction;
        if (!j || j != r->endJunction || OwnsAReference(r, j)) return;
        V_Change_record_kind(r, BasicKind(VrKind(r)));
        AsBlob(j);
        V_Add_topo_ref(j, r);
        V_Add_topo_ref(j, r);
    });
}

}  // namespace zun::cr2vlib
