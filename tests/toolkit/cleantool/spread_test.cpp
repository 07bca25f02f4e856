// Two-page spreads: the gutter found, the pages split, straightened and put back; border bands
// removed with the text that touches them put back.
#include <gtest/gtest.h>

#include <cmath>
#include <random>

#include "toolkit/cleantool/deskew.h"
#include "toolkit/cleantool/despeckle.h"
#include "toolkit/cleantool/page_fixtures.h"
#include "toolkit/cleantool/spread.h"

namespace zun::cleantool {
namespace {

using namespace testing;
using kestrix::FreeTPicture;

constexpr int32_t kW = 1650, kH = 1275;  // 11 x 8.5 inches at 150 dpi
constexpr float kDpi = 150.0f;

// Rows of glyphs of proportional widths between x0 and x1, descending by the slope about the
// half's centre.
void DrawHalf(TPicture* p, int32_t x0, int32_t x1, double degrees) {
    const double slope = std::tan(degrees * M_PI / 180.0);
    const int32_t cx = (x0 + x1) / 2;
    std::mt19937 rng(9);
    for (int32_t y = 140; y < kH - 140; y += 34)
        for (int32_t x = x0; x < x1 - 14;) {
            const int32_t w = 8 + static_cast<int32_t>(rng() % 5);
            if (rng() % 6 != 0)
                Glyph(p, x, y + static_cast<int32_t>(std::lround((x - cx) * slope)), w, 14);
            x += w + 2 + static_cast<int32_t>(rng() % 2);
        }
}

// A full-height gutter shadow whose width and edges wander down the page.
void DrawGutter(TPicture* p) {
    for (int32_t y = 0; y < kH; ++y) {
        const int32_t half = 22 + static_cast<int32_t>(8 * std::sin(y / 90.0));
        const int32_t shift = static_cast<int32_t>(5 * std::sin(y / 37.0));
        kestrix::PutRowSpanTPicture(p, y, 825 - half + shift, 825 + half + shift, 1);
    }
}

TPicture* Spread() {
    TPicture* p = Blank(kW, kH, kDpi);
    DrawHalf(p, 120, 760, 1.5);
    DrawHalf(p, 890, 1530, -1.5);
    DrawGutter(p);
    return p;
}

double SkewOfWindow(TPicture* page, int32_t x0, int32_t x1) {
    const gExtents w{double(x0), 0, double(x1), double(kH)};
    TPicture* crop = rastScaleImageWindow(page, x1 - x0, kH, &w);
    const double a = EstimateSkew(crop);
    FreeTPicture(crop);
    return a;
}

TEST(Spread, TheGutterSplitsThePageIntoTwoPolygons) {
    TPicture* page = Spread();
    ctPage* context = CreatePageContext(page, clean_mode::kClean);
    ASSERT_NE(context, nullptr);
    ASSERT_EQ(find_spread(context, 1), 1);
    ASSERT_NE(context->spread, nullptr);
    // An 11-inch page wider than high is analysed turned: the gutter runs across it.
    ASSERT_EQ(context->turned, 1);
    EXPECT_EQ(context->spread->orientation, 1);
    const gPoint* first = context->spread->pages[0];
    const gPoint* second = context->spread->pages[1];
    EXPECT_NEAR(first[2].y, 825, 40) << "the first page ends at the crease";
    EXPECT_NEAR(first[3].y, 825, 40);
    EXPECT_NEAR(second[0].y, 825, 40) << "the second page starts at the crease";
    EXPECT_LT(first[0].y, 200);
    EXPECT_GT(second[2].y, 1450);
    FreePageContext(context);
    FreeTPicture(page);
}

TEST(Spread, BothHalvesComeBackStraight) {
    TPicture* page = Spread();
    ASSERT_NEAR(SkewOfWindow(page, 100, 780), std::atan(std::tan(1.5 * M_PI / 180)), 0.005);
    TPicture* out = Despeckle(page, nullptr, clean_mode::kClean);
    ASSERT_NE(out, nullptr);
    EXPECT_EQ(out->width, static_cast<uint32_t>(kW));
    EXPECT_EQ(out->height, static_cast<uint32_t>(kH));
    EXPECT_NEAR(SkewOfWindow(out, 60, 800), 0.0, 0.005);
    EXPECT_NEAR(SkewOfWindow(out, 850, 1600), 0.0, 0.005);
    EXPECT_GT(Ink(out), 0);
    FreeTPicture(out);
}

// A portrait page with a dark border band of wandering width down its left edge and rows of
// text beside it.
TPicture* BorderedPage(int32_t attachedRows) {
    TPicture* p = Blank(1275, 1650, kDpi);
    for (int32_t y = 0; y < 1650; ++y)
        Fill(p, 0, y, 49 + static_cast<int32_t>(10 * std::sin(y / 80.0)), y);
    Fill(p, 0, 600, 59, 600 + attachedRows - 1);
    DrawHalf(p, 250, 1150, 0.0);
    // A comb joined to the band's inner edge, sticking out 90 pixels.
    for (int32_t x = 60; x < 150; x += 4) Fill(p, x, 600, x + 1, 600 + attachedRows - 1);
    Fill(p, 60, 600, 149, 601);
    return p;
}

int64_t InkOfBox(const TPicture* p, int32_t x0, int32_t y0, int32_t x1, int32_t y1) {
    int64_t n = 0;
    for (int32_t y = y0; y <= y1; ++y)
        for (int32_t x = x0; x <= x1; ++x) n += Black(p, x, y);
    return n;
}

TEST(BorderObjects, WhatTouchesABandOverMoreThanItsRunGoesBack) {
    struct Case {
        int32_t rows;  // how far along the band the comb touches it
        bool back;
    };
    for (const Case c : {Case{260, true}, Case{60, false}}) {
        TPicture* page = BorderedPage(c.rows);
        const int64_t hatch = InkOfBox(page, 100, 600, 140, 600 + c.rows);
        TPicture* out = Despeckle(page, nullptr, clean_mode::kClean);
        ASSERT_NE(out, nullptr);
        EXPECT_LT(InkOfBox(out, 0, 0, 40, 1649), 1650 * 40 / 20) << "the band is removed";
        const int64_t left = InkOfBox(out, 100, 600, 140, 600 + c.rows);
        if (c.back)
            EXPECT_GT(left, hatch * 8 / 10) << "more than 0.8 inch along the band: put back";
        else
            EXPECT_EQ(left, 0) << "a short touch goes with the band";
        FreeTPicture(out);
    }
}

// A letter page at 300 dpi with a uniform dark band along its top and a thin band of uneven
// width, 8 to 15 pixels, down its left edge, the two joined at the corner; text between.
TPicture* ThinLeftBorderPage() {
    TPicture* p = Blank(2550, 3300, 300.0f);
    Fill(p, 0, 0, 2549, 59);
    std::mt19937 rng(13);
    for (int32_t y = 0; y < 3300; y += 8) {
        const uint32_t pick = rng() % 10;
        const int32_t w = pick < 4 ? 7 : pick < 7 ? 10 : 13;
        Fill(p, 0, y, w - 1, y + 7);
    }
    for (int32_t y = 300; y < 3000; y += 70)
        for (int32_t x = 300; x < 2250; x += 21)
            if (rng() % 7 != 0) Glyph(p, x, y, 18, 26);
    return p;
}

TEST(Spread, AThinUnevenBorderJoinedToAUniformOneIsACandidate) {
    TPicture* page = ThinLeftBorderPage();
    ctPage* context = CreatePageContext(page, clean_mode::kClean);
    ASSERT_NE(context, nullptr);
    ASSERT_EQ(find_spread(context, 1), 1);
    ASSERT_NE(context->spread, nullptr);
    const ctStrip* left = nullptr;
    for (const ctGutter* g : context->spread->objects)
        for (const ctStrip& st : g->strips)
            if (st.sector == 3) left = &st;
    ASSERT_NE(left, nullptr);
    // Its cuts are 8, 11 and 14 pixels across: none is twice its width off, so the band is a
    // candidate and the page starts just inside its ink (10 pixels at the end cut, and an
    // inset of 3).
    EXPECT_EQ(left->kind, 1);
    EXPECT_EQ(context->spread->pages[0][0].x, 13);
    FreePageContext(context);
    FreeTPicture(page);
}

TEST(Spread, ARowThatClosesAStripOpensTheNextOnlyOnALaterRow) {
    // At 100 dpi a strip needs runs of 4 inked tiles. Tile rows 0 to 3 are inked over tile
    // columns 0 to 9, rows 4 to 7 over columns 12 to 19 only: row 4 closes the first strip,
    // and the second one starts at row 5.
    const auto draw = [](TPicture* p) {
        Fill(p, 0, 0, 319, 127);
        Fill(p, 384, 128, 639, 255);
    };
    TPicture* page = Blank(640, 1024, 100.0f);
    draw(page);
    ctPage* context = CreatePageContext(page, clean_mode::kClean);
    ASSERT_NE(context, nullptr);
    ASSERT_EQ(context->turned, 0);
    ctGutter* g = NewGutterObject(context);
    ASSERT_NE(g, nullptr);
    draw(g->image);
    const gPoint origin{};
    g->transposed = rastDiagonalMirrorImage(g->image, &origin, 1);
    ASSERT_NE(g->transposed, nullptr);
    gutter_object_strips(context);
    ASSERT_EQ(g->hCount, 2);
    // The horizontal strips come first, the last found first.
    EXPECT_EQ(g->strips[0].xmin, 384);
    EXPECT_EQ(g->strips[0].ymin, 160);
    EXPECT_EQ(g->strips[0].ymax, 255);
    EXPECT_EQ(g->strips[1].ymin, 0);
    EXPECT_EQ(g->strips[1].ymax, 127);
    FreePageContext(context);
    FreeTPicture(page);
}

}  // namespace
}  // namespace zun::cleantool
