// The vector record store (see vr_store.h).
//
// Every record remembers the object header that holds it, so taking a record out of its chain is
// constant time even when it heads the chain. A blob's reference i lies in inline slot i when
// i < 11, else in continuation (i - 11) / 19 at slot (i - 11) % 19; a blob of n references owns
// exactly ceil((n - 11) / 19) continuations after every append and removal.
#include "toolkit/cr2vlib/vr_store.h"

#include <algorithm>
#include <iterator>
#include <limits>

#include "toolkit/cr2vlib/vr_errors.h"
#include "toolkit/kestrix/picture/ogmm_pool.h"

namespace zun::cr2vlib {

namespace kx = zun::kestrix;

namespace {

constexpr std::uint16_t kNoKind = 16;  // the scan has ended

struct StoreState {
    VrRecord anchor{};  // anchor.next: first object header of the selected list
    VrRecord* current = nullptr;
    VrRecord* cursorObject = nullptr;
    VrRecord* cursorRecord = nullptr;
    std::uint16_t kind = kNoKind;
    VrKindMask mask = 0;
    bool skipMarked = false;
};

StoreState& Store() {
    static StoreState state;
    return state;
}

bool IsBlob(const VrRecord* r) {
    return VrKind(r) == kVrBlob;
}
bool IsNode(const VrRecord* r) {
    return VrKind(r) == kVrNode;
}

void SetKind(VrRecord* r, std::uint16_t kind) {
    r->type = static_cast<std::uint16_t>((r->type & type_bits::kLowBits) |
                                         (kind << type_bits::kKindShift));
}

// The cursor rule: a scan whose cursor record leaves its chain steps back to its prev, or, when
// it headed the chain, to the object before it so that the chain is read afresh.
void ApplyCursorRule(VrRecord* r) {
    StoreState& s = Store();
    if (r != s.cursorRecord) return;
    s.cursorRecord = r->prev;
    if (!s.cursorRecord) {
        VrRecord* object = s.cursorObject;
        s.cursorObject = (object && object->prev) ? object->prev : &s.anchor;
    }
}

void FreeShapes(VrBlobShape* shape) {
    while (shape) {
        VrBlobShape* next = shape->next;
        kx::vrFree(shape);
        shape = next;
    }
}

void FreeContinuations(VrBlobContinuation* c) {
    while (c) {
        VrBlobContinuation* next = c->next;
        kx::vrFree(c);
        c = next;
    }
}

// Address of blob reference i, or null when its continuation does not exist.
VrRecord** BlobSlot(VrRecord* blob, std::int32_t i) {
    if (i < 0) return nullptr;
    if (i < kVrBlobInlineRefs) return &blob->refs[i];
    std::int32_t block = (i - kVrBlobInlineRefs) / kVrContinuationRefs;
    VrBlobContinuation* c = blob->continuation;
    while (c && block > 0) {
        c = c->next;
        --block;
    }
    return c ? &c->refs[(i - kVrBlobInlineRefs) % kVrContinuationRefs] : nullptr;
}

// Cuts the continuation chain after `keep` continuations.
void TrimContinuations(VrRecord* blob, std::int32_t keep) {
    if (keep <= 0) {
        FreeContinuations(blob->continuation);
        blob->continuation = nullptr;
        return;
    }
    VrBlobContinuation* c = blob->continuation;
    for (std::int32_t k = 1; c && k < keep; ++k) c = c->next;
    if (c) {
        FreeContinuations(c->next);
        c->next = nullptr;
    }
}

void ReplaceJunction(VrRecord* r, const VrRecord* from, VrRecord* to) {
    if (!r) return;
    if (r->startJunction == from) r->startJunction = to;
    if (r->endJunction == from) r->endJunction = to;
}

}  // namespace

// ---------------------------------------------------------------- creation

VrRecord* V_Create_record(std::uint16_t kind) {
    auto* r = static_cast<VrRecord*>(
        vrCallocOrFail(1, sizeof(VrRecord), "V_Create_record() - out of memory"));
    r->type = static_cast<std::uint16_t>(kind << type_bits::kKindShift);
    return r;
}

VrRecord* V_Create_object() {
    VrRecord* header = V_Create_record(kVrObjectHeader);
    V_Insert_record(header);
    return header;
}

VrListLink* V_Create_listlink() {
    return static_cast<VrListLink*>(
        vrCallocOrFail(1, sizeof(VrListLink), "V_Create_listlink() - out of memory"));
}

VrRegres* V_Create_regres() {
    return static_cast<VrRegres*>(
        vrCallocOrFail(1, sizeof(VrRegres), "V_Create_regres() - out of memory"));
}

void V_Expand_blob_record(VrRecord* blob) {
    auto* c = static_cast<VrBlobContinuation*>(
        vrCallocOrFail(1, sizeof(VrBlobContinuation), "V_Expand_blob_record() - out of memory"));
    VrBlobContinuation** tail = &blob->continuation;
    while (*tail) tail = &(*tail)->next;
    *tail = c;
}

VrBlobShape* vrCreateBlobShape(std::uint16_t shapeClass, std::uint32_t words,
                               const char* failMessage) {
    const std::uint32_t bytes =
        static_cast<std::uint32_t>(sizeof(VrBlobShape) + sizeof(std::uint16_t) * words);
    auto* shape = static_cast<VrBlobShape*>(vrCallocOrFail(1, bytes, failMessage));
    shape->shapeClass = shapeClass;
    return shape;
}

// ---------------------------------------------------------------- chains

void V_Insert_record(VrRecord* r) {
    StoreState& s = Store();
    if (VrKind(r) == kVrObjectHeader) {
        r->prev = nullptr;
        r->next = s.anchor.next;
        if (r->next) r->next->prev = r;
        s.anchor.next = r;
        return;
    }
    VrRecord* object = s.current;
    if (!object) raise_error("V_Insert_record(): no current object");
    VrRecord*& head = object->chains[VrKind(r)];
    r->prev = nullptr;
    r->next = head;
    if (head) head->prev = r;
    head = r;
    r->holder = object;
}

void V_Insert_chain(VrRecord* first, VrRecord* last) {
    StoreState& s = Store();
    if (!s.current) raise_error("V_Insert_chain(): no current object");
    VrRecord*& head = s.current->chains[VrKind(first)];
    for (VrRecord* r = first; r; r = r->next) {
        r->holder = s.current;
        if (r == last) break;
    }
    first->prev = nullptr;
    last->next = head;
    if (head) head->prev = last;
    head = first;
}

void vrAppendRecord(VrRecord* object, VrRecord* r) {
    VrRecord*& head = object->chains[VrKind(r)];
    r->holder = object;
    r->next = nullptr;
    if (!head) {
        r->prev = nullptr;
        head = r;
        return;
    }
    VrRecord* tail = head;
    while (tail->next) tail = tail->next;
    tail->next = r;
    r->prev = tail;
}

void V_Unlink_record(VrRecord* r) {
    StoreState& s = Store();
    if (VrKind(r) == kVrObjectHeader) {
        if (r->prev)
            r->prev->next = r->next;
        else if (s.anchor.next == r)
            s.anchor.next = r->next;
        if (r->next) r->next->prev = r->prev;
        r->prev = r->next = nullptr;
        return;
    }
    if (r->prev) {
        r->prev->next = r->next;
    } else if (r->holder && r->holder->chains[VrKind(r)] == r) {
        r->holder->chains[VrKind(r)] = r->next;
    }
    if (r->next) r->next->prev = r->prev;
    r->holder = nullptr;
}

void V_Free_record(VrRecord* r) {
    if (!r) return;
    switch (VrKind(r)) {
        case kVrBlob:
            FreeShapes(r->shapes);
            FreeContinuations(r->continuation);
            break;
        case kVrCurve:
            for (VrRecord* line : {r->line1, r->line2}) {
                if (!line) continue;
                kx::vrFree(line->regres);
                kx::vrFree(line);
            }
            for (VrPointBlock* b = r->points; b;) {
                VrPointBlock* next = b->next;
                kx::vrFree(b);
                b = next;
            }
            kx::vrFree(r->curveAccumulator);
            break;
        case kVrLine:
        case kVrFlatCurve:
        case kVrArc:
        case kVrDesegLine:
        case kVrCircle:
        case kVrDesegFlatCurve:
        case kVrDesegArc:
        case kVrDesegCircle:
            kx::vrFree(r->regres);
            break;
        default:
            break;
    }
    kx::vrFree(r);
}

void V_Delete_record(VrRecord* r) {
    ApplyCursorRule(r);
    V_Unlink_record(r);
    V_Free_record(r);
}

void V_Change_record_kind(VrRecord* r, std::uint16_t kind) {
    ApplyCursorRule(r);
    V_Unlink_record(r);
    SetKind(r, kind);
    V_Insert_record(r);
}

void V_Change_kind_all(std::uint16_t from, std::uint16_t to) {
    for (VrRecord* object = Store().anchor.next; object; object = object->next) {
        VrRecord* first = object->chains[from];
        if (!first || from == to) continue;
        VrRecord* last = first;
        for (VrRecord* r = first;; r = r->next) {
            SetKind(r, to);
            last = r;
            if (!r->next) break;
        }
        object->chains[from] = nullptr;
        VrRecord*& head = object->chains[to];
        last->next = head;
        if (head) head->prev = last;
        head = first;
    }
}

void V_Delete_kind(std::uint16_t kind) {
    StoreState& s = Store();
    for (VrRecord* object = s.anchor.next; object; object = object->next) {
        VrRecord* r = object->chains[kind];
        object->chains[kind] = nullptr;
        while (r) {
            VrRecord* next = r->next;
            if (r == s.cursorRecord) {
                s.cursorRecord = nullptr;
                s.cursorObject = object->prev ? object->prev : &s.anchor;
            }
            V_Free_record(r);
            r = next;
        }
    }
}

void V_Clear_work_flags(VrKindMask mask) {
    if (mask != 0) V_Open_scan(mask, 0);
    const std::uint16_t keep = static_cast<std::uint16_t>(~type_bits::kClearedByWorkReset);
    for (VrRecord* r = V_Next_record(); r; r = V_Next_record()) r->type &= keep;
    V_Close_scan();
}

// ---------------------------------------------------------------- state

void V_Set_object_list(VrRecord* first) {
    Store().anchor.next = first;
}
VrRecord* V_Get_object_list() {
    return &Store().anchor;
}
void V_Set_current_object(VrRecord* object) {
    Store().current = object;
}
VrRecord* V_Get_current_object() {
    return Store().current;
}
VrRecord* V_Get_scan_object() {
    return Store().cursorObject;
}

// ---------------------------------------------------------------- scans

void V_Open_scan(VrKindMask mask, std::int32_t skipMarked) {
    if (mask == 0) return;
    StoreState& s = Store();
    s.mask = mask;
    s.skipMarked = skipMarked != 0;
    s.cursorObject = &s.anchor;
    s.cursorRecord = nullptr;
    s.kind = kVrObjectHeader;
    for (std::uint16_t k = 0; k < kVrKindCount; ++k) {
        if ((mask >> k) & 1) {
            s.kind = k;
            break;
        }
    }
}

VrRecord* V_Next_record() {
    StoreState& s = Store();
    if (s.kind == kVrObjectHeader) {
        if (!s.cursorObject) return nullptr;
        s.cursorObject = s.cursorObject->next;
        if (!s.cursorObject) s.kind = kNoKind;
        return s.cursorObject;
    }
    if (s.kind >= kNoKind) return nullptr;
    VrRecord* r = s.cursorRecord ? s.cursorRecord->next : nullptr;
    for (;;) {
        while (r && s.skipMarked && VrIsMarked(r)) r = r->next;
        if (r) {
            s.cursorRecord = r;
            return r;
        }
        s.cursorRecord = nullptr;
        s.cursorObject = s.cursorObject ? s.cursorObject->next : nullptr;
        if (s.cursorObject) {
            r = s.cursorObject->chains[s.kind];
            continue;
        }
        // The objects are used up: on to the next kind of the set.
        std::uint16_t k = static_cast<std::uint16_t>(s.kind + 1);
        while (k < kVrKindCount && !((s.mask >> k) & 1)) ++k;
        if (k >= kVrKindCount) {
            if (s.mask & kind_mask::kHeaders) {
                s.kind = kVrObjectHeader;
                s.cursorObject = &s.anchor;
                return V_Next_record();
            }
            s.kind = kNoKind;
            return nullptr;
        }
        s.kind = k;
        s.cursorObject = s.anchor.next;
        r = s.cursorObject ? s.cursorObject->chains[k] : nullptr;
    }
}

void V_Close_scan() {}

// ---------------------------------------------------------------- references

std::int32_t vrContinuationsFor(std::int32_t n) {
    const std::int32_t m = n - kVrBlobInlineRefs;
    return m > 0 ? (m + kVrContinuationRefs - 1) / kVrContinuationRefs : 0;
}

std::int32_t vrContinuationCount(const VrRecord* blob) {
    std::int32_t count = 0;
    for (const VrBlobContinuation* c = blob->continuation; c; c = c->next) ++count;
    return count;
}

std::int32_t vrTopoRefCount(const VrRecord* j) {
    if (IsNode(j)) return 2;
    if (IsBlob(j)) return j->refCount;
    Err_Rtn("Error: vrTopoRefCount(): default case", internal_error::kStore);
}

VrRecord* V_Get_topo_ref(const VrRecord* j, std::int32_t i) {
    if (IsNode(j)) return (i == 0 || i == 1) ? j->refs[i] : nullptr;
    if (!IsBlob(j)) Err_Rtn("Error: V_Get_topo_ref(): default case", internal_error::kStore);
    if (i < 0 || i >= j->refCount) return nullptr;
    VrRecord** slot = BlobSlot(const_cast<VrRecord*>(j), i);
    return slot ? *slot : nullptr;
}

void V_Set_topo_ref(VrRecord* j, std::int32_t i, VrRecord* ref) {
    if (IsNode(j)) {
        if (i < 0 || i > 1)
            Err_Rtn("Error: V_Set_topo_ref(): position too high in node", internal_error::kStore);
        j->refs[i] = ref;
        return;
    }
    if (!IsBlob(j)) Err_Rtn("Error: V_Set_topo_ref(): default case", internal_error::kStore);
    VrRecord** slot = BlobSlot(j, i);
    if (!slot)
        Err_Rtn("Error: V_Set_topo_ref(): position too high in blob", internal_error::kStore);
    *slot = ref;
}

std::int16_t vrBlobRefCount(std::int32_t refCount) {
    if (refCount > std::numeric_limits<std::int16_t>::max())
        Err_Rtn("Error: a junction holds more references than a blob record keeps",
                internal_error::kStore);
    return static_cast<std::int16_t>(refCount);
}

void V_Add_topo_ref(VrRecord* blob, VrRecord* ref) {
    if (!IsBlob(blob))
        Err_Rtn("Error: V_Add_topo_ref(): not a blob record", internal_error::kStore);
    const std::int32_t n = blob->refCount;
    const std::int16_t count = vrBlobRefCount(n + 1);
    if (n >= kVrBlobInlineRefs && (n - kVrBlobInlineRefs) % kVrContinuationRefs == 0)
        V_Expand_blob_record(blob);
    *BlobSlot(blob, n) = ref;
    blob->refCount = count;
}

// Walks a blob's slots in order, a continuation after another, without seeking each slot from
// the blob's start: a junction of many strokes is read in one pass.
class SlotWalk {
public:
    explicit SlotWalk(VrRecord* blob) : blob_(blob) {}
    VrRecord** Next() {
        if (index_ < kVrBlobInlineRefs) return &blob_->refs[index_++];
        const std::int32_t within = (index_ - kVrBlobInlineRefs) % kVrContinuationRefs;
        if (within == 0)
            continuation_ = index_ == kVrBlobInlineRefs ? blob_->continuation
                            : continuation_             ? continuation_->next
                                                        : nullptr;
        ++index_;
        return continuation_ ? &continuation_->refs[within] : nullptr;
    }

private:
    VrRecord* blob_;
    std::int32_t index_ = 0;
    VrBlobContinuation* continuation_ = nullptr;
};

// Every slot that holds `ref` goes; the others close up in their order, and the slots freed at
// the end are cleared. One pass over the slots, however many go.
void V_Remove_topo_references(VrRecord* blob, VrRecord* ref) {
    if (!IsBlob(blob))
        Err_Rtn("Error: V_Remove_topo_references(): not a blob", internal_error::kStore);
    const std::int32_t count = blob->refCount;
    SlotWalk read(blob);
    SlotWalk write(blob);
    std::int32_t kept = 0;
    for (std::int32_t i = 0; i < count; ++i) {
        VrRecord* held = *read.Next();
        if (held == ref) continue;
        *write.Next() = held;
        ++kept;
    }
    if (kept == count) return;
    for (std::int32_t i = kept; i < count; ++i) *write.Next() = nullptr;
    blob->refCount = static_cast<std::int16_t>(kept);
    TrimContinuations(blob, vrContinuationsFor(blob->refCount));
}

void V_Replace_topo_reference(VrRecord* j, VrRecord* from, VrRecord* to) {
    if (!IsBlob(j) && !IsNode(j))
        Err_Rtn("Error: V_Replace_topo_references(): default case", internal_error::kStore);
    const std::int32_t n = vrTopoRefCount(j);
    for (std::int32_t i = 0; i < n; ++i) {
        if (V_Get_topo_ref(j, i) == from) {
            V_Set_topo_ref(j, i, to);
            return;
        }
    }
}

void V_Replace_topo_references(VrRecord* j, VrRecord* from, VrRecord* to) {
    if (!IsBlob(j) && !IsNode(j))
        Err_Rtn("Error: V_Replace_topo_references(): default case", internal_error::kStore);
    const std::int32_t n = vrTopoRefCount(j);
    for (std::int32_t i = 0; i < n; ++i)
        if (V_Get_topo_ref(j, i) == from) V_Set_topo_ref(j, i, to);
}

void V_Make_two_link_blob(VrRecord* r) {
    VrRecord* first = V_Get_topo_ref(r, 0);
    VrRecord* second = V_Get_topo_ref(r, 1);
    ApplyCursorRule(r);
    VrRecord* object = r->holder ? r->holder : Store().current;
    V_Unlink_record(r);
    SetKind(r, kVrBlob);
    VrRecord* saved = Store().current;
    Store().current = object ? object : saved;
    V_Insert_record(r);
    Store().current = saved;
    r->secondCount = 0;
    r->shapes = nullptr;  // dropped: they stay in the pool heap until it goes
    std::fill(std::begin(r->refs), std::end(r->refs), nullptr);
    r->refs[0] = first;
    r->refs[1] = second;
    r->continuation = nullptr;
    r->refCount = 2;
}

// Points every junction end of `ref` that names `gone` at `keep`: the record itself, a curve's end
// lines, and the owners that took the record in.
static void RepointAtJunction(VrRecord* ref, const VrRecord* gone, VrRecord* keep) {
    ReplaceJunction(ref, gone, keep);
    if (VrKind(ref) == kVrCurve) {
        ReplaceJunction(ref->line1, gone, keep);
        ReplaceJunction(ref->line2, gone, keep);
        return;
    }
    for (VrRecord* owner : ref->owners) {
        if (!owner) break;
        ReplaceJunction(owner, gone, keep);
    }
}

void V_Merge_blobs(VrRecord* keep, VrRecord* gone) {
    if (IsNode(keep)) V_Make_two_link_blob(keep);
    if (IsNode(gone)) V_Make_two_link_blob(gone);
    keep->secondCount = static_cast<std::int16_t>(keep->secondCount + gone->secondCount);
    const std::int32_t keepCount = keep->refCount;
    const std::int32_t total = keepCount + gone->refCount;
    const std::int16_t count = vrBlobRefCount(total);
    const std::int32_t capacity =
        kVrBlobInlineRefs + kVrContinuationRefs * vrContinuationCount(keep);
    if (capacity < total) {
        const std::int32_t add = (total - capacity - 1) / kVrContinuationRefs + 1;
        for (std::int32_t k = 0; k < add; ++k) V_Expand_blob_record(keep);
    }
    for (std::int32_t i = 0; i < gone->refCount; ++i)
        *BlobSlot(keep, keepCount + i) = *BlobSlot(gone, i);
    keep->refCount = count;
    for (std::int32_t i = 0; i < total; ++i) {
        VrRecord* ref = *BlobSlot(keep, i);
        if (ref) RepointAtJunction(ref, gone, keep);
    }
    keep->width = std::max(keep->width, gone->width);
    keep->centreX = (keep->centreX + gone->centreX) / 2;
    keep->centreY = (keep->centreY + gone->centreY) / 2;
    keep->length = static_cast<std::uint16_t>(
        std::min<std::int32_t>(keep->length + gone->length, kVrAreaLimit));
    if (gone->shapes) {
        if (!keep->shapes) {
            keep->shapes = gone->shapes;
        } else {
            auto leads = [](const VrBlobShape* s) {
                return s->shapeClass == shape_class::kPolygon ||
                       s->shapeClass == shape_class::kDisk;
            };
            const bool keepLeads = leads(keep->shapes);
            const bool goneLeads = leads(gone->shapes);
            if (keepLeads != goneLeads) {
                for (VrBlobShape* s = keepLeads ? gone->shapes : keep->shapes; s; s = s->next)
                    s->shapeClass = s->shapeClass == shape_class::kNarrowDisk
                                        ? shape_class::kDisk
                                        : shape_class::kPolygon;
            }
            VrBlobShape* tail = keep->shapes;
            while (tail->next) tail = tail->next;
            tail->next = gone->shapes;
        }
        gone->shapes = nullptr;
    }
    V_Delete_record(gone);
}

namespace {

// Where an owner of a collapsing link lies: the far junction of its end on the link, which end
// that is, and whether the owner coincides with the link.
struct OwnerOnLink {
    VrRecord* far = nullptr;
    bool atStart = true;
    bool coincides = false;
};

OwnerOnLink LocateOwnerOnLink(const VrRecord* link, const VrRecord* owner) {
    const bool firstAtFirst = owner->x1 == link->x1 && owner->y1 == link->y1;
    const bool firstAtSecond = owner->x1 == link->x2 && owner->y1 == link->y2;
    const bool secondAtFirst = owner->x2 == link->x1 && owner->y2 == link->y1;
    const bool secondAtSecond = owner->x2 == link->x2 && owner->y2 == link->y2;
    OwnerOnLink o;
    if (firstAtFirst) {
        o.coincides = secondAtSecond;
        o.far = o.coincides ? link->startJunction : link->endJunction;
    } else if (firstAtSecond) {
        o.far = link->startJunction;
    } else if (secondAtFirst) {
        o.far = link->endJunction;
        o.atStart = false;
    } else if (secondAtSecond) {
        o.far = link->startJunction;
        o.atStart = false;
    }
    return o;
}

void RemoveOwnerSlot(VrRecord* r, std::int32_t slot) {
    for (std::int32_t m = slot; m + 1 < kVrOwnerSlots; ++m) r->owners[m] = r->owners[m + 1];
    r->owners[kVrOwnerSlots - 1] = nullptr;
}

// Moves the owner's end to where the far junction's first other member of the owner ends
// there, or, for an owner that is the link itself, drops it from those members; true when the
// owner is to go.
bool MoveOwnerOffLink(VrRecord* link, VrRecord* owner, const OwnerOnLink& o) {
    bool ownerFreed = false;
    const std::int32_t n = vrTopoRefCount(o.far);
    for (std::int32_t i = 0; i < n; ++i) {
        VrRecord* ref = V_Get_topo_ref(o.far, i);
        if (!ref) continue;
        if (ref == link) {
            if (o.coincides) ownerFreed = true;
            continue;
        }
        if (ref->startJunction == ref->endJunction) continue;
        for (std::int32_t k = 0; k < kVrOwnerSlots; ++k) {
            if (ref->owners[k] != owner) continue;
            if (o.coincides) {
                // Close the slot up so that the owners after it stay reachable.
                RemoveOwnerSlot(ref, k);
                ownerFreed = true;
            } else {
                const bool startsHere = ref->startJunction == o.far;
                const std::int32_t px = startsHere ? ref->x1 : ref->x2;
                const std::int32_t py = startsHere ? ref->y1 : ref->y2;
                if (o.atStart) {
                    owner->startJunction = o.far;
                    owner->x1 = px;
                    owner->y1 = py;
                } else {
                    owner->endJunction = o.far;
                    owner->x2 = px;
                    owner->y2 = py;
                }
            }
            break;
        }
    }
    return ownerFreed;
}

}  // namespace

void V_Collapse_link(VrRecord* link) {
    VrRecord* start = link->startJunction;
    VrRecord* end = link->endJunction;
    for (std::int32_t slot = 0; slot < kVrOwnerSlots;) {
        VrRecord* owner = link->owners[slot];
        if (!owner) break;
        const OwnerOnLink o = LocateOwnerOnLink(link, owner);
        if (!o.far || (IsBlob(o.far) && o.far->refCount == 0) ||
            !MoveOwnerOffLink(link, owner, o)) {
            ++slot;
            continue;
        }
        // The owner's slot in the link closes up; the owner goes.
        RemoveOwnerSlot(link, slot);
        V_Delete_record(owner);
    }
    if (IsNode(start)) V_Make_two_link_blob(start);
    if (IsNode(end)) V_Make_two_link_blob(end);
    V_Remove_topo_references(start, link);
    V_Remove_topo_references(end, link);
    start->length = static_cast<std::uint16_t>(
        std::min<std::int32_t>(link->width * link->length + start->length, kVrAreaLimit));
    V_Merge_blobs(start, end);
    V_Delete_record(link);
}

std::int32_t V_Same_junctions(const VrRecord* a, const VrRecord* b) {
    return (a->startJunction &&
            (a->startJunction == b->startJunction || a->startJunction == b->endJunction)) ||
           (a->endJunction &&
            (a->endJunction == b->startJunction || a->endJunction == b->endJunction));
}

std::int32_t V_Shares_junction_twice(const VrRecord* r, const VrRecord* j) {
    if (VrIsExtended(r) || r->startJunction == j || r->endJunction == j) return 0;
    std::int32_t count = 0;
    const std::int32_t n = vrTopoRefCount(j);
    for (std::int32_t i = 0; i < n; ++i) {
        const VrRecord* ref = V_Get_topo_ref(j, i);
        if (!ref) continue;
        for (const VrRecord* owner : ref->owners) {
            if (!owner) break;
            if (owner == r) ++count;
        }
    }
    return count >= 2;
}

std::int32_t V_Junction_references_record(const VrRecord* j, const VrRecord* r) {
    const std::int32_t n = vrTopoRefCount(j);
    for (std::int32_t i = 0; i < n; ++i)
        if (V_Get_topo_ref(j, i) == r) return 1;
    return 0;
}

// ---------------------------------------------------------------- owners and members

std::int32_t V_Has_owner(const VrRecord* r, const VrRecord* owner) {
    if (VrIsExtended(r)) return r->owners[0] == owner;
    for (const VrRecord* o : r->owners) {
        if (!o) break;
        if (o == owner) return 1;
    }
    return 0;
}

void V_Remove_owner(VrRecord* r, const VrRecord* owner) {
    if (VrIsExtended(r)) {
        if (r->owners[0] == owner) r->owners[0] = nullptr;
        return;
    }
    std::int32_t at = -1;
    for (std::int32_t i = 0; i < kVrOwnerSlots && r->owners[i]; ++i)
        if (r->owners[i] == owner) {
            at = i;
            break;
        }
    if (at < 0) return;
    for (std::int32_t k = at; k + 1 < kVrOwnerSlots; ++k) r->owners[k] = r->owners[k + 1];
    r->owners[kVrOwnerSlots - 1] = nullptr;
    if (!r->owners[0] && (VrKind(r) == kVrLinestyle || !r->polyline))
        r->type &= static_cast<std::uint16_t>(~type_bits::kMarked);
}

static const VrListLink* MemberLink(const VrRecord* r, std::int32_t n, bool back) {
    const VrListLink* first = r->members;
    if (!first || n < 0) return nullptr;
    const VrListLink* l = back ? first->prev : first;
    for (std::int32_t k = 0; k < n && l; ++k) {
        l = back ? l->prev : l->next;
        if (l == (back ? first->prev : first)) return nullptr;
    }
    return l;
}

VrRecord* V_Get_member(const VrRecord* r, std::int32_t n) {
    const VrListLink* l = MemberLink(r, n, false);
    return l ? l->member : nullptr;
}

VrRecord* V_Get_member_back(const VrRecord* r, std::int32_t n) {
    const VrListLink* l = MemberLink(r, n, true);
    return l ? l->member : nullptr;
}

std::int32_t V_Member_reversed(const VrRecord* r, std::int32_t n) {
    const VrRecord* m = V_Get_member(r, n);
    return (m && m->memberLink) ? static_cast<std::int32_t>(m->memberLink->flags & 1) : 0;
}

std::int32_t V_Member_reversed_back(const VrRecord* r, std::int32_t n) {
    const VrRecord* m = V_Get_member_back(r, n);
    return (m && m->memberLink) ? static_cast<std::int32_t>(m->memberLink->flags & 1) : 0;
}

static std::uint32_t* CurvePoint(const VrRecord* curve, std::int32_t n, std::int32_t forward) {
    const std::int32_t i = forward ? n : curve->pointCount - 1 - n;
    if (i < 0 || i >= curve->pointCount) return nullptr;
    VrPointBlock* b = curve->points;
    for (std::int32_t k = i / kVrPointsPerBlock; b && k > 0; --k) b = b->next;
    return b ? &b->points[i % kVrPointsPerBlock] : nullptr;
}

std::uint32_t V_Get_lnpoint(const VrRecord* curve, std::int32_t n, std::int32_t forward) {
    const std::uint32_t* p = CurvePoint(curve, n, forward);
    return p ? *p : 0;
}

void V_Set_lnpoints_pnt(VrRecord* curve, std::int32_t n, std::int32_t forward,
                        std::uint32_t point) {
    std::uint32_t* p = n < 0 ? nullptr : CurvePoint(curve, n, forward);
    if (!p) raise_error("V_Set_lnpoints_pnt()");
    *p = point;
}

// ---------------------------------------------------------------- kinds and geometry

std::int32_t V_Get_basic_line_type(const VrRecord* r) {
    switch (VrKind(r)) {
        case kVrLine:
        case kVrFlatCurve:
        case kVrDesegLine:
        case kVrDesegFlatCurve:
            return 1;
        case kVrArc:
        case kVrCircle:
        case kVrDesegArc:
        case kVrDesegCircle:
            return 6;
        case kVrCurve:
        case kVrPolyline:
        case kVrCrossover:
        case kVrPolylineMember:
            return 9;
        default:
            Err_Rtn("Error: V_Get_basic_line_type(): default case", internal_error::kStore);
    }
}

void V_Orient_by_side(VrRecord* r, std::int32_t px, std::int32_t py, std::int32_t ax,
                      std::int32_t ay, std::int32_t bx, std::int32_t by) {
    auto side = [&](double x, double y) {
        const double cross = double(bx - ax) * (y - ay) - double(by - ay) * (x - ax);
        return cross < 0 ? 1 : 0;
    };
    const std::int32_t sp = side(px, py);
    const bool keep = VrKind(r) == kVrArc ? sp == side(r->carrierX, r->carrierY) : sp == 1;
    if (keep) return;
    std::swap(r->startJunction, r->endJunction);
    std::swap(r->x1, r->x2);
    std::swap(r->y1, r->y2);
}

}  // namespace zun::cr2vlib
