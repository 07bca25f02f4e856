// The page's connected objects: the one-pass grabber and the object flood fill.
//
// The grabber reads each row of the window once as black runs and keeps the runs of the row above
// with the object each belongs to. A run of this row joins every object whose run above it touches
// (8-connectivity: runs [u, m) above and [g, h) here touch when u <= h and g <= m, ends exclusive);
// when it touches two objects they become one (a union-find over the objects made so far). The
// perimeter counts, between each pair of consecutive rows, the columns covered by the object in
// one row but not in the other, plus 2 per run; the window's last row adds no bottom edge.
#include "toolkit/cleantool/page_objects.h"

#include <algorithm>
#include <vector>

#include "toolkit/cr2vlib/vr_raster.h"
#include "toolkit/kestrix/picture/booleans.h"
#include "toolkit/kestrix/picture/row_access.h"
#include "toolkit/kestrix/picture/sline.h"
#include "toolkit/kestrix/rast/rast.h"

namespace zun::cleantool {

using namespace zun::kestrix;

namespace {

// Runs shorter than this count as thin.
constexpr int32_t kThinRun = 3;
constexpr int32_t kMaxRatio = 32767;

// An object while the grabber still builds it. Its root in the union-find is kept apart, in the
// grabber's array of parents, so that finding the root of a run's object reads only that array,
// which the row's sweep visits far more often than the measures.
struct Growing {
    int32_t xmin, ymin, xmax, ymax;
    int64_t mass, perimeter;
    int32_t strokes, runs, thin;
    int32_t seedX;
};

// A run of the row above or of this row, with its object and how many rows its chain has lasted.
struct Active {
    int32_t start, end;
    int32_t object;
    int32_t chain;
    bool continued;
};

// Stands after the last run of a row, beyond every column, so that the sweep over the row above
// needs no count.
constexpr Active kPastTheRow{INT32_MAX, INT32_MAX, -1, 0, true};

// The objects made so far: their measures and, at the same index, their parents.
struct Objects {
    std::vector<Growing> measures;
    std::vector<int32_t> parent;
};

int32_t Find(int32_t* parent, int32_t i) {
    while (parent[i] != i) {
        parent[i] = parent[parent[i]];
        i = parent[i];
    }
    return i;
}

// Merges object b into object a (both roots); a keeps the seed of the one that starts higher.
void Merge(Objects& objects, int32_t a, int32_t b) {
    if (a == b) return;
    Growing& A = objects.measures[a];
    const Growing& B = objects.measures[b];
    if (B.ymin < A.ymin) A.seedX = B.seedX;
    A.xmin = std::min(A.xmin, B.xmin);
    A.ymin = std::min(A.ymin, B.ymin);
    A.xmax = std::max(A.xmax, B.xmax);
    A.ymax = std::max(A.ymax, B.ymax);
    A.mass += B.mass;
    A.perimeter += B.perimeter;
    A.strokes += B.strokes;
    A.runs += B.runs;
    A.thin += B.thin;
    objects.parent[b] = a;
}

// The rows come in order, so the run's row is the object's lowest so far.
void AddRun(Growing& o, int32_t g, int32_t h, int32_t row) {
    o.xmin = std::min(o.xmin, g);
    o.xmax = std::max(o.xmax, h - 1);
    o.ymax = row;
    o.mass += h - g;
    o.perimeter += 2;
    o.runs += 1;
    o.thin += h - g < kThinRun ? 1 : 0;
}

// The end of a run of the row above once no run of this row can touch it any more: its chain
// ends here when no run continued it. (Its length as the edge below it was counted when it was
// made; see GrabRow.)
void EndAbove(Objects& objects, const Active& a) {
    if (!a.continued && a.chain >= 2)
        objects.measures[Find(objects.parent.data(), a.object)].strokes += 1;
}

// One row: links its runs to the runs above and counts the row pair's horizontal edges in the
// same sweep. Every column covered in one row only is edge: each run adds its length twice, as
// the edge above it and the edge below it, and each overlap of a run with one above (always the
// same object by then) takes its length off twice. The sums go to whichever object is the root
// at the time; merging carries them along. The runs of the window's last row take their edge
// below off again at the end. `above` holds `aboveCount` runs and then kPastTheRow; this row's go
// to `here`, which has room for every run a row can have and the one after them, and their
// number is returned.
size_t GrabRow(Objects& objects, Active* above, size_t aboveCount, Active* here,
               const int32_t* runs, int32_t row) {
    size_t hereCount = 0;
    size_t first = 0;
    for (const int32_t* r = runs; r[0] != kSlineEnd; r += 2) {
        const int32_t g = r[0], h = r[1];
        while (above[first].end < g) EndAbove(objects, above[first++]);
        int32_t object = -1;
        int32_t chain = 1;
        int64_t covered = 0;
        for (size_t k = first; above[k].start <= h; ++k) {
            Active& a = above[k];
            const int32_t root = Find(objects.parent.data(), a.object);
            if (object < 0) {
                object = root;
                if (!a.continued) {
                    a.continued = true;
                    chain = a.chain + 1;
                }
            } else if (root != object) {
                Merge(objects, object, root);
            }
            const int32_t lo = std::max(a.start, g), hi = std::min(a.end, h);
            covered += std::max(hi - lo, 0);
        }
        if (object < 0) {
            object = static_cast<int32_t>(objects.measures.size());
            objects.measures.push_back(Growing{g, row, h - 1, row, 0, 0, 0, 0, 0, g});
            objects.parent.push_back(object);
        }
        Growing& o = objects.measures[object];
        AddRun(o, g, h, row);
        o.perimeter += 2 * (h - g) - 2 * covered;
        here[hereCount++] = Active{g, h, object, chain, false};
    }
    here[hereCount] = kPastTheRow;
    while (first < aboveCount) EndAbove(objects, above[first++]);
    return hereCount;
}

int16_t Ratio(int64_t mass, int64_t perimeter) {
    if (perimeter <= 0) return 0;
    return static_cast<int16_t>(std::min<int64_t>(mass * 100 / perimeter, kMaxRatio));
}

}  // namespace

ctObjectList* scObjectGrabber(TPicture* image, int32_t x0, int32_t y0, int32_t x1, int32_t y1,
                              double dpi) {
    if (image == nullptr) return nullptr;
    Pool* pool = PoolCreate(sizeof(ctObject), "scObjectGrabber");
    if (pool == nullptr) return nullptr;
    auto* list = static_cast<ctObjectList*>(PoolAllocItem(pool));
    if (list == nullptr) {
        PoolDelete(pool);
        return nullptr;
    }
    *list = ctObjectList{x0, x1, y0, y1, 0, dpi, nullptr, pool};
    x0 = std::max(x0, 0);
    y0 = std::max(y0, 0);
    x1 = std::min(x1, static_cast<int32_t>(image->width) - 1);
    y1 = std::min(y1, static_cast<int32_t>(image->height) - 1);
    if (x1 < x0 || y1 < y0 || image->width == 0) return list;
    const size_t columns = static_cast<size_t>(x1 - x0 + 1);
    std::vector<int32_t> runs(columns + kSlineSpare + 2);
    Objects objects;
    // The runs of the row above and of this row; a row has at most one run every two columns,
    // and each list ends with kPastTheRow.
    const size_t rowRuns = columns / 2 + 2;
    std::vector<Active> rows(2 * rowRuns, kPastTheRow);
    Active* above = rows.data();
    Active* here = above + rowRuns;
    size_t aboveCount = 0;
    for (int32_t row = y0; row <= y1; ++row) {
        GetRowRunsTPicture(image, static_cast<uint32_t>(row), runs.data(),
                           static_cast<uint32_t>(x0), static_cast<uint32_t>(x1), nullptr);
        aboveCount = GrabRow(objects, above, aboveCount, here, runs.data(), row);
        std::swap(above, here);
    }
    // The window's last row is never paired with a row below, so it adds no bottom edge.
    for (size_t k = 0; k < aboveCount; ++k) {
        const Active& a = above[k];
        objects.measures[Find(objects.parent.data(), a.object)].perimeter -= a.end - a.start;
    }
    ctObject** tail = &list->first;
    ctObject* previous = nullptr;
    for (size_t i = 0; i < objects.measures.size(); ++i) {
        if (objects.parent[i] != static_cast<int32_t>(i)) continue;
        const Growing& g = objects.measures[i];
        auto* o = static_cast<ctObject*>(PoolAllocItem(pool));
        if (o == nullptr) {
            PoolDelete(pool);
            return nullptr;
        }
        *o = ctObject{};
        o->prev = previous;
        o->link = tail;
        o->xmin = g.xmin;
        o->ymin = g.ymin;
        o->xmax = g.xmax;
        o->ymax = g.ymax;
        o->width = g.xmax - g.xmin + 1;
        o->height = g.ymax - g.ymin + 1;
        o->mass = static_cast<int32_t>(std::min<int64_t>(g.mass, INT32_MAX));
        o->perimeter = static_cast<int32_t>(std::min<int64_t>(g.perimeter, INT32_MAX));
        o->mpRatio = Ratio(g.mass, g.perimeter);
        o->numcols = static_cast<int16_t>(std::clamp(g.strokes, 1, 32767));
        o->pctShort = static_cast<int16_t>(g.runs ? int64_t{g.thin} * 100 / g.runs : 0);
        o->seedX = g.seedX;
        *tail = o;
        tail = &o->next;
        previous = o;
        ++list->count;
    }
    return list;
}

ctObjectList* grab_objects(TPicture* image) {
    double xmin = 0, ymin = 0, xmax = 0, ymax = 0;
    if (!rastGetImageBounds(image, &xmin, &ymin, &xmax, &ymax)) return nullptr;
    return scObjectGrabber(image, static_cast<int32_t>(xmin), static_cast<int32_t>(ymin),
                           static_cast<int32_t>(xmax), static_cast<int32_t>(ymax),
                           rastGetImageColumnDPI(image));
}

void free_object_list(ctObjectList* list) {
    if (list != nullptr) PoolDelete(list->pool);
}

void ObjectPush(ctObject** head, ctObject* o) {
    o->next = *head;
    if (o->next) o->next->link = &o->next;
    o->link = head;
    *head = o;
}

void ObjectUnlink(ctObject* o) {
    if (o->link) {
        *o->link = o->next;
        if (o->next) o->next->link = o->link;
    }
    o->next = nullptr;
    o->link = nullptr;
}

void SwapObjectAxes(ctObject* o) {
    std::swap(o->xmin, o->ymin);
    std::swap(o->xmax, o->ymax);
    std::swap(o->width, o->height);
    o->transposed ^= 1;
}

// ---- The object flood fill ----
//
// A span item (row, [lo, hi)) asks for the runs of that row that touch the span diagonally or
// directly: runs [a, b) with a <= hi and b >= lo. Each run found is moved at once, so it is never
// found twice, and its rows above and below are asked in turn; the fill therefore takes the whole
// 8-connected component inside the box, around any number of corners.

namespace {

struct SpanItem {
    int32_t row, lo, hi;
};

// The fill's scratch row and its record of the runs it took out of the source, kept between calls
// until pick_release.
struct PickState {
    std::vector<int32_t> runs;
    std::vector<SpanItem> taken;
};

PickState& Pick() {
    static PickState state;
    return state;
}

bool MoveRun(TPicture* source, TPicture* target, cr2vlib::VrRaster* raster, int32_t rowOffset,
             int32_t row, int32_t a, int32_t b) {
    const auto r = static_cast<uint32_t>(row);
    if (target && !PutRowSpanTPicture(target, r, a, b - 1, kBlack)) return false;
    if (raster && !cr2vlib::vrRasterSetSpan(raster, static_cast<uint16_t>(a),
                                            static_cast<uint16_t>(row - rowOffset),
                                            static_cast<uint16_t>(b - a)))
        return false;
    return PutRowSpanTPicture(source, r, a, b - 1, kWhite) != 0;
}

bool FillFrom(TPicture* source, TPicture* target, const int32_t box[4], cr2vlib::VrRaster* raster,
              int32_t rowOffset, int32_t x, int32_t y) {
    std::vector<int32_t>& runs = Pick().runs;
    std::vector<SpanItem> stack{{y, x, x}};
    // The seed itself must be black: its own run is the first one taken.
    bool seeded = false;
    while (!stack.empty()) {
        const SpanItem item = stack.back();
        stack.pop_back();
        if (item.row < box[1] || item.row > box[3]) continue;
        GetRowRunsTPicture(source, static_cast<uint32_t>(item.row), runs.data(),
                           static_cast<uint32_t>(box[0]), static_cast<uint32_t>(box[2]), nullptr);
        for (const int32_t* r = runs.data(); r[0] != kSlineEnd; r += 2) {
            const int32_t a = r[0], b = r[1];
            if (!seeded ? (a > x || b <= x) : (a > item.hi || b < item.lo)) continue;
            if (!MoveRun(source, target, raster, rowOffset, item.row, a, b)) return false;
            Pick().taken.push_back({item.row, a, b});
            stack.push_back({item.row - 1, a, b});
            stack.push_back({item.row + 1, a, b});
        }
        seeded = true;
    }
    return true;
}

}  // namespace

int32_t PickAndMoveObject(TPicture* source, TPicture* target, const int32_t box[4], int32_t,
                          const ctSeedList* seeds, cr2vlib::VrRaster* raster, int32_t rowOffset,
                          int32_t copyBack) {
    if (source == nullptr || seeds == nullptr) return 0;
    int32_t b[4] = {std::max(box[0], 0), std::max(box[1], 0),
                    std::min(box[2], static_cast<int32_t>(source->width) - 1),
                    std::min(box[3], static_cast<int32_t>(source->height) - 1)};
    bool ok = true;
    if (b[0] <= b[2] && b[1] <= b[3]) {
        Pick().runs.resize(static_cast<size_t>(source->width) + kSlineSpare + 3);
        Pick().taken.clear();
        try {
            for (int32_t i = 0; ok && i < seeds->count; ++i) {
                const ctSeedPoint p = seeds->points[i];
                if (p.x < b[0] || p.x > b[2] || p.y < b[1] || p.y > b[3]) continue;
                ok = FillFrom(source, target, b, raster, rowOffset, p.x, p.y);
            }
        } catch (...) {
            // The raster that ran out of memory is gone with what it held (the vectoriser frees
            // a raster it fails on): the runs taken so far go back from the fill's own record,
            // so that the source loses no pixel.
            for (const SpanItem& t : Pick().taken)
                PutRowSpanTPicture(source, static_cast<uint32_t>(t.row), t.lo, t.hi - 1, kBlack);
            if (target != nullptr) TPictureOrTPicture(source, target, kEmptySource);
            throw;
        }
    }
    if (copyBack == 1 && raster != nullptr)
        cr2vlib::vrRasterToTPicture(source, raster, static_cast<uint32_t>(rowOffset));
    if (!ok && target != nullptr) TPictureOrTPicture(source, target, kEmptySource);
    return ok ? 1 : 0;
}

int32_t PickObjectsInBox(TPicture* target, TPicture* source, const ctObject* o) {
    ctObject box = *o;
    if (box.transposed) SwapObjectAxes(&box);
    const int32_t b[4] = {box.xmin, box.ymin, box.xmax, box.ymax};
    const ctSeedPoint seed{box.seedX, box.ymin};
    const ctSeedList seeds{{b[0], b[1], b[2], b[3]}, 1, &seed};
    return PickAndMoveObject(source, target, b, 1, &seeds, nullptr, 0, 0);
}

void pick_release() {
    std::vector<int32_t>().swap(Pick().runs);
    std::vector<SpanItem>().swap(Pick().taken);
}

}  // namespace zun::cleantool
