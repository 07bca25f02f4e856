// Line desegmentation: chains of straight pieces that continue one another are grown from a seed,
// one best continuation at a time at each end, and composed into one desegmented line (kind 5).
// The pieces stay, marked 0x400 and owned by the new record.
//
// With a window length of 0 continuations come from the references of the junction at the chain
// end (topological mode); otherwise from an end window of that length through the locational
// quadtree (spatial mode), and the pieces of a composed chain that meet are combined.
// Coordinates are pixels, widths fifths of a pixel.
#pragma once

#include <cstdint>

#include "toolkit/cr2vlib/vr_geometry.h"
#include "toolkit/cr2vlib/vr_record.h"
#include "toolkit/cr2vlib/vr_regres.h"

namespace zun::cr2vlib {

inline constexpr std::int32_t kVrChainMembers = 100;
inline constexpr std::int16_t kVrDefaultDesegDeviation = 256;  // one pixel
inline constexpr std::uint16_t kVrMapRuleLeft = 0x0020;        // work flag: left to the polylines

// A chain under growth. `line` holds the chain as a line record (kind 5) so that the end windows
// and end tests can take it as one; its regres points at `sums`.
struct VrDesegChain {
    VrRecord line;
    VrRegres sums;
    std::int16_t memberCount;
    std::int16_t forwardCount;  // members when the growth at the start side ended
    VrRecord* members[kVrChainMembers];
    std::int32_t forward[kVrChainMembers];  // 1: the member's start point comes first
};

void vrSetDesegDeviationLimit(std::int16_t limit);
std::int16_t vrDesegDeviationLimit();

void vrTopoDesegLines(std::uint16_t kind, VrKindMask readMask, std::int32_t windowLength,
                      std::int32_t minChainWidths, std::int32_t minSeedAspect,
                      std::int32_t mapRule);
void vrGrowLineChain(VrRecord* seed, VrDesegChain* chain, std::int32_t windowLength);
VrRecord* vrFindChainContinuation(VrDesegChain* chain, std::int32_t atStart,
                                  std::int32_t windowLength, const VrRecord* widthRecord,
                                  VrPoint* nearPoint, VrRegres* joint, VrLineFit* jointFit);
std::int32_t vrDirectionsAgree(std::int16_t dx1, std::int16_t dy1, std::int16_t dx2,
                               std::int16_t dy2, std::int32_t spanRatio);
std::int32_t vrRecordNearFit(const VrLineFit& fit, std::int32_t distance, const VrRecord* record);
void vrCombineChainMembers(VrDesegChain* chain);

}  // namespace zun::cr2vlib
