// Every kept input of the fuzz targets this build has, replayed through the same entry as the
// fuzzer: the seeds (seed-*, valid files of each kind, which must be accepted) and the inputs that
// once crashed, hung or leaked (any other name, which must now be handled: read, or refused
// cleanly).
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdint>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <ostream>
#include <string>
#include <vector>

#include "fuzz_entries.h"

namespace {

namespace fs = std::filesystem;

struct Target {
    const char* folder;
    bool (*entry)(zun::fuzz::Input);
};

const Target kTargets[] = {
#ifdef ZUN_FUZZ_DRAWING
    {"drawing", zun::fuzz::ReadDrawing},
#endif
#ifdef ZUN_FUZZ_FONT
    {"font", zun::fuzz::ReadFont},
#endif
#ifdef ZUN_FUZZ_PDF
    {"pdf", zun::fuzz::ReadPdf},
#endif
#ifdef ZUN_FUZZ_CLASSIFIER
    {"classifier", zun::fuzz::ReadClassifier},
#endif
#ifdef ZUN_FUZZ_WORD_LIST
    {"word_list", zun::fuzz::ReadWordList},
#endif
#ifdef ZUN_FUZZ_PROMPT
    {"prompt", zun::fuzz::ReadPromptFile},
#endif
#ifdef ZUN_FUZZ_CONFIGURATION
    {"configuration", zun::fuzz::ReadConfigurationFile},
#endif
#ifdef ZUN_FUZZ_DIALOG
    {"dialog", zun::fuzz::ReadDialogFile},
#endif
};

// Names the reader in test names and messages.
void PrintTo(const Target& target, std::ostream* out) {
    *out << target.folder;
}

std::vector<std::uint8_t> ReadBytes(const fs::path& path) {
    std::ifstream in(path, std::ios::binary);
    return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}

std::vector<fs::path> KeptInputs(const char* folder) {
    const char* data = std::getenv("ZUN_TEST_DATA");
    std::vector<fs::path> files;
    if (data == nullptr) return files;
    const fs::path root = fs::path(data) / "fuzz" / folder;
    if (!fs::is_directory(root)) return files;
    for (const auto& entry : fs::directory_iterator(root))
        if (entry.is_regular_file()) files.push_back(entry.path());
    std::sort(files.begin(), files.end());
    return files;
}

class Replay : public testing::TestWithParam<Target> {};

TEST_P(Replay, SeedsAreReadAndKeptFaultsAreHandled) {
    const std::vector<fs::path> files = KeptInputs(GetParam().folder);
    ASSERT_FALSE(files.empty()) << "no kept inputs for " << GetParam().folder;
    int32_t seeds = 0;
    for (const fs::path& file : files) {
        SCOPED_TRACE(file.string());
        const std::vector<std::uint8_t> bytes = ReadBytes(file);
        const bool accepted = GetParam().entry(bytes);
        if (file.filename().string().starts_with("seed-")) {
            EXPECT_TRUE(accepted);
            ++seeds;
        }
    }
    EXPECT_GT(seeds, 0);
}

INSTANTIATE_TEST_SUITE_P(Readers, Replay, testing::ValuesIn(kTargets),
                         [](const testing::TestParamInfo<Target>& info) {
                             return std::string(info.param.folder);
                         });

}  // namespace
