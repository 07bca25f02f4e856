// Junction processing: the passes over the whole database, and the stage's entry point.
//
// The passes run in a fixed order, each a scan of the database by kind. Flat curves first get a
// straight carrier and the crossovers' links are pinned to their nodes. Junctions where composed
// records end are resolved with the composed records in place of their segments, and then the
// segments take over their owners' carriers, so that every segment of one composed line lies on
// one carrier. Then every junction without others gets its links' meeting point, every junction
// with others (records crossing or passing through it) has its links ended on them, and the
// junctions that are left are finished. After each pass that moves ends, the records are
// settled. Finally the records are cut at their split points (see junction_split.cpp).
#include <initializer_list>

#include "toolkit/cr2vlib/junctions/junction_work.h"
#include "toolkit/cr2vlib/junctions/junctions.h"
#include "toolkit/cr2vlib/vr_regres.h"
#include "toolkit/cr2vlib/vr_store.h"

namespace zun::cr2vlib {

namespace {

constexpr VrKindMask kFlatCurves = 0x0084;  // 2, 7
constexpr std::int32_t kMaxCentredLinks = 6;
constexpr std::int32_t kAdoptedRadiusDivisor = 10240;

void StartJunction() {
    jpClearCrossings();
    jpDropNewChain();
}

// ---- flat curves get a straight carrier ----
void GiveStraightCarrier(VrRecord* r) {
    VrLineFit fit{};
    if (r->regres && r->regres->n > 0 &&
        vrRegresDirection(r->regres, fit_flags::kExtended, &fit) != kVrNoFit) {
        r->carrierX = fit.x, r->carrierY = fit.y;
        r->dirX = fit.dx, r->dirY = fit.dy;
        return;
    }
    // Without pixels to fit, the carrier runs through the ends.
    jpCarrierFromEnds(r);
}

// ---- a crossover's links are pinned to its nodes ----
void PinCrossover(VrRecord* crossover) {
    VrRecord* vector = crossover->intvec;
    if (!vector) return;
    constexpr std::uint16_t kStartPinned = jp_flags::kStartFixed | jp_flags::kStartMoved;
    constexpr std::uint16_t kEndPinned = jp_flags::kEndFixed | jp_flags::kEndMoved;
    jpSetFlag(vector, jp_flags::kStartFixed | jp_flags::kEndFixed);
    if (VrRecord* l1 = crossover->link1)
        jpSetFlag(l1, l1->startJunction == vector->startJunction ? kStartPinned : kEndPinned);
    if (VrRecord* l2 = crossover->link2)
        jpSetFlag(l2, l2->startJunction == vector->endJunction ? kStartPinned : kEndPinned);
}

// ---- junctions where composed records end ----
void ResolveOwnerJunction(VrRecord* j) {
    StartJunction();
    if (!jpGatherJunction(j)) return;
    JpWork& w = jpWork();
    if (w.otherCount != 0 || w.linkCount == 0) return;
    bool ownerPut = false;
    for (std::int32_t i = 0; i < w.linkCount; ++i) {
        VrRecord* owner = w.links[i]->owners[0];
        if (!owner) continue;
        if (owner->startJunction != j && owner->endJunction != j) return;
        w.links[i] = owner;
        ownerPut = true;
    }
    if (!ownerPut) return;
    if (w.linkCount == 2)
        jpTwoWayJunction(j, w.links[0], w.links[1]);
    else if (w.linkCount > 2)
        jpMultiWayJunction(j);
}

// ---- segments take over their owners ----
void AdoptOwnerOf(VrRecord* r) {
    VrRecord* owner = r->owners[0];
    if (!VrIsMarked(r) || !owner) return;
    r->owners[0] = nullptr;
    jpClearFlag(r, type_bits::kMarked);
    const std::uint16_t ownerKind = VrKind(owner);
    if (VrKind(r) == kVrArc && (ownerKind == kVrDesegArc || ownerKind == kVrDesegCircle) &&
        r->radius < owner->radius / kAdoptedRadiusDivisor)
        return;
    if (ownerKind == kVrDesegLine) {
        jpChangeKind(r, kVrLine);
    } else if (ownerKind == kVrDesegFlatCurve) {
        jpChangeKind(r, kVrFlatCurve);
    } else {
        V_Orient_by_side(r, owner->carrierX, owner->carrierY, r->x1, r->y1, r->x2, r->y2);
        jpChangeKind(r, kVrArc);
    }
    r->carrierX = owner->carrierX, r->carrierY = owner->carrierY;
    r->dirX = owner->dirX, r->dirY = owner->dirY;
    r->radius = owner->radius;
    if (owner->regres) {
        if (!r->regres) r->regres = V_Create_regres();
        *r->regres = *owner->regres;
    }
    jpSetFlag(r, jp_flags::kFixedCarrier);
}

void jpAdoptOwner(std::uint16_t kind) {
    jpScanAll(static_cast<VrKindMask>(1u << kind), AdoptOwnerOf);
}

// ---- junctions without others ----
void ResolvePlainJunction(VrRecord* j) {
    StartJunction();
    if (!jpGatherJunction(j)) return;
    JpWork& w = jpWork();
    if (w.linkCount > kMaxCentredLinks) {
        for (std::int32_t i = 0; i < w.linkCount; ++i) {
            jpSettleEndOnCarrier(j, w.links[i]);
            jpClearFlag(w.links[i], jpFixedBit(w.links[i], j));
        }
        return;
    }
    if (w.linkCount == 0 || w.otherCount != 0) return;
    if (w.linkCount == 1)
        jpSettleEndOnCarrier(j, w.links[0]);
    else if (w.linkCount == 2)
        jpTwoWayJunction(j, w.links[0], w.links[1]);
    else
        jpMultiWayJunction(j);
}

// ---- junctions with others ----
void ResolveJunctionWithOthers(VrRecord* j) {
    // Junctions made by this stage are already resolved.
    if (jpHasFlag(j, jp_flags::kJunctionDone)) return;
    StartJunction();
    if (!jpGatherJunction(j)) return;
    JpWork& w = jpWork();
    if (w.linkCount == 0 || w.otherCount == 0) return;
    if (w.otherCount == 1 && w.linkCount == 1) return;
    jpCrossOthers(j);
    if (w.otherCount == 1)
        jpEndLinksOnOthers(j);
    else
        jpTwoOtherJunction(j);
    jpBlobsForCrossings(j);
}

// ---- the junctions left ----
void FinishIfNotDone(VrRecord* j) {
    if (!jpHasFlag(j, jp_flags::kJunctionDone)) jpFinishJunction(j);
}

}  // namespace

void jpResolveJunctions() {
    jpScanAll(kFlatCurves, GiveStraightCarrier);
    jpScanAll(kind_mask::kCrossovers, PinCrossover);
    jpSettleAll();
    jpScanAll(kind_mask::kJunctions, ResolveOwnerJunction);
    jpSettleAll();
    for (const std::uint16_t kind : {kVrLine, kVrFlatCurve, kVrArc}) jpAdoptOwner(kind);
    for (const std::uint16_t kind : {kVrDesegLine, kVrDesegFlatCurve, kVrDesegArc, kVrDesegCircle})
        V_Delete_kind(kind);
    jpScanAll(kind_mask::kJunctions, ResolvePlainJunction);
    jpSettleAll();
    jpScanAll(kind_mask::kJunctions, ResolveJunctionWithOthers);
    jpSettleAll();
    jpScanAll(kind_mask::kJunctions, FinishIfNotDone);
    jpSettleAll();
    StartJunction();
}

void jpProcessJunctions() {
    JpWork& w = jpWork();
    w.linkCount = w.otherCount = 0;
    StartJunction();
    jpResolveJunctions();
    jpSplitRecords();
    jpScanAll(kind_mask::kArcs, [](VrRecord* r) {
        const std::int64_t dx = std::int64_t{r->x1} - r->x2, dy = std::int64_t{r->y1} - r->y2;
        if (dx >= -kJpOnePixel && dx <= kJpOnePixel && dy >= -kJpOnePixel && dy <= kJpOnePixel)
            jpArcToLine(r);
    });
}

}  // namespace zun::cr2vlib
