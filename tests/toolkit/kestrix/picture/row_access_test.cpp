// Run lists and row access.
#include "toolkit/kestrix/picture/row_access.h"

#include <gtest/gtest.h>

#include <iterator>
#include <vector>

#include "platform/os/private_heap.h"
#include "toolkit/kestrix/picture/picture_model.h"
#include "toolkit/kestrix/picture/tool_error.h"

namespace zun::kestrix {
namespace {

using testing::PictureHolder;
using Runs = std::vector<std::int32_t>;

Runs ReadRuns(const TPicture* p, std::uint32_t row, std::uint32_t x0, std::uint32_t x1,
              std::int32_t** last = nullptr) {
    static std::int32_t buffer[512];
    GetRowRunsTPicture(p, row, buffer, x0, x1, last);
    Runs runs;
    for (std::size_t i = 0; buffer[i] != -1; ++i) runs.push_back(buffer[i]);
    return runs;
}

TEST(GetRowRunsTPicture, ReadsMarkersBoundariesAndSegments) {
    PictureHolder p(AllocTPicture(64, 100));
    for (std::uint32_t c = 0; c < 4; ++c) SlotAt(p, c, 0) = kBlackSlot;
    EXPECT_EQ(ReadRuns(p, 0, 0, 99), (Runs{0, 100}));
    std::int32_t* last = nullptr;
    EXPECT_EQ(ReadRuns(p, 40, 0, 99), Runs{});
    std::int32_t buffer[8];
    GetRowRunsTPicture(p, 40, buffer, 0, 99, &last);
    EXPECT_EQ(last, buffer + 1);

    ASSERT_EQ(PutRowSpanTPicture(p, 33, 7, 8, 1), 1);
    ASSERT_EQ(PutRowSpanTPicture(p, 34, 31, 32, 1), 1);
    EXPECT_EQ(ReadRuns(p, 33, 0, 99), (Runs{7, 9}));
    EXPECT_EQ(ReadRuns(p, 34, 0, 99), (Runs{31, 33}));
    GetRowRunsTPicture(p, 34, buffer, 0, 99, &last);
    EXPECT_EQ(last, buffer + 1);
    EXPECT_EQ(*last, 33);
    EXPECT_EQ(ReadRuns(p, 33, 8, 8), (Runs{8, 9}));
    EXPECT_EQ(ReadRuns(p, 33, 9, 8), Runs{});
    EXPECT_EQ(ReadRuns(p, 0, 5, 40), (Runs{5, 41}));
}

// Runs are read two tile columns at a time: windows of an odd number of columns, windows that
// start in the second column of a pair, and runs that cross from one pair into the next.
TEST(GetRowRunsTPicture, ReadsRunsAcrossPairsOfTileColumns) {
    PictureHolder p(AllocTPicture(64, 200));
    ASSERT_EQ(PutRowSpanTPicture(p, 10, 20, 100, 1), 1);
    ASSERT_EQ(PutRowSpanTPicture(p, 10, 150, 191, 1), 1);
    // Tile columns 1 and 2 of rows 32 to 63 are black markers.
    SlotAt(p, 1, 1) = kBlackSlot;
    SlotAt(p, 2, 1) = kBlackSlot;
    struct Case {
        std::uint32_t row, x0, x1;
        Runs runs;
    };
    const Case cases[] = {
        {10, 0, 199, {20, 101, 150, 192}},  // seven columns, the last one partly used
        {10, 0, 159, {20, 101, 150, 160}},  // five columns, a run to the window's end
        {10, 0, 191, {20, 101, 150, 192}},  // a run to the end of the window's last column
        {10, 33, 191, {33, 101, 150, 192}},
        {10, 96, 127, {96, 101}},
        {40, 0, 199, {32, 96}},
        {40, 40, 70, {40, 71}},
        {40, 64, 95, {64, 96}},
        {40, 95, 96, {95, 96}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(::testing::Message() << "row " << c.row << ", " << c.x0 << " to " << c.x1);
        EXPECT_EQ(ReadRuns(p, c.row, c.x0, c.x1), c.runs);
    }
}

TEST(PutRowRunsTPicture, ClipsToTheWidthAndPaintsOtherColoursWhite) {
    PictureHolder p(AllocTPicture(32, 100));
    const std::int32_t runs[] = {10, 12, 90, 200, -1, -1};
    ASSERT_EQ(PutRowRunsTPicture(p, 0, runs, 1), 1);
    EXPECT_EQ(ReadRuns(p, 0, 0, 127), (Runs{10, 12, 90, 100}));
    const std::int32_t late[] = {100, 120, -1, -1};
    ASSERT_EQ(PutRowRunsTPicture(p, 1, late, 1), 1);
    EXPECT_EQ(ReadRuns(p, 1, 0, 127), Runs{});
    const std::int32_t white[] = {11, 95, -1, -1};
    ASSERT_EQ(PutRowRunsTPicture(p, 0, white, 2), 1);
    EXPECT_EQ(ReadRuns(p, 0, 0, 99), (Runs{10, 11, 95, 100}));
}

TEST(PutColumnRunsTPicture, PaintsOnlyForColoursZeroAndOne) {
    PictureHolder p(AllocTPicture(100, 40));
    const std::int32_t runs[] = {3, 70, -1, -1};
    ASSERT_EQ(PutColumnRunsTPicture(p, 33, runs, 2), 1);
    EXPECT_EQ(testing::PixelOf(p, 33, 10), 0);
    ASSERT_EQ(PutColumnRunsTPicture(p, 33, runs, 1), 1);
    for (std::uint32_t y = 0; y < 100; ++y) EXPECT_EQ(testing::PixelOf(p, 33, y), y >= 3 && y < 70);
    const std::int32_t middle[] = {30, 40, -1, -1};
    ASSERT_EQ(PutColumnRunsTPicture(p, 33, middle, 0), 1);
    EXPECT_EQ(testing::PixelOf(p, 33, 29), 1);
    EXPECT_EQ(testing::PixelOf(p, 33, 35), 0);
}

TEST(PutRowSpanTPicture, MakesTilesOnlyWhereMarkersBecomeMixed) {
    PictureHolder p(AllocTPicture(32, 64));
    ASSERT_EQ(PutRowSpanTPicture(p, 0, 10, 10, 1), 1);
    EXPECT_EQ(ReadRuns(p, 0, 0, 63), (Runs{10, 11}));
    ASSERT_EQ(PutRowSpanTPicture(p, 5, 32, 63, 1), 1);
    ASSERT_TRUE(SlotIsTile(SlotAt(p, 1, 0)));
    EXPECT_EQ(SlotTile(SlotAt(p, 1, 0))[5], kBlackWord);
    SlotAt(p, 1, 0) = kBlackSlot;  // (the tile stays in the pool)
    ASSERT_EQ(PutRowSpanTPicture(p, 5, 40, 50, 1), 1);
    EXPECT_EQ(SlotAt(p, 1, 0), kBlackSlot);
}

TEST(PutRowSpanTPicture, FailsWithErrorOneWhenNoTileCanBeHad) {
    PictureHolder p(AllocTPicture(32, 32));
    ClearToolLastError();
    zun::os::FailNthHeapAllocation(1);
    EXPECT_EQ(PutRowSpanTPicture(p, 0, 0, 3, 1), 0);
    zun::os::FailNthHeapAllocation(0);
    EXPECT_EQ(ToolLastError(), tool_error::kNoMemory);
    EXPECT_EQ(SlotAt(p, 0, 0), kWhiteSlot);
}

TEST(RowWords, ConstantWordsLeaveMarkersAndWhiteSlotsLeaveWordsUntouched) {
    PictureHolder p(AllocTPicture(32, 96));
    SlotAt(p, 1, 0) = kBlackSlot;
    const TileWord words[] = {kWhiteWord, kBlackWord, RowWordFromValue(0x0000ff00u)};
    ASSERT_EQ(PutRowWordsTPicture(p, 4, 0, words, 3), 1);
    EXPECT_EQ(SlotAt(p, 0, 0), kWhiteSlot);
    EXPECT_EQ(SlotAt(p, 1, 0), kBlackSlot);
    EXPECT_TRUE(SlotIsTile(SlotAt(p, 2, 0)));

    TileWord out[3] = {0x12345678u, 0, 0};
    WordOffset offsets[4];
    GetRowWordsTPicture(p, 4, 0, 95, offsets, out);
    EXPECT_EQ(out[0], 0x12345678u);
    EXPECT_EQ(out[1], kBlackWord);
    EXPECT_EQ(out[2], words[2]);
    EXPECT_EQ(offsets[0], 4);
    EXPECT_EQ(offsets[1], 8);
    EXPECT_EQ(offsets[2], kWordOffsetEnd);

    const TileWord more[] = {RowWordFromValue(1u), 0, 0};
    ASSERT_EQ(OrRowWordsTPicture(p, 4, 0, more, 3), 1);
    EXPECT_EQ(testing::PixelOf(p, 31, 4), 1);
}

// Words go in two at a time: a pair is passed whole only when both words are white over white
// markers, so each word of a mixed pair, and the odd last word, keeps its own rule.
TEST(RowWords, PairsOfWordsKeepTheRuleOfEachWord) {
    PictureHolder p(AllocTPicture(32, 32 * 8));
    const TileWord ink = RowWordFromValue(0x00f00f00u);
    struct Case {
        TileSlot slot;  // before the row goes in
        TileWord word;
        bool tileAfter;
    };
    // Written from tile column 1, so the pairs are columns 1-2, 3-4, 5-6 and the last is 7.
    const Case cases[] = {
        {kWhiteSlot | kSavedMark, kWhiteWord, false},  // a white pair, one saved mark
        {kWhiteSlot, kWhiteWord, false},
        {kWhiteSlot, kWhiteWord, false},  // white over white beside a black marker
        {kBlackSlot, kWhiteWord, true},
        {kBlackSlot, kBlackWord, false},  // a constant word over its marker beside ink
        {kWhiteSlot, ink, true},
        {kWhiteSlot, ink, true},  // the odd last word
    };
    const std::uint32_t count = std::size(cases);
    std::vector<TileWord> words;
    for (std::uint32_t i = 0; i < count; ++i) {
        SlotAt(p, i + 1, 0) = cases[i].slot;
        words.push_back(cases[i].word);
    }
    ASSERT_EQ(PutRowWordsTPicture(p, 9, 1, words.data(), count), 1);
    std::vector<TileWord> out(8, kWhiteWord);
    GetRowWordsTPicture(p, 9, 0, 32 * 8 - 1, nullptr, out.data());
    for (std::uint32_t i = 0; i < count; ++i) {
        SCOPED_TRACE(i);
        const TileSlot slot = SlotAt(p, i + 1, 0);
        EXPECT_EQ(SlotIsTile(slot), cases[i].tileAfter);
        EXPECT_EQ(SlotIsSaved(slot), SlotIsSaved(cases[i].slot));
        EXPECT_EQ(out[i + 1], cases[i].word);
    }
    // The rows the words did not go to keep the markers' colours.
    EXPECT_EQ(testing::PixelOf(p, 32 * 4, 8), 1);
    EXPECT_EQ(testing::PixelOf(p, 32 * 6, 8), 0);
}

TEST(RowWords, BandsOrRowsTogether) {
    PictureHolder p(AllocTPicture(96, 64));
    PutRowSpanTPicture(p, 30, 3, 3, 1);
    PutRowSpanTPicture(p, 33, 40, 41, 1);
    TileWord words[2] = {};
    WordOffset offsets[3];
    OrRowBandWordsTPicture(p, 29, 34, 0, 63, offsets, words);
    EXPECT_EQ(words[0], TilePixelMask[3]);
    EXPECT_EQ(words[1], SpanSetMask(8, 2));
    EXPECT_EQ(offsets[0], 0);
    EXPECT_EQ(offsets[1], 4);
    EXPECT_EQ(offsets[2], kWordOffsetEnd);
}

TEST(RowWords, MaskedReadsTreatMarkersAsConstants) {
    PictureHolder p(AllocTPicture(32, 96));
    SlotAt(p, 0, 0) = kBlackSlot;
    PutRowSpanTPicture(p, 2, 64, 70, 1);
    const TileWord masks[] = {SpanSetMask(0, 4), kBlackWord, kBlackWord, 0};
    TileWord out[3] = {};
    EXPECT_EQ(OrMaskedRowWordsTPicture(p, 2, 0, masks, out), masks + 3);
    EXPECT_EQ(out[0], SpanSetMask(0, 4));
    EXPECT_EQ(out[1], 0u);
    EXPECT_EQ(out[2], SpanSetMask(0, 7));
}

TEST(FindClosestBlackPixelTPicture, FindsTheNearestFirstFromTheTop) {
    PictureHolder p(AllocTPicture(50, 50));
    std::int32_t x = 0, y = 0;
    EXPECT_EQ(FindClosestBlackPixelTPicture(p, 10, 10, &x, &y), 0);
    PutRowSpanTPicture(p, 49, 20, 20, 1);
    ASSERT_EQ(FindClosestBlackPixelTPicture(p, 0, 0, &x, &y), 1);
    EXPECT_EQ(x, 20);
    EXPECT_EQ(y, 49);
    PutRowSpanTPicture(p, 5, 0, 30, 1);
    PutRowSpanTPicture(p, 15, 0, 30, 1);
    ASSERT_EQ(FindClosestBlackPixelTPicture(p, 12, 10, &x, &y), 1);
    EXPECT_EQ(x, 12);
    EXPECT_EQ(y, 5);
    EXPECT_EQ(PixelIsWhiteTPicture(p, 12, 5), 0);
    EXPECT_EQ(PixelIsWhiteTPicture(p, 12, 6), 1);
    EXPECT_EQ(PixelIsWhiteTPicture(p, -1, 5), 1);
}

std::vector<std::int32_t> Values(const std::int32_t* sline) {
    std::vector<std::int32_t> v;
    while (*sline != -1) v.push_back(*sline++);
    return v;
}

TEST(Sline, UnionScaleClipAndOffset) {
    const std::int32_t source[] = {2, 5, 4, 8, 8, 9, 12, 12, -1, -1};
    std::int32_t out[16];
    const std::int32_t* end = slineUnion(source, out);
    EXPECT_EQ(Values(out), (Runs{2, 9, 12, 13}));
    EXPECT_EQ(end, out + 5);
    const std::int32_t none[] = {-1, -1};
    slineUnion(none, out);
    EXPECT_EQ(Values(out), Runs{});

    std::int32_t fixed[] = {5, 6, 4, 5, -1, -1};
    EXPECT_EQ(slineScaleFixed(fixed, 16384), fixed + 4);
    EXPECT_EQ(Values(fixed), (Runs{2, 3, 2, 2}));

    const std::int32_t wide[] = {5, 12, 40, 70, -1, -1};
    slineScaleClip(wide, out, 1.0, 10.0, 50);
    EXPECT_EQ(Values(out), (Runs{0, 2, 30, 50}));

    std::int32_t shifted[] = {1, 2, -1, -1};
    slineOffset(shifted, 10);
    EXPECT_EQ(Values(shifted), (Runs{11, 12}));
    EXPECT_EQ(slineCopy(shifted, out), out + 3);
}

TEST(Sline, AllocationChecksItsSize) {
    ClearToolLastError();
    EXPECT_EQ(alloc_sline(-1), nullptr);
    EXPECT_EQ(ToolLastError(), tool_error::kBadSize);
    std::int32_t* room = alloc_sline(0);
    ASSERT_NE(room, nullptr);
    for (int i = 0; i < kSlineSpare; ++i) room[i] = -1;  // five values fit
    free_sline(room);
}

}  // namespace
}  // namespace zun::kestrix
