// The regions of the arrowhead test (see arrow_regions.h).
#include "toolkit/r2vtool/arrow_regions.h"

#include <algorithm>
#include <cmath>
#include <vector>

#include "toolkit/cr2vlib/vr_errors.h"
#include "toolkit/kestrix/picture/ogmm_pool.h"

namespace zun::r2vtool {
namespace {

using namespace zun::cr2vlib;
namespace kx = zun::kestrix;

constexpr std::int32_t kPixelMax = 65535;
constexpr std::uint16_t kRegionWidth = 0xffff;
constexpr std::int32_t kSet = 1;
constexpr std::int32_t kFifths = 5;

std::uint16_t U16(std::int32_t v) {
    return static_cast<std::uint16_t>(std::clamp(v, 0, kPixelMax));
}

std::uint16_t RowIn(const ArrowRegion* region, std::int32_t y) {
    return U16(y - region->firstRow);
}

// Whether the arc from a1 with decreasing angle round to a2 passes the angle t.
bool ArcPasses(double a1, double a2, double t) {
    auto norm = [](double a) {
        a = std::fmod(a, 2.0 * M_PI);
        return a < 0 ? a + 2.0 * M_PI : a;
    };
    return norm(a1 - t) <= norm(a1 - a2);
}

template <typename Apply>
void ForEachRun(ArrowRegion* other, Apply apply) {
    vrRasterRewind(other->raster);
    std::uint16_t x = 0, row = 0, length = 0;
    while (vrRasterNextRun(other->raster, &x, &row, &length)) apply(x, row, length);
}

}  // namespace

ArrowRegion* ah_region_create(std::int32_t firstRow, std::int32_t lastRow, std::int32_t refX,
                              std::int32_t refY) {
    auto* region = static_cast<ArrowRegion*>(
        vrPoolCallocOrFail(1, sizeof(ArrowRegion), "vrArrowheadStage - Insufficient memory"));
    region->raster =
        vrRasterCreate(static_cast<std::uint16_t>(lastRow - firstRow + 1), kRegionWidth);
    region->firstRow = firstRow;
    region->reference = {refX, refY};
    return region;
}

void ah_region_free(ArrowRegion* region) {
    if (!region) return;
    vrRasterFree(region->raster);
    kx::OGMMFree(region);
}

void ah_region_fill_polygon(const VrPoint* points, std::int32_t count, ArrowRegion* region) {
    std::vector<VrRasterPoint> relative;
    for (std::int32_t i = 0; i < count && i < kVrPolygonMaxVertices; ++i)
        relative.push_back({U16(points[i].x), RowIn(region, points[i].y)});
    vrRasterPolygon(kSet, region->raster, relative.data(),
                    static_cast<std::int32_t>(relative.size()));
}

void ah_region_draw_record(const VrRecord* r, ArrowRegion* region) {
    const std::uint16_t width = static_cast<std::uint16_t>(r->width / kFifths);
    const std::uint16_t kind = VrKind(r);
    if (kind == kVrBlob && r->shapes) {
        for (const VrBlobShape* s = r->shapes; s; s = s->next) {
            if (s->shapeClass == shape_class::kDisk || s->shapeClass == shape_class::kNarrowDisk) {
                vrRasterDisk(kSet, region->raster, s->words[0], RowIn(region, s->words[1]),
                             U16(2 * s->words[2]));
            } else if (s->pointCount <= kVrPolygonMaxVertices) {
                std::vector<VrRasterPoint> points;
                for (std::uint16_t i = 0; i < s->pointCount; ++i)
                    points.push_back({s->words[2 * i], RowIn(region, s->words[2 * i + 1])});
                vrRasterPolygon(kSet, region->raster, points.data(), s->pointCount);
            }
        }
        return;
    }
    switch (kind) {
        case kVrBlob:
        case kVrNode:
            vrRasterDisk(kSet, region->raster, U16(r->centreX), RowIn(region, r->centreY), width);
            return;
        case kVrArc:
        case kVrCircle:
        case kVrDesegArc:
        case kVrDesegCircle:
            vrRasterArc(kSet, region->raster, U16(r->carrierX), RowIn(region, r->carrierY),
                        U16(r->x1), RowIn(region, r->y1), U16(r->x2), RowIn(region, r->y2), width);
            return;
        case kVrCurve:
        case kVrPolyline:
        case kVrLinestyle:
        case kVrCrossover:
        case kVrPolylineMember:
        case kVrObjectHeader:
            return;
        default:
            vrRasterSegment(kSet, region->raster, U16(r->x1), RowIn(region, r->y1), U16(r->x2),
                            RowIn(region, r->y2), width);
    }
}

std::int32_t ah_region_area(ArrowRegion* region) {
    std::int32_t area = 0;
    ForEachRun(region, [&](std::uint16_t, std::uint16_t, std::uint16_t length) { area += length; });
    return area;
}

void ah_region_copy(ArrowRegion* from, ArrowRegion* to) {
    ForEachRun(from, [&](std::uint16_t x, std::uint16_t row, std::uint16_t length) {
        vrRasterSetSpan(to->raster, x, row, length);
    });
}

void ah_region_union(ArrowRegion* target, ArrowRegion* other) {
    const std::int32_t shift = other->firstRow - target->firstRow;
    ForEachRun(other, [&](std::uint16_t x, std::uint16_t row, std::uint16_t length) {
        const std::int32_t r = row + shift;
        if (r >= 0 && r < target->raster->rowCount)
            vrRasterSetSpan(target->raster, x, static_cast<std::uint16_t>(r), length);
    });
}

void ah_region_subtract(ArrowRegion* target, ArrowRegion* other) {
    const std::int32_t shift = other->firstRow - target->firstRow;
    ForEachRun(other, [&](std::uint16_t x, std::uint16_t row, std::uint16_t length) {
        const std::int32_t r = row + shift;
        if (r >= 0 && r < target->raster->rowCount)
            vrRasterClearSpan(target->raster, x, static_cast<std::uint16_t>(r), length);
    });
}

void ah_polygon_rows(const VrPoint* points, std::int32_t count, std::int32_t* first,
                     std::int32_t* last) {
    std::int32_t lo = points[0].y, hi = points[0].y;
    for (std::int32_t i = 1; i < count; ++i) {
        lo = std::min(lo, points[i].y);
        hi = std::max(hi, points[i].y);
    }
    *first = std::max(lo, 0);
    *last = std::min(hi, kPixelMax);
}

void ah_record_rows(const VrRecord* r, std::int32_t* first, std::int32_t* last) {
    std::int32_t lo = 0, hi = 0;
    const std::uint16_t kind = VrKind(r);
    if (kind == kVrBlob && r->shapes) {
        lo = kPixelMax;
        hi = 0;
        for (const VrBlobShape* s = r->shapes; s; s = s->next) {
            if (s->shapeClass == shape_class::kDisk || s->shapeClass == shape_class::kNarrowDisk) {
                lo = std::min(lo, s->words[1] - s->words[2]);
                hi = std::max(hi, s->words[1] + s->words[2]);
            } else {
                for (std::uint16_t i = 0; i < s->pointCount; ++i) {
                    lo = std::min<std::int32_t>(lo, s->words[2 * i + 1]);
                    hi = std::max<std::int32_t>(hi, s->words[2 * i + 1]);
                }
            }
        }
        *first = std::max(lo, 0);
        *last = std::min(hi, kPixelMax);
        return;
    }
    if (kind == kVrBlob || kind == kVrNode) {
        lo = hi = r->centreY;
    } else if (kind == kVrCircle || kind == kVrDesegCircle) {
        lo = r->carrierY - r->radius;
        hi = r->carrierY + r->radius;
    } else if (kind == kVrArc || kind == kVrDesegArc) {
        lo = std::min(r->y1, r->y2);
        hi = std::max(r->y1, r->y2);
        const double cx = r->carrierX, cy = r->carrierY;
        const double a1 = std::atan2(r->y1 - cy, r->x1 - cx),
                     a2 = std::atan2(r->y2 - cy, r->x2 - cx);
        if (ArcPasses(a1, a2, -M_PI / 2)) lo = r->carrierY - r->radius;
        if (ArcPasses(a1, a2, M_PI / 2)) hi = r->carrierY + r->radius;
    } else {
        lo = std::min(r->y1, r->y2);
        hi = std::max(r->y1, r->y2);
    }
    const std::int32_t widen = r->width / kFifths;
    *first = std::max(lo - widen, 0);
    *last = std::min(hi + widen, kPixelMax);
}

}  // namespace zun::r2vtool
