// Scaling pictures and windows, and discs, circles, rings and arcs.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <vector>

#include "toolkit/kestrix/geometry/circles.h"
#include "toolkit/kestrix/geometry/picture_fixture.h"
#include "toolkit/kestrix/geometry/scale.h"
#include "toolkit/kestrix/picture/sline.h"
#include "toolkit/kestrix/picture/tool_error.h"

namespace zun::kestrix {
namespace {

using testing::CountBlack;
using testing::Model;
using testing::PictureHolder;
using testing::Pixel;

// Collects the rows a row sink receives.
struct RowCollector {
    int32_t* buffer;
    std::vector<std::vector<int32_t>> rows;
    static int32_t* Sink(void* context) {
        auto* c = static_cast<RowCollector*>(context);
        std::vector<int32_t> row;
        for (int32_t k = 0; c->buffer[k] >= 0; ++k) row.push_back(c->buffer[k]);
        c->rows.push_back(row);
        return c->buffer;
    }
};

TEST(ScaleWindow, EqualSizeIsACropAndEveryRowReachesTheSink) {
    PictureHolder p(testing::MakePicture({"........", "..###...", "........", "#......#"}));
    std::vector<int32_t> buffer(64);
    RowCollector c{buffer.data(), {}};
    ASSERT_EQ(ScaleTPictureWindow(p.get(), &c, buffer.data(), RowCollector::Sink, nullptr, nullptr,
                                  0, 10, 4, 6, 0, 1, 4, 7),
              1);
    ASSERT_EQ(c.rows.size(), 4u);
    EXPECT_TRUE(c.rows[0].empty());
    EXPECT_EQ(c.rows[1], (std::vector<int32_t>{11, 14}));  // columns 2..4 -> 1..3, offset by 10
    EXPECT_TRUE(c.rows[2].empty());
    EXPECT_TRUE(c.rows[3].empty());
    // No output is no work and no failure; a window beyond the picture is white.
    c.rows.clear();
    EXPECT_EQ(ScaleTPictureWindow(p.get(), &c, buffer.data(), RowCollector::Sink, nullptr, nullptr,
                                  0, 0, 0, 5, 0, 0, 4, 8),
              1);
    EXPECT_TRUE(c.rows.empty());
    ASSERT_EQ(ScaleTPictureWindow(p.get(), &c, buffer.data(), RowCollector::Sink, nullptr, nullptr,
                                  0, 0, 2, 4, 3, -2, 5, 2),
              1);
    EXPECT_EQ(c.rows[0], (std::vector<int32_t>{2, 3}));
    EXPECT_TRUE(c.rows[1].empty());
}

std::vector<std::vector<int32_t>> g_runs;
void CollectRun(int32_t first, int32_t last, int32_t row) {
    g_runs.push_back({first, last, row});
}

TEST(ScaleWindow, RunSinkIsInclusiveAndReductionKeepsThinLines) {
    PictureHolder p(AllocTPicture(500, 500));
    for (int32_t y = 0; y < 500; ++y) {  // a one-pixel vertical line in column 137
        TileSlot& s = SlotAt(p.get(), 137 / 32, y / 32);
        if (!SlotIsTile(s)) s = TileSlotOf(AllocTPictureTile(p.get(), 0));
        SlotTile(s)[y % 32] |= RowWordFromValue(0x80000000u >> (137 % 32));
    }
    g_runs.clear();
    ASSERT_EQ(ScaleTPictureWindowRuns(p.get(), CollectRun, 100, 20, 10, 10, 0, 0, 500, 500), 1);
    ASSERT_EQ(g_runs.size(), 10u);
    for (int32_t i = 0; i < 10; ++i) {
        EXPECT_EQ(g_runs[i], (std::vector<int32_t>{22, 22, 100 + i}));  // 137 / 50 = column 2
    }
}

TEST(ScalePicture, DoubleThenHalfGivesThePixelsBack) {
    PictureHolder p(AllocTPicture(37, 45));
    testing::Speckle(p.get(), 9, 80);
    const Model before = Model::Of(p.get());
    PictureHolder twice(ScaleTPicture(p.get(), 2.0, 2.0, 1));
    ASSERT_NE(twice.get(), nullptr);
    EXPECT_EQ(twice->height, 75u);  // floor(37 x 2) + 1
    EXPECT_EQ(twice->width, 91u);
    for (int64_t y = 0; y < 74; ++y) {
        for (int64_t x = 0; x < 90; ++x)
            ASSERT_EQ(Pixel(twice.get(), x, y), before.get(x / 2, y / 2));
    }
    PictureHolder back(ScaleTPicture(twice.get(), 0.5, 0.5, 1));
    ASSERT_NE(back.get(), nullptr);
    for (int64_t y = 0; y < 37; ++y) {
        for (int64_t x = 0; x < 45; ++x) ASSERT_EQ(Pixel(back.get(), x, y), before.get(x, y));
    }
    EXPECT_EQ(ScaleTPicture(p.get(), 0.0, 1.0, 1), nullptr);
    EXPECT_EQ(ToolLastError(), tool_error::kBadSize);
}

TEST(ScalePicture, ReductionMakesAPixelBlackWhenAnySourcePixelIs) {
    PictureHolder p(AllocTPicture(64, 64));
    testing::Speckle(p.get(), 4, 10);
    const Model before = Model::Of(p.get());
    PictureHolder r(ScaleTPicture(p.get(), 1.0 / 3, 0.25, 1));
    ASSERT_NE(r.get(), nullptr);
    for (int64_t y = 0; y < 21; ++y) {
        for (int64_t x = 0; x < 16; ++x) {
            int any = 0;
            for (int64_t sy = 3 * y; sy < 3 * y + 3; ++sy) {
                for (int64_t sx = 4 * x; sx < 4 * x + 4; ++sx) any |= before.get(sx, sy);
            }
            ASSERT_EQ(Pixel(r.get(), x, y), any) << x << "," << y;
        }
    }
}

// The documented sampling, one output pixel at a time: a cell of a pixel or more is black when any
// source pixel it touches is; a smaller one takes the pixel under its centre.
int ReferencePixel(const Model& m, double a0, double step, double b0, double rowStep, int64_t j,
                   int64_t i) {
    auto range = [](double from, double s, int64_t k, int64_t* lo, int64_t* hi) {
        if (s >= 1) {
            *lo = static_cast<int64_t>(std::floor(from + k * s + 1e-9));
            *hi = std::max(*lo, static_cast<int64_t>(std::ceil(from + (k + 1) * s - 1e-9)) - 1);
        } else {
            *lo = *hi = static_cast<int64_t>(std::floor(from + (k + 0.5) * s));
        }
    };
    int64_t x0, x1, y0, y1;
    range(a0, step, j, &x0, &x1);
    range(b0, rowStep, i, &y0, &y1);
    int any = 0;
    for (int64_t y = y0; y <= y1; ++y) {
        for (int64_t x = x0; x <= x1; ++x) any |= m.get(x, y);
    }
    return any;
}

TEST(ScaleWindow, MatchesThePixelByPixelRule) {
    PictureHolder p(AllocTPicture(90, 130));
    testing::Speckle(p.get(), 21, 25);
    // A tile of solid black and one of white among the speckle, packed into markers: rows are
    // read through both kinds of slot as well as through real tiles.
    TileWord* black = SlotTile(SlotAt(p.get(), 1, 1));
    std::fill(black, black + kTilePixels, kBlackWord);
    TileWord* white = SlotTile(SlotAt(p.get(), 2, 0));
    std::fill(white, white + kTilePixels, kWhiteWord);
    PackBlackTPicture(p.get());
    PackWhiteTPicture(p.get());
    ASSERT_TRUE(SlotIsBlack(SlotAt(p.get(), 1, 1)));
    ASSERT_TRUE(SlotIsWhite(SlotAt(p.get(), 2, 0)));
    const Model m = Model::Of(p.get());
    struct Window {
        double top, left, bottom, right;
        int32_t rows, columns;
    } windows[] = {{0, 0, 90, 130, 31, 17},       {5.5, 3.25, 80, 120.5, 200, 70},
                   {-10, -20, 100, 150, 47, 301}, {10, 40, 11, 41, 5, 5},
                   {0, 0, 90, 130, 90, 130},      {1, 2, 89, 128, 12, 300},
                   {7, 33, 70, 129, 63, 96},      {30, 5.5, 40, 100, 20, 190}};
    for (const Window& w : windows) {
        std::vector<int32_t> buffer(w.columns + 8);
        RowCollector c{buffer.data(), {}};
        ASSERT_EQ(
            ScaleTPictureWindow(p.get(), &c, buffer.data(), RowCollector::Sink, nullptr, nullptr, 0,
                                0, w.rows, w.columns, w.top, w.left, w.bottom, w.right),
            1);
        ASSERT_EQ(c.rows.size(), static_cast<size_t>(w.rows));
        const double step = (w.right - w.left) / w.columns;
        const double rowStep = (w.bottom - w.top) / w.rows;
        for (int32_t i = 0; i < w.rows; ++i) {
            std::vector<int> got(w.columns, 0);
            for (size_t k = 0; k < c.rows[i].size(); k += 2) {
                for (int32_t x = c.rows[i][k]; x < c.rows[i][k + 1]; ++x) got[x] = 1;
            }
            for (int32_t j = 0; j < w.columns; ++j) {
                ASSERT_EQ(got[j], ReferencePixel(m, w.left, step, w.top, rowStep, j, i))
                    << w.rows << "x" << w.columns << " at " << j << "," << i;
            }
        }
    }
}

// Brute-force references with the documented rules.
bool InDisc(int64_t dx, int64_t dy, int64_t r) {
    return dx * dx + dy * dy <= r * r + r;
}
bool InRing(int64_t dx, int64_t dy, int64_t r, int64_t w) {
    const int64_t d4 = 4 * (dx * dx + dy * dy);
    const int64_t inner = 2 * r > w ? (2 * r - w) * (2 * r - w) : 0;
    return d4 <= (2 * r + w) * (2 * r + w) && d4 >= inner;
}

TEST(Circles, DiscsAndRingsMatchTheirDistanceRules) {
    for (int32_t r : {0, 1, 2, 7, 20}) {
        for (int32_t w : {1, 2, 5}) {
            PictureHolder disc(AllocTPicture(60, 70));
            PictureHolder ring(AllocTPicture(60, 70));
            ASSERT_EQ(DrawFilledCircleTPicture(disc.get(), 25, 28, r, 1), 1);
            ASSERT_EQ(DrawCircleTPicture(ring.get(), 25, 28, r, w, 1), 1);
            for (int64_t y = 0; y < 60; ++y) {
                for (int64_t x = 0; x < 70; ++x) {
                    ASSERT_EQ(Pixel(disc.get(), x, y), InDisc(x - 25, y - 28, r) ? 1 : 0);
                    ASSERT_EQ(Pixel(ring.get(), x, y), InRing(x - 25, y - 28, r, w) ? 1 : 0)
                        << r << " " << w << " at " << x << "," << y;
                }
            }
        }
    }
    // Cut at the border; a white disc clears what a black one set.
    PictureHolder p(AllocTPicture(20, 20));
    ASSERT_EQ(DrawFilledCircleTPicture(p.get(), 0, 0, 10, 1), 1);
    EXPECT_GT(CountBlack(p.get()), 0);
    ASSERT_EQ(DrawFilledCircleTPicture(p.get(), 0, 0, 10, 0), 1);
    EXPECT_EQ(CountBlack(p.get()), 0);
    EXPECT_EQ(DrawFilledCircleTPicture(p.get(), 5, 5, -1, 1), 0);
    EXPECT_EQ(ToolLastError(), tool_error::kBadSize);
}

TEST(Circles, ThinCircleIsSymmetricAndOnePixelThick) {
    PictureHolder p(AllocTPicture(80, 80));
    ASSERT_EQ(DrawThinCircleTPicture(p.get(), 40, 40, 25, 1), 1);
    for (int64_t y = 0; y < 80; ++y) {
        for (int64_t x = 0; x < 80; ++x) {
            const int v = Pixel(p.get(), x, y);
            ASSERT_EQ(v, Pixel(p.get(), 80 - x, y));
            ASSERT_EQ(v, Pixel(p.get(), y, x));
            if (v) {
                const double d = std::hypot(x - 40.0, y - 40.0);
                ASSERT_NEAR(d, 25, 0.75);
            }
        }
    }
    EXPECT_EQ(Pixel(p.get(), 65, 40), 1);
    EXPECT_EQ(Pixel(p.get(), 40, 15), 1);
}

TEST(Circles, ArcsAreTheRingCutToTheirSector) {
    const double pi = 3.141592653589793;
    PictureHolder ring(AllocTPicture(60, 60));
    ASSERT_EQ(DrawCircleTPicture(ring.get(), 30, 30, 20, 3, 1), 1);
    // The upper half as seen on the screen: from angle 0 counter-clockwise to pi.
    PictureHolder upper(AllocTPicture(60, 60));
    ASSERT_EQ(DrawArcTPicture(upper.get(), 30, 30, 20, 3, 0, pi, 1), 1);
    // Three quarters, from the top through the left and the bottom to the right.
    PictureHolder wide(AllocTPicture(60, 60));
    ASSERT_EQ(DrawArcTPicture(wide.get(), 30, 30, 20, 3, pi / 2, 2 * pi, 1), 1);
    for (int64_t y = 0; y < 60; ++y) {
        for (int64_t x = 0; x < 60; ++x) {
            const int inRing = Pixel(ring.get(), x, y);
            ASSERT_EQ(Pixel(upper.get(), x, y), inRing && y <= 30 ? 1 : 0) << x << "," << y;
            ASSERT_EQ(Pixel(wide.get(), x, y), inRing && !(x > 30 && y < 30) ? 1 : 0)
                << x << "," << y;
        }
    }
    PictureHolder full(AllocTPicture(60, 60));
    ASSERT_EQ(DrawArcTPicture(full.get(), 30, 30, 20, 3, 0, 2 * pi, 1), 1);
    EXPECT_EQ(Model::Of(full.get()), Model::Of(ring.get()));
    PictureHolder dot(AllocTPicture(60, 60));
    ASSERT_EQ(DrawArcTPicture(dot.get(), 30, 30, 20, 1, pi / 2, pi / 2, 1), 1);
    EXPECT_EQ(CountBlack(dot.get()), 1);
    EXPECT_EQ(Pixel(dot.get(), 30, 10), 1);
}

}  // namespace
}  // namespace zun::kestrix
