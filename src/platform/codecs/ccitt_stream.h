// Bare CCITT fax coding, without a file around it, as other containers (a PDF image stream, for
// one) carry it: decoding Group 3 and Group 4 data into bitonal rows, and coding bitonal rows as
// Group 4. Rows are in the bitonal layout of raster_codec.h; a coded black pixel is ink (1).
#pragma once

#include <cstdint>
#include <span>
#include <vector>

#include "platform/codecs/raster_codec.h"

namespace zun::codecs {

struct CcittCoding {
    // Negative: Group 4; 0: Group 3 one-dimensional; positive: Group 3 two-dimensional.
    std::int32_t k = 0;
    std::uint32_t columns = 1728;
    std::uint32_t rows = 0;
    // Each coded row starts on a byte boundary.
    bool byteAligned = false;
    // Group 3 rows begin with end-of-line codes. Group 3 data without them is read only in its
    // byte-aligned one-dimensional form (modified Huffman rows).
    bool endOfLine = false;
};

// Decodes `data` into `rows` (rows x BytesPerRow(kBitonal, columns) bytes). kDamaged still fills
// every row, the unreadable part white.
Status DecodeCcitt(std::span<const std::uint8_t> data, const CcittCoding& coding,
                   std::vector<std::uint8_t>& rows);

// Codes `height` bitonal rows of `width` pixels as Group 4 data, appended to `out`.
Status EncodeG4(std::span<const std::uint8_t> rows, std::uint32_t width, std::uint32_t height,
                std::vector<std::uint8_t>& out);

// The Group 4 data of a TIFF file's first page, for a container to carry as they are: found
// when the page is bitonal, codes ink as black, first bit of a byte first, and holds all its
// rows in one strip that decodes whole (as the TIFF writer here stores a page). `data` then
// lies inside `file`. kUnsupported for any other page, whose rows are to be read and coded.
Status FindWholeG4Page(std::span<const std::uint8_t> file, std::span<const std::uint8_t>& data);

}  // namespace zun::codecs
