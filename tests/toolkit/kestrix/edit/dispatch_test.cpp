// The dispatcher, the edit state and the call trace: counted calls leave no heap behind, codes
// without an operation do nothing, a lost image refuses edits, layers switch and report, rows go
// in and out with white padding, and every call is traced as replayable source.
#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <sstream>

#include "edit_test_support.h"
#include "platform/os/private_heap.h"
#include "toolkit/kestrix/edit/edit_handlers.h"
#include "toolkit/kestrix/picture/ogmm_pool.h"
#include "toolkit/kestrix/picture/toolkit_heap.h"

namespace {

using namespace edit_test;
using zun::kestrix::OGMMPoolExists;
using zun::kestrix::ToolkitHeapIsOpen;

TEST(Dispatch, CodesWithoutOperationDoNothingAndLeaveNoHeap) {
    LoadImage(FromRows({"#.", ".#"}));
    for (int32_t op : {0, -3, 18, 20, 24, 44, 60, 200}) {
        EXPECT_EQ(Edit(op), 0) << op;
        EXPECT_EQ(Session().nesting, 0);
        EXPECT_FALSE(ToolkitHeapIsOpen());
        EXPECT_FALSE(OGMMPoolExists());
    }
    EXPECT_EQ(Current(), FromRows({"#.", ".#"}));
}

TEST(Dispatch, FailingPickLeavesNoHeapBehind) {
    LoadImage(FromRows({"....", "...."}));
    Edit(REDIT_PICK_SELECT);
    Edit(REDIT_ADD);
    reditPoint p;
    p.source = {1, 1};
    EXPECT_EQ(Edit(REDIT_POINT, &p), REDIT_NOTHING_FOUND);
    EXPECT_EQ(Session().nesting, 0);
    EXPECT_FALSE(ToolkitHeapIsOpen());
}

TEST(Dispatch, EraseWithNothingPickedClosesThePick) {
    const Bitmap page = FromRows({"##", ".."});
    LoadImage(page);
    Edit(REDIT_PICK_ENT);
    Edit(REDIT_ADD);
    EXPECT_EQ(Edit(REDIT_ERASE), 0);
    EXPECT_FALSE(Session().pickOpen);
    EXPECT_FALSE(Session().entityPick);
    EXPECT_EQ(Current(), page);
}

TEST(Dispatch, AfterPanicEditsAreRefusedAndSavingStillWorks) {
    LoadImage(FromRows({"#.", ".#"}));
    EXPECT_EQ(Edit(REDIT_PANIC), REDIT_DONE_IN_PART);
    reditCreate create;
    create.width = create.height = 10;
    create.rowDpi = create.columnDpi = 100;
    EXPECT_EQ(Edit(REDIT_CREATE, &create), REDIT_IMAGE_LOST);
    reditLoad load;
    std::snprintf(load.fileName, sizeof load.fileName, "%s", "/nonexistent");
    EXPECT_EQ(Edit(REDIT_LOAD, &load), REDIT_IMAGE_LOST);
    EXPECT_EQ(Edit(REDIT_ERASE), REDIT_IMAGE_LOST);
    EXPECT_EQ(Edit(200), 0);
    reditColor colour;
    colour.foreground = 5;
    EXPECT_EQ(Edit(REDIT_COLOR, &colour), 0);
    EXPECT_EQ(Session().foreground, 5);
    const std::string name = ::testing::TempDir() + "panic_save.tif";
    reditSave save;
    std::snprintf(save.fileName, sizeof save.fileName, "%s", name.c_str());
    save.format = 10;
    EXPECT_EQ(Edit(REDIT_SAVE, &save), 0);
    EXPECT_EQ(Current(), FromRows({"#.", ".#"}));
    std::remove(name.c_str());
}

TEST(Dispatch, ShapesWithoutAnOpenPickOnlyStopSelectionUndo) {
    LoadImage(FromRows({"##", "##"}));
    reditWindow w = Window(0, 0, 1, 1);
    EXPECT_EQ(Edit(REDIT_WINDOW, &w), 0);
    EXPECT_EQ(Current(), FromRows({"##", "##"}));
}

TEST(Bounds, ReportImageAndSelectionByPickState) {
    Bitmap page(100, 80);
    page.at(40, 70) = page.at(90, 5) = 1;
    LoadImage(page);
    reditBounds bounds;
    ASSERT_EQ(Edit(REDIT_BOUNDS, &bounds), 0);
    EXPECT_EQ(bounds.image.xmin, 32);  // whole tiles, clamped to the picture
    EXPECT_EQ(bounds.image.xmax, 95);
    EXPECT_EQ(bounds.image.ymax, 79);
    EXPECT_EQ(bounds.selection.xmax, 0);
    Edit(REDIT_PICK_SELECT);
    Edit(REDIT_ADD);
    Edit(REDIT_ALL);
    ASSERT_EQ(Edit(REDIT_BOUNDS, &bounds), 0);
    EXPECT_EQ(bounds.image.xmax, 0) << "everything is selected";
    EXPECT_EQ(bounds.selection.xmin, 32);
    EXPECT_EQ(bounds.selection.ymin, 0);
}

TEST(EditState, NormalizeBoxOrdersAndClamps) {
    LoadImage(Bitmap(100, 50));
    gExtents box{500, -3, 20, 10};
    zun::kestrix::reditNormalizeBox(&box, Session().current);
    EXPECT_EQ(box.xmin, 20);
    EXPECT_EQ(box.ymin, 0);
    EXPECT_EQ(box.xmax, 99);
    EXPECT_EQ(box.ymax, 10);
}

TEST(EditState, LayerTableGrowsAndReports) {
    zun::kestrix::ResetSession();
    reditCurRastLayer nine;
    nine.layer = 9;
    ASSERT_EQ(Edit(REDIT_SET_CUR_RAST_LAYER, &nine), 0);
    EXPECT_EQ(Session().layers.size(), 10u);
    EXPECT_GE(Session().layers.capacity(), 16u);
    EXPECT_EQ(Session().current, nullptr);
    reditCurRastLayer negative;
    negative.layer = -1;
    EXPECT_EQ(Edit(REDIT_SET_CUR_RAST_LAYER, &negative), REDIT_NO_MEMORY);
    EXPECT_EQ(Session().layerIndex, 9) << "a failed switch keeps the state";

    // Layers 0 and 2 with images, 2 current.
    zun::kestrix::ResetSession();
    reditCreate create;
    create.width = 40;
    create.height = 30;
    create.rowDpi = create.columnDpi = 300;
    for (int32_t index : {0, 2}) {
        reditCurRastLayer layer;
        layer.layer = index;
        ASSERT_EQ(Edit(REDIT_SET_CUR_RAST_LAYER, &layer), 0);
        ASSERT_EQ(Edit(REDIT_CREATE, &create), 0);
    }
    reditLayerStatus status;
    status.layer = 0;
    EXPECT_EQ(Edit(REDIT_LAYER_STATUS, &status), kLayerStatusOther);
    EXPECT_EQ(status.layer, 0);
    EXPECT_EQ(status.imageWidth, 40);
    status.layer = 1;
    EXPECT_EQ(Edit(REDIT_LAYER_STATUS, &status), kLayerStatusCurrent);
    EXPECT_EQ(status.layer, 2);
    ASSERT_NE(Session().layers[1], nullptr) << "the empty entry on the way got a record";
    status.layer = 3;
    EXPECT_EQ(Edit(REDIT_LAYER_STATUS, &status), kLayerStatusCurrent);
    EXPECT_EQ(status.layer, 2);
}

TEST(EditState, LayerSwitchWithoutMemoryForWorkImagesIssuesPanic) {
    LoadImage(FromRows({"#.", ".#"}));
    reditCurRastLayer other;
    other.layer = 1;
    ASSERT_EQ(Edit(REDIT_SET_CUR_RAST_LAYER, &other), 0);
    reditCurRastLayer back;
    back.layer = 0;
    zun::os::FailNthHeapAllocation(1);
    EXPECT_EQ(Edit(REDIT_SET_CUR_RAST_LAYER, &back), REDIT_DONE_IN_PART);
    zun::os::FailNthHeapAllocation(0);
    EXPECT_TRUE(Session().imageLost);
    EXPECT_EQ(Current(), FromRows({"#.", ".#"})) << "the picture itself is intact";
}

TEST(EditState, ResetDpiSetsImageAndReloadsTheLayer) {
    LoadImage(Bitmap(20, 20));
    TPicture* oldSelection = Session().selection;
    (void)oldSelection;
    reditResetDPI dpi;
    dpi.rowDpi = dpi.columnDpi = 300;
    EXPECT_EQ(Edit(REDIT_RESET_DPI, &dpi), 0);
    reditStatus status;
    Edit(REDIT_STATUS, &status);
    EXPECT_EQ(status.rowDpi, 300);
    EXPECT_EQ(Session().defaultRowDpi, 300);
    ASSERT_NE(Session().selection, nullptr);
    zun::kestrix::ResetSession();
    EXPECT_EQ(Edit(REDIT_RESET_DPI, &dpi), REDIT_NO_LAYER);
}

TEST(EditState, LoadCreateAndCloseWithoutALayerAreRefused) {
    zun::kestrix::ResetSession();
    reditCreate create;
    create.width = create.height = 10;
    create.rowDpi = create.columnDpi = 100;
    EXPECT_EQ(Edit(REDIT_CREATE, &create), REDIT_NO_IMAGE);
    EXPECT_EQ(Edit(REDIT_CLOSE), 0);
    reditStatus status;
    status.width = 7;
    EXPECT_EQ(Edit(REDIT_STATUS, &status), 0);
    EXPECT_EQ(status.width, 0);
    EXPECT_EQ(status.format, 0);
}

TEST(Rows, GetAndPutKeepPaddingWhiteAndRefuseRowsOutside) {
    StartImage(33, 3);
    std::vector<uint32_t> words = {~0u, ~0u};
    reditRow row;
    row.row = 1;
    row.words = words.data();
    ASSERT_EQ(Edit(REDIT_PUT_ROW, &row), 0);
    EXPECT_EQ(PaddingInk(Session().current), 0);
    words = {0, 0};
    ASSERT_EQ(Edit(REDIT_GET_ROW, &row), 0);
    EXPECT_EQ(words[0], ~0u);
    EXPECT_EQ(words[1], zun::kestrix::RowWordFromValue(0x80000000u)) << "beyond column 32 is 0";
    row.row = 3;
    EXPECT_EQ(Edit(REDIT_GET_ROW, &row), REDIT_NO_IMAGE);
    row.row = -1;
    EXPECT_EQ(Edit(REDIT_PUT_ROW, &row), REDIT_NO_IMAGE);
}

TEST(Create, RefusesBadSizesAndResolutions) {
    StartImage(4, 4);
    reditCreate create;
    create.width = 0;
    create.height = 10;
    create.rowDpi = create.columnDpi = 100;
    EXPECT_EQ(Edit(REDIT_CREATE, &create), REDIT_BAD_SIZE);
    create.width = 10;
    create.columnDpi = 0;
    EXPECT_EQ(Edit(REDIT_CREATE, &create), REDIT_BAD_SIZE);
    create.columnDpi = 100;
    create.width = 3e9;
    EXPECT_EQ(Edit(REDIT_CREATE, &create), REDIT_SIZE_OUT_OF_RANGE);
}

std::string ReadText(const std::string& path) {
    std::ifstream in(path);
    std::stringstream s;
    s << in.rdbuf();
    return s.str();
}

TEST(CallTrace, WritesEveryCallAsSourceOnce) {
    const std::string path = ::testing::TempDir() + "trace.txt";
    std::remove(path.c_str());
    setenv("VODIRIDU", path.c_str(), 1);
    LoadImage(FromRows({"#.", ".#"}));
    reditLoad load;
    std::snprintf(load.fileName, sizeof load.fileName, "%s", "c:\\img\\a.tif");
    Edit(REDIT_LOAD, &load);
    reditSpeckle speckle;
    speckle.height = speckle.width = 5;
    Edit(REDIT_SPECKLE, &speckle);
    Edit(REDIT_ERASE);
    Edit(REDIT_PANIC);
    const std::string text = ReadText(path);
    EXPECT_NE(text.find("// This trace created "), std::string::npos);
    EXPECT_EQ(text.find("// This trace created "), text.rfind("// This trace created "));
    EXPECT_NE(text.find("strcpy(REDIT_LOAD_FN(&aHandleLoad), \"c:\\\\img\\\\a.tif\");"),
              std::string::npos);
    EXPECT_NE(text.find("RasterEdit(REDIT_LOAD, &aHandleLoad);"), std::string::npos);
    const size_t speckleCall = text.find("RasterEdit(REDIT_SPECKLE, &aHandleSpeckle);");
    const size_t cut = text.find("RasterEdit(REDIT_PICK_CUT, NULL);");
    const size_t add = text.find("RasterEdit(REDIT_ADD, NULL);", cut);
    EXPECT_LT(speckleCall, cut);
    EXPECT_LT(cut, add);
    EXPECT_NE(text.find("RasterEdit(REDIT_ERASE, NULL);"), std::string::npos);
    EXPECT_NE(text.find("Unknown command = 53;"), std::string::npos);
    EXPECT_EQ(text.find("REDIT_PUT_ROW"), std::string::npos) << "rows are not traced";
    unsetenv("VODIRIDU");
    std::remove(path.c_str());
}

TEST(CallTrace, OffForGoodWhenUnsetAtTheFirstCall) {
    const std::string path = ::testing::TempDir() + "late_trace.txt";
    std::remove(path.c_str());
    unsetenv("VODIRIDU");
    LoadImage(FromRows({"#"}));
    setenv("VODIRIDU", path.c_str(), 1);
    Edit(REDIT_ERASE);
    unsetenv("VODIRIDU");
    EXPECT_FALSE(std::ifstream(path).good());
}

TEST(CallTrace, EscapeDoublesBackslashesOnly) {
    EXPECT_EQ(zun::kestrix::reditTraceEscape("a\\b\\\\c"), "a\\\\b\\\\\\\\c");
    EXPECT_EQ(zun::kestrix::reditTraceEscape("plain.tif"), "plain.tif");
}

}  // namespace
