// The locational read and the search windows (see vr_locational.h).
//
// Point in polygon: each vertex is given the octant around the point it lies in; the octant
// steps along the edges add up to 8 when the polygon winds once around the point in the expected
// orientation (-8 the other way, 0 outside). A step of half a turn is resolved by the side of the
// point to the edge; a point on an edge is inside. Clipping to the window 0..65535 is done edge by
// edge against the four window sides, which puts in the window corners the polygon goes around.
#include "toolkit/cr2vlib/vr_locational.h"

#include <algorithm>
#include <cmath>
#include <new>
#include <vector>

#include "toolkit/cr2vlib/vr_errors.h"
#include "toolkit/cr2vlib/vr_store.h"
#include "toolkit/kestrix/rast/rast_convert.h"

namespace zun::cr2vlib {

namespace kx = zun::kestrix;

namespace {

enum class ReadMode { kNone, kRegion, kJunction };

struct ReadState {
    ReadMode mode = ReadMode::kNone;
    bool kindFilter = false;
    VrKindMask mask = 0;
    bool passFilter = false;
    std::uint16_t pass = 0;
    VrQuadtree* tree = nullptr;
    std::vector<VrPoint> polygon;
    std::int32_t minx = 0, miny = 0, maxx = 0, maxy = 0;
    VrQuadSearch* search = nullptr;
    VrEndPointFn endPoints = nullptr;
    VrRecord* junction = nullptr;
    std::int32_t next = 0;
};
ReadState& Read() {
    static ReadState state;
    return state;
}

std::int32_t Octant(std::int32_t code) {
    switch (code) {
        case 1:
            return 1;
        case 9:
            return 2;
        case 8:
            return 3;
        case 10:
            return 4;
        case 2:
            return 5;
        case 6:
            return 6;
        case 4:
            return 7;
        case 5:
            return 8;
        default:
            return 0;
    }
}

std::int32_t CodeAround(VrPoint v, VrPoint p) {
    return (v.x < p.x ? 1 : 0) | (v.x > p.x ? 2 : 0) | (v.y < p.y ? 4 : 0) | (v.y > p.y ? 8 : 0);
}

// Clips the closed polygon to one side of the window; `inside` and `cross` define the side.
template <typename Inside, typename Cross>
std::vector<VrPoint> ClipSide(const std::vector<VrPoint>& in, Inside inside, Cross cross) {
    std::vector<VrPoint> out;
    for (std::size_t k = 0; k < in.size(); ++k) {
        const VrPoint a = in[k], b = in[(k + 1) % in.size()];
        const bool ia = inside(a), ib = inside(b);
        if (ia) out.push_back(a);
        if (ia != ib) out.push_back(cross(a, b));
    }
    return out;
}

std::vector<VrPoint> ClipToWindow(const std::vector<VrPoint>& polygon) {
    auto atX = [](VrPoint a, VrPoint b, std::int32_t x) {
        const double t = double(x - a.x) / double(b.x - a.x);
        return VrPoint{x, kx::RoundAwayToInt(a.y + t * (b.y - a.y))};
    };
    auto atY = [](VrPoint a, VrPoint b, std::int32_t y) {
        const double t = double(y - a.y) / double(b.y - a.y);
        return VrPoint{kx::RoundAwayToInt(a.x + t * (b.x - a.x)), y};
    };
    std::vector<VrPoint> p = polygon;
    p = ClipSide(
        p, [](VrPoint v) { return v.x >= 0; }, [&](VrPoint a, VrPoint b) { return atX(a, b, 0); });
    if (!p.empty())
        p = ClipSide(
            p, [](VrPoint v) { return v.x <= kVrClipMax; },
            [&](VrPoint a, VrPoint b) { return atX(a, b, kVrClipMax); });
    if (!p.empty())
        p = ClipSide(
            p, [](VrPoint v) { return v.y >= 0; },
            [&](VrPoint a, VrPoint b) { return atY(a, b, 0); });
    if (!p.empty())
        p = ClipSide(
            p, [](VrPoint v) { return v.y <= kVrClipMax; },
            [&](VrPoint a, VrPoint b) { return atY(a, b, kVrClipMax); });
    return p;
}

bool Passes(VrRecord* r) {
    ReadState& s = Read();
    if (s.passFilter) {
        if (r->pass >= s.pass) return false;
        r->pass = s.pass;
    }
    return !s.kindFilter || VrKindIn(r, s.mask);
}

void ResetPassNumbers() {
    for (VrRecord* o = V_Get_object_list()->next; o; o = o->next)
        for (VrRecord* chain : o->chains)
            for (VrRecord* r = chain; r; r = r->next) r->pass = 0;
}

void OwnEndPoints(const VrRecord* r, std::uint16_t* x1, std::uint16_t* y1, std::uint16_t* x2,
                  std::uint16_t* y2) {
    *x1 = static_cast<std::uint16_t>(r->x1), *y1 = static_cast<std::uint16_t>(r->y1);
    *x2 = static_cast<std::uint16_t>(r->x2), *y2 = static_cast<std::uint16_t>(r->y2);
}

}  // namespace

bool vrPointInPolygon(VrPoint p, const VrPoint* polygon, std::int32_t count) {
    if (count < 1) return false;
    std::int32_t sum = 0;
    for (std::int32_t k = 0; k < count; ++k) {
        const VrPoint a = polygon[k], b = polygon[(k + 1) % count];
        const std::int32_t ca = CodeAround(a, p), cb = CodeAround(b, p);
        if (ca == 0 || cb == 0) return true;
        std::int32_t step = Octant(cb) - Octant(ca);
        if (step > 4) step -= 8;
        if (step < -4) step += 8;
        if (step == 4 || step == -4) {
            if ((ca | cb) == 15) {
                const double c = (double(b.x) - a.x) * (double(b.y) - p.y) -
                                 (double(b.y) - a.y) * (double(b.x) - p.x);
                if (c == 0) return true;
                step = c < 0 ? -4 : 4;
            } else {
                step = 4;
            }
        }
        sum += step;
    }
    return sum >= 8;
}

void Set_locational_kind_mask(VrKindMask mask) {
    Read().mask = mask;
}
void Set_locational_quadtree(VrQuadtree* tree) {
    Read().tree = tree;
}
VrQuadtree* Get_locational_quadtree() {
    return Read().tree;
}

void Close_locational_read() {
    ReadState& s = Read();
    vrQuadtreeSearchFree(s.search);
    s.search = nullptr;
    s.mode = ReadMode::kNone;
}

namespace {

std::uint16_t OpenRead(VrRecord* junction, VrPoint* points, std::int32_t count,
                       std::int32_t kindFilter, std::int32_t passFilter, VrEndPointFn endPoints) {
    ReadState& s = Read();
    if (s.mode == ReadMode::kRegion) Close_locational_read();
    if (kindFilter) s.kindFilter = true;
    s.passFilter = passFilter != 0;
    s.endPoints = endPoints ? endPoints : OwnEndPoints;
    if (count > 0) {
        s.mode = ReadMode::kRegion;
        const std::vector<VrPoint> given(points, points + count);
        const bool allInside = std::all_of(given.begin(), given.end(), [](VrPoint v) {
            return v.x >= 0 && v.x <= kVrClipMax && v.y >= 0 && v.y <= kVrClipMax;
        });
        s.minx = s.maxx = given[0].x;
        s.miny = s.maxy = given[0].y;
        for (const VrPoint& v : given) {
            s.minx = std::min(s.minx, v.x), s.maxx = std::max(s.maxx, v.x);
            s.miny = std::min(s.miny, v.y), s.maxy = std::max(s.maxy, v.y);
        }
        if (allInside) {
            s.polygon = given;
        } else {
            s.polygon = ClipToWindow(given);
            if (s.polygon.empty()) {
                const VrPoint corners[4] = {
                    {0, 0}, {0, kVrClipMax}, {kVrClipMax, kVrClipMax}, {kVrClipMax, 0}};
                if (vrPointInPolygon({0, 0}, points, count) &&
                    vrPointInPolygon({kVrClipMax, kVrClipMax}, points, count))
                    s.polygon.assign(corners, corners + 4);
            }
            s.minx = std::clamp(s.minx, 0, kVrClipMax), s.maxx = std::clamp(s.maxx, 0, kVrClipMax);
            s.miny = std::clamp(s.miny, 0, kVrClipMax), s.maxy = std::clamp(s.maxy, 0, kVrClipMax);
        }
        if (s.maxx - s.minx == kVrClipMax && !s.polygon.empty()) {
            s.polygon = {{s.minx, s.miny}, {s.minx, s.maxy}, {s.maxx, s.maxy}, {s.maxx, s.miny}};
        }
        s.search = (s.tree && !s.polygon.empty())
                       ? vrQuadtreeSearch(s.tree, s.minx, s.miny, s.maxx, s.maxy)
                       : nullptr;
    } else {
        s.mode = ReadMode::kJunction;
        s.junction = junction;
        s.next = 0;
    }
    if (s.passFilter) {
        if (s.pass == 65535) {
            ResetPassNumbers();
            s.pass = 0;
        }
        ++s.pass;
    }
    return s.pass;
}

}  // namespace

std::uint16_t Open_locational_read(VrRecord* junction, VrPoint* points, std::int32_t count,
                                   std::int32_t kindFilter, std::int32_t passFilter,
                                   VrEndPointFn endPoints) {
    try {
        return OpenRead(junction, points, count, kindFilter, passFilter, endPoints);
    } catch (const std::bad_alloc&) {
        vrFailMemory("vrlcread", __LINE__, "Open_locational_read() - out of memory");
    }
}

VrRecord* Next_locational_read() {
    ReadState& s = Read();
    if (s.mode == ReadMode::kJunction) {
        const std::int32_t n = vrTopoRefCount(s.junction);
        while (s.next < n) {
            VrRecord* r = V_Get_topo_ref(s.junction, s.next++);
            if (!r || (r->startJunction != s.junction && r->endJunction != s.junction)) continue;
            if (Passes(r)) return r;
        }
        return nullptr;
    }
    if (s.mode != ReadMode::kRegion || !s.search) return nullptr;
    const auto count = static_cast<std::int32_t>(s.polygon.size());
    while (VrRecord* r = vrQuadtreeSearchNext(s.search)) {
        if (!Passes(r)) continue;
        std::uint16_t x1, y1, x2, y2;
        s.endPoints(r, &x1, &y1, &x2, &y2);
        auto inside = [&](std::int32_t x, std::int32_t y) {
            return x >= s.minx && x <= s.maxx && y >= s.miny && y <= s.maxy &&
                   vrPointInPolygon({x, y}, s.polygon.data(), count);
        };
        if (inside(x1, y1) || inside(x2, y2)) return r;
    }
    return nullptr;
}

std::int32_t Make_square_window(std::int32_t x, std::int32_t y, VrPoint* points,
                                std::int32_t* count, std::int32_t h) {
    points[0] = {x - h, y - h};
    points[1] = {x - h, y + h};
    points[2] = {x + h, y + h};
    points[3] = {x + h, y - h};
    points[4] = {-1, -1};
    *count = 4;
    return 4;
}

std::int32_t Make_line_end_window(const VrRecord* line, std::int32_t atStart, VrPoint* points,
                                  std::int32_t* count, std::int32_t length) {
    constexpr double kUnit = 32767.0;
    constexpr double kBack = 10.0;     // pixels back into the line, also the near half width
    constexpr double kFarShare = 5.0;  // the far half width is the length over this
    const VrPoint b = atStart ? VrPoint{line->x1, line->y1} : VrPoint{line->x2, line->y2};
    const VrPoint o = atStart ? VrPoint{line->x2, line->y2} : VrPoint{line->x1, line->y1};
    std::int32_t ux = line->dirX, uy = line->dirY;
    if (b.x != o.x) ux = (b.x > o.x) ? std::abs(ux) : -std::abs(ux);
    if (b.y != o.y) uy = (b.y > o.y) ? std::abs(uy) : -std::abs(uy);
    const VrPoint t{static_cast<std::int32_t>(kBack * ux / kUnit),
                    static_cast<std::int32_t>(kBack * uy / kUnit)};
    const VrPoint f{b.x + static_cast<std::int32_t>(length * ux / kUnit),
                    b.y + static_cast<std::int32_t>(length * uy / kUnit)};
    const VrPoint s{static_cast<std::int32_t>(length * ux / (kFarShare * kUnit)),
                    static_cast<std::int32_t>(length * uy / (kFarShare * kUnit))};
    points[0] = {b.x - t.x + t.y, b.y - t.y - t.x};
    points[1] = {b.x - t.x - t.y, b.y - t.y + t.x};
    points[2] = {f.x - s.x - s.y, f.y - s.y + s.x};
    points[3] = {f.x - s.x + s.y, f.y - s.y - s.x};
    points[4] = {-1, -1};
    *count = 4;
    return 4;
}

void Make_arc_end_window(const VrRecord* arc, std::int32_t atStart, VrPoint* points,
                         std::int32_t* count, std::int32_t length) {
    constexpr double kSmallAngle = 0.42;  // below this the sine is taken as the angle
    constexpr double kInside = 10.0;      // pixels into the arc, also the first half width
    constexpr double kWidening = 20.0;    // growth of the half width over the window
    const double ex = atStart ? arc->x1 : arc->x2, ey = atStart ? arc->y1 : arc->y2;
    const double cx = arc->carrierX, cy = arc->carrierY, r = arc->radius;
    auto turn = [&](double& x, double& y, double sn, double cs, bool clockwise) {
        const double dx = x - cx, dy = y - cy;
        if (clockwise) {
            x = cx + dx * cs + dy * sn;
            y = cy + dy * cs - dx * sn;
        } else {
            x = cx + dx * cs - dy * sn;
            y = cy + dy * cs + dx * sn;
        }
    };
    const double a = kInside / r;
    const double sa = a <= kSmallAngle ? a : std::sin(a);
    const double ca = std::sqrt(std::max(0.0, 1 - sa * sa));
    double px = ex, py = ey;
    turn(px, py, sa, ca, atStart != 0);
    const double h = (length - kInside) / r;
    std::int32_t l = static_cast<std::int32_t>(h * kVrArcWindowSteps / M_PI);
    if (l < 1) l = 1;  // also a window shorter than its 10 pixels inside the arc
    if (l > kVrArcWindowSteps) l = kVrArcWindowSteps;
    const double b = h / l;
    const double sb = h <= kSmallAngle ? b : std::sin(b);
    const double cb = std::sqrt(std::max(0.0, 1 - sb * sb));
    std::vector<VrPoint> inner, outer;
    double w = std::min(r, kInside);
    auto pair = [&] {
        const double k = w / r;
        inner.push_back(
            {kx::RoundAwayToInt(px - k * (px - cx)), kx::RoundAwayToInt(py - k * (py - cy))});
        outer.push_back(
            {kx::RoundAwayToInt(px + k * (px - cx)), kx::RoundAwayToInt(py + k * (py - cy))});
    };
    pair();
    for (std::int32_t i = 1; i <= l; ++i) {
        turn(px, py, sb, cb, atStart == 0);
        w = std::min(r, w + kWidening / l);
        pair();
    }
    std::int32_t n = 0;
    const std::vector<VrPoint>& first = atStart ? inner : outer;
    const std::vector<VrPoint>& second = atStart ? outer : inner;
    for (const VrPoint& v : first) points[n++] = v;
    for (auto it = second.rbegin(); it != second.rend(); ++it) points[n++] = *it;
    *count = n;
}

}  // namespace zun::cr2vlib
