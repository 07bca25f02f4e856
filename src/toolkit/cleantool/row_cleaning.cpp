// Row cleaning (see row_cleaning.h).
//
// It first decides whether the page is written in a Latin script (few square, full-height
// characters) and whether it is upside down (more objects cross the line between the base line
// and the row's bottom than the line between its top and the top line). Each region then teaches
// how heavy a genuine dot of its text is: full stops and the dots on letters, lying near the base
// line (the top line when upside down). In rows with a noisy neighbourhood, objects lighter than a
// dot and smaller than a quarter of the character height leave the row and are erased.
#include "toolkit/cleantool/row_cleaning.h"

#include <algorithm>
#include <cmath>
#include <cstdlib>

namespace zun::cleantool {

namespace {

constexpr int32_t kMinRowObjects = 4;
constexpr double kKanjiShare = 25.0;
constexpr int32_t kMinCrossings = 10;
constexpr int32_t kNoiseDensity = 30;
constexpr int32_t kNoiseMass = 12;
constexpr int32_t kDotMinMass = 10;
constexpr int64_t kDensityScale = 100000;

int32_t MassLimit(int32_t dpi) {
    return dpi < 100 ? 1000 : dpi * 1000 / 300;
}

int32_t DotCap(int32_t dpi) {
    return dpi < 100 ? 78 : dpi * 78 / 300;
}

// The character mass of an object of a row: its mass, normalised to a square when wider than high.
int64_t CharacterMass(const ctObject* o) {
    return o->width > o->height ? int64_t{o->mass} * o->height / std::max(o->width, 1) : o->mass;
}

}  // namespace

RowScript& Script() {
    static RowScript script;
    return script;
}

void set_isEnglish(ctPage* page) {
    RowScript& s = Script();
    if (s.isEnglish != -1) return;
    s.isEnglish = 0;
    s.upsideDown = 0;
    int64_t sum = 0, kanjiWidth = 0;
    int32_t topcount = 0, bottomcount = 0;
    for (const ctRow* row : page->rows) {
        if (static_cast<int32_t>(row->members.size()) < kMinRowObjects) continue;
        const int32_t H = row->ymax - row->ymin + 1, W = row->xmax - row->xmin + 1;
        sum += W;
        const int32_t upperMid = (row->topLine + row->ymin) / 2;
        const int32_t lowerMid = (row->baseLine + row->ymax) / 2;
        int32_t strokes = 0, squares = 0, n = 0;
        for (const ctObject* o : row->members) {
            const int32_t h = o->ymax - o->ymin + 1, w = o->xmax - o->xmin + 1;
            if ((h < H / 2 && H / 2 < w && w > 2 * h) || (w < H / 2 && H / 2 < h && h > 2 * w))
                ++strokes;
            if (o->ymin < upperMid && upperMid < o->ymax) ++topcount;
            if (o->ymin < lowerMid && lowerMid < o->ymax) ++bottomcount;
            if (std::abs(H - h) < 0.1 * H && std::abs(w - h) < 0.1 * std::max(w, h)) ++squares;
            ++n;
        }
        if (n > 0 && squares * 100 / n > 5 && strokes > 0) kanjiWidth += W;
    }
    // Without rows of four objects the share is undefined and the page is not taken as Latin.
    if (sum > 0 && static_cast<double>(kanjiWidth) * 100 / static_cast<double>(sum) < kKanjiShare)
        s.isEnglish = 1;
    if (s.isEnglish == 1 && topcount < bottomcount) s.upsideDown = 1;
    if (topcount < kMinCrossings || bottomcount < kMinCrossings) s.isEnglish = s.upsideDown = 0;
}

int32_t row_noise_density(ctPage* page, ctRow* row, int32_t* count, int64_t* area) {
    if (row->noiseCache > 0) return row->noiseCache - 1;
    ctRow box = *row;
    box.members.clear();
    if (box.transposed) SwapRowAxes(&box);
    const int32_t ext = 2 * std::min(box.ymax - box.ymin, box.xmax - box.xmin) / 3;
    const int32_t x0 = std::max(box.xmin - ext, 0), y0 = std::max(box.ymin - ext, 0);
    const int32_t x1 = std::min(box.xmax + ext, page->width - 1);
    const int32_t y1 = std::min(box.ymax + ext, page->height - 1);
    ctGridList* list = grid_new_item(page);
    grid_collect_objects(&page->grid, x0, y0, x1, y1, 0, list->items, 1, 0);
    int32_t n = 0;
    for (const ctObject* o : list->items)
        if (o->mass < kNoiseMass) ++n;
    grid_release_list(list);
    const int64_t a =
        int64_t{y1 - y0} * (x1 - x0) - int64_t{box.xmax - box.xmin} * (box.ymax - box.ymin);
    const int32_t density = a > 0 ? static_cast<int32_t>(int64_t{n} * kDensityScale / a) : 0;
    row->noiseCache = density + 1;
    if (count) *count = n;
    if (area) *area = a;
    return density;
}

namespace {

struct DotStats {
    int64_t count = 0, sum = 0, max = 0;
};

void GatherDots(const ctPage* page, const ctRow* row, int64_t M, DotStats& dots) {
    const int32_t e = row->rowHeight;
    int32_t lo, hi;
    if (Script().upsideDown == 1) {
        lo = (row->topLine + 2 * row->ymin) / 3;
        hi = row->topLine - 1 + e / 3;
    } else {
        lo = row->baseLine - e / 3 - 1;
        hi = (row->baseLine + 2 * row->ymax) / 3;
    }
    const int64_t minMass = std::max<int64_t>(static_cast<int64_t>(M * 0.04 + 0.5), kDotMinMass);
    const bool heavy = M > MassLimit(page->dpi);
    const int32_t maxHeight = static_cast<int32_t>(e * 0.3 + 0.5);
    for (const ctObject* o : row->members) {
        if (o->mass < minMass || (heavy && o->mass > M / 9)) continue;
        if (o->height > maxHeight || o->ymin < lo || o->ymin > hi) continue;
        ++dots.count;
        dots.sum += o->mass;
        dots.max = std::max<int64_t>(dots.max, o->mass);
    }
}

void CleanRegion(ctPage* page, ctRegion* region) {
    int64_t regionSum = 0, regionCount = 0;
    std::vector<int64_t> rowMeans;
    for (const ctRow* row : region->rows) {
        int64_t s = 0, n = 0;
        for (const ctObject* o : row->members)
            if (o->height >= row->rowHeight / 2) {
                s += CharacterMass(o);
                ++n;
            }
        rowMeans.push_back(n ? s / n : 0);
        regionSum += s;
        regionCount += n;
    }
    const int64_t R = regionCount ? regionSum / regionCount : 0;
    DotStats dots;
    for (size_t i = 0; i < region->rows.size(); ++i)
        GatherDots(page, region->rows[i], rowMeans[i], dots);
    const int64_t dotmass1 = static_cast<int64_t>(R * 0.04);
    int64_t dotmass = dotmass1;
    if (dots.count >= 2 && Script().isEnglish == 1) {
        const int64_t dotmass2 = ((dots.sum - dots.max) / (dots.count - 1)) / 2;
        dotmass = (dotmass1 + dotmass2) / 2;
    }
    dotmass = std::min<int64_t>(dotmass, DotCap(page->dpi));
    const int64_t threshold = std::min(R / 5, dotmass);
    for (ctRow* row : region->rows) {
        if (row_noise_density(page, row, nullptr, nullptr) < kNoiseDensity) continue;
        const int32_t quarter = row->rowHeight / 4;
        auto& m = row->members;
        for (auto it = m.begin(); it != m.end();) {
            ctObject* o = *it;
            if (o->mpRatio < page->keepRatio && o->mass < threshold && o->height < quarter &&
                o->width < quarter) {
                if (o->cls != object_class::kTextLine) o->cls = object_class::kDelete;
                it = m.erase(it);
            } else {
                ++it;
            }
        }
    }
}

}  // namespace

void clean_rows(ctPage* page) {
    Script().isEnglish = -1;
    set_isEnglish(page);
    for (ctRegion* region : page->regions) CleanRegion(page, region);
}

}  // namespace zun::cleantool
