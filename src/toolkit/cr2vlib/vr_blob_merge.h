// Blob merging: two clean-up passes over the selected object list, in plain pixel coordinates.
//
// vrMergeShortLinksInObject fills small holes: two short links joining the same two blobs (the
// sides of a hole in a stroke) go and the blobs become one; a short link from a blob back to
// itself is absorbed. Merge_adjacent_blobs tidies after desegmentation: composites that only
// repeat one member go, short wide links collapse into their junction, loop members of composites
// are dropped, and desegmented loops take their basic kind back.
#pragma once

#include "toolkit/cr2vlib/vr_record.h"

namespace zun::cr2vlib {

inline constexpr std::uint16_t kVrShortLink = 10;  // pixels
inline constexpr std::int16_t kVrMaxMergeReferences = 50;

void vrMergeShortLinksInObject();
void Merge_adjacent_blobs();

}  // namespace zun::cr2vlib
