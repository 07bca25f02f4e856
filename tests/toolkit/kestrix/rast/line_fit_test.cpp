#include <gtest/gtest.h>

#include "toolkit/kestrix/rast/line_fit.h"

namespace zun::kestrix {
namespace {

TEST(LineFit, DirectionAndMean) {
    struct Case {
        const char* name;
        std::vector<std::pair<int, int>> points;
        int dx, dy, mx, my;
    };
    std::vector<std::pair<int, int>> vertical, doubled, diagonal;
    for (int i = 0; i < 10; ++i) {
        vertical.push_back({5, i});
        doubled.push_back({i, 2 * i});
        diagonal.push_back({i, i});
    }
    const Case cases[] = {
        {"one point", {{7, 9}}, 0, 0, 0, 0},
        {"equal points", {{3, 3}, {3, 3}, {3, 3}}, 0, 0, 0, 0},
        {"vertical", vertical, 0, 32767, 5, 5},
        {"y = 2x", doubled, 14654, 29308, 5, 9},
        {"diagonal", diagonal, 23170, 23170, 5, 5},
    };
    for (const Case& c : cases) {
        LineFitReset(kLineFitModeLine);
        for (auto [x, y] : c.points) LineFitAddPoint(x, y);
        LineFitDirection();
        const LineFitResult& r = LineFitResults();
        EXPECT_EQ(r.dirX, c.dx) << c.name;
        EXPECT_EQ(r.dirY, c.dy) << c.name;
        EXPECT_EQ(r.meanX, c.mx) << c.name;
        EXPECT_EQ(r.meanY, c.my) << c.name;
    }
}

TEST(LineFit, CircleThroughFourPoints) {
    LineFitReset(kLineFitModeCircle);
    for (auto [x, y] : {std::pair{250, 150}, {150, 250}, {50, 150}, {150, 50}})
        LineFitAddPoint(x, y);
    CircleFitFromSums();
    EXPECT_EQ(LineFitResults().centreX, 150);
    EXPECT_EQ(LineFitResults().centreY, 150);
    EXPECT_EQ(LineFitResults().radius, 100);
}

TEST(LineFit, CollinearAndHugeCirclesHaveNoRadius) {
    LineFitReset(kLineFitModeCircle);
    for (int i = 0; i < 10; ++i) LineFitAddPoint(i, 3 * i);
    CircleFitFromSums();
    EXPECT_EQ(LineFitResults().radius, 0);
    // Three points of a circle of radius 40000: nearly straight, beyond 16 bits.
    LineFitReset(kLineFitModeCircle);
    LineFitAddPoint(0, 0);
    LineFitAddPoint(20000, 5359);
    LineFitAddPoint(40000 - 1, 0);
    CircleFitFromSums();
    EXPECT_EQ(LineFitResults().radius, 0);
}

}  // namespace
}  // namespace zun::kestrix
