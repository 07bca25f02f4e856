// Geometry of vector records: their carriers (a straight record's point and unit direction, a
// curved record's centre and radius), nearer ends, projections and intersections. Records are read
// in their own form (pixels, or 1/1024 pixel when extended). A flat curve holds a centre until
// junction processing gives it a direction; without a direction it has no straight carrier here.
#pragma once

#include <cstdint>

#include "toolkit/cr2vlib/vr_geometry.h"
#include "toolkit/cr2vlib/vr_record.h"

namespace zun::cr2vlib {

VrRecord* vrNearerEnd(VrPoint p, const VrRecord* record);
void vrNearerEndPoint(VrPoint p, const VrRecord* record, VrPoint* end);
double vrDistSqToNearerEnd(VrPoint p, const VrRecord* record);
double vrDistSqToEndAtJunction(VrPoint p, const VrRecord* record, const VrRecord* junction);
double vrPixelCountSq(const VrRecord* record);
std::int32_t vrPointOnLineSpan(VrPoint p, const VrRecord* record);
std::int32_t vrPointInArcSector(VrPoint p, const VrRecord* record);
std::int32_t vrPointOnRecord(VrPoint p, const VrRecord* record);
double vrDistSqPointToRecord(VrPoint p, const VrRecord* record);
std::int32_t vrProjectOnRecord(VrPoint p, const VrRecord* record, VrPoint* foot);
std::int32_t vrLinesOverlap(const VrRecord* a, const VrRecord* b);
std::int32_t vrIntersectRecords(const VrRecord* junction, const VrRecord* a, const VrRecord* b,
                                VrPoint* x);
std::int32_t vrIntersectWithJunctionRecords(const VrRecord* junction, const VrRecord* record,
                                            const VrRecord* crossover, VrPoint* x,
                                            const VrRecord** hit);
std::int32_t vrIntersectJunctionRecords(const VrRecord* junction, const VrRecord* k1,
                                        const VrRecord* k2, VrPoint* x, const VrRecord** hit1,
                                        const VrRecord** hit2);
std::int32_t vrIntersectFittedRecords(const VrRecord* a, const VrRecord* b, VrPoint* x,
                                      std::int16_t* ux, std::int16_t* uy);

}  // namespace zun::cr2vlib
