// Regression accumulators (see vr_regres.h).
//
// The sums are kept in integers wide enough for 65535 points of 16-bit coordinates (48, 64 and
// 80 bits are needed; the fields are 64 and 128 bits wide), so carries and borrows are exact.
// Before a fit every moment is re-centred on the rounded centroid (x0, y0) with the binomial
// expansion in signed 128-bit arithmetic; the re-centred sums are small, so the differences of
// large products that the fit formulas take no longer cancel in double precision.
#include "toolkit/cr2vlib/vr_regres.h"

#include <algorithm>
#include <cmath>

namespace zun::cr2vlib {

namespace {

using Wide = __int128;

constexpr std::uint32_t kMaxPoints = 65535;
constexpr double kMinCountRatio = 0.001904;       // n^2 / R^2 below this: radius too large
constexpr double kMaxSquaredRadius = 1073676289;  // 32767^2
constexpr double kExtendedScale = 1024.0;
constexpr double kUnit = 32767.0;

double RoundAway(double v) {
    return std::trunc(v < 0 ? v - 0.5 : v + 0.5);
}

// Moments about a centre, exact.
struct Centred {
    double n;
    double su, sv, suu, svv, suv, suuu, svvv, suuv, suvv, suuuu, svvvv, suuvv;
    Wide x0, y0;
};

Centred Recentre(const VrRegres& a) {
    const Wide n = a.n;
    Centred c{};
    c.x0 = n ? (Wide(a.sx) + n / 2) / n : 0;
    c.y0 = n ? (Wide(a.sy) + n / 2) / n : 0;
    const Wide x = c.x0, y = c.y0;
    const Wide sx = a.sx, sy = a.sy, sxx = a.sxx, syy = a.syy, sxy = a.sxy;
    const Wide sxxx = a.sxxx, syyy = a.syyy, sxxy = a.sxxy, sxyy = a.sxyy;
    const Wide sxxxx = a.sxxxx, syyyy = a.syyyy, sxxyy = a.sxxyy;
    const Wide su = sx - n * x;
    const Wide sv = sy - n * y;
    const Wide suu = sxx - 2 * x * sx + n * x * x;
    const Wide svv = syy - 2 * y * sy + n * y * y;
    const Wide suv = sxy - x * sy - y * sx + n * x * y;
    const Wide suuu = sxxx - 3 * x * sxx + 3 * x * x * sx - n * x * x * x;
    const Wide svvv = syyy - 3 * y * syy + 3 * y * y * sy - n * y * y * y;
    const Wide suuv = sxxy - y * sxx - 2 * x * sxy + 2 * x * y * sx + x * x * sy - n * x * x * y;
    const Wide suvv = sxyy - x * syy - 2 * y * sxy + 2 * x * y * sy + y * y * sx - n * x * y * y;
    const Wide suuuu =
        sxxxx - 4 * x * sxxx + 6 * x * x * sxx - 4 * x * x * x * sx + n * x * x * x * x;
    const Wide svvvv =
        syyyy - 4 * y * syyy + 6 * y * y * syy - 4 * y * y * y * sy + n * y * y * y * y;
    const Wide suuvv = sxxyy - 2 * y * sxxy + y * y * sxx - 2 * x * sxyy + 4 * x * y * sxy -
                       2 * x * y * y * sx + x * x * syy - 2 * x * x * y * sy + x * x * y * y * n;
    c.n = double(n);
    c.su = double(su), c.sv = double(sv), c.suu = double(suu), c.svv = double(svv);
    c.suv = double(suv), c.suuu = double(suuu), c.svvv = double(svvv);
    c.suuv = double(suuv), c.suvv = double(suvv), c.suuuu = double(suuuu);
    c.svvvv = double(svvvv), c.suuvv = double(suuvv);
    return c;
}

template <typename Field>
void Scale(Field& f, std::uint64_t w) {
    f = static_cast<Field>(f * w);
}

}  // namespace

std::uint32_t vrIsqrt(std::uint32_t a) {
    if (a < 2) return a;
    std::uint64_t b = (std::uint64_t(a) + 1) / 2;
    for (;;) {
        const std::uint64_t c = (b + a / b) / 2;
        if (c >= b) break;
        b = c;
    }
    const std::uint64_t tenths = 10 * b + 5;
    return static_cast<std::uint32_t>(100 * std::uint64_t(a) >= tenths * tenths ? b + 1 : b);
}

std::int16_t vrDeviationCode(double d) {
    constexpr double kFineLimit = 16384.0;
    constexpr double kFineScale = 65536.0;
    auto clampedRoot = [](double v) {
        const double r = std::floor(v + 0.5);
        return vrIsqrt(r >= 4294967295.0 ? 4294967295u : static_cast<std::uint32_t>(r));
    };
    if (d < kFineLimit) return static_cast<std::int16_t>(clampedRoot(d * kFineScale));
    const std::uint32_t whole = clampedRoot(d);
    return static_cast<std::int16_t>(-static_cast<std::int32_t>(whole > 32767 ? 32767 : whole));
}

void vrRegresInit(VrRegres* acc) {
    *acc = VrRegres{};
}

void vrRegresAddPoint(VrRegres* acc, std::uint16_t x, std::uint16_t y) {
    VrRegres point;
    vrRegresSetPoint(x, y, 1, &point);
    vrRegresAdd(acc, &point, acc);
}

void vrRegresSetPoint(std::uint16_t x16, std::uint16_t y16, std::uint16_t w, VrRegres* acc) {
    const std::uint64_t x = x16, y = y16, n = w;
    VrRegres r{};
    r.n = w;
    r.sx = static_cast<std::uint32_t>(x * n);
    r.sy = static_cast<std::uint32_t>(y * n);
    r.sxx = x * x * n;
    r.syy = y * y * n;
    r.sxy = x * y * n;
    r.sxxx = x * x * x;
    r.syyy = y * y * y;
    r.sxxy = x * x * y;
    r.sxyy = x * y * y;
    Scale(r.sxxx, n), Scale(r.syyy, n), Scale(r.sxxy, n), Scale(r.sxyy, n);
    r.sxxxx = static_cast<unsigned __int128>(x * x * x) * x * n;
    r.syyyy = static_cast<unsigned __int128>(y * y * y) * y * n;
    r.sxxyy = static_cast<unsigned __int128>(x * x * y) * y * n;
    *acc = r;
}

void vrRegresAdd(const VrRegres* a, const VrRegres* b, VrRegres* out) {
    VrRegres r;
    r.n = a->n + b->n;
    r.sx = a->sx + b->sx;
    r.sy = a->sy + b->sy;
    r.sxx = a->sxx + b->sxx;
    r.syy = a->syy + b->syy;
    r.sxy = a->sxy + b->sxy;
    r.sxxx = a->sxxx + b->sxxx;
    r.syyy = a->syyy + b->syyy;
    r.sxxy = a->sxxy + b->sxxy;
    r.sxyy = a->sxyy + b->sxyy;
    r.sxxxx = a->sxxxx + b->sxxxx;
    r.syyyy = a->syyyy + b->syyyy;
    r.sxxyy = a->sxxyy + b->sxxyy;
    *out = r;
}

void vrRegresSub(const VrRegres* a, const VrRegres* b, VrRegres* out) {
    VrRegres r;
    r.n = a->n - b->n;
    r.sx = a->sx - b->sx;
    r.sy = a->sy - b->sy;
    r.sxx = a->sxx - b->sxx;
    r.syy = a->syy - b->syy;
    r.sxy = a->sxy - b->sxy;
    r.sxxx = a->sxxx - b->sxxx;
    r.syyy = a->syyy - b->syyy;
    r.sxxy = a->sxxy - b->sxxy;
    r.sxyy = a->sxyy - b->sxyy;
    r.sxxxx = a->sxxxx - b->sxxxx;
    r.syyyy = a->syyyy - b->syyyy;
    r.sxxyy = a->sxxyy - b->sxxyy;
    *out = r;
}

std::int16_t vrRegresFitCircle(const VrRegres* acc, std::int32_t flags, VrCircleFit* out) {
    if (acc->n > kMaxPoints) return kVrNoFit;
    const Centred c = Recentre(*acc);
    const double n = c.n;
    const double dxx = n * c.suu - c.su * c.su;
    const double dyy = n * c.svv - c.sv * c.sv;
    const double dxy = n * c.suv - c.su * c.sv;
    const double q = c.suu + c.svv;
    const double ex = n * (c.suuu + c.suvv) - q * c.su;
    const double ey = n * (c.svvv + c.suuv) - q * c.sv;
    const double det = 2 * (dxy * dxy - dxx * dyy);
    if (det == 0) {
        *out = VrCircleFit{};
        return kVrNoFit;
    }
    const double cy = (ex * dxy - ey * dxx) / det;
    const double cx = (ey * dxy - ex * dyy) / det;
    const double e = q - 2 * (cy * c.sv + cx * c.su);
    const double m = e / n;
    const double r2 = std::fabs(cx * cx + cy * cy + m);
    if (n * n / r2 < kMinCountRatio) return kVrNoFit;
    if (r2 > kMaxSquaredRadius) {
        *out = VrCircleFit{};
        return kVrNoFit;
    }
    const double centreX = cx + double(c.x0);
    const double centreY = cy + double(c.y0);
    if (flags & fit_flags::kExtended) {
        out->x = static_cast<std::int32_t>(RoundAway(centreX * kExtendedScale));
        out->y = static_cast<std::int32_t>(RoundAway(centreY * kExtendedScale));
        out->radius = static_cast<std::int32_t>(std::floor(std::sqrt(r2) * kExtendedScale + 0.5));
    } else {
        out->x = static_cast<std::int32_t>(RoundAway(centreX));
        out->y = static_cast<std::int32_t>(RoundAway(centreY));
        out->radius = static_cast<std::int32_t>(vrIsqrt(static_cast<std::uint32_t>(r2 + 0.5)));
    }
    if (!(flags & fit_flags::kDeviation)) return 0;
    const double sum4 = c.suuuu + c.svvvv + 2 * c.suuvv +
                        4 * ((cx * c.suv + cy * c.svv - (c.svvv + c.suuv)) * cy +
                             (cy * c.suv + cx * c.suu - (c.suuu + c.suvv)) * cx) -
                        m * e;
    return vrDeviationCode((sum4 > 0 ? sum4 : 0) / (4 * r2 * n));
}

std::int16_t vrRegresDirection(const VrRegres* acc, std::int32_t flags, VrLineFit* out) {
    if (acc->n >= kMaxPoints + 1) return kVrNoFit;
    const Centred c = Recentre(*acc);
    const double n = c.n;
    const double dxx = n * c.suu - c.su * c.su;
    const double dyy = n * c.svv - c.sv * c.sv;
    const double dxy = n * c.suv - c.su * c.sv;
    const double s = dxx - dyy;
    const double g = 2 * dxy;
    const double h = std::sqrt(s * s + g * g);
    double p, q;
    if (s >= 0) {
        p = -h - s;
        q = g;
    } else {
        p = -g;
        q = h - s;
    }
    if (p == 0 && q == 0) {
        *out = VrLineFit{};
        return kVrNoFit;
    }
    double o, r;
    if (std::fabs(p) > std::fabs(q)) {
        o = p > 0 ? kUnit : -kUnit;
        r = RoundAway(q * kUnit / std::fabs(p));
    } else {
        r = q < 0 ? -kUnit : kUnit;
        o = RoundAway(p * kUnit / std::fabs(q));
    }
    const double t = vrIsqrt(static_cast<std::uint32_t>(o * o + r * r));
    out->dx = static_cast<std::int16_t>(-RoundAway(o * kUnit / t));
    out->dy = static_cast<std::int16_t>(RoundAway(r * kUnit / t));
    const std::uint64_t half = acc->n / 2;
    if (flags & fit_flags::kExtended) {
        out->x = static_cast<std::int32_t>(double(acc->sx + half) * kExtendedScale / n);
        out->y = static_cast<std::int32_t>(double(acc->sy + half) * kExtendedScale / n);
    } else {
        out->x = static_cast<std::int32_t>((acc->sx + half) / acc->n);
        out->y = static_cast<std::int32_t>((acc->sy + half) / acc->n);
    }
    if (!(flags & fit_flags::kDeviation)) return 0;
    const double d = std::max(dxx + dyy - h, 0.0) / (2 * n * n);
    return vrDeviationCode(d);
}

}  // namespace zun::cr2vlib
