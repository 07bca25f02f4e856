// PCX files: a 128-byte header, rows of colour planes coded by a byte run-length scheme (a byte
// of 0xC0 or more counts the low six bits of repeats of the next byte), and for 256-colour files
// a palette of 768 bytes after the byte 0x0C at the end.
//
// One-bit files hold a pixel's palette index; the two header palette entries tell which is ink
// (the darker one). Writers that leave both entries alike follow the usual rule that 0 is black.
// This writer sets entry 0 to white and entry 1 to black and writes ink as 1: readers that follow
// the palette and readers that take a set bit for black then show the same page.
#include <algorithm>
#include <cmath>

#include "platform/codecs/codec_internal.h"

namespace zun::codecs::detail {

namespace {

constexpr std::size_t kHeaderBytes = 128;
constexpr std::uint8_t kManufacturer = 0x0a;
constexpr std::uint8_t kVersion = 5;
constexpr std::uint8_t kRunMarker = 0xc0;
constexpr std::uint8_t kMaxRun = 0x3f;
constexpr std::uint8_t kPaletteMarker = 0x0c;
constexpr std::size_t kTrailerPaletteBytes = 769;
constexpr std::size_t kHeaderPaletteOffset = 16;
constexpr std::uint64_t kMaxLinePadding = 16;

class PcxReader final : public RowReader {
public:
    Status Open(std::span<const std::uint8_t> file);
    Status ReadRow(std::uint8_t* row) override;

private:
    bool DecodeScanline();

    std::span<const std::uint8_t> file_;
    std::size_t position_ = kHeaderBytes;
    std::size_t dataEnd_ = 0;
    std::uint8_t runValue_ = 0;
    std::uint32_t runLeft_ = 0;  // a run may go on into the next scanline
    std::uint32_t bitsPerPixel_ = 1, planes_ = 1, bytesPerLine_ = 0;
    bool encoded_ = true;
    bool invert_ = false;
    std::vector<std::uint8_t> scanline_;
};

Status PcxReader::Open(std::span<const std::uint8_t> file) {
    if (file.size() < kHeaderBytes || file[0] != kManufacturer) return Status::kBadFormat;
    file_ = file;
    ByteCursor header(file.first(kHeaderBytes));
    header.Seek(2);
    encoded_ = header.U8() == 1;
    bitsPerPixel_ = header.U8();
    const std::uint32_t xMin = header.U16le(), yMin = header.U16le();
    const std::uint32_t xMax = header.U16le(), yMax = header.U16le();
    const std::uint32_t hDpi = header.U16le(), vDpi = header.U16le();
    header.Seek(65);
    planes_ = header.U8();
    bytesPerLine_ = header.U16le();
    if (xMax < xMin || yMax < yMin) return Status::kBadFormat;
    const std::uint32_t width = xMax - xMin + 1, height = yMax - yMin + 1;
    if (const Status sides = CheckSides(width, height); sides != Status::kOk) return sides;
    // A line holds the row's bits, padded to an even count of bytes by most writers; far more
    // padding than that is a damaged header, which would cost time on every row.
    const std::uint64_t needed = (static_cast<std::uint64_t>(width) * bitsPerPixel_ + 7) / 8;
    if (bytesPerLine_ < needed || bytesPerLine_ > 2 * needed + kMaxLinePadding)
        return Status::kBadFormat;
    info_.width = width;
    info_.height = height;
    if (hDpi > 0 && vDpi > 0) info_.resolution = {double(hDpi), double(vDpi)};
    dataEnd_ = file.size();
    auto headerColour = [&](std::size_t i) {
        const std::uint8_t* p = file.data() + kHeaderPaletteOffset + 3 * i;
        return Rgba(p[0], p[1], p[2]);
    };
    if (bitsPerPixel_ == 1 && planes_ == 1) {
        info_.layout = PixelLayout::kBitonal;
        const std::uint32_t first = headerColour(0), second = headerColour(1);
        invert_ = first == second || InkIndexOfTwoColours(first, second) == 0;
    } else if (bitsPerPixel_ == 8 && planes_ == 1) {
        const bool hasPalette = file.size() >= kHeaderBytes + kTrailerPaletteBytes &&
                                file[file.size() - kTrailerPaletteBytes] == kPaletteMarker;
        if (hasPalette) {
            dataEnd_ = file.size() - kTrailerPaletteBytes;
            const std::uint8_t* p = file.data() + dataEnd_ + 1;
            for (std::size_t i = 0; i < 256; ++i, p += 3)
                info_.palette.push_back(Rgba(p[0], p[1], p[2]));
            info_.layout = PixelLayout::kPalette8;
            if (IsGreyRamp(info_.palette)) {
                info_.layout = PixelLayout::kGrey8;
                info_.palette.clear();
            }
        } else {
            info_.layout = PixelLayout::kGrey8;
        }
    } else if (bitsPerPixel_ == 8 && (planes_ == 3 || planes_ == 4)) {
        info_.layout = PixelLayout::kRgba32;
    } else if ((bitsPerPixel_ == 1 && (planes_ == 2 || planes_ == 3 || planes_ == 4)) ||
               ((bitsPerPixel_ == 2 || bitsPerPixel_ == 4) && planes_ == 1)) {
        info_.layout = PixelLayout::kPalette8;
        for (std::size_t i = 0; i < 16; ++i) info_.palette.push_back(headerColour(i));
    } else {
        return Status::kUnsupported;
    }
    scanline_.resize(static_cast<std::size_t>(bytesPerLine_) * planes_);
    return Status::kOk;
}

bool PcxReader::DecodeScanline() {
    std::size_t filled = 0;
    const std::size_t total = scanline_.size();
    while (filled < total) {
        if (runLeft_ > 0) {
            const std::size_t take = std::min<std::size_t>(runLeft_, total - filled);
            std::fill_n(scanline_.begin() + static_cast<std::ptrdiff_t>(filled), take, runValue_);
            filled += take;
            runLeft_ -= static_cast<std::uint32_t>(take);
            continue;
        }
        if (position_ >= dataEnd_) {
            std::fill(scanline_.begin() + static_cast<std::ptrdiff_t>(filled), scanline_.end(),
                      invert_ ? 0xff : 0);
            return false;
        }
        const std::uint8_t byte = file_[position_++];
        if (encoded_ && byte >= kRunMarker) {
            if (position_ >= dataEnd_) {
                position_ = dataEnd_;
                continue;
            }
            runLeft_ = byte & kMaxRun;
            runValue_ = file_[position_++];
        } else {
            scanline_[filled++] = byte;
        }
    }
    return true;
}

Status PcxReader::ReadRow(std::uint8_t* row) {
    const bool whole = DecodeScanline();
    const std::uint32_t width = info_.width;
    const std::uint8_t* line = scanline_.data();
    switch (info_.layout) {
        case PixelLayout::kBitonal:
            std::copy_n(line, BytesPerRow(PixelLayout::kBitonal, width), row);
            if (invert_)
                InvertBitonal(row, width);
            else
                ClearBitonalPadding(row, width);
            break;
        case PixelLayout::kGrey8:
            std::copy_n(line, width, row);
            break;
        case PixelLayout::kRgba32:
            for (std::uint32_t x = 0; x < width; ++x) {
                row[4 * x] = line[x];
                row[4 * x + 1] = line[bytesPerLine_ + x];
                row[4 * x + 2] = line[2 * bytesPerLine_ + x];
                row[4 * x + 3] = planes_ == 4 ? line[3 * bytesPerLine_ + x] : 255;
            }
            break;
        case PixelLayout::kPalette8:
            if (bitsPerPixel_ == 8) {
                std::copy_n(line, width, row);
                break;
            }
            for (std::uint32_t x = 0; x < width; ++x) {
                std::uint32_t index = 0;
                if (planes_ == 1) {
                    const std::size_t bit = static_cast<std::size_t>(x) * bitsPerPixel_;
                    index = (line[bit / 8] >> (8 - bitsPerPixel_ - bit % 8)) &
                            ((1u << bitsPerPixel_) - 1);
                } else {
                    for (std::uint32_t p = 0; p < planes_; ++p)
                        if (line[p * bytesPerLine_ + x / 8] & (0x80 >> (x % 8))) index |= 1u << p;
                }
                row[x] = static_cast<std::uint8_t>(index);
            }
            break;
    }
    return whole ? Status::kOk : Status::kDamaged;
}

class PcxWriter final : public RowWriter {
public:
    PcxWriter(std::vector<std::uint8_t>& sink, const RasterInfo& info) : sink_(sink), info_(info) {}
    Status Open();
    Status WriteRow(const std::uint8_t* row) override;
    Status Finish() override;

private:
    void EncodePlane(const std::uint8_t* bytes, std::size_t count);

    std::vector<std::uint8_t>& sink_;
    RasterInfo info_;
    std::vector<std::uint8_t> out_;
    std::vector<std::uint8_t> plane_;
    std::uint32_t planes_ = 1, bitsPerPixel_ = 8, bytesPerLine_ = 0, rows_ = 0;
};

Status PcxWriter::Open() {
    if (info_.width > 0xffff || info_.height > 0xffff) return Status::kTooLarge;
    switch (info_.layout) {
        case PixelLayout::kBitonal:
            bitsPerPixel_ = 1;
            break;
        case PixelLayout::kRgba32:
            planes_ = 3;
            break;
        default:
            break;
    }
    const std::uint32_t rowBits = info_.width * bitsPerPixel_;
    bytesPerLine_ = ((rowBits + 7) / 8 + 1) & ~1u;  // even, as readers expect
    if (bytesPerLine_ > 0xffff) return Status::kTooLarge;
    out_.assign(kHeaderBytes, 0);
    out_[0] = kManufacturer;
    out_[1] = kVersion;
    out_[2] = 1;
    out_[3] = static_cast<std::uint8_t>(bitsPerPixel_);
    auto put16 = [&](std::size_t at, std::uint32_t value) {
        out_[at] = static_cast<std::uint8_t>(value);
        out_[at + 1] = static_cast<std::uint8_t>(value >> 8);
    };
    put16(8, info_.width - 1);
    put16(10, info_.height - 1);
    auto dpi = [](double value) {
        return static_cast<std::uint32_t>(value > 0 && value < 65535 ? std::lround(value) : 0);
    };
    put16(12, dpi(info_.resolution.xDpi));
    put16(14, dpi(info_.resolution.yDpi));
    if (bitsPerPixel_ == 1) {
        // Entry 0 white, entry 1 black: a set bit in the file is ink.
        std::fill_n(out_.begin() + kHeaderPaletteOffset, 3, 0xff);
    }
    out_[65] = static_cast<std::uint8_t>(planes_);
    put16(66, bytesPerLine_);
    put16(68, info_.layout == PixelLayout::kGrey8 ? 2 : 1);
    plane_.resize(bytesPerLine_);
    return Status::kOk;
}

void PcxWriter::EncodePlane(const std::uint8_t* bytes, std::size_t count) {
    std::size_t i = 0;
    while (i < count) {
        std::size_t run = 1;
        while (i + run < count && run < kMaxRun && bytes[i + run] == bytes[i]) ++run;
        if (run > 1 || bytes[i] >= kRunMarker)
            out_.push_back(static_cast<std::uint8_t>(kRunMarker | run));
        out_.push_back(bytes[i]);
        i += run;
    }
}

Status PcxWriter::WriteRow(const std::uint8_t* row) {
    if (rows_ >= info_.height) return Status::kIoError;
    const std::uint32_t width = info_.width;
    if (info_.layout == PixelLayout::kBitonal) {
        const std::size_t bytes = BytesPerRow(PixelLayout::kBitonal, width);
        // The row's padding bits are 0, white, like the padding bytes.
        std::fill(plane_.begin(), plane_.end(), 0);
        std::copy_n(row, bytes, plane_.begin());
        EncodePlane(plane_.data(), plane_.size());
    } else if (info_.layout == PixelLayout::kRgba32) {
        for (std::uint32_t p = 0; p < 3; ++p) {
            std::fill(plane_.begin(), plane_.end(), 0);
            for (std::uint32_t x = 0; x < width; ++x) plane_[x] = row[4 * x + p];
            EncodePlane(plane_.data(), plane_.size());
        }
    } else {
        std::fill(plane_.begin(), plane_.end(), 0);
        std::copy_n(row, width, plane_.begin());
        EncodePlane(plane_.data(), plane_.size());
    }
    ++rows_;
    return Status::kOk;
}

Status PcxWriter::Finish() {
    if (rows_ != info_.height) return Status::kIoError;
    if (info_.layout == PixelLayout::kGrey8 || info_.layout == PixelLayout::kPalette8) {
        out_.push_back(kPaletteMarker);
        for (std::uint32_t i = 0; i < 256; ++i) {
            std::uint32_t colour = Rgba(i, i, i);
            if (info_.layout == PixelLayout::kPalette8)
                colour = i < info_.palette.size() ? info_.palette[i] : Rgba(0, 0, 0);
            out_.push_back(Red(colour));
            out_.push_back(Green(colour));
            out_.push_back(Blue(colour));
        }
    }
    sink_.insert(sink_.end(), out_.begin(), out_.end());
    return Status::kOk;
}

}  // namespace

Status OpenPcxReader(std::span<const std::uint8_t> file, std::unique_ptr<RowReader>& reader) {
    auto pcx = std::make_unique<PcxReader>();
    const Status status = pcx->Open(file);
    if (status == Status::kOk) reader = std::move(pcx);
    return status;
}

Status OpenPcxWriter(std::vector<std::uint8_t>& sink, const RasterInfo& info,
                     std::unique_ptr<RowWriter>& writer) {
    auto pcx = std::make_unique<PcxWriter>(sink, info);
    const Status status = pcx->Open();
    if (status == Status::kOk) writer = std::move(pcx);
    return status;
}

}  // namespace zun::codecs::detail
