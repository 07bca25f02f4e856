// Thin lines: one horizontal run of pixels per row.
//
// With y0 < y1, dy = y1 - y0 and a = |dx|, row y0 + k holds, for a steep line (a < dy), the single
// column x0 + s X(k) with X(k) = floor((k a + floor(dy / 2)) / dy). Otherwise the a + 1 columns are
// shared out among the rows: with n = dy + 1 and A = a + 1 (or n = A = dy for a diagonal), X(k) =
// floor((k A + floor(n / 2)) / n) and row k holds columns x0 + s j for X(k) <= j < X(k + 1). The
// runs follow each other without gap or overlap, the first starting at x0 and the last ending at
// x1; a boundary falling halfway goes to the run nearer the upper end point. Lines leaving the
// picture walk only their rows inside it and cut each run to the columns, so the pixels inside are
// the same as those of the unclipped line.
#include <algorithm>
#include <cstdlib>

#include "toolkit/kestrix/geometry/lines.h"
#include "toolkit/kestrix/geometry/span_paint.h"

namespace zun::kestrix {

namespace {

struct ThinLineRuns {
    int64_t x0, s, dy, a;
    bool steep;
    int64_t n, bigA;

    ThinLineRuns(int32_t x0_, int32_t y0, int32_t x1, int32_t y1) {
        x0 = x0_;
        const int64_t dx = static_cast<int64_t>(x1) - x0_;
        s = dx < 0 ? -1 : 1;
        a = std::llabs(dx);
        dy = static_cast<int64_t>(y1) - y0;
        steep = a < dy;
        n = a > dy ? dy + 1 : dy;
        bigA = a > dy ? a + 1 : a;
    }
    // In 128 bits: k and the column count may both approach 2^32.
    int64_t X(int64_t k) const {
        const __int128 kk = k;
        return static_cast<int64_t>(steep ? (kk * a + dy / 2) / dy : (kk * bigA + n / 2) / n);
    }
    // Columns first..last (first <= last) of row k.
    void Run(int64_t k, int64_t* first, int64_t* last) const {
        int64_t j0, j1;
        if (steep) {
            j0 = j1 = X(k);
        } else {
            j0 = X(k);
            j1 = X(k + 1) - 1;
        }
        if (s > 0) {
            *first = x0 + j0;
            *last = x0 + j1;
        } else {
            *first = x0 - j1;
            *last = x0 - j0;
        }
    }
};

// Draws the rows of the line that lie in the picture; rows outside cannot change any pixel.
int DrawRuns(TPicture* picture, int32_t x0, int32_t y0, int32_t x1, int32_t y1, int32_t colour) {
    const ThinLineRuns runs(x0, y0, x1, y1);
    const int64_t kFirst = std::max<int64_t>(0, -static_cast<int64_t>(y0));
    const int64_t kLast =
        std::min<int64_t>(runs.dy, static_cast<int64_t>(picture->height) - 1 - y0);
    for (int64_t k = kFirst; k <= kLast; ++k) {
        int64_t first, last;
        runs.Run(k, &first, &last);
        if (!PaintSpanClipped(picture, y0 + k, first, last, colour)) return 0;
    }
    return 1;
}

}  // namespace

int ClipAndDrawThinLineTPicture(TPicture* picture, int32_t x0, int32_t y0, int32_t x1, int32_t y1,
                                int32_t colour) {
    return DrawRuns(picture, x0, y0, x1, y1, colour);
}

int DrawThinLineTPicture(TPicture* picture, int32_t x0, int32_t y0, int32_t x1, int32_t y1,
                         int32_t colour) {
    if (RefuseWhileRecording(picture, "DrawThinLineTPicture")) return 0;
    if (y1 < y0) {
        std::swap(x0, x1);
        std::swap(y0, y1);
    }
    if (y0 == y1) {
        return PaintSpanClipped(picture, y0, std::min(x0, x1), std::max(x0, x1), colour);
    }
    const auto inside = [picture](int32_t x, int32_t y) {
        return x >= 0 && y >= 0 && static_cast<uint32_t>(x) < picture->width &&
               static_cast<uint32_t>(y) < picture->height;
    };
    if (!inside(x0, y0) || !inside(x1, y1)) {
        return ClipAndDrawThinLineTPicture(picture, x0, y0, x1, y1, colour);
    }
    return DrawRuns(picture, x0, y0, x1, y1, colour);
}

}  // namespace zun::kestrix
