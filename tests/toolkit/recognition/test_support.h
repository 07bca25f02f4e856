// Pictures and files for the recognition tests: characters drawn from a small block font, in
// a picture the test can see, and scratch folders of their own.
#pragma once

#include <gtest/gtest.h>
#include <unistd.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <map>
#include <string>
#include <vector>

#include "toolkit/kestrix/picture/pixel_address.h"
#include "toolkit/kestrix/picture/tpicture.h"

namespace recognition_test {

using zun::kestrix::TPicture;

// 5 x 7 block letters, '#' ink.
inline const std::map<char, std::vector<std::string>>& Font() {
    static const std::map<char, std::vector<std::string>> font = {
        {'A', {".###.", "#...#", "#...#", "#####", "#...#", "#...#", "#...#"}},
        {'B', {"####.", "#...#", "#...#", "####.", "#...#", "#...#", "####."}},
        {'C', {".###.", "#...#", "#....", "#....", "#....", "#...#", ".###."}},
        {'E', {"#####", "#....", "#....", "####.", "#....", "#....", "#####"}},
        {'H', {"#...#", "#...#", "#...#", "#####", "#...#", "#...#", "#...#"}},
        {'L', {"#....", "#....", "#....", "#....", "#....", "#....", "#####"}},
        {'P', {"####.", "#...#", "#...#", "####.", "#....", "#....", "#...."}},
        {'1', {"..#..", ".##..", "..#..", "..#..", "..#..", "..#..", ".###."}},
        {'2', {".###.", "#...#", "....#", "...#.", "..#..", ".#...", "#####"}},
        {'4', {"...#.", "..##.", ".#.#.", "#..#.", "#####", "...#.", "...#."}},
    };
    return font;
}

inline constexpr int32_t kScale = 4;  // font cells are 4 x 4 pixels: characters 20 x 28
inline constexpr int32_t kAdvance = 6 * kScale;
inline constexpr int32_t kCharWidth = 5 * kScale;
inline constexpr int32_t kCharHeight = 7 * kScale;

// A picture that deletes itself.
struct Picture {
    TPicture* p = nullptr;
    Picture(int32_t width, int32_t height) : p(zun::kestrix::AllocTPicture(height, width)) {}
    ~Picture() { zun::kestrix::FreeTPicture(p); }
    Picture(const Picture&) = delete;
    Picture& operator=(const Picture&) = delete;
    void Set(int32_t x, int32_t y) {
        zun::kestrix::SetPixelTPictureAt(p, {double(x), double(y)}, 1);
    }
};

// Draws text with its top-left corner at (x, y); with `turned`, the picture is drawn turned a
// quarter counter-clockwise: pixel (x, y) lands on (y, side - 1 - x).
inline void Draw(Picture& picture, const std::string& text, int32_t x, int32_t y,
                 bool turned = false, int32_t side = 0) {
    for (size_t i = 0; i < text.size(); ++i) {
        if (text[i] == ' ') continue;
        const auto& rows = Font().at(text[i]);
        for (int32_t r = 0; r < 7; ++r)
            for (int32_t c = 0; c < 5; ++c) {
                if (rows[r][c] != '#') continue;
                for (int32_t dy = 0; dy < kScale; ++dy)
                    for (int32_t dx = 0; dx < kScale; ++dx) {
                        const int32_t px = x + int32_t(i) * kAdvance + c * kScale + dx;
                        const int32_t py = y + r * kScale + dy;
                        if (turned)
                            picture.Set(py, side - 1 - px);
                        else
                            picture.Set(px, py);
                    }
            }
    }
}

// A scratch folder of the test's own, removed afterwards.
struct Scratch {
    std::filesystem::path dir;
    Scratch() {
        std::string pattern = (std::filesystem::temp_directory_path() / "recogXXXXXX").string();
        dir = mkdtemp(pattern.data());
    }
    ~Scratch() {
        std::error_code e;
        std::filesystem::permissions(dir, std::filesystem::perms::owner_all,
                                     std::filesystem::perm_options::add, e);
        std::filesystem::remove_all(dir, e);
    }
    std::string File(const std::string& name, const std::string& contents) const {
        const auto path = dir / name;
        std::ofstream(path, std::ios::binary) << contents;
        return path.string();
    }
    std::string Path(const std::string& name) const { return (dir / name).string(); }
};

inline std::string Contents(const std::string& path) {
    std::ifstream in(path, std::ios::binary);
    return std::string(std::istreambuf_iterator<char>(in), {});
}

}  // namespace recognition_test
