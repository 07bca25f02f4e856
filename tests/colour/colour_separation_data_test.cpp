// The separation record: groups, names and layer choices as the dialogs edit them.
#include <gtest/gtest.h>

#include "colour/colour_separation_data.h"

namespace {

TEST(ColorSepData, InitNamesGroupsAndLeavesColoursFree) {
    const uint32_t counts[5] = {10, 20, 30, 40, 50};
    CColorSepData data;
    ASSERT_EQ(data.Init(5, 3, counts), 1);
    ASSERT_NE(data.palette, nullptr);
    EXPECT_EQ(data.palette->version, 0x300);
    EXPECT_EQ(data.palette->count, 5);
    for (int32_t k = 0; k < 5; ++k) EXPECT_EQ(data.GetColorGroup(k), kNoGroup);
    EXPECT_STREQ(data.GetGroupName(0), L"1");
    EXPECT_STREQ(data.GetGroupName(2), L"3");
    EXPECT_EQ(data.GetGroupName(3), nullptr);
    EXPECT_EQ(data.GetPixelCount(4), 50u);
    EXPECT_EQ(data.GetPixelCount(5), 0u);
}

TEST(ColorSepData, AssigningColoursToGroups) {
    const uint32_t counts[5] = {};
    CColorSepData data;
    data.Init(5, 3, counts);
    EXPECT_EQ(data.SetColorGroup(1, 2), 1);
    EXPECT_EQ(data.SetColorGroup(5, 0), 0);
    // Only free colours join with AssignFreeColors; AssignAllColors takes them all.
    EXPECT_EQ(data.AssignFreeColors(0), 1);
    EXPECT_EQ(data.CountGroupColors(0), 4);
    EXPECT_EQ(data.GetColorGroup(1), 2);
    EXPECT_EQ(data.AssignAllColors(1), 1);
    EXPECT_EQ(data.CountGroupColors(1), 5);
    EXPECT_EQ(data.ReleaseGroupColors(1), 1);
    EXPECT_EQ(data.CountGroupColors(1), 0);
    EXPECT_EQ(data.GetColorGroup(3), kNoGroup);
    // Groups out of range change nothing.
    EXPECT_EQ(data.AssignAllColors(3), 0);
    EXPECT_EQ(data.AssignFreeColors(-1), 0);
    EXPECT_EQ(data.CountGroupColors(-1), 0);
}

TEST(ColorSepData, NewGroupsGetUniqueNames) {
    const uint32_t counts[8] = {};
    CColorSepData data;
    data.Init(8, 3, counts);
    struct Case {
        const wchar_t* given;
        const wchar_t* added;
    };
    for (const Case& c :
         {Case{L"", L"4"}, Case{L"2", L"5"}, Case{L"Red", L"Red"}, Case{L"red", L"red"}}) {
        std::wstring name = c.given;
        ASSERT_EQ(data.AddGroup(name), 1) << c.given;
        EXPECT_EQ(name, c.added);
        EXPECT_STREQ(data.GetGroupName(data.groupCount - 1), c.added);
    }
    EXPECT_EQ(data.groupCount, 7);
}

TEST(ColorSepData, NamesThatCannotBeFileNamesAreRefused) {
    for (const wchar_t* bad :
         {L"a*b", L"*a", L"a/b", L"a\\b", L"c:", L"a?", L"<a", L"a>", L"\"a\"", L"a|b"})
        EXPECT_EQ(CColorSepData::IsValidGroupName(bad), 0) << bad;
    for (const wchar_t* good : {L"", L"Red", L"plan 2", L"a.b"})
        EXPECT_EQ(CColorSepData::IsValidGroupName(good), 1) << good;
}

TEST(ColorSepData, NumberedNamesStopAtTheLimit) {
    const uint32_t counts[1] = {};
    CColorSepData data;
    data.Init(1, 512, counts);
    std::wstring name;
    EXPECT_EQ(data.MakeUniqueGroupName(name), 0);
    EXPECT_EQ(data.AddGroup(name), 0);
    EXPECT_EQ(data.groupCount, 512);
}

TEST(ColorSepData, LayerChoicesFollowTheNumberOfLayerNames) {
    const uint32_t counts[4] = {};
    CColorSepData data;
    data.Init(4, 2, counts);
    std::wstring layer = L"untouched";
    EXPECT_EQ(data.PrepareGroupLayers(), 0);
    EXPECT_EQ(data.GetGroupLayerName(0, layer), 0);
    EXPECT_EQ(layer, L"untouched");

    data.layerNames = {L"walls"};
    EXPECT_EQ(data.PrepareGroupLayers(), 1);
    EXPECT_EQ(data.perGroupLayers, 0);
    EXPECT_EQ(data.GetGroupLayerName(1, layer), 1);
    EXPECT_EQ(layer, L"walls");

    data.layerNames = {L"walls", L"doors", L"text"};
    EXPECT_EQ(data.PrepareGroupLayers(), 1);
    EXPECT_EQ(data.perGroupLayers, 1);
    ASSERT_EQ(data.groupLayer.size(), 2u);
    std::wstring added;
    data.AddGroup(added);
    ASSERT_EQ(data.groupLayer.size(), 3u);
    EXPECT_EQ(data.groupLayer[2], 0);
    data.groupLayer[1] = 2;
    EXPECT_EQ(data.GetGroupLayerName(1, layer), 1);
    EXPECT_EQ(layer, L"text");
    data.groupLayer[1] = 3;
    EXPECT_EQ(data.GetGroupLayerName(1, layer), 0);
    EXPECT_EQ(data.GetGroupLayerName(5, layer), 0);
}

}  // namespace
