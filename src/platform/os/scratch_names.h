// Names of scratch files made beside a file that a job writes: they carry the id of the process
// that made them, so that a later run can remove the ones of a process that has ended. A process
// killed between making and removing its scratch file gets no time to remove it itself.
#pragma once

#include <filesystem>
#include <string>
#include <string_view>

namespace zun::os {

// The mkstemp pattern of a scratch file beside `file`: its folder, then `lead` + the file's name +
// `infix` + this process's id + "-XXXXXX" (`lead` is "." for a hidden name, else empty).
std::string ScratchPattern(const std::filesystem::path& file, std::string_view lead,
                           std::string_view infix);

// Removes the scratch files beside `file` named as ScratchPattern names them, whatever follows the
// six characters (an extension added to the name), whose process has ended; those of living
// processes, and files of other users, stay.
void RemoveEndedScratch(const std::filesystem::path& file, std::string_view lead,
                        std::string_view infix);

}  // namespace zun::os
