// The front of the codecs: format detection by content and by extension, the choice of reader and
// writer, resolution conversions and the row conversions the writers share.
#include <algorithm>
#include <cctype>
#include <cmath>
#include <mutex>
#include <string>
#include <utility>
#include <vector>

#include "platform/codecs/codec_internal.h"

namespace zun::codecs {

namespace {

constexpr double kMillimetresPerInch = 25.4;
// A resolution within this fraction of a whole number of dots is that number: float rationals and
// the centimetre and millimetre conversions leave errors far below it.
constexpr double kDpiSnapTolerance = 1e-5;
constexpr std::size_t kCalsRecordBytes = 128;
constexpr std::size_t kCalsHeaderBytes = 16 * kCalsRecordBytes;

Status OpenFormatReader(std::span<const std::uint8_t> file, FileFormat format,
                        std::unique_ptr<RowReader>& reader);

bool StartsWith(std::span<const std::uint8_t> file, std::string_view magic) {
    return file.size() >= magic.size() &&
           std::equal(magic.begin(), magic.end(), file.begin(),
                      [](char a, std::uint8_t b) { return static_cast<std::uint8_t>(a) == b; });
}

bool LooksLikeCals(std::span<const std::uint8_t> file) {
    const std::size_t length = std::min(file.size(), kCalsHeaderBytes);
    const std::string header(file.begin(), file.begin() + static_cast<std::ptrdiff_t>(length));
    return header.find("rtype:") != std::string::npos &&
           header.find("rpelcnt:") != std::string::npos;
}

bool LooksLikePcx(std::span<const std::uint8_t> file) {
    if (file.size() < 128 || file[0] != 0x0a || file[1] > 5 || file[2] > 1) return false;
    const std::uint8_t bits = file[3];
    return bits == 1 || bits == 2 || bits == 4 || bits == 8;
}

bool LooksLikeTga(std::span<const std::uint8_t> file) {
    if (file.size() < 18) return false;
    const std::uint8_t mapType = file[1], imageType = file[2], depth = file[16];
    const bool typeOk = imageType == 1 || imageType == 2 || imageType == 3 || imageType == 9 ||
                        imageType == 10 || imageType == 11;
    const bool depthOk = depth == 8 || depth == 15 || depth == 16 || depth == 24 || depth == 32;
    const std::uint32_t width = file[12] | (file[13] << 8), height = file[14] | (file[15] << 8);
    return mapType <= 1 && typeOk && depthOk && width > 0 && height > 0;
}

}  // namespace

std::size_t BytesPerRow(PixelLayout layout, std::uint32_t width) {
    switch (layout) {
        case PixelLayout::kBitonal:
            return (static_cast<std::size_t>(width) + 7) / 8;
        case PixelLayout::kGrey8:
        case PixelLayout::kPalette8:
            return width;
        case PixelLayout::kRgba32:
            return static_cast<std::size_t>(width) * 4;
    }
    return 0;
}

double MmPerPixelFromDpi(double dpi) {
    return dpi > 0 ? kMillimetresPerInch / dpi : 0;
}

double DpiFromMmPerPixel(double mmPerPixel) {
    return mmPerPixel > 0 ? SnapDpi(kMillimetresPerInch / mmPerPixel) : 0;
}

double SnapDpi(double dpi) {
    if (!(dpi > 0) || !std::isfinite(dpi)) return 0;
    const double whole = std::round(dpi);
    if (whole > 0 && std::fabs(dpi - whole) <= kDpiSnapTolerance * whole) return whole;
    return dpi;
}

const char* StatusText(Status status) {
    switch (status) {
        case Status::kOk:
            return "no error";
        case Status::kDamaged:
            return "the file is damaged";
        case Status::kUnsupported:
            return "this kind of image file is not supported";
        case Status::kBadFormat:
            return "the file is not an image file of its format";
        case Status::kTooLarge:
            return "the image is too large";
        case Status::kIoError:
            return "the image could not be encoded";
        case Status::kNoMemory:
            return "out of memory";
        case Status::kTurnedPage:
            return kTurnedPageText;
    }
    return "unknown error";
}

FileFormat DetectFormat(std::span<const std::uint8_t> file) {
    if (StartsWith(file, std::string_view("II*\0", 4)) ||
        StartsWith(file, std::string_view("MM\0*", 4)) ||
        StartsWith(file, std::string_view("II+\0", 4)) ||
        StartsWith(file, std::string_view("MM\0+", 4)))
        return FileFormat::kTiff;
    if (StartsWith(file, "\x89PNG\r\n\x1a\n")) return FileFormat::kPng;
    if (StartsWith(file, "\xff\xd8\xff")) return FileFormat::kJpeg;
    if (StartsWith(file, "GIF87a") || StartsWith(file, "GIF89a")) return FileFormat::kGif;
    if (StartsWith(file, "BM")) return FileFormat::kBmp;
    if (LooksLikeCals(file)) return FileFormat::kCals;
    if (LooksLikePcx(file)) return FileFormat::kPcx;
    if (LooksLikeTga(file)) return FileFormat::kTga;
    return FileFormat::kUnknown;
}

FileFormat FormatFromExtension(std::string_view path) {
    const std::size_t dot = path.find_last_of('.');
    const std::size_t slash = path.find_last_of("/\\");
    std::string_view extension = path;
    if (dot != std::string_view::npos && (slash == std::string_view::npos || dot > slash))
        extension = path.substr(dot + 1);
    std::string lower(extension);
    std::transform(lower.begin(), lower.end(), lower.begin(),
                   [](unsigned char c) { return static_cast<char>(std::tolower(c)); });
    struct Entry {
        const char* extension;
        FileFormat format;
    };
    static constexpr Entry kTable[] = {
        {"tif", FileFormat::kTiff}, {"tiff", FileFormat::kTiff}, {"cg4", FileFormat::kCals},
        {"cal", FileFormat::kCals}, {"cals", FileFormat::kCals}, {"pcx", FileFormat::kPcx},
        {"bmp", FileFormat::kBmp},  {"dib", FileFormat::kBmp},   {"rle", FileFormat::kBmp},
        {"png", FileFormat::kPng},  {"jpg", FileFormat::kJpeg},  {"jpeg", FileFormat::kJpeg},
        {"jpe", FileFormat::kJpeg}, {"gif", FileFormat::kGif},   {"tga", FileFormat::kTga},
    };
    for (const Entry& entry : kTable)
        if (lower == entry.extension) return entry.format;
    return FileFormat::kUnknown;
}

const char* FormatName(FileFormat format) {
    switch (format) {
        case FileFormat::kTiff:
            return "TIFF";
        case FileFormat::kCals:
            return "CALS";
        case FileFormat::kPcx:
            return "PCX";
        case FileFormat::kBmp:
            return "BMP";
        case FileFormat::kPng:
            return "PNG";
        case FileFormat::kJpeg:
            return "JPEG";
        case FileFormat::kGif:
            return "GIF";
        case FileFormat::kTga:
            return "TGA";
        case FileFormat::kUnknown:
            break;
    }
    return "unknown";
}

Status OpenReader(std::span<const std::uint8_t> file, FileFormat format,
                  std::unique_ptr<RowReader>& reader) {
    const Status opened = OpenFormatReader(file, format, reader);
    if (opened != Status::kOk) return opened;
    // Rows that no byte of the file could hold would still cost time to deliver, one by one.
    const RasterInfo& info = reader->Info();
    const Status fits = detail::CheckBuffer(
        std::uint64_t{BytesPerRow(info.layout, info.width)} * info.height, file.size());
    if (fits != Status::kOk) reader.reset();
    return fits;
}

namespace {

Status OpenFormatReader(std::span<const std::uint8_t> file, FileFormat format,
                        std::unique_ptr<RowReader>& reader) {
    reader.reset();
    if (format == FileFormat::kUnknown) format = DetectFormat(file);
    try {
        switch (format) {
            case FileFormat::kTiff:
                return detail::OpenTiffReader(file, reader);
            case FileFormat::kCals:
                return detail::OpenCalsReader(file, reader);
            case FileFormat::kPcx:
                return detail::OpenPcxReader(file, reader);
            case FileFormat::kBmp:
                return detail::OpenBmpReader(file, reader);
            case FileFormat::kPng:
                return detail::OpenPngReader(file, reader);
            case FileFormat::kJpeg:
                return detail::OpenJpegReader(file, reader);
            case FileFormat::kGif:
                return detail::OpenGifReader(file, reader);
            case FileFormat::kTga:
                return detail::OpenTgaReader(file, reader);
            case FileFormat::kUnknown:
                break;
        }
    } catch (const std::bad_alloc&) {
        reader.reset();
        return Status::kNoMemory;
    }
    return Status::kBadFormat;
}

}  // namespace

bool CanWrite(FileFormat format) {
    return format == FileFormat::kTiff || format == FileFormat::kCals ||
           format == FileFormat::kPcx || format == FileFormat::kBmp || format == FileFormat::kPng ||
           format == FileFormat::kJpeg;
}

Status OpenWriter(std::vector<std::uint8_t>& sink, FileFormat format, const RasterInfo& info,
                  const WriteOptions& options, std::unique_ptr<RowWriter>& writer) {
    writer.reset();
    if (const Status sides = detail::CheckSides(info.width, info.height); sides != Status::kOk)
        return sides;
    if (info.layout == PixelLayout::kPalette8 &&
        (info.palette.empty() || info.palette.size() > 256))
        return Status::kBadFormat;
    try {
        switch (format) {
            case FileFormat::kTiff:
                return detail::OpenTiffWriter(sink, info, options, writer);
            case FileFormat::kCals:
                return detail::OpenCalsWriter(sink, info, writer);
            case FileFormat::kPcx:
                return detail::OpenPcxWriter(sink, info, writer);
            case FileFormat::kBmp:
                return detail::OpenBmpWriter(sink, info, writer);
            case FileFormat::kPng:
                return detail::OpenPngWriter(sink, info, writer);
            case FileFormat::kJpeg:
                return detail::OpenJpegWriter(sink, info, options, writer);
            default:
                break;
        }
    } catch (const std::bad_alloc&) {
        writer.reset();
        return Status::kNoMemory;
    }
    return Status::kUnsupported;
}

namespace {

// The file and image sizes of the pages made here, behind one lock: pages are made and read on
// any thread.
struct OwnPages {
    std::mutex lock;
    std::vector<std::pair<std::uint64_t, std::uint64_t>> costs;  // file bytes, image bytes
};

OwnPages& Own() {
    static OwnPages pages;
    return pages;
}

// Whether a page made here had a file of `fileBytes` bytes and at least `imageBytes` of image;
// the caller holds the lock.
bool Covered(const OwnPages& pages, std::uint64_t fileBytes, std::uint64_t imageBytes) {
    for (const auto& [file, image] : pages.costs)
        if (file == fileBytes && imageBytes <= image) return true;
    return false;
}

}  // namespace

void AcceptOwnPage(std::uint64_t fileBytes, std::uint64_t imageBytes) {
    OwnPages& pages = Own();
    std::lock_guard<std::mutex> hold(pages.lock);
    if (!Covered(pages, fileBytes, imageBytes)) pages.costs.emplace_back(fileBytes, imageBytes);
}

bool IsOwnPageCost(std::uint64_t imageBytes, std::uint64_t fileBytes) {
    OwnPages& pages = Own();
    std::lock_guard<std::mutex> hold(pages.lock);
    return Covered(pages, fileBytes, imageBytes);
}

namespace detail {

Status CheckSides(std::uint64_t width, std::uint64_t height) {
    if (width == 0 || height == 0) return Status::kBadFormat;
    if (width > kMaxSide || height > kMaxSide) return Status::kTooLarge;
    return Status::kOk;
}

Status CheckBuffer(std::uint64_t bufferBytes, std::size_t fileBytes) {
    constexpr std::uint64_t kHardLimit = std::uint64_t{1} << 32;
    constexpr std::uint64_t kAlwaysAllowed = std::uint64_t{1} << 26;
    constexpr std::uint64_t kMaxExpansion = 4096;
    if (bufferBytes > kHardLimit) return Status::kTooLarge;
    if (bufferBytes > kAlwaysAllowed && bufferBytes / kMaxExpansion > fileBytes &&
        !IsOwnPageCost(bufferBytes, fileBytes))
        return Status::kTooLarge;
    return Status::kOk;
}

int InkIndexOfTwoColours(std::uint32_t first, std::uint32_t second) {
    return Luminance(first) < Luminance(second) ? 0 : 1;
}

double DpiFromPixelsPerMetre(std::int64_t ppm) {
    constexpr double kMetresPerInch = 0.0254;
    if (ppm <= 0) return 0;
    const double dpi = static_cast<double>(ppm) * kMetresPerInch;
    const double whole = std::round(dpi);
    return std::fabs(dpi - whole) <= 0.5 * kMetresPerInch + 1e-9 ? whole : dpi;
}

std::uint32_t PixelsPerMetreFromDpi(double dpi) {
    constexpr double kMetresPerInch = 0.0254;
    return dpi > 0 && dpi < 1e6 ? static_cast<std::uint32_t>(std::lround(dpi / kMetresPerInch)) : 0;
}

bool IsGreyRamp(const std::vector<std::uint32_t>& palette) {
    if (palette.size() != 256) return false;
    for (std::uint32_t i = 0; i < 256; ++i)
        if ((palette[i] & 0xffffff) != (Rgba(i, i, i) & 0xffffff)) return false;
    return true;
}

void ClearBitonalPadding(std::uint8_t* row, std::uint32_t width) {
    if (width % 8 != 0) row[width / 8] &= static_cast<std::uint8_t>(0xff00 >> (width % 8));
}

void InvertBitonal(std::uint8_t* row, std::uint32_t width) {
    const std::size_t bytes = BytesPerRow(PixelLayout::kBitonal, width);
    for (std::size_t i = 0; i < bytes; ++i) row[i] = static_cast<std::uint8_t>(~row[i]);
    ClearBitonalPadding(row, width);
}

void RowToRgba(const RasterInfo& info, const std::uint8_t* row, std::uint32_t* out) {
    const std::uint32_t width = info.width;
    switch (info.layout) {
        case PixelLayout::kBitonal:
            for (std::uint32_t x = 0; x < width; ++x)
                out[x] = (row[x >> 3] & (0x80 >> (x & 7))) ? Rgba(0, 0, 0) : Rgba(255, 255, 255);
            break;
        case PixelLayout::kGrey8:
            for (std::uint32_t x = 0; x < width; ++x) out[x] = Rgba(row[x], row[x], row[x]);
            break;
        case PixelLayout::kPalette8:
            for (std::uint32_t x = 0; x < width; ++x)
                out[x] = row[x] < info.palette.size() ? info.palette[row[x]] : Rgba(0, 0, 0);
            break;
        case PixelLayout::kRgba32:
            for (std::uint32_t x = 0; x < width; ++x) {
                const std::uint8_t* p = row + 4 * static_cast<std::size_t>(x);
                out[x] = Rgba(p[0], p[1], p[2], p[3]);
            }
            break;
    }
}

void RowToGrey(const RasterInfo& info, const std::uint8_t* row, std::uint8_t* out) {
    if (info.layout == PixelLayout::kGrey8) {
        std::memcpy(out, row, info.width);
        return;
    }
    std::vector<std::uint32_t> rgba(info.width);
    RowToRgba(info, row, rgba.data());
    for (std::uint32_t x = 0; x < info.width; ++x)
        out[x] = static_cast<std::uint8_t>(Luminance(rgba[x]));
}

}  // namespace detail

}  // namespace zun::codecs
