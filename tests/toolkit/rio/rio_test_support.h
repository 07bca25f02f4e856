// Pictures for the raster I/O tests: drawn from text where a reader can see them, or from a
// pattern with the rows that break coders; files are anonymous temporary files.
#pragma once

#include <gtest/gtest.h>

#include <cstdio>
#include <memory>
#include <string>
#include <vector>

#include "toolkit/kestrix/picture/row_access.h"
#include "toolkit/kestrix/picture/tool_error.h"
#include "toolkit/kestrix/picture/tpicture.h"
#include "toolkit/rio/rio.h"

namespace zun::rio::testing {

using kestrix::TPicture;

struct PictureFree {
    void operator()(TPicture* p) const { kestrix::FreeTPicture(p); }
};
using PicturePtr = std::unique_ptr<TPicture, PictureFree>;

struct FileClose {
    void operator()(std::FILE* f) const { std::fclose(f); }
};
using FilePtr = std::unique_ptr<std::FILE, FileClose>;

// '#' is black, anything else white.
inline PicturePtr Picture(const std::vector<std::string>& rows, float dpi = 200) {
    PicturePtr picture(kestrix::AllocTPicture(static_cast<std::uint32_t>(rows.size()),
                                              static_cast<std::uint32_t>(rows[0].size())));
    picture->columnDpi = picture->rowDpi = dpi;
    for (std::uint32_t y = 0; y < rows.size(); ++y)
        for (std::uint32_t x = 0; x < rows[y].size(); ++x)
            if (rows[y][x] == '#')
                kestrix::PutRowSpanTPicture(picture.get(), y, x, x, kestrix::kBlack);
    return picture;
}

// Row 0 all black, row 1 all white, rows starting black, short runs and long ones.
inline PicturePtr PatternPicture(std::uint32_t width, std::uint32_t height, float columnDpi,
                                 float rowDpi) {
    PicturePtr picture(kestrix::AllocTPicture(height, width));
    picture->columnDpi = columnDpi;
    picture->rowDpi = rowDpi;
    for (std::uint32_t y = 0; y < height; ++y) {
        if (y == 1) continue;
        for (std::uint32_t x = 0; x < width; ++x) {
            const bool ink = y == 0 || x == 0 || (x * 7 + y * 3) % 11 < 4 || (y % 4 == 2 && x > 5);
            if (ink) kestrix::PutRowSpanTPicture(picture.get(), y, x, x, kestrix::kBlack);
        }
    }
    return picture;
}

// The picture as text, one string a row.
inline std::vector<std::string> Text(const TPicture* picture) {
    std::vector<std::string> rows;
    for (std::uint32_t y = 0; y < picture->height; ++y) {
        std::string row(picture->width, '.');
        for (std::uint32_t x = 0; x < picture->width; ++x)
            if (!kestrix::PixelIsWhiteTPicture(picture, static_cast<std::int32_t>(x),
                                               static_cast<std::int32_t>(y)))
                row[x] = '#';
        rows.push_back(std::move(row));
    }
    return rows;
}

inline FilePtr TempFile() {
    return FilePtr(std::tmpfile());
}

// Writes the picture in the format into a new temporary file, rewound; null when it failed.
inline FilePtr Exported(TPicture* picture, std::int32_t format, const void* header = nullptr) {
    FilePtr file = TempFile();
    RioStream* stream = rioOpenStream(file.get(), "w");
    const std::int32_t ok = ExportTPicture(stream, picture, format, header, nullptr, nullptr);
    rioCloseStream(stream);
    if (!ok) return nullptr;
    std::rewind(file.get());
    return file;
}

inline PicturePtr Imported(std::FILE* file, std::int32_t format, std::int32_t* outFormat = nullptr,
                           void** outHeader = nullptr) {
    RioStream* stream = rioOpenStream(file, "r");
    PicturePtr picture(ImportTPicture(stream, format, nullptr, outFormat, outHeader, nullptr));
    rioCloseStream(stream);
    return picture;
}

inline std::vector<std::uint8_t> Contents(std::FILE* file) {
    std::vector<std::uint8_t> bytes;
    std::rewind(file);
    int c;
    while ((c = std::fgetc(file)) != EOF) bytes.push_back(static_cast<std::uint8_t>(c));
    std::rewind(file);
    return bytes;
}

inline FilePtr FileWith(const std::vector<std::uint8_t>& bytes) {
    FilePtr file = TempFile();
    std::fwrite(bytes.data(), 1, bytes.size(), file.get());
    std::rewind(file.get());
    return file;
}

}  // namespace zun::rio::testing
