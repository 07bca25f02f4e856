#include <leptonica/allheaders.h>

#include <gtest/gtest.h>

#include <algorithm>
#include <random>

#include "toolkit/kestrix/rast/component_scan.h"
#include "toolkit/kestrix/rast/object_select.h"
#include "toolkit/kestrix/rast/picture_text.h"

namespace zun::kestrix {
namespace {

using test::Bytes;
using test::Owned;

// The picture as a Leptonica bitmap, for its 8-connected labelling.
PIX* ToPix(const TPicture* p) {
    PIX* pix = pixCreate(static_cast<l_int32>(p->width), static_cast<l_int32>(p->height), 1);
    const auto bytes = Bytes(p);
    for (uint32_t y = 0; y < p->height; ++y)
        for (uint32_t x = 0; x < p->width; ++x)
            if (bytes[y * p->width + x]) pixSetPixel(pix, x, y, 1);
    return pix;
}

// What the speckle selection should take, from Leptonica's components: every 8-connected
// component whose box is at most `size` + 1 pixels a side and lies inside columns 0..W-5 and rows
// 0..H-5.
std::vector<unsigned char> ExpectedSpeckles(const TPicture* p, int size) {
    PIX* pix = ToPix(p);
    PIXA* pixa = nullptr;
    BOXA* boxa = pixConnComp(pix, &pixa, 8);
    std::vector<unsigned char> out(static_cast<std::size_t>(p->width) * p->height, 0);
    for (l_int32 i = 0; i < boxaGetCount(boxa); ++i) {
        l_int32 bx, by, bw, bh;
        boxaGetBoxGeometry(boxa, i, &bx, &by, &bw, &bh);
        if (bw - 1 > size || bh - 1 > size) continue;
        if (bx + bw - 1 > static_cast<l_int32>(p->width) - 5 ||
            by + bh - 1 > static_cast<l_int32>(p->height) - 5)
            continue;
        PIX* piece = pixaGetPix(pixa, i, L_CLONE);
        for (l_int32 y = 0; y < bh; ++y)
            for (l_int32 x = 0; x < bw; ++x) {
                l_uint32 v = 0;
                pixGetPixel(piece, x, y, &v);
                if (v) out[(by + y) * p->width + bx + x] = 1;
            }
        pixDestroy(&piece);
    }
    boxaDestroy(&boxa);
    pixaDestroy(&pixa);
    pixDestroy(&pix);
    return out;
}

TEST(Speckles, MatchLeptonicaComponentsOnNoiseAndASpiral) {
    std::mt19937 random(7);
    for (int trial = 0; trial < 6; ++trial) {
        const int h = 70 + trial * 13, w = 97 + trial * 7;
        Owned p(test::BlankPicture(h, w));
        const int density = 20 + 10 * trial;
        for (int y = 0; y < h; ++y)
            for (int x = 0; x < w; ++x)
                if (static_cast<int>(random() % 100) < density) test::SetBlack(p.get(), x, y);
        if (trial == 5) {
            // A square spiral: one long component that winds back on itself.
            Owned blank(test::BlankPicture(h, w));
            p.reset(blank.release());
            int x0 = 2, y0 = 2, x1 = w - 8, y1 = h - 8;
            while (x0 < x1 && y0 < y1) {
                test::FillBox(p.get(), x0, y0, x1, y0);
                test::FillBox(p.get(), x1, y0, x1, y1);
                test::FillBox(p.get(), x0 + 2, y1, x1, y1);
                test::FillBox(p.get(), x0 + 2, y0 + 2, x0 + 2, y1);
                x0 += 4, y0 += 4, x1 -= 4, y1 -= 4;
            }
        }
        for (int size : {0, 1, 3, 200}) {
            Owned selected(test::BlankPicture(h, w));
            const PixelWindow window{0, 0, w - 1, h - 1};
            SelectSpecklesTPicture(p.get(), selected.get(), window, 1, size);
            EXPECT_EQ(Bytes(selected.get()), ExpectedSpeckles(p.get(), size))
                << "trial " << trial << " size " << size;
        }
    }
}

TEST(ComponentScan, GroupsStrandsIntoObjectsWithTheirBoxes) {
    // A U whose arms meet only in its bottom row, a diagonal pair meeting at a corner, and a
    // lone pixel: three objects.
    Owned p(test::Picture(
        {"#...#..#....", "#...#...#...", "#...#.......", "#####.....#.", "............"}));
    SelComponentScan* scan = ScanComponentsTPicture(p.get(), {0, 0, 11, 4}, 1);
    ASSERT_NE(scan, nullptr);
    ASSERT_EQ(scan->componentCount, 3);
    struct Box {
        int32_t left, right, top, bottom, strands;
    };
    std::vector<Box> boxes;
    for (const SelComponent* c = scan->firstComponent; c; c = c->next)
        boxes.push_back({c->left, c->right, c->top, c->bottom, c->strandCount});
    std::sort(boxes.begin(), boxes.end(),
              [](const Box& a, const Box& b) { return a.left < b.left; });
    EXPECT_EQ(boxes[0].right, 4);  // the U: both arms and the bottom
    EXPECT_EQ(boxes[0].bottom, 3);
    EXPECT_EQ(boxes[0].strands, 2);
    EXPECT_EQ(boxes[1].left, 7);  // the corner pair
    EXPECT_EQ(boxes[1].right, 8);
    EXPECT_EQ(boxes[1].bottom, 1);
    EXPECT_EQ(boxes[2].left, 10);
    EXPECT_EQ(boxes[2].top, 3);
    FreeComponentScan(scan);
    Owned blank(test::BlankPicture(5, 12));
    EXPECT_EQ(ScanComponentsTPicture(blank.get(), {0, 0, 11, 4}, 1), nullptr);
}

TEST(Speckles, SizeFiveTakesSixAcrossKeepsSevenAndTheLastColumns) {
    Owned p(test::BlankPicture(60, 80));
    test::FillBox(p.get(), 5, 5, 10, 10);    // 6 x 6: taken
    test::FillBox(p.get(), 20, 5, 26, 11);   // 7 x 7: kept
    test::FillBox(p.get(), 77, 30, 77, 30);  // a speck in the last 4 columns: kept
    test::FillBox(p.get(), 40, 30, 42, 34);  // 3 x 5: taken
    Owned selected(test::BlankPicture(60, 80));
    ASSERT_EQ(SelectSpecklesTPicture(p.get(), selected.get(), {0, 0, 79, 59}, 1, 5), 1);
    EXPECT_EQ(test::BlackCount(selected.get()), 36 + 15);
    EXPECT_TRUE(test::Black(selected.get(), 5, 5));
    EXPECT_FALSE(test::Black(selected.get(), 20, 5));
    EXPECT_FALSE(test::Black(selected.get(), 77, 30));
    EXPECT_EQ(test::BlackCount(p.get()), 36 + 49 + 1 + 15);  // the source is untouched
}

TEST(Speckles, WhiteHolesAreComponentsToo) {
    Owned p(test::Picture({"............", ".#######....", ".#..#..#....", ".#######....",
                           "............", "............", "............", "............"}));
    Owned selected(test::BlankPicture(8, 12));
    ASSERT_EQ(SelectSpecklesTPicture(p.get(), selected.get(), {0, 0, 11, 7}, 0, 2), 1);
    EXPECT_EQ(test::Text(selected.get())[2], "..##.##.....");
    EXPECT_EQ(test::BlackCount(selected.get()), 4);
}

TEST(WindowObjects, CrossingTheBorderIsNotTakenInvertTakesTheOthers) {
    Owned p(test::BlankPicture(60, 60));
    test::FillBox(p.get(), 10, 10, 14, 14);  // inside, size 4
    test::FillBox(p.get(), 28, 10, 33, 12);  // crosses the window's right edge at 30
    test::FillBox(p.get(), 10, 20, 25, 21);  // inside, size 15: too large
    Owned t(test::BlankPicture(60, 60));
    ASSERT_EQ(SelectWindowObjectsTPicture(p.get(), t.get(), {5, 5, 30, 30}, 1, 2, 10, 0), 1);
    EXPECT_EQ(test::BlackCount(t.get()), 25);
    Owned inv(test::BlankPicture(60, 60));
    ASSERT_EQ(SelectWindowObjectsTPicture(p.get(), inv.get(), {5, 5, 30, 30}, 1, 2, 10, 1), 1);
    EXPECT_EQ(test::BlackCount(inv.get()), 32);
}

TEST(ObjectFlood, TakesTheEightConnectedObjectWithinTheWindow) {
    Owned p(test::Picture({"##......#.", "..#.....#.", "...###..#.", "......#...", ".........."}));
    Owned sel(test::BlankPicture(5, 10));
    int32_t seed[2] = {0, 0};
    SelSeedList seeds{1, seed};
    ASSERT_EQ(SelectObjectTPicture(p.get(), sel.get(), {0, 0, 9, 4}, 1, &seeds), 1);
    EXPECT_EQ(test::Text(sel.get())[3], "......#...");
    EXPECT_EQ(test::BlackCount(sel.get()), 7);
    EXPECT_EQ(test::BlackCount(p.get()), 3);  // the object left the source
    // A second seed in the taken object finds nothing; a seed outside the window is skipped.
    int32_t again[4] = {3, 2, 8, 0};
    SelSeedList two{2, again};
    ASSERT_EQ(SelectObjectTPicture(p.get(), sel.get(), {0, 0, 5, 4}, 1, &two), 1);
    EXPECT_EQ(test::BlackCount(sel.get()), 7);
}

TEST(ObjectFlood, AWindowReachingPastThePictureIsKeptInside) {
    // 64 x 64: the window (0, 0, width, height) names a column and a row past the tile grid.
    Owned p(test::BlankPicture(64, 64));
    test::FillBox(p.get(), 0, 0, 63, 63);
    Owned sel(test::BlankPicture(64, 64));
    int32_t seed[2] = {10, 10};
    SelSeedList seeds{1, seed};
    ASSERT_EQ(SelectObjectTPicture(p.get(), sel.get(), {0, 0, 64, 64}, 1, &seeds), 1);
    EXPECT_EQ(test::BlackCount(sel.get()), 64 * 64);
}

TEST(ObjectFlood, StopsAtTheWindowAndFillsWhiteAreas) {
    Owned p(test::BlankPicture(20, 300));
    test::FillBox(p.get(), 0, 5, 299, 5);
    Owned sel(test::BlankPicture(20, 300));
    int32_t seed[2] = {150, 5};
    SelSeedList seeds{1, seed};
    ASSERT_EQ(SelectObjectTPicture(p.get(), sel.get(), {3, 0, 280, 19}, 1, &seeds), 1);
    EXPECT_EQ(test::BlackCount(sel.get()), 278);
    EXPECT_TRUE(test::Black(p.get(), 2, 5));
    EXPECT_TRUE(test::Black(p.get(), 281, 5));
    // A white flood: the whole white area (the line has gone from columns 3 to 280) becomes
    // black in both pictures.
    Owned white(test::BlankPicture(20, 300));
    int32_t top[2] = {10, 1};
    SelSeedList t{1, top};
    ASSERT_EQ(SelectObjectTPicture(p.get(), white.get(), {0, 0, 299, 19}, 0, &t), 1);
    EXPECT_EQ(test::BlackCount(white.get()), 20 * 300 - 22);
    EXPECT_EQ(test::BlackCount(p.get()), 20 * 300);
}

TEST(ObjectPolyline, TakesEveryObjectTheLineTouches) {
    Owned p(test::BlankPicture(40, 40));
    test::FillBox(p.get(), 5, 5, 8, 8);
    test::FillBox(p.get(), 20, 5, 23, 8);
    test::FillBox(p.get(), 5, 30, 8, 33);  // not touched
    Owned sel(test::BlankPicture(40, 40));
    int32_t line[4] = {0, 6, 39, 6};
    SelSeedList polyline{2, line};
    ASSERT_EQ(SelectObjectPolyLinesTPicture(p.get(), sel.get(), {0, 0, 39, 39}, 1, &polyline), 1);
    EXPECT_EQ(test::BlackCount(sel.get()), 32);
    EXPECT_EQ(test::BlackCount(p.get()), 16);
    int32_t miss[4] = {0, 20, 39, 20};
    SelSeedList none{2, miss};
    Owned empty(test::BlankPicture(40, 40));
    EXPECT_EQ(SelectObjectPolyLinesTPicture(p.get(), empty.get(), {0, 0, 39, 39}, 1, &none), 0);
    EXPECT_EQ(test::BlackCount(p.get()), 16);
}

}  // namespace
}  // namespace zun::kestrix
