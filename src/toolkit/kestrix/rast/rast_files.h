// The rast calls that read and write raster files: whole pictures, windows of them and file
// headers, through the raster file layer.
#pragma once

#include <cstdint>
#include <cstdio>

#include "toolkit/kestrix/rast/packet_geometry.h"
#include "toolkit/rio/rio.h"

namespace zun::kestrix {

// A new picture read from the stream (format 0 detects it), or null.
TPicture* rastImportImage(rio::RioStream* stream, int32_t format, rio::RioProgress progress,
                          int32_t* outFormat, void** outHeader, void* callerData);
// The same, resampled while it is read to the given resolutions; reports as "rastImportImage".
TPicture* rastImportScaleImage(rio::RioStream* stream, int32_t format, rio::RioProgress progress,
                               int32_t* outFormat, void** outHeader, double rowDpi,
                               double columnDpi, void* callerData);
int32_t rastExportImage(rio::RioStream* stream, TPicture* image, int32_t format, const void* header,
                        rio::RioProgress progress, void* callerData);
// Writes the window (truncated, inclusive); with `wholeFrame` the file covers rows 0..ymax and
// columns 0..xmax, white outside the window. The sixth argument is not read.
int32_t rastExportImageWindow(rio::RioStream* stream, TPicture* image, int32_t format,
                              const void* header, rio::RioProgress progress, void* unused,
                              const gExtents* window, int32_t wholeFrame);
// Reads only the header of the raster in the open file. 1 with status 0; 0 with status 1 (and
// error 1) when the stream cannot be set up, with status 11 (nothing reported) when the raster
// cannot be opened.
int32_t rastReadHeaderFromImageFile(std::FILE* file, int32_t format, int32_t* outFormat,
                                    double* outHeight, double* outWidth, double* outColumnDpi,
                                    double* outRowDpi, int32_t* outStatus);

}  // namespace zun::kestrix
