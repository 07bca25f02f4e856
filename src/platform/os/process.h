// Starting other programs: always with an argument vector, never through a shell, so no name is
// ever parsed as shell syntax.
#pragma once

#include <cstdint>
#include <filesystem>
#include <optional>
#include <string>
#include <system_error>
#include <vector>

namespace zun::os {

struct ProgramResult {
    std::error_code error;         // the program could not be started (or waited for)
    std::int32_t exitStatus = -1;  // its exit status when it ran to the end and was waited for
};

// Starts `arguments[0]` (looked up on PATH when it has no `/`) with the arguments. With `wait` it
// waits for the program to end and reports its exit status; without, it returns once started
// (exit status 0), and the program is never left as a zombie of this process.
ProgramResult RunProgram(const std::vector<std::string>& arguments, bool wait);

// Opens a document with the user's default program (xdg-open), without waiting.
std::error_code OpenWithDefaultProgram(const std::filesystem::path& document);

}  // namespace zun::os
