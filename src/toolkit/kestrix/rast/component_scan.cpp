// The component scanner behind the speckle and window-object selections.
//
// The scan reads the runs of the scan window row by row (the window widened by the largest size,
// so that an object crossing the window's border is seen whole and refused) and follows them as
// strands: a strand holds one run in each of a sequence of rows, each run touching the one above
// it with 8-connectivity (runs [d, e) and [g, f) of neighbouring rows touch when e >= g and
// f >= d, ends exclusive, so runs meeting only at a corner touch). The strands of the row above
// are kept in an active list ordered by column, and the runs of a row are walked against it from
// left to right like a merge: a run that touches a strand joins its component (two components a
// run touches are merged, the one with fewer strands moving into the other), continues the first
// strand it touches that nothing continued yet, and otherwise starts a strand of its own. A
// U-shaped object whose arms meet only in a lower row becomes one component when that row is
// reached.
//
// Every run belongs to exactly one strand and the active list always follows the order of its
// strands' runs, so the painting pass needs no labels: it reads the same rows again and replays
// the strands in creation order, each run belonging to the strand at the cursor.
//
// The predicate marks components by their box (w, h = last minus first column and row, so a pixel
// has size 0) and by the predicate window, which ends 4 columns and rows short of the picture's
// right and bottom edges: nothing reaching into the last four columns or rows is ever taken.
#include "toolkit/kestrix/rast/component_scan.h"

#include <algorithm>
#include <new>
#include <vector>

#include "toolkit/kestrix/picture/row_access.h"
#include "toolkit/kestrix/picture/tool_error.h"
#include "toolkit/kestrix/rast/row_runs.h"

namespace zun::kestrix {

namespace {

// Objects reaching into this many last columns or rows of the picture are never selected.
constexpr int32_t kEdgeColumnsRefused = 4;

constexpr uint32_t kScanItemBytes =
    static_cast<uint32_t>(std::max(sizeof(SelStrand), sizeof(SelComponent)));

// ---- Lists ----

SelComponent* NewSelComponent(SelComponentScan* scan) {
    auto* component = static_cast<SelComponent*>(PoolAllocItem(&scan->pool));
    if (!component) return nullptr;
    *component = SelComponent{};
    component->previous = scan->lastComponent;
    if (scan->lastComponent)
        scan->lastComponent->next = component;
    else
        scan->firstComponent = component;
    scan->lastComponent = component;
    return component;
}

SelStrand* NewSelStrand(SelComponentScan* scan, SelComponent* component) {
    auto* strand = static_cast<SelStrand*>(PoolAllocItem(&scan->pool));
    if (!strand) return nullptr;
    *strand = SelStrand{};
    strand->component = component;
    ++component->strandCount;
    if (scan->lastCreated)
        scan->lastCreated->nextCreated = strand;
    else
        scan->firstCreated = strand;
    scan->lastCreated = strand;
    if (component->lastStrand)
        component->lastStrand->nextInComponent = strand;
    else
        component->firstStrand = strand;
    component->lastStrand = strand;
    return strand;
}

// The component with more strands absorbs the other (on a tie the first absorbs the second);
// answers the one that is left.
SelComponent* MergeSelComponents(SelComponentScan* scan, SelComponent* a, SelComponent* b) {
    if (a == b) return a;
    if (b->strandCount > a->strandCount) std::swap(a, b);
    for (SelStrand* s = b->firstStrand; s; s = s->nextInComponent) s->component = a;
    a->strandCount += b->strandCount;
    if (b->firstStrand) {
        if (a->lastStrand)
            a->lastStrand->nextInComponent = b->firstStrand;
        else
            a->firstStrand = b->firstStrand;
        a->lastStrand = b->lastStrand;
    }
    if (b->previous)
        b->previous->next = b->next;
    else
        scan->firstComponent = b->next;
    if (b->next)
        b->next->previous = b->previous;
    else
        scan->lastComponent = b->previous;
    PoolFreeItem(&scan->pool, b);
    return a;
}

// Inserts the strand into the active list just before the cursor (at the end when the cursor is
// past the last strand) and makes it the cursor.
void ActivateSelStrand(SelComponentScan* scan, SelStrand* strand) {
    strand->nextActive = scan->cursor;
    if (scan->beforeCursor)
        scan->beforeCursor->nextActive = strand;
    else
        scan->firstActive = strand;
    if (!scan->cursor) scan->lastActive = strand;
    scan->cursor = strand;
}

// Moves the cursor past the strand it is on.
void StepPastCursor(SelComponentScan* scan) {
    scan->beforeCursor = scan->cursor;
    scan->cursor = scan->cursor->nextActive;
}

// Takes the strand at the cursor out of the active list; the cursor moves on to the next one.
void DropCursor(SelComponentScan* scan) {
    SelStrand* leaving = scan->cursor;
    scan->cursor = leaving->nextActive;
    if (scan->beforeCursor)
        scan->beforeCursor->nextActive = scan->cursor;
    else
        scan->firstActive = scan->cursor;
    if (scan->lastActive == leaving) scan->lastActive = scan->beforeCursor;
    leaving->nextActive = nullptr;
}

void RewindCursor(SelComponentScan* scan) {
    scan->beforeCursor = nullptr;
    scan->cursor = scan->firstActive;
}

// A closed strand keeps its first run's start in `start` and its last row in `tail`.
void CloseStrand(SelStrand* strand, int32_t lastRow) {
    strand->start = strand->tail;
    strand->tail = lastRow;
}

// Closes every strand from the cursor on and takes it out of the active list.
void CloseFromCursor(SelComponentScan* scan, int32_t lastRow) {
    while (scan->cursor) {
        CloseStrand(scan->cursor, lastRow);
        DropCursor(scan);
    }
}

// Fills every component's box from its strands and counts the components.
void FinishSelComponents(SelComponentScan* scan) {
    scan->componentCount = 0;
    for (SelComponent* c = scan->firstComponent; c; c = c->next) {
        ++scan->componentCount;
        const SelStrand* s = c->firstStrand;
        c->left = s->minStart;
        c->right = s->maxEnd - 1;
        c->top = s->firstRow;
        c->bottom = s->tail;
        for (s = s->nextInComponent; s; s = s->nextInComponent) {
            c->left = std::min(c->left, s->minStart);
            c->right = std::max(c->right, s->maxEnd - 1);
            c->top = std::min(c->top, s->firstRow);
            c->bottom = std::max(c->bottom, s->tail);
        }
    }
}

// ---- The scan ----

// Walks the runs of one row against the active strands of the row above. False when memory ran
// out.
bool ScanRow(SelComponentScan* scan, int32_t row, const std::vector<RowRun>& runs) {
    RewindCursor(scan);
    if (runs.empty()) {
        CloseFromCursor(scan, row - 1);
        return true;
    }
    SelStrand* strand = scan->cursor;
    int32_t g = strand ? strand->start : 0;  // the strand's run in the row above
    int32_t f = strand ? strand->end : 0;
    bool strandContinued = false;
    for (const RowRun& run : runs) {
        const int32_t d = run.start;
        const int32_t e = run.end;
        SelComponent* component = nullptr;
        bool runContinued = false;
        for (;;) {
            const bool leftOfStrand = !strand || e < g;
            const bool strandLeftOfRun = strand && f < d;
            if (leftOfStrand) {
                if (!component && !(component = NewSelComponent(scan))) return false;
            } else if (!strandLeftOfRun) {
                component = component ? MergeSelComponents(scan, component, strand->component)
                                      : strand->component;
                if (!strandContinued && !runContinued) {
                    strand->start = d;
                    strand->end = e;
                    strand->minStart = std::min(strand->minStart, d);
                    strand->maxEnd = std::max(strand->maxEnd, e);
                    strandContinued = runContinued = true;
                    StepPastCursor(scan);
                }
            }
            const bool runFinished = !strand || e <= f;
            const bool strandFinished = strand && e >= f;
            if (runFinished && !runContinued) {
                SelStrand* fresh = NewSelStrand(scan, component);
                if (!fresh) return false;
                fresh->start = fresh->minStart = fresh->tail = d;
                fresh->end = fresh->maxEnd = e;
                fresh->firstRow = row;
                SelStrand* wasOn = scan->cursor;
                ActivateSelStrand(scan, fresh);
                scan->beforeCursor = fresh;
                scan->cursor = wasOn;
            }
            if (strandFinished) {
                if (!strandContinued) {
                    CloseStrand(strand, row - 1);
                    DropCursor(scan);
                }
                strand = scan->cursor;
                strandContinued = false;
                if (strand) {
                    g = strand->start;
                    f = strand->end;
                }
            }
            if (runFinished) break;
        }
    }
    // The strands from the cursor on were not continued in this row.
    CloseFromCursor(scan, row - 1);
    return true;
}

// ---- Predicates ----

int32_t BoxWidth(const SelComponent* c) {
    return c->right - c->left;
}
int32_t BoxHeight(const SelComponent* c) {
    return c->bottom - c->top;
}

int32_t SpeckleSizeTest(SelComponentScan* scan) {
    int32_t marked = 0;
    for (SelComponent* c = scan->firstComponent; c; c = c->next) {
        const int32_t w = BoxWidth(c), h = BoxHeight(c);
        if (w >= scan->smallest && w <= scan->largest && h >= scan->smallest &&
            h <= scan->largest) {
            c->flags |= kComponentSizeTest;
            ++marked;
        }
    }
    return marked;
}

int32_t ObjectSizeTest(SelComponentScan* scan) {
    int32_t marked = 0;
    for (SelComponent* c = scan->firstComponent; c; c = c->next) {
        const int32_t w = BoxWidth(c), h = BoxHeight(c);
        const bool holds = (w >= scan->smallest || h >= scan->smallest) && w <= scan->largest &&
                           h <= scan->largest;
        if (holds == (scan->sizeMode == kSizeModeTestHolds)) {
            c->flags |= kComponentSizeTest;
            ++marked;
        }
    }
    return marked;
}

int32_t WindowTest(SelComponentScan* scan) {
    const PixelWindow& w = scan->predicateWindow;
    int32_t marked = 0;
    for (SelComponent* c = scan->firstComponent; c; c = c->next) {
        if (c->left >= w.x0 && c->right <= w.x1 && c->top >= w.y0 && c->bottom <= w.y1) {
            c->flags |= kComponentWindowTest;
            ++marked;
        }
    }
    return marked;
}

// Keeps the components that passed both tests and clears the marks of the others.
int32_t KeepBothTests(SelComponentScan* scan) {
    constexpr uint16_t kBoth = kComponentSizeTest | kComponentWindowTest;
    int32_t kept = 0;
    for (SelComponent* c = scan->firstComponent; c; c = c->next) {
        if ((c->flags & kBoth) == kBoth)
            ++kept;
        else
            c->flags &= static_cast<uint16_t>(~kBoth);
    }
    return kept;
}

int32_t SizeThenWindow(SelComponentScan* scan, int32_t (*sizeTest)(SelComponentScan*)) {
    if (sizeTest(scan) == 0) return 0;
    if (WindowTest(scan) == 0) return 0;
    return KeepBothTests(scan);
}

// ---- The back ends ----

struct ScanRequest {
    int32_t smallest;
    int32_t largest;
    int32_t sizeMode;
    SelComponentPredicate predicate;
};

int32_t SelectBySize(TPicture* source, TPicture* selection, const PixelWindow& window,
                     int32_t colour, int32_t size, const ScanRequest& request) {
    const int32_t width = static_cast<int32_t>(source->width);
    const int32_t height = static_cast<int32_t>(source->height);
    const PixelWindow scanWindow{std::max(window.x0 - size, 0), std::max(window.y0 - size, 0),
                                 std::min(window.x1 + size, width - 1),
                                 std::min(window.y1 + size, height - 1)};
    if (scanWindow.x0 > scanWindow.x1 || scanWindow.y0 > scanWindow.y1) return 0;
    SelComponentScan* scan = ScanComponentsTPicture(source, scanWindow, colour);
    if (!scan) return 0;
    scan->smallest = request.smallest;
    scan->largest = request.largest;
    scan->sizeMode = request.sizeMode;
    scan->predicateWindow = {std::max(window.x0, 0), std::max(window.y0, 0),
                             std::min(window.x1, width - 1 - kEdgeColumnsRefused),
                             std::min(window.y1, height - 1 - kEdgeColumnsRefused)};
    scan->predicate = request.predicate;
    RunComponentPredicate(scan);
    const int32_t painted = PaintSelectedComponents(scan, selection);
    FreeComponentScan(scan);
    return painted == 1 ? 1 : 0;
}

}  // namespace

SelComponentScan* ScanComponentsTPicture(const TPicture* source, const PixelWindow& window,
                                         int32_t colour) {
    // Memory that runs out is said so, so that a pick tells it from a window with nothing in it.
    constexpr const char* kName = "ScanComponentsTPicture";
    auto* scan = static_cast<SelComponentScan*>(ToolkitCalloc(1, sizeof(SelComponentScan)));
    if (!scan) {
        FailTool(tool_error::kNoMemory, kName);
        return nullptr;
    }
    PoolInit(&scan->pool, kScanItemBytes);
    scan->source = source;
    scan->window = window;
    scan->colour = colour;
    try {
        std::vector<RowRun> runs;
        for (int32_t row = window.y0; row <= window.y1; ++row) {
            ReadColourRuns(source, row, window.x0, window.x1, colour, runs);
            if (!ScanRow(scan, row, runs)) {
                FailTool(tool_error::kNoMemory, kName);
                FreeComponentScan(scan);
                return nullptr;
            }
        }
    } catch (const std::bad_alloc&) {
        FailTool(tool_error::kNoMemory, kName);
        FreeComponentScan(scan);
        return nullptr;
    }
    RewindCursor(scan);
    CloseFromCursor(scan, window.y1);
    if (!scan->firstComponent) {
        FreeComponentScan(scan);
        return nullptr;
    }
    FinishSelComponents(scan);
    return scan;
}

void RunComponentPredicate(SelComponentScan* scan) {
    if (scan->componentCount > 0 && scan->predicate) scan->marked = scan->predicate(scan);
}

int32_t PaintSelectedComponents(SelComponentScan* scan, TPicture* target) {
    if (scan->marked == 0) return 0;
    scan->firstActive = scan->lastActive = nullptr;
    scan->createdCursor = scan->firstCreated;
    const PixelWindow& w = scan->window;
    try {
        std::vector<RowRun> runs;
        for (int32_t row = w.y0; row <= w.y1; ++row) {
            ReadColourRuns(scan->source, row, w.x0, w.x1, scan->colour, runs);
            RewindCursor(scan);
            std::size_t kept = 0;
            for (const RowRun& run : runs) {
                SelStrand* next = scan->createdCursor;
                if (next && next->firstRow == row && next->start == run.start) {
                    ActivateSelStrand(scan, next);
                    scan->createdCursor = next->nextCreated;
                }
                SelStrand* owner = scan->cursor;
                if (!owner) break;  // cannot happen: every run has its strand
                if (owner->component->flags != 0) runs[kept++] = run;
                if (row < owner->tail)
                    StepPastCursor(scan);
                else
                    DropCursor(scan);
            }
            if (kept > 0 && !WriteRowRuns(target, row, runs.data(), kept, kBlack)) {
                ClearTPicture(target);
                return 0;
            }
        }
    } catch (const std::bad_alloc&) {
        FailTool(tool_error::kNoMemory, "PaintSelectedComponents");
        ClearTPicture(target);
        return 0;
    }
    return 1;
}

void FreeComponentScan(SelComponentScan* scan) {
    if (!scan) return;
    PoolReset(&scan->pool);
    ToolkitFree(scan);
}

int32_t SpecklePredicate(SelComponentScan* scan) {
    return SizeThenWindow(scan, SpeckleSizeTest);
}

int32_t WindowObjectPredicate(SelComponentScan* scan) {
    return SizeThenWindow(scan, ObjectSizeTest);
}

int32_t SelectSpecklesTPicture(TPicture* source, TPicture* selection, const PixelWindow& window,
                               int32_t colour, int32_t size) {
    return SelectBySize(source, selection, window, colour, size,
                        {0, size, kSizeModeTestHolds, SpecklePredicate});
}

int32_t SelectWindowObjectsTPicture(TPicture* source, TPicture* selection,
                                    const PixelWindow& window, int32_t colour, int32_t smallest,
                                    int32_t largest, int32_t invert) {
    return SelectBySize(source, selection, window, colour, largest,
                        {smallest, largest, invert != 0 ? kSizeModeTestFails : kSizeModeTestHolds,
                         WindowObjectPredicate});
}

}  // namespace zun::kestrix
