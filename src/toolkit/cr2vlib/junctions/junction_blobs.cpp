// Junction processing: new junctions, split points, and the replacement of a vectoriser junction
// by the junctions made for it (see junction_work.h).
//
// A junction of the vectoriser is a region where several links end somewhere inside. Once the
// links' ends are placed, each group of ends that meet at one point gets a new blob of its own
// there, and the old junction is replaced: every record that named it names its new blob. A
// record that a link ends on, or that passes through a new blob, gets a split point there: a
// piece of zero length in the record's split chain, which the splitting later turns into the
// record's pieces between consecutive points.
#include <algorithm>

#include "toolkit/cr2vlib/junctions/junction_work.h"
#include "toolkit/cr2vlib/vr_errors.h"
#include "toolkit/cr2vlib/vr_store.h"

namespace zun::cr2vlib {

namespace {

constexpr std::uint16_t kNewBlobFlags = type_bits::kExtended | jp_flags::kJunctionDone;

std::int32_t TimesReferenced(const VrRecord* blob, const VrRecord* r) {
    std::int32_t count = 0;
    const std::int32_t n = vrTopoRefCount(blob);
    for (std::int32_t i = 0; i < n; ++i)
        if (V_Get_topo_ref(blob, i) == r) ++count;
    return count;
}

std::uint8_t SplitKindOf(const VrRecord* r) {
    switch (VrKind(r)) {
        case kVrLine:
            return kVrLine;
        case kVrArc:
        case kVrCircle:
            return kVrArc;
        default:
            return kVrFlatCurve;
    }
}

// A piece of the record's split kind with the record's carrier, at the head of its split chain.
VrRecord* PushPiece(VrRecord* r) {
    VrRecord* piece = V_Create_record(r->splitKind);
    piece->type |= type_bits::kExtended;
    piece->carrierX = r->carrierX, piece->carrierY = r->carrierY;
    piece->dirX = r->dirX, piece->dirY = r->dirY;
    piece->radius = r->radius;
    VrRecord* head = r->owners[0];
    piece->next = head;
    if (head) head->prev = piece;
    r->owners[0] = piece;
    return piece;
}

void OpenCircle(VrRecord* circle, VrRecord* blob) {
    circle->x1 = circle->x2 = blob->centreX;
    circle->y1 = circle->y2 = blob->centreY;
    circle->startJunction = circle->endJunction = blob;
    circle->opened = 1;
}

// Points a reference of a new blob that named J at the blob.
void Repoint(VrRecord* r, const VrRecord* j, VrRecord* blob) {
    if (r->startJunction == j) {
        const bool startHere =
            r->endJunction != j || (r->x1 == blob->centreX && r->y1 == blob->centreY);
        if (startHere)
            r->startJunction = blob;
        else
            r->endJunction = blob;
        return;
    }
    if (r->endJunction != j) return;
    r->endJunction = blob;
    VrRecord* curve = r->startJunction;
    if (!curve || VrKind(curve) != kVrCurve) return;
    if (curve->line1 == r && curve->startJunction == j) curve->startJunction = blob;
    if (curve->line2 == r && curve->endJunction == j) curve->endJunction = blob;
}

bool StillNames(const VrRecord* blob, const VrRecord* j) {
    const std::int32_t n = vrTopoRefCount(blob);
    for (std::int32_t i = 0; i < n; ++i) {
        const VrRecord* r = V_Get_topo_ref(blob, i);
        if (r && VrKind(r) != kVrCrossover && (r->startJunction == j || r->endJunction == j))
            return true;
    }
    return false;
}

void HandOverChain(VrRecord* j) {
    JpWork& w = jpWork();
    VrRecord* first = w.newChain;
    if (VrKind(j) == kVrBlob && j->shapes) {
        first->shapes = j->shapes;
        j->shapes = nullptr;
    }
    VrRecord* last = first;
    for (VrRecord* blob = first; blob; blob = blob->next) {
        last = blob;
        const std::int32_t n = vrTopoRefCount(blob);
        for (std::int32_t i = 0; i < n; ++i) {
            VrRecord* r = V_Get_topo_ref(blob, i);
            if (!r || VrKind(r) == kVrCrossover || TimesReferenced(blob, r) != 1) continue;
            Repoint(r, j, blob);
        }
        blob->width = kJpNewJunctionWidth;
    }
    for (VrRecord* blob = first; blob; blob = blob->next)
        if (StillNames(blob, j))
            Err_Rtn("juncproc in replace_junction", internal_error::kConsistency);
    {
        JpCurrentObject in(j->holder ? j->holder : V_Get_scan_object());
        V_Insert_chain(first, last);
    }
    w.newChain = nullptr;
    V_Delete_record(j);
}

}  // namespace

VrRecord* jpNewBlob(VrPoint p, std::int32_t refs) {
    JpWork& w = jpWork();
    const std::int16_t count = vrBlobRefCount(refs);
    VrRecord* blob = V_Create_record(kVrBlob);
    blob->type |= kNewBlobFlags;
    blob->centreX = p.x, blob->centreY = p.y;
    for (std::int32_t k = vrContinuationsFor(refs); k > 0; --k) V_Expand_blob_record(blob);
    blob->refCount = count;
    blob->next = w.newChain;
    if (w.newChain) w.newChain->prev = blob;
    w.newChain = blob;
    return blob;
}

VrRecord* jpNewEndBlob(const VrRecord* junction, VrRecord* link) {
    VrRecord* blob = jpNewBlob(jpEndAt(link, junction), 1);
    V_Set_topo_ref(blob, 0, link);
    return blob;
}

VrRecord* jpNewTwoLinkBlob(VrPoint p, VrRecord* a, VrRecord* b) {
    VrRecord* blob = jpNewBlob(p, 2);
    V_Set_topo_ref(blob, 0, a);
    V_Set_topo_ref(blob, 1, b);
    return blob;
}

void jpAddSplitPoint(VrRecord* r, VrRecord* blob) {
    if (VrKind(r) == kVrCircle && !r->opened && !r->splitKind) return OpenCircle(r, blob);
    if (!r->splitKind) {
        r->splitKind = SplitKindOf(r);
        r->owners[0] = nullptr;
        VrRecord* marker = PushPiece(r);
        marker->x1 = marker->x2 = r->x1;
        marker->y1 = marker->y2 = r->y1;
        marker->startJunction = marker->endJunction = r;
    }
    VrRecord* piece = PushPiece(r);
    piece->x1 = piece->x2 = blob->centreX;
    piece->y1 = piece->y2 = blob->centreY;
    piece->startJunction = piece->endJunction = blob;
}

void jpPassThrough(VrRecord* r) {
    for (VrRecord* blob = jpWork().newChain; blob; blob = blob->next) {
        if (TimesReferenced(blob, r) != 1) continue;
        V_Add_topo_ref(blob, r);
        jpAddSplitPoint(r, blob);
        return;
    }
}

void jpDropNewChain() {
    JpWork& w = jpWork();
    while (w.newChain) {
        VrRecord* next = w.newChain->next;
        V_Free_record(w.newChain);
        w.newChain = next;
    }
}

void replace_junction(VrRecord* j) {
    if (jpWork().newChain) return HandOverChain(j);
    if (VrKind(j) == kVrBlob && j->shapes) {
        const JpWork& w = jpWork();
        for (std::int32_t i = 0; i < w.otherCount; ++i) V_Remove_topo_references(j, w.others[i]);
        return;
    }
    // A junction that a record still ends at stays, so that no record names a freed junction.
    const std::int32_t n = vrTopoRefCount(j);
    for (std::int32_t i = 0; i < n; ++i) {
        const VrRecord* r = V_Get_topo_ref(j, i);
        if (r && VrKind(r) != kVrCrossover && (r->startJunction == j || r->endJunction == j))
            return;
    }
    V_Delete_record(j);
}

}  // namespace zun::cr2vlib
