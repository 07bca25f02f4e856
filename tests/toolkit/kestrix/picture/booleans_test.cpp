// Boolean operations between pictures, inversion and the pattern AND.
#include "toolkit/kestrix/picture/booleans.h"

#include <gtest/gtest.h>

#include "platform/os/private_heap.h"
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

// One tile row of three slots: white, black and a real tile.
TPicture* ThreeKinds(std::uint32_t stripeRow) {
    TPicture* p = AllocTPicture(32, 96);
    SlotAt(p, 1, 0) = kBlackSlot;
    PutRowSpanTPicture(p, stripeRow, 64, 80, 1);
    return p;
}

using Operation = std::int32_t (*)(TPicture*, TPicture*, std::int32_t);

// Every pair of slot kinds, for each operation, against the pixel rule.
TEST(TwoPictureOperations, EveryCellMatchesThePixelRule) {
    struct Case {
        Operation op;
        std::uint8_t (*rule)(std::uint8_t, std::uint8_t);
    };
    const Case cases[] = {
        {TPictureOrTPicture, [](std::uint8_t a, std::uint8_t b) -> std::uint8_t { return a | b; }},
        {TPictureAndTPicture, [](std::uint8_t a, std::uint8_t b) -> std::uint8_t { return a & b; }},
        {TPictureXorTPicture, [](std::uint8_t a, std::uint8_t b) -> std::uint8_t { return a ^ b; }},
        {TPictureAndNotTPicture,
         [](std::uint8_t a, std::uint8_t b) -> std::uint8_t { return a & !b; }},
    };
    for (const Case& c : cases)
        for (int shift = 0; shift < 3; ++shift)
            for (bool record : {false, true}) {
                // B's kinds are A's rotated by `shift` tiles, so all nine pairs occur.
                PictureHolder a(ThreeKinds(3));
                PictureHolder b(AllocTPicture(32, 96));
                const TileSlot kinds[] = {kWhiteSlot, kBlackSlot, 0};
                for (std::uint32_t col = 0; col < 3; ++col) {
                    const std::uint32_t kind = (col + shift) % 3;
                    if (kind == 2)
                        PutRowSpanTPicture(b, 3, 32 * col + 5, 32 * col + 20, 1);
                    else
                        SlotAt(b, col, 0) = kinds[kind];
                }
                const Model before = ModelOf(a);
                const Model other = ModelOf(b);
                if (record) {
                    ASSERT_EQ(UndoProtectTPicture(a), 1);
                }
                ASSERT_EQ(c.op(a, b, kKeepSource), 1);
                Model expected = before;
                for (std::size_t i = 0; i < expected.pixels.size(); ++i)
                    expected.pixels[i] = c.rule(before.pixels[i], other.pixels[i]);
                EXPECT_EQ(ModelOf(a), expected);
                EXPECT_EQ(ModelOf(b), other);
                if (record) {
                    UndoToggleTPicture(a);
                    EXPECT_EQ(ModelOf(a), before);
                }
            }
}

TEST(TwoPictureOperations, OrOfBlackMakesMarkersWithoutTiles) {
    PictureHolder a(ThreeKinds(0));
    PictureHolder b(AllocTPicture(32, 96));
    ASSERT_EQ(NotTPicture(b), 1);
    const std::uint8_t* firstBlock = a->tilePool.firstBlock;
    ASSERT_EQ(TPictureOrTPicture(a, b, kKeepSource), 1);
    for (std::uint32_t c = 0; c < 3; ++c) EXPECT_EQ(SlotAt(a, c, 0), kBlackSlot);
    EXPECT_NE(a->tilePool.freeList, nullptr);  // A's tile went back to A's pool
    EXPECT_EQ(a->tilePool.firstBlock, firstBlock);
}

TEST(TwoPictureOperations, EmptyingBFreesOnlyTheOverlap) {
    PictureHolder a(AllocTPicture(32, 32));
    PictureHolder b(AllocTPicture(64, 64));
    PutRowSpanTPicture(b, 1, 0, 63, 1);
    PutRowSpanTPicture(b, 40, 0, 63, 1);
    ASSERT_EQ(TPictureOrTPicture(a, b, kEmptySource), 1);
    EXPECT_EQ(testing::PixelOf(a, 7, 1), 1);
    EXPECT_EQ(SlotAt(b, 0, 0), kWhiteSlot);
    EXPECT_TRUE(SlotIsTile(SlotAt(b, 1, 0)));
    EXPECT_TRUE(SlotIsTile(SlotAt(b, 0, 1)));
}

TEST(TwoPictureOperations, EmptyingARecordingBIsRefused) {
    PictureHolder a(AllocTPicture(32, 32));
    PictureHolder b(AllocTPicture(32, 32));
    PutRowSpanTPicture(b, 1, 0, 5, 1);
    ASSERT_EQ(UndoProtectTPicture(b), 1);
    ClearToolLastError();
    EXPECT_EQ(TPictureOrTPicture(a, b, kEmptySource), 0);
    EXPECT_EQ(ToolLastError(), tool_error::kSourceRecording);
    EXPECT_EQ(SlotAt(a, 0, 0), kWhiteSlot);
    EXPECT_EQ(testing::PixelOf(b, 3, 1), 1);
}

TEST(TwoPictureOperations, XorWithItselfLeavesWhiteTilesUntilPacked) {
    std::mt19937 random(2);
    PictureHolder a(PictureOf(testing::RandomModel(random, 100, 100)));
    PictureHolder b(CopyTPicture(a));
    ASSERT_EQ(TPictureXorTPicture(a, b, kKeepSource), 1);
    bool anyTile = false;
    for (std::uint32_t i = 0; i < a->tileCount; ++i) anyTile = anyTile || SlotIsTile(a->slots[i]);
    EXPECT_TRUE(anyTile);
    EXPECT_EQ(TPictureIsAllWhite(a), 1);
}

TEST(TwoPictureOperations, AndOfARecordingPictureWithWhiteIsUndone) {
    std::mt19937 random(4);
    const Model model = testing::RandomModel(random, 64, 64);
    PictureHolder a(PictureOf(model));
    PictureHolder white(AllocTPicture(64, 64));
    ASSERT_EQ(UndoProtectTPicture(a), 1);
    ASSERT_EQ(TPictureAndTPicture(a, white, kKeepSource), 1);
    EXPECT_GT(a->undoCount, 0u);
    for (std::uint32_t i = 0; i < a->tileCount; ++i) EXPECT_TRUE(SlotIsWhite(a->slots[i]));
    UndoToggleTPicture(a);
    EXPECT_EQ(ModelOf(a), model);
}

// Each allocation is failed in turn: the operation stops with error 1 and the slot in hand is
// left as it was, so no pixel is lost and (while recording) undo still restores the start.
TEST(TwoPictureOperations, FailedTilesLoseNothing) {
    std::mt19937 random(8);
    const Model aModel = testing::RandomModel(random, 100, 100);
    const Model bModel = testing::RandomModel(random, 100, 100);
    for (Operation op : {TPictureOrTPicture, TPictureXorTPicture, TPictureAndNotTPicture})
        for (bool record : {false, true})
            for (std::uint64_t n = 1;; ++n) {
                PictureHolder a(PictureOf(aModel));
                PictureHolder b(PictureOf(bModel));
                if (record) UndoProtectTPicture(a);
                PictureHolder reference(CopyTPicture(a));
                zun::os::FailNthHeapAllocation(n);
                const std::int32_t done = op(a, b, kKeepSource);
                zun::os::FailNthHeapAllocation(0);
                if (done == 1) break;
                ASSERT_EQ(ToolLastError(), tool_error::kNoMemory);
                // Every pixel is either its old value or its combined value.
                PictureHolder full(CopyTPicture(reference));
                ASSERT_EQ(op(full, b, kKeepSource), 1);
                const Model now = ModelOf(a), was = ModelOf(reference), end = ModelOf(full);
                for (std::size_t i = 0; i < now.pixels.size(); ++i)
                    ASSERT_TRUE(now.pixels[i] == was.pixels[i] || now.pixels[i] == end.pixels[i]);
                ASSERT_LE(a->undoCount, a->tileCount);
                if (record) {
                    UndoToggleTPicture(a);
                    ASSERT_EQ(ModelOf(a), aModel) << "failing allocation " << n;
                }
            }
}

TEST(TPictureEqualsTPictureAndTPicture, WritesOnlyWhereBothAreNotWhite) {
    std::mt19937 random(6);
    const Model aModel = testing::RandomModel(random, 64, 96);
    const Model bModel = testing::RandomModel(random, 64, 96);
    PictureHolder a(PictureOf(aModel));
    PictureHolder b(PictureOf(bModel));
    PictureHolder c(AllocTPicture(64, 96));
    ASSERT_EQ(TPictureEqualsTPictureAndTPicture(c, a, b), 1);
    Model expected = aModel;
    for (std::size_t i = 0; i < expected.pixels.size(); ++i)
        expected.pixels[i] = aModel.pixels[i] & bModel.pixels[i];
    EXPECT_EQ(ModelOf(c), expected);
    ASSERT_EQ(UndoProtectTPicture(c), 1);
    EXPECT_EQ(TPictureEqualsTPictureAndTPicture(c, a, b), 0);
    EXPECT_EQ(ToolLastError(), tool_error::kSourceRecording);
}

TEST(NotTPicture, TwiceGivesThePixelsBackAndRecordingMarksEverySlot) {
    std::mt19937 random(12);
    const Model model = testing::RandomModel(random, 100, 70);
    PictureHolder p(PictureOf(model));
    ASSERT_EQ(NotTPicture(p), 1);
    ASSERT_EQ(NotTPicture(p), 1);
    EXPECT_EQ(ModelOf(p), model);
    ASSERT_EQ(UndoProtectTPicture(p), 1);
    ASSERT_EQ(NotTPicture(p), 1);
    for (std::uint32_t i = 0; i < p->tileCount; ++i) EXPECT_TRUE(SlotIsSaved(p->slots[i]));
    ASSERT_EQ(NotTPicture(p), 1);
    EXPECT_EQ(ModelOf(p), model);
    EXPECT_EQ(p->undoCount, p->tileCount);
}

TEST(NotTPicture, EachFailedAllocationLeavesThePixelsAsTheyWere) {
    std::mt19937 random(13);
    const Model model = testing::RandomModel(random, 100, 100);
    for (std::uint64_t n = 1;; ++n) {
        PictureHolder p(PictureOf(model));
        ASSERT_EQ(UndoProtectTPicture(p), 1);
        zun::os::FailNthHeapAllocation(n);
        const std::int32_t done = NotTPicture(p);
        zun::os::FailNthHeapAllocation(0);
        if (done == 1) break;
        EXPECT_EQ(ModelOf(p), model) << "failing allocation " << n;
        UndoToggleTPicture(p);
        EXPECT_EQ(ModelOf(p), model);
    }
}

TEST(TPictureAndTile, AndsEveryNonWhiteSlotAndKeepsASlotWhoseCopyFails) {
    TileWord pattern[32];
    for (int i = 0; i < 32; ++i) pattern[i] = i % 2 == 0 ? kBlackWord : kWhiteWord;
    PictureHolder p(ThreeKinds(4));
    ASSERT_EQ(TPictureAndTile(p, pattern), 1);
    EXPECT_EQ(testing::PixelOf(p, 40, 0), 1);
    EXPECT_EQ(testing::PixelOf(p, 40, 1), 0);
    EXPECT_EQ(testing::PixelOf(p, 70, 4), 1);
    EXPECT_EQ(testing::PixelOf(p, 70, 5), 0);

    PictureHolder q(AllocTPicture(32, 32));
    SlotAt(q, 0, 0) = kBlackSlot;
    zun::os::FailNthHeapAllocation(1);
    EXPECT_EQ(TPictureAndTile(q, pattern), 0);
    zun::os::FailNthHeapAllocation(0);
    EXPECT_EQ(SlotAt(q, 0, 0), kBlackSlot);
}

}  // namespace
}  // namespace zun::kestrix
