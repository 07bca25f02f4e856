// The grid of warp targets: points from one side of a window to the other a cell apart, the
// last one on the far side whatever the remainder.
#include <algorithm>

#include "image/warp_command.h"

std::vector<double> WarpGridSteps(double from, double to, double cell) {
    std::vector<double> steps;
    if (cell <= 0.0 || to < from) return steps;
    double at = from;
    steps.push_back(at);
    while (at < to) {
        at += std::min(cell, to - at);
        steps.push_back(at);
    }
    return steps;
}
