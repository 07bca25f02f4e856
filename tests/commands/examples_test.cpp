// Every user script of examples/, run as its header says, on pages and drawings the test makes
// (the colour scan is the sample that lies beside the scripts), with the files each must leave
// and a transcript that shows no prompt the module does not have.
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <functional>
#include <iterator>
#include <memory>
#include <ostream>
#include <set>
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

void ExpectFile(const RunFolder& folder, const std::string& name, const std::string& starts = "") {
    ASSERT_TRUE(std::filesystem::exists(folder / name)) << name;
    EXPECT_EQ(Contents(folder / name).substr(0, starts.size()), starts) << name;
}

struct ExampleCase {
    const char* script;
    std::function<void(const RunFolder&)> prepare;
    std::vector<std::string> arguments;
    std::function<void(const RunFolder&)> check;
};

void PrintTo(const ExampleCase& c, std::ostream* out) {
    *out << c.script;
}

const std::vector<ExampleCase>& Cases() {
    static const std::vector<ExampleCase> cases = {
        {"burn.scr",
         WriteDrawing,
         {"drawing.dxf", "burnt.tif", "0,0", "6,4", "100"},
         [](const RunFolder& folder) {
             const Page burnt = ReadTiff(folder / "burnt.tif");
             EXPECT_EQ(burnt.width, 600);
             EXPECT_GT(burnt.CountInk(), 0);
         }},
        {"clean.scr",
         WritePage,
         {"page.tif", "clean.tif"},
         [](const RunFolder& folder) {
             EXPECT_LT(ReadTiff(folder / "clean.tif").CountInk(), ScannedPage().CountInk());
         }},
        {"convert.scr",
         WritePage,
         {"page.tif", "page.png"},
         [](const RunFolder& folder) { ExpectFile(folder, "page.png", "\x89PNG"); }},
        {"deskew.scr",
         WritePage,
         {"page.tif", "straight.tif"},
         [](const RunFolder& folder) {
             EXPECT_GT(ReadTiff(folder / "straight.tif").CountInk(), 0);
         }},
        {"despeckle.scr",
         WritePage,
         {"page.tif", "clean.tif", "0.05"},
         [](const RunFolder& folder) {
             EXPECT_EQ(ReadTiff(folder / "clean.tif").CountInk(),
                       ScannedPage().CountInk() - kSpeckPixels);
         }},
        {"erase.scr",
         WritePage,
         {"page.tif", "erased.tif", "0,0", "6,4"},
         [](const RunFolder& folder) { EXPECT_EQ(ReadTiff(folder / "erased.tif").CountInk(), 0); }},
        {"export.scr",
         WritePage,
         {"page.tif", "exported.tif", "4"},
         [](const RunFolder& folder) {
             EXPECT_EQ(ReadTiff(folder / "exported.tif").CountDifferences(ScannedPage()), 0);
         }},
        {"from-pdf.scr",
         [](const RunFolder& folder) {
             WritePage(folder);
             const auto run = folder.RunFile(kExamples / "to-pdf.scr", {"page.tif", "page.pdf"});
             ASSERT_EQ(run.exitStatus, 0) << run.output;
         },
         {"page.pdf", "from-pdf.dxf"},
         [](const RunFolder& folder) {
             ExpectFile(folder, "from-pdf.dxf");
             EXPECT_EQ(ReadTiff(folder / "page_1.tif").CountDifferences(ScannedPage()), 0);
         }},
        {"picture.scr",
         WriteDrawing,
         {"drawing.dxf", "picture.png", "300"},
         [](const RunFolder& folder) { ExpectFile(folder, "picture.png", "\x89PNG"); }},
        {"read-text.scr",
         WritePageAndClassifier,
         {"page.tif", "text.dxf"},
         [](const RunFolder& folder) { ExpectFile(folder, "text.dxf"); }},
        {"reduce.scr",
         WriteStripedScan,
         {"scan.tif", "reduced.tif", "4"},
         [](const RunFolder& folder) { ExpectFile(folder, "reduced.tif"); }},
        {"resave.scr",
         WriteDrawing,
         {"drawing.dxf", "copy.dxf"},
         [](const RunFolder& folder) {
             EXPECT_NE(Contents(folder / "copy.dxf").find("CIRCLE"), std::string::npos);
         }},
        {"run.scr",
         [](const RunFolder& folder) {
             std::filesystem::create_directories(folder / "examples");
             std::filesystem::create_directories(folder / "build");
             std::filesystem::copy_file(kExamples / "sample.dxf",
                                        folder / "examples" / "sample.dxf");
         },
         {},
         [](const RunFolder& folder) { ExpectFile(folder, "build/sample_resaved.dxf"); }},
        {"separate.scr",
         CopyColourScan,
         {"plan.tif", "plan.dxf"},
         [](const RunFolder& folder) {
             for (const char* name : {"plan.dxf", "red_plan.tif", "rest_plan.tif"})
                 ExpectFile(folder, name);
         }},
        {"to-pdf.scr",
         WritePage,
         {"page.tif", "page.pdf"},
         [](const RunFolder& folder) { ExpectFile(folder, "page.pdf", "%PDF"); }},
        {"two-colours.scr",
         CopyColourScan,
         {"plan.tif", "two.tif"},
         [](const RunFolder& folder) { EXPECT_GT(ReadTiff(folder / "two.tif").CountInk(), 0); }},
        {"vectorize.scr",
         WritePage,
         {"page.tif", "vectors.dxf"},
         [](const RunFolder& folder) {
             EXPECT_NE(Contents(folder / "vectors.dxf").find("LINE"), std::string::npos);
         }},
    };
    return cases;
}

class ExampleRun : public ::testing::TestWithParam<ExampleCase> {};

TEST_P(ExampleRun, LeavesItsFilesAndKeepsItsInputs) {
    const ExampleCase& c = GetParam();
    RunFolder folder(std::filesystem::path(c.script).stem().string());
    c.prepare(folder);
    if (::testing::Test::HasFatalFailure()) return;
    // The inputs as they were, to see that the example changes none of them.
    std::vector<std::pair<std::filesystem::path, std::string>> inputs;
    for (const std::string& argument : c.arguments)
        if (std::filesystem::exists(folder / argument))
            inputs.emplace_back(folder / argument, Contents(folder / argument));
    const auto run = folder.RunFile(kExamples / c.script, c.arguments);
    ASSERT_EQ(run.exitStatus, 0) << run.output;
    ExpectCleanTranscript(run.output);
    c.check(folder);
    for (const auto& [path, contents] : inputs)
        EXPECT_EQ(Contents(path), contents) << path << " was changed";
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
