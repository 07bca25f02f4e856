// Bare CCITT fax coding; see ccitt_stream.h.
//
// Group 4 goes through the coder that the CALS files use. Group 3 data is decoded by wrapping it
// as the one strip of a small TIFF file whose header says how it is coded, which the TIFF reader
// then decodes like any other page: Group 3 proper (rows found by their end-of-line codes; the
// T4 options tell 2D coding and fill bits), or, for rows without end-of-line codes, the
// modified Huffman coding of byte-aligned one-dimensional rows. Rows that neither finds cannot
// be told apart, so such data is refused.
#include "platform/codecs/ccitt_stream.h"

#include <algorithm>

#include "platform/codecs/codec_internal.h"

namespace zun::codecs {

namespace {

// TIFF tags and field types of the wrapping header.
constexpr std::uint16_t kTagWidth = 256;
constexpr std::uint16_t kTagLength = 257;
constexpr std::uint16_t kTagBitsPerSample = 258;
constexpr std::uint16_t kTagCompression = 259;
constexpr std::uint16_t kTagPhotometric = 262;
constexpr std::uint16_t kTagStripOffsets = 273;
constexpr std::uint16_t kTagSamplesPerPixel = 277;
constexpr std::uint16_t kTagRowsPerStrip = 278;
constexpr std::uint16_t kTagStripByteCounts = 279;
constexpr std::uint16_t kTagT4Options = 292;
constexpr std::uint16_t kTypeShort = 3;
constexpr std::uint16_t kTypeLong = 4;
constexpr std::uint16_t kCompressionModifiedHuffman = 2;
constexpr std::uint16_t kCompressionGroup3 = 3;
constexpr std::uint16_t kPhotometricMinIsWhite = 0;
constexpr std::uint32_t kT4TwoDimensional = 1;
constexpr std::uint32_t kT4FillBits = 4;
constexpr std::uint32_t kHeaderBytes = 8;
constexpr std::uint32_t kEntryBytes = 12;

struct Entry {
    std::uint16_t tag;
    std::uint16_t type;
    std::uint32_t value;
};

// A little-endian TIFF of one Group 3 strip holding `data`.
std::vector<std::uint8_t> WrapGroup3(std::span<const std::uint8_t> data,
                                     const CcittCoding& coding) {
    const std::uint32_t options =
        (coding.k > 0 ? kT4TwoDimensional : 0) | (coding.byteAligned ? kT4FillBits : 0);
    const Entry entries[] = {
        {kTagWidth, kTypeLong, coding.columns},
        {kTagLength, kTypeLong, coding.rows},
        {kTagBitsPerSample, kTypeShort, 1},
        {kTagCompression, kTypeShort,
         coding.endOfLine ? kCompressionGroup3 : kCompressionModifiedHuffman},
        {kTagPhotometric, kTypeShort, kPhotometricMinIsWhite},
        {kTagStripOffsets, kTypeLong, 0},  // set below
        {kTagSamplesPerPixel, kTypeShort, 1},
        {kTagRowsPerStrip, kTypeLong, coding.rows},
        {kTagStripByteCounts, kTypeLong, static_cast<std::uint32_t>(data.size())},
        {kTagT4Options, kTypeLong, options},
    };
    constexpr std::uint32_t count = sizeof(entries) / sizeof(entries[0]);
    const std::uint32_t dataOffset = kHeaderBytes + 2 + count * kEntryBytes + 4;
    std::vector<std::uint8_t> file = {'I', 'I', 42, 0};
    detail::PutU32le(file, kHeaderBytes);
    detail::PutU16le(file, count);
    for (const Entry& entry : entries) {
        detail::PutU16le(file, entry.tag);
        detail::PutU16le(file, entry.type);
        detail::PutU32le(file, 1);
        const std::uint32_t value = entry.tag == kTagStripOffsets ? dataOffset : entry.value;
        if (entry.type == kTypeShort) {
            detail::PutU16le(file, value);
            detail::PutU16le(file, 0);
        } else {
            detail::PutU32le(file, value);
        }
    }
    detail::PutU32le(file, 0);
    file.insert(file.end(), data.begin(), data.end());
    return file;
}

template <typename Decoder>
Status ReadAllRows(Decoder& decoder, const CcittCoding& coding, std::vector<std::uint8_t>& rows) {
    const std::size_t stride = BytesPerRow(PixelLayout::kBitonal, coding.columns);
    rows.assign(stride * coding.rows, 0);
    Status result = Status::kOk;
    for (std::uint32_t y = 0; y < coding.rows; ++y) {
        const Status status = decoder.ReadRow(rows.data() + stride * y);
        if (status == Status::kDamaged) {
            result = Status::kDamaged;
        } else if (status != Status::kOk) {
            // The rest stays white, as a damaged row would.
            return y == 0 ? status : Status::kDamaged;
        }
    }
    return result;
}

}  // namespace

Status DecodeCcitt(std::span<const std::uint8_t> data, const CcittCoding& coding,
                   std::vector<std::uint8_t>& rows) {
    rows.clear();
    if (const Status sides = detail::CheckSides(coding.columns, coding.rows); sides != Status::kOk)
        return sides;
    if (const Status fits = detail::CheckBuffer(
            std::uint64_t{BytesPerRow(PixelLayout::kBitonal, coding.columns)} * coding.rows,
            data.size());
        fits != Status::kOk)
        return fits;
    if (coding.k < 0) {
        std::unique_ptr<detail::G4Decoder> decoder;
        const Status opened = detail::OpenG4Decoder(data, coding.columns, coding.rows, decoder);
        if (opened != Status::kOk) return opened;
        return ReadAllRows(*decoder, coding, rows);
    }
    if (!coding.endOfLine && (coding.k != 0 || !coding.byteAligned)) return Status::kUnsupported;
    const std::vector<std::uint8_t> file = WrapGroup3(data, coding);
    std::unique_ptr<RowReader> reader;
    const Status opened = OpenReader(file, FileFormat::kTiff, reader);
    if (opened != Status::kOk) return opened;
    if (reader->Info().layout != PixelLayout::kBitonal) return Status::kBadFormat;
    return ReadAllRows(*reader, coding, rows);
}

Status EncodeG4(std::span<const std::uint8_t> rows, std::uint32_t width, std::uint32_t height,
                std::vector<std::uint8_t>& out) {
    const std::size_t stride = BytesPerRow(PixelLayout::kBitonal, width);
    if (rows.size() < stride * height) return Status::kBadFormat;
    std::unique_ptr<detail::G4Encoder> encoder;
    const Status opened = detail::OpenG4Encoder(width, height, encoder);
    if (opened != Status::kOk) return opened;
    for (std::uint32_t y = 0; y < height; ++y) {
        const Status status = encoder->WriteRow(rows.data() + stride * y);
        if (status != Status::kOk) return status;
    }
    return encoder->Finish(out);
}

}  // namespace zun::codecs
