// The page context's life, the grid queries and the axis swaps (see page_context.h).
#include "toolkit/cleantool/page_context.h"

#include <algorithm>
#include <new>

#include "toolkit/kestrix/geometry/mirror.h"
#include "toolkit/kestrix/rast/rast.h"

namespace zun::cleantool {

using namespace zun::kestrix;

namespace {

// Long sides, in whole inches, that end each page kind.
constexpr int32_t kKindLimits[] = {9, 15, 20, 31, 40};
constexpr int32_t kTurnedKind = 1;
constexpr int32_t kKeepRatio = 75;
constexpr size_t kListStep = 1000;  // entries a new pooled list is made room for

int32_t PageKind(int32_t longSide, int32_t dpi) {
    const int32_t inches = longSide / std::max(dpi, 1);
    int32_t kind = 0;
    for (int32_t limit : kKindLimits) {
        if (limit >= inches) return kind;
        ++kind;
    }
    return kind;
}

void FreeRecords(ctPage* page) {
    for (ctRow* r : page->rows) delete r;
    for (ctRegion* r : page->regions) delete r;
    for (ctColumn* c : page->columns) delete c;
    page->rows.clear();
    page->regions.clear();
    page->columns.clear();
    if (page->spread) {
        gutter_images_free(page);
        for (ctGutter* g : page->spread->objects) delete g;
        delete page->spread;
        page->spread = nullptr;
    }
}

}  // namespace

ctPage* CreatePageContext(TPicture* image, int32_t mode) {
    if (image == nullptr) return nullptr;
    const double fdpi = rastGetImageColumnDPI(image);
    const int32_t dpi = std::max(static_cast<int32_t>(fdpi), 1);
    const int32_t W = static_cast<int32_t>(image->width), H = static_cast<int32_t>(image->height);
    const int32_t kind = PageKind(std::max(W, H), dpi);
    auto* page = new (std::nothrow) ctPage{};
    if (page == nullptr) return nullptr;
    page->textPick = (mode & clean_mode::kTextPick) ? 1 : 0;
    page->textExtract = (mode & clean_mode::kTextExtract) ? 1 : 0;
    page->cleanMode = (mode & clean_mode::kClean) ? 1 : 0;
    page->image = image;
    if (kind == kTurnedKind && W > H) {
        // The text pick keeps the page's undo history: recording only pauses while turned.
        if (page->textPick) {
            page->undoWasRecording = image->undoRecording;
            image->undoRecording = 0;
        } else {
            rastUndoAbandonImage(image);
        }
        if (!MirrorDiagonalTPicture(image)) {
            if (page->textPick) image->undoRecording = page->undoWasRecording;
            delete page;
            return nullptr;
        }
        page->turned = 1;
    }
    page->width = static_cast<int32_t>(image->width);
    page->height = static_cast<int32_t>(image->height);
    page->dpi = dpi;
    page->dpiInt = dpi;
    page->minObjectSize = std::max(static_cast<int32_t>(static_cast<float>(fdpi) / 30.0f), 5);
    if (page->cleanMode) page->minObjectSize = std::max(page->minObjectSize, 10);
    page->textHeightMax = static_cast<int32_t>(fdpi * 0.75);
    page->smallDim = std::max(static_cast<int32_t>(fdpi / 100), 2);
    page->xmax = page->width - 1;
    page->ymax = page->height - 1;
    page->levels = levels_create(image, 1, 0);
    if (page->levels == nullptr) {
        FreePageContext(page);
        return nullptr;
    }
    ctLevel* l0 = Level0(page);
    page->firstObject = l0->first;
    page->objects = l0->array;
    page->objectCount = l0->count;
    rastSetGCLineWidth(&page->gc, 1);
    rastSetGCColor(&page->gc, 1);
    page->heightHist.assign(static_cast<size_t>(2 * dpi), 0);
    page->heightScratch.assign(static_cast<size_t>(2 * dpi), 0);
    page->pageKind = kind;
    page->keepRatio = kKeepRatio;
    return page;
}

void gutter_images_free(ctPage* page) {
    if (!page->spread) return;
    for (ctGutter* g : page->spread->objects) {
        if (g->out && g->image) rastOrImage(page->image, g->image, 0);
        g->out = 0;
        rastFreeImage(g->image);
        rastFreeImage(g->transposed);
        g->image = g->transposed = nullptr;
    }
}

void FreePageContext(ctPage* page) {
    if (page == nullptr) return;
    FreeRecords(page);
    grid_free(&page->grid);
    levels_free(page->levels);
    if (page->turned) {
        MirrorDiagonalTPicture(page->image);
        if (page->textPick) page->image->undoRecording = page->undoWasRecording;
    }
    pick_release();
    delete page;
}

ctGridList* grid_new_item(ctPage* page) {
    ctGridList* list = nullptr;
    for (const auto& l : page->listPool)
        if (!l->inUse) {
            list = l.get();
            break;
        }
    if (!list) {
        page->listPool.push_back(std::make_unique<ctGridList>());
        list = page->listPool.back().get();
        list->items.reserve(kListStep);
    }
    list->inUse = true;
    list->items.clear();
    return list;
}

void grid_release_list(ctGridList* list) {
    if (list) list->inUse = false;
}

int32_t grid_collect_objects(ctGrid* grid, int32_t x0, int32_t y0, int32_t x1, int32_t y1,
                             int32_t margin, std::vector<ctObject*>& list, int32_t inside,
                             uint32_t classMask) {
    list.clear();
    if (grid->cells == nullptr) return 1;
    const int32_t c0 = std::max((x0 - margin) / grid->cellWidth, 0);
    const int32_t r0 = std::max((y0 - margin) / grid->cellHeight, 0);
    const int32_t c1 = std::min(x1 / grid->cellWidth, grid->cols - 1);
    const int32_t r1 = std::min(y1 / grid->cellHeight, grid->rows - 1);
    for (int32_t r = r0; r <= r1; ++r)
        for (int32_t c = c0; c <= c1; ++c)
            for (ctObject* o = grid_cell(grid, c, r).head; o; o = o->next) {
                if ((o->cls & ~classMask) != 0) continue;
                const bool within =
                    o->xmin >= x0 && o->xmax <= x1 && o->ymin >= y0 && o->ymax <= y1;
                const bool meets = o->xmin <= x1 && o->xmax >= x0 && o->ymin <= y1 && o->ymax >= y0;
                if (inside ? within : meets) list.push_back(o);
            }
    return 1;
}

void SwapRowAxes(ctRow* r) {
    std::swap(r->xmin, r->ymin);
    std::swap(r->xmax, r->ymax);
    std::swap(r->width, r->height);
    r->transposed ^= 1;
}

void SwapRegionAxes(ctRegion* r) {
    std::swap(r->xmin, r->ymin);
    std::swap(r->xmax, r->ymax);
    std::swap(r->width, r->height);
    r->swapped ^= 1;
}

void SwapColumnAxes(ctColumn* c) {
    std::swap(c->xmin, c->ymin);
    std::swap(c->xmax, c->ymax);
    std::swap(c->width, c->height);
    c->swapped ^= 1;
}

}  // namespace zun::cleantool
