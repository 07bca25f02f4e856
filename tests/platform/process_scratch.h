// A scratch folder of the test process's own in the temporary folder, named by a prefix and the
// process number (tests run side by side, one process each), made on first use and removed with
// what it holds when the process ends.
#pragma once

#include <unistd.h>

#include <filesystem>
#include <string>
#include <system_error>

class ProcessScratch {
public:
    explicit ProcessScratch(const std::string& prefix)
        : folder_(std::filesystem::temp_directory_path() / (prefix + std::to_string(getpid()))) {}
    ProcessScratch(const ProcessScratch&) = delete;
    ProcessScratch& operator=(const ProcessScratch&) = delete;
    ~ProcessScratch() {
        std::error_code ignored;
        std::filesystem::remove_all(folder_, ignored);
    }

    // The path of `name` in the folder, which is made when missing.
    std::filesystem::path operator/(const std::string& name) const {
        std::filesystem::create_directories(folder_);
        return folder_ / name;
    }

private:
    std::filesystem::path folder_;
};
