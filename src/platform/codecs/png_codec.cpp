// PNG files through libpng. libpng reports errors by jumping back to a mark; every call that may
// jump runs inside a small function of its own that holds no object with a destructor, so the
// jump never skips one. After an error while rows are read, the remaining rows come out white
// and marked damaged. libpng is loaded by the first PNG read or written, not with the program.
#include <png.h>

#include <csetjmp>
#include <cstring>

#include "platform/codecs/codec_internal.h"
#include "platform/os/library_functions.h"

namespace zun::codecs::detail {

namespace {

// The functions taken from libpng, by their own names.
// clang-format off
#define ZUN_PNG_FUNCTIONS(X) \
    X(png_create_info_struct) X(png_create_read_struct) X(png_create_write_struct)               \
    X(png_destroy_read_struct) X(png_destroy_write_struct) X(png_error) X(png_get_PLTE)          \
    X(png_get_bit_depth) X(png_get_color_type) X(png_get_image_height)                           \
    X(png_get_image_width) X(png_get_io_ptr) X(png_get_pHYs) X(png_get_rowbytes)                 \
    X(png_get_tRNS) X(png_get_valid) X(png_longjmp) X(png_read_info) X(png_read_row)             \
    X(png_read_update_info) X(png_set_IHDR) X(png_set_PLTE) X(png_set_add_alpha)                 \
    X(png_set_chunk_malloc_max) X(png_set_expand) X(png_set_expand_gray_1_2_4_to_8)              \
    X(png_set_gray_to_rgb) X(png_set_interlace_handling) X(png_set_pHYs) X(png_set_packing)      \
    X(png_set_read_fn) X(png_set_strip_16) X(png_set_tRNS) X(png_set_user_limits)                \
    X(png_set_write_fn) X(png_write_end) X(png_write_info) X(png_write_row)                      \
    X(png_set_longjmp_fn)
// clang-format on

constexpr const char* kPngLibrary = "libpng16.so.16";

struct PngFunctions {
    ZUN_PNG_FUNCTIONS(ZUN_LIBRARY_FUNCTION_FIELD)
    std::string failure;  // why libpng cannot be had; empty once it is loaded
};

// libpng, loaded on first use and kept to the end of the process; when it or one of its functions
// cannot be had, every PNG is refused as unsupported.
const PngFunctions& Png() {
    static const PngFunctions functions = zun::os::LoadLibraryFunctions<PngFunctions>(
        kPngLibrary, [](auto& from, auto& taken) { ZUN_PNG_FUNCTIONS(ZUN_TAKE_LIBRARY_FUNCTION) });
    return functions;
}

// The mark libpng jumps back to on an error (what png_jmpbuf names).
std::jmp_buf& JumpMark(png_structp png) {
    return *Png().png_set_longjmp_fn(png, longjmp, sizeof(std::jmp_buf));
}

constexpr png_alloc_size_t kMaxChunkBytes = png_alloc_size_t{64} << 20;

void SilentError(png_structp png, png_const_charp) {
    Png().png_longjmp(png, 1);
}
void SilentWarning(png_structp, png_const_charp) {}

struct ReadSource {
    std::span<const std::uint8_t> bytes;
    std::size_t position = 0;
};

void ReadFromMemory(png_structp png, png_bytep out, png_size_t count) {
    auto* source = static_cast<ReadSource*>(Png().png_get_io_ptr(png));
    if (count > source->bytes.size() - source->position) Png().png_error(png, "truncated");
    if (count == 0) return;
    std::memcpy(out, source->bytes.data() + source->position, count);
    source->position += count;
}

void WriteToMemory(png_structp png, png_bytep data, png_size_t count) {
    auto* out = static_cast<std::vector<std::uint8_t>*>(Png().png_get_io_ptr(png));
    out->insert(out->end(), data, data + count);
}
void FlushMemory(png_structp) {}

bool ReadInfo(png_structp png, png_infop info) {
    if (setjmp(JumpMark(png))) return false;
    Png().png_read_info(png, info);
    return true;
}

bool UpdateInfo(png_structp png, png_infop info) {
    if (setjmp(JumpMark(png))) return false;
    Png().png_read_update_info(png, info);
    return true;
}

bool ReadOneRow(png_structp png, png_bytep row) {
    if (setjmp(JumpMark(png))) return false;
    Png().png_read_row(png, row, nullptr);
    return true;
}

class PngReader final : public RowReader {
public:
    ~PngReader() override {
        if (png_) Png().png_destroy_read_struct(&png_, &pngInfo_, nullptr);
    }
    Status Open(std::span<const std::uint8_t> file);
    Status ReadRow(std::uint8_t* row) override;

private:
    Status ChooseTransforms();
    Status ReadInterlaced();

    ReadSource source_;
    png_structp png_ = nullptr;
    png_infop pngInfo_ = nullptr;
    bool failed_ = false;
    bool invert_ = false;
    int passes_ = 1;
    std::size_t rowBytes_ = 0;
    std::vector<std::uint8_t> whole_;  // interlaced files only
    std::uint32_t nextRow_ = 0;
};

Status PngReader::Open(std::span<const std::uint8_t> file) {
    source_.bytes = file;
    png_ = Png().png_create_read_struct(PNG_LIBPNG_VER_STRING, nullptr, SilentError, SilentWarning);
    if (!png_) return Status::kNoMemory;
    pngInfo_ = Png().png_create_info_struct(png_);
    if (!pngInfo_) return Status::kNoMemory;
    Png().png_set_read_fn(png_, &source_, ReadFromMemory);
    Png().png_set_user_limits(png_, kMaxSide, kMaxSide);
    Png().png_set_chunk_malloc_max(png_, kMaxChunkBytes);
    if (!ReadInfo(png_, pngInfo_)) return Status::kBadFormat;
    const std::uint32_t width = Png().png_get_image_width(png_, pngInfo_);
    const std::uint32_t height = Png().png_get_image_height(png_, pngInfo_);
    if (const Status sides = CheckSides(width, height); sides != Status::kOk) return sides;
    info_.width = width;
    info_.height = height;
    png_uint_32 xPpm = 0, yPpm = 0;
    int unit = 0;
    if (Png().png_get_pHYs(png_, pngInfo_, &xPpm, &yPpm, &unit) && unit == PNG_RESOLUTION_METER)
        info_.resolution = {DpiFromPixelsPerMetre(xPpm), DpiFromPixelsPerMetre(yPpm)};
    return ChooseTransforms();
}

Status PngReader::ChooseTransforms() {
    const int colourType = Png().png_get_color_type(png_, pngInfo_);
    const int depth = Png().png_get_bit_depth(png_, pngInfo_);
    const bool transparency = Png().png_get_valid(png_, pngInfo_, PNG_INFO_tRNS) != 0;
    if (colourType == PNG_COLOR_TYPE_GRAY && depth == 1 && !transparency) {
        info_.layout = PixelLayout::kBitonal;
        invert_ = true;  // PNG grey: 0 is black
    } else if (colourType == PNG_COLOR_TYPE_GRAY && !transparency) {
        info_.layout = PixelLayout::kGrey8;
        Png().png_set_expand_gray_1_2_4_to_8(png_);
        Png().png_set_strip_16(png_);
    } else if (colourType == PNG_COLOR_TYPE_PALETTE) {
        info_.layout = PixelLayout::kPalette8;
        png_colorp palette = nullptr;
        int entries = 0;
        if (!Png().png_get_PLTE(png_, pngInfo_, &palette, &entries)) return Status::kBadFormat;
        png_bytep alphas = nullptr;
        int alphaCount = 0;
        if (transparency) Png().png_get_tRNS(png_, pngInfo_, &alphas, &alphaCount, nullptr);
        for (int i = 0; i < entries; ++i)
            info_.palette.push_back(Rgba(palette[i].red, palette[i].green, palette[i].blue,
                                         i < alphaCount ? alphas[i] : 255));
        info_.palette.resize(256, Rgba(0, 0, 0));
        Png().png_set_packing(png_);
    } else {
        info_.layout = PixelLayout::kRgba32;
        Png().png_set_expand(png_);
        Png().png_set_strip_16(png_);
        Png().png_set_gray_to_rgb(png_);
        Png().png_set_add_alpha(png_, 0xff, PNG_FILLER_AFTER);
    }
    passes_ = Png().png_set_interlace_handling(png_);
    if (!UpdateInfo(png_, pngInfo_)) return Status::kBadFormat;
    rowBytes_ = Png().png_get_rowbytes(png_, pngInfo_);
    if (rowBytes_ != BytesPerRow(info_.layout, info_.width)) return Status::kUnsupported;
    if (passes_ > 1) return ReadInterlaced();
    return Status::kOk;
}

Status PngReader::ReadInterlaced() {
    if (std::uint64_t{info_.width} * info_.height > kMaxBufferedPixels) return Status::kTooLarge;
    if (const Status fits =
            CheckBuffer(std::uint64_t{rowBytes_} * info_.height, source_.bytes.size());
        fits != Status::kOk)
        return fits;
    whole_.assign(rowBytes_ * info_.height, 0);
    for (int pass = 0; pass < passes_ && !failed_; ++pass)
        for (std::uint32_t r = 0; r < info_.height && !failed_; ++r)
            failed_ = !ReadOneRow(png_, whole_.data() + r * rowBytes_);
    return Status::kOk;
}

Status PngReader::ReadRow(std::uint8_t* row) {
    if (nextRow_ >= info_.height) return Status::kBadFormat;
    const std::uint32_t r = nextRow_++;
    if (!whole_.empty()) {
        std::memcpy(row, whole_.data() + r * rowBytes_, rowBytes_);
    } else if (failed_ || !ReadOneRow(png_, row)) {
        failed_ = true;
        std::memset(row, info_.layout == PixelLayout::kBitonal ? 0xff : 0, rowBytes_);
        if (info_.layout == PixelLayout::kGrey8 || info_.layout == PixelLayout::kRgba32)
            std::memset(row, 0xff, rowBytes_);
    }
    if (invert_)
        InvertBitonal(row, info_.width);
    else if (info_.layout == PixelLayout::kBitonal)
        ClearBitonalPadding(row, info_.width);
    return failed_ ? Status::kDamaged : Status::kOk;
}

bool WriteHeader(png_structp png, png_infop info) {
    if (setjmp(JumpMark(png))) return false;
    Png().png_write_info(png, info);
    return true;
}

bool WriteOneRow(png_structp png, png_const_bytep row) {
    if (setjmp(JumpMark(png))) return false;
    Png().png_write_row(png, row);
    return true;
}

bool WriteEnd(png_structp png, png_infop info) {
    if (setjmp(JumpMark(png))) return false;
    Png().png_write_end(png, info);
    return true;
}

bool SetHeader(png_structp png, png_infop info, const RasterInfo& raster) {
    if (setjmp(JumpMark(png))) return false;
    int colourType = PNG_COLOR_TYPE_RGB_ALPHA, depth = 8;
    switch (raster.layout) {
        case PixelLayout::kBitonal:
            colourType = PNG_COLOR_TYPE_GRAY;
            depth = 1;
            break;
        case PixelLayout::kGrey8:
            colourType = PNG_COLOR_TYPE_GRAY;
            break;
        case PixelLayout::kPalette8:
            colourType = PNG_COLOR_TYPE_PALETTE;
            break;
        case PixelLayout::kRgba32:
            break;
    }
    Png().png_set_IHDR(png, info, raster.width, raster.height, depth, colourType,
                       PNG_INTERLACE_NONE, PNG_COMPRESSION_TYPE_DEFAULT, PNG_FILTER_TYPE_DEFAULT);
    if (raster.layout == PixelLayout::kPalette8) {
        png_color colours[256];
        png_byte alphas[256];
        int lastTranslucent = -1;
        const int entries = static_cast<int>(raster.palette.size());
        for (int i = 0; i < entries; ++i) {
            colours[i] = {Red(raster.palette[i]), Green(raster.palette[i]),
                          Blue(raster.palette[i])};
            alphas[i] = Alpha(raster.palette[i]);
            if (alphas[i] != 255) lastTranslucent = i;
        }
        Png().png_set_PLTE(png, info, colours, entries);
        if (lastTranslucent >= 0)
            Png().png_set_tRNS(png, info, alphas, lastTranslucent + 1, nullptr);
    }
    const std::uint32_t x = PixelsPerMetreFromDpi(raster.resolution.xDpi);
    const std::uint32_t y = PixelsPerMetreFromDpi(raster.resolution.yDpi);
    if (x > 0 || y > 0) Png().png_set_pHYs(png, info, x ? x : y, y ? y : x, PNG_RESOLUTION_METER);
    return true;
}

class PngWriter final : public RowWriter {
public:
    PngWriter(std::vector<std::uint8_t>& sink, const RasterInfo& info) : sink_(sink), info_(info) {}
    ~PngWriter() override {
        if (png_) Png().png_destroy_write_struct(&png_, &pngInfo_);
    }
    Status Open();
    Status WriteRow(const std::uint8_t* row) override;
    Status Finish() override;

private:
    std::vector<std::uint8_t>& sink_;
    RasterInfo info_;
    std::vector<std::uint8_t> out_;
    std::vector<std::uint8_t> row_;
    png_structp png_ = nullptr;
    png_infop pngInfo_ = nullptr;
    std::uint32_t rows_ = 0;
    bool failed_ = false;
};

Status PngWriter::Open() {
    png_ =
        Png().png_create_write_struct(PNG_LIBPNG_VER_STRING, nullptr, SilentError, SilentWarning);
    if (!png_) return Status::kNoMemory;
    pngInfo_ = Png().png_create_info_struct(png_);
    if (!pngInfo_) return Status::kNoMemory;
    Png().png_set_write_fn(png_, &out_, WriteToMemory, FlushMemory);
    if (!SetHeader(png_, pngInfo_, info_) || !WriteHeader(png_, pngInfo_)) return Status::kIoError;
    row_.resize(BytesPerRow(info_.layout, info_.width));
    return Status::kOk;
}

Status PngWriter::WriteRow(const std::uint8_t* row) {
    if (failed_ || rows_ >= info_.height) return Status::kIoError;
    std::memcpy(row_.data(), row, row_.size());
    if (info_.layout == PixelLayout::kBitonal) InvertBitonal(row_.data(), info_.width);
    ++rows_;
    failed_ = !WriteOneRow(png_, row_.data());
    return failed_ ? Status::kIoError : Status::kOk;
}

Status PngWriter::Finish() {
    if (failed_ || rows_ != info_.height || !WriteEnd(png_, pngInfo_)) return Status::kIoError;
    sink_.insert(sink_.end(), out_.begin(), out_.end());
    return Status::kOk;
}

}  // namespace

Status OpenPngReader(std::span<const std::uint8_t> file, std::unique_ptr<RowReader>& reader) {
    if (!Png().failure.empty()) return Status::kUnsupported;
    auto png = std::make_unique<PngReader>();
    const Status status = png->Open(file);
    if (status == Status::kOk) reader = std::move(png);
    return status;
}

Status OpenPngWriter(std::vector<std::uint8_t>& sink, const RasterInfo& info,
                     std::unique_ptr<RowWriter>& writer) {
    if (!Png().failure.empty()) return Status::kUnsupported;
    auto png = std::make_unique<PngWriter>(sink, info);
    const Status status = png->Open();
    if (status == Status::kOk) writer = std::move(png);
    return status;
}

}  // namespace zun::codecs::detail
