// The entities of a drawing: what every entity has (layer, colour, linetype, visibility) and the
// kinds the host understands, each of which can be transformed, measured (extents) and exploded
// into simpler entities. Points are world coordinates unless a field says otherwise; planar
// entities keep their normal, and their "object coordinates" follow the arbitrary-axis rule.
#pragma once

#include <memory>
#include <string>
#include <vector>

#include "platform/cad/database.h"
#include "platform/cad/database_tables.h"

using AcDbVoidPtrArray = AcArray<void*>;
using AcDbIntArray = AcArray<int32_t>;

class AcGeScale3d {
public:
    AcGeScale3d() = default;
    explicit AcGeScale3d(double s) : sx(s), sy(s), sz(s) {}
    AcGeScale3d(double x, double y, double z) : sx(x), sy(y), sz(z) {}
    double operator[](int i) const { return i == 0 ? sx : i == 1 ? sy : sz; }
    bool operator==(const AcGeScale3d&) const = default;
    double sx = 1, sy = 1, sz = 1;
};

class AcDbEntity : public AcDbObject {
public:
    ZUN_DECLARE_MEMBERS(AcDbEntity)
    AcDbObjectId blockId() const { return ownerId(); }

    // The layer by name; setting a name the drawing lacks creates that layer (when the entity
    // is, or later goes, into a database). Without a database the name is kept.
    const ACHAR* layer() const { return layer_.c_str(); }
    AcDbObjectId layerId() const;
    Acad::ErrorStatus setLayer(const ACHAR* name, bool doSubents = true);
    Acad::ErrorStatus setLayer(AcDbObjectId layer, bool doSubents = true);
    AcCmColor color() const { return color_; }
    Acad::ErrorStatus setColor(const AcCmColor& color, bool doSubents = true);
    int16_t colorIndex() const { return color_.colorIndex(); }
    Acad::ErrorStatus setColorIndex(int16_t index, bool doSubents = true);
    const ACHAR* linetype() const { return linetype_.c_str(); }
    AcDbObjectId linetypeId() const;
    Acad::ErrorStatus setLinetype(const ACHAR* name, bool doSubents = true);
    Acad::ErrorStatus setLinetype(AcDbObjectId linetype, bool doSubents = true);
    double linetypeScale() const { return linetypeScale_; }
    Acad::ErrorStatus setLinetypeScale(double scale, bool doSubents = true);
    AcDb::LineWeight lineWeight() const { return lineWeight_; }
    Acad::ErrorStatus setLineWeight(AcDb::LineWeight weight, bool doSubents = true);
    AcDb::Visibility visibility() const { return visible_ ? AcDb::kVisible : AcDb::kInvisible; }
    Acad::ErrorStatus setVisibility(AcDb::Visibility visibility, bool doSubents = true);
    // Takes layer, colour, linetype, linetype scale and line weight from the drawing's current
    // settings.
    void setDatabaseDefaults(AcDbDatabase* database = nullptr);
    bool zunInPaperSpace() const { return paperSpace_; }
    void zunSetPaperSpace(bool paper) { paperSpace_ = paper; }

    // Geometry. Entities that cannot be transformed so (a circle under a non-uniform scale)
    // answer eCannotScaleNonUniformly; getTransformedCopy then gives another kind (an ellipse).
    virtual Acad::ErrorStatus transformBy(const AcGeMatrix3d& transform);
    virtual Acad::ErrorStatus getTransformedCopy(const AcGeMatrix3d& transform,
                                                 AcDbEntity*& copy) const;
    virtual Acad::ErrorStatus getGeomExtents(AcDbExtents& extents) const;
    // Simpler entities, new and not in any database, that the caller owns.
    virtual Acad::ErrorStatus explode(AcDbVoidPtrArray& entities) const;
    virtual Acad::ErrorStatus draw() { return Acad::eOk; }
    // The entity as polylines of world points, curves cut into chords no farther than
    // `tolerance` from the curve; used for drawing it.
    virtual void zunStrokes(std::vector<AcGePoint3dArray>& strokes, double tolerance) const;
    // A deep copy, not in any database.
    AcDbEntity* zunClone() const;

    Acad::ErrorStatus dxfInFields(AcDbDxfFiler* filer) override;
    Acad::ErrorStatus dxfOutFields(AcDbDxfFiler* filer) const override;

private:
    std::wstring layer_ = L"0";
    std::wstring linetype_ = L"BYLAYER";
    AcCmColor color_;
    double linetypeScale_ = 1.0;
    AcDb::LineWeight lineWeight_ = AcDb::kLnWtByLayer;
    bool visible_ = true;
    bool paperSpace_ = false;
    // Groups of the entity's common part that the host keeps without using (true colour
    // names, transparency, plot style, material...).
    std::vector<zun::cad::DxfGroup> commonExtras_;
};

class AcDbCurve : public AcDbEntity {
public:
    ZUN_DECLARE_MEMBERS(AcDbCurve)
    virtual bool isClosed() const { return false; }
    virtual Acad::ErrorStatus getStartParam(double& param) const;
    virtual Acad::ErrorStatus getEndParam(double& param) const;
    virtual Acad::ErrorStatus getStartPoint(AcGePoint3d& point) const;
    virtual Acad::ErrorStatus getEndPoint(AcGePoint3d& point) const;
    virtual Acad::ErrorStatus getPointAtParam(double param, AcGePoint3d& point) const;
    virtual Acad::ErrorStatus getDistAtParam(double param, double& distance) const;
    virtual Acad::ErrorStatus getArea(double& area) const;
    void zunStrokes(std::vector<AcGePoint3dArray>& strokes, double tolerance) const override;
    Acad::ErrorStatus getGeomExtents(AcDbExtents& extents) const override;
};

class AcDbLine : public AcDbCurve {
public:
    ZUN_DECLARE_MEMBERS(AcDbLine)
    AcDbLine() = default;
    AcDbLine(const AcGePoint3d& start, const AcGePoint3d& end) : start_(start), end_(end) {}
    AcGePoint3d startPoint() const { return start_; }
    AcGePoint3d endPoint() const { return end_; }
    Acad::ErrorStatus setStartPoint(const AcGePoint3d& p);
    Acad::ErrorStatus setEndPoint(const AcGePoint3d& p);
    double thickness() const { return thickness_; }
    Acad::ErrorStatus setThickness(double t);
    AcGeVector3d normal() const { return normal_; }
    Acad::ErrorStatus setNormal(const AcGeVector3d& n);
    Acad::ErrorStatus getEndParam(double& param) const override;
    Acad::ErrorStatus getPointAtParam(double param, AcGePoint3d& point) const override;
    Acad::ErrorStatus getDistAtParam(double param, double& distance) const override;
    Acad::ErrorStatus transformBy(const AcGeMatrix3d& m) override;
    Acad::ErrorStatus getGeomExtents(AcDbExtents& extents) const override;
    void zunStrokes(std::vector<AcGePoint3dArray>& strokes, double tolerance) const override;
    Acad::ErrorStatus dxfInFields(AcDbDxfFiler* filer) override;
    Acad::ErrorStatus dxfOutFields(AcDbDxfFiler* filer) const override;

private:
    AcGePoint3d start_, end_;
    double thickness_ = 0;
    AcGeVector3d normal_ = AcGeVector3d::kZAxis;
};

// A circle: centre in world coordinates, radius, and the normal of its plane.
class AcDbCircle : public AcDbCurve {
public:
    ZUN_DECLARE_MEMBERS(AcDbCircle)
    AcDbCircle() = default;
    AcDbCircle(const AcGePoint3d& center, const AcGeVector3d& normal, double radius)
        : center_(center), normal_(normal), radius_(radius) {}
    AcGePoint3d center() const { return center_; }
    Acad::ErrorStatus setCenter(const AcGePoint3d& p);
    double radius() const { return radius_; }
    Acad::ErrorStatus setRadius(double r);
    AcGeVector3d normal() const { return normal_; }
    Acad::ErrorStatus setNormal(const AcGeVector3d& n);
    double thickness() const { return thickness_; }
    Acad::ErrorStatus setThickness(double t);
    bool isClosed() const override { return true; }
    Acad::ErrorStatus getEndParam(double& param) const override;
    Acad::ErrorStatus getPointAtParam(double param, AcGePoint3d& point) const override;
    Acad::ErrorStatus getDistAtParam(double param, double& distance) const override;
    Acad::ErrorStatus getArea(double& area) const override;
    Acad::ErrorStatus transformBy(const AcGeMatrix3d& m) override;
    Acad::ErrorStatus getTransformedCopy(const AcGeMatrix3d& m, AcDbEntity*& copy) const override;
    Acad::ErrorStatus getGeomExtents(AcDbExtents& extents) const override;
    Acad::ErrorStatus dxfInFields(AcDbDxfFiler* filer) override;
    Acad::ErrorStatus dxfOutFields(AcDbDxfFiler* filer) const override;

protected:
    AcGePoint3d center_;
    AcGeVector3d normal_ = AcGeVector3d::kZAxis;
    double radius_ = 0;
    double thickness_ = 0;
};

// An arc: a circle's part from the start angle counter-clockwise to the end angle, angles
// measured in the plane's object coordinates.
class AcDbArc : public AcDbCurve {
public:
    ZUN_DECLARE_MEMBERS(AcDbArc)
    AcDbArc() = default;
    AcDbArc(const AcGePoint3d& center, double radius, double startAngle, double endAngle)
        : center_(center), radius_(radius), start_(startAngle), end_(endAngle) {}
    AcDbArc(const AcGePoint3d& center, const AcGeVector3d& normal, double radius, double startAngle,
            double endAngle)
        : center_(center), normal_(normal), radius_(radius), start_(startAngle), end_(endAngle) {}
    AcGePoint3d center() const { return center_; }
    Acad::ErrorStatus setCenter(const AcGePoint3d& p);
    double radius() const { return radius_; }
    Acad::ErrorStatus setRadius(double r);
    double startAngle() const { return start_; }
    Acad::ErrorStatus setStartAngle(double a);
    double endAngle() const { return end_; }
    Acad::ErrorStatus setEndAngle(double a);
    AcGeVector3d normal() const { return normal_; }
    Acad::ErrorStatus setNormal(const AcGeVector3d& n);
    double thickness() const { return thickness_; }
    Acad::ErrorStatus setThickness(double t);
    Acad::ErrorStatus getStartParam(double& param) const override;
    Acad::ErrorStatus getEndParam(double& param) const override;
    Acad::ErrorStatus getPointAtParam(double param, AcGePoint3d& point) const override;
    Acad::ErrorStatus getDistAtParam(double param, double& distance) const override;
    Acad::ErrorStatus transformBy(const AcGeMatrix3d& m) override;
    Acad::ErrorStatus getTransformedCopy(const AcGeMatrix3d& m, AcDbEntity*& copy) const override;
    Acad::ErrorStatus getGeomExtents(AcDbExtents& extents) const override;
    Acad::ErrorStatus dxfInFields(AcDbDxfFiler* filer) override;
    Acad::ErrorStatus dxfOutFields(AcDbDxfFiler* filer) const override;

private:
    AcGePoint3d center_;
    AcGeVector3d normal_ = AcGeVector3d::kZAxis;
    double radius_ = 0, start_ = 0, end_ = 0;
    double thickness_ = 0;
};

// An ellipse: centre, major axis (a world vector, its length the major radius), the ratio of
// minor to major radius and the parameter range (0 to 2 pi for a whole ellipse).
class AcDbEllipse : public AcDbCurve {
public:
    ZUN_DECLARE_MEMBERS(AcDbEllipse)
    AcDbEllipse() = default;
    AcDbEllipse(const AcGePoint3d& center, const AcGeVector3d& normal,
                const AcGeVector3d& majorAxis, double radiusRatio, double startAngle = 0.0,
                double endAngle = 2 * zun::cad::kPi);
    AcGePoint3d center() const { return center_; }
    AcGeVector3d normal() const { return normal_; }
    AcGeVector3d majorAxis() const { return major_; }
    AcGeVector3d minorAxis() const;
    double radiusRatio() const { return ratio_; }
    double startAngle() const { return start_; }
    double endAngle() const { return end_; }
    Acad::ErrorStatus set(const AcGePoint3d& center, const AcGeVector3d& normal,
                          const AcGeVector3d& majorAxis, double radiusRatio,
                          double startAngle = 0.0, double endAngle = 2 * zun::cad::kPi);
    bool isClosed() const override;
    Acad::ErrorStatus getStartParam(double& param) const override;
    Acad::ErrorStatus getEndParam(double& param) const override;
    Acad::ErrorStatus getPointAtParam(double param, AcGePoint3d& point) const override;
    Acad::ErrorStatus transformBy(const AcGeMatrix3d& m) override;
    Acad::ErrorStatus dxfInFields(AcDbDxfFiler* filer) override;
    Acad::ErrorStatus dxfOutFields(AcDbDxfFiler* filer) const override;

private:
    AcGePoint3d center_;
    AcGeVector3d normal_ = AcGeVector3d::kZAxis, major_ = AcGeVector3d::kXAxis;
    double ratio_ = 1, start_ = 0, end_ = 2 * zun::cad::kPi;
};

class AcDbPoint : public AcDbEntity {
public:
    ZUN_DECLARE_MEMBERS(AcDbPoint)
    AcDbPoint() = default;
    explicit AcDbPoint(const AcGePoint3d& p) : position_(p) {}
    AcGePoint3d position() const { return position_; }
    Acad::ErrorStatus setPosition(const AcGePoint3d& p);
    double thickness() const { return thickness_; }
    AcGeVector3d normal() const { return normal_; }
    Acad::ErrorStatus transformBy(const AcGeMatrix3d& m) override;
    Acad::ErrorStatus getGeomExtents(AcDbExtents& extents) const override;
    void zunStrokes(std::vector<AcGePoint3dArray>& strokes, double tolerance) const override;
    Acad::ErrorStatus dxfInFields(AcDbDxfFiler* filer) override;
    Acad::ErrorStatus dxfOutFields(AcDbDxfFiler* filer) const override;

private:
    AcGePoint3d position_;
    double thickness_ = 0;
    AcGeVector3d normal_ = AcGeVector3d::kZAxis;
};

// A filled triangle or quadrilateral with corners in object coordinates; corners 3 and 4 equal
// make a triangle. The corners are in "Z" order (1, 2, then 3 under 1 and 4 under 2).
class AcDbSolid : public AcDbEntity {
public:
    ZUN_DECLARE_MEMBERS(AcDbSolid)
    AcDbSolid() = default;
    AcDbSolid(const AcGePoint3d& p0, const AcGePoint3d& p1, const AcGePoint3d& p2,
              const AcGePoint3d& p3);
    Acad::ErrorStatus getPointAt(uint16_t index, AcGePoint3d& point) const;
    Acad::ErrorStatus setPointAt(uint16_t index, const AcGePoint3d& point);
    double thickness() const { return thickness_; }
    AcGeVector3d normal() const { return normal_; }
    Acad::ErrorStatus transformBy(const AcGeMatrix3d& m) override;
    Acad::ErrorStatus getGeomExtents(AcDbExtents& extents) const override;
    Acad::ErrorStatus explode(AcDbVoidPtrArray& entities) const override;
    void zunStrokes(std::vector<AcGePoint3dArray>& strokes, double tolerance) const override;
    Acad::ErrorStatus dxfInFields(AcDbDxfFiler* filer) override;
    Acad::ErrorStatus dxfOutFields(AcDbDxfFiler* filer) const override;

private:
    AcGePoint3d corners_[4];
    double thickness_ = 0;
    AcGeVector3d normal_ = AcGeVector3d::kZAxis;
};
using AcDbFace = AcDbSolid;

// A lightweight polyline: 2D vertices in object coordinates at one elevation, each with a bulge
// (tan of a quarter of the arc's included angle, positive counter-clockwise) and widths.
class AcDbPolyline : public AcDbCurve {
public:
    ZUN_DECLARE_MEMBERS(AcDbPolyline)
    AcDbPolyline() = default;
    explicit AcDbPolyline(uint32_t reserve) { vertices_.reserve(reserve); }
    uint32_t numVerts() const { return static_cast<uint32_t>(vertices_.size()); }
    Acad::ErrorStatus addVertexAt(uint32_t index, const AcGePoint2d& point, double bulge = 0.0,
                                  double startWidth = -1, double endWidth = -1);
    Acad::ErrorStatus removeVertexAt(uint32_t index);
    Acad::ErrorStatus getPointAt(uint32_t index, AcGePoint2d& point) const;
    Acad::ErrorStatus getPointAt(uint32_t index, AcGePoint3d& point) const;  // world
    Acad::ErrorStatus setPointAt(uint32_t index, const AcGePoint2d& point);
    Acad::ErrorStatus getBulgeAt(uint32_t index, double& bulge) const;
    Acad::ErrorStatus setBulgeAt(uint32_t index, double bulge);
    Acad::ErrorStatus getWidthsAt(uint32_t index, double& startWidth, double& endWidth) const;
    Acad::ErrorStatus setWidthsAt(uint32_t index, double startWidth, double endWidth);
    Acad::ErrorStatus getConstantWidth(double& width) const;
    Acad::ErrorStatus setConstantWidth(double width);
    bool isClosed() const override { return closed_; }
    void setClosed(bool closed);
    bool hasPlinegen() const { return plinegen_; }
    void setPlinegen(bool plinegen);
    double elevation() const { return elevation_; }
    void setElevation(double elevation);
    double thickness() const { return thickness_; }
    Acad::ErrorStatus setThickness(double t);
    AcGeVector3d normal() const { return normal_; }
    Acad::ErrorStatus setNormal(const AcGeVector3d& n);
    bool hasBulges() const;
    bool hasWidth() const;
    Acad::ErrorStatus getEndParam(double& param) const override;
    Acad::ErrorStatus getPointAtParam(double param, AcGePoint3d& point) const override;
    Acad::ErrorStatus getDistAtParam(double param, double& distance) const override;
    Acad::ErrorStatus getArea(double& area) const override;
    Acad::ErrorStatus transformBy(const AcGeMatrix3d& m) override;
    Acad::ErrorStatus explode(AcDbVoidPtrArray& entities) const override;
    void zunStrokes(std::vector<AcGePoint3dArray>& strokes, double tolerance) const override;
    Acad::ErrorStatus dxfInFields(AcDbDxfFiler* filer) override;
    Acad::ErrorStatus dxfOutFields(AcDbDxfFiler* filer) const override;

    struct Vertex {
        AcGePoint2d point;
        double bulge = 0, startWidth = 0, endWidth = 0;
        int32_t id = 0;  // the file's vertex identifier (group 91), 0 when absent
    };

private:
    std::vector<Vertex> vertices_;
    bool closed_ = false, plinegen_ = false;
    double elevation_ = 0, thickness_ = 0, constantWidth_ = 0;
    bool hasConstantWidth_ = false;
    AcGeVector3d normal_ = AcGeVector3d::kZAxis;
};

class AcDbVertex : public AcDbEntity {
public:
    ZUN_DECLARE_MEMBERS(AcDbVertex)
};

// A vertex of a 2D polyline; its position is in the polyline's object coordinates (x, y) with
// the polyline's elevation.
class AcDb2dVertex : public AcDbVertex {
public:
    ZUN_DECLARE_MEMBERS(AcDb2dVertex)
    AcDb2dVertex() = default;
    explicit AcDb2dVertex(const AcGePoint3d& position, double bulge = 0, double startWidth = 0,
                          double endWidth = 0)
        : position_(position), bulge_(bulge), startWidth_(startWidth), endWidth_(endWidth) {}
    AcGePoint3d position() const { return position_; }
    Acad::ErrorStatus setPosition(const AcGePoint3d& p);
    double bulge() const { return bulge_; }
    Acad::ErrorStatus setBulge(double bulge);
    double startWidth() const { return startWidth_; }
    double endWidth() const { return endWidth_; }
    Acad::ErrorStatus setStartWidth(double w);
    Acad::ErrorStatus setEndWidth(double w);
    AcDb::Vertex2dType vertexType() const;
    int16_t zunFlags() const { return flags_; }
    Acad::ErrorStatus dxfInFields(AcDbDxfFiler* filer) override;
    Acad::ErrorStatus dxfOutFields(AcDbDxfFiler* filer) const override;

private:
    AcGePoint3d position_;
    double bulge_ = 0, startWidth_ = 0, endWidth_ = 0, tangent_ = 0;
    int16_t flags_ = 0;
};

class AcDb3dPolylineVertex : public AcDbVertex {
public:
    ZUN_DECLARE_MEMBERS(AcDb3dPolylineVertex)
    AcDb3dPolylineVertex() = default;
    explicit AcDb3dPolylineVertex(const AcGePoint3d& p) : position_(p) {}
    AcGePoint3d position() const { return position_; }
    Acad::ErrorStatus setPosition(const AcGePoint3d& p);
    Acad::ErrorStatus dxfInFields(AcDbDxfFiler* filer) override;
    Acad::ErrorStatus dxfOutFields(AcDbDxfFiler* filer) const override;

private:
    AcGePoint3d position_;
    int16_t flags_ = 32;
    // Mesh and face vertices: their subclass markers and other groups (face indices), kept.
    std::vector<std::string> subclasses_;
    std::vector<zun::cad::DxfGroup> extras_;
};

// The end marker of a polyline's vertices or a block reference's attributes.
class AcDbSequenceEnd : public AcDbEntity {
public:
    ZUN_DECLARE_MEMBERS(AcDbSequenceEnd)
};

class AcDbObjectIterator {
public:
    explicit AcDbObjectIterator(std::vector<AcDbObjectId> ids) : ids_(std::move(ids)) {}
    bool done() const { return index_ >= ids_.size(); }
    void step() { ++index_; }
    void start() { index_ = 0; }
    AcDbObjectId objectId() const { return ids_[index_]; }
    AcDbEntity* entity() const;  // not open; use objectId to open

private:
    std::vector<AcDbObjectId> ids_;
    size_t index_ = 0;
};

// The common part of the old-style polylines: a header entity followed by vertex entities and an
// end marker, each an object of its own owned by the header.
class AcDbOldPolyline : public AcDbCurve {
public:
    ZUN_DECLARE_MEMBERS(AcDbOldPolyline)
    ~AcDbOldPolyline() override;
    // Takes the vertex into the polyline (and its database, when the polyline is in one).
    Acad::ErrorStatus appendVertex(AcDbObjectId& id, AcDbVertex* vertex);
    Acad::ErrorStatus appendVertex(AcDbVertex* vertex) {
        AcDbObjectId id;
        return appendVertex(id, vertex);
    }
    AcDbObjectIterator* vertexIterator() const;
    bool isClosed() const override { return (flags_ & 1) != 0; }
    Acad::ErrorStatus makeClosed();
    Acad::ErrorStatus makeOpen();
    int16_t zunFlags() const { return flags_; }
    AcDbObjectId zunSequenceEnd() const { return seqend_; }
    const std::vector<AcDbObjectId>& zunVertexIds() const { return vertexIds_; }
    // Reading: the vertices and the end marker, already in the database.
    void zunSetSubentities(std::vector<AcDbObjectId> vertices, AcDbObjectId seqend);
    void zunMoveIntoDatabase();
    void zunAppended() override { zunMoveIntoDatabase(); }
    Acad::ErrorStatus getEndParam(double& param) const override;
    Acad::ErrorStatus getPointAtParam(double param, AcGePoint3d& point) const override;
    Acad::ErrorStatus transformBy(const AcGeMatrix3d& m) override;
    Acad::ErrorStatus explode(AcDbVoidPtrArray& entities) const override;
    void zunStrokes(std::vector<AcGePoint3dArray>& strokes, double tolerance) const override;

protected:
    // The vertices as world points with the bulge of the segment that starts at each.
    virtual void vertexPoints(std::vector<std::pair<AcGePoint3d, double>>& points) const = 0;
    std::vector<AcDbObjectId> vertexIds_;
    std::vector<std::unique_ptr<AcDbVertex>> pending_;  // vertices before the database
    AcDbObjectId seqend_;
    int16_t flags_ = 0;
};

class AcDb2dPolyline : public AcDbOldPolyline {
public:
    ZUN_DECLARE_MEMBERS(AcDb2dPolyline)
    AcDb2dPolyline() = default;
    AcDb2dPolyline(AcDb::Poly2dType type, const AcGePoint3dArray& vertices, double elevation = 0,
                   bool closed = false, double defaultStartWidth = 0, double defaultEndWidth = 0);
    AcDb::Poly2dType polyType() const;
    double elevation() const { return elevation_; }
    void setElevation(double e);
    AcGeVector3d normal() const { return normal_; }
    Acad::ErrorStatus setNormal(const AcGeVector3d& n);
    double thickness() const { return thickness_; }
    double defaultStartWidth() const { return startWidth_; }
    double defaultEndWidth() const { return endWidth_; }
    // A vertex's position in world coordinates.
    AcGePoint3d vertexPosition(const AcDb2dVertex& vertex) const;
    Acad::ErrorStatus transformBy(const AcGeMatrix3d& m) override;
    Acad::ErrorStatus dxfInFields(AcDbDxfFiler* filer) override;
    Acad::ErrorStatus dxfOutFields(AcDbDxfFiler* filer) const override;

protected:
    void vertexPoints(std::vector<std::pair<AcGePoint3d, double>>& points) const override;

private:
    double elevation_ = 0, thickness_ = 0, startWidth_ = 0, endWidth_ = 0;
    int16_t curveType_ = 0;
    AcGeVector3d normal_ = AcGeVector3d::kZAxis;
};

class AcDb3dPolyline : public AcDbOldPolyline {
public:
    ZUN_DECLARE_MEMBERS(AcDb3dPolyline)
    AcDb3dPolyline() { flags_ = 8; }
    AcDb3dPolyline(AcDb::Poly3dType type, const AcGePoint3dArray& vertices, bool closed = false);
    AcDb::Poly3dType polyType() const;
    Acad::ErrorStatus dxfInFields(AcDbDxfFiler* filer) override;
    Acad::ErrorStatus dxfOutFields(AcDbDxfFiler* filer) const override;

protected:
    void vertexPoints(std::vector<std::pair<AcGePoint3d, double>>& points) const override;

private:
    // Meshes keep their subclass marker and counts (groups 71 to 75).
    std::string subclass_ = "AcDb3dPolyline";
    std::vector<zun::cad::DxfGroup> extras_;
};

// A spline by its degree, knots, control points (with weights when rational) and fit points.
// Made from fit points alone, it is the curve of degree order - 1 (less for two or three points)
// through them, with chord-length parameters and knots by averaging.
class AcDbSpline : public AcDbCurve {
public:
    ZUN_DECLARE_MEMBERS(AcDbSpline)
    AcDbSpline() = default;
    AcDbSpline(const AcGePoint3dArray& fitPoints, int32_t order = 4, double fitTolerance = 0.0);
    AcDbSpline(const AcGePoint3dArray& fitPoints, const AcGeVector3d& startTangent,
               const AcGeVector3d& endTangent, int32_t order = 4, double fitTolerance = 0.0);
    AcDbSpline(int32_t degree, bool rational, bool closed, bool periodic,
               const AcGePoint3dArray& controlPoints, const AcGeDoubleArray& knots,
               const AcGeDoubleArray& weights, double controlPointTol = 0.0, double knotTol = 0.0);
    int32_t degree() const { return degree_; }
    bool isRational() const { return (flags_ & 4) != 0; }
    bool isClosed() const override { return (flags_ & 1) != 0; }
    bool isPeriodic() const { return (flags_ & 2) != 0; }
    int32_t numControlPoints() const { return controlPoints_.length(); }
    // Whether the degree, knots and control points make a curve: a degree of at least 1, more
    // control points than the degree and as many knots as both and one more. A spline without
    // knots and with at most one control point (none, or a single fit point) is a point and
    // agrees too.
    bool zunDataAgree() const;
    int32_t zunKnotCount() const { return knots_.length(); }
    Acad::ErrorStatus getControlPointAt(int32_t index, AcGePoint3d& point) const;
    int32_t numFitPoints() const { return fitPoints_.length(); }
    Acad::ErrorStatus getFitPointAt(int32_t index, AcGePoint3d& point) const;
    Acad::ErrorStatus getFitData(AcGePoint3dArray& fitPoints, int32_t& degree, double& fitTolerance,
                                 bool& tangentsExist, AcGeVector3d& startTangent,
                                 AcGeVector3d& endTangent) const;
    Acad::ErrorStatus getNurbsData(int32_t& degree, bool& rational, bool& closed, bool& periodic,
                                   AcGePoint3dArray& controlPoints, AcGeDoubleArray& knots,
                                   AcGeDoubleArray& weights, double& controlPointTol,
                                   double& knotTol) const;
    Acad::ErrorStatus getStartParam(double& param) const override;
    Acad::ErrorStatus getEndParam(double& param) const override;
    Acad::ErrorStatus getPointAtParam(double param, AcGePoint3d& point) const override;
    // The curve's first derivative (d point / d parameter) at the parameter.
    Acad::ErrorStatus getFirstDeriv(double param, AcGeVector3d& firstDeriv) const;
    Acad::ErrorStatus transformBy(const AcGeMatrix3d& m) override;
    Acad::ErrorStatus dxfInFields(AcDbDxfFiler* filer) override;
    Acad::ErrorStatus dxfOutFields(AcDbDxfFiler* filer) const override;

private:
    void interpolate(const AcGePoint3dArray& fitPoints);
    int32_t degree_ = 3;
    int16_t flags_ = 8;
    AcGePoint3dArray controlPoints_, fitPoints_;
    AcGeDoubleArray knots_, weights_;
    double knotTol_ = 1e-10, controlTol_ = 1e-10, fitTol_ = 1e-10;
    AcGeVector3d normal_, startTangent_, endTangent_;
};

// Single-line text: its insertion point (and alignment point for aligned modes) in world
// coordinates, height, rotation in radians in its plane.
class AcDbText : public AcDbEntity {
public:
    ZUN_DECLARE_MEMBERS(AcDbText)
    AcDbText() = default;
    AcDbText(const AcGePoint3d& position, const ACHAR* text, AcDbObjectId style = AcDbObjectId(),
             double height = 0, double rotation = 0);
    AcGePoint3d position() const { return position_; }
    Acad::ErrorStatus setPosition(const AcGePoint3d& p);
    AcGePoint3d alignmentPoint() const { return alignment_; }
    Acad::ErrorStatus setAlignmentPoint(const AcGePoint3d& p);
    bool isDefaultAlignment() const { return horizontal_ == 0 && vertical_ == 0; }
    const ACHAR* textStringConst() const { return text_.c_str(); }
    ACHAR* textString() const;  // a copy the caller frees with free()
    Acad::ErrorStatus setTextString(const ACHAR* text);
    double height() const { return height_; }
    Acad::ErrorStatus setHeight(double h);
    double rotation() const { return rotation_; }
    Acad::ErrorStatus setRotation(double r);
    double widthFactor() const { return widthFactor_; }
    Acad::ErrorStatus setWidthFactor(double f);
    double oblique() const { return oblique_; }
    Acad::ErrorStatus setOblique(double a);
    AcDbObjectId textStyle() const;
    Acad::ErrorStatus setTextStyle(AcDbObjectId style);
    const ACHAR* zunStyleName() const { return style_.c_str(); }
    AcDb::TextHorzMode horizontalMode() const { return AcDb::TextHorzMode(horizontal_); }
    Acad::ErrorStatus setHorizontalMode(AcDb::TextHorzMode mode);
    AcDb::TextVertMode verticalMode() const { return AcDb::TextVertMode(vertical_); }
    Acad::ErrorStatus setVerticalMode(AcDb::TextVertMode mode);
    AcGeVector3d normal() const { return normal_; }
    Acad::ErrorStatus setNormal(const AcGeVector3d& n);
    double thickness() const { return thickness_; }
    bool isMirroredInX() const { return (generation_ & 2) != 0; }
    bool isMirroredInY() const { return (generation_ & 4) != 0; }
    Acad::ErrorStatus transformBy(const AcGeMatrix3d& m) override;
    // The box of the text's advance and its face's reach above and below the baseline (see
    // text_extents.h), turned with the text.
    Acad::ErrorStatus getGeomExtents(AcDbExtents& extents) const override;
    void zunStrokes(std::vector<AcGePoint3dArray>& strokes, double tolerance) const override;
    Acad::ErrorStatus dxfInFields(AcDbDxfFiler* filer) override;
    Acad::ErrorStatus dxfOutFields(AcDbDxfFiler* filer) const override;

protected:
    // The subclass marker before the alignment groups ("AcDbText", or that of an attribute).
    virtual const char* alignmentSubclass() const { return "AcDbText"; }
    virtual void dxfOutAttributePart(AcDbDxfFiler*) const {}
    // The world directions along the baseline and up the text.
    void baseline(AcGeVector3d& along, AcGeVector3d& up) const;
    AcGePoint3d position_, alignment_;
    std::wstring text_;
    std::wstring style_ = L"Standard";
    bool styleGiven_ = false;  // written only when read or set, as the file leaves it out
    double height_ = 0, rotation_ = 0, widthFactor_ = 1, oblique_ = 0, thickness_ = 0;
    int16_t horizontal_ = 0, vertical_ = 0, generation_ = 0;
    AcGeVector3d normal_ = AcGeVector3d::kZAxis;
};

class AcDbMText;

class AcDbAttributeDefinition : public AcDbText {
public:
    ZUN_DECLARE_MEMBERS(AcDbAttributeDefinition)
    const ACHAR* tagConst() const { return tag_.c_str(); }
    Acad::ErrorStatus setTag(const ACHAR* tag);
    const ACHAR* promptConst() const { return prompt_.c_str(); }
    Acad::ErrorStatus setPrompt(const ACHAR* prompt);
    bool isInvisible() const { return (flags_ & 1) != 0; }
    bool isConstant() const { return (flags_ & 2) != 0; }
    // A definition whose text is paragraph text (it carries an embedded MText).
    bool isMTextAttributeDefinition() const;
    // A new paragraph text (not in a database, the caller's) with the definition's text and
    // placement; null for a single-line definition.
    AcDbMText* getMTextAttributeDefinition() const;
    Acad::ErrorStatus dxfInFields(AcDbDxfFiler* filer) override;

protected:
    const char* alignmentSubclass() const override { return "AcDbAttributeDefinition"; }
    void dxfOutAttributePart(AcDbDxfFiler* filer) const override;
    std::wstring tag_, prompt_;
    int16_t flags_ = 0;
    std::vector<zun::cad::DxfGroup> extras_;  // the attribute part's other groups, kept
};

class AcDbAttribute : public AcDbText {
public:
    ZUN_DECLARE_MEMBERS(AcDbAttribute)
    const ACHAR* tagConst() const { return tag_.c_str(); }
    Acad::ErrorStatus setTag(const ACHAR* tag);
    bool isInvisible() const { return (flags_ & 1) != 0; }
    Acad::ErrorStatus dxfInFields(AcDbDxfFiler* filer) override;

protected:
    const char* alignmentSubclass() const override { return "AcDbAttribute"; }
    void dxfOutAttributePart(AcDbDxfFiler* filer) const override;
    std::wstring tag_;
    int16_t flags_ = 0;
    std::vector<zun::cad::DxfGroup> extras_;  // the attribute part's other groups, kept
};

// Paragraph text: its location (at the attachment point), the contents with their formatting
// codes, the character height, the box width and the direction of the text's x axis.
class AcDbMText : public AcDbEntity {
public:
    ZUN_DECLARE_MEMBERS(AcDbMText)
    enum AttachmentPoint : int32_t {
        kTopLeft = 1,
        kTopCenter = 2,
        kTopRight = 3,
        kMiddleLeft = 4,
        kMiddleCenter = 5,
        kMiddleRight = 6,
        kBottomLeft = 7,
        kBottomCenter = 8,
        kBottomRight = 9
    };
    AcGePoint3d location() const { return location_; }
    Acad::ErrorStatus setLocation(const AcGePoint3d& p);
    ACHAR* contents() const;  // a copy the caller frees with free()
    const ACHAR* zunContents() const { return contents_.c_str(); }
    int32_t setContents(const ACHAR* text);
    // The text without formatting codes, paragraphs as "\n".
    std::wstring text() const;
    double textHeight() const { return height_; }
    Acad::ErrorStatus setTextHeight(double h);
    double width() const { return width_; }
    Acad::ErrorStatus setWidth(double w);
    double rotation() const;
    Acad::ErrorStatus setRotation(double r);
    AcGeVector3d direction() const { return direction_; }
    Acad::ErrorStatus setDirection(const AcGeVector3d& d);
    AcGeVector3d normal() const { return normal_; }
    AttachmentPoint attachment() const { return AttachmentPoint(attachment_); }
    Acad::ErrorStatus setAttachment(AttachmentPoint a);
    AcDbObjectId textStyle() const;
    Acad::ErrorStatus setTextStyle(AcDbObjectId style);
    Acad::ErrorStatus setNormal(const AcGeVector3d& n);
    // The size of the text as laid out: the box height of its lines and the longest line.
    double actualHeight() const;
    double actualWidth() const;
    // A frame is drawn around the text (bit 16 of its background flags).
    bool showBorders() const;
    int32_t lineSpacingStyle() const { return spacingStyle_; }
    Acad::ErrorStatus setLineSpacingStyle(int32_t style);
    double lineSpacingFactor() const { return lineSpacing_; }
    Acad::ErrorStatus setLineSpacingFactor(double factor);
    int32_t flowDirection() const { return drawingDirection_; }
    Acad::ErrorStatus setFlowDirection(int32_t direction);
    Acad::ErrorStatus transformBy(const AcGeMatrix3d& m) override;
    Acad::ErrorStatus getGeomExtents(AcDbExtents& extents) const override;
    // One single-line text per line of the plain text, in the text's style, each at its left
    // baseline point.
    Acad::ErrorStatus explode(AcDbVoidPtrArray& entities) const override;
    Acad::ErrorStatus dxfInFields(AcDbDxfFiler* filer) override;
    Acad::ErrorStatus dxfOutFields(AcDbDxfFiler* filer) const override;

private:
    struct MTextLayout {
        std::vector<std::wstring> lines;
        std::vector<double> advances;  // each line's length
        double width = 0, height = 0, step = 0;
        AcGeVector3d x, y;  // along and up the text
        AcGePoint3d topLeft;
        int32_t column = 0;  // 0 left, 1 centre, 2 right
    };
    MTextLayout layout() const;
    AcGePoint3d location_;
    std::wstring contents_;
    std::wstring style_ = L"Standard";
    bool styleGiven_ = false;
    double height_ = 2.5, width_ = 0, lineSpacing_ = 1;
    int16_t attachment_ = 1, drawingDirection_ = 1, spacingStyle_ = 1;
    AcGeVector3d direction_ = AcGeVector3d::kXAxis, normal_ = AcGeVector3d::kZAxis;
    bool hasDirection_ = true;
    // Groups after the text's own that the host keeps as they are (columns, background).
    std::vector<zun::cad::DxfGroup> extras_;
};

// An insert of a block: position, scale factors, rotation in its plane and the normal; followed
// in the file by its attributes and an end marker.
class AcDbBlockReference : public AcDbEntity {
public:
    ZUN_DECLARE_MEMBERS(AcDbBlockReference)
    AcDbBlockReference() = default;
    AcDbBlockReference(const AcGePoint3d& position, AcDbObjectId block);
    ~AcDbBlockReference() override;
    AcDbObjectId blockTableRecord() const;
    Acad::ErrorStatus setBlockTableRecord(AcDbObjectId block);
    const ACHAR* zunBlockName() const { return blockName_.c_str(); }
    AcGePoint3d position() const { return position_; }
    Acad::ErrorStatus setPosition(const AcGePoint3d& p);
    AcGeScale3d scaleFactors() const { return scale_; }
    Acad::ErrorStatus setScaleFactors(const AcGeScale3d& s);
    double rotation() const { return rotation_; }
    Acad::ErrorStatus setRotation(double r);
    AcGeVector3d normal() const { return normal_; }
    Acad::ErrorStatus setNormal(const AcGeVector3d& n);
    // Block coordinates into world coordinates (base point, scale, rotation, plane).
    AcGeMatrix3d blockTransform() const;
    Acad::ErrorStatus appendAttribute(AcDbObjectId& id, AcDbAttribute* attribute);
    AcDbObjectIterator* attributeIterator() const;
    Acad::ErrorStatus transformBy(const AcGeMatrix3d& m) override;
    Acad::ErrorStatus getGeomExtents(AcDbExtents& extents) const override;
    // Copies of the block's entities (attribute definitions left out) moved by the block
    // transform, and the attributes.
    Acad::ErrorStatus explode(AcDbVoidPtrArray& entities) const override;
    void zunStrokes(std::vector<AcGePoint3dArray>& strokes, double tolerance) const override;
    // How many blocks deep the strokes and extents follow the references inside the block; they
    // take one cell of a multiple insert and pass over a block met inside itself.
    static constexpr int32_t kZunStrokeDepth = 64;
    Acad::ErrorStatus dxfInFields(AcDbDxfFiler* filer) override;
    Acad::ErrorStatus dxfOutFields(AcDbDxfFiler* filer) const override;
    // A multiple insert: its cells in columns and rows, spaced along the reference's turned
    // axes (1 and 1 for a single insert).
    int16_t zunColumns() const { return columns_; }
    int16_t zunRows() const { return rows_; }
    double zunColumnSpacing() const { return columnSpacing_; }
    double zunRowSpacing() const { return rowSpacing_; }
    const std::vector<AcDbObjectId>& zunAttributeIds() const { return attributeIds_; }
    AcDbObjectId zunSequenceEnd() const { return seqend_; }
    void zunSetSubentities(std::vector<AcDbObjectId> attributes, AcDbObjectId seqend);
    void zunMoveIntoDatabase();
    void zunAppended() override { zunMoveIntoDatabase(); }

private:
    std::wstring blockName_;
    AcGePoint3d position_;
    AcGeScale3d scale_;
    double rotation_ = 0;
    AcGeVector3d normal_ = AcGeVector3d::kZAxis;
    int16_t columns_ = 1, rows_ = 1;
    double columnSpacing_ = 0, rowSpacing_ = 0;
    std::vector<AcDbObjectId> attributeIds_;
    std::vector<std::unique_ptr<AcDbAttribute>> pending_;
    AcDbObjectId seqend_;
};

// A hatch, kept as its records: the host reads its pattern name, its elevation and normal and the
// points of its boundary paths (for extents and drawing); a transform rewrites the points.
class AcDbHatch : public AcDbEntity {
public:
    ZUN_DECLARE_MEMBERS(AcDbHatch)
    const ACHAR* patternName() const { return pattern_.c_str(); }
    bool isSolidFill() const { return solid_; }
    double elevation() const { return elevation_; }
    AcGeVector3d normal() const { return normal_; }
    int32_t numLoops() const { return loops_; }
    // A pattern hatch as the lines of its pattern clipped to its boundary; eNotApplicable for a
    // solid fill.
    Acad::ErrorStatus explode(AcDbVoidPtrArray& entities) const override;
    // The boundary paths as closed outlines of world points, curved edges cut into chords; the
    // even-odd rule over them gives the hatched area. eNotApplicable when there is none.
    Acad::ErrorStatus zunBoundaryLoops(std::vector<AcGePoint3dArray>& loops) const;
    Acad::ErrorStatus transformBy(const AcGeMatrix3d& m) override;
    Acad::ErrorStatus getGeomExtents(AcDbExtents& extents) const override;
    void zunStrokes(std::vector<AcGePoint3dArray>& strokes, double tolerance) const override;
    Acad::ErrorStatus dxfInFields(AcDbDxfFiler* filer) override;
    Acad::ErrorStatus dxfOutFields(AcDbDxfFiler* filer) const override;

private:
    std::wstring pattern_;
    bool solid_ = false;
    double elevation_ = 0;
    AcGeVector3d normal_ = AcGeVector3d::kZAxis;
    int32_t loops_ = 0;
    std::vector<zun::cad::DxfGroup> body_;  // every group after the entity's common part
};

namespace zun::cad {
// An entity of a kind the host does not understand: kept, written back and erasable, but with no
// geometry of its own.
class UnknownEntity : public AcDbEntity {
public:
    ZUN_DECLARE_MEMBERS(UnknownEntity)
    Acad::ErrorStatus dxfInFields(AcDbDxfFiler* filer) override;
    Acad::ErrorStatus dxfOutFields(AcDbDxfFiler* filer) const override;
    Acad::ErrorStatus transformBy(const AcGeMatrix3d&) override { return Acad::eNotApplicable; }
    // A dimension as copies of its block's entities, a leader as its lines and arrowhead, a
    // multileader as its leader lines, arrowheads and text; other kinds answer eNotApplicable.
    Acad::ErrorStatus explode(AcDbVoidPtrArray& entities) const override;
    const std::string& typeName() const { return type_; }
    void setTypeName(std::string type) { type_ = std::move(type); }

private:
    std::string type_;
    std::vector<DxfGroup> body_;
};

// An object of a kind the host does not understand (or of a module's class not loaded).
class UnknownObject : public AcDbObject {
public:
    ZUN_DECLARE_MEMBERS(UnknownObject)
    Acad::ErrorStatus dxfInFields(AcDbDxfFiler* filer) override;
    Acad::ErrorStatus dxfOutFields(AcDbDxfFiler* filer) const override;
    const std::string& typeName() const { return type_; }
    void setTypeName(std::string type) { type_ = std::move(type); }

private:
    std::string type_;
    std::vector<DxfGroup> body_;
};

// The DXF type name an object is written under ("LINE", "LWPOLYLINE", "SAVER").
std::string DxfTypeOf(const AcDbObject& object);
// A new object of the class registered for a DXF type name, or null.
AcDbObject* CreateObjectForDxfType(const std::string& type);
}  // namespace zun::cad
