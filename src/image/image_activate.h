// Making an image current, and undoing it. GACTIVE lets the user choose the image; every way of
// making an image current then records it in the state, creates a toolkit picture of its size
// and resolution, copies its pixels in and installs the drawing bridge and the watchers. The
// reset of the edit state takes all of it down again.
#pragma once

#include <cstdint>

#include "platform/cad/database.h"

// Largest side of a toolkit picture, exclusive.
inline constexpr double kPictureSideLimit = 131056.0;

// GACTIVE; also the image-ready check's fallback.
int32_t IsmSelectImage();
int32_t ResetEditSession();
int32_t ResetRasterModule();
int32_t IsmActivateImage(int32_t boxMode, AcDbObjectId entity, int32_t refuseColour);
int32_t IsmSetImageEntity(AcDbObjectId entity);
int32_t IsmSetupImage(int32_t boxMode);
int32_t IsmInitializeImageState(int32_t boxMode, double* columnDpi, double* rowDpi, double* width,
                                double* height);
int32_t IsmCreateToolkitPicture(double resolution, double width, double height, double scale,
                                const double origin[2]);
int32_t CreateEmptyToolkitPicture(const wchar_t* path, int32_t format, double angle,
                                  double columnDpi, double rowDpi, double width, double height);
// 1 when a picture of this size may be made (sides below the limit, area within the settings').
int32_t PictureSizeAllowed(double width, double height);

int32_t SelectImageForEdit(int32_t boxMode, AcDbObjectId* entity);
int32_t ChooseImageEntity(int32_t boxMode, AcDbObjectId* entity);
int32_t SelectColorImage(int32_t boxMode, AcDbObjectId* entity, int32_t* count);
int32_t IsBitonalImage(int32_t* bitonal, AcDbObjectId entity);
int32_t IsmOfferColorReduction(int32_t boxMode, AcDbObjectId entity, int32_t refuseColour);

double ResolutionFromPixelSize(int32_t units, double pixelSize);
// 0, or 8 when the definition does not open.
int32_t GetImageDefResolution(AcDbObjectId definition, double* columnDpi, double* rowDpi,
                              double* width, double* height);
int32_t SetImageDefModified(AcDbObjectId definition, int32_t flag);
void WarnClippedImage();

// The image-save request that GSAVE's stub raises before its body runs.
int32_t& ImageSaveRequestFlag();
