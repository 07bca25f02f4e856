// A host-side file that goes round RasterEdit into the toolkit's pictures.
#include "platform/cad/database.h"
#include "toolkit/kestrix/edit/raster_edit.h"
#include "toolkit/kestrix/picture/tpicture.h"
