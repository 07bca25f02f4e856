// Whole raster objects of a window selected by their size: speckles, and the objects of
// character size that the text pick looks for. One connected-component scan over the run lists
// of the window groups the runs into strands and 8-connected components with their boxes; a
// predicate marks the components to take; a second pass over the same rows replays the strands
// and paints the runs of the marked components into the selection picture. The source picture is
// not changed.
#pragma once

#include <cstdint>

#include "toolkit/kestrix/picture/toolkit_heap.h"
#include "toolkit/kestrix/picture/tpicture.h"

namespace zun::kestrix {

// An inclusive pixel window: first column, first row, last column, last row.
struct PixelWindow {
    int32_t x0;
    int32_t y0;
    int32_t x1;
    int32_t y1;
};

struct SelComponent;
struct SelComponentScan;

// One vertical chain of runs: one run in each of a sequence of consecutive rows, each run
// 8-connected to the one above it.
struct SelStrand {
    int32_t start;     // start of its run in the last row reached; its first run's once closed
    int32_t end;       // end (exclusive) of that run
    int32_t minStart;  // smallest start of its runs
    int32_t maxEnd;    // largest end (exclusive) of its runs
    int32_t firstRow;
    int32_t tail;  // while active the start of its first run; once closed its last row
    SelComponent* component;
    SelStrand* nextInComponent;
    SelStrand* nextCreated;
    SelStrand* nextActive;
};

// Flags of a component; non-zero after the predicate means selected.
inline constexpr uint16_t kComponentSizeTest = 0x2;
inline constexpr uint16_t kComponentWindowTest = 0x4;

// One 8-connected object: its strands and, once the scan ends, its inclusive box.
struct SelComponent {
    uint16_t flags;
    int32_t strandCount;
    int32_t left, right, top, bottom;
    SelStrand* firstStrand;
    SelStrand* lastStrand;
    SelComponent* previous;
    SelComponent* next;
};

// The predicate marks the components to select and answers how many it marked.
using SelComponentPredicate = int32_t (*)(SelComponentScan* scan);

// Which components the size test selects: those whose test holds, or those whose test fails.
inline constexpr int32_t kSizeModeTestFails = 1;
inline constexpr int32_t kSizeModeTestHolds = 2;

// One scan of a window, on the toolkit heap for one selection.
struct SelComponentScan {
    const TPicture* source;
    int32_t componentCount;
    SelComponent* firstComponent;
    SelComponent* lastComponent;
    SelStrand* firstCreated;  // strands in creation order
    SelStrand* lastCreated;
    SelStrand* createdCursor;  // the next strand the painting pass meets
    SelStrand* firstActive;    // strands of the row above, ordered by column
    SelStrand* lastActive;
    SelStrand* beforeCursor;
    SelStrand* cursor;
    PixelWindow window;  // the scan window
    int32_t colour;
    int32_t smallest;  // predicate parameters
    int32_t largest;
    int32_t sizeMode;
    PixelWindow predicateWindow;
    SelComponentPredicate predicate;
    int32_t marked;  // the predicate's result
    Pool pool;       // strands and components, one item size for both
};

// Groups the runs of `colour` in the scan window into 8-connected components with their boxes.
// Null when nothing of the colour lies in the window, or when memory ran out (the toolkit's last
// error then says so).
SelComponentScan* ScanComponentsTPicture(const TPicture* source, const PixelWindow& window,
                                         int32_t colour);
// Calls the scan's predicate when there is at least one component and keeps its result.
void RunComponentPredicate(SelComponentScan* scan);
// Paints the runs of the marked components black into the target: 1, or 0 when the predicate
// marked nothing or a row write failed (the target is then cleared).
int32_t PaintSelectedComponents(SelComponentScan* scan, TPicture* target);
// Frees every strand and component block and the scan itself; null is ignored.
void FreeComponentScan(SelComponentScan* scan);

// The size test for speckles, then the window test.
int32_t SpecklePredicate(SelComponentScan* scan);
// The size test for objects of a size range, then the window test.
int32_t WindowObjectPredicate(SelComponentScan* scan);

// Selects the objects of `colour` (1 black, 0 white) in the window whose width and height (last
// minus first column or row, so a pixel has size 0) are both at most `size`. 1 when at least one
// object was painted into the selection picture, else 0 (also on exhausted memory, error 1).
int32_t SelectSpecklesTPicture(TPicture* source, TPicture* selection, const PixelWindow& window,
                               int32_t colour, int32_t size);

// Selects the objects of the window whose size test ((w >= smallest or h >= smallest) and
// w <= largest and h <= largest) holds, or with `invert` fails. Result as above.
int32_t SelectWindowObjectsTPicture(TPicture* source, TPicture* selection,
                                    const PixelWindow& window, int32_t colour, int32_t smallest,
                                    int32_t largest, int32_t invert);

}  // namespace zun::kestrix
