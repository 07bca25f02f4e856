// Looking at the raster near a point without changing it: the width of the line there, the size
// of the stroke there, and a snap point of raster geometry.
//
// The width is measured on a piece of about one inch around the nearest black pixel. The run
// through the pixel is taken across the rows and across the columns; the shorter of the two
// crosses the line. A slanted line crosses a row over a length of width / cos(t), t the slant, so
// the shorter run w0 is corrected by following it over up to five rows on either side: the run
// starts drift by dx over dy rows, and the width is w0 x dy / sqrt(dx^2 + dy^2).
#include <algorithm>
#include <cmath>

#include "toolkit/kestrix/edit/edit_handlers.h"
#include "toolkit/kestrix/edit/edit_pictures.h"
#include "toolkit/kestrix/edit/engines.h"
#include "toolkit/kestrix/geometry/int_geometry.h"
#include "toolkit/kestrix/picture/tool_error.h"
#include "toolkit/kestrix/rast/rast_convert.h"

namespace zun::kestrix {
namespace {

// Rows followed on either side of the crossing, and the run length change that ends the walk.
constexpr int32_t kSlantRows = 5;
constexpr int32_t kSlantLengthTolerance = 4;
// Resolutions below this give no window to measure in.
constexpr double kSmallestMeasuringDpi = 2.0;

// The first run of the row that holds column x (start <= x <= end); false when none.
bool RunThrough(TPicture* piece, int32_t row, int32_t x, int32_t& start, int32_t& end) {
    const std::vector<int32_t> runs = RowRuns(piece, row);
    for (size_t i = 0; i + 1 < runs.size(); i += 2) {
        if (runs[i] <= x && x <= runs[i + 1]) {
            start = runs[i];
            end = runs[i + 1];
            return true;
        }
    }
    return false;
}

// Follows the run (s, e) of row qy through the neighbouring rows; records the extreme starts and
// rows reached.
void FollowSlant(TPicture* piece, int32_t qy, int32_t s, int32_t e, int32_t& minStart,
                 int32_t& maxStart, int32_t& minRow, int32_t& maxRow) {
    const int32_t w0 = e - s;
    minStart = maxStart = s;
    minRow = maxRow = qy;
    const int32_t lastRow = PicHeight(piece) - 1;
    for (int32_t direction : {-1, 1}) {
        int32_t ps = s;
        int32_t pe = e;
        const int32_t limit =
            direction < 0 ? std::max(0, qy - kSlantRows) : std::min(qy + kSlantRows, lastRow);
        for (int32_t row = qy + direction; direction < 0 ? row >= limit : row <= limit;
             row += direction) {
            const std::vector<int32_t> runs = RowRuns(piece, row);
            bool found = false;
            for (size_t i = 0; i + 1 < runs.size(); i += 2) {
                if (runs[i] <= pe && runs[i + 1] >= std::max(0, ps - 1)) {
                    ps = runs[i];
                    pe = runs[i + 1];
                    found = true;
                    break;
                }
            }
            if (!found || std::abs((pe - ps) - w0) > kSlantLengthTolerance) break;
            minStart = std::min(minStart, ps);
            maxStart = std::max(maxStart, ps);
            minRow = std::min(minRow, row);
            maxRow = std::max(maxRow, row);
        }
    }
}

// Transposes a picture in place (rows become columns); false when it failed.
bool Transpose(TPicture*& piece) {
    const gPoint unused{};
    TPicture* t = rastDiagonalMirrorImage(piece, &unused, 0);
    if (!t) return false;
    piece = t;
    return true;
}

int32_t MeasureWidth(TPicture* piece, int32_t qx, int32_t qy, int32_t& width) {
    int32_t s = 0, e = 0, vs = 0, ve = 0;
    if (!RunThrough(piece, qy, qx, s, e)) return REDIT_OK;
    if (!Transpose(piece)) return REDIT_OK;
    if (!RunThrough(piece, qx, qy, vs, ve)) return REDIT_OK;
    if (e - s >= ve - vs) {
        // The vertical crossing is the shorter: measure along the columns.
        std::swap(qx, qy);
        s = vs;
        e = ve;
    } else if (!Transpose(piece)) {
        return REDIT_OK;
    }
    const int32_t w0 = e - s;
    int32_t minStart, maxStart, minRow, maxRow;
    FollowSlant(piece, qy, s, e, minStart, maxStart, minRow, maxRow);
    int32_t w = w0;
    const int32_t dx = maxStart - minStart;
    if (dx != 0) {
        const int32_t dy = maxRow - minRow;
        const int32_t length = isqrt_round(dx * dx + dy * dy);
        if (length > 0) {
            int32_t tenths = w0 * 10 * dy / length;
            if (tenths % 10 >= 5) tenths += 10;
            w = tenths / 10;
        }
    }
    width = std::max(w, 1);
    return REDIT_OK;
}

}  // namespace

int32_t reditOpWidth(reditPoint* packet) {
    reditSession& s = Session();
    if (!s.current || !packet) return REDIT_NO_IMAGE;
    gPoint q;
    if (!rastFindClosestBlackPixel(s.current, &packet->source, &q)) {
        if (rastLastErrorIs(tool_error::kNoMemory)) {
            rastClearLastError();
            return REDIT_NO_MEMORY;
        }
        return REDIT_NO_IMAGE;
    }
    const double dpi = rastGetImageRowDPI(s.current);
    if (dpi < kSmallestMeasuringDpi) return REDIT_OK;
    gExtents view = s.viewport;
    reditNormalizeSearchWindow(&view, s.current);
    const int32_t d = static_cast<int32_t>(dpi);
    const double x0 = RoundHalfUp(std::max(view.xmin, q.x - d / 2 + 1));
    const double y0 = RoundHalfUp(std::max(view.ymin, q.y - d / 2 + 1));
    const double x1 = RoundHalfUp(std::min(view.xmax, x0 + d));
    const double y1 = RoundHalfUp(std::min(view.ymax, y0 + d));
    const int32_t qx = static_cast<int32_t>(std::trunc(q.x - x0));
    const int32_t qy = static_cast<int32_t>(std::trunc(q.y - y0));
    // A pixel outside the viewport has no piece to be measured in.
    if (x1 <= x0 || y1 <= y0 || qx < 0 || qy < 0 || qx >= x1 - x0 || qy >= y1 - y0) return REDIT_OK;
    const gExtents window{x0, y0, x1, y1};
    TPicture* piece = rastScaleImageWindow(s.current, x1 - x0, y1 - y0, &window);
    if (!piece) return rastLastErrorIs(tool_error::kNoMemory) ? REDIT_NO_MEMORY : REDIT_OK;
    int32_t width = packet->width;
    const int32_t status = MeasureWidth(piece, qx, qy, width);
    rastFreeImage(piece);
    packet->width = width;
    return status;
}

int32_t reditOpSpeckleSize(reditPoint* packet) {
    reditSession& s = Session();
    if (!s.current || !s.work1 || !packet) return REDIT_NOTHING_FOUND;
    Clear(s.work1);
    gExtents view = s.viewport;
    reditNormalizeSearchWindow(&view, s.current);
    if (!rastSelectSegment(s.current, s.work1, &packet->source, &view)) {
        if (rastLastErrorIs(tool_error::kNoMemory)) {
            Clear(s.work1);
            return REDIT_NO_MEMORY;
        }
        return REDIT_NOTHING_FOUND;
    }
    int32_t top = -1, bottom = -1, left = PicWidth(s.work1), right = 0;
    for (int32_t row = 0; row < PicHeight(s.work1); ++row) {
        const std::vector<int32_t> runs = RowRuns(s.work1, row);
        if (runs.empty()) continue;
        if (top < 0) top = row;
        bottom = row;
        left = std::min(left, runs.front());
        right = std::max(right, runs[runs.size() - 1]);
    }
    if (top < 0) return REDIT_NOTHING_FOUND;
    packet->width = std::max(bottom - top + 1, right - left);
    return REDIT_OK;
}

namespace {

// Extra half side of the snap picture around the aperture, pixels.
constexpr double kSnapMargin = 20.0;
constexpr uint32_t kSnapKinds = 15;

// ORs the neighbourhood of the source point in one layer's picture into the snap picture, so
// that the snap picture's centre stays the point.
bool GatherLayer(TPicture* snap, TPicture* image, const RasterLayer& layer, const reditSnap& p,
                 double halfSide) {
    if (!image || layer.canvasColumns == 0 || layer.canvasRows == 0) return true;
    const gExtents& v = layer.viewport;
    const double ix =
        (p.source.x - layer.canvasOffsetX) * (v.xmax - v.xmin) / layer.canvasColumns + v.xmin;
    const double iy =
        (p.source.y - p.tolerance - layer.canvasOffsetY) * (v.ymax - v.ymin) / layer.canvasRows +
        v.ymin;
    const int32_t h = static_cast<int32_t>(halfSide);
    if (h == 0) return true;
    const double left = std::trunc(ix) - h;
    const double top = std::trunc(iy) - h;
    const double right = left + 2 * h;
    const double bottom = top + 2 * h;
    const double width = PicWidth(image);
    const double height = PicHeight(image);
    if (right <= 0 || left > width || bottom <= 0 || top > height) return true;
    const gExtents clipped{std::max(left, 0.0), std::max(top, 0.0), std::min(right, width),
                           std::min(bottom, height)};
    const double cw = clipped.xmax - clipped.xmin;
    const double ch = clipped.ymax - clipped.ymin;
    if (cw <= 0 || ch <= 0) return true;
    const double fx = PicWidth(snap) / (2.0 * h);
    const double fy = PicHeight(snap) / (2.0 * h);
    TPicture* piece = rastScaleImageWindow(image, cw * fx, ch * fy, &clipped);
    if (!piece) return false;
    rastSetImageDPI(piece, rastGetImageRowDPI(snap), rastGetImageColumnDPI(snap));
    TPicture* placed = rastResizeImage(piece, PicHeight(snap), PicWidth(snap));
    if (!placed) {
        rastFreeImage(piece);
        return false;
    }
    const double dx = std::trunc((clipped.xmin - left) * fx);
    const double dy = std::trunc((clipped.ymin - top) * fy);
    bool ok = (dx == 0 && dy == 0) || rastTranslateImageData(placed, dx, dy, 0) != nullptr;
    ok = ok && Or(snap, placed);
    rastFreeImage(placed);
    return ok;
}

}  // namespace

int32_t reditOpSnap(reditSnap* packet) {
    reditSession& s = Session();
    if (!s.current || !packet) return REDIT_NOTHING_FOUND;
    const uint32_t mask = static_cast<uint32_t>(packet->mode) & kSnapKinds;
    const double r = packet->aperture + kSnapMargin;
    TPicture* snap = rastAllocImage(2 * r, 2 * r);
    if (!snap) return REDIT_NOTHING_FOUND;
    rastSetImageDPI(snap, rastGetImageRowDPI(s.current), rastGetImageColumnDPI(s.current));
    bool ok = true;
    if (s.layer && s.layer->visible) ok = GatherLayer(snap, s.selection, *s.layer, *packet, r);
    for (size_t i = 0; ok && i < s.layers.size(); ++i) {
        const RasterLayer* layer = s.layers[i];
        if (!layer || !layer->visible) continue;
        ok = GatherLayer(snap, layer == s.layer ? s.current : layer->image, *layer, *packet, r);
    }
    gPoint found{};
    uint32_t kind = 0;
    const gPoint centre{PicWidth(snap) / 2.0, PicHeight(snap) / 2.0};
    if (ok) engines::r2vRasterSnap(snap, centre, packet->aperture, mask, &found, &kind);
    rastFreeImage(snap);
    if (!ok || (kind != kSnapEndPoint && kind != kSnapIntersection && kind != kSnapNearest &&
                kind != kSnapPixelEdge))
        return REDIT_NOTHING_FOUND;
    packet->result = gPoint{found.x - centre.x, found.y - centre.y};
    packet->type = kind;
    return REDIT_OK;
}

}  // namespace zun::kestrix
