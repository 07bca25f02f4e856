// Page analysis (see page_analysis.h).
//
// The steps run in a fixed order on the page's connected objects: pictures and large frames
// (solid, compact objects larger than text and their contents are kept), speckle noise (grid cells
// crowded with tiny objects form noisy areas, whose light objects are marked as specks), lines of
// text through the feature tables, text rows gathered into regions and columns, the page margins
// around the text columns, and the objects outside them. At the end every object whose class does
// not mark it for keeping is erased; in the two text modes the text objects stay or go instead.
#include "toolkit/cleantool/page_analysis.h"

#include <algorithm>
#include <cstdlib>

#include "toolkit/cleantool/feature_tables.h"
#include "toolkit/cleantool/row_cleaning.h"
#include "toolkit/cleantool/text_rows.h"
#include "toolkit/kestrix/picture/row_access.h"

namespace zun::cleantool {

using namespace zun::kestrix;
namespace oc = object_class;

namespace {

constexpr double kPageSizedShare = 0.75;
constexpr int32_t kPictureSideRatio = 16;
constexpr int32_t kNoiseSeedCount = 30;
constexpr int32_t kNoiseJoinCount = 15;
constexpr int32_t kSolidRowRatio = 200;
constexpr int32_t kOutsideKeepRatio = 250;
constexpr int32_t kOutsideRowDivisor = 8;
constexpr int32_t kMarginMinInchesShort = 7;
constexpr int32_t kMarginMinInchesLong = 9;

bool WithinArea(const ctPage* p, const ctObject* o) {
    return p->xmin - o->xmin < o->width / 4 && o->xmax - p->xmax < o->width / 4 &&
           p->ymin - o->ymin < o->height / 4 && o->ymax - p->ymax < o->height / 4;
}

bool IsLarge(const ctPage* p, const ctObject* o) {
    const int32_t t = p->textHeightMax;
    return (o->height >= t && o->width >= t / 2) || (o->width >= t && o->height >= t / 2);
}

bool IsSolid(const ctObject* o) {
    return int64_t{o->mass} > int64_t{o->width} * o->height / 2;
}

// ---- Pictures ----

void TakePictureContents(ctPage* page, const ctObject* O) {
    ctGrid& g = page->grid;
    const int32_t c0 = std::clamp(O->xmin / g.cellWidth, 0, g.cols - 1);
    const int32_t c1 = std::clamp(O->xmax / g.cellWidth, 0, g.cols - 1);
    const int32_t r0 = std::clamp(O->ymin / g.cellHeight, 0, g.rows - 1);
    const int32_t r1 = std::clamp(O->ymax / g.cellHeight, 0, g.rows - 1);
    for (int32_t r = r0; r <= r1; ++r)
        for (int32_t c = c0; c <= c1; ++c) {
            ctObject* P = grid_cell(&g, c, r).head;
            while (P) {
                ctObject* next = P->next;
                const bool inside = P->xmin >= O->xmin && P->xmax <= O->xmax &&
                                    P->ymin >= O->ymin && P->ymax <= O->ymax;
                if (P->cls == oc::kUnclassified && inside) {
                    P->cls = oc::kKeep;
                    ObjectUnlink(P);
                    page->removedObjects.push_back(P);
                } else {
                    P->cls = oc::kUnclassified;
                }
                P = next;
            }
        }
}

void picture_step(ctPage* page) {
    ctLevel* l1 = level_seek(page->levels, 1);
    ctLevel* l0 = Level0(page);
    const int32_t bw = static_cast<int32_t>(kPageSizedShare * (page->bigBox[2] - page->bigBox[0]));
    const int32_t bh = static_cast<int32_t>(kPageSizedShare * (page->bigBox[3] - page->bigBox[1]));
    ctLevel* work = l1 && l1->level == 1 ? l1 : l0;
    for (int32_t i = 0; work == l1 && i < l1->count; ++i) {
        const ctObject* o = l1->array[i];
        if (o->cls == 0 && o->width >= bw && o->height >= bh && IsSolid(o)) work = l0;
    }
    for (int32_t i = 0; i < work->count; ++i) {
        ctObject* O = work->array[i];
        if (O->cls != 0 || !IsLarge(page, O) || !WithinArea(page, O)) continue;
        const int32_t lo = std::min(O->width, O->height), hi = std::max(O->width, O->height);
        if (IsSolid(O) && hi < kPictureSideRatio * lo)
            TakePictureContents(page, O);
        else
            O->cls = oc::kNotText;
    }
    if (work == l0) return;
    for (int32_t i = 0; i < l0->count; ++i) {
        ctObject* o = l0->array[i];
        if (o->cls == 0 && IsLarge(page, o) && WithinArea(page, o)) o->cls = oc::kNotText;
    }
}

// ---- Noise ----

int32_t NoiseSize(int32_t dpi) {
    return dpi < 360 ? 5 : dpi / 60;
}

// Marks the cells of noisy areas; returns their number.
int32_t flagNoisyGrids(ctPage* page) {
    ctGrid& g = page->grid;
    int32_t noisy = 0;
    std::vector<int32_t> stack;
    for (int32_t k = 0; k < g.cellCount; ++k) {
        if (g.cells[k].noisy || g.cells[k].smallCount < kNoiseSeedCount) continue;
        stack.push_back(k);
        while (!stack.empty()) {
            const int32_t at = stack.back();
            stack.pop_back();
            if (g.cells[at].noisy) continue;
            g.cells[at].noisy = 1;
            ++noisy;
            const int32_t c = at % g.cols, r = at / g.cols;
            for (int32_t rr = std::max(r - 1, 0); rr <= std::min(r + 1, g.rows - 1); ++rr)
                for (int32_t cc = std::max(c - 1, 0); cc <= std::min(c + 1, g.cols - 1); ++cc) {
                    const ctCell& n = grid_cell(&g, cc, rr);
                    if (!n.noisy && n.smallCount >= kNoiseJoinCount)
                        stack.push_back(rr * g.cols + cc);
                }
        }
    }
    return noisy;
}

struct NoiseLimits {
    int32_t minSide, lowSolid, highSolid, numcols, pctShort;
};

void noise_step(ctPage* page) {
    const int32_t T = NoiseSize(page->dpi);
    ctGrid& g = page->grid;
    for (int32_t k = 0; k < g.cellCount; ++k) {
        int32_t n = 0;
        for (const ctObject* o = g.cells[k].head; o; o = o->next)
            if (std::max(o->width, o->height) < T) ++n;
        g.cells[k].smallCount = static_cast<int16_t>(std::min(n, 32767));
    }
    if (flagNoisyGrids(page) == 0) return;
    const NoiseLimits lim =
        page->dpi < 300 ? NoiseLimits{10, 50, 66, 33, 40} : NoiseLimits{15, 75, 100, 50, 35};
    const auto c = static_cast<int32_t>((static_cast<float>(page->dpi) - 100.0f) / 10.0f + 30.0f);
    for (int32_t k = 0; k < g.cellCount; ++k) {
        if (!g.cells[k].noisy || !g.cells[k].head) continue;
        int32_t ones = 0, smalls = 0;
        for (const ctObject* o = g.cells[k].head; o; o = o->next) {
            if (o->width == 1 && o->height == 1)
                ++ones;
            else if (std::max(o->width, o->height) < T)
                ++smalls;
        }
        for (ctObject* P = g.cells[k].head; P; P = P->next) {
            if (P->cls != 0) continue;
            const int32_t h = P->mass > c ? lim.highSolid : lim.lowSolid;
            if (P->mpRatio >= h + 1) continue;
            if (ones >= 5 * smalls) {
                if (P->mass < 6) P->cls = oc::kSpeckle;
                continue;
            }
            const bool candidate =
                P->mpRatio < h ||
                (P->width >= lim.minSide && P->height >= lim.minSide &&
                 int64_t{P->width} * P->height / std::max<int32_t>(P->numcols, 1) < lim.numcols &&
                 P->pctShort >= lim.pctShort);
            if (!candidate) continue;
            const int32_t lo = std::min(P->width, P->height), hi = std::max(P->width, P->height);
            if (lo < 3 || hi < 4 * lo) P->cls = oc::kSpeckle;
        }
    }
}

// ---- Regions ----

void ExtendBox(ctRegion* r, const ctRow* row) {
    r->xmin = std::min(r->xmin, row->xmin);
    r->ymin = std::min(r->ymin, row->ymin);
    r->xmax = std::max(r->xmax, row->xmax);
    r->ymax = std::max(r->ymax, row->ymax);
}

int32_t HOverlap(int32_t a0, int32_t a1, int32_t b0, int32_t b1) {
    return std::min(a1, b1) - std::max(a0, b0);
}

void MeasureRegionRows(ctPage* page, ctRegion* region) {
    std::vector<int32_t>& hist = page->heightHist;
    std::fill(hist.begin(), hist.end(), 0);
    bool uniform = false;
    for (ctRow* row : region->rows) {
        row_measure(page, row, 0);
        if (row->height >= 0 && row->height < page->dpiInt) ++hist[row->height];
        if (row->kind == 4) uniform = true;
    }
    if (uniform) {
        if (region->rows.size() == 1 && region->rows[0]->solidCount > 1) {
            row_measure(page, region->rows[0], 2 * region->rows[0]->height);
        } else {
            hist_smooth(hist.data(), page->heightScratch.data(), page->dpiInt, page->smallDim);
            int32_t v0 = 0, v1 = 0;
            const int32_t c = hist_take_peak(hist.data(), page->dpiInt, 0, &v0);
            hist_take_peak(hist.data(), page->dpiInt, 0, &v1);
            if (v1 > 0)
                for (ctRow* row : region->rows)
                    if (row->kind == 4 && row->height < c - page->smallDim)
                        row_measure(page, row, c);
        }
    }
    const ctRow* first = region->rows[0];
    region->xmin = first->xmin, region->ymin = first->ymin;
    region->xmax = first->xmax, region->ymax = first->ymax;
    for (const ctRow* row : region->rows) ExtendBox(region, row);
    region->width = region->xmax - region->xmin - 1;
    region->height = region->ymax - region->ymin - 1;
    region->area = int64_t{region->width} * region->height;
}

void region_step(ctPage* page) {
    std::vector<ctRow*> rows = row_sort(page);
    for (int32_t pass : {1, 0}) {
        auto ofPass = [&](const ctRow* r) { return r->horizontal == pass || r->solidCount == 1; };
        while (!rows.empty() && ofPass(rows.front())) {
            auto* region = new ctRegion{};
            ctRow* R = rows.front();
            rows.erase(rows.begin());
            region->rows.push_back(R);
            region->xmin = R->xmin, region->ymin = R->ymin;
            region->xmax = R->xmax, region->ymax = R->ymax;
            const int32_t c = R->height;
            ctRow* last = R;
            for (size_t j = 0; j < rows.size();) {
                ctRow* N = rows[j];
                if (!ofPass(N)) {
                    ++j;
                    continue;
                }
                if (N->ymin >= last->ymax + last->height) break;
                const bool fits = HOverlap(region->xmin, region->xmax, N->xmin, N->xmax) >= 0 &&
                                  N->height >= c / 2 - page->smallDim &&
                                  N->height <= 2 * c + page->smallDim;
                if (!fits) {
                    ++j;
                    continue;
                }
                if (HOverlap(last->xmin, last->xmax, N->xmin, N->xmax) <
                    std::min(last->width, N->width) / 2)
                    break;
                region->rows.push_back(N);
                ExtendBox(region, N);
                rows.erase(rows.begin() + static_cast<std::ptrdiff_t>(j));
                last = N;
            }
            region->horizontal = pass;
            region->swapped = pass ? 0 : 1;
            MeasureRegionRows(page, region);
            page->regions.push_back(region);
        }
    }
}

// ---- Columns ----

void column_step(ctPage* page) {
    if (page->lineHeavy || page->regions.empty()) return;
    std::vector<ctRegion*> left = page->regions;
    while (!left.empty()) {
        auto seedAt = std::max_element(left.begin(), left.end(), [](auto* a, auto* b) {
            return a->rows.size() < b->rows.size();
        });
        // max_element returns the first of equals.
        for (auto it = left.begin(); it != left.end(); ++it)
            if ((*it)->rows.size() == (*seedAt)->rows.size()) {
                seedAt = it;
                break;
            }
        ctRegion* seed = *seedAt;
        left.erase(seedAt);
        auto* column = new ctColumn{};
        column->members.push_back(seed);
        column->xmin = seed->xmin, column->ymin = seed->ymin;
        column->xmax = seed->xmax, column->ymax = seed->ymax;
        column->swapped = seed->swapped;
        const int32_t e =
            seed->height / std::max<int32_t>(static_cast<int32_t>(seed->rows.size()), 1);
        const int32_t w0 = seed->xmin - e, w1 = seed->xmax + e;
        for (;;) {
            const int32_t width = column->xmax - column->xmin - 1;
            const int32_t height = column->ymax - column->ymin - 1;
            const int32_t tolerance = width / 4;
            ctRegion* above = nullptr;
            ctRegion* below = nullptr;
            for (ctRegion* r : left) {
                if (r->swapped != column->swapped || r->rows.size() < 2) continue;
                if (std::abs(r->width - width) > tolerance || r->xmin < w0 || r->xmax > w1)
                    continue;
                if (r->ymax < column->ymin && (!above || r->ymax > above->ymax)) above = r;
                if (r->ymin > column->ymax && (!below || r->ymin < below->ymin)) below = r;
            }
            bool added = false;
            for (ctRegion* r : {above, below}) {
                if (!r) continue;
                const int32_t gap = r == above ? column->ymin - r->ymax : r->ymin - column->ymax;
                if (gap >= height) continue;
                if (r == above)
                    column->members.insert(column->members.begin(), r);
                else
                    column->members.push_back(r);
                column->xmin = std::min(column->xmin, r->xmin);
                column->xmax = std::max(column->xmax, r->xmax);
                column->ymin = std::min(column->ymin, r->ymin);
                column->ymax = std::max(column->ymax, r->ymax);
                left.erase(std::find(left.begin(), left.end(), r));
                added = true;
            }
            if (!added) break;
        }
        column->width = column->xmax - column->xmin - 1;
        column->height = column->ymax - column->ymin - 1;
        page->columns.push_back(column);
    }
}

// ---- Margins ----

bool ColumnHasSolidRow(const ctPage* page, const ctColumn* column) {
    for (const ctRegion* region : column->members)
        for (const ctRow* row : region->rows) {
            if (!row->horizontal || row->solidCount <= 3) continue;
            int32_t n = 0;
            for (const ctObject* o : row->members)
                if (o->height >= page->rowHeightRef && o->mpRatio >= page->keepRatio) ++n;
            if (n > 2) return true;
        }
    return false;
}

void margin_step(ctPage* page) {
    const int32_t shorter = std::min(page->width, page->height);
    const int32_t longer = std::max(page->width, page->height);
    if (page->lineHeavy || shorter < kMarginMinInchesShort * page->dpi ||
        longer < kMarginMinInchesLong * page->dpi)
        return;
    int64_t d = 0;
    for (const ctColumn* c : page->columns)
        for (const ctRegion* r : c->members) d += r->horizontal ? r->area : -r->area;
    bool any = false;
    int32_t bx0 = 0, by0 = 0, bx1 = 0, by1 = 0;
    for (ctColumn* c : page->columns) {
        const bool wasSwapped = c->swapped != 0;
        ctColumn box = *c;
        if (box.swapped) SwapColumnAxes(&box);
        const bool text = box.xmax - box.xmin - 1 >= shorter / 5 || (d < 0 && wasSwapped) ||
                          ColumnHasSolidRow(page, c);
        if (!text) continue;
        if (!any) {
            bx0 = box.xmin, by0 = box.ymin, bx1 = box.xmax, by1 = box.ymax;
            any = true;
        }
        bx0 = std::min(bx0, box.xmin), by0 = std::min(by0, box.ymin);
        bx1 = std::max(bx1, box.xmax), by1 = std::max(by1, box.ymax);
    }
    const double bigArea =
        (page->bigBox[2] - page->bigBox[0]) * (page->bigBox[3] - page->bigBox[1]);
    if (!any || double(bx1 - bx0) * double(by1 - by0) <= bigArea / 4) return;
    const int32_t t = page->dpi / 50;
    page->xmin = std::max(bx0 - t, 0);
    page->xmax = std::min(bx1 + t, page->xmax);
    page->ymin = std::max(by0 - t, 0);
    page->ymax = std::min(by1 + t, page->ymax);
}

// ---- Outside the text area ----

bool RowStaysByItsObjects(const ctPage* page, const ctRow* row) {
    int64_t widths = 0, gaps = 0;
    int32_t tall = 0;
    const ctObject* previous = nullptr;
    for (const ctObject* o : row->members) {
        if (o->height >= page->rowHeightRef) {
            if (2 * int64_t{o->mass} >= int64_t{o->width} * o->height) return true;
            ++tall;
        }
        widths += o->width;
        if (previous) gaps += std::max(0, o->xmin - previous->xmax - 1);
        previous = o;
    }
    const bool doubtful =
        gaps >= widths || (tall <= 1 && widths < row->height / kOutsideRowDivisor);
    return !doubtful;
}

void JudgeOutsideRow(ctPage* page, ctRow* row) {
    const bool sticks =
        page->xmin - row->xmin > row->width / 2 || row->xmax - page->xmax > row->width / 2 ||
        page->ymin - row->ymin > row->height / 2 || row->ymax - page->ymax > row->height / 2;
    if (!sticks) return;
    const bool overlapsArea = row->ymin <= page->ymax && row->ymax >= page->ymin;
    bool stays;
    if ((row->solidCount > 1 && row->height > row->width) || overlapsArea || row->members.empty())
        stays = row_continues(page, row) != 0;
    else
        stays = RowStaysByItsObjects(page, row) || row_continues(page, row) != 0;
    if (stays) return;
    bool anySolid = false;
    for (const ctObject* o : row->members) anySolid |= o->mpRatio >= kSolidRowRatio;
    const int32_t f = anySolid ? page->keepRatio : kSolidRowRatio;
    for (ctObject* o : row->members)
        if (o->mpRatio < f) o->cls = oc::kDelete;
}

bool IsThinLineNearArea(const ctPage* p, const ctObject* o) {
    const int32_t near = p->dpi / 6;
    auto inGap = [&](int32_t gap) { return gap >= 0 && gap < near; };
    if (o->width > 10 * o->height && o->width > p->dpi && o->height <= p->dpi / 20)
        return inGap(p->ymin - o->ymax) || inGap(o->ymin - p->ymax);
    if (o->height > 10 * o->width && o->height > p->dpi && o->width <= p->dpi / 20)
        return inGap(p->xmin - o->xmax) || inGap(o->xmin - p->xmax);
    return false;
}

// Rows and objects held transposed come back to page axes, members left to right.
void SwapAllBack(ctPage* page) {
    for (ctRow* row : page->rows) {
        if (row->transposed) SwapRowAxes(row);
        for (ctObject* o : row->members)
            if (o->transposed) SwapObjectAxes(o);
        std::stable_sort(row->members.begin(), row->members.end(),
                         [](const ctObject* a, const ctObject* b) { return a->xmin < b->xmin; });
    }
    for (int32_t i = 0; i < page->objectCount; ++i)
        if (page->objects[i]->transposed) SwapObjectAxes(page->objects[i]);
}

void outside_step(ctPage* page) {
    if (page->xmax <= page->xmin || page->ymax <= page->ymin) return;
    SwapAllBack(page);
    for (int32_t i = 0; i < page->objectCount; ++i) {
        ctObject* o = page->objects[i];
        if (o->cls == 0 && (o->height > page->textHeightMax || o->width > page->textHeightMax) &&
            WithinArea(page, o))
            o->cls = oc::kKeep;
    }
    if (page->lineHeavy) return;
    for (ctRow* row : page->rows) JudgeOutsideRow(page, row);
    for (int32_t i = 0; i < page->objectCount; ++i) {
        ctObject* o = page->objects[i];
        if (o->cls == oc::kDelete) continue;
        const bool meets = o->xmin <= page->xmax && o->xmax >= page->xmin &&
                           o->ymin <= page->ymax && o->ymax >= page->ymin;
        if (meets) continue;
        const int32_t lo = std::max(std::min(o->width, o->height), 1);
        if (o->cls == oc::kKeep && std::max(o->width, o->height) <= 10 * lo) continue;
        if (o->cls != oc::kTextLine && IsThinLineNearArea(page, o))
            o->cls = oc::kNotText;
        else
            o->cls = o->mpRatio >= kOutsideKeepRatio ? oc::kKeep : oc::kDelete;
    }
}

// ---- The end ----

bool final_step(ctPage* page, TPicture* image) {
    bool ok = true;
    if (page->textPick || page->textExtract) {
        for (ctRow* row : page->rows)
            for (ctObject* o : row->members) o->cls = oc::kTextMember;
        for (int32_t i = 0; i < page->objectCount; ++i) {
            ctObject* o = page->objects[i];
            const bool text = o->cls == oc::kTextMember;
            if (page->textExtract ? !text : text) ok &= EraseObject(image, o) != 0;
        }
        return ok;
    }
    for (int32_t i = 0; i < page->objectCount; ++i) {
        ctObject* o = page->objects[i];
        if (DeletedByRule(o->cls)) ok &= EraseObject(image, o) != 0;
    }
    return ok;
}

}  // namespace

int32_t content_box(ctLevel* level, int32_t xStart, int32_t yStart, int32_t minWidth,
                    int32_t minHeight, double box[4]) {
    double x0 = xStart, y0 = yStart, x1 = 0, y1 = box[3];
    int32_t n = 0;
    for (int32_t i = 0; i < level->count; ++i) {
        ctObject o = *level->array[i];
        if (o.transposed) SwapObjectAxes(&o);
        if (o.height < minHeight && o.width < minWidth) continue;
        x0 = std::min<double>(x0, o.xmin);
        y0 = std::min<double>(y0, o.ymin);
        x1 = std::max<double>(x1, o.xmax);
        y1 = std::max<double>(y1, o.ymax);
        ++n;
    }
    box[0] = x0, box[1] = y0, box[2] = x1, box[3] = y1;
    return n;
}

int32_t EraseObject(TPicture* image, ctObject* o) {
    if (o->transposed) SwapObjectAxes(o);
    if (o->width == 1 || o->height == 1) {
        for (int32_t y = o->ymin; y <= o->ymax; ++y)
            if (!PutRowSpanTPicture(image, y, o->xmin, o->xmax, kWhite)) return 0;
        return 1;
    }
    return PickObjectsInBox(nullptr, image, o);
}

int32_t AnalyzePage(ctPage* page, TPicture* image) {
    ctLevel* l0 = Level0(page);
    level_classify(l0, 0);
    page->lineHeavy = l0->lineMass;
    const int32_t side = page->dpi / 64 + 1;
    content_box(l0, page->width, page->height, side, side, page->bigBox);
    grid_free(&page->grid);
    if (!grid_build(l0, 0, 1, std::max(page->xmax, page->ymax), &page->grid)) return 0;
    picture_step(page);
    noise_step(page);
    if (page->cleanMode && !page->textPick && !page->textExtract) {
        read_ftab_params_h(page);
        read_ftab_params_v(page);
    }
    // Without rows the text would be erased with the noise: a failed row search ends the
    // analysis before anything is erased.
    if (!find_rows(page)) return 0;
    region_step(page);
    clean_rows(page);
    column_step(page);
    margin_step(page);
    outside_step(page);
    return final_step(page, image) ? 1 : 0;
}

}  // namespace zun::cleantool
