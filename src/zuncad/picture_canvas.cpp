// The picture's surface; see picture_canvas.h.
//
// Raster images. An image pixel (i, j), rows counted from the top, has its centre at
// origin + s u + t v with s = (i + 1/2) / columns and t = 1 - (j + 1/2) / rows. When the image
// is reduced (each of its pixels smaller than a picture pixel both ways), every image pixel is
// taken forward to the picture pixel under its centre and counted there, ink and all; a picture
// pixel then shows the mean colour of the image pixels it received, and a bitonal image's ink
// is kept: any ink makes the pixel at least half dark, more by its share. This visits each
// image pixel once, so a stroke one image pixel wide always lands somewhere. When the image is
// shown larger, each picture pixel is taken back into the image at a grid of points (one when
// the image pixels are larger than picture pixels both ways) and shows their mean.
#include "zuncad/picture_canvas.h"

#include <algorithm>
#include <cmath>

#include "platform/imaging/data_model.h"

namespace zun::zuncad {

namespace {

constexpr int32_t kFillRowsPerPixel = 4;
// The least darkness of a reduced bitonal pixel that holds any ink.
constexpr double kLeastInkDarkness = 0.5;
constexpr int32_t kMostSamplesPerSide = 16;

Rgb Blend(Rgb under, Rgb over, double share) {
    auto mix = [share](std::uint8_t a, std::uint8_t b) {
        return static_cast<std::uint8_t>(std::lround(a + (b - a) * share));
    };
    return {mix(under.red, over.red), mix(under.green, over.green), mix(under.blue, over.blue)};
}

Rgb ColourOf(const Atil::DataModel& model, std::uint32_t stored) {
    const Atil::RgbColor colour = model.colorOf(stored);
    return {static_cast<std::uint8_t>(colour & 0xFF),
            static_cast<std::uint8_t>((colour >> 8) & 0xFF),
            static_cast<std::uint8_t>((colour >> 16) & 0xFF)};
}

int32_t Luminance(Rgb c) {
    return (c.red * 299 + c.green * 587 + c.blue * 114) / 1000;
}

// Whether the picture point lies inside the closed polygon (even-odd).
bool Inside(const PictureLoop& polygon, double x, double y) {
    bool inside = false;
    for (std::size_t i = 0, j = polygon.size() - 1; i < polygon.size(); j = i++) {
        const PicturePoint& a = polygon[i];
        const PicturePoint& b = polygon[j];
        if ((a.y > y) != (b.y > y) && x < a.x + (y - a.y) * (b.x - a.x) / (b.y - a.y))
            inside = !inside;
    }
    return inside;
}

// Whether the outline is the four corners given, in some order and direction (to a hundredth of
// a pixel).
bool IsRectangle(const PictureLoop& outline, const PictureLoop& corners) {
    if (outline.size() != 4 &&
        !(outline.size() == 5 &&
          std::hypot(outline[4].x - outline[0].x, outline[4].y - outline[0].y) < 0.01))
        return false;
    for (std::size_t i = 0; i < 4; ++i) {
        bool found = false;
        for (const PicturePoint& c : corners)
            found = found || std::hypot(outline[i].x - c.x, outline[i].y - c.y) < 0.01;
        if (!found) return false;
    }
    return true;
}

// Reads one image pixel as a colour, by its depth.
class PixelReader {
public:
    explicit PixelReader(Atil::Image& image)
        : context_(image), model_(image.dataModel()), bits_(model_.bitsPerPixel()) {
        if (bits_ == 1) {
            zero_ = ColourOf(model_, 0);
            one_ = ColourOf(model_, 1);
        }
    }
    bool bitonal() const { return bits_ == 1; }
    // The colour of the bitonal image's ink (the darker of its two colours) and whether a value
    // is ink.
    Rgb ink() const { return Luminance(one_) <= Luminance(zero_) ? one_ : zero_; }
    Rgb ground() const { return Luminance(one_) <= Luminance(zero_) ? zero_ : one_; }
    std::uint8_t inkBit() const { return Luminance(one_) <= Luminance(zero_) ? 1 : 0; }
    std::uint8_t Bit(int32_t column, int32_t row) const { return context_.get1(column, row); }
    // A bitonal row's bytes, leftmost pixel in the top bit.
    const std::uint8_t* Row(int32_t row) { return context_.row(row); }
    Rgb Colour(int32_t column, int32_t row) const {
        if (bits_ == 1) return context_.get1(column, row) ? one_ : zero_;
        const std::uint32_t stored =
            bits_ == 8 ? context_.get8(column, row) : context_.get32(column, row);
        return ColourOf(model_, stored);
    }

private:
    Atil::ImageContext context_;
    const Atil::DataModel& model_;
    int32_t bits_;
    Rgb zero_, one_;
};

}  // namespace

PictureCanvas::PictureCanvas(int32_t width, int32_t height, double left, double bottom,
                             double scale)
    : width_(width),
      height_(height),
      left_(left),
      top_(bottom + height / scale),
      scale_(scale),
      pixels_(static_cast<std::size_t>(width) * height, kPaper) {}

void PictureCanvas::Paint(const Coverage& coverage, Rgb colour) {
    for (int32_t row = coverage.top(); row < coverage.top() + coverage.height(); ++row) {
        const Coverage::Run& run = coverage.RunOf(row);
        Rgb* pixel = pixels_.data() + static_cast<std::size_t>(row) * width_ + run.first;
        for (const float share : run.shares) {
            if (share > 0) *pixel = Blend(*pixel, colour, std::min(1.0f, share));
            ++pixel;
        }
    }
}

void PictureCanvas::PaintImage(Atil::Image& image, const PicturePoint& origin,
                               const PicturePoint& u, const PicturePoint& v,
                               const PictureLoop& outline) {
    const int32_t columns = image.size().width, rows = image.size().height;
    if (columns <= 0 || rows <= 0 || outline.size() < 3) return;
    PictureLoop clip;
    double minX = width_, minY = height_, maxX = 0, maxY = 0;
    for (const PicturePoint& p : outline) {
        clip.push_back(ToPicture(p.x, p.y));
        minX = std::min(minX, clip.back().x), maxX = std::max(maxX, clip.back().x);
        minY = std::min(minY, clip.back().y), maxY = std::max(maxY, clip.back().y);
    }
    const int32_t x0 = std::max(0, static_cast<int32_t>(std::floor(minX)));
    const int32_t y0 = std::max(0, static_cast<int32_t>(std::floor(minY)));
    const int32_t x1 = std::min(width_, static_cast<int32_t>(std::ceil(maxX)));
    const int32_t y1 = std::min(height_, static_cast<int32_t>(std::ceil(maxY)));
    if (x0 >= x1 || y0 >= y1) return;
    // Picture displacements of one image column and one image row (rows go down the image).
    const PicturePoint at = ToPicture(origin.x, origin.y);
    const PicturePoint across{u.x * scale_ / columns, -u.y * scale_ / columns};
    const PicturePoint down{-v.x * scale_ / rows, v.y * scale_ / rows};
    const double alongAcross = std::hypot(across.x, across.y);
    const double alongDown = std::hypot(down.x, down.y);
    const double determinant = across.x * down.y - across.y * down.x;
    if (determinant == 0) return;
    // Only a clip boundary other than the image's own rectangle is tested point by point.
    const bool clipped = !IsRectangle(clip, {at,
                                             {at.x + across.x * columns, at.y + across.y * columns},
                                             {at.x + across.x * columns + down.x * -rows,
                                              at.y + across.y * columns + down.y * -rows},
                                             {at.x - down.x * rows, at.y - down.y * rows}});
    PixelReader reader(image);
    const int32_t spanX = x1 - x0, spanY = y1 - y0;
    const auto index = [&](int32_t column, int32_t row) {
        return static_cast<std::size_t>(row - y0) * spanX + (column - x0);
    };
    // Per picture pixel: the sums of red, green and blue (wide enough for a whole image in one
    // pixel), the count, the ink count.
    const std::size_t area = static_cast<std::size_t>(spanX) * spanY;
    const std::size_t colours = reader.bitonal() ? 0 : area;
    std::vector<std::uint64_t> red(colours), green(colours), blue(colours);
    std::vector<std::uint32_t> count(area), ink(area);
    // The image's top left corner, where s = 0 and t = 1.
    const PicturePoint topLeft{at.x + v.x * scale_, at.y - v.y * scale_};
    // The top left image pixel's centre, then one step a column and a row.
    const PicturePoint first{topLeft.x + (across.x + down.x) / 2,
                             topLeft.y + (across.y + down.y) / 2};
    const bool reduced = alongAcross <= 1 && alongDown <= 1;
    if (reduced && reader.bitonal() && !clipped && across.y == 0 && down.x == 0) {
        // Upright and unclipped: every image column lands in one picture column and every row
        // in one picture row, so the counts are products and only the ink needs visiting,
        // found a byte at a time.
        std::vector<int32_t> columnOf(static_cast<std::size_t>(columns), -1);
        std::vector<std::uint32_t> perColumn(static_cast<std::size_t>(spanX)),
            perRow(static_cast<std::size_t>(spanY));
        for (int32_t i = 0; i < columns; ++i) {
            const auto column = static_cast<int32_t>(std::floor(first.x + i * across.x));
            if (column < x0 || column >= x1) continue;
            columnOf[i] = column;
            ++perColumn[column - x0];
        }
        const std::uint8_t paper = reader.inkBit() ? 0x00 : 0xFF;
        for (int32_t j = 0; j < rows; ++j) {
            const auto row = static_cast<int32_t>(std::floor(first.y + j * down.y));
            if (row < y0 || row >= y1) continue;
            ++perRow[row - y0];
            const std::uint8_t* bytes = reader.Row(j);
            for (int32_t b = 0; b < (columns + 7) / 8; ++b) {
                if (bytes[b] == paper) continue;
                for (int32_t i = b * 8; i < std::min(columns, b * 8 + 8); ++i) {
                    const bool set = (bytes[b] >> (7 - i % 8)) & 1;
                    if (set == (reader.inkBit() == 1) && columnOf[i] >= 0)
                        ++ink[index(columnOf[i], row)];
                }
            }
        }
        for (int32_t row = y0; row < y1; ++row)
            for (int32_t column = x0; column < x1; ++column)
                count[index(column, row)] = perRow[row - y0] * perColumn[column - x0];
    } else if (reduced) {
        const std::uint8_t inkBit = reader.bitonal() ? reader.inkBit() : 0;
        for (int32_t j = 0; j < rows; ++j) {
            const double rowX = first.x + j * down.x, rowY = first.y + j * down.y;
            for (int32_t i = 0; i < columns; ++i) {
                // Each centre on its own, so that no sum of steps drifts across a pixel edge.
                const double x = rowX + i * across.x, y = rowY + i * across.y;
                const auto column = static_cast<int32_t>(std::floor(x));
                const auto row = static_cast<int32_t>(std::floor(y));
                if (column < x0 || column >= x1 || row < y0 || row >= y1) continue;
                if (clipped && !Inside(clip, x, y)) continue;
                const std::size_t k = index(column, row);
                ++count[k];
                if (reader.bitonal()) {
                    if (reader.Bit(i, j) == inkBit) ++ink[k];
                } else {
                    const Rgb c = reader.Colour(i, j);
                    red[k] += c.red, green[k] += c.green, blue[k] += c.blue;
                }
            }
        }
    } else {
        // Back into the image: s along u, t down from the top, both in [0, 1).
        const int32_t samples = std::clamp(
            static_cast<int32_t>(std::ceil(1.0 / std::max(1e-9, std::min(alongAcross, alongDown)))),
            1, kMostSamplesPerSide);
        for (int32_t row = y0; row < y1; ++row) {
            for (int32_t column = x0; column < x1; ++column) {
                const std::size_t k = index(column, row);
                for (int32_t a = 0; a < samples; ++a) {
                    for (int32_t b = 0; b < samples; ++b) {
                        const double dx = column + (b + 0.5) / samples - topLeft.x;
                        const double dy = row + (a + 0.5) / samples - topLeft.y;
                        const double i = (dx * down.y - dy * down.x) / determinant;
                        const double j = (across.x * dy - across.y * dx) / determinant;
                        if (i < 0 || j < 0 || i >= columns || j >= rows) continue;
                        if (clipped &&
                            !Inside(clip, column + (b + 0.5) / samples, row + (a + 0.5) / samples))
                            continue;
                        const auto ci = static_cast<int32_t>(i), cj = static_cast<int32_t>(j);
                        ++count[k];
                        if (reader.bitonal()) {
                            if (reader.Bit(ci, cj) == reader.inkBit()) ++ink[k];
                        } else {
                            const Rgb c = reader.Colour(ci, cj);
                            red[k] += c.red, green[k] += c.green, blue[k] += c.blue;
                        }
                    }
                }
            }
        }
    }
    const Rgb inkColour = reader.bitonal() ? reader.ink() : Rgb{};
    const Rgb groundColour = reader.bitonal() ? reader.ground() : Rgb{};
    for (int32_t row = y0; row < y1; ++row) {
        for (int32_t column = x0; column < x1; ++column) {
            const std::size_t k = index(column, row);
            if (count[k] == 0) continue;
            Rgb& pixel = pixels_[static_cast<std::size_t>(row) * width_ + column];
            if (reader.bitonal()) {
                const double share = static_cast<double>(ink[k]) / count[k];
                const double darkness =
                    ink[k] == 0 ? 0.0 : kLeastInkDarkness + (1 - kLeastInkDarkness) * share;
                pixel = Blend(groundColour, inkColour, darkness);
            } else {
                const std::uint32_t n = count[k];
                pixel = {static_cast<std::uint8_t>((red[k] + n / 2) / n),
                         static_cast<std::uint8_t>((green[k] + n / 2) / n),
                         static_cast<std::uint8_t>((blue[k] + n / 2) / n)};
            }
        }
    }
}

// ---------------------------------------------------------------------------------------------

Coverage::Coverage(const PictureCanvas& canvas, double minX, double minY, double maxX,
                   double maxY) {
    const auto clampTo = [](double value, int32_t limit) {
        return static_cast<int32_t>(std::clamp(value, 0.0, static_cast<double>(limit)));
    };
    if (!(minX <= maxX) || !(minY <= maxY)) return;
    left_ = clampTo(std::floor(minX), canvas.width());
    top_ = clampTo(std::floor(minY), canvas.height());
    width_ = clampTo(std::ceil(maxX) + 1, canvas.width()) - left_;
    height_ = clampTo(std::ceil(maxY) + 1, canvas.height()) - top_;
    if (empty()) return;
    runs_.resize(static_cast<std::size_t>(height_));
}

float Coverage::At(int32_t column, int32_t row) const {
    if (empty() || row < top_ || row >= top_ + height_) return 0;
    const Run& run = RunOf(row);
    const int32_t at = column - run.first;
    return at >= 0 && at < static_cast<int32_t>(run.shares.size()) ? run.shares[at] : 0.0f;
}

float* Coverage::Cell(int32_t column, int32_t row) {
    if (column < left_ || row < top_ || column >= left_ + width_ || row >= top_ + height_)
        return nullptr;
    Run& run = runs_[static_cast<std::size_t>(row - top_)];
    if (run.shares.empty()) {
        run.first = column;
        run.shares.push_back(0);
    } else if (column < run.first) {
        run.shares.insert(run.shares.begin(), static_cast<std::size_t>(run.first - column), 0.0f);
        run.first = column;
    } else if (column - run.first >= static_cast<int32_t>(run.shares.size())) {
        run.shares.resize(static_cast<std::size_t>(column - run.first) + 1, 0.0f);
    }
    return &run.shares[static_cast<std::size_t>(column - run.first)];
}

void Coverage::Raise(int32_t column, int32_t row, float share) {
    if (float* at = Cell(column, row)) *at = std::max(*at, share);
}

void Coverage::Add(int32_t column, int32_t row, float share) {
    if (float* at = Cell(column, row)) *at += share;
}

void Coverage::Stroke(const PictureLoop& points, double width) {
    if (points.empty() || empty()) return;
    const double half = std::max(1.0, width) / 2;
    if (points.size() == 1) {
        Segment(points[0], points[0], half);
        return;
    }
    for (std::size_t i = 1; i < points.size(); ++i) Segment(points[i - 1], points[i], half);
}

// Each pixel near the segment takes the share by which its centre lies within half the width
// of it, faded over one pixel. Row by row only the columns where the segment passes within that
// reach of the row's centre line are looked at.
void Coverage::Segment(const PicturePoint& a, const PicturePoint& b, double half) {
    const double reach = half + 1;
    const int32_t r0 = std::max(top_, static_cast<int32_t>(std::floor(std::min(a.y, b.y) - reach)));
    const int32_t r1 =
        std::min(top_ + height_ - 1, static_cast<int32_t>(std::ceil(std::max(a.y, b.y) + reach)));
    const double dx = b.x - a.x, dy = b.y - a.y;
    const double length2 = dx * dx + dy * dy;
    for (int32_t row = r0; row <= r1; ++row) {
        const double py = row + 0.5;
        // The part of the segment within `reach` of the row's centre line, as parameters.
        double t0 = 0, t1 = 1;
        if (dy != 0) {
            t0 = (py - reach - a.y) / dy, t1 = (py + reach - a.y) / dy;
            if (t0 > t1) std::swap(t0, t1);
            t0 = std::max(t0, 0.0), t1 = std::min(t1, 1.0);
            if (t0 > t1) continue;
        } else if (std::fabs(a.y - py) > reach) {
            continue;
        }
        const double xa = a.x + t0 * dx, xb = a.x + t1 * dx;
        const int32_t c0 =
            std::max(left_, static_cast<int32_t>(std::floor(std::min(xa, xb) - reach)));
        const int32_t c1 =
            std::min(left_ + width_ - 1, static_cast<int32_t>(std::ceil(std::max(xa, xb) + reach)));
        for (int32_t column = c0; column <= c1; ++column) {
            const double px = column + 0.5;
            double t = length2 > 0 ? ((px - a.x) * dx + (py - a.y) * dy) / length2 : 0;
            t = std::clamp(t, 0.0, 1.0);
            const double distance = std::hypot(px - (a.x + t * dx), py - (a.y + t * dy));
            const double share = std::clamp(half + 0.5 - distance, 0.0, 1.0);
            if (share > 0) Raise(column, row, static_cast<float>(share));
        }
    }
}

void Coverage::Fill(const std::vector<PictureLoop>& loops) {
    if (empty()) return;
    std::vector<float> row(static_cast<std::size_t>(width_));
    std::vector<double> crossings;
    for (int32_t r = top_; r < top_ + height_; ++r) {
        std::fill(row.begin(), row.end(), 0.0f);
        bool any = false;
        for (int32_t sub = 0; sub < kFillRowsPerPixel; ++sub) {
            const double y = r + (sub + 0.5) / kFillRowsPerPixel;
            crossings.clear();
            for (const PictureLoop& loop : loops) {
                for (std::size_t i = 0, j = loop.size() - 1; i < loop.size(); j = i++) {
                    const PicturePoint& p = loop[i];
                    const PicturePoint& q = loop[j];
                    if ((p.y > y) != (q.y > y))
                        crossings.push_back(p.x + (y - p.y) * (q.x - p.x) / (q.y - p.y));
                }
            }
            std::sort(crossings.begin(), crossings.end());
            for (std::size_t k = 0; k + 1 < crossings.size(); k += 2) {
                const double from = std::max(crossings[k], static_cast<double>(left_));
                const double to = std::min(crossings[k + 1], static_cast<double>(left_ + width_));
                if (from >= to) continue;
                any = true;
                const auto first = static_cast<int32_t>(std::floor(from));
                const auto last =
                    std::min(left_ + width_ - 1, static_cast<int32_t>(std::floor(to)));
                for (int32_t c = first; c <= last; ++c) {
                    const double covered = std::min<double>(c + 1, to) - std::max<double>(c, from);
                    if (covered > 0)
                        row[c - left_] += static_cast<float>(covered / kFillRowsPerPixel);
                }
            }
        }
        if (!any) continue;
        for (int32_t c = 0; c < width_; ++c)
            if (row[c] > 0) Raise(left_ + c, r, std::min(1.0f, row[c]));
    }
}

}  // namespace zun::zuncad
