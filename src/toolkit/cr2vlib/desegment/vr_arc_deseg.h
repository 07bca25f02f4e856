// Arc desegmentation: chains of curved pieces, and of short straight pieces lying on one circle,
// composed into one desegmented arc (kind 8), circle (kind 10) or flat curve (kind 7).
//
// The plan is that of line desegmentation, but every step is judged against a circle: the chain
// keeps a current circle fit, and a candidate must lie near it, extend the chain's angular sweep
// and keep the joint fit within a tolerance that grows with the arc's length. Pixels throughout;
// sweeps in radians.
#pragma once

#include <cstdint>

#include "toolkit/cr2vlib/vr_geometry.h"
#include "toolkit/cr2vlib/vr_record.h"
#include "toolkit/cr2vlib/vr_regres.h"

namespace zun::cr2vlib {

inline constexpr std::int32_t kVrArcChainMembers = 100;
inline constexpr std::int32_t kVrMinSeedRadius = 16;

// The circle a chain is judged against, with the bounds derived from its radius.
struct VrArcFit {
    std::int32_t x, y, radius;
    std::int32_t radiusSq;
    double outerSq;           // (radius + 100)^2
    double innerSq;           // (radius - 100)^2, or 0 for a radius of 100 or less
    std::int32_t chordLimit;  // 64 * radius - 256: the largest squared length of a line taken
};
VrArcFit vrMakeArcFit(std::int32_t x, std::int32_t y, std::int32_t radius);

// An arc chain under growth; `arc` holds it as an arc record (kind 3) whose regres points at
// `sums`.
struct VrArcChain {
    VrRecord arc;
    VrRegres sums;
    std::int16_t memberCount;
    std::int32_t provisional;  // a doubtful step was allowed on a short chain
    std::int16_t forwardCount;
    VrRecord* members[kVrArcChainMembers];
    std::int32_t forward[kVrArcChainMembers];
};

// The module's current fit and sweep (valid inside one seed's growth).
VrArcFit& vrCurrentArcFit();
float& vrCurrentSweep();

void vrTopoDesegArcs(std::uint16_t kind, VrKindMask readMask, std::int32_t windowLength,
                     std::int32_t minChainWidths, std::int32_t minSeedAspect);
void vrSpatialDesegArcs(std::int32_t windowLength);
void vrGrowArcChain(VrRecord* seed, VrArcChain* chain, std::int32_t windowLength);
VrRecord* vrFindArcContinuation(VrArcChain* chain, std::int32_t side, std::int32_t windowLength,
                                const VrRecord* widthRecord, VrPoint* nearPoint, VrPoint* farPoint,
                                VrRegres* joint, VrCircleFit* jointFit);
std::int32_t vrArcTolerance(std::int32_t side, VrPoint farPoint, const VrArcChain* chain,
                            const VrCircleFit& fit);
std::int32_t vrArcRadiusChangeOk(std::int32_t oldRadius, std::uint32_t chainCount,
                                 std::int32_t newRadius, std::uint32_t jointCount,
                                 std::uint16_t width);
std::int32_t vrArcNeedsReset(const VrArcChain* chain);
std::int32_t vrIsRadialLine(const VrArcFit& fit, const VrRecord* record);
void vrDropLineChainsInArc(VrArcChain* chain);
void vrCombineArcMembers(VrArcChain* chain);
VrRecord* vrCreateArcRecord(VrArcChain* chain, std::uint16_t seedKind, std::int32_t insert);
void vrResetArcChain(VrRecord* seed, VrArcChain* chain);

}  // namespace zun::cr2vlib
