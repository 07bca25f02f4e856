// The current image's geometry and the point conversions built on it; see image_geometry.h.
//
// The scale from the model-to-pixel matrix: the host's matrix scale is the length of the image of
// the x axis. For a matrix that maps one drawing unit to about one pixel that length says nothing
// certain (a sheared or non-uniform matrix can give 1 too), so the length of the first row's two
// planar entries is taken instead: for an unrotated image that is |entry[0][0]|, the pixels per
// drawing unit along x.
#include "image/image_geometry.h"

#include <cmath>

#include "platform/cad/host_extras_shell_b.h"
#include "toolkit/kestrix/geometry/geo.h"

namespace {

// Between the module's pixel points and the host's (see the header).
constexpr double kHalfPixel = 0.5;
// Matrix scales up to this count as "about one pixel per unit".
constexpr double kUnitScaleLimit = 1.0000001;
constexpr double kZeroVector = 1e-8;
constexpr double kDegreesPerRadian = 57.29577951308232;

}  // namespace

IsmImageGeometry& ImageGeometry() {
    static IsmImageGeometry geometry;
    return geometry;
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
    const AcGeVector2d scale = image->scale();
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
