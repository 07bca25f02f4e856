// Map desegmentation: the stages that turn the pieces the map vectoriser leaves at junctions and
// gaps into long lines and polylines. The map run calls, in this order, VrMapTopoDeseg,
// VrMapPolylineDeseg (which runs VrMapTopoDesegPolyline, a re-fit and vrMapSpatialDesegPolyline)
// and VrMapSpatialDeseg. Each stage takes the database and the map recognition parameters and
// gives the database back; parameters of another type are a fatal error.
#pragma once

#include "toolkit/cr2vlib/vr_database.h"
#include "toolkit/cr2vlib/vr_param.h"

namespace zun::cr2vlib {

VrDatabaseHandle* VrMapTopoDeseg(VrDatabaseHandle* database, const VrRecogParam* parameters);
VrDatabaseHandle* VrMapPolylineDeseg(VrDatabaseHandle* database, const VrRecogParam* parameters);
VrDatabaseHandle* VrMapTopoDesegPolyline(VrDatabaseHandle* database,
                                         const VrRecogParam* parameters);
VrDatabaseHandle* vrMapSpatialDesegPolyline(VrDatabaseHandle* database,
                                            const VrRecogParam* parameters);
VrDatabaseHandle* VrMapSpatialDeseg(VrDatabaseHandle* database, const VrRecogParam* parameters);

}  // namespace zun::cr2vlib
