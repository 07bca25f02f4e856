// Arrowhead recognition: a filled arrowhead on a scanned drawing reaches the vector database as a
// junction region (a blob with an outline shape) where a thin shaft meets a wide, short, tapering
// record, or as a polygonal blob at a line end. For each such blob the stage builds the ideal
// triangle (two base corners and the tip), draws it and the records it stands for into run-length
// regions, and when the two areas agree closely it rewrites the blob's shape as that triangle,
// which the output hands on as a filled triangle. Coordinates are plain pixels.
#pragma once

#include "toolkit/cr2vlib/vr_database.h"
#include "toolkit/cr2vlib/vr_param.h"

namespace zun::r2vtool {

// Nothing unless the parameters ask for arrowheads; then sets the database's stage flag and
// examines every small blob with a shape of the database. Returns the database.
zun::cr2vlib::VrDatabaseHandle* vrArrowheadStage(zun::cr2vlib::VrDatabaseHandle* database,
                                                 const zun::cr2vlib::VrRecogParam* parameters);
// Examines the blobs of the selected object list.
void vrRecognizeArrowheads();

}  // namespace zun::r2vtool
