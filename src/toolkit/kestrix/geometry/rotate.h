// Rotation of a picture by any angle, and the shears it is made of.
//
// The nearest quarter turn is done exactly by mirrors; the rest, at most pi/4, by three shears:
// rows by tan(t/2), columns by sin t, rows by tan(t/2), the column shear being a row shear between
// two diagonal mirrors. Each shear makes a new picture 32 columns wider than its shifted rows need,
// so the result is larger than the source and holds the turned content at an offset;
// RotatedPointTPicture follows a pixel through the same steps so that callers can find the corners
// and trim. An angle a turns (x, y) towards (x cos a - y sin a, x sin a + y cos a): clockwise on
// the screen, with y downwards.
//
// Keep flag: 0 lets the call consume its source (a result other than the source means the source
// is freed; a null result too, except after the undo refusal or a failed quarter turn); any other
// value leaves the source alone. The result may be the source itself when nothing moves.
#pragma once

#include <cstdint>
#include <numbers>

#include "toolkit/kestrix/picture/tpicture.h"

namespace zun::kestrix {

inline constexpr double kQuarterPi = 0.7853981633974483;
inline constexpr double kHalfPi = 1.5707963267948966;
inline constexpr double kThreeQuarterPi = 2.356194490192345;
inline constexpr double kPi = std::numbers::pi;
inline constexpr double kFiveQuarterPi = 3.9269908169872414;
inline constexpr double kThreeHalfPi = 4.71238898038469;
inline constexpr double kSevenQuarterPi = 5.497787143782138;
inline constexpr double kTwoPi = 6.283185307179586;

// The picture turned by `angle` radians (-2 pi to 2 pi); null on failure.
TPicture* RotateTPicture(TPicture* picture, double angle, int32_t keep);
// Turned by t (0 to pi/4), or by -t; the source itself when no pixel would move.
TPicture* ShearRotateTPicture(TPicture* picture, double t, int32_t keep);
TPicture* ShearRotateBackTPicture(TPicture* picture, double t, int32_t keep);
// A new picture, round((H - 1) k) + 32 columns wider, with row y moved right by round(y k)
// (ShearRows) or by round((H - 1 - y) k) (ShearRowsUp); k from 0 to 1. Null on failure.
TPicture* ShearRowsTPicture(TPicture* picture, double k, int32_t keep);
TPicture* ShearRowsUpTPicture(TPicture* picture, double k, int32_t keep);

// Replaces (x, y) by where RotateTPicture with the same angle puts that pixel.
void RotatedPointTPicture(const TPicture* picture, int32_t* x, int32_t* y, double angle);
// Follow ShearRotateTPicture and ShearRotateBackTPicture on a picture of h x w.
void ShearRotatePoint(int32_t* x, int32_t* y, int32_t h, int32_t w, double t);
void ShearRotateBackPoint(int32_t* x, int32_t* y, int32_t h, int32_t w, double t);

}  // namespace zun::kestrix
