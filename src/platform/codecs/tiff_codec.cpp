// TIFF files through libtiff, over bytes in memory: both byte orders, both fill orders, strips
// and tiles, every photometric that libtiff can turn into colour, inch and centimetre units. The
// CCITT Group 4 coding of CALS files goes through a one-strip TIFF made in memory.
//
// Rows are read in two ways. The common layouts (bitonal, grey, palette, 8-bit RGB) are decoded
// scanline by scanline, or tile row by tile row, and converted here; every other kind (YCbCr,
// CMYK, 16-bit samples, separate planes, JPEG in TIFF...) goes through libtiff's RGBA reader in
// bands as tall as a strip or a tile, asked for top-left orientation.
//
// libtiff is loaded by the first TIFF file read or written, not with the program: it and the
// libraries of its codecs are a good part of what a start would load, for jobs with no TIFF.
#include <tiffio.h>

#include <algorithm>
#include <cstdarg>
#include <cstring>
#include <optional>
#include <string>

#include "platform/codecs/ccitt_stream.h"
#include "platform/codecs/codec_internal.h"
#include "platform/codecs/g4_coder.h"
#include "platform/os/library_functions.h"

namespace zun::codecs::detail {

namespace {

// The functions taken from libtiff, by their own names.
// clang-format off
#define ZUN_TIFF_FUNCTIONS(X) \
    X(TIFFClientOpenExt) X(TIFFClose) X(TIFFComputeTile) X(TIFFGetField)                         \
    X(TIFFGetStrileByteCountWithErr) X(TIFFGetStrileOffsetWithErr) X(TIFFIsBigEndian)            \
    X(TIFFIsCODECConfigured) X(TIFFIsTiled) X(TIFFNumberOfDirectories) X(TIFFNumberOfStrips)     \
    X(TIFFNumberOfTiles) X(TIFFOpenOptionsAlloc) X(TIFFOpenOptionsFree)                          \
    X(TIFFOpenOptionsSetErrorHandlerExtR) X(TIFFOpenOptionsSetMaxSingleMemAlloc)                 \
    X(TIFFOpenOptionsSetWarningHandlerExtR) X(TIFFRGBAImageBegin) X(TIFFRGBAImageEnd)            \
    X(TIFFRGBAImageGet) X(TIFFRGBAImageOK) X(TIFFReadEncodedTile) X(TIFFReadScanline)            \
    X(TIFFScanlineSize) X(TIFFSetDirectory) X(TIFFSetField) X(TIFFTileRowSize)                   \
    X(TIFFTileSize) X(TIFFWriteDirectory) X(TIFFWriteEncodedTile) X(TIFFWriteRawStrip)           \
    X(TIFFWriteScanline)
// clang-format on

constexpr const char* kTiffLibrary = "libtiff.so.6";

struct TiffFunctions {
    ZUN_TIFF_FUNCTIONS(ZUN_LIBRARY_FUNCTION_FIELD)
    std::string failure;  // why libtiff cannot be had; empty once it is loaded
};

// libtiff, loaded on first use and kept to the end of the process; when it or one of its functions
// cannot be had, every TIFF is refused as unsupported.
const TiffFunctions& Tiff() {
    static const TiffFunctions functions = zun::os::LoadLibraryFunctions<TiffFunctions>(
        kTiffLibrary,
        [](auto& from, auto& taken) { ZUN_TIFF_FUNCTIONS(ZUN_TAKE_LIBRARY_FUNCTION) });
    return functions;
}

constexpr double kCentimetresPerInch = 2.54;
constexpr std::uint32_t kTileMultiple = 16;
// libtiff refuses any single allocation above this, so a header cannot make it take more.
constexpr tmsize_t kMaxSingleAllocation = tmsize_t{1} << 30;
constexpr std::uint32_t kMaxRgbaBandRows = 256;
constexpr std::uint64_t kMaxRgbaBandBytes = std::uint64_t{64} << 20;

// The bytes libtiff reads from or writes to: a fixed span for reading, a growing vector for
// writing.
struct MemoryFile {
    const std::uint8_t* data = nullptr;
    std::uint64_t size = 0;
    std::vector<std::uint8_t>* grow = nullptr;
    std::uint64_t position = 0;
};

tmsize_t MemoryRead(thandle_t handle, void* buffer, tmsize_t count) {
    auto* file = static_cast<MemoryFile*>(handle);
    const std::uint8_t* data = file->grow ? file->grow->data() : file->data;
    const std::uint64_t size = file->grow ? file->grow->size() : file->size;
    if (count < 0 || file->position >= size) return 0;
    const std::uint64_t have =
        std::min<std::uint64_t>(static_cast<std::uint64_t>(count), size - file->position);
    std::memcpy(buffer, data + file->position, have);
    file->position += have;
    return static_cast<tmsize_t>(have);
}

tmsize_t MemoryWrite(thandle_t handle, void* buffer, tmsize_t count) {
    auto* file = static_cast<MemoryFile*>(handle);
    if (!file->grow || count < 0) return -1;
    const std::uint64_t end = file->position + static_cast<std::uint64_t>(count);
    try {
        if (end > file->grow->size()) file->grow->resize(end);
    } catch (const std::bad_alloc&) {
        return -1;
    }
    std::memcpy(file->grow->data() + file->position, buffer, static_cast<std::size_t>(count));
    file->position = end;
    return count;
}

toff_t MemorySeek(thandle_t handle, toff_t offset, int whence) {
    auto* file = static_cast<MemoryFile*>(handle);
    const std::uint64_t size = file->grow ? file->grow->size() : file->size;
    std::uint64_t base = 0;
    if (whence == SEEK_CUR) base = file->position;
    if (whence == SEEK_END) base = size;
    file->position = base + offset;
    return file->position;
}

int MemoryClose(thandle_t) {
    return 0;
}

toff_t MemorySize(thandle_t handle) {
    auto* file = static_cast<MemoryFile*>(handle);
    return file->grow ? file->grow->size() : file->size;
}

int MemoryMap(thandle_t, void**, toff_t*) {
    return 0;
}
void MemoryUnmap(thandle_t, void*, toff_t) {}

// Counts libtiff's complaints about one file instead of printing them.
struct Complaints {
    int errors = 0;
    int warnings = 0;
};

int CountError(TIFF*, void* user, const char*, const char*, va_list) {
    ++static_cast<Complaints*>(user)->errors;
    return 1;
}

int CountWarning(TIFF*, void* user, const char*, const char*, va_list) {
    ++static_cast<Complaints*>(user)->warnings;
    return 1;
}

struct TiffCloser {
    void operator()(TIFF* tiff) const { Tiff().TIFFClose(tiff); }
};
using TiffPtr = std::unique_ptr<TIFF, TiffCloser>;

TiffPtr OpenMemoryTiff(MemoryFile& file, const char* mode, Complaints& complaints) {
    if (!Tiff().failure.empty()) return nullptr;
    TIFFOpenOptions* options = Tiff().TIFFOpenOptionsAlloc();
    if (!options) return nullptr;
    Tiff().TIFFOpenOptionsSetMaxSingleMemAlloc(options, kMaxSingleAllocation);
    Tiff().TIFFOpenOptionsSetErrorHandlerExtR(options, CountError, &complaints);
    Tiff().TIFFOpenOptionsSetWarningHandlerExtR(options, CountWarning, &complaints);
    TIFF* tiff =
        Tiff().TIFFClientOpenExt("memory", mode, &file, MemoryRead, MemoryWrite, MemorySeek,
                                 MemoryClose, MemorySize, MemoryMap, MemoryUnmap, options);
    Tiff().TIFFOpenOptionsFree(options);
    return TiffPtr(tiff);
}

template <typename T>
T Field(TIFF* tiff, ttag_t tag, T fallback) {
    T value{};
    return Tiff().TIFFGetField(tiff, tag, &value) == 1 ? value : fallback;
}

Resolution ReadResolution(TIFF* tiff, ResolutionUnit& unit) {
    float x = 0, y = 0;
    const std::uint16_t tiffUnit = Field<std::uint16_t>(tiff, TIFFTAG_RESOLUTIONUNIT, RESUNIT_INCH);
    if (Tiff().TIFFGetField(tiff, TIFFTAG_XRESOLUTION, &x) != 1) x = 0;
    if (Tiff().TIFFGetField(tiff, TIFFTAG_YRESOLUTION, &y) != 1) y = x;
    if (tiffUnit == RESUNIT_NONE) return {};
    const double scale = tiffUnit == RESUNIT_CENTIMETER ? kCentimetresPerInch : 1.0;
    unit = tiffUnit == RESUNIT_CENTIMETER ? ResolutionUnit::kCentimetre : ResolutionUnit::kInch;
    return {SnapDpi(x * scale), SnapDpi(y * scale)};
}

// How the stored samples of a scanline become a row of the output layout.
enum class Conversion : std::uint8_t {
    kBitonal,       // copy, inverted when 0 is ink
    kGrey,          // 1 to 8 bits of grey scaled to 8, inverted when 0 is white
    kPalette,       // 1 to 8 bits of index
    kRgb,           // 8-bit RGB with or without extra samples
    kRgbaFallback,  // libtiff's RGBA reader
};

class TiffReader final : public RowReader {
public:
    Status Open(std::span<const std::uint8_t> bytes, std::uint32_t page);
    Status ReadRow(std::uint8_t* row) override;
    // The page's Group 4 data, when they are one strip of plainly valid rows that code ink as
    // black; before any row is read.
    bool WholeG4Strip(std::span<const std::uint8_t>& data) const;

private:
    Status ChooseConversion();
    Status LoadNextBand();
    Status DecodeBand();
    Status LoadTileBand();
    Status LoadRgbaBand();
    bool DecodeG4Row();
    void ConvertScanline(const std::uint8_t* in, std::uint8_t* out) const;

    MemoryFile file_;
    Complaints complaints_;
    TiffPtr tiff_;
    Conversion conversion_ = Conversion::kBitonal;
    std::uint16_t bitsPerSample_ = 1;
    std::uint16_t samplesPerPixel_ = 1;
    bool invert_ = false;
    bool tiled_ = false;
    std::uint32_t tileWidth_ = 0, tileLength_ = 0;
    std::uint32_t nextRow_ = 0;
    // Scanlines (or RGBA rows) decoded ahead: rows [bandFirst_, bandFirst_ + bandRows_).
    std::vector<std::uint8_t> band_;
    std::uint32_t bandFirst_ = 0, bandRows_ = 0;
    std::size_t bandStride_ = 0;
    bool bandDamaged_ = false;
    std::vector<std::uint8_t> scanline_;
    std::vector<std::uint8_t> tile_;
    TIFFRGBAImage rgba_{};
    bool rgbaStarted_ = false;
    // Bitonal Group 4 strips are decoded here while their rows are plainly valid; from the first
    // row that is not, libtiff reads the page, and reports what it repairs.
    std::optional<G4StripDecoder> g4_;
    std::uint32_t g4RowsPerStrip_ = 0;

public:
    ~TiffReader() override {
        if (rgbaStarted_) Tiff().TIFFRGBAImageEnd(&rgba_);
    }
};

Status TiffReader::Open(std::span<const std::uint8_t> bytes, std::uint32_t page) {
    file_.data = bytes.data();
    file_.size = bytes.size();
    if (!Tiff().failure.empty()) return Status::kUnsupported;
    tiff_ = OpenMemoryTiff(file_, "rm", complaints_);
    if (!tiff_) return Status::kBadFormat;
    TIFF* tiff = tiff_.get();
    info_.pageCount = std::max<std::uint32_t>(1, Tiff().TIFFNumberOfDirectories(tiff));
    if (page >= info_.pageCount || Tiff().TIFFSetDirectory(tiff, static_cast<tdir_t>(page)) != 1)
        return Status::kBadFormat;
    const std::uint32_t width = Field<std::uint32_t>(tiff, TIFFTAG_IMAGEWIDTH, 0);
    const std::uint32_t height = Field<std::uint32_t>(tiff, TIFFTAG_IMAGELENGTH, 0);
    if (const Status sides = CheckSides(width, height); sides != Status::kOk) return sides;
    info_.width = width;
    info_.height = height;
    info_.resolution = ReadResolution(tiff, info_.unit);
    // Viewers that honour the orientation show such a page turned or mirrored; the rows as stored
    // would be another page, so it is refused rather than shown differently.
    if (Field<std::uint16_t>(tiff, TIFFTAG_ORIENTATION, ORIENTATION_TOPLEFT) != ORIENTATION_TOPLEFT)
        return Status::kTurnedPage;
    tiled_ = Tiff().TIFFIsTiled(tiff) != 0;
    info_.tiled = tiled_;
    info_.bigEndian = Tiff().TIFFIsBigEndian(tiff) != 0;
    info_.strips = tiled_ ? Tiff().TIFFNumberOfTiles(tiff) : Tiff().TIFFNumberOfStrips(tiff);
    switch (Field<std::uint16_t>(tiff, TIFFTAG_COMPRESSION, COMPRESSION_NONE)) {
        case COMPRESSION_NONE:
            info_.compression = TiffCompression::kNone;
            break;
        case COMPRESSION_CCITTFAX3:
            info_.compression = TiffCompression::kG3;
            break;
        case COMPRESSION_CCITTFAX4:
            info_.compression = TiffCompression::kG4;
            break;
        case COMPRESSION_LZW:
            info_.compression = TiffCompression::kLzw;
            break;
        case COMPRESSION_PACKBITS:
            info_.compression = TiffCompression::kPackBits;
            break;
        case COMPRESSION_ADOBE_DEFLATE:
        case COMPRESSION_DEFLATE:
            info_.compression = TiffCompression::kDeflate;
            break;
        default:
            info_.compression = TiffCompression::kOther;
            break;
    }
    if (tiled_) {
        tileWidth_ = Field<std::uint32_t>(tiff, TIFFTAG_TILEWIDTH, 0);
        tileLength_ = Field<std::uint32_t>(tiff, TIFFTAG_TILELENGTH, 0);
        if (tileWidth_ == 0 || tileLength_ == 0 || tileWidth_ > kMaxSide || tileLength_ > kMaxSide)
            return Status::kBadFormat;
    }
    return ChooseConversion();
}

Status TiffReader::ChooseConversion() {
    TIFF* tiff = tiff_.get();
    bitsPerSample_ = Field<std::uint16_t>(tiff, TIFFTAG_BITSPERSAMPLE, 1);
    samplesPerPixel_ = Field<std::uint16_t>(tiff, TIFFTAG_SAMPLESPERPIXEL, 1);
    const std::uint16_t planar =
        Field<std::uint16_t>(tiff, TIFFTAG_PLANARCONFIG, PLANARCONFIG_CONTIG);
    const std::uint16_t compression =
        Field<std::uint16_t>(tiff, TIFFTAG_COMPRESSION, COMPRESSION_NONE);
    std::uint16_t photometric = 0;
    if (Tiff().TIFFGetField(tiff, TIFFTAG_PHOTOMETRIC, &photometric) != 1)
        photometric = bitsPerSample_ == 1 ? PHOTOMETRIC_MINISWHITE : PHOTOMETRIC_MINISBLACK;
    if (compression != COMPRESSION_NONE && !Tiff().TIFFIsCODECConfigured(compression))
        return Status::kUnsupported;
    const bool simple = planar == PLANARCONFIG_CONTIG && compression != COMPRESSION_OJPEG &&
                        compression != COMPRESSION_JPEG;
    const bool grey =
        photometric == PHOTOMETRIC_MINISWHITE || photometric == PHOTOMETRIC_MINISBLACK;
    const bool lowDepth =
        bitsPerSample_ == 1 || bitsPerSample_ == 2 || bitsPerSample_ == 4 || bitsPerSample_ == 8;
    if (simple && samplesPerPixel_ == 1 && grey && bitsPerSample_ == 1) {
        conversion_ = Conversion::kBitonal;
        info_.layout = PixelLayout::kBitonal;
        invert_ = photometric == PHOTOMETRIC_MINISBLACK;
    } else if (simple && samplesPerPixel_ == 1 && grey && lowDepth) {
        conversion_ = Conversion::kGrey;
        info_.layout = PixelLayout::kGrey8;
        invert_ = photometric == PHOTOMETRIC_MINISWHITE;
    } else if (simple && samplesPerPixel_ == 1 && photometric == PHOTOMETRIC_PALETTE && lowDepth) {
        std::uint16_t *red = nullptr, *green = nullptr, *blue = nullptr;
        if (Tiff().TIFFGetField(tiff, TIFFTAG_COLORMAP, &red, &green, &blue) != 1)
            return Status::kBadFormat;
        const std::size_t entries = std::size_t{1} << bitsPerSample_;
        // Colour maps hold 16 bits an entry; some writers put 8-bit values there instead.
        bool eightBit = true;
        for (std::size_t i = 0; i < entries; ++i)
            if (red[i] > 255 || green[i] > 255 || blue[i] > 255) eightBit = false;
        const unsigned shift = eightBit ? 0 : 8;
        for (std::size_t i = 0; i < entries; ++i)
            info_.palette.push_back(Rgba(red[i] >> shift, green[i] >> shift, blue[i] >> shift));
        if (bitsPerSample_ == 1) {
            // A two-colour palette is a bitonal page: the darker entry is ink.
            conversion_ = Conversion::kBitonal;
            info_.layout = PixelLayout::kBitonal;
            invert_ = InkIndexOfTwoColours(info_.palette[0], info_.palette[1]) == 0;
            info_.palette.clear();
        } else {
            conversion_ = Conversion::kPalette;
            info_.layout = PixelLayout::kPalette8;
        }
    } else if (simple && photometric == PHOTOMETRIC_RGB && bitsPerSample_ == 8 &&
               samplesPerPixel_ >= 3) {
        conversion_ = Conversion::kRgb;
        info_.layout = PixelLayout::kRgba32;
    } else {
        char message[1024] = "";
        if (!Tiff().TIFFRGBAImageOK(tiff, message)) return Status::kUnsupported;
        if (!Tiff().TIFFRGBAImageBegin(&rgba_, tiff, 0, message)) return Status::kUnsupported;
        rgbaStarted_ = true;
        rgba_.req_orientation = ORIENTATION_TOPLEFT;
        conversion_ = Conversion::kRgbaFallback;
        info_.layout = PixelLayout::kRgba32;
        return Status::kOk;
    }
    const tmsize_t scanline = Tiff().TIFFScanlineSize(tiff);
    if (scanline <= 0) return Status::kBadFormat;
    scanline_.resize(static_cast<std::size_t>(scanline));
    if (conversion_ == Conversion::kBitonal && compression == COMPRESSION_CCITTFAX4 && !tiled_ &&
        Field<std::uint16_t>(tiff, TIFFTAG_FILLORDER, FILLORDER_MSB2LSB) == FILLORDER_MSB2LSB &&
        static_cast<std::size_t>(scanline) == BytesPerRow(PixelLayout::kBitonal, info_.width)) {
        g4RowsPerStrip_ =
            std::min(Field<std::uint32_t>(tiff, TIFFTAG_ROWSPERSTRIP, info_.height), info_.height);
        if (g4RowsPerStrip_ > 0) g4_.emplace(info_.width);
    }
    return Status::kOk;
}

void TiffReader::ConvertScanline(const std::uint8_t* in, std::uint8_t* out) const {
    const std::uint32_t width = info_.width;
    switch (conversion_) {
        case Conversion::kBitonal: {
            std::memcpy(out, in, BytesPerRow(PixelLayout::kBitonal, width));
            if (invert_)
                InvertBitonal(out, width);
            else
                ClearBitonalPadding(out, width);
            break;
        }
        case Conversion::kGrey:
        case Conversion::kPalette: {
            const unsigned bits = bitsPerSample_;
            const unsigned mask = (1u << bits) - 1;
            const unsigned scale = conversion_ == Conversion::kGrey ? 255 / mask : 1;
            for (std::uint32_t x = 0; x < width; ++x) {
                const std::size_t bit = static_cast<std::size_t>(x) * bits;
                const unsigned value = (in[bit / 8] >> (8 - bits - bit % 8)) & mask;
                unsigned level = value * scale;
                if (invert_) level = 255 - level;
                out[x] = static_cast<std::uint8_t>(level);
            }
            break;
        }
        case Conversion::kRgb: {
            const unsigned samples = samplesPerPixel_;
            for (std::uint32_t x = 0; x < width; ++x) {
                const std::uint8_t* p = in + static_cast<std::size_t>(x) * samples;
                std::uint8_t* q = out + 4 * static_cast<std::size_t>(x);
                q[0] = p[0];
                q[1] = p[1];
                q[2] = p[2];
                q[3] = samples >= 4 ? p[3] : 255;
            }
            break;
        }
        case Conversion::kRgbaFallback:
            break;
    }
}

Status TiffReader::LoadTileBand() {
    TIFF* tiff = tiff_.get();
    const tmsize_t tileBytes = Tiff().TIFFTileSize(tiff);
    const tmsize_t tileRowBytes = Tiff().TIFFTileRowSize(tiff);
    if (tileBytes <= 0 || tileRowBytes <= 0) return Status::kBadFormat;
    bandStride_ = scanline_.size();
    bandRows_ = std::min(tileLength_, info_.height - bandFirst_);
    if (const Status fits = CheckBuffer(
            std::uint64_t{bandStride_} * tileLength_ + static_cast<std::uint64_t>(tileBytes),
            file_.size);
        fits != Status::kOk)
        return fits;
    band_.assign(bandStride_ * tileLength_, 0);
    tile_.resize(static_cast<std::size_t>(tileBytes));
    const std::size_t bitsPerPixel = static_cast<std::size_t>(bitsPerSample_) * samplesPerPixel_;
    for (std::uint32_t x0 = 0; x0 < info_.width; x0 += tileWidth_) {
        const ttile_t index = Tiff().TIFFComputeTile(tiff, x0, bandFirst_, 0, 0);
        if (Tiff().TIFFReadEncodedTile(tiff, index, tile_.data(), tileBytes) < 0) {
            bandDamaged_ = true;
            continue;
        }
        // Tile widths are multiples of 16, so every tile starts on a byte of the scanline.
        const std::size_t offset = x0 * bitsPerPixel / 8;
        const std::size_t count =
            std::min<std::size_t>(static_cast<std::size_t>(tileRowBytes), bandStride_ - offset);
        for (std::uint32_t r = 0; r < bandRows_; ++r)
            std::memcpy(band_.data() + r * bandStride_ + offset,
                        tile_.data() + r * static_cast<std::size_t>(tileRowBytes), count);
    }
    return Status::kOk;
}

Status TiffReader::LoadRgbaBand() {
    TIFF* tiff = tiff_.get();
    std::uint32_t rows = tiled_ ? tileLength_ : Field<std::uint32_t>(tiff, TIFFTAG_ROWSPERSTRIP, 1);
    rows = std::clamp<std::uint32_t>(rows, 1, kMaxRgbaBandRows);
    rows = std::min<std::uint32_t>(rows,
                                   static_cast<std::uint32_t>(std::max<std::uint64_t>(
                                       1, kMaxRgbaBandBytes / (std::uint64_t{info_.width} * 4))));
    bandRows_ = std::min(rows, info_.height - bandFirst_);
    bandStride_ = static_cast<std::size_t>(info_.width) * 4;
    band_.assign(bandStride_ * bandRows_, 0xff);
    rgba_.row_offset = static_cast<int>(bandFirst_);
    rgba_.col_offset = 0;
    if (!Tiff().TIFFRGBAImageGet(&rgba_, reinterpret_cast<std::uint32_t*>(band_.data()),
                                 info_.width, bandRows_))
        bandDamaged_ = true;
    return Status::kOk;
}

Status TiffReader::LoadNextBand() {
    bandFirst_ = nextRow_;
    bandDamaged_ = false;
    // libtiff reports data it had to make up (a premature end of a coded strip) as a warning.
    const int complaintsBefore = complaints_.errors + complaints_.warnings;
    const Status status = DecodeBand();
    if (complaints_.errors + complaints_.warnings > complaintsBefore) bandDamaged_ = true;
    return status;
}

Status TiffReader::DecodeBand() {
    if (conversion_ == Conversion::kRgbaFallback) return LoadRgbaBand();
    if (tiled_) return LoadTileBand();
    // Strips: one scanline a band, decoded in order.
    bandRows_ = 1;
    bandStride_ = scanline_.size();
    band_.resize(bandStride_);
    if (g4_ && DecodeG4Row()) return Status::kOk;
    if (Tiff().TIFFReadScanline(tiff_.get(), band_.data(), nextRow_, 0) < 0) {
        std::fill(band_.begin(), band_.end(), 0);
        if (conversion_ == Conversion::kBitonal && invert_)
            std::fill(band_.begin(), band_.end(), 0xff);
        bandDamaged_ = true;
    }
    return Status::kOk;
}

bool TiffReader::DecodeG4Row() {
    TIFF* tiff = tiff_.get();
    if (nextRow_ % g4RowsPerStrip_ == 0) {
        const tstrip_t strip = nextRow_ / g4RowsPerStrip_;
        // Only a strip that lies whole inside the file is read here, so that reading it raises
        // no complaint of its own.
        int failed = 0;
        const std::uint64_t offset = Tiff().TIFFGetStrileOffsetWithErr(tiff, strip, &failed);
        const std::uint64_t count =
            failed ? 0 : Tiff().TIFFGetStrileByteCountWithErr(tiff, strip, &failed);
        if (failed || strip >= Tiff().TIFFNumberOfStrips(tiff) || count == 0 ||
            offset > file_.size || count > file_.size - offset) {
            g4_.reset();
            return false;
        }
        g4_->StartStrip({file_.data + offset, static_cast<std::size_t>(count)});
    }
    if (!g4_->NextRow(band_.data())) {
        // libtiff reads a coded strip from its start only, so it is taken through the rows
        // already given before it reads this one. They were valid; what it says of them is not
        // this row's.
        g4_.reset();
        const Complaints before = complaints_;
        for (std::uint32_t y = nextRow_ - nextRow_ % g4RowsPerStrip_; y < nextRow_; ++y)
            if (Tiff().TIFFReadScanline(tiff, band_.data(), y, 0) < 0) break;
        complaints_ = before;
        return false;
    }
    return true;
}

bool TiffReader::WholeG4Strip(std::span<const std::uint8_t>& data) const {
    if (!g4_ || invert_ || info_.strips != 1 || g4RowsPerStrip_ != info_.height) return false;
    TIFF* tiff = tiff_.get();
    int failed = 0;
    const std::uint64_t offset = Tiff().TIFFGetStrileOffsetWithErr(tiff, 0, &failed);
    const std::uint64_t count = failed ? 0 : Tiff().TIFFGetStrileByteCountWithErr(tiff, 0, &failed);
    if (failed || count == 0 || offset > file_.size || count > file_.size - offset) return false;
    const std::span<const std::uint8_t> strip(file_.data + offset, static_cast<std::size_t>(count));
    // Rows that the decoder here finds plainly valid are rows any reader of the data finds.
    G4StripDecoder decoder(info_.width);
    decoder.StartStrip(strip);
    for (std::uint32_t y = 0; y < info_.height; ++y)
        if (!decoder.NextRow(nullptr)) return false;
    data = strip;
    return true;
}

Status TiffReader::ReadRow(std::uint8_t* row) {
    if (nextRow_ >= info_.height) return Status::kBadFormat;
    if (nextRow_ >= bandFirst_ + bandRows_ || nextRow_ < bandFirst_ || band_.empty()) {
        if (const Status loaded = LoadNextBand(); loaded != Status::kOk) return loaded;
    }
    const std::uint8_t* in = band_.data() + (nextRow_ - bandFirst_) * bandStride_;
    if (conversion_ == Conversion::kRgbaFallback)
        std::memcpy(row, in, bandStride_);
    else
        ConvertScanline(in, row);
    ++nextRow_;
    return bandDamaged_ ? Status::kDamaged : Status::kOk;
}

// Writes the rows into a TIFF built in memory; the finished file is appended to the sink.
class TiffWriter final : public RowWriter {
public:
    TiffWriter(std::vector<std::uint8_t>& sink, const RasterInfo& info)
        : sink_(sink), info_(info) {}
    Status Open(const WriteOptions& options);
    Status WriteRow(const std::uint8_t* row) override;
    Status Finish() override;

private:
    void SetResolution();
    Status FlushTileBand();

    std::vector<std::uint8_t>& sink_;
    RasterInfo info_;
    std::vector<std::uint8_t> bytes_;
    MemoryFile file_;
    Complaints complaints_;
    TiffPtr tiff_;
    std::vector<std::uint8_t> scanline_;
    std::uint32_t nextRow_ = 0;
    std::uint32_t tileSide_ = 0;
    std::vector<std::uint8_t> band_;  // tiled: one band of tileSide_ scanlines
    std::uint32_t bandRows_ = 0;
    // Bitonal Group 4 strips are coded here and handed to libtiff whole.
    std::optional<G4StripCoder> g4_;
    std::uint32_t rowsPerStrip_ = 0;
    bool failed_ = false;
    bool appending_ = false;
};

std::uint16_t CompressionTag(TiffCompression compression, PixelLayout layout) {
    const bool bitonal = layout == PixelLayout::kBitonal;
    switch (compression) {
        case TiffCompression::kNone:
            return COMPRESSION_NONE;
        case TiffCompression::kG3:
            return bitonal ? COMPRESSION_CCITTFAX3 : COMPRESSION_LZW;
        case TiffCompression::kG4:
            return bitonal ? COMPRESSION_CCITTFAX4 : COMPRESSION_LZW;
        case TiffCompression::kLzw:
            return COMPRESSION_LZW;
        case TiffCompression::kPackBits:
            return COMPRESSION_PACKBITS;
        case TiffCompression::kDeflate:
        case TiffCompression::kOther:
            return COMPRESSION_ADOBE_DEFLATE;
    }
    return COMPRESSION_NONE;
}

// The tags of a replaced file that are written again: what the file says of itself, and how
// viewers turn and place the page. The writer's own (size, coding, photometric, resolution) are
// not among them.
constexpr ttag_t kKeptTextTags[] = {
    TIFFTAG_DOCUMENTNAME, TIFFTAG_IMAGEDESCRIPTION, TIFFTAG_MAKE,     TIFFTAG_MODEL,
    TIFFTAG_PAGENAME,     TIFFTAG_SOFTWARE,         TIFFTAG_DATETIME, TIFFTAG_ARTIST,
    TIFFTAG_HOSTCOMPUTER, TIFFTAG_COPYRIGHT};
constexpr ttag_t kKeptFloatTags[] = {TIFFTAG_XPOSITION, TIFFTAG_YPOSITION};

void KeepTagsOf(std::span<const std::uint8_t> replaced, TIFF* tiff) {
    MemoryFile file;
    file.data = replaced.data();
    file.size = replaced.size();
    Complaints complaints;
    TiffPtr old = OpenMemoryTiff(file, "rm", complaints);
    if (!old) return;
    for (const ttag_t tag : kKeptTextTags) {
        const char* text = nullptr;
        if (Tiff().TIFFGetField(old.get(), tag, &text) == 1 && text)
            Tiff().TIFFSetField(tiff, tag, text);
    }
    for (const ttag_t tag : kKeptFloatTags) {
        float value = 0;
        if (Tiff().TIFFGetField(old.get(), tag, &value) == 1) Tiff().TIFFSetField(tiff, tag, value);
    }
    std::uint16_t orientation = 0;
    if (Tiff().TIFFGetField(old.get(), TIFFTAG_ORIENTATION, &orientation) == 1)
        Tiff().TIFFSetField(tiff, TIFFTAG_ORIENTATION, orientation);
    std::uint16_t page = 0, pages = 0;
    if (Tiff().TIFFGetField(old.get(), TIFFTAG_PAGENUMBER, &page, &pages) == 1)
        Tiff().TIFFSetField(tiff, TIFFTAG_PAGENUMBER, page, pages);
}

void TiffWriter::SetResolution() {
    TIFF* tiff = tiff_.get();
    const Resolution& r = info_.resolution;
    if (!(r.xDpi > 0) && !(r.yDpi > 0)) return;
    const double x = r.xDpi > 0 ? r.xDpi : r.yDpi, y = r.yDpi > 0 ? r.yDpi : r.xDpi;
    const bool metric = info_.unit == ResolutionUnit::kCentimetre;
    const double scale = metric ? 1.0 / kCentimetresPerInch : 1.0;
    Tiff().TIFFSetField(tiff, TIFFTAG_RESOLUTIONUNIT, metric ? RESUNIT_CENTIMETER : RESUNIT_INCH);
    Tiff().TIFFSetField(tiff, TIFFTAG_XRESOLUTION, static_cast<float>(x * scale));
    Tiff().TIFFSetField(tiff, TIFFTAG_YRESOLUTION, static_cast<float>(y * scale));
}

Status TiffWriter::Open(const WriteOptions& options) {
    // A page added to a file is written into a copy of it, so that a failure leaves the sink as
    // it was.
    appending_ = options.appendPage;
    if (appending_) bytes_ = sink_;
    file_.grow = &bytes_;
    if (!Tiff().failure.empty()) return Status::kUnsupported;
    tiff_ = OpenMemoryTiff(file_, appending_ ? "a" : options.bigEndian ? "wb" : "wl", complaints_);
    if (!tiff_) return Status::kIoError;
    TIFF* tiff = tiff_.get();
    Tiff().TIFFSetField(tiff, TIFFTAG_IMAGEWIDTH, info_.width);
    Tiff().TIFFSetField(tiff, TIFFTAG_IMAGELENGTH, info_.height);
    Tiff().TIFFSetField(tiff, TIFFTAG_PLANARCONFIG, PLANARCONFIG_CONTIG);
    Tiff().TIFFSetField(tiff, TIFFTAG_COMPRESSION,
                        CompressionTag(options.compression, info_.layout));
    if (!options.replacing.empty()) KeepTagsOf(options.replacing, tiff);
    switch (info_.layout) {
        case PixelLayout::kBitonal:
            Tiff().TIFFSetField(tiff, TIFFTAG_BITSPERSAMPLE, 1);
            Tiff().TIFFSetField(tiff, TIFFTAG_SAMPLESPERPIXEL, 1);
            Tiff().TIFFSetField(tiff, TIFFTAG_PHOTOMETRIC, PHOTOMETRIC_MINISWHITE);
            Tiff().TIFFSetField(tiff, TIFFTAG_FILLORDER, FILLORDER_MSB2LSB);
            break;
        case PixelLayout::kGrey8:
            Tiff().TIFFSetField(tiff, TIFFTAG_BITSPERSAMPLE, 8);
            Tiff().TIFFSetField(tiff, TIFFTAG_SAMPLESPERPIXEL, 1);
            Tiff().TIFFSetField(tiff, TIFFTAG_PHOTOMETRIC, PHOTOMETRIC_MINISBLACK);
            break;
        case PixelLayout::kPalette8: {
            Tiff().TIFFSetField(tiff, TIFFTAG_BITSPERSAMPLE, 8);
            Tiff().TIFFSetField(tiff, TIFFTAG_SAMPLESPERPIXEL, 1);
            Tiff().TIFFSetField(tiff, TIFFTAG_PHOTOMETRIC, PHOTOMETRIC_PALETTE);
            std::vector<std::uint16_t> red(256), green(256), blue(256);
            for (std::size_t i = 0; i < info_.palette.size(); ++i) {
                red[i] = static_cast<std::uint16_t>(Red(info_.palette[i]) * 257);
                green[i] = static_cast<std::uint16_t>(Green(info_.palette[i]) * 257);
                blue[i] = static_cast<std::uint16_t>(Blue(info_.palette[i]) * 257);
            }
            Tiff().TIFFSetField(tiff, TIFFTAG_COLORMAP, red.data(), green.data(), blue.data());
            break;
        }
        case PixelLayout::kRgba32: {
            Tiff().TIFFSetField(tiff, TIFFTAG_BITSPERSAMPLE, 8);
            Tiff().TIFFSetField(tiff, TIFFTAG_SAMPLESPERPIXEL, 4);
            Tiff().TIFFSetField(tiff, TIFFTAG_PHOTOMETRIC, PHOTOMETRIC_RGB);
            const std::uint16_t extra[] = {EXTRASAMPLE_UNASSALPHA};
            Tiff().TIFFSetField(tiff, TIFFTAG_EXTRASAMPLES, 1, extra);
            break;
        }
    }
    SetResolution();
    if (options.tileSide > 0) {
        tileSide_ = (options.tileSide + kTileMultiple - 1) / kTileMultiple * kTileMultiple;
        Tiff().TIFFSetField(tiff, TIFFTAG_TILEWIDTH, tileSide_);
        Tiff().TIFFSetField(tiff, TIFFTAG_TILELENGTH, tileSide_);
    } else {
        const std::uint32_t rows = options.rowsPerStrip > 0 ? options.rowsPerStrip : info_.height;
        rowsPerStrip_ = std::min(rows, info_.height);
        Tiff().TIFFSetField(tiff, TIFFTAG_ROWSPERSTRIP, rowsPerStrip_);
        if (CompressionTag(options.compression, info_.layout) == COMPRESSION_CCITTFAX4 &&
            rowsPerStrip_ > 0)
            g4_.emplace(info_.width);
    }
    const std::size_t rowBytes = BytesPerRow(info_.layout, info_.width);
    scanline_.resize(rowBytes);
    if (tileSide_ > 0) {
        const std::size_t paddedWidth = (info_.width + tileSide_ - 1) / tileSide_ * tileSide_;
        band_.assign(BytesPerRow(info_.layout, static_cast<std::uint32_t>(paddedWidth)) * tileSide_,
                     0);
    }
    return complaints_.errors == 0 ? Status::kOk : Status::kIoError;
}

Status TiffWriter::FlushTileBand() {
    TIFF* tiff = tiff_.get();
    const std::size_t bitsPerPixel = info_.layout == PixelLayout::kBitonal  ? 1
                                     : info_.layout == PixelLayout::kRgba32 ? 32
                                                                            : 8;
    const std::size_t stride = band_.size() / tileSide_;
    const std::size_t tileRowBytes = tileSide_ * bitsPerPixel / 8;
    std::vector<std::uint8_t> tile(tileRowBytes * tileSide_);
    const std::uint32_t top = nextRow_ - bandRows_;
    for (std::uint32_t x0 = 0; x0 < info_.width; x0 += tileSide_) {
        const std::size_t offset = x0 * bitsPerPixel / 8;
        for (std::uint32_t r = 0; r < tileSide_; ++r)
            std::memcpy(tile.data() + r * tileRowBytes, band_.data() + r * stride + offset,
                        tileRowBytes);
        const ttile_t index = Tiff().TIFFComputeTile(tiff, x0, top, 0, 0);
        if (Tiff().TIFFWriteEncodedTile(tiff, index, tile.data(),
                                        static_cast<tmsize_t>(tile.size())) < 0)
            return Status::kIoError;
    }
    std::fill(band_.begin(), band_.end(), 0);
    bandRows_ = 0;
    return Status::kOk;
}

Status TiffWriter::WriteRow(const std::uint8_t* row) {
    if (failed_ || nextRow_ >= info_.height) return Status::kIoError;
    const std::size_t rowBytes = scanline_.size();
    if (tileSide_ > 0) {
        std::memcpy(band_.data() + bandRows_ * (band_.size() / tileSide_), row, rowBytes);
        if (info_.layout == PixelLayout::kBitonal)
            ClearBitonalPadding(band_.data() + bandRows_ * (band_.size() / tileSide_), info_.width);
        ++bandRows_;
        ++nextRow_;
        if (bandRows_ == tileSide_ || nextRow_ == info_.height) {
            if (FlushTileBand() != Status::kOk) failed_ = true;
        }
        return failed_ ? Status::kIoError : Status::kOk;
    }
    std::memcpy(scanline_.data(), row, rowBytes);
    if (info_.layout == PixelLayout::kBitonal) ClearBitonalPadding(scanline_.data(), info_.width);
    if (g4_) {
        g4_->AddRow(scanline_.data());
        ++nextRow_;
        if (nextRow_ % rowsPerStrip_ == 0 || nextRow_ == info_.height) {
            std::vector<std::uint8_t> strip = g4_->FinishStrip();
            const tstrip_t index = (nextRow_ - 1) / rowsPerStrip_;
            if (Tiff().TIFFWriteRawStrip(tiff_.get(), index, strip.data(),
                                         static_cast<tmsize_t>(strip.size())) < 0)
                failed_ = true;
        }
        return failed_ ? Status::kIoError : Status::kOk;
    }
    if (Tiff().TIFFWriteScanline(tiff_.get(), scanline_.data(), nextRow_, 0) < 0) failed_ = true;
    ++nextRow_;
    return failed_ ? Status::kIoError : Status::kOk;
}

Status TiffWriter::Finish() {
    if (!tiff_) return Status::kIoError;
    if (nextRow_ != info_.height) failed_ = true;
    if (!failed_ && Tiff().TIFFWriteDirectory(tiff_.get()) != 1) failed_ = true;
    tiff_.reset();
    if (failed_ || complaints_.errors > 0) return Status::kIoError;
    if (appending_)
        sink_.swap(bytes_);
    else
        sink_.insert(sink_.end(), bytes_.begin(), bytes_.end());
    return Status::kOk;
}

// Group 4 data of a CALS file, decoded through a one-strip TIFF that holds it.
class TiffG4Decoder final : public G4Decoder {
public:
    std::vector<std::uint8_t> tiffBytes;
    std::unique_ptr<RowReader> reader;
    Status ReadRow(std::uint8_t* row) override { return reader->ReadRow(row); }
};

// A whole image coded as one strip, as a TIFF of it would hold it.
class StripG4Encoder final : public G4Encoder {
public:
    StripG4Encoder(std::uint32_t width, std::uint32_t height)
        : width_(width),
          height_(height),
          coder_(width),
          scanline_(BytesPerRow(PixelLayout::kBitonal, width)) {}
    Status WriteRow(const std::uint8_t* row) override {
        if (rows_ >= height_) return Status::kIoError;
        std::memcpy(scanline_.data(), row, scanline_.size());
        ClearBitonalPadding(scanline_.data(), width_);
        coder_.AddRow(scanline_.data());
        ++rows_;
        return Status::kOk;
    }
    Status Finish(std::vector<std::uint8_t>& out) override {
        if (rows_ != height_) return Status::kIoError;
        const std::vector<std::uint8_t> strip = coder_.FinishStrip();
        out.insert(out.end(), strip.begin(), strip.end());
        return Status::kOk;
    }

private:
    std::uint32_t width_;
    std::uint32_t height_;
    std::uint32_t rows_ = 0;
    G4StripCoder coder_;
    std::vector<std::uint8_t> scanline_;
};

}  // namespace

Status OpenTiffReader(std::span<const std::uint8_t> file, std::unique_ptr<RowReader>& reader) {
    return OpenTiffPageReader(file, 0, reader);
}

}  // namespace zun::codecs::detail

namespace zun::codecs {

Status OpenTiffPageReader(std::span<const std::uint8_t> file, std::uint32_t page,
                          std::unique_ptr<RowReader>& reader) {
    reader.reset();
    auto tiff = std::make_unique<detail::TiffReader>();
    const Status status = tiff->Open(file, page);
    if (status != Status::kOk) return status;
    const RasterInfo& info = tiff->Info();
    const Status fits = detail::CheckBuffer(
        std::uint64_t{BytesPerRow(info.layout, info.width)} * info.height, file.size());
    if (fits == Status::kOk) reader = std::move(tiff);
    return fits;
}

Status FindWholeG4Page(std::span<const std::uint8_t> file, std::span<const std::uint8_t>& data) {
    detail::TiffReader tiff;
    if (const Status status = tiff.Open(file, 0); status != Status::kOk) return status;
    return tiff.WholeG4Strip(data) ? Status::kOk : Status::kUnsupported;
}

}  // namespace zun::codecs

namespace zun::codecs::detail {

Status OpenTiffWriter(std::vector<std::uint8_t>& sink, const RasterInfo& info,
                      const WriteOptions& options, std::unique_ptr<RowWriter>& writer) {
    auto tiff = std::make_unique<TiffWriter>(sink, info);
    const Status status = tiff->Open(options);
    if (status == Status::kOk) writer = std::move(tiff);
    return status;
}

Status OpenG4Decoder(std::span<const std::uint8_t> data, std::uint32_t width, std::uint32_t height,
                     std::unique_ptr<G4Decoder>& decoder) {
    if (const Status sides = CheckSides(width, height); sides != Status::kOk) return sides;
    auto g4 = std::make_unique<TiffG4Decoder>();
    {
        MemoryFile file;
        file.grow = &g4->tiffBytes;
        Complaints complaints;
        TiffPtr tiff = OpenMemoryTiff(file, "wl", complaints);
        if (!tiff) return Status::kIoError;
        Tiff().TIFFSetField(tiff.get(), TIFFTAG_IMAGEWIDTH, width);
        Tiff().TIFFSetField(tiff.get(), TIFFTAG_IMAGELENGTH, height);
        Tiff().TIFFSetField(tiff.get(), TIFFTAG_BITSPERSAMPLE, 1);
        Tiff().TIFFSetField(tiff.get(), TIFFTAG_SAMPLESPERPIXEL, 1);
        Tiff().TIFFSetField(tiff.get(), TIFFTAG_COMPRESSION, COMPRESSION_CCITTFAX4);
        Tiff().TIFFSetField(tiff.get(), TIFFTAG_PHOTOMETRIC, PHOTOMETRIC_MINISWHITE);
        Tiff().TIFFSetField(tiff.get(), TIFFTAG_ROWSPERSTRIP, height);
        std::vector<std::uint8_t> copy(std::max<std::size_t>(1, data.size()), 0);
        std::copy(data.begin(), data.end(), copy.begin());
        if (Tiff().TIFFWriteRawStrip(tiff.get(), 0, copy.data(),
                                     static_cast<tmsize_t>(copy.size())) < 0)
            return Status::kIoError;
        if (Tiff().TIFFWriteDirectory(tiff.get()) != 1) return Status::kIoError;
    }
    const Status status = OpenTiffReader(g4->tiffBytes, g4->reader);
    if (status == Status::kOk) decoder = std::move(g4);
    return status;
}

Status OpenG4Encoder(std::uint32_t width, std::uint32_t height,
                     std::unique_ptr<G4Encoder>& encoder) {
    if (const Status sides = CheckSides(width, height); sides != Status::kOk) return sides;
    encoder = std::make_unique<StripG4Encoder>(width, height);
    return Status::kOk;
}

}  // namespace zun::codecs::detail
