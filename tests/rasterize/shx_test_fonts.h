// Small SHX font files made by the tests, in the three kinds, and a sink that records strokes.
#pragma once

#include <unistd.h>
#include <cmath>
#include <cstdint>
#include <filesystem>
#include <fstream>
#include <string>
#include <utility>
#include <vector>

#include "rasterize/shx_font.h"
#include "rasterize/shx_shape.h"

namespace shxtest {

using Bytes = std::vector<uint8_t>;
// A shape: its number and its definition (name, terminator, specification bytes).
using Shape = std::pair<int32_t, Bytes>;

inline Bytes Definition(const std::string& name, const Bytes& spec) {
    Bytes out(name.begin(), name.end());
    out.push_back(0);
    out.insert(out.end(), spec.begin(), spec.end());
    return out;
}

inline void PutShort(Bytes& out, int32_t value) {
    out.push_back(static_cast<uint8_t>(value & 0xff));
    out.push_back(static_cast<uint8_t>((value >> 8) & 0xff));
}

inline void PutInt(Bytes& out, int32_t value) {
    PutShort(out, value & 0xffff);
    PutShort(out, (value >> 16) & 0xffff);
}

inline Bytes ShapesFile(const std::vector<Shape>& shapes, const std::string& version = "1.0") {
    const std::string header = "AutoCAD-86 shapes " + version + "\r\n\x1a";
    Bytes out(header.begin(), header.end());
    PutShort(out, 0);
    PutShort(out, 0);
    PutShort(out, static_cast<int32_t>(shapes.size()));
    for (const auto& [number, definition] : shapes) {
        PutShort(out, number);
        PutShort(out, static_cast<int32_t>(definition.size()));
    }
    for (const auto& shape : shapes)
        out.insert(out.end(), shape.second.begin(), shape.second.end());
    return out;
}

// Ranges are (first, last) lead bytes; the index is followed by one hole (length 0).
inline Bytes Bigfont(const std::vector<Shape>& shapes,
                     const std::vector<std::pair<int32_t, int32_t>>& ranges) {
    const std::string header = "AutoCAD-86 bigfont 1.0\r\n\x1a";
    Bytes out(header.begin(), header.end());
    const int32_t entries = static_cast<int32_t>(shapes.size()) + 1;
    PutShort(out, entries);
    PutShort(out, 0);
    PutShort(out, static_cast<int32_t>(ranges.size()));
    for (const auto& [first, last] : ranges) {
        PutShort(out, first);
        PutShort(out, last);
    }
    int32_t offset = static_cast<int32_t>(out.size()) + 8 * entries;
    PutShort(out, 999);  // a hole
    PutShort(out, 0);
    PutInt(out, 0);
    for (const auto& [number, definition] : shapes) {
        PutShort(out, number);
        PutShort(out, static_cast<int32_t>(definition.size()));
        PutInt(out, offset);
        offset += static_cast<int32_t>(definition.size());
    }
    for (const auto& shape : shapes)
        out.insert(out.end(), shape.second.begin(), shape.second.end());
    return out;
}

// The first shape must be shape 0.
inline Bytes Unifont(const std::vector<Shape>& shapes) {
    const std::string header = "AutoCAD-86 unifont 1.0\r\n\x1a";
    Bytes out(header.begin(), header.end());
    PutShort(out, static_cast<int32_t>(shapes.size()) - 1);
    PutShort(out, 0);
    PutShort(out, static_cast<int32_t>(shapes[0].second.size()));
    out.insert(out.end(), shapes[0].second.begin(), shapes[0].second.end());
    for (size_t i = 1; i < shapes.size(); ++i) {
        PutShort(out, shapes[i].first);
        PutShort(out, static_cast<int32_t>(shapes[i].second.size()));
        out.insert(out.end(), shapes[i].second.begin(), shapes[i].second.end());
    }
    return out;
}

// Metrics shape: above, below, modes.
inline Shape Metrics(uint8_t above, uint8_t below) {
    return {0, Definition("test font", {above, below, 0, 0})};
}

// A folder of font files that the font layer searches; the cache starts empty.
class FontFolder {
public:
    FontFolder() {
        folder_ = std::filesystem::temp_directory_path() /
                  ("shx-test-" + std::to_string(::getpid()) + "-" + std::to_string(counter_++));
        std::filesystem::create_directories(folder_);
        ShxResetFontCache();
        ShxHost() = {};
        ShxHost().findFile = [this](const std::string& name) {
            const auto path = folder_ / name;
            return std::filesystem::exists(path) ? path.string() : std::string();
        };
        ShxHost().report = [this](int32_t prompt, const std::string&, const std::string&) {
            reports.push_back(prompt);
        };
    }
    ~FontFolder() {
        ShxResetFontCache();
        ShxHost() = {};
        std::error_code ignored;
        std::filesystem::remove_all(folder_, ignored);
    }
    std::string Write(const std::string& name, const Bytes& bytes) {
        const auto path = folder_ / name;
        std::ofstream(path, std::ios::binary)
            .write(reinterpret_cast<const char*>(bytes.data()),
                   static_cast<std::streamsize>(bytes.size()));
        return path.string();
    }
    void Remove(const std::string& name) { std::filesystem::remove(folder_ / name); }

    std::vector<int32_t> reports;

private:
    std::filesystem::path folder_;
    static inline int32_t counter_ = 0;
};

struct Stroke {
    gPoint a, b;
};

// Records what a shape draws.
class RecordingSink : public ShxStrokeSink {
public:
    int32_t Line(const gPoint& first, const gPoint& second) override {
        lines.push_back({first, second});
        return 0;
    }
    int32_t Arc(const RasterArc& arc, bool) override {
        arcs.push_back(arc);
        return 0;
    }
    void Report(int32_t prompt) override { reports.push_back(prompt); }
    std::vector<Stroke> lines;
    std::vector<RasterArc> arcs;
    std::vector<int32_t> reports;
};

}  // namespace shxtest
