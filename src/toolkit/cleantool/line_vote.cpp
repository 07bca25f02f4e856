// Deskew by long lines: long straight objects (rules, frames, table lines) are vectorised one at a
// time and their line vectors vote with their length.
//
// The first sweep votes the lines of the page's big objects (longer than L and over a hundred
// times longer than thick); sparse large objects (a form's grid, a drawing's frame) are marked for
// a second sweep, in which each is tried alone. The first sweep resets the table only with its
// first vote, so when no object voted the query returns the row votes left by the last row pass.
#include <algorithm>

#include "toolkit/cleantool/deskew.h"
#include "toolkit/cr2vlib/vr_frame.h"
#include "toolkit/kestrix/picture/ogmm_pool.h"
#include "toolkit/kestrix/picture/tool_error.h"
#include "toolkit/kestrix/rast/rast.h"
#include "toolkit/r2vtool/r2v_runs.h"

namespace zun::cleantool {

using namespace zun::kestrix;

namespace {

constexpr double kLineWindow = 0.3490658503988659;
constexpr int32_t kLineRatio = 100;
constexpr int32_t kSparseMassPerDpi = 5000;
constexpr int32_t kSparseRatio = 400;
// The result of a vectorising run that gave nothing.
constexpr int32_t kNoVectors = 20;

// A memory failure of the line vote fails the whole estimate (see DeskewOutOfMemory): a vote
// short of one of its objects is never taken as the page's angle.
constexpr const char* kFrameNoMemory = "scFrameCreator - Insufficient memory";
constexpr const char* kObjectSource = "cleantool\\Source\\objectr2v";
constexpr int32_t kObjectSourceLine = 90;
constexpr const char* kObjectNoMemory = "VrObjectGrabber - Insufficient memory";
constexpr const char* kVoteSource = "cleantool\\Source\\deskew";
constexpr const char* kVoteNoMemory = "SkewFromLines - Insufficient memory";

// The frame of one object, made from its pixels found by flood fill from its seed inside its
// box; the page is painted back, so it ends unchanged. Memory that runs out ends the estimate.
cr2vlib::VrFrame* scFrameCreator(TPicture* image, int32_t xmin, int32_t ymin, int32_t xmax,
                                 int32_t ymax, int32_t mass, int32_t seedX) {
    auto* frame = static_cast<cr2vlib::VrFrame*>(vrCalloc(1, sizeof(cr2vlib::VrFrame)));
    if (!frame) DeskewOutOfMemory("scFrameCreator", __LINE__, kFrameNoMemory);
    frame->pixelCount = mass;
    frame->xmin = static_cast<uint16_t>(xmin);
    frame->xmax = static_cast<uint16_t>(xmax);
    frame->ymin = static_cast<uint16_t>(ymin);
    frame->ymax = static_cast<uint16_t>(ymax);
    const auto rows = static_cast<uint16_t>(ymax - ymin + 1);
    const int32_t box[4] = {xmin, ymin, xmax, ymax};
    const ctSeedPoint seed{seedX, ymin};
    const ctSeedList seeds{{xmin, ymin, xmax, ymax}, 1, &seed};
    cr2vlib::VrRaster* raster = nullptr;
    bool picked = false;
    try {
        raster = cr2vlib::vrRasterCreate(rows, static_cast<uint16_t>(xmax + 1));
        picked = PickAndMoveObject(image, nullptr, box, 1, &seeds, raster, ymin, 1) != 0;
    } catch (...) {
        // A raster that could not be made or grown has freed itself, and the fill has given the
        // page its pixels back.
        vrFree(frame);
        throw;
    }
    if (!picked) {
        cr2vlib::vrRasterFree(raster);
        vrFree(frame);
        DeskewOutOfMemory("scFrameCreator", __LINE__, kFrameNoMemory);
    }
    // A row that cannot be made frees the raster and the frame, and the failure goes on up, so
    // that a vote short of one of its objects is never taken as the page's angle.
    cr2vlib::vrFrameTakeRows(frame, raster, rows);
    return frame;
}

// Vectorises one object and hands each of its vectors (by output type, in 1/1024 pixel) to the
// callback. Returns the run's result (0 done); a failure inside the run is trapped there and never
// ends the process. Memory that runs out before the run (its list, its frame) ends the estimate.
int32_t ObjectR2v(TPicture* page, ctObject* object, int32_t flag,
                  int32_t (*callback)(int32_t, const int32_t*)) {
    constexpr int32_t kMaxCoordinate = 65534;
    constexpr double kTolerance = 10.0;
    ctObject o = *object;
    if (o.transposed) SwapObjectAxes(&o);
    if (o.xmax >= kMaxCoordinate || o.ymax >= kMaxCoordinate) return kNoVectors;
    const int32_t dpi = std::clamp(PictureDpi(page), 1, 65535);
    auto* list = static_cast<cr2vlib::VrObjectList*>(vrCalloc(1, sizeof(cr2vlib::VrObjectList)));
    if (!list) DeskewOutOfMemory(kObjectSource, kObjectSourceLine, kObjectNoMemory);
    cr2vlib::VrFrame* frame = nullptr;
    try {
        frame = scFrameCreator(page, o.xmin, o.ymin, o.xmax, o.ymax, o.mass, o.seedX);
    } catch (...) {
        vrFree(list);
        throw;
    }
    *list = cr2vlib::VrObjectList{o.xmin,      o.xmax,  o.ymin,  o.ymax, 1,
                                  double(dpi), nullptr, nullptr, frame};
    const gPolygon noAngles{};
    return r2vtool::r2vObjectVectorize(list, kTolerance, 0, kTolerance, 0, 1, 0, callback,
                                       &noAngles, 0, 0, 0, static_cast<int16_t>(flag),
                                       static_cast<int16_t>(dpi));
}

int32_t VoteSkewAngle(TPicture* page, ctObject* object, double window, double minLength,
                      int32_t minCount, int32_t index, double* angle) {
    if (index == 0)
        vote_reset(window, minLength, static_cast<int32_t>(page->width),
                   static_cast<int32_t>(page->height));
    const int32_t code = ObjectR2v(page, object, 0, SkewVoteCallback);
    OGMMFreeKey(0);
    // A run that ran out of memory left the object unvoted: the estimate cannot be had.
    if (code == r2vtool::run_result::kOutOfMemory)
        DeskewOutOfMemory(kVoteSource, __LINE__, kVoteNoMemory);
    if (code != 0) return 0;
    return vote_best(minCount, angle);
}

}  // namespace

int32_t SkewFromLines(ctLevel* level, double* angle) {
    TPicture* page = level->image;
    const double dpi = rastGetImageColumnDPI(page);
    const int32_t idpi = std::max(static_cast<int32_t>(dpi), 1);
    const int32_t minSide = static_cast<int32_t>(std::min(page->width, page->height)) / 4;
    const int32_t L = std::max(
        2 * idpi,
        static_cast<int32_t>(std::min(static_cast<float>(4 * dpi), static_cast<float>(minSide))));
    const int64_t massLimit = int64_t{idpi} * kSparseMassPerDpi;
    int32_t calls = 0;
    double a = 0.0;
    for (ctObject* o = level->big; o; o = o->next) {
        if (o->cls != 0 || (o->width <= L && o->height <= L)) continue;
        const int32_t m = std::max(o->width, o->height);
        const int32_t thickness = std::max(o->mass / m, 1);
        if (m / thickness > kLineRatio && o->width > 1 && o->height > 1) {
            VoteSkewAngle(page, o, kLineWindow, L, 1, calls++, &a);
        } else if (o->mass < massLimit && o->mpRatio < kSparseRatio &&
                   4 * int64_t{o->mass} < int64_t{o->width} * o->height) {
            o->cls = 1;
        }
    }
    if (vote_best(1, &a) != 0) {
        *angle = a;
        return 1;
    }
    for (ctObject* o = level->big; o; o = o->next) {
        if (o->cls != 1) continue;
        const double length = std::min(std::max(o->width, o->height) / 2, L);
        if (VoteSkewAngle(page, o, kLineWindow, length, 1, 0, &a) != 0) {
            *angle = a;
            return 1;
        }
    }
    return 0;
}

}  // namespace zun::cleantool
