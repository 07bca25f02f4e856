// Least-squares line and circle fits over exact power sums.
//
// The sums of x, y, x^2, y^2 and xy (and, for circles, of x^3, y^3, x^2 y, x y^2) of 16-bit points
// are kept as exact integers, so adding points never loses precision however many there are.
// Only the final fit converts them to doubles.
//
// Line: the direction is the eigenvector of the largest eigenvalue of the scatter matrix
// [[l, h/2], [h/2, m]] with l = n Sxx - Sx^2, m = n Syy - Sy^2 and h = 2 (n Sxy - Sx Sy); of the
// two closed forms of that eigenvector the one that cannot vanish for the dominant axis is
// chosen by the sign of l - m.
//
// Circle: the algebraic (Kasa) fit, which minimises the sum of (x^2 + y^2 - 2 a x - 2 b y - c)^2;
// its normal equations reduce to a 2 x 2 system in the centre (a, b) solved by Cramer's rule.
#include "toolkit/kestrix/rast/line_fit.h"

#include <cmath>

namespace {

// Largest squared radius a fit may give (32767 squared).
constexpr double kLargestSquaredRadius = 1073676289.0;
constexpr double kDirectionScale = 32767.0;

// The fit accumulator: exact integer power sums of the points, and the last fit's result.
struct LineFitSums {
    uint32_t mode = kLineFitModeLine;
    uint32_t n = 0;
    uint64_t sx = 0, sy = 0, sxx = 0, syy = 0, sxy = 0;
    unsigned __int128 sxxx = 0, syyy = 0, sxxy = 0, sxyy = 0;
    LineFitResult result;
};

LineFitSums& State() {
    static LineFitSums state;
    return state;
}

// A 64-bit sum as low + high x 2^32, as the fit has always converted it.
double ToDouble(uint64_t v) {
    return static_cast<double>(static_cast<uint32_t>(v)) +
           static_cast<double>(static_cast<uint32_t>(v >> 32)) * 4294967296.0;
}

// A 96-bit sum as w0 + (w1 + w2 x 2^32) x 2^32.
double ToDouble(unsigned __int128 v) {
    const double w0 = static_cast<double>(static_cast<uint32_t>(v));
    const double w1 = static_cast<double>(static_cast<uint32_t>(v >> 32));
    const double w2 = static_cast<double>(static_cast<uint32_t>(v >> 64));
    return w0 + (w1 + w2 * 4294967296.0) * 4294967296.0;
}

int32_t RoundHalfAway(double v) {
    return static_cast<int32_t>(v < 0.0 ? v - 0.5 : v + 0.5);
}

}  // namespace

LineFitResult& LineFitResults() {
    return State().result;
}

void LineFitReset(uint32_t mode) {
    LineFitSums& s = State();
    const LineFitResult kept = s.result;
    s = LineFitSums{};
    s.mode = mode;
    s.result = kept;
}

void LineFitAddPoint(int32_t x, int32_t y) {
    LineFitSums& s = State();
    const uint64_t ux = static_cast<uint16_t>(x);
    const uint64_t uy = static_cast<uint16_t>(y);
    ++s.n;
    s.sx += ux;
    s.sy += uy;
    s.sxx += ux * ux;
    s.syy += uy * uy;
    s.sxy += ux * uy;
    if (s.mode < 128) {
        s.sxxx += static_cast<unsigned __int128>(ux * ux) * ux;
        s.syyy += static_cast<unsigned __int128>(uy * uy) * uy;
        s.sxxy += static_cast<unsigned __int128>(ux * ux) * uy;
        s.sxyy += static_cast<unsigned __int128>(ux * uy) * uy;
    }
}

void LineFitDirection() {
    LineFitSums& s = State();
    const double n = s.n;
    const double sx = ToDouble(s.sx), sy = ToDouble(s.sy);
    const double h = 2.0 * (n * ToDouble(s.sxy) - sx * sy);
    const double l = n * ToDouble(s.sxx) - sx * sx;
    const double m = n * ToDouble(s.syy) - sy * sy;
    const double d = l - m;
    const double o = std::sqrt(h * h + d * d);
    double p = 0.0, q = 0.0;
    if (d >= 0.0) {
        p = h;
        q = -o - d;
    } else {
        p = o - d;
        q = -h;
    }
    LineFitResult& r = s.result;
    if (p == 0.0 && q == 0.0) {
        r.dirX = r.dirY = r.meanX = r.meanY = 0;
        return;
    }
    const double t = std::sqrt(p * p + q * q);
    r.dirX = static_cast<int16_t>(RoundHalfAway(-(q / t * kDirectionScale)));
    r.dirY = static_cast<int16_t>(RoundHalfAway(p / t * kDirectionScale));
    r.meanX = static_cast<int16_t>(static_cast<int32_t>(sx / n + 0.5));
    r.meanY = static_cast<int16_t>(static_cast<int32_t>(sy / n + 0.5));
}

void CircleFitFromSums() {
    LineFitSums& s = State();
    LineFitResult& r = s.result;
    const double n = s.n;
    const double sx = ToDouble(s.sx), sy = ToDouble(s.sy);
    const double sxx = ToDouble(s.sxx), syy = ToDouble(s.syy), sxy = ToDouble(s.sxy);
    const double i = n * sxy - sx * sy;
    const double k = n * sxx - sx * sx;
    const double m = n * syy - sy * sy;
    const double nn = 2.0 * (i * i - k * m);
    const double o = ToDouble(s.sxxx) + ToDouble(s.sxyy);
    const double p = n * o - sx * (sxx + syy);
    const double q = ToDouble(s.sxxy) + ToDouble(s.syyy);
    const double rr = n * q - sy * (sxx + syy);
    if (nn == 0.0 || s.n == 0) {
        r.centreX = r.centreY = 0;
        r.radius = 0;
        return;
    }
    const double a = (i * rr - m * p) / nn;
    const double b = (i * p - k * rr) / nn;
    const double v = std::fabs((sxx + syy - 2.0 * (a * sx + b * sy)) / n + a * a + b * b);
    if (v > kLargestSquaredRadius) {
        r.centreX = r.centreY = 0;
        r.radius = 0;
        return;
    }
    r.centreX = RoundHalfAway(a);
    r.centreY = RoundHalfAway(b);
    r.radius = static_cast<int16_t>(static_cast<int32_t>(std::sqrt(v) + 0.5));
}
