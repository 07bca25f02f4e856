// Pages drawn by the tests: pictures from text art, and synthetic scanned pages whose rows of
// "characters" (small solid blocks with a counter) lie on lines of a known slope.
#pragma once

#include <cmath>
#include <cstdint>
#include <random>
#include <string>
#include <vector>

#include "toolkit/kestrix/picture/row_access.h"
#include "toolkit/kestrix/picture/tpicture.h"
#include "toolkit/kestrix/rast/rast.h"

namespace zun::cleantool::testing {

using zun::kestrix::TPicture;

// A picture from rows of '#' (black) and anything else (white).
inline TPicture* Picture(const std::vector<std::string>& rows, float dpi = 300.0f) {
    const uint32_t h = static_cast<uint32_t>(rows.size());
    const uint32_t w = h ? static_cast<uint32_t>(rows[0].size()) : 0;
    TPicture* p = zun::kestrix::AllocTPicture(h, w);
    p->columnDpi = p->rowDpi = dpi;
    for (uint32_t y = 0; y < h; ++y)
        for (uint32_t x = 0; x < w; ++x)
            if (rows[y][x] == '#') zun::kestrix::PutRowSpanTPicture(p, y, x, x, 1);
    return p;
}

inline TPicture* Blank(uint32_t w, uint32_t h, float dpi) {
    TPicture* p = zun::kestrix::AllocTPicture(h, w);
    p->columnDpi = p->rowDpi = dpi;
    return p;
}

inline bool Black(const TPicture* p, int32_t x, int32_t y) {
    return zun::kestrix::PixelIsWhiteTPicture(p, x, y) == 0;
}

inline void Fill(TPicture* p, int32_t x0, int32_t y0, int32_t x1, int32_t y1) {
    x0 = std::max(x0, 0);
    y0 = std::max(y0, 0);
    x1 = std::min(x1, static_cast<int32_t>(p->width) - 1);
    y1 = std::min(y1, static_cast<int32_t>(p->height) - 1);
    for (int32_t y = y0; y <= y1; ++y)
        if (x0 <= x1) zun::kestrix::PutRowSpanTPicture(p, y, x0, x1, 1);
}

// One character: a block with a white counter, so that it is not solid.
inline void Glyph(TPicture* p, int32_t x, int32_t y, int32_t w, int32_t h) {
    Fill(p, x, y, x + w - 1, y + h - 1);
    for (int32_t r = y + 3; r < y + h - 3; ++r)
        if (r >= 0 && r < static_cast<int32_t>(p->height) && x + 3 < x + w - 4)
            zun::kestrix::PutRowSpanTPicture(p, r, std::max(x + 3, 0), x + w - 4, 0);
}

struct TextPage {
    int32_t width = 2550, height = 3300;  // letter at 300 dpi
    float dpi = 300.0f;
    int32_t glyphW = 18, glyphH = 26;
    int32_t lineStep = 70;
    int32_t margin = 250;
    double slope = 0.0;     // rows descend rightwards by this tangent
    bool vertical = false;  // columns of glyphs running down the page
};

// The pixel count of a page.
inline int64_t Ink(const TPicture* p) {
    int64_t n = 0;
    std::vector<int32_t> runs(p->width + 8);
    for (uint32_t y = 0; y < p->height; ++y) {
        zun::kestrix::GetRowRunsTPicture(p, y, runs.data(), 0, p->width - 1, nullptr);
        for (const int32_t* r = runs.data(); r[0] != -1; r += 2) n += r[1] - r[0];
    }
    return n;
}

inline TPicture* DrawTextPage(const TextPage& t, uint32_t seed = 7) {
    TPicture* p = Blank(t.width, t.height, t.dpi);
    std::mt19937 rng(seed);
    const int32_t cx = t.width / 2, cy = t.height / 2;
    if (!t.vertical) {
        for (int32_t y = t.margin; y < t.height - t.margin; y += t.lineStep)
            for (int32_t x = t.margin; x < t.width - t.margin; x += t.glyphW + 3) {
                if (rng() % 7 == 0) continue;  // word gaps
                const int32_t yy = y + static_cast<int32_t>(std::lround((x - cx) * t.slope));
                Glyph(p, x, yy, t.glyphW, t.glyphH);
            }
    } else {
        for (int32_t x = t.margin; x < t.width - t.margin; x += t.lineStep)
            for (int32_t y = t.margin; y < t.height - t.margin; y += t.glyphW + 3) {
                if (rng() % 7 == 0) continue;
                const int32_t xx = x - static_cast<int32_t>(std::lround((y - cy) * t.slope));
                Glyph(p, xx, y, t.glyphH, t.glyphW);
            }
    }
    (void)cy;
    return p;
}

}  // namespace zun::cleantool::testing
