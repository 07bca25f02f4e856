// Polylines: the lightweight polyline (2D vertices with bulges in its plane) and the old-style 2D
// and 3D polylines made of a header, vertex entities and an end marker.
//
// A bulge b on the segment from P to Q is tan(theta / 4), theta the arc's included angle, positive
// counter-clockwise in the plane; the arc's sagitta is |b| * |PQ| / 2. A segment's points at
// parameter t in [0, 1] follow from the arc's centre and radius, so strokes, extents and explode
// all work from the same arc.
#include <cmath>

#include "platform/cad/database_internal.h"
#include "platform/cad/dxf_entity_groups.h"

using zun::cad::DxfGroup;
using zun::cad::kPi;
using zun::cad::ReadOwnGroups;

namespace {

constexpr double kFlatBulge = 1e-12;

struct BulgeArc {
    AcGePoint2d center;
    double radius = 0, start = 0, sweep = 0;  // angles in the plane, sweep signed
};

BulgeArc ArcOfBulge(const AcGePoint2d& p, const AcGePoint2d& q, double bulge) {
    BulgeArc arc;
    const double theta = 4 * std::atan(bulge);
    const double chord = p.distanceTo(q);
    arc.radius = chord / (2 * std::sin(std::fabs(theta) / 2));
    const AcGePoint2d mid((p.x + q.x) / 2, (p.y + q.y) / 2);
    // The centre lies on the chord's perpendicular bisector, at distance r cos(theta/2).
    const double d = arc.radius * std::cos(theta / 2);
    const AcGeVector2d along((q.x - p.x) / chord, (q.y - p.y) / chord);
    const AcGeVector2d left(-along.y, along.x);
    const double side = bulge > 0 ? 1 : -1;
    arc.center = mid + left * (d * side);
    arc.start = std::atan2(p.y - arc.center.y, p.x - arc.center.x);
    arc.sweep = theta;
    return arc;
}

AcGePoint2d PointOnSegment(const AcGePoint2d& p, const AcGePoint2d& q, double bulge, double t) {
    if (std::fabs(bulge) < kFlatBulge || p.isEqualTo(q)) {
        return {p.x + (q.x - p.x) * t, p.y + (q.y - p.y) * t};
    }
    const BulgeArc arc = ArcOfBulge(p, q, bulge);
    const double a = arc.start + arc.sweep * t;
    return {arc.center.x + arc.radius * std::cos(a), arc.center.y + arc.radius * std::sin(a)};
}

double SegmentLength(const AcGePoint2d& p, const AcGePoint2d& q, double bulge) {
    if (std::fabs(bulge) < kFlatBulge || p.isEqualTo(q)) return p.distanceTo(q);
    const BulgeArc arc = ArcOfBulge(p, q, bulge);
    return arc.radius * std::fabs(arc.sweep);
}

// Strokes of a chain of segments in a plane (points already in world coordinates through
// `toWorld`), each arc cut into chords within the tolerance.
void StrokeChain(const std::vector<std::pair<AcGePoint3d, double>>& points, bool closed,
                 const AcGeMatrix3d& toWorld, const AcGeMatrix3d& toPlane, double tolerance,
                 std::vector<AcGePoint3dArray>& strokes) {
    AcGePoint3dArray out;
    const size_t n = points.size();
    if (n == 0) return;
    const size_t segments = closed ? n : n - 1;
    out.append(points[0].first);
    for (size_t i = 0; i < segments; ++i) {
        const AcGePoint3d a = AcGePoint3d(points[i].first).transformBy(toPlane);
        const AcGePoint3d b = AcGePoint3d(points[(i + 1) % n].first).transformBy(toPlane);
        const double bulge = points[i].second;
        if (std::fabs(bulge) >= kFlatBulge && !a.isEqualTo(b)) {
            const BulgeArc arc = ArcOfBulge(a.convert2d(), b.convert2d(), bulge);
            const double tol = tolerance > 0 ? tolerance : arc.radius * 1e-3;
            const double step =
                2 * std::acos(std::max(-1.0, 1 - tol / std::max(arc.radius, 1e-300)));
            const int32_t count = std::clamp(
                static_cast<int32_t>(std::ceil(std::fabs(arc.sweep) / std::max(step, 1e-3))), 1,
                1024);
            for (int32_t k = 1; k < count; ++k) {
                const AcGePoint2d p = PointOnSegment(a.convert2d(), b.convert2d(), bulge,
                                                     static_cast<double>(k) / count);
                out.append(AcGePoint3d(p.x, p.y, a.z).transformBy(toWorld));
            }
        }
        out.append(points[(i + 1) % n].first);
    }
    strokes.push_back(out);
}

// Lines and arcs of a chain of segments, for explode.
void ExplodeChain(const std::vector<std::pair<AcGePoint3d, double>>& points, bool closed,
                  const AcGeVector3d& normal, const AcDbEntity& from, AcDbVoidPtrArray& out) {
    const AcGeMatrix3d toPlane = zun::cad::WorldToObject(normal);
    const size_t n = points.size();
    if (n < 2) return;
    const size_t segments = closed ? n : n - 1;
    for (size_t i = 0; i < segments; ++i) {
        const AcGePoint3d& pa = points[i].first;
        const AcGePoint3d& pb = points[(i + 1) % n].first;
        const double bulge = points[i].second;
        AcDbEntity* piece = nullptr;
        if (std::fabs(bulge) < kFlatBulge || pa.isEqualTo(pb)) {
            if (pa.isEqualTo(pb)) continue;
            piece = new AcDbLine(pa, pb);
        } else {
            const AcGePoint3d a = AcGePoint3d(pa).transformBy(toPlane);
            const AcGePoint3d b = AcGePoint3d(pb).transformBy(toPlane);
            const BulgeArc arc = ArcOfBulge(a.convert2d(), b.convert2d(), bulge);
            double s = arc.start, e = arc.start + arc.sweep;
            if (arc.sweep < 0) std::swap(s, e);
            const AcGePoint3d center = AcGePoint3d(arc.center.x, arc.center.y, a.z)
                                           .transformBy(zun::cad::ObjectToWorld(normal));
            piece = new AcDbArc(center, normal, arc.radius, zun::cad::NormalizeAngle(s),
                                zun::cad::NormalizeAngle(e));
        }
        piece->setLayer(from.layer());
        piece->setColor(from.color());
        piece->setLinetype(from.linetype());
        out.append(piece);
    }
}

// The world points of a lightweight polyline's vertices, each with the bulge of the segment
// that starts there.
std::vector<std::pair<AcGePoint3d, double>> ChainOf(const AcDbPolyline& pline) {
    std::vector<std::pair<AcGePoint3d, double>> points;
    for (uint32_t i = 0; i < pline.numVerts(); ++i) {
        AcGePoint3d p;
        double bulge = 0;
        pline.getPointAt(i, p);
        pline.getBulgeAt(i, bulge);
        points.emplace_back(p, bulge);
    }
    return points;
}

// The normal of the plane an old-style polyline lies in: a 3D one has none of its own.
AcGeVector3d PlaneNormal(const AcDbOldPolyline& pline) {
    const auto* p2 = AcDb2dPolyline::cast(&pline);
    return p2 ? p2->normal() : AcGeVector3d::kZAxis;
}

}  // namespace

// ---------------------------------------------------------------------------------------------
// Lightweight polyline

Acad::ErrorStatus AcDbPolyline::addVertexAt(uint32_t index, const AcGePoint2d& point, double bulge,
                                            double startWidth, double endWidth) {
    if (!assertWriteEnabled()) return Acad::eNotOpenForWrite;
    Vertex v;
    v.point = point;
    v.bulge = bulge;
    v.startWidth = startWidth < 0 ? 0 : startWidth;
    v.endWidth = endWidth < 0 ? 0 : endWidth;
    if (index > vertices_.size()) index = static_cast<uint32_t>(vertices_.size());
    vertices_.insert(vertices_.begin() + index, v);
    return Acad::eOk;
}
Acad::ErrorStatus AcDbPolyline::removeVertexAt(uint32_t index) {
    if (index >= vertices_.size()) return Acad::eInvalidIndex;
    if (!assertWriteEnabled()) return Acad::eNotOpenForWrite;
    vertices_.erase(vertices_.begin() + index);
    return Acad::eOk;
}
Acad::ErrorStatus AcDbPolyline::getPointAt(uint32_t index, AcGePoint2d& point) const {
    if (index >= vertices_.size()) return Acad::eInvalidIndex;
    point = vertices_[index].point;
    return Acad::eOk;
}
Acad::ErrorStatus AcDbPolyline::getPointAt(uint32_t index, AcGePoint3d& point) const {
    if (index >= vertices_.size()) return Acad::eInvalidIndex;
    const AcGePoint2d& p = vertices_[index].point;
    point = AcGePoint3d(p.x, p.y, elevation_).transformBy(zun::cad::ObjectToWorld(normal_));
    return Acad::eOk;
}
Acad::ErrorStatus AcDbPolyline::setPointAt(uint32_t index, const AcGePoint2d& point) {
    if (index >= vertices_.size()) return Acad::eInvalidIndex;
    if (!assertWriteEnabled()) return Acad::eNotOpenForWrite;
    vertices_[index].point = point;
    return Acad::eOk;
}
Acad::ErrorStatus AcDbPolyline::getBulgeAt(uint32_t index, double& bulge) const {
    if (index >= vertices_.size()) return Acad::eInvalidIndex;
    bulge = vertices_[index].bulge;
    return Acad::eOk;
}
Acad::ErrorStatus AcDbPolyline::setBulgeAt(uint32_t index, double bulge) {
    if (index >= vertices_.size()) return Acad::eInvalidIndex;
    if (!assertWriteEnabled()) return Acad::eNotOpenForWrite;
    vertices_[index].bulge = bulge;
    return Acad::eOk;
}
Acad::ErrorStatus AcDbPolyline::getWidthsAt(uint32_t index, double& s, double& e) const {
    if (index >= vertices_.size()) return Acad::eInvalidIndex;
    s = hasConstantWidth_ ? constantWidth_ : vertices_[index].startWidth;
    e = hasConstantWidth_ ? constantWidth_ : vertices_[index].endWidth;
    return Acad::eOk;
}
Acad::ErrorStatus AcDbPolyline::setWidthsAt(uint32_t index, double s, double e) {
    if (index >= vertices_.size()) return Acad::eInvalidIndex;
    if (s < 0 || e < 0) return Acad::eNegativeValueNotAllowed;
    if (!assertWriteEnabled()) return Acad::eNotOpenForWrite;
    hasConstantWidth_ = false;
    vertices_[index].startWidth = s;
    vertices_[index].endWidth = e;
    return Acad::eOk;
}
Acad::ErrorStatus AcDbPolyline::getConstantWidth(double& width) const {
    width = constantWidth_;
    return hasConstantWidth_ ? Acad::eOk : Acad::eNotApplicable;
}
Acad::ErrorStatus AcDbPolyline::setConstantWidth(double width) {
    if (width < 0) return Acad::eNegativeValueNotAllowed;
    if (!assertWriteEnabled()) return Acad::eNotOpenForWrite;
    constantWidth_ = width;
    hasConstantWidth_ = true;
    for (Vertex& v : vertices_) v.startWidth = v.endWidth = width;
    return Acad::eOk;
}
void AcDbPolyline::setClosed(bool closed) {
    if (assertWriteEnabled()) closed_ = closed;
}
void AcDbPolyline::setPlinegen(bool plinegen) {
    if (assertWriteEnabled()) plinegen_ = plinegen;
}
void AcDbPolyline::setElevation(double elevation) {
    if (assertWriteEnabled()) elevation_ = elevation;
}
Acad::ErrorStatus AcDbPolyline::setThickness(double t) {
    if (!assertWriteEnabled()) return Acad::eNotOpenForWrite;
    thickness_ = t;
    return Acad::eOk;
}
Acad::ErrorStatus AcDbPolyline::setNormal(const AcGeVector3d& n) {
    if (n.isZeroLength()) return Acad::eInvalidInput;
    if (!assertWriteEnabled()) return Acad::eNotOpenForWrite;
    normal_ = n.normal();
    return Acad::eOk;
}
bool AcDbPolyline::hasBulges() const {
    for (const Vertex& v : vertices_) {
        if (v.bulge != 0) return true;
    }
    return false;
}
bool AcDbPolyline::hasWidth() const {
    if (hasConstantWidth_ && constantWidth_ != 0) return true;
    for (const Vertex& v : vertices_) {
        if (v.startWidth != 0 || v.endWidth != 0) return true;
    }
    return false;
}

// Parameter i is vertex i; the segment from vertex i covers (i, i + 1).
Acad::ErrorStatus AcDbPolyline::getEndParam(double& param) const {
    if (vertices_.empty()) return Acad::eDegenerateGeometry;
    param = static_cast<double>(closed_ ? vertices_.size() : vertices_.size() - 1);
    return Acad::eOk;
}
Acad::ErrorStatus AcDbPolyline::getPointAtParam(double param, AcGePoint3d& point) const {
    double end = 0;
    if (getEndParam(end) != Acad::eOk || param < 0 || param > end + 1e-12)
        return Acad::eInvalidInput;
    const size_t n = vertices_.size();
    size_t i = static_cast<size_t>(std::floor(param));
    if (i >= (closed_ ? n : n - 1)) i = (closed_ ? n : n - 1) == 0 ? 0 : (closed_ ? n : n - 1) - 1;
    const double t = n == 1 ? 0 : param - static_cast<double>(i);
    const AcGePoint2d p = n == 1 ? vertices_[0].point
                                 : PointOnSegment(vertices_[i].point, vertices_[(i + 1) % n].point,
                                                  vertices_[i].bulge, t);
    point = AcGePoint3d(p.x, p.y, elevation_).transformBy(zun::cad::ObjectToWorld(normal_));
    return Acad::eOk;
}
Acad::ErrorStatus AcDbPolyline::getDistAtParam(double param, double& distance) const {
    double end = 0;
    if (getEndParam(end) != Acad::eOk || param < 0 || param > end + 1e-12)
        return Acad::eInvalidInput;
    distance = 0;
    const size_t n = vertices_.size();
    for (size_t i = 0; i + 1 <= static_cast<size_t>(std::floor(param)) && i < n; ++i) {
        distance +=
            SegmentLength(vertices_[i].point, vertices_[(i + 1) % n].point, vertices_[i].bulge);
    }
    const size_t i = static_cast<size_t>(std::floor(param));
    const double t = param - static_cast<double>(i);
    if (t > 0 && i < n) {
        const AcGePoint2d& p = vertices_[i].point;
        const AcGePoint2d& q = vertices_[(i + 1) % n].point;
        distance += SegmentLength(p, q, vertices_[i].bulge) * t;
    }
    return Acad::eOk;
}
Acad::ErrorStatus AcDbPolyline::getArea(double& area) const {
    // Shoelace over the vertices plus each bulge's circular segment, signed by its direction.
    area = 0;
    const size_t n = vertices_.size();
    if (n < 2) return Acad::eOk;
    for (size_t i = 0; i < n; ++i) {
        const AcGePoint2d& p = vertices_[i].point;
        const AcGePoint2d& q = vertices_[(i + 1) % n].point;
        area += (p.x * q.y - q.x * p.y) / 2;
        const double b = vertices_[i].bulge;
        if (std::fabs(b) >= kFlatBulge && !p.isEqualTo(q)) {
            const BulgeArc arc = ArcOfBulge(p, q, b);
            const double theta = std::fabs(arc.sweep);
            const double segment = arc.radius * arc.radius * (theta - std::sin(theta)) / 2;
            area += b > 0 ? segment : -segment;
        }
    }
    area = std::fabs(area);
    return Acad::eOk;
}
Acad::ErrorStatus AcDbPolyline::transformBy(const AcGeMatrix3d& m) {
    // The vertices move in world coordinates and are taken back into the new plane; bulges
    // keep their value when the plane keeps its handedness and change sign when mirrored.
    AcGeVector3d n = normal_;
    n.transformBy(m);
    if (n.isZeroLength()) return Acad::eCannotScaleNonUniformly;
    if (!m.isUniScaledOrtho() && hasBulges()) return Acad::eCannotScaleNonUniformly;
    if (!assertWriteEnabled()) return Acad::eNotOpenForWrite;
    const AcGeMatrix3d toWorld = zun::cad::ObjectToWorld(normal_);
    n.normalize();
    // The normal is carried as a vector; under a mirror the arcs then turn the other way round
    // seen from it, so the bulges change sign.
    const bool mirrored = m.det() < 0;
    const AcGeMatrix3d toPlane = zun::cad::WorldToObject(n);
    double z = elevation_;
    const double scale = m.scale();
    for (Vertex& v : vertices_) {
        AcGePoint3d p = AcGePoint3d(v.point.x, v.point.y, elevation_).transformBy(toWorld);
        p.transformBy(m).transformBy(toPlane);
        v.point = p.convert2d();
        z = p.z;
        if (mirrored) v.bulge = -v.bulge;
        v.startWidth *= scale;
        v.endWidth *= scale;
    }
    constantWidth_ *= scale;
    elevation_ = z;
    normal_ = n;
    return Acad::eOk;
}
Acad::ErrorStatus AcDbPolyline::explode(AcDbVoidPtrArray& entities) const {
    const std::vector<std::pair<AcGePoint3d, double>> points = ChainOf(*this);
    ExplodeChain(points, closed_, normal_, *this, entities);
    return Acad::eOk;
}
void AcDbPolyline::zunStrokes(std::vector<AcGePoint3dArray>& strokes, double tolerance) const {
    const std::vector<std::pair<AcGePoint3d, double>> points = ChainOf(*this);
    StrokeChain(points, closed_, zun::cad::ObjectToWorld(normal_), zun::cad::WorldToObject(normal_),
                tolerance, strokes);
}
Acad::ErrorStatus AcDbPolyline::dxfInFields(AcDbDxfFiler* filer) {
    AcDbEntity::dxfInFields(filer);
    vertices_.clear();
    ReadOwnGroups(filer, [&](const DxfGroup& g) {
        if (zun::cad::ReadNormal(g, normal_)) return;
        switch (g.code) {
            case 70: {
                const int32_t f = g.asInt();
                closed_ = (f & 1) != 0;
                plinegen_ = (f & 128) != 0;
                break;
            }
            case 43:
                constantWidth_ = g.asDouble();
                hasConstantWidth_ = true;
                break;
            case 38:
                elevation_ = g.asDouble();
                break;
            case 39:
                thickness_ = g.asDouble();
                break;
            case 10:
                vertices_.push_back({{g.asDouble(), 0}, 0, constantWidth_, constantWidth_, 0});
                break;
            case 20:
                if (!vertices_.empty()) vertices_.back().point.y = g.asDouble();
                break;
            case 40:
                if (!vertices_.empty()) vertices_.back().startWidth = g.asDouble();
                break;
            case 41:
                if (!vertices_.empty()) vertices_.back().endWidth = g.asDouble();
                break;
            case 42:
                if (!vertices_.empty()) vertices_.back().bulge = g.asDouble();
                break;
            case 91:
                if (!vertices_.empty()) vertices_.back().id = g.asInt();
                break;
            default:
                break;
        }
    });
    zun::cad::SettleNormal(normal_);
    return filer->filerStatus();
}
Acad::ErrorStatus AcDbPolyline::dxfOutFields(AcDbDxfFiler* filer) const {
    AcDbEntity::dxfOutFields(filer);
    filer->writeSubclassMarker("AcDbPolyline");
    filer->writeInt32(90, static_cast<int32_t>(vertices_.size()));
    filer->writeInt16(70, static_cast<int16_t>((closed_ ? 1 : 0) | (plinegen_ ? 128 : 0)));
    if (hasConstantWidth_) filer->writeDouble(43, constantWidth_);
    if (elevation_ != 0) filer->writeDouble(38, elevation_);
    if (thickness_ != 0) filer->writeDouble(39, thickness_);
    for (const Vertex& v : vertices_) {
        filer->writePoint2d(10, v.point);
        if (v.id != 0) filer->writeInt32(91, v.id);
        if (!hasConstantWidth_ && (v.startWidth != 0 || v.endWidth != 0)) {
            filer->writeDouble(40, v.startWidth);
            filer->writeDouble(41, v.endWidth);
        }
        if (v.bulge != 0) filer->writeDouble(42, v.bulge);
    }
    zun::cad::WriteNormal(filer, normal_);
    return filer->filerStatus();
}

// ---------------------------------------------------------------------------------------------
// Vertices

Acad::ErrorStatus AcDb2dVertex::setPosition(const AcGePoint3d& p) {
    if (!assertWriteEnabled()) return Acad::eNotOpenForWrite;
    position_ = p;
    return Acad::eOk;
}
Acad::ErrorStatus AcDb2dVertex::setBulge(double bulge) {
    if (!assertWriteEnabled()) return Acad::eNotOpenForWrite;
    bulge_ = bulge;
    return Acad::eOk;
}
Acad::ErrorStatus AcDb2dVertex::setStartWidth(double w) {
    if (!assertWriteEnabled()) return Acad::eNotOpenForWrite;
    startWidth_ = w;
    return Acad::eOk;
}
Acad::ErrorStatus AcDb2dVertex::setEndWidth(double w) {
    if (!assertWriteEnabled()) return Acad::eNotOpenForWrite;
    endWidth_ = w;
    return Acad::eOk;
}
AcDb::Vertex2dType AcDb2dVertex::vertexType() const {
    if (flags_ & 16) return AcDb::k2dSplineCtlVertex;
    if (flags_ & 8) return AcDb::k2dSplineFitVertex;
    if (flags_ & 1) return AcDb::k2dCurveFitVertex;
    return AcDb::k2dVertex;
}
Acad::ErrorStatus AcDb2dVertex::dxfInFields(AcDbDxfFiler* filer) {
    AcDbEntity::dxfInFields(filer);
    ReadOwnGroups(filer, [&](const DxfGroup& g) {
        if (zun::cad::ReadCoordinate(g, 10, position_)) return;
        switch (g.code) {
            case 40:
                startWidth_ = g.asDouble();
                break;
            case 41:
                endWidth_ = g.asDouble();
                break;
            case 42:
                bulge_ = g.asDouble();
                break;
            case 50:
                tangent_ = g.asDouble();
                break;
            case 70:
                flags_ = static_cast<int16_t>(g.asInt());
                break;
            default:
                break;
        }
    });
    return filer->filerStatus();
}
Acad::ErrorStatus AcDb2dVertex::dxfOutFields(AcDbDxfFiler* filer) const {
    AcDbEntity::dxfOutFields(filer);
    filer->writeSubclassMarker("AcDbVertex");
    filer->writeSubclassMarker("AcDb2dVertex");
    filer->writePoint3d(10, position_);
    if (startWidth_ != 0) filer->writeDouble(40, startWidth_);
    if (endWidth_ != 0) filer->writeDouble(41, endWidth_);
    if (bulge_ != 0) filer->writeDouble(42, bulge_);
    filer->writeInt16(70, flags_);
    if (flags_ & 2) filer->writeDouble(50, tangent_);
    return filer->filerStatus();
}

Acad::ErrorStatus AcDb3dPolylineVertex::setPosition(const AcGePoint3d& p) {
    if (!assertWriteEnabled()) return Acad::eNotOpenForWrite;
    position_ = p;
    return Acad::eOk;
}
Acad::ErrorStatus AcDb3dPolylineVertex::dxfInFields(AcDbDxfFiler* filer) {
    AcDbEntity::dxfInFields(filer);
    subclasses_.clear();
    extras_.clear();
    while (const DxfGroup* g = filer->next()) {
        if (zun::cad::ReadCoordinate(*g, 10, position_)) continue;
        switch (g->code) {
            case 100:
                subclasses_.push_back(g->value);
                break;
            case 70:
                flags_ = static_cast<int16_t>(g->asInt());
                break;
            case 8:
            case 6:
            case 62:
            case 370:
            case 48:
            case 60:
            case 67:
                break;
            default:
                extras_.push_back(*g);
                break;
        }
    }
    return filer->filerStatus();
}
Acad::ErrorStatus AcDb3dPolylineVertex::dxfOutFields(AcDbDxfFiler* filer) const {
    AcDbEntity::dxfOutFields(filer);
    if (subclasses_.empty()) {
        filer->writeSubclassMarker("AcDbVertex");
        filer->writeSubclassMarker("AcDb3dPolylineVertex");
    } else {
        for (const std::string& name : subclasses_) filer->writeSubclassMarker(name.c_str());
    }
    filer->writePoint3d(10, position_);
    filer->writeInt16(70, flags_);
    for (const DxfGroup& g : extras_) filer->writeRaw(g);
    return filer->filerStatus();
}

AcDbEntity* AcDbObjectIterator::entity() const {
    const AcDbObjectId id = objectId();
    return id.slot() && id.slot()->object ? AcDbEntity::cast(id.slot()->object.get()) : nullptr;
}

// ---------------------------------------------------------------------------------------------
// Old-style polylines

AcDbOldPolyline::~AcDbOldPolyline() = default;

Acad::ErrorStatus AcDbOldPolyline::appendVertex(AcDbObjectId& id, AcDbVertex* vertex) {
    id = AcDbObjectId();
    if (!vertex) return Acad::eNullEntityPointer;
    if (!assertWriteEnabled()) return Acad::eNotOpenForWrite;
    vertex->setLayer(layer());
    if (AcDbDatabase* db = database()) {
        const Acad::ErrorStatus status = db->addAcDbObject(id, vertex);
        if (status != Acad::eOk) return status;
        vertex->zunSetOwnerRaw(objectId());
        vertexIds_.push_back(id);
        return Acad::eOk;
    }
    pending_.emplace_back(vertex);
    return Acad::eOk;
}

void AcDbOldPolyline::zunMoveIntoDatabase() {
    zun::cad::MoveSubentitiesIntoDatabase(*this, pending_, vertexIds_, seqend_);
}

AcDbObjectIterator* AcDbOldPolyline::vertexIterator() const {
    return new AcDbObjectIterator(vertexIds_);
}

Acad::ErrorStatus AcDbOldPolyline::makeClosed() {
    if (!assertWriteEnabled()) return Acad::eNotOpenForWrite;
    flags_ = static_cast<int16_t>(flags_ | 1);
    return Acad::eOk;
}
Acad::ErrorStatus AcDbOldPolyline::makeOpen() {
    if (!assertWriteEnabled()) return Acad::eNotOpenForWrite;
    flags_ = static_cast<int16_t>(flags_ & ~1);
    return Acad::eOk;
}

void AcDbOldPolyline::zunSetSubentities(std::vector<AcDbObjectId> vertices, AcDbObjectId seqend) {
    vertexIds_ = std::move(vertices);
    seqend_ = seqend;
}

Acad::ErrorStatus AcDbOldPolyline::getEndParam(double& param) const {
    std::vector<std::pair<AcGePoint3d, double>> points;
    vertexPoints(points);
    if (points.empty()) return Acad::eDegenerateGeometry;
    param = static_cast<double>(isClosed() ? points.size() : points.size() - 1);
    return Acad::eOk;
}

Acad::ErrorStatus AcDbOldPolyline::getPointAtParam(double param, AcGePoint3d& point) const {
    std::vector<std::pair<AcGePoint3d, double>> points;
    vertexPoints(points);
    const size_t n = points.size();
    if (n == 0) return Acad::eDegenerateGeometry;
    const size_t segments = isClosed() ? n : n - 1;
    if (param < 0 || param > static_cast<double>(segments) + 1e-12) return Acad::eInvalidInput;
    size_t i = static_cast<size_t>(std::floor(param));
    if (i >= segments) i = segments == 0 ? 0 : segments - 1;
    const double t = n == 1 ? 0 : param - static_cast<double>(i);
    const AcGePoint3d& a = points[i].first;
    const AcGePoint3d& b = points[(i + 1) % n].first;
    point = a + (b - a) * t;
    return Acad::eOk;
}

Acad::ErrorStatus AcDbOldPolyline::transformBy(const AcGeMatrix3d& m) {
    if (!assertWriteEnabled()) return Acad::eNotOpenForWrite;
    for (const AcDbObjectId& id : vertexIds_) {
        AcDbObject* object = nullptr;
        if (acdbOpenObject(object, id, AcDb::kForWrite) != Acad::eOk) continue;
        if (auto* v3 = AcDb3dPolylineVertex::cast(object)) {
            AcGePoint3d p = v3->position();
            v3->setPosition(p.transformBy(m));
        }
        object->close();
    }
    for (auto& v : pending_) {
        if (auto* v3 = AcDb3dPolylineVertex::cast(v.get())) {
            AcGePoint3d p = v3->position();
            v3->setPosition(p.transformBy(m));
        }
    }
    return Acad::eOk;
}

Acad::ErrorStatus AcDbOldPolyline::explode(AcDbVoidPtrArray& entities) const {
    std::vector<std::pair<AcGePoint3d, double>> points;
    vertexPoints(points);
    ExplodeChain(points, isClosed(), PlaneNormal(*this), *this, entities);
    return Acad::eOk;
}

void AcDbOldPolyline::zunStrokes(std::vector<AcGePoint3dArray>& strokes, double tolerance) const {
    std::vector<std::pair<AcGePoint3d, double>> points;
    vertexPoints(points);
    const AcGeVector3d n = PlaneNormal(*this);
    StrokeChain(points, isClosed(), zun::cad::ObjectToWorld(n), zun::cad::WorldToObject(n),
                tolerance, strokes);
}

AcDb2dPolyline::AcDb2dPolyline(AcDb::Poly2dType type, const AcGePoint3dArray& vertices,
                               double elevation, bool closed, double defaultStartWidth,
                               double defaultEndWidth)
    : elevation_(elevation), startWidth_(defaultStartWidth), endWidth_(defaultEndWidth) {
    flags_ = static_cast<int16_t>(closed ? 1 : 0);
    curveType_ = type == AcDb::k2dQuadSplinePoly ? 5 : type == AcDb::k2dCubicSplinePoly ? 6 : 0;
    for (const AcGePoint3d& p : vertices) {
        pending_.emplace_back(new AcDb2dVertex(AcGePoint3d(p.x, p.y, elevation)));
    }
}

AcDb::Poly2dType AcDb2dPolyline::polyType() const {
    if (curveType_ == 5) return AcDb::k2dQuadSplinePoly;
    if (curveType_ == 6) return AcDb::k2dCubicSplinePoly;
    if (flags_ & 2) return AcDb::k2dFitCurvePoly;
    return AcDb::k2dSimplePoly;
}

void AcDb2dPolyline::setElevation(double e) {
    if (assertWriteEnabled()) elevation_ = e;
}

Acad::ErrorStatus AcDb2dPolyline::setNormal(const AcGeVector3d& n) {
    if (n.isZeroLength()) return Acad::eInvalidInput;
    if (!assertWriteEnabled()) return Acad::eNotOpenForWrite;
    normal_ = n.normal();
    return Acad::eOk;
}

AcGePoint3d AcDb2dPolyline::vertexPosition(const AcDb2dVertex& vertex) const {
    const AcGePoint3d p = vertex.position();
    return AcGePoint3d(p.x, p.y, elevation_).transformBy(zun::cad::ObjectToWorld(normal_));
}

void AcDb2dPolyline::vertexPoints(std::vector<std::pair<AcGePoint3d, double>>& points) const {
    const auto add = [&](const AcDb2dVertex& v) {
        if (v.zunFlags() & 16) return;  // spline frame control points are not on the curve
        points.emplace_back(vertexPosition(v), v.bulge());
    };
    for (const AcDbObjectId& id : vertexIds_) {
        if (id.isErased() || !id.slot() || !id.slot()->object) continue;
        if (const auto* v = AcDb2dVertex::cast(id.slot()->object.get())) add(*v);
    }
    for (const auto& v : pending_) {
        if (const auto* v2 = AcDb2dVertex::cast(v.get())) add(*v2);
    }
}

Acad::ErrorStatus AcDb2dPolyline::transformBy(const AcGeMatrix3d& m) {
    // Vertices are in the plane's coordinates: move them through world coordinates into the
    // transformed plane.
    AcGeVector3d n = normal_;
    n.transformBy(m);
    if (n.isZeroLength()) return Acad::eCannotScaleNonUniformly;
    if (!assertWriteEnabled()) return Acad::eNotOpenForWrite;
    n.normalize();
    const AcGeMatrix3d toWorld = zun::cad::ObjectToWorld(normal_);
    const AcGeMatrix3d toPlane = zun::cad::WorldToObject(n);
    const bool mirrored = m.det() < 0;
    double z = elevation_;
    const auto move = [&](AcDb2dVertex& v) {
        const AcGePoint3d q = v.position();
        AcGePoint3d p = AcGePoint3d(q.x, q.y, elevation_).transformBy(toWorld);
        p.transformBy(m).transformBy(toPlane);
        z = p.z;
        v.setPosition(AcGePoint3d(p.x, p.y, p.z));
        if (mirrored) v.setBulge(-v.bulge());
    };
    for (const AcDbObjectId& id : vertexIds_) {
        AcDb2dVertex* v = nullptr;
        if (acdbOpenObject(v, id, AcDb::kForWrite) != Acad::eOk) continue;
        move(*v);
        v->close();
    }
    for (auto& v : pending_) {
        if (auto* v2 = AcDb2dVertex::cast(v.get())) move(*v2);
    }
    elevation_ = z;
    normal_ = n;
    return Acad::eOk;
}

Acad::ErrorStatus AcDb2dPolyline::dxfInFields(AcDbDxfFiler* filer) {
    AcDbEntity::dxfInFields(filer);
    ReadOwnGroups(filer, [&](const DxfGroup& g) {
        if (zun::cad::ReadNormal(g, normal_)) return;
        switch (g.code) {
            case 30:
            case 38:  // lists may give the elevation as for a lightweight polyline
                elevation_ = g.asDouble();
                break;
            case 39:
                thickness_ = g.asDouble();
                break;
            case 70:
                flags_ = static_cast<int16_t>(g.asInt());
                break;
            case 40:
                startWidth_ = g.asDouble();
                break;
            case 41:
                endWidth_ = g.asDouble();
                break;
            case 75:
                curveType_ = static_cast<int16_t>(g.asInt());
                break;
            default:
                break;
        }
    });
    zun::cad::SettleNormal(normal_);
    return filer->filerStatus();
}

Acad::ErrorStatus AcDb2dPolyline::dxfOutFields(AcDbDxfFiler* filer) const {
    AcDbEntity::dxfOutFields(filer);
    filer->writeSubclassMarker("AcDb2dPolyline");
    filer->writeInt16(66, 1);
    filer->writePoint3d(10, AcGePoint3d(0, 0, elevation_));
    if (thickness_ != 0) filer->writeDouble(39, thickness_);
    filer->writeInt16(70, flags_);
    if (startWidth_ != 0) filer->writeDouble(40, startWidth_);
    if (endWidth_ != 0) filer->writeDouble(41, endWidth_);
    if (curveType_ != 0) filer->writeInt16(75, curveType_);
    zun::cad::WriteNormal(filer, normal_);
    return filer->filerStatus();
}

AcDb3dPolyline::AcDb3dPolyline(AcDb::Poly3dType type, const AcGePoint3dArray& vertices,
                               bool closed) {
    flags_ = static_cast<int16_t>(8 | (closed ? 1 : 0) | (type != AcDb::k3dSimplePoly ? 4 : 0));
    for (const AcGePoint3d& p : vertices) pending_.emplace_back(new AcDb3dPolylineVertex(p));
}

AcDb::Poly3dType AcDb3dPolyline::polyType() const {
    return (flags_ & 4) ? AcDb::k3dCubicSplinePoly : AcDb::k3dSimplePoly;
}

void AcDb3dPolyline::vertexPoints(std::vector<std::pair<AcGePoint3d, double>>& points) const {
    for (const AcDbObjectId& id : vertexIds_) {
        if (id.isErased() || !id.slot() || !id.slot()->object) continue;
        if (const auto* v = AcDb3dPolylineVertex::cast(id.slot()->object.get())) {
            points.emplace_back(v->position(), 0.0);
        }
    }
    for (const auto& v : pending_) {
        if (const auto* v3 = AcDb3dPolylineVertex::cast(v.get()))
            points.emplace_back(v3->position(), 0.0);
    }
}

Acad::ErrorStatus AcDb3dPolyline::dxfInFields(AcDbDxfFiler* filer) {
    AcDbEntity::dxfInFields(filer);
    extras_.clear();
    while (const DxfGroup* g = filer->next()) {
        if (g->code == 100) {
            subclass_ = g->value;
        } else if (g->code == 70) {
            flags_ = static_cast<int16_t>(g->asInt());
        } else if ((g->code >= 71 && g->code <= 75) || g->code == 40 || g->code == 41 ||
                   g->code == 210 || g->code == 220 || g->code == 230 || g->code == 39) {
            extras_.push_back(*g);
        }
    }
    return filer->filerStatus();
}

Acad::ErrorStatus AcDb3dPolyline::dxfOutFields(AcDbDxfFiler* filer) const {
    AcDbEntity::dxfOutFields(filer);
    filer->writeSubclassMarker(subclass_.c_str());
    filer->writeInt16(66, 1);
    filer->writePoint3d(10, AcGePoint3d::kOrigin);
    filer->writeInt16(70, flags_);
    for (const DxfGroup& g : extras_) filer->writeRaw(g);
    return filer->filerStatus();
}
