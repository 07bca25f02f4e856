// Pixel and drawing coordinates over the current image's geometry, with rotated images and a
// rotated UCS.
#include <cmath>

#include "image/image_geometry.h"
#include "shell/database_helpers.h"
#include "shell/pixel_coordinates.h"
#include "shell_fixture.h"

namespace {

using shell_test::ShellSession;

constexpr double kPi = 3.141592653589793;

// An image of 400 x 300 pixels at `origin`, `unitsPerPixel` wide per pixel, turned by `angle`.
AcDbObjectId PlaceImage(const AcGePoint3d& origin, double unitsPerPixel, double angle) {
    auto* image = new AcDbRasterImage();
    image->zunSetImageSize(AcGeVector2d(400, 300));
    const AcGeVector3d u(std::cos(angle), std::sin(angle), 0);
    const AcGeVector3d v(-std::sin(angle), std::cos(angle), 0);
    image->setOrientation(origin, u * (400 * unitsPerPixel), v * (300 * unitsPerPixel));
    AcDbObjectId id;
    EXPECT_EQ(AddEntityToModelSpace(&id, image), Acad::eOk);
    image->close();
    return id;
}

class PixelCoordinates : public ShellSession {};

TEST_F(PixelCoordinates, PixelToUcsToPixelIsTheIdentityWithARotatedImageAndUcs) {
    ASSERT_EQ(LoadImageGeometry(PlaceImage(AcGePoint3d(5, 7, 0), 0.01, 0.6)), 1);
    EXPECT_NEAR(GetImageAngle(), 0.6, 1e-12);
    EXPECT_EQ(IsImageRotated(), 1);
    const double c = std::cos(1.1), s = std::sin(1.1);
    acdbCurDwg()->setUcs(AcGePoint3d(2, -3, 0), AcGeVector3d(c, s, 0), AcGeVector3d(-s, c, 0));
    for (const gPoint start : {gPoint{0, 0}, gPoint{12.25, 280.5}, gPoint{399, 1}}) {
        gPoint p = start;
        PixelToUcs(&p);
        UcsToPixel(&p);
        EXPECT_NEAR(p.x, start.x, 1e-9);
        EXPECT_NEAR(p.y, start.y, 1e-9);
        gPoint w = start;
        WcsToPixel(PixelToWcs(&w));
        EXPECT_NEAR(w.x, start.x, 1e-9);
    }
    // The UCS point differs from the world point: the UCS is applied.
    gPoint ucs{10, 10}, world{10, 10};
    PixelToUcs(&ucs);
    PixelToWcs(&world);
    EXPECT_GT(std::hypot(ucs.x - world.x, ucs.y - world.y), 1.0);
}

TEST_F(PixelCoordinates, WindowsSwapTheirYAndArcsCarryTheImageAngleBothWays) {
    ASSERT_EQ(LoadImageGeometry(PlaceImage(AcGePoint3d(0, 0, 0), 0.005, 0.0)), 1);
    EXPECT_NEAR(GetModelPerPixelScale(), 200, 1e-9);
    EXPECT_NEAR(PixelToModelDistance(100), 0.5, 1e-12);
    EXPECT_NEAR(ModelToPixelDistance(0.5), 100, 1e-9);
    gExtents window{10, 20, 30, 40};
    WindowPixelToUcs(&window);
    EXPECT_LT(window.ymin, window.ymax);
    WindowUcsToPixel(&window);
    EXPECT_NEAR(window.ymin, 20, 1e-9);
    EXPECT_NEAR(window.ymax, 40, 1e-9);

    ASSERT_EQ(LoadImageGeometry(PlaceImage(AcGePoint3d(0, 0, 0), 0.005, 0.5)), 1);
    gArc arc{50, 60, 10, 0, kPi / 2};
    ArcPixelToUcs(&arc);
    EXPECT_NEAR(arc.stangle, 0.5, 1e-12);
    EXPECT_NEAR(arc.endangle, kPi / 2 + 0.5, 1e-12);
    EXPECT_NEAR(arc.radius, 0.05, 1e-12);
    ArcUcsToPixel(&arc);
    EXPECT_NEAR(arc.stangle, 0, 1e-12);
    EXPECT_NEAR(arc.endangle, kPi / 2, 1e-12);
    EXPECT_NEAR(arc.xcenter, 50, 1e-9);
}

TEST_F(PixelCoordinates, ArcPointsReadTheArcCounterClockwise) {
    struct Case {
        double start, end, middle;
    } cases[] = {{0, kPi / 2, kPi / 4}, {3 * kPi / 2, kPi / 2, 0}, {1, 1, 1 + kPi}};
    for (const Case& c : cases) {
        gPoint s{}, m{}, e{};
        GetArcPoints(gArc{0, 0, 1, c.start, c.end}, &s, &m, &e);
        EXPECT_NEAR(m.x, std::cos(c.middle), 1e-12);
        EXPECT_NEAR(m.y, std::sin(c.middle), 1e-12);
        EXPECT_NEAR(e.x, std::cos(c.end), 1e-12);
    }
}

TEST_F(PixelCoordinates, TheUnloadedGeometryIsTheIdentityWithTheHalfPixel) {
    double p[3] = {0, 0, 9};
    PixelToModel(p);
    EXPECT_DOUBLE_EQ(p[0], -0.5);
    EXPECT_DOUBLE_EQ(p[2], 9);
    ModelToPixel(p);
    EXPECT_DOUBLE_EQ(p[0], 0);
    EXPECT_EQ(AngleOfVector(0, -1), 3 * kPi / 2);
    EXPECT_EQ(LoadImageGeometry(AcDbObjectId()), 0);
    gPolygon none{0, 0, nullptr};
    PolygonUcsToPixel(&none);  // a count of 0 touches no vertex
}

}  // namespace
