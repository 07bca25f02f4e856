// Rectangles, polygons, thin lines and fat lines drawn into pictures.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <map>
#include <utility>
#include <vector>

#include <array>

#include "toolkit/kestrix/geometry/circles.h"
#include "toolkit/kestrix/geometry/fill.h"
#include "toolkit/kestrix/geometry/lines.h"
#include "toolkit/kestrix/geometry/picture_fixture.h"
#include "toolkit/kestrix/geometry/polygon_edges.h"
#include "toolkit/kestrix/picture/tile_undo.h"
#include "toolkit/kestrix/picture/tool_error.h"

namespace zun::kestrix {
namespace {

using testing::CountBlack;
using testing::PictureHolder;
using testing::Pixel;
using testing::Rows;

// Per row, the (first, last) runs of black pixels.
std::map<int32_t, std::vector<std::pair<int32_t, int32_t>>> RowRuns(const TPicture* p) {
    std::map<int32_t, std::vector<std::pair<int32_t, int32_t>>> runs;
    for (uint32_t y = 0; y < p->height; ++y) {
        for (uint32_t x = 0; x < p->width; ++x) {
            if (!Pixel(p, x, y)) continue;
            auto& row = runs[y];
            if (!row.empty() && row.back().second == static_cast<int32_t>(x) - 1) {
                row.back().second = x;
            } else {
                row.push_back({static_cast<int32_t>(x), static_cast<int32_t>(x)});
            }
        }
    }
    return runs;
}

using Spans = std::vector<std::pair<int32_t, std::pair<int32_t, int32_t>>>;

Spans Walk(std::vector<int32_t> vertices) {
    vertices.push_back(0);
    vertices.push_back(0);
    Spans spans;
    PolygonEdgeList* list = BuildPolygonEdges(vertices.data(), (vertices.size() - 2) / 2);
    if (!list) return spans;
    int32_t row, a, b;
    while (NextPolygonSpan(list, &row, &a, &b)) spans.push_back({row, {a, b}});
    FreePolygonEdges(list);
    return spans;
}

TEST(PolygonWalk, TriangleAndSquare) {
    const Spans triangle = Walk({0, 10, 10, 20, 10, 0});
    ASSERT_EQ(triangle.size(), 11u);
    for (int32_t k = 0; k <= 10; ++k) {
        EXPECT_EQ(triangle[k].first, k);
        EXPECT_EQ(triangle[k].second, std::make_pair(10 - k, 10 + k));
    }
    const Spans square = Walk({0, 0, 0, 9, 9, 9, 9, 0});
    ASSERT_EQ(square.size(), 10u);
    for (const auto& s : square) EXPECT_EQ(s.second, std::make_pair(0, 9));
}

TEST(PolygonWalk, NotchOpeningDownwardSplitsRowsBelowItsTip) {
    const Spans notch = Walk({0, 0, 0, 20, 10, 20, 4, 10, 10, 0});
    std::map<int32_t, int> perRow;
    for (const auto& s : notch) ++perRow[s.first];
    ASSERT_EQ(perRow.size(), 11u);
    for (int32_t r = 0; r <= 10; ++r) EXPECT_EQ(perRow[r], r <= 4 ? 1 : 2) << r;
    for (const auto& s : notch) {
        if (s.first <= 4) {
            EXPECT_EQ(s.second, std::make_pair(0, 20));
        }
    }
}

TEST(PolygonWalk, RefusesDegenerateAndOversizedPolygons) {
    EXPECT_TRUE(Walk({5, 0, 5, 10, 5, 20}).empty());  // all in one row
    EXPECT_TRUE(Walk({0, 0, 9, 9}).empty());          // two sides that coincide
    std::vector<int32_t> huge;
    for (int32_t i = 0; i < 32768; ++i) {
        huge.push_back(i % 2 ? 0 : i);
        huge.push_back(i % 2 ? 5 : 0);
    }
    EXPECT_TRUE(Walk(huge).empty());
}

TEST(PolygonWalk, CrossingEdgesTerminate) {
    // A bow tie and a star with crossing sides still give a finite set of spans.
    const Spans bowTie = Walk({0, 0, 10, 10, 0, 10, 10, 0});
    EXPECT_FALSE(bowTie.empty());
    const Spans star = Walk({0, 50, 100, 20, 30, 100, 30, 0, 100, 80});
    EXPECT_FALSE(star.empty());
    for (const auto& s : star) EXPECT_LE(s.second.first, s.second.second);
}

TEST(PolygonWalk, SkippingRowsGivesTheSameSpansAsWalkingThem) {
    const std::vector<std::vector<int32_t>> polygons = {{-40, 3, 25, 60, 90, -17, 11, 5},
                                                        {-100, 0, -90, 1000, 70, 333, 75, -250},
                                                        {0, 10, 10, 20, 10, 0},
                                                        {-7, -7, -7, 50, 30, 50, 12, 20, 30, -7}};
    for (std::vector<int32_t> v : polygons) {
        const int32_t count = static_cast<int32_t>(v.size() / 2);
        v.push_back(0);
        v.push_back(0);
        for (int32_t target : {-60, -5, 0, 1, 11, 29, 200}) {
            Spans walked, skipped;
            PolygonEdgeList* a = BuildPolygonEdges(v.data(), count);
            PolygonEdgeList* b = BuildPolygonEdges(v.data(), count);
            ASSERT_TRUE(a && b);
            int32_t row, x0, x1;
            while (NextPolygonSpan(a, &row, &x0, &x1)) {
                if (row >= target) walked.push_back({row, {x0, x1}});
            }
            SkipPolygonRowsTo(b, target);
            while (NextPolygonSpan(b, &row, &x0, &x1)) skipped.push_back({row, {x0, x1}});
            FreePolygonEdges(a);
            FreePolygonEdges(b);
            EXPECT_EQ(skipped, walked) << target;
        }
    }
}

// Even-odd test of a point against the polygon, and its distance to the outline.
bool InsidePolygon(const std::vector<int32_t>& v, double x, double y) {
    bool inside = false;
    const size_t n = v.size() / 2;
    for (size_t i = 0, j = n - 1; i < n; j = i++) {
        const double yi = v[2 * i], xi = v[2 * i + 1], yj = v[2 * j], xj = v[2 * j + 1];
        if ((yi > y) != (yj > y) && x < (xj - xi) * (y - yi) / (yj - yi) + xi) inside = !inside;
    }
    return inside;
}

double DistanceToOutline(const std::vector<int32_t>& v, double x, double y) {
    double best = 1e18;
    const size_t n = v.size() / 2;
    for (size_t i = 0, j = n - 1; i < n; j = i++) {
        const double ay = v[2 * j], ax = v[2 * j + 1], by = v[2 * i], bx = v[2 * i + 1];
        const double dx = bx - ax, dy = by - ay;
        double t = ((x - ax) * dx + (y - ay) * dy) / (dx * dx + dy * dy);
        t = std::clamp(t, 0.0, 1.0);
        best = std::min(best, std::hypot(x - ax - t * dx, y - ay - t * dy));
    }
    return best;
}

TEST(FillPolygon, StarShapedPolygonsCoverTheirInsideAndNothingFar) {
    uint32_t seed = 12345;
    auto next = [&seed](int32_t range) {
        seed = seed * 1664525u + 1013904223u;
        return static_cast<int32_t>((seed >> 8) % range);
    };
    for (int trial = 0; trial < 40; ++trial) {
        const int32_t n = 3 + next(12);
        std::vector<int32_t> v;
        for (int32_t k = 0; k < n; ++k) {
            const double angle = 6.283185307179586 * (k + 0.1 + 0.8 * next(1000) / 1000.0) / n;
            const double radius = 5 + next(40);
            v.push_back(static_cast<int32_t>(std::lround(50 + radius * std::sin(angle))));
            v.push_back(static_cast<int32_t>(std::lround(50 + radius * std::cos(angle))));
        }
        std::vector<int32_t> vertices = v;
        vertices.push_back(0);
        vertices.push_back(0);
        PictureHolder p(AllocTPicture(100, 100));
        if (!FillPolygonTPicture(p.get(), vertices.data(), n, 1)) continue;  // degenerate
        // The same outline in doubles, a fraction of a pixel off the grid.
        std::vector<double> dbl(vertices.begin(), vertices.end());
        for (size_t k = 0; k < v.size(); ++k) dbl[k] += 0.25;
        PictureHolder q(AllocTPicture(100, 100));
        ASSERT_EQ(dblFillPolygonTPicture(q.get(), dbl.data(), n, 1), 1);
        for (int32_t y = 0; y < 100; ++y) {
            for (int32_t x = 0; x < 100; ++x) {
                const bool inside = InsidePolygon(v, x, y);
                const double d = DistanceToOutline(v, x, y);
                const int expected = inside && d > 1.0 ? 1 : (!inside && d > 1.5 ? 0 : -1);
                if (expected >= 0) {
                    ASSERT_EQ(Pixel(p.get(), x, y), expected) << trial << " " << x << "," << y;
                }
                const int loose = inside && d > 1.5 ? 1 : (!inside && d > 2.5 ? 0 : -1);
                if (loose >= 0) {
                    ASSERT_EQ(Pixel(q.get(), x, y), loose) << trial << " " << x << "," << y;
                }
            }
        }
    }
}

TEST(FillPolygon, ClipsAndVerticesStayUntouched) {
    PictureHolder p(AllocTPicture(8, 8));
    int32_t vertices[] = {-5, -5, -5, 4, 4, 4, 4, -5, 77, 77};
    ASSERT_EQ(FillPolygonTPicture(p.get(), vertices, 4, 1), 1);
    EXPECT_EQ(vertices[8], 77);
    EXPECT_EQ(CountBlack(p.get()), 25);
    int32_t outside[] = {20, 20, 20, 30, 30, 30, 0, 0};
    ASSERT_EQ(FillPolygonTPicture(p.get(), outside, 3, 1), 1);
    EXPECT_EQ(CountBlack(p.get()), 25);
    int32_t flat[] = {2, 0, 2, 5, 2, 7, 0, 0};
    EXPECT_EQ(FillPolygonTPicture(p.get(), flat, 3, 1), 0);
    EXPECT_EQ(ToolLastError(), tool_error::kBadPolygon);
}

TEST(FillPolygon, ExtremeCoordinatesNeitherOverflowNorHang) {
    PictureHolder p(AllocTPicture(50, 50));
    int32_t huge[] = {-2000000000, -2000000000, 10, 2000000000, 2000000000, -2000000000, 0, 0};
    ASSERT_EQ(FillPolygonTPicture(p.get(), huge, 3, 1), 1);
    EXPECT_GT(CountBlack(p.get()), 0);
    int32_t edge[] = {0, 2147483600, 2147483647, 2147483647, 0, 2147483647, 0, 0};
    ASSERT_EQ(FillPolygonTPicture(p.get(), edge, 3, 1), 1);
}

TEST(FillPolygon, DoubleSpansAreTruncatedAndNeverEmpty) {
    PictureHolder p(AllocTPicture(4, 16));
    // A sliver from column 3.2 to 3.7 over rows -0.5 .. 1.5.
    double vertices[] = {-0.5, 3.2, -0.5, 3.7, 1.5, 3.7, 1.5, 3.2, 0, 0};
    ASSERT_EQ(dblFillPolygonTPicture(p.get(), vertices, 4, 1), 1);
    EXPECT_EQ(Rows(p.get())[0], "...##...........");
    EXPECT_EQ(Rows(p.get())[1], "...##...........");
    PictureHolder q(AllocTPicture(4, 16));
    double wide[] = {0, 3.2, 0, 5.7, 2, 5.7, 2, 3.2, 0, 0};
    ASSERT_EQ(dblFillPolygonTPicture(q.get(), wide, 4, 1), 1);
    EXPECT_EQ(Rows(q.get())[1], "...###..........");
}

TEST(FillRectangle, InteriorBecomesMarkersAndBordersTiles) {
    PictureHolder p(AllocTPicture(100, 100));
    ASSERT_EQ(FillRectangleTPicture(p.get(), 0, 0, 95, 95, 1), 1);
    EXPECT_EQ(SlotAt(p.get(), 1, 1), kBlackSlot);
    for (uint32_t r = 0; r < 3; ++r) {
        for (uint32_t c = 0; c < 3; ++c) {
            if (r == 1 && c == 1) continue;
            const TileSlot slot = SlotAt(p.get(), c, r);
            ASSERT_TRUE(SlotIsTile(slot));
            EXPECT_TRUE(TileIsBlack(SlotTile(slot)));
        }
    }
    EXPECT_EQ(CountBlack(p.get()), 96 * 96);
    // White over it, reaching into the black marker: a black tile first, then cleared.
    ASSERT_EQ(FillRectangleTPicture(p.get(), 40, 40, 40, 40, 0), 1);
    EXPECT_TRUE(SlotIsTile(SlotAt(p.get(), 1, 1)));
    EXPECT_EQ(Pixel(p.get(), 40, 40), 0);
    EXPECT_EQ(CountBlack(p.get()), 96 * 96 - 1);
}

TEST(FillRectangle, CornersOutsideOrSwappedAreCut) {
    PictureHolder p(AllocTPicture(40, 40));
    ASSERT_EQ(FillRectangleTPicture(p.get(), 50, 30, -10, 35, 1), 1);
    EXPECT_EQ(CountBlack(p.get()), 40 * 6);
    ASSERT_EQ(FillRectangleTPicture(p.get(), 100, 100, 200, 200, 1), 1);
    EXPECT_EQ(CountBlack(p.get()), 40 * 6);
}

TEST(FillRectangle, BlackOverBlackAllocatesNothing) {
    PictureHolder p(AllocTPicture(64, 64));
    SlotAt(p.get(), 0, 0) = kBlackSlot;
    zun::os::FailNthHeapAllocation(1);
    EXPECT_EQ(FillRectangleTPicture(p.get(), 3, 3, 20, 20, 1), 1);
    zun::os::FailNthHeapAllocation(0);
    EXPECT_EQ(SlotAt(p.get(), 0, 0), kBlackSlot);
}

TEST(Drawing, EveryPrimitiveRefusesWhileRecording) {
    PictureHolder p(AllocTPicture(40, 40));
    ASSERT_EQ(UndoProtectTPicture(p.get()), 1);
    int32_t vertices[] = {0, 0, 0, 9, 9, 9, 0, 0};
    double dbl[] = {0, 0, 0, 9, 9, 9, 0, 0};
    const std::vector<std::pair<const char*, int>> results = {
        {"rect", FillRectangleTPicture(p.get(), 0, 0, 5, 5, 1)},
        {"poly", FillPolygonTPicture(p.get(), vertices, 3, 1)},
        {"dbl", dblFillPolygonTPicture(p.get(), dbl, 3, 1)},
        {"thin", DrawThinLineTPicture(p.get(), 0, 0, 9, 3, 1)},
        {"fat", DrawFatLineTPicture(p.get(), 0, 0, 9, 3, 3, 1)},
        {"disc", DrawFilledCircleTPicture(p.get(), 10, 10, 5, 1)},
        {"circle", DrawThinCircleTPicture(p.get(), 10, 10, 5, 1)},
        {"ring", DrawCircleTPicture(p.get(), 10, 10, 5, 3, 1)},
        {"arc", DrawArcTPicture(p.get(), 10, 10, 5, 3, 0, 1, 1)},
    };
    for (const auto& [name, result] : results) EXPECT_EQ(result, 0) << name;
    EXPECT_EQ(ToolLastError(), tool_error::kUndoRecording);
    EXPECT_EQ(CountBlack(p.get()), 0);
}

TEST(ThinLine, RunsShareColumnsOutRowByRow) {
    struct Case {
        int32_t x0, y0, x1, y1;
        std::vector<std::pair<int32_t, int32_t>> rows;  // per row from the top
    } cases[] = {
        {0, 0, 9, 1, {{0, 4}, {5, 9}}},
        {10, 0, 0, 1, {{5, 10}, {0, 4}}},
        {0, 0, 10, 1, {{0, 5}, {6, 10}}},
        {10, 0, 0, 1, {{5, 10}, {0, 4}}},
        {0, 0, 3, 7, {{0, 0}, {0, 0}, {1, 1}, {1, 1}, {2, 2}, {2, 2}, {3, 3}, {3, 3}}},
        {0, 0, 5, 5, {{0, 0}, {1, 1}, {2, 2}, {3, 3}, {4, 4}, {5, 5}}},
        {3, 0, 3, 0, {{3, 3}}},
        {9, 0, 2, 0, {{2, 9}}},
    };
    for (const Case& c : cases) {
        for (bool swapped : {false, true}) {
            PictureHolder p(AllocTPicture(10, 40));
            if (swapped) {
                ASSERT_EQ(DrawThinLineTPicture(p.get(), c.x1, c.y1, c.x0, c.y0, 1), 1);
            } else {
                ASSERT_EQ(DrawThinLineTPicture(p.get(), c.x0, c.y0, c.x1, c.y1, 1), 1);
            }
            auto runs = RowRuns(p.get());
            for (size_t y = 0; y < c.rows.size(); ++y) {
                ASSERT_EQ(runs[y].size(), 1u) << c.x0 << "," << c.y0 << " row " << y;
                EXPECT_EQ(runs[y][0], c.rows[y]) << c.x0 << "," << c.y0 << " row " << y;
            }
        }
    }
}

TEST(ThinLine, ClippedEqualsCroppedAndWhiteUndoesBlack) {
    // Every line through a small picture equals the same line drawn in a large one, cropped.
    const int32_t ends[][4] = {{-5, 0, 9, 1},   {-7, -3, 12, 20},  {30, -10, -4, 6},
                               {3, -40, 5, 40}, {-100, 3, 100, 4}, {0, 2, 7, 2}};
    for (const auto& e : ends) {
        PictureHolder small(AllocTPicture(8, 8));
        PictureHolder big(AllocTPicture(200, 400));
        ASSERT_EQ(DrawThinLineTPicture(small.get(), e[0], e[1], e[2], e[3], 1), 1);
        ASSERT_EQ(
            DrawThinLineTPicture(big.get(), e[0] + 200, e[1] + 100, e[2] + 200, e[3] + 100, 1), 1);
        for (int32_t y = 0; y < 8; ++y) {
            for (int32_t x = 0; x < 8; ++x) {
                ASSERT_EQ(Pixel(small.get(), x, y), Pixel(big.get(), x + 200, y + 100))
                    << x << "," << y;
            }
        }
        ASSERT_EQ(
            DrawThinLineTPicture(big.get(), e[0] + 200, e[1] + 100, e[2] + 200, e[3] + 100, 0), 1);
        EXPECT_EQ(CountBlack(big.get()), 0);
    }
    // The pixel count: |dx| + 1 for a flat line, dy + 1 for a steep one.
    PictureHolder p(AllocTPicture(100, 100));
    DrawThinLineTPicture(p.get(), 3, 5, 90, 40, 1);
    EXPECT_EQ(CountBlack(p.get()), 88);
    ClearTPicture(p.get());
    DrawThinLineTPicture(p.get(), 3, 5, 20, 90, 1);
    EXPECT_EQ(CountBlack(p.get()), 86);
}

std::vector<std::pair<int32_t, int32_t>> RowsOf(const TPicture* p, int32_t first, int32_t last) {
    auto runs = RowRuns(p);
    std::vector<std::pair<int32_t, int32_t>> out;
    for (int32_t y = first; y <= last; ++y) {
        EXPECT_EQ(runs[y].size(), 1u) << "row " << y;
        out.push_back(runs[y].empty() ? std::make_pair(-1, -1) : runs[y][0]);
    }
    return out;
}

TEST(FatLine, AxisParallelLinesAreRectangles) {
    PictureHolder p(AllocTPicture(40, 40));
    ASSERT_EQ(DrawFatLineTPicture(p.get(), 10, 5, 10, 20, 4, 1), 1);
    EXPECT_EQ(CountBlack(p.get()), 4 * 16);
    EXPECT_EQ(RowsOf(p.get(), 5, 5)[0], std::make_pair(8, 11));
    ClearTPicture(p.get());
    ASSERT_EQ(DrawFatLineTPicture(p.get(), 20, 10, 5, 10, 5, 1), 1);
    EXPECT_EQ(CountBlack(p.get()), 5 * 16);
    EXPECT_EQ(RowsOf(p.get(), 8, 8)[0], std::make_pair(5, 20));
    EXPECT_EQ(Pixel(p.get(), 5, 12), 1);
    EXPECT_EQ(Pixel(p.get(), 5, 13), 0);
    ClearTPicture(p.get());
    ASSERT_EQ(DrawFatLineTPicture(p.get(), 7, 7, 7, 7, 3, 1), 1);
    EXPECT_EQ(CountBlack(p.get()), 3);
}

TEST(FatLine, LongAndShortLayoutsGiveTheirRows) {
    const std::vector<std::pair<int32_t, int32_t>> longRows = {
        {6, 6},   {6, 9},   {5, 11},  {5, 14},  {4, 16},  {4, 19},  {4, 21},  {7, 24}, {9, 26},
        {12, 29}, {14, 31}, {17, 31}, {19, 30}, {22, 30}, {24, 29}, {27, 29}, {29, 29}};
    for (bool swapped : {false, true}) {
        PictureHolder p(AllocTPicture(64, 64));
        if (swapped) {
            ASSERT_EQ(DrawFatLineTPicture(p.get(), 30, 15, 5, 5, 6, 1), 1);
        } else {
            ASSERT_EQ(DrawFatLineTPicture(p.get(), 5, 5, 30, 15, 6, 1), 1);
        }
        EXPECT_EQ(RowsOf(p.get(), 2, 18), longRows);
        EXPECT_EQ(RowRuns(p.get()).size(), longRows.size());
    }
    // The mirror image about column 17.5.
    PictureHolder m(AllocTPicture(64, 64));
    ASSERT_EQ(DrawFatLineTPicture(m.get(), 30, 5, 5, 15, 6, 1), 1);
    auto mirrored = RowsOf(m.get(), 2, 18);
    for (size_t i = 0; i < longRows.size(); ++i) {
        EXPECT_EQ(mirrored[i], std::make_pair(35 - longRows[i].second, 35 - longRows[i].first));
    }
    const std::vector<std::pair<int32_t, int32_t>> shortRows = {
        {13, 13}, {12, 14}, {11, 16}, {11, 17}, {10, 16}, {9, 15},
        {8, 15},  {8, 14},  {7, 13},  {8, 12},  {10, 12}, {11, 11}};
    PictureHolder s(AllocTPicture(64, 64));
    ASSERT_EQ(DrawFatLineTPicture(s.get(), 10, 5, 14, 8, 10, 1), 1);
    EXPECT_EQ(RowsOf(s.get(), 1, 12), shortRows);
}

TEST(FatLine, StepperOvershootStaysInsideThePicture) {
    // These steppers reach column -1 and column 64 on row 51: every row is cut to the picture.
    for (const auto& e : std::vector<std::array<int32_t, 4>>{{0, 50, 59, 61}, {63, 50, 4, 61}}) {
        PictureHolder p(AllocTPicture(64, 64));
        ASSERT_EQ(DrawFatLineTPicture(p.get(), e[0], e[1], e[2], e[3], 5, 1), 1);
        EXPECT_GT(CountBlack(p.get()), 0);
        ASSERT_EQ(DrawFatLineTPicture(p.get(), e[0], e[1], e[2], e[3], 5, 0), 1);
        EXPECT_EQ(CountBlack(p.get()), 0);
    }
}

TEST(FatLine, FarReachingLinesEqualTheirVisiblePart) {
    // A line whose ends lie far outside draws, in a small picture, what the same line draws in a
    // large picture around it, cropped; and it does not walk its invisible rows one by one.
    PictureHolder small(AllocTPicture(64, 64));
    PictureHolder big(AllocTPicture(600, 600));
    ASSERT_EQ(DrawFatLineTPicture(small.get(), -250, -280, 300, 330, 7, 1), 1);
    ASSERT_EQ(DrawFatLineTPicture(big.get(), 0, 0, 550, 610, 7, 1), 1);
    for (int32_t y = 0; y < 64; ++y) {
        for (int32_t x = 0; x < 64; ++x) {
            ASSERT_EQ(Pixel(small.get(), x, y), Pixel(big.get(), x + 250, y + 280))
                << x << "," << y;
        }
    }
    PictureHolder p(AllocTPicture(64, 64));
    ASSERT_EQ(DrawFatLineTPicture(p.get(), -5, -2000000000, 40, 2000000000, 9, 1), 1);
    EXPECT_GT(CountBlack(p.get()), 0);
    ASSERT_EQ(DrawFatLineTPicture(p.get(), 30, -2000000000, 31, 2000000000, 9, 1), 1);
    ASSERT_EQ(DrawFatLineTPicture(p.get(), -2000000000, 20, 2000000000, 21, 9, 1), 1);
}

TEST(FatLine, WhiteClearsBlackAcrossTheBorderAndOutsideAllocatesNothing) {
    const int32_t lines[][5] = {{-10, -3, 50, 30, 7}, {5, 60, 40, -9, 4}, {-20, 10, 90, 14, 9}};
    for (const auto& l : lines) {
        PictureHolder p(AllocTPicture(40, 48));
        ASSERT_EQ(DrawFatLineTPicture(p.get(), l[0], l[1], l[2], l[3], l[4], 1), 1);
        EXPECT_GT(CountBlack(p.get()), 0);
        ASSERT_EQ(DrawFatLineTPicture(p.get(), l[0], l[1], l[2], l[3], l[4], 0), 1);
        EXPECT_EQ(CountBlack(p.get()), 0);
    }
    PictureHolder p(AllocTPicture(40, 48));
    zun::os::FailNthHeapAllocation(1);
    EXPECT_EQ(DrawFatLineTPicture(p.get(), 100, 100, 200, 150, 9, 1), 1);
    EXPECT_EQ(DrawFatLineTPicture(p.get(), -100, 10, -20, 30, 9, 1), 1);
    zun::os::FailNthHeapAllocation(0);
    EXPECT_EQ(CountBlack(p.get()), 0);
}

}  // namespace
}  // namespace zun::kestrix
