// The raster handle: opening a raster for reading (detecting its format when asked) or writing,
// handing rows through the driver's slots, and closing it. The first error a handle meets is kept
// in it; a damaged row that the driver could read past sets the warning instead.
#include <cstdlib>
#include <cstring>

#include "toolkit/kestrix/picture/sline.h"
#include "toolkit/rio/rio_lines.h"

namespace zun::rio {

namespace {

constexpr std::int32_t kLeadingPairValues = 2;

RioHandle* NewHandle(RioStream* stream, void* callerData) {
    auto* handle = static_cast<RioHandle*>(std::calloc(1, sizeof(RioHandle)));
    if (!handle) return nullptr;
    handle->stream = stream;
    handle->callerData = callerData;
    handle->header.magic = kRioHeaderMagic;
    handle->header.pageCount = 1;
    return handle;
}

std::int32_t Fail(RioHandle* handle, std::int32_t code) {
    if (handle->firstError == 0) handle->firstError = code;
    return code;
}

// The line buffer: a (0, 0) pair, room for every run of a row, and the terminator.
std::int32_t SetUpLineBuffer(RioHandle* handle) {
    handle->line = kestrix::alloc_sline(static_cast<std::int32_t>(handle->width));
    if (!handle->line) return status::kNoMemory;
    handle->line[0] = 0;
    handle->line[1] = 0;
    handle->line[2] = kestrix::kSlineEnd;
    handle->line[3] = kestrix::kSlineEnd;
    return RioDriverTable[handle->readFormat ? handle->readFormat : handle->writeFormat]
        .setupLineBuffers(handle);
}

// Refuses a header whose picture could not be real: a side beyond the toolkit's pictures, or a
// tile directory far larger than anything the file's bytes could code.
std::int32_t CheckPictureSize(const RioHandle* handle) {
    constexpr std::uint64_t kAlwaysAllowedDirectoryBytes = std::uint64_t{64} << 20;
    constexpr std::uint64_t kMaxExpansion = 4096;
    if (handle->width >= kMaxPictureSide || handle->height >= kMaxPictureSide)
        return status::kTooLarge;
    const std::uint64_t tiles =
        (std::uint64_t{handle->width} + 31) / 32 * ((std::uint64_t{handle->height} + 31) / 32);
    const std::uint64_t directoryBytes = tiles * sizeof(kestrix::TileSlot);
    const std::uint64_t fileBytes = rioLoadedBytes(handle).size();
    if (directoryBytes > kAlwaysAllowedDirectoryBytes && directoryBytes / kMaxExpansion > fileBytes)
        return status::kTooLarge;
    return status::kOk;
}

RioHandle* Abandon(RioHandle* handle, std::int32_t code, std::int32_t* status) {
    if (status) *status = code;
    rioCloseRaster(handle);
    return nullptr;
}

}  // namespace

RioHandle* rioOpenRasterRead(RioStream* stream, std::int32_t format, std::int32_t* status,
                             void* callerData) {
    // Format numbers without a driver are refused before the stream is touched.
    if (format < 0 || format > format::kLast) {
        if (status) *status = status::kBadFormat;
        return nullptr;
    }
    if (format != format::kDetect && !rioCanRead(format)) {
        if (status) *status = status::kUnsupported;
        return nullptr;
    }
    if (!stream || stream->writing) {
        if (status) *status = status::kBadArgument;
        return nullptr;
    }
    RioHandle* handle = NewHandle(stream, callerData);
    if (!handle) {
        if (status) *status = status::kNoMemory;
        return nullptr;
    }
    if (const std::int32_t loaded = rioLoadStream(handle); loaded != status::kOk)
        return Abandon(handle, loaded, status);
    if (format == format::kDetect) {
        const auto& bytes = rioLoadedBytes(handle);
        format = rioSniffFormat(bytes.data(), bytes.size());
        if (format == format::kDetect) return Abandon(handle, status::kBadFormat, status);
    }
    handle->readFormat = format;
    handle->header.format = format;
    const RioDriver& driver = RioDriverTable[format];
    for (auto step : {driver.open, driver.readHeader}) {
        if (const std::int32_t code = step(handle); code != status::kOk)
            return Abandon(handle, code, status);
    }
    if (const std::int32_t code = CheckPictureSize(handle); code != status::kOk)
        return Abandon(handle, code, status);
    handle->header.width = handle->width;
    handle->header.height = handle->height;
    handle->header.columnDpi = handle->columnDpi;
    handle->header.rowDpi = handle->rowDpi;
    if (const std::int32_t code = SetUpLineBuffer(handle); code != status::kOk)
        return Abandon(handle, code, status);
    if (status) *status = status::kOk;
    return handle;
}

RioHandle* rioOpenRasterWrite(RioStream* stream, std::int32_t format, std::uint32_t height,
                              std::uint32_t width, double columnDpi, double rowDpi,
                              const RioHeaderData* header, std::int32_t* status) {
    if (format <= 0 || format > format::kLast) {
        if (status) *status = status::kBadFormat;
        return nullptr;
    }
    if (!rioCanWrite(format)) {
        if (status) *status = status::kUnsupported;
        return nullptr;
    }
    if (!stream || !stream->writing || height == 0 || width == 0 ||
        width > static_cast<std::uint32_t>(INT32_MAX - kestrix::kSlineSpare)) {
        if (status) *status = status::kBadArgument;
        return nullptr;
    }
    RioHandle* handle = NewHandle(stream, nullptr);
    if (!handle) {
        if (status) *status = status::kNoMemory;
        return nullptr;
    }
    if (header && header->magic == kRioHeaderMagic) {
        handle->header.centimetreUnits = header->centimetreUnits;
        handle->header.bigEndian = header->bigEndian;
    }
    handle->writeFormat = format;
    handle->header.format = format;
    handle->height = handle->header.height = height;
    handle->width = handle->header.width = width;
    handle->columnDpi = handle->header.columnDpi = columnDpi > 0 ? columnDpi : 0;
    handle->rowDpi = handle->header.rowDpi = rowDpi > 0 ? rowDpi : 0;
    const RioDriver& driver = RioDriverTable[format];
    for (auto step : {driver.open, driver.writeHeader}) {
        if (const std::int32_t code = step(handle); code != status::kOk)
            return Abandon(handle, code, status);
    }
    if (const std::int32_t code = SetUpLineBuffer(handle); code != status::kOk)
        return Abandon(handle, code, status);
    if (status) *status = status::kOk;
    return handle;
}

const std::int32_t* rioReadLine(RioHandle* handle, std::int32_t* status) {
    std::int32_t code = status::kBadArgument;
    if (handle && handle->readFormat != 0 && handle->nextRow < handle->height &&
        handle->firstError == 0) {
        code =
            RioDriverTable[handle->readFormat].readLine(handle, handle->line + kLeadingPairValues);
        if (code == status::kIllegalData) {
            if (handle->warning == 0) handle->damagedRow = handle->nextRow;
            handle->warning = status::kIllegalData;
            code = status::kOk;
        }
    }
    if (status) *status = code;
    if (code != status::kOk) {
        if (handle) Fail(handle, code);
        return nullptr;
    }
    ++handle->nextRow;
    return handle->line + kLeadingPairValues;
}

const std::uint8_t* rioReadRowBits(RioHandle* handle, std::int32_t* status) {
    std::int32_t code = status::kBadArgument;
    if (handle && handle->readFormat != 0 && handle->nextRow < handle->height &&
        handle->firstError == 0 && handle->state && handle->state->reader) {
        const codecs::Status read = handle->state->reader->ReadRow(handle->state->row.data());
        code = read == codecs::Status::kOk || read == codecs::Status::kDamaged ? status::kOk
               : read == codecs::Status::kNoMemory                             ? status::kNoMemory
                                                                               : status::kIo;
        if (read == codecs::Status::kDamaged) {
            if (handle->warning == 0) handle->damagedRow = handle->nextRow;
            handle->warning = status::kIllegalData;
        }
    }
    if (status) *status = code;
    if (code != status::kOk) {
        if (handle) Fail(handle, code);
        return nullptr;
    }
    ++handle->nextRow;
    return handle->state->row.data();
}

std::int32_t rioWriteLine(RioHandle* handle, const std::int32_t* runs) {
    if (!handle || handle->writeFormat == 0 || !runs || handle->nextRow >= handle->height)
        return handle ? Fail(handle, status::kBadArgument) : status::kBadArgument;
    if (handle->firstError != 0) return handle->firstError;
    const std::int32_t code = RioDriverTable[handle->writeFormat].writeLine(handle, runs);
    if (code != status::kOk) return Fail(handle, code);
    ++handle->nextRow;
    return status::kOk;
}

std::int32_t rioWriteRowBits(RioHandle* handle, const std::uint8_t* bits) {
    if (!handle || handle->writeFormat == 0 || !bits || handle->nextRow >= handle->height ||
        !handle->state || !handle->state->writer)
        return handle ? Fail(handle, status::kBadArgument) : status::kBadArgument;
    if (handle->firstError != 0) return handle->firstError;
    const codecs::Status wrote = handle->state->writer->WriteRow(bits);
    if (wrote != codecs::Status::kOk)
        return Fail(handle, wrote == codecs::Status::kNoMemory ? status::kNoMemory : status::kIo);
    ++handle->nextRow;
    return status::kOk;
}

std::int32_t rioFinishRaster(RioHandle* handle) {
    if (!handle || handle->writeFormat == 0) return status::kBadArgument;
    if (handle->firstError != 0) return handle->firstError;
    if (handle->nextRow != handle->height) return Fail(handle, status::kBadArgument);
    const std::int32_t code = RioDriverTable[handle->writeFormat].writeTrailer(handle);
    return code == status::kOk ? code : Fail(handle, code);
}

void rioCloseRaster(RioHandle* handle) {
    if (!handle) return;
    const std::int32_t format = handle->readFormat ? handle->readFormat : handle->writeFormat;
    if (format > 0 && format <= format::kLast && RioDriverTable[format].close)
        RioDriverTable[format].close(handle);
    delete handle->state;  // a driver that failed to open may leave its state behind
    kestrix::free_sline(handle->line);
    std::free(handle);
}

std::uint32_t rioGetHeight(const RioHandle* handle) {
    return handle ? handle->height : 0;
}
std::uint32_t rioGetWidth(const RioHandle* handle) {
    return handle ? handle->width : 0;
}
double rioGetColumnDpi(const RioHandle* handle) {
    return handle ? handle->columnDpi : 0;
}
double rioGetRowDpi(const RioHandle* handle) {
    return handle ? handle->rowDpi : 0;
}
std::int32_t rioGetReadFormat(const RioHandle* handle) {
    return handle ? handle->readFormat : 0;
}

}  // namespace zun::rio
