// The conversions of the rast calls from doubles to pixels, and their failure report.
#pragma once

#include <cmath>
#include <cstdint>
#include <numbers>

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

// Rounded as a double: floor(v + 0.5), for sizes and windows that stay doubles.
inline double RoundHalfUp(double v) {
    return std::floor(v + 0.5);
}

// An angle in radians brought into [0, 2 pi] by whole turns; values inside are kept, so 2 pi
// stays a full turn, and a value that is not finite gives 0.
inline double AngleIntoTurn(double a) {
    constexpr double kFullTurn = 2.0 * std::numbers::pi;
    if (a >= 0.0 && a <= kFullTurn) return a;
    if (!std::isfinite(a)) return 0.0;
    double r = std::fmod(a, kFullTurn);
    if (r < 0.0) r += kFullTurn;
    if (r == 0.0 && a > 0.0) r = kFullTurn;
    return r;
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
