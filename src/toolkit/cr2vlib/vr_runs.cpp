// The recognition runs (see vr_runs.h).
#include "toolkit/cr2vlib/vr_runs.h"

#include "toolkit/cr2vlib/vr_analyzer.h"
#include "toolkit/cr2vlib/vr_cad_vectorizer.h"
#include "toolkit/cr2vlib/vr_errors.h"
#include "toolkit/cr2vlib/vr_frame.h"
#include "toolkit/cr2vlib/vr_skeleton.h"
#include "toolkit/cr2vlib/vr_tracer.h"
#include "toolkit/kestrix/picture/ogmm_pool.h"

namespace zun::cr2vlib {

namespace kx = zun::kestrix;

namespace {

struct RunState {
    VrRunInProgress inProgress{};
    double total = 0;
    double done = 0;
};
RunState& Runs() {
    static RunState state;
    return state;
}

double PixelSum(const VrObject* o) {
    double sum = 0;
    for (; o; o = o->next) sum += o->pixelCount;
    return sum;
}

using Vectorizer = VrRecord* (*)(VrTraceResult*, const VrRecogParam*);

// One object's frame through the stages to its object header.
VrRecord* VectoriseFrame(VrFrame* frame, const VrRecogParam* parameters, Vectorizer last) {
    frame = VrThinning(vrConnect(VrCenterLocate(VrDistTransform(frame))));
    VrTraceResult* chains = VrAnalyzer(VrTracer(frame), parameters);
    return last(chains, parameters);
}

VrDatabaseHandle* VectorizeObjects(VrObjectList* list, const VrRecogParam* parameters,
                                   VrProgressFn progress, bool map) {
    RunState& run = Runs();
    VrDatabaseHandle* db = vrCreateVrDatabaseHandle();
    run.inProgress.database = db;
    db->type = map ? kVrMapDatabase : kVrCadDatabase;
    if (map)
        db->stages.mapRun = 1;
    else
        db->stages.cadRun = 1;
    const Vectorizer last = map ? vrMapVectorizer : vrCadVectorizer;
    db->xmin = static_cast<std::uint16_t>(list->xmin);
    db->ymin = static_cast<std::uint16_t>(list->ymin);
    db->xmax = static_cast<std::uint16_t>(list->xmax);
    db->ymax = static_cast<std::uint16_t>(list->ymax);
    db->setAside = list->setAside;
    list->setAside = nullptr;
    if (list->readyFrame && !map) {
        VrFrame* frame = list->readyFrame;
        list->readyFrame = nullptr;
        vrAddObject(VectoriseFrame(frame, parameters, last), db);
    }
    while (VrObject* object = list->objects) {
        run.done += object->pixelCount;
        list->objects = object->next;
        if (list->objects) list->objects->prev = nullptr;
        run.inProgress.objects = list->objects;
        VrFrame* frame = VrFrameCreator(object);
        vrFreeObject(object);
        vrAddObject(VectoriseFrame(frame, parameters, last), db);
        if (progress) progress(run.done, run.total);
    }
    run.inProgress.objects = nullptr;
    vrFreeFrame(list->readyFrame);
    kx::vrFree(list);
    run.inProgress.database = nullptr;
    return db;
}

VrRecogResult* R2vFromObjects(VrObjectList* list, const VrRecogParam* parameters,
                              VrProgressFn progress, bool map) {
    RunState& run = Runs();
    run.inProgress = VrRunInProgress{};
    if (!list) return nullptr;
    VrSearchResult* search = vrObjectSearch(list, parameters);
    run.done = 0;
    run.total = PixelSum(search->kept->objects) + PixelSum(search->small->objects);
    auto* result = static_cast<VrRecogResult*>(kx::vrCalloc(1, sizeof(VrRecogResult)));
    if (!result) {
        vrFreeSearchResult(search);
        vrFailMemory(map ? "vrmapr2v" : "vrcadr2v", __LINE__,
                     map ? "vrMapR2v - Insuffient memory" : "vrCadR2v - Insuffient memory");
    }
    run.inProgress.result = result;
    VrObjectList* kept = search->kept;
    VrObjectList* small = search->small;
    search->kept = search->small = nullptr;
    kx::vrFree(search);
    result->kept = VectorizeObjects(kept, parameters, progress, map);
    result->small = VectorizeObjects(small, parameters, progress, map);
    run.inProgress = VrRunInProgress{};
    return result;
}

}  // namespace

VrRunInProgress& vrRunInProgress() {
    return Runs().inProgress;
}

void vrFreeRunInProgress() {
    VrRunInProgress& p = Runs().inProgress;
    if (p.result) {
        if (p.result->kept == p.database || p.result->small == p.database) p.database = nullptr;
        vrFreeRecogResult(p.result);
    }
    vrFreeDatabase(p.database);
    vrFreeObjectList(p.objects);
    p = VrRunInProgress{};
}

VrDatabaseHandle* vrCadVectorizeObjects(VrObjectList* list, const VrRecogParam* parameters,
                                        VrProgressFn progress) {
    return VectorizeObjects(list, parameters, progress, false);
}

VrDatabaseHandle* vrMapVectorizeObjects(VrObjectList* list, const VrRecogParam* parameters,
                                        VrProgressFn progress) {
    return VectorizeObjects(list, parameters, progress, true);
}

VrRecogResult* vrCadR2vFromObjects(VrObjectList* list, const VrRecogParam* parameters,
                                   VrProgressFn progress) {
    return R2vFromObjects(list, parameters, progress, false);
}

VrRecogResult* vrCadR2v(const kx::TPicture* picture, const VrRecogParam* parameters,
                        VrProgressFn progress) {
    Runs().inProgress = VrRunInProgress{};
    return R2vFromObjects(vrGrabObjectsFromPicture(picture), parameters, progress, false);
}

VrRecogResult* vrMapR2v(const kx::TPicture* picture, const VrRecogParam* parameters,
                        VrProgressFn progress) {
    Runs().inProgress = VrRunInProgress{};
    return R2vFromObjects(vrGrabObjectsFromPicture(picture), parameters, progress, true);
}

}  // namespace zun::cr2vlib
