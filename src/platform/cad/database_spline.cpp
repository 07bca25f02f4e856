// Splines: non-uniform rational B-splines by degree, knots, control points and weights, with
// their fit points. Points on the curve come from de Boor's recurrence. A spline made from fit
// points alone interpolates them: each fit point gets a parameter by its share of the polygon's
// length, interior knots are averages of p consecutive parameters, and the control points solve
// the banded system N P = Q (each row has at most p + 1 non-zero basis values), eliminated within
// the band without pivoting, which the total positivity of the B-spline basis allows.
#include <cmath>

#include "platform/cad/database_internal.h"
#include "platform/cad/dxf_entity_groups.h"

using zun::cad::DxfGroup;

namespace {

// The knot span index of u (the largest i with knots[i] <= u < knots[i+1], clamped at the end).
int32_t FindSpan(int32_t n, int32_t p, double u, const AcGeDoubleArray& knots) {
    if (u >= knots[n + 1]) return n;
    if (u <= knots[p]) return p;
    int32_t low = p, high = n + 1;
    int32_t mid = (low + high) / 2;
    while (u < knots[mid] || u >= knots[mid + 1]) {
        if (u < knots[mid])
            high = mid;
        else
            low = mid;
        mid = (low + high) / 2;
    }
    return mid;
}

// The p + 1 non-zero basis values at u in span i.
void BasisFunctions(int32_t i, double u, int32_t p, const AcGeDoubleArray& knots, double* out) {
    std::vector<double> left(static_cast<size_t>(p) + 1), right(static_cast<size_t>(p) + 1);
    out[0] = 1.0;
    for (int32_t j = 1; j <= p; ++j) {
        left[j] = u - knots[i + 1 - j];
        right[j] = knots[i + j] - u;
        double saved = 0.0;
        for (int32_t r = 0; r < j; ++r) {
            const double denominator = right[r + 1] + left[j - r];
            const double temp = denominator == 0 ? 0 : out[r] / denominator;
            out[r] = saved + right[r + 1] * temp;
            saved = left[j - r] * temp;
        }
        out[j] = saved;
    }
}

}  // namespace

AcDbSpline::AcDbSpline(const AcGePoint3dArray& fitPoints, int32_t order, double fitTolerance)
    : fitPoints_(fitPoints), fitTol_(fitTolerance) {
    degree_ = std::max(1, order - 1);
    flags_ = 8 | 1024;  // planar, made from fit points
    interpolate(fitPoints);
}

AcDbSpline::AcDbSpline(int32_t degree, bool rational, bool closed, bool periodic,
                       const AcGePoint3dArray& controlPoints, const AcGeDoubleArray& knots,
                       const AcGeDoubleArray& weights, double controlPointTol, double knotTol)
    : degree_(degree),
      controlPoints_(controlPoints),
      knots_(knots),
      weights_(weights),
      knotTol_(knotTol),
      controlTol_(controlPointTol) {
    flags_ = static_cast<int16_t>(8 | (closed ? 1 : 0) | (periodic ? 2 : 0) | (rational ? 4 : 0));
}

void AcDbSpline::interpolate(const AcGePoint3dArray& q) {
    const int32_t n = q.length() - 1;
    controlPoints_.removeAll();
    knots_.removeAll();
    weights_.removeAll();
    if (n < 1) {
        for (const AcGePoint3d& p : q) controlPoints_.append(p);
        return;
    }
    const int32_t p = std::min(degree_, n);
    degree_ = p;
    std::vector<double> u(static_cast<size_t>(n) + 1, 0.0);
    double total = 0;
    for (int32_t k = 1; k <= n; ++k) total += q[k].distanceTo(q[k - 1]);
    for (int32_t k = 1; k <= n; ++k) {
        u[k] =
            total > 0 ? u[k - 1] + q[k].distanceTo(q[k - 1]) / total : static_cast<double>(k) / n;
    }
    u[n] = 1.0;
    for (int32_t j = 0; j <= p; ++j) knots_.append(0.0);
    for (int32_t j = 1; j <= n - p; ++j) {
        double sum = 0;
        for (int32_t i = j; i < j + p; ++i) sum += u[i];
        knots_.append(sum / p);
    }
    for (int32_t j = 0; j <= p; ++j) knots_.append(1.0);
    // The banded system: row k holds the basis values at u[k] in columns span - p .. span.
    const size_t size = static_cast<size_t>(n) + 1;
    const size_t band = static_cast<size_t>(p);
    // Row r keeps columns r - band .. r + band.
    std::vector<double> a(size * (2 * band + 1), 0.0);
    const auto at = [&](size_t r, size_t c) -> double& {
        static double outside = 0;
        if (c + band < r || c > r + band) return outside = 0;
        return a[r * (2 * band + 1) + (c + band - r)];
    };
    std::vector<AcGePoint3d> rhs(q.begin(), q.end());
    std::vector<double> basis(band + 1);
    for (int32_t k = 0; k <= n; ++k) {
        const int32_t span = FindSpan(n, p, u[k], knots_);
        BasisFunctions(span, u[k], p, knots_, basis.data());
        for (int32_t j = 0; j <= p; ++j)
            at(static_cast<size_t>(k), static_cast<size_t>(span - p + j)) = basis[j];
    }
    for (size_t k = 0; k < size; ++k) {
        const double pivot = at(k, k);
        if (pivot == 0) continue;
        const size_t last = std::min(size, k + band + 1);
        for (size_t r = k + 1; r < last; ++r) {
            const double f = at(r, k) / pivot;
            if (f == 0) continue;
            for (size_t c = k; c < last; ++c) at(r, c) -= f * at(k, c);
            rhs[r] = rhs[r] - rhs[k].asVector() * f;
        }
    }
    std::vector<AcGePoint3d> x(size);
    for (size_t k = size; k-- > 0;) {
        AcGeVector3d sum = rhs[k].asVector();
        const size_t last = std::min(size, k + band + 1);
        for (size_t c = k + 1; c < last; ++c) sum = sum - x[c].asVector() * at(k, c);
        const double d = at(k, k);
        x[k] = d != 0 ? AcGePoint3d(sum.x / d, sum.y / d, sum.z / d) : rhs[k];
    }
    for (const AcGePoint3d& c : x) controlPoints_.append(c);
}

Acad::ErrorStatus AcDbSpline::getControlPointAt(int32_t index, AcGePoint3d& point) const {
    if (index < 0 || index >= controlPoints_.length()) return Acad::eInvalidIndex;
    point = controlPoints_[index];
    return Acad::eOk;
}

Acad::ErrorStatus AcDbSpline::getFitPointAt(int32_t index, AcGePoint3d& point) const {
    if (index < 0 || index >= fitPoints_.length()) return Acad::eInvalidIndex;
    point = fitPoints_[index];
    return Acad::eOk;
}

Acad::ErrorStatus AcDbSpline::getFitData(AcGePoint3dArray& fitPoints, int32_t& degree,
                                         double& fitTolerance, bool& tangentsExist,
                                         AcGeVector3d& startTangent,
                                         AcGeVector3d& endTangent) const {
    if (fitPoints_.isEmpty()) return Acad::eNotApplicable;
    fitPoints = fitPoints_;
    degree = degree_;
    fitTolerance = fitTol_;
    tangentsExist = !startTangent_.isZeroLength() || !endTangent_.isZeroLength();
    startTangent = startTangent_;
    endTangent = endTangent_;
    return Acad::eOk;
}

Acad::ErrorStatus AcDbSpline::getNurbsData(int32_t& degree, bool& rational, bool& closed,
                                           bool& periodic, AcGePoint3dArray& controlPoints,
                                           AcGeDoubleArray& knots, AcGeDoubleArray& weights,
                                           double& controlPointTol, double& knotTol) const {
    degree = degree_;
    rational = isRational();
    closed = isClosed();
    periodic = isPeriodic();
    controlPoints = controlPoints_;
    knots = knots_;
    weights = weights_;
    controlPointTol = controlTol_;
    knotTol = knotTol_;
    return Acad::eOk;
}

Acad::ErrorStatus AcDbSpline::getStartParam(double& param) const {
    param = knots_.isEmpty() ? 0 : knots_[std::min(degree_, knots_.length() - 1)];
    return Acad::eOk;
}

Acad::ErrorStatus AcDbSpline::getEndParam(double& param) const {
    const int32_t n = controlPoints_.length() - 1;
    if (n < 0) return Acad::eDegenerateGeometry;
    param = knots_.length() > n + 1 ? knots_[n + 1] : 1.0;
    return Acad::eOk;
}

Acad::ErrorStatus AcDbSpline::getPointAtParam(double param, AcGePoint3d& point) const {
    const int32_t n = controlPoints_.length() - 1;
    if (n < 0) return Acad::eDegenerateGeometry;
    if (n == 0 || knots_.length() != n + degree_ + 2) {
        // No usable knots: the control polygon stands in.
        point = controlPoints_[std::clamp(static_cast<int32_t>(param * n), 0, n)];
        return Acad::eOk;
    }
    const int32_t span = FindSpan(n, degree_, param, knots_);
    std::vector<double> basis(static_cast<size_t>(degree_) + 1);
    BasisFunctions(span, param, degree_, knots_, basis.data());
    AcGeVector3d sum;
    double weight = 0;
    for (int32_t j = 0; j <= degree_; ++j) {
        const int32_t i = span - degree_ + j;
        const double w = isRational() && i < weights_.length() ? weights_[i] : 1.0;
        sum = sum + controlPoints_[i].asVector() * (basis[j] * w);
        weight += basis[j] * w;
    }
    if (weight == 0) return Acad::eDegenerateGeometry;
    point = AcGePoint3d(sum.x / weight, sum.y / weight, sum.z / weight);
    return Acad::eOk;
}

Acad::ErrorStatus AcDbSpline::transformBy(const AcGeMatrix3d& m) {
    // B-splines are affine invariant: moving the control and fit points moves the curve.
    if (!assertWriteEnabled()) return Acad::eNotOpenForWrite;
    for (AcGePoint3d& p : controlPoints_) p.transformBy(m);
    for (AcGePoint3d& p : fitPoints_) p.transformBy(m);
    startTangent_.transformBy(m);
    endTangent_.transformBy(m);
    if (!normal_.isZeroLength()) {
        normal_.transformBy(m);
        if (!normal_.isZeroLength()) normal_.normalize();
    }
    return Acad::eOk;
}

Acad::ErrorStatus AcDbSpline::dxfInFields(AcDbDxfFiler* filer) {
    AcDbEntity::dxfInFields(filer);
    controlPoints_.removeAll();
    fitPoints_.removeAll();
    knots_.removeAll();
    weights_.removeAll();
    while (const DxfGroup* g = filer->next()) {
        if (zun::cad::ReadNormal(*g, normal_)) continue;
        switch (g->code) {
            case 70:
                flags_ = static_cast<int16_t>(g->asInt());
                break;
            case 71:
                degree_ = g->asInt();
                break;
            case 42:
                knotTol_ = g->asDouble();
                break;
            case 43:
                controlTol_ = g->asDouble();
                break;
            case 44:
                fitTol_ = g->asDouble();
                break;
            case 12:
                startTangent_.x = g->asDouble();
                break;
            case 22:
                startTangent_.y = g->asDouble();
                break;
            case 32:
                startTangent_.z = g->asDouble();
                break;
            case 13:
                endTangent_.x = g->asDouble();
                break;
            case 23:
                endTangent_.y = g->asDouble();
                break;
            case 33:
                endTangent_.z = g->asDouble();
                break;
            case 40:
                knots_.append(g->asDouble());
                break;
            case 41:
                weights_.append(g->asDouble());
                break;
            case 10:
                controlPoints_.append(AcGePoint3d(g->asDouble(), 0, 0));
                break;
            case 20:
                if (!controlPoints_.isEmpty()) controlPoints_.last().y = g->asDouble();
                break;
            case 30:
                if (!controlPoints_.isEmpty()) controlPoints_.last().z = g->asDouble();
                break;
            case 11:
                fitPoints_.append(AcGePoint3d(g->asDouble(), 0, 0));
                break;
            case 21:
                if (!fitPoints_.isEmpty()) fitPoints_.last().y = g->asDouble();
                break;
            case 31:
                if (!fitPoints_.isEmpty()) fitPoints_.last().z = g->asDouble();
                break;
            default:
                break;
        }
    }
    if (controlPoints_.isEmpty() && fitPoints_.length() > 1) interpolate(fitPoints_);
    return filer->filerStatus();
}

Acad::ErrorStatus AcDbSpline::dxfOutFields(AcDbDxfFiler* filer) const {
    AcDbEntity::dxfOutFields(filer);
    filer->writeSubclassMarker("AcDbSpline");
    if (!normal_.isZeroLength()) filer->writeVector3d(210, normal_);
    filer->writeInt16(70, flags_);
    filer->writeInt16(71, static_cast<int16_t>(degree_));
    filer->writeInt16(72, static_cast<int16_t>(knots_.length()));
    filer->writeInt16(73, static_cast<int16_t>(controlPoints_.length()));
    filer->writeInt16(74, static_cast<int16_t>(fitPoints_.length()));
    filer->writeDouble(42, knotTol_);
    filer->writeDouble(43, controlTol_);
    if (!fitPoints_.isEmpty()) filer->writeDouble(44, fitTol_);
    if (!startTangent_.isZeroLength()) filer->writeVector3d(12, startTangent_);
    if (!endTangent_.isZeroLength()) filer->writeVector3d(13, endTangent_);
    for (const double k : knots_) filer->writeDouble(40, k);
    if (isRational()) {
        for (const double w : weights_) filer->writeDouble(41, w);
    }
    for (const AcGePoint3d& p : controlPoints_) filer->writePoint3d(10, p);
    for (const AcGePoint3d& p : fitPoints_) filer->writePoint3d(11, p);
    return filer->filerStatus();
}
