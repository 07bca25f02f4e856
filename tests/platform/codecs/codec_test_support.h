// Test images for the codecs: patterns that hold the cases that break coders (a first row all
// black, rows that start black, runs longer than 2560, widths that end inside a byte), whole-file
// encode and decode, and netpbm files for comparing against an independent implementation.
#pragma once

#include <gtest/gtest.h>

#include <cctype>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

#include "platform/codecs/raster_codec.h"
#include "platform/process_scratch.h"

namespace zun::codecs::testing {

struct Image {
    RasterInfo info;
    std::vector<std::vector<std::uint8_t>> rows;
    Status worst = Status::kOk;  // kDamaged when any row came out damaged
};

inline bool Ink(const Image& image, std::uint32_t x, std::uint32_t y) {
    return (image.rows[y][x / 8] >> (7 - x % 8)) & 1;
}

inline Image Pattern(PixelLayout layout, std::uint32_t width, std::uint32_t height,
                     double dpi = 300) {
    Image image;
    image.info.width = width;
    image.info.height = height;
    image.info.layout = layout;
    image.info.resolution = {dpi, dpi};
    if (layout == PixelLayout::kPalette8)
        image.info.palette = {0xff000000, 0xffffffff, 0xff0000ff, 0xff00ff00,
                              0xffff0000, 0xff808080, 0xff204060};
    for (std::uint32_t y = 0; y < height; ++y) {
        std::vector<std::uint8_t> row(BytesPerRow(layout, width), 0);
        for (std::uint32_t x = 0; x < width; ++x) {
            switch (layout) {
                case PixelLayout::kBitonal: {
                    // Row 0 all black, row 1 all white, then short runs and rows starting black.
                    const bool ink =
                        y == 0 ||
                        (y != 1 && (x == 0 || (x * 7 + y * 3) % 11 < 4 || (y % 4 == 2 && x > 5)));
                    if (ink) row[x / 8] |= static_cast<std::uint8_t>(0x80 >> (x % 8));
                    break;
                }
                case PixelLayout::kGrey8:
                    row[x] = static_cast<std::uint8_t>(x * 13 + y * 29);
                    break;
                case PixelLayout::kPalette8:
                    row[x] = static_cast<std::uint8_t>((x + 2 * y) % 7);
                    break;
                case PixelLayout::kRgba32:
                    row[4 * x] = static_cast<std::uint8_t>(x * 3);
                    row[4 * x + 1] = static_cast<std::uint8_t>(y * 5);
                    row[4 * x + 2] = static_cast<std::uint8_t>(x ^ y);
                    row[4 * x + 3] = 255;
                    break;
            }
        }
        image.rows.push_back(std::move(row));
    }
    return image;
}

inline Status Encode(const Image& image, FileFormat format, const WriteOptions& options,
                     std::vector<std::uint8_t>& file) {
    std::unique_ptr<RowWriter> writer;
    if (const Status opened = OpenWriter(file, format, image.info, options, writer);
        opened != Status::kOk)
        return opened;
    for (const auto& row : image.rows)
        if (const Status wrote = writer->WriteRow(row.data()); wrote != Status::kOk) return wrote;
    return writer->Finish();
}

inline Status Decode(std::span<const std::uint8_t> file, Image& image,
                     FileFormat format = FileFormat::kUnknown) {
    std::unique_ptr<RowReader> reader;
    if (const Status opened = OpenReader(file, format, reader); opened != Status::kOk)
        return opened;
    image.info = reader->Info();
    image.rows.clear();
    for (std::uint32_t y = 0; y < image.info.height; ++y) {
        std::vector<std::uint8_t> row(BytesPerRow(image.info.layout, image.info.width));
        const Status read = reader->ReadRow(row.data());
        if (read == Status::kDamaged) {
            image.worst = Status::kDamaged;
        } else if (read != Status::kOk) {
            return read;
        }
        image.rows.push_back(std::move(row));
    }
    return Status::kOk;
}

// Every pixel as RGBA, whatever the layout.
inline std::vector<std::uint32_t> ColoursOf(const Image& image) {
    std::vector<std::uint32_t> all;
    for (std::uint32_t y = 0; y < image.info.height; ++y) {
        const auto& row = image.rows[y];
        for (std::uint32_t x = 0; x < image.info.width; ++x) {
            std::uint32_t c = 0;
            switch (image.info.layout) {
                case PixelLayout::kBitonal:
                    c = (row[x / 8] & (0x80 >> (x % 8))) ? 0xff000000 : 0xffffffff;
                    break;
                case PixelLayout::kGrey8:
                    c = 0xff000000u | row[x] | (row[x] << 8) | (row[x] << 16);
                    break;
                case PixelLayout::kPalette8:
                    c = image.info.palette.at(row[x]) | 0xff000000u;
                    break;
                case PixelLayout::kRgba32:
                    c = row[4 * x] | (row[4 * x + 1] << 8) | (row[4 * x + 2] << 16) |
                        (static_cast<std::uint32_t>(row[4 * x + 3]) << 24);
                    break;
            }
            all.push_back(c);
        }
    }
    return all;
}

inline std::string TempPath(const std::string& name) {
    static const ProcessScratch scratch("zun_codecs_");
    return (scratch / name).string();
}

inline void WriteFile(const std::string& path, std::span<const std::uint8_t> bytes) {
    std::ofstream out(path, std::ios::binary);
    out.write(reinterpret_cast<const char*>(bytes.data()),
              static_cast<std::streamsize>(bytes.size()));
}

inline std::vector<std::uint8_t> ReadFile(const std::string& path) {
    std::ifstream in(path, std::ios::binary);
    return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}

inline bool HaveTool(const std::string& tool) {
    return std::system(("command -v " + tool + " > /dev/null 2>&1").c_str()) == 0;
}

// Runs a shell line of netpbm tools on files the test made; true when it succeeded.
inline bool RunTool(const std::string& line) {
    return std::system((line + " 2>/dev/null").c_str()) == 0;
}

// A plain PNM (P4 bitonal, P5 grey, P6 colour) of the image.
inline std::vector<std::uint8_t> ToPnm(const Image& image) {
    const RasterInfo& info = image.info;
    const bool bitonal = info.layout == PixelLayout::kBitonal;
    const bool grey = info.layout == PixelLayout::kGrey8;
    std::string header = std::string(bitonal ? "P4"
                                     : grey  ? "P5"
                                             : "P6") +
                         "\n" + std::to_string(info.width) + " " + std::to_string(info.height) +
                         "\n" + (bitonal ? "" : "255\n");
    std::vector<std::uint8_t> out(header.begin(), header.end());
    const auto colours = ColoursOf(image);
    for (std::uint32_t y = 0; y < info.height; ++y) {
        if (bitonal || grey) {
            out.insert(out.end(), image.rows[y].begin(), image.rows[y].end());
            continue;
        }
        for (std::uint32_t x = 0; x < info.width; ++x) {
            const std::uint32_t c = colours[std::size_t{y} * info.width + x];
            out.push_back(static_cast<std::uint8_t>(c));
            out.push_back(static_cast<std::uint8_t>(c >> 8));
            out.push_back(static_cast<std::uint8_t>(c >> 16));
        }
    }
    return out;
}

// Reads a binary PNM (P4, P5, P6) into an image; false when it is not one.
inline bool FromPnm(const std::vector<std::uint8_t>& bytes, Image& image) {
    std::size_t at = 0;
    auto token = [&]() {
        std::string text;
        while (at < bytes.size()) {
            const char c = static_cast<char>(bytes[at]);
            if (c == '#') {
                while (at < bytes.size() && bytes[at] != '\n') ++at;
            } else if (std::isspace(static_cast<unsigned char>(c))) {
                ++at;
                if (!text.empty()) return text;
            } else {
                text += c;
                ++at;
            }
        }
        return text;
    };
    const std::string magic = token();
    if (magic != "P4" && magic != "P5" && magic != "P6") return false;
    image.info = RasterInfo();
    image.info.width = static_cast<std::uint32_t>(std::stoul(token()));
    image.info.height = static_cast<std::uint32_t>(std::stoul(token()));
    if (magic != "P4" && std::stoul(token()) != 255) return false;
    image.info.layout = magic == "P4"   ? PixelLayout::kBitonal
                        : magic == "P5" ? PixelLayout::kGrey8
                                        : PixelLayout::kRgba32;
    image.rows.clear();
    const std::size_t stored = magic == "P6" ? std::size_t{image.info.width} * 3
                                             : BytesPerRow(image.info.layout, image.info.width);
    for (std::uint32_t y = 0; y < image.info.height; ++y) {
        if (at + stored > bytes.size()) return false;
        std::vector<std::uint8_t> row(BytesPerRow(image.info.layout, image.info.width));
        if (magic == "P6") {
            for (std::uint32_t x = 0; x < image.info.width; ++x) {
                row[4 * x] = bytes[at + 3 * x];
                row[4 * x + 1] = bytes[at + 3 * x + 1];
                row[4 * x + 2] = bytes[at + 3 * x + 2];
                row[4 * x + 3] = 255;
            }
        } else {
            std::copy_n(bytes.begin() + static_cast<std::ptrdiff_t>(at), stored, row.begin());
        }
        at += stored;
        image.rows.push_back(std::move(row));
    }
    return true;
}

}  // namespace zun::codecs::testing
