// The current image through the real host and module: attaching a scan, making it current,
// erasing through the drawing bridge, and saving it back to its file, also when saving fails.
#include <gtest/gtest.h>

#include <fcntl.h>
#include <sys/file.h>
#include <sys/resource.h>
#include <sys/stat.h>
#include <unistd.h>

#include <csignal>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <sstream>

#include "platform/imaging/image.h"
#include "platform/imaging/image_file.h"
#include "script_harness.h"

namespace {

using imagetest::MakePage;
using imagetest::Page;
using imagetest::ReadTiff;
using imagetest::WorkFolder;
using imagetest::WriteTiff;

std::string Bytes(const std::filesystem::path& path) {
    std::ifstream in(path, std::ios::binary);
    std::stringstream text;
    text << in.rdbuf();
    return text.str();
}

// A page with some structure, so that a shifted or mirrored copy differs.
Page Pattern(int32_t width, int32_t height) {
    return MakePage(width, height, 100, [](int32_t x, int32_t y) {
        return (x * 7 + y * 3) % 11 < 4 || (x > 10 && x < 20);
    });
}

std::vector<std::string> AttachAndActivate(const std::string& file) {
    return {"SETVAR", "FILEDIA", "0", "GATTACH", file, "GACTIVE"};
}

TEST(CurrentImage, AttachActivateAndSaveKeepEveryPixel) {
    struct Case {
        int32_t width;
        bool minIsBlack;
    };
    for (const Case& c : {Case{600, false}, Case{33, false}, Case{600, true}}) {
        SCOPED_TRACE(c.width);
        WorkFolder folder("keep");
        const Page page = Pattern(c.width, 400);
        WriteTiff(page, folder / "scan.tif", c.minIsBlack);
        auto script = AttachAndActivate("scan.tif");
        script.insert(script.end(), {"QSAVE", "plan.dxf"});
        const auto run = folder.Run(script);
        ASSERT_EQ(run.exitStatus, 0) << run.output;
        // Making an image current marks it modified: the save writes it.
        // The message ends its line: the next prompt does not run on after it.
        EXPECT_NE(run.output.find("Image saved to scan.tif.\n"), std::string::npos) << run.output;
        const Page saved = ReadTiff(folder / "scan.tif");
        ASSERT_EQ(saved.width, page.width);
        ASSERT_EQ(saved.height, page.height);
        EXPECT_EQ(saved.CountDifferences(page), 0);
        EXPECT_DOUBLE_EQ(saved.dpi, 100);
        // At 100 dpi a pixel is 0.01 drawing units: the 600-pixel page is 6 x 4 units.
        const std::string dxf = Bytes(folder / "plan.dxf");
        EXPECT_NE(dxf.find("\n 11\n0.01\n"), std::string::npos);
        EXPECT_NE(dxf.find("\n 22\n0.01\n"), std::string::npos);
        EXPECT_NE(dxf.find("\n 13\n" + std::to_string(c.width) + ".0\n 23\n400.0\n"),
                  std::string::npos);
    }
}

TEST(CurrentImage, ATypedFileNameKeepsItsCaseAndBlanks) {
    WorkFolder folder("names");
    WriteTiff(Pattern(120, 80), folder / "Plan Scan.TIF");
    WriteTiff(MakePage(120, 80, 100, [](int32_t, int32_t) { return true; }),
              folder / "plan scan.tif");
    const std::string other = Bytes(folder / "plan scan.tif");
    auto script = AttachAndActivate("Plan Scan.TIF");
    script.insert(script.end(), {"GERASE", "W", "0,0", "2,2", "", "QSAVE", "plan.dxf"});
    const auto run = folder.Run(script);
    ASSERT_EQ(run.exitStatus, 0) << run.output;
    // The named file was edited; the one whose name differs only in case was not touched.
    EXPECT_EQ(ReadTiff(folder / "Plan Scan.TIF").CountInk(), 0);
    EXPECT_EQ(Bytes(folder / "plan scan.tif"), other);
    EXPECT_NE(run.output.find("Image saved to Plan Scan.TIF"), std::string::npos) << run.output;
}

TEST(CurrentImage, EraseReachesTheFileThroughTheBridge) {
    WorkFolder folder("erase");
    WriteTiff(MakePage(600, 400, 100, [](int32_t, int32_t) { return true; }), folder / "black.tif");
    auto script = AttachAndActivate("black.tif");
    script.insert(script.end(),
                  {"GERASE", "W", "1.005,1.005", "2.005,2.005", "", "QSAVE", "plan.dxf"});
    const auto run = folder.Run(script);
    ASSERT_EQ(run.exitStatus, 0) << run.output;
    const Page saved = ReadTiff(folder / "black.tif");
    int64_t white = 0;
    for (int32_t y = 0; y < saved.height; ++y) {
        for (int32_t x = 0; x < saved.width; ++x) {
            const bool inside = x >= 100 && x <= 200 && y >= 199 && y <= 299;
            EXPECT_EQ(saved.At(x, y), !inside) << x << "," << y;
            if (!saved.At(x, y)) ++white;
            if (HasFailure()) return;
        }
    }
    EXPECT_EQ(white, 10201);
}

TEST(CurrentImage, EveryEditBeforeEachSaveReachesTheFile) {
    WorkFolder folder("twosaves");
    WriteTiff(MakePage(600, 400, 100, [](int32_t, int32_t) { return true; }), folder / "black.tif");
    auto script = AttachAndActivate("black.tif");
    script.insert(script.end(),
                  {"GERASE", "W", "1.005,1.005", "2.005,2.005", "", "QSAVE", "plan.dxf", "GERASE",
                   "W", "3.005,1.005", "4.005,2.005", "", "QSAVE"});
    const auto run = folder.Run(script);
    ASSERT_EQ(run.exitStatus, 0) << run.output;
    const Page saved = ReadTiff(folder / "black.tif");
    EXPECT_FALSE(saved.At(150, 250));
    EXPECT_FALSE(saved.At(350, 250));
    EXPECT_EQ(saved.CountInk(), 600 * 400 - 2 * 10201);
}

TEST(CurrentImage, ErasingTheCurrentEntityResetsTheEditState) {
    WorkFolder folder("erasentity");
    WriteTiff(Pattern(200, 100), folder / "scan.tif");
    auto script = AttachAndActivate("scan.tif");
    // The host erases the image entity: the module lets it go; the next raster command asks
    // for an image again and finds none to edit.
    script.insert(script.end(), {"ERASE", "L", "", "GINACTIVE", "QSAVE", "plan.dxf"});
    const auto run = folder.Run(script);
    EXPECT_EQ(run.exitStatus, 0) << run.output;
    EXPECT_EQ(run.output.find("GcImage_KEY"), std::string::npos);
}

TEST(CurrentImage, TheImageListChoosesAmongSeveralAndDetachAsksToSave) {
    WorkFolder folder("choose");
    const Page black = MakePage(300, 200, 100, [](int32_t, int32_t) { return true; });
    WriteTiff(black, folder / "a.tif");
    WriteTiff(black, folder / "b.tif");
    WriteTiff(black, folder / "c.tif");
    const std::string untouched = Bytes(folder / "c.tif");
    const auto run = folder.Run({"SETVAR", "FILEDIA", "0", "SETVAR", "CMDDIA", "1", "GATTACH",
                                 "a.tif", "GATTACH", "b.tif", "GATTACH", "c.tif",
                                 // Rows of the list: a, b, c.
                                 "GACTIVE", "image = 1", "accept", "GERASE", "W", "0.5,0.5",
                                 "1.5,1.5", "", "QSAVE", "plan.dxf",
                                 // c was made current and changed, then detached unsaved.
                                 "GACTIVE", "image = 2", "accept", "GERASE", "W", "0.5,0.5",
                                 "1.5,1.5", "", "GDETACH", "image = 2", "accept", "no", "QSAVE"});
    ASSERT_EQ(run.exitStatus, 0) << run.output;
    EXPECT_EQ(ReadTiff(folder / "a.tif").CountDifferences(black), 0);
    EXPECT_EQ(ReadTiff(folder / "b.tif").CountDifferences(black), 101 * 101);
    EXPECT_EQ(Bytes(folder / "c.tif"), untouched);
    EXPECT_EQ(Bytes(folder / "plan.dxf").find("c.tif"), std::string::npos);
}

TEST(CurrentImage, ClosingTheDrawingAsksToSaveEachChangedImage) {
    for (const bool save : {true, false}) {
        SCOPED_TRACE(save);
        WorkFolder folder(save ? "close-yes" : "close-no");
        WriteTiff(MakePage(300, 200, 100, [](int32_t, int32_t) { return true; }),
                  folder / "scan.tif");
        const std::string before = Bytes(folder / "scan.tif");
        // The drawing itself is not saved; the image is, when the user says so.
        const auto run = folder.Run({"SETVAR", "FILEDIA", "0", "SETVAR", "CMDDIA", "1", "GATTACH",
                                     "scan.tif", "GACTIVE", "GERASE", "W", "0.5,0.5", "1.5,1.5", "",
                                     "CLOSE", "no", save ? "yes" : "no"});
        ASSERT_EQ(run.exitStatus, 0) << run.output;
        if (save) {
            EXPECT_EQ(ReadTiff(folder / "scan.tif").CountInk(), 300 * 200 - 101 * 101);
        } else {
            EXPECT_EQ(Bytes(folder / "scan.tif"), before);
        }
    }
}

// A colour page of many colours, written as PNG.
void WriteColourPng(const std::filesystem::path& path, int32_t width, int32_t height) {
    Atil::Image image(Atil::Size{width, height}, Atil::RgbModel());
    for (int32_t y = 0; y < height; ++y)
        for (int32_t x = 0; x < width; ++x) {
            uint8_t* p = image.row(y) + 4 * x;
            p[0] = static_cast<uint8_t>(x * 3);
            p[1] = static_cast<uint8_t>(y * 5);
            p[2] = static_cast<uint8_t>(x + y);
            p[3] = 255;
        }
    ASSERT_EQ(Atil::WriteImageToFile(image, path, Atil::FileResolution{0.254, 0.254}),
              Atil::FileStatus::kOk);
}

TEST(CurrentImage, DetachPicksAColourImageWhenTheListChoosesNone) {
    WorkFolder folder("detachcolour");
    WriteTiff(Pattern(300, 200), folder / "scan.tif");
    WriteColourPng(folder / "photo.png", 200, 100);
    // The list closes without a choice; the pick on the colour image's right side (2 inches
    // wide, inside the scan) then takes it.
    const auto run = folder.Run({"SETVAR", "FILEDIA", "0", "GATTACH", "scan.tif", "GATTACH",
                                 "photo.png", "GDETACH", "accept", "2,0.5", "QSAVE", "plan.dxf"});
    ASSERT_EQ(run.exitStatus, 0) << run.output;
    const std::string dxf = Bytes(folder / "plan.dxf");
    EXPECT_EQ(dxf.find("photo.png"), std::string::npos);
    EXPECT_NE(dxf.find("scan.tif"), std::string::npos);
}

// Writes scan.tif and saves plan.dxf with it attached; the host's exit status.
int32_t SavePlanOfAScan(const WorkFolder& folder) {
    WriteTiff(Pattern(120, 80), folder / "scan.tif");
    return folder.Run({"SETVAR", "FILEDIA", "0", "GATTACH", "scan.tif", "QSAVE", "plan.dxf"})
        .exitStatus;
}

// An image whose file went away since it was attached cannot be made current: the script stops at
// GACTIVE with that reason, not lines later at a command that finds no image.
TEST(CurrentImage, AnImageWhoseFileIsGoneStopsTheScriptAtGactive) {
    WorkFolder folder("gone");
    ASSERT_EQ(SavePlanOfAScan(folder), 0);
    std::filesystem::remove(folder / "scan.tif");
    const auto run =
        folder.Run({"SETVAR", "FILEDIA", "0", "OPEN", "plan.dxf", "GACTIVE", "GERASE", "ALL", ""});
    EXPECT_GT(run.exitStatus, 0) << run.output;
    EXPECT_NE(run.output.find(":6: cannot open the image scan.tif"), std::string::npos)
        << run.output;
}

// GINFO says where an image's file was found, and that it was not found once the file is gone,
// rather than giving the saved path as the place it was found at.
TEST(CurrentImage, InfoSaysWhetherTheImageFileWasFound) {
    WorkFolder folder("infofound");
    ASSERT_EQ(SavePlanOfAScan(folder), 0);
    const std::vector<std::string> info = {"SETVAR",   "FILEDIA", "0", "OPEN",
                                           "plan.dxf", "GINFO",   ""};
    const auto found = folder.Run(info);
    EXPECT_NE(found.output.find("Found at: scan.tif\n"), std::string::npos) << found.output;
    std::filesystem::remove(folder / "scan.tif");
    const auto gone = folder.Run(info);
    EXPECT_NE(gone.output.find("Found at: the file was not found.\nSaved path: scan.tif\n"),
              std::string::npos)
        << gone.output;
}

// Another process of the user that stalled while it held the registry delays a run by the wait,
// not for ever: the drawing loads without the file viewer's images, says so, and the job is done.
TEST(CurrentImage, AStalledHoldOnTheRegistryIsWaitedForABoundedTime) {
    WorkFolder folder("registry");
    const std::filesystem::path config = folder / "XDG_CONFIG_HOME" / "zunrx";
    std::filesystem::create_directories(config);
    const int holder = open((config / "registry.lock").c_str(), O_RDWR | O_CREAT | O_CLOEXEC, 0600);
    ASSERT_GE(holder, 0);
    ASSERT_EQ(flock(holder, LOCK_EX), 0);
    folder.SetTimeLimit(60);
    WriteTiff(Pattern(120, 80), folder / "scan.tif");
    auto script = AttachAndActivate("scan.tif");
    script.insert(script.end(), {"QSAVE", "plan.dxf"});
    const auto run = folder.Run(script);
    close(holder);
    ASSERT_FALSE(run.timedOut);
    EXPECT_EQ(run.exitStatus, 0) << run.output;
    EXPECT_NE(run.output.find("is held by another process; the file viewer's images are not "
                              "attached."),
              std::string::npos)
        << run.output;
    EXPECT_TRUE(std::filesystem::exists(folder / "plan.dxf"));
}

// A drawing opened by a name relative to the working folder gains the image named after it only
// from its own folder: one of that name elsewhere on the way (here two folders up, where the
// drawing's folder taken relative to the working folder led) is not attached.
TEST(CurrentImage, TheImageNamedAfterTheDrawingIsLookedForOnlyBesideIt) {
    for (const bool beside : {false, true}) {
        SCOPED_TRACE(beside);
        WorkFolder folder("drawingnamed");
        std::filesystem::create_directories(folder / "x/cfg");
        std::filesystem::copy_file(std::filesystem::path(ZUN_TEST_EXAMPLES) / "sample.dxf",
                                   folder / "x/sample.dxf");
        WriteTiff(Pattern(120, 80), folder / (beside ? "x/sample.tif" : "sample.tif"));
        std::ofstream(folder / "open.scr") << "OPEN\n../sample.dxf\n";
        const auto run = folder.RunFile(folder / "open.scr", {}, "x/cfg");
        EXPECT_EQ(run.exitStatus, 0) << run.output;
        EXPECT_EQ(run.output.find("Image sample attached:") != std::string::npos, beside)
            << run.output;
        if (beside) {
            EXPECT_NE(run.output.find((folder / "x/sample.tif").string()), std::string::npos)
                << run.output;
        }
    }
}

// A FIFO named as GSAVE's target is refused at once, where the save waited for a writer.
TEST(CurrentImage, AFifoAsTheTargetOfASaveIsRefused) {
    WorkFolder folder("fifo");
    WriteTiff(Pattern(120, 80), folder / "scan.tif");
    ASSERT_EQ(mkfifo((folder / "pipe.tif").c_str(), 0600), 0);
    folder.SetTimeLimit(60);
    auto script = AttachAndActivate("scan.tif");
    script.insert(script.end(), {"GSAVE", "pipe.tif", "Yes"});
    const auto run = folder.Run(script);
    ASSERT_FALSE(run.timedOut) << run.output;
    EXPECT_GT(run.exitStatus, 0) << run.output;
    EXPECT_NE(run.output.find("cannot write pipe.tif"), std::string::npos) << run.output;
}

// Where the first strip of a TIFF lies: (offset, byte count), read from its first directory.
std::pair<size_t, size_t> FirstStrip(const std::string& tiff) {
    const bool little = tiff[0] == 'I';
    const auto number = [&](size_t at, size_t bytes) {
        uint32_t value = 0;
        for (size_t k = 0; k < bytes; ++k) {
            const uint32_t byte = static_cast<uint8_t>(tiff[at + k]);
            value |= little ? byte << (8 * k) : byte << (8 * (bytes - 1 - k));
        }
        return value;
    };
    const size_t directory = number(4, 4);
    size_t offset = 0, count = 0;
    for (uint32_t e = 0; e < number(directory, 2); ++e) {
        const size_t entry = directory + 2 + 12 * e;
        const uint32_t tag = number(entry, 2);
        const size_t width = number(entry + 2, 2) == 3 ? 2 : 4;  // SHORT or LONG
        if (tag == 273 || tag == 279) {
            const size_t first = number(entry + 4, 4) == 1 ? entry + 8 : number(entry + 8, 4);
            (tag == 273 ? offset : count) = number(first, width);
        }
    }
    return {offset, count};
}

// A Group 4 page with a few bits of its code flipped (as a worn disk or a bad copy leaves it) is
// either read whole, when the flips still make a valid code, or refused at GACTIVE with the row
// its damage starts at: the job stops there with that reason, and the file stays as it was. A
// code cut short is always damaged.
TEST(CurrentImage, ADamagedPageIsRefusedWithTheRowItIsDamagedFrom) {
    int32_t refused = 0;
    constexpr int32_t kSeeds = 12;
    for (int32_t seed = 0; seed <= kSeeds; ++seed) {
        SCOPED_TRACE(seed);
        WorkFolder folder("damaged");
        WriteTiff(Pattern(300, 200), folder / "scan.tif");
        std::string bytes = Bytes(folder / "scan.tif");
        const auto [offset, count] = FirstStrip(bytes);
        ASSERT_GT(count, 16u);
        if (seed == kSeeds) {
            // The strip's second half is lost: its bytes read as zero.
            std::fill(bytes.begin() + static_cast<std::ptrdiff_t>(offset + count / 2),
                      bytes.begin() + static_cast<std::ptrdiff_t>(offset + count), '\0');
        } else {
            std::srand(static_cast<unsigned>(seed + 1));
            for (int32_t flip = 0; flip <= seed * 3 % 32; ++flip)
                bytes[offset + static_cast<size_t>(std::rand()) % count] ^=
                    static_cast<char>(1 << (std::rand() % 8));
        }
        { std::ofstream(folder / "scan.tif", std::ios::binary) << bytes; }
        auto script = AttachAndActivate("scan.tif");
        script.insert(script.end(), {"QSAVE", "plan.dxf"});
        const auto run = folder.Run(script);
        ASSERT_NE(run.exitStatus, -1) << run.output;
        if (run.exitStatus == 0) {
            EXPECT_LT(seed, kSeeds);
            continue;
        }
        ++refused;
        EXPECT_NE(run.output.find(":6: scan.tif is damaged: it can be read to row "),
                  std::string::npos)
            << run.output;
        EXPECT_EQ(Bytes(folder / "scan.tif"), bytes);
        EXPECT_FALSE(std::filesystem::exists(folder / "plan.dxf"));
    }
    // Most flips break the code; the cut strip always does.
    EXPECT_GE(refused, kSeeds / 2);
}

// Saving fails: the scan on disk stays byte for byte, no temporary is left beside it, and the
// job ends as failed. The open and rename failures are made with the immutable attribute, which
// binds root too; the write failure with a limit on the size of any file the host writes (its
// signal ignored, so that the write itself fails).
class SaveFailure : public ::testing::Test {
protected:
    static bool SetImmutable(const std::filesystem::path& path, bool on) {
        const std::string command =
            std::string("chattr ") + (on ? "+i " : "-i ") + path.string() + " 2>/dev/null";
        return std::system(command.c_str()) == 0;
    }

    // Runs the script with every file the host writes limited to `bytes` (0: no limit).
    static imagetest::RunResult RunLimited(const WorkFolder& folder,
                                           const std::vector<std::string>& script, rlim_t bytes) {
        if (bytes == 0) return folder.Run(script);
        rlimit old{};
        getrlimit(RLIMIT_FSIZE, &old);
        const auto oldSignal = std::signal(SIGXFSZ, SIG_IGN);
        rlimit limited = old;
        limited.rlim_cur = bytes;
        setrlimit(RLIMIT_FSIZE, &limited);
        auto run = folder.Run(script);
        setrlimit(RLIMIT_FSIZE, &old);
        std::signal(SIGXFSZ, oldSignal);
        return run;
    }
};

TEST_F(SaveFailure, LeavesTheOldFileAndNoTemporary) {
    struct Case {
        const char* name;
        bool lockFile;    // the target cannot be replaced
        bool lockFolder;  // the new file cannot be made beside the target
        rlim_t fileSizeLimit;
    };
    // Noise does not compress: the scan's file is far larger than the limit, the log and the
    // drawing far smaller.
    const Page noise = MakePage(1500, 1000, 100, [](int32_t x, int32_t y) {
        return ((uint32_t(x) * 73856093u) ^ (uint32_t(y) * 19349663u)) % 7 < 3;
    });
    const Page black = MakePage(300, 200, 100, [](int32_t, int32_t) { return true; });
    for (const Case& c : {Case{"rename", true, false, 0}, Case{"open", false, true, 0},
                          Case{"write", false, false, 64 * 1024}}) {
        SCOPED_TRACE(c.name);
        WorkFolder folder(std::string("savefail-") + c.name);
        const std::filesystem::path images = folder.Path() / "images";
        std::filesystem::create_directories(images);
        WriteTiff(c.fileSizeLimit ? noise : black, images / "scan.tif");
        const std::string before = Bytes(images / "scan.tif");
        ASSERT_GT(before.size(), c.fileSizeLimit);
        auto script = AttachAndActivate("images/scan.tif");
        script.insert(script.end(), {"GERASE", "W", "0.5,0.5", "1.5,1.5", "", "QSAVE", "plan.dxf"});
        const std::filesystem::path locked = c.lockFolder ? images : images / "scan.tif";
        const bool locking = c.lockFile || c.lockFolder;
        if (locking && !SetImmutable(locked, true))
            GTEST_SKIP() << "the file system has no immutable files";
        const auto run = RunLimited(folder, script, c.fileSizeLimit);
        if (locking) SetImmutable(locked, false);
        EXPECT_NE(run.exitStatus, 0) << run.output;
        EXPECT_NE(run.output.find("could not be saved"), std::string::npos) << run.output;
        EXPECT_EQ(Bytes(images / "scan.tif"), before);
        int32_t files = 0;
        for (const auto& entry : std::filesystem::directory_iterator(images)) {
            (void)entry;
            ++files;
        }
        EXPECT_EQ(files, 1);
    }
}

TEST_F(SaveFailure, KeepsTheEditsForASaveElsewhere) {
    WorkFolder folder("savefail-elsewhere");
    const std::filesystem::path images = folder.Path() / "images";
    std::filesystem::create_directories(images);
    const Page black = MakePage(300, 200, 100, [](int32_t, int32_t) { return true; });
    WriteTiff(black, images / "scan.tif");
    const std::string before = Bytes(images / "scan.tif");
    auto script = AttachAndActivate("images/scan.tif");
    script.insert(script.end(),
                  {"GERASE", "W", "0.505,0.505", "1.505,1.505", "", "GSAVE", "scan.tif", "Yes",
                   "GSAVE", (folder.Path() / "kept.tif").string()});
    if (!SetImmutable(images / "scan.tif", true))
        GTEST_SKIP() << "the file system has no immutable files";
    const auto run = folder.Run(script);
    SetImmutable(images / "scan.tif", false);
    // A file that cannot be written stops the job, so a script gets no further; at the terminal
    // the session goes on with the edits kept (tests/batch checks that a later save writes them).
    ASSERT_EQ(run.exitStatus, 1) << run.output;
    EXPECT_NE(run.output.find("could not be saved"), std::string::npos) << run.output;
    EXPECT_NE(run.output.find("cannot write"), std::string::npos) << run.output;
    EXPECT_EQ(Bytes(images / "scan.tif"), before);
    EXPECT_EQ(std::distance(std::filesystem::directory_iterator(images),
                            std::filesystem::directory_iterator()),
              1);
    EXPECT_FALSE(std::filesystem::exists(folder / "kept.tif"));
}

// The save dialog does not offer to replace a file that cannot be written: it says so and is
// shown again.
TEST_F(SaveFailure, TheSaveDialogRefusesAFileThatCannotBeWritten) {
    WorkFolder folder("savefail-dialog");
    const Page black = MakePage(300, 200, 100, [](int32_t, int32_t) { return true; });
    WriteTiff(black, folder / "scan.tif");
    WriteTiff(black, folder / "locked.tif");
    const std::string before = Bytes(folder / "locked.tif");
    auto script = AttachAndActivate("scan.tif");
    script.insert(script.end(),
                  {"GERASE", "W", "0.505,0.505", "1.505,1.505", "", "SETVAR", "FILEDIA", "1",
                   "GSAVE", "file = locked.tif", "accept", "ok", "file = other.tif", "accept"});
    if (!SetImmutable(folder / "locked.tif", true))
        GTEST_SKIP() << "the file system has no immutable files";
    const auto run = folder.Run(script);
    SetImmutable(folder / "locked.tif", false);
    ASSERT_EQ(run.exitStatus, 0) << run.output;
    EXPECT_NE(run.output.find("locked.tif cannot be written"), std::string::npos) << run.output;
    EXPECT_EQ(Bytes(folder / "locked.tif"), before);
    EXPECT_EQ(ReadTiff(folder / "other.tif").CountDifferences(black), 101 * 101);
}

}  // namespace
