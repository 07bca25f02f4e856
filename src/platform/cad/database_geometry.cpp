// The geometry kit: 4x4 transforms, vectors, extents and the plane of an entity's normal.
//
// The arbitrary-axis rule gives each normal N one x axis: when N is within 1/64 of the world z
// axis (|Nx| < 1/64 and |Ny| < 1/64) the x axis is Wy x N, otherwise Wz x N, normalised; the y
// axis is N x X. Entities store their planar points in that system ("object coordinates").
#include <cmath>

#include "platform/cad/database_geometry.h"

AcGeTol AcGeContext::gTol;
const AcGePoint2d AcGePoint2d::kOrigin(0, 0);
const AcGeVector2d AcGeVector2d::kXAxis(1, 0);
const AcGeVector2d AcGeVector2d::kYAxis(0, 1);
const AcGeVector3d AcGeVector3d::kXAxis(1, 0, 0);
const AcGeVector3d AcGeVector3d::kYAxis(0, 1, 0);
const AcGeVector3d AcGeVector3d::kZAxis(0, 0, 1);
const AcGeVector3d AcGeVector3d::kIdentity(1, 1, 1);
const AcGePoint3d AcGePoint3d::kOrigin(0, 0, 0);
const AcGeMatrix3d AcGeMatrix3d::kIdentity;

double AcGeVector2d::angle() const {
    const double a = std::atan2(y, x);
    return a < 0 ? a + 2 * zun::cad::kPi : a;
}

AcGeVector3d AcGeVector3d::normal() const {
    const double l = length();
    return l > 0 ? AcGeVector3d(x / l, y / l, z / l) : *this;
}

AcGeVector3d AcGeVector3d::perpVector() const {
    return zun::cad::ArbitraryXAxis(*this);
}

double AcGeVector3d::angleTo(const AcGeVector3d& v) const {
    const double l = length() * v.length();
    if (l == 0) return 0;
    return std::atan2(crossProduct(v).length(), dotProduct(v));
}

AcGeVector3d& AcGeVector3d::transformBy(const AcGeMatrix3d& m) {
    const double nx = m.entry[0][0] * x + m.entry[0][1] * y + m.entry[0][2] * z;
    const double ny = m.entry[1][0] * x + m.entry[1][1] * y + m.entry[1][2] * z;
    const double nz = m.entry[2][0] * x + m.entry[2][1] * y + m.entry[2][2] * z;
    x = nx;
    y = ny;
    z = nz;
    return *this;
}

AcGeVector3d& AcGeVector3d::rotateBy(double angle, const AcGeVector3d& axis) {
    return transformBy(AcGeMatrix3d::rotation(angle, axis));
}

AcGePoint3d& AcGePoint3d::transformBy(const AcGeMatrix3d& m) {
    const double nx = m.entry[0][0] * x + m.entry[0][1] * y + m.entry[0][2] * z + m.entry[0][3];
    const double ny = m.entry[1][0] * x + m.entry[1][1] * y + m.entry[1][2] * z + m.entry[1][3];
    const double nz = m.entry[2][0] * x + m.entry[2][1] * y + m.entry[2][2] * z + m.entry[2][3];
    x = nx;
    y = ny;
    z = nz;
    return *this;
}

AcGeMatrix3d::AcGeMatrix3d() {
    for (int r = 0; r < 4; ++r) {
        for (int c = 0; c < 4; ++c) entry[r][c] = r == c ? 1.0 : 0.0;
    }
}

AcGeMatrix3d AcGeMatrix3d::operator*(const AcGeMatrix3d& m) const {
    AcGeMatrix3d out;
    for (int r = 0; r < 4; ++r) {
        for (int c = 0; c < 4; ++c) {
            double sum = 0;
            for (int k = 0; k < 4; ++k) sum += entry[r][k] * m.entry[k][c];
            out.entry[r][c] = sum;
        }
    }
    return out;
}

double AcGeMatrix3d::det() const {
    const auto& e = entry;
    return e[0][0] * (e[1][1] * e[2][2] - e[1][2] * e[2][1]) -
           e[0][1] * (e[1][0] * e[2][2] - e[1][2] * e[2][0]) +
           e[0][2] * (e[1][0] * e[2][1] - e[1][1] * e[2][0]);
}

// Inverse of an affine transform: the 3x3 part by its adjugate, the translation moved back.
AcGeMatrix3d AcGeMatrix3d::inverse(bool* ok) const {
    const double d = det();
    AcGeMatrix3d out;
    if (d == 0 || !std::isfinite(d)) {
        if (ok) *ok = false;
        return out;
    }
    const auto& e = entry;
    out.entry[0][0] = (e[1][1] * e[2][2] - e[1][2] * e[2][1]) / d;
    out.entry[0][1] = (e[0][2] * e[2][1] - e[0][1] * e[2][2]) / d;
    out.entry[0][2] = (e[0][1] * e[1][2] - e[0][2] * e[1][1]) / d;
    out.entry[1][0] = (e[1][2] * e[2][0] - e[1][0] * e[2][2]) / d;
    out.entry[1][1] = (e[0][0] * e[2][2] - e[0][2] * e[2][0]) / d;
    out.entry[1][2] = (e[0][2] * e[1][0] - e[0][0] * e[1][2]) / d;
    out.entry[2][0] = (e[1][0] * e[2][1] - e[1][1] * e[2][0]) / d;
    out.entry[2][1] = (e[0][1] * e[2][0] - e[0][0] * e[2][1]) / d;
    out.entry[2][2] = (e[0][0] * e[1][1] - e[0][1] * e[1][0]) / d;
    for (int r = 0; r < 3; ++r) {
        out.entry[r][3] =
            -(out.entry[r][0] * e[0][3] + out.entry[r][1] * e[1][3] + out.entry[r][2] * e[2][3]);
    }
    if (ok) *ok = true;
    return out;
}

double AcGeMatrix3d::scale() const {
    return AcGeVector3d(entry[0][0], entry[1][0], entry[2][0]).length();
}

bool AcGeMatrix3d::isUniScaledOrtho(const AcGeTol& tol) const {
    const AcGeVector3d x(entry[0][0], entry[1][0], entry[2][0]);
    const AcGeVector3d y(entry[0][1], entry[1][1], entry[2][1]);
    const AcGeVector3d z(entry[0][2], entry[1][2], entry[2][2]);
    const double s = x.length();
    if (s == 0) return false;
    const double eps = std::max(tol.equalVector, 1e-9) * s;
    return std::fabs(y.length() - s) <= eps && std::fabs(z.length() - s) <= eps &&
           std::fabs(x.dotProduct(y)) <= eps * s && std::fabs(x.dotProduct(z)) <= eps * s &&
           std::fabs(y.dotProduct(z)) <= eps * s;
}

bool AcGeMatrix3d::isEqualTo(const AcGeMatrix3d& m, const AcGeTol& tol) const {
    for (int r = 0; r < 4; ++r) {
        for (int c = 0; c < 4; ++c) {
            if (std::fabs(entry[r][c] - m.entry[r][c]) > tol.equalVector) return false;
        }
    }
    return true;
}

AcGeMatrix3d AcGeMatrix3d::translation(const AcGeVector3d& v) {
    AcGeMatrix3d m;
    m.entry[0][3] = v.x;
    m.entry[1][3] = v.y;
    m.entry[2][3] = v.z;
    return m;
}

// Rodrigues' rotation about the axis through `center`, counter-clockwise seen from the axis tip.
AcGeMatrix3d AcGeMatrix3d::rotation(double angle, const AcGeVector3d& axis,
                                    const AcGePoint3d& center) {
    const AcGeVector3d a = axis.normal();
    const double c = std::cos(angle), s = std::sin(angle), t = 1 - c;
    AcGeMatrix3d m;
    m.entry[0][0] = t * a.x * a.x + c;
    m.entry[0][1] = t * a.x * a.y - s * a.z;
    m.entry[0][2] = t * a.x * a.z + s * a.y;
    m.entry[1][0] = t * a.x * a.y + s * a.z;
    m.entry[1][1] = t * a.y * a.y + c;
    m.entry[1][2] = t * a.y * a.z - s * a.x;
    m.entry[2][0] = t * a.x * a.z - s * a.y;
    m.entry[2][1] = t * a.y * a.z + s * a.x;
    m.entry[2][2] = t * a.z * a.z + c;
    const AcGePoint3d moved = AcGePoint3d(center).transformBy(m);
    m.entry[0][3] = center.x - moved.x;
    m.entry[1][3] = center.y - moved.y;
    m.entry[2][3] = center.z - moved.z;
    return m;
}

AcGeMatrix3d AcGeMatrix3d::scaling(double factor, const AcGePoint3d& center) {
    AcGeMatrix3d m;
    for (int i = 0; i < 3; ++i) m.entry[i][i] = factor;
    m.entry[0][3] = center.x * (1 - factor);
    m.entry[1][3] = center.y * (1 - factor);
    m.entry[2][3] = center.z * (1 - factor);
    return m;
}

AcGeMatrix3d AcGeMatrix3d::mirroring(const AcGePoint3d& point, const AcGeVector3d& normal) {
    const AcGeVector3d n = normal.normal();
    AcGeMatrix3d m;
    const double v[3] = {n.x, n.y, n.z};
    for (int r = 0; r < 3; ++r) {
        for (int c = 0; c < 3; ++c) m.entry[r][c] = (r == c ? 1.0 : 0.0) - 2 * v[r] * v[c];
    }
    const double d = 2 * (n.x * point.x + n.y * point.y + n.z * point.z);
    m.entry[0][3] = d * n.x;
    m.entry[1][3] = d * n.y;
    m.entry[2][3] = d * n.z;
    return m;
}

AcGeMatrix3d& AcGeMatrix3d::setCoordSystem(const AcGePoint3d& origin, const AcGeVector3d& x,
                                           const AcGeVector3d& y, const AcGeVector3d& z) {
    *this = AcGeMatrix3d();
    const AcGeVector3d axes[3] = {x, y, z};
    for (int c = 0; c < 3; ++c) {
        entry[0][c] = axes[c].x;
        entry[1][c] = axes[c].y;
        entry[2][c] = axes[c].z;
    }
    entry[0][3] = origin.x;
    entry[1][3] = origin.y;
    entry[2][3] = origin.z;
    return *this;
}

void AcGeMatrix3d::getCoordSystem(AcGePoint3d& origin, AcGeVector3d& x, AcGeVector3d& y,
                                  AcGeVector3d& z) const {
    origin = AcGePoint3d(entry[0][3], entry[1][3], entry[2][3]);
    x = AcGeVector3d(entry[0][0], entry[1][0], entry[2][0]);
    y = AcGeVector3d(entry[0][1], entry[1][1], entry[2][1]);
    z = AcGeVector3d(entry[0][2], entry[1][2], entry[2][2]);
}

AcGeMatrix3d& AcGeMatrix3d::setToAlignCoordSys(const AcGePoint3d& fromOrigin,
                                               const AcGeVector3d& fromX, const AcGeVector3d& fromY,
                                               const AcGeVector3d& fromZ,
                                               const AcGePoint3d& toOrigin, const AcGeVector3d& toX,
                                               const AcGeVector3d& toY, const AcGeVector3d& toZ) {
    AcGeMatrix3d from, to;
    from.setCoordSystem(fromOrigin, fromX, fromY, fromZ);
    to.setCoordSystem(toOrigin, toX, toY, toZ);
    return *this = to * from.inverse();
}

AcGeMatrix3d AcGeMatrix3d::planeToWorld(const AcGeVector3d& normal) {
    return zun::cad::ObjectToWorld(normal);
}

AcGeMatrix3d AcGeMatrix3d::worldToPlane(const AcGeVector3d& normal) {
    return zun::cad::WorldToObject(normal);
}

AcDbExtents::AcDbExtents() : min_(1e300, 1e300, 1e300), max_(-1e300, -1e300, -1e300) {}

void AcDbExtents::addPoint(const AcGePoint3d& p) {
    min_.x = std::min(min_.x, p.x);
    min_.y = std::min(min_.y, p.y);
    min_.z = std::min(min_.z, p.z);
    max_.x = std::max(max_.x, p.x);
    max_.y = std::max(max_.y, p.y);
    max_.z = std::max(max_.z, p.z);
}

void AcDbExtents::addExt(const AcDbExtents& e) {
    if (e.isEmpty()) return;
    addPoint(e.min_);
    addPoint(e.max_);
}

void AcDbExtents::transformBy(const AcGeMatrix3d& m) {
    if (isEmpty()) return;
    AcDbExtents out;
    for (int i = 0; i < 8; ++i) {
        AcGePoint3d corner((i & 1) ? max_.x : min_.x, (i & 2) ? max_.y : min_.y,
                           (i & 4) ? max_.z : min_.z);
        out.addPoint(corner.transformBy(m));
    }
    *this = out;
}

namespace zun::cad {

AcGeVector3d ArbitraryXAxis(const AcGeVector3d& normal) {
    constexpr double kNearZ = 1.0 / 64.0;
    const AcGeVector3d n = normal.normal();
    const AcGeVector3d x = (std::fabs(n.x) < kNearZ && std::fabs(n.y) < kNearZ)
                               ? AcGeVector3d::kYAxis.crossProduct(n)
                               : AcGeVector3d::kZAxis.crossProduct(n);
    return x.normal();
}

AcGeMatrix3d ObjectToWorld(const AcGeVector3d& normal) {
    const AcGeVector3d n = normal.normal();
    if (n.x == 0 && n.y == 0 && n.z > 0) return AcGeMatrix3d();
    const AcGeVector3d x = ArbitraryXAxis(n);
    AcGeMatrix3d m;
    m.setCoordSystem(AcGePoint3d::kOrigin, x, n.crossProduct(x), n);
    return m;
}

AcGeMatrix3d WorldToObject(const AcGeVector3d& normal) {
    return ObjectToWorld(normal).inverse();
}

double NormalizeAngle(double radians) {
    if (!std::isfinite(radians)) return 0;
    double a = std::fmod(radians, 2 * kPi);
    if (a < 0) a += 2 * kPi;
    if (a >= 2 * kPi) a = 0;
    return a;
}

}  // namespace zun::cad
