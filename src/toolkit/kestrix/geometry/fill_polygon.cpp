// The polygon fills: the span walk of polygon_edges.h, each span cut to the picture and written
// in the colour.
#include <algorithm>
#include <cmath>

#include "toolkit/kestrix/geometry/fill.h"
#include "toolkit/kestrix/geometry/polygon_edges.h"
#include "toolkit/kestrix/geometry/span_paint.h"
#include "toolkit/kestrix/picture/tool_error.h"

namespace zun::kestrix {

int FillPolygonTPicture(TPicture* picture, int32_t* vertices, int32_t count, int32_t colour) {
    static constexpr const char* kName = "FillPolygonTPicture";
    if (RefuseWhileRecording(picture, kName)) return 0;
    PolygonEdgeList* edges = BuildPolygonEdges(vertices, count);
    if (!edges) {
        FailTool(tool_error::kBadPolygon, kName);
        return 0;
    }
    int32_t row, first, last;
    int result = 1;
    SkipPolygonRowsTo(edges, 0);
    while (NextPolygonSpan(edges, &row, &first, &last)) {
        if (row >= static_cast<int64_t>(picture->height)) break;  // rows only grow from here
        if (!PaintSpanClipped(picture, row, first, last, colour)) {
            result = 0;
            break;
        }
    }
    FreePolygonEdges(edges);
    return result;
}

namespace {

// Truncation toward zero, saturating at the 32-bit range.
int64_t TruncateToPixel(double v) {
    if (!(v > -2147483648.0)) return INT32_MIN;
    if (!(v < 2147483647.0)) return INT32_MAX;
    return static_cast<int64_t>(v);
}

}  // namespace

int dblFillPolygonTPicture(TPicture* picture, double* vertices, int32_t count, int32_t colour) {
    static constexpr const char* kName = "dblFillPolygonTPicture";
    if (RefuseWhileRecording(picture, kName)) return 0;
    dblPolygonEdgeList* edges = dblBuildPolygonEdges(vertices, count);
    if (!edges) {
        FailTool(tool_error::kBadPolygon, kName);
        return 0;
    }
    double row, first, last;
    int result = 1;
    // Rows up to -1 truncate to -1 or less, outside the picture; -0.5 still makes row 0.
    dblSkipPolygonRowsThrough(edges, -1.0);
    while (dblNextPolygonSpan(edges, &row, &first, &last)) {
        if (row >= static_cast<double>(picture->height)) break;  // rows only grow from here
        int64_t a = TruncateToPixel(first);
        int64_t b = TruncateToPixel(last);
        if (a > b) std::swap(a, b);
        if (a == b) ++b;
        if (!PaintSpanClipped(picture, TruncateToPixel(row), a, b, colour)) {
            result = 0;
            break;
        }
    }
    dblFreePolygonEdges(edges);
    return result;
}

}  // namespace zun::kestrix
