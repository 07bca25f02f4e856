// Pixel addresses and single-pixel access.
#include "toolkit/kestrix/picture/pixel_address.h"

#include <gtest/gtest.h>

#include "toolkit/kestrix/picture/picture_model.h"
#include "toolkit/kestrix/picture/tool_error.h"

namespace zun::kestrix {
namespace {

using testing::PictureHolder;

TEST(PixelWords, MasksIndicesAndCeilings) {
    EXPECT_EQ(BitIndex32(0x80000000u), 0u);
    EXPECT_EQ(BitIndex32(1), 31u);
    EXPECT_EQ(BitIndex32(0), 31u);
    EXPECT_EQ(BitMask32(33), 0x40000000u);
    EXPECT_EQ(CeilToInt(2.0), 2);
    EXPECT_EQ(CeilToInt(2.1), 3);
    EXPECT_EQ(CeilToInt(-1.5), -1);
    EXPECT_EQ(SwapBytes32(0x11223344u), 0x44332211u);
    EXPECT_EQ(SquareDouble(-3.0), 9.0);
}

TEST(PixelAddress, ComparesAndMatchesRowsAndColumns) {
    const PixelAddress a = MakePixelAddress(40, 70);
    EXPECT_EQ(PixelAddressX(a), 40u);
    EXPECT_EQ(PixelAddressY(a), 70u);
    EXPECT_EQ(ComparePixelAddress(a, a), 0);
    EXPECT_EQ(ComparePixelAddress(MakePixelAddress(41, 0), a), 1);
    EXPECT_EQ(ComparePixelAddress(MakePixelAddress(0, 71), a), 1);
    EXPECT_EQ(ComparePixelAddress(MakePixelAddress(39, 69), a), 0);
    EXPECT_EQ(MatchPixelAddress(MakePixelAddress(5, 0), a, match_mode::kTopRow), 1);
    EXPECT_EQ(MatchPixelAddress(MakePixelAddress(5, 70), a, match_mode::kReferenceRow), 1);
    EXPECT_EQ(MatchPixelAddress(MakePixelAddress(0, 9), a, match_mode::kLeftColumn), 1);
    EXPECT_EQ(MatchPixelAddress(MakePixelAddress(40, 9), a, match_mode::kReferenceColumn), 1);
    EXPECT_EQ(MatchPixelAddress(MakePixelAddress(41, 9), a, match_mode::kReferenceColumn), 0);
    EXPECT_EQ(MatchPixelAddress(MakePixelAddress(41, 9), a, 7), 1);
}

TEST(CheckBitonalColor, IgnoresTheSavedMarkAndRejectsOtherColours) {
    EXPECT_EQ(CheckBitonalColor(kBlackSlot | kSavedMark, 1), 1);
    EXPECT_EQ(CheckBitonalColor(kWhiteSlot | kSavedMark, 0), 1);
    EXPECT_EQ(CheckBitonalColor(kWhiteSlot, 1), 0);
    ClearToolLastError();
    EXPECT_EQ(CheckBitonalColor(kWhiteSlot, 2), 0);
    EXPECT_EQ(ToolLastError(), tool_error::kBadColour);
}

TEST(SetPixelTPicture, ChangesMarkersOnlyWhenTheColourDiffers) {
    PictureHolder p(AllocTPicture(64, 64));
    SlotAt(p, 0, 0) = kBlackSlot;
    EXPECT_EQ(SetPixelTPicture(p, MakePixelAddress(3, 3), 1), 1);
    EXPECT_EQ(SlotAt(p, 0, 0), kBlackSlot);
    EXPECT_EQ(SetPixelTPicture(p, MakePixelAddress(3, 3), 0), 1);
    ASSERT_TRUE(SlotIsTile(SlotAt(p, 0, 0)));
    EXPECT_EQ(GetPixelTPicture(p, MakePixelAddress(3, 3)), 0);
    EXPECT_EQ(GetPixelTPicture(p, MakePixelAddress(4, 3)), 1);
    ClearToolLastError();
    EXPECT_EQ(SetPixelTPicture(p, MakePixelAddress(40, 40), 2), 0);
    EXPECT_EQ(ToolLastError(), tool_error::kBadColour);
    EXPECT_EQ(SlotAt(p, 1, 1), kWhiteSlot);
}

TEST(PixelAt, TruncatesAndReadsWhiteOutside) {
    PictureHolder p(AllocTPicture(40, 40));
    SlotAt(p, 0, 0) = kBlackSlot;
    EXPECT_EQ(SetPixelTPictureAt(p, PixelPoint{31.9, 0.2}, 1), 1);
    EXPECT_TRUE(SlotIsTile(SlotAt(p, 0, 0)));  // even though the pixel was black already
    EXPECT_EQ(SetPixelTPictureAt(p, PixelPoint{35.5, 39.9}, 1), 1);
    EXPECT_EQ(GetPixelTPictureAt(p, PixelPoint{35.0, 39.0}), 1);
    EXPECT_EQ(GetPixelTPictureAt(p, PixelPoint{31.9, 0.2}), 1);
    // Back-mapped points may fall anywhere: outside reads white and writes nothing.
    for (const PixelPoint outside :
         {PixelPoint{-0.5 - 1, 3}, PixelPoint{40.0, 3}, PixelPoint{3, 1e12}, PixelPoint{1e300, 0}})
        EXPECT_EQ(GetPixelTPictureAt(p, outside), 0);
    EXPECT_EQ(SetPixelTPictureAt(p, PixelPoint{3, 45}, 1), 1);
    EXPECT_EQ(SlotAt(p, 0, 1), kWhiteSlot);
}

}  // namespace
}  // namespace zun::kestrix
