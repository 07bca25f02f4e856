// The grid of warp targets: points from one side of a window to the other a cell apart, the
// last one on the far side whatever the remainder.
//
// The count is fixed before any point is made: n whole cells fit, and the grid has n + 1 points
// when they end exactly on the far side, else n + 2 (the last cell is the remainder). Adding the
// cell until the far side is reached would not do: ten cells of 0.1 add up to a little less
// than 1, and a near-duplicate point would follow.
#include <algorithm>
#include <cmath>

#include "image/warp_command.h"

namespace {

// More points than any grid can use; a cell so small gives no grid at all.
constexpr double kMostGridSteps = 1e6;

}  // namespace

std::vector<double> WarpGridSteps(double from, double to, double cell) {
    std::vector<double> steps;
    if (cell <= 0.0 || to < from) return steps;
    const double whole = std::floor((to - from) / cell);
    if (!(whole < kMostGridSteps)) return steps;
    const auto count = static_cast<std::size_t>(whole) + (from + whole * cell == to ? 1 : 2);
    steps.reserve(count);
    for (std::size_t i = 0; i + 1 < count; ++i)
        steps.push_back(std::min(from + static_cast<double>(i) * cell, to));
    steps.push_back(to);
    return steps;
}
