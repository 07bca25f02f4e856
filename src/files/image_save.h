// Writing the images of image definitions back to their files: one definition to one file, the
// save pass when the drawing is saved, the close pass when it is closed, and the helpers around
// them. A file is never overwritten in place: the image is written beside the target and renamed
// over it once complete, so a failed save leaves the old file exactly as it was, leaves no
// partial file and keeps the edits in memory for another try.
#pragma once

#include <cstdint>
#include <optional>
#include <string>

#include "platform/cad/database.h"
#include "platform/cad/database_image.h"
#include "platform/imaging/image_file.h"

// Writes the image of a definition (open for write) to the file with the definition's resolution,
// replacing the file only once the new one is complete. False when the image did not open (its
// message printed, the status kOk) or the writer failed (its status).
bool WriteDefImageToFile(AcDbRasterImageDef* definition, const std::wstring& path,
                         Atil::FileStatus* status);
// 1 when the image was written and the definition now names the file; 0 otherwise.
int32_t SaveImageDefToFile(AcDbObjectId definition, const wchar_t* target,
                           const wchar_t* formatName, int32_t format);
int32_t SaveTargetImageDef(int32_t boxMode, const wchar_t* target, const wchar_t* formatName,
                           int32_t format);
// The passes: 1 when no save failed.
int32_t RunSaveModifiedImages();
int32_t RunSaveModifiedImagesOnClose(int32_t ask);
int32_t GetImageDefKind(int32_t* bitonal, int32_t* palette);
std::optional<std::wstring> GetSelectedImageFileName(int32_t boxMode);

// The load-time check that every file-based image's file can be read and written.
void CheckImageFilesExist();

// The save pass of a drawing save, and the close pass (ask = 1: per image).
void SaveModifiedImages();
void SaveModifiedImagesOnClose(int32_t ask);
