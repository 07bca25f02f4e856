// Host calls that the plug-in's coordinate and dialog code needs beside the rest of the editor:
// the raster image's pixel transforms applied to single points, and the host's failure report.
//
// Pixel points here are the host's own: column and row from the top left corner of the image,
// as the matrix of AcDbRasterImage::getPixelToModelTransform takes them.
#pragma once

#include "platform/cad/database.h"

// The world point of a pixel point under a pixel-to-model matrix (z of the pixel point is 0).
void pixelToModel(const AcGeMatrix3d& pixelToModelMatrix, const AcGePoint2d& pixel,
                  AcGePoint3d& model);
// The pixel point of a world point under a model-to-pixel matrix (the inverse of the above);
// the pixel z is dropped.
void modelToPixel(const AcGeMatrix3d& modelToPixelMatrix, const AcGePoint3d& model,
                  AcGePoint2d& pixel);

// Reports a failure of a module call: the text goes to the command line on a line of its own.
// The running command goes on; it is the caller's to give up.
void acdbFail(const ACHAR* message);
