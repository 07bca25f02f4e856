// What the command and example runs share: a working folder that holds prompt files in which
// every number the prompt sources skip shows a marker, and the check that a transcript shows no
// prompt the module does not have.
//
// A number that no prompt source gives is an empty text in the prompt file, which a transcript
// would show as nothing at all. The marked copies, built here from the same sources with the
// same generator, give each of those numbers a visible text; the module finds them in its
// working folder before the ones on the support path.
#pragma once

#include <cstdint>
#include <filesystem>
#include <map>
#include <string>

#include "image/script_harness.h"

namespace commandtest {

// Text a marked prompt file holds for a number the sources skip.
inline constexpr const char* kUnwrittenPromptMark = "<<unwritten prompt";

// A working folder for one run, with the marked prompt files in it.
class RunFolder : public imagetest::WorkFolder {
public:
    explicit RunFolder(const std::string& name);
};

// The prompt sources of one table ("main" or "dialog"), with marks for the numbers they skip and
// the texts of `overrides` in place of their own, turned into a prompt file at `target` by the
// build's generator. Its other files are left beside the target.
void WriteMarkedPromptFile(const std::string& table, const std::filesystem::path& target,
                           const std::map<int32_t, std::string>& overrides = {});

// Expects that the transcript shows no missing, unwritten or unbuilt prompt.
void ExpectCleanTranscript(const std::string& output);

}  // namespace commandtest
