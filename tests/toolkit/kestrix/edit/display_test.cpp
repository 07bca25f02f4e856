// Repaint through the display callbacks: a shadow bitmap fed only by the colour callback and the
// row sink must equal the current image after every kind of edit, as the host's own copy of the
// image does.
#include "edit_test_support.h"

namespace {

using namespace edit_test;

constexpr int32_t kForeground = 0;
constexpr int32_t kBackground = 2;
constexpr int32_t kHighlight = 1;

struct Shadow {
    Bitmap image;
    int32_t paint = 1;  // 1 black, 0 white
    int32_t row = 0;
    int32_t rowsPainted = 0;
    int32_t colourCalls = 0;
    std::vector<int32_t> buffer;
};

Shadow* g_shadow = nullptr;

void ColourCallback(int32_t a, int32_t /*b*/) {
    g_shadow->paint = a == kBackground ? 0 : 1;
    ++g_shadow->colourCalls;
}

int32_t DisplayStart(void* context, int32_t firstRow, int32_t, int32_t, int32_t) {
    static_cast<Shadow*>(context)->row = firstRow;
    return 1;
}

int32_t DisplayEnd(void*) {
    return 1;
}

int32_t* RowSink(void* context) {
    auto* s = static_cast<Shadow*>(context);
    for (size_t i = 0; i + 1 < s->buffer.size() && s->buffer[i] != -1; i += 2)
        for (int32_t x = s->buffer[i]; x < s->buffer[i + 1] && x < s->image.width; ++x)
            if (s->row < s->image.height) s->image.at(x, s->row) = uint8_t(s->paint);
    ++s->row;
    ++s->rowsPainted;
    return s->buffer.data();
}

void Install(Shadow& shadow, int32_t width) {
    g_shadow = &shadow;
    shadow.buffer.assign(size_t(width) + 8, -1);
    reditFunction f;
    f.init = DisplayStart;
    f.term = DisplayEnd;
    f.rowSink = RowSink;
    f.rowBuffer = shadow.buffer.data();
    f.context = &shadow;
    ASSERT_EQ(Edit(REDIT_FUNCTION, &f), 0);
    reditColor c;
    c.foreground = kForeground;
    c.background = kBackground;
    c.highlight = kHighlight;
    c.callback = ColourCallback;
    ASSERT_EQ(Edit(REDIT_COLOR, &c), 0);
    reditLayerColor lc;
    lc.color = kForeground;
    lc.highlight = kHighlight;
    lc.layer = 0;
    Edit(REDIT_SET_COLOR_BY_LAYER, &lc);
}

Bitmap Page() {
    Bitmap b(70, 45);
    for (int32_t y = 0; y < 45; ++y)
        for (int32_t x = 0; x < 70; ++x) b.at(x, y) = (x % 9 < 2) || (y % 7 == 3 && x < 50);
    return b;
}

void PickWindow(double x0, double y0, double x1, double y1) {
    Edit(REDIT_PICK_SELECT);
    Edit(REDIT_ADD);
    reditWindow w = Window(x0, y0, x1, y1);
    ASSERT_EQ(Edit(REDIT_WINDOW, &w), 0);
}

TEST(Repaint, ShadowFollowsEveryEdit) {
    const Bitmap page = Page();
    for (int32_t edit = 0; edit < 6; ++edit) {
        LoadImage(page);
        Shadow shadow;
        shadow.image = Bitmap(page.width, page.height);
        Install(shadow, page.width);
        ASSERT_EQ(Edit(REDIT_REDRAW), 0);
        ASSERT_EQ(shadow.image, page) << "the full redraw";
        switch (edit) {
            case 0:
                PickWindow(5, 5, 30, 20);
                ASSERT_EQ(Edit(REDIT_ERASE), 0);
                break;
            case 1: {
                PickWindow(5, 5, 30, 20);
                reditMove move;
                move.to = {17, 9};
                ASSERT_EQ(Edit(REDIT_MOVE, &move), 0);
                break;
            }
            case 2: {
                Edit(REDIT_BEGIN_RASTERIZE);
                reditLine line;
                line.source = {3, 40, 66, 2};
                line.width = 3;
                ASSERT_EQ(Edit(REDIT_LINE, &line), 0);
                ASSERT_EQ(Edit(REDIT_END_RASTERIZE), 0);
                break;
            }
            case 3: {
                reditCrop crop;
                crop.window = {10, 8, 50, 30};
                ASSERT_EQ(Edit(REDIT_CROP, &crop), 0);
                break;
            }
            case 4:
                ASSERT_EQ(Edit(REDIT_INVERT), 0);
                break;
            default:
                PickWindow(0, 0, 40, 40);
                ASSERT_EQ(Edit(REDIT_CANCEL), 0);
                break;
        }
        EXPECT_EQ(shadow.image, Current()) << "edit " << edit;
    }
}

TEST(Repaint, LayerSwitchOffSuppressesEveryCallback) {
    LoadImage(Page());
    Shadow shadow;
    shadow.image = Bitmap(70, 45);
    Install(shadow, 70);
    ASSERT_EQ(Edit(REDIT_LAYER), 0);  // erases the image from the screen and stops painting
    const int32_t rows = shadow.rowsPainted;
    const int32_t colours = shadow.colourCalls;
    PickWindow(0, 0, 30, 30);
    Edit(REDIT_ERASE);
    EXPECT_EQ(shadow.rowsPainted, rows);
    EXPECT_EQ(shadow.colourCalls, colours);
}

TEST(Repaint, ZeroCanvasPaintsNothing) {
    LoadImage(Page());
    Shadow shadow;
    shadow.image = Bitmap(70, 45);
    Install(shadow, 70);
    reditLayerZoom zoom;
    zoom.viewport = {0, 0, 70, 45};
    zoom.layer = 0;
    ASSERT_EQ(Edit(REDIT_LAYER_ZOOM, &zoom), 0);
    Edit(REDIT_REDRAW);
    EXPECT_EQ(shadow.rowsPainted, 0);
    zoom.layer = 12;
    EXPECT_EQ(Edit(REDIT_LAYER_ZOOM, &zoom), 0) << "a layer beyond the table only sets the view";
}

// REDIT_ZOOM sets the edit state's view only; the layers keep their own, which every layer
// paint loads, so a redraw still shows the current layer through its view.
TEST(Repaint, ZoomSetsTheEditStateViewAndLeavesTheLayersOwn) {
    LoadImage(Page());
    Shadow shadow;
    shadow.image = Bitmap(70, 45);
    Install(shadow, 70);
    reditZoom zoom;
    zoom.viewport = {10, 5, 40, 25};
    zoom.canvasColumns = 30;
    zoom.canvasRows = 20;
    ASSERT_EQ(Edit(REDIT_ZOOM, &zoom), 0);
    EXPECT_EQ(Session().viewport.xmin, 10);
    EXPECT_EQ(Session().canvasColumns, 30);
    ASSERT_TRUE(Session().layer);
    EXPECT_EQ(Session().layer->viewport.xmin, 0);
    EXPECT_EQ(Session().layer->canvasColumns, 70);
    Edit(REDIT_REDRAW);
    EXPECT_EQ(shadow.image, Current()) << "painted through the layer's own view";
}

}  // namespace
