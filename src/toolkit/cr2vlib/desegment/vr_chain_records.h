// The small record reads and writes that the line and arc chain engines share: end points, the
// seed junction test, owner slots, and taking a joined record's far end as a chain end.
#pragma once

#include <algorithm>
#include <cstdint>
#include <utility>

#include "toolkit/cr2vlib/vr_geometry.h"
#include "toolkit/cr2vlib/vr_record.h"

namespace zun::cr2vlib {

// A junction with this many references or more is too busy to start a chain at.
inline constexpr std::int16_t kVrBusyJunctionRefs = 50;

inline VrPoint vrStartPoint(const VrRecord* r) {
    return VrPoint{r->x1, r->y1};
}
inline VrPoint vrEndPoint(const VrRecord* r) {
    return VrPoint{r->x2, r->y2};
}

// Swaps a link's junctions and end points.
inline void vrReverseEnds(VrRecord* r) {
    std::swap(r->startJunction, r->endJunction);
    std::swap(r->x1, r->x2);
    std::swap(r->y1, r->y2);
}

// A node, or a blob with fewer than kVrBusyJunctionRefs references.
inline bool vrIsSeedJunction(const VrRecord* j) {
    if (!j) return false;
    if (VrKind(j) == kVrNode) return true;
    return VrKind(j) == kVrBlob && j->refCount < kVrBusyJunctionRefs;
}

inline bool vrIsChainMember(VrRecord* const* members, std::int16_t count, const VrRecord* r) {
    return std::find(members, members + count, r) != members + count;
}

// Puts the owner in the first free owner slot; a record with all slots taken is left alone.
inline void vrAppendOwner(VrRecord* r, VrRecord* owner) {
    for (VrRecord*& slot : r->owners)
        if (!slot) {
            slot = owner;
            return;
        }
}

// The chain (held as a record) now ends at the far end of `r`, which joined it at `nearPoint`
// on the start side or the end side. Returns the member's flag: 1 when its start point comes
// first along the chain.
inline std::int32_t vrTakeFarEnd(VrRecord* chain, const VrRecord* r, VrPoint nearPoint,
                                 bool atStart) {
    const bool startIsNear = vrSamePoint(vrStartPoint(r), nearPoint);
    const VrPoint farPoint = startIsNear ? vrEndPoint(r) : vrStartPoint(r);
    VrRecord* farJunction = startIsNear ? r->endJunction : r->startJunction;
    if (atStart) {
        chain->x1 = farPoint.x, chain->y1 = farPoint.y;
        chain->startJunction = farJunction;
    } else {
        chain->x2 = farPoint.x, chain->y2 = farPoint.y;
        chain->endJunction = farJunction;
    }
    return startIsNear != atStart ? 1 : 0;
}

}  // namespace zun::cr2vlib
