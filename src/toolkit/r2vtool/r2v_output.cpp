// The output of a processed CAD database (see r2v_output.h). Records are extended (1/1024 pixel);
// the scans skip the composed pieces; within a group the order is the store's scan order.
#include "toolkit/r2vtool/r2v_output.h"

#include "toolkit/cr2vlib/vr_record.h"

namespace zun::r2vtool {
namespace {

using namespace zun::cr2vlib;

constexpr std::uint8_t kStyleNotOutput = 255;
constexpr std::int32_t kPixelToExtended = 1024;
constexpr std::int32_t kFifthsPerPixel = 5;
constexpr std::uint16_t kTrianglePoints = 3;

std::int32_t StyledType(const VrRecord* r, std::int32_t type) {
    return r->style != 0 ? type + output_type::kLinestyle : type;
}

void OutputLines(VrDatabaseHandle* database, R2vOutputFn output) {
    vrOpenScan(database, kind_mask::kAllLines);
    for (VrRecord* r = vrNextRecord(); r; r = vrNextRecord()) {
        if (r->style == kStyleNotOutput) continue;
        std::int32_t type = StyledType(r, output_type::kLine);
        if (r->hatch != 0) type += output_type::kHatch;
        const std::int32_t values[] = {r->x1, r->y1, r->x2, r->y2, r2vOutputWidth(r->width)};
        output(type, values);
    }
    vrCloseScan();
}

void OutputArcs(VrDatabaseHandle* database, R2vOutputFn output) {
    vrOpenScan(database, kind_mask::kArcs);
    for (VrRecord* r = vrNextRecord(); r; r = vrNextRecord()) {
        if (r->style == kStyleNotOutput) continue;
        const std::int32_t values[] = {
            r->carrierX, r->carrierY, r->radius, r->x1,
            r->y1,       r->x2,       r->y2,     r2vOutputWidth(r->width)};
        output(StyledType(r, output_type::kArc), values);
    }
    vrCloseScan();
}

void OutputCircles(VrDatabaseHandle* database, R2vOutputFn output) {
    vrOpenScan(database, kind_mask::kCircles);
    for (VrRecord* r = vrNextRecord(); r; r = vrNextRecord()) {
        if (r->style == kStyleNotOutput) continue;
        const std::int32_t values[] = {r->carrierX, r->carrierY, r->radius,
                                       r2vOutputWidth(r->width)};
        output(StyledType(r, output_type::kCircle), values);
    }
    vrCloseScan();
}

void OutputTriangles(VrDatabaseHandle* database, R2vOutputFn output) {
    vrOpenScan(database, kind_mask::kBlobs);
    for (VrRecord* blob = vrNextRecord(); blob; blob = vrNextRecord()) {
        for (const VrBlobShape* shape = blob->shapes; shape; shape = shape->next) {
            if (shape->shapeClass != shape_class::kPolygon || shape->pointCount != kTrianglePoints)
                continue;
            std::int32_t values[2 * kTrianglePoints];
            for (std::int32_t i = 0; i < 2 * kTrianglePoints; ++i)
                values[i] = shape->words[i] * kPixelToExtended;
            output(output_type::kTriangle, values);
        }
    }
    vrCloseScan();
}

}  // namespace

std::int32_t r2vOutputWidth(std::uint16_t width) {
    return static_cast<std::int32_t>(width) * kPixelToExtended / kFifthsPerPixel;
}

void r2vOutputDatabase(VrDatabaseHandle* database, R2vOutputFn output) {
    if (!output) return;
    OutputLines(database, output);
    OutputArcs(database, output);
    OutputCircles(database, output);
    OutputTriangles(database, output);
}

}  // namespace zun::r2vtool
