// What the format modules share: a bounded cursor over file bytes, the per-format entry points
// and the few row conversions that more than one writer needs.
#pragma once

#include <cstring>

#include "platform/codecs/raster_codec.h"

namespace zun::codecs::detail {

// A read cursor that never leaves its bytes: reads past the end give zeros and set `overrun`.
class ByteCursor {
public:
    explicit ByteCursor(std::span<const std::uint8_t> bytes) : bytes_(bytes) {}
    std::size_t Size() const { return bytes_.size(); }
    std::size_t Position() const { return position_; }
    std::size_t Remaining() const { return bytes_.size() - position_; }
    bool Overrun() const { return overrun_; }
    bool Seek(std::uint64_t position) {
        if (position > bytes_.size()) {
            overrun_ = true;
            position_ = bytes_.size();
            return false;
        }
        position_ = static_cast<std::size_t>(position);
        return true;
    }
    std::uint8_t U8() {
        if (position_ >= bytes_.size()) {
            overrun_ = true;
            return 0;
        }
        return bytes_[position_++];
    }
    std::uint16_t U16le() {
        const std::uint16_t low = U8();
        return static_cast<std::uint16_t>(low | (U8() << 8));
    }
    std::uint32_t U32le() {
        const std::uint32_t low = U16le();
        return low | (static_cast<std::uint32_t>(U16le()) << 16);
    }
    // Copies up to `count` bytes; the rest of `out` is zero-filled. False when short.
    bool Bytes(std::uint8_t* out, std::size_t count) {
        const std::size_t have = count < Remaining() ? count : Remaining();
        if (have > 0) std::memcpy(out, bytes_.data() + position_, have);
        if (have < count) {
            std::memset(out + have, 0, count - have);
            overrun_ = true;
        }
        position_ += have;
        return have == count;
    }
    const std::uint8_t* Here() const { return bytes_.data() + position_; }

private:
    std::span<const std::uint8_t> bytes_;
    std::size_t position_ = 0;
    bool overrun_ = false;
};

inline void PutU16le(std::vector<std::uint8_t>& out, std::uint32_t value) {
    out.push_back(static_cast<std::uint8_t>(value));
    out.push_back(static_cast<std::uint8_t>(value >> 8));
}
inline void PutU32le(std::vector<std::uint8_t>& out, std::uint32_t value) {
    PutU16le(out, value & 0xffff);
    PutU16le(out, value >> 16);
}

// Refuses a buffer that a file of `fileBytes` bytes cannot plausibly fill: beyond a hard limit,
// or beyond a generous expansion of the file when it is large.
Status CheckBuffer(std::uint64_t bufferBytes, std::size_t fileBytes);

// Refuses sides of 0 or beyond the limit.
Status CheckSides(std::uint64_t width, std::uint64_t height);

inline std::uint8_t Red(std::uint32_t rgba) {
    return static_cast<std::uint8_t>(rgba);
}
inline std::uint8_t Green(std::uint32_t rgba) {
    return static_cast<std::uint8_t>(rgba >> 8);
}
inline std::uint8_t Blue(std::uint32_t rgba) {
    return static_cast<std::uint8_t>(rgba >> 16);
}
inline std::uint8_t Alpha(std::uint32_t rgba) {
    return static_cast<std::uint8_t>(rgba >> 24);
}
inline std::uint32_t Rgba(std::uint32_t r, std::uint32_t g, std::uint32_t b,
                          std::uint32_t a = 255) {
    return r | (g << 8) | (b << 16) | (a << 24);
}
// Luminance 0..255 with the usual 30/59/11 weights.
inline std::uint32_t Luminance(std::uint32_t rgba) {
    return (30 * Red(rgba) + 59 * Green(rgba) + 11 * Blue(rgba)) / 100;
}
// A two-entry palette's ink index: the darker entry; 1 when both are alike.
int InkIndexOfTwoColours(std::uint32_t first, std::uint32_t second);

// Dots per inch from whole pixels per metre: within half a pixel per metre of a whole dpi gives
// that dpi, since a writer of whole dpi can do no better.
double DpiFromPixelsPerMetre(std::int64_t pixelsPerMetre);
std::uint32_t PixelsPerMetreFromDpi(double dpi);

// Whether a 256-entry palette is the grey ramp 0..255, so its image is a grey image.
bool IsGreyRamp(const std::vector<std::uint32_t>& palette);

// Clears the padding bits after `width` pixels of a bitonal row.
void ClearBitonalPadding(std::uint8_t* row, std::uint32_t width);
// Inverts a bitonal row and clears its padding.
void InvertBitonal(std::uint8_t* row, std::uint32_t width);
// Expands any source layout to RGBA pixels.
void RowToRgba(const RasterInfo& info, const std::uint8_t* row, std::uint32_t* out);
// Expands any source layout to grey levels.
void RowToGrey(const RasterInfo& info, const std::uint8_t* row, std::uint8_t* out);

Status OpenTiffReader(std::span<const std::uint8_t> file, std::unique_ptr<RowReader>& reader);
Status OpenTiffWriter(std::vector<std::uint8_t>& sink, const RasterInfo& info,
                      const WriteOptions& options, std::unique_ptr<RowWriter>& writer);
Status OpenCalsReader(std::span<const std::uint8_t> file, std::unique_ptr<RowReader>& reader);
Status OpenCalsWriter(std::vector<std::uint8_t>& sink, const RasterInfo& info,
                      std::unique_ptr<RowWriter>& writer);
Status OpenPcxReader(std::span<const std::uint8_t> file, std::unique_ptr<RowReader>& reader);
Status OpenPcxWriter(std::vector<std::uint8_t>& sink, const RasterInfo& info,
                     std::unique_ptr<RowWriter>& writer);
Status OpenBmpReader(std::span<const std::uint8_t> file, std::unique_ptr<RowReader>& reader);
Status OpenBmpWriter(std::vector<std::uint8_t>& sink, const RasterInfo& info,
                     std::unique_ptr<RowWriter>& writer);
Status OpenPngReader(std::span<const std::uint8_t> file, std::unique_ptr<RowReader>& reader);
Status OpenPngWriter(std::vector<std::uint8_t>& sink, const RasterInfo& info,
                     std::unique_ptr<RowWriter>& writer);
Status OpenJpegReader(std::span<const std::uint8_t> file, std::unique_ptr<RowReader>& reader);
Status OpenJpegWriter(std::vector<std::uint8_t>& sink, const RasterInfo& info,
                      const WriteOptions& options, std::unique_ptr<RowWriter>& writer);
Status OpenGifReader(std::span<const std::uint8_t> file, std::unique_ptr<RowReader>& reader);
Status OpenTgaReader(std::span<const std::uint8_t> file, std::unique_ptr<RowReader>& reader);

// CCITT Group 4 coding of whole bitonal images (rows in the bitonal layout), used by CALS.
// The decoder delivers rows one at a time.
class G4Decoder {
public:
    virtual ~G4Decoder() = default;
    virtual Status ReadRow(std::uint8_t* row) = 0;
};
Status OpenG4Decoder(std::span<const std::uint8_t> data, std::uint32_t width, std::uint32_t height,
                     std::unique_ptr<G4Decoder>& decoder);
class G4Encoder {
public:
    virtual ~G4Encoder() = default;
    virtual Status WriteRow(const std::uint8_t* row) = 0;
    // Appends the coded data of every row written to `out`.
    virtual Status Finish(std::vector<std::uint8_t>& out) = 0;
};
Status OpenG4Encoder(std::uint32_t width, std::uint32_t height,
                     std::unique_ptr<G4Encoder>& encoder);

}  // namespace zun::codecs::detail
