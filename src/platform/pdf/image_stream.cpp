// Decoding PDF image streams; see image_stream.h.
//
// An image stream is a chain of filters over packed samples. qpdf undoes the general filters
// (Flate and LZW with their predictors, run-length, the ASCII codings); the two image codings at
// the end of a chain are ours: CCITT data is decoded by the codecs, and JPEG data is kept as the
// JPEG file it is. The samples are then unpacked by the image's colour space:
//   - a stencil mask, or one grey component of 1 bit: bitonal rows. A sample of 0 is black (in a
//     stencil, 0 paints), so ink is a 0 sample; a Decode array of [1 0] swaps that, and a
//     separation's tint of 1 is ink. CCITT data codes black runs as black, and BlackIs1 only says
//     how the decoded samples stand, so coded black is ink unless BlackIs1 and Decode disagree.
//   - other single components: grey rows, 0 black (a tint is inverted);
//   - RGB, CMYK and 3- or 4-component ICC or calibrated spaces: RGB rows (CMYK by the simple
//     complement, c' = 255 - c, times the complement of k);
//   - indexed colour: palette rows over the base space's colours, except that a two-entry
//     palette of one dark and one light colour gives bitonal rows, the dark entry being ink.
// Samples of 2, 4 and 16 bits are scaled to 8.
#include "platform/pdf/image_stream.h"

#include <qpdf/Buffer.hh>
#include <qpdf/QPDF.hh>

#include <algorithm>

#include "platform/codecs/ccitt_stream.h"

namespace zun::pdf::detail {

namespace {

// The largest decoded image accepted, in bytes of rows.
constexpr std::uint64_t kMaxImageBytes = std::uint64_t{1} << 31;
constexpr std::int32_t kMaxPaletteEntries = 256;
constexpr std::uint32_t kMidGrey = 128;

enum class Family : std::uint8_t { kGrey, kRgb, kCmyk, kTint, kIndexed };

struct ColourSpace {
    Family family = Family::kGrey;
    std::int32_t components = 1;
    // Indexed colour: the base space and its colours, entry by entry.
    Family base = Family::kRgb;
    std::int32_t baseComponents = 3;
    std::string lookup;
    std::int32_t highIndex = 0;
};

std::string NameOf(QPDFObjectHandle object) {
    return object.isName() ? object.getName() : std::string();
}

// The family of a space of `n` components that is not indexed.
bool FamilyOfCount(std::int32_t n, Family& family) {
    if (n == 1)
        family = Family::kGrey;
    else if (n == 3)
        family = Family::kRgb;
    else if (n == 4)
        family = Family::kCmyk;
    else
        return false;
    return true;
}

bool ParseDirectSpace(QPDFObjectHandle space, Family& family, std::int32_t& components,
                      std::string& why) {
    const std::string name = space.isArray() && space.getArrayNItems() > 0
                                 ? NameOf(space.getArrayItem(0))
                                 : NameOf(space);
    if (name == "/DeviceGray" || name == "/G" || name == "/CalGray") {
        family = Family::kGrey;
        components = 1;
        return true;
    }
    if (name == "/DeviceRGB" || name == "/RGB" || name == "/CalRGB") {
        family = Family::kRgb;
        components = 3;
        return true;
    }
    if (name == "/DeviceCMYK" || name == "/CMYK") {
        family = Family::kCmyk;
        components = 4;
        return true;
    }
    if (name == "/ICCBased" && space.getArrayNItems() > 1 && space.getArrayItem(1).isStream()) {
        QPDFObjectHandle n = space.getArrayItem(1).getDict().getKey("/N");
        components = n.isInteger() ? n.getIntValueAsInt() : 0;
        if (FamilyOfCount(components, family)) return true;
    }
    if (name == "/Separation" ||
        (name == "/DeviceN" && space.getArrayNItems() > 1 && space.getArrayItem(1).isArray() &&
         space.getArrayItem(1).getArrayNItems() == 1)) {
        family = Family::kTint;
        components = 1;
        return true;
    }
    why = "colour space " + (name.empty() ? std::string("(none)") : name) + " is not supported";
    return false;
}

bool ParseColourSpace(QPDFObjectHandle space, ColourSpace& result, std::string& why) {
    if (space.isArray() && space.getArrayNItems() == 4 &&
        (NameOf(space.getArrayItem(0)) == "/Indexed" || NameOf(space.getArrayItem(0)) == "/I")) {
        result.family = Family::kIndexed;
        result.components = 1;
        if (!ParseDirectSpace(space.getArrayItem(1), result.base, result.baseComponents, why))
            return false;
        QPDFObjectHandle high = space.getArrayItem(2);
        result.highIndex = high.isInteger() ? high.getIntValueAsInt() : -1;
        if (result.highIndex < 0 || result.highIndex >= kMaxPaletteEntries) {
            why = "the indexed colour space has a bad highest index";
            return false;
        }
        QPDFObjectHandle lookup = space.getArrayItem(3);
        if (lookup.isString()) {
            result.lookup = lookup.getStringValue();
        } else if (lookup.isStream()) {
            const std::shared_ptr<Buffer> data = lookup.getStreamData(qpdf_dl_specialized);
            result.lookup.assign(reinterpret_cast<const char*>(data->getBuffer()), data->getSize());
        }
        result.lookup.resize(static_cast<std::size_t>(result.highIndex + 1) * result.baseComponents,
                             '\0');
        return true;
    }
    return ParseDirectSpace(space, result.family, result.components, why);
}

std::uint32_t RgbaOf(Family family, const std::uint8_t* c) {
    switch (family) {
        case Family::kGrey:
            return c[0] | (c[0] << 8) | (c[0] << 16) | 0xff000000u;
        case Family::kTint: {
            const std::uint32_t g = 255u - c[0];
            return g | (g << 8) | (g << 16) | 0xff000000u;
        }
        case Family::kCmyk: {
            const std::uint32_t k = 255u - c[3];
            const std::uint32_t r = (255u - c[0]) * k / 255u;
            const std::uint32_t g = (255u - c[1]) * k / 255u;
            const std::uint32_t b = (255u - c[2]) * k / 255u;
            return r | (g << 8) | (b << 16) | 0xff000000u;
        }
        case Family::kRgb:
        case Family::kIndexed:
            break;
    }
    return c[0] | (c[1] << 8) | (c[2] << 16) | 0xff000000u;
}

std::uint32_t Luminance(std::uint32_t rgba) {
    return (30 * (rgba & 0xff) + 59 * ((rgba >> 8) & 0xff) + 11 * ((rgba >> 16) & 0xff)) / 100;
}

struct Filter {
    std::string name;
    QPDFObjectHandle parameters;
};

std::vector<Filter> FiltersOf(QPDFObjectHandle dictionary) {
    std::vector<Filter> filters;
    QPDFObjectHandle filter = dictionary.getKey("/Filter");
    QPDFObjectHandle parameters = dictionary.getKey("/DecodeParms");
    if (filter.isName()) {
        filters.push_back({filter.getName(), parameters.isArray() && parameters.getArrayNItems() > 0
                                                 ? parameters.getArrayItem(0)
                                                 : parameters});
    } else if (filter.isArray()) {
        for (int i = 0; i < filter.getArrayNItems(); ++i) {
            QPDFObjectHandle p = parameters.isArray() && i < parameters.getArrayNItems()
                                     ? parameters.getArrayItem(i)
                                     : QPDFObjectHandle::newNull();
            filters.push_back({NameOf(filter.getArrayItem(i)), p});
        }
    }
    return filters;
}

std::string ToString(const std::shared_ptr<Buffer>& buffer) {
    return std::string(reinterpret_cast<const char*>(buffer->getBuffer()), buffer->getSize());
}

// The stream's data with every filter but the last undone.
std::string DataBeforeLastFilter(QPDFObjectHandle stream, const std::vector<Filter>& filters) {
    const std::string raw = ToString(stream.getRawStreamData());
    if (filters.size() == 1) return raw;
    QPDFObjectHandle names = QPDFObjectHandle::newArray();
    QPDFObjectHandle parameters = QPDFObjectHandle::newArray();
    for (std::size_t i = 0; i + 1 < filters.size(); ++i) {
        names.appendItem(QPDFObjectHandle::newName(filters[i].name));
        QPDFObjectHandle p = filters[i].parameters;
        parameters.appendItem(p.isNull() ? QPDFObjectHandle::newNull() : p);
    }
    QPDFObjectHandle prefix = QPDFObjectHandle::newStream(stream.getOwningQPDF());
    prefix.replaceStreamData(raw, names, parameters);
    return ToString(prefix.getStreamData(qpdf_dl_specialized));
}

std::int32_t IntegerKey(QPDFObjectHandle dictionary, const char* key, std::int32_t fallback) {
    if (!dictionary.isDictionary()) return fallback;
    QPDFObjectHandle value = dictionary.getKey(key);
    return value.isInteger() ? value.getIntValueAsInt() : fallback;
}

bool BoolKey(QPDFObjectHandle dictionary, const char* key) {
    if (!dictionary.isDictionary()) return false;
    QPDFObjectHandle value = dictionary.getKey(key);
    return value.isBool() && value.getBoolValue();
}

// Whether the Decode array swaps the first component's range.
bool DecodeInverted(QPDFObjectHandle dictionary) {
    QPDFObjectHandle decode = dictionary.getKey("/Decode");
    if (!decode.isArray() || decode.getArrayNItems() < 2) return false;
    QPDFObjectHandle low = decode.getArrayItem(0);
    QPDFObjectHandle high = decode.getArrayItem(1);
    return low.isNumber() && high.isNumber() && low.getNumericValue() > high.getNumericValue();
}

// Reads sample `i` of `bits` bits from a packed row.
std::uint32_t Sample(const std::uint8_t* row, std::uint64_t i, std::int32_t bits) {
    switch (bits) {
        case 8:
            return row[i];
        case 16:
            return row[2 * i];  // the high byte
        default: {
            const std::uint64_t bit = i * bits;
            const std::uint32_t byte = row[bit / 8];
            const std::uint32_t shift = 8 - bits - static_cast<std::uint32_t>(bit % 8);
            return (byte >> shift) & ((1u << bits) - 1);
        }
    }
}

std::uint8_t ScaleTo8(std::uint32_t sample, std::int32_t bits) {
    if (bits >= 8) return static_cast<std::uint8_t>(sample);
    return static_cast<std::uint8_t>(sample * 255u / ((1u << bits) - 1));
}

void SetBit(std::uint8_t* row, std::uint32_t x) {
    row[x / 8] |= static_cast<std::uint8_t>(0x80u >> (x % 8));
}

struct Geometry {
    std::uint32_t width = 0;
    std::uint32_t height = 0;
    std::int32_t bits = 8;
};

// Unpacks samples into the rows of `image`, whose layout is chosen here.
void UnpackSamples(const std::string& data, const Geometry& g, const ColourSpace& space,
                   bool stencil, bool inverted, DecodedImage& image) {
    codecs::RasterInfo& info = image.info;
    const std::int32_t n = stencil ? 1 : space.components;
    const std::uint64_t sourceStride = (std::uint64_t{g.width} * n * g.bits + 7) / 8;
    const auto* source = reinterpret_cast<const std::uint8_t*>(data.data());

    std::vector<std::uint32_t> palette;
    std::int32_t inkIndex = -1;
    if (!stencil && space.family == Family::kIndexed) {
        for (std::int32_t i = 0; i <= space.highIndex; ++i)
            palette.push_back(
                RgbaOf(space.base, reinterpret_cast<const std::uint8_t*>(space.lookup.data()) +
                                       i * space.baseComponents));
        if (palette.size() == 2) {
            const std::uint32_t a = Luminance(palette[0]);
            const std::uint32_t b = Luminance(palette[1]);
            if (a < kMidGrey && b >= kMidGrey) inkIndex = 0;
            if (b < kMidGrey && a >= kMidGrey) inkIndex = 1;
        }
    }
    const bool bitonal =
        stencil || inkIndex >= 0 ||
        (g.bits == 1 && (space.family == Family::kGrey || space.family == Family::kTint));
    if (bitonal)
        info.layout = codecs::PixelLayout::kBitonal;
    else if (space.family == Family::kIndexed)
        info.layout = codecs::PixelLayout::kPalette8;
    else if (n == 1)
        info.layout = codecs::PixelLayout::kGrey8;
    else
        info.layout = codecs::PixelLayout::kRgba32;
    if (info.layout == codecs::PixelLayout::kPalette8) info.palette = palette;

    const std::size_t stride = codecs::BytesPerRow(info.layout, g.width);
    image.rows.assign(stride * g.height, 0);
    const std::uint32_t maxSample = g.bits >= 8 ? 255u : (1u << g.bits) - 1;
    for (std::uint32_t y = 0; y < g.height; ++y) {
        const std::uint8_t* in = source + sourceStride * y;
        std::uint8_t* out = image.rows.data() + stride * y;
        for (std::uint32_t x = 0; x < g.width; ++x) {
            if (bitonal) {
                const std::uint32_t s = Sample(in, x, g.bits);
                bool ink;
                if (inkIndex >= 0) {
                    const std::uint32_t index = inverted ? space.highIndex - s : s;
                    ink = static_cast<std::int32_t>(index) == inkIndex;
                } else {
                    ink = (space.family == Family::kTint && !stencil) ? s != 0 : s == 0;
                    if (inverted) ink = !ink;
                }
                if (ink) SetBit(out, x);
            } else if (info.layout == codecs::PixelLayout::kPalette8) {
                std::uint32_t s = Sample(in, x, g.bits);
                if (inverted)
                    s = static_cast<std::uint32_t>(space.highIndex) - std::min(s, maxSample);
                out[x] = static_cast<std::uint8_t>(
                    std::min<std::uint32_t>(s, static_cast<std::uint32_t>(space.highIndex)));
            } else {
                std::uint8_t c[4] = {0, 0, 0, 0};
                for (std::int32_t k = 0; k < n; ++k) {
                    std::uint8_t v = ScaleTo8(Sample(in, std::uint64_t{x} * n + k, g.bits), g.bits);
                    if (inverted) v = static_cast<std::uint8_t>(255 - v);
                    c[k] = v;
                }
                if (n == 1) {
                    out[x] = space.family == Family::kTint ? static_cast<std::uint8_t>(255 - c[0])
                                                           : c[0];
                } else {
                    const std::uint32_t rgba = RgbaOf(space.family, c);
                    out[4 * x] = static_cast<std::uint8_t>(rgba);
                    out[4 * x + 1] = static_cast<std::uint8_t>(rgba >> 8);
                    out[4 * x + 2] = static_cast<std::uint8_t>(rgba >> 16);
                    out[4 * x + 3] = 255;
                }
            }
        }
    }
}

DecodeResult DecodeCcittImage(const std::string& data, const Filter& filter, const Geometry& g,
                              bool inkSwapped, DecodedImage& image, std::string& why) {
    codecs::CcittCoding coding;
    coding.k = IntegerKey(filter.parameters, "/K", 0);
    coding.columns = static_cast<std::uint32_t>(
        std::max(1, IntegerKey(filter.parameters, "/Columns", static_cast<std::int32_t>(1728))));
    const std::int32_t rows = IntegerKey(filter.parameters, "/Rows", 0);
    coding.rows = rows > 0 ? static_cast<std::uint32_t>(rows) : g.height;
    coding.byteAligned = BoolKey(filter.parameters, "/EncodedByteAlign");
    coding.endOfLine = BoolKey(filter.parameters, "/EndOfLine");
    std::vector<std::uint8_t> decoded;
    const codecs::Status status = codecs::DecodeCcitt(
        std::span(reinterpret_cast<const std::uint8_t*>(data.data()), data.size()), coding,
        decoded);
    if (status != codecs::Status::kOk) {
        why = std::string("CCITT data: ") + codecs::StatusText(status);
        return status == codecs::Status::kDamaged ? DecodeResult::kDamaged
                                                  : DecodeResult::kUnsupported;
    }
    // Coded black is ink; BlackIs1 or a swapped Decode array each turn that round.
    const bool invert = BoolKey(filter.parameters, "/BlackIs1") != inkSwapped;
    image.info.layout = codecs::PixelLayout::kBitonal;
    const std::size_t from = codecs::BytesPerRow(codecs::PixelLayout::kBitonal, coding.columns);
    const std::size_t to = codecs::BytesPerRow(codecs::PixelLayout::kBitonal, g.width);
    image.rows.assign(to * g.height, 0);
    for (std::uint32_t y = 0; y < std::min(g.height, coding.rows); ++y) {
        std::uint8_t* out = image.rows.data() + to * y;
        std::copy_n(decoded.data() + from * y, std::min(from, to), out);
        if (invert)
            for (std::size_t i = 0; i < to; ++i) out[i] = static_cast<std::uint8_t>(~out[i]);
        // Clear the bits past the width (also those copied from wider coded rows).
        if (g.width % 8 != 0) out[to - 1] &= static_cast<std::uint8_t>(0xff00u >> (g.width % 8));
    }
    return DecodeResult::kOk;
}

}  // namespace

DecodeResult DecodeImageStream(QPDFObjectHandle stream, DecodedImage& image, std::string& why) {
    QPDFObjectHandle dictionary = stream.getDict();
    const bool stencil = BoolKey(dictionary, "/ImageMask");
    Geometry g;
    const std::int32_t width = IntegerKey(dictionary, "/Width", 0);
    const std::int32_t height = IntegerKey(dictionary, "/Height", 0);
    g.bits = stencil ? 1 : IntegerKey(dictionary, "/BitsPerComponent", 8);
    if (width <= 0 || height <= 0 || static_cast<std::uint32_t>(width) > codecs::kMaxSide ||
        static_cast<std::uint32_t>(height) > codecs::kMaxSide) {
        why = "the image has a bad size";
        return DecodeResult::kUnsupported;
    }
    g.width = static_cast<std::uint32_t>(width);
    g.height = static_cast<std::uint32_t>(height);
    image.info.width = g.width;
    image.info.height = g.height;

    const std::vector<Filter> filters = FiltersOf(dictionary);
    const std::string last = filters.empty() ? std::string() : filters.back().name;
    if (last == "/JPXDecode" || last == "/JBIG2Decode") {
        why = "images coded " + last.substr(1) + " are not supported";
        return DecodeResult::kUnsupported;
    }
    if (last == "/DCTDecode" || last == "/DCT") {
        image.jpeg = true;
        image.jpegData = DataBeforeLastFilter(stream, filters);
        return DecodeResult::kOk;
    }
    const bool inverted = DecodeInverted(dictionary);
    if (last == "/CCITTFaxDecode" || last == "/CCF")
        return DecodeCcittImage(DataBeforeLastFilter(stream, filters), filters.back(), g, inverted,
                                image, why);

    ColourSpace space;
    if (!stencil && !ParseColourSpace(dictionary.getKey("/ColorSpace"), space, why))
        return DecodeResult::kUnsupported;
    if (g.bits != 1 && g.bits != 2 && g.bits != 4 && g.bits != 8 && g.bits != 16) {
        why = "samples of " + std::to_string(g.bits) + " bits are not supported";
        return DecodeResult::kUnsupported;
    }
    const std::int32_t n = stencil ? 1 : space.components;
    const std::uint64_t needed = (std::uint64_t{g.width} * n * g.bits + 7) / 8 * g.height;
    if (needed > kMaxImageBytes) {
        why = "the image is too large";
        return DecodeResult::kUnsupported;
    }
    const std::string data = ToString(stream.getStreamData(qpdf_dl_specialized));
    if (data.size() < needed) {
        why = "the image data is short: " + std::to_string(data.size()) + " of " +
              std::to_string(needed) + " bytes";
        return DecodeResult::kDamaged;
    }
    UnpackSamples(data, g, space, stencil, inverted, image);
    return DecodeResult::kOk;
}

}  // namespace zun::pdf::detail
