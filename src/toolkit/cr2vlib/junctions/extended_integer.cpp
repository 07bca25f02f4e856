// Conversion of a database to the extended-integer form.
//
// Every coordinate is multiplied by 1024 (a shift left by 10), so that junction processing and
// the output can place points to 1/1024 pixel; the type word gets 0x200 so that readers know the
// unit. The record type holds 32-bit fields in both forms, so the conversion works in place.
// End points lie in 0..65535 pixels and give at most 0x3fffc00; centres and radii of very flat
// curves can lie far outside the picture and saturate at the 32-bit limits instead of wrapping.
// Straight polyline members and the end lines of curves get their carrier from their ends, since
// the vectoriser left them with the carrier of the fit they came from.
#include <cstdint>
#include <limits>

#include "toolkit/cr2vlib/junctions/junction_work.h"
#include "toolkit/cr2vlib/junctions/junctions.h"
#include "toolkit/cr2vlib/vr_geometry.h"
#include "toolkit/cr2vlib/vr_store.h"

namespace zun::cr2vlib {

namespace {

constexpr std::int32_t kExtendedShift = 10;
constexpr std::int32_t kOnePixel = 1 << kExtendedShift;
// Flat curves, arcs and circles, plain and composed: kinds 2, 3, 6, 7, 8, 10.
constexpr VrKindMask kFlatAndCurved = 0x05cc;

std::int32_t Extend(std::int32_t pixels) {
    const std::int64_t value = static_cast<std::int64_t>(pixels) * kOnePixel;
    if (value > std::numeric_limits<std::int32_t>::max())
        return std::numeric_limits<std::int32_t>::max();
    if (value < std::numeric_limits<std::int32_t>::min())
        return std::numeric_limits<std::int32_t>::min();
    return static_cast<std::int32_t>(value);
}

void ExtendEnds(VrRecord* r) {
    r->x1 = Extend(r->x1), r->y1 = Extend(r->y1);
    r->x2 = Extend(r->x2), r->y2 = Extend(r->y2);
}

void KeepFirstOwner(VrRecord* r) {
    for (std::int32_t i = 1; i < kVrOwnerSlots; ++i) r->owners[i] = nullptr;
}

void ConvertJunction(VrRecord* j) {
    if (!j || VrIsExtended(j)) return;
    j->centreX = Extend(j->centreX);
    j->centreY = Extend(j->centreY);
    j->type |= type_bits::kExtended;
}

void ConvertLine(VrRecord* r) {
    ExtendEnds(r);
    r->carrierX = Extend(r->carrierX);
    r->carrierY = Extend(r->carrierY);
    KeepFirstOwner(r);
    r->type |= type_bits::kExtended;
}

// A line whose carrier is taken from its two ends.
void ConvertLineFromEnds(VrRecord* r) {
    ConvertLine(r);
    r->carrierX = static_cast<std::int32_t>((static_cast<std::int64_t>(r->x1) + r->x2) / 2);
    r->carrierY = static_cast<std::int32_t>((static_cast<std::int64_t>(r->y1) + r->y2) / 2);
    vrUnitDirection(r->x1 - r->x2, r->y1 - r->y2, &r->dirX, &r->dirY);
}

void ConvertArc(VrRecord* r) {
    ExtendEnds(r);
    r->carrierX = Extend(r->carrierX);
    r->carrierY = Extend(r->carrierY);
    r->radius = Extend(r->radius);
    KeepFirstOwner(r);
    r->type |= type_bits::kExtended;
}

void ConvertEndLine(VrRecord* line) {
    if (!line || VrIsExtended(line)) return;
    if (VrKind(line) == kVrLine)
        ConvertLineFromEnds(line);
    else
        ConvertArc(line);
}

void ConvertCurve(VrRecord* curve) {
    ExtendEnds(curve);
    curve->type |= type_bits::kExtended;
    ConvertEndLine(curve->line1);
    ConvertEndLine(curve->line2);
}

void ConvertPolyline(VrRecord* polyline) {
    ExtendEnds(polyline);
    polyline->type |= type_bits::kExtended;
}

void ConvertCrossover(VrRecord* crossover) {
    VrRecord* vector = crossover->intvec;
    if (!vector) return;
    if (!VrIsExtended(vector)) ConvertLineFromEnds(vector);
    ConvertJunction(vector->startJunction);
    ConvertJunction(vector->endJunction);
}

}  // namespace

void vrConvertToExtendedInteger() {
    jpScanAll(kind_mask::kJunctions, ConvertJunction);
    jpScanAll(kind_mask::kAllLines, ConvertLine);
    jpScanAll(kind_mask::kPolylineMembers, ConvertLineFromEnds);
    jpScanAll(kFlatAndCurved, ConvertArc);
    jpScanAll(kind_mask::kCurves, ConvertCurve);
    jpScanAll(kind_mask::kPolylines, ConvertPolyline);
    jpScanAll(kind_mask::kCrossovers, ConvertCrossover);
    vrSetGeomTolerance(kOnePixel);
}

}  // namespace zun::cr2vlib
