// The component scanner behind the speckle and window-object selections.
//
// The scan reads the runs of the scan window row by row (the window widened by the largest size,
// so that an object crossing the window's border is seen whole and refused). Each run is joined
// to every run of the row above that it touches with 8-connectivity: runs [d, e) and [g, f) of
// neighbouring rows touch when e >= g and f >= d (exclusive ends, so runs meeting only at a corner
// touch). Components are kept in a union-find over runs, the smaller set always joining the larger
// one, with the bounding box kept at each root; one pass builds every component whatever their
// number. A U-shaped object whose arms meet only in a lower row becomes one component when that
// row is reached.
//
// The predicate then marks components: the size test on the box (w, h = last minus first column
// and row) and the window test (the box inside the predicate window, which ends 4 columns and
// rows short of the picture's right and bottom edges, so that nothing reaching into the last four
// columns or rows is ever taken). The painting pass replays the stored runs and writes those of
// marked components into the selection picture.
#include "toolkit/kestrix/rast/component_scan.h"

#include <algorithm>
#include <new>
#include <numeric>
#include <vector>

#include "toolkit/kestrix/picture/row_access.h"
#include "toolkit/kestrix/picture/tool_error.h"
#include "toolkit/kestrix/rast/row_runs.h"

namespace zun::kestrix {

namespace {

// Objects reaching into this many last columns or rows of the picture are never selected.
constexpr int32_t kEdgeColumnsRefused = 4;

enum class SizeMode { kTestHolds, kTestFails };

struct ComponentBox {
    int32_t left, right, top, bottom;  // inclusive
};

struct ComponentScan {
    PixelWindow window;                 // the scan window
    std::vector<RowRun> runs;           // every run of the window, row by row
    std::vector<uint32_t> rowFirstRun;  // index of each row's first run; one extra at the end
    std::vector<uint32_t> parent;       // union-find over runs
    std::vector<uint32_t> setSize;
    std::vector<ComponentBox> box;  // valid at roots
    std::vector<uint8_t> selected;  // valid at roots after the predicate
};

uint32_t FindRoot(ComponentScan& scan, uint32_t i) {
    while (scan.parent[i] != i) {
        scan.parent[i] = scan.parent[scan.parent[i]];
        i = scan.parent[i];
    }
    return i;
}

void Unite(ComponentScan& scan, uint32_t a, uint32_t b) {
    a = FindRoot(scan, a);
    b = FindRoot(scan, b);
    if (a == b) return;
    if (scan.setSize[a] < scan.setSize[b]) std::swap(a, b);
    scan.parent[b] = a;
    scan.setSize[a] += scan.setSize[b];
    ComponentBox& big = scan.box[a];
    const ComponentBox& small = scan.box[b];
    big.left = std::min(big.left, small.left);
    big.right = std::max(big.right, small.right);
    big.top = std::min(big.top, small.top);
    big.bottom = std::max(big.bottom, small.bottom);
}

// Reads every row of the window and labels its runs. False when the window holds no pixel of
// the colour.
bool ScanComponents(const TPicture* source, int32_t colour, ComponentScan& scan) {
    const PixelWindow& w = scan.window;
    std::vector<RowRun> row;
    scan.rowFirstRun.reserve(static_cast<std::size_t>(w.y1 - w.y0 + 2));
    for (int32_t y = w.y0; y <= w.y1; ++y) {
        scan.rowFirstRun.push_back(static_cast<uint32_t>(scan.runs.size()));
        ReadColourRuns(source, y, w.x0, w.x1, colour, row);
        for (const RowRun& run : row) {
            const uint32_t index = static_cast<uint32_t>(scan.runs.size());
            scan.runs.push_back(run);
            scan.parent.push_back(index);
            scan.setSize.push_back(1);
            scan.box.push_back({run.start, run.end - 1, y, y});
        }
    }
    scan.rowFirstRun.push_back(static_cast<uint32_t>(scan.runs.size()));
    if (scan.runs.empty()) return false;
    // Join the runs of each row with the touching runs of the row above; both lists ascend, so
    // one merge-like walk per pair of rows finds every touching pair.
    for (std::size_t r = 1; r + 1 < scan.rowFirstRun.size(); ++r) {
        uint32_t above = scan.rowFirstRun[r - 1];
        const uint32_t aboveEnd = scan.rowFirstRun[r];
        for (uint32_t i = scan.rowFirstRun[r]; i < scan.rowFirstRun[r + 1]; ++i) {
            const RowRun run = scan.runs[i];
            while (above < aboveEnd && scan.runs[above].end < run.start) ++above;
            for (uint32_t k = above; k < aboveEnd && scan.runs[k].start <= run.end; ++k)
                Unite(scan, i, k);
        }
    }
    return true;
}

struct Predicate {
    int32_t smallest;
    int32_t largest;
    SizeMode mode;
    bool speckle;  // the speckle size test (both sizes within 0..largest)
    PixelWindow window;
};

// Marks the roots that pass both tests; returns how many did.
int32_t RunPredicate(ComponentScan& scan, const Predicate& p) {
    scan.selected.assign(scan.runs.size(), 0);
    int32_t count = 0;
    for (uint32_t i = 0; i < scan.runs.size(); ++i) {
        if (scan.parent[i] != i) continue;
        const ComponentBox& b = scan.box[i];
        const int32_t w = b.right - b.left;
        const int32_t h = b.bottom - b.top;
        bool size = false;
        if (p.speckle) {
            size = w >= p.smallest && w <= p.largest && h >= p.smallest && h <= p.largest;
        } else {
            const bool holds =
                (w >= p.smallest || h >= p.smallest) && w <= p.largest && h <= p.largest;
            size = (p.mode == SizeMode::kTestHolds) == holds;
        }
        const bool inside = b.left >= p.window.x0 && b.right <= p.window.x1 &&
                            b.top >= p.window.y0 && b.bottom <= p.window.y1;
        if (size && inside) {
            scan.selected[i] = 1;
            ++count;
        }
    }
    return count;
}

// Writes the runs of the marked components into the target; on a failed write the target is
// cleared and false returned.
bool PaintSelectedComponents(ComponentScan& scan, TPicture* target) {
    std::vector<RowRun> row;
    for (std::size_t r = 0; r + 1 < scan.rowFirstRun.size(); ++r) {
        row.clear();
        for (uint32_t i = scan.rowFirstRun[r]; i < scan.rowFirstRun[r + 1]; ++i)
            if (scan.selected[FindRoot(scan, i)]) row.push_back(scan.runs[i]);
        if (!WriteRowRuns(target, scan.window.y0 + static_cast<int32_t>(r), row, kBlack)) {
            ClearTPicture(target);
            return false;
        }
    }
    return true;
}

int32_t SelectBySize(TPicture* source, TPicture* selection, const PixelWindow& window,
                     int32_t colour, int32_t size, Predicate predicate) {
    const int32_t width = static_cast<int32_t>(source->width);
    const int32_t height = static_cast<int32_t>(source->height);
    ComponentScan scan;
    scan.window = {std::max(window.x0 - size, 0), std::max(window.y0 - size, 0),
                   std::min(window.x1 + size, width - 1), std::min(window.y1 + size, height - 1)};
    if (scan.window.x0 > scan.window.x1 || scan.window.y0 > scan.window.y1) return 0;
    predicate.window = {std::max(window.x0, 0), std::max(window.y0, 0),
                        std::min(window.x1, width - 1 - kEdgeColumnsRefused),
                        std::min(window.y1, height - 1 - kEdgeColumnsRefused)};
    try {
        if (!ScanComponents(source, colour, scan)) return 0;
        if (RunPredicate(scan, predicate) == 0) return 0;
        return PaintSelectedComponents(scan, selection) ? 1 : 0;
    } catch (const std::bad_alloc&) {
        FailTool(tool_error::kNoMemory, "ScanComponentsTPicture");
        return 0;
    }
}

}  // namespace

int32_t SelectSpecklesTPicture(TPicture* source, TPicture* selection, const PixelWindow& window,
                               int32_t colour, int32_t size) {
    Predicate p{0, size, SizeMode::kTestHolds, true, {}};
    return SelectBySize(source, selection, window, colour, size, p);
}

int32_t SelectWindowObjectsTPicture(TPicture* source, TPicture* selection,
                                    const PixelWindow& window, int32_t colour, int32_t smallest,
                                    int32_t largest, int32_t invert) {
    Predicate p{
        smallest, largest, invert != 0 ? SizeMode::kTestFails : SizeMode::kTestHolds, false, {}};
    return SelectBySize(source, selection, window, colour, largest, p);
}

}  // namespace zun::kestrix
