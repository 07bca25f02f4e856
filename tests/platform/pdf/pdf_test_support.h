// What the PDF tests share: pictures given as functions of the pixel, raster files written and
// read back through the codecs, scratch folders and the reference tools.
#pragma once

#include <gtest/gtest.h>

#include <unistd.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <functional>
#include <iterator>
#include <string>
#include <vector>

#include "platform/codecs/raster_codec.h"

namespace pdftest {

using zun::codecs::PixelLayout;

// Rows in a codecs layout, with the layout's pixel values: 0/1 ink, grey, index, RGBA.
struct Raster {
    zun::codecs::RasterInfo info;
    std::vector<std::vector<std::uint8_t>> rows;

    std::uint32_t At(std::uint32_t x, std::uint32_t y) const {
        const auto& row = rows[y];
        switch (info.layout) {
            case PixelLayout::kBitonal:
                return (row[x / 8] >> (7 - x % 8)) & 1;
            case PixelLayout::kGrey8:
            case PixelLayout::kPalette8:
                return row[x];
            case PixelLayout::kRgba32:
                return row[4 * x] | (row[4 * x + 1] << 8) | (row[4 * x + 2] << 16);
        }
        return 0;
    }
};

inline Raster MakeRaster(PixelLayout layout, std::uint32_t width, std::uint32_t height, double dpi,
                         const std::function<std::uint32_t(int, int)>& pixel) {
    Raster raster;
    raster.info.width = width;
    raster.info.height = height;
    raster.info.layout = layout;
    raster.info.resolution = {dpi, dpi};
    for (std::uint32_t y = 0; y < height; ++y) {
        std::vector<std::uint8_t> row(zun::codecs::BytesPerRow(layout, width), 0);
        for (std::uint32_t x = 0; x < width; ++x) {
            const std::uint32_t v = pixel(static_cast<int>(x), static_cast<int>(y));
            switch (layout) {
                case PixelLayout::kBitonal:
                    if (v) row[x / 8] |= static_cast<std::uint8_t>(0x80 >> (x % 8));
                    break;
                case PixelLayout::kGrey8:
                case PixelLayout::kPalette8:
                    row[x] = static_cast<std::uint8_t>(v);
                    break;
                case PixelLayout::kRgba32:
                    for (int k = 0; k < 3; ++k)
                        row[4 * x + k] = static_cast<std::uint8_t>(v >> (8 * k));
                    row[4 * x + 3] = 255;
                    break;
            }
        }
        raster.rows.push_back(row);
    }
    return raster;
}

inline std::vector<std::uint8_t> ReadBytes(const std::filesystem::path& path) {
    std::ifstream in(path, std::ios::binary);
    return std::vector<std::uint8_t>(std::istreambuf_iterator<char>(in), {});
}

inline void WriteBytes(const std::filesystem::path& path, const std::string& bytes) {
    std::ofstream(path, std::ios::binary) << bytes;
}

inline std::vector<std::uint8_t> Encode(const Raster& raster, zun::codecs::FileFormat format,
                                        zun::codecs::WriteOptions options = {}) {
    std::vector<std::uint8_t> sink;
    std::unique_ptr<zun::codecs::RowWriter> writer;
    EXPECT_EQ(zun::codecs::OpenWriter(sink, format, raster.info, options, writer),
              zun::codecs::Status::kOk);
    if (!writer) return sink;
    for (const auto& row : raster.rows)
        EXPECT_EQ(writer->WriteRow(row.data()), zun::codecs::Status::kOk);
    EXPECT_EQ(writer->Finish(), zun::codecs::Status::kOk);
    return sink;
}

inline Raster ReadRaster(const std::filesystem::path& path) {
    const std::vector<std::uint8_t> bytes = ReadBytes(path);
    Raster raster;
    std::unique_ptr<zun::codecs::RowReader> reader;
    const zun::codecs::Status opened =
        zun::codecs::OpenReader(bytes, zun::codecs::FileFormat::kUnknown, reader);
    EXPECT_EQ(opened, zun::codecs::Status::kOk) << path;
    if (!reader) return raster;
    raster.info = reader->Info();
    for (std::uint32_t y = 0; y < raster.info.height; ++y) {
        std::vector<std::uint8_t> row(
            zun::codecs::BytesPerRow(raster.info.layout, raster.info.width));
        EXPECT_EQ(reader->ReadRow(row.data()), zun::codecs::Status::kOk);
        raster.rows.push_back(row);
    }
    return raster;
}

// The number of pixels whose colour differs, compared as RGB (a palette entry by its colour,
// a bitonal pixel as black or white), so that images in different layouts compare.
inline std::uint32_t Rgb(const Raster& raster, std::uint32_t x, std::uint32_t y) {
    const std::uint32_t v = raster.At(x, y);
    switch (raster.info.layout) {
        case PixelLayout::kBitonal:
            return v ? 0 : 0xffffff;
        case PixelLayout::kGrey8:
            return v | (v << 8) | (v << 16);
        case PixelLayout::kPalette8:
            return raster.info.palette[v] & 0xffffff;
        case PixelLayout::kRgba32:
            return v;
    }
    return 0;
}

inline int64_t CountDifferences(const Raster& a, const Raster& b) {
    if (a.info.width != b.info.width || a.info.height != b.info.height) return -1;
    int64_t differences = 0;
    for (std::uint32_t y = 0; y < a.info.height; ++y)
        for (std::uint32_t x = 0; x < a.info.width; ++x)
            if (Rgb(a, x, y) != Rgb(b, x, y)) ++differences;
    return differences;
}

class ScratchFolder {
public:
    explicit ScratchFolder(const std::string& name) {
        path_ = std::filesystem::temp_directory_path() /
                ("zun_pdf_" + name + "_" + std::to_string(::getpid()));
        std::filesystem::remove_all(path_);
        std::filesystem::create_directories(path_);
    }
    ~ScratchFolder() { std::filesystem::remove_all(path_); }
    std::filesystem::path operator/(const std::string& name) const { return path_ / name; }

private:
    std::filesystem::path path_;
};

inline bool ToolInstalled(const std::string& tool) {
    return std::system(("command -v " + tool + " > /dev/null 2>&1").c_str()) == 0;
}

}  // namespace pdftest
