// Helpers of the edit engine tests: plain bitmaps drawn as text, an image made current through
// RasterEdit, and the pictures of the edit state read back as bitmaps.
#pragma once

#include <gtest/gtest.h>

#include <cstdint>
#include <string>
#include <vector>

#include "toolkit/kestrix/edit/edit_state.h"
#include "toolkit/kestrix/edit/raster_edit.h"
#include "toolkit/kestrix/picture/row_access.h"

namespace edit_test {

using zun::kestrix::Session;
using zun::kestrix::TPicture;

// A plain one-byte-a-pixel bitmap, 1 black.
struct Bitmap {
    int32_t width = 0;
    int32_t height = 0;
    std::vector<uint8_t> pixels;

    Bitmap() = default;
    Bitmap(int32_t w, int32_t h) : width(w), height(h), pixels(size_t(w) * size_t(h), 0) {}
    uint8_t& at(int32_t x, int32_t y) { return pixels[size_t(y) * size_t(width) + size_t(x)]; }
    uint8_t at(int32_t x, int32_t y) const { return pixels[size_t(y) * size_t(width) + size_t(x)]; }
    int64_t Count() const {
        int64_t n = 0;
        for (uint8_t p : pixels) n += p;
        return n;
    }
    bool operator==(const Bitmap& o) const {
        return width == o.width && height == o.height && pixels == o.pixels;
    }
    std::string Text() const {
        std::string s;
        for (int32_t y = 0; y < height; ++y) {
            for (int32_t x = 0; x < width; ++x) s += at(x, y) ? '#' : '.';
            s += '\n';
        }
        return s;
    }
};

// A bitmap from rows of text: '#' is black, anything else white.
inline Bitmap FromRows(const std::vector<std::string>& rows) {
    Bitmap b(int32_t(rows.empty() ? 0 : rows[0].size()), int32_t(rows.size()));
    for (int32_t y = 0; y < b.height; ++y)
        for (int32_t x = 0; x < b.width; ++x) b.at(x, y) = rows[size_t(y)][size_t(x)] == '#';
    return b;
}

inline int32_t Edit(int32_t op, void* packet = nullptr) {
    return RasterEdit(op, packet);
}

// A fresh edit state with layer 0 current and an empty image of the bitmap's size.
inline void StartImage(int32_t width, int32_t height, double dpi = 200.0) {
    zun::kestrix::ResetSession();
    reditCurRastLayer layer;
    layer.layer = 0;
    ASSERT_EQ(Edit(REDIT_SET_CUR_RAST_LAYER, &layer), 0);
    reditCreate create;
    create.width = width;
    create.height = height;
    create.rowDpi = dpi;
    create.columnDpi = dpi;
    ASSERT_EQ(Edit(REDIT_CREATE, &create), 0);
    reditLayerVisible visible;
    visible.layer = 0;
    visible.value = 1;
    Edit(REDIT_SET_LAYER_VISIBLE, &visible);
    reditLayerZoom zoom;
    zoom.viewport = {0, 0, double(width), double(height)};
    zoom.canvasRows = height;
    zoom.canvasColumns = width;
    zoom.layer = 0;
    Edit(REDIT_LAYER_ZOOM, &zoom);
}

inline void PutRows(const Bitmap& b) {
    std::vector<uint32_t> words(size_t((b.width + 31) / 32));
    for (int32_t y = 0; y < b.height; ++y) {
        std::fill(words.begin(), words.end(), 0u);
        auto* bytes = reinterpret_cast<uint8_t*>(words.data());
        for (int32_t x = 0; x < b.width; ++x)
            if (b.at(x, y)) bytes[x / 8] = uint8_t(bytes[x / 8] | (0x80 >> (x % 8)));
        reditRow row;
        row.row = y;
        row.words = words.data();
        ASSERT_EQ(Edit(REDIT_PUT_ROW, &row), 0);
    }
}

inline void LoadImage(const Bitmap& b, double dpi = 200.0) {
    StartImage(b.width, b.height, dpi);
    PutRows(b);
}

// A picture of the edit state as a bitmap of its own size.
inline Bitmap Read(TPicture* picture) {
    if (!picture) return Bitmap();
    Bitmap b(int32_t(picture->width), int32_t(picture->height));
    std::vector<uint32_t> words(size_t((b.width + 31) / 32) + 1);
    for (int32_t y = 0; y < b.height; ++y) {
        std::fill(words.begin(), words.end(), 0u);
        zun::kestrix::GetRowWordsTPicture(picture, uint32_t(y), 0, picture->width - 1, nullptr,
                                          words.data());
        const auto* bytes = reinterpret_cast<const uint8_t*>(words.data());
        for (int32_t x = 0; x < b.width; ++x) b.at(x, y) = (bytes[x / 8] >> (7 - x % 8)) & 1;
    }
    return b;
}

// The current image as REDIT_GET_ROW gives it.
inline Bitmap Current() {
    reditStatus status;
    Edit(REDIT_STATUS, &status);
    Bitmap b(int32_t(status.width), int32_t(status.height));
    std::vector<uint32_t> words(size_t((b.width + 31) / 32));
    for (int32_t y = 0; y < b.height; ++y) {
        reditRow row;
        row.row = y;
        row.words = words.data();
        Edit(REDIT_GET_ROW, &row);
        const auto* bytes = reinterpret_cast<const uint8_t*>(words.data());
        for (int32_t x = 0; x < b.width; ++x) b.at(x, y) = (bytes[x / 8] >> (7 - x % 8)) & 1;
    }
    return b;
}

// Black pixels of a picture beyond its width or height (in the edge tiles).
inline int64_t PaddingInk(TPicture* picture) {
    int64_t n = 0;
    const uint32_t fullWidth = picture->tileColumns * 32;
    std::vector<uint32_t> words(picture->tileColumns);
    for (uint32_t y = 0; y < picture->tileRows * 32; ++y) {
        std::fill(words.begin(), words.end(), 0u);
        for (uint32_t c = 0; c < picture->tileColumns; ++c) {
            const auto slot = zun::kestrix::SlotAt(picture, c, y / 32);
            if (zun::kestrix::SlotIsBlack(slot))
                words[c] = ~0u;
            else if (zun::kestrix::SlotIsTile(slot))
                words[c] = zun::kestrix::SlotTile(slot)[y % 32];
        }
        const auto* bytes = reinterpret_cast<const uint8_t*>(words.data());
        for (uint32_t x = 0; x < fullWidth; ++x)
            if ((x >= picture->width || y >= picture->height) &&
                ((bytes[x / 8] >> (7 - x % 8)) & 1))
                ++n;
    }
    return n;
}

inline reditWindow Window(double x0, double y0, double x1, double y1) {
    reditWindow w;
    w.extents = {x0, y0, x1, y1};
    return w;
}

}  // namespace edit_test
