// Opening an entity of the drawing by its entity name for one of the rasteriser's own drawing
// paths, with the kind of entity it turned out to be.
#pragma once

#include <cstdint>

#include "platform/cad/database.h"
#include "platform/cad/database_entities.h"
#include "platform/cad/database_resbuf.h"

enum RasterEntityKind : int32_t {
    kRasterLwPolyline = 0,
    kRaster2dPolyline = 1,
    kRasterText = 2,
    kRasterMText = 3,
    kRasterLeader = 4,
    kRasterAttributeDefinition = 5,
};

// The entity open for read, or null: a name without an object id (prompt 745), an entity that
// cannot be opened (746) or of a class the rasteriser does not draw (778). The caller closes it.
AcDbEntity* OpenRasterEntity(const ads_name entity, RasterEntityKind* kind);
