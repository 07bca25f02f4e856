// The analyser: reads the width profile of every traced chain and tells the vectorisers how to
// treat it.
//
// Each step of a chain carries ten times the local half width of the stroke. A chain is given an
// analysis class (0 irregular, 1 stretched, 2 steady), the boundaries of its stretches of steady
// width get stretch marks (bit 15 of a step's direction), and the steps of the width ramps beside
// them, where the stroke widens into a junction, get ramp marks (bit 15 of a step's value).
#pragma once

#include <cstdint>

#include "toolkit/cr2vlib/vr_param.h"
#include "toolkit/cr2vlib/vr_tracer.h"

namespace zun::cr2vlib {

namespace analysis_class {
constexpr std::uint16_t kIrregular = 0;
constexpr std::uint16_t kStretched = 1;
constexpr std::uint16_t kSteady = 2;
}  // namespace analysis_class

inline constexpr std::uint16_t kVrStretchMark = 0x8000;
inline constexpr std::uint16_t kVrRampMark = 0x8000;

std::uint16_t vrAnalysisClass(const VrChain* chain);
void vrSetAnalysisClass(VrChain* chain, std::uint16_t cls);
bool vrHasStretchMark(const VrStep& step);

VrTraceResult* VrAnalyzer(VrTraceResult* result, const VrRecogParam* parameters);
void vrMarkRampBackward(VrChain* chain, std::int32_t step);
void vrMarkRampForward(VrChain* chain, std::int32_t step);

}  // namespace zun::cr2vlib
