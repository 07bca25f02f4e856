// GBURN through the real host and module: small drawings burnt into a new image over a window,
// the image read back, and the drawing written out to see which entities the run kept.
//
// The drawings are made with a reference DXF writer: `grid.dxf` inserts a block of a line, a
// circle and an arc (base point 0.1,0.1) at 0.2,0.2 in 2 columns 0.8 apart and 4 rows 0.5
// apart; `line.dxf` holds one line from 0.5,0.5 to 1.5,0.5; `hatch_dimension.dxf` a 45 degree
// pattern hatch over the square 0.2..0.8 and a linear dimension from x 1.0 to 1.8; `ring.dxf` a
// closed 2D polyline of the two vertices 0.5,0.5 and 1.5,0.5 with bulge 1 on both (a circle of
// radius 0.5 about 1,0.5) and a short line; `multiline.dxf` a multiline from 0.2,0.2 to 1.8,0.2
// and a line from 0.2,0.8 to 1.8,0.8; `linetype_text.dxf` and `linetype_shape.dxf` a horizontal
// line at y 0.5 and a vertical one at x 3 (y 0.1 to 1.9) in a complex linetype of dash 0.5,
// gap 0.2, gap 0.25 with the text "GAS" (or the shape of the letter A) after the first gap,
// offset by (-0.1, -0.05) along and across the line; `hatch_then_polyline.dxf` a pattern hatch
// followed by a 2D polyline of three vertices, the drawing's last entity; `leader.dxf` a leader
// through 0.2,0.2 (its arrow tip), 1.0,0.8 and 1.8,0.8 with arrowheads 0.18 long.
#include <gtest/gtest.h>

#include <fstream>
#include <sstream>
#include <string>
#include <vector>

#include "image/script_harness.h"

namespace {

using imagetest::Page;
using imagetest::ReadTiff;
using imagetest::WorkFolder;

const std::string kDrawings = ZUN_TEST_DRAWINGS;

// A new image over the window at the resolution, then GBURN with the keep answer.
std::vector<std::string> BurnScript(const std::string& drawing, const std::string& corner,
                                    const std::string& dpi, const std::string& keep) {
    return {"OPEN",     kDrawings + "/" + drawing,
            "GCREATE",  dpi,
            "0,0",      corner,
            "made.tif", "GBURN",
            "",         keep,
            "GSAVE",    "",
            "Yes",      "DXFOUT",
            "out.dxf"};
}

std::string ReadText(const std::filesystem::path& path) {
    std::ifstream in(path);
    std::stringstream text;
    text << in.rdbuf();
    return text.str();
}

// Entities of the kind in the drawing's ENTITIES section.
int32_t CountEntities(const std::string& dxf, const std::string& kind) {
    const size_t start = dxf.find("ENTITIES");
    const size_t end = dxf.find("ENDSEC", start);
    int32_t count = 0;
    const std::string needle = "\n" + kind + "\n";
    for (size_t at = dxf.find(needle, start); at != std::string::npos && at < end;
         at = dxf.find(needle, at + 1))
        ++count;
    return count;
}

// Ink within `radius` pixels of a drawing point (100 dpi, drawing inches, image from y 0 up).
bool InkNear(const Page& page, double x, double y, double dpi, int32_t radius = 2) {
    const int32_t column = static_cast<int32_t>(x * dpi);
    const int32_t row = page.height - static_cast<int32_t>(y * dpi);
    for (int32_t r = row - radius; r <= row + radius; ++r)
        for (int32_t c = column - radius; c <= column + radius; ++c)
            if (r >= 0 && c >= 0 && r < page.height && c < page.width && page.At(c, r)) return true;
    return false;
}

TEST(Burn, MultipleInsertIsCountedAndDrawnCellByCell) {
    WorkFolder folder("burn-grid");
    const auto run = folder.Run(BurnScript("grid.dxf", "2,4", "100", "Yes"));
    ASSERT_EQ(run.exitStatus, 0) << run.output;
    EXPECT_NE(run.output.find(" 24 entities."), std::string::npos) << run.output;
    const Page page = ReadTiff(folder / "made.tif");
    ASSERT_EQ(page.width, 200);
    ASSERT_EQ(page.height, 400);
    for (int32_t row = 0; row < 4; ++row) {
        for (int32_t column = 0; column < 2; ++column) {
            const double x = 0.2 + column * 0.8;
            const double y = 0.2 + row * 0.5;
            // The line's middle, the circle's left and the arc's top.
            EXPECT_TRUE(InkNear(page, x + 0.1, y, 100)) << row << "," << column;
            EXPECT_TRUE(InkNear(page, x + 0.05, y + 0.1, 100)) << row << "," << column;
            EXPECT_TRUE(InkNear(page, x + 0.1, y + 0.18, 100)) << row << "," << column;
        }
    }
    // Nothing where no cell is.
    EXPECT_FALSE(InkNear(page, 1.8, 3.5, 100, 5));
    EXPECT_EQ(CountEntities(ReadText(folder / "out.dxf"), "INSERT"), 1);
}

TEST(Burn, KeepAnswerDecidesWhetherTheEntityStays) {
    struct Case {
        const char* answer;
        int32_t lines;
    };
    // Enter is No: the line is erased once burnt.
    const Case cases[] = {{"Yes", 1}, {"No", 0}, {"", 0}};
    for (const Case& c : cases) {
        WorkFolder folder(std::string("burn-keep-") + (c.answer[0] ? c.answer : "enter"));
        const auto run = folder.Run(BurnScript("line.dxf", "2,1", "100", c.answer));
        ASSERT_EQ(run.exitStatus, 0) << run.output;
        const Page page = ReadTiff(folder / "made.tif");
        EXPECT_TRUE(InkNear(page, 1.0, 0.5, 100, 1)) << c.answer;
        EXPECT_FALSE(InkNear(page, 1.0, 0.8, 100, 3)) << c.answer;
        EXPECT_EQ(CountEntities(ReadText(folder / "out.dxf"), "LINE"), c.lines) << c.answer;
    }
}

TEST(Burn, CancelAtTheKeepQuestionDrawsAndErasesNothing) {
    WorkFolder folder("burn-cancel");
    const auto run = folder.Run(BurnScript("line.dxf", "2,1", "100", "^C"));
    const Page page = ReadTiff(folder / "made.tif");
    EXPECT_EQ(page.CountInk(), 0) << run.output;
    EXPECT_EQ(CountEntities(ReadText(folder / "out.dxf"), "LINE"), 1) << run.output;
}

TEST(Burn, PatternHatchAndDimensionAreExplodedDrawnAndRestored) {
    WorkFolder folder("burn-hatch");
    const auto run = folder.Run(BurnScript("hatch_dimension.dxf", "2,1", "200", "Yes"));
    ASSERT_EQ(run.exitStatus, 0) << run.output;
    EXPECT_EQ(run.output.find("Some of the drawing could not be done"), std::string::npos)
        << run.output;
    const Page page = ReadTiff(folder / "made.tif");
    // The 45 degree lines, 0.0625 apart, cross the middle row of the square about every 0.09.
    const int32_t row = page.height - 100;
    int32_t runs = 0;
    for (int32_t c = 41; c < 160; ++c) runs += page.At(c, row) && !page.At(c - 1, row) ? 1 : 0;
    EXPECT_GE(runs, 6) << run.output;
    EXPECT_FALSE(InkNear(page, 0.1, 0.5, 200, 3));
    // The dimension's extension lines.
    EXPECT_TRUE(InkNear(page, 1.0, 0.5, 200, 1));
    EXPECT_TRUE(InkNear(page, 1.8, 0.5, 200, 1));
    // Both are kept, and their pieces are gone again.
    const std::string dxf = ReadText(folder / "out.dxf");
    EXPECT_EQ(CountEntities(dxf, "HATCH"), 1);
    EXPECT_EQ(CountEntities(dxf, "DIMENSION"), 1);
    EXPECT_EQ(CountEntities(dxf, "LINE"), 0);
}

TEST(Burn, PiecesOfAnExplodeAreTheOnlyEntitiesErased) {
    // The explode's pieces follow the drawing's last entity; the vertices of that polyline come
    // between them and are its own.
    WorkFolder folder("burn-after-polyline");
    const auto run = folder.Run(BurnScript("hatch_then_polyline.dxf", "2,1", "200", "Yes"));
    ASSERT_EQ(run.exitStatus, 0) << run.output;
    const std::string dxf = ReadText(folder / "out.dxf");
    EXPECT_EQ(CountEntities(dxf, "VERTEX"), 3);
    EXPECT_EQ(CountEntities(dxf, "HATCH"), 1);
    EXPECT_EQ(CountEntities(dxf, "LINE"), 0);
    EXPECT_TRUE(InkNear(ReadTiff(folder / "made.tif"), 1.5, 0.8, 200, 2));
}

TEST(Burn, OneUndoRestoresThePixels) {
    WorkFolder folder("burn-undo");
    auto script = BurnScript("line.dxf", "2,1", "100", "Yes");
    script.insert(script.begin() + 10, "GUNDO");
    const auto run = folder.Run(script);
    ASSERT_EQ(run.exitStatus, 0) << run.output;
    EXPECT_EQ(ReadTiff(folder / "made.tif").CountInk(), 0) << run.output;
}

TEST(Burn, RubbingAlongTheEntityTakesTheBurntPixelsAndKeepsIt) {
    // GRUB selects the raster along the chosen entities in the run's select mode.
    WorkFolder folder("burn-rub");
    auto script = BurnScript("line.dxf", "2,1", "100", "Yes");
    // The line's handle in line.dxf.
    script.insert(script.begin() + 10, {"GRUB", "#2F", "", ""});
    const auto run = folder.Run(script);
    ASSERT_EQ(run.exitStatus, 0) << run.output;
    EXPECT_NE(run.output.find("Working on the page... 1 entities."), std::string::npos)
        << run.output;
    EXPECT_EQ(ReadTiff(folder / "made.tif").CountInk(), 0) << run.output;
    EXPECT_EQ(CountEntities(ReadText(folder / "out.dxf"), "LINE"), 1);
}

TEST(Burn, ClosingSegmentOfA2dPolylineKeepsItsBulge) {
    WorkFolder folder("burn-ring");
    const auto run = folder.Run(BurnScript("ring.dxf", "2,1", "200", "Yes"));
    ASSERT_EQ(run.exitStatus, 0) << run.output;
    const Page page = ReadTiff(folder / "made.tif");
    // Both halves of the circle, and no chord across its middle.
    EXPECT_TRUE(InkNear(page, 1.0, 0.0 + 0.01, 200, 2));
    EXPECT_TRUE(InkNear(page, 1.0, 1.0 - 0.01, 200, 2));
    EXPECT_TRUE(InkNear(page, 1.0 + 0.5 * 0.7071, 0.5 - 0.5 * 0.7071, 200, 2));
    EXPECT_TRUE(InkNear(page, 1.0 - 0.5 * 0.7071, 0.5 + 0.5 * 0.7071, 200, 2));
    EXPECT_FALSE(InkNear(page, 1.0, 0.5, 200, 5));
}

TEST(Burn, EntityTheHostCannotExplodeFailsAndStays) {
    WorkFolder folder("burn-unexploded");
    const auto run = folder.Run(BurnScript("multiline.dxf", "2,1", "100", "No"));
    ASSERT_EQ(run.exitStatus, 0) << run.output;
    // The run reports the failure once and erases only what it drew.
    EXPECT_NE(run.output.find("Some of the drawing could not be done"), std::string::npos)
        << run.output;
    const std::string dxf = ReadText(folder / "out.dxf");
    EXPECT_EQ(CountEntities(dxf, "MLINE"), 1);
    EXPECT_EQ(CountEntities(dxf, "LINE"), 0);
    const Page page = ReadTiff(folder / "made.tif");
    EXPECT_TRUE(InkNear(page, 1.0, 0.8, 100, 1));
}

// Ink in the drawing rectangle, pixels at 200 dpi on a 2 inch high image.
int32_t InkIn(const Page& page, double x1, double y1, double x2, double y2) {
    int32_t count = 0;
    for (int32_t r = page.height - static_cast<int32_t>(y2 * 200);
         r < page.height - static_cast<int32_t>(y1 * 200); ++r)
        for (int32_t c = static_cast<int32_t>(x1 * 200); c < static_cast<int32_t>(x2 * 200); ++c)
            count += page.At(c, r) ? 1 : 0;
    return count;
}

TEST(Burn, ComplexLinetypeElementsTurnWithTheLine) {
    for (const char* kind : {"text", "shape"}) {
        WorkFolder folder(std::string("burn-linetype-") + kind);
        const auto run =
            folder.Run(BurnScript(std::string("linetype_") + kind + ".dxf", "4,2", "200", "Yes"));
        ASSERT_EQ(run.exitStatus, 0) << run.output;
        const Page page = ReadTiff(folder / "made.tif");
        // Along the horizontal line the glyphs stand above it, in the gaps.
        EXPECT_GT(InkIn(page, 0.2, 0.52, 3.8, 0.56), 20) << kind;
        // On the vertical line they lie across it, not beside it where an unturned offset
        // would put them.
        EXPECT_GT(InkIn(page, 2.93, 0.6, 2.985, 1.4), 10) << kind;
        EXPECT_EQ(InkIn(page, 2.78, 0.6, 2.91, 1.7), 0) << kind;
    }
}

TEST(Burn, LeaderIsDrawnWithItsArrowhead) {
    WorkFolder folder("burn-leader");
    const auto run = folder.Run(BurnScript("leader.dxf", "2,1", "200", "Yes"));
    ASSERT_EQ(run.exitStatus, 0) << run.output;
    const Page page = ReadTiff(folder / "made.tif");
    EXPECT_TRUE(InkNear(page, 0.6, 0.5, 200, 1));
    EXPECT_TRUE(InkNear(page, 1.4, 0.8, 200, 1));
    // Two thirds of the way from the tip to the arrowhead's base it is about 4 pixels wide,
    // filled across the line.
    EXPECT_GE(InkIn(page, 0.29, 0.265, 0.305, 0.28), 6);
    EXPECT_EQ(CountEntities(ReadText(folder / "out.dxf"), "LEADER"), 1);
}

TEST(Burn, ExampleScriptLeavesTheDrawingUntouched) {
    WorkFolder folder("burn-example");
    const std::string drawing = (folder / "in.dxf").string();
    std::filesystem::copy_file(kDrawings + "/line.dxf", drawing);
    const std::string before = ReadText(drawing);
    const auto run = folder.RunFile(std::string(ZUN_TEST_EXAMPLES) + "/burn.scr",
                                    {drawing, "out.tif", "0,0", "2,1", "200"});
    ASSERT_EQ(run.exitStatus, 0) << run.output;
    const Page page = ReadTiff(folder / "out.tif");
    EXPECT_EQ(page.width, 400);
    EXPECT_TRUE(InkNear(page, 1.0, 0.5, 200, 1));
    EXPECT_EQ(ReadText(drawing), before);
}

// ---- hostile drawings, written here group by group

// A drawing of the blocks (name and groups of their entities) and the top-level entities.
std::string HandMadeDxf(const std::vector<std::pair<std::string, std::string>>& blocks,
                        const std::string& entities) {
    std::string out = "0\nSECTION\n2\nBLOCKS\n";
    for (const auto& [name, inside] : blocks)
        out += "0\nBLOCK\n8\n0\n2\n" + name + "\n70\n0\n10\n0\n20\n0\n30\n0\n3\n" + name + "\n" +
               inside + "0\nENDBLK\n8\n0\n";
    return out + "0\nENDSEC\n0\nSECTION\n2\nENTITIES\n" + entities + "0\nENDSEC\n0\nEOF\n";
}

std::string LineGroups(double x1, double y1, double x2, double y2) {
    return "0\nLINE\n8\n0\n10\n" + std::to_string(x1) + "\n20\n" + std::to_string(y1) + "\n11\n" +
           std::to_string(x2) + "\n21\n" + std::to_string(y2) + "\n";
}

std::string InsertGroups(const std::string& block, double x = 0, const std::string& array = "") {
    return "0\nINSERT\n8\n0\n2\n" + block + "\n10\n" + std::to_string(x) + "\n20\n0\n" + array;
}

// GBURN of a drawing written into the folder; the host is stopped when it runs past 30 s.
imagetest::RunResult BurnHandMade(WorkFolder& folder, const std::string& dxf) {
    { std::ofstream(folder / "in.dxf") << dxf; }
    folder.SetTimeLimit(30);
    std::vector<std::string> script = BurnScript("", "2,2", "100", "Yes");
    script[1] = (folder / "in.dxf").string();
    return folder.Run(script);
}

// A block inside itself, directly or through another, is refused where it is met; the rest of
// the drawing is burnt.
TEST(Burn, BlockInsideItselfIsRefusedAndTheRestDrawn) {
    const std::string line = LineGroups(0.1, 0.1, 0.5, 0.1);
    const struct {
        const char* name;
        std::vector<std::pair<std::string, std::string>> blocks;
    } cases[] = {
        {"self", {{"A", line + InsertGroups("A", 0.2) + InsertGroups("a", 0.4)}}},
        {"cycle", {{"A", line + InsertGroups("B")}, {"B", InsertGroups("A", 0.2)}}},
    };
    for (const auto& c : cases) {
        WorkFolder folder(std::string("burn-") + c.name);
        const auto run = BurnHandMade(
            folder, HandMadeDxf(c.blocks, InsertGroups("A") + LineGroups(1.0, 1.5, 1.8, 1.5)));
        ASSERT_FALSE(run.timedOut) << c.name;
        ASSERT_EQ(run.exitStatus, 0) << c.name << run.output;
        EXPECT_NE(run.output.find("The block A inserts itself"), std::string::npos) << run.output;
        const Page page = ReadTiff(folder / "made.tif");
        EXPECT_TRUE(InkNear(page, 1.4, 1.5, 100, 1)) << c.name;
        EXPECT_TRUE(InkNear(page, 0.3, 0.1, 100, 1)) << c.name;
    }
}

// The drawing's own walkers (extents, the picture of PNGOUT) pass over a block met inside itself
// too: with two references to itself at every level they would otherwise never end.
TEST(Burn, OtherWalkersOfBlocksPassOverABlockInsideItself) {
    WorkFolder folder("png-self");
    {
        std::ofstream(folder / "in.dxf")
            << HandMadeDxf({{"A", LineGroups(0.1, 0.1, 0.5, 0.1) + InsertGroups("A", 0.2) +
                                      InsertGroups("A", 0.4)}},
                           InsertGroups("A"));
    }
    folder.SetTimeLimit(30);
    const auto run = folder.Run({"OPEN", (folder / "in.dxf").string(), "PNGOUT", "out.png", ""});
    ASSERT_FALSE(run.timedOut) << run.output;
    EXPECT_EQ(run.exitStatus, 0) << run.output;
    EXPECT_TRUE(std::filesystem::exists(folder / "out.png"));
}

// Blocks whose cells multiply past any real drawing are refused at once, and nothing is drawn.
TEST(Burn, CountPastTheLimitIsRefusedBeforeDrawing) {
    std::vector<std::pair<std::string, std::string>> tree;
    for (int level = 0; level < 40; ++level) {
        const std::string next = "L" + std::to_string(level + 1);
        tree.push_back(
            {"L" + std::to_string(level), InsertGroups(next) + InsertGroups(next, 0.001)});
    }
    tree.push_back({"L40", LineGroups(0.1, 0.1, 0.5, 0.1)});
    const std::string line = LineGroups(0.1, 0.1, 0.5, 0.1);
    const struct {
        const char* name;
        std::string dxf;
    } cases[] = {
        {"tree", HandMadeDxf(tree, InsertGroups("L0"))},
        {"array",
         HandMadeDxf({{"P", line}},
                     InsertGroups("P", 0, "70\n32767\n71\n32767\n44\n0.001\n45\n0.001\n"))},
    };
    for (const auto& c : cases) {
        WorkFolder folder(std::string("burn-") + c.name);
        const auto run = BurnHandMade(folder, c.dxf);
        ASSERT_FALSE(run.timedOut) << c.name;
        EXPECT_NE(run.output.find("more than 100000000 entities"), std::string::npos) << run.output;
        EXPECT_EQ(ReadTiff(folder / "made.tif").CountInk(), 0) << c.name;
    }
}

// Angles and parameters of 1e300 are numbers too: the curve is drawn (or left out) at once.
TEST(Burn, HugeAnglesAndParametersEndTheirLoops) {
    const char* const curves[] = {
        "0\nARC\n8\n0\n10\n1\n20\n1\n30\n0\n40\n0.5\n50\n1e300\n51\n-1e300\n",
        "0\nELLIPSE\n8\n0\n10\n1\n20\n1\n30\n0\n11\n0.5\n21\n0\n31\n0\n40\n0.5\n41\n1e300\n42\n"
        "1e300\n",
        "0\nELLIPSE\n8\n0\n10\n1\n20\n1\n30\n0\n11\n0.5\n21\n0\n31\n0\n40\n0.5\n41\n-1e300\n42\n"
        "1e300\n",
    };
    for (const char* curve : curves) {
        WorkFolder folder("burn-huge-angle");
        const auto run =
            BurnHandMade(folder, HandMadeDxf({}, curve + LineGroups(0.2, 1.8, 1.8, 1.8)));
        ASSERT_FALSE(run.timedOut) << curve;
        ASSERT_EQ(run.exitStatus, 0) << run.output;
        EXPECT_TRUE(InkNear(ReadTiff(folder / "made.tif"), 1.0, 1.8, 100, 1)) << curve;
    }
}

}  // namespace
