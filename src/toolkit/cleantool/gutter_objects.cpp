// Gutter objects and page polygons.
//
// The dark gutter and the page edges of a scanned book opening are large objects that hug the
// border of the page's content box. Each such object is moved out of the page into a picture of
// its own and cut into strips (see strips.cpp); the candidate strips give the page edges (the
// inner side of a border band, 3 pixels in) and the crease (the middle of the gutter band), from
// which one or two page polygons are made. Finally each object goes back into the page, or is
// removed as page edge with whatever touches it put back.
#include <algorithm>

#include "toolkit/cleantool/spread.h"
#include "toolkit/kestrix/rast/rast.h"

namespace zun::cleantool {

using namespace zun::kestrix;
namespace oc = object_class;

namespace {

constexpr double kCreaseShare = 2.5;
constexpr int32_t kEdgeInset = 3;
constexpr int32_t kCompactRatio = 4;
constexpr int32_t kContentMinMass = 5;

void StartPolygons(ctPage* page, ctSpread* s) {
    for (auto& poly : s->pages) {
        poly[0] = {double(page->xmin), double(page->ymin)};
        poly[1] = {double(page->xmax), double(page->ymin)};
        poly[2] = {double(page->xmax), double(page->ymax)};
        poly[3] = {double(page->xmin), double(page->ymax)};
    }
}

// Puts the record's pixels back into the page.
void GiveBack(ctPage* page, ctGutter* g) {
    if (g->image) {
        rastOrImage(page->image, g->image, 0);
        rastClearImage(g->image);
    }
    g->out = 0;
}

bool IsPicture(const ctPage* page, const ctObject* o) {
    const int32_t c = page->textHeightMax;
    const bool large =
        (o->height >= c && o->width >= c / 2) || (o->width >= c && o->height >= c / 2);
    const bool solid = int64_t{o->mass} > int64_t{o->width} * o->height / 2;
    const int32_t lo = std::min(o->width, o->height), hi = std::max(o->width, o->height);
    return large && solid && hi < kCompactRatio * lo;
}

bool FarFromSides(const ctPage* page, const ctObject* o) {
    const double h = page->dpi / 2;
    const double* b = page->bigBox;
    return o->xmin - b[0] > h && o->ymin - b[1] > h && b[2] - o->xmax > h && b[3] - o->ymax > h;
}

}  // namespace

int32_t find_spread(ctPage* page, int32_t mode) {
    ctLevel* l0 = Level0(page);
    const int32_t minSide = page->dpi / 64 + 1;
    const int32_t W = static_cast<int32_t>(l0->image->width);
    const int32_t H = static_cast<int32_t>(l0->image->height);
    int32_t x0 = W, y0 = H, x1 = 0, y1 = 0, n = 0;
    for (int32_t i = 0; i < l0->count; ++i) {
        const ctObject* o = l0->array[i];
        if (o->width < minSide && o->height < minSide) continue;
        x0 = std::min(x0, o->xmin), y0 = std::min(y0, o->ymin);
        x1 = std::max(x1, o->xmax), y1 = std::max(y1, o->ymax);
        ++n;
    }
    if (n == 0 || x1 <= x0 || y1 <= y0) return 0;
    if (x1 - x0 < page->dpi || y1 - y0 < page->dpi) return 0;
    page->bigBox[0] = x0, page->bigBox[1] = y0, page->bigBox[2] = x1, page->bigBox[3] = y1;
    FindGutterObjects(page, mode);
    return 1;
}

ctGutter* NewGutterObject(ctPage* page) {
    if (!page->spread) {
        page->spread = new ctSpread{};
        StartPolygons(page, page->spread);
    }
    auto* g = new ctGutter{};
    g->image = rastAllocRegisterImage(page->image);
    if (!g->image) {
        // Only this record goes: earlier records hold the only copy of pixels moved out.
        delete g;
        return nullptr;
    }
    // At least one pixel per sample step, so that pages below 10 dpi can be sampled.
    g->sampleStep = std::max(page->dpi / 10, 1);
    g->maxSamples = std::max(page->width, page->height) / g->sampleStep;
    page->spread->objects.insert(page->spread->objects.begin(), g);
    return g;
}

int32_t FindGutterObjects(ctPage* page, int32_t mode) {
    const double bw = page->bigBox[2] - page->bigBox[0], bh = page->bigBox[3] - page->bigBox[1];
    page->creaseMinX = mode == 1 ? static_cast<int32_t>(bw / kCreaseShare) : bw / 2;
    page->creaseMinY = mode == 1 ? static_cast<int32_t>(bh / kCreaseShare) : bh / 2;
    const int32_t e = static_cast<int32_t>(page->creaseMinX);
    const int32_t a = static_cast<int32_t>(page->creaseMinY);
    ctLevel* l0 = Level0(page);
    int32_t total = 0;
    for (int32_t i = 0; i < l0->count; ++i) {
        ctObject* o = l0->array[i];
        if (o->height < a && o->width < e) continue;
        if (IsPicture(page, o) || FarFromSides(page, o)) continue;
        ctGutter* g = NewGutterObject(page);
        if (!g) continue;
        o->cls = oc::kGutterCandidate;
        g->object = o;
        if (!PickObjectsInBox(g->image, page->image, o)) continue;
        g->out = 1;
        const gPoint unused{};
        g->transposed = rastDiagonalMirrorImage(g->image, &unused, 1);
        if (!g->transposed) continue;
        total += gutter_object_strips(page);
    }
    if (total > 0) MakePagePolygons(page, choose_crease(page));
    return total;
}

void MakePagePolygons(ctPage* page, const ctStrip* G) {
    ctSpread* s = page->spread;
    const double* b = page->bigBox;
    double L = b[0], L2 = b[0], T = b[1], T2 = b[1], R = b[2], R2 = b[2], B = b[3], B2 = b[3];
    double V1 = 0, V2 = 0, H1 = 0, H2 = 0;
    s->orientation = 0;
    for (ctGutter* g : s->objects)
        for (const ctStrip& st : g->strips) {
            if (!IsCandidate(st.kind)) continue;
            switch (st.sector) {
                case 0:
                    T = st.endA2.y + kEdgeInset, T2 = st.endB2.y + kEdgeInset;
                    break;
                case 2:
                    B2 = st.endA1.y - kEdgeInset, B = st.endB1.y - kEdgeInset;
                    break;
                case 3:
                    L = st.endA2.x + kEdgeInset, L2 = st.endB2.x + kEdgeInset;
                    break;
                case 5:
                    R = st.endA1.x - kEdgeInset, R2 = st.endB1.x - kEdgeInset;
                    break;
                case 1:
                    V1 = (st.endA2.y + st.endA1.y) / 2, V2 = (st.endB2.y + st.endB1.y) / 2;
                    if (&st == G) s->orientation = 1;
                    break;
                case 4:
                    H1 = (st.endA2.x + st.endA1.x) / 2, H2 = (st.endB2.x + st.endB1.x) / 2;
                    if (&st == G) s->orientation = 2;
                    break;
                default:
                    break;
            }
        }
    gPoint* p1 = s->pages[0];
    gPoint* p2 = s->pages[1];
    switch (s->orientation) {
        case 0:
            p1[0] = {L, T}, p1[1] = {R, T2}, p1[2] = {R2, B}, p1[3] = {L2, B2};
            break;
        case 1:
            p1[0] = {L, T}, p1[1] = {R, T2}, p1[2] = {(R + R2) * 0.5, V2},
            p1[3] = {(L + L2) * 0.5, V1};
            p2[0] = {(L + L2) * 0.5, V1}, p2[1] = {(R + R2) * 0.5, V2}, p2[2] = {R2, B},
            p2[3] = {L2, B2};
            break;
        default:
            p1[0] = {L, T}, p1[1] = {H1, (T + T2) * 0.5}, p1[2] = {H2, (B + B2) * 0.5},
            p1[3] = {L2, B2};
            p2[0] = {H1, (T + T2) * 0.5}, p2[1] = {R, T2}, p2[2] = {R2, B},
            p2[3] = {H2, (B + B2) * 0.5};
            break;
    }
}

int32_t ClassifyGutterObjects(ctPage* page) {
    if (!page->spread) return 0;
    ctLevel* l0 = Level0(page);
    for (ctGutter* g : page->spread->objects) {
        if (!g->object || g->object->cls != oc::kGutterCandidate) continue;
        ctObject* o = g->object;
        o->cls = 0;
        ctStrip* strip = nullptr;
        for (ctStrip& st : g->strips)
            if (IsCandidate(st.kind)) {
                strip = &st;
                break;
            }
        if (!strip) {
            o->cls = oc::kNotText;
            GiveBack(page, g);
            continue;
        }
        if (strip->kind == strip_kind::kUniform) {
            const int32_t w3 = o->width / 3, h3 = o->height / 3;
            const int32_t x0 = o->xmin + w3, x1 = o->xmin + 2 * w3;
            const int32_t y0 = o->ymin + h3, y1 = o->ymin + 2 * h3;
            bool content = false;
            for (int32_t i = 0; i < l0->count && !content; ++i) {
                const ctObject* p = l0->array[i];
                content = p->mass >= kContentMinMass && p->xmin <= x1 && p->xmax >= x0 &&
                          p->ymin <= y1 && p->ymax >= y0;
            }
            if (content) {
                o->cls = oc::kGutterContent;
                strip->kind = strip_kind::kHollow;
                GiveBack(page, g);
                continue;
            }
        }
        o->cls = oc::kKeep;
        if (page->textPick)
            GiveBack(page, g);
        else
            RemoveBorderObjects(page, g);
    }
    return 1;
}

}  // namespace zun::cleantool
