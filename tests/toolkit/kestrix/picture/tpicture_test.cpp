// Tiled pictures and their undo list: creation, copies, resizing, trimming, packing, undo.
#include "toolkit/kestrix/picture/tpicture.h"

#include <gtest/gtest.h>

#include "platform/os/private_heap.h"
#include "toolkit/kestrix/picture/booleans.h"
#include "toolkit/kestrix/picture/picture_model.h"
#include "toolkit/kestrix/picture/row_access.h"
#include "toolkit/kestrix/picture/tile_undo.h"
#include "toolkit/kestrix/picture/tool_error.h"

namespace zun::kestrix {
namespace {

using testing::Model;
using testing::ModelOf;
using testing::PictureHolder;
using testing::PictureOf;

TEST(AllocTPicture, LaysOutTilesAndDirectory) {
    PictureHolder p(AllocTPicture(33, 65));
    EXPECT_EQ(p->magic, kTPictureMagic);
    EXPECT_EQ(p->tileRows, 2u);
    EXPECT_EQ(p->tileColumns, 3u);
    EXPECT_EQ(p->tileCount, 6u);
    EXPECT_EQ(p->directory[1], p->directory[0] + 3);
    for (std::uint32_t i = 0; i < 6; ++i) EXPECT_EQ(p->slots[i], kWhiteSlot);

    PictureHolder empty(AllocTPicture(0, 100));
    EXPECT_EQ(empty->tileRows, 0u);
    std::int32_t x0 = 1, y0 = 1, x1 = 1, y1 = 1;
    TileBoundsTPicture(empty, &x0, &y0, &x1, &y1);
    EXPECT_EQ(x0 + y0 + x1 + y1, 0);
    EXPECT_EQ(TPictureIsAllWhite(empty), 1);
}

TEST(AllocTPicture, RefusesTooManyTilesWithErrorOne) {
    ClearToolLastError();
    // 2^14 x 2^14 tiles is 2^28: one too many. Sizes come from file headers, so no wrap-around.
    EXPECT_EQ(AllocTPicture(32u << 14, 32u << 14), nullptr);
    EXPECT_EQ(ToolLastError(), tool_error::kNoMemory);
    EXPECT_EQ(AllocTPicture(0xffffffffu, 0xffffffffu), nullptr);
}

TEST(AllocTPicture, BlankHugePictureCostsOnlyItsSlotsAndInvertsWithoutTiles) {
    constexpr std::uint32_t kSide = 100000;
    PictureHolder p(AllocTPicture(kSide, kSide));
    ASSERT_NE(p.picture, nullptr);
    const std::size_t bytes = p->tilePool.heap->BytesInUse();
    EXPECT_LT(bytes, std::size_t{79} * 1000 * 1000);
    EXPECT_GT(bytes, std::size_t{78} * 1000 * 1000);
    ASSERT_EQ(NotTPicture(p), 1);
    EXPECT_EQ(p->tilePool.firstBlock, nullptr);
    EXPECT_EQ(testing::PixelOf(p, kSide - 1, kSide - 1), 1);
}

TEST(CopyTPicture, DropsSavedMarksAndUndo) {
    std::mt19937 random(3);
    const Model model = testing::RandomModel(random, 70, 70);
    PictureHolder p(PictureOf(model));
    ASSERT_EQ(UndoProtectTPicture(p), 1);
    ASSERT_EQ(NotTPicture(p), 1);  // every slot saved now
    PictureHolder copy(CopyTPicture(p));
    ASSERT_NE(copy.picture, nullptr);
    EXPECT_EQ(copy->undoList, nullptr);
    for (std::uint32_t i = 0; i < copy->tileCount; ++i) {
        EXPECT_FALSE(SlotIsSaved(copy->slots[i]));
        if (SlotIsTile(p->slots[i])) {
            EXPECT_NE(SlotValue(copy->slots[i]), SlotValue(p->slots[i]));
        }
    }
    EXPECT_EQ(ModelOf(copy), ModelOf(p));
}

TEST(CopyTPicture, EachFailedAllocationGivesNullAndErrorOne) {
    std::mt19937 random(15);
    const Model model = testing::RandomModel(random, 150, 150);
    PictureHolder p(PictureOf(model, false));
    for (std::uint64_t n = 1;; ++n) {
        ClearToolLastError();
        zun::os::FailNthHeapAllocation(n);
        TPicture* copy = CopyTPicture(p);
        zun::os::FailNthHeapAllocation(0);
        if (copy != nullptr) {
            EXPECT_EQ(ModelOf(copy), model);
            FreeTPicture(copy);
            break;
        }
        EXPECT_EQ(ToolLastError(), tool_error::kNoMemory) << "failing allocation " << n;
    }
}

// A resized picture keeps the overlap and is white everywhere else, including the parts of kept
// edge tiles that lay beyond the old size (padding or cut-off pixels).
Model Resized(const Model& m, std::uint32_t h, std::uint32_t w) {
    Model r(h, w);
    for (std::uint32_t y = 0; y < std::min(h, m.height); ++y)
        for (std::uint32_t x = 0; x < std::min(w, m.width); ++x) r.at(x, y) = m.at(x, y);
    return r;
}

TEST(ResizeTPicture, KeepsTheOverlapAndWhitensBeyondTheSmallerSize) {
    struct Case {
        std::uint32_t h, w, newH, newW;
    };
    const Case cases[] = {{40, 40, 100, 100}, {100, 100, 40, 50}, {33, 65, 31, 1}, {1, 1, 64, 64}};
    std::mt19937 random(11);
    for (const Case& c : cases) {
        const Model model = testing::RandomModel(random, c.h, c.w);
        PictureHolder p(PictureOf(model));
        p.picture =
            ResizeTPicture(p, static_cast<std::int32_t>(c.newH), static_cast<std::int32_t>(c.newW));
        EXPECT_EQ(ModelOf(p), Resized(model, c.newH, c.newW)) << c.h << "x" << c.w;
    }
}

TEST(ResizeTPicture, InvertThenEnlargeGivesNoBlackBand) {
    PictureHolder p(AllocTPicture(40, 40));
    ASSERT_EQ(NotTPicture(p), 1);  // all black markers, edge tiles included
    p.picture = ResizeTPicture(p, 80, 80);
    Model expected(80, 80);
    for (std::uint32_t y = 0; y < 40; ++y)
        for (std::uint32_t x = 0; x < 40; ++x) expected.at(x, y) = 1;
    EXPECT_EQ(ModelOf(p), expected);
}

TEST(ResizeTPicture, ShrinkThenEnlargeDoesNotBringCutPixelsBack) {
    PictureHolder p(AllocTPicture(64, 64));
    PutRowSpanTPicture(p, 5, 0, 63, 1);
    p.picture = ResizeTPicture(p, 64, 20);
    p.picture = ResizeTPicture(p, 64, 64);
    EXPECT_EQ(testing::PixelOf(p, 19, 5), 1);
    EXPECT_EQ(testing::PixelOf(p, 20, 5), 0);
    EXPECT_EQ(testing::PixelOf(p, 40, 5), 0);
}

TEST(ResizeTPicture, CarriesTheRecordingStateNotTheHistory) {
    PictureHolder p(AllocTPicture(64, 64));
    ASSERT_EQ(UndoProtectTPicture(p), 1);
    ClearTPicture(p);
    PutRowSpanTPicture(p, 0, 0, 10, 1);
    ASSERT_EQ(NotTPicture(p), 1);
    p.picture = ResizeTPicture(p, 100, 100);
    ASSERT_NE(p->undoList, nullptr);
    EXPECT_EQ(p->undoCount, 0u);
    EXPECT_EQ(p->undoRecording, 1);
}

TEST(ResizeTPicture, EachFailedAllocationReturnsTheOldPictureUnchanged) {
    std::mt19937 random(5);
    const Model model = testing::RandomModel(random, 100, 100);
    for (std::uint64_t n = 1;; ++n) {
        PictureHolder p(PictureOf(model, false));
        UndoProtectTPicture(p);
        TPicture* before = p.picture;
        zun::os::FailNthHeapAllocation(n);
        TPicture* result = ResizeTPicture(p, 90, 120);
        zun::os::FailNthHeapAllocation(0);
        p.picture = result;
        if (result != before) {
            EXPECT_EQ(ModelOf(p), Resized(model, 90, 120));
            break;
        }
        EXPECT_EQ(ModelOf(p), model) << "failing allocation " << n;
        EXPECT_EQ(ToolLastError(), tool_error::kNoMemory);
    }
}

TEST(TrimTPicture, CutsToTheNonWhiteTiles) {
    PictureHolder p(AllocTPicture(200, 200));
    PutRowSpanTPicture(p, 40, 70, 70, 1);
    PutRowSpanTPicture(p, 127, 64, 64, 1);
    std::int32_t left = -1, top = -1;
    p.picture = TrimTPicture(p, &left, &top);
    EXPECT_EQ(left, 64);
    EXPECT_EQ(top, 32);
    EXPECT_EQ(p->height, 96u);
    EXPECT_EQ(p->width, 32u);
    EXPECT_EQ(testing::PixelOf(p, 6, 8), 1);
    EXPECT_EQ(testing::PixelOf(p, 0, 95), 1);

    PictureHolder blank(AllocTPicture(100, 100));
    blank.picture = TrimTPicture(blank, &left, &top);
    EXPECT_EQ(left + top, 0);
    EXPECT_EQ(blank->height, 32u);
    EXPECT_EQ(blank->width, 32u);

    PictureHolder recording(AllocTPicture(100, 100));
    UndoProtectTPicture(recording);
    TPicture* before = recording.picture;
    EXPECT_EQ(TrimTPicture(recording, &left, &top), before);
    EXPECT_EQ(left + top, 0);
}

TEST(TrimTPicture, PaddingOfTheOldEdgeTilesStaysOutOfView) {
    PictureHolder p(AllocTPicture(40, 40));
    ASSERT_EQ(NotTPicture(p), 1);
    std::int32_t left = 0, top = 0;
    p.picture = TrimTPicture(p, &left, &top);
    ASSERT_EQ(p->width, 64u);
    EXPECT_EQ(testing::PixelOf(p, 39, 39), 1);
    EXPECT_EQ(testing::PixelOf(p, 40, 39), 0);
    EXPECT_EQ(testing::PixelOf(p, 39, 40), 0);
}

TEST(PackTPicture, ConstantTilesBecomeMarkersKeepingSavedMarks) {
    PictureHolder p(AllocTPicture(64, 64));
    for (std::uint32_t y = 0; y < 32; ++y) PutRowSpanTPicture(p, y, 0, 31, 1);
    PutRowSpanTPicture(p, 40, 40, 40, 1);
    PutRowSpanTPicture(p, 40, 40, 40, 0);
    EXPECT_TRUE(SlotIsTile(SlotAt(p, 0, 0)));
    EXPECT_EQ(TPictureIsAllBlack(p), 0);
    EXPECT_EQ(SlotAt(p, 0, 0), kBlackSlot);
    EXPECT_EQ(TPictureIsAllWhite(p), 0);
    EXPECT_EQ(SlotAt(p, 1, 1), kWhiteSlot);
    EXPECT_EQ(PrintTileCensusTPicture(p), 4);
}

TEST(ClearTPicture, WhileRecordingSavesEachNonWhiteSlotOnce) {
    PictureHolder p(AllocTPicture(64, 64));
    SlotAt(p, 1, 0) = kBlackSlot;
    PutRowSpanTPicture(p, 40, 3, 9, 1);
    const Model before = ModelOf(p);
    ASSERT_EQ(UndoProtectTPicture(p), 1);
    ClearTPicture(p);
    EXPECT_EQ(p->undoCount, 2u);
    EXPECT_EQ(SlotAt(p, 1, 0), kWhiteSlot | kSavedMark);
    EXPECT_EQ(p->undoList[0].saved, kBlackSlot);
    ClearTPicture(p);
    EXPECT_EQ(p->undoCount, 2u);
    UndoToggleTPicture(p);
    EXPECT_EQ(ModelOf(p), before);
}

TEST(TileUndo, StatesAndTransitions) {
    PictureHolder p(AllocTPicture(64, 64));
    EXPECT_EQ(UndoEnableTPicture(p), 0);
    EXPECT_EQ(UndoDisableTPicture(p), 0);
    ASSERT_EQ(UndoProtectTPicture(p), 1);
    EXPECT_EQ(p->undoRecording, 1);
    ASSERT_EQ(NotTPicture(p), 1);
    EXPECT_EQ(p->undoCount, 4u);
    ASSERT_EQ(UndoDisableTPicture(p), 1);
    EXPECT_EQ(p->undoCount, 0u);
    EXPECT_EQ(p->undoRecording, 0);
    for (std::uint32_t i = 0; i < 4; ++i) EXPECT_FALSE(SlotIsSaved(p->slots[i]));
    EXPECT_EQ(UndoProtectTPicture(p), 1);  // a list already: stays paused
    EXPECT_EQ(p->undoRecording, 0);
    ASSERT_EQ(UndoEnableTPicture(p), 1);
    EXPECT_EQ(p->undoCount, 0u);
    UndoAbandonTPicture(p);
    EXPECT_EQ(p->undoList, nullptr);
    EXPECT_EQ(p->undoRecording, 0);
}

TEST(TileUndo, ToggleThenResetKeepsTheUndoneState) {
    std::mt19937 random(9);
    const Model model = testing::RandomModel(random, 100, 100);
    PictureHolder p(PictureOf(model));
    ASSERT_EQ(UndoProtectTPicture(p), 1);
    ASSERT_EQ(NotTPicture(p), 1);
    UndoToggleTPicture(p);
    UndoResetTPicture(p);
    EXPECT_EQ(ModelOf(p), model);
    for (std::uint32_t i = 0; i < p->tileCount; ++i) EXPECT_FALSE(SlotIsSaved(p->slots[i]));
}

// A saved marker that a row or pixel writer turns into a tile keeps its mark, so a later recording
// writer does not save the slot a second time and undo restores the state before the first save.
TEST(TileUndo, RowWritersKeepTheSavedMarkOfAMarker) {
    PictureHolder p(AllocTPicture(32, 32));
    SlotAt(p, 0, 0) = kBlackSlot;
    ASSERT_EQ(UndoProtectTPicture(p), 1);
    ClearTPicture(p);                   // saved white marker
    PutRowSpanTPicture(p, 3, 0, 5, 1);  // becomes a tile
    EXPECT_TRUE(SlotIsSaved(SlotAt(p, 0, 0)));
    SetPixelTPicture(p, MakePixelAddress(9, 9), 1);
    ASSERT_EQ(NotTPicture(p), 1);
    EXPECT_EQ(p->undoCount, 1u);
    UndoToggleTPicture(p);
    EXPECT_EQ(SlotValue(SlotAt(p, 0, 0)), kBlackSlot);
}

TEST(UndoInquireTPicture, MarksTheChangedPixels) {
    PictureHolder p(AllocTPicture(32, 96));
    SlotAt(p, 0, 0) = kBlackSlot;
    SlotAt(p, 2, 0) = kBlackSlot;
    PictureHolder black(AllocTPicture(32, 96));
    SlotAt(black, 0, 0) = kBlackSlot;
    SlotAt(black, 1, 0) = kBlackSlot;
    ASSERT_EQ(UndoProtectTPicture(p), 1);
    ASSERT_EQ(TPictureOrTPicture(p, black, 0), 1);
    PictureHolder diff(AllocTPicture(32, 96));
    ASSERT_EQ(UndoInquireTPicture(p, diff), 1);
    EXPECT_EQ(SlotAt(diff, 0, 0), kWhiteSlot);  // black before and after
    EXPECT_EQ(SlotAt(diff, 1, 0), kBlackSlot);  // white before, black after
    EXPECT_EQ(SlotAt(diff, 2, 0), kWhiteSlot);

    PictureHolder unrecorded(AllocTPicture(32, 32));
    EXPECT_EQ(UndoInquireTPicture(unrecorded, diff), 1);
}

}  // namespace
}  // namespace zun::kestrix
