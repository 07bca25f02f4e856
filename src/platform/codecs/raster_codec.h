// Image file formats read and written one row at a time. The toolkit's raster I/O layer and the
// host's imaging library both stand on these readers and writers, so a format is decoded in one
// place only.
//
// A reader works over the bytes of a whole file held by the caller; it checks every size, offset
// and run against those bytes and never reads outside them. Rows come out top to bottom in one of
// four layouts:
//   bitonal  one bit a pixel, the leftmost pixel in the top bit of the first byte, 1 is ink
//            (black) whatever the file's photometric, padding bits 0;
//   grey8    one byte a pixel, 0 black, 255 white;
//   palette8 one byte a pixel, an index into the palette;
//   rgba32   four bytes a pixel: red, green, blue, alpha.
// A palette entry and an rgba32 pixel read as a little-endian 32-bit value have red in the lowest
// byte.
#pragma once

#include <cstddef>
#include <cstdint>
#include <memory>
#include <span>
#include <string_view>
#include <vector>

namespace zun::codecs {

enum class PixelLayout : std::uint8_t { kBitonal, kGrey8, kPalette8, kRgba32 };

// Bytes of one row of `width` pixels in the layout.
std::size_t BytesPerRow(PixelLayout layout, std::uint32_t width);

// The largest side a file may claim; larger headers are refused before anything is allocated.
inline constexpr std::uint32_t kMaxSide = 1u << 20;
// The largest number of pixels of an image that must be held whole to be decoded (interlaced or
// bottom-up compressed files).
inline constexpr std::uint64_t kMaxBufferedPixels = std::uint64_t{1} << 31;

enum class ResolutionUnit : std::uint8_t { kInch, kCentimetre };

// How TIFF pages are compressed (kOther: any other scheme libtiff reads, such as JPEG).
enum class TiffCompression : std::uint8_t { kNone, kG3, kG4, kLzw, kPackBits, kDeflate, kOther };

// Dots per inch on each axis; 0 where the file gives none.
struct Resolution {
    double xDpi = 0;
    double yDpi = 0;
};

// Millimetres per pixel and back. The way back snaps to a whole number of dots when it lies
// within rounding noise of one, so 87 dpi stays 87 after the trip and not 86.99999.
double MmPerPixelFromDpi(double dpi);
double DpiFromMmPerPixel(double mmPerPixel);
// Snaps a resolution read from a file (a float rational, or dots per centimetre times 2.54).
double SnapDpi(double dpi);

struct RasterInfo {
    std::uint32_t width = 0;
    std::uint32_t height = 0;
    PixelLayout layout = PixelLayout::kBitonal;
    std::vector<std::uint32_t> palette;  // palette8 only: RGBA entries
    Resolution resolution;
    ResolutionUnit unit = ResolutionUnit::kInch;  // as the file gives it, for writers to keep
    std::uint32_t pageCount = 1;                  // pages in the file (multi-page TIFF)
    // TIFF files only: how the first page is stored.
    TiffCompression compression = TiffCompression::kNone;
    bool tiled = false;
    bool bigEndian = false;
    std::uint32_t strips = 1;  // strips (or tiles) of the page
};

enum class Status : std::uint8_t {
    kOk,
    kDamaged,      // the row was delivered, but the data behind it is faulty or missing
    kUnsupported,  // a valid file of a kind that is not handled
    kBadFormat,    // not a file of the format, or a header that contradicts itself
    kTooLarge,     // a size beyond the limits
    kIoError,      // the encoder failed
    kNoMemory,
    kTurnedPage,  // a TIFF page whose orientation tag turns or mirrors it for viewers
};
const char* StatusText(Status status);
inline constexpr const char* kTurnedPageText =
    "the page is turned or mirrored by its TIFF orientation tag, which is not read; save it "
    "upright in another program first";

enum class FileFormat : std::uint8_t {
    kUnknown,
    kTiff,
    kCals,
    kPcx,
    kBmp,
    kPng,
    kJpeg,
    kGif,
    kTga
};

// The format by the file's first bytes; kUnknown when none matches.
FileFormat DetectFormat(std::span<const std::uint8_t> file);
// The format by the extension of a path or a bare extension, ignoring case; kUnknown when none.
FileFormat FormatFromExtension(std::string_view pathOrExtension);
const char* FormatName(FileFormat format);

struct WriteOptions {
    TiffCompression compression = TiffCompression::kG4;  // TIFF: G3 and G4 for bitonal only
    std::uint32_t rowsPerStrip = 0;                      // TIFF: 0 writes one strip
    std::uint32_t tileSide = 0;                          // TIFF: non-zero writes square tiles
    bool bigEndian = false;                              // TIFF byte order
    int jpegQuality = 90;
    bool appendPage = false;  // TIFF: add a page to the TIFF file already in the sink
    // TIFF: the file this one replaces. Its first page's tags that the writer does not set
    // (orientation, names, descriptions, dates, software ...) are written again, so that what
    // other programs show or know of the file stays as it was.
    std::span<const std::uint8_t> replacing;
};

class RowReader {
public:
    virtual ~RowReader() = default;
    const RasterInfo& Info() const { return info_; }
    // Fills `row` (BytesPerRow bytes) with the next row. kDamaged still fills the row (missing
    // pixels white); any other failure leaves the reader unusable.
    virtual Status ReadRow(std::uint8_t* row) = 0;

protected:
    RasterInfo info_;
};

class RowWriter {
public:
    virtual ~RowWriter() = default;
    // Takes the next row in the layout the writer was opened with.
    virtual Status WriteRow(const std::uint8_t* row) = 0;
    // Completes the file in the sink; call once after the last row.
    virtual Status Finish() = 0;
};

// A page this process made itself, a blank one say, may compress far beyond what the readers'
// guard lets through: its cost was chosen here, so a file of that many bytes may then hold up to
// that many bytes of image. The guard against a header that claims an absurd size stays for
// every other file.
void AcceptOwnPage(std::uint64_t fileBytes, std::uint64_t imageBytes);
// Whether a file of `fileBytes` bytes may hold `imageBytes` bytes of image as a page made here.
bool IsOwnPageCost(std::uint64_t imageBytes, std::uint64_t fileBytes);

// Opens a reader over `file`, which must outlive it. kUnknown detects the format.
Status OpenReader(std::span<const std::uint8_t> file, FileFormat format,
                  std::unique_ptr<RowReader>& reader);
// Opens a reader of page `page` (0 is the first) of a TIFF file.
Status OpenTiffPageReader(std::span<const std::uint8_t> file, std::uint32_t page,
                          std::unique_ptr<RowReader>& reader);
// Opens a writer that appends the file to `sink`. Layouts a format cannot store are converted
// (palette to RGB for JPEG, RGB refused for CALS...); kUnsupported when no conversion exists.
Status OpenWriter(std::vector<std::uint8_t>& sink, FileFormat format, const RasterInfo& info,
                  const WriteOptions& options, std::unique_ptr<RowWriter>& writer);
// Whether `format` can be written at all.
bool CanWrite(FileFormat format);

}  // namespace zun::codecs
