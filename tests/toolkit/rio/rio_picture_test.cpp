// Picture import and export beyond the plain round trip: windows, resampling, damaged files,
// cancelling, and files read by independent tools.
#include <tiffio.h>
#include <unistd.h>

#include <array>
#include <cstdlib>
#include <filesystem>
#include <fstream>

#include "rio_test_support.h"

namespace zun::rio::testing {
namespace {

namespace te = kestrix::tool_error;

std::string ExportLog() {
    return (std::filesystem::temp_directory_path() /
            ("rio_export_log_" + std::to_string(getpid()) + ".out"))
        .string();
}

// Export failures are logged in a temporary file, not in the folder the tests run in.
class ExportLogInTemp : public ::testing::Environment {
public:
    void SetUp() override { rioSetExportLogPath(ExportLog().c_str()); }
    void TearDown() override { std::remove(ExportLog().c_str()); }
};
const auto* const kExportLogEnvironment = ::testing::AddGlobalTestEnvironment(new ExportLogInTemp);

TEST(RioExportLog, GetsALineForEveryFailedExport) {
    std::remove(ExportLog().c_str());
    PicturePtr picture = Picture({"#."});
    FilePtr file = TempFile();
    RioStream* stream = rioOpenStream(file.get(), "w");
    EXPECT_EQ(ExportTPicture(stream, picture.get(), 7, nullptr, nullptr, nullptr), 0);
    rioCloseStream(stream);
    std::ifstream log(ExportLog());
    std::string line;
    ASSERT_TRUE(std::getline(log, line));
    EXPECT_EQ(line, "ExportTPictureWindow: format 7, raster format not supported");
}

TEST(RioExportWindow, WritesTheInclusiveWindowAloneOrInItsFrame) {
    PicturePtr picture = Picture({"#..#.", ".##..", "#...#", "..#.."});
    FilePtr alone = TempFile();
    RioStream* stream = rioOpenStream(alone.get(), "w");
    ASSERT_EQ(ExportTPictureWindow(stream, picture.get(), format::kTiffG4, nullptr, nullptr,
                                   nullptr, 1, 1, 2, 3, 0),
              1);
    rioCloseStream(stream);
    std::rewind(alone.get());
    EXPECT_EQ(Text(Imported(alone.get(), format::kDetect).get()),
              (std::vector<std::string>{"##.", "..."}));

    // From column 0 the rows go out as words; columns beyond the window stay white.
    FilePtr left = TempFile();
    stream = rioOpenStream(left.get(), "w");
    ASSERT_EQ(ExportTPictureWindow(stream, picture.get(), format::kTiffNone, nullptr, nullptr,
                                   nullptr, 1, 0, 2, 2, 0),
              1);
    rioCloseStream(stream);
    std::rewind(left.get());
    EXPECT_EQ(Text(Imported(left.get(), format::kDetect).get()),
              (std::vector<std::string>{".##", "#.."}));

    FilePtr framed = TempFile();
    stream = rioOpenStream(framed.get(), "w");
    ASSERT_EQ(ExportTPictureWindow(stream, picture.get(), format::kPcx, nullptr, nullptr, nullptr,
                                   1, 1, 2, 3, 1),
              1);
    rioCloseStream(stream);
    std::rewind(framed.get());
    EXPECT_EQ(Text(Imported(framed.get(), format::kDetect).get()),
              (std::vector<std::string>{"....", ".##.", "...."}));
}

TEST(RioExportWindow, RefusesAWindowOutsideThePicture) {
    PicturePtr picture = Picture({"#.", ".#"});
    for (const auto& w : std::vector<std::array<std::int32_t, 4>>{
             {-1, 0, 1, 1}, {0, 0, 2, 1}, {0, 0, 1, 2}, {1, 0, 0, 1}}) {
        FilePtr file = TempFile();
        RioStream* stream = rioOpenStream(file.get(), "w");
        kestrix::ClearToolLastError();
        EXPECT_EQ(ExportTPictureWindow(stream, picture.get(), format::kTiffG4, nullptr, nullptr,
                                       nullptr, w[0], w[1], w[2], w[3], 0),
                  0);
        EXPECT_EQ(kestrix::ToolLastError(), te::kBadSize);
        rioCloseStream(stream);
        EXPECT_EQ(std::ftell(file.get()), 0);
    }
    kestrix::ClearToolLastError();
    EXPECT_EQ(ExportTPicture(nullptr, picture.get(), format::kTiffG4, nullptr, nullptr, nullptr),
              0);
    EXPECT_NE(kestrix::ToolLastError(), 0);
    EXPECT_EQ(ExportTPicture(nullptr, nullptr, format::kTiffG4, nullptr, nullptr, nullptr), 0);
    EXPECT_EQ(kestrix::ToolLastError(), te::kNullPicture);
}

TEST(RioImport, DamagedFileGivesAPictureAndAnErrorCleanOneNone) {
    PicturePtr picture = PatternPicture(300, 200, 200, 200);
    FilePtr file = Exported(picture.get(), format::kCalsG4);
    std::vector<std::uint8_t> bytes = Contents(file.get());
    kestrix::SetToolLastError(te::kBadSize);  // an earlier failure does not linger
    EXPECT_NE(Imported(file.get(), format::kDetect), nullptr);
    EXPECT_EQ(kestrix::ToolLastError(), 0);

    bytes.resize(2048 + (bytes.size() - 2048) / 3);
    FilePtr cut = FileWith(bytes);
    PicturePtr back = Imported(cut.get(), format::kDetect);
    ASSERT_NE(back, nullptr);
    EXPECT_EQ(back->height, 200u);
    EXPECT_EQ(kestrix::ToolLastError(), te::kBadRasterData);
    // The rows before the damage are whole.
    EXPECT_EQ(Text(back.get())[0], Text(picture.get())[0]);
}

TEST(RioImport, TruncatedHeaderIsABadFormat) {
    PicturePtr picture = PatternPicture(64, 20, 200, 200);
    for (const std::int32_t format : {format::kTiffG4, format::kPcx, format::kCalsG4}) {
        FilePtr file = Exported(picture.get(), format);
        std::vector<std::uint8_t> bytes = Contents(file.get());
        bytes.resize(format == format::kTiffG4 ? 6 : 100);
        FilePtr cut = FileWith(bytes);
        kestrix::ClearToolLastError();
        EXPECT_EQ(Imported(cut.get(), format), nullptr) << format;
        EXPECT_EQ(kestrix::ToolLastError(), te::kBadFileFormat) << format;
    }
}

TEST(RioImport, AHeaderClaimingAnAbsurdPageIsRefusedAsABadFormat) {
    // A G4 TIFF of a few bytes that claims 120000 x 120000 pixels (a 110 MB tile directory), and
    // one beyond any toolkit picture.
    for (const std::uint32_t side : {120000u, 200000u}) {
        const std::string path = (std::filesystem::temp_directory_path() /
                                  ("rio_absurd_" + std::to_string(getpid()) + ".tif"))
                                     .string();
        TIFF* tiff = TIFFOpen(path.c_str(), "w");
        ASSERT_NE(tiff, nullptr);
        TIFFSetField(tiff, TIFFTAG_IMAGEWIDTH, side);
        TIFFSetField(tiff, TIFFTAG_IMAGELENGTH, side);
        TIFFSetField(tiff, TIFFTAG_BITSPERSAMPLE, 1);
        TIFFSetField(tiff, TIFFTAG_COMPRESSION, COMPRESSION_CCITTFAX4);
        TIFFSetField(tiff, TIFFTAG_PHOTOMETRIC, PHOTOMETRIC_MINISWHITE);
        TIFFSetField(tiff, TIFFTAG_ROWSPERSTRIP, side);
        std::uint8_t data[4] = {0, 0, 0, 0};
        TIFFWriteRawStrip(tiff, 0, data, sizeof data);
        TIFFClose(tiff);
        FilePtr file(std::fopen(path.c_str(), "rb"));
        kestrix::ClearToolLastError();
        EXPECT_EQ(Imported(file.get(), format::kDetect), nullptr) << side;
        EXPECT_EQ(kestrix::ToolLastError(), te::kBadFileFormat) << side;
        std::remove(path.c_str());
    }
}

std::int32_t g_calls = 0;
std::int32_t StopAtRowFive(std::int32_t rows, std::int32_t row) {
    ++g_calls;
    EXPECT_EQ(rows, 20);
    return row < 5;
}

TEST(RioProgress, ZeroCancelsReadAndWriteWithErrorTwenty) {
    PicturePtr picture = PatternPicture(40, 20, 200, 200);
    FilePtr file = Exported(picture.get(), format::kTiffG4);
    RioStream* stream = rioOpenStream(file.get(), "r");
    g_calls = 0;
    EXPECT_EQ(ImportTPicture(stream, 0, StopAtRowFive, nullptr, nullptr, nullptr), nullptr);
    EXPECT_EQ(kestrix::ToolLastError(), te::kCancelled);
    EXPECT_EQ(g_calls, 6);
    rioCloseStream(stream);

    FilePtr out = TempFile();
    stream = rioOpenStream(out.get(), "w");
    g_calls = 0;
    EXPECT_EQ(
        ExportTPicture(stream, picture.get(), format::kTiffG4, nullptr, StopAtRowFive, nullptr), 0);
    EXPECT_EQ(kestrix::ToolLastError(), te::kCancelled);
    rioCloseStream(stream);
    EXPECT_EQ(std::ftell(out.get()), 0);  // nothing of a cancelled file is written
}

TEST(RioImportScale, ResamplesToTheAskedResolution) {
    PicturePtr picture = Picture({"####....", "####....", "....####", "....####"}, 200);
    picture->rowDpi = 100;
    FilePtr file = Exported(picture.get(), format::kTiffG4);
    RioStream* stream = rioOpenStream(file.get(), "r");
    std::int32_t found = 0;
    PicturePtr half(
        ImportScaleTPicture(stream, 0, nullptr, &found, nullptr, 0, 50, 100, 0, 0, nullptr));
    rioCloseStream(stream);
    ASSERT_NE(half, nullptr);
    EXPECT_EQ(found, format::kTiffG4);
    EXPECT_EQ(Text(half.get()), (std::vector<std::string>{"##..", "..##"}));
    EXPECT_EQ(half->rowDpi, 50);
    EXPECT_EQ(half->columnDpi, 100);
}

TEST(RioImportScale, KeepsAFileWithoutResolutionAndRefusesFlagOne) {
    PicturePtr picture = Picture({"#.", ".#"}, 0);
    FilePtr file = Exported(picture.get(), format::kPcx);
    RioStream* stream = rioOpenStream(file.get(), "r");
    PicturePtr same(
        ImportScaleTPicture(stream, 0, nullptr, nullptr, nullptr, 0, 300, 300, 0, 0, nullptr));
    rioCloseStream(stream);
    ASSERT_NE(same, nullptr);
    EXPECT_EQ(Text(same.get()), Text(picture.get()));

    std::rewind(file.get());
    stream = rioOpenStream(file.get(), "r");
    EXPECT_EQ(ImportScaleTPicture(stream, 0, nullptr, nullptr, nullptr, 1, 300, 300, 0, 0, nullptr),
              nullptr);
    EXPECT_EQ(kestrix::ToolLastError(), te::kUnsupported);
    rioCloseStream(stream);
}

// Independent readers: netpbm for TIFF and PCX, ImageMagick for CALS.
std::vector<std::string> ThroughTool(std::FILE* file, const std::string& tool) {
    const auto dir = std::filesystem::temp_directory_path();
    const std::string in = (dir / ("rio_tool_in_" + std::to_string(getpid()))).string();
    const std::string out = in + ".pbm";
    struct RemovedAtTheEnd {
        const std::string& in;
        const std::string& out;
        ~RemovedAtTheEnd() {
            std::remove(in.c_str());
            std::remove(out.c_str());
        }
    } removed{in, out};
    {
        const auto bytes = Contents(file);
        FilePtr f(std::fopen(in.c_str(), "wb"));
        std::fwrite(bytes.data(), 1, bytes.size(), f.get());
    }
    std::vector<std::string> rows;
    if (std::system((tool + " " + in +
                     " 2>/dev/null | pamditherbw 2>/dev/null | pamtopnm -plain > " + out +
                     " 2>/dev/null")
                        .c_str()) != 0)
        return rows;
    FilePtr f(std::fopen(out.c_str(), "r"));
    char magic[3] = {};
    unsigned width = 0, height = 0;
    if (std::fscanf(f.get(), "%2s %u %u", magic, &width, &height) != 3) return rows;
    for (unsigned y = 0; y < height; ++y) {
        std::string row;
        for (unsigned x = 0; x < width; ++x) {
            int bit = 0;
            if (std::fscanf(f.get(), "%1d", &bit) != 1) return {};
            row += bit ? '#' : '.';
        }
        rows.push_back(row);
    }
    return rows;
}

TEST(RioIndependentReaders, SeeTheSamePixels) {
    if (std::system("command -v tifftopnm > /dev/null && command -v pamditherbw > /dev/null") != 0)
        GTEST_SKIP() << "netpbm is not installed";
    const bool imageMagick =
        std::system("/usr/bin/convert -version 2>/dev/null | grep -q ImageMagick") == 0;
    PicturePtr picture = PatternPicture(2600, 9, 200, 200);
    struct Reader {
        std::int32_t format;
        const char* tool;
    };
    for (const Reader& r :
         {Reader{format::kTiffG4, "tifftopnm"}, Reader{format::kTiffG3, "tifftopnm"},
          Reader{format::kTiffTiled, "tifftopnm"}, Reader{format::kTiffNone, "tifftopnm"},
          Reader{format::kPcx, "pcxtoppm"}, Reader{format::kCalsG4, "/usr/bin/convert CAL:"}}) {
        if (r.format == format::kCalsG4 && !imageMagick) continue;
        SCOPED_TRACE(r.format);
        FilePtr file = Exported(picture.get(), r.format);
        std::string tool = r.tool;
        if (r.format == format::kCalsG4) tool = "sh -c '/usr/bin/convert CAL:\"$0\" pbm:-'";
        EXPECT_EQ(ThroughTool(file.get(), tool), Text(picture.get()));
    }
}

}  // namespace
}  // namespace zun::rio::testing
