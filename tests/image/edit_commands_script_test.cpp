// The raster edit commands through the real module in the real host: pages written by the test,
// a script of commands, the saved page read back and compared pixel by pixel with what the
// edit must give. Pages are 600 x 400 pixels at 100 dpi attached at the origin, so a drawing
// unit is an inch and pixel (x, y) covers x/100 .. (x+1)/100 across and 4 - (y+1)/100 .. 4 -
// y/100 up.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <regex>
#include <string>
#include <vector>

#include "image/script_harness.h"

namespace {

using imagetest::MakePage;
using imagetest::Page;
using imagetest::ReadTiff;
using imagetest::WorkFolder;
using imagetest::WriteTiff;

constexpr int32_t kWidth = 600;
constexpr int32_t kHeight = 400;
constexpr double kDpi = 100;

bool HostBuilt() {
    return std::string(ZUN_TEST_ZUNCAD).size() > 0;
}

Page BlackPage() {
    return MakePage(kWidth, kHeight, kDpi, [](int32_t, int32_t) { return true; });
}

// A white page with black boxes (x, y, side) in pixels.
Page BoxPage(const std::vector<std::vector<int32_t>>& boxes) {
    return MakePage(kWidth, kHeight, kDpi, [&](int32_t x, int32_t y) {
        for (const auto& b : boxes)
            if (x >= b[0] && x < b[0] + b[2] && y >= b[1] && y < b[1] + b[2]) return true;
        return false;
    });
}

// The script that attaches page.tif, makes it current, runs `body` and saves to each name of
// `saves` where the body says "SAVE name".
std::vector<std::string> Script(const std::vector<std::string>& body) {
    std::vector<std::string> lines = {"GATTACH", "page.tif", "GACTIVE"};
    for (const std::string& line : body) {
        if (line.rfind("SAVE ", 0) == 0) {
            lines.push_back("GSAVE");
            lines.push_back(line.substr(5));
        } else {
            lines.push_back(line);
        }
    }
    return lines;
}

class EditScript : public ::testing::Test {
protected:
    void SetUp() override {
        if (!HostBuilt()) GTEST_SKIP() << "the host and the module are not built here";
    }
};

TEST_F(EditScript, EraseExampleClearsExactlyTheWindowAndKeepsTheInput) {
    WorkFolder folder("erase-example");
    const Page page = BlackPage();
    WriteTiff(page, folder / "in.tif");
    const auto run = folder.RunFile(std::filesystem::path(ZUN_TEST_EXAMPLES) / "erase.scr",
                                    {"in.tif", "out.tif", "1.005,1.005", "2.005,2.005"});
    ASSERT_EQ(run.exitStatus, 0) << run.output;
    const Page out = ReadTiff(folder / "out.tif");
    ASSERT_EQ(out.width, kWidth);
    ASSERT_EQ(out.height, kHeight);
    EXPECT_EQ(out.dpi, kDpi);
    const Page expected = MakePage(kWidth, kHeight, kDpi, [](int32_t x, int32_t y) {
        return !(x >= 100 && x <= 200 && y >= 199 && y <= 299);
    });
    EXPECT_EQ(out.CountDifferences(expected), 0);
    EXPECT_EQ(int64_t{kWidth} * kHeight - out.CountInk(), 10201);
    EXPECT_EQ(ReadTiff(folder / "in.tif").CountDifferences(page), 0);
}

TEST_F(EditScript, APickOfNothingShowsNoStaleSystemError) {
    WorkFolder folder("stale-error");
    WriteTiff(MakePage(kWidth, kHeight, kDpi, [](int32_t, int32_t) { return false; }),
              folder / "page.tif");
    const auto run = folder.Run(Script({"GERASE", "CI", "1,1", "1.2,1", "1,1.2", ""}));
    EXPECT_NE(run.output.find("Nothing was selected"), std::string::npos) << run.output;
    EXPECT_EQ(run.output.find("No such file or directory"), std::string::npos) << run.output;
}

TEST_F(EditScript, ConvertExampleWritesTheFormatOfTheExtension) {
    WorkFolder folder("convert-example");
    const Page page = MakePage(kWidth, kHeight, kDpi,
                               [](int32_t x, int32_t y) { return (x / 7 + y / 5) % 3 == 0; });
    WriteTiff(page, folder / "in.tif");
    const auto script = std::filesystem::path(ZUN_TEST_EXAMPLES) / "convert.scr";
    auto run = folder.RunFile(script, {"in.tif", "page.png"});
    ASSERT_EQ(run.exitStatus, 0) << run.output;
    run = folder.RunFile(script, {"page.png", "back.tif"});
    ASSERT_EQ(run.exitStatus, 0) << run.output;
    std::ifstream png(folder / "page.png", std::ios::binary);
    char signature[4] = {};
    png.read(signature, 4);
    EXPECT_EQ(std::string(signature + 1, 3), "PNG");
    EXPECT_EQ(ReadTiff(folder / "back.tif").CountDifferences(page), 0);
    EXPECT_EQ(ReadTiff(folder / "in.tif").CountDifferences(page), 0);
}

TEST_F(EditScript, UndoRestoresAndASecondUndoErasesAgain) {
    WorkFolder folder("undo");
    const Page page = BlackPage();
    WriteTiff(page, folder / "page.tif");
    const auto run = folder.Run(Script({"GERASE", "1.005,1.005", "2.005,2.005", "", "GUNDO",
                                        "SAVE undone.tif", "GUNDO", "SAVE redone.tif"}));
    ASSERT_EQ(run.exitStatus, 0) << run.output;
    EXPECT_EQ(ReadTiff(folder / "undone.tif").CountDifferences(page), 0);
    EXPECT_EQ(ReadTiff(folder / "redone.tif").CountDifferences(page), 10201);
}

TEST_F(EditScript, MoveShiftsTheSelectionAndCopyKeepsItsSource) {
    WorkFolder folder("move-copy");
    WriteTiff(BoxPage({{120, 250, 20}}), folder / "page.tif");
    const auto run =
        folder.Run(Script({"GMOVE", "1.005,1.005", "2.005,2.005", "", "1.005,1.005", "1.505,1.255",
                           "SAVE moved.tif", "GCOPY", "1.005,1.005", "2.505,2.505", "",
                           "1.005,1.005", "1.005,0.805", "SAVE copied.tif"}));
    ASSERT_EQ(run.exitStatus, 0) << run.output;
    // Half an inch right and a quarter up: (+50, -25) pixels.
    EXPECT_EQ(ReadTiff(folder / "moved.tif").CountDifferences(BoxPage({{170, 225, 20}})), 0);
    EXPECT_EQ(
        ReadTiff(folder / "copied.tif").CountDifferences(BoxPage({{170, 225, 20}, {170, 245, 20}})),
        0);
}

TEST_F(EditScript, AWindowOverTheFeatureFindsItWhereverTheHostPutTheEntity) {
    // The box at x 1.2 to 1.4, y 1.3 to 1.5 goes where the host's command takes the entity; a
    // window around it there erases exactly its pixels, and the other box stays.
    struct Case {
        std::vector<std::string> host;
        const char* corner1;
        const char* corner2;
    };
    for (const Case& c : {Case{{"MOVE", "ALL", "", "0,0", "2,1"}, "3.1,2.2", "3.5,2.6"},
                          Case{{"SCALE", "ALL", "", "0,0", "2"}, "2.3,2.5", "2.9,3.1"},
                          Case{{"ROTATE", "ALL", "", "0,0", "90"}, "-1.6,1.1", "-1.2,1.5"}}) {
        SCOPED_TRACE(c.host[0]);
        WorkFolder folder("host-moved");
        WriteTiff(BoxPage({{120, 250, 20}, {400, 100, 20}}), folder / "page.tif");
        std::vector<std::string> body = c.host;
        body.insert(body.end(), {"GERASE", c.corner1, c.corner2, "", "SAVE erased.tif"});
        const auto run = folder.Run(Script(body));
        ASSERT_EQ(run.exitStatus, 0) << run.output;
        EXPECT_EQ(ReadTiff(folder / "erased.tif").CountDifferences(BoxPage({{400, 100, 20}})), 0);
    }
}

TEST_F(EditScript, CancelledSelectionChangesNoPixel) {
    WorkFolder folder("cancel");
    const Page page = BoxPage({{120, 250, 20}, {300, 100, 40}});
    WriteTiff(page, folder / "page.tif");
    // A window picked and then the command cancelled, in each of the edit commands; then a
    // window of nothing erased (Enter at once).
    const auto run =
        folder.Run(Script({"GERASE", "0,0", "6,4", "^C", "GMOVE", "0,0", "6,4", "", "^C", "GCOPY",
                           "W", "0,0", "6,4", "", "1,1", "^C", "GERASE", "", "SAVE same.tif"}));
    ASSERT_EQ(run.exitStatus, 0) << run.output;
    EXPECT_EQ(ReadTiff(folder / "same.tif").CountDifferences(page), 0);
}

TEST_F(EditScript, PolygonAndFencePicks) {
    WorkFolder folder("polygon");
    WriteTiff(BoxPage({{120, 250, 20}, {300, 100, 40}}), folder / "page.tif");
    // A polygon around the first box only, then a fence across the second.
    const auto run = folder.Run(Script({"GERASE", "WP", "1.1,1.1", "1.5,1.1", "1.5,1.6", "1.1,1.6",
                                        "", "", "SAVE polygon.tif", "GERASE", "F", "2.9,2.8",
                                        "3.5,2.8", "", "", "SAVE fence.tif"}));
    ASSERT_EQ(run.exitStatus, 0) << run.output;
    EXPECT_EQ(ReadTiff(folder / "polygon.tif").CountDifferences(BoxPage({{300, 100, 40}})), 0);
    // The fence picks the object it crosses.
    EXPECT_EQ(ReadTiff(folder / "fence.tif").CountInk(), 0);
}

TEST_F(EditScript, DespeckleExampleRemovesSpecksAndKeepsBlobs) {
    WorkFolder folder("despeckle");
    const std::vector<std::vector<int32_t>> specks = {{50, 50, 3}, {300, 100, 3}, {500, 300, 3}};
    const std::vector<std::vector<int32_t>> blobs = {{100, 200, 12}, {400, 250, 12}};
    std::vector<std::vector<int32_t>> all = specks;
    all.insert(all.end(), blobs.begin(), blobs.end());
    WriteTiff(BoxPage(all), folder / "in.tif");
    const auto run = folder.RunFile(std::filesystem::path(ZUN_TEST_EXAMPLES) / "despeckle.scr",
                                    {"in.tif", "out.tif", "0.06"});
    ASSERT_EQ(run.exitStatus, 0) << run.output;
    EXPECT_EQ(ReadTiff(folder / "out.tif").CountDifferences(BoxPage(blobs)), 0);
}

TEST_F(EditScript, SpeckleColourChoiceRemovesBlackSpecksOrFillsWhiteHoles) {
    // Specks of 3 pixels and blobs of 12 against a 0.06 inch (6 pixel) limit: black ones on a
    // white page for the black choice, white holes in a black page for the white choice.
    const std::vector<std::vector<int32_t>> specks = {{50, 50, 3}, {300, 100, 3}, {500, 300, 3}};
    const std::vector<std::vector<int32_t>> blobs = {{120, 250, 12}, {400, 60, 12}};
    std::vector<std::vector<int32_t>> all = specks;
    all.insert(all.end(), blobs.begin(), blobs.end());
    const Page white = BoxPage(all);
    const Page whiteAfter = BoxPage(blobs);
    const auto negative = [](const Page& page) {
        return MakePage(kWidth, kHeight, kDpi,
                        [&](int32_t x, int32_t y) { return !page.At(x, y); });
    };
    struct Case {
        const char* choice;
        Page before;
        Page after;
    };
    for (const Case& c : {Case{"B", white, whiteAfter}, Case{"BLACK", white, whiteAfter},
                          Case{"W", negative(white), negative(whiteAfter)}}) {
        WorkFolder folder(std::string("speckle-") + c.choice);
        WriteTiff(c.before, folder / "page.tif");
        const auto run = folder.Run(
            Script({"GSPECKL", "0.06", c.choice, "-1,-1", "100000,100000", "", "SAVE out.tif"}));
        ASSERT_EQ(run.exitStatus, 0) << run.output;
        EXPECT_EQ(ReadTiff(folder / "out.tif").CountDifferences(c.after), 0) << c.choice;
    }
}

TEST_F(EditScript, QuarterTurnKeepsTheEntitySizePerPixel) {
    // A 600 x 400 page at 100 dpi turned a quarter is 400 x 600 pixels: the entity becomes 4 x 6
    // units. The box at pixels (100..119, 50..69) is then at (50..69, 480..499), i.e. in the
    // drawing at x 0.5..0.7, y 1.0..1.2, and a window there erases all of it.
    WorkFolder folder("turn-size");
    WriteTiff(BoxPage({{100, 50, 20}}), folder / "page.tif");
    const auto run = folder.Run(
        Script({"GTURN", "90", "GERASE", "0.45,0.95", "0.75,1.25", "", "SAVE turned.tif"}));
    ASSERT_EQ(run.exitStatus, 0) << run.output;
    const Page turned = ReadTiff(folder / "turned.tif");
    ASSERT_EQ(turned.width, 400);
    ASSERT_EQ(turned.height, 600);
    EXPECT_EQ(turned.CountInk(), 0);
}

TEST_F(EditScript, WholeImageTurnFlipAndInvert) {
    WorkFolder folder("whole");
    // A page of 640 x 384 pixels (sides multiples of 32) with an asymmetric mark.
    const Page page = MakePage(640, 384, kDpi, [](int32_t x, int32_t y) {
        return (x >= 10 && x < 60 && y >= 20 && y < 30) || (x >= 10 && x < 20 && y < 100);
    });
    WriteTiff(page, folder / "page.tif");
    const auto run = folder.Run(Script(
        {"GINVERT", "SAVE inverted.tif", "GINVERT", "GREFLCT", "H", "SAVE rows.tif", "GREFLCT", "H",
         "GREFLCT", "V", "SAVE columns.tif", "GREFLCT", "V", "GTURN", "90", "SAVE turned.tif"}));
    ASSERT_EQ(run.exitStatus, 0) << run.output;
    const Page inverted = ReadTiff(folder / "inverted.tif");
    ASSERT_EQ(inverted.width, 640);
    const Page rows = ReadTiff(folder / "rows.tif");
    const Page columns = ReadTiff(folder / "columns.tif");
    const Page turned = ReadTiff(folder / "turned.tif");
    ASSERT_EQ(rows.height, 384);
    ASSERT_EQ(columns.width, 640);
    ASSERT_EQ(turned.width, 384);
    ASSERT_EQ(turned.height, 640);
    int64_t wrong = 0;
    for (int32_t y = 0; y < 384; ++y)
        for (int32_t x = 0; x < 640; ++x) {
            wrong += inverted.At(x, y) == page.At(x, y);
            wrong += rows.At(x, 383 - y) != page.At(x, y);
            wrong += columns.At(639 - x, y) != page.At(x, y);
            // A quarter turn counter-clockwise: the top row becomes the left column, read up.
            wrong += turned.At(y, 639 - x) != page.At(x, y);
        }
    EXPECT_EQ(wrong, 0);
}

TEST_F(EditScript, DrawnLineHasTheDefaultPenWidthAndRectangleFourSides) {
    WorkFolder folder("draw");
    // 300 dpi: the default pen of 0.01 inch is 3 pixels.
    const Page blank = MakePage(900, 600, 300, [](int32_t, int32_t) { return false; });
    WriteTiff(blank, folder / "page.tif");
    const auto run =
        folder.Run(Script({"GLINE", "", "0.5,1", "2.5,1", "", "SAVE line.tif", "GUNDO",
                           "GRECTANGLE", "", "0.5,0.5", "2.5,1.5", "SAVE rectangle.tif"}));
    ASSERT_EQ(run.exitStatus, 0) << run.output;
    const Page line = ReadTiff(folder / "line.tif");
    // Across the middle of the line: exactly 3 black pixels in the column.
    int32_t across = 0;
    for (int32_t y = 0; y < 600; ++y) across += line.At(450, y);
    EXPECT_EQ(across, 3);
    const Page rectangle = ReadTiff(folder / "rectangle.tif");
    int32_t sides = 0;
    for (int32_t y = 0; y < 600; ++y) sides += rectangle.At(450, y);
    for (int32_t x = 0; x < 900; ++x) sides += rectangle.At(x, 300);
    // Two horizontal sides crossed by the column, two vertical ones by the row, 3 pixels each.
    EXPECT_EQ(sides, 12);
}

// Measuring the pen width on white paper says why, takes the default pen and ends its line.
TEST_F(EditScript, MeasuringOnWhitePaperReportsAndFallsBackToTheDefaultPen) {
    WorkFolder folder("measure-white");
    WriteTiff(MakePage(900, 600, 300, [](int32_t, int32_t) { return false; }), folder / "page.tif");
    const auto run =
        folder.Run(Script({"GLINE", "M", "1,1", "0.5,1", "2.5,1", "", "SAVE line.tif"}));
    ASSERT_EQ(run.exitStatus, 0) << run.output;
    EXPECT_NE(run.output.find("no black pixel near the point."), std::string::npos) << run.output;
    const std::string fallback = "using the default pen width 0.254000.";
    const size_t at = run.output.find(fallback);
    ASSERT_NE(at, std::string::npos) << run.output;
    EXPECT_EQ(run.output[at + fallback.size()], '\n') << run.output.substr(at, 80);
    // The default pen of 0.01 inch at 300 dpi: 3 pixels across the drawn line.
    const Page line = ReadTiff(folder / "line.tif");
    int32_t across = 0;
    for (int32_t y = 0; y < 600; ++y) across += line.At(450, y);
    EXPECT_EQ(across, 3);
}

TEST_F(EditScript, AnArcDragStartingWhereTheLastEndedStillDraws) {
    // The arc drag remembers its last sample from one drag to the next; a drag whose answer is
    // that sample, or the origin it starts from, still draws its arc. Each arc below has radius
    // 1.25 or 1 inch; with the pen of 3 pixels its ink is about 3 x its length in pixels.
    struct Case {
        const char* what;
        std::vector<std::string> body;
        int32_t upper, lower;  // ink expected above and below row 200 (y = 2)
    } cases[] = {
        {"a lens of two arcs from 1,2 to 3,2",
         {"GARC", "0.03", "1,2", "2,2.5", "3,2", "GARC", "", "1,2", "2,1.5", "3,2"},
         695,
         695},
        {"a first arc ending at the origin", {"GARC", "0.03", "2,0", "1,1", "0,0"}, 0, 942},
    };
    for (const Case& c : cases) {
        WorkFolder folder("arc-drag");
        WriteTiff(MakePage(kWidth, kHeight, kDpi, [](int32_t, int32_t) { return false; }),
                  folder / "page.tif");
        std::vector<std::string> body = c.body;
        body.push_back("SAVE arcs.tif");
        const auto run = folder.Run(Script(body));
        ASSERT_EQ(run.exitStatus, 0) << run.output;
        const Page page = ReadTiff(folder / "arcs.tif");
        int64_t upper = 0, lower = 0;
        for (int32_t y = 0; y < kHeight; ++y)
            for (int32_t x = 0; x < kWidth; ++x) (y < 200 ? upper : lower) += page.At(x, y);
        EXPECT_NEAR(upper, c.upper, c.upper / 10 + 1) << c.what;
        EXPECT_NEAR(lower, c.lower, c.lower / 10 + 1) << c.what;
    }
}

TEST_F(EditScript, ArrayCutPasteCropAndSlice) {
    WorkFolder folder("array");
    WriteTiff(BoxPage({{120, 250, 20}}), folder / "page.tif");
    const auto run = folder.Run(Script({"GARRAY",
                                        "1.1,1.1",
                                        "1.5,1.6",
                                        "",
                                        "R",
                                        "2",
                                        "3",
                                        "0.5",
                                        "0.3",
                                        "SAVE array.tif",
                                        "GUNDO",
                                        "GCUT",
                                        "",
                                        "1.1,1.1",
                                        "1.5,1.6",
                                        "",
                                        "1.0,1.0",
                                        "1.6,1.7",
                                        "",
                                        "GPASTE",
                                        "",
                                        "3,3",
                                        "",
                                        "SAVE pasted.tif",
                                        "GCROP",
                                        "0,0",
                                        "3,4",
                                        "SAVE crop.tif",
                                        "GSLICE",
                                        "1.0,1.3",
                                        "5,1.3",
                                        "",
                                        "SAVE slice.tif"}));
    ASSERT_EQ(run.exitStatus, 0) << run.output;
    // Two rows half an inch apart going up, three columns 0.3 inch apart going right.
    std::vector<std::vector<int32_t>> copies;
    for (int32_t row = 0; row < 2; ++row)
        for (int32_t column = 0; column < 3; ++column)
            copies.push_back({120 + 30 * column, 250 - 50 * row, 20});
    EXPECT_EQ(ReadTiff(folder / "array.tif").CountDifferences(BoxPage(copies)), 0);
    // A copy to the paste buffer leaves the box; the paste adds a second one.
    const Page pasted = ReadTiff(folder / "pasted.tif");
    EXPECT_EQ(pasted.CountInk(), 800);
    EXPECT_TRUE(pasted.At(120, 250) && pasted.At(139, 269));
    // The crop keeps the left half of the page only.
    EXPECT_EQ(ReadTiff(folder / "crop.tif").CountDifferences(BoxPage({{120, 250, 20}})), 0);
    // The slice at 1.3 inches cuts the box's bottom row.
    const Page slice = ReadTiff(folder / "slice.tif");
    EXPECT_EQ(slice.CountInk(), 380);
    for (int32_t x = 120; x < 140; ++x) EXPECT_FALSE(slice.At(x, 269));
}

TEST_F(EditScript, WarpOnTheCommandLineMovesWhatLiesInsideThePairs) {
    WorkFolder folder("warp");
    WriteTiff(BoxPage({{240, 240, 20}}), folder / "page.tif");
    // Three pairs, each moved half an inch right: the page moves with them.
    const auto run = folder.Run(Script({"GWARP", "3", "1,1", "1.5,1", "4,1", "4.5,1", "2.5,3",
                                        "3,3", "SAVE warped.tif", "GWARP", "1"}));
    EXPECT_NE(run.output.find("at least two pairs"), std::string::npos) << run.output;
    EXPECT_EQ(ReadTiff(folder / "warped.tif").CountDifferences(BoxPage({{290, 240, 20}})), 0);
    // Enter at a target prompt takes the source itself: pairs that stay leave the page alone.
    const auto still =
        folder.Run(Script({"GWARP", "3", "1,1", "", "4,1", "", "2.5,3", "", "SAVE still.tif"}));
    ASSERT_EQ(still.exitStatus, 0) << still.output;
    EXPECT_EQ(ReadTiff(folder / "still.tif").CountDifferences(BoxPage({{240, 240, 20}})), 0);
}

TEST_F(EditScript, AutomaticPageStepsNeverBlankTheScan) {
    WorkFolder folder("page-steps");
    const Page page = BoxPage({{120, 250, 20}, {300, 100, 40}});
    WriteTiff(page, folder / "page.tif");
    // Whether the clean-up succeeds or fails on this straight page, the pixels must survive to
    // the next save.
    const auto run = folder.Run(Script({"GADESKEW", "GACLEAN", "SAVE after.tif"}));
    ASSERT_EQ(run.exitStatus, 0) << run.output;
    EXPECT_EQ(ReadTiff(folder / "after.tif").CountDifferences(page), 0);
}

// Half a letter page at 300 dpi whose rows of letters (18 x 26 blocks with a white counter, 70
// rows apart, with word gaps) fall two degrees to the right: the automatic deskew turns it, and
// the saved page shows the turn. Deskewing the straightened page again leaves it as it is.
TEST_F(EditScript, AutomaticDeskewSavesTheTurnedPageAndLeavesAStraightOneAsItIs) {
    WorkFolder folder("page-turn");
    constexpr int32_t kPageWidth = 2550, kPageHeight = 1650, kMargin = 250;
    constexpr int32_t kGlyphWidth = 18, kGlyphHeight = 26, kGlyphStep = 21, kLineStep = 70;
    const double slope = std::tan(2.0 * 3.14159265358979 / 180.0);
    const Page page = MakePage(kPageWidth, kPageHeight, 300, [&](int32_t x, int32_t y) {
        if (x < kMargin || x >= kPageWidth - kMargin) return false;
        const int32_t column = (x - kMargin) / kGlyphStep, gx = (x - kMargin) % kGlyphStep;
        if (gx >= kGlyphWidth || column % 7 == 3) return false;
        const int32_t left = kMargin + column * kGlyphStep;
        const int32_t down =
            y - kMargin - static_cast<int32_t>(std::lround((left - kPageWidth / 2) * slope));
        if (down < 0 || down >= kPageHeight - 2 * kMargin) return false;
        const int32_t gy = down % kLineStep;
        if (gy >= kGlyphHeight) return false;
        const bool counter = gx >= 3 && gx < kGlyphWidth - 3 && gy >= 3 && gy < kGlyphHeight - 3;
        return !counter;
    });
    WriteTiff(page, folder / "page.tif");
    const auto run =
        folder.Run(Script({"GADESKEW", "SAVE turned.tif", "GADESKEW", "SAVE again.tif"}));
    ASSERT_EQ(run.exitStatus, 0) << run.output;
    const Page turned = ReadTiff(folder / "turned.tif");
    EXPECT_GT(turned.CountDifferences(page), page.CountInk() / 2);
    EXPECT_NEAR(static_cast<double>(turned.CountInk()), static_cast<double>(page.CountInk()),
                page.CountInk() * 0.05);
    EXPECT_EQ(ReadTiff(folder / "again.tif").CountDifferences(turned), 0);
}

TEST_F(EditScript, ResizeKeepsTheContentInPlaceInTheDrawing) {
    WorkFolder folder("resize");
    WriteTiff(BoxPage({{120, 250, 20}}), folder / "page.tif");
    // The canvas grows to 7 x 5 inches from the origin: 100 rows are added at the top.
    const auto run = folder.Run(
        Script({"GRESIZE", "", "7,5", "SAVE resized.tif", "GERASE", "1.1,1.1", "1.5,1.6", "",
                "SAVE erased.tif", "GRESIZE", "", "0.19,3", "ok", "GRESIZE", "", "1400,3", "ok"}));
    ASSERT_EQ(run.exitStatus, 0) << run.output;
    const Page resized = ReadTiff(folder / "resized.tif");
    ASSERT_EQ(resized.width, 700);
    ASSERT_EQ(resized.height, 500);
    EXPECT_EQ(resized.CountDifferences(MakePage(
                  700, 500, kDpi,
                  [](int32_t x, int32_t y) { return x >= 120 && x < 140 && y >= 350 && y < 370; })),
              0);
    // A window over the same place in the drawing still finds the box.
    EXPECT_EQ(ReadTiff(folder / "erased.tif").CountInk(), 0);
    // 19 pixels is too narrow, 140000 too wide.
    EXPECT_NE(run.output.find("at least 20 pixels"), std::string::npos) << run.output;
    EXPECT_NE(run.output.find("too large"), std::string::npos) << run.output;
}

TEST_F(EditScript, SnapCommandsAndSnapSettings) {
    WorkFolder folder("snaps");
    WriteTiff(BoxPage({{120, 250, 20}}), folder / "page.tif");
    // A transparent snap that finds nothing asks once more and then leaves the interrupted
    // question waiting; the perpendicular snap only prints its notice.
    const auto run = folder.Run(
        Script({"LINE", "'REND", "5,3", "5,3", "'RPER", "0,0", "1,1", "", "GOSNAP", "END,MIDARC",
                "GAUTOSNAP", "5", "GAUTOSNAP", "1", "LINE", "0,0", "1,1", ""}));
    ASSERT_EQ(run.exitStatus, 0) << run.output;
    EXPECT_NE(run.output.find("No raster snap point found there"), std::string::npos);
    EXPECT_NE(run.output.find("Perpendicular Raster Snaps are not fully implemented."),
              std::string::npos);
    EXPECT_NE(run.output.find(": 5"), std::string::npos);
    // A snap name of nine characters is refused; asked again, the script does not answer with
    // its next line but ends with the reason.
    const auto refused = folder.Run(Script({"GOSNAP", "NINECHARS", "END"}));
    EXPECT_EQ(refused.exitStatus, 1) << refused.output;
    EXPECT_NE(refused.output.find(".scr:5: A snap name has at most 8 characters."),
              std::string::npos)
        << refused.output;
}

TEST_F(EditScript, TraceOffsetAndVectorOfARasterLine) {
    WorkFolder folder("trace");
    // A line 4 pixels thick across the middle of the page (rows 198 to 201, y = 2 inches).
    const Page page = MakePage(kWidth, kHeight, kDpi, [](int32_t x, int32_t y) {
        return x >= 100 && x < 500 && y >= 198 && y < 202;
    });
    WriteTiff(page, folder / "page.tif");
    const auto run =
        folder.Run(Script({"GTRACE",  "1.2,2", "4.8,2", "",        "SAVE traced.tif",
                           "LIST",    "L",     "",      "GOFFSET", "0.5",
                           "1.2,2",   "4.8,2", "3,3",   "",        "SAVE offset.tif",
                           "GVECTOR", "1.2,2", "4.8,2", "",        "SAVE vector.tif"}));
    ASSERT_EQ(run.exitStatus, 0) << run.output;
    // The trace leaves the raster and makes a line entity along it.
    EXPECT_EQ(ReadTiff(folder / "traced.tif").CountDifferences(page), 0);
    EXPECT_NE(run.output.find("LINE"), std::string::npos);
    EXPECT_NE(run.output.find(",2.0000,0.0000"), std::string::npos) << run.output;
    // The offset copies the traced part half an inch up, toward the side point.
    const Page offset = ReadTiff(folder / "offset.tif");
    int64_t copied = 0;
    for (int32_t y = 148; y < 152; ++y)
        for (int32_t x = 0; x < kWidth; ++x) copied += offset.At(x, y);
    EXPECT_GT(copied, 4 * 300);
    EXPECT_EQ(offset.CountInk(), page.CountInk() + copied);
    // The vector erases the traced raster and keeps the copy.
    const Page vector = ReadTiff(folder / "vector.tif");
    EXPECT_FALSE(vector.At(300, 199));
    EXPECT_TRUE(vector.At(300, 149));
}

// A wide line that rises a little is traced as a level line: its ends share their y.
TEST_F(EditScript, TraceStraightensANearlyLevelWideLine) {
    WorkFolder folder("trace-level");
    // 11 pixels thick, x 1 to 3 inches, its rows rising by 3 pixels from left to right.
    WriteTiff(MakePage(kWidth, kHeight, kDpi,
                       [](int32_t x, int32_t y) {
                           if (x < 100 || x >= 300) return false;
                           const int32_t top = 245 - 3 * (x - 100) / 200;
                           return y >= top && y < top + 11;
                       }),
              folder / "page.tif");
    for (const std::string command : {"GTRACE", "GVECTOR"}) {
        SCOPED_TRACE(command);
        const auto run = folder.Run(Script({command, "1.1,1.5", "2.9,1.5", "", "LIST", "L", ""}));
        ASSERT_EQ(run.exitStatus, 0) << run.output;
        const std::regex ends(
            R"(LINE .*\n +10: ([-0-9.]+),([-0-9.]+),.*\n +11: ([-0-9.]+),([-0-9.]+),)");
        std::smatch m;
        ASSERT_TRUE(std::regex_search(run.output, m, ends)) << run.output;
        EXPECT_EQ(m[2].str(), m[4].str()) << m[0];
        EXPECT_LT(std::stod(m[1]), 1.2);
        EXPECT_GT(std::stod(m[3]), 2.8);
    }
}

// A page with one raster line 4 pixels thick: x 1 to 5 inches, rows 198 to 201 (y = 2).
Page LinePage() {
    return MakePage(kWidth, kHeight, kDpi, [](int32_t x, int32_t y) {
        return x >= 100 && x < 500 && y >= 198 && y < 202;
    });
}

TEST_F(EditScript, OffsetThroughAPointPassesThroughIt) {
    WorkFolder folder("offset-through");
    const Page page = LinePage();
    WriteTiff(page, folder / "page.tif");
    // The through point (pixel 475, 129) lies within 10 pixels of the picked part's far end.
    const auto run =
        folder.Run(Script({"GOFFSET", "T", "1.2,2", "4.8,2", "4.75,2.705", "", "SAVE offset.tif"}));
    ASSERT_EQ(run.exitStatus, 0) << run.output;
    const Page offset = ReadTiff(folder / "offset.tif");
    EXPECT_TRUE(offset.At(475, 129));
    // The copy of the picked part (columns 120 to 480) moved straight up, not along the line.
    int32_t first = kWidth, last = -1;
    for (int32_t x = 0; x < kWidth; ++x)
        if (offset.At(x, 129)) {
            first = std::min(first, x);
            last = x;
        }
    EXPECT_EQ(first, 120);
    EXPECT_EQ(last, 480);
    EXPECT_EQ(offset.CountInk(), page.CountInk() + 4 * 361);
}

// Through is remembered like a distance: the next GOFFSET offers it, and Enter takes it.
TEST_F(EditScript, ThroughModeCarriesOverToTheNextOffset) {
    WorkFolder folder("offset-through-again");
    const Page page = LinePage();
    WriteTiff(page, folder / "page.tif");
    const auto run =
        folder.Run(Script({"GOFFSET", "0.3", "1.2,2", "4.8,2", "3,3", "",  //
                           "GOFFSET", "T", "1.2,2", "4.8,2", "4.75,2.705", "", "GOFFSET", "",
                           "1.2,2", "4.8,2", "4.75,1.205", "", "SAVE offset.tif"}));
    ASSERT_EQ(run.exitStatus, 0) << run.output;
    const size_t third = run.output.rfind("Offset distance or [Through]");
    ASSERT_NE(third, std::string::npos);
    const std::string offered = "Offset distance or [Through] <Through>:";
    EXPECT_EQ(run.output.compare(third, offered.size(), offered), 0)
        << run.output.substr(third, 60);
    EXPECT_NE(run.output.find("Through point", third), std::string::npos);
    const Page offset = ReadTiff(folder / "offset.tif");
    EXPECT_TRUE(offset.At(475, 129)) << "the first through point";
    EXPECT_TRUE(offset.At(475, 279)) << "the second through point, by Enter";
    EXPECT_FALSE(offset.At(300, 229)) << "no copy at the old distance below the line";
}

TEST_F(EditScript, EndSnapInsideAPointPromptAnswersTheLinesEnd) {
    WorkFolder folder("end-snap");
    WriteTiff(LinePage(), folder / "page.tif");
    // Picks near each end, off the line, answer LINE's point prompts with the ends themselves.
    const auto run = folder.Run(
        Script({"LINE", "'REND", "4.93,2.04", "'REND", "1.05,1.97", "", "LIST", "L", ""}));
    ASSERT_EQ(run.exitStatus, 0) << run.output;
    const size_t from = run.output.find("10: ");
    const size_t to = run.output.find("11: ");
    ASSERT_NE(from, std::string::npos) << run.output;
    ASSERT_NE(to, std::string::npos) << run.output;
    double x1 = 0, y1 = 0, x2 = 0, y2 = 0;
    ASSERT_EQ(std::sscanf(run.output.c_str() + from, "10: %lf,%lf", &x1, &y1), 2);
    ASSERT_EQ(std::sscanf(run.output.c_str() + to, "11: %lf,%lf", &x2, &y2), 2);
    EXPECT_NEAR(x1, 5.0, 0.03);
    EXPECT_NEAR(y1, 2.0, 0.03);
    EXPECT_NEAR(x2, 1.0, 0.03);
    EXPECT_NEAR(y2, 2.0, 0.03);
}

TEST_F(EditScript, SnapApertureFollowsTheViewOfTheAttachedImage) {
    // The view shows the attached page (6 x 4 inches), not the new drawing's limits (420 x 297),
    // so the aperture is 10/1024 of the view's 4.5 inches, at least 10 pixels: a pick 59 pixels
    // beyond the line's end finds nothing, one 4 pixels off the end answers it.
    WorkFolder folder("snap-aperture");
    WriteTiff(LinePage(), folder / "page.tif");
    const auto run =
        folder.Run(Script({"LINE", "'REND", "5.59,2", "5.03,2.02", "2,3", "", "LIST", "L", ""}));
    ASSERT_EQ(run.exitStatus, 0) << run.output;
    EXPECT_NE(run.output.find("No raster snap point found there"), std::string::npos) << run.output;
    const size_t from = run.output.find("10: ");
    ASSERT_NE(from, std::string::npos) << run.output;
    double x = 0, y = 0;
    ASSERT_EQ(std::sscanf(run.output.c_str() + from, "10: %lf,%lf", &x, &y), 2);
    EXPECT_NEAR(x, 5.0, 0.03);
    EXPECT_NEAR(y, 2.0, 0.03);
}

TEST_F(EditScript, AutomaticSnapAndImageInsertUnderAUserCoordinateSystem) {
    // With the UCS origin at 0.5,0 the pick 2.5,2.05 is the world point 3,2.05, half a pixel
    // above the raster line (rows 198 to 201, y 1.98 to 2.02): the nearest snap puts the line's
    // start on the line's top row, at world 3,2.01. The image's layer keeps its world origin.
    WorkFolder folder("ucs-snap");
    WriteTiff(LinePage(), folder / "page.tif");
    const std::string trace = (folder / "trace.txt").string();
    setenv("VODIRIDU", trace.c_str(), 1);
    std::vector<std::string> script = {"UCS", "0.5,0"};
    for (const std::string& line : Script({"GAUTOSNAP", "1", "SETVAR", "OSMODE", "512", "LINE",
                                           "2.5,2.05", "3.5,3", "", "LIST", "L", ""}))
        script.push_back(line);
    const auto run = folder.Run(script);
    unsetenv("VODIRIDU");
    ASSERT_EQ(run.exitStatus, 0) << run.output;
    const size_t from = run.output.find("10: ");
    ASSERT_NE(from, std::string::npos) << run.output;
    double x = 0, y = 0;
    ASSERT_EQ(std::sscanf(run.output.c_str() + from, "10: %lf,%lf", &x, &y), 2);
    EXPECT_NEAR(x, 3.0, 0.011);
    EXPECT_NEAR(y, 2.0, 0.021);
    std::ifstream in(trace);
    const std::string calls((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    EXPECT_NE(calls.find("G_XPOINT(&REDIT_LAYER_INSERT_ORIGIN(&aHandleLayerInsert)) = 0.000000;"),
              std::string::npos);
    EXPECT_EQ(calls.find("G_XPOINT(&REDIT_LAYER_INSERT_ORIGIN(&aHandleLayerInsert)) = 0.5"),
              std::string::npos);
}

TEST_F(EditScript, AnAlternatingRowPastedAcrossAWidenedPageArrivesWhole) {
    WorkFolder folder("wide-paste");
    WriteTiff(LinePage(), folder / "page.tif");
    // 9001 pixels wide; the middle row of the pasted strip has ink at every even column.
    constexpr int32_t kWide = 9001;
    WriteTiff(MakePage(kWide, 3, kDpi, [](int32_t x, int32_t y) { return y == 1 && x % 2 == 0; }),
              folder / "strip.tif");
    const auto run = folder.Run(
        Script({"GRESIZE", "", "90.01,4", "GPASTE", "F", "strip.tif", "0,1", "", "SAVE wide.tif"}));
    ASSERT_EQ(run.exitStatus, 0) << run.output;
    const Page wide = ReadTiff(folder / "wide.tif");
    ASSERT_EQ(wide.width, kWide);
    ASSERT_EQ(wide.height, kHeight);
    // The strip's lower edge sits at y = 1 (row 300); the line stays where it was.
    const Page expected = MakePage(kWide, kHeight, kDpi, [](int32_t x, int32_t y) {
        return (x >= 100 && x < 500 && y >= 198 && y < 202) || (y == 298 && x % 2 == 0);
    });
    EXPECT_EQ(wide.CountDifferences(expected), 0);
}

TEST_F(EditScript, RotateMirrorAndScaleTheSelection) {
    WorkFolder folder("transforms");
    WriteTiff(BoxPage({{120, 250, 20}}), folder / "page.tif");
    // The box covers 1.2 to 1.4 across and 1.3 to 1.5 up. A quarter turn about its lower left
    // corner keeping the source (Enter), a mirror about x = 2 deleting it, a scale by 2.
    const auto run = folder.Run(Script({"GROTATE",
                                        "1.1,1.1",
                                        "1.5,1.6",
                                        "",
                                        "1.2,1.3",
                                        "90",
                                        "",
                                        "SAVE rotated.tif",
                                        "GUNDO",
                                        "GMIRROR",
                                        "1.1,1.1",
                                        "1.5,1.6",
                                        "",
                                        "2,1",
                                        "90",
                                        "Y",
                                        "SAVE mirrored.tif",
                                        "GUNDO",
                                        "GSCALE",
                                        "1.1,1.1",
                                        "1.5,1.6",
                                        "",
                                        "1.2,1.3",
                                        "2,2",
                                        "SAVE scaled.tif"}));
    ASSERT_EQ(run.exitStatus, 0) << run.output;
    const Page rotated = ReadTiff(folder / "rotated.tif");
    EXPECT_EQ(rotated.CountInk(), 800);
    EXPECT_TRUE(rotated.At(130, 260) && rotated.At(110, 260));
    const Page mirrored = ReadTiff(folder / "mirrored.tif");
    EXPECT_EQ(mirrored.CountInk(), 400);
    EXPECT_FALSE(mirrored.At(130, 260));
    EXPECT_TRUE(mirrored.At(270, 260));
    EXPECT_EQ(ReadTiff(folder / "scaled.tif").CountDifferences(BoxPage({{120, 230, 40}})), 0);
}

TEST_F(EditScript, SelectionOptionsPickWhatTheyName) {
    // Box A covers 1.2 to 1.4 across and 1.3 to 1.5 up; box B 3.0 to 3.4 across, 2.6 to 3.0 up.
    const std::vector<int32_t> a = {120, 250, 20};
    const std::vector<int32_t> b = {300, 100, 40};
    struct Case {
        const char* what;
        std::vector<std::string> answers;  // after GERASE, before the Enter that ends it
        std::vector<std::vector<int32_t>> left;
    };
    const Case cases[] = {
        {"all", {"ALL"}, {}},
        {"window around A", {"1.1,1.2", "1.5,1.6"}, {b}},
        {"crossing window over part of A", {"CR", "1.3,1.4", "1.6,1.6"}, {b}},
        {"inside window around A", {"I", "1.1,1.2", "1.5,1.6"}, {b}},
        {"inside window over part of A", {"I", "1.3,1.4", "1.6,1.6"}, {a, b}},
        {"object at a point of A", {"O", "1.3,1.4"}, {b}},
        {"outside a window around A", {"OU", "1.1,1.2", "1.5,1.6"}, {a}},
        {"all, then remove a window around A", {"ALL", "R", "1.1,1.2", "1.5,1.6"}, {a}},
        {"two windows, the last undone", {"1.1,1.2", "1.5,1.6", "2.9,2.5", "3.5,3.1", "U"}, {b}},
        {"crossing polygon over part of B", {"CP", "3.1,2.7", "3.6,2.7", "3.6,3.2", ""}, {a}},
    };
    for (const Case& c : cases) {
        WorkFolder folder("options");
        WriteTiff(BoxPage({a, b}), folder / "page.tif");
        std::vector<std::string> body = {"GERASE"};
        body.insert(body.end(), c.answers.begin(), c.answers.end());
        body.push_back("");
        body.push_back("SAVE out.tif");
        const auto run = folder.Run(Script(body));
        ASSERT_EQ(run.exitStatus, 0) << c.what << "\n" << run.output;
        EXPECT_EQ(ReadTiff(folder / "out.tif").CountDifferences(BoxPage(c.left)), 0) << c.what;
    }
}

TEST_F(EditScript, ChangeLineRedrawsTheTracedLineToANewEnd) {
    WorkFolder folder("change");
    WriteTiff(
        MakePage(kWidth, kHeight, kDpi,
                 [](int32_t x, int32_t y) { return x >= 100 && x < 500 && y >= 198 && y < 202; }),
        folder / "page.tif");
    // The traced line goes; a new one runs from its first end to (4.8, 3) with its width.
    const auto run = folder.Run(Script({"GCLINE", "1.2,2", "4.8,2", "4.8,3", "", "SAVE out.tif"}));
    ASSERT_EQ(run.exitStatus, 0) << run.output;
    const Page out = ReadTiff(folder / "out.tif");
    EXPECT_FALSE(out.At(300, 200));
    EXPECT_TRUE(out.At(301, 150));
    EXPECT_TRUE(out.At(478, 101));
    // Outside the traced part the old raster stays.
    EXPECT_TRUE(out.At(105, 200));
}

TEST_F(EditScript, ArrayDialogMakesTheSameArray) {
    WorkFolder folder("array-dialog");
    WriteTiff(BoxPage({{120, 250, 20}}), folder / "page.tif");
    const auto run = folder.Run(Script({"SETVAR", "CMDDIA", "1", "GARRAY", "1.1,1.1", "1.5,1.6", "",
                                        "rows = 2", "columns = 3", "rowspacing = 0.5",
                                        "columnspacing = 0.3", "accept", "SAVE array.tif"}));
    ASSERT_EQ(run.exitStatus, 0) << run.output;
    std::vector<std::vector<int32_t>> copies;
    for (int32_t row = 0; row < 2; ++row)
        for (int32_t column = 0; column < 3; ++column)
            copies.push_back({120 + 30 * column, 250 - 50 * row, 20});
    EXPECT_EQ(ReadTiff(folder / "array.tif").CountDifferences(BoxPage(copies)), 0);
}

TEST_F(EditScript, CreateNeverTouchesAFileOfItsScratchName) {
    WorkFolder folder("create");
    // A user's own file that has the name the new image's scratch file would get.
    const Page mine = BoxPage({{10, 10, 5}});
    WriteTiff(mine, folder / "new100_200x100.tif");
    const auto run = folder.Run(
        {"GCREATE", "100", "", "2,1", "made.tif", "GCREATE", "100", "", "2,1", "^C", "GERASE"});
    // The second save is cancelled: nothing is current any more, so GERASE asks for an image.
    ASSERT_EQ(run.exitStatus, 1) << run.output;
    EXPECT_EQ(ReadTiff(folder / "new100_200x100.tif").CountDifferences(mine), 0);
    const Page made = ReadTiff(folder / "made.tif");
    EXPECT_EQ(made.width, 200);
    EXPECT_EQ(made.height, 100);
    EXPECT_EQ(made.CountInk(), 0);
    // Only the files the run meant to leave are there: no scratch file, numbered or not.
    int32_t files = 0;
    for (const auto& entry : std::filesystem::directory_iterator(folder.Path()))
        files += entry.path().extension() == ".tif" ? 1 : 0;
    EXPECT_EQ(files, 2);
}

TEST_F(EditScript, CreateThroughTheNewImageDialog) {
    WorkFolder folder("create-dialog");
    // The dialog knows the largest side: a script that accepts a page too long is stopped there.
    const auto refused = folder.Run({"SETVAR", "CMDDIA", "1", "GCREATE", "resolution = 100",
                                     "width = 200000", "height = 100", "accept"});
    EXPECT_NE(refused.exitStatus, 0);
    EXPECT_NE(refused.output.find("largest side 131056"), std::string::npos) << refused.output;
    EXPECT_NE(refused.output.find("a side is longer than the largest side"), std::string::npos);
    const auto run = folder.Run({"SETVAR", "CMDDIA", "1", "GCREATE", "resolution = 100",
                                 "width = 200", "height = 100", "accept", "made.tif"});
    ASSERT_EQ(run.exitStatus, 0) << run.output;
    const Page made = ReadTiff(folder / "made.tif");
    EXPECT_EQ(made.width, 200);
    EXPECT_EQ(made.height, 100);
    EXPECT_EQ(made.dpi, 100);
    EXPECT_FALSE(std::filesystem::exists(folder / "new100_200x100.tif"));
}

TEST_F(EditScript, CreateWithAPickedAreaOrCancelledInTheDialog) {
    WorkFolder folder("create-dialog-area");
    const auto run =
        folder.Run({"SETVAR", "CMDDIA", "1", "GCREATE", "cancel", "GCREATE", "resolution = 100",
                    "area = pick", "accept", "0,0", "2,1", "made.tif"});
    ASSERT_EQ(run.exitStatus, 0) << run.output;
    const Page made = ReadTiff(folder / "made.tif");
    EXPECT_EQ(made.width, 200);
    EXPECT_EQ(made.height, 100);
    EXPECT_EQ(made.dpi, 100);
}

}  // namespace
