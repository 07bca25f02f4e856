// Four-way junctions of map drawings: short cross links between two three-way junctions are
// collapsed, so that two strokes crossing at a shallow angle meet in one junction, and at every
// four-way junction the branches that continue each other straight through it are paired in
// their continuation references, which the chain growth then follows.
//
// Two branches pair well when they leave the junction in nearly opposite directions (more than
// 160 degrees apart) and one line fits the end pieces of both (deviation code below 512, two
// pixels). When the pairs found that way are not clear, the decision falls back to the mutual
// best continuation of the chain search, checked against the branch that lies opposite (the one
// whose line through the junction separates the other two branches). Points are 16-bit pixels;
// angles are folded angle codes.
#include <algorithm>
#include <iterator>

#include "toolkit/cr2vlib/desegment/vr_combine.h"
#include "toolkit/cr2vlib/map/vr_map_chain.h"
#include "toolkit/cr2vlib/map/vr_map_combine.h"
#include "toolkit/cr2vlib/map/vr_width_snap.h"
#include "toolkit/cr2vlib/vr_errors.h"
#include "toolkit/cr2vlib/vr_locational.h"
#include "toolkit/cr2vlib/vr_regres.h"
#include "toolkit/cr2vlib/vr_store.h"

namespace zun::cr2vlib {

namespace {

inline constexpr std::int32_t kBranches = 4;
inline constexpr std::int32_t kNearlyOpposite = 954437176;  // 160 degrees
inline constexpr std::int16_t kPairDeviation = 512;         // two pixels
inline constexpr std::int16_t kClearlyBetterDeviation = 100;
inline constexpr std::int32_t kOthersApart = 596523236;  // just over 100 degrees
inline constexpr std::int32_t kIndexError = 63;

VrPoint EndAt(const VrRecord* r, std::int32_t atStart) {
    return atStart ? VrPoint{r->x1, r->y1} : VrPoint{r->x2, r->y2};
}

bool IsLoopAt(const VrRecord* r, const VrRecord* j) {
    return r->startJunction == j && r->endJunction == j;
}

std::int32_t ShapeCount(const VrRecord* blob) {
    std::int32_t n = 0;
    for (const VrBlobShape* s = blob->shapes; s; s = s->next) ++n;
    return n;
}

bool IsPlainFourWay(const VrRecord* j) {
    return VrKind(j) == kVrBlob && j->refCount == kBranches && ShapeCount(j) <= 1;
}

// Pb and Pc lie strictly on opposite sides of the line through P0 and Pa.
bool Separates(VrPoint p0, VrPoint pa, VrPoint pb, VrPoint pc) {
    if (vrSideOfLine(pb, p0, pa)) return vrSideOfLine(pc, pa, p0) != 0;
    return vrSideOfLine(pb, pa, p0) && vrSideOfLine(pc, p0, pa);
}

struct Branch {
    VrRecord* record;
    std::int32_t atStart;  // 1: the branch starts at the junction
    const VrRecord* fit;   // the record whose sums stand for the branch's end
};

// The record whose regression stands for the branch's end at the junction, or null for a kind
// that has none there.
const VrRecord* FitRecord(const VrRecord* r, std::int32_t atStart) {
    switch (VrKind(r)) {
        case kVrLine:
        case kVrDesegLine:
            return r;
        case kVrCurve:
            return atStart ? r->line1 : r->line2;
        default:
            return nullptr;
    }
}

}  // namespace

// The branch opposite to R at the four-way junction J.
std::int32_t Find_opposite_branch(VrRecord* junction, const VrRecord* r, std::int32_t atStart,
                                  VrRecord** opposite, std::int32_t* oppositeAtStart) {
    if (!IsPlainFourWay(junction)) return 0;
    const VrPoint p0 = EndAt(r, atStart);
    VrRecord* others[3];
    std::int32_t othersAtStart[3];
    VrPoint points[3];
    std::int32_t n = 0;
    bool skipped = false;
    for (std::int32_t i = 0; i < kBranches && n < 3; ++i) {
        VrRecord* q = V_Get_topo_ref(junction, i);
        if (!q) return 0;
        if (!skipped && (q == r || (VrIsMarked(q) && q->owners[0] == r))) {
            skipped = true;
            continue;
        }
        if (VrIsMarked(q)) {
            if (!q->owners[0] || q->owners[1]) return 0;
            q = q->owners[0];
        }
        if (IsLoopAt(q, junction)) return 0;
        others[n] = q;
        othersAtStart[n] = q->startJunction == junction ? 1 : 0;
        points[n] = EndAt(q, othersAtStart[n]);
        ++n;
    }
    if (n < 3) return 0;
    for (std::int32_t a = 0; a < 3; ++a) {
        if (!Separates(p0, points[a], points[(a + 1) % 3], points[(a + 2) % 3])) continue;
        *opposite = others[a];
        *oppositeAtStart = othersAtStart[a];
        return 1;
    }
    return 0;
}

namespace {

class FourWayJunction {
public:
    FourWayJunction(VrRecord* junction, std::int32_t minAngle, std::int32_t tolerance)
        : junction_(junction), minAngle_(minAngle), tolerance_(tolerance) {}

    void Pair() {
        if (!GatherBranches()) return;
        FindStraightPairs();
        if (!PairByCount()) FallBack();
    }

private:
    bool GatherBranches() {
        for (std::int32_t k = 0; k < kBranches; ++k) {
            VrRecord* r = V_Get_topo_ref(junction_, k);
            if (!r || IsLoopAt(r, junction_)) return false;
            if (VrIsMarked(r)) {
                r = r->owners[0];
                if (!r || (r->startJunction != junction_ && r->endJunction != junction_))
                    return false;
            }
            const std::int32_t atStart = r->startJunction == junction_ ? 1 : 0;
            const VrRecord* fit = FitRecord(r, atStart);
            if (!fit || !fit->regres) return false;  // no end fit for this kind
            b_[k] = {r, atStart, fit};
        }
        return true;
    }

    void FindStraightPairs() {
        for (std::int32_t i = 0; i < kBranches; ++i)
            for (std::int32_t j = i + 1; j < kBranches; ++j) {
                if (Get_short_angle_between_ends(b_[i].record, b_[i].atStart, b_[j].record,
                                                 b_[j].atStart) <= kNearlyOpposite)
                    continue;
                VrRegres sum{};
                vrRegresAdd(b_[i].fit->regres, b_[j].fit->regres, &sum);
                VrLineFit fit{};
                const std::int16_t d = vrRegresDirection(&sum, fit_flags::kDeviation, &fit);
                dev_[i][j] = dev_[j][i] = d;
                // A negative code is a deviation of 128 pixels or more, or no fit at all.
                if (d < 0 || d >= kPairDeviation) continue;
                ok_[i][j] = ok_[j][i] = true;
                ++okCount_;
                ++pairsOf_[i];
                ++pairsOf_[j];
            }
    }

    void Link(std::int32_t a, std::int32_t b) {
        b_[a].record->continuationRefs[b_[a].atStart ? 0 : 1] = b_[b].record;
        b_[b].record->continuationRefs[b_[b].atStart ? 0 : 1] = b_[a].record;
    }

    // The index of the branch opposite to branch k, -1 when there is none; a record that is no
    // branch of the junction is an internal error.
    std::int32_t Opposite(std::int32_t k) {
        VrRecord* o = nullptr;
        std::int32_t oAtStart = 0;
        if (!Find_opposite_branch(junction_, b_[k].record, b_[k].atStart, &o, &oAtStart)) return -1;
        return IndexOf(o);
    }

    std::int32_t IndexOf(const VrRecord* r) const {
        for (std::int32_t k = 0; k < kBranches; ++k)
            if (b_[k].record == r) return k;
        Err_Rtn("Get_index_in_4_junc", kIndexError);
    }

    // The two branches other than a and b make a wide enough angle with each other.
    bool OthersApart(std::int32_t a, std::int32_t b) const {
        std::int32_t rest[2], n = 0;
        for (std::int32_t k = 0; k < kBranches; ++k)
            if (k != a && k != b) rest[n++] = k;
        return Get_angle_between_ends(b_[rest[0]].record, b_[rest[0]].atStart, b_[rest[1]].record,
                                      b_[rest[1]].atStart) >= kOthersApart;
    }

    // Links a with b when the pair lies opposite, or else the other two branches are apart; false
    // to fall back.
    bool LinkChecked(std::int32_t a, std::int32_t b, bool opposite) {
        if (!opposite && !OthersApart(a, b)) return false;
        Link(a, b);
        return true;
    }

    // Pairs by the number of straight pairs; false when the case falls back.
    bool PairByCount() {
        switch (okCount_) {
            case 1:
                return PairSingle();
            case 2:
                return PairTwo();
            case 3:
                PairThree();
                return true;
            case 4:
                PairFour();
                return true;
            default:
                return false;
        }
    }

    bool PairSingle() {
        for (std::int32_t i = 0; i < kBranches; ++i)
            for (std::int32_t j = i + 1; j < kBranches; ++j) {
                if (!ok_[i][j]) continue;
                const std::int32_t o = Opposite(j);
                if (o < 0) return false;
                return LinkChecked(i, j, o == i);
            }
        return false;
    }

    bool PairTwo() {
        const bool disjoint = std::all_of(std::begin(pairsOf_), std::end(pairsOf_),
                                          [](std::int32_t n) { return n == 1; });
        if (disjoint) {
            for (std::int32_t i = 0; i < kBranches; ++i)
                for (std::int32_t j = i + 1; j < kBranches; ++j)
                    if (ok_[i][j]) Link(i, j);
            return true;
        }
        const std::int32_t k = static_cast<std::int32_t>(
            std::find(std::begin(pairsOf_), std::end(pairsOf_), 2) - std::begin(pairsOf_));
        if (k >= kBranches) return false;
        std::int32_t partners[2], n = 0;
        for (std::int32_t m = 0; m < kBranches; ++m)
            if (m != k && ok_[k][m] && n < 2) partners[n++] = m;
        if (n < 2) return false;
        const std::int32_t p =
            dev_[k][partners[0]] >= dev_[k][partners[1]] + kClearlyBetterDeviation ? partners[1]
                                                                                   : partners[0];
        const std::int32_t o = Opposite(k);
        if (o < 0) return false;
        return LinkChecked(k, p, o == p);
    }

    void PairThree() {
        for (std::int32_t k = kBranches - 1; k >= 0; --k) {
            if (pairsOf_[k] != 3) continue;
            const std::int32_t o = Opposite(k);
            if (o >= 0) Link(k, o);
            return;
        }
        for (std::int32_t i = 0; i < kBranches; ++i)
            for (std::int32_t j = i + 1; j < kBranches; ++j)
                if (ok_[i][j] && (pairsOf_[i] == 1 || pairsOf_[j] == 1)) Link(i, j);
    }

    void PairFour() {
        const std::int32_t o = Opposite(0);
        if (o < 0) return;
        if (ok_[0][1]) {
            if (o != 1)
                Link(0, 1);
            else
                Link(0, ok_[0][2] ? 2 : 3);
        } else {
            Link(0, o == 2 ? 3 : 2);
        }
    }

    void FallBack() {
        const VrContinuationRules rules{0, minAngle_, tolerance_};
        for (std::int32_t k = 0; k < 3; ++k) {
            VrMapChain alone{};
            vrStartMapChain(b_[k].record, &alone);
            const VrDirectionVector v = vrDirectionAt(b_[k].record, b_[k].atStart);
            VrContinuation next{};
            if (Next_chain_record(junction_, v.tail, v.head, rules, alone, b_[k].record, &next) !=
                continuation::kFound)
                continue;
            const std::int32_t x = IndexOf(next.record);
            const std::int32_t o = Opposite(k);
            if (o < 0) continue;
            if (LinkChecked(k, x, o == x)) return;
        }
        const std::int32_t o = Opposite(0);
        if (o < 0) return;
        const std::int32_t u = o != 1 ? 1 : 2;
        std::int32_t w = 0;
        for (std::int32_t m = 1; m < kBranches; ++m)
            if (m != o && m != u) w = m;
        if (Opposite(u) != w) return;
        if (Angle(0, o) >= minAngle_) Link(0, o);
        if (Angle(u, w) >= minAngle_) Link(u, w);
    }

    std::int32_t Angle(std::int32_t a, std::int32_t b) const {
        return Get_angle_between_ends(b_[a].record, b_[a].atStart, b_[b].record, b_[b].atStart);
    }

    VrRecord* junction_;
    std::int32_t minAngle_;
    std::int32_t tolerance_;
    Branch b_[kBranches] = {};
    bool ok_[kBranches][kBranches] = {};
    std::int16_t dev_[kBranches][kBranches] = {};
    std::int32_t pairsOf_[kBranches] = {};
    std::int32_t okCount_ = 0;
};

void CollapseCrossLinks() {
    V_Open_scan(kind_mask::kLines, 0);
    while (VrRecord* line = V_Next_record()) {
        std::uint16_t width = 0;
        if (vrCheckCrossLink(line, &width)) V_Collapse_link(line);
    }
    V_Close_scan();
}

void PairFourWayJunctions(std::int32_t minAngle, std::int32_t tolerance) {
    V_Open_scan(kind_mask::kBlobs, 0);
    while (VrRecord* blob = V_Next_record()) {
        if (!IsPlainFourWay(blob)) continue;
        Pair_4_junction(blob, minAngle, tolerance);
    }
    V_Close_scan();
}

}  // namespace

void Pair_4_junction(VrRecord* junction, std::int32_t minAngle, std::int32_t tolerance) {
    FourWayJunction(junction, minAngle, tolerance).Pair();
}

void vrResolveMapJunctions(VrKindMask kindMask, std::int32_t minAngle, std::int32_t tolerance) {
    Set_locational_kind_mask(kindMask);
    CollapseCrossLinks();
    PairFourWayJunctions(minAngle, tolerance);
}

}  // namespace zun::cr2vlib
