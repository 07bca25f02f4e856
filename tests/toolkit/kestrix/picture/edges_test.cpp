// Edge pixels against the four-neighbour rule.
#include "toolkit/kestrix/picture/edges.h"

#include <gtest/gtest.h>

#include "platform/os/private_heap.h"
#include "toolkit/kestrix/picture/picture_model.h"
#include "toolkit/kestrix/picture/row_access.h"

namespace zun::kestrix {
namespace {

using testing::Model;
using testing::ModelOf;
using testing::PictureHolder;
using testing::PictureOf;

// A black pixel with a white neighbour inside the tile grid; pixels beyond the picture inside the
// grid are white here (the pictures are made without black padding).
Model Edges(const Model& m, std::uint32_t gridH, std::uint32_t gridW) {
    auto at = [&](std::int64_t x, std::int64_t y) {
        return x < m.width && y < m.height &&
               m.at(static_cast<std::uint32_t>(x), static_cast<std::uint32_t>(y));
    };
    Model e(m.height, m.width);
    for (std::uint32_t y = 0; y < m.height; ++y)
        for (std::uint32_t x = 0; x < m.width; ++x) {
            if (!m.at(x, y)) continue;
            const std::int64_t nx[] = {x - 1LL, x + 1LL, x, x};
            const std::int64_t ny[] = {y, y, y - 1LL, y + 1LL};
            for (int k = 0; k < 4; ++k) {
                if (nx[k] < 0 || ny[k] < 0 || nx[k] >= gridW || ny[k] >= gridH) continue;
                if (!at(nx[k], ny[k])) e.at(x, y) = 1;
            }
        }
    return e;
}

TEST(EdgeTPicture, EqualsTheFourNeighbourRule) {
    std::mt19937 random(17);
    for (std::uint32_t size : {1u, 31u, 32u, 64u, 100u}) {
        const Model model = testing::RandomModel(random, size, size + 7);
        PictureHolder owner(AllocTPicture(size, size + 7));
        PictureHolder source(PictureOf(model, false));
        PackWhiteTPicture(source);
        PictureHolder edge(AllocTPicture(size, size + 7));
        ASSERT_EQ(EdgeTPicture(owner, source, edge), 1);
        EXPECT_EQ(ModelOf(edge), Edges(model, 32 * source->tileRows, 32 * source->tileColumns))
            << size;
        EXPECT_EQ(ModelOf(source), model);
    }
}

TEST(EdgeTPicture, BlackTilesLookAtTheirNeighbours) {
    PictureHolder owner(AllocTPicture(64, 96));
    PictureHolder source(AllocTPicture(64, 96));
    for (std::uint32_t c = 0; c < 3; ++c)
        for (std::uint32_t r = 0; r < 2; ++r) SlotAt(source, c, r) = kBlackSlot;
    PictureHolder edge(AllocTPicture(64, 96));
    ASSERT_EQ(EdgeTPicture(owner, source, edge), 1);
    EXPECT_EQ(TPictureIsAllWhite(edge), 1);  // the picture border is no edge

    // A white tile on the left of black tile (1, 1), a black row 31 above it.
    SlotAt(source, 0, 1) = kWhiteSlot;
    ASSERT_EQ(EdgeTPicture(owner, source, edge), 1);
    EXPECT_EQ(testing::PixelOf(edge, 32, 32), 1);
    EXPECT_EQ(testing::PixelOf(edge, 33, 32), 0);
    EXPECT_EQ(testing::PixelOf(edge, 32, 63), 1);
    EXPECT_EQ(testing::PixelOf(edge, 0, 31), 1);  // above the white tile
    EXPECT_EQ(testing::PixelOf(edge, 1, 30), 0);
}

TEST(EdgeTPicture, AThinLineAcrossATileBorderIsAllEdge) {
    PictureHolder owner(AllocTPicture(32, 64));
    PictureHolder source(AllocTPicture(32, 64));
    PutRowSpanTPicture(source, 10, 20, 45, 1);
    PictureHolder edge(AllocTPicture(32, 64));
    ASSERT_EQ(EdgeTPicture(owner, source, edge), 1);
    EXPECT_EQ(ModelOf(edge), ModelOf(source));
    EXPECT_EQ(EdgeTPicture(owner, nullptr, edge), 0);
}

TEST(EdgeTPicture, AnExhaustedPoolPutsTheSourceBackIntoTheOwner) {
    Model model(64, 64);
    for (std::uint32_t x = 5; x < 50; ++x) model.at(x, 40) = 1;
    PictureHolder owner(AllocTPicture(64, 64));
    PictureHolder source(PictureOf(model));
    PictureHolder edge(AllocTPicture(64, 64));
    zun::os::FailNthHeapAllocation(1);
    EXPECT_EQ(EdgeTPicture(owner, source, edge), 0);
    zun::os::FailNthHeapAllocation(0);
    EXPECT_EQ(ModelOf(owner), model);
    EXPECT_EQ(TPictureIsAllWhite(source), 1);
    EXPECT_EQ(TPictureIsAllWhite(edge), 1);
}

}  // namespace
}  // namespace zun::kestrix
