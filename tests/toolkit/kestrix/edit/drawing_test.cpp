// Drawing into the raster: strokes committed as one undoable change, white drawing erasing,
// glyph outlines filled even-odd (every outline, also past the tenth), and the mapping into a
// scaled selection.
#include "edit_test_support.h"

namespace {

using namespace edit_test;

void Begin(int32_t colour) {
    reditBeginRasterize begin;
    begin.color = colour;
    ASSERT_EQ(Edit(REDIT_BEGIN_RASTERIZE, &begin), 0);
}

TEST(Drawing, StrokesAreOneUndoableChange) {
    Bitmap page(80, 60);
    page.at(70, 50) = 1;
    LoadImage(page);
    Begin(1);
    reditLine line;
    line.source = {5, 5, 60, 5};
    line.width = 0;
    ASSERT_EQ(Edit(REDIT_LINE, &line), 0);
    reditCircle circle;
    circle.source = {40, 30, 15};
    circle.width = 2;
    ASSERT_EQ(Edit(REDIT_CIRCLE, &circle), 0);
    ASSERT_EQ(Edit(REDIT_END_RASTERIZE), 0);
    const Bitmap drawn = Current();
    for (int32_t x = 5; x <= 60; ++x) EXPECT_EQ(drawn.at(x, 5), 1);
    EXPECT_EQ(drawn.at(6, 4) + drawn.at(6, 6), 0) << "width 0 draws one pixel";
    EXPECT_EQ(drawn.at(55, 30) | drawn.at(54, 30) | drawn.at(56, 30), 1) << "the circle";
    EXPECT_EQ(drawn.at(70, 50), 1);
    Edit(REDIT_UNDO);
    EXPECT_EQ(Current(), page);
    Edit(REDIT_UNDO);
    EXPECT_EQ(Current(), drawn);
}

TEST(Drawing, WhiteFilledPolygonErases) {
    Bitmap page(40, 40);
    for (auto& p : page.pixels) p = 1;
    LoadImage(page);
    Begin(0);
    gPoint square[5] = {{10, 10}, {30, 10}, {30, 30}, {10, 30}, {10, 10}};
    reditPolygon polygon;
    polygon.poly.vertcnt = 5;
    polygon.poly.closed = kGeometryClosed;
    polygon.poly.vertlst = square;
    ASSERT_EQ(Edit(REDIT_POLYGON, &polygon), 0);
    ASSERT_EQ(Edit(REDIT_END_RASTERIZE), 0);
    const Bitmap out = Current();
    EXPECT_EQ(out.at(20, 20), 0);
    EXPECT_EQ(out.at(5, 5), 1);
}

TEST(Drawing, OnAnEmptyImageTheStrokesBecomeTheImage) {
    LoadImage(Bitmap(40, 20));
    Begin(1);
    reditPoint point;
    point.source = {10, 10};
    point.width = 1;
    ASSERT_EQ(Edit(REDIT_POINT, &point), 0);
    ASSERT_EQ(Edit(REDIT_END_RASTERIZE), 0);
    EXPECT_TRUE(Session().exchange);
    EXPECT_EQ(Current().at(10, 10), 1);
}

// A square outline of side `size` at (x, y), as the vertices of one closed contour.
void AddSquare(std::vector<gPoint>& v, double x, double y, double size) {
    v.push_back({x, y});
    v.push_back({x + size, y});
    v.push_back({x + size, y + size});
    v.push_back({x, y + size});
    v.push_back({x, y});
}

TEST(Drawing, FontFillsOutlinesEvenOddAndAllOfThem) {
    LoadImage(Bitmap(260, 60));
    std::vector<gPoint> v;
    AddSquare(v, 10, 10, 30);  // an "O": outer outline and its counter
    AddSquare(v, 20, 20, 10);
    for (int32_t i = 0; i < 10; ++i) AddSquare(v, 50 + 20 * i, 10, 10);
    Begin(1);
    reditPolygon font;
    font.poly.vertcnt = int32_t(v.size());
    font.poly.vertlst = v.data();
    ASSERT_EQ(Edit(REDIT_FONT, &font), 0);
    ASSERT_EQ(Edit(REDIT_END_RASTERIZE), 0);
    const Bitmap out = Current();
    EXPECT_EQ(out.at(14, 14), 1);
    EXPECT_EQ(out.at(25, 25), 0) << "the counter stays white";
    for (int32_t i = 0; i < 10; ++i) EXPECT_EQ(out.at(55 + 20 * i, 15), 1) << "outline " << i + 3;
}

TEST(Drawing, PointIntoAScaledSelectionIsMapped) {
    Bitmap page(400, 300);
    page.at(150, 220) = 1;
    LoadImage(page);
    Edit(REDIT_PICK_SELECT);
    Edit(REDIT_ADD);
    reditWindow w = Window(100, 200, 199, 249);
    Edit(REDIT_WINDOW, &w);
    reditScaleSelection scale;
    scale.window = {100, 200, 200, 250};
    scale.rows = 200;
    scale.columns = 200;
    scale.fit = 1;
    scale.rowDpi = scale.columnDpi = 200;
    ASSERT_EQ(Edit(REDIT_SCALE_SELECTION, &scale), 0);
    ASSERT_EQ(Read(Session().work1).width, 200);
    ASSERT_EQ(Read(Session().work1).height, 200);
    EXPECT_EQ(Session().pasteScale, 2);
    reditPoint point;
    point.source = {110, 205};
    point.width = 3;
    ASSERT_EQ(Edit(REDIT_POINT, &point), 0);
    EXPECT_EQ(point.source.x, 20);
    EXPECT_EQ(point.source.y, 10);
    EXPECT_EQ(point.width, 6);
    EXPECT_EQ(Read(Session().work1).at(20, 10), 1);
    EXPECT_EQ(Edit(REDIT_CANCEL), 0);
    EXPECT_EQ(Current(), page);
}

}  // namespace
