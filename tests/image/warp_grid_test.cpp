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
    EXPECT_TRUE(WarpGridSteps(0, 60, 1e-300).empty()) << "a cell far too small makes no grid";
}

TEST(WarpGrid, DecimalCellsGiveNoNearDuplicateOnTheFarSide) {
    struct Case {
        double to, cell;
        std::size_t count;
    };
    for (const Case c :
         {Case{1, 0.1, 11}, Case{4, 0.4, 11}, Case{0.3, 0.1, 4}, Case{0.2, 0.2, 2}}) {
        SCOPED_TRACE(testing::Message() << "0 to " << c.to << " by " << c.cell);
        const std::vector<double> steps = WarpGridSteps(0, c.to, c.cell);
        ASSERT_EQ(steps.size(), c.count);
        EXPECT_EQ(steps.back(), c.to);
        for (std::size_t i = 1; i < steps.size(); ++i)
            EXPECT_GT(steps[i] - steps[i - 1], c.cell / 2) << "step " << i;
    }
}

}  // namespace
