// The driver table and the drivers it holds: CALS Type I (6), the TIFF family (10, 15, 22, 23,
// 27) and PCX (20), all on the shared codecs, and the sniffer that tells them apart by content.
//
// Every other format number has no layout known here: its row has no driver, and the I/O layer
// refuses it before the file is touched.
//
// A reader takes the whole rest of the stream into memory first (files are bounded by
// kMaxFileBytes), since the codecs check every offset against the bytes they are given; rows are
// then decoded one at a time. A writer codes its rows into memory and hands the finished file to
// the stream in its trailer.
#include <charconv>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <memory>
#include <vector>

#include "platform/codecs/raster_codec.h"
#include "toolkit/rio/rio_lines.h"

namespace zun::rio {

namespace {

namespace cd = zun::codecs;

constexpr std::size_t kMaxFileBytes = std::size_t{1} << 31;
constexpr std::size_t kReadChunk = 1 << 20;
constexpr std::uint32_t kUncompressedStripBytes = 64 * 1024;

std::int32_t FromCodec(cd::Status status) {
    switch (status) {
        case cd::Status::kOk:
            return status::kOk;
        case cd::Status::kDamaged:
            return status::kIllegalData;
        case cd::Status::kUnsupported:
            return status::kUnsupported;
        case cd::Status::kBadFormat:
            return status::kBadFormat;
        case cd::Status::kTooLarge:
            return status::kTooLarge;
        case cd::Status::kIoError:
            return status::kIo;
        case cd::Status::kNoMemory:
            return status::kNoMemory;
        case cd::Status::kTurnedPage:
            return status::kUnsupported;
    }
    return status::kIo;
}

cd::FileFormat CodecFormat(std::int32_t format) {
    switch (format) {
        case format::kCalsG4:
            return cd::FileFormat::kCals;
        case format::kPcx:
            return cd::FileFormat::kPcx;
        default:
            return cd::FileFormat::kTiff;
    }
}

std::int32_t StripRows() {
    const char* text = std::getenv("ZUN_STRIPS");
    if (!text) return kDefaultStripRows;
    char* end = nullptr;
    const long rows = std::strtol(text, &end, 10);
    return end != text && rows > 0 && rows <= (1 << 20) ? static_cast<std::int32_t>(rows)
                                                        : kDefaultStripRows;
}

cd::WriteOptions OptionsFor(const RioHandle* handle) {
    cd::WriteOptions options;
    options.bigEndian = handle->header.bigEndian != 0;
    switch (handle->writeFormat) {
        case format::kTiffG4:
            options.compression = cd::TiffCompression::kG4;
            break;
        case format::kTiffG4Strips:
            options.compression = cd::TiffCompression::kG4;
            options.rowsPerStrip = static_cast<std::uint32_t>(StripRows());
            break;
        case format::kTiffNone:
            options.compression = cd::TiffCompression::kNone;
            options.rowsPerStrip =
                std::max<std::uint32_t>(1, kUncompressedStripBytes / ((handle->width + 7) / 8));
            break;
        case format::kTiffG3:
            options.compression = cd::TiffCompression::kG3;
            options.rowsPerStrip = static_cast<std::uint32_t>(StripRows());
            break;
        case format::kTiffTiled:
            options.compression = cd::TiffCompression::kG4;
            options.tileSide = kTileSide;
            break;
        default:
            break;
    }
    return options;
}

// ---- Slots shared by every codec-backed driver ----

std::int32_t CodecOpen(RioHandle* handle) {
    if (handle->writeFormat != 0) {
        handle->state = new (std::nothrow) RioDriverState;
        return handle->state ? status::kOk : status::kNoMemory;
    }
    return rioLoadStream(handle);
}

}  // namespace

std::int32_t rioLoadStream(RioHandle* handle) {
    if (!handle->state) handle->state = new (std::nothrow) RioDriverState;
    if (!handle->state) return status::kNoMemory;
    if (handle->state->loaded) return status::kOk;
    handle->state->loaded = true;
    std::vector<std::uint8_t>& bytes = handle->state->bytes;
    try {
        for (;;) {
            const std::size_t have = bytes.size();
            if (have >= kMaxFileBytes) return status::kTooLarge;
            bytes.resize(have + kReadChunk);
            const std::size_t got = rioStreamRead(handle->stream, bytes.data() + have, kReadChunk);
            bytes.resize(have + got);
            if (got < kReadChunk) break;
        }
    } catch (const std::bad_alloc&) {
        return status::kNoMemory;
    }
    return handle->stream->failed ? status::kIo : status::kOk;
}

const std::vector<std::uint8_t>& rioLoadedBytes(const RioHandle* handle) {
    return handle->state->bytes;
}

namespace {

std::int32_t CodecReadHeader(RioHandle* handle) {
    RioDriverState* state = handle->state;
    const cd::Status opened =
        cd::OpenReader(state->bytes, CodecFormat(handle->readFormat), state->reader);
    if (opened != cd::Status::kOk) return FromCodec(opened);
    const cd::RasterInfo& info = state->reader->Info();
    if (info.layout != cd::PixelLayout::kBitonal) return status::kUnsupported;
    handle->width = info.width;
    handle->height = info.height;
    handle->columnDpi = info.resolution.xDpi;
    handle->rowDpi = info.resolution.yDpi;
    RioHeaderData& header = handle->header;
    header.centimetreUnits = info.unit == cd::ResolutionUnit::kCentimetre;
    header.bigEndian = info.bigEndian;
    header.pageCount = info.pageCount;
    return status::kOk;
}

std::int32_t CodecWriteHeader(RioHandle* handle) {
    RioDriverState* state = handle->state;
    cd::RasterInfo info;
    info.width = handle->width;
    info.height = handle->height;
    info.layout = cd::PixelLayout::kBitonal;
    info.resolution = {handle->columnDpi, handle->rowDpi};
    info.unit = handle->header.centimetreUnits ? cd::ResolutionUnit::kCentimetre
                                               : cd::ResolutionUnit::kInch;
    return FromCodec(cd::OpenWriter(state->bytes, CodecFormat(handle->writeFormat), info,
                                    OptionsFor(handle), state->writer));
}

std::int32_t CodecSetupLineBuffers(RioHandle* handle) {
    try {
        handle->state->row.assign((handle->width + 7) / 8, 0);
    } catch (const std::bad_alloc&) {
        return status::kNoMemory;
    }
    return status::kOk;
}

std::int32_t CodecReadLine(RioHandle* handle, std::int32_t* runs) {
    RioDriverState* state = handle->state;
    const cd::Status read = state->reader->ReadRow(state->row.data());
    if (read != cd::Status::kOk && read != cd::Status::kDamaged) return FromCodec(read);
    RowBitsToRuns(state->row.data(), handle->width, runs);
    return read == cd::Status::kDamaged ? status::kIllegalData : status::kOk;
}

std::int32_t CodecWriteLine(RioHandle* handle, const std::int32_t* runs) {
    RioDriverState* state = handle->state;
    RunsToRowBits(runs, handle->width, state->row.data());
    return FromCodec(state->writer->WriteRow(state->row.data()));
}

std::int32_t NotCalled(RioHandle*) {
    return status::kOk;
}

std::int32_t CodecWriteTrailer(RioHandle* handle) {
    RioDriverState* state = handle->state;
    if (const cd::Status finished = state->writer->Finish(); finished != cd::Status::kOk)
        return FromCodec(finished);
    return rioStreamWrite(handle->stream, state->bytes.data(), state->bytes.size());
}

std::int32_t CodecClose(RioHandle* handle) {
    delete handle->state;
    handle->state = nullptr;
    return status::kOk;
}

constexpr RioDriver Codec(const char* name) {
    return {name,
            CodecOpen,
            CodecReadHeader,
            CodecWriteHeader,
            CodecSetupLineBuffers,
            CodecReadLine,
            CodecWriteLine,
            NotCalled,
            NotCalled,
            NotCalled,
            CodecWriteTrailer,
            CodecClose};
}

constexpr RioDriver kNone = {};

}  // namespace

const RioDriver RioDriverTable[format::kTableRows] = {
    kNone,  // 0: the reader detects the format
    kNone,
    kNone,  // 1; 2 unsupported
    kNone,
    kNone,
    kNone,                           // 3 to 5: the maker's own raster header
    Codec("CALS CCITT G4 (CG4) L"),  // 6
    kNone,
    kNone,
    kNone,             // 7 to 9
    Codec("TIF CG4"),  // 10
    kNone,
    kNone,
    kNone,
    kNone,                  // 11 to 14
    Codec("TIF Stripped"),  // 15
    kNone,
    kNone,
    kNone,
    kNone,                      // 16 to 19
    Codec("PC Paint"),          // 20
    kNone,                      // 21
    Codec("TIF uncompressed"),  // 22
    Codec("G3 tiff"),           // 23
    kNone,
    kNone,
    kNone,                 // 24 to 26
    Codec("TIF V6 Tile"),  // 27
    kNone,
    kNone,
    kNone,
    kNone,  // 28 to 31
    kNone,
    kNone,
    kNone,
    kNone,  // 32 to 35
};

bool rioCanRead(std::int32_t number) {
    return number > 0 && number <= format::kLast && RioDriverTable[number].name != nullptr;
}

bool rioCanWrite(std::int32_t number) {
    return rioCanRead(number);
}

std::uint32_t rioFilePageCount(const char* path) {
    std::FILE* file = path ? std::fopen(path, "rb") : nullptr;
    if (!file) return 0;
    std::vector<std::uint8_t> bytes;
    std::uint8_t chunk[1 << 16];
    std::size_t got = 0;
    while ((got = std::fread(chunk, 1, sizeof chunk, file)) > 0 && bytes.size() < kMaxFileBytes)
        bytes.insert(bytes.end(), chunk, chunk + got);
    std::fclose(file);
    std::unique_ptr<cd::RowReader> reader;
    if (cd::OpenReader(bytes, cd::FileFormat::kUnknown, reader) != cd::Status::kOk) return 0;
    return reader->Info().pageCount;
}

std::int32_t rioSniffFormat(const std::uint8_t* bytes, std::size_t count) {
    if (!bytes) return format::kDetect;
    const std::span<const std::uint8_t> file(bytes, count);
    switch (cd::DetectFormat(file)) {
        case cd::FileFormat::kCals:
            return format::kCalsG4;
        case cd::FileFormat::kPcx:
            return format::kPcx;
        case cd::FileFormat::kTiff: {
            std::unique_ptr<cd::RowReader> reader;
            if (cd::OpenReader(file, cd::FileFormat::kTiff, reader) != cd::Status::kOk)
                return format::kTiffG4;
            const cd::RasterInfo& info = reader->Info();
            switch (info.compression) {
                case cd::TiffCompression::kG4:
                    return info.tiled        ? format::kTiffTiled
                           : info.strips > 1 ? format::kTiffG4Strips
                                             : format::kTiffG4;
                case cd::TiffCompression::kG3:
                    return format::kTiffG3;
                case cd::TiffCompression::kNone:
                    return format::kTiffNone;
                default:
                    return format::kTiffG4;
            }
        }
        default:
            return format::kDetect;
    }
}

}  // namespace zun::rio
