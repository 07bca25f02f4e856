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

#include <algorithm>
#include <array>
#include <cmath>
#include <cstdio>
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
std::vector<std::string> BurnPath(const std::string& path, const std::string& corner,
                                  const std::string& dpi, const std::string& keep) {
    return {"OPEN", path, "GCREATE", dpi, "0,0", corner,   "made.tif", "GBURN",
            "",     keep, "GSAVE",   "",  "Yes", "DXFOUT", "out.dxf"};
}

std::vector<std::string> BurnScript(const std::string& drawing, const std::string& corner,
                                    const std::string& dpi, const std::string& keep) {
    return BurnPath(kDrawings + "/" + drawing, corner, dpi, keep);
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

TEST(Burn, LinetypeTextIsItsScaleTimesTheStyleHeightHigh) {
    // The drawing with its text style 1 or 2 units high: the "GAS" of scale 0.1 is 0.1 or 0.2
    // high, 20 or 40 pixels at 200 dpi (and the pen and round letters), not the font's shape units
    // taken as tenths of a unit.
    const std::string unsized = "AcDbTextStyleTableRecord\n  2\nStandard\n 70\n0\n 40\n0.0\n";
    for (const auto& [styleHeight, rows] : {std::pair{"1.0", 21}, std::pair{"2.0", 41}}) {
        WorkFolder folder(std::string("burn-linetype-height-") + styleHeight);
        std::string dxf = ReadText(kDrawings + "/linetype_text.dxf");
        const size_t at = dxf.find(unsized);
        ASSERT_NE(at, std::string::npos);
        dxf.replace(at + unsized.size() - 4, 3, styleHeight);
        std::ofstream(folder / "sized.dxf") << dxf;
        const auto run = folder.Run(BurnPath((folder / "sized.dxf").string(), "4,2", "200", "Yes"));
        ASSERT_EQ(run.exitStatus, 0) << run.output;
        const Page page = ReadTiff(folder / "made.tif");
        // The rows with ink about the horizontal line, left of the vertical one.
        int32_t top = page.height, bottom = -1;
        for (int32_t r = page.height - 200; r < page.height - 40; ++r)
            for (int32_t c = 40; c < 560; ++c)
                if (page.At(c, r)) {
                    top = std::min(top, r);
                    bottom = std::max(bottom, r);
                }
        EXPECT_NEAR(bottom - top + 1, rows, 2) << styleHeight;
    }
}

// Lightweight polylines as DXF groups: each vertex is x, y, start width, end width, bulge.
std::string Polyline(const std::vector<std::array<double, 5>>& vertices) {
    std::ostringstream out;
    out << "0\nLWPOLYLINE\n8\n0\n90\n" << vertices.size() << "\n70\n0\n";
    for (const auto& v : vertices)
        out << "10\n"
            << v[0] << "\n20\n"
            << v[1] << "\n40\n"
            << v[2] << "\n41\n"
            << v[3] << "\n42\n"
            << v[4] << "\n";
    return out.str();
}

TEST(Burn, WideSegmentsJoinOnlyTheBandDrawnJustBefore) {
    WorkFolder folder("burn-joints");
    std::ofstream(folder / "joints.dxf")
        << "0\nSECTION\n2\nENTITIES\n"
        // A wide start tapering to a point, ending wide at 3.5,2.5.
        << Polyline({{2.5, 2.5, 0, 0.2, 0}, {3.5, 2.5, 0, 0, 0}})
        // A wide line ending in an arrowhead, pointing right at 2.5,0.5.
        << Polyline({{0.5, 0.5, 0.05, 0.05, 0}, {2, 0.5, 0.3, 0, 0}, {2.5, 0.5, 0, 0, 0}})
        // Tapered, a half circle of width 0.2 below its chord, tapered again.
        << Polyline({{0.3, 3.4, 0, 0.2, 0},
                     {0.8, 3.4, 0.2, 0.2, 1},
                     {1.8, 3.4, 0.2, 0, 0},
                     {2.3, 3.4, 0, 0, 0}})
        << "0\nENDSEC\n0\nEOF\n";
    const auto run = folder.Run(BurnPath((folder / "joints.dxf").string(), "4,4", "100", "Yes"));
    ASSERT_EQ(run.exitStatus, 0) << run.output;
    const Page page = ReadTiff(folder / "made.tif");
    EXPECT_TRUE(InkNear(page, 3.4, 2.5, 100, 1));
    EXPECT_TRUE(InkNear(page, 1.0, 0.5, 100, 1));
    EXPECT_TRUE(InkNear(page, 2.1, 0.5, 100, 1));
    EXPECT_TRUE(InkNear(page, 1.3, 2.9, 100, 1));
    // No wedge from the arrowhead's base up to the first polyline's end, and none across the
    // half circle's chord toward the end of the segment before the arc.
    EXPECT_FALSE(InkNear(page, 2.75, 1.5, 100, 4));
    EXPECT_FALSE(InkNear(page, 3.2, 2.1, 100, 4));
    EXPECT_FALSE(InkNear(page, 1.3, 3.4, 100, 6));
}

TEST(Burn, MeshesAnd3dPolylinesAreNamedAsClassesItCannotDraw) {
    WorkFolder folder("burn-meshes");
    const std::string vertex = "0\nVERTEX\n8\n0\n10\n";
    std::ofstream(folder / "meshes.dxf")
        << "0\nSECTION\n2\nENTITIES\n"
        // A polyface mesh of one triangle.
        << "0\nPOLYLINE\n8\n0\n66\n1\n70\n64\n71\n3\n72\n1\n"
        << vertex << "0.2\n20\n0.2\n30\n0\n70\n192\n"
        << vertex << "0.8\n20\n0.2\n30\n0\n70\n192\n"
        << vertex << "0.5\n20\n0.8\n30\n0\n70\n192\n"
        << vertex << "0\n20\n0\n30\n0\n70\n128\n71\n1\n72\n2\n73\n3\n"
        << "0\nSEQEND\n8\n0\n"
        // A 3D polyline.
        << "0\nPOLYLINE\n8\n0\n66\n1\n70\n8\n"
        << vertex << "1.2\n20\n0.5\n30\n0\n70\n32\n"
        << vertex << "1.8\n20\n0.5\n30\n1\n70\n32\n"
        << "0\nSEQEND\n8\n0\n"
        // A mesh of one triangle, whose type the rasteriser's table does not hold.
        << "0\nMESH\n8\n0\n100\nAcDbEntity\n100\nAcDbSubDMesh\n71\n2\n72\n0\n91\n0\n"
        << "92\n3\n10\n0.2\n20\n0.2\n30\n0\n10\n0.8\n20\n0.2\n30\n0\n10\n0.5\n20\n0.8\n30\n0\n"
        << "93\n4\n90\n3\n90\n0\n90\n1\n90\n2\n94\n0\n95\n0\n"
        << "0\nENDSEC\n0\nEOF\n";
    const auto run = folder.Run(BurnPath((folder / "meshes.dxf").string(), "2,1", "100", "Yes"));
    // Nothing of the drawing could be drawn: the burn fails, and the script stops before it
    // saves the blank page.
    EXPECT_EQ(run.exitStatus, 1) << run.output;
    EXPECT_NE(run.output.find("no entity of the selection could be rasterized"), std::string::npos)
        << run.output;
    EXPECT_FALSE(std::filesystem::exists(folder / "out.dxf"));
    size_t named = 0;
    for (size_t at = run.output.find("The rasteriser cannot draw an entity of class");
         at != std::string::npos;
         at = run.output.find("The rasteriser cannot draw an entity of class", at + 1))
        ++named;
    EXPECT_EQ(named, 3u) << run.output;
    EXPECT_NE(run.output.find("Some of the drawing could not be done"), std::string::npos);
}

TEST(Burn, DimensionLeaderAndMultileaderInABlockBurnAsInModelSpace) {
    // parts_in_model.dxf holds a linear dimension from 0.2,0.2 to 1.6,0.2, a leader and a
    // multileader (arrow at 2.0,0.3, text "NOTE" at 2.6,0.8); parts_in_block.dxf holds the same
    // three in a block inserted at the origin. The host copies each out of the block, explodes
    // it and the pieces are burnt under the insert's transform.
    std::vector<Page> pages;
    for (const char* where : {"model", "block"}) {
        WorkFolder folder(std::string("burn-parts-") + where);
        const auto run =
            folder.Run(BurnScript(std::string("parts_in_") + where + ".dxf", "3.5,2", "200", "No"));
        ASSERT_EQ(run.exitStatus, 0) << run.output;
        EXPECT_EQ(run.output.find("Some of the drawing could not be done"), std::string::npos)
            << where << run.output;
        pages.push_back(ReadTiff(folder / "made.tif"));
        const Page& page = pages.back();
        // Both extension lines, the multileader's arrowhead and its text.
        EXPECT_GT(InkIn(page, 0.15, 0.15, 0.25, 0.5), 50) << where;
        EXPECT_GT(InkIn(page, 1.55, 0.15, 1.65, 0.5), 50) << where;
        EXPECT_GT(InkIn(page, 1.9, 0.25, 2.0, 0.35), 40) << where;
        EXPECT_GT(InkIn(page, 2.55, 0.6, 3.1, 0.85), 300) << where;
    }
    ASSERT_EQ(pages.size(), 2u);
    ASSERT_EQ(pages[0].width, pages[1].width);
    EXPECT_EQ(pages[0].CountDifferences(pages[1]), 0);
}

// The curves of the drawing's splines as the independent reader flattens them (drawing units),
// one list a spline; empty when the reader is missing.
std::vector<std::vector<std::pair<double, double>>> ReferenceSplines(const std::string& drawing) {
    const std::string command =
        "/usr/bin/python3 -c \"import ezdxf,sys\n"
        "for s in ezdxf.readfile(sys.argv[1]).modelspace().query('SPLINE'):\n"
        "    print('spline')\n"
        "    for p in s.construction_tool().flattening(0.0005): print(p.x, p.y)\" '" +
        drawing + "' 2>/dev/null";
    std::vector<std::vector<std::pair<double, double>>> curves;
    FILE* pipe = popen(command.c_str(), "r");
    if (!pipe) return curves;
    char line[256];
    while (std::fgets(line, sizeof line, pipe)) {
        double x = 0, y = 0;
        if (std::string(line).rfind("spline", 0) == 0)
            curves.emplace_back();
        else if (!curves.empty() && std::sscanf(line, "%lf %lf", &x, &y) == 2)
            curves.back().emplace_back(x, y);
    }
    pclose(pipe);
    return curves;
}

double DistanceToSegment(double px, double py, std::pair<double, double> a,
                         std::pair<double, double> b) {
    const double dx = b.first - a.first, dy = b.second - a.second;
    const double length = dx * dx + dy * dy;
    double t = length > 0 ? ((px - a.first) * dx + (py - a.second) * dy) / length : 0;
    t = std::clamp(t, 0.0, 1.0);
    return std::hypot(px - (a.first + t * dx), py - (a.second + t * dy));
}

// How far a burnt page and the reference curves (drawing units, the page's window from 0,0 at
// `dpi`) lie from each other, in pixels: for each curve the worst distance of its points from
// ink, and the worst distance of any ink pixel from the nearest curve.
struct CurveAgreement {
    std::vector<double> curveToInk;
    double inkToCurve = 0;
};

CurveAgreement CompareWithCurves(const Page& page,
                                 const std::vector<std::vector<std::pair<double, double>>>& curves,
                                 double dpi) {
    // In pixels (centres), y down.
    std::vector<std::vector<std::pair<double, double>>> pixels;
    for (const auto& curve : curves) {
        auto& out = pixels.emplace_back();
        for (const auto& [x, y] : curve) out.emplace_back(x * dpi, page.height - y * dpi);
    }
    CurveAgreement agreement;
    constexpr int32_t kReach = 4;  // pixels searched around a curve point; beyond is "far"
    for (const auto& curve : pixels) {
        double worst = 0;
        for (const auto& [x, y] : curve) {
            double nearest = 1e9;
            for (int32_t r = static_cast<int32_t>(y) - kReach;
                 r <= static_cast<int32_t>(y) + kReach; ++r)
                for (int32_t c = static_cast<int32_t>(x) - kReach;
                     c <= static_cast<int32_t>(x) + kReach; ++c)
                    if (r >= 0 && c >= 0 && r < page.height && c < page.width && page.At(c, r))
                        nearest = std::min(nearest, std::hypot(c + 0.5 - x, r + 0.5 - y));
            worst = std::max(worst, nearest);
        }
        agreement.curveToInk.push_back(worst);
    }
    for (int32_t r = 0; r < page.height; ++r)
        for (int32_t c = 0; c < page.width; ++c) {
            if (!page.At(c, r)) continue;
            double nearest = 1e9;
            for (const auto& curve : pixels)
                for (size_t i = 0; i + 1 < curve.size(); ++i)
                    nearest = std::min(nearest,
                                       DistanceToSegment(c + 0.5, r + 0.5, curve[i], curve[i + 1]));
            agreement.inkToCurve = std::max(agreement.inkToCurve, nearest);
        }
    return agreement;
}

TEST(Burn, FitPointSplinesLieOnTheCurveOtherReadersDraw) {
    // fit_splines.dxf holds four splines given by fit points alone: an S curve of six points
    // without end tangents, the same with given end tangents, a curve of three points and a
    // loop of unevenly spaced points, within 0,0 .. 4,3.5.
    const auto curves = ReferenceSplines(kDrawings + "/fit_splines.dxf");
    if (curves.size() != 4) GTEST_SKIP() << "no independent DXF reader";
    WorkFolder folder("burn-fit-splines");
    const auto run = folder.Run(BurnScript("fit_splines.dxf", "4,3.5", "100", "Yes"));
    ASSERT_EQ(run.exitStatus, 0) << run.output;
    const CurveAgreement agreement = CompareWithCurves(ReadTiff(folder / "made.tif"), curves, 100);
    for (size_t k = 0; k < agreement.curveToInk.size(); ++k)
        EXPECT_LE(agreement.curveToInk[k], 2.0) << "spline " << k;
    EXPECT_LE(agreement.inkToCurve, 2.0);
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

// A chain of blocks each inserting the next is walked down to the walk's depth; a deeper insert
// is refused where it is met and the rest drawn, however deep the chain goes.
TEST(Burn, BlocksNestedPastTheWalksDepthAreRefusedAndTheRestDrawn) {
    constexpr int32_t kMostEntered = 1000;  // blocks the walk enters one inside another
    const struct {
        int32_t blocks;  // the chain's length; the line lies in the last block
        bool drawn;
    } cases[] = {{kMostEntered, true}, {kMostEntered + 1, false}, {12000, false}};
    for (const auto& c : cases) {
        std::vector<std::pair<std::string, std::string>> chain;
        for (int32_t level = 0; level + 1 < c.blocks; ++level)
            chain.push_back(
                {"L" + std::to_string(level), InsertGroups("L" + std::to_string(level + 1))});
        chain.push_back({"L" + std::to_string(c.blocks - 1), LineGroups(0.1, 0.1, 0.5, 0.1)});
        WorkFolder folder("burn-deep");
        const auto run = BurnHandMade(
            folder, HandMadeDxf(chain, InsertGroups("L0") + LineGroups(1.0, 1.5, 1.8, 1.5)));
        ASSERT_FALSE(run.timedOut) << c.blocks;
        ASSERT_NE(run.exitStatus, -1) << c.blocks;
        const Page page = ReadTiff(folder / "made.tif");
        EXPECT_TRUE(InkNear(page, 1.4, 1.5, 100, 1)) << c.blocks;
        EXPECT_EQ(InkNear(page, 0.3, 0.1, 100, 1), c.drawn) << c.blocks;
        EXPECT_EQ(run.output.find("blocks deep; the insert is left out") == std::string::npos,
                  c.drawn)
            << c.blocks;
    }
}

// A spline of degree -3 would be read from before its knots: the drawing is refused at OPEN with
// the spline's line, and the script stops there.
TEST(Burn, SplineWhoseDegreeAndKnotsDisagreeIsRefusedWithItsLine) {
    std::string spline = "0\nSPLINE\n8\n0\n71\n-3\n";
    for (int32_t k = 0; k < 7; ++k) spline += "40\n" + std::to_string(k) + "\n";
    for (int32_t k = 0; k < 4; ++k) spline += "10\n" + std::to_string(k) + "\n20\n0\n";
    WorkFolder folder("burn-spline");
    const auto run = BurnHandMade(folder, HandMadeDxf({}, spline));
    EXPECT_GT(run.exitStatus, 0) << run.output;
    EXPECT_NE(run.output.find("line 11: SPLINE of degree -3 with 7 knots and 4 control points"),
              std::string::npos)
        << run.output;
    EXPECT_FALSE(std::filesystem::exists(folder / "made.tif"));
}

// A line and a circle in a linetype of one dash and one gap: a pattern shorter than a pixel
// cannot show and burns as the continuous line does (where its billion dashes took seconds);
// one of ten pixels still shows its gaps.
TEST(Burn, PatternShorterThanAPixelBurnsAsASolidLine) {
    const auto burn = [](const std::string& name, double dash, double gap) {
        const std::string linetype =
            "0\nSECTION\n2\nTABLES\n0\nTABLE\n2\nLTYPE\n70\n1\n0\nLTYPE\n2\nFINE\n70\n0\n3\n"
            "fine\n72\n65\n73\n2\n40\n" +
            std::to_string(dash + gap) + "\n49\n" + std::to_string(dash) + "\n74\n0\n49\n" +
            std::to_string(-gap) + "\n74\n0\n0\nENDTAB\n0\nENDSEC\n";
        const std::string entities =
            "0\nLINE\n8\n0\n6\nFINE\n10\n0.2\n20\n0.5\n11\n1.8\n21\n0.5\n"
            "0\nCIRCLE\n8\n0\n6\nFINE\n10\n1\n20\n1.2\n40\n0.5\n";
        WorkFolder folder("burn-" + name);
        folder.SetTimeLimit(60);
        const auto run = BurnHandMade(folder, linetype + HandMadeDxf({}, entities));
        EXPECT_FALSE(run.timedOut) << name;
        EXPECT_EQ(run.exitStatus, 0) << run.output;
        return ReadTiff(folder / "made.tif");
    };
    // A pattern of 0 shows nothing: the linetype is continuous.
    const Page solid = burn("solid", 0.0, 0.0);
    ASSERT_GT(solid.CountInk(), 300);
    EXPECT_EQ(burn("fine", 1e-9, 1e-9).CountDifferences(solid), 0);
    EXPECT_GT(burn("coarse", 0.05, 0.05).CountDifferences(solid), 100);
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
    // The picture draws the block's 131,071 copies down to its depth limit: under a second in the
    // release build, some twenty seconds in the sanitizer build; a walk that never ends runs on.
    folder.SetTimeLimit(120);
    const auto run = folder.Run({"OPEN", (folder / "in.dxf").string(), "PNGOUT", "out.png", ""});
    ASSERT_FALSE(run.timedOut) << run.output;
    EXPECT_EQ(run.exitStatus, 0) << run.output;
    EXPECT_TRUE(std::filesystem::exists(folder / "out.png"));
}

// PNGOUT has GBURN's budget: blocks whose cells, or whose extents, multiply past it are refused
// at once and no picture is written; a multiple insert within it is pictured.
TEST(Burn, PictureOfBlocksPastTheBudgetIsRefusedBeforeDrawing) {
    const std::string line = LineGroups(0.1, 0.1, 0.5, 0.1);
    const auto array = [](int32_t columns, int32_t rows) {
        return "70\n" + std::to_string(columns) + "\n71\n" + std::to_string(rows) +
               "\n44\n0.001\n45\n0.001\n";
    };
    // Ten inserts of the next block at each of 9 levels; two at each of 27 levels, deeper than
    // the picture draws but not than its extents go.
    std::vector<std::pair<std::string, std::string>> fan, deepFan;
    for (int32_t level = 0; level < 9; ++level) {
        std::string inside;
        for (int32_t k = 0; k < 10; ++k) inside += InsertGroups("F" + std::to_string(level + 1), k);
        fan.push_back({"F" + std::to_string(level), inside});
    }
    fan.push_back({"F9", line});
    for (int32_t level = 0; level < 27; ++level) {
        const std::string next = "D" + std::to_string(level + 1);
        deepFan.push_back(
            {"D" + std::to_string(level), InsertGroups(next) + InsertGroups(next, 0.001)});
    }
    deepFan.push_back({"D27", line});
    const struct {
        const char* name;
        std::string dxf;
        bool pictured;
    } cases[] = {
        {"self-array",
         HandMadeDxf({{"A", line + InsertGroups("A", 0.2, array(2, 2))}}, InsertGroups("A")),
         false},
        {"huge-array", HandMadeDxf({{"P", line}}, InsertGroups("P", 0, array(32767, 32767))),
         false},
        {"fan-out", HandMadeDxf(fan, InsertGroups("F0")), false},
        {"deep-fan-out", HandMadeDxf(deepFan, InsertGroups("D0")), false},
        {"array", HandMadeDxf({{"P", line}}, InsertGroups("P", 0, array(3, 4))), true},
    };
    for (const auto& c : cases) {
        WorkFolder folder(std::string("png-") + c.name);
        { std::ofstream(folder / "in.dxf") << c.dxf; }
        folder.SetTimeLimit(60);
        const auto run =
            folder.Run({"OPEN", (folder / "in.dxf").string(), "PNGOUT", "out.png", "200"});
        ASSERT_FALSE(run.timedOut) << c.name;
        EXPECT_EQ(run.exitStatus == 0, c.pictured) << c.name << run.output;
        EXPECT_EQ(std::filesystem::exists(folder / "out.png"), c.pictured) << c.name;
        EXPECT_EQ(run.output.find("more than 100000000 entities") == std::string::npos, c.pictured)
            << c.name;
    }
}

// Blocks whose cells multiply past any real drawing are refused at once, nothing is drawn, and
// the burn fails: the script stops before it saves the page.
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
        EXPECT_EQ(run.exitStatus, 1) << run.output;
        EXPECT_NE(run.output.find("more than 100000000 entities with its blocks; nothing was "
                                  "rasterized"),
                  std::string::npos)
            << run.output;
        EXPECT_EQ(ReadTiff(folder / "made.tif").CountInk(), 0) << c.name;
        EXPECT_FALSE(std::filesystem::exists(folder / "out.dxf")) << c.name;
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

// The groups of a clamped spline of the degree through its control points, uniform knots.
std::string ControlPointSpline(const std::vector<std::pair<double, double>>& points,
                               int32_t degree = 3) {
    const int32_t n = static_cast<int32_t>(points.size());
    std::vector<int32_t> knots(degree + 1, 0);
    for (int32_t k = 1; k < n - degree; ++k) knots.push_back(k);
    knots.insert(knots.end(), degree + 1, n - degree);
    std::string out = "0\nSPLINE\n8\n0\n100\nAcDbEntity\n100\nAcDbSpline\n70\n8\n71\n" +
                      std::to_string(degree) + "\n72\n" + std::to_string(knots.size()) + "\n73\n" +
                      std::to_string(n) + "\n74\n0\n";
    for (const int32_t k : knots) out += "40\n" + std::to_string(k) + "\n";
    for (const auto& [x, y] : points)
        out += "10\n" + std::to_string(x) + "\n20\n" + std::to_string(y) + "\n30\n0\n";
    return out;
}

std::string FitPointSpline(const std::vector<std::pair<double, double>>& points) {
    std::string out =
        "0\nSPLINE\n8\n0\n100\nAcDbEntity\n100\nAcDbSpline\n70\n8\n71\n3\n72\n0\n73\n0\n74\n" +
        std::to_string(points.size()) + "\n";
    for (const auto& [x, y] : points)
        out += "11\n" + std::to_string(x) + "\n21\n" + std::to_string(y) + "\n31\n0\n";
    return out;
}

// A spline whose humps lie between its knots, or whose end tangents meet on the chord or never,
// is followed, not cut across by one chord: the curve lies within 2 pixels of ink and the ink
// within 2 pixels and half the pen (0.01 in) of the curve, for the curves that showed it, a
// straight one, and seeded random ones.
TEST(Burn, SplinesAreFollowedWhereTheirTangentsMeetNearTheChord) {
    using Points = std::vector<std::pair<double, double>>;
    std::vector<std::string> splines = {
        FitPointSpline({{0.593, 1.141},
                        {1.851, 0.467},
                        {2.104, 0.92},
                        {2.347, 1.796},
                        {3.226, 0.534},
                        {3.554, 1.907},
                        {4.188, 2.609},
                        {4.637, 2.654},
                        {4.659, 2.434},
                        {5.3, 2.236}}),
        ControlPointSpline({{0.5, 0.5}, {2, 0.5}, {3.5, 2.5}, {5, 0.5}}),
        ControlPointSpline({{1, 0.5}, {1, 2.5}, {3, 2.5}, {3, 0.5}}),
        ControlPointSpline({{0.5, 1.5}, {2, 1.5}, {4.5, 1.5}, {5.5, 1.5}}),
    };
    // Seeded random cubics of 4 to 9 control points over the window.
    for (const uint32_t seed : {1u, 2u, 3u, 5u, 8u, 13u}) {
        uint32_t state = seed;
        const auto next = [&state](double low, double high) {
            state = state * 1664525u + 1013904223u;
            return low + (high - low) * (state >> 8) / double(1u << 24);
        };
        Points points(4 + static_cast<int32_t>(next(0, 6)));
        for (auto& [x, y] : points) x = next(0.2, 5.8), y = next(0.2, 2.8);
        splines.push_back(ControlPointSpline(points));
    }
    for (size_t k = 0; k < splines.size(); ++k)
        for (const char* dpi : {"100", "200"}) {
            WorkFolder folder("burn-spline-" + std::to_string(k) + "-" + dpi);
            { std::ofstream(folder / "in.dxf") << HandMadeDxf({}, splines[k]); }
            const auto curves = ReferenceSplines((folder / "in.dxf").string());
            if (curves.size() != 1) GTEST_SKIP() << "no independent DXF reader";
            std::vector<std::string> script = BurnScript("", "6,3", dpi, "Yes");
            script[1] = (folder / "in.dxf").string();
            const auto run = folder.Run(script);
            ASSERT_EQ(run.exitStatus, 0) << run.output;
            const CurveAgreement agreement =
                CompareWithCurves(ReadTiff(folder / "made.tif"), curves, std::stod(dpi));
            EXPECT_LE(agreement.curveToInk[0], 2.0) << "spline " << k << " at " << dpi;
            EXPECT_LE(agreement.inkToCurve, 2.0 + std::stod(dpi) * 0.01 / 2)
                << "spline " << k << " at " << dpi;
        }
}

// The independent raster of the drawing over the window at the resolution (reference_raster.py);
// a page of no pixels when the reader is missing.
Page ReferenceRaster(const std::filesystem::path& drawing, const std::string& low,
                     const std::string& high, int32_t dpi) {
    const std::string command = "/usr/bin/python3 '" + std::string(ZUN_TEST_REFERENCE_RASTER) +
                                "' '" + drawing.string() + "' " + low + " " + high + " " +
                                std::to_string(dpi) + " 2>/dev/null";
    Page page;
    FILE* pipe = popen(command.c_str(), "r");
    if (!pipe) return page;
    int32_t width = 0, height = 0;
    if (std::fscanf(pipe, "%d %d\n", &width, &height) == 2 && width > 0 && height > 0) {
        std::vector<char> row(static_cast<size_t>(width) + 2);
        while (std::fgets(row.data(), static_cast<int>(row.size()), pipe)) {
            auto& bits = page.ink.emplace_back(static_cast<size_t>(width));
            for (int32_t x = 0; x < width; ++x) bits[x] = row[x] == '#';
        }
        if (static_cast<int32_t>(page.ink.size()) == height) {
            page.width = width;
            page.height = height;
            page.dpi = dpi;
        }
    }
    pclose(pipe);
    return page;
}

std::string Groups(const std::vector<std::pair<int32_t, std::string>>& groups) {
    std::string out;
    for (const auto& [code, value] : groups) out += std::to_string(code) + "\n" + value + "\n";
    return out;
}

// A TrueType text is as wide as its face's own proportions make it: "H10H", one unit high in
// Liberation Sans (whose table's average width counts every glyph), burns within 5 % of the
// width the independent renderer gives it, and stands as high.
TEST(Burn, TrueTypeTextIsAsWideAsItsFace) {
    WorkFolder folder("burn-truetype-width");
    const std::string style = Groups({{0, "SECTION"},
                                      {2, "TABLES"},
                                      {0, "TABLE"},
                                      {2, "STYLE"},
                                      {70, "1"},
                                      {0, "STYLE"},
                                      {2, "SANS"},
                                      {70, "0"},
                                      {40, "0"},
                                      {41, "1"},
                                      {50, "0"},
                                      {71, "0"},
                                      {42, "1"},
                                      {3, "LiberationSans-Regular.ttf"},
                                      {4, ""},
                                      {1001, "ACAD"},
                                      {1000, "Liberation Sans"},
                                      {1071, "34"},
                                      {0, "ENDTAB"},
                                      {0, "ENDSEC"}});
    const std::string text = Groups({{0, "TEXT"},
                                     {8, "0"},
                                     {10, "0.5"},
                                     {20, "0.5"},
                                     {30, "0"},
                                     {40, "1"},
                                     {1, "H10H"},
                                     {7, "SANS"}});
    { std::ofstream(folder / "in.dxf") << style << HandMadeDxf({}, text); }
    const Page reference = ReferenceRaster(folder / "in.dxf", "0,0", "5,2", 100);
    if (reference.width == 0) GTEST_SKIP() << "no independent renderer";
    std::vector<std::string> script = BurnScript("", "5,2", "100", "Yes");
    script[1] = (folder / "in.dxf").string();
    const auto run = folder.Run(script);
    ASSERT_EQ(run.exitStatus, 0) << run.output;
    const imagetest::InkBox burnt = imagetest::BoxOfInk(ReadTiff(folder / "made.tif"));
    const imagetest::InkBox expected = imagetest::BoxOfInk(reference);
    EXPECT_NEAR(burnt.Width(), expected.Width(), expected.Width() * 0.05) << run.output;
    EXPECT_NEAR(burnt.top, expected.top, 2);
    EXPECT_NEAR(burnt.bottom, expected.bottom, 2);
}

// The shares of each page's ink that have ink of the other within `reach` pixels: how much of
// the burn the reference shows, and how much of the reference the burn shows.
struct InkAgreement {
    double burntNearReference = 0;
    double referenceNearBurnt = 0;
};

InkAgreement CompareInk(const Page& burnt, const Page& reference, int32_t reach = 2) {
    const auto shareNear = [reach](const Page& from, const Page& to) {
        int64_t ink = 0, near = 0;
        for (int32_t y = 0; y < from.height; ++y)
            for (int32_t x = 0; x < from.width; ++x) {
                if (!from.At(x, y)) continue;
                ++ink;
                bool found = false;
                for (int32_t r = std::max(0, y - reach); !found && r <= y + reach && r < to.height;
                     ++r)
                    for (int32_t c = std::max(0, x - reach);
                         !found && c <= x + reach && c < to.width; ++c)
                        found = to.At(c, r);
                near += found;
            }
        return ink ? static_cast<double>(near) / ink : 1.0;
    };
    return {shareNear(burnt, reference), shareNear(reference, burnt)};
}

// Runs the independent writer's Python (its document is `doc`) and saves the drawing.
bool WriteWithReferenceWriter(const std::filesystem::path& path, const std::string& body) {
    const std::string command = "/usr/bin/python3 -c \"import ezdxf\n" + body + "doc.saveas('" +
                                path.string() + "')\" 2>/dev/null";
    return std::system(command.c_str()) == 0 && std::filesystem::exists(path);
}

// The burn of the folder's in.dxf over 0,0 .. `corner` at 100 dpi against the independent
// renderer's raster of it; the run's output in `output`. A burn that fails agrees in nothing.
InkAgreement BurnAgainstReference(const WorkFolder& folder, const std::string& corner,
                                  std::string* output) {
    const Page reference = ReferenceRaster(folder / "in.dxf", "0,0", corner, 100);
    std::vector<std::string> script = BurnScript("", corner, "100", "Yes");
    script[1] = (folder / "in.dxf").string();
    const auto run = folder.Run(script);
    *output = run.output;
    if (run.exitStatus != 0 || reference.width == 0) {
        ADD_FAILURE() << "no burn or no reference\n" << run.output;
        return {};
    }
    return CompareInk(ReadTiff(folder / "made.tif"), reference);
}

// A leader's arrowhead is as large as its dimension style or its own override makes it, not
// the drawing header's 2.5 units: the burn agrees with the independent renderer's raster both
// ways, with the style, the override, and the header's size when neither sets one.
TEST(Burn, LeaderArrowheadTakesItsOverrideThenItsStyleThenTheHeader) {
    const std::pair<const char*, const char*> cases[] = {
        {"style", "dimstyle='SMALL'"},
        {"override", "dimstyle='Standard', override={'dimasz': 0.5}"},
        {"header", "dimstyle='Standard'"},
    };
    for (const auto& [name, arguments] : cases) {
        WorkFolder folder(std::string("burn-leader-") + name);
        const bool written =
            WriteWithReferenceWriter(folder / "in.dxf",
                                     "doc = ezdxf.new('R2010')\n"
                                     "doc.header['\\$DIMASZ'] = 2.5\n"
                                     "doc.dimstyles.get('Standard').dxf.dimasz = 2.5\n"
                                     "doc.dimstyles.new('SMALL').dxf.dimasz = 0.5\n"
                                     "doc.modelspace().add_leader([(1, 1), (4, 3), (7, 3)], " +
                                         std::string(arguments) + ")\n");
        if (!written) GTEST_SKIP() << "no independent DXF writer";
        std::string output;
        const InkAgreement agreement = BurnAgainstReference(folder, "8,4", &output);
        EXPECT_GT(agreement.burntNearReference, 0.95) << name;
        EXPECT_GT(agreement.referenceNearBurnt, 0.95) << name;
    }
}

// The dimensions that carry a geometry block as a plain dimension does burn that block: the
// burn of each kind agrees both ways with the independent renderer's raster of the same drawing,
// and the run has nothing to report.
TEST(Burn, ArcAndLargeRadialDimensionsBurnTheirGeometryBlocks) {
    for (const char* kind : {"ARC_DIMENSION", "LARGE_RADIAL_DIMENSION", "DIMENSION"}) {
        WorkFolder folder(std::string("burn-") + kind);
        const bool written = WriteWithReferenceWriter(folder / "in.dxf",
                                                      "doc = ezdxf.new('R2010')\n"
                                                      "block = doc.blocks.new('*D1')\n"
                                                      "block.add_line((0.5, 0.5), (2.5, 0.5))\n"
                                                      "block.add_line((0.5, 0.5), (0.5, 2))\n"
                                                      "block.add_circle((1.8, 1.4), 0.4)\n"
                                                      "doc.modelspace().new_entity('" +
                                                          std::string(kind) +
                                                          "', dxfattribs={'geometry': '*D1'})\n");
        if (!written) GTEST_SKIP() << "no independent DXF writer";
        std::string output;
        const InkAgreement agreement = BurnAgainstReference(folder, "3,2.5", &output);
        EXPECT_EQ(output.find("could not be done"), std::string::npos) << output;
        EXPECT_GT(agreement.burntNearReference, 0.95) << kind;
        EXPECT_GT(agreement.referenceNearBurnt, 0.95) << kind;
    }
}

// GCREATE's blank page of A0 at 600 dpi, 19860 x 28080 pixels, compresses far beyond what the
// readers take from a file of elsewhere; made by the program itself, it is read back, burnt and
// saved.
TEST(Burn, LargeBlankPageIsMadeAndBurnt) {
    WorkFolder folder("burn-a0");
    const std::string drawing = (folder / "in.dxf").string();
    { std::ofstream(drawing) << HandMadeDxf({}, LineGroups(1, 1, 30, 40)); }
    const auto run = folder.RunFile(std::string(ZUN_TEST_EXAMPLES) + "/burn.scr",
                                    {drawing, "a0.tif", "0,0", "33.1,46.8", "600"});
    ASSERT_EQ(run.exitStatus, 0) << run.output;
    const Page page = ReadTiff(folder / "a0.tif");
    EXPECT_EQ(page.width, 19860);
    EXPECT_EQ(page.height, 28080);
    EXPECT_TRUE(InkNear(page, 15.5, 20.5, 600, 2));
}

}  // namespace
