// The host's imaging library: sizes, colours, exceptions and the data models that say how the
// bytes of an image row are to be read.
//
// Four data models exist. Rows of a bitonal model hold one bit a pixel, the leftmost pixel in the
// top bit of the first byte, a set bit black; grey rows one byte a pixel (0 black); palette rows
// one byte a pixel, an index into the model's entries; RGB rows four bytes a pixel: red, green,
// blue, alpha. A colour value (RgbColor) read as a 32-bit number has red in its lowest byte.
#pragma once

#include <cstdint>
#include <memory>
#include <stdexcept>
#include <string>
#include <vector>

namespace Atil {

struct Size {
    std::int32_t width = 0;
    std::int32_t height = 0;
    bool operator==(const Size&) const = default;
};

struct Offset {
    std::int32_t x = 0;
    std::int32_t y = 0;
    bool operator==(const Offset&) const = default;
};

using RgbColor = std::uint32_t;
constexpr RgbColor MakeRgbColor(std::uint32_t red, std::uint32_t green, std::uint32_t blue,
                                std::uint32_t alpha = 255) {
    return red | (green << 8) | (blue << 16) | (alpha << 24);
}

// What the library throws; the message says what went wrong.
class Exception : public std::runtime_error {
public:
    explicit Exception(const std::string& message) : std::runtime_error(message) {}
    const char* getMessage() const { return what(); }
};

class DataModel {
public:
    // The model kinds; 2 is the palette model.
    enum DataModelType : std::int32_t {
        kRgbModel = 0,
        kGrayModel = 1,
        kRgbPaletteModel = 2,
        kBitonalModel = 3,
    };
    virtual ~DataModel() = default;
    virtual DataModelType dataModelType() const = 0;
    // The colour depth: 1, 8, or 24 / 32 for RGB (rows hold 4 bytes a pixel either way).
    virtual std::int32_t bitsPerPixel() const = 0;
    virtual DataModel* clone() const = 0;
    // Bytes of a row of `width` pixels.
    std::int64_t bytesPerRow(std::int32_t width) const;
    // The colour that a stored value stands for, and the stored value nearest to a colour.
    virtual RgbColor colorOf(std::uint32_t stored) const = 0;
    virtual std::uint32_t storedOf(RgbColor color) const = 0;
    // Whether rows of both models are laid out and read alike (same kind, depth and entries).
    bool sameLayout(const DataModel& other) const;
};

class RgbModel : public DataModel {
public:
    // `bitsPerPixel` 24 (alpha ignored) or 32.
    explicit RgbModel(std::int32_t bitsPerPixel = 32) : bits_(bitsPerPixel == 24 ? 24 : 32) {}
    DataModelType dataModelType() const override { return kRgbModel; }
    std::int32_t bitsPerPixel() const override { return bits_; }
    DataModel* clone() const override { return new RgbModel(bits_); }
    RgbColor colorOf(std::uint32_t stored) const override { return stored; }
    std::uint32_t storedOf(RgbColor color) const override { return color; }

private:
    std::int32_t bits_;
};

class GrayModel : public DataModel {
public:
    DataModelType dataModelType() const override { return kGrayModel; }
    std::int32_t bitsPerPixel() const override { return 8; }
    DataModel* clone() const override { return new GrayModel; }
    RgbColor colorOf(std::uint32_t stored) const override;
    std::uint32_t storedOf(RgbColor color) const override;
};

class BitonalModel : public DataModel {
public:
    DataModelType dataModelType() const override { return kBitonalModel; }
    std::int32_t bitsPerPixel() const override { return 1; }
    DataModel* clone() const override { return new BitonalModel; }
    // 1 is black, 0 white; a colour darker than mid-grey is black.
    RgbColor colorOf(std::uint32_t stored) const override;
    std::uint32_t storedOf(RgbColor color) const override;
};

class RgbPaletteModel : public DataModel {
public:
    // A palette of `entries` colours (at most 256), all opaque black at first.
    explicit RgbPaletteModel(std::int32_t entries = 256);
    DataModelType dataModelType() const override { return kRgbPaletteModel; }
    std::int32_t bitsPerPixel() const override { return 8; }
    DataModel* clone() const override { return new RgbPaletteModel(*this); }
    RgbColor colorOf(std::uint32_t stored) const override;
    // The index of the nearest entry.
    std::uint32_t storedOf(RgbColor color) const override;
    std::int32_t numEntries() const { return static_cast<std::int32_t>(entries_.size()); }
    // Copies `count` entries from `start` out or in; ranges beyond the palette are cut.
    void getEntries(std::int32_t start, std::int32_t count, RgbColor* out) const;
    void setEntries(std::int32_t start, std::int32_t count, const RgbColor* in);

private:
    std::vector<RgbColor> entries_;
};

// The brightness of a colour, 0 to 255, with the weights 30, 59 and 11.
std::uint32_t Luminance(RgbColor color);

}  // namespace Atil
