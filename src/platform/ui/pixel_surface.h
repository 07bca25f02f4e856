// The pixels a headless dialog paints into: an RGB picture of the dialog's client area, with the
// few drawing operations dialogs use (filled rectangles, one-pixel lines, the etched and sunken
// edges of framed cells) and a way to write it to a PNG file so that what a dialog shows can be
// looked at. Coordinates are client pixels, x to the right and y downwards; a rectangle holds its
// left and top edges but not its right and bottom edges, and everything is clipped to the surface.
#pragma once

#include <cstdint>
#include <filesystem>
#include <vector>

namespace zun::ui {

// A colour as 0x00BBGGRR (red in the lowest byte).
using SurfaceColour = std::uint32_t;
constexpr SurfaceColour MakeSurfaceColour(std::uint8_t red, std::uint8_t green, std::uint8_t blue) {
    return static_cast<SurfaceColour>(red) | (static_cast<SurfaceColour>(green) << 8) |
           (static_cast<SurfaceColour>(blue) << 16);
}

struct SurfaceRect {
    int32_t left = 0, top = 0, right = 0, bottom = 0;
    int32_t Width() const { return right - left; }
    int32_t Height() const { return bottom - top; }
    bool Contains(int32_t x, int32_t y) const {
        return x >= left && x < right && y >= top && y < bottom;
    }
    bool Empty() const { return right <= left || bottom <= top; }
};

// The system colours the dialogs name by index.
inline constexpr int32_t kDesktopColourIndex = 1;
inline constexpr int32_t kButtonFaceColourIndex = 15;
SurfaceColour SystemColour(int32_t index);

enum class EdgeKind : std::uint8_t { kEtched, kSunken };

class PixelSurface {
public:
    PixelSurface() = default;
    PixelSurface(int32_t width, int32_t height, SurfaceColour background);

    int32_t Width() const { return width_; }
    int32_t Height() const { return height_; }
    SurfaceColour At(int32_t x, int32_t y) const;

    void FillRect(const SurfaceRect& rect, SurfaceColour colour);
    // The pixels from (x1, y1) towards (x2, y2), the end point itself not painted.
    void Line(int32_t x1, int32_t y1, int32_t x2, int32_t y2, SurfaceColour colour);
    // A two-pixel frame just inside the rectangle.
    void Edge(const SurfaceRect& rect, EdgeKind kind);

    // Writes the surface as an RGB PNG; false when the file cannot be written.
    bool WritePng(const std::filesystem::path& path) const;

private:
    void Put(int32_t x, int32_t y, SurfaceColour colour);

    int32_t width_ = 0;
    int32_t height_ = 0;
    std::vector<SurfaceColour> pixels_;
};

}  // namespace zun::ui
