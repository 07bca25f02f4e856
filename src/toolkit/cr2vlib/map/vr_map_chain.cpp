// Chains of map records and the continuation search (see vr_map_chain.h).
//
// A candidate through a junction must meet the chain end: the end lines of the two records cross
// within half their summed widths of both ends, or, when they do not, they make more than 150
// degrees and one end lies within about a width of the other's end line. Across a gap the
// candidate's near end must lie within about two widths of the chain end and be free. Among the
// candidates the one making the straightest continuation wins; a short piece lying between the
// chain end and the winner takes its place, since the winner is reached through it. Two candidates
// whose angles lie within the tolerance make the choice ambiguous, and an ambiguous choice is not
// taken.
#include "toolkit/cr2vlib/map/vr_map_chain.h"

#include <algorithm>
#include <cstdlib>

#include "toolkit/cr2vlib/desegment/vr_combine.h"
#include "toolkit/cr2vlib/vr_locational.h"
#include "toolkit/cr2vlib/vr_store.h"

namespace zun::cr2vlib {

namespace {

inline constexpr std::int32_t kWideTurn = 894784852;  // 150 degrees
inline constexpr std::int32_t kShortCurveLength = 10;
inline constexpr std::int32_t kWindowHalfInWidths = 4;

std::int64_t Sq(std::int64_t v) {
    return v * v;
}

VrPoint EndAt(const VrRecord* r, std::int32_t atStart) {
    return atStart ? VrPoint{r->x1, r->y1} : VrPoint{r->x2, r->y2};
}

VrRecord* JunctionAt(const VrRecord* r, std::int32_t atStart) {
    return atStart ? r->startJunction : r->endJunction;
}

std::uint16_t Clamp16(std::int32_t v) {
    return static_cast<std::uint16_t>(std::clamp(v, 0, 65535));
}

std::int32_t NotBetween(VrPoint p0, VrPoint p1, VrPoint p2) {
    return Point_not_between(Clamp16(p0.x), Clamp16(p0.y), Clamp16(p1.x), Clamp16(p1.y),
                             Clamp16(p2.x), Clamp16(p2.y));
}

bool IsBlobWithRefs(const VrRecord* j, std::int16_t n) {
    return j && VrKind(j) == kVrBlob && j->refCount == n;
}

// Whether the candidate meets the record's end at the junction; sets the candidate's end there.
bool Ends_meet(const VrRecord* junction, const VrRecord* r, std::int32_t rAtStart,
               const VrRecord* x, std::int32_t* xAtStart) {
    *xAtStart = x->startJunction == junction ? 1 : 0;
    if (x->startJunction == junction && x->endJunction == junction) {
        const VrPoint p = EndAt(r, rAtStart);
        *xAtStart = vrDistSq(p, EndAt(x, 1)) < vrDistSq(p, EndAt(x, 0)) ? 1 : 0;
    }
    const VrDirectionVector dr = vrDirectionAt(r, rAtStart);
    const VrDirectionVector dx = vrDirectionAt(x, *xAtStart);
    const double t = static_cast<double>(Sq((r->width + x->width) / 10));

    bool flagged = false, v = false, u = false;
    VrPoint meet{};
    if (vrIntersectLinesThroughPoints(dr.head, dr.tail, dx.tail, dx.head, &meet) == 1) {
        if (vrSamePoint(dr.tail, dx.tail)) return true;
        v = NotBetween(meet, dr.tail, dr.head) != 0;
        u = NotBetween(meet, dx.tail, dx.head) != 0;
        if (!((v && vrDistSq(meet, dr.tail) > t) || (u && vrDistSq(meet, dx.tail) > t)))
            return true;
        flagged = true;  // the crossing lies inside one of the records
    }
    if (Get_angle_between_ends(r, rAtStart, x, *xAtStart) <= kWideTurn) return false;
    const double e = vrDistSqToSegmentLine(dr.tail, dx.tail, dx.head);
    const double k = vrDistSqToSegmentLine(dx.tail, dr.tail, dr.head);
    const double reach = 5 * t;
    if (flagged) {
        if (v && !u) return reach >= e;
        if (u && !v) return reach >= k;
        return false;
    }
    return reach >= e || reach >= k;
}

bool Is_continuation_candidate(const VrRecord* r, std::int32_t rAtStart, const VrRecord* junction,
                               const VrRecord* x, const VrContinuationRules& rules,
                               std::int32_t* angle, std::int32_t* xAtStart) {
    if (rules.mode != 0) {
        const VrPoint p = EndAt(r, rAtStart);
        const std::int64_t s = r->width + x->width;
        const double limit = static_cast<double>(std::max(Sq(s / 5), 2 * Sq(s / 10 + 2)));
        const double g = vrDistSq(p, EndAt(x, 1));
        const double l = vrDistSq(p, EndAt(x, 0));
        if (g > limit && l > limit) return false;
        *xAtStart = g <= l ? 1 : 0;
        if (!IsBlobWithRefs(JunctionAt(x, *xAtStart), 1)) return false;
    } else {
        if (!Ends_meet(junction, r, rAtStart, x, xAtStart)) return false;
        if (x->continuationRefs[*xAtStart ? 0 : 1]) return false;
        if (VrKind(junction) == kVrNode || IsBlobWithRefs(junction, 2)) {
            *angle = 0;
            return true;
        }
    }
    *angle = Get_angle_between_ends(r, rAtStart, x, *xAtStart);
    return *angle >= rules.minAngle;
}

// Whether the candidate lies wholly between the tail and the best's near end.
bool Lies_before(const VrRecord* x, std::int32_t xAtStart, const VrRecord* best,
                 std::int32_t bestAtStart, VrPoint tail) {
    if (VrKind(x) == kVrPolyline) return false;
    if (VrKind(x) == kVrCurve && x->length > kShortCurveLength) return false;
    return vrDistSq(tail, EndAt(best, bestAtStart)) >= vrDistSq(tail, EndAt(x, xAtStart ? 0 : 1));
}

bool HeldByPolyline(const VrRecord* r) {
    return VrKind(r) != kVrLinestyle && r->polyline != nullptr;
}

// The record a junction reference stands for in a search through the junction, or null.
VrRecord* JunctionCandidate(VrRecord* ref, const VrRecord* junction) {
    if (!VrIsMarked(ref) || HeldByPolyline(ref)) return ref;
    VrRecord* found = nullptr;
    for (VrRecord* owner : ref->owners) {
        if (!owner) break;
        if (owner->startJunction != junction && owner->endJunction != junction) continue;
        if (found) return nullptr;  // more than one owner ends here
        found = owner;
    }
    return found;
}

struct CandidateList {
    VrRecord* records[kVrContinuationCandidates];
    std::int32_t count = 0;

    void Add(VrRecord* r) {
        if (count == kVrContinuationCandidates) return;
        if (std::find(records, records + count, r) != records + count) return;
        records[count++] = r;
    }
};

CandidateList ReadCandidates(VrRecord* junction, VrPoint tail, const VrContinuationRules& rules,
                             const VrMapChain& chain, const VrRecord* current) {
    CandidateList list;
    VrPoint window[5];
    std::int32_t corners = 0;
    if (rules.mode != 0) {
        Make_square_window(tail.x, tail.y, window, &corners,
                           current->width / 5 * kWindowHalfInWidths);
        Open_locational_read(nullptr, window, corners, 1, 1, nullptr);
    } else {
        Open_locational_read(junction, nullptr, 0, 1, 1, nullptr);
    }
    while (VrRecord* r = Next_locational_read()) {
        if (list.count == kVrContinuationCandidates) break;
        VrRecord* candidate = nullptr;
        if (rules.mode != 0)
            candidate = VrIsMarked(r) ? nullptr : r;
        else
            candidate = JunctionCandidate(r, junction);
        if (!candidate || candidate == current || chain.Holds(candidate)) continue;
        list.Add(candidate);
    }
    Close_locational_read();
    return list;
}

}  // namespace

bool VrMapChain::Holds(const VrRecord* record) const {
    return std::find(members, members + count, record) != members + count;
}

VrDirectionVector vrDirectionAt(const VrRecord* record, std::int32_t atStart) {
    std::uint16_t tx = 0, ty = 0, hx = 0, hy = 0;
    Set_direction_vector(atStart, record, &tx, &ty, &hx, &hy);
    return {{tx, ty}, {hx, hy}};
}

void vrStartMapChain(VrRecord* seed, VrMapChain* chain) {
    chain->startJunction = seed->startJunction;
    chain->endJunction = seed->endJunction;
    chain->width = seed->width;
    chain->length = std::min(seed->length, kVrChainLengthLimit);
    chain->count = 1;
    chain->startSideCount = 1;
    chain->members[0] = seed;
    chain->forward[0] = 1;
}

std::int32_t Find_continuation(VrRecord* junction, VrPoint tail, const VrContinuationRules& rules,
                               const VrMapChain& chain, VrRecord* current, VrContinuation* out) {
    if (!junction) return continuation::kNone;
    if (rules.mode != 0 && !IsBlobWithRefs(junction, 1)) return continuation::kNone;
    const CandidateList list = ReadCandidates(junction, tail, rules, chain, current);
    if (list.count == 0) return continuation::kNone;

    const std::int32_t currentAtStart = vrSamePoint(tail, EndAt(current, 1)) ? 1 : 0;
    VrRecord* best = nullptr;
    std::int32_t bestAtStart = 0, bestAngle = 0;
    bool ambiguous = false;
    for (std::int32_t i = 0; i < list.count; ++i) {
        VrRecord* x = list.records[i];
        std::int32_t angle = 0, xAtStart = 0;
        if (!Is_continuation_candidate(current, currentAtStart, junction, x, rules, &angle,
                                       &xAtStart))
            continue;
        if (!best || Lies_before(x, xAtStart, best, bestAtStart, tail)) {
            if (!best) ambiguous = false;
            best = x, bestAtStart = xAtStart, bestAngle = angle;
            continue;
        }
        if (Lies_before(best, bestAtStart, x, xAtStart, tail)) continue;
        ambiguous = std::abs(angle - bestAngle) <= rules.tolerance;
        if (angle > bestAngle) best = x, bestAtStart = xAtStart, bestAngle = angle;
    }
    if (!best) return continuation::kNoneAcceptable;
    const bool accepted = rules.mode != 0 || VrKind(best) == kVrLinestyle || !best->polyline;
    if (!accepted) return continuation::kNoneAcceptable;
    *out = {best, bestAtStart};
    return ambiguous ? continuation::kAmbiguous : continuation::kFound;
}

std::int32_t Next_chain_record(VrRecord* junction, VrPoint tail, VrPoint /*head*/,
                               const VrContinuationRules& rules, const VrMapChain& chain,
                               VrRecord* current, VrContinuation* out) {
    if (rules.mode == 0) {
        VrRecord* paired = current->continuationRefs[vrSamePoint(tail, EndAt(current, 1)) ? 0 : 1];
        if (paired) {
            if (paired == current || chain.Holds(paired) || HeldByPolyline(paired))
                return continuation::kNone;
            *out = {paired, junction == paired->startJunction ? 1 : 0};
            return continuation::kFound;
        }
    }
    VrContinuation found{};
    if (Find_continuation(junction, tail, rules, chain, current, &found) != continuation::kFound)
        return continuation::kNone;

    // The continuation must choose the current record in turn.
    VrMapChain alone{};
    vrStartMapChain(found.record, &alone);
    const VrDirectionVector back = vrDirectionAt(found.record, found.atStart);
    VrContinuation mutual{};
    if (Find_continuation(JunctionAt(found.record, found.atStart), back.tail, rules, alone,
                          found.record, &mutual) != continuation::kFound ||
        mutual.record != current)
        return continuation::kNone;
    *out = found;
    return continuation::kFound;
}

void Build_chain(VrRecord* seed, VrMapChain* chain, const VrContinuationRules& rules) {
    vrStartMapChain(seed, chain);
    auto grow = [&](bool startSide) {
        VrRecord* current = seed;
        VrDirectionVector vector = vrDirectionAt(seed, startSide ? 1 : 0);
        while (chain->count < kVrCombineChainMembers) {
            VrRecord*& end = startSide ? chain->startJunction : chain->endJunction;
            VrContinuation next{};
            if (Next_chain_record(end, vector.tail, vector.head, rules, *chain, current, &next) !=
                continuation::kFound)
                break;
            VrRecord* x = next.record;
            end = JunctionAt(x, next.atStart ? 0 : 1);
            chain->members[chain->count] = x;
            chain->forward[chain->count] = startSide ? 1 - next.atStart : next.atStart;
            ++chain->count;
            chain->length = static_cast<std::uint16_t>(
                std::min<std::int32_t>(chain->length + x->length, kVrChainLengthLimit));
            vector = vrDirectionAt(x, next.atStart ? 0 : 1);
            current = x;
        }
    };
    grow(true);
    chain->startSideCount = chain->count;
    grow(false);
}

}  // namespace zun::cr2vlib
