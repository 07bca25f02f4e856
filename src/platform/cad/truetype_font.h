// The host's TrueType font engine, headless: a face chosen by family name (fontconfig picks the
// nearest installed face, DejaVu at worst), scaled to a cell height and an average character
// width in pixels, with its metrics, the extent of a text and the text drawn into a one-bit
// bitmap, optionally turned by an escapement.
//
// Pixel coordinates have x to the right and y downward. A text is placed by the top left corner
// of its cell; its baseline lies `Ascent()` pixels below that corner. With an escapement the
// text turns about that corner, counter-clockwise on the bitmap, as the glyphs themselves do.
#pragma once

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

namespace zun::cad {

// A one-bit drawing surface, white when made. A surface larger than `kMaxPixels` cannot be made:
// it then has no pixels (width and height 0), and `valid()` says so.
class MonoBitmap {
public:
    static constexpr int64_t kMaxPixels = int64_t{1} << 30;  // 128 MiB of bits
    MonoBitmap(int32_t width, int32_t height);
    bool valid() const { return width_ > 0 && height_ > 0; }
    int32_t width() const { return width_; }
    int32_t height() const { return height_; }
    // Outside the bitmap every pixel reads white.
    bool IsBlack(int32_t x, int32_t y) const;
    void SetBlack(int32_t x, int32_t y);
    // Pixels from (left, top) up to but not including (right, bottom) become white.
    void FillWhite(int32_t left, int32_t top, int32_t right, int32_t bottom);

private:
    size_t BitIndex(int32_t x, int32_t y) const {
        return static_cast<size_t>(y) * static_cast<size_t>(width_) + static_cast<size_t>(x);
    }
    int32_t width_, height_;
    std::vector<uint64_t> bits_;  // row after row, one bit a pixel, 1 is black
};

struct FontRequest {
    std::wstring face;         // family name; empty takes the default face
    int32_t cellHeight = 0;    // ascent plus descent, pixels
    int32_t averageWidth = 0;  // pixels; 0 keeps the face's own proportions
    int32_t escapement = 0;    // tenths of a degree, counter-clockwise
    bool bold = false;
    bool italic = false;  // a face without an italic is slanted
    bool underline = false;
};

struct TextExtent {
    int32_t cx = 0;  // advance of the whole text, pixels
    int32_t cy = 0;  // cell height
};

class TrueTypeFont {
public:
    // Null when no face can be had or the sizes are not positive.
    static std::unique_ptr<TrueTypeFont> Create(const FontRequest& request);
    ~TrueTypeFont();
    TrueTypeFont(const TrueTypeFont&) = delete;
    TrueTypeFont& operator=(const TrueTypeFont&) = delete;

    int32_t Ascent() const { return ascent_; }
    int32_t Descent() const { return descent_; }
    // The file the face came from.
    const std::string& FilePath() const { return path_; }
    // The unturned extent of the text.
    TextExtent Extent(const std::wstring& text) const;
    // Draws black text with its cell's top left at (x, y); false when a glyph cannot be drawn.
    bool Draw(MonoBitmap& bitmap, int32_t x, int32_t y, const std::wstring& text) const;

private:
    struct Face;
    explicit TrueTypeFont(std::unique_ptr<Face> face);
    std::unique_ptr<Face> face_;
    FontRequest request_;
    int32_t ascent_ = 0, descent_ = 0;
    std::string path_;
};

}  // namespace zun::cad
