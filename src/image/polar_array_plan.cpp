// The planning of a polar array: how many items, and the angle between them.
#include <cmath>

#include "image/array_commands.h"

namespace {

constexpr double kFullTurnDegrees = 360.0;

}  // namespace

PolarArrayPlan PlanPolarArrayByStep(double fill, double between) {
    PolarArrayPlan plan;
    plan.stepDegrees = fill < 0.0 ? -between : between;
    const double magnitude = std::fabs(fill);
    plan.items = static_cast<int32_t>(magnitude / between);
    if (between * plan.items == magnitude && magnitude != kFullTurnDegrees) ++plan.items;
    return plan;
}

PolarArrayPlan PlanPolarArrayByCount(int32_t items, double fill, double between) {
    PolarArrayPlan plan;
    plan.items = items;
    if (fill == 0.0) {
        plan.stepDegrees = between;
    } else if (items == 1) {
        plan.items = 0;
    } else if (fill == kFullTurnDegrees) {
        plan.stepDegrees = kFullTurnDegrees / items;
    } else {
        plan.stepDegrees = fill / (items - 1);
    }
    return plan;
}
