// Discs, circles, rings and arcs (see circles.h).
//
// Every test is exact integer arithmetic on squared distances. With the radius r and the width w
// in pixels, a pixel at offset (x, y) from the centre is in the disc when x^2 + y^2 <= r^2 + r
// (that is, within r + 1/2) and in the ring when (2r - w)^2 <= 4 (x^2 + y^2) <= (2r + w)^2. Each
// row of a disc or ring is one or two spans found with an integer square root, so only the arc's
// sector test looks at single pixels, and only at those of the ring.
#include "toolkit/kestrix/geometry/circles.h"

#include <algorithm>
#include <cmath>

#include "toolkit/kestrix/geometry/geo.h"
#include "toolkit/kestrix/geometry/span_paint.h"
#include "toolkit/kestrix/picture/tool_error.h"

namespace zun::kestrix {

namespace {

// The largest x with x^2 <= n (n >= 0).
int64_t FloorSqrt(int64_t n) {
    int64_t x = static_cast<int64_t>(std::sqrt(static_cast<double>(n)));
    while (x * x > n) --x;
    while ((x + 1) * (x + 1) <= n) ++x;
    return x;
}

// The smallest x >= 0 with x^2 >= n.
int64_t CeilSqrt(int64_t n) {
    if (n <= 0) return 0;
    const int64_t x = FloorSqrt(n);
    return x * x == n ? x : x + 1;
}

// Squared distances of larger circles would not fit in 64 bits.
constexpr int32_t kLargestRadius = 1 << 29;
constexpr int32_t kLargestWidth = 1 << 29;

bool Refused(const TPicture* picture, int32_t radius, const char* name, int32_t width = 1) {
    if (RefuseWhileRecording(picture, name)) return true;
    if (radius < 0 || radius > kLargestRadius || width > kLargestWidth) {
        FailTool(tool_error::kBadSize, name);
        return true;
    }
    return false;
}

// The rows of the picture that a shape of half-height `reach` about cy can touch.
void RowRange(const TPicture* picture, int64_t cy, int64_t reach, int64_t* first, int64_t* last) {
    *first = std::max<int64_t>(cy - reach, 0);
    *last = std::min<int64_t>(cy + reach, static_cast<int64_t>(picture->height) - 1);
}

// The ring's spans on the row at offset dy: columns [-outer, -inner] and [inner, outer] about the
// centre (one span when inner is 0). False when the row misses the ring.
struct Ring {
    int64_t outer2;  // (2r + w)^2
    int64_t inner2;  // (2r - w)^2, or 0 without a hole
    bool SpansAt(int64_t dy, int64_t* inner, int64_t* outer) const {
        const int64_t o = outer2 - 4 * dy * dy;
        if (o < 0) return false;
        *outer = FloorSqrt(o / 4);
        const int64_t i = inner2 - 4 * dy * dy;
        *inner = i > 0 ? CeilSqrt((i + 3) / 4) : 0;
        return *inner <= *outer;
    }
};

Ring MakeRing(int64_t radius, int64_t width) {
    Ring ring;
    ring.outer2 = (2 * radius + width) * (2 * radius + width);
    ring.inner2 = 2 * radius > width ? (2 * radius - width) * (2 * radius - width) : 0;
    return ring;
}

// Whether the offset (x, y), y upwards, lies in the sector from `start` sweeping `sweep`.
struct Sector {
    double sx, sy, ex, ey;
    bool wide;  // more than half a turn
    // A pixel on a bounding ray belongs to the sector; the slack absorbs the rounding of the
    // ray's sine and cosine (sin pi is not 0 in doubles).
    bool Contains(double x, double y) const {
        const double slack = 1e-9 * (std::fabs(x) + std::fabs(y));
        const double fromStart = sx * y - sy * x;
        const double toEnd = x * ey - y * ex;
        if (!wide) return fromStart >= -slack && toEnd >= -slack;
        const double fromEnd = ex * y - ey * x;
        const double toStart = x * sy - y * sx;
        return !(fromEnd > slack && toStart > slack);
    }
};

// Paints the pixels of columns cx + a .. cx + b of row cy + dy that lie in the sector, run by run.
int PaintSectorSpan(TPicture* picture, int64_t cx, int64_t cy, int64_t dy, int64_t a, int64_t b,
                    const Sector& sector, int32_t colour) {
    a = std::max<int64_t>(a, -cx);
    b = std::min<int64_t>(b, static_cast<int64_t>(picture->width) - 1 - cx);
    int64_t runStart = 0;
    bool open = false;
    for (int64_t x = a; x <= b; ++x) {
        const bool in = sector.Contains(static_cast<double>(x), static_cast<double>(-dy));
        if (in && !open) {
            runStart = x;
            open = true;
        } else if (!in && open) {
            if (!PaintSpanClipped(picture, cy + dy, cx + runStart, cx + x - 1, colour)) return 0;
            open = false;
        }
    }
    if (open && !PaintSpanClipped(picture, cy + dy, cx + runStart, cx + b, colour)) return 0;
    return 1;
}

}  // namespace

int DrawFilledCircleTPicture(TPicture* picture, int32_t cx, int32_t cy, int32_t radius,
                             int32_t colour) {
    if (Refused(picture, radius, "DrawFilledCircleTPicture")) return 0;
    const int64_t r = radius;
    const int64_t limit = r * r + r;
    int64_t first, last;
    RowRange(picture, cy, r, &first, &last);
    for (int64_t y = first; y <= last; ++y) {
        const int64_t dy = y - cy;
        const int64_t half = FloorSqrt(limit - dy * dy);
        if (!PaintSpanClipped(picture, y, cx - half, cx + half, colour)) return 0;
    }
    return 1;
}

// The midpoint circle: one octant stepped with the decision term, mirrored eight ways.
int DrawThinCircleTPicture(TPicture* picture, int32_t cx, int32_t cy, int32_t radius,
                           int32_t colour) {
    if (Refused(picture, radius, "DrawThinCircleTPicture")) return 0;
    int64_t x = radius, y = 0, decision = 1 - static_cast<int64_t>(radius);
    auto plot = [&](int64_t px, int64_t py) {
        return PaintSpanClipped(picture, cy + py, cx + px, cx + px, colour);
    };
    while (x >= y) {
        const int64_t points[8][2] = {{x, y},   {y, x},   {-y, x}, {-x, y},
                                      {-x, -y}, {-y, -x}, {y, -x}, {x, -y}};
        for (const auto& p : points) {
            if (!plot(p[0], p[1])) return 0;
        }
        ++y;
        if (decision < 0) {
            decision += 2 * y + 1;
        } else {
            --x;
            decision += 2 * (y - x) + 1;
        }
    }
    return 1;
}

int DrawCircleTPicture(TPicture* picture, int32_t cx, int32_t cy, int32_t radius, int32_t width,
                       int32_t colour) {
    if (Refused(picture, radius, "DrawCircleTPicture", width)) return 0;
    const Ring ring = MakeRing(radius, std::max(width, 1));
    int64_t first, last;
    RowRange(picture, cy, radius + (std::max(width, 1) + 1) / 2, &first, &last);
    for (int64_t y = first; y <= last; ++y) {
        int64_t inner, outer;
        if (!ring.SpansAt(y - cy, &inner, &outer)) continue;
        if (inner == 0) {
            if (!PaintSpanClipped(picture, y, cx - outer, cx + outer, colour)) return 0;
            continue;
        }
        if (!PaintSpanClipped(picture, y, cx - outer, cx - inner, colour) ||
            !PaintSpanClipped(picture, y, cx + inner, cx + outer, colour)) {
            return 0;
        }
    }
    return 1;
}

int DrawArcTPicture(TPicture* picture, int32_t cx, int32_t cy, int32_t radius, int32_t width,
                    double startAngle, double endAngle, int32_t colour) {
    static constexpr const char* kName = "DrawArcTPicture";
    if (Refused(picture, radius, kName, width)) return 0;
    width = std::max(width, 1);
    if (startAngle == endAngle) {
        // A dot of the width where the arc would start.
        const int32_t x = static_cast<int32_t>(std::lround(cx + radius * std::cos(startAngle)));
        const int32_t y = static_cast<int32_t>(std::lround(cy - radius * std::sin(startAngle)));
        return DrawFilledCircleTPicture(picture, x, y, (width - 1) / 2, colour);
    }
    const double sweep = geoArcSweep(startAngle, endAngle);
    if (sweep >= kGeoTwoPi - 1e-12)
        return DrawCircleTPicture(picture, cx, cy, radius, width, colour);
    const Sector sector = {std::cos(startAngle), std::sin(startAngle), std::cos(endAngle),
                           std::sin(endAngle), sweep > kGeoPi};
    const Ring ring = MakeRing(radius, width);
    int64_t first, last;
    RowRange(picture, cy, radius + (width + 1) / 2, &first, &last);
    for (int64_t y = first; y <= last; ++y) {
        const int64_t dy = y - cy;
        int64_t inner, outer;
        if (!ring.SpansAt(dy, &inner, &outer)) continue;
        if (inner == 0) {
            if (!PaintSectorSpan(picture, cx, cy, dy, -outer, outer, sector, colour)) return 0;
            continue;
        }
        if (!PaintSectorSpan(picture, cx, cy, dy, -outer, -inner, sector, colour) ||
            !PaintSectorSpan(picture, cx, cy, dy, inner, outer, sector, colour)) {
            return 0;
        }
    }
    return 1;
}

}  // namespace zun::kestrix
