// The page clean-up as a whole: what stays, what goes, and that a failure loses nothing.
#include "toolkit/cleantool/despeckle.h"

#include <gtest/gtest.h>

#include "platform/os/private_heap.h"
#include "toolkit/cleantool/page_fixtures.h"
#include "toolkit/kestrix/picture/booleans.h"

namespace zun::cleantool {
namespace {

using namespace testing;
using kestrix::FreeTPicture;

// A letter page of text rows, a solid picture and specks in the margins and between the rows.
struct SpeckledPage {
    TPicture* page;
    TPicture* text;   // the rows alone
    TPicture* photo;  // the picture alone
    std::vector<std::pair<int32_t, int32_t>> specks;
    std::vector<bool> away;  // no text or picture within 50 pixels
};

bool ClearAround(const TPicture* p, int32_t x, int32_t y, int32_t r) {
    for (int32_t yy = y - r; yy <= y + r; yy += 2)
        for (int32_t xx = x - r; xx <= x + r; xx += 2)
            if (Black(p, xx, yy)) return false;
    return true;
}

SpeckledPage MakeSpeckledPage(uint32_t seed = 3) {
    TextPage t;
    t.margin = 300;
    SpeckledPage s{DrawTextPage(t, seed), nullptr, Blank(t.width, t.height, t.dpi), {}, {}};
    // Clear a block for the picture, then draw it.
    for (int32_t y = 1500; y < 2100; ++y) kestrix::PutRowSpanTPicture(s.page, y, 900, 1700, 0);
    s.text = kestrix::CopyTPicture(s.page);
    Fill(s.photo, 1000, 1550, 1600, 2050);
    kestrix::TPictureOrTPicture(s.page, s.photo, 0);
    std::mt19937 rng(seed);
    while (s.specks.size() < 400) {
        const int32_t x = 20 + static_cast<int32_t>(rng() % (t.width - 40));
        const int32_t y = 20 + static_cast<int32_t>(rng() % (t.height - 40));
        // Away from everything drawn: a clear 40-pixel neighbourhood.
        if (!ClearAround(s.page, x, y, 20)) continue;
        s.away.push_back(ClearAround(s.page, x, y, 50));
        const int32_t size = 1 + static_cast<int32_t>(rng() % 2);
        Fill(s.page, x, y, x + size - 1, y + size - 1);
        s.specks.push_back({x, y});
    }
    return s;
}

void Free(SpeckledPage& s) {
    FreeTPicture(s.text);
    FreeTPicture(s.photo);
}

// 1 when every black pixel of a is black in b.
bool Within(const TPicture* a, const TPicture* b) {
    TPicture* d = kestrix::CopyTPicture(a);
    kestrix::TPictureAndNotTPicture(d, const_cast<TPicture*>(b), 0);
    const bool ok = Ink(d) == 0;
    FreeTPicture(d);
    return ok;
}

TEST(Despeckle, CleanModeKeepsTextAndPictureAndRemovesSpecks) {
    SpeckledPage s = MakeSpeckledPage();
    TPicture* selection = Blank(s.page->width, s.page->height, 300);
    TPicture* out = Despeckle(s.page, selection, clean_mode::kClean);
    ASSERT_NE(out, nullptr);
    EXPECT_TRUE(Within(s.text, out)) << "every character stays";
    EXPECT_TRUE(Within(s.photo, out)) << "the picture stays";
    EXPECT_TRUE(Within(out, selection)) << "the result is a subset of the selection";
    // Specks next to a row are taken into it; those away from rows and the picture go.
    int32_t left = 0, away = 0;
    for (size_t i = 0; i < s.specks.size(); ++i) {
        if (!s.away[i]) continue;
        ++away;
        left += Black(out, s.specks[i].first, s.specks[i].second);
    }
    EXPECT_GT(away, 50);
    EXPECT_EQ(left, 0);
    FreeTPicture(out);
    FreeTPicture(selection);
    Free(s);
}

TEST(Despeckle, TextPickAndTextExtractSplitThePage) {
    SpeckledPage a = MakeSpeckledPage(5);
    SpeckledPage b = MakeSpeckledPage(5);
    TPicture* input = kestrix::CopyTPicture(a.page);
    TPicture* picked = Despeckle(a.page, nullptr, clean_mode::kTextPick);
    TPicture* extracted = Despeckle(b.page, nullptr, clean_mode::kTextExtract);
    ASSERT_NE(picked, nullptr);
    ASSERT_NE(extracted, nullptr);
    // Mode 8 leaves all but the text, mode 16 only the text.
    TPicture* both = kestrix::CopyTPicture(picked);
    kestrix::TPictureAndTPicture(both, extracted, 0);
    EXPECT_EQ(Ink(both), 0) << "disjoint";
    kestrix::TPictureOrTPicture(both, picked, 0);
    kestrix::TPictureOrTPicture(both, extracted, 0);
    EXPECT_EQ(Ink(both), Ink(input));
    EXPECT_TRUE(Within(input, both));
    EXPECT_GT(Ink(extracted), Ink(a.text) * 9 / 10) << "the text is found as text";
    for (TPicture* p : {input, picked, extracted, both}) FreeTPicture(p);
    Free(a);
    Free(b);
}

TEST(Despeckle, NullPageGivesNull) {
    EXPECT_EQ(Despeckle(nullptr, nullptr, clean_mode::kClean), nullptr);
}

}  // namespace
}  // namespace zun::cleantool

namespace zun::cleantool {
namespace {

using namespace testing;
using kestrix::FreeTPicture;

bool SamePixels(const TPicture* a, const TPicture* b) {
    if (a->width != b->width || a->height != b->height) return false;
    TPicture* d = kestrix::CopyTPicture(a);
    kestrix::TPictureXorTPicture(d, const_cast<TPicture*>(b), 0);
    const bool same = Ink(d) == 0;
    FreeTPicture(d);
    return same;
}

// A small page with text rows and specks, cheap enough to clean many times.
TPicture* SmallPage(float dpi, int32_t w, int32_t h) {
    TextPage t;
    t.width = w;
    t.height = h;
    t.dpi = dpi;
    t.margin = 40;
    TPicture* p = DrawTextPage(t);
    for (int32_t k = 0; k < 30; ++k)
        Fill(p, 7 + 13 * k % w, 5 + 29 * k % h, 7 + 13 * k % w, 5 + 29 * k % h);
    return p;
}

TEST(Despeckle, AFailedStepLosesNoPixel) {
    TPicture* input = SmallPage(300, 800, 900);
    int32_t failures = 0;
    for (uint64_t failAt = 1; failAt <= 400; failAt += (failAt < 80 ? 1 : 7)) {
        TPicture* page = kestrix::CopyTPicture(input);
        TPicture* selection = Blank(page->width, page->height, 300);
        os::FailNthHeapAllocation(failAt);
        TPicture* out = Despeckle(page, selection, clean_mode::kClean);
        os::FailNthHeapAllocation(0);
        if (out == nullptr) {
            ++failures;
            EXPECT_TRUE(SamePixels(page, input)) << "allocation " << failAt;
            FreeTPicture(page);
        } else {
            FreeTPicture(out);
        }
        FreeTPicture(selection);
    }
    EXPECT_GT(failures, 0);
    FreeTPicture(input);
}

// At 1 dpi the page comes back whole, of its size, and cleaned: below 360 dpi an object smaller
// than 5 pixels both ways is noise, and every object here is.
TEST(Despeckle, PagesAtOneDpiComeBackWholeAndCleaned) {
    TPicture* page = Picture({"#....####....", ".....####....", "..........#.."}, 1.0f);
    TPicture* input = kestrix::CopyTPicture(page);
    TPicture* out = Despeckle(page, nullptr, clean_mode::kClean);
    ASSERT_NE(out, nullptr);
    EXPECT_EQ(out->width, input->width);
    EXPECT_EQ(out->height, input->height);
    EXPECT_TRUE(Within(out, input)) << "nothing is added";
    EXPECT_EQ(Ink(out), 0) << "the three small objects are noise";
    FreeTPicture(out);
    FreeTPicture(input);
}

TEST(Despeckle, ALandscapePageComesBackInItsOrientation) {
    TextPage t;
    t.width = 3300;
    t.height = 2550;
    TPicture* page = DrawTextPage(t);
    TPicture* input = kestrix::CopyTPicture(page);
    TPicture* out = Despeckle(page, nullptr, clean_mode::kClean);
    ASSERT_NE(out, nullptr);
    EXPECT_EQ(out->width, 3300u);
    EXPECT_EQ(out->height, 2550u);
    EXPECT_TRUE(Within(input, out)) << "the text stays where it was";
    FreeTPicture(out);
    FreeTPicture(input);
}

}  // namespace
}  // namespace zun::cleantool
