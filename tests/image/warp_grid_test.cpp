// The warp grid's targets reach the far side of the window whatever the remainder.
#include <gtest/gtest.h>

#include "image/warp_command.h"

namespace {

TEST(WarpGrid, ColumnsAndRowsEndOnTheWindowEdges) {
    EXPECT_EQ(WarpGridSteps(0, 100, 30), (std::vector<double>{0, 30, 60, 90, 100}));
    EXPECT_EQ(WarpGridSteps(0, 100, 25), (std::vector<double>{0, 25, 50, 75, 100}));
    EXPECT_EQ(WarpGridSteps(0, 60, 20), (std::vector<double>{0, 20, 40, 60}));
    // A cell of no width is refused before the grid is made; it gives no steps at all.
    EXPECT_TRUE(WarpGridSteps(0, 60, 0).empty());
}

}  // namespace
