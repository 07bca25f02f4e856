// Small operations on image definitions, image entities and drawing objects shared by the image
// code and the colour, file and shell code: lookups of names and ids, the embedded and modified
// tests, erasing and appending, re-orienting entities, resizing a definition's pixels, the
// drawing's image quality and the purge of unused definitions.
#pragma once

#include <cstdint>
#include <optional>
#include <string>

#include "platform/cad/database_image.h"
#include "platform/imaging/image.h"

int32_t GetImageDefIdOfEntity(AcDbObjectId entity, AcDbObjectId* definition);
std::optional<std::wstring> GetImageDictionaryName(AcDbObjectId definition);
std::optional<std::wstring> GetImageEntityName(AcDbObjectId entity);
std::optional<std::wstring> GetImageFileName(AcDbObjectId definition);
int32_t GetImageOrigin(AcDbObjectId entity, AcGePoint3d* origin);

bool IsEmbeddedImageDef(const AcDbRasterImageDef* definition);
int32_t QueryImageDefEmbedded(AcDbObjectId definition, int32_t* embedded);
int32_t IsImageDefModified(AcDbObjectId definition, int32_t* modified);

int32_t IsmEraseObject(AcDbObjectId id);
Acad::ErrorStatus AppendEntityToSpace(AcDbEntity* entity, int32_t paper, AcDbObjectId* id);
// Erases the image definitions that no entity shows and that are not embedded.
void PurgeUnusedImageDefs();

int32_t SetImageEntityGeometry(AcDbObjectId entity, const double origin[2], const double scale[2],
                               double angle);
bool SetImageTransparent(AcDbObjectId entity);
int32_t CopyImageAttributesToClone(AcDbObjectId clone, AcDbObjectId main);

int32_t ResizeImageDefPixels(double height, double width, AcDbObjectId definition);
int32_t ResizeBitonalImage(double height, double width, Atil::Image& image);
int32_t SetRasterImageQuality(int32_t argument);

// The drawing's raster image variables, set at every drawing load (mode 1).
int32_t SetRasterVariablesFrame(int32_t mode);
