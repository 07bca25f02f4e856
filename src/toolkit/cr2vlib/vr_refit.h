// Topology re-fit after desegmentation: junctions come to refer to the records that own the
// pieces they touched, pointless junctions and orphaned marked records go, work flags are cleared
// and the desegmented kinds take their basic kinds back. No fitting is done.
#pragma once

#include <cstdint>

#include "toolkit/cr2vlib/vr_record.h"

namespace zun::cr2vlib {

void vrRefitTopology();
void vrLiftRefsToOwners(VrRecord* junction);
void vrDropRedundantJunction(VrRecord* junction);
void V_Clear_flags_and_change_kind(std::uint16_t kind, std::uint16_t newKind);

}  // namespace zun::cr2vlib
