// Rotation by any angle (see rotate.h).
//
// A row shear moves row y by round(n k) pixels for the n-th row processed: the accumulator starts
// at 0.5 and gains k a row, and each time it passes 1 the bit shift grows by one, carrying into a
// whole-word offset every 32 pixels. Each row is read once as words shifted by the bit shift and
// written at the word offset, so the shear costs a word copy per word of the row and allocates
// tiles only where the moved row has ink.
#include "toolkit/kestrix/geometry/rotate.h"

#include "toolkit/kestrix/geometry/mirror.h"
#include "toolkit/kestrix/geometry/span_paint.h"
#include "toolkit/kestrix/picture/bitmap_string.h"
#include "toolkit/kestrix/picture/row_access.h"
#include "toolkit/kestrix/picture/tool_error.h"

#include <cmath>

namespace zun::kestrix {

namespace {

// Every shear leaves this many spare columns.
constexpr int32_t kShearMargin = 32;

// round(v) of the rotation code: v + 0.5 truncated toward zero.
int32_t RoundShift(double v) {
    return static_cast<int32_t>(v + 0.5);
}

enum class ShearDirection { kDown, kUp };

TPicture* ShearRows(TPicture* picture, double k, int32_t keep, ShearDirection direction) {
    const uint32_t h = picture->height;
    const uint32_t w = picture->width;
    const int64_t spare = h > 0 ? RoundShift((h - 1) * k) : 0;
    TPicture* result = AllocTPicture(h, static_cast<uint32_t>(w + spare + kShearMargin));
    if (!result) return nullptr;
    result->columnDpi = picture->columnDpi;
    result->rowDpi = picture->rowDpi;
    const int32_t words = BitmapStringWords(static_cast<int32_t>(w)) + 1;
    BitmapString row = AllocBitmapString(words);
    if (!row) {
        FreeTPicture(result);
        return nullptr;
    }
    int32_t shift = 0;
    uint32_t wordOffset = 0;
    double accumulator = 0.5;
    for (uint32_t n = 0; n < h && w > 0; ++n) {
        const uint32_t y = direction == ShearDirection::kDown ? n : h - 1 - n;
        FillBitmapString(row, words, kWhiteWord);
        GetRowWordsShiftedTPicture(picture, y, 0, w - 1, nullptr, row, shift);
        const uint32_t count =
            static_cast<uint32_t>(BitmapStringWords(static_cast<int32_t>(w) + shift));
        if (!PutRowWordsTPicture(result, y, wordOffset, row, count)) {
            FreeBitmapString(row);
            FreeTPicture(result);
            return nullptr;
        }
        accumulator += k;
        if (accumulator >= 1) {
            accumulator -= 1;
            if (++shift == kTilePixels) {
                shift = 0;
                ++wordOffset;
            }
        }
    }
    FreeBitmapString(row);
    if (keep == 0) FreeTPicture(picture);
    return result;
}

bool NothingMoves(uint32_t h, uint32_t w, double d, double e) {
    return (static_cast<double>(h) - 1) * d + 0.5 < 1 && (static_cast<double>(w) - 1) * e + 0.5 < 1;
}

// The three shears; `back` turns by -t.
TPicture* ShearRotate(TPicture* p, double t, int32_t keep, bool back) {
    const double d = std::tan(t / 2);
    const double e = std::sin(t);
    if (NothingMoves(p->height, p->width, d, e)) return p;
    TPicture* q = back ? ShearRowsTPicture(p, d, keep) : ShearRowsUpTPicture(p, d, keep);
    if (!q) {
        if (keep == 0) FreeTPicture(p);
        return nullptr;
    }
    if (!MirrorDiagonalTPicture(q)) {
        FreeTPicture(q);
        return nullptr;
    }
    TPicture* r = back ? ShearRowsUpTPicture(q, e, 0) : ShearRowsTPicture(q, e, 0);
    if (!r) {
        FreeTPicture(q);
        return nullptr;
    }
    if (!MirrorDiagonalTPicture(r)) {
        FreeTPicture(r);
        return nullptr;
    }
    TPicture* s = back ? ShearRowsTPicture(r, d, 0) : ShearRowsUpTPicture(r, d, 0);
    if (!s) {
        FreeTPicture(r);
        return nullptr;
    }
    return s;
}

// The quarter turn and the residual shear for an angle in [0, 2 pi).
struct RotationPlan {
    int32_t quarterTurns;  // 0 to 3
    bool back;             // the residual turns by -t
    double t;              // residual angle, 0 to pi/4
};

RotationPlan PlanRotation(double a) {
    if (a <= kQuarterPi) return {0, false, a};
    if (a <= kHalfPi) return {1, true, kHalfPi - a};
    if (a <= kThreeQuarterPi) return {1, false, a - kHalfPi};
    if (a <= kPi) return {2, true, kPi - a};
    if (a <= kFiveQuarterPi) return {2, false, a - kPi};
    if (a <= kThreeHalfPi) return {3, true, kThreeHalfPi - a};
    if (a < kSevenQuarterPi) return {3, false, a - kThreeHalfPi};
    return {0, true, kTwoPi - a};
}

}  // namespace

TPicture* ShearRowsTPicture(TPicture* picture, double k, int32_t keep) {
    return ShearRows(picture, k, keep, ShearDirection::kDown);
}

TPicture* ShearRowsUpTPicture(TPicture* picture, double k, int32_t keep) {
    return ShearRows(picture, k, keep, ShearDirection::kUp);
}

TPicture* ShearRotateTPicture(TPicture* picture, double t, int32_t keep) {
    return ShearRotate(picture, t, keep, false);
}

TPicture* ShearRotateBackTPicture(TPicture* picture, double t, int32_t keep) {
    return ShearRotate(picture, t, keep, true);
}

TPicture* RotateTPicture(TPicture* source, double a, int32_t keep) {
    if (a < 0) a += kTwoPi;
    if (keep == 0 && RefuseWhileRecording(source, "RotateTPicture")) return nullptr;
    const RotationPlan plan = PlanRotation(a);
    if (plan.quarterTurns == 0) {
        return plan.back ? ShearRotateBackTPicture(source, plan.t, keep)
                         : ShearRotateTPicture(source, plan.t, keep);
    }
    TPicture* working = source;
    if (keep != 0) {
        working = CopyTPicture(source);
        if (!working) return nullptr;
    }
    int turned = 0;
    switch (plan.quarterTurns) {
        case 1:
            turned = Rotate90TPicture(working);
            break;
        case 2:
            turned = Rotate180TPicture(working);
            break;
        default:
            turned = Rotate270TPicture(working);
            break;
    }
    if (!turned) {
        if (working != source) FreeTPicture(working);
        return nullptr;
    }
    return plan.back ? ShearRotateBackTPicture(working, plan.t, 0)
                     : ShearRotateTPicture(working, plan.t, 0);
}

void ShearRotatePoint(int32_t* x, int32_t* y, int32_t h, int32_t w, double t) {
    const double d = std::tan(t / 2);
    const double e = std::sin(t);
    if (NothingMoves(static_cast<uint32_t>(h), static_cast<uint32_t>(w), d, e)) return;
    const int32_t x1 = *x + RoundShift((h - 1 - *y) * d);
    const int32_t y2 = *y + RoundShift(x1 * e);
    const int32_t w1 = w + RoundShift((h - 1) * d) + kShearMargin;
    const int32_t h2 = h + RoundShift((w1 - 1) * e) + kShearMargin;
    *x = x1 + RoundShift((h2 - 1 - y2) * d);
    *y = y2;
}

void ShearRotateBackPoint(int32_t* x, int32_t* y, int32_t h, int32_t w, double t) {
    const double d = std::tan(t / 2);
    const double e = std::sin(t);
    if (NothingMoves(static_cast<uint32_t>(h), static_cast<uint32_t>(w), d, e)) return;
    const int32_t x1 = *x + RoundShift(*y * d);
    const int32_t w1 = w + RoundShift((h - 1) * d) + kShearMargin;
    const int32_t y2 = *y + RoundShift((w1 - 1 - x1) * e);
    *x = x1 + RoundShift(y2 * d);
    *y = y2;
}

void RotatedPointTPicture(const TPicture* picture, int32_t* x, int32_t* y, double a) {
    if (a < 0) a += kTwoPi;
    int32_t h = static_cast<int32_t>(picture->height);
    int32_t w = static_cast<int32_t>(picture->width);
    const int32_t r = static_cast<int32_t>(picture->tileRows) * kTilePixels;
    const int32_t c = static_cast<int32_t>(picture->tileColumns) * kTilePixels;
    const RotationPlan plan = PlanRotation(a);
    const int32_t px = *x, py = *y;
    switch (plan.quarterTurns) {
        case 1:
            *x = r - 1 - py, *y = px, h = w, w = r;
            break;
        case 2:
            *x = c - 1 - px, *y = r - 1 - py, h = r, w = c;
            break;
        case 3:
            *x = py, *y = c - 1 - px, w = h, h = c;
            break;
        default:
            break;
    }
    if (plan.back) {
        ShearRotateBackPoint(x, y, h, w, plan.t);
    } else {
        ShearRotatePoint(x, y, h, w, plan.t);
    }
}

}  // namespace zun::kestrix
