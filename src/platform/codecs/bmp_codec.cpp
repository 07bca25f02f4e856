// Windows bitmap files: a 14-byte file header, an info header (12 bytes in the old form, 40 or
// more in the later ones), a palette for up to 8 bits a pixel and rows padded to 4 bytes, stored
// bottom row first unless the height is negative. 4- and 8-bit rows may be run-length coded.
//
// The resolution is kept in whole pixels per metre, which cannot hold most dpi values exactly; a
// value within half a pixel per metre of a whole dpi is read as that dpi.
#include <algorithm>
#include <cmath>

#include "platform/codecs/codec_internal.h"

namespace zun::codecs::detail {

namespace {

constexpr std::size_t kFileHeaderBytes = 14;
constexpr std::uint32_t kCoreHeaderBytes = 12;
constexpr std::uint32_t kInfoHeaderBytes = 40;
constexpr std::uint32_t kRgb = 0, kRle8 = 1, kRle4 = 2, kBitfields = 3, kAlphaBitfields = 6;

// One channel of a bit-field pixel scaled to 8 bits.
struct Channel {
    std::uint32_t mask = 0;
    unsigned shift = 0;
    std::uint32_t max = 0;
    explicit Channel(std::uint32_t m = 0) : mask(m) {
        if (!mask) return;
        while (!((mask >> shift) & 1)) ++shift;
        max = mask >> shift;
    }
    std::uint32_t Get(std::uint32_t pixel, std::uint32_t absent) const {
        if (!mask) return absent;
        return static_cast<std::uint32_t>(std::uint64_t{(pixel & mask) >> shift} * 255 / max);
    }
};

class BmpReader final : public RowReader {
public:
    Status Open(std::span<const std::uint8_t> file);
    Status ReadRow(std::uint8_t* row) override;

private:
    Status ReadPalette(ByteCursor& cursor, std::uint32_t headerBytes, std::uint32_t used);
    Status DecodeRunLengths();
    void ConvertRow(const std::uint8_t* stored, std::uint8_t* row) const;

    std::span<const std::uint8_t> file_;
    std::uint32_t bitsPerPixel_ = 0, compression_ = 0, dataOffset_ = 0;
    std::size_t stride_ = 0;
    bool bottomUp_ = true;
    bool invert_ = false;
    Channel red_, green_, blue_, alpha_;
    std::vector<std::uint8_t> decoded_;  // run-length files: every index, top row first
    bool decodedDamaged_ = false;
    std::uint32_t nextRow_ = 0;
    std::vector<std::uint8_t> stored_;
};

Status BmpReader::ReadPalette(ByteCursor& cursor, std::uint32_t headerBytes, std::uint32_t used) {
    const std::uint32_t entries = used > 0 && used <= 256u ? used : 1u << bitsPerPixel_;
    const std::uint32_t entryBytes = headerBytes == kCoreHeaderBytes ? 3 : 4;
    cursor.Seek(kFileHeaderBytes + headerBytes +
                ((compression_ == kBitfields && headerBytes == kInfoHeaderBytes) ? 12 : 0));
    for (std::uint32_t i = 0; i < entries; ++i) {
        const std::uint8_t b = cursor.U8(), g = cursor.U8(), r = cursor.U8();
        if (entryBytes == 4) cursor.U8();
        info_.palette.push_back(Rgba(r, g, b));
    }
    if (cursor.Overrun()) return Status::kBadFormat;
    info_.palette.resize(std::size_t{1} << bitsPerPixel_, Rgba(0, 0, 0));
    return Status::kOk;
}

Status BmpReader::Open(std::span<const std::uint8_t> file) {
    file_ = file;
    ByteCursor cursor(file);
    if (cursor.U8() != 'B' || cursor.U8() != 'M') return Status::kBadFormat;
    cursor.Seek(10);
    dataOffset_ = cursor.U32le();
    const std::uint32_t headerBytes = cursor.U32le();
    std::int64_t width = 0, height = 0;
    std::uint32_t used = 0;
    std::int32_t xPpm = 0, yPpm = 0;
    if (headerBytes == kCoreHeaderBytes) {
        width = cursor.U16le();
        height = cursor.U16le();
        cursor.U16le();
        bitsPerPixel_ = cursor.U16le();
    } else if (headerBytes >= kInfoHeaderBytes) {
        width = static_cast<std::int32_t>(cursor.U32le());
        height = static_cast<std::int32_t>(cursor.U32le());
        cursor.U16le();
        bitsPerPixel_ = cursor.U16le();
        compression_ = cursor.U32le();
        cursor.U32le();
        xPpm = static_cast<std::int32_t>(cursor.U32le());
        yPpm = static_cast<std::int32_t>(cursor.U32le());
        used = cursor.U32le();
        cursor.U32le();
    } else {
        return Status::kBadFormat;
    }
    if (cursor.Overrun()) return Status::kBadFormat;
    if (height < 0) {
        bottomUp_ = false;
        height = -height;
    }
    if (width < 0) return Status::kBadFormat;
    if (const Status sides =
            CheckSides(static_cast<std::uint64_t>(width), static_cast<std::uint64_t>(height));
        sides != Status::kOk)
        return sides;
    info_.width = static_cast<std::uint32_t>(width);
    info_.height = static_cast<std::uint32_t>(height);
    info_.resolution = {DpiFromPixelsPerMetre(xPpm), DpiFromPixelsPerMetre(yPpm)};
    const bool indexed = bitsPerPixel_ == 1 || bitsPerPixel_ == 4 || bitsPerPixel_ == 8;
    const bool direct = bitsPerPixel_ == 16 || bitsPerPixel_ == 24 || bitsPerPixel_ == 32;
    if (!indexed && !direct) return Status::kUnsupported;
    if ((compression_ == kRle8 && bitsPerPixel_ != 8) ||
        (compression_ == kRle4 && bitsPerPixel_ != 4))
        return Status::kBadFormat;
    if (compression_ != kRgb && compression_ != kRle8 && compression_ != kRle4 &&
        compression_ != kBitfields && compression_ != kAlphaBitfields)
        return Status::kUnsupported;
    if (compression_ == kBitfields || compression_ == kAlphaBitfields) {
        if (!direct || bitsPerPixel_ == 24) return Status::kBadFormat;
        cursor.Seek(kFileHeaderBytes + kInfoHeaderBytes);
        red_ = Channel(cursor.U32le());
        green_ = Channel(cursor.U32le());
        blue_ = Channel(cursor.U32le());
        if (headerBytes > kInfoHeaderBytes + 12 || compression_ == kAlphaBitfields)
            alpha_ = Channel(cursor.U32le());
    } else if (bitsPerPixel_ == 16) {
        red_ = Channel(0x7c00);
        green_ = Channel(0x03e0);
        blue_ = Channel(0x001f);
    }
    stride_ = (static_cast<std::size_t>(info_.width) * bitsPerPixel_ + 31) / 32 * 4;
    stored_.resize(stride_);
    if (indexed) {
        if (const Status palette = ReadPalette(cursor, headerBytes, used); palette != Status::kOk)
            return palette;
        if (bitsPerPixel_ == 1) {
            info_.layout = PixelLayout::kBitonal;
            invert_ = InkIndexOfTwoColours(info_.palette[0], info_.palette[1]) == 0;
            info_.palette.clear();
        } else {
            info_.layout = IsGreyRamp(info_.palette) ? PixelLayout::kGrey8 : PixelLayout::kPalette8;
            if (info_.layout == PixelLayout::kGrey8) info_.palette.clear();
        }
    } else {
        info_.layout = PixelLayout::kRgba32;
    }
    if (dataOffset_ > file.size()) return Status::kBadFormat;
    if (compression_ == kRle8 || compression_ == kRle4) return DecodeRunLengths();
    return Status::kOk;
}

// Run-length coded rows: pairs (count, index), and escapes 0 0 end of row, 0 1 end of image,
// 0 2 dx dy move, 0 n a literal of n indices padded to a 16-bit boundary.
Status BmpReader::DecodeRunLengths() {
    const std::uint64_t pixels = std::uint64_t{info_.width} * info_.height;
    if (pixels > kMaxBufferedPixels) return Status::kTooLarge;
    if (const Status fits = CheckBuffer(pixels, file_.size()); fits != Status::kOk) return fits;
    decoded_.assign(static_cast<std::size_t>(pixels), 0);
    ByteCursor cursor(file_);
    cursor.Seek(dataOffset_);
    const bool four = compression_ == kRle4;
    std::uint32_t x = 0, y = 0;  // y counts stored rows, the first stored row is y = 0
    auto put = [&](std::uint8_t index) {
        if (x < info_.width && y < info_.height) {
            const std::uint32_t top = bottomUp_ ? info_.height - 1 - y : y;
            decoded_[static_cast<std::size_t>(top) * info_.width + x] = index;
        }
        ++x;
    };
    while (y < info_.height) {
        if (cursor.Remaining() < 2) {
            decodedDamaged_ = true;
            break;
        }
        const std::uint8_t count = cursor.U8(), value = cursor.U8();
        if (count > 0) {
            for (std::uint32_t i = 0; i < count; ++i)
                put(four ? static_cast<std::uint8_t>((i & 1) ? value & 15 : value >> 4) : value);
        } else if (value == 0) {
            x = 0;
            ++y;
        } else if (value == 1) {
            break;
        } else if (value == 2) {
            x += cursor.U8();
            y += cursor.U8();
        } else {
            const std::uint32_t bytes = four ? (value + 1u) / 2 : value;
            std::uint8_t pair = 0;
            for (std::uint32_t i = 0; i < value && !cursor.Overrun(); ++i) {
                if (!four) {
                    put(cursor.U8());
                    continue;
                }
                if ((i & 1) == 0) pair = cursor.U8();
                put(static_cast<std::uint8_t>((i & 1) ? pair & 15 : pair >> 4));
            }
            if (bytes & 1) cursor.U8();
        }
        if (cursor.Overrun()) {
            decodedDamaged_ = true;
            break;
        }
    }
    return Status::kOk;
}

void BmpReader::ConvertRow(const std::uint8_t* stored, std::uint8_t* row) const {
    const std::uint32_t width = info_.width;
    if (info_.layout == PixelLayout::kBitonal) {
        std::copy_n(stored, BytesPerRow(PixelLayout::kBitonal, width), row);
        if (invert_)
            InvertBitonal(row, width);
        else
            ClearBitonalPadding(row, width);
        return;
    }
    if (bitsPerPixel_ <= 8) {
        for (std::uint32_t x = 0; x < width; ++x) {
            const std::size_t bit = static_cast<std::size_t>(x) * bitsPerPixel_;
            row[x] = static_cast<std::uint8_t>((stored[bit / 8] >> (8 - bitsPerPixel_ - bit % 8)) &
                                               ((1u << bitsPerPixel_) - 1));
        }
        return;
    }
    for (std::uint32_t x = 0; x < width; ++x) {
        std::uint8_t* out = row + 4 * static_cast<std::size_t>(x);
        if (bitsPerPixel_ == 24 || (bitsPerPixel_ == 32 && !red_.mask)) {
            const std::uint8_t* p = stored + static_cast<std::size_t>(x) * (bitsPerPixel_ / 8);
            out[0] = p[2];
            out[1] = p[1];
            out[2] = p[0];
            out[3] = 255;
            continue;
        }
        std::uint32_t pixel = 0;
        if (bitsPerPixel_ == 16)
            pixel = stored[2 * x] | (stored[2 * x + 1] << 8);
        else
            pixel = stored[4 * x] | (stored[4 * x + 1] << 8) | (stored[4 * x + 2] << 16) |
                    (static_cast<std::uint32_t>(stored[4 * x + 3]) << 24);
        out[0] = static_cast<std::uint8_t>(red_.Get(pixel, 0));
        out[1] = static_cast<std::uint8_t>(green_.Get(pixel, 0));
        out[2] = static_cast<std::uint8_t>(blue_.Get(pixel, 0));
        out[3] = static_cast<std::uint8_t>(alpha_.Get(pixel, 255));
    }
}

Status BmpReader::ReadRow(std::uint8_t* row) {
    if (nextRow_ >= info_.height) return Status::kBadFormat;
    const std::uint32_t r = nextRow_++;
    if (!decoded_.empty()) {
        std::copy_n(decoded_.begin() + static_cast<std::ptrdiff_t>(std::size_t{r} * info_.width),
                    info_.width, row);
        return decodedDamaged_ ? Status::kDamaged : Status::kOk;
    }
    const std::uint64_t storedRow = bottomUp_ ? info_.height - 1 - r : r;
    const std::uint64_t offset = dataOffset_ + storedRow * stride_;
    bool whole = true;
    if (offset + stride_ <= file_.size()) {
        std::copy_n(file_.begin() + static_cast<std::ptrdiff_t>(offset), stride_, stored_.begin());
    } else {
        whole = false;
        std::fill(stored_.begin(), stored_.end(), invert_ ? 0xff : 0);
        if (info_.layout == PixelLayout::kRgba32) std::fill(stored_.begin(), stored_.end(), 0xff);
    }
    ConvertRow(stored_.data(), row);
    return whole ? Status::kOk : Status::kDamaged;
}

// Writes the whole file into place: bottom row first, so each row goes to its final offset.
class BmpWriter final : public RowWriter {
public:
    BmpWriter(std::vector<std::uint8_t>& sink, const RasterInfo& info) : sink_(sink), info_(info) {}
    Status Open();
    Status WriteRow(const std::uint8_t* row) override;
    Status Finish() override;

private:
    std::vector<std::uint8_t>& sink_;
    RasterInfo info_;
    std::vector<std::uint8_t> out_;
    std::uint32_t bitsPerPixel_ = 8, dataOffset_ = 0, rows_ = 0;
    std::size_t stride_ = 0;
};

Status BmpWriter::Open() {
    bitsPerPixel_ = info_.layout == PixelLayout::kBitonal  ? 1
                    : info_.layout == PixelLayout::kRgba32 ? 24
                                                           : 8;
    stride_ = (static_cast<std::size_t>(info_.width) * bitsPerPixel_ + 31) / 32 * 4;
    const std::uint32_t paletteEntries = bitsPerPixel_ == 1 ? 2 : bitsPerPixel_ == 8 ? 256 : 0;
    dataOffset_ =
        static_cast<std::uint32_t>(kFileHeaderBytes) + kInfoHeaderBytes + 4 * paletteEntries;
    const std::uint64_t total = dataOffset_ + std::uint64_t{stride_} * info_.height;
    if (total > 0xffffffffu) return Status::kTooLarge;
    out_.reserve(static_cast<std::size_t>(total));
    out_.push_back('B');
    out_.push_back('M');
    PutU32le(out_, static_cast<std::uint32_t>(total));
    PutU32le(out_, 0);
    PutU32le(out_, dataOffset_);
    PutU32le(out_, kInfoHeaderBytes);
    PutU32le(out_, info_.width);
    PutU32le(out_, info_.height);
    PutU16le(out_, 1);
    PutU16le(out_, bitsPerPixel_);
    PutU32le(out_, kRgb);
    PutU32le(out_, static_cast<std::uint32_t>(stride_ * info_.height));
    PutU32le(out_, PixelsPerMetreFromDpi(info_.resolution.xDpi));
    PutU32le(out_, PixelsPerMetreFromDpi(info_.resolution.yDpi));
    PutU32le(out_, paletteEntries);
    PutU32le(out_, 0);
    for (std::uint32_t i = 0; i < paletteEntries; ++i) {
        std::uint32_t colour = Rgba(i, i, i);
        if (bitsPerPixel_ == 1) colour = i == 0 ? Rgba(255, 255, 255) : Rgba(0, 0, 0);
        if (info_.layout == PixelLayout::kPalette8)
            colour = i < info_.palette.size() ? info_.palette[i] : Rgba(0, 0, 0);
        out_.push_back(Blue(colour));
        out_.push_back(Green(colour));
        out_.push_back(Red(colour));
        out_.push_back(0);
    }
    out_.resize(static_cast<std::size_t>(total), 0);
    return Status::kOk;
}

Status BmpWriter::WriteRow(const std::uint8_t* row) {
    if (rows_ >= info_.height) return Status::kIoError;
    std::uint8_t* out = out_.data() + dataOffset_ + (info_.height - 1 - rows_) * stride_;
    ++rows_;
    if (info_.layout == PixelLayout::kRgba32) {
        for (std::uint32_t x = 0; x < info_.width; ++x) {
            out[3 * x] = row[4 * x + 2];
            out[3 * x + 1] = row[4 * x + 1];
            out[3 * x + 2] = row[4 * x];
        }
    } else {
        std::copy_n(row, BytesPerRow(info_.layout, info_.width), out);
        if (info_.layout == PixelLayout::kBitonal) ClearBitonalPadding(out, info_.width);
    }
    return Status::kOk;
}

Status BmpWriter::Finish() {
    if (rows_ != info_.height) return Status::kIoError;
    sink_.insert(sink_.end(), out_.begin(), out_.end());
    return Status::kOk;
}

}  // namespace

Status OpenBmpReader(std::span<const std::uint8_t> file, std::unique_ptr<RowReader>& reader) {
    auto bmp = std::make_unique<BmpReader>();
    const Status status = bmp->Open(file);
    if (status == Status::kOk) reader = std::move(bmp);
    return status;
}

Status OpenBmpWriter(std::vector<std::uint8_t>& sink, const RasterInfo& info,
                     std::unique_ptr<RowWriter>& writer) {
    auto bmp = std::make_unique<BmpWriter>(sink, info);
    const Status status = bmp->Open();
    if (status == Status::kOk) writer = std::move(bmp);
    return status;
}

}  // namespace zun::codecs::detail
