// The drawing bridge on its own: the run-list store, the filter that paints stored runs into the
// rows of a host image, the paint colours of the two modes, the size of the row buffer, and the
// passes into the pick image that wait until it is looked at.
#include <gtest/gtest.h>

#include <algorithm>
#include <memory>
#include <string>
#include <utility>
#include <vector>

#include "image/drawing_bridge.h"
#include "image/image_state.h"
#include "image/pick_definition.h"
#include "platform/cad/database.h"
#include "platform/cad/database_image.h"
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

// Runs inside one byte, across a byte border, over whole bytes, on byte borders, filling the
// eight bytes from their first one exactly or one pixel more, and cut at either side of the row:
// each paints exactly its columns, black over white and white over black.
TEST(IsmPaintRun, PaintsExactlyTheRunsColumnsWhereverTheBytesStartAndEnd) {
    const int32_t width = 203;
    const std::vector<std::pair<int32_t, int32_t>> runs = {
        {-3, 2}, {3, 5}, {6, 10}, {16, 24}, {26, 41}, {43, 60}, {65, 128}, {129, 193}, {197, 230}};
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

// A drawing with the current image and the pick image, 12 x 3 pixels each and blank, an entity
// on each, and the edit state pointing at them with the pick image as the drawing target.
struct PickDrawing {
    AcDbDatabase db;
    AcDbObjectId imageDef, imageEntity, pickDef, clone;
    Atil::Image* pickPixels = nullptr;  // the pick image's pixels as they are, looked at or not

    PickDrawing() {
        acdbHostApplicationServices()->setWorkingDatabase(&db);
        Add(&imageDef, &imageEntity);
        pickPixels = Add(&pickDef, &clone);
        CIsmState& state = GetIsmState();
        state.Reset();
        state.SetImageEntityId(imageEntity);
        state.LoadImageDefId();
        state.SetPickDefId(pickDef);
        state.SetCloneEntityId(clone);
        state.SetDrawTargetId(clone);
        state.SetMode(kIsmModeClone);
    }
    ~PickDrawing() { GetIsmState().Reset(); }

    Atil::Image* Add(AcDbObjectId* definitionId, AcDbObjectId* entityId) {
        auto pixels = std::make_unique<Atil::Image>(Blank(12, 3));
        Atil::Image* kept = pixels.get();
        auto* definition = new AcDbRasterImageDef;
        EXPECT_EQ(db.addAcDbObject(*definitionId, definition), Acad::eOk);
        EXPECT_EQ(definition->zunAdoptImage(std::move(pixels)), Acad::eOk);
        definition->close();
        auto* entity = new AcDbRasterImage;
        entity->setImageDefId(*definitionId);
        EXPECT_EQ(db.addAcDbObject(*entityId, entity), Acad::eOk);
        entity->close();
        return kept;
    }
    // One drawing pass into the target: row 1 gets the runs, painted in `colour`.
    void Pass(AcDbObjectId target, int32_t colour, std::vector<int32_t> runs) {
        IsmDrawingMode(colour, 0);
        ASSERT_EQ(IsmPrepareRunStore(target), 1);
        runs.insert(runs.end(), {kEnd, kEnd});
        IsmRunStore().SetRow(1, runs.data());
        EXPECT_EQ(IsmDraw(target), 1);
    }
    // The definition's pixels as whoever opens it sees them.
    std::vector<std::string> Opened(AcDbObjectId definitionId) {
        AcDbRasterImageDef* definition = nullptr;
        EXPECT_EQ(acdbOpenObject(definition, definitionId, AcDb::kForRead), Acad::eOk);
        Atil::Image* image = nullptr;
        EXPECT_EQ(definition->openImage(image), Acad::eOk);
        const std::vector<std::string> rows = Rows(*image);
        definition->close();
        return rows;
    }
};

// Passes into the pick image wait until its pixels are looked at, and then show just what
// pasting each pass at once would have shown: in their order, each with its own colour.
TEST(IsmDraw, PutsPassesIntoThePickImageOffUntilItIsLookedAt) {
    PickDrawing drawing;
    drawing.Pass(drawing.clone, 1, {1, 9});                   // the selection, black
    drawing.Pass(drawing.clone, 0, {4, 6});                   // the rest, white in the clone
    EXPECT_EQ(Rows(*drawing.pickPixels)[1], "............");  // not pasted yet
    EXPECT_EQ(drawing.Opened(drawing.pickDef),
              (std::vector<std::string>{"............", ".###..###...", "............"}));
    // A pass after the look waits again; the renderer's look shows it too.
    drawing.Pass(drawing.clone, 1, {10, 12});
    AcDbRasterImageDef* definition = nullptr;
    ASSERT_EQ(acdbOpenObject(definition, drawing.pickDef, AcDb::kForRead), Acad::eOk);
    EXPECT_EQ(Rows(*definition->zunKeptImage())[1], ".###..###.##");
    definition->close();
    // Passes into the current image are pasted at once and mark it modified.
    drawing.Pass(drawing.imageEntity, 0, {0, 2});
    ASSERT_EQ(acdbOpenObject(definition, drawing.imageDef, AcDb::kForRead), Acad::eOk);
    EXPECT_TRUE(definition->imageModified());
    definition->close();
}

// Clearing the pick image drops the passes still waiting: they are never pasted, later looks
// find it blank, and a pass after the clear is pasted on the blank image.
TEST(IsmDraw, ClearingThePickImageDropsThePassesWaiting) {
    PickDrawing drawing;
    drawing.Pass(drawing.clone, 1, {0, 12});
    ASSERT_EQ(ClearImageDefPixels(drawing.pickDef), 1);
    const std::vector<std::string> blank(3, "............");
    EXPECT_EQ(Rows(*drawing.pickPixels), blank);
    EXPECT_EQ(drawing.Opened(drawing.pickDef), blank);
    drawing.Pass(drawing.clone, 1, {2, 3});
    EXPECT_EQ(drawing.Opened(drawing.pickDef)[1], "..#.........");
}

}  // namespace
