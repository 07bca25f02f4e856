// The warp command's pieces that stand alone.
#pragma once

#include <cstdint>
#include <vector>

// The texts of the warp dialog by message key: dialog prompts 119 to 177; null for other keys.
const wchar_t* WarpMessageCallback(int32_t key);
// The coordinates of a grid's columns (or rows) from `from` to `to`, `cell` apart, the last on
// `to`; empty for a cell of no size.
std::vector<double> WarpGridSteps(double from, double to, double cell);
