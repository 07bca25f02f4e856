// The first derivative of a spline. With the weighted control points Pw_i = (w_i P_i, w_i), the
// curve is C = A / w for the B-spline A(u) = sum N_i Pw_i. The derivative of a B-spline of degree
// p is the B-spline of degree p - 1 on the inner knots with the control points
// p (Pw_{i+1} - Pw_i) / (u_{i+p+1} - u_{i+1}), and the quotient rule gives C' = (A' - w' C) / w.
// Both B-splines are evaluated with de Boor's recurrence in four dimensions.
#include <array>
#include <vector>

#include "platform/cad/database_internal.h"

namespace {

using Homogeneous = std::array<double, 4>;

// The B-spline of the degree, knots and points at u; the span is clamped to the valid range.
Homogeneous DeBoor(int32_t degree, const std::vector<double>& knots,
                   const std::vector<Homogeneous>& points, double u) {
    const int32_t n = static_cast<int32_t>(points.size()) - 1;
    if (n < 0) return {0, 0, 0, 0};
    if (degree == 0 || n == 0) {
        int32_t span = 0;
        while (span < n && u >= knots[static_cast<size_t>(span) + 1]) ++span;
        return points[static_cast<size_t>(span)];
    }
    int32_t k = degree;
    while (k < n && u >= knots[static_cast<size_t>(k) + 1]) ++k;
    std::vector<Homogeneous> d(static_cast<size_t>(degree) + 1);
    for (int32_t j = 0; j <= degree; ++j) d[j] = points[static_cast<size_t>(j + k - degree)];
    for (int32_t r = 1; r <= degree; ++r) {
        for (int32_t j = degree; j >= r; --j) {
            const double left = knots[static_cast<size_t>(j + k - degree)];
            const double right = knots[static_cast<size_t>(j + 1 + k - r)];
            const double alpha = right != left ? (u - left) / (right - left) : 0.0;
            for (int32_t c = 0; c < 4; ++c) d[j][c] = (1.0 - alpha) * d[j - 1][c] + alpha * d[j][c];
        }
    }
    return d[static_cast<size_t>(degree)];
}

}  // namespace

Acad::ErrorStatus AcDbSpline::getFirstDeriv(double param, AcGeVector3d& firstDeriv) const {
    firstDeriv = AcGeVector3d();
    const int32_t n = controlPoints_.length() - 1;
    if (n < 0) return Acad::eDegenerateGeometry;
    if (n == 0 || degree_ < 1 || knots_.length() != n + degree_ + 2) return Acad::eOk;
    std::vector<double> knots;
    for (int32_t i = 0; i < knots_.length(); ++i) knots.push_back(knots_[i]);
    std::vector<Homogeneous> weighted;
    for (int32_t i = 0; i <= n; ++i) {
        const double w = isRational() && i < weights_.length() ? weights_[i] : 1.0;
        const AcGePoint3d& p = controlPoints_[i];
        weighted.push_back({p.x * w, p.y * w, p.z * w, w});
    }
    std::vector<Homogeneous> differences;
    for (int32_t i = 0; i < n; ++i) {
        const double span =
            knots[static_cast<size_t>(i + degree_ + 1)] - knots[static_cast<size_t>(i + 1)];
        Homogeneous q{0, 0, 0, 0};
        if (span != 0.0) {
            for (int32_t c = 0; c < 4; ++c)
                q[c] = degree_ * (weighted[i + 1][c] - weighted[i][c]) / span;
        }
        differences.push_back(q);
    }
    const std::vector<double> inner(knots.begin() + 1, knots.end() - 1);
    const Homogeneous a = DeBoor(degree_, knots, weighted, param);
    const Homogeneous da = DeBoor(degree_ - 1, inner, differences, param);
    if (a[3] == 0.0) return Acad::eDegenerateGeometry;
    const double w = a[3];
    firstDeriv = AcGeVector3d((da[0] - da[3] * a[0] / w) / w, (da[1] - da[3] * a[1] / w) / w,
                              (da[2] - da[3] * a[2] / w) / w);
    return Acad::eOk;
}
