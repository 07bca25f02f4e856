// Slice pictures: painting, cursor, dilation, erosion and transposition.
#include "toolkit/kestrix/picture/ppicture.h"

#include <gtest/gtest.h>

#include <random>
#include <vector>

#include "platform/os/private_heap.h"
#include "toolkit/kestrix/picture/tool_error.h"

namespace zun::kestrix {
namespace {

using Slices = std::vector<std::pair<int, int>>;

Slices Row(const PPicture* p, int row) {
    Slices slices;
    for (const PSlice* s = p->rowHeads[row]; s != nullptr; s = s->next)
        slices.emplace_back(s->start, s->end);
    return slices;
}

struct Holder {
    PPicture* picture;
    Holder(int rows, int columns)
        : picture(
              AllocPPicture(static_cast<std::int16_t>(rows), static_cast<std::int16_t>(columns))) {}
    ~Holder() { FreePPicture(picture); }
    operator PPicture*() const { return picture; }
    PPicture* operator->() const { return picture; }
};

TEST(BlackPSlice, MergesOverlappingAndTouchingSlices) {
    struct Case {
        Slices before;
        int start, length;
        Slices after;
    };
    const Case cases[] = {
        {{{0, 2}, {10, 12}}, 5, 2, {{0, 2}, {5, 6}, {10, 12}}},
        {{{0, 2}, {10, 14}}, 2, 10, {{0, 14}}},
        {{{0, 2}, {5, 6}, {10, 14}}, 1, 11, {{0, 14}}},
        {{{0, 2}}, 3, 2, {{0, 4}}},
        {{{0, 2}}, 4, 2, {{0, 2}, {4, 5}}},
        {{}, -3, 5, {{0, 1}}},
        {{}, 18, 10, {{18, 19}}},
        {{{5, 6}}, 20, 3, {{5, 6}}},
        {{{5, 6}}, 3, 0, {{5, 6}}},
    };
    for (const Case& c : cases) {
        Holder p(3, 20);
        for (auto [s, e] : c.before) ASSERT_EQ(BlackPSlice(p, s, 1, e - s + 1), 1);
        ASSERT_EQ(BlackPSlice(p, c.start, 1, c.length), 1);
        EXPECT_EQ(Row(p, 1), c.after) << c.start << "+" << c.length;
    }
    Holder p(3, 20);
    EXPECT_EQ(BlackPSlice(p, 0, -1, 5), 1);
    EXPECT_EQ(BlackPSlice(p, 0, 3, 5), 1);
    EXPECT_EQ(p->isEmpty, 1);
}

TEST(WhitePSlice, CutsSplitsAndRemoves) {
    Holder p(2, 60);
    ASSERT_EQ(BlackPSlice(p, 0, 0, 50), 1);
    ASSERT_EQ(WhitePSlice(p, 10, 0, 5), 1);
    EXPECT_EQ(Row(p, 0), (Slices{{0, 9}, {15, 49}}));
    ASSERT_EQ(WhitePSlice(p, 0, 0, 3), 1);
    EXPECT_EQ(Row(p, 0), (Slices{{3, 9}, {15, 49}}));
    ASSERT_EQ(WhitePSlice(p, 40, 0, 20), 1);
    EXPECT_EQ(Row(p, 0), (Slices{{3, 9}, {15, 39}}));
    ASSERT_EQ(WhitePSlice(p, 0, 0, 60), 1);
    EXPECT_TRUE(Row(p, 0).empty());
    EXPECT_EQ(p->isEmpty, 0);
    std::int16_t s = 0, r = 0, l = 0;
    EXPECT_EQ(NextPSlice(p, &s, &r, &l), nullptr);
}

TEST(NextPSlice, WalksRowsInOrderAndFollowsEdits) {
    Holder p(5, 40);
    std::int16_t s = 0, r = 0, l = 0;
    EXPECT_EQ(NextPSlice(p, &s, &r, &l), nullptr);
    EXPECT_EQ(p->cursorRow, -1);
    BlackPSlice(p, 3, 1, 2);
    BlackPSlice(p, 10, 1, 2);
    BlackPSlice(p, 7, 3, 4);
    ASSERT_NE(NextPSlice(p, &s, &r, &l), nullptr);
    EXPECT_EQ(s, 3);
    EXPECT_EQ(r, 1);
    EXPECT_EQ(l, 2);
    WhitePSlice(p, 10, 1, 2);  // removes the slice under the cursor
    ASSERT_NE(NextPSlice(p, &s, &r, &l), nullptr);
    EXPECT_EQ(r, 3);
    EXPECT_EQ(NextPSlice(p, &s, &r, &l), nullptr);
    SeekPPictureRow(p, -5);
    ASSERT_NE(NextPSlice(p, &s, &r, &l), nullptr);
    EXPECT_EQ(r, 1);
    SeekPPictureRow(p, 2);
    ASSERT_NE(NextPSlice(p, &s, &r, &l), nullptr);
    EXPECT_EQ(r, 3);
    ClearPPicture(p);
    EXPECT_EQ(NextPSlice(p, &s, &r, &l), nullptr);
}

using Grid = std::vector<std::vector<int>>;

Grid GridOf(const PPicture* p) {
    Grid g(p->rowCount, std::vector<int>(p->columnCount, 0));
    for (int r = 0; r < p->rowCount; ++r)
        for (auto [s, e] : Row(p, r))
            for (int c = s; c <= e; ++c) g[r][c] = 1;
    return g;
}

Holder* RandomPicture(std::mt19937& random, int rows, int columns) {
    auto* p = new Holder(rows, columns);
    for (int r = 0; r < rows; ++r)
        for (int c = 0; c < columns; ++c)
            if (random() % 3 != 0)
                BlackPSlice(*p, static_cast<std::int16_t>(c), static_cast<std::int16_t>(r), 1);
    return p;
}

// The border rule of the erosion: rows above row 0 are black, everything else outside white.
int ErodedPixel(const Grid& g, int r, int c) {
    const int rows = static_cast<int>(g.size()), columns = static_cast<int>(g[0].size());
    for (int dr = -1; dr <= 1; ++dr)
        for (int dc = -1; dc <= 1; ++dc) {
            const int rr = r + dr, cc = c + dc;
            if (rr < 0) continue;
            if (rr >= rows || cc < 0 || cc >= columns || !g[rr][cc]) return 0;
        }
    return 1;
}

TEST(ErodePPicture, EqualsTheBruteForceErosion) {
    std::mt19937 random(21);
    for (int trial = 0; trial < 40; ++trial) {
        const int rows = 1 + static_cast<int>(random() % 12),
                  columns = 1 + static_cast<int>(random() % 40);
        std::unique_ptr<Holder> source(RandomPicture(random, rows, columns));
        Holder destination(rows, columns);
        ASSERT_EQ(ErodePPicture(*source, destination), 1);
        const Grid g = GridOf(*source);
        Grid expected = g;
        for (int r = 0; r < rows; ++r)
            for (int c = 0; c < columns; ++c) expected[r][c] = g[r][c] && ErodedPixel(g, r, c);
        EXPECT_EQ(GridOf(destination), expected) << "trial " << trial;
    }
}

TEST(ErodePPicture, SolidBlocksShrinkByTheBorderRule) {
    struct Case {
        int top, left;
        int r0, r1, c0, c1;
    };
    const Case cases[] = {{3, 2, 4, 6, 3, 5}, {0, 0, 0, 3, 1, 3}, {5, 5, 6, 8, 6, 8}};
    for (const Case& c : cases) {
        Holder source(10, 10), destination(10, 10);
        for (int r = c.top; r < c.top + 5; ++r)
            BlackPSlice(source, static_cast<std::int16_t>(c.left), static_cast<std::int16_t>(r), 5);
        ASSERT_EQ(ErodePPicture(source, destination), 1);
        for (int r = 0; r < 10; ++r)
            EXPECT_EQ(Row(destination, r),
                      (r >= c.r0 && r <= c.r1 ? Slices{{c.c0, c.c1}} : Slices{}))
                << r;
    }
}

TEST(ErodePPicture, WideRowsDoNotWrapTheSpanArithmetic) {
    Holder source(3, 30000), destination(3, 30000);
    for (int r = 0; r < 3; ++r) BlackPSlice(source, 0, static_cast<std::int16_t>(r), 30000);
    WhitePSlice(source, 20000, 1, 1);
    ASSERT_EQ(ErodePPicture(source, destination), 1);
    // Spans from the last column to the end of a row reach far beyond 32767.
    EXPECT_EQ(Row(destination, 0), (Slices{{1, 19998}, {20002, 29998}}));
    EXPECT_EQ(Row(destination, 1), (Slices{{1, 19998}, {20002, 29998}}));
    EXPECT_TRUE(Row(destination, 2).empty());
}

TEST(DilateAndMirror, GrowAndTranspose) {
    Holder a(5, 8), b(5, 8);
    BlackPSlice(a, 3, 2, 2);
    ASSERT_EQ(DilatePPicture(a, b), 1);
    for (int r = 1; r <= 3; ++r) EXPECT_EQ(Row(b, r), (Slices{{2, 5}}));
    EXPECT_TRUE(Row(b, 0).empty());

    std::mt19937 random(5);
    std::unique_ptr<Holder> source(RandomPicture(random, 3, 5));
    Holder turned(5, 3);
    ASSERT_EQ(MirrorPPicture(*source, turned), 1);
    const Grid g = GridOf(*source), t = GridOf(turned);
    for (int i = 0; i < 3; ++i)
        for (int j = 0; j < 5; ++j) EXPECT_EQ(t[j][i], g[i][j]);
}

TEST(PPicture, NodeFailuresLeaveThePictureUnchanged) {
    Holder p(2, 1000);
    BlackPSlice(p, 10, 0, 50);
    // Use up the first block of 255 nodes, so that the next node needs a new block.
    for (int i = 0; i < 254; ++i)
        ASSERT_EQ(BlackPSlice(p, static_cast<std::int16_t>(2 * i), 1, 1), 1);
    zun::os::FailNthHeapAllocation(1);
    ClearToolLastError();
    EXPECT_EQ(WhitePSlice(p, 20, 0, 5), 0);
    zun::os::FailNthHeapAllocation(1);
    EXPECT_EQ(BlackPSlice(p, 100, 0, 5), 0);
    zun::os::FailNthHeapAllocation(0);
    EXPECT_EQ(ToolLastError(), tool_error::kNoMemory);
    EXPECT_EQ(Row(p, 0), (Slices{{10, 59}}));
    EXPECT_EQ(AllocPPicture(-1, 5), nullptr);
}

}  // namespace
}  // namespace zun::kestrix
