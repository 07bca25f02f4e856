// The tidying of a desegmented CAD database before output: composed records promoted into the
// junction topology (with dashed alignments turned into linestyles), lines turned to preferred
// directions and moved onto grids or recognised as hatching, arcs snapped to the lines at their
// ends, and the purge that leaves either the composed records or their pieces.
//
// All of these work on the object list selected in the record store. Promotion runs on plain
// records (pixels); rectify and arc snapping on extended ones (1/1024 pixel).
#pragma once

#include <cstdint>
#include <vector>

#include "toolkit/cr2vlib/vr_geometry.h"
#include "toolkit/cr2vlib/vr_record.h"
#include "toolkit/kestrix/rast/packet_geometry.h"

namespace zun::r2vtool {

// ---- Composed records and linestyles ----
void r2vPromoteAlignments(std::int32_t linestyleFlag);
void r2vFindLinestyles(std::int32_t linestyleFlag);
void r2vPurgeRecords(std::int32_t composedSegments);

// One member of a composed record, in pixels: its ends, its length, the gap to the next member
// and the length of the dash run it belongs to.
struct R2vMember {
    std::int32_t x1, y1, x2, y2;
    std::int32_t length;
    std::int32_t gap;
    std::int32_t runLength;
};
using R2vMemberTable = std::vector<R2vMember>;

void r2vOrderLineMembers(R2vMemberTable& table);
void r2vOrderArcMembers(R2vMemberTable& table, const zun::cr2vlib::VrRecord* owner);
void r2vSplitLinestyle(R2vMemberTable& table, std::int32_t dash, std::int32_t gap,
                       zun::cr2vlib::VrRecord* owner);
// A new piece of the owner from p to q with the style; nothing when p = q.
void r2vMakePieceRecord(zun::cr2vlib::VrPoint p, zun::cr2vlib::VrPoint q, std::uint8_t style,
                        const zun::cr2vlib::VrRecord* owner);
// The length along the owner's circle between two points: radius x the smaller angle.
std::int32_t r2vArcDistance(zun::cr2vlib::VrPoint p, zun::cr2vlib::VrPoint q,
                            const zun::cr2vlib::VrRecord* owner);
// q moved by the distance along the owner, on (sense +1) or back (-1) from p towards q.
zun::cr2vlib::VrPoint r2vPointAlongOwner(zun::cr2vlib::VrPoint p, zun::cr2vlib::VrPoint q,
                                         double distance, std::int32_t sense,
                                         const zun::cr2vlib::VrRecord* owner);

// ---- Rectify ----
void r2vRectify(double orthoTolerance, std::int32_t orthoUseWidth, double gridTolerance,
                std::int32_t gridUseWidth, const gPolygon* rectifyInfo, std::int32_t hatchFlag);
std::int32_t r2vSnapLineToGrid(zun::cr2vlib::VrRecord* line, double spacing, double gridTolerance,
                               std::int32_t gridUseWidth, std::int32_t originX,
                               std::int32_t originY, std::int16_t dirX, std::int16_t dirY);
// Value 0 clears the histogram; 0 when the value found no slot.
std::int32_t r2vSpacingHistogramAdd(std::int32_t value, std::int32_t tolerance);
std::int32_t r2vSpacingHistogramPeak();

// ---- Arcs ----
void r2vArcRegression();
std::int32_t r2vSnapArcToLines(zun::cr2vlib::VrRecord* arc);
zun::cr2vlib::VrRecord* r2vFirstVerticalLine(const zun::cr2vlib::VrRecord* junction);
zun::cr2vlib::VrRecord* r2vFirstHorizontalLine(const zun::cr2vlib::VrRecord* junction);

}  // namespace zun::r2vtool
