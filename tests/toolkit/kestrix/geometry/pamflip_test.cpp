// Mirrors and quarter turns against an independent reference: netpbm's pamflip run on the
// picture's whole tile grid written as a PBM file. Skipped when pamflip is not installed.
#include <fcntl.h>
#include <gtest/gtest.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstdio>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

#include "toolkit/kestrix/geometry/mirror.h"
#include "toolkit/kestrix/geometry/picture_fixture.h"

extern char** environ;

namespace zun::kestrix {
namespace {

using testing::Model;
using testing::PictureHolder;
using testing::Pixel;

bool PamflipInstalled() {
    const char* path = std::getenv("PATH");
    std::string dirs = path ? path : "";
    size_t start = 0;
    while (start <= dirs.size()) {
        const size_t end = std::min(dirs.find(':', start), dirs.size());
        const std::filesystem::path candidate =
            std::filesystem::path(dirs.substr(start, end - start)) / "pamflip";
        if (access(candidate.c_str(), X_OK) == 0) return true;
        start = end + 1;
    }
    return false;
}

// The tile grid as a raw PBM (1 is black, rows padded to bytes).
void WritePbm(const TPicture* p, const std::filesystem::path& file) {
    const int64_t h = p->tileRows * 32, w = p->tileColumns * 32;
    std::ofstream out(file, std::ios::binary);
    out << "P4\n" << w << " " << h << "\n";
    for (int64_t y = 0; y < h; ++y) {
        for (int64_t x = 0; x < w; x += 8) {
            unsigned char byte = 0;
            for (int b = 0; b < 8; ++b) byte |= Pixel(p, x + b, y) << (7 - b);
            out.put(static_cast<char>(byte));
        }
    }
}

Model ReadPbm(const std::filesystem::path& file) {
    std::ifstream in(file, std::ios::binary);
    std::string magic;
    int64_t w = 0, h = 0;
    in >> magic >> w >> h;
    in.get();
    Model m(h, w);
    const int64_t rowBytes = (w + 7) / 8;
    std::vector<unsigned char> row(rowBytes);
    for (int64_t y = 0; y < h; ++y) {
        in.read(reinterpret_cast<char*>(row.data()), rowBytes);
        for (int64_t x = 0; x < w; ++x) m.at(x, y) = (row[x / 8] >> (7 - x % 8)) & 1;
    }
    return m;
}

// Runs pamflip with one option, the input file as its argument and its output into `output`.
bool RunPamflip(const char* option, const std::filesystem::path& input,
                const std::filesystem::path& output) {
    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    posix_spawn_file_actions_addopen(&actions, STDOUT_FILENO, output.c_str(),
                                     O_WRONLY | O_CREAT | O_TRUNC, 0600);
    std::string name = "pamflip", opt = option, in = input.string();
    char* argv[] = {name.data(), opt.data(), in.data(), nullptr};
    pid_t pid;
    const int spawned = posix_spawnp(&pid, "pamflip", &actions, nullptr, argv, environ);
    posix_spawn_file_actions_destroy(&actions);
    if (spawned != 0) return false;
    int status = 0;
    waitpid(pid, &status, 0);
    return WIFEXITED(status) && WEXITSTATUS(status) == 0;
}

TEST(Mirrors, EqualPamflipOfThePictureGrid) {
    if (!PamflipInstalled()) GTEST_SKIP() << "pamflip is not installed";
    const auto folder =
        std::filesystem::temp_directory_path() / ("zun_pamflip_" + std::to_string(getpid()));
    std::filesystem::create_directories(folder);
    const struct {
        int (*op)(TPicture*);
        const char* option;
    } cases[] = {{MirrorHorizontalTPicture, "-tb"},      {MirrorVerticalTPicture, "-lr"},
                 {MirrorDiagonalTPicture, "-transpose"}, {Rotate90TPicture, "-cw"},
                 {Rotate180TPicture, "-r180"},           {Rotate270TPicture, "-ccw"}};
    for (const auto& c : cases) {
        for (const auto& size : {std::pair<uint32_t, uint32_t>{40, 100}, {33, 31}, {1, 64}}) {
            PictureHolder p(AllocTPicture(size.first, size.second));
            testing::Speckle(p.get(), size.first * 3 + size.second, 70);
            SlotAt(p.get(), 0, 0) = kBlackSlot;
            WritePbm(p.get(), folder / "in.pbm");
            ASSERT_TRUE(RunPamflip(c.option, folder / "in.pbm", folder / "out.pbm")) << c.option;
            ASSERT_EQ(c.op(p.get()), 1);
            Model grid(p->tileRows * 32, p->tileColumns * 32);
            for (int64_t y = 0; y < grid.height; ++y) {
                for (int64_t x = 0; x < grid.width; ++x) grid.at(x, y) = Pixel(p.get(), x, y);
            }
            EXPECT_EQ(grid, ReadPbm(folder / "out.pbm"))
                << c.option << " " << size.first << "x" << size.second;
        }
    }
    std::filesystem::remove_all(folder);
}

}  // namespace
}  // namespace zun::kestrix
