// The control-point dialog of the warp command: it lists the pairs of source and target points
// and lets the user add, delete, edit or delete all pairs, lay a grid of targets, or warp. Like
// every dialog here it is a model answered through the console (console.h), one line at a time:
//   add | delete N | edit N | all | grid | warp | cancel     (N counts pairs from 1)
// An empty answer or "list" shows the pairs again; any other answer is refused.
#pragma once

#include <cstdint>
#include <vector>

namespace zun::ui {

// The texts of the dialog, by message key; null for a key without a text.
using WarpTextSource = const wchar_t* (*)(int32_t key);
// Installs the text source (none: the dialog's own English words).
void InstallWarpTextSource(WarpTextSource source);

struct WarpPoint {
    double x = 0.0;
    double y = 0.0;
};

// Command codes the dialog answers with.
inline constexpr int16_t kWarpAddPairs = 1;
inline constexpr int16_t kWarpDeletePair = 2;
inline constexpr int16_t kWarpEditPair = 3;
inline constexpr int16_t kWarpDeleteAll = 4;
inline constexpr int16_t kWarpGrid = 5;

// Shows the pairs. 0 when the user cancelled. Otherwise `continueFlag` is 1 with `command` the
// code to carry out (and `selected` the chosen pair, -1 for none), or 0 to warp.
int32_t RunWarpDialog(const std::vector<WarpPoint>& sources, const std::vector<WarpPoint>& targets,
                      int16_t* command, int16_t* continueFlag, int32_t* selected);

}  // namespace zun::ui
