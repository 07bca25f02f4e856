#include <gtest/gtest.h>

#include "toolkit/kestrix/rast/line_fit.h"
#include "toolkit/kestrix/rast/slice_trace.h"

namespace zun::kestrix {
namespace {

struct Slices {
    PPicture* p;
    Slices(int rows, int columns)
        : p(AllocPPicture(static_cast<int16_t>(rows), static_cast<int16_t>(columns))) {}
    ~Slices() { FreePPicture(p); }
    void Add(int start, int row, int length) {
        BlackPSlice(p, static_cast<int16_t>(start), static_cast<int16_t>(row),
                    static_cast<int16_t>(length));
    }
    // (start, end inclusive) of the row's first slice, or (-1, -1).
    std::pair<int, int> First(int row) const {
        const PSlice* s = p->rowHeads[row];
        return s ? std::pair<int, int>{s->start, s->end} : std::pair<int, int>{-1, -1};
    }
    int Count(int row) const {
        int n = 0;
        for (const PSlice* s = p->rowHeads[row]; s; s = s->next) ++n;
        return n;
    }
};

int32_t AlwaysOnShape(int32_t, int32_t, int32_t) {
    return 1;
}

TEST(SliceStages, HistogramPeakIsIndexPlusOneHigherWidthWinningTies) {
    ClearWidthHistogram();
    EXPECT_EQ(WidthHistogramPeak(), 0);
    CountWidth(3);
    CountWidth(3);
    CountWidth(5);
    CountWidth(5);
    CountWidth(120);  // not counted
    EXPECT_EQ(WidthHistogramPeak(), 6);
    CountWidth(3);
    EXPECT_EQ(WidthHistogramPeak(), 4);
}

TEST(SliceStages, ThinTracedSliceGivesWayToRejectsWiderOneWins) {
    LineFitResults().radius = 0;
    Slices input(4, 40), rejects(4, 40), traced(4, 40);
    traced.Add(10, 0, 2);  // 2 wide beside a rejected slice: given up
    rejects.Add(14, 0, 3);
    traced.Add(10, 1, 3);  // 3 wide: wins the row
    rejects.Add(14, 1, 3);
    ClearWidthHistogram();
    ASSERT_EQ(ResolveTracedRows(input.p, rejects.p, traced.p, 0, 3, 10, AlwaysOnShape), 1);
    EXPECT_EQ(traced.Count(0), 0);
    EXPECT_EQ(rejects.First(0), (std::pair<int, int>{10, 16}));
    EXPECT_EQ(traced.First(1), (std::pair<int, int>{10, 12}));
    EXPECT_EQ(rejects.Count(1), 0);
    EXPECT_EQ(WidthHistogramPeak(), 4);
}

TEST(SliceStages, ShortTracedPiecesGoToTheRejects) {
    LineFitResults().radius = 0;
    Slices input(20, 40), rejects(20, 40), traced(20, 40);
    traced.Add(10, 3, 3);  // a two-row piece
    traced.Add(10, 4, 3);
    for (int r = 8; r <= 14; ++r) traced.Add(10, r, 3);  // a seven-row piece stays
    ASSERT_EQ(BridgeTracedGaps(input.p, rejects.p, traced.p, 0, 19, 4, 8), 1);
    EXPECT_EQ(traced.Count(3), 0);
    EXPECT_EQ(rejects.First(4), (std::pair<int, int>{10, 12}));
    EXPECT_EQ(traced.First(10), (std::pair<int, int>{10, 12}));
}

TEST(SliceStages, NeighbourRowSplitsWhenTwoSlicesLieUnderOne) {
    Slices input(3, 40), rejects(3, 40), traced(3, 40);
    input.Add(5, 1, 3);
    input.Add(12, 1, 3);
    PSlice wide{nullptr, 4, 16};
    // Two input slices under it, nothing traced or rejected in that row: no split.
    EXPECT_EQ(NeighbourRowSplits(input.p, rejects.p, traced.p, wide, 1), 1);
    rejects.Add(5, 1, 3);  // a rejected slice that does not span both: a split
    EXPECT_EQ(NeighbourRowSplits(input.p, rejects.p, traced.p, wide, 1), 0);
    traced.Add(2, 1, 20);  // a traced slice covering both joins them
    EXPECT_EQ(NeighbourRowSplits(input.p, rejects.p, traced.p, wide, 1), 1);
    PSlice narrow{nullptr, 5, 7};
    EXPECT_EQ(NeighbourRowSplits(input.p, rejects.p, traced.p, narrow, 1), 1);
}

}  // namespace
}  // namespace zun::kestrix
