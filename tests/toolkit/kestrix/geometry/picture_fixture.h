// Test helpers: pictures drawn as rows of '#' (black) and '.' (white), pixel reads straight from
// the tiles, and a plain byte-per-pixel model to compare with.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "platform/os/private_heap.h"
#include "toolkit/kestrix/picture/tpicture.h"

namespace zun::kestrix::testing {

// Frees the picture when it goes out of scope.
struct PictureHolder {
    TPicture* picture = nullptr;
    PictureHolder() = default;
    explicit PictureHolder(TPicture* p) : picture(p) {}
    ~PictureHolder() { FreeTPicture(picture); }
    PictureHolder(const PictureHolder&) = delete;
    PictureHolder& operator=(const PictureHolder&) = delete;
    void Reset(TPicture* p) {
        if (p != picture) FreeTPicture(picture);
        picture = p;
    }
    TPicture* Release() {
        TPicture* p = picture;
        picture = nullptr;
        return p;
    }
    TPicture* get() const { return picture; }
    TPicture* operator->() const { return picture; }
};

// Reads any pixel of the tile grid, padding included.
inline int Pixel(const TPicture* picture, int64_t x, int64_t y) {
    const TileSlot slot =
        SlotAt(picture, static_cast<uint32_t>(x / 32), static_cast<uint32_t>(y / 32));
    if (SlotIsWhite(slot)) return 0;
    if (SlotIsBlack(slot)) return 1;
    const uint32_t value = RowWordValue(SlotTile(slot)[y % 32]);
    return (value >> (31 - x % 32)) & 1;
}

// A picture of the rows' size ('#' black); each row the same length.
inline TPicture* MakePicture(const std::vector<std::string>& rows) {
    const uint32_t h = static_cast<uint32_t>(rows.size());
    const uint32_t w = h ? static_cast<uint32_t>(rows[0].size()) : 0;
    TPicture* p = AllocTPicture(h, w);
    for (uint32_t y = 0; y < h; ++y) {
        for (uint32_t x = 0; x < w; ++x) {
            if (rows[y][x] != '#') continue;
            TileSlot& slot = SlotAt(p, x / 32, y / 32);
            if (!SlotIsTile(slot)) slot = TileSlotOf(AllocTPictureTile(p, 0));
            SlotTile(slot)[y % 32] |= RowWordFromValue(0x80000000u >> (x % 32));
        }
    }
    return p;
}

// The picture's pixels within its height and width, as rows of '#' and '.'.
inline std::vector<std::string> Rows(const TPicture* picture) {
    std::vector<std::string> rows(picture->height, std::string(picture->width, '.'));
    for (uint32_t y = 0; y < picture->height; ++y) {
        for (uint32_t x = 0; x < picture->width; ++x) {
            if (Pixel(picture, x, y)) rows[y][x] = '#';
        }
    }
    return rows;
}

inline int64_t CountBlack(const TPicture* picture) {
    int64_t n = 0;
    for (uint32_t y = 0; y < picture->height; ++y) {
        for (uint32_t x = 0; x < picture->width; ++x) n += Pixel(picture, x, y);
    }
    return n;
}

// A byte-per-pixel model: x to the right, y downwards.
struct Model {
    int64_t height, width;
    std::vector<uint8_t> pixels;
    Model(int64_t h, int64_t w) : height(h), width(w), pixels(h * w, 0) {}
    uint8_t& at(int64_t x, int64_t y) { return pixels[y * width + x]; }
    uint8_t get(int64_t x, int64_t y) const {
        if (x < 0 || y < 0 || x >= width || y >= height) return 0;
        return pixels[y * width + x];
    }
    static Model Of(const TPicture* p) {
        Model m(p->height, p->width);
        for (int64_t y = 0; y < m.height; ++y) {
            for (int64_t x = 0; x < m.width; ++x) m.at(x, y) = Pixel(p, x, y);
        }
        return m;
    }
    bool operator==(const Model& o) const {
        return height == o.height && width == o.width && pixels == o.pixels;
    }
};

// Deterministic random bits: a black-and-white speckle of the given density (per 256).
inline void Speckle(TPicture* p, uint32_t seed, int density) {
    uint32_t s = seed * 2654435761u + 1;
    for (uint32_t y = 0; y < p->height; ++y) {
        for (uint32_t x = 0; x < p->width; ++x) {
            s = s * 1664525u + 1013904223u;
            if (static_cast<int>(s >> 24) >= density) continue;
            TileSlot& slot = SlotAt(p, x / 32, y / 32);
            if (!SlotIsTile(slot)) slot = TileSlotOf(AllocTPictureTile(p, 0));
            SlotTile(slot)[y % 32] |= RowWordFromValue(0x80000000u >> (x % 32));
        }
    }
}

}  // namespace zun::kestrix::testing
