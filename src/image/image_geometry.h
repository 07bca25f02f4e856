// The geometry of the current image: its rotation, its scale and the matrices between its pixels
// and the drawing. Every pick that the raster commands hand to the toolkit becomes pixels here,
// and every pixel result comes back to the drawing through here.
//
// Pixel coordinates of the module are doubles, x along the columns and y down the rows. The host
// measures its pixel points from the top left corner of the image; a module pixel point (x, y) is
// the host's pixel point (x - 0.5, y - 0.5). The offset is taken off before the host's
// pixel-to-model transform and put back after its model-to-pixel transform, so the two
// directions are exact inverses of each other.
// Drawing coordinates are world coordinates (WCS); angles are radians.
#pragma once

#include <cstdint>

#include "platform/cad/database.h"
#include "platform/cad/database_image.h"

// The record kept of the current image; before any image is loaded the angle is 0, the scale
// (0, 0) and both matrices the identity. Nothing clears it: it holds the last image loaded.
struct IsmImageGeometry {
    double angle = 0.0;  // direction of the image's u vector, [0, 2 pi)
    // The insertion scale: the entity's drawing units per image inch over the drawing's base
    // scale, 1 at native size.
    double scaleX = 0.0;
    double scaleY = 0.0;
    AcGeMatrix3d pixelToModel;  // host pixels -> world
    AcGeMatrix3d modelToPixel;  // its inverse
};

// The one record of the module.
IsmImageGeometry& ImageGeometry();

// Fills the record from an image entity: 1, or 0 for a null id or an entity that cannot be
// opened (the record is then untouched) or whose pixel transform fails (the record is replaced
// all the same).
int32_t LoadImageGeometry(AcDbObjectId imageEntity);

double GetImageAngle();
double GetImageAngleDegrees();
// 1 when the angle is not exactly 0 (NaN counts as not 0).
int32_t IsImageAngleNonZero();
int32_t IsImageRotated();
// The insertion scale along the image's x (1 at native size); times the base scale it gives the
// drawing units per image inch.
double GetPixelSize();
// The insertion scale of any image entity along x and y (1 at native size).
AcGeVector2d ImageInsertionScale(const AcDbRasterImage& image);
// Pixels per drawing unit, from the model-to-pixel matrix.
double GetPixelScaleFromMatrix();
double GetModelToPixelScale();
// The scale that the shell's distance conversions use; the same as GetModelToPixelScale.
double GetModelPerPixelScale();

// Conversions of a point given as two doubles (x, y); a third double after them is untouched.
double* PixelToModel(double* point);
void PixelToModelInPlace(double* point);
double* ModelToPixel(double* point);
void ModelToPixelInPlace(double* point);

// Hands the shell this record's conversions as the pixel frame of its coordinate conversions.
void BindPixelFrame();

// The angle of (x, y) about the origin in [0, 2 pi); 0 for a vector within 1e-8 of zero.
double AngleOfVector(double x, double y);

// Loads the geometry of the current image entity (the current-image state's); 0 for none or a
// failed load. On success the raster drawing scale follows the new pixel size.
int32_t IsmReloadImageGeometry();
int32_t IsmReloadGeometry();
// The raster drawing scale of the current settings: the base scale times the pixel size when
// the scale-by-image flag is set, else the base scale. Returns the new scale.
double UpdateDrawingScale(double pixelSize);
