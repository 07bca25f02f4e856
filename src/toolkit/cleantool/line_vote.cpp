// Deskew by long lines: long straight objects (rules, frames, table lines) are vectorised one at a
// time and their line vectors vote with their length.
//
// The first sweep votes the lines of the page's big objects (longer than L and over a hundred
// times longer than thick); sparse large objects (a form's grid, a drawing's frame) are marked for
// a second sweep, in which each is tried alone. The first sweep resets the table only with its
// first vote, so when no object voted the query returns the row votes left by the last row pass.
#include <algorithm>

#include "toolkit/cleantool/deskew.h"
#include "toolkit/kestrix/picture/ogmm_pool.h"
#include "toolkit/kestrix/rast/rast.h"

namespace zun::cleantool {

using namespace zun::kestrix;

namespace {

constexpr double kLineWindow = 0.3490658503988659;
constexpr int32_t kLineRatio = 100;
constexpr int32_t kSparseMassPerDpi = 5000;
constexpr int32_t kSparseRatio = 400;
// The result of a vectorising run that gave nothing.
constexpr int32_t kNoVectors = 20;

// Vectorises one object through the line callback. The raster-to-vector driver that turns one
// object's frame into line records is not part of this build yet, so every object answers "no
// vectors" and gives no vote; the row estimate then decides.
int32_t ObjectR2v(TPicture*, ctObject*, int32_t, int32_t (*)(int32_t, const int32_t*)) {
    return kNoVectors;
}

int32_t VoteSkewAngle(TPicture* page, ctObject* object, double window, double minLength,
                      int32_t minCount, int32_t index, double* angle) {
    if (index == 0)
        vote_reset(window, minLength, static_cast<int32_t>(page->width),
                   static_cast<int32_t>(page->height));
    const int32_t code = ObjectR2v(page, object, 0, SkewVoteCallback);
    OGMMFreeKey(0);
    if (code != 0) return 0;
    return vote_best(minCount, angle);
}

}  // namespace

int32_t SkewFromLines(ctLevel* level, double* angle) {
    TPicture* page = level->image;
    const double dpi = rastGetImageColumnDPI(page);
    const int32_t idpi = std::max(static_cast<int32_t>(dpi), 1);
    const int32_t minSide = static_cast<int32_t>(std::min(page->width, page->height)) / 4;
    const int32_t L = std::max(2 * idpi, static_cast<int32_t>(std::min(static_cast<float>(4 * dpi),
                                                                       static_cast<float>(minSide))));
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
