// Junction processing: finishing the junctions that the vectoriser made.
//
// After the earlier passes placed what they could, every vectoriser junction is finished: a
// junction of one link, or of two links whose ends coincide, moves onto the end; two links apart
// get a junction each; three to six links meet at the intersections nearest their ends (a link
// ends on a record it runs into, or two links meet at their crossing); seven or more links are too
// many to guess and each keeps its own end. The new junctions then replace the old one.
#include <initializer_list>

#include "toolkit/cr2vlib/junctions/junction_work.h"
#include "toolkit/cr2vlib/vr_record_geometry.h"
#include "toolkit/cr2vlib/vr_store.h"

namespace zun::cr2vlib {

namespace {

constexpr std::int32_t kMaxPlacedLinks = 6;
constexpr double kCandidateReach = 4096;  // four pixels per whole pixel of the other's width
constexpr double kFirstCandidateFactor = 2;

void MoveJunctionTo(VrRecord* j, VrPoint p) {
    j->centreX = p.x, j->centreY = p.y;
    j->width = kJpNewJunctionWidth;
}

void RemoveCrossoverReferences(VrRecord* j) {
    if (VrKind(j) != kVrBlob) return;
    for (std::int32_t i = 0; i < j->refCount;) {
        VrRecord* r = V_Get_topo_ref(j, i);
        if (r && VrKind(r) == kVrCrossover)
            V_Remove_topo_references(j, r);
        else
            ++i;
    }
}

struct Candidate {
    bool found;
    bool onOther;
    double u;  // squared distance from the point to the link's nearer end
    VrPoint point;
    VrRecord* other;
};

// The intersection with another link where this link is to end (see the file comment).
Candidate ChooseMeeting(const VrRecord* j, VrRecord* link) {
    const JpWork& w = jpWork();
    Candidate choice{false, false, 0, {}, nullptr};
    for (std::int32_t i = 0; i < w.linkCount; ++i) {
        VrRecord* k = w.links[i];
        if (k == link) continue;
        VrPoint p;
        if (!vrIntersectRecords(j, link, k, &p) || !jpInRange(p)) continue;
        if (!jpCloserToEndAt(p, link, j)) continue;
        const double u = vrDistSqToNearerEnd(p, link);
        const double v = double(k->width / 5) * kCandidateReach;
        if (u >= v * v) continue;
        if (!choice.found) {
            if (vrDistSqToNearerEnd(p, k) < kFirstCandidateFactor * v * v)
                choice = {true, false, u, p, k};
            continue;
        }
        const bool on = vrPointOnRecord(p, k) != 0;
        if (on && (!choice.onOther || u < choice.u))
            choice = {true, true, u, p, k};
        else if (!on && !choice.onOther && u < choice.u)
            choice = {true, false, u, p, k};
    }
    return choice;
}

void GatherFixedEnds(VrRecord* j) {
    const JpWork& w = jpWork();
    VrRecord* fixed[kJpMaxLinks];
    std::int32_t n = 0;
    for (std::int32_t i = 0; i < w.linkCount; ++i)
        if (jpFixedAt(w.links[i], j)) fixed[n++] = w.links[i];
    if (n == 0) return;
    VrRecord* blob = jpNewBlob(jpEndAt(fixed[n - 1], j), n);
    for (std::int32_t i = 0; i < n; ++i) V_Set_topo_ref(blob, i, fixed[i]);
}

}  // namespace

void jpPlaceLinkEnds(VrRecord* j) {
    const JpWork& w = jpWork();
    GatherFixedEnds(j);
    for (std::int32_t i = 0; i < w.linkCount; ++i) {
        VrRecord* link = w.links[i];
        if (jpFixedAt(link, j)) continue;
        const Candidate c = ChooseMeeting(j, link);
        if (c.found && c.onOther) {
            jpPlaceEnd(link, j, c.point, false);
            jpRecordCrossing(c.point, link, c.other);
        } else if (c.found) {
            for (VrRecord* r : {link, c.other}) {
                jpPlaceEnd(r, j, c.point, false);
                jpRecordCrossing(c.point, r, nullptr);
            }
            jpPassThrough(c.other);
            jpNewTwoLinkBlob(c.point, link, c.other);
        } else {
            jpSettleEndOnCarrier(j, link);
            jpClearFlag(link, jpFixedBit(link, j));
            jpNewEndBlob(j, link);
        }
    }
    jpBlobsForCrossings(j);
}

void jpFinishJunction(VrRecord* j) {
    JpWork& w = jpWork();
    jpClearCrossings();
    jpDropNewChain();
    jpSetFlag(j, jp_flags::kJunctionDone);
    if (!jpGatherJunction(j)) return RemoveCrossoverReferences(j);
    if (w.linkCount > kMaxPlacedLinks) {
        for (std::int32_t i = 0; i < w.linkCount; ++i) jpNewEndBlob(j, w.links[i]);
        jpCrossOthers(j);
        return jpBlobsForCrossings(j);
    }
    if (w.otherCount > 0) {
        jpCrossOthers(j);
        if (w.otherCount == 1 && w.linkCount == 1) jpOneLinkOneOther(j);
        return jpBlobsForCrossings(j);
    }
    if (w.linkCount == 0) return;
    if (w.linkCount == 1) return MoveJunctionTo(j, jpEndAt(w.links[0], j));
    if (w.linkCount == 2) {
        VrRecord* a = w.links[0];
        VrRecord* b = w.links[1];
        const VrPoint pa = jpEndAt(a, j), pb = jpEndAt(b, j);
        if (pa.x == pb.x && pa.y == pb.y) return MoveJunctionTo(j, pa);
        jpNewEndBlob(j, a);
        jpNewEndBlob(j, b);
        return replace_junction(j);
    }
    jpPlaceLinkEnds(j);
}

}  // namespace zun::cr2vlib
