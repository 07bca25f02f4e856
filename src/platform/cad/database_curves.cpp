// Lines, circles, arcs, ellipses, points and solids: their fields, their DXF groups and how they
// move. Circles and arcs keep their centre in world coordinates; the file holds it in object
// coordinates, as it does the corners of a solid. Arc angles are radians here and degrees in the
// file. A circle or arc under a transform that does not scale alike in its plane cannot stay one:
// transformBy refuses, and getTransformedCopy makes an ellipse.
#include <cmath>

#include "platform/cad/database_internal.h"
#include "platform/cad/dxf_entity_groups.h"

using zun::cad::DxfGroup;
using zun::cad::kPi;
using zun::cad::ReadCoordinate;
using zun::cad::ReadOwnGroups;
using zun::cad::ReadVector;
using zun::cad::WriteNormal;

namespace {

constexpr double kDegrees = 180.0 / kPi;

// The groups a circle and an arc share, under the subclass marker "AcDbCircle": the thickness
// (39), the centre in object coordinates (10), the radius (40) and the normal (210).
void ReadCircleGroup(const DxfGroup& g, AcGePoint3d& ocs, AcGeVector3d& normal, double& radius,
                     double& thickness) {
    ReadCoordinate(g, 10, ocs);
    ReadVector(g, 210, normal);
    if (g.code == 40) radius = g.asDouble();
    if (g.code == 39) thickness = g.asDouble();
}

// The world centre of a circle or arc read with its centre `ocs`; a normal the file left zero
// becomes the z axis.
AcGePoint3d CenterInWorld(AcGePoint3d ocs, AcGeVector3d& normal) {
    if (normal.isZeroLength()) normal = AcGeVector3d::kZAxis;
    return ocs.transformBy(zun::cad::ObjectToWorld(normal));
}

void WriteCircleGroups(AcDbDxfFiler* filer, const AcGePoint3d& center, const AcGeVector3d& normal,
                       double radius, double thickness) {
    filer->writeSubclassMarker("AcDbCircle");
    if (thickness != 0) filer->writeDouble(39, thickness);
    filer->writePoint3d(10, AcGePoint3d(center).transformBy(zun::cad::WorldToObject(normal)));
    filer->writeDouble(40, radius);
    WriteNormal(filer, normal);
}

// Gives `ellipse`, made to stand for the circle or arc `source`, its layer, colour, linetype,
// linetype scale, line weight and visibility, moves it by `m` and hands it over as the copy; when
// it cannot move, it is deleted and the copy is null.
Acad::ErrorStatus HandOverEllipse(const AcDbEntity& source, AcDbEllipse* ellipse,
                                  const AcGeMatrix3d& m, AcDbEntity*& copy) {
    ellipse->setLayer(source.layer());
    ellipse->setColor(source.color());
    ellipse->setLinetype(source.linetype());
    ellipse->setLinetypeScale(source.linetypeScale());
    ellipse->setLineWeight(source.lineWeight());
    ellipse->setVisibility(source.visibility());
    const Acad::ErrorStatus status = ellipse->transformBy(m);
    if (status != Acad::eOk) {
        delete ellipse;
        copy = nullptr;
        return status;
    }
    copy = ellipse;
    return Acad::eOk;
}

// The image of a planar circle under a transform: centre, normal, and the in-plane scale, or
// false when the transform does not scale the plane alike.
bool TransformPlanar(const AcGeMatrix3d& m, AcGePoint3d& center, AcGeVector3d& normal,
                     double& scale, AcGeVector3d* xAxis = nullptr) {
    const AcGeVector3d x = zun::cad::ArbitraryXAxis(normal);
    const AcGeVector3d y = normal.normal().crossProduct(x);
    AcGeVector3d tx = x, ty = y;
    tx.transformBy(m);
    ty.transformBy(m);
    const double sx = tx.length(), sy = ty.length();
    if (sx == 0 || sy == 0 || std::fabs(sx - sy) > 1e-9 * std::max(sx, sy) ||
        std::fabs(tx.dotProduct(ty)) > 1e-9 * sx * sy) {
        return false;
    }
    center.transformBy(m);
    normal = tx.crossProduct(ty).normal();
    scale = sx;
    if (xAxis) *xAxis = tx.normal();
    return true;
}

}  // namespace

// ---------------------------------------------------------------------------------------------
// Line

Acad::ErrorStatus AcDbLine::setStartPoint(const AcGePoint3d& p) {
    if (!assertWriteEnabled()) return Acad::eNotOpenForWrite;
    start_ = p;
    return Acad::eOk;
}
Acad::ErrorStatus AcDbLine::setEndPoint(const AcGePoint3d& p) {
    if (!assertWriteEnabled()) return Acad::eNotOpenForWrite;
    end_ = p;
    return Acad::eOk;
}
Acad::ErrorStatus AcDbLine::setThickness(double t) {
    if (!assertWriteEnabled()) return Acad::eNotOpenForWrite;
    thickness_ = t;
    return Acad::eOk;
}
Acad::ErrorStatus AcDbLine::setNormal(const AcGeVector3d& n) {
    if (n.isZeroLength()) return Acad::eInvalidInput;
    if (!assertWriteEnabled()) return Acad::eNotOpenForWrite;
    normal_ = n.normal();
    return Acad::eOk;
}
Acad::ErrorStatus AcDbLine::getEndParam(double& param) const {
    param = start_.distanceTo(end_);
    return Acad::eOk;
}
Acad::ErrorStatus AcDbLine::getPointAtParam(double param, AcGePoint3d& point) const {
    const double length = start_.distanceTo(end_);
    if (param < 0 || param > length * (1 + 1e-12) + 1e-12) return Acad::eInvalidInput;
    point = length == 0 ? start_ : start_ + (end_ - start_) * (param / length);
    return Acad::eOk;
}
Acad::ErrorStatus AcDbLine::getDistAtParam(double param, double& distance) const {
    distance = param;
    return Acad::eOk;
}
Acad::ErrorStatus AcDbLine::transformBy(const AcGeMatrix3d& m) {
    if (!assertWriteEnabled()) return Acad::eNotOpenForWrite;
    start_.transformBy(m);
    end_.transformBy(m);
    normal_.transformBy(m);
    normal_ = normal_.isZeroLength() ? AcGeVector3d::kZAxis : normal_.normal();
    return Acad::eOk;
}
Acad::ErrorStatus AcDbLine::getGeomExtents(AcDbExtents& extents) const {
    extents = AcDbExtents();
    extents.addPoint(start_);
    extents.addPoint(end_);
    return Acad::eOk;
}
void AcDbLine::zunStrokes(std::vector<AcGePoint3dArray>& strokes, double) const {
    strokes.push_back({start_, end_});
}
Acad::ErrorStatus AcDbLine::dxfInFields(AcDbDxfFiler* filer) {
    AcDbEntity::dxfInFields(filer);
    ReadOwnGroups(filer, [&](const DxfGroup& g) {
        ReadCoordinate(g, 10, start_);
        ReadCoordinate(g, 11, end_);
        ReadVector(g, 210, normal_);
        if (g.code == 39) thickness_ = g.asDouble();
    });
    return filer->filerStatus();
}
Acad::ErrorStatus AcDbLine::dxfOutFields(AcDbDxfFiler* filer) const {
    AcDbEntity::dxfOutFields(filer);
    filer->writeSubclassMarker("AcDbLine");
    if (thickness_ != 0) filer->writeDouble(39, thickness_);
    filer->writePoint3d(10, start_);
    filer->writePoint3d(11, end_);
    WriteNormal(filer, normal_);
    return filer->filerStatus();
}

// ---------------------------------------------------------------------------------------------
// Circle

Acad::ErrorStatus AcDbCircle::setCenter(const AcGePoint3d& p) {
    if (!assertWriteEnabled()) return Acad::eNotOpenForWrite;
    center_ = p;
    return Acad::eOk;
}
Acad::ErrorStatus AcDbCircle::setRadius(double r) {
    if (!(r > 0)) return Acad::eInvalidInput;
    if (!assertWriteEnabled()) return Acad::eNotOpenForWrite;
    radius_ = r;
    return Acad::eOk;
}
Acad::ErrorStatus AcDbCircle::setNormal(const AcGeVector3d& n) {
    if (n.isZeroLength()) return Acad::eInvalidInput;
    if (!assertWriteEnabled()) return Acad::eNotOpenForWrite;
    normal_ = n.normal();
    return Acad::eOk;
}
Acad::ErrorStatus AcDbCircle::setThickness(double t) {
    if (!assertWriteEnabled()) return Acad::eNotOpenForWrite;
    thickness_ = t;
    return Acad::eOk;
}
Acad::ErrorStatus AcDbCircle::getEndParam(double& param) const {
    param = 2 * kPi;
    return Acad::eOk;
}
Acad::ErrorStatus AcDbCircle::getPointAtParam(double param, AcGePoint3d& point) const {
    const AcGeVector3d x = zun::cad::ArbitraryXAxis(normal_);
    const AcGeVector3d y = normal_.crossProduct(x);
    point = center_ + x * (radius_ * std::cos(param)) + y * (radius_ * std::sin(param));
    return Acad::eOk;
}
Acad::ErrorStatus AcDbCircle::getDistAtParam(double param, double& distance) const {
    distance = param * radius_;
    return Acad::eOk;
}
Acad::ErrorStatus AcDbCircle::getArea(double& area) const {
    area = kPi * radius_ * radius_;
    return Acad::eOk;
}
Acad::ErrorStatus AcDbCircle::transformBy(const AcGeMatrix3d& m) {
    AcGePoint3d c = center_;
    AcGeVector3d n = normal_;
    double s = 1;
    if (!TransformPlanar(m, c, n, s)) return Acad::eCannotScaleNonUniformly;
    if (!assertWriteEnabled()) return Acad::eNotOpenForWrite;
    if (m.det() < 0) n = n * -1.0;  // a mirrored circle keeps the side its normal shows
    center_ = c;
    normal_ = n;
    radius_ *= s;
    return Acad::eOk;
}
Acad::ErrorStatus AcDbCircle::getTransformedCopy(const AcGeMatrix3d& m, AcDbEntity*& copy) const {
    if (AcDbEntity::getTransformedCopy(m, copy) == Acad::eOk) return Acad::eOk;
    // Not alike in the plane: the image is an ellipse.
    const AcGeVector3d x = zun::cad::ArbitraryXAxis(normal_) * radius_;
    return HandOverEllipse(*this, new AcDbEllipse(center_, normal_, x, 1.0), m, copy);
}
Acad::ErrorStatus AcDbCircle::getGeomExtents(AcDbExtents& extents) const {
    // Along each world axis a circle of normal n reaches r * sqrt(1 - n_axis^2) from its centre.
    const AcGeVector3d n = normal_.normal();
    const AcGeVector3d reach(radius_ * std::sqrt(std::max(0.0, 1 - n.x * n.x)),
                             radius_ * std::sqrt(std::max(0.0, 1 - n.y * n.y)),
                             radius_ * std::sqrt(std::max(0.0, 1 - n.z * n.z)));
    extents = AcDbExtents(center_ - reach, center_ + reach);
    return Acad::eOk;
}
Acad::ErrorStatus AcDbCircle::dxfInFields(AcDbDxfFiler* filer) {
    AcDbEntity::dxfInFields(filer);
    AcGePoint3d ocs;
    ReadOwnGroups(
        filer, [&](const DxfGroup& g) { ReadCircleGroup(g, ocs, normal_, radius_, thickness_); });
    center_ = CenterInWorld(ocs, normal_);
    return filer->filerStatus();
}
Acad::ErrorStatus AcDbCircle::dxfOutFields(AcDbDxfFiler* filer) const {
    AcDbEntity::dxfOutFields(filer);
    WriteCircleGroups(filer, center_, normal_, radius_, thickness_);
    return filer->filerStatus();
}

// ---------------------------------------------------------------------------------------------
// Arc

Acad::ErrorStatus AcDbArc::setCenter(const AcGePoint3d& p) {
    if (!assertWriteEnabled()) return Acad::eNotOpenForWrite;
    center_ = p;
    return Acad::eOk;
}
Acad::ErrorStatus AcDbArc::setRadius(double r) {
    if (!(r > 0)) return Acad::eInvalidInput;
    if (!assertWriteEnabled()) return Acad::eNotOpenForWrite;
    radius_ = r;
    return Acad::eOk;
}
Acad::ErrorStatus AcDbArc::setStartAngle(double a) {
    if (!assertWriteEnabled()) return Acad::eNotOpenForWrite;
    start_ = zun::cad::NormalizeAngle(a);
    return Acad::eOk;
}
Acad::ErrorStatus AcDbArc::setEndAngle(double a) {
    if (!assertWriteEnabled()) return Acad::eNotOpenForWrite;
    end_ = zun::cad::NormalizeAngle(a);
    return Acad::eOk;
}
Acad::ErrorStatus AcDbArc::setNormal(const AcGeVector3d& n) {
    if (n.isZeroLength()) return Acad::eInvalidInput;
    if (!assertWriteEnabled()) return Acad::eNotOpenForWrite;
    normal_ = n.normal();
    return Acad::eOk;
}
Acad::ErrorStatus AcDbArc::setThickness(double t) {
    if (!assertWriteEnabled()) return Acad::eNotOpenForWrite;
    thickness_ = t;
    return Acad::eOk;
}
// Parameters are angles from the start angle's value up to the end angle, unwrapped.
Acad::ErrorStatus AcDbArc::getStartParam(double& param) const {
    param = zun::cad::NormalizeAngle(start_);
    return Acad::eOk;
}
Acad::ErrorStatus AcDbArc::getEndParam(double& param) const {
    const double s = zun::cad::NormalizeAngle(start_);
    double e = zun::cad::NormalizeAngle(end_);
    if (e <= s) e += 2 * kPi;
    param = e;
    return Acad::eOk;
}
Acad::ErrorStatus AcDbArc::getPointAtParam(double param, AcGePoint3d& point) const {
    const AcGeVector3d x = zun::cad::ArbitraryXAxis(normal_);
    const AcGeVector3d y = normal_.crossProduct(x);
    point = center_ + x * (radius_ * std::cos(param)) + y * (radius_ * std::sin(param));
    return Acad::eOk;
}
Acad::ErrorStatus AcDbArc::getDistAtParam(double param, double& distance) const {
    double s = 0;
    getStartParam(s);
    distance = (param - s) * radius_;
    return Acad::eOk;
}
Acad::ErrorStatus AcDbArc::transformBy(const AcGeMatrix3d& m) {
    AcGePoint3d c = center_;
    AcGeVector3d n = normal_;
    double s = 1;
    AcGePoint3d startPoint, endPoint;
    getStartPoint(startPoint);
    getEndPoint(endPoint);
    if (!TransformPlanar(m, c, n, s)) return Acad::eCannotScaleNonUniformly;
    if (!assertWriteEnabled()) return Acad::eNotOpenForWrite;
    startPoint.transformBy(m);
    endPoint.transformBy(m);
    // A mirror keeps the plane's side (the normal turns back) and runs the arc the other way.
    const bool mirrored = m.det() < 0;
    if (mirrored) n = n * -1.0;
    center_ = c;
    normal_ = n;
    radius_ *= s;
    const AcGeMatrix3d toObject = zun::cad::WorldToObject(normal_);
    const AcGePoint3d co = AcGePoint3d(center_).transformBy(toObject);
    const AcGePoint3d so = startPoint.transformBy(toObject), eo = endPoint.transformBy(toObject);
    double a0 = std::atan2(so.y - co.y, so.x - co.x), a1 = std::atan2(eo.y - co.y, eo.x - co.x);
    if (mirrored) std::swap(a0, a1);
    start_ = zun::cad::NormalizeAngle(a0);
    end_ = zun::cad::NormalizeAngle(a1);
    return Acad::eOk;
}
Acad::ErrorStatus AcDbArc::getTransformedCopy(const AcGeMatrix3d& m, AcDbEntity*& copy) const {
    if (AcDbEntity::getTransformedCopy(m, copy) == Acad::eOk) return Acad::eOk;
    double s = 0, e = 0;
    getStartParam(s);
    getEndParam(e);
    auto* ellipse =
        new AcDbEllipse(center_, normal_, zun::cad::ArbitraryXAxis(normal_) * radius_, 1.0, s, e);
    return HandOverEllipse(*this, ellipse, m, copy);
}
Acad::ErrorStatus AcDbArc::getGeomExtents(AcDbExtents& extents) const {
    return AcDbCurve::getGeomExtents(extents);
}
Acad::ErrorStatus AcDbArc::dxfInFields(AcDbDxfFiler* filer) {
    AcDbEntity::dxfInFields(filer);
    AcGePoint3d ocs;
    ReadOwnGroups(filer, [&](const DxfGroup& g) {
        ReadCircleGroup(g, ocs, normal_, radius_, thickness_);
        if (g.code == 50) start_ = g.asDouble() / kDegrees;
        if (g.code == 51) end_ = g.asDouble() / kDegrees;
    });
    center_ = CenterInWorld(ocs, normal_);
    return filer->filerStatus();
}
Acad::ErrorStatus AcDbArc::dxfOutFields(AcDbDxfFiler* filer) const {
    AcDbEntity::dxfOutFields(filer);
    WriteCircleGroups(filer, center_, normal_, radius_, thickness_);
    filer->writeSubclassMarker("AcDbArc");
    filer->writeDouble(50, start_ * kDegrees);
    filer->writeDouble(51, end_ * kDegrees);
    return filer->filerStatus();
}

// ---------------------------------------------------------------------------------------------
// Ellipse

AcDbEllipse::AcDbEllipse(const AcGePoint3d& center, const AcGeVector3d& normal,
                         const AcGeVector3d& majorAxis, double radiusRatio, double startAngle,
                         double endAngle)
    : center_(center),
      normal_(normal.normal()),
      major_(majorAxis),
      ratio_(radiusRatio),
      start_(startAngle),
      end_(endAngle) {}

AcGeVector3d AcDbEllipse::minorAxis() const {
    return normal_.crossProduct(major_) * ratio_;
}

Acad::ErrorStatus AcDbEllipse::set(const AcGePoint3d& center, const AcGeVector3d& normal,
                                   const AcGeVector3d& majorAxis, double radiusRatio,
                                   double startAngle, double endAngle) {
    if (majorAxis.isZeroLength() || normal.isZeroLength() || !(radiusRatio > 0) ||
        radiusRatio > 1) {
        return Acad::eInvalidInput;
    }
    if (!assertWriteEnabled()) return Acad::eNotOpenForWrite;
    center_ = center;
    normal_ = normal.normal();
    major_ = majorAxis;
    ratio_ = radiusRatio;
    start_ = startAngle;
    end_ = endAngle;
    return Acad::eOk;
}

bool AcDbEllipse::isClosed() const {
    return std::fabs(end_ - start_ - 2 * kPi) < 1e-12;
}
Acad::ErrorStatus AcDbEllipse::getStartParam(double& param) const {
    param = start_;
    return Acad::eOk;
}
Acad::ErrorStatus AcDbEllipse::getEndParam(double& param) const {
    param = end_ > start_ ? end_ : end_ + 2 * kPi;
    return Acad::eOk;
}
Acad::ErrorStatus AcDbEllipse::getPointAtParam(double param, AcGePoint3d& point) const {
    point = center_ + major_ * std::cos(param) + minorAxis() * std::sin(param);
    return Acad::eOk;
}

// An ellipse under any affine transform stays an ellipse: the images of two conjugate
// semi-diameters are conjugate again, and the axes follow from them in closed form.
Acad::ErrorStatus AcDbEllipse::transformBy(const AcGeMatrix3d& m) {
    AcGeVector3d a = major_, b = minorAxis();
    a.transformBy(m);
    b.transformBy(m);
    AcGePoint3d c = center_;
    c.transformBy(m);
    AcGeVector3d n = a.crossProduct(b);
    if (n.isZeroLength()) return Acad::eDegenerateGeometry;
    // Points are c + a cos t + b sin t; the axes lie at the t0 where |a cos t + b sin t| is
    // extreme: tan 2 t0 = 2 a.b / (a.a - b.b).
    const double t0 = 0.5 * std::atan2(2 * a.dotProduct(b), a.dotProduct(a) - b.dotProduct(b));
    AcGeVector3d major = a * std::cos(t0) + b * std::sin(t0);
    AcGeVector3d minor = a * -std::sin(t0) + b * std::cos(t0);
    double shift = t0;
    if (minor.length() > major.length()) {
        std::swap(major, minor);
        major = major * -1.0;
        shift += kPi / 2;
    }
    if (!assertWriteEnabled()) return Acad::eNotOpenForWrite;
    const bool flipped = n.normal().dotProduct(major.crossProduct(minor)) < 0;
    center_ = c;
    major_ = major;
    ratio_ = major.length() > 0 ? minor.length() / major.length() : 1;
    normal_ = major.crossProduct(minor).normal();
    if (flipped) normal_ = normal_ * -1.0;
    if (!isClosed()) {
        double s = start_ - shift, e = end_ - shift;
        if (flipped) {
            const double s2 = -e, e2 = -s;
            s = s2;
            e = e2;
        }
        start_ = zun::cad::NormalizeAngle(s);
        end_ = zun::cad::NormalizeAngle(e);
        if (end_ <= start_) end_ += 2 * kPi;
    }
    return Acad::eOk;
}

Acad::ErrorStatus AcDbEllipse::dxfInFields(AcDbDxfFiler* filer) {
    AcDbEntity::dxfInFields(filer);
    ReadOwnGroups(filer, [&](const DxfGroup& g) {
        ReadCoordinate(g, 10, center_);
        ReadVector(g, 11, major_);
        ReadVector(g, 210, normal_);
        if (g.code == 40) ratio_ = g.asDouble();
        if (g.code == 41) start_ = g.asDouble();
        if (g.code == 42) end_ = g.asDouble();
    });
    zun::cad::SettleNormal(normal_);
    return filer->filerStatus();
}

Acad::ErrorStatus AcDbEllipse::dxfOutFields(AcDbDxfFiler* filer) const {
    AcDbEntity::dxfOutFields(filer);
    filer->writeSubclassMarker("AcDbEllipse");
    filer->writePoint3d(10, center_);
    filer->writeVector3d(11, major_);
    filer->writeVector3d(210, normal_);
    filer->writeDouble(40, ratio_);
    filer->writeDouble(41, start_);
    filer->writeDouble(42, end_);
    return filer->filerStatus();
}

// ---------------------------------------------------------------------------------------------
// Point

Acad::ErrorStatus AcDbPoint::setPosition(const AcGePoint3d& p) {
    if (!assertWriteEnabled()) return Acad::eNotOpenForWrite;
    position_ = p;
    return Acad::eOk;
}
Acad::ErrorStatus AcDbPoint::transformBy(const AcGeMatrix3d& m) {
    if (!assertWriteEnabled()) return Acad::eNotOpenForWrite;
    position_.transformBy(m);
    normal_.transformBy(m);
    normal_ = normal_.isZeroLength() ? AcGeVector3d::kZAxis : normal_.normal();
    return Acad::eOk;
}
Acad::ErrorStatus AcDbPoint::getGeomExtents(AcDbExtents& extents) const {
    extents = AcDbExtents(position_, position_);
    return Acad::eOk;
}
void AcDbPoint::zunStrokes(std::vector<AcGePoint3dArray>& strokes, double) const {
    strokes.push_back({position_});
}
Acad::ErrorStatus AcDbPoint::dxfInFields(AcDbDxfFiler* filer) {
    AcDbEntity::dxfInFields(filer);
    ReadOwnGroups(filer, [&](const DxfGroup& g) {
        ReadCoordinate(g, 10, position_);
        ReadVector(g, 210, normal_);
        if (g.code == 39) thickness_ = g.asDouble();
    });
    return filer->filerStatus();
}
Acad::ErrorStatus AcDbPoint::dxfOutFields(AcDbDxfFiler* filer) const {
    AcDbEntity::dxfOutFields(filer);
    filer->writeSubclassMarker("AcDbPoint");
    filer->writePoint3d(10, position_);
    if (thickness_ != 0) filer->writeDouble(39, thickness_);
    WriteNormal(filer, normal_);
    return filer->filerStatus();
}

// ---------------------------------------------------------------------------------------------
// Solid

AcDbSolid::AcDbSolid(const AcGePoint3d& p0, const AcGePoint3d& p1, const AcGePoint3d& p2,
                     const AcGePoint3d& p3)
    : corners_{p0, p1, p2, p3} {}

Acad::ErrorStatus AcDbSolid::getPointAt(uint16_t index, AcGePoint3d& point) const {
    if (index > 3) return Acad::eInvalidIndex;
    point = corners_[index];
    return Acad::eOk;
}
Acad::ErrorStatus AcDbSolid::setPointAt(uint16_t index, const AcGePoint3d& point) {
    if (index > 3) return Acad::eInvalidIndex;
    if (!assertWriteEnabled()) return Acad::eNotOpenForWrite;
    corners_[index] = point;
    return Acad::eOk;
}
Acad::ErrorStatus AcDbSolid::transformBy(const AcGeMatrix3d& m) {
    if (!assertWriteEnabled()) return Acad::eNotOpenForWrite;
    // Corners are kept in world coordinates here and written in object coordinates.
    for (AcGePoint3d& p : corners_) p.transformBy(m);
    normal_.transformBy(m);
    normal_ = normal_.isZeroLength() ? AcGeVector3d::kZAxis : normal_.normal();
    return Acad::eOk;
}
Acad::ErrorStatus AcDbSolid::getGeomExtents(AcDbExtents& extents) const {
    extents = AcDbExtents();
    for (const AcGePoint3d& p : corners_) extents.addPoint(p);
    return Acad::eOk;
}
Acad::ErrorStatus AcDbSolid::explode(AcDbVoidPtrArray& entities) const {
    // The outline, in drawing order of the corners: 1, 2, 4, 3.
    const int order[4] = {0, 1, 3, 2};
    for (int i = 0; i < 4; ++i) {
        const AcGePoint3d& a = corners_[order[i]];
        const AcGePoint3d& b = corners_[order[(i + 1) % 4]];
        if (a.isEqualTo(b)) continue;
        auto* line = new AcDbLine(a, b);
        line->setLayer(layer());
        line->setColor(color());
        entities.append(line);
    }
    return Acad::eOk;
}
void AcDbSolid::zunStrokes(std::vector<AcGePoint3dArray>& strokes, double) const {
    strokes.push_back({corners_[0], corners_[1], corners_[3], corners_[2], corners_[0]});
}
Acad::ErrorStatus AcDbSolid::dxfInFields(AcDbDxfFiler* filer) {
    AcDbEntity::dxfInFields(filer);
    ReadOwnGroups(filer, [&](const DxfGroup& g) {
        for (int16_t i = 0; i < 4; ++i)
            ReadCoordinate(g, static_cast<int16_t>(10 + i), corners_[i]);
        ReadVector(g, 210, normal_);
        if (g.code == 39) thickness_ = g.asDouble();
    });
    if (normal_.isZeroLength()) normal_ = AcGeVector3d::kZAxis;
    const AcGeMatrix3d toWorld = zun::cad::ObjectToWorld(normal_);
    for (AcGePoint3d& p : corners_) p.transformBy(toWorld);
    return filer->filerStatus();
}
Acad::ErrorStatus AcDbSolid::dxfOutFields(AcDbDxfFiler* filer) const {
    AcDbEntity::dxfOutFields(filer);
    filer->writeSubclassMarker("AcDbTrace");
    const AcGeMatrix3d toObject = zun::cad::WorldToObject(normal_);
    for (int16_t i = 0; i < 4; ++i) {
        filer->writePoint3d(static_cast<int16_t>(10 + i),
                            AcGePoint3d(corners_[i]).transformBy(toObject));
    }
    if (thickness_ != 0) filer->writeDouble(39, thickness_);
    WriteNormal(filer, normal_);
    return filer->filerStatus();
}
