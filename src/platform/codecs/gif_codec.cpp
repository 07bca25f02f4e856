// GIF files through giflib: the first image of the file, as palette indices, with its local or
// the global colour table and the transparent index of its graphics control block. The image is
// decoded whole when it is opened, because interlaced rows arrive out of order. giflib is loaded
// by the first GIF read, not with the program.
#include <gif_lib.h>

#include <algorithm>
#include <cstring>
#include <string>

#include "platform/codecs/codec_internal.h"
#include "platform/os/library_functions.h"

namespace zun::codecs::detail {

namespace {

// The functions taken from giflib, by their own names.
// clang-format off
#define ZUN_GIF_FUNCTIONS(X)                                                                 \
    X(DGifOpen) X(DGifCloseFile) X(DGifGetRecordType) X(DGifGetExtension)                    \
    X(DGifGetExtensionNext) X(DGifGetImageDesc) X(DGifGetLine)
// clang-format on

constexpr const char* kGifLibrary = "libgif.so.7";

struct GifFunctions {
    ZUN_GIF_FUNCTIONS(ZUN_LIBRARY_FUNCTION_FIELD)
    std::string failure;  // why giflib cannot be had; empty once it is loaded
};

// giflib, loaded on first use and kept to the end of the process; when it or one of its functions
// cannot be had, every GIF is refused as unsupported.
const GifFunctions& Gif() {
    static const GifFunctions functions = zun::os::LoadLibraryFunctions<GifFunctions>(
        kGifLibrary, [](auto& from, auto& taken) { ZUN_GIF_FUNCTIONS(ZUN_TAKE_LIBRARY_FUNCTION) });
    return functions;
}

constexpr int kGraphicsControl = 0xf9;

struct GifSource {
    std::span<const std::uint8_t> bytes;
    std::size_t position = 0;
};

int ReadFromMemory(GifFileType* gif, GifByteType* out, int count) {
    auto* source = static_cast<GifSource*>(gif->UserData);
    if (count <= 0) return 0;
    const std::size_t have = std::min<std::size_t>(static_cast<std::size_t>(count),
                                                   source->bytes.size() - source->position);
    if (have == 0) return 0;
    std::memcpy(out, source->bytes.data() + source->position, have);
    source->position += have;
    return static_cast<int>(have);
}

struct GifCloser {
    void operator()(GifFileType* gif) const {
        int error = 0;
        Gif().DGifCloseFile(gif, &error);
    }
};

class GifReader final : public RowReader {
public:
    Status Open(std::span<const std::uint8_t> file);
    Status ReadRow(std::uint8_t* row) override;

private:
    Status ReadFirstImage(GifFileType* gif, int transparent);

    GifSource source_;
    std::vector<std::uint8_t> indices_;
    bool damaged_ = false;
    std::uint32_t nextRow_ = 0;
};

Status GifReader::Open(std::span<const std::uint8_t> file) {
    source_.bytes = file;
    int error = 0;
    std::unique_ptr<GifFileType, GifCloser> gif(Gif().DGifOpen(&source_, ReadFromMemory, &error));
    if (!gif) return Status::kBadFormat;
    int transparent = -1;
    for (;;) {
        GifRecordType type = TERMINATE_RECORD_TYPE;
        if (Gif().DGifGetRecordType(gif.get(), &type) != GIF_OK) return Status::kBadFormat;
        if (type == IMAGE_DESC_RECORD_TYPE) return ReadFirstImage(gif.get(), transparent);
        if (type == TERMINATE_RECORD_TYPE) return Status::kBadFormat;
        if (type == EXTENSION_RECORD_TYPE) {
            int code = 0;
            GifByteType* block = nullptr;
            if (Gif().DGifGetExtension(gif.get(), &code, &block) != GIF_OK)
                return Status::kBadFormat;
            if (code == kGraphicsControl && block && block[0] >= 4 && (block[1] & 1))
                transparent = block[4];
            while (block) {
                if (Gif().DGifGetExtensionNext(gif.get(), &block) != GIF_OK)
                    return Status::kBadFormat;
            }
        }
    }
}

Status GifReader::ReadFirstImage(GifFileType* gif, int transparent) {
    if (Gif().DGifGetImageDesc(gif) != GIF_OK) return Status::kBadFormat;
    const GifImageDesc& desc = gif->Image;
    if (desc.Width <= 0 || desc.Height <= 0) return Status::kBadFormat;
    const std::uint32_t width = static_cast<std::uint32_t>(desc.Width);
    const std::uint32_t height = static_cast<std::uint32_t>(desc.Height);
    if (const Status sides = CheckSides(width, height); sides != Status::kOk) return sides;
    if (std::uint64_t{width} * height > kMaxBufferedPixels) return Status::kTooLarge;
    if (const Status fits = CheckBuffer(std::uint64_t{width} * height, source_.bytes.size());
        fits != Status::kOk)
        return fits;
    const ColorMapObject* map = desc.ColorMap ? desc.ColorMap : gif->SColorMap;
    if (!map || map->ColorCount <= 0) return Status::kBadFormat;
    info_.width = width;
    info_.height = height;
    info_.layout = PixelLayout::kPalette8;
    for (int i = 0; i < map->ColorCount && i < 256; ++i)
        info_.palette.push_back(Rgba(map->Colors[i].Red, map->Colors[i].Green, map->Colors[i].Blue,
                                     i == transparent ? 0 : 255));
    info_.palette.resize(256, Rgba(0, 0, 0));
    indices_.assign(static_cast<std::size_t>(width) * height,
                    static_cast<std::uint8_t>(gif->SBackGroundColor));
    // Interlaced images send every 8th row from 0, every 8th from 4, every 4th from 2, every
    // 2nd from 1.
    static constexpr std::uint32_t kStart[] = {0, 4, 2, 1}, kStep[] = {8, 8, 4, 2};
    const int passes = desc.Interlace ? 4 : 1;
    for (int pass = 0; pass < passes && !damaged_; ++pass) {
        const std::uint32_t start = desc.Interlace ? kStart[pass] : 0;
        const std::uint32_t step = desc.Interlace ? kStep[pass] : 1;
        for (std::uint32_t r = start; r < height && !damaged_; r += step)
            damaged_ = Gif().DGifGetLine(gif, indices_.data() + std::size_t{r} * width,
                                         static_cast<int>(width)) != GIF_OK;
    }
    return Status::kOk;
}

Status GifReader::ReadRow(std::uint8_t* row) {
    if (nextRow_ >= info_.height) return Status::kBadFormat;
    std::memcpy(row, indices_.data() + std::size_t{nextRow_++} * info_.width, info_.width);
    return damaged_ ? Status::kDamaged : Status::kOk;
}

}  // namespace

Status OpenGifReader(std::span<const std::uint8_t> file, std::unique_ptr<RowReader>& reader) {
    if (!Gif().failure.empty()) return Status::kUnsupported;
    auto gif = std::make_unique<GifReader>();
    const Status status = gif->Open(file);
    if (status == Status::kOk) reader = std::move(gif);
    return status;
}

}  // namespace zun::codecs::detail
