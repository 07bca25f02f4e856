// The centre table of the centre location stage (see vr_centre_table.cpp).
#pragma once

#include <cstdint>

namespace zun::cr2vlib {

inline constexpr std::int32_t kVrCentrePatterns = 6561;
inline constexpr std::int32_t kVrCentreTableBytes = 821;

extern const std::uint8_t kVrCentreTable[kVrCentreTableBytes];

inline bool vrIsCentrePattern(std::int32_t pattern) {
    return (kVrCentreTable[pattern / 8] & (0x80 >> (pattern % 8))) != 0;
}

}  // namespace zun::cr2vlib
