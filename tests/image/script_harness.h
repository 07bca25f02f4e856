// What the image commands' script tests share: pages written as bitonal TIFF files, a script run
// through the real host with the real module in a folder of its own, and the pixels of the
// result read back.
#pragma once

#include <cstdint>
#include <filesystem>
#include <functional>
#include <string>
#include <vector>

namespace imagetest {

// A bitonal page: one bool a pixel, true for ink; row 0 at the top.
struct Page {
    int32_t width = 0;
    int32_t height = 0;
    double dpi = 0;
    std::vector<std::vector<bool>> ink;

    bool At(int32_t x, int32_t y) const { return ink[y][x]; }
    int64_t CountInk() const;
    // Pixels that differ from the other page of the same size.
    int64_t CountDifferences(const Page& other) const;
};

// The smallest box of pixel columns and rows that holds the page's ink; right and bottom are -1
// on a page without ink.
struct InkBox {
    int32_t left = 1 << 30, right = -1, top = 1 << 30, bottom = -1;
    int32_t Width() const { return right - left + 1; }
};
InkBox BoxOfInk(const Page& page);

Page MakePage(int32_t width, int32_t height, double dpi,
              const std::function<bool(int32_t x, int32_t y)>& ink);
// Writes the page as a G4 TIFF; `minIsBlack` selects the photometric.
void WriteTiff(const Page& page, const std::filesystem::path& path, bool minIsBlack = false);
Page ReadTiff(const std::filesystem::path& path);

struct RunResult {
    int32_t exitStatus = -1;  // -1 when the host ended by a signal or was stopped
    bool timedOut = false;    // the host was killed because it ran past the time limit
    std::string output;       // standard output and standard error
};

// A fresh working folder for one test, removed with the object.
class WorkFolder {
public:
    explicit WorkFolder(const std::string& name);
    ~WorkFolder();
    const std::filesystem::path& Path() const { return path_; }
    std::filesystem::path operator/(const std::string& name) const { return path_ / name; }

    // Runs the script (lines joined with line ends) through zuncad in this folder.
    RunResult Run(const std::vector<std::string>& script,
                  const std::vector<std::string>& arguments = {}) const;
    // Runs a script file with arguments, in this folder or in `from` (a folder inside it).
    RunResult RunFile(const std::filesystem::path& script,
                      const std::vector<std::string>& arguments,
                      const std::filesystem::path& from = {}) const;
    // A host still running after this many seconds is killed (0, the default, waits for ever).
    void SetTimeLimit(int32_t seconds) { timeLimit_ = seconds; }

private:
    std::filesystem::path path_;
    int32_t timeLimit_ = 0;
};

}  // namespace imagetest
