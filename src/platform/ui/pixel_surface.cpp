// The dialog drawing surface; see pixel_surface.h.
#include "platform/ui/pixel_surface.h"

#include <algorithm>
#include <cstdlib>
#include <memory>

#include "platform/codecs/raster_codec.h"
#include "platform/os/file_replace.h"

namespace zun::ui {

namespace {

constexpr SurfaceColour kShadow = MakeSurfaceColour(128, 128, 128);
constexpr SurfaceColour kHighlight = MakeSurfaceColour(255, 255, 255);
constexpr SurfaceColour kDarkShadow = MakeSurfaceColour(64, 64, 64);
constexpr SurfaceColour kLight = MakeSurfaceColour(227, 227, 227);

// The outer and inner ring of an edge: top-left colour, then bottom-right colour.
struct Ring {
    SurfaceColour topLeft, bottomRight;
};

void DrawRing(PixelSurface& surface, const SurfaceRect& r, const Ring& ring) {
    surface.Line(r.left, r.top, r.right, r.top, ring.topLeft);
    surface.Line(r.left, r.top, r.left, r.bottom, ring.topLeft);
    surface.Line(r.left, r.bottom - 1, r.right, r.bottom - 1, ring.bottomRight);
    surface.Line(r.right - 1, r.top, r.right - 1, r.bottom, ring.bottomRight);
}

}  // namespace

SurfaceColour SystemColour(int32_t index) {
    switch (index) {
        case kDesktopColourIndex:
            return MakeSurfaceColour(58, 110, 165);
        case kButtonFaceColourIndex:
            return MakeSurfaceColour(240, 240, 240);
        default:
            return MakeSurfaceColour(0, 0, 0);
    }
}

PixelSurface::PixelSurface(int32_t width, int32_t height, SurfaceColour background)
    : width_(std::max(width, 0)),
      height_(std::max(height, 0)),
      pixels_(static_cast<size_t>(width_) * static_cast<size_t>(height_), background) {}

SurfaceColour PixelSurface::At(int32_t x, int32_t y) const {
    if (x < 0 || y < 0 || x >= width_ || y >= height_) return 0;
    return pixels_[static_cast<size_t>(y) * static_cast<size_t>(width_) + static_cast<size_t>(x)];
}

void PixelSurface::Put(int32_t x, int32_t y, SurfaceColour colour) {
    if (x < 0 || y < 0 || x >= width_ || y >= height_) return;
    pixels_[static_cast<size_t>(y) * static_cast<size_t>(width_) + static_cast<size_t>(x)] = colour;
}

void PixelSurface::FillRect(const SurfaceRect& rect, SurfaceColour colour) {
    const int32_t left = std::max(rect.left, 0), right = std::min(rect.right, width_);
    const int32_t top = std::max(rect.top, 0), bottom = std::min(rect.bottom, height_);
    for (int32_t y = top; y < bottom; ++y)
        for (int32_t x = left; x < right; ++x) Put(x, y, colour);
}

// Bresenham's walk; the end point is left out, as a pen line leaves it out.
void PixelSurface::Line(int32_t x1, int32_t y1, int32_t x2, int32_t y2, SurfaceColour colour) {
    const int32_t dx = std::abs(x2 - x1), dy = -std::abs(y2 - y1);
    const int32_t sx = x1 < x2 ? 1 : -1, sy = y1 < y2 ? 1 : -1;
    int32_t error = dx + dy;
    int32_t x = x1, y = y1;
    while (x != x2 || y != y2) {
        Put(x, y, colour);
        const int32_t twice = 2 * error;
        if (twice >= dy) {
            error += dy;
            x += sx;
        }
        if (twice <= dx) {
            error += dx;
            y += sy;
        }
    }
}

void PixelSurface::Edge(const SurfaceRect& rect, EdgeKind kind) {
    const SurfaceRect inner{rect.left + 1, rect.top + 1, rect.right - 1, rect.bottom - 1};
    if (kind == EdgeKind::kEtched) {
        DrawRing(*this, rect, Ring{kShadow, kHighlight});
        DrawRing(*this, inner, Ring{kHighlight, kShadow});
    } else {
        DrawRing(*this, rect, Ring{kShadow, kHighlight});
        DrawRing(*this, inner, Ring{kDarkShadow, kLight});
    }
}

bool PixelSurface::WritePng(const std::filesystem::path& path) const {
    if (width_ == 0 || height_ == 0) return false;
    codecs::RasterInfo info;
    info.width = static_cast<uint32_t>(width_);
    info.height = static_cast<uint32_t>(height_);
    info.layout = codecs::PixelLayout::kRgba32;
    std::vector<uint8_t> file;
    std::unique_ptr<codecs::RowWriter> writer;
    if (codecs::OpenWriter(file, codecs::FileFormat::kPng, info, codecs::WriteOptions{}, writer) !=
        codecs::Status::kOk)
        return false;
    std::vector<uint8_t> row(static_cast<size_t>(width_) * 4);
    for (int32_t y = 0; y < height_; ++y) {
        for (int32_t x = 0; x < width_; ++x) {
            const SurfaceColour c = At(x, y);
            uint8_t* p = row.data() + static_cast<size_t>(x) * 4;
            p[0] = static_cast<uint8_t>(c);
            p[1] = static_cast<uint8_t>(c >> 8);
            p[2] = static_cast<uint8_t>(c >> 16);
            p[3] = 255;
        }
        if (writer->WriteRow(row.data()) != codecs::Status::kOk) return false;
    }
    if (writer->Finish() != codecs::Status::kOk) return false;
    return !os::ReplaceFileContents(path, std::as_bytes(std::span(file)));
}

}  // namespace zun::ui
