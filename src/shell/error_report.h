// The error reports of the module's commands. `ReportError(n)` shows main prompt n (a warning box
// when dialogs are enabled, else the command line), marks the current image broken for the
// numbers 1 and 21, and prints the system's text of the last system error, read first, when
// there is one. The shell's own failed system calls report through the same functions.
#pragma once

#include <cstdint>

// Main prompt n shown to the user, then the system's text of the last system error.
void ReportError(int32_t n);
void ReportLastSystemError();
// The system's text of `code` on the command line; nothing for 0.
void ReportSystemError(int32_t code);

// Host-side error numbers, shown through the prompts of the statuses of the same meaning.
inline constexpr int32_t kErrorAllocation = 1;
inline constexpr int32_t kErrorImageLost = 21;
inline constexpr int32_t kErrorOutOfMemory = 27;
