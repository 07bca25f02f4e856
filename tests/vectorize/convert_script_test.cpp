// GCONVRT through the real module in the real host: a page drawn by the test is attached at the
// origin (a drawing unit is an inch, so a pixel is 1/300 unit at 300 dpi), vectorised as the
// example script does it, and the entities of the written drawing are read back.
#include <gtest/gtest.h>

#include <cmath>
#include <fstream>
#include <map>
#include <sstream>
#include <string>
#include <vector>

#include "image/script_harness.h"

namespace {

using imagetest::MakePage;
using imagetest::WorkFolder;
using imagetest::WriteTiff;

constexpr double kDpi = 300;
constexpr int32_t kStroke = 5;

// The entities of a DXF file: type, layer and the values of groups 10, 20, 11, 21, 40, 50, 51.
struct DxfEntity {
    std::string type, layer;
    std::map<int32_t, double> values;
};

std::vector<DxfEntity> ReadEntities(const std::filesystem::path& path) {
    std::ifstream in(path);
    std::vector<std::string> lines;
    for (std::string line; std::getline(in, line);) {
        while (!line.empty() && (line.back() == '\r' || line.back() == ' ')) line.pop_back();
        lines.push_back(line.substr(
            line.find_first_not_of(' ') == std::string::npos ? 0 : line.find_first_not_of(' ')));
    }
    std::vector<DxfEntity> entities;
    bool inEntities = false;
    for (size_t i = 0; i + 1 < lines.size(); i += 2) {
        const int32_t code = std::stoi(lines[i]);
        const std::string& value = lines[i + 1];
        if (code == 2 && value == "ENTITIES") inEntities = true;
        if (!inEntities) continue;
        if (code == 0) {
            if (value == "ENDSEC") break;
            entities.push_back({value, "", {}});
        } else if (!entities.empty() && code == 8) {
            entities.back().layer = value;
        } else if (!entities.empty() && (code == 10 || code == 20 || code == 11 || code == 21 ||
                                         code == 40 || code == 50 || code == 51)) {
            entities.back().values[code] = std::stod(value);
        }
    }
    return entities;
}

size_t Count(const std::vector<DxfEntity>& entities, const std::string& type) {
    size_t n = 0;
    for (const DxfEntity& e : entities) n += e.type == type;
    return n;
}

// The example's answers: the whole page, lines, angle mode none, promote alignments.
std::vector<std::string> ConvertScript(const std::string& lineStyles) {
    return {"SETVAR",   "FILEDIA", "0",     "GATTACH", "page.tif", "GACTIVE", "GCONVRT",
            "ALl",      "",        "Lines", "None",    "None",     "No",      "No",
            lineStyles, "Yes",     "",      "",        "Yes",      "DXFOUT",  "out.dxf"};
}

TEST(Convert, ARectangleAndACircleBecomeFourLinesAndACircle) {
    const auto ink = [](int32_t x, int32_t y) {
        const bool onRectangle =
            ((x >= 100 && x < 100 + kStroke) || (x >= 500 && x < 500 + kStroke))
                ? (y >= 100 && y < 405)
                : ((y >= 100 && y < 100 + kStroke) || (y >= 400 && y < 400 + kStroke)) &&
                      x >= 100 && x < 505;
        const double r = std::hypot(x + 0.5 - 800, y + 0.5 - 300);
        return onRectangle || std::fabs(r - 150) < kStroke / 2.0;
    };
    WorkFolder folder("rectangle");
    WriteTiff(MakePage(1000, 600, kDpi, ink), folder / "page.tif");
    const auto run = folder.Run(ConvertScript("No"));
    ASSERT_EQ(run.exitStatus, 0) << run.output;
    const auto entities = ReadEntities(folder / "out.dxf");
    EXPECT_EQ(Count(entities, "LINE"), 4u) << run.output;
    ASSERT_EQ(Count(entities, "CIRCLE"), 1u) << run.output;
    for (const DxfEntity& e : entities) {
        if (e.type != "CIRCLE") continue;
        EXPECT_NEAR(e.values.at(40) * kDpi, 150, 2);
        EXPECT_NEAR(e.values.at(10) * kDpi, 800, 2);
        EXPECT_EQ(e.layer, "0");
    }
    EXPECT_EQ(Count(entities, "IMAGE"), 1u);
}

TEST(Convert, AQuarterArcKeepsItsSideWithYUp) {
    // Centre (300, 500) pixels, radius 200: the quarter to the right of the centre and above it.
    const auto ink = [](int32_t x, int32_t y) {
        const double dx = x + 0.5 - 300, dy = 500 - (y + 0.5);
        return dx >= 0 && dy >= 0 && std::fabs(std::hypot(dx, dy) - 200) < kStroke / 2.0;
    };
    WorkFolder folder("arc");
    WriteTiff(MakePage(700, 700, kDpi, ink), folder / "page.tif");
    const auto run = folder.Run(ConvertScript("No"));
    ASSERT_EQ(run.exitStatus, 0) << run.output;
    const auto entities = ReadEntities(folder / "out.dxf");
    ASSERT_EQ(Count(entities, "ARC"), 1u) << run.output;
    for (const DxfEntity& e : entities) {
        if (e.type != "ARC") continue;
        EXPECT_NEAR(e.values.at(40) * kDpi, 200, 2);
        // The middle of the arc lies up and to the right of the centre.
        const double middle = (e.values.at(50) + e.values.at(51)) / 2 * M_PI / 180;
        EXPECT_NEAR(std::cos(middle), std::sqrt(0.5), 0.05);
        EXPECT_NEAR(std::sin(middle), std::sqrt(0.5), 0.05);
    }
}

TEST(Convert, DashesInLineGoToTheLinestyleLayer) {
    // Ten dashes of 40 pixels with gaps of 12.
    const auto ink = [](int32_t x, int32_t y) {
        if (y < 200 || y >= 200 + kStroke || x < 100) return false;
        const int32_t along = (x - 100) % 52;
        return x < 100 + 10 * 52 - 12 && along < 40;
    };
    WorkFolder folder("dashes");
    WriteTiff(MakePage(800, 400, kDpi, ink), folder / "page.tif");
    const auto run = folder.Run(ConvertScript("Yes"));
    ASSERT_EQ(run.exitStatus, 0) << run.output;
    const auto entities = ReadEntities(folder / "out.dxf");
    ASSERT_EQ(Count(entities, "LINE"), 1u) << run.output;
    for (const DxfEntity& e : entities) {
        if (e.type == "LINE") {
            EXPECT_EQ(e.layer, "ZunLinestyles");
        }
    }
}

// Records hold pixels up to 65535: a page with ink beyond that, across or down, is refused with
// the reason and the script stops before it saves; a page as wide whose ink lies within is
// converted.
TEST(Convert, InkBeyondTheRecordsFailsTheJobWithItsReason) {
    struct Case {
        const char* name;
        int32_t width, height, inkX, inkY;
        int32_t exitStatus;
    };
    const Case cases[] = {
        {"beyond across", 65600, 40, 65540, 10, 1},
        {"beyond down", 40, 65600, 10, 65540, 1},
        {"within a wide page", 65600, 40, 100, 10, 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const auto ink = [&c](int32_t x, int32_t y) {
            return x >= c.inkX && x < c.inkX + 20 && y >= c.inkY && y < c.inkY + 20 &&
                   (x - c.inkX < kStroke || y - c.inkY < kStroke);
        };
        WorkFolder folder("huge");
        WriteTiff(MakePage(c.width, c.height, kDpi, ink), folder / "page.tif");
        const auto run = folder.Run(ConvertScript("No"));
        EXPECT_EQ(run.exitStatus, c.exitStatus) << run.output;
        EXPECT_EQ(std::filesystem::exists(folder / "out.dxf"), c.exitStatus == 0);
        if (c.exitStatus != 0)
            EXPECT_NE(run.output.find("the conversion failed: the page has ink beyond pixel 65535"),
                      std::string::npos)
                << run.output;
        else
            EXPECT_EQ(Count(ReadEntities(folder / "out.dxf"), "LINE"), 2u) << run.output;
    }
}

}  // namespace
