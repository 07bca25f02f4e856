// Regression accumulators: exact integer moments of a point set up to the fourth order, and the
// line and circle fits made from them.
//
// Points are 16-bit pixel coordinates; an accumulator holds the exact sums of up to 65535 points,
// so adding and subtracting accumulators (merging and splitting records) loses nothing. The fits
// shift the sums exactly to the point set's rounded centroid before they go to floating point, so
// a fit far from the origin is as good as one near it.
//
// Deviation code: with D the mean squared distance of the points from the fitted line or circle
// (square pixels), vrIsqrt(round(D * 65536)) while D < 16384 (the RMS distance in 1/256 pixel),
// else -vrIsqrt(round(D)) (whole pixels, negative); -32767 when there is no fit.
#pragma once

#include <cstdint>

#include "toolkit/cr2vlib/vr_record.h"

namespace zun::cr2vlib {

inline constexpr std::int16_t kVrNoFit = -32767;

// Flags of the fits.
namespace fit_flags {
constexpr std::int32_t kDeviation = 1;  // return the deviation code
constexpr std::int32_t kExtended = 2;   // results in 1/1024 pixel
}  // namespace fit_flags

struct VrCircleFit {
    std::int32_t x, y, radius;
};
struct VrLineFit {
    std::int32_t x, y;    // centre point
    std::int16_t dx, dy;  // unit direction scaled to 32767
};

void vrRegresInit(VrRegres* acc);
void vrRegresAddPoint(VrRegres* acc, std::uint16_t x, std::uint16_t y);
void vrRegresSetPoint(std::uint16_t x, std::uint16_t y, std::uint16_t w, VrRegres* acc);
void vrRegresAdd(const VrRegres* a, const VrRegres* b, VrRegres* out);
void vrRegresSub(const VrRegres* a, const VrRegres* b, VrRegres* out);
std::int16_t vrRegresFitCircle(const VrRegres* acc, std::int32_t flags, VrCircleFit* out);
std::int16_t vrRegresDirection(const VrRegres* acc, std::int32_t flags, VrLineFit* out);
// sqrt(a) rounded to the nearest integer, halves up.
std::uint32_t vrIsqrt(std::uint32_t a);
// The deviation code of a mean squared distance.
std::int16_t vrDeviationCode(double meanSquare);

}  // namespace zun::cr2vlib
