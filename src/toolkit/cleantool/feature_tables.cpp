// Feature tables: lines of text found before the text rows are known.
//
// A horizontal table is a coarse grid of cells a little more than an inch wide and a few pixels
// high; each cell counts how much of its width is covered by character-sized objects whose box
// starts in its band of rows. A band filter (a cell's count less the mean of its neighbours two
// and three bands away) leaves a peak where a line of text runs through. For a cell with enough
// coverage, the objects around it are examined: when their mass-weighted centres sit on one line
// with little spread, those that straddle the line are marked as text-line members (class 8),
// which keeps them from being erased. The vertical table is the same with x and y exchanged.
#include "toolkit/cleantool/feature_tables.h"

#include <algorithm>
#include <cmath>
#include <vector>

namespace zun::cleantool {

namespace {

constexpr int32_t kReferenceDpi = 300;
constexpr int32_t kScaledFrom = 100;
constexpr int32_t kMaxCandidates = 500;
constexpr int32_t kCandidateMinMass = 7;
constexpr int32_t kLineMinSide = 3;

// xsize and ysize are the cell's sizes along and across the lines; ext the reach along them.
struct TableParams {
    int32_t xsize, ysize, ext, minsize, countsave, lthresh;
    double varthresh;
    int32_t linetol, minmeanmass;
};

// The cell sizes are given along and across the lines (320 x 8 at 300 dpi for either table).
TableParams Params(int32_t dpi) {
    TableParams p{320, 8, 80, 3, 0, 32, 12.2, 2, 2};
    if (dpi >= kScaledFrom) {
        p.xsize = p.xsize * dpi / kReferenceDpi;
        p.ysize = p.ysize * dpi / kReferenceDpi;
        p.ext = p.ext * dpi / kReferenceDpi;
        p.minsize = p.minsize * dpi / kReferenceDpi;
        p.varthresh = 12.2 * dpi / kReferenceDpi * dpi / kReferenceDpi;
        p.linetol = 2 * dpi / kReferenceDpi;
        p.minmeanmass = dpi * (2 * dpi / kReferenceDpi) / kReferenceDpi;
    }
    p.xsize = std::max(p.xsize, 1);
    p.ysize = std::max(p.ysize, 1);
    return p;
}

// The page and its objects in the table's axes: "along" is the line direction.
struct View {
    bool horizontal;
    int32_t a0(const ctObject* o) const { return horizontal ? o->xmin : o->ymin; }
    int32_t a1(const ctObject* o) const { return horizontal ? o->xmax : o->ymax; }
    int32_t c0(const ctObject* o) const { return horizontal ? o->ymin : o->xmin; }
    int32_t c1(const ctObject* o) const { return horizontal ? o->ymax : o->xmax; }
    int32_t along(const ctObject* o) const { return horizontal ? o->width : o->height; }
    int32_t across(const ctObject* o) const { return horizontal ? o->height : o->width; }
};

struct Table {
    int32_t cols, rows;  // cells along, cells across
    std::vector<int16_t> counts;
    int16_t& at(int32_t a, int32_t c) { return counts[static_cast<size_t>(c) * cols + a]; }
};

bool Taken(const ctPage* page, const View& v, const TableParams& p, const ctObject* o) {
    if (!(p.countsave || o->cls == 0)) return false;
    if (v.across(o) > p.ysize) return false;
    if (!page->cleanMode) return true;
    return v.horizontal ? (o->width >= p.minsize || o->height >= p.minsize)
                        : (o->width >= p.minsize && o->height >= p.minsize);
}

// Builds the coverage table and runs the band filter across the lines.
void MakeTable(ctPage* page, const View& v, const TableParams& p, Table& t) {
    const int32_t alongSize = v.horizontal ? page->width : page->height;
    const int32_t acrossSize = v.horizontal ? page->height : page->width;
    t.cols = alongSize / p.xsize + 1;
    t.rows = acrossSize / p.ysize + 1;
    t.counts.assign(static_cast<size_t>(t.cols) * t.rows, 0);
    for (int32_t i = 0; i < page->objectCount; ++i) {
        const ctObject* o = page->objects[i];
        if (!Taken(page, v, p, o)) continue;
        const int32_t band = std::clamp(v.c0(o) / p.ysize, 0, t.rows - 1);
        const int32_t first = std::clamp(v.a0(o) / p.xsize, 0, t.cols - 1);
        const int32_t last = std::clamp(v.a1(o) / p.xsize, 0, t.cols - 1);
        auto add = [&](int32_t col, int32_t n) {
            t.at(col, band) = static_cast<int16_t>(std::clamp(t.at(col, band) + n, -32768, 32767));
        };
        if (first == last) {
            add(first, v.along(o));
            continue;
        }
        add(first, p.xsize * (first + 1) - v.a0(o));
        for (int32_t col = first + 1; col < last; ++col) add(col, p.xsize);
        add(last, v.a1(o) - p.xsize * last);
    }
    std::vector<int16_t> filtered(static_cast<size_t>(t.rows));
    for (int32_t col = 0; col < t.cols; ++col) {
        for (int32_t r = 0; r < t.rows; ++r) filtered[r] = t.at(col, r);
        for (int32_t r = 3; r <= t.rows - 4; ++r) {
            const int32_t around =
                (t.at(col, r - 3) + t.at(col, r - 2) + t.at(col, r + 2) + t.at(col, r + 3)) / 4;
            filtered[r] = static_cast<int16_t>(std::max(0, t.at(col, r) - around));
        }
        for (int32_t r = 0; r < t.rows; ++r) t.at(col, r) = filtered[r];
    }
}

// Gives a pooled list back however the examination ends.
struct PooledList {
    ctGridList* list;
    ~PooledList() { grid_release_list(list); }
};

int32_t RoundHalfAway(double v) {
    return static_cast<int32_t>(v < 0 ? v - 0.5 : v + 0.5);
}

// Examines one cell and marks the objects on its line.
void ExamineCell(ctPage* page, const View& v, const TableParams& p, int32_t x, int32_t y) {
    ctGridList* list = grid_new_item(page);
    const PooledList release{list};
    const int32_t alongSize = v.horizontal ? page->width : page->height;
    const int32_t a0 = std::max(0, x - p.ext), a1 = std::min(alongSize - 1, x + p.ext + p.xsize);
    const int32_t c0 = y, c1 = y + p.ysize + 3;
    if (v.horizontal)
        grid_collect_objects(&page->grid, a0, c0, a1, c1, p.ysize, list->items, 0, 0xFF);
    else
        grid_collect_objects(&page->grid, c0, a0, c1, a1, p.ysize, list->items, 0, 0xFF);
    std::vector<ctObject*> candidates;
    int64_t rawMass = 0, rawCount = 0;
    double sum = 0, squares = 0, total = 0;
    for (ctObject* o : list->items) {
        if (v.across(o) > p.ysize * 3 / 2) continue;
        if (v.c0(o) < y - p.ysize || v.c1(o) > y + 2 * p.ysize) continue;
        if (v.a0(o) < a0 || v.a1(o) > a1) continue;
        ++rawCount;
        rawMass += o->mass;
        if (o->cls != 0 && o->cls != object_class::kSpeckle) continue;
        if (static_cast<int32_t>(candidates.size()) >= kMaxCandidates) continue;
        candidates.push_back(o);
        if (o->mass <= kCandidateMinMass) continue;
        const double c = (v.c0(o) + v.c1(o)) / 2 - y;
        sum += o->mass * c;
        squares += o->mass * c * c;
        total += o->mass;
    }
    const int64_t meanMass = rawCount ? rawMass / rawCount : 0;
    const double mean = total > 0 ? sum / total : 0.0;
    const double var = total > 0 ? squares / total - mean * mean : 0.0;
    if (var > p.varthresh || meanMass < p.minmeanmass) return;
    const int32_t m = RoundHalfAway(mean);
    for (ctObject* o : candidates) {
        if (o->width < kLineMinSide || o->height < kLineMinSide) continue;
        if (p.linetol != 0 && (v.c0(o) - y > m + p.linetol || v.c1(o) - y < m - p.linetol))
            continue;
        o->cls = object_class::kTextLine;
    }
}

// Examines every cell whose coverage is above lthresh; always 1.
int32_t SaveTable(ctPage* page, const View& v, const TableParams& p, Table& t) {
    for (int32_t i = 0; i < t.cols; ++i)
        for (int32_t m = 0; m < t.rows; ++m)
            if (t.at(i, m) > p.lthresh) ExamineCell(page, v, p, i * p.xsize, m * p.ysize);
    return 1;
}

void make_ftab_h(ctPage* page, const TableParams& p, Table& t) {
    MakeTable(page, View{true}, p, t);
}

void make_ftab_v(ctPage* page, const TableParams& p, Table& t) {
    MakeTable(page, View{false}, p, t);
}

int32_t save_ftab_h(ctPage* page, const TableParams& p, Table& t) {
    return SaveTable(page, View{true}, p, t);
}

int32_t save_ftab_v(ctPage* page, const TableParams& p, Table& t) {
    return SaveTable(page, View{false}, p, t);
}

}  // namespace

// Each pass builds its table, examines it and frees it; the examination's result is not needed.
int32_t read_ftab_params_h(ctPage* page) {
    const TableParams p = Params(page->dpi);
    Table t;
    make_ftab_h(page, p, t);
    save_ftab_h(page, p, t);
    return 1;
}

int32_t read_ftab_params_v(ctPage* page) {
    const TableParams p = Params(page->dpi);
    Table t;
    make_ftab_v(page, p, t);
    save_ftab_v(page, p, t);
    return 1;
}

}  // namespace zun::cleantool
