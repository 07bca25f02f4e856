// The slice tracing stages.
//
// The tracers orient their slice pictures so that the stroke crosses each row once; a row of the
// stroke is then one slice whose middle lies on the fitted shape and whose width is about the
// stroke's width. The stages sort the corridor's slices by those two tests: slices off the shape
// are rejected, slices much wider than the stroke (crossings, blobs) are held back, rows where the
// stroke and another slice touch are joined or given up, short pieces between rejected rows are
// dropped, and at a junction the stroke is continued through the crossing along an edge that
// stays straight. Widths come from a histogram of the slice widths seen, whose peak is the
// stroke's typical width. Coordinates are those of the slice pictures (16-bit, working box).
#include "toolkit/kestrix/rast/slice_trace.h"

#include <algorithm>
#include <cstdlib>
#include <vector>

#include "toolkit/kestrix/geometry/int_geometry.h"
#include "toolkit/kestrix/picture/tool_error.h"
#include "toolkit/kestrix/rast/line_fit.h"

namespace zun::kestrix {

namespace {

// Differences up to this many pixels count as aligned edges.
constexpr int32_t kAligned = 2;
// Tolerance of the input slice that continues a traced slice.
constexpr int32_t kContinueTolerance = 2;
// A segment whose slope differs from the fit's by more than this (in hundredths) is rejected.
constexpr int32_t kSlopeTolerance = 35;
// An edge followed into a junction may stray this far from the fitted course.
constexpr int32_t kEdgeStray = 5;

struct StageState {
    TraceGeometry geometry;
    int32_t histogram[kWidthHistogramSize] = {};
};

StageState& Stages() {
    static StageState state;
    return state;
}

PSlice* RowHead(const PPicture* p, int32_t row) {
    if (row < 0 || row >= p->rowCount) return nullptr;
    return p->rowHeads[row];
}
int32_t Len(const PSlice& s) {
    return s.end - s.start + 1;
}
int32_t Mid(const PSlice& s) {
    return s.start + Len(s) / 2;
}
const PSlice& LastOf(const PSlice* s) {
    while (s->next != nullptr) s = s->next;
    return *s;
}
int32_t SliceCount(const PSlice* s) {
    int32_t n = 0;
    for (; s != nullptr; s = s->next) ++n;
    return n;
}
int32_t Width(const PSlice& s) {
    return TraceSliceWidth(s.start, Len(s));
}

std::vector<PSlice> RowSlices(const PPicture* p, int32_t row) {
    std::vector<PSlice> out;
    for (const PSlice* s = RowHead(p, row); s != nullptr; s = s->next) out.push_back(*s);
    return out;
}

bool Black(PPicture* p, int32_t start, int32_t row, int32_t length) {
    return BlackPSpan(p, start, row, length) != 0;
}
bool White(PPicture* p, int32_t start, int32_t row, int32_t length) {
    return WhitePSpan(p, start, row, length) != 0;
}
bool MoveSlice(PPicture* from, PPicture* to, const PSlice& s, int32_t row) {
    return Black(to, s.start, row, Len(s)) && White(from, s.start, row, Len(s));
}
bool DeleteRow(PPicture* p, int32_t row) {
    if (RowHead(p, row) == nullptr) return true;
    return White(p, 0, row, p->columnCount);
}
bool MoveRow(PPicture* from, PPicture* to, int32_t row) {
    for (const PSlice& s : RowSlices(from, row))
        if (!Black(to, s.start, row, Len(s))) return false;
    return DeleteRow(from, row);
}
bool ReplaceRow(PPicture* from, PPicture* to, int32_t row) {
    return DeleteRow(to, row) && MoveRow(from, to, row);
}
bool Overlaps(const PPicture* p, int32_t row, const PSlice& q) {
    for (const PSlice* s = RowHead(p, row); s != nullptr; s = s->next)
        if (s->start <= q.end && s->end >= q.start) return true;
    return false;
}
// The first slice of the row overlapping q, or null.
const PSlice* FirstOverlapping(const PPicture* p, int32_t row, const PSlice& q) {
    for (const PSlice* s = RowHead(p, row); s != nullptr; s = s->next)
        if (s->start <= q.end && s->end >= q.start) return s;
    return nullptr;
}
// The first slice of the row whose start + length reaches `column`.
const PSlice* FirstReaching(const PPicture* p, int32_t row, int32_t column) {
    for (const PSlice* s = RowHead(p, row); s != nullptr; s = s->next)
        if (s->start + Len(*s) >= column) return s;
    return nullptr;
}

struct RowRange {
    int32_t first;
    int32_t last;
};
RowRange Clip(const PPicture* p, int32_t first, int32_t last) {
    return {std::max(first, 0), std::min(last, p->rowCount - 1)};
}
// The last row of the run of consecutive occupied rows that starts at `row` (occupied), going no
// further than `last`.
int32_t RunEnd(const PPicture* p, int32_t row, int32_t last) {
    while (row + 1 <= last && RowHead(p, row + 1) != nullptr) ++row;
    return row;
}
// The widest first slice of the occupied rows `first`..`last`.
int32_t WidestHead(const PPicture* p, int32_t first, int32_t last) {
    int32_t widest = 0;
    for (int32_t k = first; k <= last; ++k) widest = std::max(widest, Width(*RowHead(p, k)));
    return widest;
}

}  // namespace

TraceGeometry& CurrentTraceGeometry() {
    return Stages().geometry;
}

void ClearWidthHistogram() {
    std::fill(std::begin(Stages().histogram), std::end(Stages().histogram), 0);
}

int32_t WidthHistogramPeak() {
    const int32_t* h = Stages().histogram;
    int32_t best = 0, bestIndex = -1;
    for (int32_t i = kWidthHistogramSize - 1; i >= 0; --i) {
        if (h[i] > best) {
            best = h[i];
            bestIndex = i;
        }
    }
    return bestIndex < 0 ? 0 : bestIndex + 1;
}

void CountWidth(int32_t width) {
    if (width >= 1 && width < kWidthHistogramSize) ++Stages().histogram[width];
}

int32_t ArcTraceWidth(int32_t start, int32_t length) {
    const LineFitResult& fit = LineFitResults();
    const int32_t cx = fit.centreX;
    const int32_t middle = start + length / 2;
    const int32_t e = length / 2 + (middle > cx ? start - cx : cx - start);
    const int32_t width = fit.radius != 0 ? length * e / fit.radius : length;
    return width < 2 ? 1 : width;
}

int32_t TraceSliceWidth(int32_t start, int32_t length) {
    if (LineFitResults().radius == 0) return length;
    return std::max(ArcTraceWidth(start, length), 1);
}

int32_t AddSliceMiddles(PPicture* picture, int32_t limit, int32_t swap) {
    for (int32_t row = 0; row < picture->rowCount; ++row)
        for (const PSlice* s = picture->rowHeads[row]; s != nullptr; s = s->next)
            if (Len(*s) <= limit) {
                if (swap != 0)
                    LineFitAddPoint(row, Mid(*s));
                else
                    LineFitAddPoint(Mid(*s), row);
            }
    return 1;
}

int32_t AddFirstSliceMiddles(PPicture* picture, int32_t firstRow, int32_t lastRow, int32_t limit,
                             int32_t swap) {
    const RowRange r = Clip(picture, firstRow, lastRow);
    for (int32_t row = r.first; row <= r.last; ++row) {
        const PSlice* s = RowHead(picture, row);
        if (s == nullptr) continue;
        const int32_t w = Width(*s);
        if (w < 1 || w > limit) continue;
        if (swap != 0)
            LineFitAddPoint(row, Mid(*s));
        else
            LineFitAddPoint(Mid(*s), row);
    }
    return 1;
}

int32_t SplitOnFit(PPicture* rejects, PPicture* traced, int32_t firstRow, int32_t lastRow,
                   int32_t limit, TraceSliceTestFn test) {
    const RowRange r = Clip(rejects, firstRow, lastRow);
    for (int32_t row = r.first; row <= r.last; ++row) {
        for (const PSlice& s : RowSlices(rejects, row)) {
            if (test(s.start, row, Len(s)) == 0) {
                if (!White(rejects, s.start, row, Len(s))) return 0;
                continue;
            }
            const int32_t w = Width(s);
            if (w >= 1 && w <= limit && !MoveSlice(rejects, traced, s, row)) return 0;
        }
    }
    return 1;
}

int32_t ResolveTracedRows(PPicture* input, PPicture* rejects, PPicture* traced, int32_t firstRow,
                          int32_t lastRow, int32_t limit, TraceSliceTestFn test) {
    const RowRange r = Clip(traced, firstRow, lastRow);
    // Rows where the stroke and rejected slices meet: a thin traced slice gives way, a wider one
    // wins; several rejected slices alone are joined.
    for (int32_t row = r.first; row <= r.last; ++row) {
        const PSlice* rj = RowHead(rejects, row);
        if (rj == nullptr) continue;
        const PSlice rjFirst = *rj, rjLast = LastOf(rj);
        const PSlice* tr = RowHead(traced, row);
        if (tr != nullptr) {
            const PSlice trFirst = *tr, trLast = LastOf(tr);
            const int32_t start = std::min(rjFirst.start, trFirst.start);
            const int32_t length = std::max(rjLast.end, trLast.end) - start + 1;
            if (trLast.end - trFirst.start < 2) {
                if (!Black(input, start, row, length) || !Black(rejects, start, row, length) ||
                    !White(traced, start, row, length))
                    return 0;
            } else if (!White(rejects, start, row, length)) {
                return 0;
            }
        } else if (SliceCount(rj) >= 2) {
            const int32_t length = rjLast.end - rjFirst.start + 1;
            if (!Black(input, rjFirst.start, row, length) ||
                !Black(rejects, rjFirst.start, row, length))
                return 0;
        }
    }
    // Every traced row is left with one slice, and its width counted.
    for (int32_t row = r.first; row <= r.last; ++row) {
        const PSlice* tr = RowHead(traced, row);
        if (tr == nullptr) continue;
        const int32_t count = SliceCount(tr);
        if (count == 1) {
            CountWidth(Width(*tr));
            continue;
        }
        const PSlice first = *tr, last = LastOf(tr);
        const int32_t length = last.end - first.start + 1;
        const int32_t w = TraceSliceWidth(first.start, length);
        if (w >= 1 && w <= limit) {
            if (!Black(input, first.start, row, length) || !Black(traced, first.start, row, length))
                return 0;
            CountWidth(w);
            continue;
        }
        if (w < 1) continue;
        if (count == 2) {
            const bool firstPasses = test(first.start, row, Len(first)) != 0;
            const bool lastPasses = test(last.start, row, Len(last)) != 0;
            if (firstPasses != lastPasses) {
                const PSlice& other = firstPasses ? last : first;
                const PSlice& kept = firstPasses ? first : last;
                if (!White(traced, other.start, row, Len(other))) return 0;
                CountWidth(Width(kept));
                continue;
            }
        }
        if (!Black(input, first.start, row, length) || !Black(rejects, first.start, row, length) ||
            !White(traced, first.start, row, length))
            return 0;
    }
    return 1;
}

int32_t NeighbourRowSplits(PPicture* input, PPicture* rejects, PPicture* traced,
                           const PSlice& slice, int32_t neighbourRow) {
    const PSlice* first = nullptr;
    for (const PSlice* s = RowHead(input, neighbourRow); s != nullptr; s = s->next)
        if (s->end >= slice.start) {
            first = s;
            break;
        }
    if (first == nullptr || first->end >= slice.end) return 1;
    const PSlice* last = nullptr;
    for (const PSlice* s = first; s != nullptr && s->start <= slice.end; s = s->next) last = s;
    if (last == nullptr || last == first) return 1;
    const PSlice* cover = RowHead(traced, neighbourRow);
    if (cover == nullptr) cover = RowHead(rejects, neighbourRow);
    if (cover == nullptr) return 1;
    return (cover->start < first->start && cover->end > last->end) ? 1 : 0;
}

int32_t RetestTracedRows(PPicture* input, PPicture* rejects, PPicture* traced, int32_t firstRow,
                         int32_t lastRow, int32_t limit, TraceSliceTestFn test) {
    const RowRange r = Clip(traced, firstRow, lastRow);
    for (int32_t row = r.first; row <= r.last; ++row) {
        const PSlice* t = RowHead(traced, row);
        if (t != nullptr) {
            const PSlice s = *t;
            if (test(s.start, row, Len(s)) == 0 && !MoveSlice(traced, rejects, s, row)) return 0;
            continue;
        }
        const PSlice* rj = RowHead(rejects, row);
        if (rj == nullptr) continue;
        const PSlice s = *rj;
        const int32_t w = Width(s);
        if (test(s.start, row, Len(s)) != 0 && w >= 1 && w <= limit &&
            !MoveSlice(rejects, traced, s, row))
            return 0;
    }
    for (int32_t row = r.first; row <= r.last; ++row) {
        const PSlice* t = RowHead(traced, row);
        if (t == nullptr) continue;
        const PSlice s = *t;
        const bool split =
            (row > r.first && NeighbourRowSplits(input, rejects, traced, s, row - 1) == 0) ||
            (row < r.last && NeighbourRowSplits(input, rejects, traced, s, row + 1) == 0);
        if (split && !MoveSlice(traced, rejects, s, row)) return 0;
    }
    return 1;
}

int32_t BridgeTracedGaps(PPicture* input, PPicture* rejects, PPicture* traced, int32_t firstRow,
                         int32_t lastRow, int32_t peak, int32_t limit) {
    const RowRange r = Clip(traced, firstRow, lastRow);
    // Short traced pieces, and pieces no longer than the stroke is wide between rejected rows.
    for (int32_t row = r.first; row <= r.last;) {
        if (RowHead(traced, row) == nullptr) {
            ++row;
            continue;
        }
        const int32_t a = row;
        const int32_t b = RunEnd(traced, row, r.last);
        if (b + 1 > r.last) break;
        const int32_t n = b + 1 - a;
        const int32_t d = std::abs(Mid(*RowHead(traced, a)) - Mid(*RowHead(traced, b)));
        const int32_t length = d != 0 ? isqrt_round(n * n + d * d) : n;
        const bool between =
            a != 0 && RowHead(rejects, a - 1) != nullptr && RowHead(rejects, b + 1) != nullptr;
        if (length <= 2 || (length <= peak && between))
            for (int32_t k = a; k <= b; ++k)
                if (!MoveRow(traced, rejects, k)) return 0;
        row = b + 1;
    }
    // Short rejected pieces beside the stroke that split no neighbour row go back to it.
    for (int32_t row = r.first; row <= r.last;) {
        if (RowHead(rejects, row) == nullptr) {
            ++row;
            continue;
        }
        const int32_t a = row;
        const int32_t b = RunEnd(rejects, row, r.last);
        if (b + 1 > r.last) break;
        row = b + 1;
        if (a == 0 || b - a + 1 > 2) continue;
        if (WidestHead(rejects, a, b) > peak + limit) continue;
        if (RowHead(traced, a - 1) == nullptr && RowHead(traced, b + 1) == nullptr) continue;
        const PSlice firstSlice = *RowHead(rejects, a);
        const PSlice lastSlice = *RowHead(rejects, b);
        if (NeighbourRowSplits(input, rejects, traced, firstSlice, a - 1) == 1 &&
            NeighbourRowSplits(input, rejects, traced, lastSlice, b + 1) == 1)
            for (int32_t k = a; k <= b; ++k)
                if (!MoveRow(rejects, traced, k)) return 0;
    }
    return 1;
}

namespace {

// Walks away from a junction while the traced rows narrow as a taper does, giving them to the
// rejects. Returns the row where the walk stopped, or -1 when a write failed.
int32_t ShedTaper(PPicture* rejects, PPicture* traced, int32_t from, int32_t step,
                  int32_t previousWidth, int32_t peak, bool byWidth, const RowRange& r) {
    int32_t previous = previousWidth;
    int32_t unchanged = 0;
    int32_t row = from;
    for (; row >= r.first && row <= r.last; row += step) {
        const PSlice* t = RowHead(traced, row);
        if (t == nullptr) break;
        const int32_t w = Width(*t);
        if ((byWidth ? w : Len(*t)) <= peak) break;
        if (w > previous || w < previous - 2) break;
        if (w == previous) {
            if (++unchanged >= 2) break;
        } else {
            unchanged = 0;
        }
        if (!MoveRow(traced, rejects, row)) return -1;
        previous = w;
    }
    return row;
}

}  // namespace

int32_t ShedJunctionTaper(PPicture* rejects, PPicture* traced, int32_t firstRow, int32_t lastRow,
                          int32_t peak) {
    const RowRange r = Clip(traced, firstRow, lastRow);
    for (int32_t row = r.first; row <= r.last;) {
        if (RowHead(rejects, row) == nullptr) {
            ++row;
            continue;
        }
        const int32_t a = row;
        const int32_t b = RunEnd(rejects, row, r.last);
        if (b + 1 > r.last) break;
        row = b + 1;
        if (WidestHead(rejects, a, b) >= 2 * peak + 10) continue;
        const int32_t firstWidth = Width(*RowHead(rejects, a));
        if (firstWidth > peak &&
            ShedTaper(rejects, traced, a - 1, -1, firstWidth, peak, false, r) < 0)
            return 0;
        const int32_t lastWidth = Width(*RowHead(rejects, b));
        if (lastWidth > peak) {
            const int32_t stop = ShedTaper(rejects, traced, b + 1, +1, lastWidth, peak, true, r);
            if (stop < 0) return 0;
            row = std::max(row, stop + 2);
        }
    }
    return 1;
}

int32_t InputContinuesSlice(PPicture* input, int32_t row, const PSlice& slice, int32_t tolerance) {
    for (const PSlice* s = RowHead(input, row); s != nullptr; s = s->next)
        if (std::abs(s->start - slice.start) <= tolerance &&
            std::abs(s->end - slice.end) <= tolerance)
            return 1;
    return 0;
}

namespace {

// A segment whose slope disagrees with the fit is handed to the rejects. Returns 1 when it was
// moved, 0 when it stays, -1 when a write failed.
int32_t SegmentSlopeCheck(PPicture* rejects, PPicture* traced, int32_t m1, int32_t r1, int32_t m2,
                          int32_t r2, TracePositionFn position) {
    int32_t e = 100;
    if (r2 != r1) e = (m2 - m1) * 100 / (r2 - r1) - (position(r2) - position(r1)) * 100 / (r2 - r1);
    if (e >= -kSlopeTolerance && e <= kSlopeTolerance) return 0;
    for (int32_t k = r1; k <= r2; ++k)
        if (!ReplaceRow(traced, rejects, k)) return -1;
    return 1;
}

bool OnCourse(const PPicture* traced, int32_t row, TracePositionFn position) {
    const PSlice* s = RowHead(traced, row);
    return s != nullptr && std::abs(Mid(*s) - position(row)) <= 1;
}

// Cuts the open ends of a segment back to the first rows that lie on the fitted course.
bool TrimSegmentEnds(PPicture* traced, int32_t r1, int32_t r2, TracePositionFn position,
                     bool trimFirst, bool trimLast) {
    int32_t first = r1;
    if (trimFirst) {
        while (first <= r2 && !OnCourse(traced, first, position)) ++first;
        for (int32_t k = r1; k < first; ++k)
            if (!DeleteRow(traced, k)) return false;
    }
    if (trimLast) {
        int32_t last = r2;
        while (last >= first && !OnCourse(traced, last, position)) --last;
        for (int32_t k = last + 1; k <= r2; ++k)
            if (!DeleteRow(traced, k)) return false;
    }
    return true;
}

bool FirstEndOpen(PPicture* input, PPicture* rejects, int32_t row, const PSlice& q) {
    return row > 0 && !Overlaps(rejects, row - 1, q) &&
           InputContinuesSlice(input, row - 1, q, kContinueTolerance) != 0;
}

}  // namespace

int32_t CleanTracedSegments(PPicture* input, PPicture* rejects, PPicture* traced, int32_t firstRow,
                            int32_t lastRow, TracePositionFn position, int32_t limit) {
    const RowRange r = Clip(traced, firstRow, lastRow);
    // Rejected runs no wider than the stroke are not crossings: they go.
    for (int32_t row = r.first; row <= r.last;) {
        if (RowHead(rejects, row) == nullptr) {
            ++row;
            continue;
        }
        const int32_t a = row;
        const int32_t b = RunEnd(rejects, row, r.last);
        bool narrow = true;
        for (int32_t k = a; k <= b && narrow; ++k) narrow = Len(*RowHead(rejects, k)) <= limit;
        row = b + 1;
        if (b == r.last || !narrow) continue;
        for (int32_t k = a; k <= b; ++k)
            if (!DeleteRow(rejects, k)) return 0;
    }
    // Segments: their slope is checked and their open ends cut back to the fitted course.
    const bool circle = LineFitResults().radius != 0;
    for (int32_t row = r.first; row <= r.last;) {
        if (RowHead(traced, row) == nullptr) {
            ++row;
            continue;
        }
        int32_t segFirst = row;
        int32_t segFirstMid = Mid(*RowHead(traced, row));
        bool firstOpen = FirstEndOpen(input, rejects, row, *RowHead(traced, row));
        int32_t i = row + 1;
        for (;; ++i) {
            if (i > r.last) return 1;  // a segment that reaches the last row stays as it is
            const PSlice* t = RowHead(traced, i);
            const PSlice s = *RowHead(traced, i - 1);
            if (t == nullptr) {
                const bool lastOpen = !Overlaps(rejects, i, s) &&
                                      InputContinuesSlice(input, i, s, kContinueTolerance) != 0;
                const int32_t moved = SegmentSlopeCheck(rejects, traced, segFirstMid, segFirst,
                                                        Mid(s), i - 1, position);
                if (moved < 0) return 0;
                if (moved == 0 && !circle && (firstOpen || lastOpen) &&
                    !TrimSegmentEnds(traced, segFirst, i - 1, position, firstOpen, lastOpen))
                    return 0;
                break;
            }
            const PSlice q = *t;
            const bool jump = q.start - s.end > kAligned || s.start - q.end > kAligned;
            if (segFirst == 0 || !jump) continue;
            if (InputContinuesSlice(input, i, s, kContinueTolerance) != 0) {
                const int32_t moved = SegmentSlopeCheck(rejects, traced, segFirstMid, segFirst,
                                                        Mid(s), i - 1, position);
                if (moved < 0) return 0;
                if (moved == 0 && !circle &&
                    !TrimSegmentEnds(traced, segFirst, i - 1, position, firstOpen, true))
                    return 0;
                firstOpen = moved == 0 && FirstEndOpen(input, rejects, i, q);
                segFirst = i;
                segFirstMid = Mid(q);
            } else if (InputContinuesSlice(input, i - 1, q, kContinueTolerance) != 0) {
                segFirst = i;
                segFirstMid = Mid(q);
                firstOpen = true;
            }
        }
        row = i + 1;
    }
    return 1;
}

// ---- Junctions ----

namespace {

JunctionRecord* NewJunction() {
    auto* j = static_cast<JunctionRecord*>(ToolkitCalloc(1, sizeof(JunctionRecord)));
    if (j == nullptr) return nullptr;
    j->firstRow = kJunctionUnsetFirst;
    j->lastRow = kJunctionUnsetLast;
    return j;
}

}  // namespace

void FreeJunctionList(JunctionRecord* list) {
    while (list != nullptr) {
        JunctionRecord* next = list->next;
        ToolkitFree(list);
        list = next;
    }
}

namespace {

// A new record at the head of the list (the record found last first); null when none can be had.
JunctionRecord* PushJunction(JunctionRecord*& list) {
    JunctionRecord* rec = NewJunction();
    if (rec == nullptr) return nullptr;
    rec->next = list;
    list = rec;
    return rec;
}

// A record opened at a rejected row before the traced row `row`: it is closed at its first row
// without rejects, and rejected rows after that start a record of their own. False when a record
// could not be had.
bool CloseOpenJunction(const PPicture* rejects, int32_t row, JunctionRecord*& open,
                       JunctionRecord*& list) {
    for (int32_t k = open->firstRow; k < row && open != nullptr; ++k) {
        if (RowHead(rejects, k) != nullptr) continue;
        open->lastRow = k - 1;
        open = nullptr;
        for (int32_t j = k + 1; j < row; ++j) {
            if (RowHead(rejects, j) == nullptr) continue;
            JunctionRecord* rec = PushJunction(list);
            if (rec == nullptr) return false;
            rec->firstRow = j;
            rec->firstRejected = *RowHead(rejects, j);
            rec->hasFirstRejected = true;
            open = rec;
            k = j;
            break;
        }
    }
    return true;
}

}  // namespace

JunctionRecord* locate_intersects(PPicture* input, PPicture* rejects, PPicture* traced,
                                  int32_t firstRow, int32_t lastRow) {
    const RowRange r = Clip(traced, firstRow, lastRow);
    JunctionRecord* list = nullptr;
    JunctionRecord* open = nullptr;
    bool inSegment = false;
    auto fail = [&]() -> JunctionRecord* {
        FailTool(tool_error::kNoMemory, "locate_intersects");
        FreeJunctionList(list);
        return nullptr;
    };
    for (int32_t row = r.first; row <= r.last; ++row) {
        const PSlice* t = RowHead(traced, row);
        if (t != nullptr && !inSegment) {
            // A segment starts: an interruption above it that the input bridges ends here.
            if (open != nullptr && !CloseOpenJunction(rejects, row, open, list)) return fail();
            const PSlice* rs = row > 0 ? FirstOverlapping(rejects, row - 1, *t) : nullptr;
            const PSlice* in = rs != nullptr ? FirstReaching(input, row, rs->start) : nullptr;
            if (rs != nullptr && in != nullptr) {
                JunctionRecord* rec = open != nullptr ? open : PushJunction(list);
                if (rec == nullptr) return fail();
                rec->lastRejected = *rs;
                rec->hasLastRejected = true;
                rec->after = *in;
                rec->hasAfter = true;
                rec->lastRow = row - 1;
                open = nullptr;
            }
        } else if (t == nullptr && inSegment) {
            // A segment ends: a rejected slice below it that the input reaches opens a record.
            const PSlice s = *RowHead(traced, row - 1);
            const PSlice* rs = FirstOverlapping(rejects, row, s);
            const PSlice* in = rs != nullptr ? FirstReaching(input, row - 1, rs->start) : nullptr;
            if (rs != nullptr && in != nullptr) {
                JunctionRecord* rec = PushJunction(list);
                if (rec == nullptr) return fail();
                rec->firstRow = row;
                rec->firstRejected = *rs;
                rec->hasFirstRejected = true;
                rec->before = *in;
                rec->hasBefore = true;
                open = rec;
            }
        }
        inSegment = t != nullptr;
    }
    return list;
}

void CloseJunctionBounds(PPicture* rejects, int32_t firstRow, int32_t lastRow,
                         JunctionRecord* list) {
    const RowRange r = Clip(rejects, firstRow, lastRow);
    for (JunctionRecord* j = list; j != nullptr; j = j->next) {
        if (j->lastRow == kJunctionUnsetLast && j->firstRow != kJunctionUnsetFirst) {
            j->lastRow = r.last;
            for (int32_t k = j->firstRow; k <= r.last; ++k)
                if (RowHead(rejects, k) == nullptr) {
                    j->lastRow = k - 1;
                    break;
                }
        }
        if (j->firstRow == kJunctionUnsetFirst && j->lastRow != kJunctionUnsetLast) {
            j->firstRow = r.first;
            for (int32_t k = j->lastRow; k >= r.first; --k)
                if (RowHead(rejects, k) == nullptr) {
                    j->firstRow = k + 1;
                    break;
                }
        }
    }
}

namespace {

// Whether the straight line from (c0, row0) to (c1, row1) passes inside every traced slice of
// rows from..to.
bool LineInsideSlices(const PPicture* traced, int32_t c0, int32_t row0, int32_t c1, int32_t row1,
                      int32_t from, int32_t to) {
    if (row1 == row0) return false;
    for (int32_t k = from; k <= to; ++k) {
        const PSlice* s = RowHead(traced, k);
        if (s == nullptr) return false;
        const int32_t c = c0 + (c1 - c0) * (k - row0) / (row1 - row0);
        if (c < s->start || c > s->end) return false;
    }
    return true;
}

bool Junction(const JunctionRecord* j) {
    return j->firstRow != kJunctionUnsetFirst && j->lastRow != kJunctionUnsetLast &&
           j->firstRow <= j->lastRow;
}

}  // namespace

namespace {

// Outcome of one absorption: a slice write failed, nothing was absorbed, or a segment was.
enum class Absorbed { kFailed, kNothing, kSegment };

// The traced segment before the junction (up to its first row g) follows the crossing's edge:
// when the straight line from its anchor in row g to the junction's anchor in its last row runs
// inside all its slices, it goes to the rejects and the junction grows up to g, joined with the
// junction above when that one ends in the row before g. `leftAfter` tells which edge is
// aligned after the junction.
Absorbed AbsorbSegmentBefore(PPicture* rejects, PPicture* traced, JunctionRecord* j,
                             const PSlice* lastRejected, bool leftAfter) {
    int32_t g = j->firstRow - 1;
    while (g - 1 >= 0 && RowHead(traced, g - 1) != nullptr) --g;
    const int32_t anchorRecord = leftAfter ? lastRejected->end : lastRejected->start;
    const int32_t anchorSegment = leftAfter ? RowHead(traced, g)->start : RowHead(traced, g)->end;
    if (!LineInsideSlices(traced, anchorSegment, g, anchorRecord, j->lastRow, g, j->firstRow - 1))
        return Absorbed::kNothing;
    for (int32_t k = g; k < j->firstRow; ++k)
        if (!MoveRow(traced, rejects, k)) return Absorbed::kFailed;
    j->firstRow = g;
    JunctionRecord* above = j->next;
    if (above != nullptr && above->lastRow == g - 1) {
        j->firstRow = above->firstRow;
        j->firstRejected = above->firstRejected;
        j->before = above->before;
        j->hasBefore = above->hasBefore;
        j->next = above->next;
        ToolkitFree(above);
    }
    return Absorbed::kSegment;
}

// The same with the traced segment after the junction (down to its last row h); the junction
// grows down to h and is joined with the junction below (`previous` in the list, which is then
// found anew) when that one starts in the row after h.
Absorbed AbsorbSegmentAfter(PPicture* rejects, PPicture* traced, JunctionRecord** list,
                            JunctionRecord* j, JunctionRecord*& previous,
                            const PSlice* firstRejected, bool leftBefore) {
    int32_t h = j->lastRow + 1;
    while (h + 1 < traced->rowCount && RowHead(traced, h + 1) != nullptr) ++h;
    const int32_t anchorRecord = leftBefore ? firstRejected->end : firstRejected->start;
    const int32_t anchorSegment = leftBefore ? RowHead(traced, h)->start : RowHead(traced, h)->end;
    if (!LineInsideSlices(traced, anchorRecord, j->firstRow, anchorSegment, h, j->lastRow + 1, h))
        return Absorbed::kNothing;
    for (int32_t k = j->lastRow + 1; k <= h; ++k)
        if (!MoveRow(traced, rejects, k)) return Absorbed::kFailed;
    j->lastRow = h;
    if (previous != nullptr && previous->firstRow == h + 1) {
        j->lastRow = previous->lastRow;
        j->lastRejected = previous->lastRejected;
        j->after = previous->after;
        j->hasAfter = previous->hasAfter;
        // Unlink `previous`: find its predecessor.
        JunctionRecord** link = list;
        while (*link != previous) link = &(*link)->next;
        *link = j;
        ToolkitFree(previous);
        previous = nullptr;
        for (JunctionRecord* p = *list; p != nullptr && p != j; p = p->next) previous = p;
    }
    return Absorbed::kSegment;
}

}  // namespace

int32_t AbsorbCollinearSegments(PPicture* rejects, PPicture* traced, JunctionRecord** list) {
    JunctionRecord* previous = nullptr;
    for (JunctionRecord* j = *list; j != nullptr;) {
        bool again = false;
        const PSlice* tb = RowHead(traced, j->firstRow - 1);
        const PSlice* ta = RowHead(traced, j->lastRow + 1);
        const PSlice* fr = Junction(j) ? RowHead(rejects, j->firstRow) : nullptr;
        const PSlice* lr = Junction(j) ? RowHead(rejects, j->lastRow) : nullptr;
        if (j->hasBefore && j->hasAfter && tb != nullptr && ta != nullptr && fr != nullptr &&
            lr != nullptr) {
            // Edges aligned: before the junction on the left (o) and right (v), after it on the
            // left (c) and right (e).
            const bool o = std::abs(tb->start - fr->start) <= kAligned;
            const bool v = std::abs(tb->end - fr->end) <= kAligned;
            const bool c = std::abs(ta->start - lr->start) <= kAligned;
            const bool e = std::abs(ta->end - lr->end) <= kAligned;
            Absorbed absorbed = Absorbed::kNothing;
            if (o && v && (c != e)) {
                absorbed = AbsorbSegmentBefore(rejects, traced, j, lr, c);
                again = absorbed == Absorbed::kSegment && previous != nullptr;
            } else if (c && e && (o != v)) {
                absorbed = AbsorbSegmentAfter(rejects, traced, list, j, previous, fr, o);
                again = absorbed == Absorbed::kSegment;
            }
            if (absorbed == Absorbed::kFailed) return 0;
        }
        if (!again) {
            previous = j;
            j = j->next;
        }
    }
    return 1;
}

namespace {

// Adds the span of columns [from, to) of a row to the traced picture.
bool AddSpan(PPicture* traced, int32_t row, int32_t from, int32_t to) {
    if (to <= from) return true;
    return Black(traced, from, row, to - from);
}

struct EdgeSide {
    int32_t refRow;     // the traced row beside the junction
    int32_t startRow;   // the first rejected row next to it
    int32_t endRow;     // the far bound of the walk
    int32_t step;       // +1 walking down, -1 walking up
    const PSlice* far;  // the traced slice on the other side of the junction, or null
    int32_t farRow;     // the rejected row next to it
    // The input slice beside the junction on this side (its links lead on through the input
    // row), or null.
    const PSlice* touching;
};

// Whether row k lies within the walk of one side: not past the side's far bound, and at most
// 3 L rows from its first rejected row.
bool WithinWalk(const EdgeSide& side, int32_t limit, int32_t k) {
    const int32_t bound = side.startRow + side.step * 3 * limit;
    return side.step > 0 ? (k <= side.endRow && k <= bound) : (k >= side.endRow && k >= bound);
}

// The left edge of the traced slice [s0, s1] beside the junction runs on into the crossing: it
// is followed through the rejected rows while they keep it, and the stroke is rebuilt between
// it and a right edge interpolated from s1 to the last followed row (narrowed by the far width c
// of the other side when that is aligned too).
bool FollowLeftEdge(PPicture* rejects, PPicture* traced, int32_t limit, TracePositionFn position,
                    const EdgeSide& side, int32_t s0, int32_t s1) {
    const PSlice* farRejected = RowHead(rejects, side.farRow);
    int32_t c = 0;
    if (side.far != nullptr && farRejected != nullptr &&
        std::abs(farRejected->start - s0) <= kAligned && side.touching != nullptr) {
        for (const PSlice* in = side.touching; in != nullptr; in = in->next)
            if (in->end > s1) {
                if (in->start < s1 + limit) {
                    s1 = in->start;
                    c = std::abs(farRejected->end - s1) <= kAligned ? Len(*in) : 0;
                }
                break;
            }
    }
    int32_t b = side.startRow - side.step;
    for (int32_t k = side.startRow; WithinWalk(side, limit, k); k += side.step) {
        const PSlice* rj = RowHead(rejects, k);
        if (rj == nullptr ||
            std::abs(s0 + position(k) - position(side.refRow) - rj->start) > kEdgeStray)
            break;
        b = k;
    }
    if (b == side.startRow - side.step) return true;
    const PSlice* rb = RowHead(rejects, b);
    int32_t end = rb->start;
    if (c != 0 && rb->end - c >= end && rb->end - c <= s1) end = rb->end - c;
    const int32_t span = b - side.refRow;
    for (int32_t k = side.startRow;; k += side.step) {
        const int32_t right = s1 + (end - s1) * (k - side.refRow) / span;
        if (!AddSpan(traced, k, RowHead(rejects, k)->start, right)) return false;
        if (k == b) break;
    }
    return true;
}

// The same along the right edge: the stroke is rebuilt between an interpolated left edge and
// the followed right edge.
bool FollowRightEdge(PPicture* rejects, PPicture* traced, int32_t limit, TracePositionFn position,
                     const EdgeSide& side, int32_t s0, int32_t s1) {
    const PSlice* farRejected = RowHead(rejects, side.farRow);
    int32_t c = 0;
    if (side.far != nullptr && farRejected != nullptr &&
        std::abs(farRejected->end - s1) <= kAligned && side.touching != nullptr &&
        side.touching->start < s0) {
        const PSlice* chosen = nullptr;
        for (const PSlice* in = side.touching; in != nullptr && in->start < s0; in = in->next)
            chosen = in;
        if (chosen != nullptr && chosen->end > s0 - limit) {
            s0 = chosen->end;
            c = std::abs(farRejected->start - s0) <= kAligned ? Len(*chosen) : 0;
        }
    }
    int32_t b = side.startRow - side.step;
    for (int32_t k = side.startRow; WithinWalk(side, limit, k); k += side.step) {
        const PSlice* rj = RowHead(rejects, k);
        if (rj == nullptr ||
            std::abs(s1 + position(k) - position(side.refRow) - rj->end) > kEdgeStray)
            break;
        b = k;
    }
    if (b == side.startRow - side.step) return true;
    const PSlice* rb = RowHead(rejects, b);
    int32_t end = rb->end;
    if (c != 0 && rb->start + c >= s0 && rb->start + c <= end) end = rb->start + c;
    const int32_t span = b - side.refRow;
    for (int32_t k = side.startRow;; k += side.step) {
        const int32_t left = s0 + (end - s0) * (k - side.refRow) / span;
        const PSlice* rj = RowHead(rejects, k);
        if (!AddSpan(traced, k, left + 1, rj->end + 1)) return false;
        if (k == b) break;
    }
    return true;
}

// One side of one junction: a straight edge of the stroke that runs on into the crossing is
// followed, and the stroke rebuilt between it and the other edge's interpolated course.
bool ReconstructSide(PPicture* rejects, PPicture* traced, int32_t limit, TracePositionFn position,
                     const EdgeSide& side) {
    const PSlice* ref = RowHead(traced, side.refRow);
    const PSlice* first = RowHead(rejects, side.startRow);
    if (ref == nullptr || first == nullptr) return true;
    const int32_t s0 = ref->start, s1 = ref->end;
    const bool leftAligned = std::abs(first->start - s0) <= kAligned;
    const bool rightAligned = std::abs(first->end - s1) <= kAligned;
    if (leftAligned == rightAligned) return true;
    return leftAligned ? FollowLeftEdge(rejects, traced, limit, position, side, s0, s1)
                       : FollowRightEdge(rejects, traced, limit, position, side, s0, s1);
}

}  // namespace

int32_t ReconstructJunctionEdges(PPicture* rejects, PPicture* traced, int32_t limit,
                                 TracePositionFn position, JunctionRecord* list) {
    for (JunctionRecord* j = list; j != nullptr; j = j->next) {
        if (!Junction(j)) continue;
        const PSlice* beforeSlice = RowHead(traced, j->firstRow - 1);
        const PSlice* afterSlice = RowHead(traced, j->lastRow + 1);
        if (j->hasBefore && beforeSlice != nullptr) {
            const EdgeSide side{j->firstRow - 1,
                                j->firstRow,
                                j->lastRow,
                                +1,
                                j->hasAfter ? afterSlice : nullptr,
                                j->lastRow,
                                j->hasBefore ? &j->before : nullptr};
            if (!ReconstructSide(rejects, traced, limit, position, side)) return 0;
        }
        if (j->hasAfter && afterSlice != nullptr) {
            const EdgeSide side{j->lastRow + 1,
                                j->lastRow,
                                j->firstRow,
                                -1,
                                j->hasBefore ? beforeSlice : nullptr,
                                j->firstRow,
                                j->hasAfter ? &j->after : nullptr};
            if (!ReconstructSide(rejects, traced, limit, position, side)) return 0;
        }
    }
    return 1;
}

bool ResolveTraceJunctions(PPicture* input, PPicture* rejects, PPicture* traced, int32_t firstRow,
                           int32_t lastRow, int32_t limit, TracePositionFn position) {
    ClearToolLastError();
    JunctionRecord* list = locate_intersects(input, rejects, traced, firstRow, lastRow);
    if (list == nullptr && ToolLastError() == tool_error::kNoMemory) return false;
    CloseJunctionBounds(rejects, firstRow, lastRow, list);
    const bool ok = AbsorbCollinearSegments(rejects, traced, &list) != 0 &&
                    (CloseJunctionBounds(rejects, firstRow, lastRow, list), true) &&
                    ReconstructJunctionEdges(rejects, traced, limit, position, list) != 0;
    FreeJunctionList(list);
    return ok;
}

}  // namespace zun::kestrix
