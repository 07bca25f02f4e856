// Crease lines and two-page spreads: the strips of a gutter object.
//
// A gutter object's picture is cut into straight strips of inked 32 x 32 tiles, once as it stands
// (horizontal strips) and once transposed (vertical strips). Each strip is cut across every tenth
// of an inch; a cut's span is the extent of its ink. A band whose cuts are mostly solid and of one
// dominant span wider than a pen line is a crease candidate; one whose span hardly varies along
// its length is a uniform candidate (a shadow, not a border with text against it). End cuts, the
// ink at the strip's first and last well-measured cut, place the band on the page.
#include <algorithm>
#include <cstdlib>

#include "toolkit/cleantool/spread.h"
#include "toolkit/kestrix/picture/row_access.h"
#include "toolkit/kestrix/rast/rast.h"

namespace zun::cleantool {

using namespace zun::kestrix;
namespace sk = strip_kind;

namespace {

constexpr int32_t kTile = 32;
constexpr int32_t kMaxPeaks = 3;
constexpr int32_t kManyStrips = 10;
constexpr int32_t kSectorCandidates = 20;
constexpr int32_t kRejectWidth = 20;

bool IsHorizontal(const ctGutter* g, size_t index) {
    return static_cast<int32_t>(index) < g->hCount;
}

// Finds the strips of one picture (the transposed one gives vertical strips) in found order.
std::vector<ctStrip> strips_find(ctGutter* g, const TPicture* pic, int32_t minRun, bool transposed,
                                 int32_t pageW, int32_t pageH) {
    std::vector<ctStrip> found;
    const auto rows = static_cast<int32_t>(pic->tileRows);
    const auto cols = static_cast<int32_t>(pic->tileColumns);
    const int32_t rowDpiTiles = static_cast<int32_t>(pic->rowDpi) / kTile;
    bool open = false;
    int32_t s0 = 0, s1 = 0, firstRow = 0, lastRow = 0, need = minRun;
    // Stores the open strip; the next one must again run for minRun rows.
    auto strip_add = [&]() {
        ctStrip st{};
        st.xmin = s0 * kTile;
        st.ymin = firstRow * kTile;
        st.xmax = s1 * kTile - 1;
        st.ymax = lastRow * kTile + kTile - 1;
        if (transposed) {
            std::swap(st.xmin, st.ymin);
            std::swap(st.xmax, st.ymax);
        }
        st.xmax = std::min(st.xmax, pageW - 1);
        st.ymax = std::min(st.ymax, pageH - 1);
        st.samples.reserve(static_cast<size_t>(std::max(g->maxSamples, 0)));
        found.push_back(std::move(st));
        open = false;
        need = minRun;
    };
    for (int32_t r = 0; r < rows; ++r) {
        bool extended = false;
        int32_t c = 0;
        while (c < cols) {
            while (c < cols && SlotIsWhite(SlotAt(pic, c, r))) ++c;
            const int32_t start = c;
            while (c < cols && !SlotIsWhite(SlotAt(pic, c, r))) ++c;
            const int32_t end = c, run = end - start;
            if (run == 0 || run < need) continue;
            if (!open) {
                open = true;
                s0 = start, s1 = end, firstRow = lastRow = r;
                extended = true;
                break;
            }
            if (start <= s1 && end >= s0) {
                const int32_t width = s1 - s0;
                s0 = std::min(s0, start), s1 = std::max(s1, end);
                if (run > 2 * width) {
                    need = (run + width) / 2;
                    if (r - firstRow >= rowDpiTiles) firstRow = r;
                }
                lastRow = r;
                extended = true;
            }
        }
        // A row that does not extend the open strip closes it; the next strip opens on a later
        // row.
        if (!extended && open) strip_add();
    }
    if (open) strip_add();
    return found;
}

void AddLinks(ctGutter* g) {
    for (size_t v = static_cast<size_t>(g->hCount); v < g->strips.size(); ++v)
        for (size_t h = 0; h < static_cast<size_t>(g->hCount); ++h) {
            const ctStrip& V = g->strips[v];
            const ctStrip& Hs = g->strips[h];
            if (Hs.xmax < V.xmin || Hs.xmin > V.xmax || Hs.ymax < V.ymin || Hs.ymin > V.ymax)
                continue;
            ctStripLink l{};
            l.hPos = std::abs(Hs.xmin - V.xmin) <= kTile   ? 8
                     : std::abs(Hs.xmax - V.xmax) <= kTile ? 16
                                                           : 12;
            l.vPos = std::abs(Hs.ymin - V.ymin) <= kTile   ? 1
                     : std::abs(Hs.ymax - V.ymax) <= kTile ? 3
                                                           : 2;
            l.code = static_cast<uint8_t>(l.hPos + l.vPos);
            l.hIndex = static_cast<uint8_t>(std::min<size_t>(h, 255));
            l.vIndex = static_cast<uint8_t>(std::min<size_t>(v, 255));
            g->links.push_back(l);
        }
}

// One cut across the strip: its ink extent and the white between its runs.
ctSample Cut(const TPicture* pic, int32_t line, int32_t lo, int32_t hi,
             std::vector<int32_t>& runs) {
    ctSample s{};
    GetRowRunsTPicture(pic, static_cast<uint32_t>(line), runs.data(), static_cast<uint32_t>(lo),
                       static_cast<uint32_t>(std::max(hi, lo)), nullptr);
    if (runs[0] == kSlineEnd) {
        s.firstInk = s.lastEnd = lo;
        s.span = 1;
        return s;
    }
    int32_t ink = 0, last = 0;
    for (const int32_t* r = runs.data(); r[0] != kSlineEnd; r += 2) {
        ink += r[1] - r[0];
        last = r[1];
    }
    s.firstInk = runs[0];
    s.lastEnd = last;
    s.span = static_cast<int16_t>(std::min(last - runs[0] + 1, 32767));
    s.gaps = static_cast<int16_t>(std::min(last - runs[0] - ink, 32767));
    return s;
}

bool strip_sample(ctPage*, ctGutter* g, size_t index) {
    ctStrip& st = g->strips[index];
    const bool horizontal = IsHorizontal(g, index);
    const TPicture* pic = horizontal ? g->transposed : g->image;
    const int32_t a = horizontal ? st.xmin : st.ymin, b = horizontal ? st.xmax : st.ymax;
    const int32_t lo = horizontal ? st.ymin : st.xmin, hi = (horizontal ? st.ymax : st.xmax) - 1;
    const int32_t f = b - a - 1;
    int32_t n = std::min((f - g->sampleStep + 1) / g->sampleStep, g->maxSamples);
    if (n % 2 == 0) --n;
    st.samples.clear();
    std::vector<int32_t> runs(static_cast<size_t>(pic->width) + kSlineSpare + 3);
    const int32_t gap = n > 0 ? (f + 1) / (n + 1) : 0;
    for (int32_t k = 0; k < n; ++k) {
        const int32_t at = (a + b - 1) / 2 - gap * (n / 2) + k * gap;
        int32_t weight = 1;
        for (const ctStripLink& l : g->links) {
            const size_t other = horizontal ? l.vIndex : l.hIndex;
            if ((horizontal ? l.hIndex : l.vIndex) != index || other >= g->strips.size()) continue;
            const ctStrip& o = g->strips[other];
            if (horizontal ? (at >= o.xmin && at <= o.xmax) : (at >= o.ymin && at <= o.ymax))
                weight = -1;
        }
        ctSample s = Cut(pic, at, lo, hi, runs);
        s.position = at;
        s.span = static_cast<int16_t>(s.span * weight);
        st.samples.push_back(s);
    }
    // The span histogram has a bin for every span up to the whole thickness.
    const int32_t thickness = hi + 1 - lo;
    const int32_t bins = std::max(thickness, 0) + 2;
    std::vector<int32_t> hist(static_cast<size_t>(bins), 0), tmp(static_cast<size_t>(bins), 0);
    for (const ctSample& s : st.samples)
        if (s.span > 0 && s.span < bins) ++hist[s.span];
    const int32_t w = thickness < 150 ? 2 : thickness / 50;
    hist_smooth(hist.data(), tmp.data(), bins, w - 1);
    for (int32_t k = 0; k < kMaxPeaks; ++k) {
        int32_t count = 0;
        st.peaks[k][0] = hist_take_peak(hist.data(), bins, 0, &count);
        st.peaks[k][1] = count;
    }
    st.width = st.peaks[0][0];
    st.length = b - a;
    return true;
}

// ---- Classification ----

bool Within(int32_t span, int32_t v, int32_t t) {
    return std::abs(span - v) <= t;
}

bool UniformCrease(const ctPage* page, const ctStrip& st, int32_t v, int32_t u, int32_t* t,
                   int32_t* jumpsOut) {
    std::vector<const ctSample*> pos;
    for (const ctSample& s : st.samples)
        if (s.span > 0) pos.push_back(&s);
    if (pos.size() < 4) return false;
    *t = v < 150 ? 2 : v / 50;
    const int32_t s0 = pos[0]->span;
    if (s0 < page->dpi / 12 || u - s0 > *t) return false;
    for (const ctSample* s : {pos[1], pos[pos.size() - 2], pos[pos.size() - 1]})
        if (std::abs(s->span - s0) > *t) return false;
    int32_t holes = 0, firstJumps = 0, lastJumps = 0;
    for (size_t k = 1; k < st.samples.size(); ++k) {
        const ctSample& s = st.samples[k];
        const ctSample& p = st.samples[k - 1];
        if (s.span <= 0) {
            ++holes;
            continue;
        }
        if (s0 - s.span > *t) {
            if (std::abs(s.firstInk - p.firstInk) > *t) ++firstJumps;
            if (std::abs(s.lastEnd - p.lastEnd) > *t) ++lastJumps;
        }
    }
    *jumpsOut = std::max(firstJumps, lastJumps);
    return holes == 0 && !(firstJumps > 0 && lastJumps > 0);
}

ctPoint32 Across(bool horizontal, int32_t position, int32_t value) {
    return horizontal ? ctPoint32{position, value} : ctPoint32{value, position};
}

void EndCuts(ctStrip& st, bool horizontal, int32_t v, int32_t t) {
    if (st.samples.empty()) return;
    const ctSample* A = nullptr;
    for (int32_t c = std::max(t, 1); !A && c <= (1 << 20); c *= 2)
        for (const ctSample& s : st.samples)
            if (s.span > 0 && Within(s.span, v, c)) {
                A = &s;
                break;
            }
    if (!A) A = &st.samples.front();
    const ctSample* B = A;
    for (const ctSample* s = A; s <= &st.samples.back(); ++s)
        if (s->span > 0 && Within(s->span, v, t)) B = s;
    const int32_t first = st.samples.front().position, last = st.samples.back().position;
    st.endA1 = Across(horizontal, first, A->firstInk);
    st.endA2 = Across(horizontal, first, A->lastEnd);
    st.endB1 = Across(horizontal, last, B->firstInk);
    st.endB2 = Across(horizontal, last, B->lastEnd);
}

void SectorAndDistance(const ctPage* page, ctStrip& st, bool horizontal) {
    const int32_t lo =
        horizontal ? std::min(st.endA1.y, st.endB1.y) : std::min(st.endA1.x, st.endB1.x);
    const int32_t hi =
        horizontal ? std::max(st.endA2.y, st.endB2.y) : std::max(st.endA2.x, st.endB2.x);
    const int32_t P = (lo + hi) / 2;
    const int32_t size = std::max((horizontal ? page->height : page->width) / 3, 1);
    const int32_t third = std::clamp(P / size, 0, 2);
    const int32_t bmin = horizontal ? st.ymin : st.xmin, bmax = horizontal ? st.ymax : st.xmax;
    st.sector = (horizontal ? 0 : 3) + third;
    st.distance = third == 0   ? lo - bmin
                  : third == 1 ? std::abs(P - (bmin + bmax + 1) / 2)
                               : bmax - hi;
}

void Reject(const ctPage* page, ctStrip& st, bool horizontal) {
    if (st.samples.empty()) return;
    const int32_t R0 = static_cast<int32_t>(horizontal ? page->bigBox[0] : page->bigBox[1]);
    const int32_t R1 = static_cast<int32_t>(horizontal ? page->bigBox[2] : page->bigBox[3]);
    const int32_t S = (R1 - R0) / 10;
    const int32_t aPos = st.samples.front().position, bPos = st.samples.back().position;
    const bool far = bPos - R1 > S;
    const bool near = aPos - R0 > S;
    const int32_t aWidth = horizontal ? st.endA2.y - st.endA1.y : st.endA2.x - st.endA1.x;
    const int32_t bWidth = horizontal ? st.endB2.y - st.endB1.y : st.endB2.x - st.endB1.x;
    if ((far && bWidth > kRejectWidth) || (!far && near && aWidth > kRejectWidth) || (far && near))
        st.kind = sk::kRejected;
}

int32_t strip_classify(ctPage* page, ctStrip& st, bool vertical) {
    const bool horizontal = !vertical;
    int32_t minWidth = page->dpi < 320 ? 15 : page->dpi / 20;
    const int32_t shortSide = std::min(page->width, page->height);
    const int32_t longSide = std::max(page->width, page->height);
    if (shortSide < 7 * page->dpi || longSide < 9 * page->dpi) minWidth *= 2;
    page->stripMinWidth = minWidth;
    int32_t solid = 0, hollow = 0, u = 0;
    for (const ctSample& s : st.samples) {
        if (s.span <= 0) continue;
        if (s.gaps < s.span - s.gaps)
            ++solid;
        else
            ++hollow;
        u = std::max<int32_t>(u, s.span);
    }
    if (solid <= 6 || solid < 4 * hollow) return st.kind;
    const int32_t v = st.width;
    const int32_t acrossSize = horizontal ? st.ymax - st.ymin + 1 : st.xmax - st.xmin + 1;
    int32_t t = acrossSize < 150 ? 2 : acrossSize / 50;
    if (v > minWidth) {
        st.kind = sk::kCandidate;
    } else if (v > minWidth / 2) {
        t = v < 15 ? 2 : v / 5;
        // A thin band may be uneven, as scan borders are: only a cut more than twice the band's
        // width off (a crossing, a blot) votes against it.
        int32_t total = 0;
        for (const ctSample& s : st.samples) {
            if (s.span <= 0) continue;
            const bool off = !Within(s.span, v, t) && std::abs(s.span - v) > 2 * v;
            total += off ? -1 : 1;
        }
        if (total > 0) st.kind = sk::kCandidate;
    }
    if (st.kind == sk::kCandidate) {
        int32_t jumps = 0;
        if (UniformCrease(page, st, v, u, &t, &jumps)) {
            st.kind = sk::kUniform;
            if (jumps < static_cast<int32_t>(st.samples.size()) / 2) {
                int32_t gappy = 0;
                for (size_t k = 1; k + 1 < st.samples.size(); ++k) {
                    const ctSample& s = st.samples[k];
                    if (s.span > 0 && 4 * s.gaps >= s.span) ++gappy;
                }
                if (gappy > 2) st.kind = sk::kHollow;
            }
        }
    }
    EndCuts(st, horizontal, v, t);
    SectorAndDistance(page, st, horizontal);
    Reject(page, st, horizontal);
    return st.kind;
}

bool NearContentSide(const ctPage* page, const ctStrip& st) {
    const double h = page->dpi / 2;
    const double* b = page->bigBox;
    return std::abs(st.xmin - b[0]) <= h || std::abs(st.ymin - b[1]) <= h ||
           std::abs(b[2] - st.xmax) <= h || std::abs(b[3] - st.ymax) <= h;
}

int32_t strips_classify(ctPage* page, ctGutter* g) {
    for (size_t k = 0; k < g->strips.size(); ++k)
        if (!strip_sample(page, g, k)) return 0;
    int32_t count = 0;
    for (size_t k = 0; k < g->strips.size(); ++k) {
        ctStrip& st = g->strips[k];
        if (!NearContentSide(page, st)) continue;
        const bool horizontal = IsHorizontal(g, k);
        const int32_t length = horizontal ? st.xmax - st.xmin + 1 : st.ymax - st.ymin;
        if (length < (horizontal ? page->creaseMinX : page->creaseMinY)) continue;
        if (strip_classify(page, st, !horizontal) & 1) ++count;
    }
    if (static_cast<int32_t>(g->strips.size()) <= kManyStrips) return count;
    count = 0;
    for (ctStrip& st : g->strips) {
        if (!(st.kind & 1)) continue;
        if (st.width < page->dpi / 10)
            st.kind = sk::kNone;
        else
            ++count;
    }
    return count;
}

int32_t strips_refine_by_links(ctPage* page, ctGutter* g) {
    const int32_t minWidth = page->stripMinWidth;
    for (size_t h = 0; h < static_cast<size_t>(g->hCount); ++h) {
        ctStrip& H = g->strips[h];
        if (H.kind != sk::kCandidate) continue;
        bool linked = false;
        for (const ctStripLink& l : g->links) linked |= l.hIndex == h;
        if (!linked && H.width <= minWidth) {
            H.kind = sk::kRejected;
            continue;
        }
        for (const ctStripLink& l : g->links) {
            if (l.hIndex != h || (l.hPos != 8 && l.hPos != 16) || l.vIndex >= g->strips.size())
                continue;
            ctStrip& V = g->strips[l.vIndex];
            const bool wideCandidate = IsCandidate(V.kind) && V.width > minWidth;
            if (H.width > minWidth) {
                if (V.width <= minWidth) V.kind = sk::kCandidate;
            } else if (!wideCandidate) {
                H.kind = V.kind = sk::kRejected;
            }
        }
    }
    for (size_t v = static_cast<size_t>(g->hCount); v < g->strips.size(); ++v) {
        ctStrip& V = g->strips[v];
        if (V.kind != sk::kCandidate) continue;
        bool linked = false;
        for (const ctStripLink& l : g->links) linked |= l.vIndex == v;
        if (!linked && V.width <= minWidth) {
            V.kind = sk::kRejected;
            continue;
        }
        for (const ctStripLink& l : g->links) {
            if (l.vIndex != v || (l.vPos != 1 && l.vPos != 3) || l.hIndex >= g->strips.size())
                continue;
            ctStrip& H = g->strips[l.hIndex];
            if (IsCandidate(H.kind) || H.kind == sk::kRejected) continue;
            if (V.width > minWidth) {
                if (H.width <= minWidth) H.kind = sk::kCandidate;
            } else {
                H.kind = V.kind = sk::kRejected;
            }
        }
    }
    int32_t n = 0;
    for (const ctStrip& st : g->strips) n += st.kind == sk::kCandidate;
    return n;
}

}  // namespace

int32_t gutter_object_strips(ctPage* page) {
    ctGutter* g = page->spread->objects.front();
    const int32_t minRun = static_cast<int32_t>(page->dpi * 1.5 * 0.03125);
    std::vector<ctStrip> vertical =
        strips_find(g, g->transposed, std::max(minRun, 1), true, page->width, page->height);
    std::vector<ctStrip> horizontal =
        strips_find(g, g->image, std::max(minRun, 1), false, page->width, page->height);
    g->hCount = static_cast<int32_t>(horizontal.size());
    g->vCount = static_cast<int32_t>(vertical.size());
    g->strips.clear();
    for (auto it = horizontal.rbegin(); it != horizontal.rend(); ++it)
        g->strips.push_back(std::move(*it));
    for (auto it = vertical.rbegin(); it != vertical.rend(); ++it)
        g->strips.push_back(std::move(*it));
    AddLinks(g);
    const int32_t d = strips_classify(page, g);
    if (d < 1) return d;
    return d + strips_refine_by_links(page, g);
}

// A strip that spans the content from one side to the other at a gutter link; of those in a
// middle sector, the one with the smallest distance.
static const ctStrip* crease_spanning(ctPage* page) {
    ctSpread* s = page->spread;
    const double* b = page->bigBox;
    const ctStrip* spanning = nullptr;
    int32_t collected = 0;
    for (ctGutter* g : s->objects)
        for (const ctStripLink& l : g->links) {
            if (collected >= kSectorCandidates) break;
            const bool hStrip = l.code == 10 || l.code == 18;
            const bool vStrip = l.code == 13 || l.code == 15;
            if (!hStrip && !vStrip) continue;
            const size_t idx = hStrip ? l.hIndex : l.vIndex;
            if (idx >= g->strips.size()) continue;
            const ctStrip& st = g->strips[idx];
            const double q = page->dpi / 4.0, d = page->dpi;
            bool ok = false;
            if (l.code == 18) ok = std::abs(b[2] - st.xmax) <= q && std::abs(st.xmin - b[0]) <= d;
            if (l.code == 10) ok = std::abs(st.xmin - b[0]) <= q && std::abs(b[2] - st.xmax) <= d;
            if (l.code == 15) ok = std::abs(b[3] - st.ymax) <= q && std::abs(st.ymin - b[1]) <= d;
            if (l.code == 13) ok = std::abs(st.ymin - b[1]) <= q && std::abs(b[3] - st.ymax) <= d;
            if (!ok) continue;
            ++collected;
            if ((st.sector == 1 || st.sector == 4) &&
                (!spanning || st.distance < spanning->distance))
                spanning = &st;
        }
    return spanning;
}

// Otherwise a candidate of a middle sector (the page's wider one first) that lies near the
// centre and runs for at least half the content.
static const ctStrip* crease_pick(ctPage* page) {
    ctSpread* s = page->spread;
    const double* b = page->bigBox;
    const bool wide = page->width > page->height;
    for (int32_t sector : {wide ? 4 : 1, wide ? 1 : 4}) {
        for (auto it = s->objects.rbegin(); it != s->objects.rend(); ++it) {
            const ctStrip* found = nullptr;
            for (const ctStrip& st : (*it)->strips)
                if (IsCandidate(st.kind) && st.sector == sector) {
                    found = &st;
                    break;
                }
            if (!found) continue;
            const bool vertical = std::abs(found->endB1.x - found->endA1.x) <
                                  std::abs(found->endB1.y - found->endA1.y);
            const double across = vertical ? b[2] - b[0] : b[3] - b[1];
            const double along = vertical ? b[3] - b[1] : b[2] - b[0];
            if (found->distance <= static_cast<int32_t>(across / 10) &&
                found->length >= static_cast<int32_t>(along / 2))
                return found;
            break;
        }
    }
    return nullptr;
}

const ctStrip* choose_crease(ctPage* page) {
    ctSpread* s = page->spread;
    // Keep, per sector, only the widest and longest of its first candidates.
    for (int32_t sector = 0; sector < 6; ++sector) {
        std::vector<ctStrip*> c;
        for (ctGutter* g : s->objects)
            for (ctStrip& st : g->strips)
                if (IsCandidate(st.kind) && st.sector == sector) c.push_back(&st);
        if (c.size() < 2) continue;
        if (c.size() > kSectorCandidates) c.resize(kSectorCandidates);
        int32_t best = 0;
        for (const ctStrip* st : c) best = std::max(best, st->width + st->length);
        for (ctStrip* st : c)
            if (st->width + st->length < best) st->kind = sk::kNone;
    }
    if (const ctStrip* spanning = crease_spanning(page)) return spanning;
    return crease_pick(page);
}

}  // namespace zun::cleantool
