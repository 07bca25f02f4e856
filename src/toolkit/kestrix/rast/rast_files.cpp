// Raster file calls of the rast interface.
#include "toolkit/kestrix/rast/rast_files.h"

#include "toolkit/kestrix/rast/rast_convert.h"

namespace zun::kestrix {

namespace {

// Statuses of a header read.
constexpr int32_t kHeaderRead = 0;
constexpr int32_t kHeaderNoStream = 1;
constexpr int32_t kHeaderNoRaster = 11;

}  // namespace

TPicture* rastImportImage(rio::RioStream* stream, int32_t format, rio::RioProgress progress,
                          int32_t* outFormat, void** outHeader, void* callerData) {
    if (stream == nullptr) return FailNull(tool_error::kNullArgument, "rastImportImage");
    return rio::ImportTPicture(stream, format, progress, outFormat, outHeader, callerData);
}

TPicture* rastImportScaleImage(rio::RioStream* stream, int32_t format, rio::RioProgress progress,
                               int32_t* outFormat, void** outHeader, double rowDpi,
                               double columnDpi, void* callerData) {
    if (stream == nullptr) return FailNull(tool_error::kNullArgument, "rastImportImage");
    return rio::ImportScaleTPicture(stream, format, progress, outFormat, outHeader, 0, rowDpi,
                                    columnDpi, 0, 0, callerData);
}

int32_t rastExportImage(rio::RioStream* stream, TPicture* image, int32_t format, const void* header,
                        rio::RioProgress progress, void* callerData) {
    if (image == nullptr) return Fail(tool_error::kNullPicture, "rastExportImage");
    if (stream == nullptr) return Fail(tool_error::kNullArgument, "rastExportImage");
    return rio::ExportTPicture(stream, image, format, header, progress, callerData);
}

int32_t rastExportImageWindow(rio::RioStream* stream, TPicture* image, int32_t format,
                              const void* header, rio::RioProgress progress, void*,
                              const gExtents* window, int32_t wholeFrame) {
    constexpr const char* kName = "rastExportImageWindow";
    if (image == nullptr) return Fail(tool_error::kNullPicture, kName);
    if (stream == nullptr || window == nullptr) return Fail(tool_error::kNullArgument, kName);
    if (window->xmin < 0.0 || window->ymin < 0.0 || window->xmax > image->width - 1.0 ||
        window->ymax > image->height - 1.0)
        return Fail(tool_error::kBadMode, kName);
    return rio::ExportTPictureWindow(
        stream, image, format, header, progress, nullptr, TruncToInt(window->ymin),
        TruncToInt(window->xmin), TruncToInt(window->ymax), TruncToInt(window->xmax), wholeFrame);
}

int32_t rastReadHeaderFromImageFile(std::FILE* file, int32_t format, int32_t* outFormat,
                                    double* outHeight, double* outWidth, double* outColumnDpi,
                                    double* outRowDpi, int32_t* outStatus) {
    rio::RioStream* stream = rio::rioOpenStream(file, "r");
    if (stream == nullptr) {
        *outStatus = kHeaderNoStream;
        return Fail(tool_error::kNoMemory, "rastReadHeaderFromImageFile");
    }
    int32_t status = 0;
    rio::RioHandle* handle = rio::rioOpenRasterRead(stream, format, &status, nullptr);
    if (handle == nullptr) {
        rio::rioCloseStream(stream);
        *outStatus = kHeaderNoRaster;
        return 0;
    }
    if (outFormat != nullptr) *outFormat = rio::rioGetReadFormat(handle);
    *outHeight = rio::rioGetHeight(handle);
    *outWidth = rio::rioGetWidth(handle);
    *outColumnDpi = rio::rioGetColumnDpi(handle);
    *outRowDpi = rio::rioGetRowDpi(handle);
    rio::rioCloseRaster(handle);
    rio::rioCloseStream(stream);
    *outStatus = kHeaderRead;
    return 1;
}

}  // namespace zun::kestrix
