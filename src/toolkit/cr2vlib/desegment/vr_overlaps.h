// Overlap resolution of composed records: after desegmentation one piece may belong to two or
// three composed records (its owners). These functions clear such overlaps so that each stretch of
// the drawing belongs to one owner: redundant closed pieces go, a piece that two owners both end
// on is split between them, an owner lying wholly inside another goes, and the common stretch of
// two owners is cut at one junction.
//
// They work on the current object list; new records go into the current object. Each returns 1
// when it changed something and 0, changing nothing, when it does not apply.
#pragma once

#include <cstdint>

#include "toolkit/cr2vlib/vr_geometry.h"
#include "toolkit/cr2vlib/vr_record.h"

namespace zun::cr2vlib {

inline constexpr std::int32_t kVrOverlapWalkLimit = 20;  // records walked along an overlap

void vrResolveOwnerOverlaps();
std::int32_t vrSplitSharedEndPiece(VrRecord* piece, VrRecord* a, VrRecord* b);
std::int32_t vrDropContainedOwner(VrRecord* piece, VrRecord* a, VrRecord* b);
std::int32_t vrCutOwnerOverlap(VrRecord* piece, VrRecord* a, VrRecord* b);
// Reverses the record when it runs against its owner.
void vrOrientAlongOwner(VrRecord* record, const VrRecord* owner, VrPoint point);

}  // namespace zun::cr2vlib
