// Overlap resolution of composed records (see vr_overlaps.h).
//
// Two owners overlap when they share pieces. An owner "passes through" a junction when two of the
// junction's records belong to it and the junction is not one of its own ends. The stretch two
// owners A and B share is found by walking from a junction that one passes through and the other
// ends at, along the records owned by both; the walk ends where no such record goes on. Point
// counts along the walk place the middle of the overlap: the cut goes to the junction nearest the
// middle, preferring real branch points, or, when no junction lies within the middle half, to a
// new node splitting the piece that holds the middle point. Coordinates are pixels.
#include "toolkit/cr2vlib/desegment/vr_overlaps.h"

#include <algorithm>
#include <cstdlib>
#include <initializer_list>
#include <limits>
#include <vector>

#include "toolkit/cr2vlib/desegment/vr_chain_records.h"
#include "toolkit/cr2vlib/vr_record_geometry.h"
#include "toolkit/cr2vlib/vr_store.h"

namespace zun::cr2vlib {

namespace {

constexpr VrKindMask kPieces =
    kind_mask::kLines | kind_mask::kFlatCurves | VrKindMask(1u << kVrArc);  // kinds 1-3
constexpr std::int32_t kLastFirstOwner = 2;  // pairs (i, j) with i up to the third slot
constexpr std::int32_t kMaxChangesPerPiece = 64;

VrPoint Clamp(VrPoint p) {
    return VrPoint{std::clamp(p.x, 0, 65535), std::clamp(p.y, 0, 65535)};
}

std::uint32_t PointCount(const VrRecord* r) {
    return r->regres ? r->regres->n : 0;
}

bool OwnedByBoth(const VrRecord* r, const VrRecord* a, const VrRecord* b) {
    return V_Has_owner(r, a) && V_Has_owner(r, b);
}

VrRecord* OtherJunction(const VrRecord* r, const VrRecord* j) {
    return r->startJunction == j ? r->endJunction : r->startJunction;
}

// The end point of a record at one of its junctions.
VrPoint EndAt(const VrRecord* r, const VrRecord* j) {
    return r->startJunction == j ? VrPoint{r->x1, r->y1} : VrPoint{r->x2, r->y2};
}

// Moves the owner's end at `from` to the junction `to` and the point `p`.
void MoveOwnerEnd(VrRecord* owner, const VrRecord* from, VrRecord* to, VrPoint p) {
    if (owner->startJunction == from) {
        owner->startJunction = to;
        owner->x1 = p.x, owner->y1 = p.y;
    } else {
        owner->endJunction = to;
        owner->x2 = p.x, owner->y2 = p.y;
    }
}

VrRecord* CopyPiece(const VrRecord* piece) {
    VrRecord* copy = V_Create_record(VrKind(piece));
    *copy = *piece;
    copy->prev = copy->next = copy->holder = nullptr;
    copy->regres = V_Create_regres();
    if (piece->regres) *copy->regres = *piece->regres;
    V_Insert_record(copy);
    return copy;
}

VrRecord* CreateNode(VrPoint x, std::uint16_t width, VrRecord* a, VrRecord* b) {
    VrRecord* node = V_Create_record(kVrNode);
    node->centreX = x.x;
    node->centreY = x.y;
    node->width = width;
    node->refs[0] = a;
    node->refs[1] = b;
    V_Insert_record(node);
    return node;
}

// The point of the piece's own geometry nearest the middle of its end points.
VrPoint MiddleOnPiece(const VrRecord* piece) {
    const VrPoint mid{(piece->x1 + piece->x2) / 2, (piece->y1 + piece->y2) / 2};
    VrPoint x = mid;
    if (VrKind(piece) == kVrLine)
        vrFootOfPerpendicular(mid, VrPoint{piece->carrierX, piece->carrierY}, piece->dirX,
                              piece->dirY, &x);
    else
        vrPointAtDistance(mid, VrPoint{piece->carrierX, piece->carrierY}, piece->radius, &x);
    return Clamp(x);
}

// One record of a walk and the junction after it.
struct WalkStep {
    VrRecord* record;
    VrRecord* after;
};

// The next record at j owned by both, other than the one just walked.
VrRecord* NextShared(const VrRecord* j, const VrRecord* last, const VrRecord* a,
                     const VrRecord* b) {
    const std::int32_t n = vrTopoRefCount(j);
    for (std::int32_t i = 0; i < n; ++i) {
        VrRecord* r = V_Get_topo_ref(j, i);
        if (r && r != last && OwnedByBoth(r, a, b)) return r;
    }
    return nullptr;
}

// Another record at j, besides the two of the walk, that belongs to A or B: the overlap branches.
bool Branches(const VrRecord* j, const VrRecord* next, const VrRecord* last, const VrRecord* a,
              const VrRecord* b) {
    const std::int32_t n = vrTopoRefCount(j);
    for (std::int32_t i = 0; i < n; ++i) {
        const VrRecord* r = V_Get_topo_ref(j, i);
        if (!r || r == next || r == last) continue;
        if (V_Has_owner(r, a) || V_Has_owner(r, b)) return true;
    }
    return false;
}

// Walks the records owned by both from `start`; false when the walk is longer than the limit or,
// with `noBranches`, when it branches.
bool WalkShared(VrRecord* start, const VrRecord* a, const VrRecord* b, bool noBranches,
                std::vector<WalkStep>* steps, std::uint32_t* sum) {
    VrRecord* j = start;
    VrRecord* last = nullptr;
    *sum = 0;
    for (;;) {
        VrRecord* r = NextShared(j, last, a, b);
        if (!r) return true;
        if (steps->size() == kVrOverlapWalkLimit) return false;
        if (noBranches && last && Branches(j, r, last, a, b)) return false;
        j = OtherJunction(r, j);
        steps->push_back(WalkStep{r, j});
        *sum += PointCount(r);
        last = r;
    }
}

bool PassesThrough(const VrRecord* owner, const VrRecord* j) {
    return j && V_Shares_junction_twice(owner, j);
}

// Moves the end of `r` at the junction `from` to the node.
void MoveRecordEnd(VrRecord* r, bool atEnd, VrRecord* node, VrPoint x) {
    if (atEnd) {
        r->endJunction = node;
        r->x2 = x.x, r->y2 = x.y;
    } else {
        r->startJunction = node;
        r->x1 = x.x, r->y1 = x.y;
    }
}

// The point of a walk record nearest X, when it lies on the record.
bool PointOnWalkRecord(const VrRecord* r, VrPoint x, VrPoint* on) {
    const VrPoint carrier{r->carrierX, r->carrierY};
    if (VrKind(r) == kVrLine) {
        vrFootOfPerpendicular(x, carrier, r->dirX, r->dirY, on);
        return vrPointOnLineSpan(*on, r) != 0;
    }
    if (!vrPointAtDistance(x, carrier, r->radius, on)) return false;
    return vrPointInArcSector(*on, r) != 0;
}

// Splits the walk record holding the middle of the overlap; A keeps the part towards its side.
std::int32_t SplitInOverlap(VrRecord* a, VrRecord* b, VrRecord* aEnd, VrRecord* bEnd,
                            const std::vector<WalkStep>& steps) {
    const VrPoint pa = EndAt(a, aEnd), pb = EndAt(b, bEnd);
    VrPoint x{(pa.x + pb.x) / 2, (pa.y + pb.y) / 2};
    VrPoint foot = x;
    if (vrProjectOnRecord(x, a, &foot)) x = foot;
    x = Clamp(x);
    std::size_t at = steps.size();
    for (std::size_t i = 0; i < steps.size(); ++i) {
        VrPoint on;
        if (PointOnWalkRecord(steps[i].record, x, &on)) {
            x = Clamp(on);
            at = i;
            break;
        }
    }
    if (at == steps.size()) return 0;
    VrRecord* r = steps[at].record;
    VrRecord* copy = CopyPiece(r);
    VrRecord* node = CreateNode(x, r->width, r, copy);
    vrOrientAlongOwner(copy, a, x);
    vrOrientAlongOwner(r, b, x);
    // B's end where the walk stopped, and the record's end on that side, move to the node.
    const bool bAtEnd = b->endJunction == bEnd;
    MoveOwnerEnd(b, bEnd, node, x);
    MoveRecordEnd(r, bAtEnd, node, x);
    V_Remove_owner(copy, b);
    const bool aAtEnd = a->endJunction == aEnd;
    MoveOwnerEnd(a, aEnd, node, x);
    VrRecord* copyFar = aAtEnd ? copy->startJunction : copy->endJunction;
    MoveRecordEnd(copy, aAtEnd, node, x);
    V_Remove_owner(r, a);
    if (copyFar) V_Replace_topo_reference(copyFar, r, copy);
    for (std::size_t i = 0; i < steps.size(); ++i) {
        if (i < at) V_Remove_owner(steps[i].record, a);
        if (i > at) V_Remove_owner(steps[i].record, b);
    }
    return 1;
}

// The junction after walk record c nearest the middle of the overlap, of one class.
struct CutChoice {
    std::int32_t step = -1;
    std::int64_t offset = std::numeric_limits<std::int64_t>::max();
};

void DeleteClosedPieces() {
    V_Open_scan(kPieces, 0);
    while (VrRecord* piece = V_Next_record()) {
        VrRecord* j = piece->startJunction;
        if (!piece->owners[0] || !j || j != piece->endJunction) continue;
        bool ownerStartsHere = false;
        for (const VrRecord* o : piece->owners) {
            if (!o) break;
            if (o->startJunction == j) ownerStartsHere = true;
        }
        if (ownerStartsHere) continue;
        if (VrKind(j) == kVrNode) V_Make_two_link_blob(j);
        V_Remove_topo_references(j, piece);
        V_Delete_record(piece);
    }
    V_Close_scan();
}

void ResolvePairs(VrRecord* piece) {
    std::int32_t changes = 0;
    for (std::int32_t i = 0; i <= kLastFirstOwner; ++i) {
        for (std::int32_t j = i + 1; j < kVrOwnerSlots; ++j) {
            VrRecord* a = piece->owners[i];
            VrRecord* b = piece->owners[j];
            if (!a || !b) break;
            const bool changed = vrSplitSharedEndPiece(piece, a, b) ||
                                 vrDropContainedOwner(piece, a, b) ||
                                 vrCutOwnerOverlap(piece, a, b);
            // A damaged owner list cannot make this loop for ever.
            if (changed && ++changes < kMaxChangesPerPiece) j = i;
        }
    }
}

}  // namespace

void vrOrientAlongOwner(VrRecord* r, const VrRecord* owner, VrPoint) {
    if (VrKind(owner) == kVrDesegLine) {
        const bool alongX = std::abs(owner->x2 - owner->x1) > std::abs(owner->y2 - owner->y1);
        const std::int32_t o = alongX ? owner->x2 - owner->x1 : owner->y2 - owner->y1;
        const std::int32_t d = alongX ? r->x2 - r->x1 : r->y2 - r->y1;
        if ((o > 0 && d < 0) || (o < 0 && d > 0)) vrReverseEnds(r);
        return;
    }
    V_Orient_by_side(r, owner->carrierX, owner->carrierY, r->x1, r->y1, r->x2, r->y2);
}

std::int32_t vrSplitSharedEndPiece(VrRecord* piece, VrRecord* a, VrRecord* b) {
    if (!V_Same_junctions(piece, a) || !V_Same_junctions(piece, b)) return 0;
    const VrRecord* ends[4] = {a->startJunction, a->endJunction, b->startJunction, b->endJunction};
    for (std::int32_t p = 0; p < 4; ++p)
        for (std::int32_t q = p + 1; q < 4; ++q)
            if (ends[p] == ends[q]) return 0;
    if (VrKind(a) == kVrDesegCircle || VrKind(b) == kVrDesegCircle) return 0;
    VrRecord* copy = CopyPiece(piece);
    const VrPoint x = MiddleOnPiece(piece);
    VrRecord* node = CreateNode(x, piece->width, piece, copy);
    VrRecord* startJ = piece->startJunction;
    VrRecord* endJ = piece->endJunction;
    for (VrRecord* owner : {a, b}) {
        if (owner->startJunction == startJ || owner->endJunction == startJ) {
            MoveOwnerEnd(owner, startJ, node, x);
            V_Remove_owner(piece, owner);
        } else if (owner->startJunction == endJ || owner->endJunction == endJ) {
            MoveOwnerEnd(owner, endJ, node, x);
            V_Remove_owner(copy, owner);
        }
    }
    piece->endJunction = node;
    piece->x2 = x.x, piece->y2 = x.y;
    copy->startJunction = node;
    copy->x1 = x.x, copy->y1 = x.y;
    if (endJ) V_Replace_topo_reference(endJ, piece, copy);
    return 1;
}

std::int32_t vrDropContainedOwner(VrRecord*, VrRecord* a, VrRecord* b) {
    VrRecord* d = nullptr;
    if (PassesThrough(b, a->startJunction) && PassesThrough(b, a->endJunction))
        d = a;
    else if (PassesThrough(a, b->startJunction) && PassesThrough(a, b->endJunction))
        d = b;
    if (!d) return 0;
    std::vector<WalkStep> steps;
    std::uint32_t sum = 0;
    if (!WalkShared(d->startJunction, a, b, false, &steps, &sum)) return 0;
    const VrRecord* stop = steps.empty() ? d->startJunction : steps.back().after;
    if (stop != d->endJunction || sum != PointCount(d)) return 0;
    for (const WalkStep& s : steps) V_Remove_owner(s.record, d);
    V_Delete_record(d);
    return 1;
}

std::int32_t vrCutOwnerOverlap(VrRecord*, VrRecord* a, VrRecord* b) {
    if (VrKind(a) == kVrDesegCircle || VrKind(b) == kVrDesegCircle) return 0;
    const bool hA = PassesThrough(b, a->startJunction), hA2 = PassesThrough(b, a->endJunction);
    const bool hB = PassesThrough(a, b->startJunction), hB2 = PassesThrough(a, b->endJunction);
    if (!hB && !hB2) return 0;
    VrRecord* aEnd = hA ? a->startJunction : hA2 ? a->endJunction : nullptr;
    if (!aEnd) return 0;
    VrRecord* bEnd = hB ? b->startJunction : b->endJunction;
    std::vector<WalkStep> steps;
    std::uint32_t h = 0;
    if (!WalkShared(aEnd, a, b, true, &steps, &h)) return 0;
    if (steps.empty() || steps.back().after != bEnd) return 0;
    CutChoice branch, simple;
    std::uint32_t walked = 0;
    for (std::size_t c = 0; c + 1 < steps.size(); ++c) {
        walked += PointCount(steps[c].record);
        const std::int64_t f = std::abs(std::int64_t(h) - 2 * std::int64_t(walked));
        const VrRecord* j = steps[c].after;
        CutChoice& choice = VrKind(j) == kVrBlob && vrTopoRefCount(j) > 2 ? branch : simple;
        if (f < choice.offset) choice = CutChoice{std::int32_t(c), f};
    }
    auto central = [h](const CutChoice& choice) {
        return choice.step >= 0 && 2 * choice.offset < std::int64_t(h);
    };
    const std::int32_t c = central(branch) ? branch.step : central(simple) ? simple.step : -1;
    if (c < 0) return SplitInOverlap(a, b, aEnd, bEnd, steps);
    VrRecord* j = steps[c].after;
    MoveOwnerEnd(a, aEnd, j, EndAt(steps[c + 1].record, j));
    MoveOwnerEnd(b, bEnd, j, EndAt(steps[c].record, j));
    for (std::size_t i = 0; i < steps.size(); ++i)
        V_Remove_owner(steps[i].record, std::int32_t(i) <= c ? a : b);
    return 1;
}

void vrResolveOwnerOverlaps() {
    DeleteClosedPieces();
    V_Open_scan(kPieces, 0);
    while (VrRecord* piece = V_Next_record()) ResolvePairs(piece);
    V_Close_scan();
}

}  // namespace zun::cr2vlib
