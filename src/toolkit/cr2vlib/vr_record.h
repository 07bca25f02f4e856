// The vectoriser's record: one type for every kind of vector record, so that a record can change
// its kind in place and keep its links.
//
// An object of the vector database is a `VrObjectHeader` record (kind 15) with fifteen chains, one
// per kind 0..14. Every record lies in at most one chain (crossover parts and the end lines of a
// curve lie in none). The type word holds the kind in its top four bits, two absorbed marks
// (0x400, 0x800), the extended-form flag 0x200 and nine work flags. Coordinates are pixels in the
// plain form and 1/1024 pixel in the extended form; both are held in 32-bit fields here, and the
// flag says which unit they are in. Widths are fifths of a pixel.
//
// The fields that the different kinds give different meanings keep their own names (no field is
// read under two names): junction fields for blobs and nodes, link fields for lines, curves and
// arcs, member fields for polylines and linestyles, crossover fields and header fields. Records
// are plain data, allocated zero-filled from the pool heap.
#pragma once

#include <cstdint>

namespace zun::cr2vlib {

struct VrRecord;
struct VrRegres;
struct VrBlobShape;

// Record kinds (the top four bits of the type word).
enum VrRecordKind : std::uint16_t {
    kVrBlob = 0,
    kVrLine = 1,
    kVrFlatCurve = 2,
    kVrArc = 3,
    kVrCurve = 4,
    kVrDesegLine = 5,
    kVrCircle = 6,
    kVrDesegFlatCurve = 7,
    kVrDesegArc = 8,
    kVrPolyline = 9,
    kVrDesegCircle = 10,
    kVrLinestyle = 11,
    kVrNode = 12,
    kVrCrossover = 13,
    kVrPolylineMember = 14,
    kVrObjectHeader = 15,
};
inline constexpr std::int32_t kVrKindCount = 15;  // chains of an object header

// Sets of kinds, bit 1 << kind.
using VrKindMask = std::uint16_t;
namespace kind_mask {
constexpr VrKindMask kBlobs = 0x0001;
constexpr VrKindMask kLines = 0x0002;
constexpr VrKindMask kFlatCurves = 0x0004;
constexpr VrKindMask kCurves = 0x0010;
constexpr VrKindMask kAllLines = 0x0022;  // 1, 5
constexpr VrKindMask kArcs = 0x0108;      // 3, 8
constexpr VrKindMask kPolylines = 0x0200;
constexpr VrKindMask kCircles = 0x0440;  // 6, 10
constexpr VrKindMask kNodes = 0x1000;
constexpr VrKindMask kJunctions = 0x1001;
constexpr VrKindMask kCrossovers = 0x2000;
constexpr VrKindMask kPolylineMembers = 0x4000;
constexpr VrKindMask kDesegmented = 0x0520;  // 5, 8, 10
constexpr VrKindMask kStraight = 0x40a6;     // 1, 2, 5, 7, 14
constexpr VrKindMask kCurved = 0x0548;       // 3, 6, 8, 10
constexpr VrKindMask kHeaders = 0x8000;
}  // namespace kind_mask

// Bits of the type word.
namespace type_bits {
constexpr std::uint16_t kKindShift = 12;
constexpr std::uint16_t kLowBits = 0x0fff;   // kept when the kind changes
constexpr std::uint16_t kAbsorbed = 0x0400;  // taken into a composed record
constexpr std::uint16_t kAbsorbedOwner = 0x0800;
constexpr std::uint16_t kMarked = 0x0c00;    // either absorbed mark
constexpr std::uint16_t kExtended = 0x0200;  // coordinates in 1/1024 pixel
constexpr std::uint16_t kWorkFlags = 0x01ff;
constexpr std::uint16_t kClearedByWorkReset = 0x03ff;  // bits 0-9
}  // namespace type_bits

// Capacities.
inline constexpr std::int32_t kVrBlobInlineRefs = 11;
inline constexpr std::int32_t kVrContinuationRefs = 19;
inline constexpr std::int32_t kVrOwnerSlots = 4;
inline constexpr std::int32_t kVrPointsPerBlock = 18;
inline constexpr std::uint16_t kVrAreaLimit = 32767;    // blob areas saturate here
inline constexpr std::uint16_t kVrLengthLimit = 65535;  // link lengths saturate here

// Further references of a blob beyond its inline slots.
struct VrBlobContinuation {
    VrRecord* refs[kVrContinuationRefs];
    VrBlobContinuation* next;
};

// One member of a polyline's or linestyle's member chain; the chain is circular through prev.
struct VrListLink {
    VrListLink* prev;
    VrListLink* next;
    VrRecord* member;
    std::uint32_t flags;  // bit 0: the member runs forward within the chain (see V_Member_reversed)
};
inline constexpr std::uint32_t kVrListLinkDirection = 1;

// 18 points of a curve's point list, each x in the low and y in the high 16 bits (pixels).
struct VrPointBlock {
    std::uint32_t points[kVrPointsPerBlock];
    void* back;  // the curve for the first block, the previous block otherwise
    VrPointBlock* next;
};

// A blob shape: an outline polygon or a disk painted for a thick junction.
namespace shape_class {
constexpr std::uint16_t kPolygon = 512;
constexpr std::uint16_t kDisk = 768;
constexpr std::uint16_t kNarrowPolygon = 1024;
constexpr std::uint16_t kNarrowDisk = 1280;
}  // namespace shape_class
inline constexpr std::uint16_t kVrShapeEnd = 0xffff;  // x after a polygon's last point

struct VrBlobShape {
    VrBlobShape* next;
    std::uint16_t shapeClass;
    std::uint16_t pointCount;
    // Polygon: pointCount (x, y) pairs then kVrShapeEnd; disk: centre x, centre y, radius.
    std::uint16_t words[1];  // allocated to the size the shape needs
};

struct VrRecord {
    // ---- Common to every kind ----
    VrRecord* prev;  // kind chain (object list for headers)
    VrRecord* next;
    VrRecord* holder;      // the object header whose chain holds the record; null when in none
    std::uint16_t pass;    // the locational read's pass number
    std::uint8_t style;    // 0 plain, 255 not output, else part of a recognised linestyle
    std::uint8_t hatch;    // non-zero: a hatch line
    std::uint16_t type;    // kind << 12 | marks | extended flag | work flags
    std::uint16_t width;   // fifths of a pixel; junctions: the largest width merged in
    std::uint16_t length;  // links: pixels, saturated at 65535; blobs: area, saturated at 32767

    // ---- Junctions (blob, node) ----
    std::int32_t centreX;
    std::int32_t centreY;
    std::int16_t refCount;     // blob: references held
    std::int16_t secondCount;  // blob: junction processing's counter
    VrBlobShape* shapes;
    VrRecord* refs[kVrBlobInlineRefs];  // a node uses the first two
    VrBlobContinuation* continuation;

    // ---- Links (kinds 1-8, 10, 14), curves, polylines and linestyles ----
    VrRecord* startJunction;  // for a curve's end line: the curve
    VrRecord* endJunction;
    std::int32_t x1, y1, x2, y2;  // end points
    std::int32_t carrierX;        // straight: carrier point x; curved: centre x
    std::int32_t carrierY;
    std::int16_t dirX;  // straight: unit direction scaled to 32767
    std::int16_t dirY;
    std::int32_t radius;  // curved kinds
    VrRegres* regres;
    VrRecord* owners[kVrOwnerSlots];  // owners[0] also heads a split chain in topology work
    VrListLink* memberLink;           // the listlink that holds this record in a polyline
    VrRecord* polyline;
    VrRecord* linestyle;

    // ---- Curve (kind 4) ----
    std::int32_t pointCount;
    VrRecord* line1;  // end lines carrying the curve's end directions
    VrRecord* line2;
    std::int32_t firstPieceCount;  // pixels of the first and last pieces the curve was built of
    std::int32_t lastPieceCount;
    VrPointBlock* points;
    VrRegres* curveAccumulator;  // kept by the extended-integer conversion

    // ---- Polyline (kind 9), linestyle (kind 11) ----
    VrListLink* members;
    std::int32_t memberCount;

    // ---- Topology work (kinds 1, 4, 5 and junction processing) ----
    VrRecord* continuationRefs[2];
    std::uint8_t splitKind;
    std::uint8_t opened;

    // ---- Crossover (kind 13) ----
    VrRecord* link1;
    VrRecord* intvec;
    VrRecord* link2;
    VrRecord* crossBlob;

    // ---- Object header (kind 15) ----
    std::uint16_t left, top, right, bottom;  // extent in pixels
    VrRecord* chains[kVrKindCount];
};

// An object of the database: a kind 15 record, read through its extent and chain heads.
using VrObjectHeader = VrRecord;

inline std::uint16_t VrKind(const VrRecord* record) {
    return static_cast<std::uint16_t>(record->type >> type_bits::kKindShift);
}
inline bool VrIsExtended(const VrRecord* record) {
    return (record->type & type_bits::kExtended) != 0;
}
inline bool VrIsMarked(const VrRecord* record) {
    return (record->type & type_bits::kMarked) != 0;
}
inline bool VrKindIn(const VrRecord* record, VrKindMask mask) {
    return ((mask >> VrKind(record)) & 1) != 0;
}

// Accumulated moments of a point set (see vr_regres.h).
struct VrRegres {
    std::uint32_t n;
    std::uint32_t sx, sy;
    std::uint64_t sxx, syy, sxy;  // 48 bits used
    std::uint64_t sxxx, syyy, sxxy, sxyy;
    unsigned __int128 sxxxx, syyyy, sxxyy;  // 80 bits used
};

}  // namespace zun::cr2vlib
