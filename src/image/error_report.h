// The error reports of the raster commands. `ReportError(n)` shows main prompt n (a warning box
// when dialogs are enabled, else the command line), marks the current image broken for the
// numbers 1 and 21, and prints the system's text of the last system error, read first, when
// there is one. The declarations live with the shell's services, which call them too.
#pragma once

#include <cstdint>

#include "shell/feature_services.h"

// Host-side error numbers, shown through the prompts of the statuses of the same meaning.
inline constexpr int32_t kErrorAllocation = 1;
inline constexpr int32_t kErrorImageLost = 21;
inline constexpr int32_t kErrorOutOfMemory = 27;
