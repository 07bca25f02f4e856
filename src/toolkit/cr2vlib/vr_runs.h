// The CAD and map recognition runs: a picture, or an object list, through the raster stages of
// the vectoriser into vector databases.
//
// Objects are grabbed, split by size into the kept list and the small-object list, and every
// object of each list goes through frame, distance transform, centre location, connection,
// thinning, tracing, analysis and the vectoriser, one object at a time. Progress is reported in
// pixels: done grows by an object's pixel count before its stages run.
#pragma once

#include "toolkit/cr2vlib/vr_database.h"
#include "toolkit/cr2vlib/vr_objects.h"
#include "toolkit/cr2vlib/vr_param.h"
#include "toolkit/kestrix/picture/tpicture.h"

namespace zun::cr2vlib {

using VrProgressFn = void (*)(double done, double total);

VrRecogResult* vrCadR2v(const zun::kestrix::TPicture* picture, const VrRecogParam* parameters,
                        VrProgressFn progress);
VrRecogResult* vrCadR2vFromObjects(VrObjectList* list, const VrRecogParam* parameters,
                                   VrProgressFn progress);
VrDatabaseHandle* vrCadVectorizeObjects(VrObjectList* list, const VrRecogParam* parameters,
                                        VrProgressFn progress);
VrRecogResult* vrMapR2v(const zun::kestrix::TPicture* picture, const VrRecogParam* parameters,
                        VrProgressFn progress);
VrDatabaseHandle* vrMapVectorizeObjects(VrObjectList* list, const VrRecogParam* parameters,
                                        VrProgressFn progress);

// What a run has in progress, for the run's trap to free after a failure.
struct VrRunInProgress {
    VrObject* objects;           // the objects not yet vectorised
    VrDatabaseHandle* database;  // the database being built
    VrRecogResult* result;       // the result being filled
};
VrRunInProgress& vrRunInProgress();
// Frees whatever a failed run left in progress and clears the record.
void vrFreeRunInProgress();

}  // namespace zun::cr2vlib
