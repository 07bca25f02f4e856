// The CAD desegmentation stages. The topological stage works object by object and joins pieces
// only through the junctions they share, in two passes of decreasing strictness, lines and then
// arcs, and then tidies blobs and overlaps. The spatial stage works over the whole database and
// joins pieces across gaps through search windows at the chain ends; what it composes goes into a
// new first object. Both take CAD recognition parameters (another type is a fatal error) and give
// the database back.
#pragma once

#include "toolkit/cr2vlib/vr_database.h"
#include "toolkit/cr2vlib/vr_param.h"
#include "toolkit/cr2vlib/vr_record.h"

namespace zun::cr2vlib {

VrDatabaseHandle* VrCadTopoDeseg(VrDatabaseHandle* database, const VrRecogParam* parameters);
void VrCadTopoDesegObject(VrRecord* object, const VrRecogParam* parameters);
VrDatabaseHandle* VrCadSpatialDeseg(VrDatabaseHandle* database, const VrRecogParam* parameters);

}  // namespace zun::cr2vlib
