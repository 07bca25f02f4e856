// The flood of the object picks, over whole runs with an explicit stack.
//
// A span (t, u, row) on the stack says: the runs of the collected colour in the rows above and
// below `row` that reach into columns t..u touch what has been taken. Each run found is widened
// to its whole length inside the window, taken at once (inverted in the source, so that no run is
// read twice and a later seed inside a taken object finds nothing) and pushes its own span, one
// column wider on each side so that diagonal neighbours count. The stack lives in a standard
// container for the call, so a long noisy stroke cannot overflow the machine stack.
#include "toolkit/kestrix/rast/object_select.h"

#include <algorithm>
#include <new>
#include <vector>

#include "toolkit/kestrix/geometry/fill.h"
#include "toolkit/kestrix/geometry/lines.h"
#include "toolkit/kestrix/picture/booleans.h"
#include "toolkit/kestrix/picture/row_access.h"
#include "toolkit/kestrix/picture/tool_error.h"
#include "toolkit/kestrix/rast/row_runs.h"

namespace zun::kestrix {

namespace {

// How far a run end is widened per read while it keeps running on.
constexpr int32_t kExtensionStep = 256;

struct FloodSpan {
    int32_t first;  // inclusive
    int32_t last;   // inclusive
    int32_t row;
};

// Moves the start of a run left over further pixels of the colour, not below `limit`.
int32_t ExtendRunStartTPicture(const TPicture* picture, int32_t row, int32_t start, int32_t limit,
                               int32_t colour, std::vector<RowRun>& scratch) {
    while (start > limit) {
        const int32_t from = std::max(limit, start - kExtensionStep);
        ReadColourRuns(picture, row, from, start - 1, colour, scratch);
        if (scratch.empty() || scratch.back().end != start) break;
        start = scratch.back().start;
        if (start > from) break;
    }
    return start;
}

// Moves an exclusive run end right over further pixels of the colour, to at most limit + 1.
int32_t ExtendRunEndTPicture(const TPicture* picture, int32_t row, int32_t end, int32_t limit,
                             int32_t colour, std::vector<RowRun>& scratch) {
    while (end <= limit) {
        const int32_t to = std::min(limit, end + kExtensionStep - 1);
        ReadColourRuns(picture, row, end, to, colour, scratch);
        if (scratch.empty() || scratch.front().start != end) break;
        end = scratch.front().end;
        if (end <= to) break;
    }
    return end;
}

class Flood {
public:
    Flood(TPicture* source, TPicture* selection, const PixelWindow& window, int32_t colour)
        : source_(source), selection_(selection), window_(window), colour_(colour) {}

    // Floods from one seed; false when a write failed.
    bool FromSeed(int32_t x, int32_t y) {
        if (x < window_.x0 || x > window_.x1 || y < window_.y0 || y > window_.y1) return true;
        ReadColourRuns(source_, y, x, x, colour_, runs_);
        if (runs_.empty()) return true;
        if (!TakeAndPush(y)) return false;
        while (!stack_.empty()) {
            const FloodSpan span = stack_.back();
            stack_.pop_back();
            if (span.row - 1 >= window_.y0 && !Visit(span, span.row - 1)) return false;
            if (span.row + 1 <= window_.y1 && !Visit(span, span.row + 1)) return false;
        }
        return true;
    }

private:
    bool Visit(const FloodSpan& span, int32_t row) {
        ReadColourRuns(source_, row, span.first, span.last, colour_, runs_);
        if (runs_.empty()) return true;
        return TakeAndPush(row);
    }

    // Takes the runs and pushes a span for each.
    bool TakeAndPush(int32_t row) {
        if (!TakeObjectRuns(row)) return false;
        for (const RowRun& run : runs_)
            stack_.push_back(
                {std::max(run.start - 1, window_.x0), std::min(run.end, window_.x1), row});
        return true;
    }

    // Widens the first and last runs to their whole length and moves the runs out of the source
    // (into the selection, when there is one); false when a write failed.
    bool TakeObjectRuns(int32_t row) {
        runs_.front().start = ExtendRunStartTPicture(source_, row, runs_.front().start, window_.x0,
                                                     colour_, scratch_);
        runs_.back().end =
            ExtendRunEndTPicture(source_, row, runs_.back().end, window_.x1, colour_, scratch_);
        // The selection is written first, so that a failed write leaves every taken pixel in
        // the selection, from where the undo of the flood puts it back.
        if (selection_ != nullptr && !WriteRowRuns(selection_, row, runs_, kBlack)) return false;
        return WriteRowRuns(source_, row, runs_, colour_ == kBlack ? kWhite : kBlack);
    }

    TPicture* source_;
    TPicture* selection_;
    PixelWindow window_;
    int32_t colour_;
    std::vector<RowRun> runs_;
    std::vector<RowRun> scratch_;
    std::vector<FloodSpan> stack_;
};

}  // namespace

int32_t FloodObjectTPicture(TPicture* source, TPicture* selection, const PixelWindow& window,
                            int32_t colour, SelSeedList* seeds) {
    // The window is kept inside the picture, whatever the caller passed.
    const PixelWindow w{std::max(window.x0, 0), std::max(window.y0, 0),
                        std::min(window.x1, static_cast<int32_t>(source->width) - 1),
                        std::min(window.y1, static_cast<int32_t>(source->height) - 1)};
    int32_t result = 1;
    try {
        Flood flood(source, selection, w, colour);
        for (int32_t i = 0; i < seeds->count && result == 1; ++i)
            if (!flood.FromSeed(seeds->points[2 * i], seeds->points[2 * i + 1])) result = 0;
    } catch (const std::bad_alloc&) {
        FailTool(tool_error::kNoMemory, "FloodObjectTPicture");
        result = 0;
    }
    if (result == 0 && selection != nullptr) {
        // Undo the partial work: what was taken goes back, what was filled is cleared again.
        if (colour == kBlack)
            TPictureOrTPicture(source, selection, kEmptySource);
        else
            TPictureAndNotTPicture(source, selection, kEmptySource);
    }
    return result;
}

int32_t SelectObjectTPicture(TPicture* source, TPicture* selection, const PixelWindow& window,
                             int32_t colour, SelSeedList* seeds) {
    return FloodObjectTPicture(source, selection, window, colour, seeds);
}

namespace {

// The topmost, then leftmost, pixel of the picture inside the window; false when there is none.
bool FirstPixelInWindow(const TPicture* picture, const PixelWindow& w, int32_t* x, int32_t* y) {
    std::vector<RowRun> runs;
    for (int32_t row = w.y0; row <= w.y1; ++row) {
        ReadColourRuns(picture, row, w.x0, w.x1, kBlack, runs);
        if (!runs.empty()) {
            *x = runs.front().start;
            *y = row;
            return true;
        }
    }
    return false;
}

// RAII owner of a scratch picture.
struct OwnedPicture {
    TPicture* picture;
    ~OwnedPicture() { FreeTPicture(picture); }
};

}  // namespace

int32_t SelectObjectPolyLinesTPicture(TPicture* source, TPicture* selection,
                                      const PixelWindow& window, int32_t colour,
                                      SelSeedList* polyline) {
    OwnedPicture line{AllocTPictureLike(source)};
    if (line.picture == nullptr) return 0;
    for (int32_t i = 0; i + 1 < polyline->count; ++i) {
        const int32_t* p = polyline->points + 2 * i;
        if (DrawThinLineTPicture(line.picture, p[0], p[1], p[2], p[3], kBlack) == 0) return 0;
    }
    const PixelWindow clipped{std::max(window.x0, 0), std::max(window.y0, 0),
                              std::min(window.x1, static_cast<int32_t>(source->width) - 1),
                              std::min(window.y1, static_cast<int32_t>(source->height) - 1)};
    if (clipped.x0 > clipped.x1 || clipped.y0 > clipped.y1) return 0;
    if (FillRectangleTPicture(selection, clipped.x0, clipped.y0, clipped.x1, clipped.y1, kBlack) ==
        0) {
        ClearTPicture(selection);
        return 0;
    }
    if (TPictureAndTPicture(line.picture, selection, kEmptySource) == 0) {
        ClearTPicture(selection);
        return 0;
    }
    int32_t seed[2] = {0, 0};
    try {
        if (!FirstPixelInWindow(line.picture, clipped, &seed[0], &seed[1])) return 0;
    } catch (const std::bad_alloc&) {
        FailTool(tool_error::kNoMemory, "SelectObjectPolyLinesTPicture");
        return 0;
    }
    SelSeedList one{1, seed};
    if (colour == kBlack) {
        // The line pixels that are white in the source join every object the line touches.
        if (TPictureAndNotTPicture(line.picture, source, kKeepSource) == 0) return 0;
        if (TPictureOrTPicture(source, line.picture, kKeepSource) == 0 ||
            SelectObjectTPicture(source, selection, window, kBlack, &one) == 0 ||
            TPictureAndNotTPicture(source, line.picture, kKeepSource) == 0) {
            TPictureAndNotTPicture(source, line.picture, kEmptySource);
            return 0;
        }
        if (TPictureAndNotTPicture(selection, line.picture, kEmptySource) == 0) return 0;
    } else {
        // The line pixels that are black in the source are cut out, so that the white areas on
        // both sides of every line it crosses meet.
        if (TPictureAndTPicture(line.picture, source, kKeepSource) == 0) return 0;
        if (TPictureAndNotTPicture(source, line.picture, kKeepSource) == 0 ||
            SelectObjectTPicture(source, selection, window, kWhite, &one) == 0 ||
            TPictureOrTPicture(source, line.picture, kKeepSource) == 0) {
            TPictureOrTPicture(source, line.picture, kEmptySource);
            return 0;
        }
        if (TPictureAndNotTPicture(selection, line.picture, kEmptySource) == 0) return 0;
    }
    return TPictureIsAllWhite(selection) ? 0 : 1;
}

}  // namespace zun::kestrix
