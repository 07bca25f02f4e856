// Bringing raster files into the drawing and taking them out: attaching a file as a definition
// and an entity, GATTACH, GDETACH and GUNEMBED, the attaches at drawing load (the file viewer's
// images and the image named like the drawing) and the save-as steps these commands use.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "platform/cad/database.h"

int32_t AttachImageFile(const wchar_t* path, int32_t boxMode, AcDbObjectId* entity,
                        const double point[2], const wchar_t* layer, int32_t layerColour);
int32_t AttachImageFileDefault(const wchar_t* path, const wchar_t* layer);
int32_t AttachAndSelectImage(const wchar_t* path, const double point[2]);
int32_t CreateImageEntity(std::wstring& name, const wchar_t* path, const double point[2],
                          const double scale[2], int32_t inches, AcDbObjectId* entity,
                          const wchar_t* layer);
int32_t MakeImageEntityForDef(AcDbObjectId* entity, AcDbObjectId definition, double width,
                              double height, int32_t units, const double pixelSize[2],
                              const double point[2], const double scale[2], int32_t inches,
                              const wchar_t* layer);
int32_t SetRasterUserScale(int32_t unitValue);

int32_t AttachRasterFile();
int32_t DetachRasterImage();
int32_t UnembedImage();
int32_t AttachFileViewerImages();
int32_t AttachDrawingNamedImage(std::wstring& name, std::wstring& extension,
                                const std::vector<std::wstring>& extensions);

int32_t DetachImageDef(AcDbObjectId definition);
int32_t EraseImageEntitiesOfDef(AcDbRasterImageDef* definition);
void RemoveImageFromDictionary(const wchar_t* name);

int32_t SaveImageDefAs(const wchar_t* path, AcDbObjectId definition);
int32_t ReattachAtSamePosition(AcDbObjectId entity, AcDbObjectId definition);
int32_t SaveSelectedImageAs();

// The dictionary name of the last attach, and the path of the last save-as.
const std::wstring& LastAttachedImageName();
const std::wstring& LastSavedFileName();
// GCREATE's new-image flag: set while a new image waits for its first save.
int32_t& NewImageFlag();
