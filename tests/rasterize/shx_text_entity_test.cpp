// Reading text, attribute and attribute definition groups for the SHX text path.
#include <gtest/gtest.h>

#include <memory>

#include "rasterize/shx_text_entity.h"

namespace {

struct ListFree {
    void operator()(resbuf* list) const { acutRelRb(list); }
};
using List = std::unique_ptr<resbuf, ListFree>;

List Groups(int32_t flags70) {
    const ads_real at[3] = {3, 4, 0};
    return List(acutBuildList(1, L"value", 2, L"TAG", 7, L"ROMANS", 8, L"NOTES", 10, at, 40, 2.5,
                              41, 0.8, 50, 0.5, 51, 0.25, 62, 3, 70, flags70, 71, 6, 0));
}

TEST(ShxTextEntity, ReadsThePlacementAndTheFlags) {
    const List list = Groups(0);
    ASSERT_NE(list, nullptr);
    const ShxTextGroups text = ReadShxTextGroups(list.get(), kShxEntityText, 0);
    EXPECT_EQ(text.text, L"value");
    EXPECT_EQ(text.style, L"ROMANS");
    EXPECT_EQ(text.layer, L"NOTES");
    EXPECT_EQ(text.color, 3);
    EXPECT_DOUBLE_EQ(text.placement.insertion.x, 3);
    EXPECT_DOUBLE_EQ(text.placement.insertion.y, 4);
    EXPECT_DOUBLE_EQ(text.placement.height, 2.5);
    EXPECT_DOUBLE_EQ(text.placement.widthFactor, 0.8);
    EXPECT_DOUBLE_EQ(text.placement.rotation, 0.5);
    EXPECT_DOUBLE_EQ(text.placement.obliquing, 0.25);
    EXPECT_EQ(text.placement.backward, 1);
    EXPECT_EQ(text.placement.upsideDown, 1);
}

TEST(ShxTextEntity, AttributeDefinitionsShowTheirTagOutsideBlocksAndAreDrawnWhenVisible) {
    struct Case {
        int32_t kind, depth, flags;
        const wchar_t* text;
        bool drawn;
    };
    const Case cases[] = {
        {kShxEntityAttributeDefinition, 0, 0, L"TAG", true},
        {kShxEntityAttributeDefinition, 1, 0, L"value", false},  // comes with each insert
        {kShxEntityAttributeDefinition, 1, kAttributeConstant, L"value", true},
        {kShxEntityAttributeDefinition, 0, kAttributeInvisible, L"TAG", false},
        {kShxEntityAttribute, 1, kAttributeInvisible, L"value", false},
        {kShxEntityAttribute, 1, 0, L"value", true},
        {kShxEntityText, 0, kAttributeInvisible, L"value", true},  // 70 is no text flag
    };
    for (const Case& c : cases) {
        const List list = Groups(c.flags);
        const ShxTextGroups groups = ReadShxTextGroups(list.get(), c.kind, c.depth);
        EXPECT_EQ(groups.text, c.text) << c.kind << " " << c.depth << " " << c.flags;
        EXPECT_EQ(ShxTextIsDrawn(groups, c.kind, c.depth), c.drawn)
            << c.kind << " " << c.depth << " " << c.flags;
    }
}

}  // namespace
