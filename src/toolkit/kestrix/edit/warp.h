// The rubber-sheet warp: control points triangulated with the image corners, one affine map per
// triangle, every black pixel moved through the map of the triangle that holds it.
//
// Coordinates of the triangulation are normalised: a point (x, y) in pixels is (x / W, y / H),
// so that the image is the unit square whatever its size. The four corners are vertices of the
// mesh on both sides and map onto themselves.
#pragma once

#include <array>
#include <cstdint>
#include <memory>
#include <vector>

#include "toolkit/kestrix/edit/raster_edit.h"
#include "toolkit/kestrix/picture/tpicture.h"

namespace zun::kestrix {

struct warpTriangle {
    // Destination x = A x + B y + C, destination y = D x + E y + F, for a normalised source point.
    double A = 0, B = 0, C = 0, D = 0, E = 0, F = 0;
    double det = 0;     // twice the signed area of the source triangle
    double invDet = 0;  // 1 / (A E - B D)
    std::array<const gPoint*, 3> src{};
    std::array<const gPoint*, 3> dst{};  // dst[k] belongs to src[k]
    // nb[k] shares the edge from src[k] to src[k + 1]; null on the border of the unit square.
    std::array<warpTriangle*, 3> nb{};
    bool alive = true;
};

// The triangles of one warp, in order of creation (removed ones left out), and the frame corners
// they share.
struct WarpMesh {
    std::array<gPoint, 4> corners{};
    std::vector<std::unique_ptr<warpTriangle>> store;
    std::vector<warpTriangle*> triangles;
};

// Normalises both point arrays in place (by the current image's width and height) and builds the
// Delaunay triangulation of the source points inside the image with the four corners. False when
// no point lies inside the image. Throws std::bad_alloc when memory runs out.
bool TriangulateControlPoints(reditWarp& packet, double width, double height, WarpMesh& mesh);

// Computes the affine coefficients of every triangle.
void ComputeWarpMaps(WarpMesh& mesh);

// The triangle that holds a normalised point by its source (or destination) vertices, or null.
const warpTriangle* FindWarpTriangle(const WarpMesh& mesh, double x, double y, bool destination);

// The same search on source vertices (mapping forward) and on destination vertices (filling).
const warpTriangle* warpFindSourceTriangle(const WarpMesh& mesh, double x, double y);
const warpTriangle* warpFindDestTriangle(const WarpMesh& mesh, double x, double y);

// Computes the affine maps and moves every black pixel of `source` into `out` (which starts
// white); with `fill`, also closes the gaps that stretching leaves. False when an output tile
// cannot be had.
bool WarpTPicture(WarpMesh& mesh, TPicture* source, TPicture* out, bool fill);

// Releases every triangle of the mesh and empties its list.
void FreeTriangulation(WarpMesh& mesh);

// Destination pixel of a normalised source point, and source pixel of a normalised destination
// point, each clamped to the picture.
void warpMapForward(const warpTriangle& t, double x, double y, int32_t width, int32_t height,
                    int32_t& px, int32_t& py);
void warpMapBackward(const warpTriangle& t, double x, double y, int32_t width, int32_t height,
                     int32_t& px, int32_t& py);

}  // namespace zun::kestrix
