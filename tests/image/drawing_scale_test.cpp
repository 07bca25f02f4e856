// The raster drawing scale that follows the current image entity: the drawing units per image
// inch, which the pen widths, the character sizes of the text picks and the toolkit's drawing
// transform all read.
#include <gtest/gtest.h>

#include <cmath>
#include <utility>

#include "image/image_activate.h"
#include "image/image_attach.h"
#include "image/image_entities.h"
#include "image/image_geometry.h"
#include "image/image_state.h"
#include "image/script_harness.h"
#include "platform/cad/document_manager.h"
#include "shell/settings.h"

namespace {

using imagetest::MakePage;
using imagetest::WorkFolder;
using imagetest::WriteTiff;

TEST(DrawingScale, IsTheEntitysDrawingUnitsPerImageInch) {
    WorkFolder folder("drawing-scale");
    const auto path = folder / "page.tif";
    WriteTiff(MakePage(900, 600, 300, [](int32_t, int32_t) { return false; }), path);
    acDocManager->New();
    RastSettings& settings = CurrentSettings();
    SetConfigurationDefaults(settings);
    settings.units = kUnitsInches;
    settings.cfg54 = 1;
    AcDbObjectId entity;
    const double origin[2] = {0, 0};
    ASSERT_EQ(
        AttachImageFile(path.wstring().c_str(), 0, &entity, origin, L"0", settings.imageColour), 1);
    ASSERT_EQ(IsmSetImageEntity(entity), 1);
    // A default attach is at native size: one drawing unit per image inch, whatever the
    // resolution and the size of the page.
    ASSERT_EQ(IsmReloadImageGeometry(), 1);
    EXPECT_NEAR(GetPixelSize(), 1.0, 1e-9);
    EXPECT_NEAR(CurrentSettings().unitsPerInchX, 1.0, 1e-9);
    // Scaled by the host to twice its size, an image inch is two drawing units.
    const double scale[2] = {2.0, 2.0};
    ASSERT_EQ(SetImageEntityGeometry(entity, origin, scale, 0.0), 1);
    ASSERT_EQ(IsmReloadImageGeometry(), 1);
    EXPECT_NEAR(GetPixelSize(), 2.0, 1e-9);
    EXPECT_NEAR(CurrentSettings().unitsPerInchX, 2.0, 1e-9);
    // Without scaling by the image the base scale stands.
    CurrentSettings().cfg54 = 0;
    ASSERT_EQ(IsmReloadImageGeometry(), 1);
    EXPECT_DOUBLE_EQ(CurrentSettings().unitsPerInchX, 1.0);
    IsmResetState();
}

TEST(ImageEntityGeometry, ScalesARotatedEntityAlongItsOwnSides) {
    WorkFolder folder("rotated-entity");
    const auto path = folder / "page.tif";
    WriteTiff(MakePage(300, 200, 100, [](int32_t, int32_t) { return false; }), path);
    acDocManager->New();
    SetConfigurationDefaults(CurrentSettings());
    AcDbObjectId entity;
    const double origin[2] = {10, 20};
    ASSERT_EQ(AttachImageFile(path.wstring().c_str(), 0, &entity, origin, L"0",
                              CurrentSettings().imageColour),
              1);
    const double same[2] = {1.0, 1.0};
    ASSERT_EQ(SetImageEntityGeometry(entity, origin, same, 0.5), 1);
    auto sides = [&] {
        AcDbRasterImage* image = nullptr;
        EXPECT_EQ(acdbOpenObject(image, entity, AcDb::kForRead), Acad::eOk);
        AcGePoint3d at;
        AcGeVector3d u, v;
        image->getOrientation(at, u, v);
        image->close();
        return std::pair{u, v};
    };
    const auto [u0, v0] = sides();
    // Twice as many columns, as many rows: the turned entity stays a rectangle.
    const double wider[2] = {2.0, 1.0};
    ASSERT_EQ(SetImageEntityGeometry(entity, origin, wider, 0.0), 1);
    const auto [u1, v1] = sides();
    EXPECT_NEAR(u1.length(), 2 * u0.length(), 1e-9);
    EXPECT_NEAR(v1.length(), v0.length(), 1e-9);
    EXPECT_NEAR(u1.dotProduct(v1), 0.0, 1e-9);
    EXPECT_NEAR(std::atan2(u1.y, u1.x), 0.5, 1e-9);
}

}  // namespace
