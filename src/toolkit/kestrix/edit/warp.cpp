// REDIT_WARP: bends the current image like a rubber sheet so that every source control point
// lands on its destination.
//
// Why it works. The source points and the four image corners are triangulated (Delaunay, by
// insertion and edge flips: a new point splits the triangle that holds it into three, and every
// edge whose opposite vertex lies inside the circumcircle of its triangle is flipped until none
// is left). A triangle and its destination triangle define one affine map, so the sheet is bent
// piecewise linearly: continuous across shared edges, exact at every control point, and the
// corners (which map onto themselves) keep the frame. Black pixels are pushed forward through the
// map of their triangle; where the sheet is stretched the forward images leave gaps, which the
// fill pass closes by pulling the white neighbours of black output pixels back through the
// inverse map and taking the colour they come from. Coordinates are normalised to the unit square
// (x / width, y / height) throughout the triangulation; pixels are whole columns and rows.
#include "toolkit/kestrix/edit/warp.h"

#include <algorithm>
#include <cmath>
#include <new>

#include "toolkit/kestrix/edit/edit_handlers.h"
#include "toolkit/kestrix/edit/edit_pictures.h"
#include "toolkit/kestrix/geometry/geo.h"
#include "toolkit/kestrix/picture/pixel_address.h"

namespace zun::kestrix {
namespace {

constexpr double kSideTolerance = 1e-8;
// Added before a mapped coordinate is truncated, so that an exact image of a pixel is not lost
// to rounding just below it.
constexpr double kPixelEpsilon = 1e-6;
// Triangles of (almost) no area are never used to map.
constexpr double kSmallestDeterminant = 1e-14;

warpTriangle* warpAppendTriangle(WarpMesh& mesh, const gPoint* s0, const gPoint* s1,
                                 const gPoint* s2, const gPoint* d0, const gPoint* d1,
                                 const gPoint* d2) {
    mesh.store.push_back(std::make_unique<warpTriangle>());
    warpTriangle* t = mesh.store.back().get();
    t->src = {s0, s1, s2};
    t->dst = {d0, d1, d2};
    mesh.triangles.push_back(t);
    return t;
}

void warpRemoveTriangle(WarpMesh& mesh, warpTriangle* t) {
    t->alive = false;
    mesh.triangles.erase(std::find(mesh.triangles.begin(), mesh.triangles.end(), t));
}

// In `neighbour`, the link that pointed at `from` now points at `to`.
void warpRelinkNeighbour(warpTriangle* neighbour, const warpTriangle* from, warpTriangle* to) {
    if (!neighbour) return;
    for (warpTriangle*& link : neighbour->nb) {
        if (link == from) link = to;
    }
}

// Links triangle t across its edge k to n (null on the border of the unit square).
void warpLinkNeighbour(warpTriangle* t, int k, warpTriangle* n) {
    t->nb[k] = n;
}

// The four triangles fanning out from the first control point to the corners.
void warpBuildFrame(WarpMesh& mesh, const gPoint* p, const gPoint* q) {
    const gPoint* c00 = &mesh.corners[0];
    const gPoint* c01 = &mesh.corners[1];
    const gPoint* c11 = &mesh.corners[2];
    const gPoint* c10 = &mesh.corners[3];
    warpTriangle* t0 = warpAppendTriangle(mesh, c00, c01, p, c00, c01, q);
    warpTriangle* t1 = warpAppendTriangle(mesh, c00, p, c10, c00, q, c10);
    warpTriangle* t2 = warpAppendTriangle(mesh, c10, p, c11, c10, q, c11);
    warpTriangle* t3 = warpAppendTriangle(mesh, c11, p, c01, c11, q, c01);
    const std::array<std::array<warpTriangle*, 3>, 4> links = {
        {{nullptr, t3, t1}, {t0, t2, nullptr}, {t1, t3, nullptr}, {t2, t0, nullptr}}};
    const std::array<warpTriangle*, 4> fan = {t0, t1, t2, t3};
    for (int i = 0; i < 4; ++i) {
        for (int k = 0; k < 3; ++k) warpLinkNeighbour(fan[i], k, links[i][k]);
    }
}

// Whether the point lies in the triangle (points on an edge count as inside).
bool HoldsPoint(const warpTriangle& t, const gPoint& p) {
    for (int k = 0; k < 3; ++k) {
        const gPoint& a = *t.src[k];
        const gPoint& b = *t.src[(k + 1) % 3];
        if ((p.y - a.y) * (b.x - p.x) > (p.x - a.x) * (b.y - p.y)) return false;
    }
    return true;
}

// The first triangle of the list that holds the point, or null.
warpTriangle* warpFindTriangle(const WarpMesh& mesh, const gPoint& p) {
    for (warpTriangle* t : mesh.triangles) {
        if (HoldsPoint(*t, p)) return t;
    }
    return nullptr;
}

bool warpIsFrameEdge(const gPoint& a, const gPoint& b) {
    const double dx = std::fabs(a.x - b.x);
    const double dy = std::fabs(a.y - b.y);
    return (dx == 0 || dx == 1) && (dy == 0 || dy == 1);
}

struct PendingEdge {
    warpTriangle* triangle;
    int edge;
    warpTriangle* neighbour;
};
using EdgeStack = std::vector<PendingEdge>;

void warpPushEdge(EdgeStack& stack, warpTriangle* t, int edge, warpTriangle* neighbour) {
    stack.push_back({t, edge, neighbour});
}
PendingEdge warpPopEdge(EdgeStack& stack) {
    const PendingEdge top = stack.back();
    stack.pop_back();
    return top;
}
bool warpEdgeStackEmpty(const EdgeStack& stack) {
    return stack.empty();
}

// The edge is legal when the neighbour's far vertex is not inside the triangle's circumcircle.
// A triangle without a circumcircle (its vertices collinear) is flipped away.
bool warpEdgeIsLegal(const warpTriangle& t, const warpTriangle& n, int nEdge) {
    const gPoint& far = *n.src[(nEdge + 2) % 3];
    geoCircle circle{};
    if (!geoCircleThrough3Points({t.src[0]->x, t.src[0]->y}, {t.src[1]->x, t.src[1]->y},
                                 {t.src[2]->x, t.src[2]->y}, &circle))
        return false;
    return std::hypot(far.x - circle.centre.x, far.y - circle.centre.y) >= circle.radius;
}

// The index of the edge of `n` that is shared with `t`.
int warpSharedEdge(const warpTriangle& n, const warpTriangle* t) {
    for (int k = 0; k < 3; ++k) {
        if (n.nb[k] == t) return k;
    }
    return -1;
}

bool Touches(const warpTriangle& t, int edge, const gPoint* p) {
    return t.src[edge] == p || t.src[(edge + 1) % 3] == p;
}

// Flips the edge of t shared with n: the two triangles become two that share the other
// diagonal of their quadrilateral. Pushes the outer edges of the new triangles that do not touch
// the inserted point.
void FlipEdge(WarpMesh& mesh, warpTriangle* t, int e, warpTriangle* n, int f,
              const gPoint* inserted, EdgeStack& stack) {
    const int ea = e, eb = (e + 1) % 3, ep = (e + 2) % 3;
    const int fq = (f + 2) % 3;
    const gPoint* a = t->src[ea];
    const gPoint* b = t->src[eb];
    const gPoint* p = t->src[ep];
    const gPoint* q = n->src[fq];
    const gPoint* da = t->dst[ea];
    const gPoint* db = t->dst[eb];
    const gPoint* dp = t->dst[ep];
    const gPoint* dq = n->dst[fq];
    warpTriangle* outerAQ = n->nb[(f + 1) % 3];
    warpTriangle* outerQB = n->nb[fq];
    warpTriangle* outerBP = t->nb[eb];
    warpTriangle* outerPA = t->nb[ep];
    warpTriangle* u = warpAppendTriangle(mesh, a, q, p, da, dq, dp);
    warpTriangle* v = warpAppendTriangle(mesh, q, b, p, dq, db, dp);
    u->nb = {outerAQ, v, outerPA};
    v->nb = {outerQB, outerBP, u};
    warpRelinkNeighbour(outerAQ, n, u);
    warpRelinkNeighbour(outerPA, t, u);
    warpRelinkNeighbour(outerQB, n, v);
    warpRelinkNeighbour(outerBP, t, v);
    warpRemoveTriangle(mesh, t);
    warpRemoveTriangle(mesh, n);
    for (warpTriangle* w : {u, v}) {
        for (int k = 0; k < 3; ++k) {
            warpTriangle* other = w->nb[k];
            if (!other || other == u || other == v || Touches(*w, k, inserted)) continue;
            warpPushEdge(stack, w, k, other);
        }
    }
}

// Inserts one control point: splits the triangle that holds it and restores the Delaunay
// property by flips. A point that no triangle holds, or that coincides with a vertex, is skipped.
void InsertPoint(WarpMesh& mesh, const gPoint* p, const gPoint* q) {
    warpTriangle* holder = warpFindTriangle(mesh, *p);
    if (!holder) return;
    for (const gPoint* v : holder->src) {
        if (v->x == p->x && v->y == p->y) return;
    }
    std::array<warpTriangle*, 3> parts{};
    for (int k = 0; k < 3; ++k) {
        parts[k] = warpAppendTriangle(mesh, holder->src[k], holder->src[(k + 1) % 3], p,
                                      holder->dst[k], holder->dst[(k + 1) % 3], q);
    }
    EdgeStack stack;
    for (int k = 0; k < 3; ++k) {
        warpTriangle* outer = holder->nb[k];
        parts[k]->nb = {outer, parts[(k + 1) % 3], parts[(k + 2) % 3]};
        warpRelinkNeighbour(outer, holder, parts[k]);
        if (outer && !warpIsFrameEdge(*holder->src[k], *holder->src[(k + 1) % 3]))
            warpPushEdge(stack, parts[k], 0, outer);
    }
    warpRemoveTriangle(mesh, holder);
    while (!warpEdgeStackEmpty(stack)) {
        const PendingEdge pending = warpPopEdge(stack);
        warpTriangle* t = pending.triangle;
        warpTriangle* n = pending.neighbour;
        if (!t->alive || !n->alive || t->nb[pending.edge] != n) continue;
        const int f = warpSharedEdge(*n, t);
        if (f < 0 || warpEdgeIsLegal(*t, *n, f)) continue;
        FlipEdge(mesh, t, pending.edge, n, f, p, stack);
    }
}

bool StrictlyInside(const gPoint& p) {
    return p.x > 0 && p.x < 1 && p.y > 0 && p.y < 1;
}

// 1 on the line within the tolerance, 2 on its positive side, 3 on the other.
int warpSideOfLine(const gPoint& a, const gPoint& b, double x, double y) {
    const double s = (x - a.x) * (b.y - a.y) - (b.x - a.x) * (y - a.y);
    if (std::fabs(s) < kSideTolerance) return 1;
    return s > 0 ? 2 : 3;
}

int32_t ToPixel(double v, int32_t limit) {
    v += kPixelEpsilon;
    if (!(v >= 0)) return 0;
    const double t = std::trunc(v);
    if (t >= limit) return limit - 1;
    return static_cast<int32_t>(t);
}

}  // namespace

bool TriangulateControlPoints(reditWarp& packet, double width, double height, WarpMesh& mesh) {
    const int32_t n = packet.count;
    for (int32_t i = 0; i < n; ++i) {
        packet.source[i].x /= width;
        packet.source[i].y /= height;
        packet.destination[i].x /= width;
        packet.destination[i].y /= height;
    }
    mesh.corners = {gPoint{0, 0}, gPoint{0, 1}, gPoint{1, 1}, gPoint{1, 0}};
    int32_t first = 0;
    while (first < n && !StrictlyInside(packet.source[first])) ++first;
    if (first == n) return false;
    warpBuildFrame(mesh, &packet.source[first], &packet.destination[first]);
    for (int32_t i = first + 1; i < n; ++i) {
        if (!StrictlyInside(packet.source[i])) continue;
        InsertPoint(mesh, &packet.source[i], &packet.destination[i]);
    }
    return true;
}

namespace {

// The affine map of one triangle and its inverse determinant; a triangle of (almost) no area
// gets a determinant of 0 and is never used to map.
void warpAffineCoefficients(warpTriangle* t) {
    const gPoint& p1 = *t->src[0];
    const gPoint& p2 = *t->src[1];
    const gPoint& p3 = *t->src[2];
    const gPoint& q1 = *t->dst[0];
    const gPoint& q2 = *t->dst[1];
    const gPoint& q3 = *t->dst[2];
    t->det = p1.x * (p2.y - p3.y) - p1.y * (p2.x - p3.x) + (p2.x * p3.y - p3.x * p2.y);
    if (std::fabs(t->det) < kSmallestDeterminant) {
        t->det = 0;
        return;
    }
    const double a = 1.0 / t->det;
    auto row = [&](double v1, double v2, double v3, double& c0, double& c1, double& c2) {
        c0 = a * ((p2.y - p3.y) * v1 + (p3.y - p1.y) * v2 + (p1.y - p2.y) * v3);
        c1 = a * ((p3.x - p2.x) * v1 + (p1.x - p3.x) * v2 + (p2.x - p1.x) * v3);
        c2 = a * ((p2.x * p3.y - p3.x * p2.y) * v1 + (p3.x * p1.y - p1.x * p3.y) * v2 +
                  (p1.x * p2.y - p2.x * p1.y) * v3);
    };
    row(q1.x, q2.x, q3.x, t->A, t->B, t->C);
    row(q1.y, q2.y, q3.y, t->D, t->E, t->F);
    const double inverse = t->A * t->E - t->B * t->D;
    t->invDet = std::fabs(inverse) < kSmallestDeterminant ? 0.0 : 1.0 / inverse;
    if (t->invDet == 0.0) t->det = 0;
}

}  // namespace

void ComputeWarpMaps(WarpMesh& mesh) {
    for (warpTriangle* t : mesh.triangles) warpAffineCoefficients(t);
}

const warpTriangle* FindWarpTriangle(const WarpMesh& mesh, double x, double y, bool destination) {
    const warpTriangle* candidate = nullptr;
    for (const warpTriangle* t : mesh.triangles) {
        if (t->det == 0) continue;
        const auto& v = destination ? t->dst : t->src;
        if ((v[0]->x > x && v[1]->x > x && v[2]->x > x) ||
            (v[0]->x < x && v[1]->x < x && v[2]->x < x) ||
            (v[0]->y > y && v[1]->y > y && v[2]->y > y) ||
            (v[0]->y < y && v[1]->y < y && v[2]->y < y))
            continue;
        candidate = t;
        const int s0 = warpSideOfLine(*v[0], *v[1], x, y);
        const int s1 = warpSideOfLine(*v[1], *v[2], x, y);
        const int s2 = warpSideOfLine(*v[2], *v[0], x, y);
        const bool allPositive = s0 != 3 && s1 != 3 && s2 != 3;
        const bool allNegative = s0 != 2 && s1 != 2 && s2 != 2;
        if (allPositive || allNegative) return t;
    }
    return candidate;
}

const warpTriangle* warpFindSourceTriangle(const WarpMesh& mesh, double x, double y) {
    return FindWarpTriangle(mesh, x, y, false);
}

const warpTriangle* warpFindDestTriangle(const WarpMesh& mesh, double x, double y) {
    return FindWarpTriangle(mesh, x, y, true);
}

void warpMapForward(const warpTriangle& t, double x, double y, int32_t width, int32_t height,
                    int32_t& px, int32_t& py) {
    px = ToPixel((t.A * x + t.B * y + t.C) * width, width);
    py = ToPixel((t.D * x + t.E * y + t.F) * height, height);
}

void warpMapBackward(const warpTriangle& t, double x, double y, int32_t width, int32_t height,
                     int32_t& px, int32_t& py) {
    const double i = t.invDet;
    px = ToPixel(i * (t.E * x - t.B * y + t.B * t.F - t.C * t.E) * width, width);
    py = ToPixel(i * (t.A * y - t.D * x + t.C * t.D - t.A * t.F) * height, height);
}

namespace {

// Pixel access inside one tile, in the tile's memory layout.
bool TileBit(const TileWord* tile, int32_t column, int32_t row) {
    const auto* bytes = reinterpret_cast<const uint8_t*>(tile + row);
    return (bytes[column / 8] & (0x80 >> (column % 8))) != 0;
}
void SetTileBit(TileWord* tile, int32_t column, int32_t row) {
    auto* bytes = reinterpret_cast<uint8_t*>(tile + row);
    bytes[column / 8] = static_cast<uint8_t>(bytes[column / 8] | (0x80 >> (column % 8)));
}

// Sets one pixel of the output black, making its tile on first use; false when no tile can be had.
bool SetOutputPixel(TPicture* out, int32_t x, int32_t y) {
    TileSlot& slot =
        SlotAt(out, static_cast<uint32_t>(x / kTilePixels), static_cast<uint32_t>(y / kTilePixels));
    if (SlotIsBlack(slot)) return true;
    if (SlotIsWhite(slot)) {
        TileWord* tile = AllocTPictureTile(out, 0);
        if (!tile) return false;
        slot = TileSlotOf(tile);
    }
    SetTileBit(SlotTile(slot), x % kTilePixels, y % kTilePixels);
    return true;
}

// The triangle of a whole tile when its four corners fall into the same one, else null.
const warpTriangle* TileTriangle(const WarpMesh& mesh, int32_t x0, int32_t y0, double w, double h,
                                 bool destination) {
    const warpTriangle* t = FindWarpTriangle(mesh, x0 / w, y0 / h, destination);
    if (!t) return nullptr;
    for (auto [dx, dy] :
         {std::pair{kTilePixels, 0}, {0, kTilePixels}, {kTilePixels, kTilePixels}}) {
        if (FindWarpTriangle(mesh, (x0 + dx) / w, (y0 + dy) / h, destination) != t) return nullptr;
    }
    return t;
}

const warpTriangle* warpTileSourceTriangle(const WarpMesh& mesh, int32_t x0, int32_t y0, double w,
                                           double h) {
    return TileTriangle(mesh, x0, y0, w, h, false);
}

const warpTriangle* warpTileDestTriangle(const WarpMesh& mesh, int32_t x0, int32_t y0, double w,
                                         double h) {
    return TileTriangle(mesh, x0, y0, w, h, true);
}

bool ForwardPass(const WarpMesh& mesh, TPicture* source, TPicture* out) {
    const int32_t width = PicWidth(source);
    const int32_t height = PicHeight(source);
    const double w = width;
    const double h = height;
    for (uint32_t tr = 0; tr < source->tileRows; ++tr) {
        for (uint32_t tc = 0; tc < source->tileColumns; ++tc) {
            const TileSlot slot = SlotAt(source, tc, tr);
            if (SlotIsWhite(slot)) continue;
            const int32_t x0 = static_cast<int32_t>(tc) * kTilePixels;
            const int32_t y0 = static_cast<int32_t>(tr) * kTilePixels;
            const warpTriangle* tileTriangle = warpTileSourceTriangle(mesh, x0, y0, w, h);
            const TileWord* tile = SlotIsBlack(slot) ? nullptr : SlotTile(slot);
            for (int32_t r = 0; r < kTilePixels && y0 + r < height; ++r) {
                for (int32_t c = 0; c < kTilePixels && x0 + c < width; ++c) {
                    if (tile && !TileBit(tile, c, r)) continue;
                    const double nx = (x0 + c) / w;
                    const double ny = (y0 + r) / h;
                    const warpTriangle* t =
                        tileTriangle ? tileTriangle : warpFindSourceTriangle(mesh, nx, ny);
                    if (!t) continue;
                    int32_t px, py;
                    warpMapForward(*t, nx, ny, width, height, px, py);
                    if (!SetOutputPixel(out, px, py)) return false;
                }
            }
        }
    }
    return true;
}

// Closes the gaps of a stretched sheet: a white neighbour (right, above, above right, below,
// below right, within the same tile) of a black output pixel is pulled back through the inverse
// map and takes the colour of the source pixel it comes from. Rows are read as the scan reaches
// them, so pixels filled below are looked at in their turn.
void FillPass(const WarpMesh& mesh, TPicture* source, TPicture* out) {
    const int32_t width = PicWidth(out);
    const int32_t height = PicHeight(out);
    const double w = width;
    const double h = height;
    constexpr int32_t kNeighbours[5][2] = {{1, 0}, {0, -1}, {1, -1}, {0, 1}, {1, 1}};
    for (uint32_t tr = 0; tr < out->tileRows; ++tr) {
        for (uint32_t tc = 0; tc < out->tileColumns; ++tc) {
            const TileSlot slot = SlotAt(out, tc, tr);
            if (!SlotIsTile(slot)) continue;
            TileWord* tile = SlotTile(slot);
            const int32_t x0 = static_cast<int32_t>(tc) * kTilePixels;
            const int32_t y0 = static_cast<int32_t>(tr) * kTilePixels;
            const warpTriangle* tileTriangle = warpTileDestTriangle(mesh, x0, y0, w, h);
            for (int32_t r = 0; r < kTilePixels && y0 + r < height; ++r) {
                const TileWord rowWord = tile[r];
                const auto* rowBytes = reinterpret_cast<const uint8_t*>(&rowWord);
                for (int32_t c = 0; c < kTilePixels && x0 + c < width; ++c) {
                    if ((rowBytes[c / 8] & (0x80 >> (c % 8))) == 0) continue;
                    for (const auto& d : kNeighbours) {
                        const int32_t nc = c + d[0];
                        const int32_t nr = r + d[1];
                        if (nc < 0 || nr < 0 || nc >= kTilePixels || nr >= kTilePixels) continue;
                        if (x0 + nc >= width || y0 + nr >= height) continue;
                        if (TileBit(tile, nc, nr)) continue;
                        const double nx = (x0 + nc) / w;
                        const double ny = (y0 + nr) / h;
                        const warpTriangle* t =
                            tileTriangle ? tileTriangle : warpFindDestTriangle(mesh, nx, ny);
                        if (!t) continue;
                        int32_t sx, sy;
                        warpMapBackward(*t, nx, ny, width, height, sx, sy);
                        if (GetPixelTPictureAt(source, PixelPoint{double(sx), double(sy)}))
                            SetTileBit(tile, nc, nr);
                    }
                }
            }
        }
    }
}

}  // namespace

bool WarpTPicture(WarpMesh& mesh, TPicture* source, TPicture* out, bool fill) {
    ComputeWarpMaps(mesh);
    if (!ForwardPass(mesh, source, out)) return false;
    if (fill) FillPass(mesh, source, out);
    return true;
}

void FreeTriangulation(WarpMesh& mesh) {
    mesh.triangles.clear();
    mesh.store.clear();
}

int32_t reditOpWarp(reditWarp* packet) {
    reditSession& s = Session();
    if (!packet || packet->count <= 0 || !packet->source || !packet->destination) return REDIT_OK;
    if (!s.current) return REDIT_OK;
    reditReturnPickedPixels();
    const double width = PicWidth(s.current);
    const double height = PicHeight(s.current);
    TPicture* out = nullptr;
    try {
        WarpMesh mesh;
        if (!TriangulateControlPoints(*packet, width, height, mesh)) return REDIT_OK;
        if (packet->mode != kWarpMapAndFill && packet->mode != kWarpMapOnly) return REDIT_OK;
        out = NewLike(s.current);
        if (!out || !WarpTPicture(mesh, s.current, out, packet->mode == kWarpMapAndFill)) {
            Free(out);
            return REDIT_NO_MEMORY;
        }
        FreeTriangulation(mesh);
    } catch (const std::bad_alloc&) {
        Free(out);
        return REDIT_NO_MEMORY;
    }
    // The warped picture replaces the current image. The unwarped page is not kept: no previous
    // selection may bring it back or snap to it.
    if (!UndoProtectOff(out)) {
        Free(out);
        return REDIT_NO_MEMORY;
    }
    Free(s.current);
    s.current = out;
    UndoOff(s.selection);
    Clear(s.selection);
    Clear(s.work1);
    Clear(s.work2);
    s.exchange = false;
    return REDIT_OK;
}

}  // namespace zun::kestrix
