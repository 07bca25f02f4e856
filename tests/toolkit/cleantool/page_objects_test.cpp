// Page objects against a plain flood fill, the object flood fill, the measures and the histograms.
#include "toolkit/cleantool/page_objects.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <climits>
#include <map>
#include <random>
#include <set>

#include "toolkit/cleantool/levels.h"
#include "toolkit/cleantool/page_context.h"
#include "toolkit/cleantool/page_fixtures.h"

namespace zun::cleantool {
namespace {

using namespace testing;
using kestrix::FreeTPicture;

// Labels of a plain 8-connected flood fill, -1 for white.
std::vector<int32_t> Labels(const std::vector<std::string>& rows, int32_t* count) {
    const int32_t h = static_cast<int32_t>(rows.size()), w = static_cast<int32_t>(rows[0].size());
    std::vector<int32_t> label(static_cast<size_t>(w * h), -1);
    int32_t n = 0;
    for (int32_t y = 0; y < h; ++y)
        for (int32_t x = 0; x < w; ++x) {
            if (rows[y][x] != '#' || label[y * w + x] >= 0) continue;
            std::vector<std::pair<int32_t, int32_t>> stack{{x, y}};
            label[y * w + x] = n;
            while (!stack.empty()) {
                auto [cx, cy] = stack.back();
                stack.pop_back();
                for (int32_t dy = -1; dy <= 1; ++dy)
                    for (int32_t dx = -1; dx <= 1; ++dx) {
                        const int32_t nx = cx + dx, ny = cy + dy;
                        if (nx < 0 || ny < 0 || nx >= w || ny >= h) continue;
                        if (rows[ny][nx] != '#' || label[ny * w + nx] >= 0) continue;
                        label[ny * w + nx] = n;
                        stack.push_back({nx, ny});
                    }
            }
            ++n;
        }
    *count = n;
    return label;
}

std::vector<std::string> RandomRows(std::mt19937& rng, int32_t w, int32_t h, int32_t percent) {
    std::vector<std::string> rows(static_cast<size_t>(h), std::string(static_cast<size_t>(w), '.'));
    for (auto& r : rows)
        for (auto& c : r)
            if (static_cast<int32_t>(rng() % 100) < percent) c = '#';
    return rows;
}

// The measures of each object of a labelled page, counted pixel by pixel: the box, the mass, the
// perimeter (columns covered in one of two consecutive rows only, the page's last row adding no
// bottom edge, plus 2 a run) and the share of runs shorter than 3.
struct PlainMeasures {
    int32_t xmin = INT32_MAX, ymin = INT32_MAX, xmax = -1, ymax = -1;
    int32_t mass = 0, perimeter = 0, runs = 0, thin = 0;
};

std::vector<PlainMeasures> Measure(const std::vector<int32_t>& label, int32_t n, int32_t w,
                                   int32_t h) {
    std::vector<PlainMeasures> m(static_cast<size_t>(n));
    const auto at = [&](int32_t x, int32_t y) { return y < 0 || y >= h ? -1 : label[y * w + x]; };
    for (int32_t y = 0; y < h; ++y)
        for (int32_t x = 0; x < w; ++x) {
            const int32_t l = at(x, y);
            if (l < 0) continue;
            PlainMeasures& o = m[l];
            o.xmin = std::min(o.xmin, x), o.xmax = std::max(o.xmax, x);
            o.ymin = std::min(o.ymin, y), o.ymax = std::max(o.ymax, y);
            ++o.mass;
            if (x > 0 && at(x - 1, y) == l) continue;
            int32_t end = x;
            while (end < w && at(end, y) == l) ++end;
            o.perimeter += 2;
            ++o.runs;
            if (end - x < 3) ++o.thin;
        }
    for (int32_t y = -1; y + 1 < h; ++y)
        for (int32_t x = 0; x < w; ++x) {
            const int32_t a = at(x, y), b = at(x, y + 1);
            if (a == b) continue;
            if (a >= 0) ++m[a].perimeter;
            if (b >= 0) ++m[b].perimeter;
        }
    return m;
}

TEST(PageObjects, GrabberAndFloodFillAgreeWithAPlainFill) {
    std::mt19937 rng(11);
    for (int32_t trial = 0; trial < 300; ++trial) {
        const int32_t w = 3 + static_cast<int32_t>(rng() % 40),
                      h = 3 + static_cast<int32_t>(rng() % 12);
        const auto rows = RandomRows(rng, w, h, 25 + static_cast<int32_t>(rng() % 30));
        int32_t n = 0;
        const auto label = Labels(rows, &n);
        const std::vector<PlainMeasures> plain = Measure(label, n, w, h);
        TPicture* page = Picture(rows);
        ctObjectList* list = grab_objects(page);
        ASSERT_NE(list, nullptr);
        ASSERT_EQ(list->count, n) << "trial " << trial;
        for (ctObject* o = list->first; o; o = o->next) {
            const int32_t l = label[o->ymin * w + o->seedX];
            ASSERT_GE(l, 0) << "the seed is black";
            const PlainMeasures& m = plain[l];
            EXPECT_EQ(o->mass, m.mass);
            EXPECT_EQ(std::vector<int32_t>({o->xmin, o->ymin, o->xmax, o->ymax}),
                      std::vector<int32_t>({m.xmin, m.ymin, m.xmax, m.ymax}));
            EXPECT_EQ(o->perimeter, m.perimeter) << "trial " << trial;
            EXPECT_EQ(o->pctShort, m.thin * 100 / m.runs);
            // Picking the object from its seed moves exactly its pixels.
            TPicture* target = Blank(w, h, 300);
            ASSERT_EQ(PickObjectsInBox(target, page, o), 1);
            for (int32_t y = 0; y < h; ++y)
                for (int32_t x = 0; x < w; ++x) {
                    const bool mine = label[y * w + x] == l;
                    EXPECT_EQ(Black(target, x, y), mine) << trial << " " << x << "," << y;
                    if (mine) {
                        EXPECT_FALSE(Black(page, x, y));
                    }
                }
            FreeTPicture(target);
        }
        EXPECT_EQ(Ink(page), 0) << "every object was picked";
        free_object_list(list);
        FreeTPicture(page);
    }
    pick_release();
}

TEST(PageObjects, AFillRoundACornerTakesTheWholeObject) {
    TPicture* page = Picture({"...#", "##.#", "#.#."});
    TPicture* target = Blank(4, 3, 300);
    const ctSeedPoint seed{3, 0};
    const int32_t box[4] = {0, 0, 3, 2};
    const ctSeedList seeds{{0, 0, 3, 2}, 1, &seed};
    ASSERT_EQ(PickAndMoveObject(page, target, box, 1, &seeds, nullptr, 0, 0), 1);
    EXPECT_EQ(Ink(page), 0);
    EXPECT_EQ(Ink(target), 6);
    EXPECT_TRUE(Black(target, 0, 2)) << "the bottom-left pixel comes too";
    FreeTPicture(page);
    FreeTPicture(target);
}

TEST(PageObjects, SeedsOutsideTheBoxMoveNothingAndTheBoxCutsTheObject) {
    TPicture* page = Picture({"######", "......"});
    TPicture* target = Blank(6, 2, 300);
    const ctSeedPoint seeds[2] = {{5, 0}, {1, 0}};
    const int32_t box[4] = {0, 0, 2, 1};
    const ctSeedList outside{{0, 0, 2, 1}, 1, &seeds[0]};
    ASSERT_EQ(PickAndMoveObject(page, target, box, 1, &outside, nullptr, 0, 0), 1);
    EXPECT_EQ(Ink(target), 0);
    const ctSeedList inside{{0, 0, 2, 1}, 1, &seeds[1]};
    ASSERT_EQ(PickAndMoveObject(page, target, box, 1, &inside, nullptr, 0, 0), 1);
    EXPECT_EQ(Ink(target), 3);
    EXPECT_EQ(Ink(page), 3);
    FreeTPicture(page);
    FreeTPicture(target);
}

TEST(PageObjects, MeasuresOfSmallShapes) {
    struct Case {
        std::vector<std::string> rows;
        int32_t mass, perimeter, numcols, seedX;
    };
    const Case cases[] = {
        // The window's last row adds no bottom edge.
        {{"#.", ".#"}, 2, 7, 1, 0},               // corner contact: one object
        {{"##", "##"}, 4, 6, 1, 0},               // top edge 2, 2 runs
        {{"##", "##", ".."}, 4, 8, 1, 0},         // the bottom edge inside the window
        {{".#.#", ".#.#", ".###"}, 7, 13, 1, 1},  // a U: seed of the left arm
        {{"...#", ".#.#", ".###"}, 6, 11, 1, 3},  // right arm higher: its seed
    };
    for (const Case& c : cases) {
        TPicture* page = Picture(c.rows);
        ctObjectList* list = grab_objects(page);
        ASSERT_EQ(list->count, 1);
        EXPECT_EQ(list->first->mass, c.mass);
        EXPECT_EQ(list->first->perimeter, c.perimeter) << c.rows[0];
        EXPECT_EQ(list->first->seedX, c.seedX) << c.rows[0];
        EXPECT_GE(list->first->numcols, 1);
        free_object_list(list);
        FreeTPicture(page);
    }
}

TEST(PageObjects, ALargeSolidAreaIsNotLight) {
    TPicture* page = Blank(1500, 1500, 300);
    Fill(page, 0, 0, 1499, 1499);
    ctObjectList* list = grab_objects(page);
    ASSERT_EQ(list->count, 1);
    EXPECT_EQ(list->first->mpRatio, 32767) << "mass x 100 / perimeter saturates";
    free_object_list(list);
    FreeTPicture(page);
}

TEST(Histograms, PlateauPeaksAndTakingThem) {
    int32_t hist[4] = {0, 3, 3, 0}, tmp[4];
    hist_smooth(hist, tmp, 4, 0);
    EXPECT_EQ(std::vector<int32_t>(hist, hist + 4), (std::vector<int32_t>{0, 0, 3, 0}));
    int32_t bins[5] = {1, 4, 2, 4, 0}, value = 0;
    EXPECT_EQ(hist_take_peak(bins, 5, 0, &value), 3) << "the later of equal maxima";
    EXPECT_EQ(value, 4);
    EXPECT_EQ(bins[3], 0);
    int32_t none[3] = {0, 0, 0};
    EXPECT_EQ(hist_take_peak(none, 3, 0, &value), 0);
    EXPECT_EQ(value, 0);
}

TEST(Levels, BlobsOfLevelTwoCarryPageBoxesAndTheGridSortsBySize) {
    TPicture* page = Blank(400, 200, 100);
    for (int32_t x = 20; x < 300; x += 14)
        Fill(page, x, 40, x + 11, 51);  // a word of 12-pixel marks
    Fill(page, 10, 150, 13, 153);       // 4 pixels high
    Fill(page, 10, 100, 110, 105);      // an inch wide
    ctLevel* l0 = levels_create(page, 2, 0);
    ASSERT_NE(l0, nullptr);
    ctLevel* l2 = level_seek(l0, 2);
    ASSERT_EQ(l2->level, 2);
    ASSERT_GE(l2->count, 1);
    const ctObject* blob = l2->array[0];
    EXPECT_EQ(blob->xmin % 4, 0);
    EXPECT_EQ((blob->xmax + 1) % 4, 0) << "level-2 boxes are whole blocks of 4 page pixels";
    EXPECT_LE(blob->xmin, 20);
    EXPECT_GE(blob->xmax, 299);
    ctGrid grid{};
    ASSERT_EQ(grid_build(l0, 0, 5, 100, &grid), 1);
    int32_t inCells = 0, big = 0;
    for (int32_t k = 0; k < grid.cellCount; ++k)
        for (const ctObject* o = grid.cells[k].head; o; o = o->next) ++inCells;
    for (const ctObject* o = l0->big; o; o = o->next) ++big;
    EXPECT_EQ(inCells, 20) << "the 4-pixel mark is dropped";
    EXPECT_EQ(big, 1);
    grid_free(&grid);
    levels_free(l0);
    FreeTPicture(page);
}

// Level 2 is the page's character boxes (10 pixels up to half an inch on a side) filled in and
// reduced to a quarter: every pixel of it, and its size, as filling them into a page and reducing
// that page gives. Boxes end on every offset of the 4-pixel cells, and the page's sides are not
// multiples of 4.
TEST(Levels, LevelTwoIsTheCharacterBoxesFilledAndReducedToAQuarter) {
    std::mt19937 rng(3);
    TPicture* page = Blank(403, 245, 100);
    for (int32_t k = 0; k < 60; ++k) {
        const int32_t x = static_cast<int32_t>(rng() % 380), y = static_cast<int32_t>(rng() % 220);
        const int32_t w = 1 + static_cast<int32_t>(rng() % 60),
                      h = 1 + static_cast<int32_t>(rng() % 24);
        Fill(page, x, y, std::min(x + w, 402), std::min(y + h, 244));
    }
    ctLevel* l0 = levels_create(page, 2, 0);
    ASSERT_NE(l0, nullptr);
    TPicture* boxes = Blank(403, 245, 100);
    for (const ctObject* o = l0->first; o; o = o->next) {
        const bool character =
            (o->height >= 10 && o->height < 50) || (o->width >= 10 && o->width < 50);
        if (character) Fill(boxes, o->xmin, o->ymin, o->xmax, o->ymax);
    }
    TPicture* expected = kestrix::rastScaleImage(boxes, 0.25, 0.25, 1);
    ASSERT_NE(expected, nullptr);
    const TPicture* level2 = level_seek(l0, 2)->image;
    ASSERT_EQ(level2->width, expected->width);
    ASSERT_EQ(level2->height, expected->height);
    EXPECT_EQ(level2->columnDpi, 100.0f);
    EXPECT_GT(Ink(expected), 0);
    for (int32_t y = 0; y < static_cast<int32_t>(expected->height); ++y)
        for (int32_t x = 0; x < static_cast<int32_t>(expected->width); ++x)
            ASSERT_EQ(Black(level2, x, y), Black(expected, x, y)) << x << "," << y;
    FreeTPicture(expected);
    FreeTPicture(boxes);
    levels_free(l0);
    FreeTPicture(page);
}

// Grid query lists: a list in use is never handed out twice, a released one is reused empty.
TEST(GridLists, PoolHandsOutFreeListsAndReusesReleasedOnes) {
    ctPage page{};
    ctGridList* a = grid_new_item(&page);
    ctGridList* b = grid_new_item(&page);
    EXPECT_NE(a, b);
    ctObject o{};
    a->items.push_back(&o);
    grid_release_list(a);
    ctGridList* c = grid_new_item(&page);
    EXPECT_EQ(c, a);
    EXPECT_TRUE(c->items.empty());
    EXPECT_EQ(page.listPool.size(), 2u);
}

}  // namespace
}  // namespace zun::cleantool
