// Map record combining: chains grown from seeds are cut where the pen width changes and each run
// of two or more members becomes one polyline (kind 9).
//
// The polyline's member ring lists the members in chain order, each link's bit 0 saying whether
// its member runs forward. Between two members that meet at one point nothing is added. Across a
// gap (mode non-zero) a join member (kind 14) spans from one free end to the other. Where two
// members end at different points of one junction (mode 0) a crossover takes their place in the
// junction: each member's end moves to a private node at its own end point, and a private line
// between the two nodes joins them, so that the junction keeps seeing the crossing records
// through the crossover while the polyline runs straight through it. A polyline that becomes a
// member hands its links over and goes. Coordinates are 16-bit pixels.
#include <algorithm>
#include <cmath>
#include <vector>

#include "toolkit/cr2vlib/desegment/vr_combine.h"
#include "toolkit/cr2vlib/map/vr_map_chain.h"
#include "toolkit/cr2vlib/map/vr_map_combine.h"
#include "toolkit/cr2vlib/map/vr_width_snap.h"
#include "toolkit/cr2vlib/vr_errors.h"
#include "toolkit/cr2vlib/vr_locational.h"
#include "toolkit/cr2vlib/vr_quadtree.h"
#include "toolkit/cr2vlib/vr_regres.h"
#include "toolkit/cr2vlib/vr_store.h"

namespace zun::cr2vlib {

namespace {

inline constexpr std::uint16_t kBridgeWidth = 10;  // two pixels
inline constexpr std::int32_t kCorrespondenceError = 63;
inline constexpr std::int32_t kPolylineNesting = 16;  // bound on polylines within polylines

VrPoint EndAt(const VrRecord* r, std::int32_t atStart) {
    return atStart ? VrPoint{r->x1, r->y1} : VrPoint{r->x2, r->y2};
}

VrRecord*& JunctionAt(VrRecord* r, std::int32_t atStart) {
    return atStart ? r->startJunction : r->endJunction;
}

// The simple record at one end of a record: a polyline stands for its first or last member.
struct EndPiece {
    VrRecord* record;
    std::int32_t atStart;
};

// Steps from a polyline to its member at the given end; false for any other record.
bool StepIntoPolyline(VrRecord** r, std::int32_t* atStart) {
    if (VrKind(*r) != kVrPolyline) return false;
    VrRecord* m = *atStart ? V_Get_member(*r, 0) : V_Get_member_back(*r, 0);
    if (!m) return false;
    *atStart = *atStart ? V_Member_reversed(*r, 0) : (V_Member_reversed_back(*r, 0) ? 0 : 1);
    *r = m;
    return true;
}

EndPiece EndPieceOf(VrRecord* r, std::int32_t atStart) {
    for (std::int32_t depth = 0; depth < kPolylineNesting && StepIntoPolyline(&r, &atStart);)
        ++depth;
    return {r, atStart};
}

// Moves a record's end, and the ends that stand for it (a polyline's end member, a curve's end
// line), to another junction.
void RejoinEnd(VrRecord* r, std::int32_t atStart, VrRecord* junction) {
    for (std::int32_t depth = 0; depth <= kPolylineNesting; ++depth) {
        JunctionAt(r, atStart) = junction;
        if (VrKind(r) == kVrCurve) {
            VrRecord* endLine = atStart ? r->line1 : r->line2;
            if (endLine) endLine->endJunction = junction;
        }
        if (!StepIntoPolyline(&r, &atStart)) return;
    }
}

// The record a crossover names for a member's end: a curve's end line, else the piece itself.
VrRecord* CrossoverLink(const EndPiece& end) {
    if (VrKind(end.record) != kVrCurve) return end.record;
    VrRecord* endLine = end.atStart ? end.record->line1 : end.record->line2;
    return endLine ? endLine : end.record;
}

void SetStraight(VrRecord* r, VrPoint a, VrPoint b) {
    r->x1 = a.x, r->y1 = a.y, r->x2 = b.x, r->y2 = b.y;
    r->carrierX = (a.x + b.x) / 2;
    r->carrierY = (a.y + b.y) / 2;
    vrUnitDirection(a.x - b.x, a.y - b.y, &r->dirX, &r->dirY);
    r->width = kBridgeWidth;
    r->length = static_cast<std::uint16_t>(std::lround(std::sqrt(vrDistSq(a, b))));
    r->type |= type_bits::kAbsorbed;
}

VrRecord* MakeNode(VrPoint at, VrRecord* first, VrRecord* second) {
    VrRecord* node = V_Create_record(kVrNode);
    node->width = kBridgeWidth;
    node->centreX = at.x;
    node->centreY = at.y;
    node->refs[0] = first;
    node->refs[1] = second;
    return node;
}

// The line a crossover keeps between its two nodes; it lies in no chain.
VrRecord* MakeCrossoverLine(VrPoint a, VrPoint b) {
    VrRecord* line = V_Create_record(kVrLine);
    SetStraight(line, a, b);
    line->regres = V_Create_regres();
    vrRegresAddPoint(line->regres, static_cast<std::uint16_t>(a.x),
                     static_cast<std::uint16_t>(a.y));
    vrRegresAddPoint(line->regres, static_cast<std::uint16_t>(b.x),
                     static_cast<std::uint16_t>(b.y));
    return line;
}

// A join member from the free end A of one member to the free end B of the next.
VrRecord* JoinAcrossGap(VrPoint a, VrRecord* atA, VrPoint b, VrRecord* atB) {
    VrRecord* join = V_Create_record(kVrPolylineMember);
    SetStraight(join, a, b);
    join->startJunction = atA;
    join->endJunction = atB;
    for (VrRecord* junction : {atA, atB}) {
        if (!junction) continue;
        if (VrKind(junction) == kVrNode) V_Make_two_link_blob(junction);
        V_Add_topo_ref(junction, join);
    }
    V_Insert_record(join);
    return join;
}

void ReplaceJunction(VrRecord* r, const VrRecord* from, VrRecord* to) {
    if (r->startJunction == from)
        r->startJunction = to;
    else if (r->endJunction == from)
        r->endJunction = to;
}

// A crossover at junction g between the members' ends at A and B.
VrRecord* CrossThroughJunction(VrRecord* prev, std::int32_t prevAtStart, VrRecord* next,
                               std::int32_t nextAtStart, VrRecord* g) {
    const EndPiece ep = EndPieceOf(prev, prevAtStart);
    const EndPiece en = EndPieceOf(next, nextAtStart);
    const VrPoint a = EndAt(prev, prevAtStart);
    const VrPoint b = EndAt(next, nextAtStart);
    if (VrKind(g) == kVrNode) V_Make_two_link_blob(g);  // a crossover sits in a blob

    VrRecord* r1 = Get_blob_ref_corr_to_entity(g, ep.record);
    VrRecord* r2 = Get_blob_ref_corr_to_entity(g, en.record);
    if (r1 != ep.record) Split_shared_ref(&g, r1, ep.record);
    if (r2 != en.record) Split_shared_ref(&g, r2, en.record);

    VrRecord* line = MakeCrossoverLine(a, b);
    VrRecord* n1 = MakeNode(a, r1, line);
    VrRecord* n2 = MakeNode(b, line, r2);
    line->startJunction = n1;
    line->endJunction = n2;
    RejoinEnd(prev, prevAtStart, n1);
    RejoinEnd(next, nextAtStart, n2);
    if (r1 != ep.record) ReplaceJunction(r1, g, n1);
    if (r2 != en.record) ReplaceJunction(r2, g, n2);

    VrRecord* crossover = V_Create_record(kVrCrossover);
    crossover->crossBlob = g;
    crossover->link1 = CrossoverLink(ep);
    crossover->link2 = CrossoverLink(en);
    crossover->intvec = line;
    V_Insert_record(crossover);
    V_Replace_topo_reference(g, r1, crossover);
    V_Replace_topo_reference(g, r2, crossover);
    return line;
}

// The record bridging two consecutive members, or null when they meet at one point.
VrRecord* Bridge(VrRecord* prev, std::int32_t prevForward, VrRecord* next, std::int32_t nextForward,
                 std::int32_t mode) {
    const std::int32_t prevAtStart = prevForward ? 0 : 1;  // the end that meets the next member
    const std::int32_t nextAtStart = nextForward ? 1 : 0;
    const VrPoint a = EndAt(prev, prevAtStart);
    const VrPoint b = EndAt(next, nextAtStart);
    VrRecord* atA = JunctionAt(prev, prevAtStart);
    VrRecord* atB = JunctionAt(next, nextAtStart);
    if (mode != 0) return JoinAcrossGap(a, atA, b, atB);
    if (vrSamePoint(a, b) || !atA || atA != atB) return nullptr;
    return CrossThroughJunction(prev, prevAtStart, next, nextAtStart, atA);
}

VrListLink* NewLink(VrRecord* member, std::int32_t forward, VrRecord* polyline) {
    VrListLink* link = V_Create_listlink();
    link->member = member;
    link->flags = forward ? kVrListLinkDirection : 0;
    member->memberLink = link;
    member->polyline = polyline;
    return link;
}

// A polyline member's links, in chain direction.
void TakeLinks(VrRecord* from, std::int32_t forward, VrRecord* polyline,
               std::vector<VrListLink*>* links) {
    VrListLink* first = from->members;
    if (!first) return;
    std::vector<VrListLink*> ring;
    VrListLink* l = first;
    do {
        ring.push_back(l);
        l = l->next;
    } while (l && l != first);
    if (!forward) {
        std::reverse(ring.begin(), ring.end());
        for (VrListLink* link : ring) link->flags ^= kVrListLinkDirection;
    }
    for (VrListLink* link : ring) {
        link->member->polyline = polyline;
        links->push_back(link);
    }
    from->members = nullptr;
    from->memberCount = 0;
}

void CloseRing(const std::vector<VrListLink*>& links) {
    const std::size_t n = links.size();
    for (std::size_t k = 0; k < n; ++k) {
        links[k]->next = links[(k + 1) % n];
        links[k]->prev = links[(k + n - 1) % n];
    }
}

void RemoveAbsorbedPolyline(VrRecord* polyline) {
    // Only the passes across gaps keep a tree; the passes through junctions have none.
    if (VrQuadtree* tree = Get_locational_quadtree()) {
        vrQuadtreeRemove(polyline, vrQuadtreePointKey(tree, polyline->x1, polyline->y1), tree);
        vrQuadtreeRemove(polyline, vrQuadtreePointKey(tree, polyline->x2, polyline->y2), tree);
    }
    V_Delete_record(polyline);
}

VrRunEnds EndsOfRun(const VrMapChain& chain, std::int32_t first, std::int32_t last) {
    VrRecord* a = chain.members[first];
    VrRecord* b = chain.members[last];
    std::int32_t length = 0;
    for (std::int32_t k = first; k <= last; ++k)
        length = std::min<std::int32_t>(length + chain.members[k]->length, kVrChainLengthLimit);
    return {chain.forward[first] ? a->startJunction : a->endJunction,
            chain.forward[last] ? b->endJunction : b->startJunction,
            static_cast<std::uint16_t>(length)};
}

void MergeRuns(const VrMapChain& chain, std::int32_t mode) {
    std::vector<std::int32_t> breaks;
    for (std::int32_t k = 0; k + 1 < chain.count; ++k)
        if (Adjacent_snap_values(chain.members[k], chain.members[k + 1])) breaks.push_back(k);
    if (breaks.empty()) {
        Merge_chain_run(chain.members, chain.count, chain.forward,
                        {chain.startJunction, chain.endJunction, chain.length}, mode);
        return;
    }
    breaks.push_back(chain.count - 1);
    std::int32_t first = 0;
    for (std::int32_t last : breaks) {
        if (last - first + 1 >= 2)
            Merge_chain_run(chain.members + first, last - first + 1, chain.forward + first,
                            EndsOfRun(chain, first, last), mode);
        first = last + 1;
    }
}

}  // namespace

VrRecord* Get_blob_ref_corr_to_entity(const VrRecord* junction, const VrRecord* record) {
    const std::int32_t n = vrTopoRefCount(junction);
    for (std::int32_t i = 0; i < n; ++i)
        if (V_Get_topo_ref(junction, i) == record) return const_cast<VrRecord*>(record);
    for (std::int32_t i = 0; i < n; ++i) {
        VrRecord* ref = V_Get_topo_ref(junction, i);
        if (ref && V_Has_owner(ref, record)) return ref;
    }
    Err_Rtn("Get_blob_ref_corr_to_entity()", kCorrespondenceError);
}

// The junctions are remade in place, so the caller's junction stays the same record.
std::int32_t Split_shared_ref([[maybe_unused]] VrRecord** junction, VrRecord* reference,
                              VrRecord* member) {
    bool shared = false;
    for (const VrRecord* owner : reference->owners)
        if (owner && owner != member) shared = true;
    if (!shared) return 0;

    VrRecord* copy = V_Create_record(kVrLine);
    *copy = *reference;
    copy->prev = copy->next = copy->holder = nullptr;
    copy->type = static_cast<std::uint16_t>((reference->type & type_bits::kLowBits) |
                                            (kVrLine << type_bits::kKindShift));
    if (reference->regres) {
        copy->regres = V_Create_regres();
        *copy->regres = *reference->regres;
    }
    V_Insert_record(copy);
    V_Remove_owner(copy, member);
    for (VrRecord* end : {reference->startJunction, reference->endJunction}) {
        if (!end) continue;
        if (VrKind(end) != kVrBlob) V_Make_two_link_blob(end);  // in place: the junction follows
        V_Add_topo_ref(end, copy);
    }
    std::fill(std::begin(reference->owners), std::end(reference->owners), nullptr);
    reference->owners[0] = member;
    return 1;
}

std::int32_t Merge_chain_run(VrRecord* const* members, std::int32_t count,
                             const std::int32_t* forward, const VrRunEnds& ends,
                             std::int32_t mode) {
    for (std::int32_t k = 0; k < count; ++k) {
        if (VrKind(members[k]) == kVrPolyline) continue;
        members[k]->type = static_cast<std::uint16_t>(
            (members[k]->type & ~type_bits::kAbsorbedOwner) | type_bits::kAbsorbed);
    }
    VrRecord* polyline = V_Create_record(kVrPolyline);
    V_Insert_record(polyline);
    polyline->width = Get_mean_width(members, static_cast<std::int16_t>(count));
    polyline->length = std::min(ends.length, kVrChainLengthLimit);
    polyline->startJunction = ends.startJunction;
    polyline->endJunction = ends.endJunction;
    const VrPoint start = EndAt(members[0], forward[0]);
    const VrPoint end = EndAt(members[count - 1], forward[count - 1] ? 0 : 1);
    polyline->x1 = start.x, polyline->y1 = start.y;
    polyline->x2 = end.x, polyline->y2 = end.y;

    // Bridges first, while the members' own rings are still whole.
    std::vector<VrRecord*> bridges(count, nullptr);
    for (std::int32_t k = 1; k < count; ++k)
        bridges[k] = Bridge(members[k - 1], forward[k - 1], members[k], forward[k], mode);

    std::vector<VrListLink*> links;
    for (std::int32_t k = 0; k < count; ++k) {
        if (bridges[k]) links.push_back(NewLink(bridges[k], 1, polyline));
        if (VrKind(members[k]) == kVrPolyline)
            TakeLinks(members[k], forward[k], polyline, &links);
        else
            links.push_back(NewLink(members[k], forward[k], polyline));
    }
    CloseRing(links);
    polyline->members = links.empty() ? nullptr : links.front();
    polyline->memberCount = static_cast<std::int32_t>(links.size());

    for (std::int32_t k = 0; k < count; ++k)
        if (VrKind(members[k]) == kVrPolyline) RemoveAbsorbedPolyline(members[k]);
    return polyline->memberCount;
}

void vrCombineAdjacentRecs(std::int32_t mode, std::int32_t /*unused*/, std::int16_t minRatio,
                           std::int32_t minAngle, std::int32_t tolerance,
                           const VrCombineBlock* block) {
    Set_locational_kind_mask(block->readKinds);
    const VrContinuationRules rules{mode, minAngle, tolerance};
    V_Open_scan(static_cast<VrKindMask>(1u << block->seedKind), 1);
    while (VrRecord* seed = V_Next_record()) {
        // A seed narrower than one pixel counts as one pixel wide.
        const std::int32_t widthPixels = std::max(seed->width / 5, 1);
        if (seed->length / widthPixels < minRatio) continue;
        VrMapChain chain{};
        Build_chain(seed, &chain, rules);
        if (chain.count < 2) continue;
        Reverse_rec_list(chain.members, chain.forward, chain.startSideCount);
        MergeRuns(chain, mode);
    }
    V_Close_scan();
}

}  // namespace zun::cr2vlib
