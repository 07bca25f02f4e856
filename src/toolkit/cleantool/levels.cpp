// Levels of a page, the page grid and the histogram helpers (see levels.h).
#include "toolkit/cleantool/levels.h"

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <new>

#include "toolkit/kestrix/rast/rast.h"

namespace zun::cleantool {

using namespace zun::kestrix;

namespace {

// Level 2 fills the boxes of objects from this height up to half an inch.
constexpr int32_t kBlobMinSide = 10;
constexpr int32_t kLevelTypeColumnsOnly = 1;
constexpr int32_t kLevelTypeRowsOnly = 2;
// level_classify: a large object counts as line mass from this side ratio.
constexpr int32_t kLineSideRatio = 8;
// Grid cells are a fifth of an inch.
constexpr int32_t kCellsPerInch = 5;

void FreeNode(ctLevel* node) {
    free_object_list(node->grab);
    delete[] node->array;
    if (node->level != 0) rastFreeImage(node->image);
    delete node;
}

// Fills into `picture` the blob boxes of a level-0 node, their corners shifted right by rowShift
// and columnShift.
bool FillBlobBoxes(TPicture* picture, const ctLevel* found, int32_t rowShift = 0,
                   int32_t columnShift = 0) {
    const int32_t half = static_cast<int32_t>(rastGetImageColumnDPI(found->image) * 0.5);
    rastGC gc;
    rastSetGCColor(&gc, 1);
    rastSetGCLineWidth(&gc, 1);
    for (ctObject* o = found->first; o; o = o->next) {
        if (o->cls != 0) continue;
        const bool byHeight = o->height >= kBlobMinSide && o->height < half;
        const bool byWidth = o->width >= kBlobMinSide && o->width < half;
        if (!byHeight && !byWidth) continue;
        const gExtents box{double(o->xmin >> columnShift), double(o->ymin >> rowShift),
                           double(o->xmax >> columnShift), double(o->ymax >> rowShift)};
        if (!rastDrawFilledRectangle(picture, &box, &gc)) return false;
    }
    return true;
}

// Level 2's picture made straight from the blob boxes of a level-0 node, reduced by 2^rowShift
// and 2^columnShift. Filling the boxes into a picture of the page's size and reducing that (a
// reduced pixel is black when any page pixel of its cell is) blackens, for each box, exactly the
// reduced pixels from its corners shifted right, so the boxes are filled there at once. The
// picture has the size and the resolution the reduction gives: (side >> shift) + 1 pixels.
TPicture* ReducedBlobBoxes(const ctLevel* found, int32_t rowShift, int32_t columnShift) {
    const TPicture* page = found->image;
    TPicture* reduced =
        AllocTPicture((page->height >> rowShift) + 1, (page->width >> columnShift) + 1);
    if (reduced == nullptr) return nullptr;
    reduced->columnDpi = page->columnDpi;
    reduced->rowDpi = page->rowDpi;
    if (!FillBlobBoxes(reduced, found, rowShift, columnShift)) {
        rastFreeImage(reduced);
        return nullptr;
    }
    return reduced;
}

}  // namespace

TPicture* ReducedPicture(TPicture* image, double rowFactor, double columnFactor) {
    const double h = image->height, w = image->width;
    if (h * rowFactor >= 1.0 && w * columnFactor >= 1.0)
        return rastScaleImage(image, rowFactor, columnFactor, 1);
    TPicture* padded = rastCopyImage(image);
    if (padded == nullptr) return nullptr;
    TPicture* larger = rastResizeImage(padded, std::max(h, std::ceil(1.0 / rowFactor)),
                                       std::max(w, std::ceil(1.0 / columnFactor)));
    if (larger == nullptr) {
        rastFreeImage(padded);
        return nullptr;
    }
    TPicture* reduced = rastScaleImage(larger, rowFactor, columnFactor, 1);
    rastFreeImage(larger);
    return reduced;
}

int32_t PictureDpi(const TPicture* image) {
    return static_cast<int32_t>(rastGetImageColumnDPI(image));
}

int32_t level_grab(ctLevel* node, int32_t type) {
    free_object_list(node->grab);
    delete[] node->array;
    node->grab = nullptr;
    node->array = nullptr;
    node->first = nullptr;
    node->count = 0;
    ctObjectList* list = grab_objects(node->image);
    if (list == nullptr) return 0;
    node->grab = list;
    node->first = list->first;
    node->count = list->count;
    node->array = new (std::nothrow) ctObject*[static_cast<size_t>(list->count) + 1];
    if (node->array == nullptr) return 0;
    int32_t i = 0;
    const int32_t s = node->level;
    for (ctObject* o = list->first; o; o = o->next) {
        node->array[i++] = o;
        if (s == 0) continue;
        if (type != kLevelTypeRowsOnly) {
            o->xmin <<= s;
            o->xmax = (o->xmax << s) + (1 << s) - 1;
        }
        if (type != kLevelTypeColumnsOnly) {
            o->ymin <<= s;
            o->ymax = (o->ymax << s) + (1 << s) - 1;
        }
        o->seedX = type != kLevelTypeRowsOnly ? o->seedX << s : o->seedX;
        o->mass <<= 2 * s;
        o->width = o->xmax - o->xmin + 1;
        o->height = o->ymax - o->ymin + 1;
    }
    return 1;
}

ctLevel* level_seek(ctLevel* node, int32_t level) {
    while (node && node->level < level && node->next) node = node->next;
    while (node && node->level > level && node->prev) node = node->prev;
    return node;
}

ctLevel* level_make(ctLevel* any, int32_t level, int32_t type) {
    if (any == nullptr) return nullptr;
    ctLevel* found = any;
    while (found->prev) found = found->prev;
    while (found->next && found->next->level < level) found = found->next;
    if (found->level == level) return found;
    if (found->next && found->next->level == level) return found->next;
    if (found->level > level) return nullptr;
    const double f = 1.0 / static_cast<double>(1 << (level - found->level));
    const double rowScale = type == kLevelTypeColumnsOnly ? 1.0 : f;
    const double colScale = type == kLevelTypeRowsOnly ? 1.0 : f;
    TPicture* picture = nullptr;
    const int32_t shift = level - found->level;
    const int32_t rowShift = type == kLevelTypeColumnsOnly ? 0 : shift;
    const int32_t columnShift = type == kLevelTypeRowsOnly ? 0 : shift;
    if (level == 2 && found->level == 0 && (found->image->height >> rowShift) >= 1 &&
        (found->image->width >> columnShift) >= 1) {
        picture = ReducedBlobBoxes(found, rowShift, columnShift);
    } else if (level == 2) {
        TPicture* boxes = rastAllocRegisterImage(found->image);
        if (boxes == nullptr) return nullptr;
        if (FillBlobBoxes(boxes, found)) picture = ReducedPicture(boxes, rowScale, colScale);
        rastFreeImage(boxes);
    } else {
        picture = ReducedPicture(found->image, rowScale, colScale);
    }
    if (picture == nullptr) return nullptr;
    auto* node = new (std::nothrow) ctLevel{};
    if (node == nullptr) {
        rastFreeImage(picture);
        return nullptr;
    }
    node->image = picture;
    node->level = level;
    node->prev = found;
    node->next = found->next;
    if (found->next) found->next->prev = node;
    found->next = node;
    if (!level_grab(node, type)) {
        found->next = node->next;
        if (node->next) node->next->prev = found;
        FreeNode(node);
        return nullptr;
    }
    return node;
}

ctLevel* levels_create(TPicture* image, int32_t level, int32_t type) {
    auto* node = new (std::nothrow) ctLevel{};
    if (node == nullptr) return nullptr;
    node->image = image;
    if (!level_grab(node, type) || (level > 0 && !level_make(node, level, type))) {
        levels_free(node);
        return nullptr;
    }
    return node;
}

void levels_free(ctLevel* any) {
    if (any == nullptr) return;
    while (any->prev) any = any->prev;
    while (any) {
        ctLevel* next = any->next;
        FreeNode(any);
        any = next;
    }
}

void level_relink(ctLevel* node) {
    // Every object of the level goes into the one list, so whatever lists held them before (the
    // big list, rows, the cells of a freed grid) are given up rather than unlinked from: their
    // links may point into cells that are gone.
    node->first = nullptr;
    node->big = nullptr;
    for (int32_t i = node->count - 1; i >= 0; --i) {
        ctObject* o = node->array[i];
        o->next = nullptr;
        o->prev = nullptr;
        o->link = nullptr;
        ObjectPush(&node->first, o);
    }
}

int32_t level_classify(ctLevel* node, int32_t level) {
    const int32_t dpi = PictureDpi(node->image);
    const int32_t half = dpi / 2;
    const int32_t small = static_cast<int32_t>(rastGetImageColumnDPI(node->image) / 20);
    node->kind = 1;
    node->vertical = 0;
    ctLevel* at = level_seek(node, level);
    int64_t midMass = 0, lineMass = 0;
    int32_t wide = 0, tall = 0, square = 0;
    for (int32_t i = 0; at && i < at->count; ++i) {
        const ctObject* o = at->array[i];
        if ((o->cls & ~16) != 0) continue;
        const int32_t w = o->width, h = o->height;
        if (w < half && h < half) {
            if (w < small || h < small) continue;
            midMass += o->mass;
            if (w > h + small)
                ++wide;
            else if (h > w + small)
                ++tall;
            else if (h >= 2 * small || w >= 2 * small)
                ++square;
        } else {
            const int32_t lo = std::max(std::min(w, h), 1), hi = std::max(w, h);
            if (hi / lo > kLineSideRatio || o->mass < int64_t{w} * h / 2) lineMass += o->mass;
        }
    }
    node->lineMass = lineMass > midMass / 2 ? 1 : 0;
    if (level == 2) {
        if (square > tall && square > wide) node->kind = 2;
        if (tall > wide) node->vertical = 1;
    }
    return node->kind;
}

int32_t grid_build(ctLevel* node, int32_t vertical, int32_t minSize, int32_t maxSize,
                   ctGrid* grid) {
    // At least one pixel per cell, so that pages scanned below 5 dpi still have a grid.
    const int32_t cell = std::max(PictureDpi(node->image) / kCellsPerInch, 1);
    int32_t W = static_cast<int32_t>(node->image->width);
    int32_t H = static_cast<int32_t>(node->image->height);
    if (vertical == 1) std::swap(W, H);
    ctGrid g{cell, cell, (W + cell - 1) / cell, (H + cell - 1) / cell, 0, nullptr};
    g.cols = std::max(g.cols, 1);
    g.rows = std::max(g.rows, 1);
    g.cellCount = g.cols * g.rows;
    g.cells = new (std::nothrow) ctCell[static_cast<size_t>(g.cellCount)]();
    if (g.cells == nullptr) return 0;
    *grid = g;
    node->big = nullptr;
    for (int32_t i = 0; i < node->count; ++i) {
        ctObject* o = node->array[i];
        ObjectUnlink(o);
        if (o->height < minSize) continue;
        if (o->height < maxSize && o->width < maxSize) {
            const int32_t c = std::clamp(o->xmin / cell, 0, g.cols - 1);
            const int32_t r = std::clamp(o->ymin / cell, 0, g.rows - 1);
            ObjectPush(&grid_cell(grid, c, r).head, o);
        } else {
            ObjectPush(&node->big, o);
        }
    }
    node->first = nullptr;
    return 1;
}

void grid_free(ctGrid* grid) {
    // The objects of a cell point back into it; detach them before the cells go, so that a later
    // unlink does not write into freed cells.
    for (int32_t k = 0; grid->cells != nullptr && k < grid->cellCount; ++k) {
        for (ctObject* o = grid->cells[k].head; o != nullptr;) {
            ctObject* next = o->next;
            o->next = nullptr;
            o->link = nullptr;
            o = next;
        }
        grid->cells[k].head = nullptr;
    }
    delete[] grid->cells;
    grid->cells = nullptr;
}

void hist_smooth(int32_t* hist, int32_t* tmp, int32_t n, int32_t w) {
    w = std::max(w, 0);
    std::fill(tmp, tmp + n, 0);
    int64_t sum = 0;
    for (int32_t j = 0; j < n && j < 2 * w; ++j) sum += hist[j];
    for (int32_t j = w; j <= n - 1 - w; ++j) {
        sum += hist[j + w];
        tmp[j] = static_cast<int32_t>(sum);
        sum -= hist[j - w];
    }
    std::fill(hist, hist + n, 0);
    int32_t previous = -1, run = 0;
    bool rising = false;
    for (int32_t j = 0; j < n; ++j) {
        const int32_t v = tmp[j];
        if (v > previous) {
            run = 2;
            rising = true;
        } else if (v == previous) {
            ++run;
        } else if (rising) {
            hist[j - run / 2] = previous;
            rising = false;
        }
        previous = v;
    }
}

int32_t hist_take_peak(int32_t* hist, int32_t n, int32_t, int32_t* value) {
    int32_t best = 0, index = 0;
    for (int32_t j = 0; j < n; ++j)
        if (hist[j] >= best) {
            best = hist[j];
            index = j;
        }
    *value = best;
    if (best == 0) return 0;
    hist[index] = 0;
    return index;
}

}  // namespace zun::cleantool
