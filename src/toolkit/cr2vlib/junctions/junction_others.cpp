// Junction processing: junctions that carry others (crossovers, records with both ends at the
// junction, records passing through it).
//
// Others that cross each other get a junction at their crossing and are cut there. A link that
// runs into an other ends on it, at the nearest intersection within reach (twenty half widths
// and the pair tolerance), and the crossing table names the other as its partner; a link close
// to a crossing already found snaps to it; links tied to one partner whose ends came close
// together are gathered at their weighted centre. The links left are resolved pair by pair by
// the rule table of `jpResolvePairs`, which decides from which of two links is fixed, long,
// already met or placed, and whether the meeting point lies on each, whether both meet or one
// ends on the other. Each crossing-table entry with a partner finally becomes a three-reference
// junction that cuts the partner, and the new junctions replace the old one.
#include <algorithm>
#include <initializer_list>

#include "toolkit/cr2vlib/junctions/junction_work.h"
#include "toolkit/cr2vlib/vr_record_geometry.h"
#include "toolkit/cr2vlib/vr_store.h"

namespace zun::cr2vlib {

namespace {

constexpr double kReachInHalfWidths = 400.0;  // squared: twenty of the widths below
constexpr double kLongInWidths = 400.0;       // squared: longer than twenty line widths

double Squared(double v) {
    return v * v;
}

bool IsCrossover(const VrRecord* r) {
    return VrKind(r) == kVrCrossover;
}

// Where a link meets an other: on the crossover's records, or on the record itself. `hit` is the
// record that is met. With `nearerEndOk`, a point beside the record may be replaced by the
// record's nearer end when that lies within `endReachSq` of the link's carrier.
bool MeetOther(const VrRecord* j, VrRecord* link, VrRecord* other, VrPoint* p, VrRecord** hit,
               double endReachSq, bool* moved) {
    *moved = false;
    if (IsCrossover(other)) {
        const VrRecord* found = nullptr;
        if (!vrIntersectWithJunctionRecords(j, link, other, p, &found)) return false;
        *hit = const_cast<VrRecord*>(found);
        return true;
    }
    *hit = other;
    if (!vrIntersectRecords(j, link, other, p)) return false;
    if (vrPointOnRecord(*p, other)) return true;
    if (endReachSq < 0) return false;
    VrPoint end;
    vrNearerEndPoint(*p, other, &end);
    if (!jpInRange(end) || vrDistSqPointToRecord(end, link) > endReachSq) return false;
    *p = end;
    *moved = true;
    return true;
}

// Ends a link that is not fixed at J on the nearest other it runs into.
void ExtendLinkToOthers(const VrRecord* j, VrRecord* link, double reachSq, bool nearerEndOk) {
    const JpWork& w = jpWork();
    const double endReach = Squared(double(link->width / 5) * kJpOnePixel);
    bool found = false, foundMoved = false;
    double best = 0;
    VrPoint bestPoint{};
    VrRecord* bestHit = nullptr;
    for (std::int32_t i = 0; i < w.otherCount; ++i) {
        VrPoint p;
        VrRecord* hit = nullptr;
        bool moved = false;
        if (!MeetOther(j, link, w.others[i], &p, &hit, nearerEndOk ? endReach : -1.0, &moved))
            continue;
        if (!jpCloserToEndAt(p, link, j) || !jpInRange(p)) continue;
        const double d = vrDistSqToEndAtJunction(p, link, j);
        if (d > reachSq || d > jpPairToleranceSq(link, w.others[i])) continue;
        if (found && d >= best) continue;
        found = true, best = d, bestPoint = p, bestHit = hit, foundMoved = moved;
    }
    if (!found) return;
    jpPlaceEnd(link, j, bestPoint, foundMoved);
    jpRecordCrossing(bestPoint, link, bestHit);
}

// A blob that joins J's object at once (an opened circle's junction).
VrRecord* CircleBlob(VrRecord* j, VrRecord* circle, VrPoint p) {
    VrRecord* blob = V_Create_record(kVrBlob);
    blob->type |= type_bits::kExtended | jp_flags::kJunctionDone;
    blob->centreX = p.x, blob->centreY = p.y;
    blob->width = circle->width;
    blob->refCount = 2;
    blob->refs[0] = blob->refs[1] = circle;
    JpCurrentObject in(j->holder ? j->holder : V_Get_current_object());
    V_Insert_record(blob);
    return blob;
}

// A record with both ends at J gets junctions of its own: a circle one where it starts, anything
// else one at each end.
void OpenClosedRecord(VrRecord* j, VrRecord* r) {
    const bool circle = VrKind(r) == kVrCircle || (VrKind(r) == kVrDesegCircle && !r->opened);
    if (circle) {
        VrPoint p{r->x1, r->y1};
        VrPoint q;
        if (vrPointAtDistance(p, {r->carrierX, r->carrierY}, r->radius, &q)) p = jpClamp(q);
        VrRecord* blob = CircleBlob(j, r, p);
        r->x1 = r->x2 = p.x;
        r->y1 = r->y2 = p.y;
        r->startJunction = r->endJunction = blob;
        r->opened = 1;
    } else {
        VrRecord* start = jpNewBlob({r->x1, r->y1}, 1);
        V_Set_topo_ref(start, 0, r);
        VrRecord* end = jpNewBlob({r->x2, r->y2}, 1);
        V_Set_topo_ref(end, 0, r);
    }
    jpSetFlag(r, jp_flags::kFixedCarrier);
}

bool CrossPair(const VrRecord* j, VrRecord* a, VrRecord* b, VrPoint* p, VrRecord** ha,
               VrRecord** hb) {
    const VrRecord* h1 = a;
    const VrRecord* h2 = b;
    bool found = false;
    if (IsCrossover(a) && IsCrossover(b)) {
        found = vrIntersectJunctionRecords(j, a, b, p, &h1, &h2) != 0;
    } else if (IsCrossover(a)) {
        found = vrIntersectWithJunctionRecords(j, b, a, p, &h1) != 0;
    } else if (IsCrossover(b)) {
        found = vrIntersectWithJunctionRecords(j, a, b, p, &h2) != 0;
    } else {
        found = vrIntersectRecords(j, a, b, p) && vrPointOnRecord(*p, a) && vrPointOnRecord(*p, b);
    }
    *ha = const_cast<VrRecord*>(h1);
    *hb = const_cast<VrRecord*>(h2);
    return found && jpInRange(*p);
}

// ---- the pair rules ----

enum class PairOutcome { kNothing, kMeet, kKOnI, kIOnK };

struct PairRule {
    PairOutcome outcome;
    bool iPasses;
    bool kPasses;
};

struct PairFacts {
    bool fixI, fixK, onI, onK, longI, longK, metI, metK, entryI, entryK, placedK, farK;
};

bool IsLong(const VrRecord* r) {
    const double length = double(jpLinkLength(r)) * kJpOnePixel;
    // A record narrower than one pixel counts as one pixel wide.
    const double width = double(std::max(r->width / 5, 1)) * kJpOnePixel;
    return Squared(length) / Squared(width) > kLongInWidths;
}

constexpr PairRule Rule(PairOutcome o, bool iPasses = false, bool kPasses = false) {
    return {o, iPasses, kPasses};
}

PairRule RuleIUnfixed(const PairFacts& f) {
    if (!f.onK) return Rule(PairOutcome::kNothing);
    if (!f.fixK) return Rule(f.onI && !f.placedK ? PairOutcome::kMeet : PairOutcome::kNothing);
    if (f.longK || f.metK) return Rule(PairOutcome::kIOnK);
    if (f.onI && f.placedK) return Rule(PairOutcome::kNothing);
    return Rule(PairOutcome::kMeet);
}

PairRule RuleIFixedBeside(const PairFacts& f) {
    if (!f.fixK || !f.onK) return Rule(PairOutcome::kNothing);
    if (f.entryI || f.metK) return Rule(PairOutcome::kNothing);
    if (f.longK) return Rule(PairOutcome::kIOnK, true);
    return Rule(PairOutcome::kMeet, true);
}

PairRule RuleIShort(const PairFacts& f) {
    if (!f.fixK) return Rule(f.onK && f.placedK ? PairOutcome::kNothing : PairOutcome::kMeet);
    if (!f.onK)
        return f.entryK ? Rule(PairOutcome::kNothing) : Rule(PairOutcome::kMeet, false, true);
    if (f.longK || f.metK) return Rule(PairOutcome::kIOnK);
    return Rule(f.placedK ? PairOutcome::kNothing : PairOutcome::kMeet);
}

PairRule RuleILong(const PairFacts& f) {
    if (!f.fixK) return Rule(f.placedK ? PairOutcome::kNothing : PairOutcome::kKOnI);
    if (!f.onK)
        return f.entryK || f.placedK ? Rule(PairOutcome::kNothing)
                                     : Rule(PairOutcome::kKOnI, false, true);
    if (f.metK) return Rule(PairOutcome::kNothing);
    if (!f.longK) return Rule(f.placedK ? PairOutcome::kNothing : PairOutcome::kKOnI);
    if (!f.farK) return Rule(PairOutcome::kIOnK);
    return Rule(f.placedK ? PairOutcome::kNothing : PairOutcome::kKOnI);
}

PairRule RuleIMet(const PairFacts& f) {
    if (f.placedK) return Rule(PairOutcome::kNothing);
    if (!f.fixK) return Rule(PairOutcome::kKOnI);
    if (!f.onK || f.longK || f.metK) return Rule(PairOutcome::kNothing);
    return Rule(PairOutcome::kKOnI);
}

PairRule ClassifyPair(const PairFacts& f) {
    if (!f.fixI) return RuleIUnfixed(f);
    if (!f.onI) return RuleIFixedBeside(f);
    if (f.metI) return RuleIMet(f);
    return f.longI ? RuleILong(f) : RuleIShort(f);
}

PairFacts FactsOf(const VrRecord* j, const VrRecord* a, const VrRecord* b, VrPoint p) {
    PairFacts f{};
    f.fixI = jpFixedAt(a, j), f.fixK = jpFixedAt(b, j);
    f.onI = vrPointOnRecord(p, a) != 0, f.onK = vrPointOnRecord(p, b) != 0;
    f.longI = IsLong(a), f.longK = IsLong(b);
    f.metI = jpHasFlag(a, jp_flags::kMetPair), f.metK = jpHasFlag(b, jp_flags::kMetPair);
    f.entryI = jpHasFlag(a, jp_flags::kScratch), f.entryK = jpHasFlag(b, jp_flags::kScratch);
    f.placedK = jpHasFlag(b, jp_flags::kPlaced);
    f.farK = vrDistSqToNearerEnd(p, b) > vrDistSqToNearerEnd(p, a);
    return f;
}

void MeetPair(VrRecord* j, VrRecord* a, VrRecord* b, VrPoint p) {
    for (VrRecord* r : {a, b}) {
        jpPlaceEnd(r, j, p, false);
        jpRecordCrossing(p, r, nullptr);
    }
    jpNewTwoLinkBlob(p, a, b);
    for (VrRecord* r : {a, b}) {
        jpSetFlag(r, jp_flags::kMetPair);
        jpClearFlag(r, jp_flags::kScratch);
    }
}

// `onto` ends on `partner`.
void EndOn(VrRecord* j, VrRecord* onto, VrRecord* partner, VrPoint p) {
    jpPlaceEnd(onto, j, p, false);
    jpRecordCrossing(p, onto, partner);
    jpSetFlag(onto, jp_flags::kMetPair);
    jpClearFlag(onto, jp_flags::kScratch);
}

void ApplyPairRule(VrRecord* j, VrRecord* a, VrRecord* b, VrPoint p, PairRule rule) {
    if (rule.outcome == PairOutcome::kNothing) return;
    if (rule.iPasses) jpPassThrough(a);
    if (rule.kPasses) jpPassThrough(b);
    switch (rule.outcome) {
        case PairOutcome::kMeet:
            MeetPair(j, a, b, p);
            break;
        case PairOutcome::kKOnI:
            EndOn(j, b, a, p);
            break;
        case PairOutcome::kIOnK:
            EndOn(j, a, b, p);
            break;
        case PairOutcome::kNothing:
            break;
    }
}

// Both ends go to a fitted meeting point: fixed and moved, a two-link blob, no partner.
void MeetFittedPair(VrRecord* j, VrRecord* a, VrRecord* b, VrPoint p) {
    for (VrRecord* r : {a, b}) {
        jpPlaceEnd(r, j, p, true);
        jpRecordCrossing(p, r, nullptr);
    }
    jpNewTwoLinkBlob(p, a, b);
}

bool FreeToFit(const VrRecord* j, const VrRecord* r) {
    return !jpFixedAt(r, j) && !jpHasFixedCarrier(r);
}

void ResolveIntersectingPairs(VrRecord* j) {
    JpWork& w = jpWork();
    for (std::int32_t i = 0; i < w.linkCount; ++i) {
        for (std::int32_t k = i + 1; k < w.linkCount; ++k) {
            VrRecord* a = w.links[i];
            VrRecord* b = w.links[k];
            if (jpHasFlag(a, jp_flags::kPlaced)) break;
            VrPoint p;
            const bool crossing = vrIntersectRecords(j, a, b, &p) && jpInRange(p);
            if (crossing) {
                if (jpCloserToEndAt(p, a, j) && jpCloserToEndAt(p, b, j))
                    ApplyPairRule(j, a, b, p, ClassifyPair(FactsOf(j, a, b, p)));
                continue;
            }
            const bool lonePair = w.linkCount == 2 && !jpHasFlag(a, jp_flags::kPlaced) &&
                                  !jpHasFlag(b, jp_flags::kPlaced) && !jpHasFixedCarrier(a) &&
                                  !jpHasFixedCarrier(b) && (jpCurved(a) || jpCurved(b));
            if (lonePair && jpMeetFitted(j, a, b, &p)) MeetFittedPair(j, a, b, p);
        }
    }
}

void MeetRemainingPairs(VrRecord* j) {
    JpWork& w = jpWork();
    for (std::int32_t i = 0; i < w.linkCount; ++i) {
        VrRecord* a = w.links[i];
        if (!FreeToFit(j, a)) continue;
        for (std::int32_t k = i + 1; k < w.linkCount; ++k) {
            VrRecord* b = w.links[k];
            if (!FreeToFit(j, b)) continue;
            const VrPoint mid = jpMidPoint(jpEndAt(a, j), jpEndAt(b, j));
            VrPoint p;
            if (jpMeetFitted(j, a, b, &p) || jpMeetNear(a, b, jpCentre(j), &p) ||
                jpMeetNear(a, b, mid, &p)) {
                MeetFittedPair(j, a, b, p);
                break;
            }
        }
    }
}

// A link whose end found no point ends on its own carrier, in a junction of its own.
void EndAlone(VrRecord* j, VrRecord* link) {
    jpSettleEndOnCarrier(j, link);
    jpClearFlag(link, jpFixedBit(link, j));
    jpNewEndBlob(j, link);
}

// ---- centres per partner ----

struct Weighted {
    double weight, x, y;
};

// Gathers the free links tied to `partner` at the weighted centre of their fixed ends; true
// when some link was placed.
bool CentreGroup(VrRecord* j, VrRecord* partner) {
    JpWork& w = jpWork();
    VrRecord* group[kJpMaxLinks];
    Weighted each[kJpMaxLinks];
    std::int32_t n = 0, contributing = 0;
    Weighted total{0, 0, 0};
    for (std::int32_t i = 0; i < w.linkCount; ++i) {
        VrRecord* link = w.links[i];
        if (jpHasFlag(link, jp_flags::kPlaced | jp_flags::kFixedCarrier)) continue;
        if (jpFindPartner(link) != partner) continue;
        each[n] = {0, 0, 0};
        if (jpFixedAt(link, j)) {
            const VrPoint e = jpEndAt(link, j);
            const double weight = Squared(double(jpLinkLength(link)) * kJpOnePixel);
            each[n] = {weight, weight * e.x, weight * e.y};
            if (weight != 0) ++contributing;
            total.weight += weight, total.x += weight * e.x, total.y += weight * e.y;
        }
        group[n++] = link;
    }
    if (contributing < 2 || total.weight == 0) return false;
    VrPoint centre{};
    for (bool excluded = true; excluded && contributing >= 2 && total.weight != 0;) {
        centre = {static_cast<std::int32_t>(total.x / total.weight),
                  static_cast<std::int32_t>(total.y / total.weight)};
        excluded = false;
        for (std::int32_t i = 0; i < n; ++i) {
            if (jpHasFlag(group[i], jp_flags::kScratch)) continue;
            if (vrDistSqPointToRecord(centre, group[i]) <= jpEndToleranceSq(group[i])) continue;
            jpSetFlag(group[i], jp_flags::kScratch);
            excluded = true;
            if (each[i].weight == 0) continue;
            total.weight -= each[i].weight, total.x -= each[i].x, total.y -= each[i].y;
            --contributing;
        }
    }
    bool placed = false;
    if (contributing >= 2 && total.weight != 0) {
        for (std::int32_t i = 0; i < n; ++i) {
            VrRecord* link = group[i];
            if (jpHasFlag(link, jp_flags::kScratch)) continue;
            if (vrDistSqPointToRecord(centre, link) > jpEndToleranceSq(link)) continue;
            jpPlaceEnd(link, j, centre, true);
            jpSetFlag(link, jp_flags::kPlaced);
            jpRecordCrossing(centre, link, partner);
            placed = true;
        }
    }
    for (std::int32_t i = 0; i < n; ++i) jpClearFlag(group[i], jp_flags::kScratch);
    return placed;
}

std::int32_t NewChainLength() {
    std::int32_t n = 0;
    for (const VrRecord* b = jpWork().newChain; b; b = b->next) ++n;
    return n;
}

}  // namespace

void jpCrossOthers(VrRecord* j) {
    JpWork& w = jpWork();
    for (std::int32_t i = 0; i < w.otherCount; ++i) {
        for (std::int32_t k = i + 1; k < w.otherCount; ++k) {
            VrPoint p;
            VrRecord *ha = nullptr, *hb = nullptr;
            if (!CrossPair(j, w.others[i], w.others[k], &p, &ha, &hb)) continue;
            VrRecord* blob = jpNewBlob(p, 4);
            V_Set_topo_ref(blob, 0, ha);
            V_Set_topo_ref(blob, 1, ha);
            V_Set_topo_ref(blob, 2, hb);
            V_Set_topo_ref(blob, 3, hb);
            jpAddSplitPoint(ha, blob);
            jpAddSplitPoint(hb, blob);
            jpSetFlag(w.others[i], jp_flags::kFixedCarrier);
            jpSetFlag(w.others[k], jp_flags::kFixedCarrier);
        }
    }
    for (std::int32_t i = 0; i < w.otherCount; ++i) {
        VrRecord* r = w.others[i];
        if (IsCrossover(r)) {
            for (VrRecord* link : {r->link1, r->link2})
                if (link && (link->startJunction == j || link->endJunction == j))
                    jpNewEndBlob(j, link);
        } else if (r->startJunction == j && r->endJunction == j) {
            OpenClosedRecord(j, r);
        }
    }
}

void jpExtendFixedLinks(VrRecord* j) {
    JpWork& w = jpWork();
    for (std::int32_t i = 0; i < w.linkCount; ++i) {
        VrRecord* link = w.links[i];
        if (!jpHasFixedCarrier(link) || jpFixedAt(link, j)) continue;
        const double reach = Squared(double(link->width / 10) * kJpOnePixel) * kReachInHalfWidths;
        ExtendLinkToOthers(j, link, reach, false);
    }
}

void jpSnapToCrossings(VrRecord* j) {
    JpWork& w = jpWork();
    for (std::int32_t i = 0; i < w.linkCount; ++i) {
        VrRecord* link = w.links[i];
        if (jpHasFixedCarrier(link) || jpFixedAt(link, j)) continue;
        const JpCrossing* nearest = nullptr;
        double best = 0;
        for (std::int32_t e = 0; e < w.crossingCount; ++e) {
            const double d = vrDistSqPointToRecord(w.crossings[e].point, link);
            if (!nearest || d < best) nearest = &w.crossings[e], best = d;
        }
        if (!nearest || best >= Squared(double(link->width / 10) * kJpOnePixel)) continue;
        const JpCrossing entry = *nearest;
        jpPlaceEnd(link, j, entry.point, true);
        jpRecordCrossing(entry.point, link, entry.partner);
        jpSetFlag(link, jp_flags::kPlaced);
        jpSetFlag(entry.link, jp_flags::kPlaced);
    }
}

void jpExtendLinks(VrRecord* j) {
    JpWork& w = jpWork();
    for (std::int32_t i = 0; i < w.linkCount; ++i) {
        VrRecord* link = w.links[i];
        if (jpHasFixedCarrier(link) || jpFixedAt(link, j)) continue;
        const double reach = Squared(double(link->width / 5) * kJpOnePixel) * kReachInHalfWidths;
        ExtendLinkToOthers(j, link, reach, true);
    }
}

void jpCentrePerPartner(VrRecord* j) {
    JpWork& w = jpWork();
    VrRecord* partners[kJpMaxLinks];
    std::int32_t partnerCount = 0;
    for (std::int32_t e = 0; e < w.crossingCount; ++e) {
        VrRecord* partner = w.crossings[e].partner;
        if (!partner) continue;
        bool seen = false;
        for (std::int32_t k = 0; k < partnerCount; ++k) seen = seen || partners[k] == partner;
        if (!seen) partners[partnerCount++] = partner;
    }
    for (std::int32_t k = 0; k < partnerCount; ++k)
        while (CentreGroup(j, partners[k])) {
        }
}

void jpResolvePairs(VrRecord* j) {
    JpWork& w = jpWork();
    for (std::int32_t i = 0; i < w.linkCount; ++i)
        if (jpFixedAt(w.links[i], j)) jpSetFlag(w.links[i], jp_flags::kScratch);
    ResolveIntersectingPairs(j);
    MeetRemainingPairs(j);
    for (std::int32_t i = 0; i < w.linkCount; ++i) {
        VrRecord* link = w.links[i];
        if (!jpFixedAt(link, j)) EndAlone(j, link);
    }
    for (std::int32_t i = 0; i < w.linkCount; ++i) {
        jpClearFlag(w.links[i], jp_flags::kPairMarks);
        jpSettleLink(w.links[i]);
    }
}

void jpTwoOtherJunction(VrRecord* j) {
    JpWork& w = jpWork();
    if (w.otherCount == 2 && NewChainLength() == 1) {
        VrRecord* blob = w.newChain;
        const VrPoint centre = jpCentre(blob);
        for (std::int32_t i = 0; i < w.linkCount; ++i) {
            VrRecord* link = w.links[i];
            if (jpHasFixedCarrier(link)) continue;
            if (vrDistSqPointToRecord(centre, link) > jpEndToleranceSq(link)) continue;
            jpPlaceEnd(link, j, centre, true);
            jpRecordCrossing(centre, link, nullptr);
            V_Add_topo_ref(blob, link);
            jpSetFlag(link, jp_flags::kMetPair | jp_flags::kPlaced);
        }
    }
    jpEndLinksOnOthers(j);
}

void jpEndLinksOnOthers(VrRecord* j) {
    const JpWork& w = jpWork();
    jpExtendFixedLinks(j);
    jpSnapToCrossings(j);
    jpExtendLinks(j);
    jpCentrePerPartner(j);
    for (std::int32_t i = 0; i < w.linkCount; ++i) jpSettleLink(w.links[i]);
    jpResolvePairs(j);
}

void jpOneLinkOneOther(VrRecord* j) {
    VrRecord* link = jpWork().links[0];
    const double reach = Squared(double(link->width / 10) * kJpOnePixel) * kReachInHalfWidths;
    ExtendLinkToOthers(j, link, reach, false);
    if (!jpFixedAt(link, j)) EndAlone(j, link);
}

void jpBlobsForCrossings(VrRecord* j) {
    const JpWork& w = jpWork();
    for (std::int32_t e = 0; e < w.crossingCount; ++e) {
        const JpCrossing& entry = w.crossings[e];
        if (!entry.partner) continue;
        VrRecord* blob = jpNewBlob(entry.point, 3);
        V_Set_topo_ref(blob, 0, entry.partner);
        V_Set_topo_ref(blob, 1, entry.partner);
        V_Set_topo_ref(blob, 2, entry.link);
        jpAddSplitPoint(entry.partner, blob);
        jpSetFlag(entry.partner, jp_flags::kFixedCarrier);
    }
    replace_junction(j);
}

}  // namespace zun::cr2vlib
