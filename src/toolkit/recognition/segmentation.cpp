// Cutting a picture into characters: every 8-connected group of black pixels becomes one
// character. The picture is scanned tile by tile, skipping white tiles and empty rows; at each
// black pixel still present a flood fill clears the group ring by ring and collects its pixels.
#include <new>

#include "toolkit/kestrix/picture/row_access.h"
#include "toolkit/kestrix/picture/tool_error.h"
#include "toolkit/recognition/characters.h"

namespace zun::recognition {
namespace {

using kestrix::MakePixelAddress;
using kestrix::TileSlot;

constexpr int32_t kTileSide = 32;
constexpr int32_t kBackground = 0;

struct Pixel {
    int32_t x;
    int32_t y;
};

// The eight neighbours in the order the fill visits them: up, down, left, up-left, down-left,
// right, up-right, down-right.
constexpr Pixel kNeighbours[] = {{0, -1}, {0, 1}, {-1, 0}, {-1, -1},
                                 {-1, 1}, {1, 0}, {1, -1}, {1, 1}};

// The row word of pixel (x, y), inside the picture, and the pixel's bit in it; none where the
// tile is all white or all black.
kestrix::TileWord* RowWord(TPicture* picture, int32_t x, int32_t y, kestrix::TileWord* bit) {
    const TileSlot slot =
        kestrix::SlotAt(picture, static_cast<uint32_t>(x) / kTileSide, uint32_t(y) / kTileSide);
    if (!kestrix::SlotIsTile(slot)) return nullptr;
    *bit = kestrix::TilePixelMask[x % kTileSide];
    return &kestrix::SlotTile(slot)[y % kTileSide];
}

// Whether pixel (x, y) is black, an object pixel.
bool IsObject(const TPicture* picture, int32_t x, int32_t y) {
    return !kestrix::PixelIsWhiteTPicture(picture, x, y);
}

// Clears pixel (x, y), inside the picture, when it is an object pixel; whether it was. A pixel of
// an all-black tile goes the general way, which gives the tile memory of its own.
bool TakePixel(TPicture* picture, int32_t x, int32_t y) {
    kestrix::TileWord bit = 0;
    if (kestrix::TileWord* word = RowWord(picture, x, y, &bit)) {
        if ((*word & bit) == 0) return false;
        *word &= ~bit;
        return true;
    }
    if (!IsObject(picture, x, y)) return false;
    const auto address = MakePixelAddress(static_cast<uint32_t>(x), static_cast<uint32_t>(y));
    if (!kestrix::SetPixelTPicture(picture, address, kBackground)) throw std::bad_alloc();
    return true;
}

// Flood-fills the 8-connected group of object pixels at (x, y), clearing each pixel as it is
// taken; the pixels come back in the order they were taken.
std::vector<Pixel> TraceCharacterOutline(TPicture* picture, int32_t x, int32_t y) {
    const int32_t width = static_cast<int32_t>(picture->width);
    const int32_t height = static_cast<int32_t>(picture->height);
    std::vector<Pixel> pending, next, collected;
    TakePixel(picture, x, y);
    pending.push_back({x, y});
    while (!pending.empty()) {
        while (!pending.empty()) {
            const Pixel p = pending.back();
            pending.pop_back();
            collected.push_back(p);
            for (const Pixel& d : kNeighbours) {
                const int32_t nx = p.x + d.x;
                const int32_t ny = p.y + d.y;
                if (nx < 0 || ny < 0 || nx >= width || ny >= height) continue;
                if (TakePixel(picture, nx, ny)) next.push_back({nx, ny});
            }
        }
        pending.swap(next);
    }
    return collected;
}

// The character of the collected pixels, one point each, popped in stack order.
charNode AllocCharNode(const std::vector<Pixel>& collected) {
    charNode node;
    node.points.reserve(collected.size());
    for (auto it = collected.rbegin(); it != collected.rend(); ++it)
        node.points.push_back({double(it->x), double(it->y)});
    return node;
}

bool RowHasInk(TileSlot slot, int32_t row) {
    if (kestrix::SlotIsBlack(slot)) return true;
    return kestrix::SlotTile(slot)[row] != 0;
}

}  // namespace

bool SegmentCharacters(TPicture* picture, std::vector<charNode>* nodes) {
    nodes->clear();
    if (!picture) {
        kestrix::FailTool(kestrix::tool_error::kNullPicture, "ERROR: Null image handle");
        return false;
    }
    try {
        for (uint32_t tr = 0; tr < picture->tileRows; ++tr)
            for (uint32_t tc = 0; tc < picture->tileColumns; ++tc)
                for (int32_t row = 0; row < kTileSide; ++row) {
                    const TileSlot slot = kestrix::SlotAt(picture, tc, tr);
                    if (kestrix::SlotIsWhite(slot)) break;
                    if (!RowHasInk(slot, row)) continue;
                    const int32_t y = static_cast<int32_t>(tr) * kTileSide + row;
                    if (y >= static_cast<int32_t>(picture->height)) break;
                    for (int32_t col = 0; col < kTileSide; ++col) {
                        const int32_t x = static_cast<int32_t>(tc) * kTileSide + col;
                        if (x >= static_cast<int32_t>(picture->width)) break;
                        if (!IsObject(picture, x, y)) continue;
                        nodes->push_back(AllocCharNode(TraceCharacterOutline(picture, x, y)));
                    }
                }
        return true;
    } catch (const std::bad_alloc&) {
        kestrix::FailTool(kestrix::tool_error::kFailed, "ERROR: Can't allocate new character node");
        nodes->clear();
        return false;
    }
}

}  // namespace zun::recognition
