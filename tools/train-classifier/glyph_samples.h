// The pictures of single characters that the shipped classifier is trained on: a character of a
// TrueType or Type 1 face rendered through FreeType, or of the stroke font drawn with a round pen,
// at a given cap height in pixels, and then worn as a scan wears it (edges thickened, thinned or
// made ragged). Pictures are one byte a pixel, 1 for ink, rows from the top.
#pragma once

#include <ft2build.h>
#include FT_FREETYPE_H

#include <cstdint>
#include <random>
#include <string>
#include <vector>

namespace trainer {

struct Bitmap {
    int32_t width = 0;
    int32_t height = 0;
    std::vector<uint8_t> ink;
    uint8_t at(int32_t x, int32_t y) const { return ink[size_t(y) * width + x]; }
    uint8_t& at(int32_t x, int32_t y) { return ink[size_t(y) * width + x]; }
    bool empty() const { return width <= 0 || height <= 0; }
};

// How a scan wears a character: the grey level at which FreeType's coverage counts as ink (low
// levels thicken, high ones thin; for the stroke font it sets the pen), extra pixels of pen around
// every stroke, the share of edge pixels that are flipped (ragged edges, nicks and bumps), and a
// stroke-font pen in pixels that, when given, takes the place of the one the grey level sets.
struct Wear {
    int32_t threshold = 128;
    int32_t grow = 0;
    double ragged = 0;
    double strokePen = 0;
};

// A face of the training: a FreeType face, or the stroke font (a file named *.shx).
class Face {
public:
    Face(FT_Library library, const std::string& path);
    ~Face();
    Face(const Face&) = delete;
    Face& operator=(const Face&) = delete;
    bool ok() const { return stroke_ || face_ != nullptr; }
    bool stroke() const { return stroke_; }
    const std::string& path() const { return path_; }
    // The character `c` (code page 1252) at cap height `cap` pixels, or an empty bitmap when the
    // face has no such character.
    Bitmap Render(unsigned char c, int32_t cap, const Wear& wear, std::mt19937& random) const;

private:
    Bitmap RenderOutline(unsigned char c, int32_t cap, int32_t threshold) const;
    Bitmap RenderStrokes(unsigned char c, int32_t cap, double pen) const;

    std::string path_;
    bool stroke_ = false;
    FT_Face face_ = nullptr;
    double capShare_ = 0.7;  // cap height in ems
};

// The 8-connected pieces of ink of a bitmap, largest (most pixels) first, each cut out into a
// bitmap of its own box.
std::vector<Bitmap> Pieces(const Bitmap& b);

}  // namespace trainer
