// The raster text commands through the real module in the real host. A drawing with a TrueType
// style ("TT", DejaVu Sans through its file name) and a style whose SHX font is nowhere
// ("NOFONT", a file of that name that is no font; a font found nowhere would give way to the
// generated stroke font) is written by the test; each script makes a blank image of 600 x 400
// pixels at 100 dpi over (0, 0)-(6, 4), so drawing unit 1 is 100 pixels and world (x, y) lies in
// pixel column x 100 and row (4 - y) 100.
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <iterator>
#include <sstream>
#include <string>
#include <vector>

#include "image/script_harness.h"
#include "platform/cad/database.h"
#include "platform/cad/database_entities.h"
#include "platform/cad/database_tables.h"

namespace {

using imagetest::Page;
using imagetest::ReadTiff;
using imagetest::WorkFolder;

bool HostBuilt() {
    return std::string(ZUN_TEST_ZUNCAD).size() > 0;
}

AcDbObjectId AddStyle(AcDbDatabase& db, const wchar_t* name, const wchar_t* file) {
    AcDbTextStyleTable* table = nullptr;
    AcDbObjectId id;
    if (acdbOpenObject(table, db.textStyleTableId(), AcDb::kForWrite) != Acad::eOk) return id;
    auto* style = new AcDbTextStyleTableRecord;
    style->setName(name);
    style->setFileName(file);
    table->add(id, style);
    style->close();
    table->close();
    return id;
}

// The drawing of the tests; with `text`, a single-line text in the TrueType style (or with
// `stroked`, the style "SX" of the stroke font simplex.shx) at (1, 2), 0.3 units high,
// right-justified on (4, 2) when `rightJustified`.
void WriteDrawing(const std::filesystem::path& path, const wchar_t* text = nullptr,
                  bool rightJustified = false, bool stroked = false) {
    AcDbDatabase db;
    const AcDbObjectId trueType = AddStyle(db, L"TT", L"DejaVuSans.ttf");
    AddStyle(db, L"NOFONT", L"broken.shx");
    const AcDbObjectId simplex = AddStyle(db, L"SX", L"simplex.shx");
    if (text) {
        AcDbBlockTableRecord* space = nullptr;
        ASSERT_EQ(acdbOpenObject(space, db.modelSpaceId(), AcDb::kForWrite), Acad::eOk);
        auto* entity =
            new AcDbText(AcGePoint3d(1, 2, 0), text, stroked ? simplex : trueType, 0.3, 0);
        if (rightJustified) {
            entity->setHorizontalMode(AcDb::kTextRight);
            entity->setAlignmentPoint(AcGePoint3d(4, 2, 0));
        }
        ASSERT_EQ(space->appendAcDbEntity(entity), Acad::eOk);
        entity->close();
        space->close();
    }
    ASSERT_EQ(db.dxfOut(path.wstring().c_str()), Acad::eOk);
}

// Opens the drawing, makes the blank image and types one text with GTEXT in `style`; `text`
// empty cancels the editor. Then the image is saved and the drawing written.
std::vector<std::string> TextScript(const std::string& style, const std::string& point,
                                    const std::string& height, const std::string& angle,
                                    const std::vector<std::string>& lines) {
    std::vector<std::string> script = {"OPEN",  "drawing.dxf", "GCREATE", "100",       "0,0",
                                       "6,4",   "out.tif",     "SETVAR",  "TEXTSTYLE", style,
                                       "GTEXT", point,         height,    angle};
    script.insert(script.end(), lines.begin(), lines.end());
    script.insert(script.end(), {"GSAVE", "", "Yes", "DXFOUT", "after.dxf"});
    return script;
}

int64_t CountRecords(const std::filesystem::path& dxf, const std::string& type) {
    std::ifstream in(dxf);
    std::string line, previous;
    int64_t count = 0;
    while (std::getline(in, line)) {
        if (!line.empty() && line.back() == '\r') line.pop_back();
        if (previous == "  0" && line == type) ++count;
        previous = line;
    }
    return count;
}

struct InkBox {
    int32_t left = 1 << 30, right = -1, top = 1 << 30, bottom = -1;
};

InkBox BoxOfInk(const Page& page) {
    InkBox box;
    for (int32_t y = 0; y < page.height; ++y)
        for (int32_t x = 0; x < page.width; ++x)
            if (page.At(x, y)) {
                box.left = std::min(box.left, x);
                box.right = std::max(box.right, x);
                box.top = std::min(box.top, y);
                box.bottom = std::max(box.bottom, y);
            }
    return box;
}

class TextCommands : public ::testing::Test {
protected:
    void SetUp() override {
        if (!HostBuilt()) GTEST_SKIP() << "the host and the module are not built here";
    }
};

TEST_F(TextCommands, TrueTypeTextSitsOnTheReferenceRowRightOfTheReferenceColumn) {
    WorkFolder folder("truetype-baseline");
    WriteDrawing(folder / "drawing.dxf");
    // The reference point lies in pixel (100, 200); "HHH" has no descenders.
    const auto run = folder.Run(TextScript("TT", "1.005,1.995", "0.3", "0", {"HHH", ""}));
    ASSERT_EQ(run.exitStatus, 0) << run.output;
    const InkBox box = BoxOfInk(ReadTiff(folder / "out.tif"));
    // The baseline is row 200: the glyphs stand on it, their lowest row is the one above.
    EXPECT_EQ(box.bottom, 199) << run.output;
    EXPECT_GE(box.left, 101);
    EXPECT_LE(box.left, 105);
    // A capital of a 0.3 unit text is about 30 pixels tall, the three of them some 70 wide.
    EXPECT_NEAR(box.bottom - box.top + 1, 30, 4);
    EXPECT_NEAR(box.right - box.left + 1, 70, 15);
    // The typed MText is not kept (the keep-source flag is off).
    EXPECT_EQ(CountRecords(folder / "after.dxf", "MTEXT"), 0);
}

TEST_F(TextCommands, JustifiedTextStartsAtItsLeftBaselinePoint) {
    WorkFolder folder("justified");
    // Group 10 holds the left baseline point whatever the justification; the alignment point
    // of a right-justified text lies at its end (here far beyond it, which must not matter).
    WriteDrawing(folder / "drawing.dxf", L"HHH", true);
    const auto run = folder.Run({"OPEN", "drawing.dxf", "GCREATE", "100", "0,0", "6,4", "out.tif",
                                 "GBURN", "", "Yes", "GSAVE", "", "Yes"});
    ASSERT_EQ(run.exitStatus, 0) << run.output;
    const InkBox box = BoxOfInk(ReadTiff(folder / "out.tif"));
    EXPECT_GE(box.left, 101);
    EXPECT_LE(box.left, 105);
    EXPECT_EQ(box.bottom, 199);
}

TEST_F(TextCommands, TurnedTrueTypeTextIsCutAtTheImageEdgeNotShifted) {
    WorkFolder folder("truetype-edge");
    WriteDrawing(folder / "drawing.dxf");
    // Turned by 180 degrees at the left edge: the text runs off the image to the left.
    const auto run = folder.Run(TextScript("TT", "0.3,2", "0.3", "180", {"HHHHHHHH", ""}));
    ASSERT_EQ(run.exitStatus, 0) << run.output;
    const InkBox box = BoxOfInk(ReadTiff(folder / "out.tif"));
    // Upside down below the baseline and left of the reference column, the first capital is
    // whole; the others lie left of the image and are cut off, not moved into it.
    EXPECT_LE(box.right, 30);
    EXPECT_LT(box.right - box.left, 30);
    EXPECT_GE(box.top, 199);
}

// A font file that cannot be read is taken as a missing one: it is named once and the stroke
// font draws the text, as it does for a font that is not there.
TEST_F(TextCommands, AnUnreadableFontIsNamedAndTheStrokeFontDrawsTheText) {
    WorkFolder folder("no-font");
    WriteDrawing(folder / "drawing.dxf");
    std::ofstream(folder / "broken.shx") << "these are words, not shapes\n";
    const auto run = folder.Run(TextScript("NOFONT", "1,2", "0.3", "0", {"lost words?", ""}));
    ASSERT_EQ(run.exitStatus, 0) << run.output;
    const size_t named = run.output.find("broken.shx");
    EXPECT_NE(named, std::string::npos) << run.output;
    EXPECT_EQ(run.output.find("broken.shx", named + 1), std::string::npos) << run.output;
    EXPECT_GT(ReadTiff(folder / "out.tif").CountInk(), 0);
    EXPECT_EQ(CountRecords(folder / "after.dxf", "MTEXT"), 0);
}

TEST_F(TextCommands, CancellingTheEditorLeavesNoTextAndNoPixels) {
    WorkFolder folder("cancelled");
    WriteDrawing(folder / "drawing.dxf");
    const auto run = folder.Run(TextScript("TT", "1,2", "", "", {"^C"}));
    ASSERT_EQ(run.exitStatus, 0) << run.output;
    EXPECT_EQ(ReadTiff(folder / "out.tif").CountInk(), 0);
    EXPECT_EQ(CountRecords(folder / "after.dxf", "MTEXT"), 0);
}

TEST_F(TextCommands, EditedTextReplacesTheRasterUnderIt) {
    WorkFolder folder("edit-text");
    WriteDrawing(folder / "drawing.dxf", L"MMMMMMMM");
    const auto burn = [](const std::string& image) {
        return std::vector<std::string>{"OPEN", "drawing.dxf", "GCREATE", "100", "0,0",
                                        "6,4",  image,         "GBURN",   "",    "Yes"};
    };
    std::vector<std::string> before = burn("before.tif");
    before.insert(before.end(), {"GSAVE", "", "Yes"});
    ASSERT_EQ(folder.Run(before).exitStatus, 0);
    const InkBox old = BoxOfInk(ReadTiff(folder / "before.tif"));
    ASSERT_GT(old.right - old.left, 150);

    std::vector<std::string> edit = burn("out.tif");
    edit.insert(edit.end(),
                {"GHTEXT", "1.1,2.1", "", "ii", "", "GSAVE", "", "Yes", "DXFOUT", "after.dxf"});
    const auto run = folder.Run(edit);
    ASSERT_EQ(run.exitStatus, 0) << run.output;
    const InkBox now = BoxOfInk(ReadTiff(folder / "out.tif"));
    // Only the short new word is left, where the old one began.
    EXPECT_LT(now.right - now.left, 30) << run.output;
    EXPECT_NEAR(now.left, old.left, 3);
    EXPECT_EQ(now.bottom, old.bottom);
    // The text entity stays, with its new words.
    std::ifstream in(folder / "after.dxf");
    const std::string dxf((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    EXPECT_NE(dxf.find("\nii\n"), std::string::npos);
}

TEST_F(TextCommands, EditedStrokeFontTextLeavesNoneOfTheOldText) {
    // The extents of a text in an SHX style are those of its glyphs, so the raster under the old
    // words is taken away: of them only the outer half of the pen (1 pixel of 2) along the
    // edges of their box may stay where the new text has no ink.
    const auto burnAt200 = [](const std::string& image) {
        return std::vector<std::string>{"OPEN", "drawing.dxf", "GCREATE", "200", "0,0",
                                        "6,4",  image,         "GBURN",   "",    "Yes"};
    };
    const auto burnt = [&](const wchar_t* text) {
        WorkFolder fresh("stroke-fresh");
        WriteDrawing(fresh / "drawing.dxf", text, false, true);
        std::vector<std::string> burn = burnAt200("fresh.tif");
        burn.insert(burn.end(), {"GSAVE", "", "Yes"});
        EXPECT_EQ(fresh.Run(burn).exitStatus, 0);
        return ReadTiff(fresh / "fresh.tif");
    };
    const Page expected = burnt(L"SHEET 4 OF 9");
    const InkBox old = BoxOfInk(burnt(L"SHEET 3 OF 7"));
    ASSERT_GT(expected.CountInk(), 1000);

    WorkFolder folder("stroke-edit");
    WriteDrawing(folder / "drawing.dxf", L"SHEET 3 OF 7", false, true);
    std::vector<std::string> edit = burnAt200("out.tif");
    edit.insert(edit.end(), {"GHTEXT", "1.1,2.1", "", "SHEET 4 OF 9", "", "GSAVE", "", "Yes"});
    const auto run = folder.Run(edit);
    ASSERT_EQ(run.exitStatus, 0) << run.output;
    const Page now = ReadTiff(folder / "out.tif");
    int64_t stray = 0, fringe = 0, missing = 0;
    for (int32_t y = 0; y < now.height; ++y)
        for (int32_t x = 0; x < now.width; ++x) {
            missing += expected.At(x, y) && !now.At(x, y);
            if (!now.At(x, y) || expected.At(x, y)) continue;
            const bool onEdge = x == old.left || x == old.right || y == old.top || y == old.bottom;
            (onEdge ? fringe : stray) += 1;
        }
    EXPECT_EQ(stray, 0) << run.output;
    EXPECT_LT(fringe, 100);
    // Nothing of the new text is missing.
    EXPECT_EQ(missing, 0);
}

TEST_F(TextCommands, ChangedTextTakesThePlaceOfTheRasterInTheWindow) {
    WorkFolder folder("change-text");
    WriteDrawing(folder / "drawing.dxf", L"MMMMMMMM");
    // The burnt text lies from (1, 2) some 2.4 units along; the window's first edge runs along
    // its baseline, a little below it, at 0 degrees; the new text stands on the window's corner.
    const auto run = folder.Run({"OPEN",   "drawing.dxf", "GCREATE",  "100",    "0,0",
                                 "6,4",    "out.tif",     "GBURN",    "",       "Yes",
                                 "GCTEXT", "0.9,1.85",    "3.6,1.85", "@0,0.6", "",
                                 "0.2",    "ii",          "",         "GSAVE",  "",
                                 "Yes",    "DXFOUT",      "after.dxf"});
    ASSERT_EQ(run.exitStatus, 0) << run.output;
    const InkBox box = BoxOfInk(ReadTiff(folder / "out.tif"));
    EXPECT_GE(box.left, 91) << run.output;
    EXPECT_LT(box.right, 120);
    EXPECT_EQ(box.bottom, 214);  // the baseline row of y 1.85 is 215
    EXPECT_EQ(CountRecords(folder / "after.dxf", "MTEXT"), 0);
}

}  // namespace
