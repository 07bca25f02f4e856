// Polar arrays planned from an angle to fill and an angle between items, or from an item count.
#include "image/array_commands.h"

#include <gtest/gtest.h>

namespace {

TEST(PolarArrayPlan, ItemsFromTheAngleBetweenThem) {
    struct Case {
        double fill, between;
        int32_t items;
        double step;
    };
    // The last item lands exactly on the end of a fill short of a whole turn: one more.
    const Case cases[] = {{360, 45, 8, 45}, {180, 45, 5, 45}, {-90, 30, 4, -30}, {100, 30, 3, 30}};
    for (const Case& c : cases) {
        const PolarArrayPlan plan = PlanPolarArrayByStep(c.fill, c.between);
        EXPECT_EQ(plan.items, c.items) << c.fill << " by " << c.between;
        EXPECT_DOUBLE_EQ(plan.stepDegrees, c.step) << c.fill << " by " << c.between;
    }
}

TEST(PolarArrayPlan, StepFromTheItemCount) {
    EXPECT_DOUBLE_EQ(PlanPolarArrayByCount(8, 360, 0).stepDegrees, 45);
    EXPECT_DOUBLE_EQ(PlanPolarArrayByCount(5, 180, 0).stepDegrees, 45);
    EXPECT_DOUBLE_EQ(PlanPolarArrayByCount(4, 0, 20).stepDegrees, 20);
    // One item with an angle to fill makes no array.
    EXPECT_EQ(PlanPolarArrayByCount(1, 90, 0).items, 0);
}

}  // namespace
