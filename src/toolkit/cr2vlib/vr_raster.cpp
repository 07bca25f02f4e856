// The run-length canvas (see vr_raster.h).
//
// Disks are midpoint circles filled by rows: for a radius r of at least 2 a disk covers columns
// cx - r .. cx + r - 1 and rows cy - r .. cy + r (so even diameters and their odd successors
// draw alike). An arc is walked by two digital integrators that turn the pen clockwise on the
// screen (towards increasing angles, rows growing downwards), a disk being drawn at every new pen
// position. Polygons are filled row by row between their outermost edge crossings, which fills a
// convex polygon exactly.
#include "toolkit/cr2vlib/vr_raster.h"

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <vector>

#include "toolkit/cr2vlib/vr_errors.h"
#include "toolkit/cr2vlib/vr_geometry.h"
#include "toolkit/kestrix/picture/ogmm_pool.h"
#include "toolkit/kestrix/picture/row_access.h"

namespace zun::cr2vlib {

namespace kx = zun::kestrix;

namespace {

constexpr const char* kNoMemory = "VrRaster - Insufficient memory";

// The disk's span that waits for the next radius step.
struct PendingSpan {
    bool waiting = false;
    std::int32_t f = 0, x = 0, length = 0;
};

struct RasterState {
    PendingSpan pending;
};
RasterState& RasterModule() {
    static RasterState state;
    return state;
}

VrRun* NewRun(VrRaster* raster, std::uint16_t first, std::uint16_t last) {
    auto* run = static_cast<VrRun*>(kx::vrCalloc(1, sizeof(VrRun)));
    if (!run) {
        vrRasterFree(raster);
        vrFailMemory("vrraster", __LINE__, kNoMemory);
    }
    run->first = first;
    run->last = last;
    return run;
}

bool SpanRefused(const VrRaster* raster, std::uint16_t x, std::uint16_t row, std::uint16_t length) {
    return !raster || row >= raster->rowCount || length == 0 || x >= raster->width ||
           std::int32_t(x) + length - 1 >= raster->width;
}

void Span(std::int32_t flag, VrRaster* raster, std::int32_t x, std::int32_t row,
          std::int32_t length) {
    if (length <= 0) return;
    const auto ux = static_cast<std::uint16_t>(x), urow = static_cast<std::uint16_t>(row);
    const auto ulength = static_cast<std::uint16_t>(length);
    if (flag)
        vrRasterSetSpan(raster, ux, urow, ulength);
    else
        vrRasterClearSpan(raster, ux, urow, ulength);
}

}  // namespace

VrRaster* vrRasterCreate(std::uint16_t rows, std::uint16_t width) {
    auto* raster = static_cast<VrRaster*>(kx::vrCalloc(1, sizeof(VrRaster)));
    if (!raster) vrFailMemory("vrraster", __LINE__, kNoMemory);
    raster->rows = static_cast<VrRun**>(kx::vrCalloc(rows ? rows : 1, sizeof(VrRun*)));
    if (!raster->rows) {
        kx::vrFree(raster);
        vrFailMemory("vrraster", __LINE__, kNoMemory);
    }
    raster->rowCount = rows;
    raster->width = width;
    raster->iteratorRow = kVrRasterBeforeFirstRow;
    raster->empty = 1;
    return raster;
}

void vrRasterFree(VrRaster* raster) {
    if (!raster) return;
    for (std::uint32_t r = 0; r < raster->rowCount; ++r) {
        for (VrRun* run = raster->rows[r]; run;) {
            VrRun* next = run->next;
            kx::vrFree(run);
            run = next;
        }
    }
    kx::vrFree(raster->rows);
    kx::vrFree(raster);
}

std::int32_t vrRasterSetSpan(VrRaster* raster, std::uint16_t x, std::uint16_t row,
                             std::uint16_t length) {
    if (SpanRefused(raster, x, row, length)) return 0;
    const auto end = static_cast<std::uint16_t>(x + length - 1);
    VrRun*& head = raster->rows[row];
    if (!head) {
        head = NewRun(raster, x, end);
    } else {
        VrRun* r = head;
        while (std::int32_t(r->last) < std::int32_t(x) - 1 && r->next) r = r->next;
        if (std::int32_t(r->last) < std::int32_t(x) - 1) {
            VrRun* added = NewRun(raster, x, end);
            added->prev = r;
            r->next = added;
        } else if (std::int32_t(end) < std::int32_t(r->first) - 1) {
            VrRun* added = NewRun(raster, x, end);
            added->next = r;
            added->prev = r->prev;
            if (r->prev)
                r->prev->next = added;
            else
                head = added;
            r->prev = added;
        } else {
            r->first = std::min(r->first, x);
            r->last = std::max(r->last, end);
            while (r->next && std::int32_t(r->next->first) <= std::int32_t(r->last) + 1) {
                VrRun* gone = r->next;
                r->last = std::max(r->last, gone->last);
                r->next = gone->next;
                if (gone->next) gone->next->prev = r;
                kx::vrFree(gone);
            }
        }
    }
    raster->empty = 0;
    return 1;
}

std::int32_t vrRasterClearSpan(VrRaster* raster, std::uint16_t x, std::uint16_t row,
                               std::uint16_t length) {
    if (SpanRefused(raster, x, row, length)) return 0;
    const auto end = static_cast<std::uint16_t>(x + length - 1);
    VrRun* r = raster->rows[row];
    while (r && r->first <= end) {
        VrRun* next = r->next;
        if (r->last < x) {
            // wholly left of the span
        } else if (r->first < x && r->last > end) {
            VrRun* right = NewRun(raster, static_cast<std::uint16_t>(end + 1), r->last);
            right->prev = r;
            right->next = r->next;
            if (r->next) r->next->prev = right;
            r->next = right;
            r->last = static_cast<std::uint16_t>(x - 1);
            next = right->next;
        } else if (r->first < x) {
            r->last = static_cast<std::uint16_t>(x - 1);
        } else if (r->last > end) {
            r->first = static_cast<std::uint16_t>(end + 1);
        } else {
            if (r->prev)
                r->prev->next = r->next;
            else
                raster->rows[row] = r->next;
            if (r->next) r->next->prev = r->prev;
            kx::vrFree(r);
        }
        r = next;
    }
    return 1;
}

std::int32_t vrRasterRect(std::int32_t flag, VrRaster* raster, std::uint16_t x0, std::uint16_t y0,
                          std::uint16_t x1, std::uint16_t y1) {
    if (!raster || y0 >= raster->rowCount || y1 < y0 || x1 < x0) return 0;
    for (std::int32_t y = y0; y <= y1; ++y) Span(flag, raster, x0, y, x1 - x0 + 1);
    return 1;
}

std::int32_t vrRasterDisk(std::int32_t flag, VrRaster* raster, std::uint16_t cx, std::uint16_t cy,
                          std::uint16_t diameter) {
    if (!raster) return 0;
    if (diameter < 2) {
        Span(flag, raster, cx, cy, 1);
        return 1;
    }
    PendingSpan& pending = RasterModule().pending;
    pending = PendingSpan{};
    std::int32_t r = diameter / 2, d = -r, i = -1, e = -2;
    auto drawPending = [&] {
        if (!pending.waiting) return;
        Span(flag, raster, pending.x, cy + pending.f, pending.length);
        Span(flag, raster, pending.x, cy - pending.f, pending.length);
        pending.waiting = false;
    };
    do {
        d = d + 1 + e;
        e += 2;
        i += 1;
        if (d > 0) {
            d = d + 2 - 2 * r;
            r -= 1;
        }
        Span(flag, raster, cx - r, cy + i, 2 * r);
        if (pending.waiting && pending.f != r) drawPending();
        pending = PendingSpan{true, r, cx - i, 2 * i};
        Span(flag, raster, cx - r, cy - i, 2 * r);
    } while (i + 1 < r);
    drawPending();
    pending = PendingSpan{};
    return 1;
}

std::int32_t vrRasterSegment(std::int32_t flag, VrRaster* raster, std::uint16_t x1,
                             std::uint16_t y1, std::uint16_t x2, std::uint16_t y2,
                             std::uint16_t width) {
    if (!raster) return 0;
    const std::int32_t dx = std::int32_t(x2) - x1, dy = std::int32_t(y2) - y1;
    if (width < 2) {
        const std::int32_t m = std::max(std::abs(dx), std::abs(dy));
        if (m == 0) {
            Span(flag, raster, x1, y1, 1);
            return 1;
        }
        float fx = x1 + 0.499f, fy = y1 + 0.499f;
        const float sx = float(dx) / float(m), sy = float(dy) / float(m);
        for (std::int32_t k = 0; k <= m; ++k) {
            Span(flag, raster, static_cast<std::int32_t>(fx), static_cast<std::int32_t>(fy), 1);
            fx += sx;
            fy += sy;
        }
        return 1;
    }
    vrRasterDisk(flag, raster, x1, y1, width);
    vrRasterDisk(flag, raster, x2, y2, width);
    const std::int32_t h = std::max(width / 2, 1);
    if (y1 == y2) {
        vrRasterRect(flag, raster, std::min(x1, x2), static_cast<std::uint16_t>(y1 - h),
                     std::max(x1, x2), static_cast<std::uint16_t>(y2 + h));
        return 1;
    }
    if (x1 == x2) {
        vrRasterRect(flag, raster, static_cast<std::uint16_t>(x1 - h), std::min(y1, y2),
                     static_cast<std::uint16_t>(x2 + h), std::max(y1, y2));
        return 1;
    }
    const std::int32_t length =
        std::max(1, static_cast<std::int32_t>(std::sqrt(double(dx) * dx + double(dy) * dy)));
    auto evenAway = [](std::int32_t v) { return (v % 2 != 0) ? (v > 0 ? v + 1 : v - 1) : v; };
    const std::int32_t half = width / 2;
    const std::int32_t p = evenAway(-dy * half * 2 / length);
    const std::int32_t q = evenAway(dx * half * 2 / length);
    const std::int32_t u = p / 2, v = q / 2;
    const VrRasterPoint quad[4] = {
        {static_cast<std::uint16_t>(x1 + u), static_cast<std::uint16_t>(y1 + v)},
        {static_cast<std::uint16_t>(x2 + u), static_cast<std::uint16_t>(y2 + v)},
        {static_cast<std::uint16_t>(x2 - u), static_cast<std::uint16_t>(y2 - v)},
        {static_cast<std::uint16_t>(x1 - u), static_cast<std::uint16_t>(y1 - v)}};
    vrRasterPolygon(flag, raster, quad, 4);
    return 1;
}

std::int32_t vrRasterArc(std::int32_t flag, VrRaster* raster, std::uint16_t cx, std::uint16_t cy,
                         std::uint16_t x1, std::uint16_t y1, std::uint16_t x2, std::uint16_t y2,
                         std::uint16_t diameter) {
    if (!raster) return 0;
    constexpr double kStepScale = 51.2;  // integrator modulus per unit of the pen's radius
    constexpr double kTurnScale = 3.2;   // pen steps per radian per unit of radius
    constexpr std::int32_t kGain = 16;
    const float a = vrAngleBetween(VrPoint{cx, cy}, VrPoint{x1, y1}, VrPoint{x2, y2});
    const std::int32_t v = std::abs(std::int32_t(y2) - cy) + std::abs(std::int32_t(x2) - cx);
    const auto modulus = static_cast<std::int32_t>(kStepScale * v + 0.5);
    const auto steps = static_cast<std::int32_t>(a * kTurnScale * v + 0.5);
    if (steps < 0) return 1;
    std::int32_t accX = modulus / 2, accY = modulus / 2;
    std::int32_t x = x2, y = y2;
    std::int32_t lastX = -1, lastY = -1;
    bool drawn = false;
    for (std::int32_t k = 0; k <= steps; ++k) {
        const std::int32_t f = kGain * (std::int32_t(cy) - y);
        accX += std::abs(f);
        if (accX > modulus) {
            accX -= modulus;
            x += f > 0 ? 1 : -1;
        }
        const std::int32_t g = kGain * (x - std::int32_t(cx));
        accY += std::abs(g);
        if (accY > modulus) {
            accY -= modulus;
            y += g > 0 ? 1 : -1;
        }
        if (!drawn || x != lastX || y != lastY) {
            vrRasterDisk(flag, raster, static_cast<std::uint16_t>(x), static_cast<std::uint16_t>(y),
                         diameter);
            lastX = x;
            lastY = y;
            drawn = true;
        }
    }
    return 1;
}

std::int32_t vrRasterPolygon(std::int32_t flag, VrRaster* raster, const VrRasterPoint* points,
                             std::int32_t count) {
    if (!raster) return 0;
    struct Edge {
        std::int32_t xLow, yLow, xHigh, yHigh;
    };
    std::vector<Edge> edges;
    std::int32_t yMin = 65535, yMax = 0;
    for (std::int32_t k = 0; k < std::min(count, kVrPolygonMaxVertices); ++k) {
        const VrRasterPoint a = points[k];
        const VrRasterPoint b = points[(k + 1) % count];
        Edge e = a.y < b.y ? Edge{a.x, a.y, b.x, b.y} : Edge{b.x, b.y, a.x, a.y};
        edges.push_back(e);
        yMin = std::min(yMin, e.yLow);
        yMax = std::max(yMax, e.yHigh);
    }
    for (std::int32_t y = yMin; y <= yMax; ++y) {
        std::int32_t crossings = 0, left = 0, right = 0;
        for (const Edge& e : edges) {
            if (e.yLow == e.yHigh || y < e.yLow || y > e.yHigh) continue;
            const std::int32_t x = e.xLow + (e.xHigh - e.xLow) * (y - e.yLow) / (e.yHigh - e.yLow);
            left = crossings ? std::min(left, x) : x;
            right = crossings ? std::max(right, x) : x;
            ++crossings;
        }
        if (crossings >= 2) Span(flag, raster, left, y, right - left + 1);
    }
    return 1;
}

void vrRasterRewind(VrRaster* raster) {
    raster->iteratorRow = kVrRasterBeforeFirstRow;
    raster->iteratorRun = nullptr;
}

VrRun* vrRasterNextRun(VrRaster* raster, std::uint16_t* x, std::uint16_t* row,
                       std::uint16_t* length) {
    if (!raster || raster->empty) return nullptr;
    while (!raster->iteratorRun) {
        const std::uint32_t next =
            raster->iteratorRow == kVrRasterBeforeFirstRow ? 0 : raster->iteratorRow + 1u;
        if (next >= raster->rowCount) {
            raster->iteratorRow = static_cast<std::uint16_t>(raster->rowCount - 1);
            return nullptr;
        }
        raster->iteratorRow = static_cast<std::uint16_t>(next);
        raster->iteratorRun = raster->rows[next];
    }
    VrRun* run = raster->iteratorRun;
    raster->iteratorRun = run->next;
    *x = run->first;
    *row = raster->iteratorRow;
    *length = static_cast<std::uint16_t>(run->last - run->first + 1);
    return run;
}

std::int32_t vrRasterToTPicture(kx::TPicture* picture, VrRaster* raster, std::uint32_t rowOffset) {
    if (raster->empty) return 1;
    for (std::uint32_t r = 0; r < raster->rowCount; ++r)
        for (const VrRun* run = raster->rows[r]; run; run = run->next)
            if (!kx::PutRowSpanTPicture(picture, rowOffset + r, run->first, run->last, 1)) return 0;
    return 1;
}

}  // namespace zun::cr2vlib
