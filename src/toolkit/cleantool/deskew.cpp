// Deskew by text rows, and the page rotation.
//
// The row estimate: objects of the page's dominant character height are chained left to right
// through the page grid (each next object starts right of the current one within twice its
// height and overlaps it vertically by a third of its height); a chain of six or more objects of
// one height band whose first and last centres lie at least half an inch apart gives a slope,
// which votes with the number of objects lying within the height tolerance of the line. The page
// is tried in its dominant orientation first (tall level-2 blobs mean vertical text, analysed
// transposed), then in the other. Three agreeing rows settle the estimate at once; otherwise the
// line estimate (long straight objects) decides when it finds an angle.
#include "toolkit/cleantool/deskew.h"

#include <algorithm>
#include <climits>
#include <cmath>
#include <new>
#include <vector>

#include "platform/os/bits.h"
#include "toolkit/kestrix/picture/ogmm_pool.h"
#include "toolkit/kestrix/picture/row_access.h"
#include "toolkit/kestrix/picture/tool_error.h"
#include "toolkit/kestrix/rast/rast.h"

namespace zun::cleantool {

using namespace zun::kestrix;

namespace {

constexpr double kVoteWindow = 0.3490658503988659;  // 20 degrees
constexpr double kRowTolerance = 0.005;
constexpr int32_t kHistogramBins = 512;
constexpr int32_t kHistogramSpare = 522;
constexpr int32_t kMinRowObjects = 6;
constexpr int32_t kSettledCount = 3;
constexpr double kNoAngle = 5e-4;
// Pages of this many whole inches and more are rotated by the tile-based rotation.
constexpr int32_t kLargePageInches = 14;
constexpr int32_t kFixedOne = 32768;  // 1.15 fixed point

int32_t DpiOf(const TPicture* page) {
    return std::max(PictureDpi(page), 1);
}

void TransposeObjects(ctObject* first, int32_t orientation) {
    for (ctObject* o = first; o; o = o->next)
        if (o->transposed != orientation) SwapObjectAxes(o);
}

// The height band of a row: marks the chain's members of the band and fits them.
struct BandCount {
    int32_t total = 0, inBand = 0;
    ctObject* first = nullptr;
    ctObject* last = nullptr;
};

BandCount MarkBand(ctObject* chain, int32_t lo, int32_t hi) {
    BandCount b;
    for (ctObject* o = chain; o; o = o->next) {
        if (o->height <= o->width / 2) continue;
        o->cls = 0;
        ++b.total;
        if (o->height < lo || o->height > hi) continue;
        o->cls = 1;
        ++b.inBand;
        if (!b.first) b.first = o;
        b.last = o;
    }
    return b;
}

void FitRow(const BandCount& b, int32_t dpi, int32_t tol, int32_t transposed) {
    const int32_t cxF = (b.first->xmin + b.first->xmax) / 2,
                  cyF = (b.first->ymin + b.first->ymax) / 2;
    const int32_t cxL = (b.last->xmin + b.last->xmax) / 2, cyL = (b.last->ymin + b.last->ymax) / 2;
    const int32_t dx = cxL - cxF, dy = cyL - cyF;
    if (dx < dpi / 2 || dx <= 0) return;
    const double slope = static_cast<double>(dy) / dx;
    int32_t count = 0;
    for (const ctObject* o = b.first; o && o != b.last; o = o->next) {
        if (o->cls == 0) continue;
        const int32_t cx = (o->xmin + o->xmax) / 2, cy = (o->ymin + o->ymax) / 2;
        const int32_t residual = cy - static_cast<int32_t>((cx - cxF) * slope) - cyF;
        if (std::abs(residual) <= tol) ++count;
    }
    if (count >= kMinRowObjects) vote_add(transposed ? -slope : slope, kRowTolerance, count);
}

void JudgeRow(ctObject* chain, int32_t hMin, int32_t hMax, int32_t tol, int32_t dpi,
              int32_t transposed) {
    const int32_t bands[2][2] = {{hMin - tol, hMin + tol}, {hMax - tol, hMax + tol}};
    for (const auto& band : bands) {
        const BandCount b = MarkBand(chain, band[0], band[1]);
        if (b.inBand >= kMinRowObjects) {
            FitRow(b, dpi, tol, transposed);
            return;
        }
        if (b.total - b.inBand < kMinRowObjects) return;
    }
}

// The seed of a cell: an object of seed height with the smallest xmin.
ctObject* TakeSeed(ctCell& cell, int32_t lo, int32_t hi) {
    ctObject* best = nullptr;
    for (ctObject* o = cell.head; o; o = o->next)
        if (o->height >= lo && o->height <= hi && (!best || o->xmin < best->xmin)) best = o;
    if (best) ObjectUnlink(best);
    return best;
}

}  // namespace

int32_t row_chain(ctObject* seed, ctGrid* grid, int32_t hMin) {
    seed->next = nullptr;
    seed->prev = nullptr;
    ctObject* current = seed;
    int32_t count = 1;
    const int32_t reach = 4 * hMin;
    for (;;) {
        const ctObject& c = *current;
        const int32_t limit = c.xmax + 2 * c.height;
        const int32_t c0 = std::max((c.xmin + 1) / grid->cellWidth, 0);
        const int32_t c1 = std::min(limit / grid->cellWidth, grid->cols - 1);
        const int32_t r0 = std::max((c.ymin - reach) / grid->cellHeight, 0);
        const int32_t r1 = std::min(c.ymax / grid->cellHeight, grid->rows - 1);
        const int32_t overlap = c.height / 3;
        // Every test of a candidate is made, and the winner kept, without a branch: the
        // candidates of a cell pass or fail in no order a predictor could learn.
        ctObject* winner = nullptr;
        int32_t winnerX = INT32_MAX;
        for (int32_t r = r0; r <= r1; ++r)
            for (int32_t col = c0; col <= c1; ++col)
                for (ctObject* o = grid_cell(grid, col, r).head; o; o = o->next) {
                    const bool candidate =
                        (o->xmin > c.xmin) & (o->xmin < limit) & (o->ymin <= c.ymax) &
                        (o->ymax >= c.ymin) &
                        (std::min(o->ymax, c.ymax) - std::max(o->ymin, c.ymin) >= overlap);
                    const bool better = candidate & (o->xmin < winnerX);
                    winner = better ? o : winner;
                    winnerX = better ? o->xmin : winnerX;
                }
        if (!winner) return count;
        ObjectUnlink(winner);
        current->next = winner;
        winner->prev = current;
        winner->next = nullptr;
        current = winner;
        ++count;
    }
}

int32_t DeskewByRows(ctLevel* level0, ctGrid* grid, int32_t hMin, int32_t hMax, int32_t,
                     int32_t transposed) {
    const int32_t W = static_cast<int32_t>(level0->image->width);
    const int32_t H = static_cast<int32_t>(level0->image->height);
    vote_reset(kVoteWindow, 0, W, H);
    const int32_t dpi = DpiOf(level0->image);
    const int32_t tol = hMin < 30 ? 2 : hMin / 10;
    for (int32_t col = 0; col < grid->cols; ++col)
        for (int32_t r = 0; r < grid->rows; ++r) {
            ctCell& cell = grid_cell(grid, col, r);
            while (ctObject* seed = TakeSeed(cell, hMin - tol, hMax + tol)) {
                if (row_chain(seed, grid, hMin) > 1)
                    JudgeRow(seed, hMin, hMax, tol, dpi, transposed);
            }
        }
    return 1;
}

namespace {

struct PassResult {
    int32_t count = 0;
    double angle = 0.0;
};

// The log entries of the deskew's memory failures; the histogram buffers have lines of their own.
constexpr const char* kDeskewSource = "cleantool\\Source\\deskew";
constexpr int32_t kFirstHistogramLine = 696;
constexpr int32_t kSecondHistogramLine = 698;
constexpr const char* kHistogramNoMemory = "vrobjsch - Insufficient memory";
// The log entry of the levels, the grid or the pool that cannot be made.
constexpr const char* kDeskewNoMemory = "Deskew - Insufficient memory";

// A histogram buffer of `bins` zeroed bins; the deskew does not go on without it.
std::vector<int32_t> HistogramBuffer(size_t bins, int32_t line) {
    try {
        return std::vector<int32_t>(bins);
    } catch (const std::bad_alloc&) {
        DeskewOutOfMemory(kDeskewSource, line, kHistogramNoMemory);
    }
}

// The page grid of one pass, whose cells go on every way out of the pass.
struct PassGrid {
    ctGrid grid{};
    ~PassGrid() { grid_free(&grid); }
};

// One orientation of the row estimate.
void RowPass(ctLevel* level0, int32_t orientation, int32_t kind, int32_t halfWidth,
             std::vector<int32_t>& bins, std::vector<int32_t>& scratch, PassResult* result) {
    const int32_t dpi = DpiOf(level0->image);
    const int32_t minSize = dpi < 180 ? 5 : dpi / 30;
    std::fill(bins.begin(), bins.end(), 0);
    std::fill(scratch.begin(), scratch.end(), 0);
    for (int32_t i = 0; i < level0->count; ++i) {
        ctObject* o = level0->array[i];
        if (o->transposed != orientation) SwapObjectAxes(o);
    }
    PassGrid held;
    ctGrid& grid = held.grid;
    if (!grid_build(level0, orientation, minSize, dpi, &grid))
        DeskewOutOfMemory(kDeskewSource, __LINE__, kDeskewNoMemory);
    for (int32_t k = 0; k < grid.cellCount; ++k)
        for (const ctObject* o = grid.cells[k].head; o; o = o->next)
            if (o->height < kHistogramBins && o->height < 8 * o->width && o->width < 8 * o->height)
                bins[static_cast<size_t>(o->height)] += 1;
    hist_smooth(bins.data(), scratch.data(), kHistogramBins, halfWidth);
    int32_t value = 0;
    const int32_t p0 = hist_take_peak(bins.data(), kHistogramBins, 0, &value);
    const int32_t p1 = hist_take_peak(bins.data(), kHistogramBins, 0, &value);
    const int32_t hMax = std::max(p0, p1);
    const int32_t hMin = kind == 2 ? hMax : std::min(p0, p1);
    DeskewByRows(level0, &grid, hMin, hMax, level0->lineMass, orientation);
    result->count = vote_best(1, &result->angle);
}

// What one estimate makes, released on every way out, the unwinding of a memory failure
// included: the vectoriser's chunks and, when the estimate made it, its pool; the levels; the
// object fill's scratch row.
struct EstimateHoldings {
    bool ownPool = false;
    bool poolMade = false;
    ctLevel* levels = nullptr;
    EstimateHoldings() = default;
    EstimateHoldings(const EstimateHoldings&) = delete;
    EstimateHoldings& operator=(const EstimateHoldings&) = delete;
    ~EstimateHoldings() {
        if (poolMade) {
            OGMMFreeKey(0);
            if (ownPool) OGMMDestroyPool();
        }
        levels_free(levels);
        pick_release();
    }
};

}  // namespace

void DeskewOutOfMemory(const char* source, int32_t line, const char* message) {
    ErrLog(source, line, log_level::kFatalError, log_code::kOutOfMemory, message, nullptr, 0);
    throw ToolkitFatalError(log_level::kFatalError, log_code::kOutOfMemory, message);
}

double EstimateSkew(TPicture* page) {
    if (page == nullptr || page->width == 0 || page->height == 0) return 0.0;
    const float dpi = static_cast<float>(rastGetImageColumnDPI(page));
    const int32_t halfWidth = static_cast<int32_t>(std::max(dpi / 101.0f, 2.0f));
    const auto binCount = static_cast<size_t>(2 * halfWidth + kHistogramSpare);
    std::vector<int32_t> bins = HistogramBuffer(binCount, kFirstHistogramLine);
    std::vector<int32_t> scratch = HistogramBuffer(binCount, kSecondHistogramLine);
    EstimateHoldings held;
    // The line vote vectorises on the OGMM pool; one made here is destroyed here.
    held.ownPool = !OGMMPoolExists();
    if (!ZUN_initOGMMPool()) DeskewOutOfMemory(kDeskewSource, __LINE__, kDeskewNoMemory);
    held.poolMade = true;
    // A page always has its levels (a blank one has no objects): only memory can refuse them.
    held.levels = levels_create(page, 2, 0);
    if (held.levels == nullptr) DeskewOutOfMemory(kDeskewSource, __LINE__, kDeskewNoMemory);
    ctLevel* level0 = held.levels;
    level_classify(level0, 2);
    const int32_t kind = level0->kind;
    int32_t orientation = level0->vertical;
    PassResult passes[2];
    double angle = 0.0;
    bool settled = false;
    for (int32_t pass = 0; pass < 2 && !settled; ++pass) {
        // The first pass left the objects in its grid, its rows and its big list; gather them
        // again in the grabber's order so that the second pass and the line vote see them all.
        if (pass == 1) level_relink(level0);
        RowPass(level0, orientation, kind, halfWidth, bins, scratch, &passes[pass]);
        if (passes[pass].count >= kSettledCount) {
            angle = passes[pass].angle;
            settled = true;
        }
        orientation ^= 1;
    }
    if (!settled) {
        TransposeObjects(level0->big, 0);
        double lines = 0.0;
        if (SkewFromLines(level0, &lines)) {
            angle = lines;
        } else {
            const PassResult& best = passes[1].count > passes[0].count ? passes[1] : passes[0];
            angle = best.count >= 1 ? best.angle : 0.0;
        }
    }
    return std::fabs(angle) < kNoAngle ? 0.0 : angle;
}

namespace {

// The bits of a row from its bit `at` on, read as one big-endian 64-bit window (at most 7 bits of
// it lie before `at`), and written back. The row's buffer holds at least 8 bytes past that byte.
uint64_t LoadWindow(const uint8_t* row, int64_t at) {
    return zun::os::LoadBigEndian64(row + (at >> 3));
}
void StoreWindow(uint8_t* row, int64_t at, uint64_t window) {
    zun::os::StoreBigEndian64(row + (at >> 3), window);
}

// The most bits a stretch piece moves at once: a window less its 7 bits of misalignment, whole.
constexpr int32_t kPieceBits = 56;

// The `count` (1 to kPieceBits) source bits from bit `first` of a row, in the top bits of the
// result, the rest zero.
uint64_t SourceBits(const uint8_t* row, int64_t first, int32_t count) {
    return (LoadWindow(row, first) << (first & 7)) & ~(~uint64_t{0} >> count);
}

// ORs bits (top-aligned, as SourceBits gives them) into a row from its bit `at` on.
void PutBits(uint8_t* row, int64_t at, uint64_t bits) {
    StoreWindow(row, at, LoadWindow(row, at) | (bits >> (at & 7)));
}

// Division of a fraction of a pixel (0 to 32767, in 1.15 fixed point) by a fixed divisor of 1 to
// 32768, as a multiplication by the divisor's reciprocal rounded up to 32 bits: the excess it
// adds is below 2^15 / 2^32, less than the 1 / divisor that separates a quotient from the next, so
// the quotient is exact.
class FractionDivider {
public:
    explicit FractionDivider(int64_t divisor)
        : reciprocal_(divisor > 0 ? (uint64_t{1} << 32) / static_cast<uint64_t>(divisor) + 1 : 0) {}
    int64_t operator()(int64_t fraction) const {
        return static_cast<int64_t>((static_cast<uint64_t>(fraction) * reciprocal_) >> 32);
    }

private:
    uint64_t reciprocal_;
};

}  // namespace

// Each pixel takes its nearest source pixel, the source point (u, v) in 1.15 fixed point moving by
// (C, S) as x grows. Rather than one pixel at a time, a row is read in stretches over which the
// source stays on one row (v >> 15 constant) and advances one pixel a step: for a turn of a
// degree that is some fifty pixels, for a tenth of one some five hundred, each moved up to 56 bits
// at a time into a row that starts white. Along a stretch, u's fraction f loses 32768 - C a step,
// and the source stands still for one step once f falls below that; v leaves its row once it
// crosses a multiple of 32768.
TPicture* RotateImage(TPicture* page, double angle) {
    const int32_t W = static_cast<int32_t>(page->width), H = static_cast<int32_t>(page->height);
    const int32_t words = (W + 31) / 32;
    TPicture* out = AllocTPictureLike(page);
    if (out == nullptr) return nullptr;
    // Two spare words let a stretch read or write a 64-bit window at the end of a row.
    std::vector<TileWord> source(static_cast<size_t>(words) * H + 2, 0);
    std::vector<TileWord> row(static_cast<size_t>(words) + 2, 0);
    auto* rowBits = reinterpret_cast<uint8_t*>(row.data());
    for (int32_t y = 0; y < H && W > 0; ++y)
        GetRowWordsTPicture(page, y, 0, W - 1, nullptr, &source[static_cast<size_t>(y) * words]);
    const auto* bytes = reinterpret_cast<const uint8_t*>(source.data());
    const int64_t C = static_cast<int64_t>(std::cos(angle) * kFixedOne + 0.5);
    const int64_t S = static_cast<int64_t>(std::sin(angle) * kFixedOne + 0.5);
    const int64_t cx = W / 2, cy = H / 2;
    const size_t rowBytes = static_cast<size_t>(words) * 4;
    // A step that moves the source by a pixel or not at all; otherwise pixels go one by one.
    const bool stretches = C > 0 && C <= kFixedOne;
    const int64_t lag = kFixedOne - C;
    const FractionDivider perLag(lag), perRise(S > 0 ? S : -S);
    for (int32_t j = 0; j < H; ++j) {
        const int64_t u0 = cx * kFixedOne - cx * C - (j - cy) * S;
        const int64_t v0 = cy * kFixedOne + (j - cy) * C - cx * S;
        // The source point moves along a straight line as x grows, so the pixels whose source
        // lies inside the page form one stretch [first, last] of the row; the rest is white.
        const auto inside = [&](int32_t x) {
            const int64_t u = u0 + x * C, v = v0 + x * S;
            return u >= 0 && v >= 0 && (u >> 15) < W && (v >> 15) < H;
        };
        int32_t first = 0, last = W - 1;
        while (first < W && !inside(first)) ++first;
        while (last >= first && !inside(last)) --last;
        // The row starts white; only the stretches are written into it.
        std::fill(row.begin(), row.end(), 0);
        int32_t x = first;
        while (x <= last) {
            const int64_t u = u0 + x * C, v = v0 + x * S;
            const int64_t sx = u >> 15, sy = v >> 15;
            // The steps after x that keep the source on row sy and one pixel further each.
            int64_t steps = last - x;
            if (!stretches) {
                steps = 0;
            } else {
                if (lag > 0) steps = std::min(steps, perLag(u & (kFixedOne - 1)));
                if (S > 0) steps = std::min(steps, perRise(((sy + 1) << 15) - 1 - v));
                if (S < 0) steps = std::min(steps, perRise(v - (sy << 15)));
            }
            const uint8_t* sourceRow = bytes + static_cast<size_t>(sy) * rowBytes;
            for (int64_t left = steps + 1, from = sx, at = x; left > 0;) {
                const auto count = static_cast<int32_t>(std::min<int64_t>(left, kPieceBits));
                PutBits(rowBits, at, SourceBits(sourceRow, from, count));
                from += count;
                at += count;
                left -= count;
            }
            x += static_cast<int32_t>(steps) + 1;
        }
        if (!PutRowWordsTPicture(out, j, 0, row.data(), words)) {
            FreeTPicture(out);
            return nullptr;
        }
    }
    return out;
}

namespace {

// The page rotated into a new picture, or null with the page untouched.
TPicture* RotatedPage(TPicture* page, double angle) {
    const int32_t inches = static_cast<int32_t>(std::max(page->width, page->height)) / DpiOf(page);
    if (inches >= kLargePageInches) {
        const gPoint centre{static_cast<double>(page->width / 2),
                            static_cast<double>(page->height / 2)};
        return rastRotateImageData(page, &centre, angle, 1);
    }
    return RotateImage(page, angle);
}

}  // namespace

TPicture* DeskewKeep(TPicture* page, double* angle) {
    if (angle) *angle = 0.0;
    if (page == nullptr) return nullptr;
    double a = 0.0;
    try {
        a = EstimateSkew(page);
    } catch (const ToolkitFatalError&) {
        // An estimate short of memory is no angle: the page is left as it was and the deskew
        // fails, so that its caller reports the memory and keeps nothing of it.
        FailTool(tool_error::kFailed, "Deskew");
        return nullptr;
    } catch (const std::bad_alloc&) {
        FailTool(tool_error::kFailed, "Deskew");
        return nullptr;
    }
    if (a == 0.0) return page;
    TPicture* rotated = RotatedPage(page, a);
    if (rotated == nullptr) {
        FailTool(tool_error::kFailed, "Deskew");
        return nullptr;
    }
    rastUndoAbandonImage(rotated);
    rastPackWhiteImage(rotated);
    rastPackBlackImage(rotated);
    if (angle) *angle = a;
    return rotated;
}

TPicture* Deskew(TPicture* page, double* angle) {
    TPicture* result = DeskewKeep(page, angle);
    if (result != nullptr && result != page) rastFreeImage(page);
    return result;
}

}  // namespace zun::cleantool
