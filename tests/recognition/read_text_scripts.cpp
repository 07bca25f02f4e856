// The recognition commands through the real module in the real host: a page burnt from known
// text with the stroke font is read back by examples/read-text.scr with the shipped classifier.
// Each script makes its page of 1800 x 1200 pixels at 300 dpi over (0, 0)-(6, 4).
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <iterator>
#include <set>
#include <string>
#include <vector>

#include "image/script_harness.h"
#include "platform/cad/database.h"
#include "platform/cad/database_tables.h"

namespace {

using imagetest::ReadTiff;
using imagetest::WorkFolder;

bool HostBuilt() {
    return std::string(ZUN_TEST_ZUNCAD).size() > 0;
}

// The values of group `wanted` of the TEXT records of a DXF file.
std::vector<std::string> TextGroupsOf(const std::filesystem::path& dxf, const std::string& wanted) {
    std::ifstream in(dxf);
    std::vector<std::string> lines;
    for (std::string line; std::getline(in, line);) {
        if (!line.empty() && line.back() == '\r') line.pop_back();
        lines.push_back(line);
    }
    std::vector<std::string> texts;
    bool inText = false;
    for (size_t i = 0; i + 1 < lines.size(); i += 2) {
        const std::string code = lines[i].substr(lines[i].find_first_not_of(' '));
        if (code == "0") inText = lines[i + 1] == "TEXT";
        if (inText && code == wanted) texts.push_back(lines[i + 1]);
    }
    return texts;
}

std::vector<std::string> TextsOf(const std::filesystem::path& dxf) {
    return TextGroupsOf(dxf, "1");
}

// Burns the lines of text with GTEXT (the drawing's standard style: the stroke font), 0.15
// units high, one line every half unit from (0.5, 3) down, at `angle` degrees.
std::vector<std::string> PageScript(const std::vector<std::string>& texts,
                                    const std::string& angle) {
    std::vector<std::string> script = {"GCREATE", "300", "0,0", "6,4", "page.tif"};
    double y = angle == "0" ? 3.0 : 0.5;
    double x = angle == "0" ? 0.5 : 1.0;
    for (const std::string& text : texts) {
        script.insert(script.end(), {"GTEXT", std::to_string(x) + "," + std::to_string(y), "0.15",
                                     angle, text, ""});
        if (angle == "0")
            y -= 0.5;
        else
            x += 0.5;
    }
    script.insert(script.end(), {"GSAVE", "", "Yes"});
    return script;
}

class ReadText : public testing::Test {
protected:
    void SetUp() override {
        if (!HostBuilt()) GTEST_SKIP() << "the host and the module are not built here";
    }
    // Reads the page back; the shipped classifier lies in the folder the script runs in.
    std::vector<std::string> Read(const WorkFolder& folder) {
        std::filesystem::copy_file(ZUN_TEST_CLASSIFIER, folder / "zunrx.icr");
        const auto before = ReadTiff(folder / "page.tif");
        const auto run =
            folder.RunFile(ZUN_TEST_EXAMPLES "/read-text.scr",
                           {(folder / "page.tif").string(), (folder / "out.dxf").string()});
        EXPECT_EQ(run.exitStatus, 0) << run.output;
        EXPECT_EQ(ReadTiff(folder / "page.tif").CountDifferences(before), 0) << "input untouched";
        return TextsOf(folder / "out.dxf");
    }
};

TEST_F(ReadText, EveryLineOfThePageBecomesATextEntity) {
    WorkFolder folder("read-text-upright");
    const std::vector<std::string> lines = {"HOLE 12", "BOLTS 4X", "A7 B8 C9"};
    const auto run = folder.Run(PageScript(lines, "0"));
    ASSERT_EQ(run.exitStatus, 0) << run.output;
    const std::vector<std::string> texts = Read(folder);
    EXPECT_EQ(std::multiset<std::string>(texts.begin(), texts.end()),
              std::multiset<std::string>(lines.begin(), lines.end()));
    // The texts are as high as the characters burnt, 0.15 units, from the example's sizes.
    for (const std::string& height : TextGroupsOf(folder / "out.dxf", "40"))
        EXPECT_NEAR(std::stod(height), 0.15, 1e-9) << height;
}

// Decimal points are characters of their line; the shipped classifier knows them, the diameter
// sign, brackets and the small letters that are not a capital's shape. (A degree sign is a small
// O once scaled to the pattern grid, and reads as one.)
TEST_F(ReadText, PointsSignsAndSmallLettersAreReadInTheirLine) {
    WorkFolder folder("read-text-marks");
    const std::vector<std::string> lines = {"R3.5 0.75", "%%c8.5 THRU", "(25.4)", "[3.00]",
                                            "depth 8"};
    const auto run = folder.Run(PageScript(lines, "0"));
    ASSERT_EQ(run.exitStatus, 0) << run.output;
    const std::vector<std::string> texts = Read(folder);
    const std::vector<std::string> expected = {"R3.5 0.75",
                                               "\xD8"
                                               "8.5 THRU",
                                               "(25.4)", "[3.00]", "depth 8"};
    EXPECT_EQ(std::multiset<std::string>(texts.begin(), texts.end()),
              std::multiset<std::string>(expected.begin(), expected.end()));
}

// The example checks each word against the shipped word list: small letters that read as their
// capitals (every character is scaled to one grid) and the upright strokes of l and i come back
// as the word was written, while numbers, however close to a word in shape (50 and SO, 0 and O),
// a word in capitals and a word the list does not hold stay as they were read.
TEST_F(ReadText, WordsComeBackInTheirCaseAndNumbersStayNumbers) {
    WorkFolder folder("read-text-words");
    const std::vector<std::string> lines = {"close holes", "SECTION 50 0.75", "sharp edge XQZ"};
    const auto run = folder.Run(PageScript(lines, "0"));
    ASSERT_EQ(run.exitStatus, 0) << run.output;
    const std::vector<std::string> texts = Read(folder);
    EXPECT_EQ(std::multiset<std::string>(texts.begin(), texts.end()),
              std::multiset<std::string>(lines.begin(), lines.end()));
}

// A drawing whose style "TT" draws DejaVu Sans, for text set in print rather than in the stroke
// font.
void WritePrintDrawing(const std::filesystem::path& path) {
    AcDbDatabase db;
    AcDbTextStyleTable* table = nullptr;
    ASSERT_EQ(acdbOpenObject(table, db.textStyleTableId(), AcDb::kForWrite), Acad::eOk);
    auto* style = new AcDbTextStyleTableRecord;
    style->setName(L"TT");
    style->setFileName(L"DejaVuSans.ttf");
    AcDbObjectId id;
    table->add(id, style);
    style->close();
    table->close();
    ASSERT_EQ(db.dxfOut(path.wstring().c_str()), Acad::eOk);
}

// The script that burns the lines in print, `height` units high, one line every half unit from
// (0.5, 3) down.
std::vector<std::string> PrintPageScript(const std::vector<std::string>& texts,
                                         const std::string& height) {
    std::vector<std::string> script = {"OPEN", "drawing.dxf", "GCREATE", "300",       "0,0",
                                       "6,4",  "page.tif",    "SETVAR",  "TEXTSTYLE", "TT"};
    double y = 3;
    for (const std::string& text : texts) {
        script.insert(script.end(), {"GTEXT", "0.5," + std::to_string(y), height, "0", text, ""});
        y -= 0.5;
    }
    script.insert(script.end(), {"GSAVE", "", "Yes"});
    return script;
}

// The hyphens of print are read as hyphens in their line, at the sizes of small notes, and not
// as strokes of text turned a quarter: negative numbers, tolerances and section names keep them.
// So are those of the stroke font burnt into the page (no height below), bars as thin as its I.
TEST_F(ReadText, HyphensOfPrintStayInTheirLine) {
    const std::vector<std::string> lines = {"-12.5 -0.75", "-3 -4 -7", "SECTION A-A"};
    for (const std::string height : {"0.07", "0.1", ""}) {
        SCOPED_TRACE(height);
        WorkFolder folder("read-text-hyphens-" + height);
        std::vector<std::string> script = PageScript(lines, "0");
        if (!height.empty()) {
            WritePrintDrawing(folder / "drawing.dxf");
            script = PrintPageScript(lines, height);
        }
        const auto run = folder.Run(script);
        ASSERT_EQ(run.exitStatus, 0) << run.output;
        const std::vector<std::string> texts = Read(folder);
        EXPECT_EQ(std::multiset<std::string>(texts.begin(), texts.end()),
                  std::multiset<std::string>(lines.begin(), lines.end()));
    }
}

// Every cap height of notes is taught, not steps of them: the capitals of a small note read right
// at each height (at 0.06 units, 18 pixels, between two of the steps once taught, each E read as
// an F).
TEST_F(ReadText, CapitalsReadAtEveryHeightOfANote) {
    const std::vector<std::string> lines = {"FREE EDGE", "SEE NOTE 3"};
    for (const std::string height : {"0.05", "0.06", "0.07", "0.08", "0.1", "0.12", "0.15"}) {
        SCOPED_TRACE(height);
        WorkFolder folder("read-text-capitals-" + height);
        WritePrintDrawing(folder / "drawing.dxf");
        ASSERT_EQ(folder.Run(PrintPageScript(lines, height)).exitStatus, 0);
        const std::vector<std::string> texts = Read(folder);
        EXPECT_EQ(std::multiset<std::string>(texts.begin(), texts.end()),
                  std::multiset<std::string>(lines.begin(), lines.end()));
    }
}

// Text turned a quarter is read as upright text is. (A turned I of burnt text, a bare stroke as
// thin as a hyphen, is a hyphen's shape on the size-free pattern grid and reads as one: in notes
// hyphens and minus signs are far more common.)
TEST_F(ReadText, TextTurnedAQuarterIsReadToo) {
    WorkFolder folder("read-text-turned");
    const std::vector<std::string> lines = {"NOTE 3", "GRADE 45"};
    const auto run = folder.Run(PageScript(lines, "90"));
    ASSERT_EQ(run.exitStatus, 0) << run.output;
    const std::vector<std::string> texts = Read(folder);
    EXPECT_EQ(std::multiset<std::string>(texts.begin(), texts.end()),
              std::multiset<std::string>(lines.begin(), lines.end()));
}

// Reference patterns that cannot be read change what is read: the run says so; good ones do not
// draw the message.
TEST_F(ReadText, TouchingPatternsThatCannotBeReadAreReported) {
    WorkFolder folder("read-text-touch");
    ASSERT_EQ(folder.Run(PageScript({"HOLE 12"}, "0")).exitStatus, 0);
    std::filesystem::copy_file(ZUN_TEST_CLASSIFIER, folder / "zunrx.icr");
    // The example splits touching characters.
    const auto read = [&] {
        return folder.RunFile(ZUN_TEST_EXAMPLES "/read-text.scr",
                              {(folder / "page.tif").string(), (folder / "out.dxf").string()});
    };
    const auto good = read();
    EXPECT_EQ(good.output.find("touching-character"), std::string::npos) << good.output;
    std::ofstream(folder / "rudodar.srf") << "no pattern in here\n";
    const auto damaged = read();
    EXPECT_NE(damaged.output.find("The touching-character patterns"), std::string::npos)
        << damaged.output;
    EXPECT_NE(damaged.output.find("rudodar.srf cannot be read"), std::string::npos)
        << damaged.output;
}

TEST_F(ReadText, TrainingBeforeASetUpAndACancelledSetUpAreRefused) {
    WorkFolder folder("read-text-refused");
    // A configuration of the folder's own that names no classifier, in place of the shipped one.
    {
        std::ifstream shipped(std::filesystem::path(ZUN_TEST_CLASSIFIER).parent_path() /
                              "zunrast.cfg");
        std::ofstream own(folder / "zunrast.cfg");
        for (std::string line; std::getline(shipped, line);)
            if (line.rfind("RECOGFILE", 0) != 0) own << line << "\n";
    }
    const auto run = folder.Run({"GTRAIN", "ok", "GCREATE", "300", "0,0", "1,1", "page.tif",
                                 "GTCONVRT", "cancel", "ok", "GTRAIN", "ok"});
    EXPECT_EQ(run.exitStatus, 0) << run.output;
    const auto count = [&](const std::string& text) {
        size_t n = 0;
        for (size_t at = run.output.find(text); at != std::string::npos;
             at = run.output.find(text, at + 1))
            ++n;
        return n;
    };
    EXPECT_EQ(count("No classifier file is set up for training"), 2u) << run.output;
    EXPECT_EQ(count("No classifier file is set up: text recognition needs"), 1u) << run.output;
}

// Training kept by the classifier it names: saved when the script quits and says yes; a script
// that ends without QUIT leaves the question unanswered, keeps the file and says so.
TEST_F(ReadText, TrainingIsSavedAtQuitAndAnEndWithoutQuitSaysItWasNot) {
    const std::vector<std::string> training = {
        "GCREATE", "300",    "0,0",    "4,2",       "page.tif", "GTEXT",     "0.5,1",
        "0.3",     "0",      "A",      "",          "GTCONFIG", "train = 0", "savetrained = 1",
        "accept",  "GTRAIN", "accept", "label = A", "accept",   "cancel"};
    for (const bool quit : {false, true}) {
        SCOPED_TRACE(quit);
        WorkFolder folder(quit ? "train-quit" : "train-end");
        std::filesystem::copy_file(ZUN_TEST_CLASSIFIER, folder / "zunrx.icr");
        std::vector<std::string> script = training;
        if (quit) script.insert(script.end(), {"QUIT", "N", "yes"});
        const auto run = folder.Run(script);
        EXPECT_EQ(run.exitStatus, 0) << run.output;
        std::ifstream shipped(ZUN_TEST_CLASSIFIER, std::ios::binary),
            trained(folder / "zunrx.icr", std::ios::binary);
        const std::string before((std::istreambuf_iterator<char>(shipped)), {}),
            after((std::istreambuf_iterator<char>(trained)), {});
        EXPECT_EQ(before != after, quit);
        EXPECT_EQ(run.output.find("what it offered to save was not saved") != std::string::npos,
                  !quit)
            << run.output;
    }
}

}  // namespace
