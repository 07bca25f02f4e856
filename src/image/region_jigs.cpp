// The region jigs; see region_jigs.h.
//
// Each jig keeps the last input it saw and answers "no change" when a new sample equals it, so
// that the host keeps the last good shape. The circle and arc jigs keep that input in statics
// that outlive the jig: a later drag compares its first sample with the last one of the earlier
// drag. The host used here takes one sample for each answer and takes a "no change" sample as the
// final pick, so an unchanged sample ends the drag with the shape as it stands.
//
// Points come in and go out in the current UCS, as the region questions ask them; inside, the
// jigs work in world coordinates, as the host's samples come.
//
// The rectangle jig keeps the fixed side p1-p2 and takes the width from the cursor q: the third
// corner is the foot of q on the line through p2 perpendicular to the side,
//     c3 = p2 + n (n . (q - p2)),   n the unit normal of the side in the plane,
// and the fourth is c4 = p1 + (c3 - p2). Dragging across the side's line flips the rectangle.
#include "image/region_jigs.h"

#include <cmath>
#include <memory>

#include "shell/error_report.h"
#include "toolkit/kestrix/geometry/geo.h"

namespace {

// Input controls of the jigs (the host's user input control bits).
constexpr int32_t kCircleControls = 0xE0;     // no zero, no negative, 3D points
constexpr int32_t kRectangleControls = 0x60;  // no zero, no negative
constexpr double kInitialRadius = 0.025;
// The radius-mode memory starts where no distance can be.
constexpr double kNoDistanceYet = -1.0;
constexpr int32_t kOutlineVertices = 4;
// What the rectangle and polygon jigs throw when their outline cannot be made.
constexpr int64_t kOutlineFailure = 14;
constexpr int32_t kJigFailureStatus = 27;

AcEdJig::UserInputControls Controls(int32_t bits) {
    return static_cast<AcEdJig::UserInputControls>(bits);
}

void NewLine() {
    acutPrintf(L"\n");
}

// The callers' points are in the current UCS; the host's jig samples are world points.
constexpr int16_t kWorld = 0;
constexpr int16_t kUcs = 1;
AcGePoint3d Translate(const AcGePoint3d& point, int16_t from, int16_t to) {
    resbuf source{}, target{};
    source.restype = RTSHORT;
    source.resval.rint = from;
    target.restype = RTSHORT;
    target.resval.rint = to;
    const ads_point in = {point.x, point.y, point.z};
    ads_point out = {point.x, point.y, point.z};
    acedTrans(in, &source, &target, 0, out);
    return AcGePoint3d(out[0], out[1], out[2]);
}
AcGePoint3d ToWorld(const gPoint& ucs) {
    return Translate(AcGePoint3d(ucs.x, ucs.y, 0.0), kUcs, kWorld);
}
gPoint ToUcs(const AcGePoint3d& world) {
    const AcGePoint3d ucs = Translate(world, kWorld, kUcs);
    return {ucs.x, ucs.y};
}

void ReportJigFailure() {
    ReportError(kJigFailureStatus);
}

// ---- the circle jig

AcGePoint3d& LastCirclePoint() {
    static AcGePoint3d last;
    return last;
}

double& LastCircleDistance() {
    static double last = kNoDistanceYet;
    return last;
}

class CZunCircleJig : public AcEdJig {
public:
    CZunCircleJig(const AcGePoint3d& point, bool radiusMode)
        : centre_(point), base_(point), radiusMode_(radiusMode) {}

    // 1 after a normal end, with the centre and radius the jig holds.
    int32_t DragEntity(const ACHAR* prompt) {
        circle_ = std::make_unique<AcDbCircle>(centre_, AcGeVector3d::kZAxis, radius_);
        setDispPrompt(L"%s", prompt ? prompt : L"");
        const DragStatus status = drag();
        circle_.reset();
        return status == kNormal ? 1 : 0;
    }
    const AcGePoint3d& Centre() const { return centre_; }
    double Radius() const { return radius_; }

    DragStatus acquireInput() override {
        setUserInputControls(Controls(kCircleControls));
        if (radiusMode_) {
            double distance = radius_;
            const DragStatus status = acquireDist(distance, centre_);
            if (status != kNormal) return status;
            acquiredDistance_ = distance;
            if (distance != LastCircleDistance()) {
                LastCircleDistance() = distance;
                return status;
            }
            return kNoChange;
        }
        AcGePoint3d point;
        const DragStatus status = acquirePoint(point, base_);
        if (status != kNormal) return status;
        acquired_ = point;
        if (point != LastCirclePoint()) {
            LastCirclePoint() = point;
            return status;
        }
        return kNoChange;
    }
    bool applyInput() override {
        if (radiusMode_) {
            radius_ = acquiredDistance_;
        } else {
            centre_ = base_ + (acquired_ - base_) * 0.5;
            const double d = (acquired_ - base_).length();
            if (d > 0.0) radius_ = d / 2.0;
        }
        if (circle_) {
            circle_->setCenter(centre_);
            circle_->setRadius(radius_);
        }
        return true;
    }
    AcDbEntity* draggedEntity() const override { return circle_.get(); }

private:
    std::unique_ptr<AcDbCircle> circle_;
    AcGePoint3d centre_;
    AcGePoint3d base_;
    AcGePoint3d acquired_;
    double acquiredDistance_ = 0.0;
    double radius_ = kInitialRadius;
    bool radiusMode_;
};

// ---- the arc jig

AcGePoint3d& LastArcPoint() {
    static AcGePoint3d last;
    return last;
}

class CZunArcJig : public AcEdJig {
public:
    CZunArcJig(const gPoint& first, const gPoint& second)
        : base_(ToWorld(second)), first_(first), second_(second) {}

    // 1 after a normal end that left an arc (three collinear points give none).
    int32_t DragEntity(const ACHAR* prompt) {
        arcEntity_ = std::make_unique<AcDbArc>();
        setDispPrompt(L"%s", prompt ? prompt : L"");
        const DragStatus status = drag();
        arcEntity_.reset();
        return status == kNormal && hasArc_ ? 1 : 0;
    }
    const gArc& Arc() const { return arc_; }

    DragStatus acquireInput() override {
        setUserInputControls(Controls(kCircleControls));
        AcGePoint3d point;
        const DragStatus status = acquirePoint(point, base_);
        if (status != kNormal) return status;
        if (point == LastArcPoint()) return kNoChange;
        LastArcPoint() = point;
        third_ = ToUcs(point);
        zun::kestrix::geoArc arc{};
        if (!zun::kestrix::geoArcThrough3Points({first_.x, first_.y}, {second_.x, second_.y},
                                                {third_.x, third_.y}, &arc))
            return kNoChange;
        arc_ = {arc.centre.x, arc.centre.y, arc.radius, arc.startAngle, arc.endAngle};
        hasArc_ = true;
        return status;
    }
    bool applyInput() override {
        if (arcEntity_) {
            arcEntity_->setCenter(AcGePoint3d(arc_.xcenter, arc_.ycenter, 0.0));
            arcEntity_->setRadius(arc_.radius);
            arcEntity_->setStartAngle(arc_.stangle);
            arcEntity_->setEndAngle(arc_.endangle);
        }
        return true;
    }
    AcDbEntity* draggedEntity() const override { return arcEntity_.get(); }

private:
    gArc arc_{};
    bool hasArc_ = false;
    std::unique_ptr<AcDbArc> arcEntity_;
    AcGePoint3d base_;
    gPoint first_, second_, third_{};
};

// ---- the outline jigs

// A closed four-vertex outline of zero width in the plane of the drawing's UCS.
std::unique_ptr<AcDbPolyline> MakeOutline(const AcGePoint3d corners[kOutlineVertices],
                                          const AcGeVector3d& normal) {
    auto outline = std::make_unique<AcDbPolyline>(kOutlineVertices);
    for (int32_t i = 0; i < kOutlineVertices; ++i)
        if (outline->addVertexAt(static_cast<uint32_t>(i), AcGePoint2d(corners[i].x, corners[i].y),
                                 0.0, -1, -1) != Acad::eOk)
            throw kOutlineFailure;
    outline->setNormal(normal);
    double linetypeScale = 1.0;
    if (AcDbDatabase* database = acdbHostApplicationServices()->workingDatabase()) {
        resbuf* value = nullptr;
        if (database->getSysVar(L"CELTSCALE", value) == Acad::eOk && value &&
            value->restype == RTREAL)
            linetypeScale = value->resval.rreal;
        acutRelRb(value);
    }
    outline->setLinetypeScale(linetypeScale);
    outline->setClosed(true);
    outline->setElevation(0.0);
    outline->setThickness(0.0);
    outline->setConstantWidth(0.0);
    return outline;
}

AcGeVector3d UcsNormal() {
    AcDbDatabase* database = acdbHostApplicationServices()->workingDatabase();
    if (!database) return AcGeVector3d::kZAxis;
    return database->ucsxdir().crossProduct(database->ucsydir());
}

class CZunRotatedRectangleJig : public AcEdJig {
public:
    static constexpr bool kCentred = false;

    CZunRotatedRectangleJig(const gPoint& first, const gPoint& second)
        : CZunRotatedRectangleJig(first, second, false) {}

protected:
    CZunRotatedRectangleJig(const gPoint& first, const gPoint& second, bool centred)
        : p1_(ToWorld(first)), p2_(ToWorld(second)), centred_(centred) {
        const AcGePoint3d corners[kOutlineVertices] = {p1_, p2_, p2_, p1_};
        outline_ = MakeOutline(corners, UcsNormal());
        AcGeVector3d side = p2_ - p1_;
        const double length = side.length();
        if (length > 0.0) side = side / length;
        perpendicular_ = AcGeVector3d(-side.y, side.x, 0.0);
    }

public:
    int32_t DragEntity(const ACHAR* prompt) {
        setDispPrompt(L"%s", prompt ? prompt : L"");
        return drag() == kNormal ? 1 : 0;
    }
    AcGePoint3d Vertex(int32_t index) const {
        AcGePoint3d point;
        outline_->getPointAt(static_cast<uint32_t>(index), point);
        return point;
    }

    DragStatus acquireInput() override {
        setUserInputControls(Controls(kRectangleControls));
        setSpecialCursorType(kCrosshair);
        const DragStatus status = acquirePoint(acquired_, p2_);
        if (status != kNormal) return status;
        if (acquired_ != last_) {
            last_ = acquired_;
            return status;
        }
        return kNoChange;
    }
    bool applyInput() override {
        const double offset = perpendicular_.dotProduct(acquired_ - p2_);
        const AcGePoint3d corner3 = p2_ + perpendicular_ * offset;
        const AcGePoint3d corner4 = p1_ + (corner3 - p2_);
        outline_->setPointAt(2, AcGePoint2d(corner3.x, corner3.y));
        outline_->setPointAt(3, AcGePoint2d(corner4.x, corner4.y));
        if (centred_) {
            // The mirror images about the side's line.
            const AcGePoint3d mirrored3 = corner3 - perpendicular_ * (2.0 * offset);
            const AcGePoint3d mirrored4 = corner4 - perpendicular_ * (2.0 * offset);
            outline_->setPointAt(1, AcGePoint2d(mirrored3.x, mirrored3.y));
            outline_->setPointAt(0, AcGePoint2d(mirrored4.x, mirrored4.y));
        }
        return true;
    }
    AcDbEntity* draggedEntity() const override { return outline_.get(); }

private:
    AcGePoint3d last_;
    std::unique_ptr<AcDbPolyline> outline_;
    AcGePoint3d p1_, p2_;
    AcGePoint3d acquired_;
    AcGeVector3d perpendicular_;
    bool centred_;
};

// The rectangle symmetric about the line p1-p2: the cursor sets half its width.
class CZunCenterRectangleJig : public CZunRotatedRectangleJig {
public:
    static constexpr bool kCentred = true;

    CZunCenterRectangleJig(const gPoint& first, const gPoint& second)
        : CZunRotatedRectangleJig(first, second, true) {}
};

class CZunPolyJig : public AcEdJig {
public:
    CZunPolyJig(const gPoint points[kOutlineVertices], const gPoint& base) : base_(ToWorld(base)) {
        AcGePoint3d corners[kOutlineVertices];
        for (int32_t i = 0; i < kOutlineVertices; ++i) corners[i] = ToWorld(points[i]);
        outline_ = MakeOutline(corners, UcsNormal());
    }

    int32_t DragEntity(const ACHAR* prompt) {
        setDispPrompt(L"%s", prompt ? prompt : L"");
        firstSample_ = true;
        return drag() == kNormal ? 1 : 0;
    }
    AcGePoint3d Vertex(int32_t index) const {
        AcGePoint3d point;
        outline_->getPointAt(static_cast<uint32_t>(index), point);
        return point;
    }
    const AcGePoint3d& Acquired() const { return acquired_; }

    DragStatus acquireInput() override {
        setUserInputControls(Controls(kRectangleControls));
        setSpecialCursorType(kCrosshair);
        const DragStatus status = acquirePoint(acquired_, base_);
        if (status != kNormal) return status;
        if (firstSample_) {
            // The drag starts at the base point: the first sample already moves the outline.
            last_ = base_;
            firstSample_ = false;
            return status;
        }
        return acquired_ == last_ ? kNoChange : status;
    }
    bool applyInput() override {
        const AcGeVector3d displacement = acquired_ - last_;
        last_ = acquired_;
        for (uint32_t i = 0; i < static_cast<uint32_t>(kOutlineVertices); ++i) {
            AcGePoint2d vertex;
            outline_->getPointAt(i, vertex);
            outline_->setPointAt(i,
                                 AcGePoint2d(vertex.x + displacement.x, vertex.y + displacement.y));
        }
        return true;
    }
    AcDbEntity* draggedEntity() const override { return outline_.get(); }

private:
    AcGePoint3d last_;
    AcGePoint3d acquired_;
    std::unique_ptr<AcDbPolyline> outline_;
    AcGePoint3d base_;
    bool firstSample_ = true;
};

// Runs a rectangle jig on the side points[0]-points[1]; the corners it moves go back to
// `points` (all four for the centred rectangle, the two opposite the side otherwise).
template <typename Jig>
int32_t DragRectangle(gPoint points[4], const ACHAR* prompt) {
    NewLine();
    try {
        Jig jig(points[0], points[1]);
        if (!jig.DragEntity(prompt)) return 0;
        for (int32_t i = Jig::kCentred ? 0 : 2; i < kOutlineVertices; ++i) {
            const AcGePoint3d vertex = jig.Vertex(i);
            points[i] = ToUcs(vertex);
        }
        return 1;
    } catch (...) {
        ReportJigFailure();
        return 0;
    }
}

}  // namespace

int32_t RunCircleJig(const ACHAR* prompt, const AcGePoint3d& centre, int32_t radiusMode,
                     gCircle* circle) {
    CZunCircleJig jig(centre, radiusMode != 0);
    if (!jig.DragEntity(prompt)) return 0;
    const gPoint ucsCentre = ToUcs(jig.Centre());
    circle->xcenter = ucsCentre.x;
    circle->ycenter = ucsCentre.y;
    circle->radius = jig.Radius();
    return 1;
}

int32_t DragCircleTwoPoint(const ACHAR* prompt, const gPoint& first, gCircle* circle) {
    return RunCircleJig(prompt, ToWorld(first), 0, circle);
}

int32_t DragCircleFromCenter(const ACHAR* centrePrompt, const ACHAR* radiusPrompt,
                             gCircle* circle) {
    if (!centrePrompt || !radiusPrompt) return 0;
    NewLine();
    ads_point centre = {0, 0, 0};
    if (acedGetPoint(nullptr, centrePrompt, centre) != RTNORM) return 0;
    NewLine();
    return RunCircleJig(radiusPrompt,
                        Translate(AcGePoint3d(centre[0], centre[1], centre[2]), kUcs, kWorld), 1,
                        circle);
}

int32_t DragArcRegion(const gPoint& first, const gPoint& second, const ACHAR* prompt, gArc* arc) {
    NewLine();
    CZunArcJig jig(first, second);
    if (!jig.DragEntity(prompt)) return 0;
    *arc = jig.Arc();
    return 1;
}

int32_t DragRotatedRectangleRegion(gPoint points[4], const ACHAR* prompt) {
    return DragRectangle<CZunRotatedRectangleJig>(points, prompt);
}

int32_t DragCenterRectangleRegion(gPoint points[4], const ACHAR* prompt) {
    return DragRectangle<CZunCenterRectangleJig>(points, prompt);
}

int32_t DragPolygonRegion(gPoint points[4], const gPoint& base, gPoint* finalPoint,
                          const ACHAR* prompt) {
    NewLine();
    try {
        CZunPolyJig jig(points, base);
        if (!jig.DragEntity(prompt)) return 0;
        for (int32_t i = 0; i < kOutlineVertices; ++i) {
            const AcGePoint3d vertex = jig.Vertex(i);
            points[i] = ToUcs(vertex);
        }
        *finalPoint = ToUcs(jig.Acquired());
        return 1;
    } catch (...) {
        ReportJigFailure();
        return 0;
    }
}
