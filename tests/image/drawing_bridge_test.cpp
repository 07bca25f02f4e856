// The drawing bridge on its own: the run-list store, the filter that paints stored runs into the
// rows of a host image, the paint colours of the two modes and the size of the row buffer.
#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <utility>
#include <vector>

#include "image/drawing_bridge.h"
#include "image/image_state.h"
#include "platform/imaging/image.h"

namespace {

constexpr int32_t kEnd = -1;

// The image's rows as text, '#' for ink.
std::vector<std::string> Rows(const Atil::Image& image) {
    std::vector<std::string> rows;
    for (int32_t y = 0; y < image.size().height; ++y) {
        std::string row;
        for (int32_t x = 0; x < image.size().width; ++x)
            row += (image.row(y)[x / 8] & (0x80 >> (x % 8))) ? '#' : '.';
        rows.push_back(row);
    }
    return rows;
}

Atil::Image Blank(int32_t width, int32_t height) {
    return Atil::Image(Atil::Size{width, height}, Atil::BitonalModel());
}

TEST(RunListStore, KeepsRunsUpToTheFirstEndMark) {
    RunListStore store;
    ASSERT_TRUE(store.Alloc(3));
    const int32_t empty[] = {kEnd, kEnd};
    const int32_t two[] = {5, 9, 12, 14, kEnd, kEnd};
    const int32_t cut[] = {1, 3, 6, kEnd, 8, 9, kEnd, kEnd};
    EXPECT_TRUE(store.SetRow(0, empty));
    EXPECT_TRUE(store.SetRow(1, two));
    EXPECT_TRUE(store.SetRow(2, cut));
    EXPECT_EQ(store.Row(0), nullptr);  // a row without runs takes no memory
    ASSERT_NE(store.Row(1), nullptr);
    EXPECT_EQ(std::vector<int32_t>(store.Row(1), store.Row(1) + 6),
              std::vector<int32_t>(two, two + 6));
    // The pair that stops the count is kept as the end.
    EXPECT_EQ(std::vector<int32_t>(store.Row(2), store.Row(2) + 4),
              (std::vector<int32_t>{1, 3, 6, kEnd}));
    EXPECT_FALSE(store.SetRow(3, two));  // outside the store
    // A larger store is made afresh; a smaller request keeps the slots, emptied.
    ASSERT_TRUE(store.Alloc(2));
    EXPECT_EQ(store.RowCount(), 3);
    EXPECT_EQ(store.Row(1), nullptr);
}

TEST(CDrawAtil, PaintsStoredRunsWithTheModeColour) {
    GetIsmState().Reset();
    RunListStore& store = IsmRunStore();
    ASSERT_TRUE(store.Alloc(3));
    const int32_t run[] = {2, 6, 9, 40, kEnd, kEnd};  // the second run is cut at the width
    store.SetRow(1, run);

    Atil::Image image = Blank(12, 3);
    IsmDrawingMode(0, 0);  // foreground in normal mode: black
    EXPECT_EQ(IsmPaintValue(), 1);
    image.paste(new CDrawAtil(image.read(image.size(), Atil::Offset{0, 0})), Atil::Offset{0, 0});
    EXPECT_EQ(Rows(image),
              (std::vector<std::string>{"............", "..####...###", "............"}));

    // In clone mode the foreground paints white: the clone shows only the selection.
    GetIsmState().SetMode(kIsmModeClone);
    IsmDrawingMode(0, 0);
    EXPECT_EQ(IsmPaintValue(), 0);
    image.paste(new CDrawAtil(image.read(image.size(), Atil::Offset{0, 0})), Atil::Offset{0, 0});
    EXPECT_EQ(Rows(image)[1], "............");
    GetIsmState().Reset();
}

// Runs inside one byte, across a byte border, over whole bytes, on byte borders and cut at
// either side of the row: each paints exactly its columns, black over white and white over black.
TEST(IsmPaintRun, PaintsExactlyTheRunsColumnsWhereverTheBytesStartAndEnd) {
    const int32_t width = 45;
    const std::vector<std::pair<int32_t, int32_t>> runs = {{-3, 2},  {3, 5},   {6, 10},
                                                           {16, 24}, {26, 41}, {43, 60}};
    for (const int32_t paint : {1, 0}) {
        GetIsmState().Reset();
        IsmDrawingMode(paint == 1 ? 0 : 2, 0);
        ASSERT_EQ(IsmPaintValue(), paint);
        RunListStore& store = IsmRunStore();
        ASSERT_TRUE(store.Alloc(1));
        std::vector<int32_t> list;
        std::string expected(width, paint ? '.' : '#');
        for (const auto& [first, end] : runs) {
            list.insert(list.end(), {first, end});
            for (int32_t x = std::max(first, 0); x < std::min(end, width); ++x)
                expected[x] = paint ? '#' : '.';
        }
        list.insert(list.end(), {kEnd, kEnd});
        store.SetRow(0, list.data());
        // Black paints over a white row, white over a black one.
        Atil::ImagePixel ground;
        ground.set(paint ? 0 : 1);
        Atil::Image image(Atil::Size{width, 1}, Atil::BitonalModel(), ground);
        image.paste(new CDrawAtil(image.read(image.size(), Atil::Offset{0, 0})),
                    Atil::Offset{0, 0});
        EXPECT_EQ(Rows(image)[0], expected) << "paint " << paint;
    }
    GetIsmState().Reset();
}

TEST(IsmDrawingMode, GivesThePaintOfEachColourInEachMode) {
    struct Case {
        int32_t mode;
        int32_t colour;
        int32_t paint;
    };
    for (const Case& c :
         {Case{kIsmModeNormal, 0, 1}, Case{kIsmModeNormal, 1, 1}, Case{kIsmModeNormal, 2, 0},
          Case{kIsmModeClone, 0, 0}, Case{kIsmModeClone, 1, 1}, Case{kIsmModeClone, 2, 0}}) {
        GetIsmState().SetMode(c.mode);
        IsmDrawingMode(c.colour, 0);
        EXPECT_EQ(IsmPaintValue(), c.paint) << c.mode << " " << c.colour;
    }
    GetIsmState().Reset();
}

TEST(IsmPrepareDrawing, RowBufferHoldsTheWidestAlternatingRow) {
    // A row that alternates ink and paper has a pair for every other pixel and an end pair.
    IsmReleaseRowBuffer();
    ASSERT_EQ(IsmPrepareDrawing(600, 400), 1);
    EXPECT_EQ(IsmRowBufferCapacity(), 8192);
    ASSERT_EQ(IsmPrepareDrawing(10000, 400), 1);
    EXPECT_GE(IsmRowBufferCapacity(), 10000 + 5);
    // The buffer only grows.
    ASSERT_EQ(IsmPrepareDrawing(600, 400), 1);
    EXPECT_GE(IsmRowBufferCapacity(), 10005);
    IsmReleaseRowBuffer();
    EXPECT_EQ(IsmRowBufferCapacity(), 0);
}

}  // namespace
