// The module's commands that no feature's own script test runs, each through the real module in
// the real host: a table of scripts with what each must show, and for the raster commands the
// pixels of the image saved afterwards.
//
// The page is 600 x 400 pixels at 100 dpi attached at the origin, so a drawing unit is an inch
// and the drawing point (X, Y) is the pixel (100 X, 400 - 100 Y). It holds strokes 5 pixels
// wide: a horizontal line at Y = 1 from X = 0.5 to 5, a vertical line at X = 1 from Y = 0.5 to
// 3.5 (the two cross at 1,1), and a circle of radius 0.8 around 3.5,2.5.
#include <gtest/gtest.h>

#include <cmath>
#include <cstdint>
#include <fstream>
#include <functional>
#include <ostream>
#include <string>
#include <vector>

#include "commands/transcripts.h"

namespace {

using commandtest::ExpectCleanTranscript;
using commandtest::RunFolder;
using imagetest::MakePage;
using imagetest::Page;
using imagetest::ReadTiff;
using imagetest::WriteTiff;

constexpr int32_t kWidth = 600;
constexpr int32_t kHeight = 400;
constexpr double kDpi = 100;
constexpr int32_t kHalfStroke = 2;

bool OnFigure(int32_t x, int32_t y) {
    const bool horizontal = std::abs(y - 300) <= kHalfStroke && x >= 50 && x <= 500;
    const bool vertical = std::abs(x - 100) <= kHalfStroke && y >= 50 && y <= 350;
    const double fromCentre = std::hypot(x - 350.0, y - 150.0);
    return horizontal || vertical || std::abs(fromCentre - 80.0) <= kHalfStroke + 0.5;
}

Page Figure() {
    return MakePage(kWidth, kHeight, kDpi, OnFigure);
}

// The figure with square specks of 2 pixels far from every stroke.
Page SpeckledFigure() {
    return MakePage(kWidth, kHeight, kDpi, [](int32_t x, int32_t y) {
        const bool speck = (x / 2 == 100 && y / 2 == 50) || (x / 2 == 260 && y / 2 == 30) ||
                           (x / 2 == 225 && y / 2 == 175);
        return OnFigure(x, y) || speck;
    });
}

// Pixel of a drawing point.
bool InkAt(const Page& page, double x, double y) {
    return page.At(static_cast<int32_t>(std::lround(x * kDpi)),
                   static_cast<int32_t>(std::lround(kHeight - y * kDpi)));
}

// Mean row of the ink of one column between two rows; -1 without ink.
double MeanInkRow(const Page& page, int32_t column, int32_t fromRow, int32_t toRow) {
    double sum = 0;
    int32_t count = 0;
    for (int32_t y = fromRow; y < toRow; ++y)
        if (page.At(column, y)) {
            sum += y;
            ++count;
        }
    return count ? sum / count : -1;
}

enum class Start {
    kNoImage,            // a new drawing
    kPage,               // the figure attached and made current
    kSpeckled,           // the speckled figure attached and made current
    kSolidsAndContours,  // a drawing with two SOLIDs and two contour polylines
};

struct CommandCase {
    const char* command;  // the command, and the way it is run when it has more than one
    Start start;
    std::vector<std::string> script;
    // Texts the transcript shows, in this order.
    std::vector<std::string> shows;
    // Compares the page as it was attached with the image the script saved last (out.tif);
    // a case with a check saves the image at its end.
    std::function<void(const Page& before, const Page& after)> pixels = nullptr;
};

// Test names show the command alone.
void PrintTo(const CommandCase& c, std::ostream* out) {
    *out << c.command;
}

// A drawing written as DXF: two SOLIDs, a triangle (its last two corners coincide) and a square,
// and two open polylines at Y = 5 and Y = 8.
const char* const kSolidsAndContours =
    "0\nSECTION\n2\nENTITIES\n"
    "0\nSOLID\n8\n0\n10\n0\n20\n0\n30\n0\n11\n1\n21\n0\n31\n0\n12\n0\n22\n1\n32\n0\n13\n0\n23\n1\n"
    "33\n0\n"
    "0\nSOLID\n8\n0\n10\n5\n20\n0\n30\n0\n11\n6\n21\n0\n31\n0\n12\n5\n22\n1\n32\n0\n13\n6\n23\n1\n"
    "33\n0\n"
    "0\nLWPOLYLINE\n8\n0\n90\n2\n70\n0\n10\n0\n20\n5\n10\n10\n20\n5\n"
    "0\nLWPOLYLINE\n8\n0\n90\n2\n70\n0\n10\n0\n20\n8\n10\n10\n20\n8\n"
    "0\nENDSEC\n0\nEOF\n";

const std::vector<CommandCase>& Cases() {
    static const std::vector<CommandCase> cases = {
        // Whole image and selections.
        {"GDESKEW",
         Start::kPage,
         {"GDESKEW", "ALL", "", "0,0", "10,1"},
         {"Skew angle: 5.710593 degrees."},
         [](const Page& before, const Page& after) {
             // A reference rising 5.7 degrees turns the page clockwise: the horizontal stroke
             // now falls to the right, and no ink is lost on the way.
             EXPECT_LT(MeanInkRow(after, 150, 250, 400), 296);
             EXPECT_GT(MeanInkRow(after, 450, 250, 400), 312);
             EXPECT_NEAR(after.CountInk(), before.CountInk(), before.CountInk() * 0.1);
         }},
        {"GCHANGE",
         Start::kPage,
         {"GCHANGE", "2,1", "4,1", "4,1.5"},
         {},
         [](const Page&, const Page& after) {
             // The raster line between the picked points is redrawn from its first end to the
             // new end point with the stroke's own width; the rest of the line stays.
             EXPECT_FALSE(InkAt(after, 3, 1));
             EXPECT_TRUE(InkAt(after, 3, 1.25));
             EXPECT_TRUE(InkAt(after, 1.5, 1));
             EXPECT_TRUE(InkAt(after, 4.8, 1));
         }},
        {"GMCOPY",
         Start::kPage,
         {"GMCOPY", "W", "2.6,1.6", "4.4,3.4", "", "3.5,2.5", "1.5,2.5", "5,2.5", ""},
         {},
         [](const Page&, const Page& after) {
             // Two copies of the circle, displaced from the base point to each point given.
             for (const double x : {1.5, 3.5, 5.0}) {
                 EXPECT_TRUE(InkAt(after, x, 3.3)) << x;
                 EXPECT_TRUE(InkAt(after, x, 1.7)) << x;
             }
         }},
        {"GEDGE",
         Start::kPage,
         {"GEDGE", "ALL", ""},
         {"Working on the page..."},
         [](const Page&, const Page& after) {
             // Each stroke becomes its outline: hollow in the middle, ink at its rims.
             EXPECT_FALSE(InkAt(after, 3, 1));
             EXPECT_GT(MeanInkRow(after, 300, 290, 310), 0);
         }},
        {"GSMOOTH",
         Start::kPage,
         {"GSMOOTH", "ALL", "", "", "", "", "LIST", "ALL", ""},
         {"Working on the page...", "1 found"},
         [](const Page& before, const Page& after) {
             // The strokes are drawn back into the raster, and no entity is made.
             EXPECT_TRUE(InkAt(after, 3, 1));
             EXPECT_TRUE(InkAt(after, 1, 2));
             EXPECT_TRUE(InkAt(after, 3.5, 3.3));
             EXPECT_LT(after.CountDifferences(before), before.CountInk() / 3);
         }},
        {"GCLEANIOP",
         Start::kSpeckled,
         {"GCLEANIOP", ""},
         {"Working on the page..."},
         [](const Page&, const Page& after) { EXPECT_EQ(after.CountDifferences(Figure()), 0); }},
        // Drawing into the raster.
        {"GARC",
         Start::kPage,
         {"GARC", "0.05", "4,3", "4.5,3.5", "5,3"},
         {},
         [](const Page& before, const Page& after) {
             // The half circle of radius 0.5 around 4.5,3 through the three points.
             EXPECT_FALSE(InkAt(before, 4.5, 3.5));
             EXPECT_TRUE(InkAt(after, 4.5, 3.5));
             EXPECT_TRUE(InkAt(after, 4.854, 3.354));
             EXPECT_FALSE(InkAt(after, 4.5, 3));
             EXPECT_FALSE(InkAt(after, 4.5, 2.5));
         }},
        {"GCIRCLE",
         Start::kPage,
         {"GCIRCLE", "0.05", "3.5,2.5", "3.5,2"},
         {},
         [](const Page&, const Page& after) {
             for (const auto& [x, y] :
                  std::vector<std::pair<double, double>>{{3.5, 2}, {3.5, 3}, {3, 2.5}, {4, 2.5}})
                 EXPECT_TRUE(InkAt(after, x, y)) << x << "," << y;
             EXPECT_FALSE(InkAt(after, 3.5, 2.5));
         }},
        {"GLINE2",
         Start::kPage,
         {"GLINE2", "", "0.5,0.5", "5.5,0.5", "0.5,3.8", "5.5,3.8", ""},
         {},
         [](const Page&, const Page& after) {
             EXPECT_TRUE(InkAt(after, 3, 0.5));
             EXPECT_TRUE(InkAt(after, 3, 3.8));
         }},
        {"GROTRECTANGLE",
         Start::kPage,
         {"GROTRECTANGLE", "", "2,3.6", "4,3.6", "2,3.8"},
         {},
         [](const Page&, const Page& after) {
             EXPECT_TRUE(InkAt(after, 3, 3.6));
             EXPECT_TRUE(InkAt(after, 3, 3.8));
             EXPECT_FALSE(InkAt(after, 3, 3.7));
         }},
        {"GHYBRIDMODE",
         Start::kPage,
         {"GHYBRIDMODE", "1", "GLINE2", "", "0.5,0.5", "5.5,0.5", "", "GHYBRIDMODE", "0", "GLINE2",
          "", "0.5,3.8", "5.5,3.8", "", "LIST", "ALL", ""},
         // With hybrid mode on the line drawn into the raster is also a line entity.
         {"2 found", "LINE  Layer", "10: 0.5000,0.5000"},
         [](const Page&, const Page& after) {
             EXPECT_TRUE(InkAt(after, 3, 0.5));
             EXPECT_TRUE(InkAt(after, 3, 3.8));
         }},
        {"GRASTER",
         Start::kPage,
         {"LINE", "0.5,3.8", "5.5,3.8", "", "GRASTER", "L", "", "", ""},
         {"Burning the entities into the image: 1 entities."},
         [](const Page& before, const Page& after) {
             EXPECT_FALSE(InkAt(before, 3, 3.8));
             EXPECT_TRUE(InkAt(after, 3, 3.8));
         }},
        // Changing one raster shape.
        {"GCCIRCLE",
         Start::kPage,
         {"GCCIRCLE", "4.3,2.5", "3.5,3.3", "2.7,2.5", "0.5", ""},
         {"Radius found: 0.800000"},
         [](const Page&, const Page& after) {
             EXPECT_FALSE(InkAt(after, 3.5, 3.3));
             EXPECT_TRUE(InkAt(after, 3.5, 3));
             EXPECT_TRUE(InkAt(after, 3.5, 2));
         }},
        {"GCCIRCLE2P",
         Start::kPage,
         {"GCCIRCLE2P", "4.3,2.5", "2.7,2.5", "0.6", ""},
         {"Radius found: 0.800000"},
         [](const Page&, const Page& after) {
             EXPECT_FALSE(InkAt(after, 3.5, 3.3));
             EXPECT_TRUE(InkAt(after, 3.5, 3.1));
             EXPECT_TRUE(InkAt(after, 3.5, 1.9));
         }},
        {"GCARC",
         Start::kPage,
         {"GCARC", "4.3,2.5", "3.5,3.3", "2.7,2.5", "3.5,3.6", "2.4,2.5", ""},
         {},
         [](const Page&, const Page& after) {
             // The upper half of the circle becomes the wider arc; the lower half stays.
             EXPECT_FALSE(InkAt(after, 3.5, 3.3));
             EXPECT_TRUE(InkAt(after, 3.5, 3.6));
             EXPECT_TRUE(InkAt(after, 3.5, 1.7));
         }},
        // Raster snaps typed into a host command's point question.
        {"RINT",
         Start::kPage,
         {"LINE", "'RINT", "1.06,1.06", "2,2", ""},
         {"first point: 1.0000", ",1.0000"}},
        {"RNEA",
         Start::kPage,
         {"LINE", "'RNEA", "3,1.05", "2,2", ""},
         {"first point: 3.000000,1.0"}},
        {"REDGE",
         Start::kPage,
         {"LINE", "'REDGE", "3,1.1", "2,2", ""},
         {"first point: 3.000000,1.020000"}},
        {"RCEN",
         Start::kPage,
         {"LINE", "'RCEN", "4.3,2.5", "3.5,3.3", "2.7,2.5", "2,2", ""},
         {"first point: 3.50", ",2.49"}},
        {"RMIDA",
         Start::kPage,
         {"LINE", "'RMIDA", "4.3,2.5", "3.5,3.3", "2.7,2.5", "2,2", ""},
         {"first point: 3.50", ",3.30"}},
        {"RNONE",
         Start::kPage,
         {"LINE", "'RNONE", "2,2", "2,2", "1,1", "2,2", "", "LIST", "L", ""},
         {"No raster snap point found there. Try again.", "10: 1.0000,1.0000"}},
        {"RPERA",
         Start::kPage,
         {"LINE", "'RPERA", "1,1", "2,2", ""},
         {"Perpendicular Raster Snaps are not fully implemented."}},
        {"RTAN",
         Start::kPage,
         {"LINE", "'RTAN", "1,1", "2,2", ""},
         {"Tangent Raster Snap not yet fully implemented,"}},
        {"GAUTOSNAP",
         Start::kPage,
         // Off, a point near the raster line's end stays; on, it moves onto the end.
         {"SETVAR",    "OSMODE", "1",     "LINE", "4.97,1.03", "2,2",       "",  "LIST",
          "L",         "",       "ERASE", "L",    "",          "GAUTOSNAP", "1", "LINE",
          "4.97,1.03", "2,3.5",  "",      "LIST", "L",         ""},
         {"10: 4.9700,1.0300", "Automatic raster snap: <0>,1 : 1", "10: 4.9800,1.0000"}},
        // Information, notices and the image entity.
        {"GINFO",
         Start::kPage,
         {"GINFO", ""},
         {"Raster image status", "Image name: page", "Resolution: 100 dpi",
          "Size: 600 x 400 pixels", "Press Enter to continue:"}},
        {"GCOORDS",
         Start::kPage,
         {"GCOORDS", "2", "4", "0,0", "LIST", "ALL", ""},
         {"IMAGE", "11: 0.0200,0.0000"}},
        {"GUNEMBED", Start::kPage, {"GUNEMBED", "ok"}, {"No embedded image was chosen."}},
        {"GHELP", Start::kNoImage, {"GHELP"}, {"ZunRX commands", "GATTACH"}},
        {"GOSR", Start::kNoImage, {"GOSR"}, {"Test plot: nothing to plot."}},
        {"GSCAN", Start::kNoImage, {"GSCAN"}, {"Test plot: nothing to plot."}},
        {"GVSCAN", Start::kNoImage, {"GVSCAN"}, {"Test plot: nothing to plot."}},
        // The help of the three says what they print.
        {"GOSR_Help", Start::kNoImage, {"HELP", "GOSR"}, {"Only prints \"Test plot: nothing"}},
        {"GSCAN_Help", Start::kNoImage, {"HELP", "GSCAN"}, {"Only prints \"Test plot: nothing"}},
        {"GVSCAN_Help", Start::kNoImage, {"HELP", "GVSCAN"}, {"only prints \"Test plot: nothing"}},
        // The titles and texts of the dialogs, which come from the dialog prompt table.
        {"GSAVE_FileDialog",
         Start::kPage,
         {"SETVAR", "FILEDIA", "1", "GSAVE", "file = saved.tif", "accept"},
         {"Save file: Save the file as", "Image saved to saved.tif."}},
        {"GWARP_Dialog",
         Start::kPage,
         {"SETVAR", "CMDDIA", "1", "GWARP", "cancel"},
         {"Warp control points\nControl point pairs: 0"}},
        // Vector clean-up.
        {"GECONVRT",
         Start::kPage,
         {"GECONVRT", "ALL", "", "", "", "", "LIST", "ALL", ""},
         {"Working on the page...", "IMAGE", "LINE  Layer"}},
        {"GCALIKE",
         Start::kNoImage,
         {"CIRCLE", "10,10", "3", "CIRCLE", "30,10", "5", "GCALIKE", "ALL", "", "10,13", "D", "8",
          "LIST", "ALL", ""},
         {"40: 4.0000", "40: 4.0000"}},
        {"GCONCEN",
         Start::kNoImage,
         {"CIRCLE", "10,10", "3", "CIRCLE", "30,10", "5", "GCONCEN", "ALL", "", "10,13", "LIST",
          "ALL", ""},
         // The second circle, listed after the first, takes the reference's centre.
         {"40: 3.0000", "10: 10.0000,10.0000", "40: 5.0000"}},
        {"GRELIMIT",
         Start::kNoImage,
         {"LINE", "0,0", "10,0", "", "LINE", "15,-50", "15,50", "", "GRELIMIT", "9,0", "15,20", "",
          "LIST", "ALL", ""},
         {"11: 15.0000,0.0000"}},
        {"GRAHEAD",
         Start::kSolidsAndContours,
         {"GRAHEAD", "All", "LIST", "ALL", ""},
         // The triangle goes, the square stays.
         {"3 found", "SOLID", "10: 5.0000,0.0000"}},
        {"GCELEV",
         Start::kSolidsAndContours,
         {"GCELEV", "b_elev = 100", "accept", "5,5", "5,8", "x", "LIST", "ALL", ""},
         {"Contour set to elevation 100.00.", "Contour set to elevation 105.00.", "38: 100.0",
          "38: 105.0"}},
    };
    return cases;
}

std::vector<std::string> ScriptOf(const CommandCase& c) {
    std::vector<std::string> lines;
    if (c.start == Start::kPage || c.start == Start::kSpeckled)
        lines = {"GATTACH", "page.tif", "GACTIVE"};
    if (c.start == Start::kSolidsAndContours) lines = {"OPEN", "drawing.dxf"};
    lines.insert(lines.end(), c.script.begin(), c.script.end());
    if (c.pixels) lines.insert(lines.end(), {"GSAVE", "out.tif"});
    return lines;
}

class CommandRun : public ::testing::TestWithParam<CommandCase> {};

TEST_P(CommandRun, ShowsAndDoesWhatItShould) {
    const CommandCase& c = GetParam();
    RunFolder folder(c.command);
    const Page before = c.start == Start::kSpeckled ? SpeckledFigure() : Figure();
    if (c.start == Start::kPage || c.start == Start::kSpeckled)
        WriteTiff(before, folder / "page.tif");
    if (c.start == Start::kSolidsAndContours) {
        std::ofstream drawing(folder / "drawing.dxf");
        drawing << kSolidsAndContours;
    }
    const auto run = folder.Run(ScriptOf(c));
    ASSERT_EQ(run.exitStatus, 0) << run.output;
    ExpectCleanTranscript(run.output);
    std::size_t from = 0;
    for (const std::string& text : c.shows) {
        const std::size_t at = run.output.find(text, from);
        ASSERT_NE(at, std::string::npos) << "no \"" << text << "\" (in order)\n" << run.output;
        from = at + text.size();
    }
    if (c.pixels) c.pixels(before, ReadTiff(folder / "out.tif"));
}

INSTANTIATE_TEST_SUITE_P(Commands, CommandRun, ::testing::ValuesIn(Cases()),
                         [](const ::testing::TestParamInfo<CommandCase>& info) {
                             return std::string(info.param.command);
                         });

// The marked prompt files are the ones the module reads: a text given to a number in them is
// the text the command shows.
TEST(MarkedPrompts, AreTheOnesTheModuleReads) {
    RunFolder folder("marked");
    commandtest::WriteMarkedPromptFile("main", folder / "qova.pmt", {{1060, "Probe text."}});
    const auto run = folder.Run({"TESTPLOT"});
    ASSERT_EQ(run.exitStatus, 0) << run.output;
    EXPECT_NE(run.output.find("Probe text."), std::string::npos) << run.output;
}

}  // namespace
