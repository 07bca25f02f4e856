// Every user script of examples/, run as its header says, on pages and drawings the test makes
// (the colour scan is the sample that lies beside the scripts), with the files each must leave
// and a transcript that shows no prompt the module does not have.
#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <functional>
#include <iterator>
#include <map>
#include <memory>
#include <ostream>
#include <set>
#include <sstream>
#include <string>
#include <vector>

#include "commands/transcripts.h"
#include "platform/codecs/raster_codec.h"

namespace {

using commandtest::ExpectCleanTranscript;
using commandtest::RunFolder;
using imagetest::MakePage;
using imagetest::Page;
using imagetest::ReadTiff;
using imagetest::WriteTiff;

const std::filesystem::path kExamples = ZUN_TEST_EXAMPLES;

// A 600 x 400 page at 100 dpi: a box outline 4 pixels wide from 100,100 to 400,300 and three
// specks of 2 pixels.
Page ScannedPage() {
    return MakePage(600, 400, 100, [](int32_t x, int32_t y) {
        const bool inBox = x >= 100 && x < 400 && y >= 100 && y < 300;
        const bool inHole = x >= 104 && x < 396 && y >= 104 && y < 296;
        const bool speck = (x / 2 == 250 && y / 2 == 30) || (x / 2 == 40 && y / 2 == 180) ||
                           (x / 2 == 280 && y / 2 == 190);
        return (inBox && !inHole) || speck;
    });
}
constexpr int64_t kSpeckPixels = 12;

std::string Contents(const std::filesystem::path& path) {
    std::ifstream in(path, std::ios::binary);
    return std::string(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
}

void WritePage(const RunFolder& folder) {
    WriteTiff(ScannedPage(), folder / "page.tif");
}

// A drawing with a line and a circle, saved by the host itself.
void WriteDrawing(const RunFolder& folder) {
    const auto run =
        folder.Run({"LINE", "1,1", "5,3", "", "CIRCLE", "3,2", "1", "SAVEAS", "drawing.dxf"});
    ASSERT_EQ(run.exitStatus, 0) << run.output;
}

void CopyColourScan(const RunFolder& folder) {
    std::filesystem::copy_file(kExamples / "colour-plan.tif", folder / "plan.tif");
}

// A colour scan of six colours in stripes, 60 x 20 pixels, as LZW RGBA TIFF.
void WriteStripedScan(const RunFolder& folder) {
    constexpr uint32_t kStripes[] = {0xFF0000DCu, 0xFF00A000u, 0xFFC80000u,
                                     0xFF202020u, 0xFFF0F0F0u, 0xFF00C8C8u};
    zun::codecs::RasterInfo info;
    info.width = 60;
    info.height = 20;
    info.layout = zun::codecs::PixelLayout::kRgba32;
    info.resolution = {100, 100};
    zun::codecs::WriteOptions options;
    options.compression = zun::codecs::TiffCompression::kLzw;
    std::vector<uint8_t> file;
    std::unique_ptr<zun::codecs::RowWriter> writer;
    ASSERT_EQ(zun::codecs::OpenWriter(file, zun::codecs::FileFormat::kTiff, info, options, writer),
              zun::codecs::Status::kOk);
    std::vector<uint32_t> row(info.width);
    for (uint32_t y = 0; y < info.height; ++y) {
        for (uint32_t x = 0; x < info.width; ++x) row[x] = kStripes[x / 10];
        ASSERT_EQ(writer->WriteRow(reinterpret_cast<const uint8_t*>(row.data())),
                  zun::codecs::Status::kOk);
    }
    ASSERT_EQ(writer->Finish(), zun::codecs::Status::kOk);
    std::ofstream(folder / "scan.tif", std::ios::binary)
        .write(reinterpret_cast<const char*>(file.data()),
               static_cast<std::streamsize>(file.size()));
}

// The page, and the shipped classifier where the configuration looks for it.
void WritePageAndClassifier(const RunFolder& folder) {
    WritePage(folder);
    std::filesystem::copy_file(ZUN_TEST_CLASSIFIER, folder / "zunrx.icr");
}

using Folder = std::filesystem::path;

void ExpectFile(const Folder& folder, const std::string& name, const std::string& starts = "") {
    ASSERT_TRUE(std::filesystem::exists(folder / name)) << name;
    EXPECT_EQ(Contents(folder / name).substr(0, starts.size()), starts) << name;
}

// An example's run: `prepare` writes its inputs into the test's folder, and the script runs from
// the folder "work" inside it, the inputs named as "../NAME" and the outputs as bare names, as a
// user who keeps scans and results apart would; `check` looks at the outputs in "work".
struct ExampleCase {
    const char* script;
    std::function<void(const RunFolder&)> prepare;
    std::vector<std::string> arguments;
    std::function<void(const Folder&)> check;
    // The position of the raster file the job writes, when its extension chooses the format.
    int32_t rasterOut = -1;
    // The job names its files from the folder it runs in (make run).
    bool fromInputFolder = false;
    // The job writes files beside its input under names the user gave in a dialog, and refuses
    // names whose files exist: it runs once (the colour separation).
    bool besideTheInput = false;
};

void PrintTo(const ExampleCase& c, std::ostream* out) {
    *out << c.script;
}

const std::vector<ExampleCase>& Cases() {
    static const std::vector<ExampleCase> cases = {
        {"burn.scr",
         WriteDrawing,
         {"drawing.dxf", "burnt.tif", "0,0", "6,4", "100"},
         [](const Folder& folder) {
             const Page burnt = ReadTiff(folder / "burnt.tif");
             EXPECT_EQ(burnt.width, 600);
             EXPECT_GT(burnt.CountInk(), 0);
         }},
        {"clean.scr",
         WritePage,
         {"page.tif", "clean.tif"},
         [](const Folder& folder) {
             EXPECT_LT(ReadTiff(folder / "clean.tif").CountInk(), ScannedPage().CountInk());
         },
         1},
        {"convert.scr",
         WritePage,
         {"page.tif", "page.png"},
         [](const Folder& folder) { ExpectFile(folder, "page.png", "\x89PNG"); },
         1},
        {"deskew.scr",
         WritePage,
         {"page.tif", "straight.tif"},
         [](const Folder& folder) { EXPECT_GT(ReadTiff(folder / "straight.tif").CountInk(), 0); },
         1},
        {"despeckle.scr",
         WritePage,
         {"page.tif", "clean.tif", "0.05"},
         [](const Folder& folder) {
             EXPECT_EQ(ReadTiff(folder / "clean.tif").CountInk(),
                       ScannedPage().CountInk() - kSpeckPixels);
         },
         1},
        {"erase.scr",
         WritePage,
         {"page.tif", "erased.tif", "0,0", "6,4"},
         [](const Folder& folder) { EXPECT_EQ(ReadTiff(folder / "erased.tif").CountInk(), 0); },
         1},
        {"export.scr",
         WritePage,
         {"page.tif", "exported.tif", "4"},
         [](const Folder& folder) {
             EXPECT_EQ(ReadTiff(folder / "exported.tif").CountDifferences(ScannedPage()), 0);
         }},
        {"from-pdf.scr",
         [](const RunFolder& folder) {
             WritePage(folder);
             const auto run = folder.RunFile(kExamples / "to-pdf.scr", {"page.tif", "page.pdf"});
             ASSERT_EQ(run.exitStatus, 0) << run.output;
         },
         {"page.pdf", "from-pdf.dxf"},
         [](const Folder& folder) {
             ExpectFile(folder, "from-pdf.dxf");
             EXPECT_EQ(ReadTiff(folder / "page_1.tif").CountDifferences(ScannedPage()), 0);
         }},
        {"picture.scr",
         WriteDrawing,
         {"drawing.dxf", "picture.png", "300"},
         [](const Folder& folder) { ExpectFile(folder, "picture.png", "\x89PNG"); }},
        {"read-text.scr",
         WritePageAndClassifier,
         {"page.tif", "text.dxf"},
         [](const Folder& folder) { ExpectFile(folder, "text.dxf"); }},
        {"reduce.scr",
         WriteStripedScan,
         {"scan.tif", "reduced.tif", "4"},
         [](const Folder& folder) { ExpectFile(folder, "reduced.tif"); },
         1},
        {"resave.scr",
         WriteDrawing,
         {"drawing.dxf", "copy.dxf"},
         [](const Folder& folder) {
             EXPECT_NE(Contents(folder / "copy.dxf").find("CIRCLE"), std::string::npos);
         }},
        {"run.scr",
         [](const RunFolder& folder) {
             std::filesystem::create_directories(folder / "examples");
             std::filesystem::create_directories(folder / "build");
             std::filesystem::copy_file(kExamples / "sample.dxf",
                                        folder / "examples" / "sample.dxf");
         },
         {"examples/sample.dxf", "build/sample_resaved.dxf"},
         [](const Folder& folder) { ExpectFile(folder, "build/sample_resaved.dxf"); },
         -1,
         true},
        {"separate.scr",
         CopyColourScan,
         {"plan.tif", "plan.dxf"},
         [](const Folder& folder) {
             ExpectFile(folder, "plan.dxf");
             for (const char* name : {"red_plan.tif", "rest_plan.tif"})
                 ExpectFile(folder / "..", name);
         },
         -1,
         false,
         true},
        {"to-pdf.scr",
         WritePage,
         {"page.tif", "page.pdf"},
         [](const Folder& folder) { ExpectFile(folder, "page.pdf", "%PDF"); }},
        {"two-colours.scr",
         CopyColourScan,
         {"plan.tif", "two.tif"},
         [](const Folder& folder) { EXPECT_GT(ReadTiff(folder / "two.tif").CountInk(), 0); },
         1},
        {"vectorize.scr",
         WritePage,
         {"page.tif", "vectors.dxf"},
         [](const Folder& folder) {
             EXPECT_NE(Contents(folder / "vectors.dxf").find("LINE"), std::string::npos);
         }},
    };
    return cases;
}

class ExampleRun : public ::testing::TestWithParam<ExampleCase> {};

// The regular files of a folder with their contents.
std::map<std::string, std::string> FilesIn(const Folder& folder) {
    std::map<std::string, std::string> files;
    for (const auto& entry : std::filesystem::directory_iterator(folder))
        if (entry.is_regular_file() && entry.path().filename() != "run.log")
            files[entry.path().filename().string()] = Contents(entry.path());
    return files;
}

// The arguments as the job in "work" names them: the inputs the test made lie in "..".
std::vector<std::string> ArgumentsFromWork(const ExampleCase& c, const RunFolder& folder) {
    std::vector<std::string> arguments = c.arguments;
    if (c.fromInputFolder) return arguments;
    for (std::string& argument : arguments)
        if (std::filesystem::is_regular_file(folder / argument)) argument = "../" + argument;
    return arguments;
}

// Run twice (the second time every output exists), each example leaves its files in the folder
// it runs in, changes no input and puts nothing beside one.
TEST_P(ExampleRun, LeavesItsFilesWhereItRunsAndRunsAgain) {
    const ExampleCase& c = GetParam();
    RunFolder folder(std::filesystem::path(c.script).stem().string());
    c.prepare(folder);
    if (::testing::Test::HasFatalFailure()) return;
    const Folder from = c.fromInputFolder ? Folder() : Folder("work");
    std::filesystem::create_directories(folder / from);
    const auto inputs = FilesIn(folder.Path());
    const auto arguments = ArgumentsFromWork(c, folder);
    for (int32_t run = 1; run <= (c.besideTheInput ? 1 : 2); ++run) {
        SCOPED_TRACE("run " + std::to_string(run));
        const auto result = folder.RunFile(kExamples / c.script, arguments, from);
        ASSERT_EQ(result.exitStatus, 0) << result.output;
        ExpectCleanTranscript(result.output);
        c.check(folder.Path() / from);
        const auto now = FilesIn(folder.Path());
        for (const auto& [name, contents] : inputs) {
            ASSERT_TRUE(now.count(name)) << name << " is gone";
            EXPECT_EQ(now.at(name), contents) << name << " was changed";
        }
        if (!c.fromInputFolder && !c.besideTheInput) {
            EXPECT_EQ(now.size(), inputs.size()) << "a file was written beside the inputs";
        }
    }
}

// A job that cannot read its input, or cannot write the kind of file its output names, fails.
TEST_P(ExampleRun, FailsOnAMissingInputAndAnUnwritableOutput) {
    const ExampleCase& c = GetParam();
    if (c.fromInputFolder || c.arguments.empty()) GTEST_SKIP() << "the job takes no input";
    RunFolder folder(std::filesystem::path(c.script).stem().string() + "-fails");
    c.prepare(folder);
    if (::testing::Test::HasFatalFailure()) return;
    std::filesystem::create_directories(folder / "work");
    // The outputs of a run that was done lie in the folder, as on a rerun: the lines of the
    // script after the missing name must not be taken for names of files, or attach them.
    const auto done = folder.RunFile(kExamples / c.script, ArgumentsFromWork(c, folder), "work");
    ASSERT_EQ(done.exitStatus, 0) << done.output;
    const auto outputs = FilesIn(folder / "work");
    std::vector<std::string> missing = ArgumentsFromWork(c, folder);
    missing[0] = "../missing" + std::filesystem::path(c.arguments[0]).extension().string();
    const auto run = folder.RunFile(kExamples / c.script, missing, "work");
    EXPECT_EQ(run.exitStatus, 1) << run.output;
    EXPECT_NE(run.output.find(".scr:"), std::string::npos) << run.output;
    EXPECT_EQ(run.output.find("ends inside a question"), std::string::npos) << run.output;
    EXPECT_EQ(FilesIn(folder / "work"), outputs);
    if (c.rasterOut < 0) return;
    std::vector<std::string> unwritable = ArgumentsFromWork(c, folder);
    unwritable[c.rasterOut] = "out.xyz";
    const auto refused = folder.RunFile(kExamples / c.script, unwritable, "work");
    EXPECT_EQ(refused.exitStatus, 1) << refused.output;
    EXPECT_FALSE(std::filesystem::exists(folder / "work" / "out.xyz"));
}

INSTANTIATE_TEST_SUITE_P(Examples, ExampleRun, ::testing::ValuesIn(Cases()),
                         [](const ::testing::TestParamInfo<ExampleCase>& info) {
                             std::string name = std::filesystem::path(info.param.script).stem();
                             for (char& ch : name)
                                 if (ch == '-') ch = '_';
                             return name;
                         });

// A new example gets a row above: the table and the folder name the same scripts.
TEST(Examples, EveryScriptHasARun) {
    std::set<std::string> scripts;
    for (const auto& entry : std::filesystem::directory_iterator(kExamples))
        if (entry.path().extension() == ".scr") scripts.insert(entry.path().filename().string());
    std::set<std::string> run;
    for (const ExampleCase& c : Cases()) run.insert(c.script);
    EXPECT_EQ(scripts, run);
}

}  // namespace

namespace {

// A page below the lowest resolution a drawing keeps is refused rather than made at another one.
TEST(Examples, BurnRefusesAPageOfFewerThanFiveDotsPerInch) {
    RunFolder folder("burn-low");
    WriteDrawing(folder);
    const auto refused =
        folder.RunFile(kExamples / "burn.scr", {"drawing.dxf", "low.tif", "0,0", "6,4", "4"});
    EXPECT_EQ(refused.exitStatus, 1) << refused.output;
    EXPECT_NE(refused.output.find("needs at least 5 dots per inch, not 4"), std::string::npos)
        << refused.output;
    EXPECT_FALSE(std::filesystem::exists(folder / "low.tif"));
    const auto done =
        folder.RunFile(kExamples / "burn.scr", {"drawing.dxf", "five.tif", "0,0", "6,4", "5"});
    ASSERT_EQ(done.exitStatus, 0) << done.output;
    EXPECT_EQ(ReadTiff(folder / "five.tif").width, 30);
}

}  // namespace

namespace {

// At the command line a bare name to save goes to the folder last named at a raster file prompt;
// a drawing opened with its image elsewhere names none, so the name goes to the output folder
// (the working folder), not beside the image.
TEST(FilePrompts, ABareNameGoesToTheFolderLastNamedAtThePrompt) {
    RunFolder folder("bare-names");
    for (const char* sub : {"img", "dwg", "work"})
        std::filesystem::create_directories(folder / sub);
    WritePage(folder);
    std::filesystem::rename(folder / "page.tif", folder / "img" / "page.tif");
    const auto attached = folder.Run(
        {"GATTACH", "img/page.tif", "GACTIVE", "GSAVE", "beside.tif", "SAVEAS", "dwg/plan.dxf"});
    ASSERT_EQ(attached.exitStatus, 0) << attached.output;
    EXPECT_TRUE(std::filesystem::exists(folder / "img" / "beside.tif"));
    std::ofstream(folder / "open.scr") << "OPEN\n../dwg/plan.dxf\nGACTIVE\nGSAVE\nout.tif\n";
    const auto opened = folder.RunFile(folder / "open.scr", {}, "work");
    ASSERT_EQ(opened.exitStatus, 0) << opened.output;
    EXPECT_TRUE(std::filesystem::exists(folder / "work" / "out.tif"));
    EXPECT_FALSE(std::filesystem::exists(folder / "img" / "out.tif"));
}

}  // namespace

namespace {

// HELP lists every command once, sorted, and each of the module's commands has its topic.
TEST(Help, ListsTheCommandsSortedAndEachModuleCommandHasItsTopic) {
    RunFolder folder("help");
    const auto listed = folder.Run({"HELP", ""});
    ASSERT_EQ(listed.exitStatus, 0) << listed.output;
    std::vector<std::string> names;
    std::istringstream lines(listed.output.substr(listed.output.find("Commands:\n")));
    for (std::string line; std::getline(lines, line);) {
        if (line.rfind("  ", 0) != 0) continue;
        names.push_back(line.substr(2, line.find(' ', 2) - 2));
    }
    ASSERT_GT(names.size(), 90u);
    EXPECT_TRUE(std::is_sorted(names.begin(), names.end()));
    EXPECT_EQ(std::set<std::string>(names.begin(), names.end()).size(), names.size());
    EXPECT_EQ(listed.output.find("ZUN_"), std::string::npos);
    std::vector<std::string> script;
    for (const std::string& name : names)
        if (name[0] == 'G' || name == "TESTPLOT") script.insert(script.end(), {"HELP", name});
    const auto topics = folder.Run(script);
    ASSERT_EQ(topics.exitStatus, 0) << topics.output;
    EXPECT_EQ(topics.output.find("No help topic"), std::string::npos) << topics.output;
}

}  // namespace
