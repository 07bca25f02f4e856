// The surface PNGOUT paints on: a colour raster that shows a rectangle of the drawing seen from
// above, with the few ways anything reaches it: a stroke of some width, a filled area, a raster
// image, and coverage handed over pixel by pixel (glyphs rendered elsewhere).
//
// Coordinates. World x and y are the drawing's; the picture's pixel (c, r) covers the square
// [c, c + 1) x [r, r + 1) of picture coordinates, x to the right and y downward from the top
// left corner of the view. `scale` is pixels per drawing unit.
//
// Antialiasing. Whatever one entity draws is first gathered as coverage, a share in [0, 1] of
// each pixel, in a layer the size of its reach; the layer is then laid over the picture in the
// entity's colour, so that where the entity's own strokes cross or join they do not darken twice.
// A stroke covers the pixels whose centres lie within half its width of it, with half a pixel
// of fading on either side, and is never narrower than one pixel: a hairline of the drawing is a
// line of the picture at any scale. A fill is sampled on four rows a pixel, each span counted
// with its fractional ends.
#pragma once

#include <cstdint>
#include <vector>

#include "platform/imaging/image.h"

namespace zun::zuncad {

struct Rgb {
    std::uint8_t red = 0, green = 0, blue = 0;
    bool operator==(const Rgb&) const = default;
};

inline constexpr Rgb kPaper{255, 255, 255};

struct PicturePoint {
    double x = 0, y = 0;
};
using PictureLoop = std::vector<PicturePoint>;

class Coverage;

class PictureCanvas {
public:
    // `width` by `height` pixels showing the drawing from (left, bottom) upwards and to the
    // right at `scale` pixels a drawing unit.
    PictureCanvas(int32_t width, int32_t height, double left, double bottom, double scale);

    int32_t width() const { return width_; }
    int32_t height() const { return height_; }
    double scale() const { return scale_; }
    PicturePoint ToPicture(double x, double y) const {
        return {(x - left_) * scale_, (top_ - y) * scale_};
    }
    PicturePoint ToWorld(double column, double row) const {
        return {left_ + column / scale_, top_ - row / scale_};
    }
    Rgb At(int32_t column, int32_t row) const {
        return pixels_[static_cast<std::size_t>(row) * width_ + column];
    }
    const std::vector<Rgb>& pixels() const { return pixels_; }

    // Lays the coverage over the picture in the colour.
    void Paint(const Coverage& coverage, Rgb colour);
    // Paints a raster image placed at `origin` with `u` along its width and `v` up its height
    // (world), inside `outline` (its clip boundary, world). A reduced bitonal image keeps its
    // ink: a picture pixel over any ink is at least half dark, darker by the share of ink.
    void PaintImage(Atil::Image& image, const PicturePoint& origin, const PicturePoint& u,
                    const PicturePoint& v, const PictureLoop& outline);

private:
    int32_t width_, height_;
    double left_, top_, scale_;
    std::vector<Rgb> pixels_;  // rows top down
};

// The share of each pixel an entity covers, within the rectangle of pixels it may reach. Each
// row keeps only the run of columns from the first to the last it has touched, so a long thin
// stroke costs its length, not the area of its box.
class Coverage {
public:
    // Reaches the pixels of the canvas that the box from (minX, minY) to (maxX, maxY) touches
    // (picture coordinates); the caller widens it by what its strokes reach beyond.
    Coverage(const PictureCanvas& canvas, double minX, double minY, double maxX, double maxY);
    bool empty() const { return width_ <= 0 || height_ <= 0; }
    int32_t left() const { return left_; }
    int32_t top() const { return top_; }
    int32_t width() const { return width_; }
    int32_t height() const { return height_; }
    // The share of a pixel (canvas coordinates); 0 where nothing reached.
    float At(int32_t column, int32_t row) const;
    // Raises a pixel's share to `share`, or adds to it (outside the reach, nothing). Shares
    // above 1 paint as 1.
    void Raise(int32_t column, int32_t row, float share);
    void Add(int32_t column, int32_t row, float share);
    // A polyline of picture points, `width` pixels wide (at least one); a single point is a dot.
    void Stroke(const PictureLoop& points, double width);
    // The area inside the loops by the even-odd rule.
    void Fill(const std::vector<PictureLoop>& loops);

    // The touched columns of one row of the reach: the first, and the shares from it on.
    struct Run {
        int32_t first = 0;
        std::vector<float> shares;
    };
    const Run& RunOf(int32_t row) const { return runs_[static_cast<std::size_t>(row - top_)]; }

private:
    // The pixel's share, its row's run grown to hold it; null outside the reach.
    float* Cell(int32_t column, int32_t row);
    void Segment(const PicturePoint& a, const PicturePoint& b, double half);
    int32_t left_ = 0, top_ = 0, width_ = 0, height_ = 0;
    std::vector<Run> runs_;  // one a row of the reach
};

}  // namespace zun::zuncad
