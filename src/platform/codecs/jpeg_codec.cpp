// JPEG files through libjpeg. As with libpng, errors jump back to a mark set in a small function
// that holds no object with a destructor. Warnings about corrupt data mark the rows damaged;
// libjpeg itself fills what is missing. Grey files read as grey, every other kind as RGBA.
// libjpeg is loaded by the first JPEG read or written, not with the program.
#include <cmath>
#include <csetjmp>
#include <cstdio>
#include <cstdlib>
#include <cstring>

#include <jpeglib.h>

#include "platform/codecs/codec_internal.h"
#include "platform/os/library_functions.h"

namespace zun::codecs::detail {

namespace {

// The functions taken from libjpeg, by their own names.
// clang-format off
#define ZUN_JPEG_FUNCTIONS(X)                                                                \
    X(jpeg_std_error) X(jpeg_CreateDecompress) X(jpeg_CreateCompress)                        \
    X(jpeg_destroy_decompress) X(jpeg_destroy_compress) X(jpeg_mem_src) X(jpeg_mem_dest)     \
    X(jpeg_read_header) X(jpeg_start_decompress) X(jpeg_read_scanlines) X(jpeg_set_defaults) \
    X(jpeg_set_quality) X(jpeg_start_compress) X(jpeg_write_scanlines) X(jpeg_finish_compress)
// clang-format on

constexpr const char* kJpegLibrary = "libjpeg.so.62";

struct JpegFunctions {
    ZUN_JPEG_FUNCTIONS(ZUN_LIBRARY_FUNCTION_FIELD)
    std::string failure;  // why libjpeg cannot be had; empty once it is loaded
};

// libjpeg, loaded on first use and kept to the end of the process; when it or one of its functions
// cannot be had, every JPEG is refused as unsupported.
const JpegFunctions& Jpeg() {
    static const JpegFunctions functions = zun::os::LoadLibraryFunctions<JpegFunctions>(
        kJpegLibrary,
        [](auto& from, auto& taken) { ZUN_JPEG_FUNCTIONS(ZUN_TAKE_LIBRARY_FUNCTION) });
    return functions;
}

constexpr std::int64_t kMaxCodecMemory = std::int64_t{512} << 20;
// libjpeg's own type for the sizes of memory sources and destinations.
using JpegSize = unsigned long;
constexpr std::uint8_t kDensityDpi = 1, kDensityDpcm = 2;

struct ErrorTrap {
    jpeg_error_mgr manager;
    std::jmp_buf jump;
    int warnings = 0;
};

void TrapError(j_common_ptr common) {
    auto* trap = reinterpret_cast<ErrorTrap*>(common->err);
    std::longjmp(trap->jump, 1);
}

void TrapMessage(j_common_ptr common, int level) {
    if (level < 0) ++reinterpret_cast<ErrorTrap*>(common->err)->warnings;
}

void InstallTrap(ErrorTrap& trap) {
    Jpeg().jpeg_std_error(&trap.manager);
    trap.manager.error_exit = TrapError;
    trap.manager.emit_message = TrapMessage;
}

bool CreateDecompress(jpeg_decompress_struct* jpeg, ErrorTrap* trap) {
    jpeg->err = &trap->manager;
    if (setjmp(trap->jump)) return false;
    Jpeg().jpeg_CreateDecompress(jpeg, JPEG_LIB_VERSION, sizeof(jpeg_decompress_struct));
    return true;
}

bool ReadHeader(jpeg_decompress_struct* jpeg, ErrorTrap* trap, const std::uint8_t* data,
                std::size_t size) {
    if (setjmp(trap->jump)) return false;
    jpeg->mem->max_memory_to_use =
        static_cast<decltype(jpeg->mem->max_memory_to_use)>(kMaxCodecMemory);
    Jpeg().jpeg_mem_src(jpeg, data, static_cast<JpegSize>(size));
    return Jpeg().jpeg_read_header(jpeg, TRUE) == JPEG_HEADER_OK;
}

bool StartDecompress(jpeg_decompress_struct* jpeg, ErrorTrap* trap) {
    if (setjmp(trap->jump)) return false;
    return Jpeg().jpeg_start_decompress(jpeg) == TRUE;
}

bool ReadScanline(jpeg_decompress_struct* jpeg, ErrorTrap* trap, JSAMPROW row) {
    if (setjmp(trap->jump)) return false;
    return Jpeg().jpeg_read_scanlines(jpeg, &row, 1) == 1;
}

class JpegReader final : public RowReader {
public:
    ~JpegReader() override {
        if (created_) Jpeg().jpeg_destroy_decompress(&jpeg_);
    }
    Status Open(std::span<const std::uint8_t> file);
    Status ReadRow(std::uint8_t* row) override;

private:
    jpeg_decompress_struct jpeg_{};
    ErrorTrap trap_{};
    bool created_ = false;
    bool failed_ = false;
    bool cmyk_ = false;
    std::vector<std::uint8_t> scanline_;
};

Status JpegReader::Open(std::span<const std::uint8_t> file) {
    InstallTrap(trap_);
    if (!CreateDecompress(&jpeg_, &trap_)) return Status::kNoMemory;
    created_ = true;
    if (file.empty() || !ReadHeader(&jpeg_, &trap_, file.data(), file.size()))
        return Status::kBadFormat;
    if (const Status sides = CheckSides(jpeg_.image_width, jpeg_.image_height);
        sides != Status::kOk)
        return sides;
    info_.width = jpeg_.image_width;
    info_.height = jpeg_.image_height;
    if (jpeg_.density_unit == kDensityDpi || jpeg_.density_unit == kDensityDpcm) {
        const double scale = jpeg_.density_unit == kDensityDpcm ? 2.54 : 1.0;
        info_.resolution = {SnapDpi(jpeg_.X_density * scale), SnapDpi(jpeg_.Y_density * scale)};
        if (jpeg_.density_unit == kDensityDpcm) info_.unit = ResolutionUnit::kCentimetre;
    }
    if (jpeg_.jpeg_color_space == JCS_GRAYSCALE) {
        info_.layout = PixelLayout::kGrey8;
        jpeg_.out_color_space = JCS_GRAYSCALE;
    } else if (jpeg_.jpeg_color_space == JCS_CMYK || jpeg_.jpeg_color_space == JCS_YCCK) {
        info_.layout = PixelLayout::kRgba32;
        jpeg_.out_color_space = JCS_CMYK;
        cmyk_ = true;
    } else {
        info_.layout = PixelLayout::kRgba32;
        jpeg_.out_color_space = JCS_EXT_RGBA;
    }
    if (!StartDecompress(&jpeg_, &trap_)) return Status::kBadFormat;
    scanline_.resize(static_cast<std::size_t>(jpeg_.output_width) * jpeg_.output_components);
    return Status::kOk;
}

Status JpegReader::ReadRow(std::uint8_t* row) {
    const int warningsBefore = trap_.warnings;
    const std::size_t bytes = BytesPerRow(info_.layout, info_.width);
    if (failed_ || !ReadScanline(&jpeg_, &trap_, scanline_.data())) {
        failed_ = true;
        std::memset(row, 0xff, bytes);
        return Status::kDamaged;
    }
    if (cmyk_) {
        // Adobe's CMYK files store the inks inverted, so each channel times K is the colour.
        for (std::uint32_t x = 0; x < info_.width; ++x) {
            const std::uint8_t* p = scanline_.data() + 4 * static_cast<std::size_t>(x);
            row[4 * x] = static_cast<std::uint8_t>(p[0] * p[3] / 255);
            row[4 * x + 1] = static_cast<std::uint8_t>(p[1] * p[3] / 255);
            row[4 * x + 2] = static_cast<std::uint8_t>(p[2] * p[3] / 255);
            row[4 * x + 3] = 255;
        }
    } else {
        std::memcpy(row, scanline_.data(), bytes);
    }
    return trap_.warnings > warningsBefore ? Status::kDamaged : Status::kOk;
}

struct MemoryDestination {
    unsigned char* buffer = nullptr;
    JpegSize size = 0;
};

bool StartCompress(jpeg_compress_struct* jpeg, ErrorTrap* trap, MemoryDestination* out,
                   const RasterInfo* info, int quality) {
    jpeg->err = &trap->manager;
    if (setjmp(trap->jump)) return false;
    Jpeg().jpeg_CreateCompress(jpeg, JPEG_LIB_VERSION, sizeof(jpeg_compress_struct));
    Jpeg().jpeg_mem_dest(jpeg, &out->buffer, &out->size);
    jpeg->image_width = info->width;
    jpeg->image_height = info->height;
    const bool grey = info->layout == PixelLayout::kGrey8 || info->layout == PixelLayout::kBitonal;
    jpeg->input_components = grey ? 1 : 4;
    jpeg->in_color_space = grey ? JCS_GRAYSCALE : JCS_EXT_RGBA;
    Jpeg().jpeg_set_defaults(jpeg);
    Jpeg().jpeg_set_quality(jpeg, quality, TRUE);
    const double x = info->resolution.xDpi, y = info->resolution.yDpi;
    if (x > 0 && y > 0 && x < 65536 && y < 65536) {
        jpeg->density_unit = kDensityDpi;
        jpeg->X_density = static_cast<UINT16>(std::lround(x));
        jpeg->Y_density = static_cast<UINT16>(std::lround(y));
    }
    Jpeg().jpeg_start_compress(jpeg, TRUE);
    return true;
}

bool WriteScanline(jpeg_compress_struct* jpeg, ErrorTrap* trap, JSAMPROW row) {
    if (setjmp(trap->jump)) return false;
    return Jpeg().jpeg_write_scanlines(jpeg, &row, 1) == 1;
}

bool FinishCompress(jpeg_compress_struct* jpeg, ErrorTrap* trap) {
    if (setjmp(trap->jump)) return false;
    Jpeg().jpeg_finish_compress(jpeg);
    return true;
}

class JpegWriter final : public RowWriter {
public:
    JpegWriter(std::vector<std::uint8_t>& sink, const RasterInfo& info)
        : sink_(sink), info_(info) {}
    ~JpegWriter() override {
        if (started_) Jpeg().jpeg_destroy_compress(&jpeg_);
        std::free(out_.buffer);
    }
    Status Open(int quality);
    Status WriteRow(const std::uint8_t* row) override;
    Status Finish() override;

private:
    std::vector<std::uint8_t>& sink_;
    RasterInfo info_;
    jpeg_compress_struct jpeg_{};
    ErrorTrap trap_{};
    MemoryDestination out_;
    bool started_ = false;
    bool failed_ = false;
    std::uint32_t rows_ = 0;
    std::vector<std::uint8_t> scanline_;
};

Status JpegWriter::Open(int quality) {
    InstallTrap(trap_);
    started_ = true;
    if (!StartCompress(&jpeg_, &trap_, &out_, &info_, quality)) return Status::kIoError;
    scanline_.resize(static_cast<std::size_t>(info_.width) * jpeg_.input_components);
    return Status::kOk;
}

Status JpegWriter::WriteRow(const std::uint8_t* row) {
    if (failed_ || rows_ >= info_.height) return Status::kIoError;
    ++rows_;
    if (info_.layout == PixelLayout::kGrey8) {
        std::memcpy(scanline_.data(), row, info_.width);
    } else if (info_.layout == PixelLayout::kBitonal) {
        RowToGrey(info_, row, scanline_.data());
    } else {
        std::vector<std::uint32_t> rgba(info_.width);
        RowToRgba(info_, row, rgba.data());
        std::memcpy(scanline_.data(), rgba.data(), scanline_.size());
    }
    failed_ = !WriteScanline(&jpeg_, &trap_, scanline_.data());
    return failed_ ? Status::kIoError : Status::kOk;
}

Status JpegWriter::Finish() {
    if (failed_ || rows_ != info_.height || !FinishCompress(&jpeg_, &trap_))
        return Status::kIoError;
    sink_.insert(sink_.end(), out_.buffer, out_.buffer + out_.size);
    return Status::kOk;
}

}  // namespace

Status OpenJpegReader(std::span<const std::uint8_t> file, std::unique_ptr<RowReader>& reader) {
    if (!Jpeg().failure.empty()) return Status::kUnsupported;
    auto jpeg = std::make_unique<JpegReader>();
    const Status status = jpeg->Open(file);
    if (status == Status::kOk) reader = std::move(jpeg);
    return status;
}

Status OpenJpegWriter(std::vector<std::uint8_t>& sink, const RasterInfo& info,
                      const WriteOptions& options, std::unique_ptr<RowWriter>& writer) {
    if (info.width > 65500 || info.height > 65500) return Status::kTooLarge;
    if (!Jpeg().failure.empty()) return Status::kUnsupported;
    auto jpeg = std::make_unique<JpegWriter>(sink, info);
    const Status status = jpeg->Open(options.jpegQuality);
    if (status == Status::kOk) writer = std::move(jpeg);
    return status;
}

}  // namespace zun::codecs::detail
