// The working data and shared operations of junction processing.
//
// Junction processing works on an extended database (1/1024 pixel). For the junction in hand it
// keeps, in one module state, the records that end there (links), the records attached to it in
// another way (others: crossovers, records with both ends there, records passing through), a
// crossing table of the points where links were placed, and the chain of new junctions made for
// it. The work flags below live in the low bits of the type word of straight and curved records.
#pragma once

#include <cstdint>

#include "toolkit/cr2vlib/vr_geometry.h"
#include "toolkit/cr2vlib/vr_record.h"
#include "toolkit/cr2vlib/vr_store.h"

namespace zun::cr2vlib {

// Work flags of links (type word).
namespace jp_flags {
constexpr std::uint16_t kStartFixed = 0x0001;  // the start point is settled at its junction
constexpr std::uint16_t kEndFixed = 0x0002;
constexpr std::uint16_t kStartMoved = 0x0004;  // the carrier must be re-derived from the ends
constexpr std::uint16_t kEndMoved = 0x0008;
constexpr std::uint16_t kMoved = 0x000c;
constexpr std::uint16_t kMetPair = 0x0010;       // met another link at a new two-link junction
constexpr std::uint16_t kPlaced = 0x0020;        // placed at a crossing point or a centre
constexpr std::uint16_t kScratch = 0x0040;       // mark of the step in hand
constexpr std::uint16_t kFixedCarrier = 0x0080;  // others are fitted to it; it is not extended
constexpr std::uint16_t kPairMarks = 0x0070;
// On junctions: made or handled by junction processing.
constexpr std::uint16_t kJunctionDone = 0x0001;
}  // namespace jp_flags

inline constexpr std::int32_t kJpMaxLinks = 32;
inline constexpr std::int32_t kJpMaxOthers = 16;
inline constexpr std::uint16_t kJpNewJunctionWidth = 10;  // two pixels, in fifths
inline constexpr std::int32_t kJpOnePixel = 1024;

// A point where a link was placed; with a partner, the link ends on the partner, which must be
// cut there.
struct JpCrossing {
    VrPoint point;
    VrRecord* link;
    VrRecord* partner;
};

struct JpWork {
    VrRecord* links[kJpMaxLinks];
    std::int32_t linkCount;
    VrRecord* others[kJpMaxOthers];
    std::int32_t otherCount;
    JpCrossing crossings[kJpMaxLinks];
    std::int32_t crossingCount;
    VrRecord* newChain;          // new blobs, linked through prev and next, in no object yet
    std::int32_t sortReference;  // where split pieces are measured from along their record
    bool sortAlongY;             // straight pieces: measured in y rather than x
};

JpWork& jpWork();

// Makes an object the store's current object for a scope.
class JpCurrentObject {
public:
    explicit JpCurrentObject(VrRecord* object) : saved_(V_Get_current_object()) {
        V_Set_current_object(object);
    }
    ~JpCurrentObject() { V_Set_current_object(saved_); }
    JpCurrentObject(const JpCurrentObject&) = delete;
    JpCurrentObject& operator=(const JpCurrentObject&) = delete;

private:
    VrRecord* saved_;
};

// Calls fn on every record of the kinds in the mask, marked ones included.
template <typename Fn>
void jpScanAll(VrKindMask mask, Fn fn) {
    V_Open_scan(mask, 0);
    for (VrRecord* r = V_Next_record(); r; r = V_Next_record()) fn(r);
    V_Close_scan();
}

// ---- Ends of a link at a junction ----
inline bool jpStartsAt(const VrRecord* link, const VrRecord* j) {
    return link->startJunction == j;
}
inline VrPoint jpEndAt(const VrRecord* link, const VrRecord* j) {
    return jpStartsAt(link, j) ? VrPoint{link->x1, link->y1} : VrPoint{link->x2, link->y2};
}
inline std::uint16_t jpFixedBit(const VrRecord* link, const VrRecord* j) {
    return jpStartsAt(link, j) ? jp_flags::kStartFixed : jp_flags::kEndFixed;
}
inline std::uint16_t jpMovedBit(const VrRecord* link, const VrRecord* j) {
    return jpStartsAt(link, j) ? jp_flags::kStartMoved : jp_flags::kEndMoved;
}
inline bool jpFixedAt(const VrRecord* link, const VrRecord* j) {
    return (link->type & jpFixedBit(link, j)) != 0;
}
inline bool jpHasFixedCarrier(const VrRecord* r) {
    return (r->type & jp_flags::kFixedCarrier) != 0;
}
inline bool jpHasFlag(const VrRecord* r, std::uint16_t flag) {
    return (r->type & flag) != 0;
}
inline void jpSetFlag(VrRecord* r, std::uint16_t flag) {
    r->type |= flag;
}
inline void jpClearFlag(VrRecord* r, std::uint16_t flag) {
    r->type &= static_cast<std::uint16_t>(~flag);
}
inline bool jpInRange(VrPoint p) {
    return vrInRange(p) == 1;
}
VrPoint jpClamp(VrPoint p);
bool jpCurved(const VrRecord* r);    // basic line type 6
bool jpStraight(const VrRecord* r);  // basic line type 1
void jpSetEndAt(VrRecord* link, const VrRecord* j, VrPoint p);
// Puts the link's end at J on the point with its fixed bit, and its moved bit when asked.
void jpPlaceEnd(VrRecord* link, const VrRecord* j, VrPoint p, bool moved);
// The moved bit for a record whose carrier is not fixed.
void jpPlaceEndFitted(VrRecord* link, const VrRecord* j, VrPoint p);
bool jpCloserToEndAt(VrPoint p, const VrRecord* link, const VrRecord* j);
VrPoint jpCentre(const VrRecord* junction);
VrPoint jpMidPoint(VrPoint a, VrPoint b);

// ---- Lists and the crossing table of the junction in hand ----
std::int32_t jpLinkIndex(const VrRecord* r);
bool jpIsOther(const VrRecord* r);
void jpClearCrossings();
// Records (point, link, partner), replacing the link's entry.
void jpRecordCrossing(VrPoint p, VrRecord* link, VrRecord* partner);
// The link's entry, if any, takes the point and loses its partner.
void jpUpdateCrossing(VrRecord* link, VrPoint p);
// The partner the crossing table names for the link, or null.
VrRecord* jpFindPartner(const VrRecord* link);

// ---- Tolerances (squared, in 1/1024 pixel) ----
std::int32_t jpLinkLength(const VrRecord* r);
double jpEndToleranceSq(const VrRecord* r);
double jpPairToleranceSq(const VrRecord* a, const VrRecord* b);
bool jpNearJunction(VrPoint p, const VrRecord* junction);

// ---- Gathering and settling ----
// Fills the link and other lists of J; 0 when a list overflows.
std::int32_t jpGatherJunction(VrRecord* junction);
// A straight carrier through the record's ends: their mid point and direction.
void jpCarrierFromEnds(VrRecord* r);
void jpSettleLine(VrRecord* r);
void jpSettleArc(VrRecord* r);
void jpSettleLink(VrRecord* r);  // by its basic type
void jpSettleAll();
void jpSettleEndOnCarrier(const VrRecord* junction, VrRecord* link);
void jpArcToLine(VrRecord* r);
// Changes a record's kind in its own object; a record in no chain changes in place.
void jpChangeKind(VrRecord* r, std::uint16_t kind);

// ---- Meeting points ----
std::int32_t jpMeetPoint(const VrRecord* junction, const VrRecord* a, const VrRecord* b,
                         VrPoint* p);
bool jpMeetFitted(const VrRecord* junction, const VrRecord* a, const VrRecord* b, VrPoint* p);
bool jpMeetNear(const VrRecord* a, const VrRecord* b, VrPoint at, VrPoint* p);
void jpTwoWayJunction(VrRecord* junction, VrRecord* a, VrRecord* b);
void jpMultiWayJunction(VrRecord* junction);

// ---- New junctions and split points ----
VrRecord* jpNewBlob(VrPoint p, std::int32_t refs);
VrRecord* jpNewEndBlob(const VrRecord* junction, VrRecord* link);
VrRecord* jpNewTwoLinkBlob(VrPoint p, VrRecord* a, VrRecord* b);
void jpAddSplitPoint(VrRecord* r, VrRecord* blob);
void jpPassThrough(VrRecord* r);
void replace_junction(VrRecord* junction);
// Frees blobs that no junction took over and empties the chain.
void jpDropNewChain();

// ---- Junctions with others and finishing ----
void jpCrossOthers(VrRecord* junction);
void jpExtendFixedLinks(VrRecord* junction);
void jpSnapToCrossings(VrRecord* junction);
void jpExtendLinks(VrRecord* junction);
void jpCentrePerPartner(VrRecord* junction);
void jpResolvePairs(VrRecord* junction);
// The links of a junction with others end on them, at crossings and centres, or in pairs.
void jpEndLinksOnOthers(VrRecord* junction);
void jpTwoOtherJunction(VrRecord* junction);
void jpBlobsForCrossings(VrRecord* junction);
void jpOneLinkOneOther(VrRecord* junction);
void jpPlaceLinkEnds(VrRecord* junction);
void jpFinishJunction(VrRecord* junction);

// ---- The passes and the splitting ----
void jpResolveJunctions();
void jpSplitRecords();
void re_order_split_line(VrRecord* r);
void jpFinishSplitRecord(VrRecord* r);
VrRecord* replace_line_in_polyline(VrRecord* r);
void jpMergeJunctions(VrRecord* keep, VrRecord* gone);
void jpPropagateEndLine(VrRecord* curve, VrRecord* endLine);

}  // namespace zun::cr2vlib
