// Test helpers: pictures drawn as text, and a byte-per-pixel model to compare pictures against.
#pragma once

#include <cstdint>
#include <random>
#include <string>
#include <vector>

#include "toolkit/kestrix/picture/pixel_address.h"
#include "toolkit/kestrix/picture/tpicture.h"

namespace zun::kestrix::testing {

// One byte a pixel, row-major; 1 is black.
struct Model {
    std::uint32_t height = 0;
    std::uint32_t width = 0;
    std::vector<std::uint8_t> pixels;

    Model() = default;
    Model(std::uint32_t h, std::uint32_t w) : height(h), width(w), pixels(std::size_t{h} * w, 0) {}
    std::uint8_t& at(std::uint32_t x, std::uint32_t y) {
        return pixels[std::size_t{y} * width + x];
    }
    std::uint8_t at(std::uint32_t x, std::uint32_t y) const {
        return pixels[std::size_t{y} * width + x];
    }
    bool operator==(const Model&) const = default;
};

inline std::int32_t PixelOf(const TPicture* picture, std::uint32_t x, std::uint32_t y) {
    return GetPixelTPicture(picture, MakePixelAddress(x, y));
}

// The picture's pixels inside its width and height.
inline Model ModelOf(const TPicture* picture) {
    Model model(picture->height, picture->width);
    for (std::uint32_t y = 0; y < picture->height; ++y)
        for (std::uint32_t x = 0; x < picture->width; ++x)
            model.at(x, y) = static_cast<std::uint8_t>(PixelOf(picture, x, y));
    return model;
}

// The model's pixels as a new picture, tile by tile: a tile whose pixels inside the picture are all
// one colour becomes a marker when `markers` is set.
inline TPicture* PictureOf(const Model& model, bool markers = true) {
    TPicture* picture = AllocTPicture(model.height, model.width);
    for (std::uint32_t y = 0; y < model.height; ++y)
        for (std::uint32_t x = 0; x < model.width; ++x)
            if (model.at(x, y)) SetPixelTPicture(picture, MakePixelAddress(x, y), 1);
    if (markers) {
        PackWhiteTPicture(picture);
        for (std::uint32_t r = 0; r < picture->tileRows; ++r)
            for (std::uint32_t c = 0; c < picture->tileColumns; ++c) {
                bool allBlack = true;
                for (std::uint32_t y = 32 * r; y < 32 * r + 32 && y < model.height; ++y)
                    for (std::uint32_t x = 32 * c; x < 32 * c + 32 && x < model.width; ++x)
                        allBlack = allBlack && model.at(x, y);
                TileSlot& slot = SlotAt(picture, c, r);
                if (allBlack && SlotIsTile(slot)) {
                    FreeTileTPicture(picture, SlotTile(slot));
                    slot = kBlackSlot;
                }
            }
    }
    return picture;
}

// A picture drawn as rows of '#' (black) and '.' (white).
inline Model ModelFromText(const std::vector<std::string>& rows) {
    Model model(static_cast<std::uint32_t>(rows.size()),
                rows.empty() ? 0 : static_cast<std::uint32_t>(rows[0].size()));
    for (std::uint32_t y = 0; y < model.height; ++y)
        for (std::uint32_t x = 0; x < model.width; ++x) model.at(x, y) = rows[y][x] == '#';
    return model;
}

// A random model whose tiles are a mixture of white, black and speckled ones.
inline Model RandomModel(std::mt19937& random, std::uint32_t h, std::uint32_t w) {
    Model model(h, w);
    const std::uint32_t tileRows = (h + 31) / 32, tileColumns = (w + 31) / 32;
    for (std::uint32_t r = 0; r < tileRows; ++r)
        for (std::uint32_t c = 0; c < tileColumns; ++c) {
            const std::uint32_t kind = random() % 3;
            for (std::uint32_t y = 32 * r; y < 32 * r + 32 && y < h; ++y)
                for (std::uint32_t x = 32 * c; x < 32 * c + 32 && x < w; ++x)
                    model.at(x, y) = kind == 1 ? 1 : kind == 2 ? (random() % 3 == 0) : 0;
        }
    return model;
}

// Owns a picture for the length of a test.
struct PictureHolder {
    TPicture* picture;
    explicit PictureHolder(TPicture* p) : picture(p) {}
    ~PictureHolder() { FreeTPicture(picture); }
    PictureHolder(const PictureHolder&) = delete;
    PictureHolder& operator=(const PictureHolder&) = delete;
    TPicture* operator->() const { return picture; }
    operator TPicture*() const { return picture; }
};

}  // namespace zun::kestrix::testing
