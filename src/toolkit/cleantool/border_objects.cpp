// Border objects: which pixels of a dark scan border or gutter shadow are border (removed) and
// which are page content touching it (put back).
//
// The dark bands (crease candidates and rejected strips) make a removal mask over the object.
// Cut rectangles are then cleared from the mask: what bulges out of a band's straight edge for
// three quarters of an inch or more (text or a line touching the border), what a band's linked
// strips carry beyond it, and what lies where two bands cross. The object less the mask goes back
// into the page. Coordinates are page pixels; a horizontal strip runs along x.
#include <algorithm>

#include "toolkit/cleantool/spread.h"
#include "toolkit/kestrix/rast/rast.h"

namespace zun::cleantool {

using namespace zun::kestrix;
namespace sk = strip_kind;

namespace {

constexpr double kThird = 0.33333;

struct Extremes {
    int32_t holes = 0;
    const ctSample* narrowest = nullptr;
    const ctSample* widest = nullptr;
    const ctSample* latestStart = nullptr;
    const ctSample* earliestStart = nullptr;
    const ctSample* earliestEnd = nullptr;
    const ctSample* latestEnd = nullptr;
};

bool sample_extremes(const ctStrip& st, Extremes& e) {
    e = Extremes{};
    for (const ctSample& s : st.samples) {
        if (s.span <= 0) {
            ++e.holes;
            continue;
        }
        if (!e.narrowest || s.span < e.narrowest->span) e.narrowest = &s;
        if (!e.widest || s.span > e.widest->span) e.widest = &s;
        if (!e.latestStart || s.firstInk > e.latestStart->firstInk) e.latestStart = &s;
        if (!e.earliestStart || s.firstInk < e.earliestStart->firstInk) e.earliestStart = &s;
        if (!e.earliestEnd || s.lastEnd < e.earliestEnd->lastEnd) e.earliestEnd = &s;
        if (!e.latestEnd || s.lastEnd > e.latestEnd->lastEnd) e.latestEnd = &s;
    }
    return e.narrowest != nullptr;
}

struct Box {
    int32_t x0, y0, x1, y1;
};

// The work of one object: the page, the record, the mask and whether anything was cut.
struct Border {
    ctPage* page;
    ctGutter* R;
    TPicture* mask = nullptr;
    bool cut = false;
    bool failed = false;

    bool horizontal(size_t index) const { return static_cast<int32_t>(index) < R->hCount; }
    void fill_clamped(Box b) {
        const gExtents e{double(std::max(b.x0, 0)), double(std::max(b.y0, 0)),
                         double(std::min(b.x1, page->width - 1)),
                         double(std::min(b.y1, page->height - 1))};
        if (e.xmin > e.xmax || e.ymin > e.ymax) return;
        if (!rastDrawFilledRectangle(mask, &e, &page->gc)) failed = true;
    }
    void addCut(Box b) {
        fill_clamped(b);
        cut = true;
    }
};

// The thirds of the content box that a strip's box reaches.
struct Reach {
    bool top, bottom, left, right;
};

Reach ReachOf(const ctPage* page, const ctStrip& st) {
    const double* b = page->bigBox;
    const double w = b[2] - b[0], h = b[3] - b[1];
    if (w <= 0 || h <= 0) return {false, false, false, false};
    return {st.ymin <= b[1] + kThird * h, st.ymax >= b[3] - kThird * h,
            st.xmin <= b[0] + kThird * w, st.xmax >= b[2] - kThird * w};
}

Box cut_box(const Border& k, const ctSample& F, const ctSample& L, const ctSample& N, int32_t m,
            bool horizontal) {
    const int32_t lo = std::min(F.firstInk, L.firstInk), hi = std::max(F.lastEnd, L.lastEnd);
    int32_t c0, c1;
    if ((N.firstInk + N.lastEnd) / 2 < (lo + hi) / 2) {
        c0 = lo + N.span - 1;
        c1 = hi;
    } else {
        c0 = lo;
        c1 = lo + std::max(hi - lo + 1, m) - N.span + 1;
    }
    const int32_t step = k.R->sampleStep;
    const int32_t a0 = std::max(F.position - step / 2, 0), a1 = L.position + step / 2;
    return horizontal ? Box{a0, c0, a1, c1} : Box{c0, a0, c1, a1};
}

void side_cuts(Border& k, const ctStrip& st, bool horizontal, const Extremes& e, int32_t minRun,
               int32_t limit, bool startSide) {
    const int32_t spread = startSide ? e.latestStart->firstInk - e.earliestStart->firstInk
                                     : e.latestEnd->lastEnd - e.earliestEnd->lastEnd;
    if (spread < limit) return;
    const int32_t threshold =
        startSide ? e.latestStart->firstInk - limit : e.earliestEnd->lastEnd + limit;
    auto bulges = [&](const ctSample& s) {
        return s.span > 0 && (startSide ? s.firstInk <= threshold : s.lastEnd >= threshold);
    };
    const auto& S = st.samples;
    const int32_t dpiHalf = static_cast<int32_t>(k.page->dpi * 0.5);
    for (size_t i = 0; i < S.size();) {
        if (!bulges(S[i])) {
            ++i;
            continue;
        }
        size_t j = i;
        int64_t spans = 0;
        while (j < S.size() && bulges(S[j])) spans += S[j++].span;
        const int32_t n = static_cast<int32_t>(j - i);
        const int32_t mean = static_cast<int32_t>(spans / n);
        bool take = n >= minRun;
        if (take && j == S.size()) {
            const ctSample* before = i > 0 ? &S[i - 1] : nullptr;
            take = !before || before->span <= 0 || mean - before->span > dpiHalf;
        }
        if (take) k.addCut(cut_box(k, S[i], S[j - 1], *e.narrowest, mean, horizontal));
        i = j;
    }
}

void end_cuts(Border& k, const ctStrip& st, size_t index, const Extremes& e) {
    const Reach r = ReachOf(k.page, st);
    const bool horizontal = k.horizontal(index);
    bool near = horizontal ? !r.top : !r.left;
    bool far = horizontal ? !r.bottom : !r.right;
    if (!near && !far) near = far = true;
    const int32_t dpi = k.page->dpi;
    const int32_t minRun = static_cast<int32_t>((dpi + 1) / k.R->sampleStep * 0.75);
    const int32_t limit = -static_cast<int32_t>(-dpi * 0.5) - 1;
    if (near) side_cuts(k, st, horizontal, e, minRun, limit, true);
    if (far) side_cuts(k, st, horizontal, e, minRun, limit, false);
}

// Trims the box across a band to the side of the band's narrowest ink away from the box middle.
void TrimAcross(Box& b, const ctSample& N, bool acrossIsY) {
    int32_t& lo = acrossIsY ? b.y0 : b.x0;
    int32_t& hi = acrossIsY ? b.y1 : b.x1;
    const int32_t middle = (lo + hi) / 2;
    if (N.firstInk < middle)
        lo = N.lastEnd;
    else
        hi = N.firstInk;
    if (lo > hi) std::swap(lo, hi);
}

void crossing_cuts(Border& k, const ctStrip& V, size_t index, int32_t limit) {
    Extremes ev;
    if (!sample_extremes(V, ev)) return;
    for (const ctStripLink& l : k.R->links) {
        if (l.vIndex != index || l.hIndex >= k.R->strips.size()) continue;
        const ctStrip& H = k.R->strips[l.hIndex];
        if (!(H.kind & 1)) continue;
        Box b{std::max(V.xmin, H.xmin), std::max(V.ymin, H.ymin), std::min(V.xmax, H.xmax),
              std::min(V.ymax, H.ymax)};
        if (b.x1 - b.x0 < limit || b.y1 - b.y0 < limit) continue;
        Extremes eh;
        TrimAcross(b, *ev.narrowest, false);
        if (sample_extremes(H, eh)) TrimAcross(b, *eh.narrowest, true);
        if (b.x1 - b.x0 >= limit && b.y1 - b.y0 >= limit) k.addCut(b);
    }
}

bool link_cuts(Border& k, ctStrip& S, size_t index) {
    if (k.R->links.empty()) return true;
    Extremes e;
    if (!sample_extremes(S, e)) return false;
    const bool horizontal = k.horizontal(index);
    auto& strips = k.R->strips;
    for (const ctStripLink& l : k.R->links) {
        if ((horizontal ? l.hIndex : l.vIndex) != index) continue;
        const size_t t = horizontal ? l.vIndex : l.hIndex;
        if (t >= strips.size()) continue;
        ctStrip& T = strips[t];
        if (IsCandidate(T.kind) || T.used) continue;
        T.used = 1;
        Box b{T.xmin, T.ymin, T.xmax, T.ymax};
        for (const ctStripLink& m : k.R->links) {
            if ((horizontal ? m.vIndex : m.hIndex) != t) continue;
            const size_t u = horizontal ? m.hIndex : m.vIndex;
            if (u >= strips.size() || strips[u].kind != sk::kNone || strips[u].used) continue;
            strips[u].used = 1;
            b = {std::min(b.x0, strips[u].xmin), std::min(b.y0, strips[u].ymin),
                 std::max(b.x1, strips[u].xmax), std::max(b.y1, strips[u].ymax)};
        }
        // The box must cross the band's narrowest ink; it keeps the part beyond the band.
        const int32_t lo = horizontal ? b.y0 : b.x0, hi = horizontal ? b.y1 : b.x1;
        if (hi < e.narrowest->firstInk || lo > e.narrowest->lastEnd) continue;
        TrimAcross(b, *e.narrowest, horizontal);
        for (size_t o = 0; o < strips.size(); ++o) {
            const ctStrip& O = strips[o];
            if (o == index || !(IsCandidate(O.kind) || O.kind == sk::kRejected)) continue;
            if (O.xmax < b.x0 || O.xmin > b.x1 || O.ymax < b.y0 || O.ymin > b.y1) continue;
            Extremes eo;
            if (sample_extremes(O, eo)) TrimAcross(b, *eo.narrowest, k.horizontal(o));
        }
        k.addCut(b);
    }
    return true;
}

bool Removes(int32_t kind) {
    return kind == sk::kCandidate || kind == sk::kUniform || kind == sk::kRejected;
}

bool BuildMask(Border& k) {
    bool allCandidates = true;
    for (const ctStrip& st : k.R->strips) allCandidates &= IsCandidate(st.kind);
    if (allCandidates) return rastOrImage(k.mask, k.R->image, 0) != 0;
    for (const ctStrip& st : k.R->strips) {
        if (!Removes(st.kind)) continue;
        const Reach r = ReachOf(k.page, st);
        k.fill_clamped({r.left ? 0 : st.xmin, r.top ? 0 : st.ymin,
                        r.right ? k.page->width - 1 : st.xmax,
                        r.bottom ? k.page->height - 1 : st.ymax});
    }
    return !k.failed && rastAndImage(k.mask, k.R->image, 0) != 0;
}

bool Cuts(Border& k) {
    const int32_t dpi = k.page->dpi;
    for (size_t i = 0; i < k.R->strips.size(); ++i) {
        ctStrip& st = k.R->strips[i];
        if (!Removes(st.kind)) continue;
        if (!link_cuts(k, st, i)) return false;
        const bool large = st.xmax - st.xmin + 1 > dpi / 2 && st.ymax - st.ymin + 1 > dpi / 2;
        if (st.kind != sk::kRejected && !large) continue;
        if (!k.horizontal(i) && k.R->links.size() > 1) crossing_cuts(k, st, i, dpi / 2);
        Extremes e;
        if (sample_extremes(st, e)) end_cuts(k, st, i, e);
    }
    for (ctStrip& st : k.R->strips) {
        const bool clears =
            st.kind == sk::kNone || st.kind == sk::kHollow || st.kind == sk::kRejected;
        if (!clears || st.used) continue;
        k.fill_clamped({st.xmin, st.ymin, st.xmax, st.ymax});
        k.cut = true;
    }
    return !k.failed;
}

bool PutBack(Border& k) {
    if (!k.cut) return true;
    TPicture* copy = rastCopyImage(k.R->image);
    if (!copy) return false;
    const bool ok = rastAndNotImage(copy, k.mask, 0) && rastOrImage(k.page->image, copy, 1);
    rastFreeImage(copy);
    return ok;
}

}  // namespace

int32_t RemoveBorderObjects(ctPage* page, ctGutter* R) {
    bool any = false;
    for (const ctStrip& st : R->strips) any |= st.kind == sk::kCandidate;
    if (R->strips.empty() || !any || !R->image) {
        R->out = 0;
        return 1;
    }
    Border k{page, R};
    k.mask = rastAllocRegisterImage(page->image);
    const int32_t colour = rastGetGCColor(&page->gc);
    for (ctStrip& st : R->strips) st.used = 0;
    bool ok = k.mask != nullptr;
    if (ok) {
        rastSetGCColor(&page->gc, 1);
        ok = BuildMask(k);
        rastSetGCColor(&page->gc, 0);
        ok = ok && Cuts(k);
        rastSetGCColor(&page->gc, colour);
        ok = ok && PutBack(k);
    }
    rastSetGCColor(&page->gc, colour);
    rastFreeImage(k.mask);
    // On failure nothing of the object is lost: all of it goes back into the page.
    if (!ok) rastOrImage(page->image, R->image, 0);
    R->out = 0;
    return ok ? 1 : 0;
}

}  // namespace zun::cleantool
