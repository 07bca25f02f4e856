#include <gtest/gtest.h>

#include "toolkit/kestrix/rast/picture_text.h"
#include "toolkit/kestrix/rast/text_pick.h"

namespace zun::kestrix {
namespace {

using test::BlackCount;
using test::Owned;

struct Pictures {
    Owned current, work1, work2, selection;
    explicit Pictures(int h, int w)
        : current(test::BlankPicture(h, w)),
          work1(test::BlankPicture(h, w)),
          work2(test::BlankPicture(h, w)),
          selection(test::BlankPicture(h, w)) {}
};

// A page with five "letters" (8 x 12 blocks with a hole) in a row and a long horizontal line
// through them.
void DrawPage(TPicture* p) {
    for (int i = 0; i < 5; ++i) {
        const int x = 40 + 20 * i;
        test::FillBox(p, x, 40, x + 7, 51);
    }
    test::FillBox(p, 20, 70, 219, 71);
}

// Stands in for the vectoriser: reports the one long line of the page, in 1/1024 pixel.
int32_t LineOnlyVectorizer(TPicture*, TextPickCollectFn collect) {
    const int32_t values[4] = {20 * 1024, 70 * 1024 + 512, 219 * 1024, 70 * 1024 + 512};
    collect(kTextPickLine, values);
    return 1;
}
int32_t progressCalls = 0;
VectorProgressFn installed = nullptr;
VectorProgressFn SetProgress(VectorProgressFn p) {
    ++progressCalls;
    VectorProgressFn old = installed;
    installed = p;
    return old;
}
void HostProgress(int32_t) {}

TEST(TextPick, LettersArePickedAndTheLineCrossingThemStays) {
    installed = HostProgress;
    SetTextPickVectorizer({SetProgress, LineOnlyVectorizer});
    Pictures p(120, 240);
    DrawPage(p.current.get());
    // The line also crosses the letters' row at y 45 in this variant.
    test::FillBox(p.current.get(), 20, 45, 219, 45);
    const long ink = BlackCount(p.current.get());
    const gExtents window{30, 30, 200, 90};
    uint32_t lo = 5, hi = 15;
    rastGC gc;
    ASSERT_EQ(reditPickTextWindow(&window, &lo, &hi, &gc, p.current.get(), p.work1.get(),
                                  p.work2.get(), p.selection.get()),
              0);
    EXPECT_EQ(installed, &HostProgress);  // the host's progress callback is back
    EXPECT_EQ(progressCalls, 2);
    // The long line at row 70 stays; the letters, the line through them joining them, are one
    // object wider than a character and stay too.
    for (int x = 20; x <= 219; ++x) EXPECT_TRUE(test::Black(p.current.get(), x, 70)) << x;
    EXPECT_EQ(BlackCount(p.current.get()) + BlackCount(p.selection.get()), ink);
    SetTextPickVectorizer({});
}

TEST(TextPick, LettersInsideArePickedALetterOnTheBorderStays) {
    SetTextPickVectorizer({nullptr, LineOnlyVectorizer});
    Pictures p(120, 240);
    DrawPage(p.current.get());
    const long ink = BlackCount(p.current.get());
    const gExtents window{30, 30, 124, 90};  // cuts the fifth letter (120..127)
    uint32_t lo = 5, hi = 15;
    rastGC gc;
    ASSERT_EQ(reditPickTextWindow(&window, &lo, &hi, &gc, p.current.get(), p.work1.get(),
                                  p.work2.get(), p.selection.get()),
              0);
    EXPECT_EQ(BlackCount(p.selection.get()), 4 * 8 * 12);
    EXPECT_TRUE(test::Black(p.current.get(), 122, 45));
    EXPECT_TRUE(test::Black(p.current.get(), 60, 70));
    EXPECT_EQ(BlackCount(p.current.get()) + BlackCount(p.selection.get()), ink);
    SetTextPickVectorizer({});
}

TEST(TextPick, SizeRangeIsAdjustedInPlace) {
    Pictures p(120, 240);
    rastGC gc;
    const gExtents empty{10, 10, 10, 50};
    uint32_t lo = 20, hi = 10;
    EXPECT_EQ(reditPickTextWindow(&empty, &lo, &hi, &gc, p.current.get(), p.work1.get(),
                                  p.work2.get(), p.selection.get()),
              0);
    EXPECT_EQ(lo, 20u);  // an empty window returns before adjusting
    struct Case {
        uint32_t lo, hi, wantLo, wantHi;
    } cases[] = {{20, 10, 10, 20}, {12, 12, 12, 13}, {35, 50, 29, 39}};
    for (const Case& c : cases) {
        const gExtents window{0, 0, 30, 40};
        uint32_t a = c.lo, b = c.hi;
        reditPickTextWindow(&window, &a, &b, &gc, p.current.get(), p.work1.get(), p.work2.get(),
                            p.selection.get());
        EXPECT_EQ(a, c.wantLo);
        EXPECT_EQ(b, c.wantHi);
    }
}

TEST(TextPick, WithoutAVectoriserNothingChanges) {
    SetTextPickVectorizer({});
    Pictures p(120, 240);
    DrawPage(p.current.get());
    const auto before = test::Bytes(p.current.get());
    const gExtents window{30, 30, 200, 90};
    uint32_t lo = 5, hi = 15;
    rastGC gc;
    EXPECT_EQ(reditPickTextWindow(&window, &lo, &hi, &gc, p.current.get(), p.work1.get(),
                                  p.work2.get(), p.selection.get()),
              7);
    EXPECT_EQ(rastGetLastError(), 10);
    EXPECT_EQ(test::Bytes(p.current.get()), before);
    EXPECT_EQ(BlackCount(p.selection.get()), 0);
    EXPECT_EQ(BlackCount(p.work1.get()), 0);
}

TEST(TextPick, AlongALine) {
    SetTextPickVectorizer({nullptr, LineOnlyVectorizer});
    Pictures p(120, 240);
    DrawPage(p.current.get());
    const gLine line{35, 46, 130, 46};
    uint32_t lo = 5, hi = 16;
    rastGC gc;
    ASSERT_EQ(reditPickTextLine(&line, &lo, &hi, &gc, p.current.get(), p.work1.get(), p.work2.get(),
                                p.selection.get()),
              0);
    EXPECT_EQ(BlackCount(p.selection.get()), 5 * 8 * 12);
    EXPECT_TRUE(test::Black(p.current.get(), 100, 70));
    SetTextPickVectorizer({});
}

}  // namespace
}  // namespace zun::kestrix
