// Random edit scripts through the real module in the real host, each command cut short by a
// cancel at a random one of its questions (or run to its end). After every command the host's
// image (written by GSAVE) must equal the toolkit's picture (copied whole to a file by GCUT), a
// cancelled selection must have changed no pixel, and at the end no pick clone may be left in
// the drawing. Some scripts end by erasing the current image entity and asking for another edit
// (which offers to make a new image).
//
// Pages are 600 x 400 pixels at 100 dpi attached at the origin, so a drawing unit is an inch.
#include <gtest/gtest.h>

#include <cstdio>
#include <filesystem>
#include <fstream>
#include <random>
#include <sstream>
#include <string>
#include <vector>

#include "image/script_harness.h"

namespace {

using imagetest::MakePage;
using imagetest::Page;
using imagetest::ReadTiff;
using imagetest::WorkFolder;
using imagetest::WriteTiff;

bool HostBuilt() {
    return std::string(ZUN_TEST_ZUNCAD).size() > 0;
}

// One command of a random script: its name and answers, and whether a cancel before its last
// answer must leave every pixel as it was.
struct Command {
    std::vector<std::string> lines;
    bool cancelKeepsPixels = false;
};

class RandomScript {
public:
    explicit RandomScript(uint32_t seed) : random_(seed) {}

    // A point inside the page, in inches, off the pixel edges.
    std::string Point() {
        std::uniform_int_distribution<int32_t> x(20, 580), y(20, 380);
        char text[32];
        std::snprintf(text, sizeof text, "%.3f,%.3f", x(random_) / 100.0 + 0.005,
                      y(random_) / 100.0 + 0.005);
        return text;
    }

    // A command that picks raster: its name and first answers, a pick ended by Enter, then
    // `rest`. A cancel anywhere before the last answer must leave the pixels alone.
    Command Picking(const std::vector<std::string>& start, const std::vector<std::string>& rest) {
        std::vector<std::string> lines = start;
        std::uniform_int_distribution<int32_t> option(0, 2);
        switch (option(random_)) {
            case 0:  // the option is named: the default is the one used last
                lines.insert(lines.end(), {"W", Point(), Point()});
                break;
            case 1:
                lines.insert(lines.end(), {"CR", Point(), Point()});
                break;
            default:
                lines.insert(lines.end(), {"WP", Point(), Point(), Point(), ""});
                break;
        }
        lines.push_back("");
        lines.insert(lines.end(), rest.begin(), rest.end());
        return {lines, true};
    }

    Command Next() {
        std::uniform_int_distribution<int32_t> pick(0, 14);
        switch (pick(random_)) {
            case 0:
                return Picking({"GERASE"}, {});
            case 1:
                return Picking({"GMOVE"}, {Point(), Point()});
            case 2:
                return Picking({"GCOPY"}, {Point(), Point()});
            case 3:
                return Picking({"GMIRROR"}, {Point(), "90", "Y"});
            case 4:
                return Picking({"GROTATE"}, {Point(), Choose({"30", "90", "315"}), ""});
            case 5:
                return Picking({"GSCALE"}, {Point(), Choose({"0.5,0.5", "1.5,1"})});
            case 6:
                return Picking({"GARRAY"}, {"R", "2", "2", "0.5", "0.3"});
            case 7:
                return {{"GRECTANGLE", "", Point(), Point()}, true};
            case 8:
                return {{"GLINE", "", Point(), Point(), ""}, false};
            case 9:
                return {{"GREFLCT", Choose({"H", "V"})}, false};
            case 10:
                return {{"GTURN", Choose({"90", "180", "270"})}, false};
            case 11:
                return {{"GINVERT"}, false};
            case 12:
                return {{"GSPECKL", "0.06", "", Point(), Point(), ""}, true};
            case 13:
                return Picking({"GCUT", "CU"}, {Point(), Point(), "B"});
            default:
                return {{"GUNDO"}, false};
        }
    }

    // How many lines of the command are given before the cancel; all of them for none.
    size_t CutAt(const Command& command) {
        std::uniform_int_distribution<size_t> at(1, command.lines.size());
        return at(random_);
    }

    bool OneIn(int32_t n) { return std::uniform_int_distribution<int32_t>(1, n)(random_) == 1; }

private:
    std::string Choose(const std::vector<std::string>& options) {
        std::uniform_int_distribution<size_t> at(0, options.size() - 1);
        return options[at(random_)];
    }

    std::mt19937 random_;
};

// Writes the host's image and the toolkit's whole picture to files of the step's number. The
// window of the copy reaches past the page in either orientation, padded or not.
void AppendCheck(std::vector<std::string>& script, int32_t step) {
    const std::string n = std::to_string(step);
    script.insert(script.end(), {"GSAVE", "host" + n + ".tif", "GCUT", "CO", "W", "-1,-1", "8,8",
                                 "", "-1,-1", "8,8", "F", "picture" + n + ".tif"});
}

int32_t CountImageEntities(const std::filesystem::path& dxf) {
    std::ifstream in(dxf);
    std::string line, previous;
    int32_t count = 0;
    while (std::getline(in, line)) {
        if (!line.empty() && line.back() == '\r') line.pop_back();
        if (previous == "  0" || previous == "0") count += line == "IMAGE";
        previous = line;
    }
    return count;
}

TEST(CancelProperty, HostImageFollowsThePictureWhateverIsCancelled) {
    if (!HostBuilt()) GTEST_SKIP() << "the host and the module are not built here";
    constexpr int32_t kScripts = 16;
    constexpr int32_t kCommands = 10;
    int32_t changingCommands = 0, keptCancels = 0, erasedEntities = 0;
    for (uint32_t seed = 1; seed <= kScripts; ++seed) {
        SCOPED_TRACE("seed " + std::to_string(seed));
        WorkFolder folder("cancel-property-" + std::to_string(seed));
        const Page page = MakePage(600, 400, 100, [](int32_t x, int32_t y) {
            return (x / 40 + y / 40) % 3 == 0 || (x % 97 < 3 && y % 89 < 50);
        });
        WriteTiff(page, folder / "page.tif");
        RandomScript random(seed);
        std::vector<std::string> script = {"GATTACH", "page.tif", "GACTIVE"};
        AppendCheck(script, 0);
        std::vector<bool> mustKeep(kCommands + 1, false);
        std::ostringstream story;
        for (int32_t step = 1; step <= kCommands; ++step) {
            const Command command = random.Next();
            const size_t given = random.CutAt(command);
            script.insert(script.end(), command.lines.begin(), command.lines.begin() + given);
            // A cancel inside a pick's own question goes back to the selection prompt, so
            // cancels follow until the command prompt takes one (where it does nothing).
            if (given < command.lines.size()) script.insert(script.end(), {"^C", "^C", "^C"});
            mustKeep[step] = command.cancelKeepsPixels && given < command.lines.size();
            story << step << ": " << command.lines[0] << " " << given << "/" << command.lines.size()
                  << "\n";
            AppendCheck(script, step);
        }
        const bool eraseEntity = random.OneIn(3);
        if (eraseEntity) script.insert(script.end(), {"ERASE", "ALL", "", "GERASE", "^C"});
        script.insert(script.end(), {"QSAVE", "plan.dxf"});
        SCOPED_TRACE(story.str());

        const auto run = folder.Run(script);
        ASSERT_EQ(run.exitStatus, 0) << run.output;
        Page before;
        for (int32_t step = 0; step <= kCommands; ++step) {
            SCOPED_TRACE("after command " + std::to_string(step));
            const std::string n = std::to_string(step);
            const Page host = ReadTiff(folder / ("host" + n + ".tif"));
            const Page picture = ReadTiff(folder / ("picture" + n + ".tif"));
            ASSERT_EQ(host.width, picture.width);
            ASSERT_EQ(host.height, picture.height);
            EXPECT_EQ(host.CountDifferences(picture), 0);
            if (step == 0) {
                EXPECT_EQ(host.CountDifferences(page), 0);
            }
            if (step > 0 && host.width == before.width && host.CountDifferences(before) != 0)
                ++changingCommands;
            keptCancels += mustKeep[step];
            if (mustKeep[step]) {
                ASSERT_EQ(host.width, before.width);
                EXPECT_EQ(host.CountDifferences(before), 0);
            }
            before = host;
        }
        EXPECT_EQ(CountImageEntities(folder / "plan.dxf"), eraseEntity ? 0 : 1);
        erasedEntities += eraseEntity;
    }
    // The scripts did edit, did cancel selections and did erase the entity.
    EXPECT_GT(changingCommands, kScripts);
    EXPECT_GT(keptCancels, kScripts / 2);
    EXPECT_GT(erasedEntities, 0);
}

}  // namespace
