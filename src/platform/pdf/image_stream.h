// Decoding one image stream of a PDF document into raster rows, or, for JPEG data, into the
// JPEG file it already is. Internal to the extractor.
#pragma once

#include <qpdf/QPDFObjectHandle.hh>

#include <cstdint>
#include <string>
#include <vector>

#include "platform/codecs/raster_codec.h"

namespace zun::pdf::detail {

struct DecodedImage {
    bool jpeg = false;  // `jpegData` holds a whole JPEG file
    std::string jpegData;
    codecs::RasterInfo info;         // rows: size, layout and palette
    std::vector<std::uint8_t> rows;  // height x BytesPerRow(layout, width)
};

enum class DecodeResult : std::uint8_t { kOk, kUnsupported, kDamaged };

// Decodes the image stream; on failure `why` says what was wrong.
DecodeResult DecodeImageStream(QPDFObjectHandle stream, DecodedImage& image, std::string& why);

}  // namespace zun::pdf::detail
