// Scaling (see scale.h).
//
// Each axis is mapped once, at the start, into a table giving for every output column (row) the
// first and last source column (row) it reads. An output row ORs its source rows into one word
// row, reads the black runs of that word row and maps each run onto the output columns whose
// source range it meets; the tables grow monotonically, so two inverse tables (per source column,
// the first and the last output column reading it) give those columns at once, and the cost of a
// row is its source words plus its runs, never one step per output pixel. Consecutive output rows
// that read the same source rows reuse the runs.
#include "toolkit/kestrix/geometry/scale.h"

#include <cmath>
#include <limits>
#include <new>
#include <vector>

#include "toolkit/kestrix/geometry/span_paint.h"
#include "toolkit/kestrix/picture/bitmap_string.h"
#include "toolkit/kestrix/picture/row_access.h"
#include "toolkit/kestrix/picture/tool_error.h"

namespace zun::kestrix {

namespace {

// Keeps a cell edge that lands a rounding error short of a whole pixel on that pixel.
constexpr double kEdgeSlack = 1e-9;

struct AxisMap {
    std::vector<int64_t> first, last;  // source range of each output pixel; empty when first > last
};

// The source pixels of each of `count` output pixels over [from, to), for a source of `size`.
AxisMap MapAxis(double from, double to, int32_t count, int64_t size) {
    AxisMap map;
    map.first.resize(count);
    map.last.resize(count);
    const double step = (to - from) / count;
    const bool crop = to - from == static_cast<double>(count);
    const int64_t cropStart = static_cast<int64_t>(std::floor(from));
    for (int32_t j = 0; j < count; ++j) {
        int64_t a, b;
        if (crop) {
            a = b = cropStart + j;
        } else if (step >= 1.0) {
            a = static_cast<int64_t>(std::floor(from + j * step + kEdgeSlack));
            b = static_cast<int64_t>(std::ceil(from + (j + 1) * step - kEdgeSlack)) - 1;
            if (b < a) b = a;
        } else {
            a = b = static_cast<int64_t>(std::floor(from + (j + 0.5) * step));
        }
        map.first[j] = a < 0 ? 0 : a;
        map.last[j] = b > size - 1 ? size - 1 : b;
    }
    return map;
}

// Produces the output runs of each output row.
class WindowScaler {
public:
    WindowScaler(const TPicture* source, int32_t rows, int32_t columns, double top, double left,
                 double bottom, double right)
        : source_(source),
          columns_(columns),
          rowMap_(MapAxis(top, bottom, rows, source->height)),
          columnMap_(MapAxis(left, right, columns, source->width)) {
        x0_ = columnMap_.first.front();
        x1_ = columnMap_.last.back();
        if (x0_ <= x1_) {
            base_ = (x0_ / kTilePixels) * kTilePixels;
            words_.assign(static_cast<size_t>((x1_ - base_) / kTilePixels + 2), 0);
            sourceRuns_.resize(static_cast<size_t>(x1_ - x0_ + 1) + 8);
            InvertColumnMap();
        }
        identity_ = columns_ == right - left;
        cropStart_ = static_cast<int64_t>(std::floor(left));
    }

    // The output runs [first, last) of output row i, relative to output column 0.
    const std::vector<int32_t>& Row(int32_t i) {
        const int64_t r0 = rowMap_.first[i], r1 = rowMap_.last[i];
        if (valid_ && r0 == cachedFirst_ && r1 == cachedLast_) return runs_;
        valid_ = true;
        cachedFirst_ = r0;
        cachedLast_ = r1;
        runs_.clear();
        if (r0 > r1 || x0_ > x1_) return runs_;
        ReadSourceRuns(r0, r1);
        if (identity_) {
            for (size_t k = 0; sourceRuns_[k] >= 0; k += 2) {
                runs_.push_back(static_cast<int32_t>(sourceRuns_[k] - cropStart_));
                runs_.push_back(static_cast<int32_t>(sourceRuns_[k + 1] - cropStart_));
            }
            return runs_;
        }
        MapRuns();
        return runs_;
    }

private:
    void ReadSourceRuns(int64_t r0, int64_t r1) {
        // One source row: its runs straight from the tiles, which passes over white and black
        // tiles a word at a time.
        if (r0 == r1) {
            GetRowRunsTPicture(source_, static_cast<uint32_t>(r0), sourceRuns_.data(),
                               static_cast<uint32_t>(x0_), static_cast<uint32_t>(x1_), nullptr);
            return;
        }
        std::fill(words_.begin(), words_.end(), 0);
        OrRowBandWordsTPicture(source_, static_cast<uint32_t>(r0), static_cast<uint32_t>(r1),
                               static_cast<uint32_t>(x0_), static_cast<uint32_t>(x1_), nullptr,
                               words_.data());
        GetRunsBitmapString(words_.data(), sourceRuns_.data(), static_cast<int32_t>(x0_ - base_),
                            static_cast<int32_t>(x1_ - base_));
        for (size_t k = 0; sourceRuns_[k] >= 0; ++k) sourceRuns_[k] += static_cast<int32_t>(base_);
    }

    // Output column j is black when a source run meets [first[j], last[j]]. For a run [s, e]
    // those are the columns from the first whose range ends at or after s to the last whose range
    // begins at or before e, both looked up in the inverse tables.
    void MapRuns() {
        for (size_t k = 0; sourceRuns_[k] >= 0; k += 2) {
            const int64_t s = sourceRuns_[k], e = sourceRuns_[k + 1] - 1;
            const int32_t jLow = firstOutput_[s - x0_];
            const int32_t jHigh = lastOutput_[e - x0_];
            if (jLow <= jHigh) AddRun(jLow, jHigh + 1);
        }
    }

    // The inverse of the column map over the source columns x0..x1.
    void InvertColumnMap() {
        const std::vector<int64_t>& first = columnMap_.first;
        const std::vector<int64_t>& last = columnMap_.last;
        firstOutput_.resize(static_cast<size_t>(x1_ - x0_ + 1));
        lastOutput_.resize(firstOutput_.size());
        int32_t low = 0, high = -1;
        for (int64_t c = x0_; c <= x1_; ++c) {
            while (low < columns_ && last[low] < c) ++low;
            while (high + 1 < columns_ && first[high + 1] <= c) ++high;
            firstOutput_[c - x0_] = low;
            lastOutput_[c - x0_] = high;
        }
    }

    void AddRun(int32_t start, int32_t end) {
        if (!runs_.empty() && runs_.back() >= start) {
            if (end > runs_.back()) runs_.back() = end;
            return;
        }
        runs_.push_back(start);
        runs_.push_back(end);
    }

    const TPicture* source_;
    int32_t columns_;
    AxisMap rowMap_, columnMap_;
    int64_t x0_ = 0, x1_ = -1, base_ = 0;
    bool identity_ = false;
    int64_t cropStart_ = 0;
    std::vector<TileWord> words_;
    std::vector<int32_t> sourceRuns_;
    std::vector<int32_t> runs_;
    std::vector<int32_t> firstOutput_, lastOutput_;  // per source column from x0
    bool valid_ = false;
    int64_t cachedFirst_ = 0, cachedLast_ = 0;
};

bool WindowIsUsable(double top, double left, double bottom, double right) {
    return std::isfinite(top) && std::isfinite(left) && std::isfinite(bottom) &&
           std::isfinite(right) && right > left && bottom > top;
}

void WriteBitmapRow(const std::vector<int32_t>& runs, TileWord* bitmap, int32_t columns) {
    const int32_t words = BitmapStringWords(columns);
    FillBitmapString(bitmap, words, kWhiteWord);
    std::vector<int32_t> list(runs);
    list.push_back(-1);
    list.push_back(-1);
    PaintRunsBitmapString(bitmap, list.data(), 1);
}

// Runs the scaler over every output row, handing each row to `emit`; false when it stops.
template <typename Emit>
int ScaleRows(const TPicture* source, const char* name, int32_t outputRows, int32_t outputColumns,
              double top, double left, double bottom, double right, Emit emit) {
    if (outputRows <= 0 || outputColumns <= 0) return 1;
    if (!WindowIsUsable(top, left, bottom, right)) {
        FailTool(tool_error::kBadSize, name);
        return 0;
    }
    try {
        WindowScaler scaler(source, outputRows, outputColumns, top, left, bottom, right);
        for (int32_t i = 0; i < outputRows; ++i) {
            if (!emit(i, scaler.Row(i))) return 0;
        }
    } catch (const std::bad_alloc&) {
        FailTool(tool_error::kNoMemory, name);
        return 0;
    }
    return 1;
}

struct ScaledRowContext {
    TPicture* target;
    int32_t* rowBuffer;
    uint32_t nextRow;
};

int32_t* PutScaledRow(void* context) {
    auto* c = static_cast<ScaledRowContext*>(context);
    if (!PutRowRunsTPicture(c->target, c->nextRow, c->rowBuffer, 1)) return nullptr;
    ++c->nextRow;
    return c->rowBuffer;
}

}  // namespace

int ScaleTPictureWindow(const TPicture* source, void* context, int32_t* rowBuffer,
                        ScaleRowSink rowSink, TileWord* bitmapBuffer, ScaleBitmapSink bitmapSink,
                        int32_t firstOutputRow, int32_t firstOutputColumn, int32_t outputRows,
                        int32_t outputColumns, double top, double left, double bottom,
                        double right) {
    static constexpr const char* kName = "ScaleTPictureWindow";
    (void)firstOutputRow;
    if ((!rowSink || !rowBuffer) && (!bitmapSink || !bitmapBuffer)) {
        FailTool(tool_error::kBadSize, kName);
        return 0;
    }
    return ScaleRows(source, kName, outputRows, outputColumns, top, left, bottom, right,
                     [&](int32_t, const std::vector<int32_t>& runs) {
                         if (rowSink && rowBuffer) {
                             size_t k = 0;
                             for (; k < runs.size(); ++k)
                                 rowBuffer[k] = runs[k] + firstOutputColumn;
                             rowBuffer[k] = -1;
                             rowBuffer[k + 1] = -1;
                             rowBuffer = rowSink(context);
                             if (!rowBuffer) return false;
                         }
                         if (bitmapSink && bitmapBuffer) {
                             WriteBitmapRow(runs, bitmapBuffer, outputColumns);
                             bitmapBuffer = bitmapSink(context);
                             if (!bitmapBuffer) return false;
                         }
                         return true;
                     });
}

int ScaleTPictureWindowRuns(const TPicture* source, ScaleRunSink runSink, int32_t firstOutputRow,
                            int32_t firstOutputColumn, int32_t outputRows, int32_t outputColumns,
                            double top, double left, double bottom, double right) {
    static constexpr const char* kName = "ScaleTPictureWindowRuns";
    if (!runSink) {
        FailTool(tool_error::kBadSize, kName);
        return 0;
    }
    return ScaleRows(source, kName, outputRows, outputColumns, top, left, bottom, right,
                     [&](int32_t i, const std::vector<int32_t>& runs) {
                         for (size_t k = 0; k < runs.size(); k += 2) {
                             runSink(runs[k] + firstOutputColumn,
                                     runs[k + 1] - 1 + firstOutputColumn, firstOutputRow + i);
                         }
                         return true;
                     });
}

TPicture* ScaleTPicture(TPicture* picture, double rowFactor, double columnFactor, int32_t keep) {
    static constexpr const char* kName = "ScaleTPicture";
    if (keep == 0 && RefuseWhileRecording(picture, kName)) return nullptr;
    const double rows = std::floor(picture->height * rowFactor) + 1;
    const double columns = std::floor(picture->width * columnFactor) + 1;
    if (!(rowFactor > 0) || !(columnFactor > 0) || !(rows < 2147483647.0) ||
        !(columns < 2147483647.0)) {
        FailTool(tool_error::kBadSize, kName);
        return nullptr;
    }
    TPicture* result = AllocTPicture(static_cast<uint32_t>(rows), static_cast<uint32_t>(columns));
    if (!result) {
        FailTool(tool_error::kFailed, kName);
        return nullptr;
    }
    result->columnDpi = picture->columnDpi;
    result->rowDpi = picture->rowDpi;
    int32_t* buffer = alloc_sline(static_cast<int32_t>(columns));
    ScaledRowContext context = {result, buffer, 0};
    const int ok =
        buffer && ScaleTPictureWindow(picture, &context, buffer, PutScaledRow, nullptr, nullptr, 0,
                                      0, static_cast<int32_t>(rows), static_cast<int32_t>(columns),
                                      0, 0, rows / rowFactor, columns / columnFactor);
    if (buffer) free_sline(buffer);
    if (!ok) {
        FreeTPicture(result);
        FailTool(tool_error::kFailed, kName);
        return nullptr;
    }
    if (keep == 0) FreeTPicture(picture);
    return result;
}

}  // namespace zun::kestrix
