// Junction processing: cutting records at their split points.
//
// Junction resolution left, on every record that a new junction lies on, a chain of zero-length
// pieces: a start marker at the record's start and one piece per split point. Here the pieces are
// ordered along the record (by x or y for a straight record, whichever its direction changes
// more, and by angle from the start for an arc), each piece is stretched to the next split point,
// and the pieces take the record's place in its junctions. A record that belongs to no polyline
// becomes the composed form of its pieces; in a polyline the pieces replace it. A piece that came
// out of zero length merges the two junctions at its ends. Crossovers give up their private line
// and nodes to their object, and curves and polylines take their ends from their end lines and
// members.
#include <cmath>
#include <cstdlib>
#include <initializer_list>
#include <numbers>
#include <utility>
#include <vector>

#include "toolkit/cr2vlib/junctions/junction_work.h"
#include "toolkit/cr2vlib/junctions/record_sort.h"
#include "toolkit/cr2vlib/vr_errors.h"
#include "toolkit/cr2vlib/vr_store.h"
#include "toolkit/kestrix/picture/ogmm_pool.h"

namespace zun::cr2vlib {

namespace {

constexpr std::int32_t kShortArcPiece = 3 * kJpOnePixel;
constexpr float kTwoPi = 2.0f * std::numbers::pi_v<float>;
constexpr float kQuarterTurn = std::numbers::pi_v<float> / 2.0f;
constexpr float kThreeQuarterTurn = 4.712389f;

bool IsEndLine(const VrRecord* r) {
    return r->startJunction && VrKind(r->startJunction) == kVrCurve;
}
VrRecord* CurveOf(const VrRecord* endLine) {
    return endLine->startJunction;
}
bool InOwningChain(const VrRecord* r) {
    return r->polyline || r->linestyle;
}
VrRecord* OwningChain(const VrRecord* r) {
    return r->polyline ? r->polyline : r->linestyle;
}

// The object a record lives in: its own, or its curve's for an end line.
VrRecord* ObjectOf(const VrRecord* r) {
    if (r->holder) return r->holder;
    if (IsEndLine(r) && CurveOf(r)->holder) return CurveOf(r)->holder;
    return V_Get_current_object();
}

// ---- ordering the pieces ----

std::int32_t jpStartAngle(const VrRecord* r) {
    const float dx = static_cast<float>(r->x1 - r->carrierX);
    const float dy = static_cast<float>(r->y1 - r->carrierY);
    float angle;
    if (dx == 0) {
        angle = dy > 0 ? kQuarterTurn : (dy < 0 ? kThreeQuarterTurn : 0.0f);
    } else {
        angle = std::atan2(dy, dx);
        if (angle < 0) angle += kTwoPi;
    }
    return static_cast<std::int32_t>(double(angle) / double(kTwoPi) * kVrFullTurnCode);
}

std::int32_t KeyByAngle(const VrRecord* piece) {
    std::int64_t key = std::int64_t{jpWork().sortReference} - jpStartAngle(piece);
    if (key < 0) key += kVrFullTurnCode;
    return static_cast<std::int32_t>(key);
}

std::int32_t KeyAlong(const VrRecord* piece) {
    const JpWork& w = jpWork();
    const std::int64_t at = w.sortAlongY ? piece->y1 : piece->x1;
    return static_cast<std::int32_t>(std::llabs(at - w.sortReference));
}

VrRecord* SortPieces(VrRecord* r) {
    JpWork& w = jpWork();
    if (r->splitKind == kVrArc) {
        w.sortReference = jpStartAngle(r);
        return V_Sort_list(r->owners[0], KeyByAngle, vrCompareKeys);
    }
    w.sortAlongY = !(std::abs(r->dirY) < std::abs(r->dirX));
    w.sortReference = w.sortAlongY ? r->y1 : r->x1;
    return V_Sort_list(r->owners[0], KeyAlong, vrCompareKeys);
}

VrRecord* MarkerToHead(VrRecord* r, VrRecord* head) {
    VrRecord* marker = head;
    while (marker && marker->startJunction != r) marker = marker->next;
    if (marker && marker != head) {
        marker->prev->next = marker->next;
        if (marker->next) marker->next->prev = marker->prev;
        marker->prev = nullptr;
        marker->next = head;
        head->prev = marker;
        head = marker;
    }
    if (marker) {
        marker->x1 = r->x1, marker->y1 = r->y1;
        marker->startJunction = r->startJunction;
    }
    return head;
}

// In the junction, the first reference to `from` becomes `to`; a junction that holds none stops
// the run. A junction refers to a curve for its end lines.
void TakeReference(VrRecord* junction, const VrRecord* from, VrRecord* to) {
    const std::int32_t n = vrTopoRefCount(junction);
    const VrRecord* alternative = IsEndLine(from) ? CurveOf(from) : nullptr;
    for (const VrRecord* wanted : {from, alternative}) {
        if (!wanted) continue;
        for (std::int32_t i = 0; i < n; ++i) {
            if (V_Get_topo_ref(junction, i) != wanted) continue;
            V_Set_topo_ref(junction, i, to);
            return;
        }
    }
    Err_Rtn("counter overflow in re_order_split_line", internal_error::kConsistency);
}

void MarkPieces(VrRecord* r, VrRecord* head) {
    const bool endLine = IsEndLine(r);
    const bool unmarked = endLine && !InOwningChain(r) && !InOwningChain(CurveOf(r));
    const bool segments = !endLine && !InOwningChain(r);
    for (VrRecord* piece = head; piece; piece = piece->next) {
        piece->width = r->width;
        jpSetFlag(piece, jp_flags::kStartFixed | jp_flags::kEndFixed);
        jpClearFlag(piece, type_bits::kAbsorbedOwner);
        if (!unmarked) jpSetFlag(piece, type_bits::kAbsorbed);
        if (segments) piece->owners[0] = r;
    }
}

void StretchPieces(VrRecord* r, VrRecord* head) {
    const bool endLine = IsEndLine(r);
    for (VrRecord* piece = head; piece; piece = piece->next) {
        if (VrRecord* next = piece->next) {
            piece->x2 = next->x1, piece->y2 = next->y1;
            piece->endJunction = next->startJunction;
        } else {
            piece->x2 = r->x2, piece->y2 = r->y2;
            piece->endJunction = r->endJunction;
        }
        const bool firstOfEndLine = endLine && piece == head;
        if (!firstOfEndLine && piece->startJunction) TakeReference(piece->startJunction, r, piece);
        if (piece->endJunction) TakeReference(piece->endJunction, r, piece);
    }
}

// The first piece of an end line lies inside its curve: the curve ends where it ends instead.
VrRecord* ShortenCurve(VrRecord* endLine, VrRecord* head) {
    VrRecord* curve = CurveOf(endLine);
    VrRecord* junction = head->endJunction;
    const bool first = curve->line1 == endLine;
    if (first) {
        curve->startJunction = junction;
        curve->x1 = head->x2, curve->y1 = head->y2;
        jpSetFlag(curve, jp_flags::kStartFixed);
    } else {
        curve->endJunction = junction;
        curve->x2 = head->x2, curve->y2 = head->y2;
        jpSetFlag(curve, jp_flags::kEndFixed);
    }
    endLine->endJunction = junction;
    endLine->x2 = head->x2, endLine->y2 = head->y2;
    if (junction) V_Replace_topo_reference(junction, head, curve);
    VrRecord* rest = head->next;
    if (rest) rest->prev = nullptr;
    V_Free_record(head);
    return rest;
}

VrRecord* LastOf(VrRecord* head) {
    VrRecord* last = head;
    while (last && last->next) last = last->next;
    return last;
}

std::uint16_t SplitFormOf(std::uint16_t kind) {
    switch (kind) {
        case kVrArc:
            return kVrDesegArc;
        case kVrFlatCurve:
            return kVrDesegFlatCurve;
        case kVrLine:
            return kVrDesegLine;
        default:
            return kVrDesegCircle;
    }
}

// ---- merging junctions ----

void MakeBlob(VrRecord* j) {
    if (VrKind(j) == kVrNode) V_Make_two_link_blob(j);
}

void RenameJunction(VrRecord* r, const VrRecord* gone, VrRecord* keep) {
    if (!r) return;
    if (r->startJunction == gone) r->startJunction = keep;
    if (r->endJunction == gone) r->endJunction = keep;
}

// The records whose ends follow a referenced record's ends: a curve's end lines (or an end
// line's curve), the record in its owner slot and its owning chain.
template <typename Fn>
void ForCompanions(VrRecord* r, Fn fn) {
    if (VrKind(r) == kVrCurve) {
        fn(r->line1);
        fn(r->line2);
    } else if (IsEndLine(r)) {
        fn(CurveOf(r));
    }
    if (VrKind(r) != kVrCurve && VrKind(r) != kVrPolyline && VrKind(r) != kVrCrossover)
        fn(r->owners[0]);
    fn(OwningChain(r));
}

void SetEndsAt(VrRecord* r, const VrRecord* keep, VrPoint p) {
    if (!r) return;
    if (r->startJunction == keep) r->x1 = p.x, r->y1 = p.y;
    if (r->endJunction == keep) r->x2 = p.x, r->y2 = p.y;
}

void AppendReferences(VrRecord* keep, VrRecord* gone) {
    const std::int32_t keepCount = keep->refCount;
    const std::int32_t total = keepCount + gone->refCount;
    const std::int16_t count = vrBlobRefCount(total);
    const std::int32_t need = vrContinuationsFor(total) - vrContinuationCount(keep);
    for (std::int32_t k = 0; k < need; ++k) V_Expand_blob_record(keep);
    keep->refCount = count;
    for (std::int32_t i = 0; i < gone->refCount; ++i)
        V_Set_topo_ref(keep, keepCount + i, V_Get_topo_ref(gone, i));
}

void AppendShapes(VrRecord* keep, VrRecord* gone) {
    VrBlobShape** tail = &keep->shapes;
    while (*tail) tail = &(*tail)->next;
    *tail = gone->shapes;
    gone->shapes = nullptr;
}

void CentreOnEnds(VrRecord* keep) {
    std::int64_t sx = 0, sy = 0, n = 0;
    for (std::int32_t i = 0; i < keep->refCount; ++i) {
        const VrRecord* r = V_Get_topo_ref(keep, i);
        if (!r || VrKind(r) == kVrCrossover) continue;
        if (r->startJunction == keep) sx += r->x1, sy += r->y1, ++n;
        if (r->endJunction == keep) sx += r->x2, sy += r->y2, ++n;
    }
    if (n == 0) return;
    const VrPoint centre{static_cast<std::int32_t>(sx / n), static_cast<std::int32_t>(sy / n)};
    keep->centreX = centre.x, keep->centreY = centre.y;
    for (std::int32_t i = 0; i < keep->refCount; ++i) {
        VrRecord* r = V_Get_topo_ref(keep, i);
        if (!r || VrKind(r) == kVrCrossover) continue;
        SetEndsAt(r, keep, centre);
        ForCompanions(r, [&](VrRecord* c) { SetEndsAt(c, keep, centre); });
    }
}

// ---- polylines ----

void LinkAfter(VrRecord* chain, VrListLink* at, VrListLink* link) {
    link->prev = at;
    link->next = at->next;
    if (at->next)
        at->next->prev = link;
    else
        chain->members->prev = link;
    at->next = link;
}

void LinkBefore(VrRecord* chain, VrListLink* at, VrListLink* link) {
    VrListLink* first = chain->members;
    link->next = at;
    link->prev = at->prev;
    if (at == first) {
        VrListLink* last = first->prev;
        if (last && last->next == first) last->next = link;
        chain->members = link;
    } else {
        at->prev->next = link;
    }
    at->prev = link;
}

void Unlink(VrRecord* chain, VrListLink* link) {
    VrListLink* first = chain->members;
    if (link->next == link || (link == first && !link->next && link->prev == link)) {
        chain->members = nullptr;
        return;
    }
    VrListLink* last = first->prev;
    const bool circular = last && last->next == first;
    if (link == first) {
        VrListLink* second = link->next;
        second->prev = link->prev;
        if (circular) last->next = second;
        chain->members = second;
        return;
    }
    link->prev->next = link->next;
    if (link->next)
        link->next->prev = link->prev;
    else
        first->prev = link->prev;
}

VrListLink* NewListLink(VrRecord* chain, VrRecord* piece, bool forward) {
    VrListLink* link = V_Create_listlink();
    link->member = piece;
    link->flags = forward ? kVrListLinkDirection : 0;
    piece->memberLink = link;
    if (VrKind(chain) == kVrLinestyle)
        piece->linestyle = chain;
    else
        piece->polyline = chain;
    return link;
}

// Lays the pieces into the chain next to `at`, after it or before it, each traversed forward or
// backward, keeping the chain's order of travel.
void LayPieces(VrRecord* chain, VrListLink* at, VrRecord* head, bool after, bool forward) {
    VrListLink* anchor = at;
    if (after) {
        for (VrRecord* piece = forward ? head : LastOf(head); piece;
             piece = forward ? piece->next : piece->prev) {
            VrListLink* link = NewListLink(chain, piece, forward);
            LinkAfter(chain, anchor, link);
            anchor = link;
        }
        return;
    }
    for (VrRecord* piece = forward ? LastOf(head) : head; piece;
         piece = forward ? piece->prev : piece->next) {
        VrListLink* link = NewListLink(chain, piece, forward);
        LinkBefore(chain, anchor, link);
        anchor = link;
    }
}

std::int32_t CountPieces(const VrRecord* head) {
    std::int32_t n = 0;
    for (const VrRecord* p = head; p; p = p->next) ++n;
    return n;
}

// ---- the split passes ----

void ReleaseCrossover(VrRecord* crossover) {
    VrRecord* vector = crossover->intvec;
    if (vector) {
        JpCurrentObject in(crossover->holder ? crossover->holder : V_Get_current_object());
        V_Insert_record(vector);
        for (VrRecord* node : {vector->startJunction, vector->endJunction})
            if (node && !node->holder) V_Insert_record(node);
        const std::pair<VrRecord*, VrRecord*> ends[] = {{crossover->link1, vector->startJunction},
                                                        {crossover->link2, vector->endJunction}};
        for (const auto& [link, node] : ends) {
            if (!link || !node || !IsEndLine(link)) continue;
            for (std::int32_t i = 0; i < vrTopoRefCount(node); ++i)
                if (V_Get_topo_ref(node, i) != vector) V_Set_topo_ref(node, i, link);
        }
    }
    V_Delete_record(crossover);
}

void PolylineEnds(VrRecord* polyline) {
    if (const VrRecord* first = V_Get_member(polyline, 0)) {
        if (V_Member_reversed(polyline, 0)) {
            polyline->startJunction = first->startJunction;
            polyline->x1 = first->x1, polyline->y1 = first->y1;
            if (jpHasFlag(first, jp_flags::kStartFixed)) jpSetFlag(polyline, jp_flags::kStartFixed);
        } else {
            polyline->startJunction = first->endJunction;
            polyline->x1 = first->x2, polyline->y1 = first->y2;
            if (jpHasFlag(first, jp_flags::kEndFixed)) jpSetFlag(polyline, jp_flags::kStartFixed);
        }
    }
    if (const VrRecord* last = V_Get_member_back(polyline, 0)) {
        if (V_Member_reversed_back(polyline, 0)) {
            polyline->endJunction = last->endJunction;
            polyline->x2 = last->x2, polyline->y2 = last->y2;
            if (jpHasFlag(last, jp_flags::kEndFixed)) jpSetFlag(polyline, jp_flags::kEndFixed);
        } else {
            polyline->endJunction = last->startJunction;
            polyline->x2 = last->x1, polyline->y2 = last->y1;
            if (jpHasFlag(last, jp_flags::kStartFixed)) jpSetFlag(polyline, jp_flags::kEndFixed);
        }
    }
}

template <typename Fn>
void ForMembers(VrRecord* polyline, Fn fn) {
    // Collected first: finishing a member changes the chain.
    std::vector<VrRecord*> members;
    const VrListLink* first = polyline->members;
    for (const VrListLink* l = first; l; l = l->next) {
        members.push_back(l->member);
        if (l->next == first) break;
    }
    for (VrRecord* m : members) fn(m);
}

bool IsShortArc(const VrRecord* piece) {
    return VrKind(piece) == kVrArc &&
           std::llabs(std::int64_t{piece->x1} - piece->x2) <= kShortArcPiece &&
           std::llabs(std::int64_t{piece->y1} - piece->y2) <= kShortArcPiece;
}

// Removes a piece of zero length: the junctions at its ends become one.
VrRecord* DropEmptyPiece(VrRecord* head, VrRecord* piece) {
    VrRecord* keep = piece->startJunction;
    VrRecord* gone = piece->endJunction;
    if (keep && gone && keep != gone) jpMergeJunctions(keep, gone);
    if (keep && VrKind(keep) == kVrBlob)
        V_Remove_topo_references(keep, piece);
    else if (keep)
        V_Replace_topo_references(keep, piece, nullptr);
    VrRecord* next = piece->next;
    if (piece->prev)
        piece->prev->next = next;
    else
        head = next;
    if (next) next->prev = piece->prev;
    V_Free_record(piece);
    return head;
}

}  // namespace

void re_order_split_line(VrRecord* r) {
    if (!r->startJunction && !r->endJunction) return;
    const bool endLine = IsEndLine(r);
    VrRecord* head = MarkerToHead(r, SortPieces(r));
    MarkPieces(r, head);
    StretchPieces(r, head);
    if (endLine) {
        const bool endWasFixed = jpHasFlag(r, jp_flags::kEndFixed);
        head = ShortenCurve(r, head);
        if (!endWasFixed && head) jpClearFlag(LastOf(head), jp_flags::kEndFixed);
    } else {
        if (!InOwningChain(r)) jpChangeKind(r, SplitFormOf(VrKind(r)));
        if (!jpHasFlag(r, jp_flags::kEndFixed)) jpClearFlag(LastOf(head), jp_flags::kEndFixed);
        if (!jpHasFlag(r, jp_flags::kStartFixed)) jpClearFlag(head, jp_flags::kStartFixed);
    }
    r->owners[0] = head;
}

void jpMergeJunctions(VrRecord* keep, VrRecord* gone) {
    MakeBlob(keep);
    MakeBlob(gone);
    keep->secondCount = static_cast<std::int16_t>(keep->secondCount + gone->secondCount);
    AppendReferences(keep, gone);
    AppendShapes(keep, gone);
    V_Delete_record(gone);
    for (std::int32_t i = 0; i < keep->refCount; ++i) {
        VrRecord* r = V_Get_topo_ref(keep, i);
        if (!r || VrKind(r) == kVrCrossover) continue;
        RenameJunction(r, gone, keep);
        ForCompanions(r, [&](VrRecord* c) { RenameJunction(c, gone, keep); });
    }
    CentreOnEnds(keep);
}

VrRecord* replace_line_in_polyline(VrRecord* r) {
    VrRecord* head = r->owners[0];
    if (!head) return r;
    if (IsEndLine(r)) {
        VrRecord* curve = CurveOf(r);
        VrRecord* chain = OwningChain(curve);
        if (!chain || !curve->memberLink) return r;
        const bool curveForward = (curve->memberLink->flags & kVrListLinkDirection) != 0;
        const bool first = curve->line1 == r;
        // The first end line's pieces run outwards from the curve's start, the second's from
        // its end.
        const bool after = first ? !curveForward : curveForward;
        LayPieces(chain, curve->memberLink, head, after, after);
        chain->memberCount += CountPieces(head);
        return r;
    }
    VrRecord* chain = r->polyline;
    if (!chain || !r->memberLink) return r;
    const bool forward = (r->memberLink->flags & kVrListLinkDirection) != 0;
    LayPieces(chain, r->memberLink, head, true, forward);
    Unlink(chain, r->memberLink);
    chain->memberCount += CountPieces(head) - 1;
    kestrix::vrFree(r->memberLink);
    r->memberLink = nullptr;
    V_Delete_record(r);
    return nullptr;
}

void jpFinishSplitRecord(VrRecord* r) {
    JpCurrentObject in(ObjectOf(r));
    VrRecord* head = r->owners[0];
    for (VrRecord* piece = head; piece;) {
        VrRecord* next = piece->next;
        if (piece->x1 == piece->x2 && piece->y1 == piece->y2) head = DropEmptyPiece(head, piece);
        piece = next;
    }
    r->owners[0] = head;
    bool deleted = false;
    if (head) {
        std::vector<VrRecord*> pieces;
        for (VrRecord* piece = head; piece; piece = piece->next) pieces.push_back(piece);
        deleted = replace_line_in_polyline(r) == nullptr;
        V_Insert_chain(head, pieces.back());
        for (VrRecord* piece : pieces)
            if (IsShortArc(piece)) jpArcToLine(piece);
    }
    if (deleted) return;
    r->owners[0] = nullptr;
    r->splitKind = 0;
    r->opened = 0;
}

void jpPropagateEndLine(VrRecord* curve, VrRecord* endLine) {
    VrRecord* junction = endLine->endJunction;
    const bool fixed = jpHasFlag(endLine, jp_flags::kEndFixed);
    if (curve->line1 == endLine) {
        curve->startJunction = junction;
        curve->x1 = endLine->x2, curve->y1 = endLine->y2;
        if (fixed) jpSetFlag(curve, jp_flags::kStartFixed);
    } else {
        curve->endJunction = junction;
        curve->x2 = endLine->x2, curve->y2 = endLine->y2;
        if (fixed) jpSetFlag(curve, jp_flags::kEndFixed);
    }
    if (junction) V_Replace_topo_reference(junction, endLine, curve);
}

void jpSplitRecords() {
    jpScanAll(kind_mask::kCrossovers, ReleaseCrossover);
    jpScanAll(static_cast<VrKindMask>(1u << kVrCircle), [](VrRecord* r) { r->opened = 0; });
    constexpr VrKindMask kSplittable = 0x004e;  // 1, 2, 3, 6
    jpScanAll(kSplittable, [](VrRecord* r) {
        if (r->splitKind) re_order_split_line(r);
    });
    jpScanAll(kind_mask::kCurves, [](VrRecord* curve) {
        for (VrRecord* line : {curve->line1, curve->line2}) {
            if (!line) continue;
            if (line->splitKind)
                re_order_split_line(line);
            else
                jpPropagateEndLine(curve, line);
        }
    });
    constexpr VrKindMask kSplitForms = 0x05a0;  // 5, 7, 8, 10
    jpScanAll(kSplitForms, [](VrRecord* r) {
        if (r->splitKind) jpFinishSplitRecord(r);
    });
    jpScanAll(kind_mask::kPolylines, [](VrRecord* polyline) {
        ForMembers(polyline, [](VrRecord* m) {
            if (VrKind(m) != kVrCurve && m->splitKind) jpFinishSplitRecord(m);
        });
    });
    jpScanAll(kind_mask::kCurves, [](VrRecord* curve) {
        for (VrRecord* line : {curve->line1, curve->line2})
            if (line && line->splitKind) jpFinishSplitRecord(line);
    });
    // Members of a linestyle keep their kind and lie in no polyline: their pieces join the
    // object all the same, so that no junction refers to a piece outside it.
    jpScanAll(kSplittable, [](VrRecord* r) {
        if (r->splitKind) jpFinishSplitRecord(r);
    });
    jpScanAll(kind_mask::kPolylines, PolylineEnds);
}

}  // namespace zun::cr2vlib
