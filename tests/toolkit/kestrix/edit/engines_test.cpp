// Operations that hand work to other engines (edges, vectorising, clean-up), the layer merge,
// stroke picks, and the picked pixels surviving a layer switch.
#include <cmath>

#include "edit_test_support.h"
#include "toolkit/kestrix/picture/tool_error.h"

namespace {

using namespace edit_test;

void PickAll(const Bitmap& page) {
    Edit(REDIT_PICK_SELECT);
    Edit(REDIT_ADD);
    reditWindow w = Window(0, 0, page.width - 1, page.height - 1);
    ASSERT_EQ(Edit(REDIT_WINDOW, &w), 0);
}

Bitmap Block(int32_t w, int32_t h, int32_t x0, int32_t y0, int32_t x1, int32_t y1) {
    Bitmap b(w, h);
    for (int32_t y = y0; y < y1; ++y)
        for (int32_t x = x0; x < x1; ++x) b.at(x, y) = 1;
    return b;
}

TEST(Engines, EdgeIntoTheImageLeavesTheOutline) {
    const Bitmap page = Block(80, 60, 10, 10, 50, 40);
    LoadImage(page);
    PickAll(page);
    reditEdge edge;
    edge.mode = kEdgeIntoImage;
    ASSERT_EQ(Edit(REDIT_EDGE, &edge), 0);
    const Bitmap out = Current();
    EXPECT_EQ(out.at(30, 25), 0) << "the inside is gone";
    EXPECT_EQ(out.at(10, 25) | out.at(11, 25), 1) << "the outline stays";
    Edit(REDIT_UNDO);
    EXPECT_EQ(Current(), page);
}

// An output callback that breaks the run: a fatal error in the toolkit log.
int32_t FailingOutput(int32_t, const int32_t*) {
    zun::kestrix::ErrLog("engines_test", 1, 6, 7, "injected failure", nullptr, 0);
    return 0;
}

int32_t vectors = 0;
int32_t CountVectors(int32_t, const int32_t*) {
    ++vectors;
    return 0;
}

TEST(Engines, FailedVectorisingRunsLeaveTheRasterAsItWas) {
    const Bitmap page = Block(200, 60, 10, 28, 190, 32);
    LoadImage(page);
    reditConvert convert;
    convert.erase = 1;
    convert.composedSegments = 1;
    convert.function = FailingOutput;
    EXPECT_EQ(Edit(REDIT_CONVERT, &convert), 0) << "nothing picked: nothing to do";
    PickAll(page);
    EXPECT_EQ(Edit(REDIT_CONVERT, &convert), 24);
    EXPECT_EQ(Current(), page);
    for (int32_t mode : {kEdgeConvert, kEdgeContour}) {
        LoadImage(page);
        PickAll(page);
        const double widths[8] = {1, 2, 3, 4, 5, 6, 7, 8};
        reditContour contour;
        contour.widthTable = widths;
        contour.units = 'P';
        contour.lineWidthMax = 20;
        contour.function = FailingOutput;
        reditEdge edge;
        edge.mode = mode;
        edge.packet =
            mode == kEdgeConvert ? static_cast<void*>(&convert) : static_cast<void*>(&contour);
        EXPECT_EQ(Edit(REDIT_EDGE, &edge), 24);
        EXPECT_EQ(Current(), page) << "a failed run puts the areas back, mode " << mode;
    }
}

TEST(Engines, ConvertWithEraseTakesTheRasterAndUndoBringsItBack) {
    Bitmap page(300, 200);
    for (int32_t x = 20; x < 280; ++x)
        for (int32_t y = 98; y < 103; ++y) page.at(x, y) = 1;
    LoadImage(page);
    PickAll(page);
    reditConvert convert;
    convert.erase = 1;
    convert.composedSegments = 1;
    convert.function = CountVectors;
    vectors = 0;
    ASSERT_EQ(Edit(REDIT_CONVERT, &convert), 0);
    EXPECT_EQ(vectors, 1);
    EXPECT_EQ(Current().Count(), 0);
    Edit(REDIT_UNDO);
    EXPECT_EQ(Current(), page);
}

TEST(Engines, SnapFindsTheEndOfALine) {
    Bitmap page(300, 200);
    for (int32_t x = 20; x < 280; ++x)
        for (int32_t y = 98; y < 103; ++y) page.at(x, y) = 1;
    LoadImage(page);
    reditSnap snap;
    snap.source = {24, 97};
    snap.mode = 1;
    snap.aperture = 10;
    ASSERT_EQ(Edit(REDIT_SNAP, &snap), 0);
    EXPECT_EQ(snap.type, 1u);
    EXPECT_NEAR(24 + snap.result.x, 20, 3);
    EXPECT_NEAR(97 + snap.result.y, 100, 3);
}

TEST(Engines, PageCleanUpFailureKeepsThePage) {
    const Bitmap page = Block(64, 64, 5, 5, 20, 20);
    int32_t failures = 0;
    for (uint64_t failAt = 1; failAt <= 40; ++failAt) {
        LoadImage(page);
        PickAll(page);
        reditClean clean;
        clean.mode = 1;
        zun::os::FailNthHeapAllocation(failAt);
        const int32_t status = Edit(REDIT_AUTOCLEANIOP, &clean);
        zun::os::FailNthHeapAllocation(0);
        if (status != REDIT_NO_MEMORY) continue;
        ++failures;
        EXPECT_EQ(Current(), page) << "allocation " << failAt;
    }
    EXPECT_GT(failures, 0);
}

TEST(Engines, RecognitionOperationsReachTheirEngine) {
    LoadImage(Bitmap(8, 8));
    reditICRInit init;  // no orientations: succeeds, builds no strings
    EXPECT_EQ(Edit(REDIT_TEXT_ICR_INIT, &init), REDIT_OK);
    reditTextWordSave save;  // no training word list: nothing to write
    EXPECT_EQ(Edit(REDIT_TEXT_WORD_SAVE, &save), REDIT_OK);
    reditTextTouchInit touch;  // no reference file: splitting stays off
    EXPECT_EQ(Edit(REDIT_TEXT_TOUCH_INIT, &touch), REDIT_NO_FILE);
}

TEST(Layers, MergeComparesPictureSizeAndResolution) {
    zun::kestrix::ResetSession();
    reditCreate create;
    create.width = 64;
    create.height = 40;
    create.rowDpi = create.columnDpi = 200;
    for (int32_t index : {0, 1}) {
        reditCurRastLayer layer;
        layer.layer = index;
        ASSERT_EQ(Edit(REDIT_SET_CUR_RAST_LAYER, &layer), 0);
        ASSERT_EQ(Edit(REDIT_CREATE, &create), 0);
        reditRow row;
        std::vector<uint32_t> words = {index == 0 ? 0x000000ffu : 0xff000000u, 0u};
        row.row = 3;
        row.words = words.data();
        Edit(REDIT_PUT_ROW, &row);
    }
    // Previews change the canvases; the merge must not care.
    reditLayerZoom zoom;
    zoom.canvasRows = 17;
    zoom.canvasColumns = 9;
    zoom.layer = 1;
    Edit(REDIT_LAYER_ZOOM, &zoom);
    EXPECT_EQ(reditMergeLayers(0, 1), 0);
    Bitmap merged = Read(Session().layers[0]->image);
    EXPECT_EQ(merged.at(0, 3), 1);
    EXPECT_EQ(merged.at(31, 3), 1);
    EXPECT_EQ(reditMergeLayers(0, 7), REDIT_NO_IMAGE);
}

TEST(Layers, SwitchingWithAPickOpenKeepsThePickedPixels) {
    const Bitmap page = Block(40, 30, 2, 2, 20, 20);
    LoadImage(page);
    PickAll(page);
    reditCurRastLayer other;
    other.layer = 1;
    ASSERT_EQ(Edit(REDIT_SET_CUR_RAST_LAYER, &other), 0);
    reditCurRastLayer back;
    back.layer = 0;
    ASSERT_EQ(Edit(REDIT_SET_CUR_RAST_LAYER, &back), 0);
    EXPECT_EQ(Current(), page);
}

TEST(StrokePicks, LinePickFitsTheStrokeAndMeasuresIt) {
    Bitmap page(400, 400);
    for (int32_t y = 100; y <= 300; ++y)
        for (int32_t x = 99; x <= 101; ++x) page.at(x, y) = 1;
    for (int32_t y = 100; y <= 300; ++y) page.at(130, y) = 1;  // a parallel stroke 30 away
    LoadImage(page);
    Edit(REDIT_PICK_SELECT);
    Edit(REDIT_ADD);
    reditLine line;
    line.source = {103, 100, 103, 300};  // indicated 3 pixels off
    ASSERT_EQ(Edit(REDIT_LINE, &line), 0);
    EXPECT_NEAR(line.fitted.x1, 100, 1);
    EXPECT_NEAR(line.fitted.x2, 100, 1);
    EXPECT_GE(line.width, 3);
    const Bitmap selected = Read(Session().selection);
    EXPECT_EQ(selected.at(100, 200), 1);
    EXPECT_EQ(selected.at(130, 200), 0) << "the parallel stroke stays";
    Edit(REDIT_CANCEL);
    EXPECT_EQ(Current(), page);
}

TEST(StrokePicks, CirclePickTakesTheCircleNotItsNeighbours) {
    Bitmap page(400, 400);
    for (int32_t a = 0; a < 3600; ++a) {
        const double t = a * 3.141592653589793 / 1800;
        for (double r : {100.0, 120.0})
            page.at(int32_t(std::lround(200 + r * std::cos(t))),
                    int32_t(std::lround(200 + r * std::sin(t)))) = 1;
    }
    for (int32_t x = 50; x < 350; ++x) page.at(x, 200) = 1;  // a line across both
    LoadImage(page);
    Edit(REDIT_PICK_SELECT);
    Edit(REDIT_ADD);
    reditCircle circle;
    circle.source = {203, 200, 100};  // indicated 3 pixels off
    ASSERT_EQ(Edit(REDIT_CIRCLE, &circle), 0);
    EXPECT_NEAR(circle.fitted.xcenter, 200, 1);
    EXPECT_NEAR(circle.fitted.ycenter, 200, 1);
    EXPECT_NEAR(circle.fitted.radius, 100, 1);
    const Bitmap selected = Read(Session().selection);
    EXPECT_EQ(selected.at(200, 100), 1);
    EXPECT_EQ(selected.at(200, 80), 0) << "the concentric circle stays";
    EXPECT_EQ(selected.at(150, 200), 0) << "the line stays";
    Edit(REDIT_CANCEL);
    EXPECT_EQ(Current(), page);
}

TEST(ObjectPick, OnWhiteTakesNothing) {
    Bitmap page(40, 40);
    page.at(5, 5) = 1;
    LoadImage(page);
    Edit(REDIT_PICK_SELECT);
    Edit(REDIT_ADD);
    reditPoint p;
    p.source = {20, 20};
    EXPECT_EQ(Edit(REDIT_OBJECT, &p), 0);
    EXPECT_EQ(Read(Session().selection).Count(), 0);
}

TEST(Paste, OverInkThenPreviousAndEraseRestoresTheInk) {
    Bitmap page(60, 40);
    for (int32_t x = 0; x < 10; ++x) page.at(x, 2) = 1;    // to be cut
    for (int32_t x = 30; x < 40; ++x) page.at(x, 31) = 1;  // ink under the paste
    LoadImage(page);
    Edit(REDIT_PICK_SELECT);
    Edit(REDIT_ADD);
    reditWindow w = Window(0, 0, 9, 4);
    Edit(REDIT_WINDOW, &w);
    reditCut cut;
    std::snprintf(cut.fileName, sizeof cut.fileName, "%s", kPasteBufferName);
    cut.window = {0, 0, 9, 4};
    ASSERT_EQ(Edit(REDIT_CUT, &cut), 0);
    reditPaste paste;
    std::snprintf(paste.fileName, sizeof paste.fileName, "%s", kPasteBufferName);
    paste.insert = {30, 34};  // rows 29 to 33: the cut row 2 lands on row 31
    ASSERT_EQ(Edit(REDIT_PASTE, &paste), 0);
    Edit(REDIT_PICK_SELECT);
    ASSERT_EQ(Edit(REDIT_PREVIOUS), 0);
    ASSERT_EQ(Edit(REDIT_ERASE), 0);
    const Bitmap out = Current();
    for (int32_t x = 30; x < 40; ++x) EXPECT_EQ(out.at(x, 31), 1);
    EXPECT_EQ(out.Count(), page.Count());
}

}  // namespace
