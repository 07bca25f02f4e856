// Recognition parameters: the settings of one recognition, created with the defaults of its type
// and read by every stage. Sizes are pixels unless said.
#pragma once

#include <cstdint>

namespace zun::cr2vlib {

inline constexpr std::uint8_t kVrCadType = 1;
inline constexpr std::uint8_t kVrMapType = 2;
inline constexpr std::int32_t kVrStdWidthCount = 8;

// What text option tells object search to do with text-sized objects.
namespace text_option {
constexpr std::uint16_t kDrop = 0;       // they go with the noise
constexpr std::uint16_t kSetAside = 1;   // kept unvectorised
constexpr std::uint16_t kVectorise = 2;  // vectorised into the second database
}  // namespace text_option

struct VrRecogParam {
    std::uint8_t type;         // CAD or map
    std::uint16_t resolution;  // dots per inch
    std::uint16_t noiseMin;
    std::uint16_t noiseMax;
    std::uint16_t unused1;  // read by no stage
    std::uint16_t lineWidthMax;
    std::uint16_t desegWidth;  // CAD spatial desegmentation alignment width
    std::uint16_t stdWidths[kVrStdWidthCount];
    std::int16_t stdWidthEnd;  // -1
    std::uint16_t textMin;
    std::uint16_t textMax;   // 0: nothing counts as small
    std::uint16_t mapValue;  // map parameter 5 (read by no stage here)
    std::uint16_t textOption;
    std::int32_t unusedFlag;  // changes no result
    std::uint16_t smoothing;  // map vectoriser smoothing tolerance
    std::int32_t unused2;
    std::int32_t desegVec;    // desegment lines
    std::int32_t desegArc;    // desegment arcs and circles
    std::int32_t arrowheads;  // recognise arrowheads
};

// The defaults of the type (1 CAD, anything else map); memory failure is fatal.
VrRecogParam* vrCreateVrRecogParam(std::int32_t type);
void vrFreeVrRecogParam(VrRecogParam* parameters);
void vrSetRecogStdWidths(VrRecogParam* parameters, std::int16_t w0, std::int16_t w1,
                         std::int16_t w2, std::int16_t w3, std::int16_t w4, std::int16_t w5,
                         std::int16_t w6, std::int16_t w7, std::int16_t end);

}  // namespace zun::cr2vlib
