// The conversions of the rast calls from doubles to pixels, and their failure report.
#pragma once

#include <cmath>
#include <cstdint>

#include "toolkit/kestrix/picture/tool_error.h"

namespace zun::kestrix {

struct TPicture;

// Saturating conversion of a double to int32 (NaN gives 0).
inline int32_t SaturateToInt(double v) {
    if (!(v == v)) return 0;
    if (v >= 2147483647.0) return INT32_MAX;
    if (v <= -2147483648.0) return INT32_MIN;
    return static_cast<int32_t>(v);
}
// Rounded: floor(v + 0.5).
inline int32_t RoundToInt(double v) {
    return SaturateToInt(std::floor(v + 0.5));
}
// Rounded half away from zero.
inline int32_t RoundAwayToInt(double v) {
    return SaturateToInt(v < 0.0 ? v - 0.5 : v + 0.5);
}
// Truncated toward zero.
inline int32_t TruncToInt(double v) {
    return SaturateToInt(v);
}

// The failure report of a rast call: the code to the hook and into the last error; returns 0.
inline int32_t Fail(int32_t code, const char* name) {
    FailTool(code, name);
    return 0;
}
inline TPicture* FailNull(int32_t code, const char* name) {
    FailTool(code, name);
    return nullptr;
}

}  // namespace zun::kestrix
