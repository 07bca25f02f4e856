// The stages shared by the line tracer and the circle and arc tracer. Each stage moves slices
// between three slice pictures, guided by the current fitted shape (a position function and a
// slice test) and by the typical stroke width taken from a histogram:
// - input: the black pixels of the corridor around the indicated shape (stages add spans to it
//   where they join slices);
// - rejects: slices judged not to belong to the stroke, or not yet decided;
// - traced: slices judged to belong to the stroke; after the last stage, the selected pixels.
// Pictures are oriented so that the stroke crosses every row once; after the early stages each
// traced row holds one slice, and the stages look at the first slice of a row only.
// A slice is (start, row, length); its middle is start + length / 2.
#pragma once

#include <cstdint>

#include "toolkit/kestrix/picture/ppicture.h"

namespace zun::kestrix {

// Widths of this many pixels or more are not counted.
inline constexpr int32_t kWidthHistogramSize = 100;

// The fitted shape the stages test against (module state, set by the tracers).
struct TraceGeometry {
    int32_t lineConstant = 0;    // c = mx dy - my dx of the fitted line
    int32_t sliceTolerance = 0;  // t of the line slice test
    int32_t squaredRadius = 0;   // of the fitted circle
    int32_t side = 1;            // +1 right or bottom half, -1 left or top half
    int32_t innerSquared = 0;    // squared inner and outer radius of the accepted ring
    int32_t outerSquared = 0;
};
TraceGeometry& CurrentTraceGeometry();

// Row -> column of the fitted shape in that row.
using TracePositionFn = int32_t (*)(int32_t row);
// (start, row, length) -> 1 when the slice lies on the fitted shape.
using TraceSliceTestFn = int32_t (*)(int32_t start, int32_t row, int32_t length);

void ClearWidthHistogram();
// The index of the largest counter plus 1 (of equal counters the highest index); 0 when empty.
int32_t WidthHistogramPeak();
void CountWidth(int32_t width);

// The stroke width across a circle slice (at least 1); uses the fitted circle.
int32_t ArcTraceWidth(int32_t start, int32_t length);
// A slice's width: its length while no circle is fitted, else ArcTraceWidth.
int32_t TraceSliceWidth(int32_t start, int32_t length);

// Every stage returns 0 when a slice write failed (exhausted memory), else 1.
int32_t AddSliceMiddles(PPicture* picture, int32_t limit, int32_t swap);
int32_t AddFirstSliceMiddles(PPicture* picture, int32_t firstRow, int32_t lastRow, int32_t limit,
                             int32_t swap);
int32_t SplitOnFit(PPicture* rejects, PPicture* traced, int32_t firstRow, int32_t lastRow,
                   int32_t limit, TraceSliceTestFn test);
int32_t ResolveTracedRows(PPicture* input, PPicture* rejects, PPicture* traced, int32_t firstRow,
                          int32_t lastRow, int32_t limit, TraceSliceTestFn test);
int32_t RetestTracedRows(PPicture* input, PPicture* rejects, PPicture* traced, int32_t firstRow,
                         int32_t lastRow, int32_t limit, TraceSliceTestFn test);
int32_t NeighbourRowSplits(PPicture* input, PPicture* rejects, PPicture* traced,
                           const PSlice& slice, int32_t neighbourRow);
int32_t BridgeTracedGaps(PPicture* input, PPicture* rejects, PPicture* traced, int32_t firstRow,
                         int32_t lastRow, int32_t peak, int32_t limit);
int32_t ShedJunctionTaper(PPicture* rejects, PPicture* traced, int32_t firstRow, int32_t lastRow,
                          int32_t peak);
int32_t CleanTracedSegments(PPicture* input, PPicture* rejects, PPicture* traced, int32_t firstRow,
                            int32_t lastRow, TracePositionFn position, int32_t limit);
int32_t InputContinuesSlice(PPicture* input, int32_t row, const PSlice& slice, int32_t tolerance);

// One place where the traced stroke is interrupted by rejected pixels (a crossing or a blob).
struct JunctionRecord {
    JunctionRecord* next;
    int32_t firstRow;  // kJunctionUnsetFirst when unset
    int32_t lastRow;   // kJunctionUnsetLast when unset
    PSlice firstRejected;
    PSlice lastRejected;
    PSlice before;  // the input slice in the traced row just before; length 0 when none
    PSlice after;   // the input slice in the traced row just after; length 0 when none
    bool hasFirstRejected;
    bool hasLastRejected;
    bool hasBefore;
    bool hasAfter;
};
inline constexpr int32_t kJunctionUnsetFirst = 32767;
inline constexpr int32_t kJunctionUnsetLast = -32767;

// The junctions of the traced stroke, the one found last first; null when none (or, with last
// error 1, when a record could not be had).
JunctionRecord* locate_intersects(PPicture* input, PPicture* rejects, PPicture* traced,
                                  int32_t firstRow, int32_t lastRow);
int32_t AbsorbCollinearSegments(PPicture* rejects, PPicture* traced, JunctionRecord** list);
void CloseJunctionBounds(PPicture* rejects, int32_t firstRow, int32_t lastRow,
                         JunctionRecord* list);
int32_t ReconstructJunctionEdges(PPicture* rejects, PPicture* traced, int32_t limit,
                                 TracePositionFn position, JunctionRecord* list);
void FreeJunctionList(JunctionRecord* list);

// The junction stage of a trace over the rows firstRow to lastRow: the junctions are found, the
// collinear segments absorbed, the junctions' bounds closed (before and after) and the stroke's
// edges rebuilt through them, `position` giving the fitted stroke's column in a row. False when
// a stage failed or memory ran out.
bool ResolveTraceJunctions(PPicture* input, PPicture* rejects, PPicture* traced, int32_t firstRow,
                           int32_t lastRow, int32_t limit, TracePositionFn position);

}  // namespace zun::kestrix
