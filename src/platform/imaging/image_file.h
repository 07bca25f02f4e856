// Image files for the host's imaging library: reading the first page of any file the codecs know
// (TIFF, CALS, PCX, BMP, PNG, JPEG, GIF, TGA) into an image, probing a file's size and
// resolution, and writing an image to a file in the format its extension names, ignoring case
// (TIFF, G4 when bitonal; CALS; PCX; BMP; PNG; JPEG). Resolutions travel in millimetres per pixel,
// as the host keeps them; a file without one gives 0.
//
// Files are replaced, never overwritten: a failed write leaves the old file as it was. Writing a
// TIFF over one of several pages replaces its first page and keeps the others; when one of them
// cannot be copied whole the write is refused with kWouldLosePages.
#pragma once

#include <cstdint>
#include <filesystem>

#include "platform/imaging/image.h"

namespace Atil {

enum class FileStatus : std::int32_t {
    kOk = 0,
    kNotFound,
    kNotAnImage,   // no format recognised, or a header that makes no sense
    kUnsupported,  // a kind of file or an extension not handled, or a model the format cannot hold
    kTooLarge,
    kDamaged,  // read, but rows were missing or faulty (the image holds what was readable)
    kWriteFailed,
    kWouldLosePages,  // the target is a multi-page TIFF
    kNoMemory,
    kTurnedPage,  // a TIFF page that viewers turn or mirror by its orientation tag
};
const char* FileStatusText(FileStatus status);

// Millimetres per pixel along a row (x) and down a column (y); 0 when unknown.
struct FileResolution {
    double xMmPerPixel = 0;
    double yMmPerPixel = 0;
};

struct FileProbe {
    Size size;
    std::int32_t bitsPerPixel = 0;  // 1, 8, 24 or 32
    FileResolution resolution;
    std::int32_t pageCount = 1;
};

// Reads the first page. kDamaged still fills `image`, and `firstDamagedRow` (when given) is the
// first row, counted from 0 at the top, that was missing or faulty.
FileStatus ReadImageFile(const std::filesystem::path& path, Image& image,
                         FileResolution* resolution = nullptr,
                         std::int32_t* firstDamagedRow = nullptr);
FileStatus ProbeImageFile(const std::filesystem::path& path, FileProbe& probe);
FileStatus WriteImageToFile(const Image& image, const std::filesystem::path& path,
                            const FileResolution& resolution);

}  // namespace Atil
