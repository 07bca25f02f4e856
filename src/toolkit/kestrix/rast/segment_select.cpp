// Segment selection: following one stroke as a chain of touching runs.
//
// A stroke is a chain of black runs in successive rows, each 8-connected to the next (runs
// [s, e) and [t, f) of neighbouring rows touch when e >= t and f >= s, ends exclusive). A stroke
// that runs mostly across the rows is followed with horizontal runs by the row tracer; one that
// runs mostly along the rows is followed by the column tracer, which reads a transposed S x S
// window of the source so that its rows are source columns. Where a run suddenly widens on one
// side the stroke turns, and the follow hands over to a tracer of the other orientation; where it
// widens on both sides the stroke meets a junction, and the selection stops. Where the chain
// merges or splits, the other branches are followed in a counting mode (on scratch pictures) for
// at most W rows to see whether they are long: a junction of long strokes ends the selection,
// short branches (spurs) are left out or, ahead of the stroke, taken along.
//
// A branch is explored on a copy of the tracer, so the one it came from is not disturbed. Copies
// are records of the selection's list, reused when free, each with a pair of run lists from a
// spare list; the column tracer's window picture is shared between copies and replaced when the
// window moves.
// Coordinates of a column tracer are those of its window picture: its row r is source column
// wx + r and its column c is source row wy + c.
#include "toolkit/kestrix/rast/segment_select.h"

#include <algorithm>
#include <cstdlib>
#include <memory>
#include <new>
#include <optional>
#include <vector>

#include "toolkit/kestrix/geometry/mirror.h"
#include "toolkit/kestrix/picture/booleans.h"
#include "toolkit/kestrix/picture/row_access.h"
#include "toolkit/kestrix/picture/tool_error.h"
#include "toolkit/kestrix/rast/rast.h"
#include "toolkit/kestrix/rast/row_runs.h"

namespace zun::kestrix {

namespace {

// Rows probed each way when the orientation is chosen.
constexpr int32_t kProbeRows = 5;
// A start candidate must be nearer than this (in city-block pixels).
constexpr int32_t kFarthestStart = 1000;
// Nested branch explorations deeper than this end (a guard for pathological pictures).
constexpr int32_t kDeepestNesting = 1500;

// Step classifications.
enum Step { kSteady = 0, kStartOut = 1, kEndOut = 2, kBothOut = 3, kNarrower = 4 };
// Branch kinds.
enum BranchKind { kSplit = 4, kMerge = 8 };
enum Mode { kCount = 0, kMark = 1 };

struct PictureDeleter {
    void operator()(TPicture* p) const { FreeTPicture(p); }
};
using SharedPicture = std::shared_ptr<TPicture>;

// The run lists of a tracer's current and previous rows. Pairs are handed out from a spare list
// and come back to it, so exploring a branch allocates nothing once the lists have grown.
struct SegRunBuffers {
    std::vector<RowRun> current;
    std::vector<RowRun> previous;
    SegRunBuffers* nextSpare = nullptr;
};

// One tracer. The records of a selection sit in one list and are reused when free; a tracer copied
// for an exploration gets a record and a pair of run lists of its own.
struct SegTracer {
    SegTracer* next = nullptr;  // the next record of the selection's list
    SharedPicture window;       // column tracer: the transposed window picture it reads
    int32_t wx = 0, wy = 0;     // column tracer: source column and row of the window's corner
    TPicture* target = nullptr;
    int32_t x0 = 0, y0 = 0, x1 = 0, y1 = 0;  // window: columns x0..x1, rows [y0, y1)
    RowRun cur{0, 0};
    int32_t row = 0;
    int32_t turnRow = 0;
    int32_t width = 0;
    RowRun prev{0, 0};
    int32_t prevWidth = 0;
    SegRunBuffers* buffers = nullptr;
    std::size_t cursor = 0;  // into the current row's runs
    int32_t direction = 1;
    int32_t step = kSteady;
    bool transposed = false;
    int32_t limitFirst = 0, limitLast = 0;  // column limit, in the limit rows
    int32_t limitRowFirst = -1, limitRowLast = -1;
    bool inUse = false;

    SegTracer() = default;
    SegTracer(const SegTracer&) = delete;
    SegTracer& operator=(const SegTracer&) = delete;

    std::vector<RowRun>& runs() { return buffers->current; }
    const std::vector<RowRun>& runs() const { return buffers->current; }
    std::vector<RowRun>& prevRuns() { return buffers->previous; }
    const std::vector<RowRun>& prevRuns() const { return buffers->previous; }

    // Everything but the record's own list link, use mark and run lists; the runs are copied.
    void CopyFrom(const SegTracer& from) {
        window = from.window;
        wx = from.wx, wy = from.wy;
        target = from.target;
        x0 = from.x0, y0 = from.y0, x1 = from.x1, y1 = from.y1;
        cur = from.cur, row = from.row, turnRow = from.turnRow, width = from.width;
        prev = from.prev, prevWidth = from.prevWidth;
        if (buffers && from.buffers) {
            buffers->current = from.buffers->current;
            buffers->previous = from.buffers->previous;
        } else if (buffers) {
            buffers->current.clear();
            buffers->previous.clear();
        }
        cursor = from.cursor, direction = from.direction, step = from.step;
        transposed = from.transposed;
        limitFirst = from.limitFirst, limitLast = from.limitLast;
        limitRowFirst = from.limitRowFirst, limitRowLast = from.limitRowLast;
    }
};

bool Touch(const RowRun& a, const RowRun& b) {
    return a.end >= b.start && b.end >= a.start;
}

class SegmentSelection {
public:
    SegmentSelection(TPicture* source, TPicture* target, const PixelWindow& window)
        : source_(source), target_(target), win_(window) {}
    ~SegmentSelection() {
        SegDestroyTracer();
        FreeTPicture(transposedTarget_);
        FreeTPicture(rowScratch_);
        FreeTPicture(columnScratch_);
    }

    int32_t Run(int32_t x, int32_t y);

private:
    // A tracer record taken for one exploration and given back when it ends.
    class TracerCopy {
    public:
        TracerCopy(SegmentSelection& owner, const SegTracer& from)
            : owner_(owner), tracer_(owner.SegCloneTracer(from)) {}
        ~TracerCopy() { owner_.SegFreeTracer(tracer_); }
        TracerCopy(const TracerCopy&) = delete;
        TracerCopy& operator=(const TracerCopy&) = delete;
        SegTracer* get() const { return tracer_; }
        SegTracer* operator->() const { return tracer_; }
        SegTracer& operator*() const { return *tracer_; }

    private:
        SegmentSelection& owner_;
        SegTracer* tracer_;
    };

    SegTracer* SegCloneTracer(const SegTracer& from);
    void SegFreeTracer(SegTracer* t);
    void SegDestroyTracer();
    SegRunBuffers* SegTakeRunBuffers();
    void SegReleaseRunBuffers(SegRunBuffers* buffers);
    static void SegDropRunAt(SegTracer& t, int32_t start);
    SegTracer* SegChooseOrientation(SegTracer& rowTracer, SegTracer& columnTracer);

    bool SetUp();
    const TPicture* Picture(const SegTracer& t) const {
        return t.transposed ? t.window.get() : source_;
    }
    bool SegNextRow(SegTracer& t);
    bool SegNextRun(SegTracer& t);
    bool SegFirstRun(SegTracer& t);
    void ReadRow(const SegTracer& t, int32_t row, std::vector<RowRun>& out) const {
        ReadRow(t, t.cur, row, out);
    }
    void ReadRow(const SegTracer& t, const RowRun& around, int32_t row,
                 std::vector<RowRun>& out) const;
    void SegSkipToTouching(SegTracer& t) const;
    bool SegMoveWindow(SegTracer& t, int32_t x, int32_t y);
    bool SegShiftWindow(SegTracer& t);
    bool SegFindStart(int32_t x, int32_t y, RowRun* run, int32_t* row);
    int32_t SegProbeExtent(const SegTracer& t);
    bool SegTurnTracer(const SegTracer& from, SegTracer* to, bool noLimit);
    bool SegCheckTurn(SegTracer& t);
    bool SegMarkRun(const SegTracer& t, int32_t colour);
    bool MarkedBefore(const SegTracer& t);
    int32_t SegClassifyStep(const SegTracer& t) const;
    int32_t SegFollow(SegTracer& t, int32_t budget, Mode mode);
    int32_t FollowTurn(SegTracer& t);
    std::optional<int32_t> FollowJunction(SegTracer& t, int32_t budget, Mode mode, int32_t length);
    int32_t SegCountBranches(const SegTracer& t, int32_t budget, Mode mode, BranchKind kind,
                             int32_t* longIndex, int32_t skipIndex);
    bool SegTraceBothWays(const SegTracer& t);
    const SegTracer& Template(bool transposed) const {
        return transposed ? columnTemplate_ : rowTemplate_;
    }

    TPicture* source_;
    TPicture* target_;
    PixelWindow win_;
    int32_t s_ = 0;  // side of the column tracer's window
    int32_t w_ = 0;  // length budget of a branch
    TPicture* transposedTarget_ = nullptr;
    TPicture* rowScratch_ = nullptr;
    TPicture* columnScratch_ = nullptr;
    SegTracer rowTemplate_;           // the template of every row tracer
    SegTracer columnTemplate_;        // the template of every column tracer
    SegTracer* records_ = nullptr;    // every record of the selection, free or in use
    SegRunBuffers* spare_ = nullptr;  // pairs of run lists not in use
    int32_t nesting_ = 0;
    bool failed_ = false;  // a picture or memory failure
};

SegTracer* SegmentSelection::SegCloneTracer(const SegTracer& from) {
    SegTracer* t = records_;
    while (t && t->inUse) t = t->next;
    if (!t) {
        t = new SegTracer;
        t->next = records_;
        records_ = t;
    }
    t->inUse = true;
    t->buffers = SegTakeRunBuffers();
    t->CopyFrom(from);
    return t;
}

void SegmentSelection::SegFreeTracer(SegTracer* t) {
    if (!t) return;
    SegReleaseRunBuffers(t->buffers);
    t->buffers = nullptr;
    t->window.reset();
    t->inUse = false;
}

void SegmentSelection::SegDestroyTracer() {
    while (records_) {
        SegTracer* next = records_->next;
        SegReleaseRunBuffers(records_->buffers);
        delete records_;
        records_ = next;
    }
    while (spare_) {
        SegRunBuffers* next = spare_->nextSpare;
        delete spare_;
        spare_ = next;
    }
}

SegRunBuffers* SegmentSelection::SegTakeRunBuffers() {
    if (!spare_) return new SegRunBuffers;
    SegRunBuffers* buffers = spare_;
    spare_ = buffers->nextSpare;
    buffers->nextSpare = nullptr;
    return buffers;
}

void SegmentSelection::SegReleaseRunBuffers(SegRunBuffers* buffers) {
    if (!buffers) return;
    buffers->current.clear();
    buffers->previous.clear();
    buffers->nextSpare = spare_;
    spare_ = buffers;
}

// Removes from the current row the run that starts at `start`.
void SegmentSelection::SegDropRunAt(SegTracer& t, int32_t start) {
    auto& runs = t.runs();
    runs.erase(std::remove_if(runs.begin(), runs.end(),
                              [start](const RowRun& r) { return r.start == start; }),
               runs.end());
}

bool SegmentSelection::SetUp() {
    const int32_t dpi = static_cast<int32_t>(source_->rowDpi);
    s_ = std::min({dpi, win_.x1 - win_.x0, win_.y1 - win_.y0});
    if (s_ < 2) return false;
    const double tenth = source_->rowDpi / 10.0;
    w_ = tenth > s_ / 2 ? s_ / 2 : static_cast<int32_t>(tenth);
    transposedTarget_ = AllocTPicture(target_->width, target_->height);
    rowScratch_ = rastAllocRegisterImage(target_);
    columnScratch_ = AllocTPicture(target_->width, target_->height);
    if (transposedTarget_ == nullptr || rowScratch_ == nullptr || columnScratch_ == nullptr)
        return false;
    rowTemplate_.transposed = false;
    rowTemplate_.target = target_;
    rowTemplate_.x0 = win_.x0;
    rowTemplate_.y0 = win_.y0;
    rowTemplate_.x1 = win_.x1;
    rowTemplate_.y1 = win_.y1;
    columnTemplate_.transposed = true;
    columnTemplate_.target = transposedTarget_;
    columnTemplate_.x0 = 0;
    columnTemplate_.y0 = 0;
    columnTemplate_.x1 = s_;
    columnTemplate_.y1 = s_;
    return true;
}

void SegmentSelection::ReadRow(const SegTracer& t, const RowRun& around, int32_t row,
                               std::vector<RowRun>& out) const {
    const TPicture* p = Picture(t);
    int32_t a = 0, b = 0;
    if (t.transposed) {
        a = t.x0;
        b = t.x1;
    } else {
        a = std::max(t.x0, around.start - s_ / 2);
        b = std::min(t.x1, around.end + s_ / 2);
    }
    if (row >= t.limitRowFirst && row <= t.limitRowLast) {
        a = std::max(a, t.limitFirst);
        b = std::min(b, t.limitLast);
    }
    a = std::max(a, 0);
    b = std::min(b, static_cast<int32_t>(p->width) - 1);
    out.clear();
    if (a > b || row < 0 || row >= static_cast<int32_t>(p->height)) return;
    ReadColourRuns(p, row, a, b, kBlack, out);
}

void SegmentSelection::SegSkipToTouching(SegTracer& t) const {
    t.cursor = 0;
    while (t.cursor < t.runs().size() && !Touch(t.runs()[t.cursor], t.cur)) {
        if (t.runs()[t.cursor].start > t.cur.end) {
            t.cursor = t.runs().size();
            break;
        }
        ++t.cursor;
    }
}

bool SegmentSelection::SegNextRow(SegTracer& t) {
    if (t.transposed) {
        if ((t.row < t.y0 || t.row >= t.y1) && !SegShiftWindow(t)) return false;
    } else if (t.row < t.y0 || t.row >= t.y1) {
        return false;
    }
    std::swap(t.buffers->current, t.buffers->previous);
    ReadRow(t, t.row, t.runs());
    SegSkipToTouching(t);
    return true;
}

bool SegmentSelection::SegNextRun(SegTracer& t) {
    if (t.cursor >= t.runs().size()) return false;
    const RowRun r = t.runs()[t.cursor];
    if (r.start > t.prev.end || !Touch(r, t.prev)) return false;
    t.cur = r;
    ++t.cursor;
    t.width = r.end - r.start;
    // A run cut by the window's side moves the window; at the pick window's edge it cannot move,
    // and the run stays as cut.
    if (t.transposed && (r.start <= t.x0 || r.end >= t.x1)) SegShiftWindow(t);
    return true;
}

bool SegmentSelection::SegFirstRun(SegTracer& t) {
    if (!SegNextRow(t) || !SegNextRun(t)) return false;
    t.prev = t.cur;
    t.prevWidth = t.width;
    return true;
}

// Cuts the S x S window with its corner near (x, y) out of the source and transposes it.
bool SegmentSelection::SegMoveWindow(SegTracer& t, int32_t x, int32_t y) {
    if (x + s_ > win_.x1) x = win_.x1 - s_;
    if (y + s_ > win_.y1) y = win_.y1 - s_;
    x = std::max(x, win_.x0);
    y = std::max(y, win_.y0);
    const gExtents box{static_cast<double>(x), static_cast<double>(y), static_cast<double>(x + s_),
                       static_cast<double>(y + s_)};
    TPicture* cut = rastScaleImageWindow(source_, s_, s_, &box);
    if (cut == nullptr || MirrorDiagonalTPicture(cut) == 0) {
        FreeTPicture(cut);
        failed_ = true;
        return false;
    }
    t.window = SharedPicture(cut, PictureDeleter{});
    t.wx = x;
    t.wy = y;
    t.x0 = 0;
    t.y0 = 0;
    t.x1 = s_;
    t.y1 = s_;
    return true;
}

bool SegmentSelection::SegShiftWindow(SegTracer& t) {
    int32_t rowMove = 0, columnMove = 0;
    if (t.row >= s_)
        rowMove = t.row - 1;
    else if (t.row <= 0)
        rowMove = t.row - s_ + 1;
    if (t.cur.start <= 0)
        columnMove = t.cur.end - s_;
    else if (t.cur.end >= s_)
        columnMove = t.cur.start - 1;
    const int32_t oldX = t.wx, oldY = t.wy;
    if (!SegMoveWindow(t, oldX + rowMove, oldY + columnMove)) return false;
    const int32_t dRow = t.wx - oldX, dColumn = t.wy - oldY;
    if (dRow == 0 && dColumn == 0) return false;
    if (dRow != 0) {
        t.row -= dRow;
        t.turnRow -= dRow;
        t.limitRowFirst = t.limitRowLast = -1;
    }
    if (dColumn != 0) {
        t.cur.start -= dColumn;
        t.cur.end -= dColumn;
        t.prev.start -= dColumn;
        t.prev.end -= dColumn;
        t.limitFirst -= dColumn;
        t.limitLast -= dColumn;
        ReadRow(t, t.row - t.direction, t.prevRuns());
        ReadRow(t, t.row, t.runs());
        SegSkipToTouching(t);
        if (t.cursor < t.runs().size()) {
            t.cur = t.runs()[t.cursor];
            t.width = t.cur.end - t.cur.start;
            ++t.cursor;
        }
    } else if (t.row >= 0 && t.row < s_) {
        ReadRow(t, t.row, t.runs());
        SegSkipToTouching(t);
    }
    return t.row >= 0;
}

// The pick pixel when it or a neighbour is black; else the nearest black pixel in a box S / 2
// wide around it.
bool SegmentSelection::SegFindStart(int32_t x, int32_t y, RowRun* run, int32_t* row) {
    std::vector<RowRun> runs;
    ReadRow(rowTemplate_, {x, x + 1}, y, runs);
    for (const RowRun& r : runs)
        if (r.end >= x && r.start <= x + 1) {
            *run = {x, x + 1};
            *row = y;
            return true;
        }
    const int32_t e = s_ / 4;
    const int32_t first = std::max(x - e, win_.x0), last = std::min(x + e, win_.x1);
    const int32_t top = std::max(y - e, win_.y0);
    const int32_t count = std::min(2 * e, win_.y1 - top);
    int32_t best = kFarthestStart;
    bool found = false;
    for (int32_t k = 0; k < count; ++k) {
        const int32_t r = top + k;
        if (r >= static_cast<int32_t>(source_->height)) break;
        ReadColourRuns(source_, r, std::max(first, 0),
                       std::min(last, static_cast<int32_t>(source_->width) - 1), kBlack, runs);
        for (const RowRun& run2 : runs) {
            const int32_t column = (run2.start <= x && x < run2.end - 1) ? x
                                   : x < run2.start                      ? run2.start
                                                                         : run2.end - 1;
            const int32_t d = std::abs(y - r) + std::abs(x - column);
            if (d < best) {
                best = d;
                *run = {column, column + 1};
                *row = r;
                found = true;
            }
        }
    }
    return found;
}

int32_t SegmentSelection::SegProbeExtent(const SegTracer& t) {
    int32_t smallest = t.cur.start, largest = t.cur.end;
    std::vector<RowRun> runs;
    for (int32_t dir : {-1, 1}) {
        RowRun extent = t.cur;
        for (int32_t k = 1; k <= kProbeRows; ++k) {
            const int32_t r = t.row + dir * k;
            if (r < t.y0 || r >= t.y1) break;
            ReadRow(t, extent, r, runs);
            std::size_t i = 0;
            while (i < runs.size() && !Touch(runs[i], extent)) ++i;
            if (i == runs.size()) break;
            RowRun joined = runs[i];
            for (++i; i < runs.size() && runs[i].start <= extent.end; ++i)
                joined.end = std::max(joined.end, runs[i].end);
            extent = joined;
            smallest = std::min(smallest, extent.start);
            largest = std::max(largest, extent.end);
        }
    }
    return largest - smallest;
}

// A tracer of the other orientation standing on `from`'s current run.
bool SegmentSelection::SegTurnTracer(const SegTracer& from, SegTracer* to, bool noLimit) {
    const bool startOut = from.step == kStartOut;
    if (!from.transposed) {
        to->CopyFrom(Template(true));
        const int32_t c = startOut ? from.cur.end - 1 : from.cur.start;
        if (!SegMoveWindow(*to, c - s_ / 2, from.row - s_ / 2)) return false;
        const int32_t column = from.row - to->wy;
        to->cur = to->prev = {column, column + 1};
        const int32_t firstPixel = from.cur.start - to->wx, lastPixel = from.cur.end - 1 - to->wx;
        to->direction = startOut ? -1 : 1;
        to->row = startOut ? lastPixel : firstPixel;
        to->turnRow = startOut ? firstPixel : lastPixel;
        if (!noLimit) {
            to->limitRowFirst = from.prev.start - to->wx;
            to->limitRowLast = from.prev.end - 1 - to->wx;
        }
    } else {
        to->CopyFrom(Template(false));
        const int32_t column = from.wx + from.row;
        to->cur = to->prev = {column, column + 1};
        const int32_t firstPixel = from.wy + from.cur.start, lastPixel = from.wy + from.cur.end - 1;
        to->direction = startOut ? -1 : 1;
        to->row = startOut ? lastPixel : firstPixel;
        to->turnRow = startOut ? firstPixel : lastPixel;
        if (!noLimit) {
            to->limitRowFirst = from.wy + from.prev.start;
            to->limitRowLast = from.wy + from.prev.end - 1;
        }
    }
    if (!noLimit) {
        if (from.direction > 0) {
            to->limitFirst = to->cur.start;
            to->limitLast = to->x1;
        } else {
            to->limitFirst = to->x0;
            to->limitLast = to->cur.start;
        }
    }
    to->width = 1;
    to->prevWidth = from.prevWidth;
    to->step = from.step;
    return true;
}

// Accepts a turn when, walking back across the stroke just left, the new tracer's runs stay
// narrow and the stroke is crossed within the turn's width and 4 rows.
bool SegmentSelection::SegCheckTurn(SegTracer& t) {
    const int32_t n = std::abs(t.turnRow - t.row);
    const int32_t limit = std::max(2 * t.prevWidth, 3);
    const RowRun first = t.cur;
    TracerCopy walkCopy(*this, t);
    SegTracer& walk = *walkCopy;
    walk.direction = -walk.direction;
    int32_t left = first.start, right = first.end;
    int32_t smallestLeft = left, largestRight = right;
    int32_t rows = 0, lastRow = walk.row;
    RowRun lastRun = walk.cur;
    while (rows < n + 4) {
        if (!SegNextRow(walk) || !SegNextRun(walk)) break;
        left += walk.cur.start - first.start;
        right += walk.cur.end - first.end;
        smallestLeft = std::min(smallestLeft, left);
        largestRight = std::max(largestRight, right);
        if (std::max(0, largestRight - first.end) + std::max(0, first.start - smallestLeft) > limit)
            return false;
        lastRow = walk.row;
        lastRun = walk.cur;
        walk.prev = walk.cur;
        walk.row += walk.direction;
        ++rows;
    }
    if (rows >= n + 4) return false;
    // Stand on the last row that had a run, facing the original way.
    if (walk.transposed) {
        t.window = walk.window;
        t.wx = walk.wx;
        t.wy = walk.wy;
    }
    t.row = lastRow;
    t.cur = t.prev = lastRun;
    return true;
}

bool SegmentSelection::SegMarkRun(const SegTracer& t, int32_t colour) {
    if (t.cur.end <= t.cur.start) return true;
    const RowRun r = t.transposed ? RowRun{t.wy + t.cur.start, t.wy + t.cur.end} : t.cur;
    const int32_t row = t.transposed ? t.wx + t.row : t.row;
    if (row < 0 || row >= static_cast<int32_t>(t.target->height)) return true;
    if (!WriteRowRuns(t.target, row, &r, 1, colour)) {
        failed_ = true;
        return false;
    }
    return true;
}

bool SegmentSelection::MarkedBefore(const SegTracer& t) {
    const RowRun r = t.transposed ? RowRun{t.wy + t.cur.start, t.wy + t.cur.end} : t.cur;
    const int32_t row = t.transposed ? t.wx + t.row : t.row;
    if (row < 0 || row >= static_cast<int32_t>(t.target->height)) return false;
    const int32_t last = std::min(r.end, static_cast<int32_t>(t.target->width) - 1);
    if (r.start > last) return false;
    std::vector<RowRun> marks;
    ReadColourRuns(t.target, row, std::max(r.start, 0), last, kBlack, marks);
    return !marks.empty();
}

int32_t SegmentSelection::SegClassifyStep(const SegTracer& t) const {
    const int32_t tolerance = std::max(t.prevWidth, w_);
    if (std::abs(t.width - t.prevWidth) <= tolerance) return kSteady;
    if (t.width < t.prevWidth) return kNarrower;
    const bool startOut = t.prev.start - t.cur.start > tolerance;
    const bool endOut = t.cur.end - t.prev.end > tolerance;
    if (startOut && endOut) return kBothOut;
    if (startOut) return kStartOut;
    if (endOut) return kEndOut;
    return kSteady;
}

// A step that left the stroke on one side turns the tracer to the other orientation there: 1
// when the turned tracer goes on (its first run marked), 0 when the turn is refused or the
// turned tracer finds no run, -1 when memory failed.
int32_t SegmentSelection::FollowTurn(SegTracer& t) {
    TracerCopy turnedCopy(*this, Template(!t.transposed));
    SegTracer& turned = *turnedCopy;
    if (!SegTurnTracer(t, &turned, false)) return failed_ ? -1 : 0;
    if (!SegNextRow(turned) || !SegNextRun(turned) || !SegCheckTurn(turned) || !SegFirstRun(turned))
        return failed_ ? -1 : 0;
    t.CopyFrom(turned);
    return SegMarkRun(t, kBlack) ? 1 : -1;
}

// The merge behind the run (other runs of the row before that touch it) and the split ahead
// (further runs of this row that touch the run before): their long branches decide whether the
// follow stops at the junction (the result is given back) or goes on; in marking mode a single
// long way on takes the short branches too, and a split is followed along its long branch.
std::optional<int32_t> SegmentSelection::FollowJunction(SegTracer& t, int32_t budget, Mode mode,
                                                        int32_t length) {
    int32_t touching = 0;
    for (const RowRun& r : t.prevRuns())
        if (Touch(r, t.cur)) ++touching;
    int32_t merged = 0;
    if (touching >= 2) {
        merged = SegCountBranches(t, budget - length, kCount, kMerge, nullptr, -1);
        if (failed_) return -1;
        if (merged > 1) return budget;
    }
    int32_t total = merged;
    const bool splitAhead = t.cursor < t.runs().size() && Touch(t.runs()[t.cursor], t.prev);
    int32_t longSplit = -1;
    if (splitAhead || merged == 1) {
        total += SegCountBranches(t, budget, kCount, kSplit, &longSplit, -1);
        if (failed_) return -1;
        if (total > 1) return budget;
    }
    if (mode == kCount && total > 0) return budget;
    if (mode != kMark || total != 1) return std::nullopt;
    if (touching >= 2) {
        SegCountBranches(t, budget, kMark, kMerge, nullptr, -1);
        if (failed_) return -1;
    }
    if (!splitAhead) return std::nullopt;
    // Every branch ahead is taken: the short ones through their own follows, the long one (when
    // there is one) by this follow going on along it.
    SegCountBranches(t, budget, kMark, kSplit, nullptr, longSplit);
    if (failed_) return -1;
    if (longSplit < 0) return 0;
    std::size_t k = 0;
    int32_t index = 0;
    for (; k < t.runs().size(); ++k)
        if (Touch(t.runs()[k], t.prev) && index++ == longSplit) break;
    if (k == t.runs().size()) return 0;
    t.cur = t.runs()[k];
    t.width = t.cur.end - t.cur.start;
    return std::nullopt;
}

// Follows the stroke from the tracer's row on. Counting mode returns the branch's length when it
// reaches the budget; marking mode marks the runs and returns 0, or the budget when the stroke
// ends in a junction. -1 when a mark could not be written.
int32_t SegmentSelection::SegFollow(SegTracer& t, int32_t budget, Mode mode) {
    if (++nesting_ > kDeepestNesting) {
        --nesting_;
        return 0;
    }
    struct Exit {
        int32_t& n;
        ~Exit() { --n; }
    } exit{nesting_};
    const RowRun firstRun = t.cur;
    int32_t smallestStart = firstRun.start, largestEnd = firstRun.end;
    int32_t rowsCounted = 0;
    int32_t length = 0;
    for (;;) {
        t.prev = t.cur;
        t.prevWidth = std::max(t.width, 1);
        if (!SegNextRow(t) || !SegNextRun(t) || MarkedBefore(t)) return mode == kCount ? length : 0;
        t.step = SegClassifyStep(t);
        smallestStart = std::min(smallestStart, t.cur.start);
        largestEnd = std::max(largestEnd, t.cur.end);
        if (mode == kCount) {
            length = std::max(0, largestEnd - firstRun.end) +
                     std::max(0, firstRun.start - smallestStart) + rowsCounted;
            if (length >= budget) return length;
        } else if (t.step == kBothOut) {
            return budget;
        } else if (t.step == kStartOut || t.step == kEndOut) {
            const int32_t turned = FollowTurn(t);
            if (turned <= 0) return turned;
            t.row += t.direction;
            ++rowsCounted;
            continue;
        }
        if (const std::optional<int32_t> result = FollowJunction(t, budget, mode, length))
            return *result;
        if (!SegMarkRun(t, kBlack)) return -1;
        t.row += t.direction;
        ++rowsCounted;
    }
}

// The branches of a merge (behind the tracer) or a split (ahead): each is followed from its run
// with the budget; the result is the number of long ones. `longIndex` receives the index of the
// first long split branch; `skipIndex` names a split branch not to follow.
int32_t SegmentSelection::SegCountBranches(const SegTracer& t, int32_t budget, Mode mode,
                                           BranchKind kind, int32_t* longIndex, int32_t skipIndex) {
    TracerCopy copy(*this, t);
    SegTracer& c = *copy;
    std::vector<RowRun> branches;
    if (kind == kMerge) {
        // Step back into the row the tracer came from, without the run it came along.
        c.direction = -c.direction;
        c.row += c.direction;
        c.prev = c.cur;
        std::swap(c.buffers->current, c.buffers->previous);
        SegDropRunAt(c, t.prev.start);
        for (const RowRun& r : c.runs())
            if (Touch(r, t.cur)) branches.push_back(r);
    } else {
        for (const RowRun& r : t.runs())
            if (Touch(r, t.prev)) branches.push_back(r);
    }
    if (longIndex != nullptr) *longIndex = -1;
    int32_t count = 0;
    for (std::size_t i = 0; i < branches.size(); ++i) {
        if (static_cast<int32_t>(i) == skipIndex) continue;
        TracerCopy branch(*this, c);
        SegTracer& d = *branch;
        d.cur = branches[i];
        d.width = d.cur.end - d.cur.start;
        if (kind == kMerge) {
            d.runs() = t.prevRuns();
            d.prevRuns() = t.runs();
        } else {
            // The other runs of the row that touch the previous run are not this branch's.
            auto& runs = d.runs();
            runs.erase(std::remove_if(runs.begin(), runs.end(),
                                      [&](const RowRun& r) {
                                          return Touch(r, t.prev) &&
                                                 !(r.start == d.cur.start && r.end == d.cur.end);
                                      }),
                       runs.end());
        }
        if (mode == kMark) {
            if (!SegMarkRun(d, kBlack)) return 0;
        } else {
            // Scratch pictures keep their marks for the whole selection, so a later
            // exploration stops where an earlier one went.
            d.target = d.transposed ? columnScratch_ : rowScratch_;
            if (!SegMarkRun(d, kBlack)) return 0;
        }
        d.row += d.direction;
        const int32_t result = SegFollow(d, budget, mode);
        if (result < 0) {
            failed_ = true;
            return 0;
        }
        if (result >= budget) {
            if (longIndex != nullptr && *longIndex < 0) *longIndex = static_cast<int32_t>(i);
            ++count;
        }
    }
    return count;
}

// Places the column tracer on the start pixel, reads both tracers' first rows and picks the one
// whose runs spread less over a few rows each way (the row tracer on a tie). Null when a tracer
// cannot read its first row.
SegTracer* SegmentSelection::SegChooseOrientation(SegTracer& rowTracer, SegTracer& columnTracer) {
    if (!SegTurnTracer(rowTracer, &columnTracer, true)) return nullptr;
    columnTracer.limitRowFirst = columnTracer.limitRowLast = -1;
    if (!SegFirstRun(rowTracer) || !SegFirstRun(columnTracer)) return nullptr;
    return SegProbeExtent(rowTracer) > SegProbeExtent(columnTracer) ? &columnTracer : &rowTracer;
}

bool SegmentSelection::SegTraceBothWays(const SegTracer& t) {
    TracerCopy upCopy(*this, t);
    SegTracer& up = *upCopy;
    if (!SegMarkRun(up, kBlack)) return false;
    up.direction = -1;
    up.row += up.direction;
    if (SegFollow(up, w_, kMark) < 0) return false;
    TracerCopy downCopy(*this, t);
    SegTracer& down = *downCopy;
    down.direction = 1;
    down.row += down.direction;
    return SegFollow(down, w_, kMark) >= 0;
}

int32_t SegmentSelection::Run(int32_t x, int32_t y) {
    if (x < win_.x0 || x > win_.x1 - 1 || y < win_.y0 || y > win_.y1) return 0;
    if (!SetUp()) return 0;
    RowRun start{};
    int32_t startRow = 0;
    if (!SegFindStart(x, y, &start, &startRow)) return 0;
    TracerCopy rowTracer(*this, rowTemplate_);
    rowTracer->cur = rowTracer->prev = start;
    rowTracer->row = startRow;
    rowTracer->width = rowTracer->prevWidth = 1;
    TracerCopy columnTracer(*this, columnTemplate_);
    const SegTracer* chosen = SegChooseOrientation(*rowTracer, *columnTracer);
    if (!chosen || !SegTraceBothWays(*chosen) || failed_) return 0;
    // The column tracers' marks go back into the target, transposed back.
    if (MirrorDiagonalTPicture(transposedTarget_) == 0 ||
        rastOrImage(target_, transposedTarget_, 1) == 0)
        return 0;
    return 1;
}

}  // namespace

int32_t SelectSegmentTPicture(TPicture* source, TPicture* target, const PixelWindow& window,
                              int32_t x, int32_t y) {
    // Search windows are kept inside the picture, whatever the caller passed.
    PixelWindow w = window;
    w.x0 = std::max(w.x0, 0);
    w.y0 = std::max(w.y0, 0);
    w.x1 = std::min(w.x1, static_cast<int32_t>(source->width));
    w.y1 = std::min(w.y1, static_cast<int32_t>(source->height));
    if (w.x0 >= w.x1 || w.y0 >= w.y1) return 0;
    try {
        SegmentSelection selection(source, target, w);
        return selection.Run(x, y);
    } catch (const std::bad_alloc&) {
        FailTool(tool_error::kNoMemory, "SelectSegmentTPicture");
        return 0;
    }
}

}  // namespace zun::kestrix
