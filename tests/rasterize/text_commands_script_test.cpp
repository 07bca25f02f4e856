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
#include <memory>
#include <sstream>
#include <string>
#include <vector>

#include "image/script_harness.h"
#include "platform/cad/database.h"
#include "platform/cad/database_entities.h"
#include "platform/cad/database_tables.h"

namespace {

using imagetest::BoxOfInk;
using imagetest::InkBox;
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
// `stroked`, the style "SX" of the stroke font simplex.shx, or the one of `strokeFont`) at
// (1, 2), 0.3 units high, right-justified on (4, 2) when `rightJustified`.
void WriteDrawing(const std::filesystem::path& path, const wchar_t* text = nullptr,
                  bool rightJustified = false, bool stroked = false,
                  const wchar_t* strokeFont = L"simplex.shx") {
    AcDbDatabase db;
    const AcDbObjectId trueType = AddStyle(db, L"TT", L"DejaVuSans.ttf");
    AddStyle(db, L"NOFONT", L"broken.shx");
    const AcDbObjectId simplex = AddStyle(db, L"SX", strokeFont);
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

// The generated stroke font without its space: a shapes font (header, first and last number,
// count, then number and length of each shape, then the definitions in that order).
void WriteFontWithoutSpace(const std::filesystem::path& path) {
    std::ifstream in(ZUN_STROKE_FONT, std::ios::binary);
    const std::string font((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    const auto word = [&font](size_t at) {
        return static_cast<uint8_t>(font[at]) | static_cast<uint8_t>(font[at + 1]) << 8;
    };
    const size_t counts = font.find('\x1a') + 1 + 4;
    const int32_t shapes = word(counts);
    std::string index, definitions;
    size_t definition = counts + 2 + 4 * static_cast<size_t>(shapes);
    int32_t kept = 0;
    for (int32_t k = 0; k < shapes; ++k) {
        const size_t entry = counts + 2 + 4 * static_cast<size_t>(k);
        const int32_t length = word(entry + 2);
        if (word(entry) != ' ') {
            index += font.substr(entry, 4);
            definitions += font.substr(definition, length);
            ++kept;
        }
        definition += length;
    }
    std::string out = font.substr(0, counts);
    out += {static_cast<char>(kept & 0xff), static_cast<char>(kept >> 8)};
    std::ofstream(path, std::ios::binary) << out << index << definitions;
}

TEST_F(TextCommands, EditedStrokeFontTextLeavesNoneOfTheOldText) {
    // The raster under the old words is taken away up to the whole pen around their glyphs, so
    // that nothing is left where the new text has no ink; in a font without a space the gaps
    // burn as gaps, as the host measures them, and the last word is erased with the rest.
    struct Case {
        const wchar_t* font;
        const char* typed;
        const wchar_t* typedWide;
    };
    const Case cases[] = {{L"simplex.shx", "ii", L"ii"},
                          {L"simplex.shx", "SHEET 4 OF 9", L"SHEET 4 OF 9"},
                          {L"nospace.shx", "ii", L"ii"},
                          {L"nospace.shx", "SHEET 4 OF 9", L"SHEET 4 OF 9"}};
    for (size_t k = 0; k < std::size(cases); ++k) {
        const Case& c = cases[k];
        const auto burnAt200 = [](const std::string& image) {
            return std::vector<std::string>{"OPEN", "drawing.dxf", "GCREATE", "200", "0,0",
                                            "6,4",  image,         "GBURN",   "",    "Yes"};
        };
        const auto folderWith = [&](const char* name, const wchar_t* text) {
            auto folder = std::make_unique<WorkFolder>(name);
            WriteFontWithoutSpace(*folder / "nospace.shx");
            WriteDrawing(*folder / "drawing.dxf", text, false, true, c.font);
            return folder;
        };
        const auto fresh = folderWith("stroke-fresh", c.typedWide);
        std::vector<std::string> burn = burnAt200("fresh.tif");
        burn.insert(burn.end(), {"GSAVE", "", "Yes"});
        ASSERT_EQ(fresh->Run(burn).exitStatus, 0);
        const Page expected = ReadTiff(*fresh / "fresh.tif");
        ASSERT_GT(expected.CountInk(), 100);

        const auto folder = folderWith("stroke-edit", L"SHEET 3 OF 7");
        std::vector<std::string> edit = burnAt200("out.tif");
        edit.insert(edit.end(), {"GHTEXT", "1.1,2.1", "", c.typed, "", "GSAVE", "", "Yes"});
        const auto run = folder->Run(edit);
        ASSERT_EQ(run.exitStatus, 0) << run.output;
        const Page now = ReadTiff(*folder / "out.tif");
        int64_t stray = 0, missing = 0;
        for (int32_t y = 0; y < now.height; ++y)
            for (int32_t x = 0; x < now.width; ++x) {
                missing += expected.At(x, y) && !now.At(x, y);
                stray += now.At(x, y) && !expected.At(x, y);
            }
        EXPECT_EQ(stray, 0) << "case " << k << run.output;
        EXPECT_EQ(missing, 0) << "case " << k;
    }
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
