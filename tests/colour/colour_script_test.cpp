// The colour commands through the real host and module: the separation through both dialogs
// (clicks, a drag and a right-click preview answered from the script), the refusal of images
// with too many colours, the conversion to two colours and its cancel, the reduction through the
// colour-count dialog, and the colour-group commands that only point to GACTIVE.
#include <gtest/gtest.h>

#include <cstring>
#include <fstream>
#include <functional>
#include <map>
#include <regex>
#include <sstream>

#include "platform/codecs/raster_codec.h"
#include "script_harness.h"

namespace {

using imagetest::Page;
using imagetest::ReadTiff;
using imagetest::WorkFolder;

// A colour as the codecs keep it: red in the lowest byte, alpha opaque.
constexpr uint32_t Rgb(uint32_t red, uint32_t green, uint32_t blue) {
    return red | (green << 8) | (blue << 16) | 0xFF000000u;
}
constexpr uint32_t kGreen = Rgb(0, 160, 0);
constexpr uint32_t kRed = Rgb(220, 0, 0);
constexpr uint32_t kBlue = Rgb(0, 0, 200);

using ColourAt = std::function<uint32_t(int32_t x, int32_t y)>;

void WriteColourTiff(const std::filesystem::path& path, int32_t width, int32_t height,
                     const ColourAt& colour) {
    zun::codecs::RasterInfo info;
    info.width = static_cast<uint32_t>(width);
    info.height = static_cast<uint32_t>(height);
    info.layout = zun::codecs::PixelLayout::kRgba32;
    info.resolution = {100, 100};
    zun::codecs::WriteOptions options;
    options.compression = zun::codecs::TiffCompression::kLzw;
    std::vector<uint8_t> file;
    std::unique_ptr<zun::codecs::RowWriter> writer;
    ASSERT_EQ(zun::codecs::OpenWriter(file, zun::codecs::FileFormat::kTiff, info, options, writer),
              zun::codecs::Status::kOk);
    std::vector<uint32_t> row(static_cast<size_t>(width));
    for (int32_t y = 0; y < height; ++y) {
        for (int32_t x = 0; x < width; ++x) row[static_cast<size_t>(x)] = colour(x, y);
        ASSERT_EQ(writer->WriteRow(reinterpret_cast<const uint8_t*>(row.data())),
                  zun::codecs::Status::kOk);
    }
    ASSERT_EQ(writer->Finish(), zun::codecs::Status::kOk);
    std::ofstream(path, std::ios::binary)
        .write(reinterpret_cast<const char*>(file.data()),
               static_cast<std::streamsize>(file.size()));
}

std::string Bytes(const std::filesystem::path& path) {
    std::ifstream in(path, std::ios::binary);
    std::stringstream text;
    text << in.rdbuf();
    return text.str();
}

zun::codecs::TiffCompression CompressionOf(const std::filesystem::path& path) {
    const std::string bytes = Bytes(path);
    std::unique_ptr<zun::codecs::RowReader> reader;
    const auto* data = reinterpret_cast<const uint8_t*>(bytes.data());
    if (zun::codecs::OpenReader({data, bytes.size()}, zun::codecs::FileFormat::kTiff, reader) !=
        zun::codecs::Status::kOk)
        return zun::codecs::TiffCompression::kOther;
    return reader->Info().compression;
}

// A green sheet with a red block and a blue block; green is met first, then red, then blue.
uint32_t PlanColour(int32_t x, int32_t y) {
    if (x >= 10 && x < 40 && y >= 10 && y < 60) return kRed;
    if (x >= 60 && x < 100 && y >= 20 && y < 70) return kBlue;
    return kGreen;
}

// Where the listing puts the colour preview's box: left, top, width, height.
struct PreviewBox {
    int32_t left = 0, top = 0, width = 0, height = 0;
};
bool FindPreviewBox(const std::string& output, PreviewBox* box) {
    const std::regex pattern(R"(colour preview (\d+),(\d+) size (\d+)x(\d+))");
    std::smatch m;
    if (!std::regex_search(output, m, pattern)) return false;
    *box = {std::stoi(m[1]), std::stoi(m[2]), std::stoi(m[3]), std::stoi(m[4])};
    return true;
}

// The box of a dialog picture, one colour (0xBBGGRR) a pixel, row by row.
std::vector<uint32_t> BoxPixels(const std::filesystem::path& png, const PreviewBox& box) {
    const std::string bytes = Bytes(png);
    std::unique_ptr<zun::codecs::RowReader> reader;
    std::vector<uint32_t> pixels;
    if (zun::codecs::OpenReader({reinterpret_cast<const uint8_t*>(bytes.data()), bytes.size()},
                                zun::codecs::FileFormat::kPng, reader) != zun::codecs::Status::kOk)
        return pixels;
    const auto& info = reader->Info();
    if (info.layout != zun::codecs::PixelLayout::kRgba32) return pixels;
    std::vector<uint32_t> row(info.width);
    for (uint32_t y = 0; y < info.height; ++y) {
        if (reader->ReadRow(reinterpret_cast<uint8_t*>(row.data())) != zun::codecs::Status::kOk)
            return {};
        const int32_t py = static_cast<int32_t>(y) - box.top;
        if (py < 0 || py >= box.height) continue;
        for (int32_t px = 0; px < box.width; ++px)
            pixels.push_back(row[static_cast<size_t>(box.left + px)] & 0xFFFFFFu);
    }
    return pixels;
}

// The colour preview of the blue block: white exactly where the block lies, scaled into the box
// that the listing gives, black elsewhere.
void ExpectBluePreview(const std::string& output, const std::filesystem::path& png) {
    PreviewBox box;
    ASSERT_TRUE(FindPreviewBox(output, &box)) << output;
    const int32_t width = box.width, height = box.height;
    // The box keeps the page's aspect (120 x 80).
    EXPECT_NEAR(static_cast<double>(width) / height, 1.5, 0.02);
    const std::vector<uint32_t> pixels = BoxPixels(png, box);
    ASSERT_EQ(pixels.size(), static_cast<size_t>(width) * static_cast<size_t>(height));
    int64_t white = 0, outside = 0;
    const double sx = width / 120.0, sy = height / 80.0;
    for (int32_t py = 0; py < height; ++py)
        for (int32_t px = 0; px < width; ++px) {
            const uint32_t c = pixels[static_cast<size_t>(py) * static_cast<size_t>(width) +
                                      static_cast<size_t>(px)];
            if (c != 0xFFFFFFu) {
                EXPECT_EQ(c, 0u) << px << "," << py;
                continue;
            }
            ++white;
            // Within the scaled block, give or take the one pixel of the zoom's rounding.
            if (px < 60 * sx - 1 || px > 100 * sx || py < 20 * sy - 1 || py > 70 * sy) ++outside;
        }
    EXPECT_EQ(outside, 0);
    EXPECT_NEAR(static_cast<double>(white) / (width * height), 2000.0 / 9600.0, 0.02);
}

std::vector<std::string> Opening(const std::string& file, int32_t dialogs) {
    return {"SETVAR",  "FILEDIA", "0",      "SETVAR", "CMDDIA", std::to_string(dialogs),
            "GATTACH", file,      "GACTIVE"};
}

// Where the separation dialog lists tile k ("tile K ... at X,Y"), from a transcript.
std::map<int32_t, std::string> TilePoints(const std::string& output) {
    std::map<int32_t, std::string> points;
    const std::regex line(R"(tile (\d+) .* at (\d+),(\d+))");
    for (auto it = std::sregex_iterator(output.begin(), output.end(), line);
         it != std::sregex_iterator(); ++it)
        points[std::stoi((*it)[1])] = std::string((*it)[2]) + " " + std::string((*it)[3]);
    return points;
}

// The group each tile is listed with, from the last listing of a transcript.
std::map<int32_t, std::string> TileGroups(const std::string& output) {
    std::map<int32_t, std::string> groups;
    const std::regex line(R"(tile (\d+) .* group (\S+)  at)");
    for (auto it = std::sregex_iterator(output.begin(), output.end(), line);
         it != std::sregex_iterator(); ++it)
        groups[std::stoi((*it)[1])] = (*it)[2];
    return groups;
}

// A page of the preview box's own size is shown one to one: single pixels stay single, and
// the last column and row are shown too.
TEST(ColourSeparation, PreviewAtOneToOneIsTheMask) {
    const std::vector<std::string> showBlue = {
        "SETVAR",    "FILEDIA",  "0",        "SETVAR",         "CMDDIA",
        "1",         "GATTACH",  "plan.tif", "GACTIVE",        "separate",
        "1008 = 2",  "1041 = 0", "accept",   "rclick 288 309", "png preview.png",
        "press 1036"};
    PreviewBox box;
    {
        WorkFolder folder("preview-box");
        WriteColourTiff(folder / "plan.tif", 120, 80, PlanColour);
        const auto run = folder.Run(showBlue);
        ASSERT_TRUE(FindPreviewBox(run.output, &box)) << run.output;
    }
    const int32_t w = box.width, h = box.height;
    auto isBlue = [w, h](int32_t x, int32_t y) {
        return (x == 5 && y == 5) || (x == 40 && y > 20 && y < 24) ||
               (y == 30 && x >= 50 && x < 53) || (x == w - 1 && y % 7 == 0) || y == h - 1;
    };
    WorkFolder folder("preview-exact");
    WriteColourTiff(folder / "plan.tif", w, h,
                    [&](int32_t x, int32_t y) { return isBlue(x, y) ? kBlue : kGreen; });
    const auto run = folder.Run(showBlue);
    ASSERT_EQ(run.exitStatus, 0) << run.output;
    ASSERT_EQ(TilePoints(run.output)[1], "288 309") << "the blue tile is where it was clicked";
    PreviewBox exact;
    ASSERT_TRUE(FindPreviewBox(run.output, &exact));
    ASSERT_EQ(exact.width, w);
    ASSERT_EQ(exact.height, h);
    const std::vector<uint32_t> pixels = BoxPixels(folder / "preview.png", exact);
    ASSERT_EQ(pixels.size(), static_cast<size_t>(w) * static_cast<size_t>(h));
    int64_t wrong = 0;
    for (int32_t y = 0; y < h; ++y)
        for (int32_t x = 0; x < w; ++x) {
            const uint32_t expected = isBlue(x, y) ? 0xFFFFFFu : 0u;
            const uint32_t shown =
                pixels[static_cast<size_t>(y) * static_cast<size_t>(w) + static_cast<size_t>(x)];
            if (shown != expected && ++wrong <= 10) ADD_FAILURE() << "at " << x << "," << y;
        }
    EXPECT_EQ(wrong, 0);
}

// The help key of both separation dialogs opens the help file (their Help buttons are hidden).
TEST(ColourSeparation, TheHelpKeyOfBothDialogsOpensTheHelp) {
    WorkFolder folder("separate-help");
    WriteColourTiff(folder / "plan.tif", 120, 80, PlanColour);
    const auto run =
        folder.Run({"SETVAR", "FILEDIA", "0", "SETVAR", "CMDDIA", "1", "GATTACH", "plan.tif",
                    "GACTIVE", "separate", "help", "1008 = 2", "accept", "help", "cancel"});
    ASSERT_EQ(run.exitStatus, 0) << run.output;
    int32_t opened = 0;
    for (size_t at = run.output.find("ZunRX commands"); at != std::string::npos;
         at = run.output.find("ZunRX commands", at + 1))
        ++opened;
    EXPECT_EQ(opened, 2) << run.output;
}

TEST(ColourSeparation, ThreeColoursIntoTwoGroupsThroughBothDialogs) {
    struct Case {
        int32_t position;  // in the format list
        zun::codecs::TiffCompression compression;
    };
    for (const Case& c :
         {Case{0, zun::codecs::TiffCompression::kG4}, Case{1, zun::codecs::TiffCompression::kNone},
          Case{2, zun::codecs::TiffCompression::kG3}}) {
        SCOPED_TRACE(c.position);
        WorkFolder folder("separate");
        WriteColourTiff(folder / "plan.tif", 120, 80, PlanColour);
        const std::string original = Bytes(folder / "plan.tif");
        // The colour image is moved first: the separated images must lie where it lies.
        std::vector<std::string> script = {"SETVAR", "FILEDIA", "0",        "SETVAR", "CMDDIA",
                                           "1",      "GATTACH", "plan.tif", "MOVE",   "L",
                                           "",       "0,0",     "5,3",      "GACTIVE"};
        // Red (tile 1) alone in group 1; green and blue (tiles 0, 2) in group 2.
        script.insert(script.end(),
                      {"separate", "1008 = 2", "1041 = " + std::to_string(c.position), "accept",
                       "click 288 309", "1023 = 1", "press 1038", "rclick 310 309",
                       "png preview.png", "press 1036", "QSAVE", "plan.dxf"});
        const auto run = folder.Run(script);
        ASSERT_EQ(run.exitStatus, 0) << run.output;
        // The right click showed the blue colour: number, pixel count, components, group.
        EXPECT_NE(run.output.find("[3-3]"), std::string::npos);
        EXPECT_NE(run.output.find("#2000"), std::string::npos);
        EXPECT_NE(run.output.find("\"0, 0, 200\""), std::string::npos);
        if (c.position == 0) ExpectBluePreview(run.output, folder / "preview.png");

        EXPECT_EQ(CompressionOf(folder / "1_plan.tif"), c.compression);
        EXPECT_EQ(CompressionOf(folder / "2_plan.tif"), c.compression);
        const Page red = ReadTiff(folder / "1_plan.tif");
        const Page rest = ReadTiff(folder / "2_plan.tif");
        ASSERT_EQ(red.width, 120);
        ASSERT_EQ(rest.height, 80);
        int64_t wrong = 0;
        for (int32_t y = 0; y < 80; ++y)
            for (int32_t x = 0; x < 120; ++x) {
                const bool isRed = PlanColour(x, y) == kRed;
                // Each file is its colours' mask; together they are disjoint and cover the page.
                wrong += red.At(x, y) != isRed;
                wrong += rest.At(x, y) == isRed;
            }
        EXPECT_EQ(wrong, 0);
        // Both are attached; the colour image is as it was.
        EXPECT_NE(run.output.find("1_plan.tif"), std::string::npos);
        EXPECT_NE(run.output.find("2_plan.tif"), std::string::npos);
        EXPECT_EQ(Bytes(folder / "plan.tif"), original);
        const std::string dxf = Bytes(folder / "plan.dxf");
        int32_t images = 0;
        for (size_t at = dxf.find("\n  0\nIMAGE\n"); at != std::string::npos;
             at = dxf.find("\n  0\nIMAGE\n", at + 1)) {
            ++images;
            const std::string entity = dxf.substr(at, dxf.find("\n  0\n", at + 5) - at);
            EXPECT_NE(entity.find(" 10\n5.0\n 20\n3.0\n"), std::string::npos) << entity;
        }
        EXPECT_EQ(images, 3);
    }
}

TEST(ColourSeparation, AFileThatCannotBeWrittenIsNotAttached) {
    struct Case {
        std::string folder;   // where the colour image lies
        bool blockSecond;     // the second output name is taken by a folder
        const char* message;  // what the failure shows
    };
    const std::string longName(150, 'f');
    for (const Case& c : {Case{".", true, nullptr},
                          Case{longName + "/" + longName, false, "cannot be converted"}}) {
        SCOPED_TRACE(c.folder.size());
        WorkFolder folder("unwritable");
        std::filesystem::create_directories(folder / c.folder);
        WriteColourTiff(folder / c.folder / "plan.tif", 120, 80, PlanColour);
        if (c.blockSecond) std::filesystem::create_directory(folder / "2_plan.tif");
        auto script = Opening(c.folder + "/plan.tif", 1);
        script.insert(script.end(), {"separate", "1008 = 2", "accept", "click 288 309", "1023 = 1",
                                     "press 1038", "press 1036"});
        // Overwrite the "existing" file; then the failed save is shown in a box.
        if (c.blockSecond) script.insert(script.end(), {"yes", "ok"});
        const auto run = folder.Run(script);
        // A file that cannot be written stops the job.
        ASSERT_EQ(run.exitStatus, c.blockSecond ? 1 : 0) << run.output;
        EXPECT_EQ(run.output.find("Image 2_plan attached"), std::string::npos) << run.output;
        if (c.message) {
            EXPECT_NE(run.output.find(c.message), std::string::npos) << run.output;
            EXPECT_FALSE(std::filesystem::exists(folder / c.folder / "1_plan.tif"));
        } else {
            // The first group's file was written before the second failed.
            EXPECT_NE(run.output.find("Image 1_plan attached"), std::string::npos) << run.output;
            EXPECT_TRUE(std::filesystem::is_directory(folder / "2_plan.tif"));
        }
    }
}

TEST(ColourSeparation, ADragEndingOnAnEmptyCellSelectsNothing) {
    // Five colours: the second row holds one tile and three empty cells.
    const auto stripes = [](int32_t x, int32_t) {
        return Rgb(static_cast<uint32_t>(50 * (x / 10)), 30, 30);
    };
    WorkFolder folder("empty");
    WriteColourTiff(folder / "stripes.tif", 50, 10, stripes);
    auto script = Opening("stripes.tif", 1);
    script.insert(script.end(), {"separate", "accept", "cancel"});
    const auto points = TilePoints(folder.Run(script).output);
    ASSERT_EQ(points.size(), 5u);
    // Below tile 3, beside tile 4: a cell of no colour.
    const std::string empty = points.at(3).substr(0, points.at(3).find(' ')) +
                              points.at(4).substr(points.at(4).find(' '));
    for (const std::string& drag :
         {"drag " + points.at(0) + " " + empty, "drag " + empty + " " + points.at(1)}) {
        auto run = Opening("stripes.tif", 1);
        run.insert(run.end(), {"separate", "accept", drag, "list", "cancel"});
        const auto result = folder.Run(run);
        ASSERT_EQ(result.exitStatus, 0) << result.output;
        const auto groups = TileGroups(result.output.substr(result.output.rfind("strips:")));
        for (const auto& [tile, group] : groups) EXPECT_EQ(group, "-") << drag << " " << tile;
    }
}

TEST(ColourSeparation, DragSelectsTheBlockBetweenTwoTiles) {
    // Twelve stripes of twelve colours: three rows of four tiles.
    const auto stripes = [](int32_t x, int32_t) {
        return Rgb(static_cast<uint32_t>(20 * (x / 4)), 100, 50);
    };
    WorkFolder folder("drag");
    WriteColourTiff(folder / "stripes.tif", 48, 10, stripes);
    auto script = Opening("stripes.tif", 1);
    script.insert(script.end(), {"separate", "accept", "cancel"});
    const auto layout = folder.Run(script);
    const auto points = TilePoints(layout.output);
    ASSERT_EQ(points.size(), 12u) << layout.output;
    for (const auto& [from, to] : {std::pair{1, 10}, std::pair{10, 1}}) {
        SCOPED_TRACE(from);
        auto drag = Opening("stripes.tif", 1);
        drag.insert(drag.end(),
                    {"separate", "accept", "drag " + points.at(from) + " " + points.at(to), "list",
                     "cancel"});
        const auto run = folder.Run(drag);
        const auto groups = TileGroups(run.output.substr(run.output.rfind("strips:")));
        ASSERT_EQ(groups.size(), 12u) << run.output;
        for (int32_t k = 0; k < 12; ++k) {
            const bool taken = k == 1 || k == 2 || k == 5 || k == 6 || k == 9 || k == 10;
            EXPECT_EQ(groups.at(k), taken ? "1" : "-") << k;
        }
    }
}

TEST(ColourSeparation, TheWorkedExampleSeparatesTheSample) {
    WorkFolder folder("example");
    const auto examples = std::filesystem::path(ZUN_TEST_EXAMPLES);
    std::filesystem::copy_file(examples / "colour-plan.tif", folder / "plan.tif");
    const auto run = folder.RunFile(examples / "separate.scr", {"plan.tif", "plan.dxf"});
    ASSERT_EQ(run.exitStatus, 0) << run.output;
    const Page red = ReadTiff(folder / "red_plan.tif");
    const Page rest = ReadTiff(folder / "rest_plan.tif");
    ASSERT_EQ(red.width, rest.width);
    EXPECT_EQ(red.CountInk() + rest.CountInk(), int64_t{red.width} * red.height);
    EXPECT_GT(red.CountInk(), 0);
    // Each file lies on the layer named after its group.
    const std::string dxf = Bytes(folder / "plan.dxf");
    EXPECT_NE(dxf.find("\n  8\nred\n"), std::string::npos);
    EXPECT_NE(dxf.find("\n  8\nrest\n"), std::string::npos);
    EXPECT_TRUE(std::filesystem::exists(folder / "separation.png"));
}

TEST(ColourSeparation, EachGroupChoosesItsOwnLayer) {
    WorkFolder folder("layers");
    WriteColourTiff(folder / "plan.tif", 120, 80, PlanColour);
    // A line moved to the layer walls makes that layer; the drawing then has 0 and walls.
    const std::vector<std::string> script = {
        "SETVAR", "FILEDIA", "0", "LINE", "0,0", "1,1", "", "CHANGE", "L", "", "P", "LA", "walls",
        "", "SETVAR", "CMDDIA", "1", "GATTACH", "plan.tif", "GACTIVE", "separate", "1008 = 2",
        "press 1007", "accept",
        // Group 1 takes red and the layer walls; group 2 the rest on layer 0.
        "1024 = 1", "click 288 309", "1023 = 1", "press 1038", "press 1036", "QSAVE", "plan.dxf"};
    const auto run = folder.Run(script);
    ASSERT_EQ(run.exitStatus, 0) << run.output;
    // Going to group 2 shows its own choice again.
    const size_t second = run.output.find("> 1023 = 1\n");
    ASSERT_NE(second, std::string::npos);
    EXPECT_NE(run.output.find("1024 list \"0\" {*0:0 | 1:walls}", second), std::string::npos)
        << run.output;
    const std::string dxf = Bytes(folder / "plan.dxf");
    std::vector<std::string> layers;
    for (size_t at = dxf.find("\n  0\nIMAGE\n"); at != std::string::npos;
         at = dxf.find("\n  0\nIMAGE\n", at + 1)) {
        const size_t layer = dxf.find("\n  8\n", at) + 5;
        layers.push_back(dxf.substr(layer, dxf.find('\n', layer) - layer));
    }
    EXPECT_EQ(layers, (std::vector<std::string>{"0", "walls", "0"}));
}

TEST(ColourSeparation, TheDialogsKeepCountsAndNamesValid) {
    WorkFolder folder("names");
    WriteColourTiff(folder / "stripes.tif", 50, 10, [](int32_t x, int32_t) {
        return Rgb(static_cast<uint32_t>(50 * (x / 10)), 30, 30);
    });
    std::ofstream(folder / "4_stripes.tif") << "an older file";
    auto script = Opening("stripes.tif", 1);
    script.insert(script.end(),
                  {"separate",
                   // The count box corrects itself; Next refuses an empty box.
                   "1008 = 2", "1008 = 0", "1008 = 3a", "1008 = 12345", "1008 = 3",
                   "1008 = ", "accept", "1008 = 4", "accept",
                   // A refused name, a taken name (a number is chosen), then the
                   // group limit reached.
                   "edit 1023 = a/b", "press 1032", "ok", "edit 1023 = 2", "press 1032",
                   // Renames: a taken name, a name whose file exists, a new one.
                   "1023 = 0", "edit 1023 = 3", "press 1033", "ok", "edit 1023 = 4", "press 1033",
                   "ok", "edit 1023 = red", "press 1033",
                   // Apply with an existing output file: No keeps the dialog.
                   "press 1036", "no", "list", "cancel"});
    const auto run = folder.Run(script);
    ASSERT_EQ(run.exitStatus, 0) << run.output;
    const std::string& out = run.output;
    const auto after = [&out](const std::string& answer) {
        const size_t at = out.find("> " + answer + "\n");
        if (at == std::string::npos) return std::string();
        // What the dialog showed in answer, up to its next question.
        const size_t next = out.find("> ", at + 2);
        return out.substr(at, next == std::string::npos ? std::string::npos : next - at);
    };
    EXPECT_NE(after("1008 = 0").find("1008 edit \"1\""), std::string::npos) << out;
    EXPECT_NE(after("1008 = 3a").find("1008 edit \"3\""), std::string::npos) << out;
    // Five digits lose the last; 1234 is more than the five colours.
    EXPECT_NE(after("1008 = 12345").find("1008 edit \"1\""), std::string::npos) << out;
    EXPECT_NE(after("accept").find("1008 edit \"1\""), std::string::npos) << out;
    EXPECT_NE(out.find("A name may not hold"), std::string::npos);
    EXPECT_NE(out.find("Another image already has this name."), std::string::npos);
    EXPECT_NE(out.find("4_stripes.tif exists already"), std::string::npos);
    EXPECT_NE(out.find("will be overwritten"), std::string::npos);
    const std::string listing = out.substr(out.rfind("> list"));
    EXPECT_NE(listing.find("1023 combo \"red\" {*0:red | 1:2 | 2:3 | 3:4 | 4:5}"),
              std::string::npos)
        << listing;
    EXPECT_NE(listing.find("1032 button (disabled)"), std::string::npos) << listing;
    EXPECT_EQ(Bytes(folder / "4_stripes.tif"), "an older file");
}

TEST(ColourSeparation, MoreThan256ColoursAreRefused) {
    WorkFolder folder("many");
    // 300 colours, each pixel its own.
    WriteColourTiff(folder / "many.tif", 30, 10, [](int32_t x, int32_t y) {
        return Rgb(static_cast<uint32_t>(x * 8), static_cast<uint32_t>(y * 20), 7);
    });
    auto script = Opening("many.tif", 1);
    script.insert(script.end(), {"separate", "ok"});
    const auto run = folder.Run(script);
    ASSERT_EQ(run.exitStatus, 0) << run.output;
    EXPECT_NE(run.output.find("more than 256 colours"), std::string::npos) << run.output;
    EXPECT_EQ(run.output.find("Assign Image Layers"), std::string::npos);
}

TEST(ColourTwoColours, TheDarkColourBecomesTheInk) {
    WorkFolder folder("two");
    // Dark blue text on a light yellow sheet.
    const auto page = [](int32_t x, int32_t y) {
        return (x % 9 < 3 && y % 7 < 4) ? Rgb(10, 20, 120) : Rgb(250, 245, 200);
    };
    WriteColourTiff(folder / "scan.tif", 90, 70, page);
    const std::string original = Bytes(folder / "scan.tif");
    const auto run = folder.RunFile(std::filesystem::path(ZUN_TEST_EXAMPLES) / "two-colours.scr",
                                    {"scan.tif", "scan_bw.tif"});
    ASSERT_EQ(run.exitStatus, 0) << run.output;
    const Page bw = ReadTiff(folder / "scan_bw.tif");
    ASSERT_EQ(bw.width, 90);
    int64_t wrong = 0;
    for (int32_t y = 0; y < 70; ++y)
        for (int32_t x = 0; x < 90; ++x) wrong += bw.At(x, y) != (page(x, y) == Rgb(10, 20, 120));
    EXPECT_EQ(wrong, 0);
    EXPECT_EQ(Bytes(folder / "scan.tif"), original);
}

TEST(ColourTwoColours, CancellingTheSaveKeepsTheColourImage) {
    WorkFolder folder("cancel");
    WriteColourTiff(folder / "plan.tif", 120, 80, PlanColour);
    const std::string original = Bytes(folder / "plan.tif");
    // Convert, cancel the file question, then save the drawing: the save pass must not write
    // two-colour pixels over the colour file.
    auto script = Opening("plan.tif", 0);
    script.insert(script.end(), {"Y", "^C", "QSAVE", "plan.dxf"});
    const auto run = folder.Run(script);
    ASSERT_EQ(run.exitStatus, 0) << run.output;
    EXPECT_NE(run.output.find("A colour image"), std::string::npos) << run.output;
    EXPECT_EQ(Bytes(folder / "plan.tif"), original);
}

TEST(ColourReduce, ThroughTheColourCountDialog) {
    WorkFolder folder("reduce");
    WriteColourTiff(folder / "ramp.tif", 64, 16, [](int32_t x, int32_t y) {
        return Rgb(static_cast<uint32_t>(4 * x), static_cast<uint32_t>(16 * y), 90);
    });
    const std::string original = Bytes(folder / "ramp.tif");
    const auto run = folder.RunFile(std::filesystem::path(ZUN_TEST_EXAMPLES) / "reduce.scr",
                                    {"ramp.tif", "ramp16.tif", "16"});
    ASSERT_EQ(run.exitStatus, 0) << run.output;
    // The dialog proposed the image's own count, bounded by 4 and 256.
    EXPECT_NE(run.output.find("(4 to 256)"), std::string::npos) << run.output;
    const std::string bytes = Bytes(folder / "ramp16.tif");
    std::unique_ptr<zun::codecs::RowReader> reader;
    ASSERT_EQ(
        zun::codecs::OpenReader({reinterpret_cast<const uint8_t*>(bytes.data()), bytes.size()},
                                zun::codecs::FileFormat::kUnknown, reader),
        zun::codecs::Status::kOk);
    std::vector<uint32_t> row(64);
    std::map<uint32_t, int32_t> colours;
    for (int32_t y = 0; y < 16; ++y) {
        ASSERT_EQ(reader->ReadRow(reinterpret_cast<uint8_t*>(row.data())),
                  zun::codecs::Status::kOk);
        for (uint32_t c : row) ++colours[c];
    }
    EXPECT_GE(colours.size(), 2u);
    EXPECT_LE(colours.size(), 16u);
    EXPECT_EQ(Bytes(folder / "ramp.tif"), original);
}

TEST(ColourGroupCommands, PointToTheActiveImage) {
    WorkFolder folder("group");
    for (const char* command : {"GBITONAL", "GFILTER", "GREDUCE", "GSEPARATE"}) {
        const auto run = folder.Run({command, "ok"});
        EXPECT_EQ(run.exitStatus, 0) << run.output;
        EXPECT_NE(run.output.find("Colour images are worked on from GACTIVE"), std::string::npos)
            << command << run.output;
    }
}

}  // namespace
