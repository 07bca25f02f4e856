// Entity geometry: transforms, extents, explode and spline interpolation, checked against
// values worked out by hand.
#include <gtest/gtest.h>

#include <cmath>
#include <initializer_list>
#include <memory>

#include "platform/cad/database.h"

namespace {

constexpr double kPi = 3.14159265358979323846;
constexpr double kTol = 1e-9;

void ExpectPoint(const AcGePoint3d& p, double x, double y, double z = 0) {
    EXPECT_NEAR(p.x, x, kTol);
    EXPECT_NEAR(p.y, y, kTol);
    EXPECT_NEAR(p.z, z, kTol);
}

void FreeAll(AcDbVoidPtrArray& entities) {
    for (void* p : entities) delete static_cast<AcDbEntity*>(p);
}

}  // namespace

TEST(DatabaseEntities, CircleAndArcFollowUniformTransforms) {
    AcDbCircle circle(AcGePoint3d(1, 0, 0), AcGeVector3d::kZAxis, 2);
    const AcGeMatrix3d turnAndGrow =
        AcGeMatrix3d::rotation(kPi / 2, AcGeVector3d::kZAxis) * AcGeMatrix3d::scaling(3);
    ASSERT_EQ(circle.transformBy(turnAndGrow), Acad::eOk);
    ExpectPoint(circle.center(), 0, 3);
    EXPECT_NEAR(circle.radius(), 6, kTol);

    // An arc from 0 to 90 degrees mirrored in the y axis runs from 90 to 180 degrees.
    AcDbArc arc(AcGePoint3d(0, 0, 0), 1, 0, kPi / 2);
    ASSERT_EQ(arc.transformBy(AcGeMatrix3d::mirroring(AcGePoint3d::kOrigin, AcGeVector3d::kXAxis)),
              Acad::eOk);
    AcGePoint3d start, end;
    arc.getStartPoint(start);
    arc.getEndPoint(end);
    ExpectPoint(start, 0, 1);
    ExpectPoint(end, -1, 0);
}

TEST(DatabaseEntities, CircleUnderUnevenScaleBecomesEllipse) {
    AcDbCircle circle(AcGePoint3d(0, 0, 0), AcGeVector3d::kZAxis, 1);
    AcGeMatrix3d stretch;
    stretch.entry[0][0] = 2;  // x doubled, y kept
    EXPECT_EQ(circle.transformBy(stretch), Acad::eCannotScaleNonUniformly);
    AcDbEntity* copy = nullptr;
    ASSERT_EQ(circle.getTransformedCopy(stretch, copy), Acad::eOk);
    std::unique_ptr<AcDbEntity> owned(copy);
    auto* ellipse = AcDbEllipse::cast(copy);
    ASSERT_NE(ellipse, nullptr);
    EXPECT_NEAR(ellipse->majorAxis().length(), 2, kTol);
    EXPECT_NEAR(ellipse->radiusRatio(), 0.5, kTol);
    AcDbExtents extents;
    ASSERT_EQ(ellipse->getGeomExtents(extents), Acad::eOk);
    EXPECT_NEAR(extents.maxPoint().x, 2, 1e-3);
    EXPECT_NEAR(extents.maxPoint().y, 1, 1e-3);
}

TEST(DatabaseEntities, TheEllipseOfACircleOrArcKeepsItsProperties) {
    AcDbCircle circle(AcGePoint3d(0, 0, 0), AcGeVector3d::kZAxis, 1);
    AcDbArc arc(AcGePoint3d(0, 0, 0), 1, 0, kPi / 2);
    AcGeMatrix3d stretch;
    stretch.entry[0][0] = 2;
    for (AcDbEntity* curve : std::initializer_list<AcDbEntity*>{&circle, &arc}) {
        curve->setLayer(L"WALLS");
        curve->setColorIndex(3);
        curve->setLinetype(L"DASHED");
        curve->setLinetypeScale(2.5);
        AcDbEntity* copy = nullptr;
        ASSERT_EQ(curve->getTransformedCopy(stretch, copy), Acad::eOk);
        std::unique_ptr<AcDbEntity> owned(copy);
        ASSERT_NE(AcDbEllipse::cast(copy), nullptr);
        EXPECT_STREQ(copy->layer(), L"WALLS");
        EXPECT_EQ(copy->colorIndex(), 3);
        EXPECT_STREQ(copy->linetype(), L"DASHED");
        EXPECT_DOUBLE_EQ(copy->linetypeScale(), 2.5);
    }
}

TEST(DatabaseEntities, PolylineWithBulgeExplodesIntoLineAndArc) {
    // (0,0) -> (10,0) straight, then a half circle (bulge 1) up to (10,10).
    AcDbPolyline polyline;
    polyline.addVertexAt(0, AcGePoint2d(0, 0));
    polyline.addVertexAt(1, AcGePoint2d(10, 0), 1.0);
    polyline.addVertexAt(2, AcGePoint2d(10, 10));
    AcDbVoidPtrArray pieces;
    ASSERT_EQ(polyline.explode(pieces), Acad::eOk);
    ASSERT_EQ(pieces.length(), 2);
    auto* line = AcDbLine::cast(static_cast<AcDbEntity*>(pieces[0]));
    auto* arc = AcDbArc::cast(static_cast<AcDbEntity*>(pieces[1]));
    ASSERT_TRUE(line && arc);
    ExpectPoint(line->endPoint(), 10, 0);
    ExpectPoint(arc->center(), 10, 5);
    EXPECT_NEAR(arc->radius(), 5, kTol);
    AcGePoint3d mid;
    double s = 0, e = 0;
    arc->getStartParam(s);
    arc->getEndParam(e);
    arc->getPointAtParam((s + e) / 2, mid);
    ExpectPoint(mid, 15, 5);  // counter-clockwise from (10,0) to (10,10) passes x = 15
    FreeAll(pieces);
    double length = 0;
    polyline.getDistAtParam(2, length);
    EXPECT_NEAR(length, 10 + 5 * kPi, 1e-9);
}

TEST(DatabaseEntities, BlockReferenceExplodesIntoMovedCopies) {
    AcDbDatabase db;
    acdbHostApplicationServices()->setWorkingDatabase(&db);
    AcDbBlockTable* blocks = nullptr;
    ASSERT_EQ(db.getBlockTable(blocks, AcDb::kForWrite), Acad::eOk);
    auto* block = new AcDbBlockTableRecord;
    block->setName(L"MARK");
    block->setOrigin(AcGePoint3d(1, 0, 0));
    AcDbObjectId blockId;
    ASSERT_EQ(blocks->add(blockId, block), Acad::eOk);
    blocks->close();
    auto* line = new AcDbLine(AcGePoint3d(1, 0, 0), AcGePoint3d(2, 0, 0));
    block->appendAcDbEntity(line);
    line->close();
    block->close();

    AcDbBlockReference insert(AcGePoint3d(10, 10, 0), blockId);
    insert.setScaleFactors(AcGeScale3d(2));
    insert.setRotation(kPi / 2);
    AcDbVoidPtrArray pieces;
    ASSERT_EQ(insert.explode(pieces), Acad::eOk);
    ASSERT_EQ(pieces.length(), 1);
    auto* moved = AcDbLine::cast(static_cast<AcDbEntity*>(pieces[0]));
    ASSERT_NE(moved, nullptr);
    ExpectPoint(moved->startPoint(), 10, 10);
    ExpectPoint(moved->endPoint(), 10, 12);
    FreeAll(pieces);
    AcDbExtents extents;
    ASSERT_EQ(insert.getGeomExtents(extents), Acad::eOk);
    ExpectPoint(extents.maxPoint(), 10, 12);
}

TEST(DatabaseEntities, SplineThroughFitPointsPassesThroughThem) {
    const AcGePoint3dArray fit = {AcGePoint3d(0, 0, 0), AcGePoint3d(1, 2, 0), AcGePoint3d(3, 3, 0),
                                  AcGePoint3d(6, 1, 0), AcGePoint3d(8, 4, 0)};
    AcDbSpline spline(fit);
    EXPECT_EQ(spline.degree(), 3);
    // Two control points beyond the fit points' count carry the end tangents.
    EXPECT_EQ(spline.numControlPoints(), 7);
    // The interpolation parameters are the chord-length shares of the fit points.
    double total = 0;
    for (int32_t i = 1; i < fit.length(); ++i) total += fit[i].distanceTo(fit[i - 1]);
    double along = 0;
    for (int32_t i = 0; i < fit.length(); ++i) {
        if (i > 0) along += fit[i].distanceTo(fit[i - 1]);
        AcGePoint3d p;
        ASSERT_EQ(spline.getPointAtParam(along / total, p), Acad::eOk);
        EXPECT_NEAR(p.distanceTo(fit[i]), 0, 1e-9) << "fit point " << i;
    }
}

TEST(DatabaseEntities, TextBoxAndLineExtents) {
    AcDbText text(AcGePoint3d(1, 1, 0), L"ABCD", AcDbObjectId(), 2, 0);
    AcDbExtents extents;
    ASSERT_EQ(text.getGeomExtents(extents), Acad::eOk);
    // A stroke-font text reaches a third of its height below the baseline (its descenders).
    ExpectPoint(extents.minPoint(), 1, 1 - 2.0 / 3.0);
    EXPECT_NEAR(extents.maxPoint().y, 3, kTol);
    EXPECT_GT(extents.maxPoint().x, 1);
    AcDbLine line(AcGePoint3d(5, -1, 2), AcGePoint3d(-3, 4, 0));
    ASSERT_EQ(line.getGeomExtents(extents), Acad::eOk);
    ExpectPoint(extents.minPoint(), -3, -1, 0);
    ExpectPoint(extents.maxPoint(), 5, 4, 2);
}
