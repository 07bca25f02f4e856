// Truevision TGA files: an 18-byte header, an optional identification field and colour map,
// then pixels stored raw or run-length coded (a packet byte whose top bit marks a run and whose
// low seven bits count one less than its pixels), bottom row first unless the descriptor says
// otherwise. The file carries no resolution. The image is decoded whole when it is opened.
#include <algorithm>
#include <cstring>

#include "platform/codecs/codec_internal.h"

namespace zun::codecs::detail {

namespace {

constexpr std::size_t kHeaderBytes = 18;
constexpr std::uint8_t kMapped = 1, kTrue = 2, kGrey = 3, kRunLength = 8;
constexpr std::uint8_t kTopToBottom = 0x20, kRightToLeft = 0x10;

std::uint32_t ColourOf(const std::uint8_t* p, unsigned depth) {
    switch (depth) {
        case 15:
        case 16: {
            const std::uint32_t v = p[0] | (p[1] << 8);
            auto scale = [](std::uint32_t five) { return (five << 3) | (five >> 2); };
            return Rgba(scale((v >> 10) & 31), scale((v >> 5) & 31), scale(v & 31));
        }
        case 24:
            return Rgba(p[2], p[1], p[0]);
        case 32:
            return Rgba(p[2], p[1], p[0], p[3]);
        default:
            return Rgba(p[0], p[0], p[0]);
    }
}

class TgaReader final : public RowReader {
public:
    Status Open(std::span<const std::uint8_t> file);
    Status ReadRow(std::uint8_t* row) override;

private:
    void Store(std::uint64_t pixel, const std::uint8_t* value);

    std::vector<std::uint8_t> pixels_;  // the whole image in the output layout, top row first
    std::size_t rowBytes_ = 0;
    unsigned depth_ = 0, pixelBytes_ = 0;
    std::uint8_t type_ = 0, descriptor_ = 0;
    std::uint32_t mapFirst_ = 0;
    bool damaged_ = false;
    std::uint32_t nextRow_ = 0;
};

void TgaReader::Store(std::uint64_t pixel, const std::uint8_t* value) {
    const std::uint32_t width = info_.width;
    std::uint32_t x = static_cast<std::uint32_t>(pixel % width);
    std::uint32_t y = static_cast<std::uint32_t>(pixel / width);
    if (!(descriptor_ & kTopToBottom)) y = info_.height - 1 - y;
    if (descriptor_ & kRightToLeft) x = width - 1 - x;
    std::uint8_t* out = pixels_.data() + y * rowBytes_;
    const std::uint8_t base = type_ & ~kRunLength;
    if (base == kMapped) {
        const std::uint32_t index = pixelBytes_ == 1 ? value[0] : value[0] | (value[1] << 8);
        out[x] =
            static_cast<std::uint8_t>(index >= mapFirst_ ? std::min(index - mapFirst_, 255u) : 0);
    } else if (info_.layout == PixelLayout::kGrey8) {
        out[x] = value[0];
    } else {
        std::uint32_t colour = ColourOf(value, depth_);
        if (base == kGrey) colour = Rgba(value[0], value[0], value[0], value[1]);
        std::memcpy(out + 4 * static_cast<std::size_t>(x), &colour, 4);
    }
}

Status TgaReader::Open(std::span<const std::uint8_t> file) {
    if (file.size() < kHeaderBytes) return Status::kBadFormat;
    ByteCursor cursor(file);
    const std::uint8_t idLength = cursor.U8(), mapType = cursor.U8();
    type_ = cursor.U8();
    mapFirst_ = cursor.U16le();
    const std::uint32_t mapLength = cursor.U16le();
    const std::uint8_t mapDepth = cursor.U8();
    cursor.U16le();
    cursor.U16le();
    const std::uint32_t width = cursor.U16le(), height = cursor.U16le();
    depth_ = cursor.U8();
    descriptor_ = cursor.U8();
    if (const Status sides = CheckSides(width, height); sides != Status::kOk) return sides;
    const std::uint8_t base = type_ & ~kRunLength;
    if (base == kMapped) {
        if (mapType != 1 || (depth_ != 8 && depth_ != 16)) return Status::kUnsupported;
        info_.layout = PixelLayout::kPalette8;
    } else if (base == kTrue) {
        if (depth_ != 15 && depth_ != 16 && depth_ != 24 && depth_ != 32)
            return Status::kUnsupported;
        info_.layout = PixelLayout::kRgba32;
    } else if (base == kGrey) {
        if (depth_ != 8 && depth_ != 16) return Status::kUnsupported;
        info_.layout = depth_ == 8 ? PixelLayout::kGrey8 : PixelLayout::kRgba32;
    } else {
        return Status::kBadFormat;
    }
    info_.width = width;
    info_.height = height;
    pixelBytes_ = (depth_ + 7) / 8;
    cursor.Seek(kHeaderBytes + idLength);
    if (mapType == 1) {
        const unsigned entryBytes = (mapDepth + 7u) / 8u;
        if (entryBytes == 0 || entryBytes > 4) return Status::kBadFormat;
        for (std::uint32_t i = 0; i < mapLength; ++i) {
            std::uint8_t entry[4] = {};
            cursor.Bytes(entry, entryBytes);
            if (i < 256) info_.palette.push_back(ColourOf(entry, mapDepth == 8 ? 0 : mapDepth));
        }
        if (cursor.Overrun()) return Status::kBadFormat;
    }
    if (info_.layout == PixelLayout::kPalette8) info_.palette.resize(256, Rgba(0, 0, 0));
    rowBytes_ = BytesPerRow(info_.layout, width);
    const std::uint64_t total = std::uint64_t{width} * height;
    if (total > kMaxBufferedPixels) return Status::kTooLarge;
    if (const Status fits = CheckBuffer(std::uint64_t{rowBytes_} * height, file.size());
        fits != Status::kOk)
        return fits;
    pixels_.assign(rowBytes_ * height, 0);
    std::uint8_t value[4] = {};
    for (std::uint64_t pixel = 0; pixel < total;) {
        std::uint32_t count = 1;
        bool run = false;
        if (type_ & kRunLength) {
            const std::uint8_t packet = cursor.U8();
            count = (packet & 0x7f) + 1u;
            run = (packet & 0x80) != 0;
            if (run) cursor.Bytes(value, pixelBytes_);
        }
        for (std::uint32_t i = 0; i < count && pixel < total; ++i, ++pixel) {
            if (!run) cursor.Bytes(value, pixelBytes_);
            if (cursor.Overrun()) break;
            Store(pixel, value);
        }
        if (cursor.Overrun()) {
            damaged_ = true;
            break;
        }
    }
    return Status::kOk;
}

Status TgaReader::ReadRow(std::uint8_t* row) {
    if (nextRow_ >= info_.height) return Status::kBadFormat;
    std::memcpy(row, pixels_.data() + std::size_t{nextRow_++} * rowBytes_, rowBytes_);
    return damaged_ ? Status::kDamaged : Status::kOk;
}

}  // namespace

Status OpenTgaReader(std::span<const std::uint8_t> file, std::unique_ptr<RowReader>& reader) {
    auto tga = std::make_unique<TgaReader>();
    const Status status = tga->Open(file);
    if (status == Status::kOk) reader = std::move(tga);
    return status;
}

}  // namespace zun::codecs::detail
