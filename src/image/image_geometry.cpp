// The current image's geometry and the point conversions built on it; see image_geometry.h.
//
// The scale from the model-to-pixel matrix: the host's matrix scale is the length of the image of
// the x axis. For a matrix that maps one drawing unit to about one pixel that length says nothing
// certain (a sheared or non-uniform matrix can give 1 too), so the length of the first row's two
// planar entries is taken instead: for an unrotated image that is |entry[0][0]|, the pixels per
// drawing unit along x.
#include "image/image_geometry.h"

#include <cmath>

#include "image/image_activate.h"
#include "platform/cad/host_extras_shell_b.h"
#include "shell/feature_hooks.h"
#include "shell/settings.h"
#include "toolkit/kestrix/geometry/geo.h"

namespace {

// Between the module's pixel points and the host's (see the header).
constexpr double kHalfPixel = 0.5;
// Matrix scales up to this count as "about one pixel per unit".
constexpr double kUnitScaleLimit = 1.0000001;
constexpr double kZeroVector = 1e-8;
constexpr double kDegreesPerRadian = 57.29577951308232;
// Resolution of a definition that states no pixel size.
constexpr double kDefaultResolution = kUnstatedResolution;

// The resolution (pixels per inch) of an entity's definition along x and y, as the toolkit's
// picture of it gets; a definition that cannot be read counts as stating no size.
AcGeVector2d DefinitionResolution(AcDbObjectId definitionId) {
    AcDbRasterImageDef* definition = nullptr;
    if (acdbOpenObject(definition, definitionId, AcDb::kForRead) != Acad::eOk)
        return {kDefaultResolution, kDefaultResolution};
    const int32_t units = definition->resolutionUnits();
    const AcGeVector2d pixel = definition->resolutionMMPerPixel();
    definition->close();
    return {ResolutionFromPixelSize(units, pixel.x), ResolutionFromPixelSize(units, pixel.y)};
}

// The insertion scale along one side: the entity's drawing units per image inch (world size per
// pixel times pixels per inch) over the drawing's base scale, so 1 at native size.
double InsertionScale(double worldSize, double pixels, double resolution) {
    const double base = CurrentSettings().unitsPerInchY;
    if (pixels <= 0) return 0.0;
    const double perInch = worldSize / pixels * resolution;
    return base != 0.0 ? perInch / base : perInch;
}

}  // namespace

double ResolutionFromPixelSize(int32_t units, double s) {
    if (s == 0) return kDefaultResolution;
    switch (units) {
        case AcDbRasterImageDef::kCentimeter:
            return kMillimetresPerInch / s;
        case AcDbRasterImageDef::kMeter:
            return 1 / s / 10000;
        case AcDbRasterImageDef::kKilometer:
            return 1 / s / 1000000;
        case AcDbRasterImageDef::kInch: {
            const double r = kMillimetresPerInch / s;
            return r < 5 ? kDefaultResolution : r;
        }
        case AcDbRasterImageDef::kFoot:
            return kMillimetresPerInch / s / 12;
        case AcDbRasterImageDef::kYard:
            return kMillimetresPerInch / s / 36;
        case AcDbRasterImageDef::kMile:
            return kMillimetresPerInch / s / 12 / 5280;
        default:
            return 1 / s;
    }
}

IsmImageGeometry& ImageGeometry() {
    static IsmImageGeometry geometry;
    return geometry;
}

AcGeVector2d ImageInsertionScale(const AcDbRasterImage& image) {
    const AcGeVector2d world = image.scale();
    const AcGeVector2d pixels = image.imageSize();
    const AcGeVector2d resolution = DefinitionResolution(image.imageDefId());
    return {InsertionScale(world.x, pixels.x, resolution.x),
            InsertionScale(world.y, pixels.y, resolution.y)};
}

int32_t LoadImageGeometry(AcDbObjectId imageEntity) {
    if (imageEntity.isNull()) return 0;
    AcDbRasterImage* image = nullptr;
    if (acdbOpenObject(image, imageEntity, AcDb::kForRead) != Acad::eOk) return 0;
    IsmImageGeometry& g = ImageGeometry();
    AcGePoint3d origin;
    AcGeVector3d u, v;
    image->getOrientation(origin, u, v);
    g.angle = AngleOfVector(u.x, u.y);
    const AcGeVector2d scale = ImageInsertionScale(*image);
    g.scaleX = scale.x;
    g.scaleY = scale.y;
    const Acad::ErrorStatus status = image->getPixelToModelTransform(g.pixelToModel);
    image->close();
    g.modelToPixel = g.pixelToModel.inverse();
    return status == Acad::eOk ? 1 : 0;
}

double GetImageAngle() {
    return ImageGeometry().angle;
}

double GetImageAngleDegrees() {
    return ImageGeometry().angle * kDegreesPerRadian;
}

int32_t IsImageAngleNonZero() {
    return ImageGeometry().angle == 0.0 ? 0 : 1;
}

int32_t IsImageRotated() {
    return IsImageAngleNonZero();
}

double GetPixelSize() {
    return ImageGeometry().scaleX;
}

double GetPixelScaleFromMatrix() {
    const AcGeMatrix3d& m = ImageGeometry().modelToPixel;
    const double s = m.scale();
    if (s > kUnitScaleLimit) return s;
    double a = m.entry[0][0];
    double b = m.entry[0][1];
    if (a == 0.0 && b == 0.0) return s;
    a = std::fabs(a);
    b = std::fabs(b);
    if (a == 0.0) return b;
    if (b == 0.0) return a;
    const double r = std::sqrt(a * a + b * b);
    return r > 0.0 ? r : s;
}

double GetModelToPixelScale() {
    return GetPixelScaleFromMatrix();
}

double GetModelPerPixelScale() {
    return GetModelToPixelScale();
}

double* PixelToModel(double* point) {
    AcGePoint3d model;
    pixelToModel(ImageGeometry().pixelToModel,
                 AcGePoint2d(point[0] - kHalfPixel, point[1] - kHalfPixel), model);
    point[0] = model.x;
    point[1] = model.y;
    return point;
}

void PixelToModelInPlace(double* point) {
    PixelToModel(point);
}

double* ModelToPixel(double* point) {
    AcGePoint2d pixel;
    modelToPixel(ImageGeometry().modelToPixel, AcGePoint3d(point[0], point[1], 0.0), pixel);
    point[0] = pixel.x + kHalfPixel;
    point[1] = pixel.y + kHalfPixel;
    return point;
}

void ModelToPixelInPlace(double* point) {
    ModelToPixel(point);
}

double AngleOfVector(double x, double y) {
    if (std::fabs(x) < kZeroVector && std::fabs(y) < kZeroVector) return 0.0;
    return zun::kestrix::geoNormalizeAngle(std::atan2(y, x));
}

void BindPixelFrame() {
    FeatureHooks& hooks = Hooks();
    hooks.pixelToModel = PixelToModel;
    hooks.modelToPixel = ModelToPixel;
    hooks.pixelsPerDrawingUnit = GetModelPerPixelScale;
    hooks.imageAngle = GetImageAngle;
}
