// The configuration file, read from small files written in a folder of the test's own.
#include <gtest/gtest.h>

#include <functional>

#include "shell/command_table.h"
#include "shell/configuration.h"
#include "shell/settings.h"
#include "shell_test_support.h"

namespace {

constexpr double kMm = 25.4;

class ConfigurationTest : public testing::Test {
protected:
    static void SetUpTestSuite() { shell_test::LoadModulePrompts(); }

    // Reads `text` as the configuration file; what the command line showed.
    std::string Read(const std::string& text) {
        folder_.Write("zunrast.cfg", text);
        auto& capture = shell_test::CaptureCommandLine();
        EXPECT_EQ(ReadConfiguration(record_), 1);
        return capture.Text();
    }

    shell_test::WorkFolder folder_;
    RastSettings record_;
};

struct Case {
    const char* file;
    bool reported;
    std::function<void(const RastSettings&)> check;
};

TEST_F(ConfigurationTest, KeysAndValuesFollowTheirRules) {
    const Case cases[] = {
        {"OUTPUTFORMAT = tiff\n", false,
         [](const RastSettings& s) {
             EXPECT_EQ(s.outputFormat, 10);
             EXPECT_EQ(s.outputExtension, L".tif");
         }},
        {"output format = opt\n", false,
         [](const RastSettings& s) {
             EXPECT_EQ(s.outputFormat, 15);
             EXPECT_EQ(s.outputExtension, L".ops");
         }},
        {"OUTPUTFORMAT = g4\nOUTPUTFORMAT = Nothing\n", true,
         [](const RastSettings& s) {
             EXPECT_EQ(s.outputFormat, 10);
             EXPECT_EQ(s.outputExtension, L".tif");
         }},
        {"INCHSCALE = 2\nMMSCALE = 3\n", false,
         [](const RastSettings& s) {
             EXPECT_EQ(s.units, kUnitsMillimetres);
             EXPECT_DOUBLE_EQ(s.unitsPerInchY, 3 * kMm);
         }},
        {"MMSCALE = 3\nINCHSCALE = 2\n", false,
         [](const RastSettings& s) {
             EXPECT_EQ(s.units, kUnitsInches);
             EXPECT_DOUBLE_EQ(s.unitsPerInchX, 2);
             EXPECT_DOUBLE_EQ(s.pens[0].width, 0.25 / kMm);
         }},
        {"MMSCALE = 1\nLINEWIDTH = 0\n", true,
         [](const RastSettings& s) { EXPECT_DOUBLE_EQ(s.lineWidthA, 0.5 / kMm); }},
        {"LINEWIDTH = default\nRUBWIDTH = 3\n", false,
         [](const RastSettings& s) {
             EXPECT_EQ(s.lineWidthAIsDefault, 1);
             EXPECT_EQ(s.lineWidthBIsDefault, 0);
             EXPECT_DOUBLE_EQ(s.lineWidthB, 3);
         }},
        {"PAPERSIZE = A4\n", false, [](const RastSettings& s) { EXPECT_EQ(s.paperSize, 0); }},
        {"MMSCALE = 1\nPAPERSIZE = 8.5, 11\n", false,
         [](const RastSettings& s) {
             EXPECT_EQ(s.paperSize, kPaperSizeCustom);
             EXPECT_DOUBLE_EQ(s.paperWidth, 8.5 / kMm);
             EXPECT_DOUBLE_EQ(s.paperHeight, 11 / kMm);
         }},
        {"MMSCALE = 1\nPAPERSIZE = C\n", false,
         [](const RastSettings& s) { EXPECT_EQ(s.paperSize, 7); }},
        {"EXTENSIONS = tif,cg4, g4\n", false,
         [](const RastSettings& s) {
             EXPECT_EQ(s.extensionList, (std::vector<std::wstring>{L".tif", L".cg4", L".g4"}));
             EXPECT_EQ(s.defaultExtension, L".tif");
         }},
        {"EXTENSIONS = tif,,g4\n", false,
         [](const RastSettings& s) {
             EXPECT_EQ(s.extensionList, std::vector<std::wstring>{L".tif"});
         }},
        {"PLOTROTATION = 45\n", false, [](const RastSettings& s) { EXPECT_EQ(s.cfg15Angle, 0); }},
        {"CHARALIGNMENT = 1.5\n", false,
         [](const RastSettings& s) { EXPECT_DOUBLE_EQ(s.charAlignment, 1.5); }},
        {"CHARALIGNMENT = 3\n", true,
         [](const RastSettings& s) { EXPECT_DOUBLE_EQ(s.charAlignment, 0); }},
        {"IMAGECOLOR = blue\nHIGHLIGHTCOLOR = 300\n", true,
         [](const RastSettings& s) {
             EXPECT_EQ(s.imageColour, 5);
             EXPECT_EQ(s.highlightColour, 3);
         }},
        {"IMAGECOLOR = xy\n", false, [](const RastSettings& s) { EXPECT_EQ(s.imageColour, 0); }},
        {"SAVEANGLE = -180\nINSERTANGLE = 45\n", true,
         [](const RastSettings& s) {
             EXPECT_DOUBLE_EQ(s.cfg3Angle, -180 * 0.017453292519943295);
             EXPECT_DOUBLE_EQ(s.cfg53Angle, 0);
         }},
        {"REDPEN = 0.5\nPEN200 = 0.25\nPEN300 = 1\n", true,
         [](const RastSettings& s) {
             EXPECT_EQ(s.pens[0].colour, 1);
             EXPECT_EQ(s.pens[1].colour, 200);
             EXPECT_DOUBLE_EQ(s.pens[1].width, 0.25);
             EXPECT_EQ(s.pens[2].colour, 3);  // the default, untouched
         }},
        {"TEXTHEIGHTS = 0.1, 0, 0.2\n", false,
         [](const RastSettings& s) {
             EXPECT_DOUBLE_EQ(s.cfg38Lengths[1], 0.2);
             EXPECT_DOUBLE_EQ(s.cfg38Lengths[2], 0);
         }},
        {"rem a comment\nREM another\nRESOLUTION =\nSKIPIMAGESAVE = yes\n", false,
         [](const RastSettings& s) { EXPECT_EQ(s.skipImageSave, 1); }},
        {"  REM not a comment\n", true, [](const RastSettings&) {}},
        {"Rem not a comment\n", true, [](const RastSettings&) {}},
        {"NOSUCHKEY =\n", true, [](const RastSettings&) {}},
        {"= 5\n", true, [](const RastSettings&) {}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.file);
        const std::string shown = Read(c.file);
        EXPECT_EQ(shown.find("Configuration line not used") != std::string::npos, c.reported)
            << shown;
        c.check(record_);
    }
}

TEST_F(ConfigurationTest, TheSeventeenthPenIsReported) {
    std::string file;
    for (int i = 0; i < 17; ++i) file += "BLUEPEN = 0.1\n";
    const std::string shown = Read(file);
    EXPECT_NE(shown.find("BLUEPEN = 0.1"), std::string::npos);
    EXPECT_EQ(record_.pens[15].colour, 5);
}

// The file is read again whenever another drawing becomes current: a line that stays wrong is
// reported once, while a new bad line is reported when it comes, and a bad line is still not used.
TEST_F(ConfigurationTest, ALineThatStaysWrongIsReportedOnce) {
    EXPECT_NE(Read("RESOLUTION = abc\n").find("RESOLUTION = abc"), std::string::npos);
    const std::string again = Read("RESOLUTION = abc\nMAXIMAGEAREA = -1\n");
    EXPECT_EQ(again.find("RESOLUTION = abc"), std::string::npos) << again;
    EXPECT_NE(again.find("MAXIMAGEAREA = -1"), std::string::npos) << again;
    EXPECT_DOUBLE_EQ(record_.maxImageArea, 973440000);
}

TEST_F(ConfigurationTest, AKeyRemovedFromTheFileReturnsToItsDefault) {
    Read("OUTPUTFORMAT = g4\nMAXIMAGEAREA = 0\n");
    EXPECT_EQ(record_.outputFormat, 5);
    EXPECT_DOUBLE_EQ(record_.maxImageArea, 0);
    Read("\n");
    EXPECT_EQ(record_.outputFormat, 10);
    EXPECT_DOUBLE_EQ(record_.maxImageArea, 973440000);
}

TEST_F(ConfigurationTest, MissingFileKeepsTheDefaultsAndSaysSo) {
    std::filesystem::remove(folder_.Path() / "zunrast.cfg");
    auto& capture = shell_test::CaptureCommandLine();
    EXPECT_EQ(ReadConfiguration(record_), 1);
    EXPECT_NE(capture.Text().find("Configuration file zunrast.cfg not found"), std::string::npos);
    EXPECT_EQ(record_.outputFormat, 10);
}

// Lines are cut as the C library's line reader cuts them into a buffer of 1021 characters: the
// rest of a longer line is a line of its own, and a line's text ends at a NUL byte.
TEST_F(ConfigurationTest, ALongLineIsReadInPiecesAndANulEndsALine) {
    const std::string padding(1021 - std::string("REM ").size(), 'x');
    Read("REM " + padding + "OUTPUTFORMAT = g4\n");
    EXPECT_EQ(record_.outputFormat, 5);
    constexpr char kWithNul[] = "OUTPUTFORMAT = g4\0 = ignored\nMAXIMAGEAREA = 0\n";
    Read(std::string(kWithNul, sizeof kWithNul - 1));
    EXPECT_EQ(record_.outputFormat, 5);
    EXPECT_DOUBLE_EQ(record_.maxImageArea, 0);
}

// The reading as the first drawing becomes current follows start-up's at once: with the same
// file it leaves the record as it is; a file changed since is read, and so is every later one.
TEST_F(ConfigurationTest, RereadingAfterStartUpReadsOnlyAChangedFile) {
    constexpr int32_t kUntouched = 99;  // no file or default sets this output format
    const auto startThenReread = [&](const std::string& before, const std::string& after) {
        folder_.Write("zunrast.cfg", before);
        EXPECT_EQ(ReadStartUpConfiguration(record_), 1);
        folder_.Write("zunrast.cfg", after);
        record_.outputFormat = kUntouched;
        EXPECT_EQ(RereadConfiguration(record_), 1);
        return record_.outputFormat;
    };
    EXPECT_EQ(startThenReread("OUTPUTFORMAT = g4\n", "OUTPUTFORMAT = g4\n"), kUntouched);
    EXPECT_EQ(startThenReread("OUTPUTFORMAT = g4\n", "OUTPUTFORMAT = g3\n"), 4);
    record_.outputFormat = kUntouched;
    EXPECT_EQ(RereadConfiguration(record_), 1);
    EXPECT_EQ(record_.outputFormat, 4);
    // Without a file there is nothing to compare: both readings say so.
    std::filesystem::remove(folder_.Path() / "zunrast.cfg");
    auto& capture = shell_test::CaptureCommandLine();
    EXPECT_EQ(ReadStartUpConfiguration(record_), 1);
    EXPECT_EQ(RereadConfiguration(record_), 1);
    const std::string said = capture.Text();
    const std::string notFound = "Configuration file zunrast.cfg not found";
    EXPECT_NE(said.find(notFound, said.find(notFound) + 1), std::string::npos);
}

// A folder of the file always ends in a separator, so that names appended to it stay inside.
TEST_F(ConfigurationTest, OutputFolderEndsInASeparator) {
    const std::string folder = (folder_.Path() / "out").string();
    std::filesystem::create_directory(folder);
    Read("OUTPUTFOLDER = " + folder + "\n");
    EXPECT_EQ(record_.outputFolder, zun::os::Utf8ToWide(folder) + L"/");
    Read("OUTPUTFOLDER = " + folder + "/missing/sub\n");
    EXPECT_FALSE(record_.outputFolder.empty());
    EXPECT_TRUE(record_.outputFolder.back() == L'/' || record_.outputFolder.back() == L'\\');
}

TEST_F(ConfigurationTest, DisablingACommandMarksItsRow) {
    Read("DISABLE = gtrain\n");
    const CommandTableRow* rows = CommandTable();
    for (int32_t i = 0; i < kCommandCount; ++i) {
        const bool train = std::wstring_view(rows[i].globalName) == L"GTRAIN";
        EXPECT_EQ(rows[i].enabled, train ? kCommandDisabled : kCommandEnabled);
    }
    EXPECT_NE(Read("DISABLE = NOSUCH\n").find("DISABLE = NOSUCH"), std::string::npos);
}

}  // namespace
