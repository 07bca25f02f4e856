// Operations on the whole image: turn, flip, centre, resize, invert, crop and deskew.
#include <cmath>

#include "edit_test_support.h"

namespace {

using namespace edit_test;

constexpr double kPi = 3.141592653589793;

Bitmap Pattern(int32_t w, int32_t h) {
    Bitmap b(w, h);
    for (int32_t y = 0; y < h; ++y)
        for (int32_t x = 0; x < w; ++x) b.at(x, y) = ((x * 7 + y * 3) % 11) < 3 || x == 0;
    return b;
}

TEST(WholeImage, QuarterTurnIsACounterClockwiseTranspose) {
    const Bitmap page = Pattern(45, 30);
    LoadImage(page);
    reditTurn turn;
    turn.angle = kPi / 2;
    ASSERT_EQ(Edit(REDIT_TURN, &turn), 0);
    const Bitmap turned = Current();
    ASSERT_EQ(turned.width, 30);
    ASSERT_EQ(turned.height, 45);
    // Counter-clockwise as seen with row 0 at the top: the right column becomes the top row.
    Bitmap expected(30, 45);
    for (int32_t y = 0; y < 30; ++y)
        for (int32_t x = 0; x < 45; ++x) expected.at(y, 44 - x) = page.at(x, y);
    EXPECT_EQ(turned, expected);
    EXPECT_TRUE(Session().exchange);
}

TEST(WholeImage, FreeTurnKeepsEveryBlackPixel) {
    // Rotation by shears moves pixels without making or losing any.
    Bitmap page(120, 90);
    for (int32_t y = 30; y < 60; ++y)
        for (int32_t x = 40; x < 80; ++x) page.at(x, y) = (x + y) % 3 != 0;
    LoadImage(page);
    reditTurn turn;
    turn.angle = kPi / 6;
    ASSERT_EQ(Edit(REDIT_TURN, &turn), 0);
    EXPECT_EQ(Current().Count(), page.Count());
    EXPECT_GT(Current().width, 120);
}

TEST(WholeImage, TurnByZeroTouchesNothing) {
    LoadImage(Pattern(10, 10));
    Edit(REDIT_PICK_SELECT);
    Edit(REDIT_ADD);
    reditWindow w = Window(0, 0, 4, 4);
    Edit(REDIT_WINDOW, &w);
    reditTurn turn;
    EXPECT_EQ(Edit(REDIT_TURN, &turn), 0);
    EXPECT_TRUE(Session().pickOpen);
}

TEST(WholeImage, FlipOfRowsPadsToWholeTiles) {
    Bitmap page(20, 40);
    page.at(3, 0) = 1;
    LoadImage(page);
    reditFlip flip;
    flip.type = kFlipRows;
    ASSERT_EQ(Edit(REDIT_FLIP, &flip), 0);
    const Bitmap flipped = Current();
    ASSERT_EQ(flipped.height, 64);
    EXPECT_EQ(flipped.at(3, 63), 1);
    EXPECT_EQ(flipped.Count(), 1);
    ASSERT_EQ(Read(Session().selection).height, 64) << "work pictures follow the size";
    flip.type = 3;
    EXPECT_EQ(Edit(REDIT_FLIP, &flip), 0);
    EXPECT_EQ(Current(), flipped);
}

TEST(WholeImage, CenterEnlargesAroundThePoint) {
    struct Case {
        double x, y;
        int32_t width, height, dx, dy;
    };
    for (const Case& c : {Case{100, 50, 1800, 700, 800, 300}, Case{900, 300, 1800, 600, 0, 0}}) {
        Bitmap page(1000, 400);
        page.at(10, 20) = 1;
        LoadImage(page);
        reditPoint centre;
        centre.source = {c.x, c.y};
        ASSERT_EQ(Edit(REDIT_CENTER, &centre), 0);
        const Bitmap out = Current();
        ASSERT_EQ(out.width, c.width);
        ASSERT_EQ(out.height, c.height);
        EXPECT_EQ(out.at(10 + c.dx, 20 + c.dy), 1);
        EXPECT_EQ(out.Count(), 1);
    }
}

TEST(WholeImage, ResizeShiftsAndRefusesEmptySizes) {
    Bitmap page(50, 40);
    page.at(45, 2) = page.at(5, 30) = 1;
    LoadImage(page);
    reditResize resize;
    resize.width = 50;
    resize.height = 40;
    resize.origin = {10, -5};
    ASSERT_EQ(Edit(REDIT_RESIZE, &resize), 0);
    Bitmap expected(50, 40);
    expected.at(15, 25) = 1;  // (45, 2) left the canvas
    EXPECT_EQ(Current(), expected);
    resize.width = 0;
    EXPECT_EQ(Edit(REDIT_RESIZE, &resize), REDIT_BAD_SIZE);
}

TEST(WholeImage, InvertThenEnlargeAddsOnlyWhite) {
    const Bitmap page = Pattern(37, 21);
    LoadImage(page);
    ASSERT_EQ(Edit(REDIT_INVERT), 0);
    Bitmap inverted = page;
    for (auto& p : inverted.pixels) p = !p;
    EXPECT_EQ(Current(), inverted);
    EXPECT_EQ(PaddingInk(Session().current), 0) << "edge tiles stay white beyond the size";
    reditResize resize;
    resize.width = 70;
    resize.height = 50;
    ASSERT_EQ(Edit(REDIT_RESIZE, &resize), 0);
    const Bitmap grown = Current();
    EXPECT_EQ(grown.Count(), inverted.Count());
    Edit(REDIT_PICK_SELECT);  // a fresh sequence; the enlarge dropped the undo lists
}

TEST(WholeImage, InvertAndCropAreUndoable) {
    const Bitmap page = Pattern(40, 30);
    LoadImage(page);
    ASSERT_EQ(Edit(REDIT_INVERT), 0);
    Edit(REDIT_UNDO);
    EXPECT_EQ(Current(), page);

    LoadImage(page);
    reditCrop crop;
    crop.window = {30, 25, 5, 4};
    ASSERT_EQ(Edit(REDIT_CROP, &crop), 0);
    EXPECT_EQ(crop.window.xmin, 5);
    Bitmap expected(40, 30);
    for (int32_t y = 4; y <= 25; ++y)
        for (int32_t x = 5; x <= 30; ++x) expected.at(x, y) = page.at(x, y);
    EXPECT_EQ(Current(), expected);
    Edit(REDIT_UNDO);
    EXPECT_EQ(Current(), page);
}

TEST(WholeImage, OperationsWithAnOpenPickKeepThePickedPixels) {
    const Bitmap page = Pattern(40, 30);
    for (int32_t op : {REDIT_INVERT, REDIT_CROP, REDIT_SAVE}) {
        LoadImage(page);
        Edit(REDIT_PICK_SELECT);
        Edit(REDIT_ADD);
        reditWindow w = Window(0, 0, 39, 29);
        Edit(REDIT_WINDOW, &w);
        if (op == REDIT_INVERT) {
            Edit(REDIT_INVERT);
            Edit(REDIT_INVERT);
        } else if (op == REDIT_CROP) {
            reditCrop crop;
            crop.window = {0, 0, 39, 29};
            Edit(REDIT_CROP, &crop);
        } else {
            reditSave save;  // no name: refused, but the selection is given back first
            Edit(REDIT_SAVE, &save);
        }
        EXPECT_EQ(Current(), page) << op;
    }
}

TEST(WholeImage, DeskewTurnsThePickedPixelsIntoTheSelection) {
    Bitmap page(64, 64);
    for (int32_t x = 10; x < 50; ++x) page.at(x, 30) = 1;
    page.at(5, 5) = 1;
    LoadImage(page);
    Edit(REDIT_PICK_SELECT);
    Edit(REDIT_ADD);
    reditWindow w = Window(8, 20, 55, 40);
    Edit(REDIT_WINDOW, &w);
    reditDeskew deskew;
    deskew.angle = 3 * kPi + kPi / 2;  // huge angles reduce at once: a vertical reference
    deskew.point = {30, 30};
    ASSERT_EQ(Edit(REDIT_DESKEW, &deskew), 0);
    EXPECT_EQ(Read(Session().current).Count(), 1) << "the rest of the drawing";
    EXPECT_EQ(Read(Session().selection).Count(), 40);
}

}  // namespace
