// Finding and measuring text rows (see text_rows.h).
//
// A row grows from its seed through the page grid: the nearest unmarked object to the left (then
// to the right) within a reach of twice the seed's height, and within a tenth of an inch of the
// row's height band, joins it; an object as high as a character stretches the band, and each solid
// object lets the search reach further. A row is kept in the direction where it found more solid
// members that follow each other closely.
#include "toolkit/cleantool/text_rows.h"

#include <algorithm>
#include <cstdlib>

#include "toolkit/kestrix/rast/rast.h"

namespace zun::cleantool {

using namespace zun::kestrix;

namespace {

constexpr int32_t kMarked = 1;  // class bit of an object taken while a row grows
constexpr uint32_t kRowQueryClasses = object_class::kTextLine;
constexpr int32_t kAreaSnap = 32;
constexpr int32_t kSeedMinRatio = 100;

// ---- Row masks ----

struct RowAreas {
    ctLevel* rows = nullptr;    // row areas
    ctLevel* blocks = nullptr;  // block areas
    ~RowAreas() { levels_free(rows); }
};

bool InSizeBand(const ctPage* page, const ctObject* o) {
    const int32_t lo = page->minObjectSize, hi = page->textHeightMax;
    return (o->height >= lo && o->height < hi) || (o->width >= lo && o->width < hi);
}

bool row_masks(ctPage* page, RowAreas& areas) {
    TPicture* mask = rastAllocRegisterImage(page->image);
    if (mask == nullptr) return false;
    for (int32_t i = 0; i < page->objectCount; ++i) {
        ctObject o = *page->objects[i];
        if (o.cls != 0 && o.cls != object_class::kTextLine) continue;
        if (o.transposed) SwapObjectAxes(&o);
        if (!InSizeBand(page, &o)) continue;
        const gExtents box{double(o.xmin), double(o.ymin), double(o.xmax), double(o.ymax)};
        if (!rastDrawFilledRectangle(mask, &box, &page->gc)) {
            rastFreeImage(mask);
            return false;
        }
    }
    const int32_t L = page->dpi > 400 ? 4 : 3;
    const double f = 1.0 / (1 << L);
    TPicture* scaled = ReducedPicture(mask, f, f);
    rastFreeImage(mask);
    if (scaled == nullptr) return false;
    areas.rows = new ctLevel{};
    areas.rows->image = scaled;
    areas.rows->level = L;
    if (!level_grab(areas.rows, 0)) return false;
    areas.blocks = level_make(areas.rows, L + 1, 0);
    if (areas.blocks == nullptr) return false;
    rastFreeImage(areas.rows->image);
    rastFreeImage(areas.blocks->image);
    // Level 0 pictures are not owned; a null image keeps the nodes' freeing away from them.
    areas.rows->image = nullptr;
    areas.blocks->image = nullptr;
    return true;
}

// ---- Text size ----

void StoreTextSize(ctPage* page, int32_t e, int32_t h, int32_t g) {
    page->textSize = e;
    page->rowHeightRef = e - h;
    page->textSizeMax = e + h;
    page->bigSize = std::max(g, 3 * e);
    page->bigSizeMin = page->bigSize - h;
    page->bigSizeMax = page->bigSize + h;
    page->thirdSize = e / 3;
    page->thirdSizeMin = e / 3 - 2 * (h / 3);
    page->thirdSizeMax = e / 3 + 2 * (h / 3);
    page->halfSize = e / 2;
    page->halfSizeMin = e / 2 - 2 * (h / 3);
    page->halfSizeMax = e / 2 + 2 * (h / 3);
}

bool text_height_estimate(ctPage* page, const RowAreas& areas) {
    int32_t wide = 0, tall = 0;
    for (int32_t i = 0; i < areas.rows->count; ++i) {
        const ctObject* a = areas.rows->array[i];
        if (a->width <= page->minObjectSize || a->height <= page->minObjectSize) continue;
        if (a->width * 2 > a->height * 3) ++wide;
        if (a->height * 2 > a->width * 3) ++tall;
    }
    const bool byWidth = tall > wide;
    const int32_t n = page->dpiInt;
    std::vector<int32_t>& hist = page->heightHist;
    std::fill(hist.begin(), hist.end(), 0);
    auto count = [&](const ctObject* o) {
        const int32_t v = byWidth ? o->width : o->height;
        if (v >= page->minObjectSize && v < n) ++hist[static_cast<size_t>(v)];
    };
    if (page->xmin != 0 || page->ymin != 0) {
        std::vector<ctObject*> list;
        grid_collect_objects(&page->grid, page->xmin, page->ymin, page->xmax, page->ymax, 0, list,
                             1, 0);
        for (const ctObject* o : list) count(o);
    } else {
        for (int32_t k = 0; k < page->grid.cellCount; ++k)
            for (const ctObject* o = page->grid.cells[k].head; o; o = o->next) count(o);
    }
    hist_smooth(hist.data(), page->heightScratch.data(), n, page->smallDim);
    int32_t p[5], c[5];
    for (int32_t i = 0; i < 5; ++i) p[i] = hist_take_peak(hist.data(), n, 0, &c[i]);
    int32_t e = p[0], g = p[0];
    if (p[1] != 0 && 2 * c[1] >= c[0]) {
        e = std::min(p[0], p[1]);
        g = std::max(p[0], p[1]);
    }
    if (g <= 2 * e || e > page->dpi / 20) {
        g = g <= 3 * e ? g : e;
        for (int32_t i = 2; i < 5; ++i)
            if (p[i] > g && p[i] < 3 * e) g = p[i];
    } else {
        e = (g + e) / 2;
    }
    int32_t h;
    if (e > 20 || e < page->minObjectSize) {
        e = 20;
        h = 3;
    } else {
        h = e < 15 ? 2 : (e + 15) / 10;
    }
    StoreTextSize(page, e, h, g);
    return true;
}

// ---- Growing rows ----

// An axis view: "along" is the row's direction, "across" the other.
struct Axis {
    bool vertical;
    int32_t a0(const ctObject* o) const { return vertical ? o->ymin : o->xmin; }
    int32_t a1(const ctObject* o) const { return vertical ? o->ymax : o->xmax; }
    int32_t c0(const ctObject* o) const { return vertical ? o->xmin : o->ymin; }
    int32_t c1(const ctObject* o) const { return vertical ? o->xmax : o->ymax; }
    int32_t along(const ctObject* o) const { return vertical ? o->height : o->width; }
    int32_t across(const ctObject* o) const { return vertical ? o->width : o->height; }
};

struct Growth {
    int32_t a0, a1, c0, c1;  // the row box along and across
    std::vector<ctObject*> members;
    int32_t solid = 0;
    int32_t adjacent = 0;
};

void Query(ctPage* page, const Axis& ax, int32_t a0, int32_t c0, int32_t a1, int32_t c1,
           std::vector<ctObject*>& list) {
    if (ax.vertical)
        grid_collect_objects(&page->grid, c0, a0, c1, a1, 0, list, 0, kRowQueryClasses);
    else
        grid_collect_objects(&page->grid, a0, c0, a1, c1, 0, list, 0, kRowQueryClasses);
}

int32_t Overlap(int32_t lo0, int32_t hi0, int32_t lo1, int32_t hi1) {
    return std::min(hi0, hi1) - std::max(lo0, lo1);
}

// One direction of growth (toward smaller along values when backward).
void GrowSide(ctPage* page, const Axis& ax, Growth& g, int32_t f, bool backward) {
    const int32_t reach = std::min(2 * f, page->dpi / 7);
    const int32_t solidSize = std::max((page->halfSizeMax + page->rowHeightRef) / 2, f / 2);
    const int32_t massMin = 2 * page->thirdSizeMin * page->thirdSizeMin / 3;
    const int32_t maxHeight = static_cast<int32_t>(3.5 * f);
    const int32_t tolerance = page->dpi / 100;
    std::vector<ctObject*> found;
    auto query = [&](int32_t from) {
        if (backward)
            Query(page, ax, g.a0 - reach, g.c0 - reach, from, g.c1, found);
        else
            Query(page, ax, from, g.c0 - reach, g.a1 + reach, g.c1, found);
    };
    query(backward ? g.a1 : g.a0);
    for (;;) {
        ctObject* best = nullptr;
        for (ctObject* o : found) {
            if (o->cls & kMarked) continue;
            if (std::max(g.c0 - ax.c1(o), ax.c0(o) - g.c1) > tolerance) continue;
            const int32_t h = ax.across(o);
            if (h > maxHeight) {
                o->cls = object_class::kNotText;
                continue;
            }
            if (o->cls == object_class::kNotText) continue;
            if (h >= solidSize && Overlap(g.c0, g.c1, ax.c0(o), ax.c1(o)) < (2 * h) / 5) continue;
            if (backward ? !(ax.a1(o) < g.a1) || (best && ax.a1(o) <= ax.a1(best))
                         : !(ax.a0(o) > g.a0) || (best && ax.a0(o) >= ax.a0(best)))
                continue;
            best = o;
        }
        if (!best) return;
        best->cls |= kMarked;
        g.members.push_back(best);
        const int32_t h = ax.across(best);
        if (h >= solidSize && Overlap(g.c0, g.c1, ax.c0(best), ax.c1(best)) >= (2 * h) / 5) {
            g.c0 = std::min(g.c0, ax.c0(best));
            g.c1 = std::max(g.c1, ax.c1(best));
        }
        g.a0 = std::min(g.a0, ax.a0(best));
        g.a1 = std::max(g.a1, ax.a1(best));
        const bool solid = ax.along(best) >= solidSize || h >= solidSize ||
                           (best->mass >= massMin && best->mpRatio >= page->keepRatio);
        if (solid) query(backward ? ax.a1(best) : ax.a0(best));
    }
}

Growth RowGrow(ctPage* page, ctObject* seed, bool vertical) {
    const Axis ax{vertical};
    Growth g{ax.a0(seed), ax.a1(seed), ax.c0(seed), ax.c1(seed), {seed}};
    const int32_t f = ax.across(seed);
    const uint8_t seedClass = seed->cls;
    seed->cls |= kMarked;
    GrowSide(page, ax, g, f, true);
    std::reverse(g.members.begin(), g.members.end());
    GrowSide(page, ax, g, f, false);
    seed->cls = seedClass;
    for (ctObject* o : g.members) o->cls &= ~kMarked;
    const int32_t solidSize = std::max((page->halfSizeMax + page->rowHeightRef) / 2, f / 2);
    const int32_t rowAcross = g.c1 - g.c0 + 1;
    const ctObject* previous = nullptr;
    for (const ctObject* o : g.members) {
        const bool solid =
            o->width >= solidSize || o->height >= solidSize || o->mpRatio >= page->keepRatio;
        if (!solid) continue;
        ++g.solid;
        if (previous && ax.c0(o) - ax.c1(previous) < rowAcross) ++g.adjacent;
        previous = o;
    }
    return g;
}

// A row grown along x (a horizontal row) or along y from the seed.
Growth row_grow_h(ctPage* page, ctObject* seed) {
    return RowGrow(page, seed, false);
}
Growth row_grow_v(ctPage* page, ctObject* seed) {
    return RowGrow(page, seed, true);
}

ctRow* row_make(ctPage* page, ctObject* seed, bool horizontal) {
    const Axis ax{!horizontal};
    const int32_t seedAlong = ax.along(seed);
    Growth first = horizontal ? row_grow_h(page, seed) : row_grow_v(page, seed);
    bool dir = horizontal;
    Growth* taken = nullptr;
    Growth other;
    if ((first.solid > 0 &&
         ((first.solid > 1 && first.adjacent > 0) || seedAlong > page->bigSizeMax)) ||
        seedAlong < page->rowHeightRef) {
        if (first.solid == 0) return nullptr;
        taken = &first;
    } else {
        other = horizontal ? row_grow_v(page, seed) : row_grow_h(page, seed);
        if (other.solid > 1) {
            taken = &other;
            dir = !horizontal;
        } else if (other.solid == 0) {
            if (first.solid == 0) return nullptr;
            taken = &first;
        } else {
            taken = &other;
        }
    }
    // The record is in page coordinates here; find_rows transposes vertical rows afterwards.
    auto* row = new ctRow{};
    const bool vertical = taken == &other ? horizontal : !horizontal;
    const Axis tx{vertical};
    (void)tx;
    if (vertical) {
        row->xmin = taken->c0, row->xmax = taken->c1, row->ymin = taken->a0, row->ymax = taken->a1;
    } else {
        row->xmin = taken->a0, row->xmax = taken->a1, row->ymin = taken->c0, row->ymax = taken->c1;
    }
    row->width = row->xmax - row->xmin + 1;
    row->height = row->ymax - row->ymin + 1;
    row->horizontal = dir ? 1 : 0;
    row->solidCount = taken->solid;
    row->members = taken->members;
    for (ctObject* o : row->members) {
        o->cls = object_class::kKeep;
        ObjectUnlink(o);
    }
    page->rows.insert(page->rows.begin(), row);
    return row;
}

bool IsSparse(const ctPage* page, const ctObject* o) {
    const int32_t lo = std::min(o->width, o->height), hi = std::max(o->width, o->height);
    return 2 * lo < hi && 2 * page->textSize < lo &&
           int64_t{o->mass} < int64_t{o->width} * o->height / 4;
}

void area_seed_rows(ctPage* page, const ctObject* area, bool horizontal) {
    const Axis ax{!horizontal};
    const int32_t passes[3][2] = {
        {page->bigSizeMin, page->bigSizeMin},
        {page->rowHeightRef, page->rowHeightRef},
        {page->rowHeightRef < 22 ? 10 : page->rowHeightRef / 2, page->rowHeightRef}};
    ctGrid& grid = page->grid;
    const int32_t c0 = std::clamp(area->xmin / grid.cellWidth, 0, grid.cols - 1);
    const int32_t c1 = std::clamp(area->xmax / grid.cellWidth, 0, grid.cols - 1);
    const int32_t r0 = std::clamp(area->ymin / grid.cellHeight, 0, grid.rows - 1);
    const int32_t r1 = std::clamp(area->ymax / grid.cellHeight, 0, grid.rows - 1);
    for (const auto& pass : passes) {
        const int32_t low = pass[0], high = pass[1];
        for (int32_t r = r0; r <= r1; ++r)
            for (int32_t c = c0; c <= c1; ++c) {
                ctObject* last = nullptr;
                for (;;) {
                    ctObject* seed = nullptr;
                    for (ctObject* o = grid_cell(&grid, c, r).head; o; o = o->next) {
                        if (o->cls != 0) continue;
                        if (o->xmin < area->xmin || o->xmin >= area->xmax || o->ymin < area->ymin ||
                            o->ymin >= area->ymax)
                            continue;
                        const int32_t D = ax.across(o);
                        if (D > 2 * page->bigSizeMax || IsSparse(page, o)) {
                            o->cls = object_class::kNotText;
                            continue;
                        }
                        if (D < high && (D < low || o->mpRatio < kSeedMinRatio)) continue;
                        if (ax.along(o) / 16 >= D) continue;
                        if (!seed || ax.a0(o) < ax.a0(seed)) seed = o;
                    }
                    if (!seed || seed == last) break;
                    last = seed;
                    row_make(page, seed, horizontal);
                }
            }
    }
}

bool rows_by_areas(ctPage* page, const RowAreas& areas) {
    std::vector<ctObject*> blocks(areas.blocks->array, areas.blocks->array + areas.blocks->count);
    for (;;) {
        ctObject* block = nullptr;
        for (ctObject* b : blocks)
            if (b->mass > 0 && (!block || b->mass > block->mass)) block = b;
        if (!block) return true;
        if (page->xmax - block->xmax < kAreaSnap) block->xmax = std::max(block->xmax, page->xmax);
        if (page->ymax - block->ymax < kAreaSnap) block->ymax = std::max(block->ymax, page->ymax);
        int64_t W = 0, H = 0;
        for (int32_t i = 0; i < areas.rows->count; ++i) {
            const ctObject* a = areas.rows->array[i];
            if (a->xmin < block->xmin || a->xmax > block->xmax || a->ymin < block->ymin ||
                a->ymax > block->ymax)
                continue;
            if (a->width <= page->minObjectSize || a->height <= page->minObjectSize) continue;
            if (area_kind(page, a) != 4) continue;
            W += a->width;
            H += a->height;
        }
        area_seed_rows(page, block, W >= H);
        area_seed_rows(page, block, W < H);
        block->mass = 0;
    }
}

// ---- Row lines ----

void row_lines(ctPage* page, ctRow* row) {
    const int32_t c = page->dpi / 200;
    const int32_t n = row->height + 2 * c + 12;
    std::vector<int32_t> bins(static_cast<size_t>(n), 0), tmp(static_cast<size_t>(n), 0);
    for (const ctObject* o : row->members)
        if (o->height >= page->minObjectSize && o->height < n) bins[o->height] += o->width;
    hist_smooth(bins.data(), tmp.data(), n, c);
    int32_t c0 = 0, c1 = 0;
    const int32_t p0 = hist_take_peak(bins.data(), n, 0, &c0);
    const int32_t p1 = hist_take_peak(bins.data(), n, 0, &c1);
    row->rowHeight = p0;
    const int32_t ts = std::max(page->textSize, 1);
    if (p1 < p0 && p0 > row->height / (2 * ts) * page->textSizeMax && p0 / 2 < p1)
        row->rowHeight = c1 > c0 / 4 ? p1 : p0;
    if (row->rowHeight == 0) row->rowHeight = row->height;
    std::fill(bins.begin(), bins.end(), 0);
    for (const ctObject* o : row->members) {
        if (std::abs(o->height - row->rowHeight) > c + 1) continue;
        for (int32_t y : {o->ymin, o->ymax}) {
            const int32_t at = y - row->ymin + c + 2;
            if (at >= 0 && at < n) bins[at] += o->width;
        }
    }
    hist_smooth(bins.data(), tmp.data(), n, c + 1);
    int32_t v0 = 0, v1 = 0;
    const int32_t q0 = hist_take_peak(bins.data(), n, 0, &v0);
    const int32_t q1 = hist_take_peak(bins.data(), n, 0, &v1);
    if (v0 == 0 || v1 == 0) {
        row->topLine = row->ymin;
        row->baseLine = row->ymax;
        return;
    }
    row->topLine = std::min(q0, q1) + row->ymin - c - 2;
    row->baseLine = std::max(q0, q1) + row->ymin - c - 2;
}

}  // namespace

int32_t area_kind(const ctPage* page, const ctObject* a) {
    const int32_t w = a->width, h = a->height;
    const int32_t lo = std::min(w, h), hi = std::max(w, h);
    const int64_t box = int64_t{w} * h;
    if (2 * lo < hi && 2 * page->textSize < lo && a->mass < box / 4) return 6;
    if (hi <= page->bigSizeMax || (20 * lo >= hi && (lo >= page->rowHeightRef || 5 * lo >= hi)) ||
        (2 * int64_t{a->mass} < box && lo > page->thirdSizeMax))
        return 4;
    return 5;
}

int32_t find_rows(ctPage* page) {
    RowAreas areas;
    if (!row_masks(page, areas) || !text_height_estimate(page, areas) ||
        !rows_by_areas(page, areas))
        return 0;
    for (ctRow* row : page->rows) {
        if (row->horizontal == 0) {
            SwapRowAxes(row);
            for (ctObject* o : row->members)
                if (o->transposed != row->transposed) SwapObjectAxes(o);
        }
        row_lines(page, row);
    }
    return 1;
}

int32_t row_measure(ctPage* page, ctRow* row, int32_t height) {
    if (height <= 0) {
        int32_t g = std::max(row->ymax - row->baseLine, row->topLine - row->ymin);
        const int32_t q = row->rowHeight / 4;
        if (row->rowHeight * 0.75 > g) {
            if ((g < q && page->textSizeMax + page->smallDim < row->rowHeight) ||
                row->rowHeight < row->height * 0.3) {
                row->kind = 4;
                row->topLine = row->ymin;
                row->baseLine = row->ymax;
            } else {
                g = std::max(g, q);
                row->kind = 0;
                if (row->topLine - row->ymin < q) {
                    row->ymin = row->topLine - g;
                    row->kind = 1;
                }
                if (row->ymax - row->baseLine < q) {
                    row->ymax = row->baseLine + g;
                    row->kind += 2;
                }
            }
        }
    } else {
        const int32_t c = (height - row->height) / 2;
        // The text area in the row's axes.
        const int32_t lo = row->transposed ? page->xmin : page->ymin;
        const int32_t hi = row->transposed ? page->xmax : page->ymax;
        row->ymin = std::max(row->ymin - c, lo);
        row->ymax = std::min(row->ymax + c, hi);
        row->kind = 3;
    }
    row->height = row->ymax - row->ymin + 1;
    // Take in the unclassified objects meeting the row, querying in page axes.
    const int32_t e = page->textSize;
    ctRow box = *row;
    box.members.clear();
    if (box.transposed) SwapRowAxes(&box);
    std::vector<ctObject*> list;
    grid_collect_objects(&page->grid, box.xmin - e, box.ymin - e, box.xmax + e, box.ymax + e, 0,
                         list, 0, 0);
    for (ctObject* o : list) {
        ObjectUnlink(o);
        if (o->transposed != row->transposed) SwapObjectAxes(o);
        o->cls = object_class::kKeep;
        auto at = std::upper_bound(
            row->members.begin(), row->members.end(), o,
            [](const ctObject* a, const ctObject* b) { return a->xmin < b->xmin; });
        row->members.insert(at, o);
    }
    return 1;
}

std::vector<ctRow*> row_sort(ctPage* page) {
    std::vector<ctRow*> rows = page->rows;
    auto group = [](const ctRow* r) { return r->horizontal || r->solidCount == 1 ? 0 : 1; };
    std::stable_sort(rows.begin(), rows.end(), [&](const ctRow* a, const ctRow* b) {
        if (group(a) != group(b)) return group(a) < group(b);
        if (a->ymin != b->ymin) return a->ymin < b->ymin;
        return a->xmin < b->xmin;
    });
    return rows;
}

int32_t row_continues(ctPage* page, ctRow* row) {
    const int32_t e9 = 9 * page->textSize;
    if (row->height < page->rowHeightRef) return 0;
    const bool beyond = row->xmax > page->xmax;
    const ctRow* best = nullptr;
    int32_t bestDistance = 0;
    for (const ctRow* r : page->rows) {
        if (r == row || r->transposed != row->transposed) continue;
        if (r->xmin < page->xmin || r->xmax > page->xmax) continue;
        if (r->ymin > row->ymax || r->ymax < row->ymin) continue;
        const int32_t mx = std::max(r->height, row->height);
        const int32_t diff = std::abs(r->height - row->height);
        if (diff > mx / 3) continue;
        if (diff > mx / 4 && std::abs(r->topLine - row->topLine) > e9 &&
            std::abs(r->baseLine - row->baseLine) > e9)
            continue;
        const int32_t d = beyond ? row->xmin - r->xmax : r->xmin - row->xmax;
        if (d < 0) continue;
        if (!best || d < bestDistance) {
            best = r;
            bestDistance = d;
        }
    }
    if (!best || bestDistance > e9) return 0;
    if (beyond ? best->xmax < page->xmax - e9 : best->xmin > page->xmin + e9) return 0;
    const int32_t overlap = Overlap(best->ymin, best->ymax, row->ymin, row->ymax);
    return overlap > static_cast<int32_t>(0.75 * row->height) ? 1 : 0;
}

}  // namespace zun::cleantool
