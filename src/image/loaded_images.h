// The images loaded into the toolkit: one settings record per image, its index being the
// toolkit raster layer of the image, with the current-settings pointer on the current image's
// record. Also the raster layer operations that go with it, closing every image, saving a
// loaded image and the image-ready check that every raster command runs first.
#pragma once

#include <cstdint>
#include <string>

#include "shell/settings.h"
#include "toolkit/kestrix/edit/raster_edit.h"

int32_t AddRasterImage();
// 0 when the list is empty, else 1.
int32_t CloseAllImages();
void ResetLoadedImageList();
int32_t ConfirmCloseAllImages();
int32_t ConfirmCloseAllImagesYesNo();
int32_t IsAnyImageBroken();
int32_t IsImageEditable(const RastSettings* record);
int32_t AnyImageEditable();
// 1 when the record's image can be edited; otherwise main prompt 786 and the image selection,
// whose result it returns. The selection may replace the current record: fetch it again after.
int32_t CheckImageReady(RastSettings& record);
int32_t IsImageReadyQuiet(const RastSettings* record);
int32_t GetCurrentImageIndex();
int32_t GetLoadedImageCount();
int32_t GetImageColour(int32_t index);
int32_t GetImagePictureFlag(int32_t index);
int32_t SaveLoadedImage(const wchar_t* fileName, int32_t index);
// 1 when the save succeeded (and then the named-save flag is set), else 0.
int32_t SaveCurrentImageAs(const wchar_t* fileName);
void RemoveLastAttachedImage();
// Remembers the default record's raster drawing scale, restored by CloseAllImages.
void RememberDefaultDrawingScale();

int32_t SetLayerColor(int32_t layer, int32_t colour, int32_t highlight);
int32_t SetLayerInsert(int32_t layer, double units, double x, double y);
int32_t SetLayerVisibility(int32_t layer, int32_t value);
int32_t SyncImageScale(double x, double y);
void SyncImageScaleAndLimits(double x, double y);
int32_t CollectImageExtents(double extents[4], int32_t* resolution, double* ratio);
void ExtendLimitsToImages();
using MappedEditFill = void (*)(void* user, const gPoint& origin, int32_t operation, void* packet);
int32_t RunMappedEdit(MappedEditFill fill, void* user, int32_t operation, void* packet);
int32_t TurnImage(double angle);
int32_t AutoDeskewImage();
void PrintImageExtents();

void WindowToPolygon(const gExtents& window, gPolygon* polygon);
int32_t HostSnapToRasterSnap(int32_t mask);
// Types the text into the host's command line followed by one blank, so that the question
// waiting there takes it as if the user had typed it: 1, or 0 without a current document.
int32_t SendCommandToHost(const wchar_t* text);

// The raster drawing transform back to scale 1 and origin 0,0.
void ResetDrawingTransform();
