// Splines: non-uniform rational B-splines by degree, knots, control points and weights, with
// their fit points. Points on the curve come from de Boor's recurrence.
//
// A spline given by fit points alone is the cubic that CAD programs draw through them: each fit
// point gets a parameter by its share of the polygon's length (chord length), the interior knots
// are the parameters of the inner fit points, and two more control points let the curve take
// the end tangents, given by the spline or estimated from the fit points, with the polygon's
// length as their magnitude. The n + 3 control points of n + 1 fit points solve the banded
// system of the curve's value at each parameter and its first derivative at both ends; the
// derivative at the start is p / u[1] (P1 - P0), at the end p / (1 - u[n-1]) (Pn+2 - Pn+1).
#include <algorithm>
#include <cmath>
#include <vector>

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

// Parameters of the fit points by their share of the polygon's length, from 0 to 1.
std::vector<double> ChordParameters(const AcGePoint3dArray& q) {
    const int32_t n = q.length() - 1;
    std::vector<double> u(static_cast<size_t>(n) + 1, 0.0);
    double total = 0;
    for (int32_t k = 1; k <= n; ++k) total += q[k].distanceTo(q[k - 1]);
    for (int32_t k = 1; k <= n; ++k) {
        u[k] =
            total > 0 ? u[k - 1] + q[k].distanceTo(q[k - 1]) / total : static_cast<double>(k) / n;
    }
    u[n] = 1.0;
    return u;
}

// The directions of the curve at its ends when the spline gives none, by the five-point rule:
// the tangent at a point blends the chords before and after it, weighted by how sharply the
// chords turn on the other side (|q[k-1] x q[k]| against |q[k+1] x q[k+2]|). Beyond the ends
// the chords are continued linearly (q[0] = 2 q[1] - q[2] and so on).
void EstimateEndTangents(const AcGePoint3dArray& points, AcGeVector3d& start, AcGeVector3d& end) {
    const int32_t n = points.length();
    if (n < 3) {
        start = end = points[n - 1] - points[0];
        return;
    }
    // q[k + 1] holds chord k of the text above, k from -1 to n + 1.
    std::vector<AcGeVector3d> q(static_cast<size_t>(n) + 3);
    const auto chord = [&](int32_t k) -> AcGeVector3d& { return q[static_cast<size_t>(k + 1)]; };
    for (int32_t k = 1; k < n; ++k) chord(k) = points[k] - points[k - 1];
    chord(0) = chord(1) * 2.0 - chord(2);
    chord(n) = chord(n - 1) * 2.0 - chord(n - 2);
    chord(n + 1) = chord(n) * 2.0 - chord(n - 1);
    chord(-1) = chord(0) * 2.0 - chord(1);
    const auto tangent = [&](int32_t k) {
        const double before = chord(k - 1).crossProduct(chord(k)).length();
        const double after = chord(k + 1).crossProduct(chord(k + 2)).length();
        const double alpha = before + after > 0 ? before / (before + after) : 0.5;
        return chord(k) * (1.0 - alpha) + chord(k + 1) * alpha;
    };
    start = tangent(0);
    end = tangent(n - 1);
}

// A banded linear system with point right-hand sides, solved by Gaussian elimination with
// partial pivoting inside the band. Row r keeps columns r - band .. r + 2 band: the pivoting
// may move a row up by band places, which widens its reach to the right by as much.
struct BandSystem {
    BandSystem(size_t size, size_t band)
        : rhs(size), size_(size), band_(band), width_(3 * band + 1), a_(size * width_, 0.0) {}
    double& At(size_t r, size_t c) {
        static double outside = 0;
        if (c + band_ < r || c > r + 2 * band_) return outside = 0;
        return a_[r * width_ + (c + band_ - r)];
    }
    std::vector<AcGePoint3d> Solve() {
        for (size_t k = 0; k < size_; ++k) {
            const size_t last = std::min(size_, k + band_ + 1);
            size_t best = k;
            for (size_t r = k + 1; r < last; ++r) {
                if (std::fabs(At(r, k)) > std::fabs(At(best, k))) best = r;
            }
            if (best != k) SwapRows(k, best);
            const double pivot = At(k, k);
            if (pivot == 0) continue;
            const size_t right = std::min(size_, k + 2 * band_ + 1);
            for (size_t r = k + 1; r < last; ++r) {
                const double f = At(r, k) / pivot;
                if (f == 0) continue;
                for (size_t c = k; c < right; ++c) At(r, c) -= f * At(k, c);
                rhs[r] = rhs[r] - rhs[k].asVector() * f;
            }
        }
        std::vector<AcGePoint3d> x(size_);
        for (size_t k = size_; k-- > 0;) {
            AcGeVector3d sum = rhs[k].asVector();
            const size_t right = std::min(size_, k + 2 * band_ + 1);
            for (size_t c = k + 1; c < right; ++c) sum = sum - x[c].asVector() * At(k, c);
            const double d = At(k, k);
            x[k] = d != 0 ? AcGePoint3d(sum.x / d, sum.y / d, sum.z / d) : rhs[k];
        }
        return x;
    }
    std::vector<AcGePoint3d> rhs;

private:
    void SwapRows(size_t a, size_t b) {
        // Both rows lie within band of each other, so both hold columns b - band .. a + 2 band.
        const size_t from = b >= band_ ? b - band_ : 0;
        const size_t to = std::min(size_, a + 2 * band_ + 1);
        for (size_t c = from; c < to; ++c) std::swap(At(a, c), At(b, c));
        std::swap(rhs[a], rhs[b]);
    }
    size_t size_, band_, width_;
    std::vector<double> a_;
};

}  // namespace

AcDbSpline::AcDbSpline(const AcGePoint3dArray& fitPoints, int32_t order, double fitTolerance)
    : fitPoints_(fitPoints), fitTol_(fitTolerance) {
    degree_ = std::max(1, order - 1);
    flags_ = 8 | 1024;  // planar, made from fit points
    interpolate(fitPoints);
}

AcDbSpline::AcDbSpline(const AcGePoint3dArray& fitPoints, const AcGeVector3d& startTangent,
                       const AcGeVector3d& endTangent, int32_t order, double fitTolerance)
    : fitPoints_(fitPoints), fitTol_(fitTolerance) {
    degree_ = std::max(1, order - 1);
    flags_ = 8 | 1024;  // planar, made from fit points
    startTangent_ = startTangent;
    endTangent_ = endTangent;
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
    // A spline through fit points is always cubic.
    constexpr int32_t p = 3;
    degree_ = p;
    const std::vector<double> u = ChordParameters(q);
    double length = 0;
    for (int32_t k = 1; k <= n; ++k) length += q[k].distanceTo(q[k - 1]);
    AcGeVector3d start = startTangent_;
    AcGeVector3d end = endTangent_;
    if (start.isZeroLength() || end.isZeroLength()) EstimateEndTangents(q, start, end);
    start = start.isZeroLength() ? start : start.normal() * length;
    end = end.isZeroLength() ? end : end.normal() * length;

    // Knots: clamped, the interior ones the parameters of the inner fit points.
    for (int32_t j = 0; j <= p; ++j) knots_.append(0.0);
    for (int32_t k = 1; k < n; ++k) knots_.append(u[k]);
    for (int32_t j = 0; j <= p; ++j) knots_.append(1.0);
    const int32_t count = n + 3;  // control points
    const double startScale = knots_[p + 1] / p;
    const double endScale = (1.0 - knots_[knots_.length() - p - 2]) / p;

    // Rows: the curve at u[0]; the start derivative; the curve at u[1] .. u[n-1]; the end
    // derivative; the curve at u[n].
    BandSystem system(static_cast<size_t>(count), static_cast<size_t>(p));
    std::vector<double> basis(p + 1);
    size_t row = 0;
    const auto curveRow = [&](int32_t k) {
        const int32_t span = FindSpan(count - 1, p, u[k], knots_);
        BasisFunctions(span, u[k], p, knots_, basis.data());
        for (int32_t j = 0; j <= p; ++j)
            system.At(row, static_cast<size_t>(span - p + j)) = basis[j];
        system.rhs[row++] = q[k];
    };
    const auto derivativeRow = [&](size_t first, const AcGeVector3d& d) {
        system.At(row, first) = -1.0;
        system.At(row, first + 1) = 1.0;
        system.rhs[row++] = AcGePoint3d(d.x, d.y, d.z);
    };
    curveRow(0);
    derivativeRow(0, start * startScale);
    for (int32_t k = 1; k < n; ++k) curveRow(k);
    derivativeRow(static_cast<size_t>(count - 2), end * endScale);
    curveRow(n);
    for (const AcGePoint3d& c : system.Solve()) controlPoints_.append(c);
}

bool AcDbSpline::zunDataAgree() const {
    const int32_t count = controlPoints_.length();
    if (knots_.isEmpty() && count <= 1) return true;
    return degree_ >= 1 && count > degree_ && knots_.length() == count + degree_ + 1;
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
    param = knots_.isEmpty() ? 0 : knots_[std::clamp(degree_, 0, knots_.length() - 1)];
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
