// Chains of map records and the search for the record that continues a chain at one of its ends.
//
// Through junctions (mode 0) the candidates are the records attached to the junction at the chain
// end, and a pairing that four-way junction resolution recorded in a record's continuation
// references is followed first. Across gaps (any other mode) the candidates are the records with
// a free end near the chain's free end, found through the locational quadtree. A continuation is
// taken only when each of the two records is the other's best continuation. Points are 16-bit
// pixels; angles are folded angle codes (half a turn is 2^30).
#pragma once

#include <cstdint>

#include "toolkit/cr2vlib/map/vr_map_combine.h"
#include "toolkit/cr2vlib/vr_geometry.h"
#include "toolkit/cr2vlib/vr_record.h"

namespace zun::cr2vlib {

// A chain of records grown from a seed. Members found on the start side follow the seed in the
// order found until the chain is put in order; forward[k] is 1 when member k runs in chain
// direction (from its start point to its end point).
struct VrMapChain {
    VrRecord* startJunction;
    VrRecord* endJunction;
    std::uint16_t width;
    std::uint16_t length;  // pixels, capped at 32767
    std::int16_t count;
    std::int16_t startSideCount;
    VrRecord* members[kVrCombineChainMembers];
    std::int32_t forward[kVrCombineChainMembers];

    bool Holds(const VrRecord* record) const;
};

// How a continuation search works: the mode, the least angle a continuation makes with the chain
// end and the angle difference within which two candidates are ambiguous.
struct VrContinuationRules {
    std::int32_t mode;
    std::int32_t minAngle;
    std::int32_t tolerance;
};

struct VrContinuation {
    VrRecord* record;
    std::int32_t atStart;  // 1: the record's start end meets the chain
};

inline constexpr std::uint16_t kVrChainLengthLimit = 32767;

// The chain made of the seed alone.
void vrStartMapChain(VrRecord* seed, VrMapChain* chain);
void Build_chain(VrRecord* seed, VrMapChain* chain, const VrContinuationRules& rules);
std::int32_t Next_chain_record(VrRecord* junction, VrPoint tail, VrPoint head,
                               const VrContinuationRules& rules, const VrMapChain& chain,
                               VrRecord* current, VrContinuation* out);
std::int32_t Find_continuation(VrRecord* junction, VrPoint tail, const VrContinuationRules& rules,
                               const VrMapChain& chain, VrRecord* current, VrContinuation* out);

// The direction vector (tail at the end, head towards the interior) of a record at one end.
struct VrDirectionVector {
    VrPoint tail, head;
};
VrDirectionVector vrDirectionAt(const VrRecord* record, std::int32_t atStart);

}  // namespace zun::cr2vlib
