// The buffered byte stream of the raster I/O layer over a file the caller opened, and the texts
// and toolkit errors of the layer's statuses.
#include <algorithm>
#include <cstdlib>
#include <cstring>

#include "toolkit/kestrix/picture/tool_error.h"
#include "toolkit/rio/rio.h"

namespace zun::rio {

namespace {

bool FlushWrites(RioStream* stream) {
    if (stream->used == 0) return !stream->failed;
    if (std::fwrite(stream->buffer, 1, stream->used, stream->file) != stream->used)
        stream->failed = true;
    stream->used = 0;
    return !stream->failed;
}

}  // namespace

RioStream* rioOpenStream(std::FILE* file, const char* mode) {
    if (!file || !mode || (mode[0] != 'r' && mode[0] != 'w')) return nullptr;
    auto* stream = static_cast<RioStream*>(std::calloc(1, sizeof(RioStream)));
    if (!stream) return nullptr;
    stream->buffer = static_cast<std::uint8_t*>(std::malloc(kStreamBufferBytes));
    if (!stream->buffer) {
        std::free(stream);
        return nullptr;
    }
    stream->file = file;
    stream->writing = mode[0] == 'w';
    return stream;
}

std::int32_t rioCloseStream(RioStream* stream) {
    if (!stream) return status::kBadArgument;
    bool ok = true;
    if (stream->writing) ok = FlushWrites(stream) && std::fflush(stream->file) == 0;
    std::free(stream->buffer);
    std::free(stream);
    return ok ? status::kOk : status::kIo;
}

std::size_t rioStreamRead(RioStream* stream, void* out, std::size_t count) {
    if (!stream || stream->writing) return 0;
    auto* to = static_cast<std::uint8_t*>(out);
    std::size_t done = 0;
    while (done < count) {
        if (stream->next == stream->used) {
            stream->next = 0;
            stream->used = std::fread(stream->buffer, 1, kStreamBufferBytes, stream->file);
            if (stream->used == 0) {
                if (std::ferror(stream->file)) stream->failed = true;
                break;
            }
        }
        const std::size_t take = std::min(count - done, stream->used - stream->next);
        std::memcpy(to + done, stream->buffer + stream->next, take);
        stream->next += take;
        done += take;
    }
    return done;
}

std::int32_t rioStreamWrite(RioStream* stream, const void* bytes, std::size_t count) {
    if (!stream || !stream->writing) return status::kBadArgument;
    const auto* from = static_cast<const std::uint8_t*>(bytes);
    while (count > 0) {
        if (stream->used == kStreamBufferBytes && !FlushWrites(stream)) return status::kIo;
        const std::size_t take = std::min(count, kStreamBufferBytes - stream->used);
        std::memcpy(stream->buffer + stream->used, from, take);
        stream->used += take;
        from += take;
        count -= take;
    }
    return stream->failed ? status::kIo : status::kOk;
}

const char* rioStatusText(std::int32_t code) {
    switch (code) {
        case status::kOk:
            return "no error";
        case status::kNoMemory:
            return "out of memory";
        case status::kUnsupported:
            return "raster format not supported";
        case status::kBadFormat:
            return "bad raster file format";
        case status::kIllegalData:
            return "illegal raster data";
        case status::kIo:
            return "raster file input or output failed";
        case status::kCancelled:
            return "cancelled";
        case status::kBadArgument:
            return "bad argument";
        case status::kTooLarge:
            return "raster too large";
        default:
            return "unknown status";
    }
}

std::int32_t rioToolError(std::int32_t code) {
    namespace e = kestrix::tool_error;
    switch (code) {
        case status::kOk:
            return e::kNone;
        case status::kNoMemory:
            return e::kNoMemory;
        case status::kUnsupported:
            return e::kUnsupported;
        case status::kBadFormat:
        case status::kTooLarge:
            return e::kBadFileFormat;
        case status::kIllegalData:
            return e::kBadRasterData;
        case status::kIo:
            return e::kFileIo;
        case status::kCancelled:
            return e::kCancelled;
        default:
            return e::kBadColour;  // any other raster I/O failure
    }
}

}  // namespace zun::rio
