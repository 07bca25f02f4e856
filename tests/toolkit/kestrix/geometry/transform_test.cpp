// Mirrors, quarter turns, rotation by any angle and translation.
#include <gtest/gtest.h>

#include <cmath>
#include <functional>
#include <vector>

#include "toolkit/kestrix/geometry/mirror.h"
#include "toolkit/kestrix/geometry/picture_fixture.h"
#include "toolkit/kestrix/geometry/rotate.h"
#include "toolkit/kestrix/geometry/translate.h"
#include "toolkit/kestrix/picture/tile_undo.h"
#include "toolkit/kestrix/picture/tool_error.h"

namespace zun::kestrix {
namespace {

using testing::CountBlack;
using testing::Model;
using testing::PictureHolder;
using testing::Pixel;

// A speckled picture with a black marker and a white tile mixed in where the size allows.
TPicture* MixedPicture(uint32_t h, uint32_t w, uint32_t seed) {
    TPicture* p = AllocTPicture(h, w);
    testing::Speckle(p, seed, 60);
    if (p->tileCount > 2) {
        TileSlot& first = p->slots[0];
        if (SlotIsTile(first)) FreeTileTPicture(p, SlotTile(first));
        first = kBlackSlot;
        TileSlot& second = p->slots[1];
        if (SlotIsTile(second)) FreeTileTPicture(p, SlotTile(second));
        second = TileSlotOf(AllocTPictureTile(p, 0));
    }
    return p;
}

// The picture's pixels over its whole tile grid.
Model GridModel(const TPicture* p) {
    Model m(p->tileRows * 32, p->tileColumns * 32);
    for (int64_t y = 0; y < m.height; ++y) {
        for (int64_t x = 0; x < m.width; ++x) m.at(x, y) = Pixel(p, x, y);
    }
    return m;
}

struct QuarterCase {
    const char* name;
    int (*op)(TPicture*);
    bool swapsShape;
    // Where pixel (x, y) of an R x C grid goes.
    std::function<std::pair<int64_t, int64_t>(int64_t, int64_t, int64_t, int64_t)> to;
};

TEST(Mirrors, AllSixEqualTheTileGridTransform) {
    const std::vector<QuarterCase> cases = {
        {"horizontal", MirrorHorizontalTPicture, false,
         [](int64_t x, int64_t y, int64_t r, int64_t) { return std::make_pair(x, r - 1 - y); }},
        {"vertical", MirrorVerticalTPicture, false,
         [](int64_t x, int64_t y, int64_t, int64_t c) { return std::make_pair(c - 1 - x, y); }},
        {"diagonal", MirrorDiagonalTPicture, true,
         [](int64_t x, int64_t y, int64_t, int64_t) { return std::make_pair(y, x); }},
        {"rotate90", Rotate90TPicture, true,
         [](int64_t x, int64_t y, int64_t r, int64_t) { return std::make_pair(r - 1 - y, x); }},
        {"rotate180", Rotate180TPicture, false,
         [](int64_t x, int64_t y, int64_t r, int64_t c) {
             return std::make_pair(c - 1 - x, r - 1 - y);
         }},
        {"rotate270", Rotate270TPicture, true,
         [](int64_t x, int64_t y, int64_t, int64_t c) { return std::make_pair(y, c - 1 - x); }},
    };
    const uint32_t sizes[] = {1, 31, 32, 33, 100};
    for (const QuarterCase& c : cases) {
        for (uint32_t h : sizes) {
            for (uint32_t w : sizes) {
                PictureHolder p(MixedPicture(h, w, h * 131 + w));
                const Model before = GridModel(p.get());
                ASSERT_EQ(c.op(p.get()), 1) << c.name;
                const Model after = GridModel(p.get());
                ASSERT_EQ(after.height, c.swapsShape ? before.width : before.height);
                bool same = true;
                for (int64_t y = 0; y < before.height && same; ++y) {
                    for (int64_t x = 0; x < before.width && same; ++x) {
                        const auto [nx, ny] = c.to(x, y, before.height, before.width);
                        same = after.get(nx, ny) == before.get(x, y);
                    }
                }
                EXPECT_TRUE(same) << c.name << " " << h << "x" << w;
            }
        }
    }
}

TEST(Mirrors, SizesAndResolutions) {
    PictureHolder p(AllocTPicture(40, 70));
    p->columnDpi = 100;
    p->rowDpi = 200;
    SlotAt(p.get(), 0, 0) = TileSlotOf(AllocTPictureTile(p.get(), 0));
    SlotTile(SlotAt(p.get(), 0, 0))[0] = kBlackWord;  // old row 0
    ASSERT_EQ(MirrorHorizontalTPicture(p.get()), 1);
    EXPECT_EQ(p->height, 64u);
    EXPECT_EQ(Pixel(p.get(), 3, 63), 1);
    ASSERT_EQ(MirrorHorizontalTPicture(p.get()), 1);
    EXPECT_EQ(Pixel(p.get(), 3, 0), 1);
    ASSERT_EQ(MirrorVerticalTPicture(p.get()), 1);
    EXPECT_EQ(p->width, 96u);
    ASSERT_EQ(MirrorDiagonalTPicture(p.get()), 1);
    EXPECT_EQ(p->height, 96u);
    EXPECT_EQ(p->width, 64u);
    EXPECT_EQ(p->columnDpi, 200);
    EXPECT_EQ(p->rowDpi, 100);
    // The same number of tiles before and after, none allocated.
    PictureHolder q(MixedPicture(100, 40, 7));
    const std::vector<TileSlot> before(q->slots, q->slots + q->tileCount);
    zun::os::FailNthHeapAllocation(0);
    ASSERT_EQ(MirrorVerticalTPicture(q.get()), 1);
    int tilesBefore = 0, tilesAfter = 0;
    for (TileSlot s : before) tilesBefore += SlotIsTile(s);
    for (uint32_t i = 0; i < q->tileCount; ++i) tilesAfter += SlotIsTile(q->slots[i]);
    EXPECT_EQ(tilesBefore, tilesAfter);
}

TEST(Mirrors, RefuseWhileRecordingAndRecoverFromMissingMemory) {
    PictureHolder p(MixedPicture(50, 70, 3));
    const Model before = Model::Of(p.get());
    ASSERT_EQ(UndoProtectTPicture(p.get()), 1);
    for (auto op : {MirrorHorizontalTPicture, MirrorVerticalTPicture, MirrorDiagonalTPicture,
                    Rotate90TPicture, Rotate180TPicture, Rotate270TPicture}) {
        EXPECT_EQ(op(p.get()), 0);
        EXPECT_EQ(ToolLastError(), tool_error::kUndoRecording);
    }
    EXPECT_EQ(Model::Of(p.get()), before);
    UndoAbandonTPicture(p.get());

    // Each allocation of the diagonal step's temporary picture fails in turn: the turn fails
    // with error 19 and leaves the picture as it was, until it succeeds.
    for (auto op : {Rotate90TPicture, Rotate270TPicture}) {
        bool turned = false;
        for (uint64_t n = 1; n < 20 && !turned; ++n) {
            PictureHolder q(CopyTPicture(p.get()));
            zun::os::FailNthHeapAllocation(n);
            turned = op(q.get()) == 1;
            zun::os::FailNthHeapAllocation(0);
            if (!turned) {
                EXPECT_EQ(ToolLastError(), tool_error::kFailed);
                EXPECT_EQ(q->height, 50u);
                EXPECT_EQ(Model::Of(q.get()), before);
            }
        }
        EXPECT_TRUE(turned);
    }
}

TEST(Mirrors, PanicTransposeGivesACleanPictureItsTransposedShape) {
    PictureHolder p(AllocTPicture(40, 100));
    p->columnDpi = 300;
    p->rowDpi = 150;
    MirrorDiagonaTPicturePanic(p.get());
    EXPECT_EQ(p->height, 100u);
    EXPECT_EQ(p->width, 40u);
    EXPECT_EQ(p->tileRows, 4u);
    EXPECT_EQ(p->tileColumns, 2u);
    EXPECT_EQ(p->columnDpi, 150);
    EXPECT_EQ(p->directory[3], p->slots + 6);
}

TEST(Rotation, QuarterTurnOnlyAndNothingToDo) {
    PictureHolder p(AllocTPicture(40, 100));
    SlotAt(p.get(), 0, 0) = kBlackSlot;
    TPicture* r = RotateTPicture(p.get(), kHalfPi, 0);
    ASSERT_EQ(r, p.get());
    EXPECT_EQ(p->height, 100u);
    EXPECT_EQ(p->width, 64u);
    EXPECT_EQ(Pixel(p.get(), 63, 0), 1);  // old row 0 is now column 63
    // A tiny angle comes back as the source itself, even with keep set.
    EXPECT_EQ(RotateTPicture(p.get(), 0.001, 1), p.get());
    EXPECT_EQ(RotateTPicture(p.get(), 0.0, 1), p.get());
}

TEST(Rotation, QuarterPiOfASquareGrowsAndCornersLandInside) {
    PictureHolder p(AllocTPicture(100, 100));
    PictureHolder r(RotateTPicture(p.get(), kQuarterPi, 1));
    ASSERT_NE(r.get(), nullptr);
    EXPECT_EQ(r->height, 254u);
    EXPECT_EQ(r->width, 310u);
    const int32_t corners[4][4] = {
        {0, 0, 134, 29}, {99, 0, 204, 99}, {99, 99, 134, 169}, {0, 99, 64, 99}};
    for (const auto& c : corners) {
        int32_t x = c[0], y = c[1];
        RotatedPointTPicture(p.get(), &x, &y, kQuarterPi);
        EXPECT_EQ(x, c[2]);
        EXPECT_EQ(y, c[3]);
    }
}

TEST(Rotation, EveryOctantKeepsTheInkAndFollowsRotatedPoint) {
    // Isolated pixels, far enough apart that no two can land on one pixel.
    std::vector<std::pair<int32_t, int32_t>> dots;
    PictureHolder p(AllocTPicture(70, 90));
    for (int32_t y = 2; y < 70; y += 9) {
        for (int32_t x = 3 + y % 4; x < 90; x += 11) {
            dots.push_back({x, y});
            TileSlot& slot = SlotAt(p.get(), x / 32, y / 32);
            if (!SlotIsTile(slot)) slot = TileSlotOf(AllocTPictureTile(p.get(), 0));
            SlotTile(slot)[y % 32] |= RowWordFromValue(0x80000000u >> (x % 32));
        }
    }
    const Model before = Model::Of(p.get());
    for (double a : {0.3, 1.0, 1.9, 2.6, 3.5, 4.4, 5.0, 5.9, -0.4, -2.0}) {
        PictureHolder r(RotateTPicture(p.get(), a, 1));
        ASSERT_NE(r.get(), nullptr);
        EXPECT_EQ(CountBlack(r.get()), static_cast<int64_t>(dots.size())) << a;
        for (const auto& [x0, y0] : dots) {
            int32_t x = x0, y = y0;
            RotatedPointTPicture(p.get(), &x, &y, a);
            ASSERT_GE(x, 0);
            ASSERT_GE(y, 0);
            ASSERT_LT(static_cast<uint32_t>(x), r->width);
            ASSERT_LT(static_cast<uint32_t>(y), r->height);
            EXPECT_EQ(Pixel(r.get(), x, y), 1) << a << " " << x0 << "," << y0;
        }
        EXPECT_EQ(Model::Of(p.get()), before);  // keep set: the source is untouched
    }
}

TEST(Rotation, ShearWithZeroFactorCopiesIntoAWiderPicture) {
    PictureHolder p(MixedPicture(40, 50, 11));
    const Model before = Model::Of(p.get());
    PictureHolder s(ShearRowsTPicture(p.get(), 0.0, 1));
    ASSERT_NE(s.get(), nullptr);
    EXPECT_EQ(s->width, 82u);
    for (int64_t y = 0; y < 40; ++y) {
        for (int64_t x = 0; x < 82; ++x) ASSERT_EQ(Pixel(s.get(), x, y), before.get(x, y));
    }
}

TEST(Rotation, EveryFailedAllocationLeavesTheSourceAndLeaksNothing) {
    PictureHolder p(MixedPicture(60, 70, 5));
    const Model before = Model::Of(p.get());
    for (double a : {0.3, 2.0}) {
        bool succeeded = false;
        for (uint64_t n = 1; n < 200 && !succeeded; ++n) {
            zun::os::FailNthHeapAllocation(n);
            TPicture* r = RotateTPicture(p.get(), a, 1);
            zun::os::FailNthHeapAllocation(0);
            succeeded = r != nullptr;
            if (r && r != p.get()) FreeTPicture(r);
            ASSERT_EQ(Model::Of(p.get()), before) << n;
        }
        EXPECT_TRUE(succeeded);
    }
    // Consuming the source: a failure frees it, so only the result may survive.
    for (uint64_t n = 1; n < 200; ++n) {
        TPicture* source = CopyTPicture(p.get());
        zun::os::FailNthHeapAllocation(n);
        TPicture* r = RotateTPicture(source, 0.3, 0);
        zun::os::FailNthHeapAllocation(0);
        if (r) {
            FreeTPicture(r);
            break;
        }
    }
}

TEST(Translate, MovesLikeTheModel) {
    const uint32_t sizes[][2] = {{1, 1}, {31, 33}, {32, 32}, {33, 100}, {100, 31}};
    const int32_t moves[][2] = {{0, 0},   {5, 0},   {0, 7},    {-3, 0},  {0, -9}, {32, 0},
                                {0, -64}, {37, -5}, {-40, 33}, {99, 99}, {-1, 1}, {200, 0}};
    for (const auto& size : sizes) {
        for (const auto& m : moves) {
            PictureHolder p(MixedPicture(size[0], size[1], size[0] + 7 * size[1]));
            const Model before = Model::Of(p.get());
            ASSERT_EQ(TranslateTPicture(p.get(), m[0], m[1]), 1);
            const Model after = Model::Of(p.get());
            bool same = true;
            for (int64_t y = 0; y < before.height && same; ++y) {
                for (int64_t x = 0; x < before.width && same; ++x) {
                    same = after.get(x, y) == before.get(x - m[0], y - m[1]);
                }
            }
            EXPECT_TRUE(same) << size[0] << "x" << size[1] << " by " << m[0] << "," << m[1];
        }
    }
}

TEST(Translate, PaddingNeverComesIntoViewAndRecordingRefuses) {
    PictureHolder p(AllocTPicture(40, 40));
    for (uint32_t i = 0; i < p->tileCount; ++i) p->slots[i] = kBlackSlot;  // padding black too
    ASSERT_EQ(TranslateTPicture(p.get(), -10, -5), 1);
    for (int64_t y = 0; y < 40; ++y) {
        for (int64_t x = 0; x < 40; ++x) {
            ASSERT_EQ(Pixel(p.get(), x, y), (x < 30 && y < 35) ? 1 : 0) << x << "," << y;
        }
    }
    ASSERT_EQ(UndoProtectTPicture(p.get()), 1);
    EXPECT_EQ(TranslateTPicture(p.get(), 3, 3), 0);
    EXPECT_EQ(ToolLastError(), tool_error::kUndoRecording);
}

TEST(Translate, BlankPagesMoveWithoutTiles) {
    PictureHolder p(AllocTPicture(3000, 3000));
    zun::os::FailNthHeapAllocation(1);
    EXPECT_EQ(TranslateTPicture(p.get(), 45, -77), 1);
    zun::os::FailNthHeapAllocation(0);
    EXPECT_EQ(CountBlack(p.get()), 0);
}

}  // namespace
}  // namespace zun::kestrix
