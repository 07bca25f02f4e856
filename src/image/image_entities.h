// Image entities in the drawing: appending an entity to a space and erasing an object, the
// placement of an image entity (its origin, its orientation and scale), its display as a
// transparent, unclipped image and the copy of that placement and display onto a clone; and the
// drawing's image display quality. Each opens what it changes for the shortest time and prints
// a short diagnostic when it cannot.
#pragma once

#include <cstdint>

#include "platform/cad/database_image.h"

// The image entity's insertion point: 1, or 0 (origin 0,0,0) when it does not open.
int32_t GetImageOrigin(AcDbObjectId entity, AcGePoint3d* origin);

// Erases the object (an erased one counts as erased): 1, or 0.
int32_t IsmEraseObject(AcDbObjectId id);
// Appends the entity to model space (paper space when `paper` is set); the host's status.
Acad::ErrorStatus AppendEntityToSpace(AcDbEntity* entity, int32_t paper, AcDbObjectId* id);

// Puts the entity at `origin`, its columns and rows scaled by the factors along themselves and
// then turned by `angle` (radians): 1, or 0.
int32_t SetImageEntityGeometry(AcDbObjectId entity, const double origin[2], const double scale[2],
                               double angle);
bool SetImageTransparent(AcDbObjectId entity);
// The clone takes the main image's placement and shows transparent and unclipped: 1, or 0.
int32_t CopyImageAttributesToClone(AcDbObjectId clone, AcDbObjectId main);

// The drawing's raster image quality: draft for 1 (set at every drawing load), else high.
int32_t SetRasterImageQuality(int32_t argument);
