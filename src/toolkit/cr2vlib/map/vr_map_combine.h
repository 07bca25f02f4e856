// Map record combining: collapses cross links into four-way junctions, pairs the branches that
// continue each other straight through a four-way junction, and merges chains of adjacent records
// of one pen width into polylines.
//
// Coordinates are pixels (plain form); angles are folded angle codes (half a turn is 2^30).
#pragma once

#include <cstdint>

#include "toolkit/cr2vlib/vr_record.h"

namespace zun::cr2vlib {

// What one combining pass seeds from and reads.
struct VrCombineBlock {
    std::uint8_t seedKind;
    VrKindMask readKinds;  // the kinds the locational reads return
    std::int32_t flag;     // carried for the callers; no pass reads it
};

// Results of a continuation search.
namespace continuation {
constexpr std::int32_t kFound = 1;
constexpr std::int32_t kNone = 2;
constexpr std::int32_t kNoneAcceptable = 3;
constexpr std::int32_t kAmbiguous = 4;
}  // namespace continuation

inline constexpr std::int32_t kVrCombineChainMembers = 100;
inline constexpr std::int32_t kVrContinuationCandidates = 30;

// Collapses cross links and pairs the branches of every four-way junction of the current list.
void vrResolveMapJunctions(VrKindMask kindMask, std::int32_t minAngle, std::int32_t tolerance);
// Grows a chain from every long enough seed and merges its runs of one pen into polylines. Mode 0
// works through junctions; any other mode works across gaps between free ends.
void vrCombineAdjacentRecs(std::int32_t mode, std::int32_t unused, std::int16_t minRatio,
                           std::int32_t minAngle, std::int32_t tolerance,
                           const VrCombineBlock* block);
// The junctions at the two ends of a run of chain members, and its length in pixels.
struct VrRunEnds {
    VrRecord* startJunction;
    VrRecord* endJunction;
    std::uint16_t length;
};

// Merges the run members[0..count-1] (forward[k] 1: member k runs in chain direction) into a new
// polyline of the current object, bridging consecutive members with join members (mode non-zero)
// or, where they end at different points of one junction, with crossovers (mode 0). Returns the
// number of links of the polyline.
std::int32_t Merge_chain_run(VrRecord* const* members, std::int32_t count,
                             const std::int32_t* forward, const VrRunEnds& ends, std::int32_t mode);
// The reference of the junction that stands for the record: the record itself, or the first
// piece it owns there.
VrRecord* Get_blob_ref_corr_to_entity(const VrRecord* junction, const VrRecord* record);
// Gives the piece `reference` to `member` alone: its other owners get a copy of it. Returns 1
// when it made a copy.
std::int32_t Split_shared_ref(VrRecord** junction, VrRecord* reference, VrRecord* member);
// The opposite branch of a four-way junction: the one whose line through the junction separates
// the other two. Returns 1 with the branch and whether it starts there.
std::int32_t Find_opposite_branch(VrRecord* junction, const VrRecord* branch, std::int32_t atStart,
                                  VrRecord** opposite, std::int32_t* oppositeAtStart);
// Pairs the branches of one four-way junction.
void Pair_4_junction(VrRecord* junction, std::int32_t minAngle, std::int32_t tolerance);

}  // namespace zun::cr2vlib
