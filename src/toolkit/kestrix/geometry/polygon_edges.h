// The polygon span walk: a polygon given by its vertices becomes, row by row from its topmost to
// its bottommost vertex row, the maximal runs of pixels it covers, left to right. The fills of
// rectangles and polygons and the selection tracers draw polygons through it.
//
// Vertices are (row, column) pairs, row first, with room for one pair more than the count (that
// element is never changed). Columns may lie outside any picture: the caller clips.
#pragma once

#include <cstdint>

namespace zun::kestrix {

// Largest vertex count: vertices and edges are counted in 16 bits.
inline constexpr int32_t kMaxPolygonVertices = 32767;

struct PolygonEdgeList;
struct dblPolygonEdgeList;

// The edge list of the polygon, on the toolkit heap; null when fewer than two edges remain (sides
// within one row make no edge), when two edges coincide, when there are more than 32767 vertices
// or when memory is short.
PolygonEdgeList* BuildPolygonEdges(const int32_t* vertices, int32_t count);
// 1 and the next span; 0 when the walk has passed the bottommost vertex row.
int NextPolygonSpan(PolygonEdgeList* list, int32_t* row, int32_t* firstColumn, int32_t* lastColumn);
void FreePolygonEdges(PolygonEdgeList* list);
// Jumps the walk to `row` without stepping through the rows before it (a fill skips the rows above
// the picture this way); the spans from `row` on are the same as the walk's own.
void SkipPolygonRowsTo(PolygonEdgeList* list, int32_t row);

// The same for vertices of doubles (16 bytes a pair). The rows walked are the topmost vertex row
// plus 0, 1, 2 ...; the columns returned are unrounded.
dblPolygonEdgeList* dblBuildPolygonEdges(const double* vertices, int32_t count);
int dblNextPolygonSpan(dblPolygonEdgeList* list, double* row, double* firstColumn,
                       double* lastColumn);
void dblFreePolygonEdges(dblPolygonEdgeList* list);
// Jumps the walk past every one of its rows up to and including `row`.
void dblSkipPolygonRowsThrough(dblPolygonEdgeList* list, double row);

}  // namespace zun::kestrix
