// The pixels of image definitions as the host's imaging library holds them. A file-based
// definition's image is read from its active file the first time it is opened and then kept, so
// that edits live in memory until a save writes them; a definition that is not file based (the
// pick definition, an embedded image) is given its image. Each image carries the definition's
// modified flag, which the save passes read.
//
// Images are kept per definition object and dropped when the object goes away.
#pragma once

#include <cstdint>
#include <memory>

#include "platform/cad/database_image.h"
#include "platform/imaging/image.h"

// The definition's image, read from its file on first use; eFileNotFound or eNotAnImage when it
// cannot be read. The image stays the definition's; `CloseDefImage` ends the use.
Acad::ErrorStatus OpenDefImage(AcDbRasterImageDef* definition, Atil::Image*& image);
void CloseDefImage(AcDbRasterImageDef* definition);
// Gives a definition an image of its own (not file based): its size follows the image.
Acad::ErrorStatus SetDefImage(AcDbRasterImageDef* definition, std::unique_ptr<Atil::Image> image);
// Forgets the kept image, so the next open reads the file again (after the file was replaced).
void ReloadDefImage(const AcDbRasterImageDef* definition);
bool DefImageModified(const AcDbRasterImageDef* definition);
void SetDefImageModified(const AcDbRasterImageDef* definition, bool modified);
// True for a definition whose image is its own, with no file behind it.
bool DefImageEmbedded(const AcDbRasterImageDef* definition);
// 0 bitonal, 1 palette, 2 others (the organization the host reports).
int32_t DefImageOrganization(AcDbRasterImageDef* definition);
