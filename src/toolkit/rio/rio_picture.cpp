// Pictures from and to raster files: a file read row by row into a new tiled picture (resampled
// to a requested resolution when asked), and a picture or a window of it written row by row.
//
// Every failure goes through the toolkit's one convention: the error code and this layer's
// function name to the error hook, the code into the last error, and 0 or null back.
#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>
#include <vector>

#include "toolkit/kestrix/geometry/scale.h"
#include "toolkit/kestrix/picture/row_access.h"
#include "toolkit/kestrix/picture/tool_error.h"
#include "toolkit/rio/rio_lines.h"

namespace zun::rio {

namespace {

namespace te = kestrix::tool_error;
constexpr const char* kImportName = "ImportTPicture";
constexpr const char* kImportScaleName = "ImportScaleTPicture";
constexpr const char* kExportName = "ExportTPicture";
constexpr const char* kExportWindowName = "ExportTPictureWindow";
// A resolution this close to the wanted one needs no resampling.
constexpr double kSameResolution = 1e-9;

constexpr const char* kDefaultExportLog = "debug.out";

// The state of this module: where export failures are logged, and where the last import met
// damage.
struct PictureFilesState {
    std::string exportLogPath = kDefaultExportLog;
    std::int32_t lastDamagedRow = -1;
};

PictureFilesState& State() {
    static PictureFilesState state;
    return state;
}

std::int32_t& LastDamagedRow() {
    return State().lastDamagedRow;
}

void LogExportFailure(const char* name, std::int32_t format, std::int32_t code) {
    std::FILE* log = std::fopen(State().exportLogPath.c_str(), "a");
    if (!log) return;
    std::fprintf(log, "%s: format %d, %s\n", name, static_cast<int>(format), rioStatusText(code));
    std::fclose(log);
}

struct HandleCloser {
    void operator()(RioHandle* handle) const { rioCloseRaster(handle); }
};
using HandlePtr = std::unique_ptr<RioHandle, HandleCloser>;

void* CopyHeader(const RioHandle* handle) {
    auto* header = static_cast<RioHeaderData*>(std::malloc(sizeof(RioHeaderData)));
    if (header) *header = handle->header;
    return header;
}

// Reads every row of an open handle into a new picture; null with the last error set. Rows go in
// as tile words, which have the byte layout of the file's rows, so no run list is made.
TPicture* ReadRows(RioHandle* handle, RioProgress progress, const char* name) {
    const std::uint32_t height = rioGetHeight(handle), width = rioGetWidth(handle);
    TPicture* picture = kestrix::AllocTPicture(height, width);
    if (!picture) return nullptr;  // AllocTPicture set error 1
    picture->columnDpi = static_cast<float>(rioGetColumnDpi(handle));
    picture->rowDpi = static_cast<float>(rioGetRowDpi(handle));
    const std::size_t rowBytes = (static_cast<std::size_t>(width) + 7) / 8;
    std::vector<kestrix::TileWord> words(picture->tileColumns, kestrix::kWhiteWord);
    for (std::uint32_t row = 0; row < height; ++row) {
        std::int32_t code = status::kOk;
        const std::uint8_t* bits = rioReadRowBits(handle, &code);
        if (!bits) {
            kestrix::FreeTPicture(picture);
            kestrix::FailTool(rioToolError(code), name);
            return nullptr;
        }
        std::memcpy(words.data(), bits, rowBytes);
        if (!kestrix::PutRowWordsTPicture(picture, row, 0, words.data(), picture->tileColumns)) {
            kestrix::FreeTPicture(picture);
            return nullptr;  // error 1 is set
        }
        if (progress &&
            progress(static_cast<std::int32_t>(height), static_cast<std::int32_t>(row)) == 0) {
            kestrix::FreeTPicture(picture);
            kestrix::FailTool(te::kCancelled, name);
            return nullptr;
        }
    }
    return picture;
}

TPicture* Import(RioStream* stream, std::int32_t format, RioProgress progress,
                 std::int32_t* outFormat, void** outHeader, void* callerData, const char* name) {
    // The last error afterwards tells of this read alone: 0 when it was clean.
    kestrix::ClearToolLastError();
    LastDamagedRow() = -1;
    if (!stream) {
        kestrix::FailTool(te::kFileIo, name);
        return nullptr;
    }
    std::int32_t code = status::kOk;
    HandlePtr handle(rioOpenRasterRead(stream, format, &code, callerData));
    if (!handle) {
        kestrix::FailTool(rioToolError(code), name);
        return nullptr;
    }
    TPicture* picture = ReadRows(handle.get(), progress, name);
    if (!picture) return nullptr;
    if (outFormat) *outFormat = rioGetReadFormat(handle.get());
    if (outHeader) *outHeader = CopyHeader(handle.get());
    // A file that was read past its damage gives the picture and says so.
    if (handle->warning != 0) {
        LastDamagedRow() = static_cast<std::int32_t>(handle->damagedRow);
        kestrix::FailTool(rioToolError(handle->warning), name);
    }
    return picture;
}

// Collects the scaler's rows into a new picture.
struct ScaledRows {
    TPicture* picture;
    std::int32_t* buffer;
    std::uint32_t row;
    bool failed;
};

std::int32_t* TakeScaledRow(void* context) {
    auto* rows = static_cast<ScaledRows*>(context);
    if (!kestrix::PutRowRunsTPicture(rows->picture, rows->row++, rows->buffer, kestrix::kBlack)) {
        rows->failed = true;
        return nullptr;
    }
    return rows->buffer;
}

// The picture resampled by the two factors; the source is freed. Null with the last error set.
TPicture* Resample(TPicture* source, double rowFactor, double columnFactor, double rowDpi,
                   double columnDpi) {
    const double rows = std::floor(source->height * rowFactor + 0.5);
    const double columns = std::floor(source->width * columnFactor + 0.5);
    if (!(rows >= 1 && columns >= 1 && rows < 4294967296.0 && columns < 2147483000.0)) {
        kestrix::FreeTPicture(source);
        kestrix::FailTool(te::kBadSize, kImportScaleName);
        return nullptr;
    }
    ScaledRows out{kestrix::AllocTPicture(static_cast<std::uint32_t>(rows),
                                          static_cast<std::uint32_t>(columns)),
                   kestrix::alloc_sline(static_cast<std::int32_t>(columns)), 0, false};
    bool ok = out.picture && out.buffer;
    if (ok)
        ok = kestrix::ScaleTPictureWindow(source, &out, out.buffer, TakeScaledRow, nullptr, nullptr,
                                          0, 0, static_cast<std::int32_t>(rows),
                                          static_cast<std::int32_t>(columns), 0, 0, source->height,
                                          source->width) == 1 &&
             !out.failed;
    kestrix::free_sline(out.buffer);
    kestrix::FreeTPicture(source);
    if (!ok) {
        kestrix::FreeTPicture(out.picture);
        if (kestrix::ToolLastError() == 0) kestrix::FailTool(te::kNoMemory, kImportScaleName);
        return nullptr;
    }
    out.picture->rowDpi = static_cast<float>(rowDpi);
    out.picture->columnDpi = static_cast<float>(columnDpi);
    return out.picture;
}

// Writes rows through an open write handle: output row r shows picture row r + rowShift, output
// columns the picture columns shifted left by columnShift, white outside [firstRow, lastRow] x
// [firstColumn, lastColumn].
std::int32_t WriteRows(RioHandle* handle, const TPicture* picture, RioProgress progress,
                       std::int32_t firstRow, std::int32_t firstColumn, std::int32_t lastRow,
                       std::int32_t lastColumn, std::int32_t rowShift, std::int32_t columnShift,
                       const char* name) {
    const std::uint32_t height = rioGetHeight(handle);
    std::int32_t* runs = kestrix::alloc_sline(static_cast<std::int32_t>(picture->width) + 4);
    if (!runs) return 0;
    // A window that starts at column 0 goes out as tile words, which have the file's byte layout.
    const bool asWords = firstColumn == 0;
    std::vector<kestrix::TileWord> words(asWords ? picture->tileColumns : 0);
    std::int32_t code = status::kOk;
    for (std::uint32_t out = 0; out < height && code == status::kOk; ++out) {
        const std::int32_t row = static_cast<std::int32_t>(out) + rowShift;
        const bool inside = row >= firstRow && row <= lastRow;
        if (asWords) {
            std::fill(words.begin(), words.end(), kestrix::kWhiteWord);
            if (inside)
                kestrix::GetRowWordsTPicture(picture, static_cast<std::uint32_t>(row), 0,
                                             static_cast<std::uint32_t>(lastColumn), nullptr,
                                             words.data());
            code = rioWriteRowBits(handle, reinterpret_cast<const std::uint8_t*>(words.data()));
        } else {
            runs[0] = runs[1] = kestrix::kSlineEnd;
            if (inside) {
                kestrix::GetRowRunsTPicture(picture, static_cast<std::uint32_t>(row), runs,
                                            static_cast<std::uint32_t>(firstColumn),
                                            static_cast<std::uint32_t>(lastColumn), nullptr);
                if (columnShift != 0) kestrix::slineOffset(runs, -columnShift);
            }
            code = rioWriteLine(handle, runs);
        }
        if (code == status::kOk && progress &&
            progress(static_cast<std::int32_t>(height), static_cast<std::int32_t>(out)) == 0)
            code = status::kCancelled;
    }
    kestrix::free_sline(runs);
    if (code == status::kOk) code = rioFinishRaster(handle);
    if (code != status::kOk) {
        LogExportFailure(name, handle->writeFormat, code);
        kestrix::FailTool(rioToolError(code), name);
        return 0;
    }
    return 1;
}

}  // namespace

void rioSetExportLogPath(const char* path) {
    State().exportLogPath = path && *path ? path : kDefaultExportLog;
}

const char* rioExportLogPath() {
    return State().exportLogPath.c_str();
}

std::int32_t rioLastDamagedRow() {
    return LastDamagedRow();
}

TPicture* ImportTPicture(RioStream* stream, std::int32_t format, RioProgress progress,
                         std::int32_t* outFormat, void** outHeader, void* callerData) {
    return Import(stream, format, progress, outFormat, outHeader, callerData, kImportName);
}

TPicture* ImportScaleTPicture(RioStream* stream, std::int32_t format, RioProgress progress,
                              std::int32_t* outFormat, void** outHeader, std::int32_t flag,
                              double rowDpi, double columnDpi, std::int32_t, std::int32_t,
                              void* callerData) {
    if (flag == 1) {
        kestrix::FailTool(te::kUnsupported, kImportScaleName);
        return nullptr;
    }
    void* header = nullptr;
    TPicture* picture =
        Import(stream, format, progress, outFormat, &header, callerData, kImportScaleName);
    if (!picture) return nullptr;
    // A warning of a damaged file stays in the last error; resampling must not hide it.
    const std::int32_t warning = kestrix::ToolLastError();
    const double fileRowDpi = picture->rowDpi, fileColumnDpi = picture->columnDpi;
    if (fileRowDpi > 0 && fileColumnDpi > 0 && rowDpi > 0 && columnDpi > 0 &&
        (std::fabs(rowDpi - fileRowDpi) > kSameResolution ||
         std::fabs(columnDpi - fileColumnDpi) > kSameResolution)) {
        picture =
            Resample(picture, rowDpi / fileRowDpi, columnDpi / fileColumnDpi, rowDpi, columnDpi);
        if (!picture) {
            std::free(header);
            return nullptr;
        }
        if (warning != 0) kestrix::SetToolLastError(warning);
    }
    if (outHeader)
        *outHeader = header;
    else
        std::free(header);
    return picture;
}

std::int32_t ExportTPicture(RioStream* stream, TPicture* picture, std::int32_t format,
                            const void* header, RioProgress progress, void* callerData) {
    if (!picture) {
        kestrix::FailTool(te::kNullPicture, kExportName);
        return 0;
    }
    return ExportTPictureWindow(stream, picture, format, header, progress, callerData, 0, 0,
                                static_cast<std::int32_t>(picture->height) - 1,
                                static_cast<std::int32_t>(picture->width) - 1, 0);
}

std::int32_t ExportTPictureWindow(RioStream* stream, TPicture* picture, std::int32_t format,
                                  const void* header, RioProgress progress, void*,
                                  std::int32_t firstRow, std::int32_t firstColumn,
                                  std::int32_t lastRow, std::int32_t lastColumn,
                                  std::int32_t wholeFrame) {
    if (!picture) {
        kestrix::FailTool(te::kNullPicture, kExportWindowName);
        return 0;
    }
    if (firstRow < 0 || firstColumn < 0 || lastRow < firstRow || lastColumn < firstColumn ||
        lastRow >= static_cast<std::int64_t>(picture->height) ||
        lastColumn >= static_cast<std::int64_t>(picture->width)) {
        kestrix::FailTool(te::kBadSize, kExportWindowName);
        return 0;
    }
    const std::int32_t topRow = wholeFrame ? 0 : firstRow;
    const std::int32_t leftColumn = wholeFrame ? 0 : firstColumn;
    const auto rows = static_cast<std::uint32_t>(lastRow - topRow + 1);
    const auto columns = static_cast<std::uint32_t>(lastColumn - leftColumn + 1);
    std::int32_t code = status::kOk;
    HandlePtr handle(rioOpenRasterWrite(stream, format, rows, columns, picture->columnDpi,
                                        picture->rowDpi, static_cast<const RioHeaderData*>(header),
                                        &code));
    if (!handle) {
        LogExportFailure(kExportWindowName, format, code);
        kestrix::FailTool(rioToolError(code), kExportWindowName);
        return 0;
    }
    return WriteRows(handle.get(), picture, progress, firstRow, firstColumn, lastRow, lastColumn,
                     topRow, leftColumn, kExportWindowName);
}

}  // namespace zun::rio
