// Marked prompt files and the transcript check; see transcripts.h.
#include "commands/transcripts.h"

#include <gtest/gtest.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <cstdint>
#include <fstream>
#include <map>
#include <set>
#include <sstream>
#include <stdexcept>
#include <vector>

namespace commandtest {

namespace {

// The prompt file each table becomes, as the module looks for it.
struct TableFile {
    const char* table;
    const char* fileName;
};
constexpr TableFile kTables[] = {{"main", "qova.pmt"}, {"dialog", "qovadlg.pmt"}};

// Texts a transcript never shows: the prompt table's answers for a number beyond the table and
// for a table that was not loaded, and the notice of a command whose body is missing.
constexpr const char* kForbidden[] = {"Prompt out of range of table!", "Prompt Table non-existent!",
                                      kUnwrittenPromptMark, "this command is not built yet"};

std::vector<std::filesystem::path> SourcesOf(const std::string& table) {
    std::vector<std::filesystem::path> sources;
    for (const auto& entry : std::filesystem::directory_iterator(ZUN_TEST_SUPPORT_SOURCES)) {
        const std::string name = entry.path().filename().string();
        if (name.rfind(table + "-", 0) == 0 && entry.path().extension() == ".prompts")
            sources.push_back(entry.path());
    }
    std::sort(sources.begin(), sources.end());
    return sources;
}

void RunGenerator(const std::vector<std::string>& arguments) {
    std::vector<std::string> argv = {ZUN_TEST_MAKE_PROMPTS};
    argv.insert(argv.end(), arguments.begin(), arguments.end());
    std::vector<char*> pointers;
    for (std::string& a : argv) pointers.push_back(a.data());
    pointers.push_back(nullptr);
    pid_t pid = 0;
    if (posix_spawn(&pid, pointers[0], nullptr, nullptr, pointers.data(), environ) != 0)
        throw std::runtime_error("cannot start the prompt generator");
    int status = 0;
    waitpid(pid, &status, 0);
    if (!WIFEXITED(status) || WEXITSTATUS(status) != 0)
        throw std::runtime_error("the prompt generator failed");
}

// The marked prompt files of this test program, made once.
const std::filesystem::path& MarkedPromptFolder() {
    static const std::filesystem::path folder = [] {
        const auto path = std::filesystem::temp_directory_path() /
                          ("zun-marked-prompts-" + std::to_string(::getpid()));
        std::filesystem::create_directories(path);
        for (const TableFile& file : kTables)
            WriteMarkedPromptFile(file.table, path / file.fileName);
        return path;
    }();
    return folder;
}

// Removes the marked files when the test program ends.
struct MarkedFolderCleanup {
    ~MarkedFolderCleanup() {
        std::error_code ignored;
        std::filesystem::remove_all(std::filesystem::temp_directory_path() /
                                        ("zun-marked-prompts-" + std::to_string(::getpid())),
                                    ignored);
    }
} cleanup;

}  // namespace

void WriteMarkedPromptFile(const std::string& table, const std::filesystem::path& target,
                           const std::map<int32_t, std::string>& overrides) {
    const std::filesystem::path folder = target.parent_path();
    std::set<int32_t> numbers;
    std::vector<std::string> arguments = {target.string(), (folder / (table + "-marks.h")).string(),
                                          "marked"};
    // Each source is copied without the lines of the overridden numbers.
    for (const auto& source : SourcesOf(table)) {
        const std::filesystem::path copy = folder / ("copy-" + source.filename().string());
        std::ifstream in(source);
        std::ofstream out(copy);
        std::string line;
        while (std::getline(in, line)) {
            std::istringstream fields(line);
            std::string first;
            if ((fields >> first) && first[0] != '#') {
                const int32_t number = std::stoi(first);
                numbers.insert(number);
                if (overrides.count(number)) continue;
            }
            out << line << '\n';
        }
        arguments.push_back(copy.string());
    }
    const std::filesystem::path marks = folder / (table + "-marks.prompts");
    {
        std::ofstream out(marks);
        const int32_t last = numbers.empty() ? -1 : *numbers.rbegin();
        for (int32_t n = 0; n <= last; ++n) {
            if (const auto found = overrides.find(n); found != overrides.end())
                out << n << "  Override" << n << "  " << found->second << "\n";
            else if (!numbers.count(n))
                out << n << "  Unwritten" << n << "  " << kUnwrittenPromptMark << " " << n
                    << ">>\n";
        }
    }
    arguments.push_back(marks.string());
    RunGenerator(arguments);
}

RunFolder::RunFolder(const std::string& name) : imagetest::WorkFolder("commands-" + name) {
    for (const TableFile& file : kTables)
        std::filesystem::copy_file(MarkedPromptFolder() / file.fileName, Path() / file.fileName,
                                   std::filesystem::copy_options::overwrite_existing);
}

void ExpectCleanTranscript(const std::string& output) {
    for (const char* text : kForbidden)
        EXPECT_EQ(output.find(text), std::string::npos)
            << "the transcript shows \"" << text << "\"\n"
            << output;
}

}  // namespace commandtest
