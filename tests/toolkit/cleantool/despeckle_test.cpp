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
    TPicture* text;    // the rows alone
    TPicture* photo;   // the picture alone
    std::vector<std::pair<int32_t, int32_t>> specks;
};

SpeckledPage MakeSpeckledPage(uint32_t seed = 3) {
    TextPage t;
    t.margin = 300;
    SpeckledPage s{DrawTextPage(t, seed), nullptr, Blank(t.width, t.height, t.dpi), {}};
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
        bool clear = true;
        for (int32_t yy = y - 20; yy <= y + 20 && clear; yy += 4)
            for (int32_t xx = x - 20; xx <= x + 20 && clear; xx += 4) clear = !Black(s.page, xx, yy);
        if (!clear) continue;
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
    int32_t left = 0;
    for (auto [x, y] : s.specks) left += Black(out, x, y);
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
