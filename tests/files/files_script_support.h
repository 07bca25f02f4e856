// What the file commands' script tests share besides the image harness: bitonal pages read from
// any raster file the codecs know (with what the file says of itself), CALS files written, and
// the bytes of files for telling that one was left alone.
#pragma once

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <memory>
#include <stdexcept>
#include <string>
#include <vector>

#include "image/script_harness.h"
#include "platform/codecs/raster_codec.h"

namespace filestest {

inline std::filesystem::path Example(const std::string& name) {
    return std::filesystem::path(ZUN_TEST_EXAMPLES) / name;
}

inline bool Mentions(const imagetest::RunResult& run, const std::string& text) {
    return run.output.find(text) != std::string::npos;
}

inline bool ToolInstalled(const std::string& tool) {
    return std::system(("command -v " + tool + " > /dev/null 2>&1").c_str()) == 0;
}

struct ReadBack {
    imagetest::Page page;
    zun::codecs::FileFormat format = zun::codecs::FileFormat::kUnknown;
    zun::codecs::RasterInfo info;
};

inline std::string Bytes(const std::filesystem::path& path) {
    std::ifstream in(path, std::ios::binary);
    return std::string(std::istreambuf_iterator<char>(in), {});
}

inline ReadBack ReadBitonal(const std::filesystem::path& path) {
    const std::string text = Bytes(path);
    const std::span<const uint8_t> bytes(reinterpret_cast<const uint8_t*>(text.data()),
                                         text.size());
    ReadBack result;
    result.format = zun::codecs::DetectFormat(bytes);
    std::unique_ptr<zun::codecs::RowReader> reader;
    if (zun::codecs::OpenReader(bytes, result.format, reader) != zun::codecs::Status::kOk)
        throw std::runtime_error("not a readable raster file: " + path.string());
    result.info = reader->Info();
    if (result.info.layout != zun::codecs::PixelLayout::kBitonal)
        throw std::runtime_error("not bitonal: " + path.string());
    imagetest::Page& page = result.page;
    page.width = static_cast<int32_t>(result.info.width);
    page.height = static_cast<int32_t>(result.info.height);
    page.dpi = result.info.resolution.xDpi;
    page.ink.assign(page.height, std::vector<bool>(page.width, false));
    std::vector<uint8_t> row(zun::codecs::BytesPerRow(result.info.layout, result.info.width));
    for (int32_t y = 0; y < page.height; ++y) {
        if (reader->ReadRow(row.data()) != zun::codecs::Status::kOk)
            throw std::runtime_error("cannot read a row of " + path.string());
        for (int32_t x = 0; x < page.width; ++x)
            page.ink[y][x] = (row[x / 8] & (0x80 >> (x % 8))) != 0;
    }
    return result;
}

inline void WriteCals(const imagetest::Page& page, const std::filesystem::path& path) {
    zun::codecs::RasterInfo info;
    info.width = page.width;
    info.height = page.height;
    info.layout = zun::codecs::PixelLayout::kBitonal;
    info.resolution = {page.dpi, page.dpi};
    std::vector<uint8_t> bytes;
    std::unique_ptr<zun::codecs::RowWriter> writer;
    if (zun::codecs::OpenWriter(bytes, zun::codecs::FileFormat::kCals, info, {}, writer) !=
        zun::codecs::Status::kOk)
        throw std::runtime_error("cannot start the CALS writer");
    std::vector<uint8_t> row(zun::codecs::BytesPerRow(info.layout, info.width));
    for (int32_t y = 0; y < page.height; ++y) {
        std::fill(row.begin(), row.end(), 0);
        for (int32_t x = 0; x < page.width; ++x)
            if (page.ink[y][x]) row[x / 8] |= static_cast<uint8_t>(0x80 >> (x % 8));
        writer->WriteRow(row.data());
    }
    writer->Finish();
    std::ofstream(path, std::ios::binary)
        .write(reinterpret_cast<const char*>(bytes.data()),
               static_cast<std::streamsize>(bytes.size()));
}

// A page with structure in both directions, so that a turned or shifted copy differs.
inline imagetest::Page Scan(int32_t width = 600, int32_t height = 400, double dpi = 200) {
    return imagetest::MakePage(width, height, dpi, [](int32_t x, int32_t y) {
        return (x * 7 + y * 3) % 13 < 4 || (y > 50 && y < 60) || x == 2 * y;
    });
}

}  // namespace filestest
