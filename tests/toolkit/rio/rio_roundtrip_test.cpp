// Every format of the raster I/O layer written and read back, pixel for pixel, with its
// resolution, and found again by its content.
#include <cstdlib>

#include "rio_test_support.h"

namespace zun::rio::testing {
namespace {

constexpr std::int32_t kFormats[] = {format::kCalsG4,   format::kTiffG4,   format::kTiffG4Strips,
                                     format::kPcx,      format::kTiffNone, format::kTiffG3,
                                     format::kTiffTiled};

class RioRoundTrip : public ::testing::TestWithParam<std::int32_t> {
protected:
    void SetUp() override {
        setenv("ZUN_STRIPS", "16", 1);
        kestrix::ClearToolLastError();
    }
};

TEST_P(RioRoundTrip, KeepsPixelsResolutionAndFormat) {
    const std::int32_t format = GetParam();
    for (const std::uint32_t width : {1u, 33u, 3000u}) {
        for (const float dpi : {87.f, 91.f, 95.f}) {
            SCOPED_TRACE(::testing::Message() << "width " << width << " dpi " << dpi);
            // CALS and PCX keep one resolution for both axes in whole dots (CALS) or a pair.
            const float rowDpi = format == format::kCalsG4 ? dpi : dpi + 4;
            PicturePtr picture = PatternPicture(width, 70, dpi, rowDpi);
            FilePtr file = Exported(picture.get(), format);
            ASSERT_NE(file, nullptr) << kestrix::ToolLastError();
            for (const std::int32_t asked : {format::kDetect, format}) {
                std::int32_t found = -1;
                void* header = nullptr;
                std::rewind(file.get());
                PicturePtr back = Imported(file.get(), asked, &found, &header);
                ASSERT_NE(back, nullptr) << kestrix::ToolLastError();
                EXPECT_EQ(kestrix::ToolLastError(), 0);
                EXPECT_EQ(found, format);
                EXPECT_EQ(Text(back.get()), Text(picture.get()));
                EXPECT_EQ(back->columnDpi, dpi);
                EXPECT_EQ(back->rowDpi, rowDpi);
                ASSERT_NE(header, nullptr);
                EXPECT_EQ(static_cast<RioHeaderData*>(header)->format, format);
                std::free(header);
            }
        }
    }
}

INSTANTIATE_TEST_SUITE_P(Formats, RioRoundTrip, ::testing::ValuesIn(kFormats));

TEST(RioFormats, WithoutADriverAreRefusedBeforeTheFileIsTouched) {
    PicturePtr picture = Picture({"#.#", ".#."});
    for (std::int32_t format = -1; format <= 36; ++format) {
        if (rioCanRead(format) || format == format::kDetect) continue;
        SCOPED_TRACE(format);
        const std::int32_t expected = format >= 1 && format <= format::kLast
                                          ? kestrix::tool_error::kUnsupported
                                          : kestrix::tool_error::kBadFileFormat;
        FilePtr out = TempFile();
        RioStream* writer = rioOpenStream(out.get(), "w");
        kestrix::ClearToolLastError();
        EXPECT_EQ(ExportTPicture(writer, picture.get(), format, nullptr, nullptr, nullptr), 0);
        EXPECT_EQ(kestrix::ToolLastError(), expected);
        rioCloseStream(writer);
        EXPECT_EQ(std::ftell(out.get()), 0);

        FilePtr in = FileWith({'I', 'I', 42, 0, 8, 0, 0, 0});
        RioStream* reader = rioOpenStream(in.get(), "r");
        kestrix::ClearToolLastError();
        EXPECT_EQ(ImportTPicture(reader, format, nullptr, nullptr, nullptr, nullptr), nullptr);
        EXPECT_EQ(kestrix::ToolLastError(), expected);
        rioCloseStream(reader);
        EXPECT_EQ(std::ftell(in.get()), 0);
    }
    // Format 0 only detects: it cannot be written.
    FilePtr out = TempFile();
    RioStream* writer = rioOpenStream(out.get(), "w");
    EXPECT_EQ(ExportTPicture(writer, picture.get(), format::kDetect, nullptr, nullptr, nullptr), 0);
    EXPECT_EQ(kestrix::ToolLastError(), kestrix::tool_error::kBadFileFormat);
    rioCloseStream(writer);
}

TEST(RioFormats, TableHasThirtySixRowsWithDriversOnlyForTheKnownFormats) {
    std::vector<std::int32_t> withDriver;
    for (std::int32_t row = 0; row < format::kTableRows; ++row)
        if (RioDriverTable[row].name) withDriver.push_back(row);
    EXPECT_EQ(withDriver, (std::vector<std::int32_t>{6, 10, 15, 20, 22, 23, 27}));
    EXPECT_EQ(RioDriverTable[0].open, nullptr);
    EXPECT_EQ(RioDriverTable[2].open, nullptr);
}

TEST(RioHandle, GivesHeaderValuesAndEachRowAsRunsAfterAZeroPair) {
    PicturePtr picture = Picture({"##..#.....##", "............", ".##########."}, 300);
    picture->rowDpi = 150;
    FilePtr file = Exported(picture.get(), format::kTiffG3);
    RioStream* stream = rioOpenStream(file.get(), "r");
    std::int32_t code = -99;
    RioHandle* handle = rioOpenRasterRead(stream, format::kDetect, &code, nullptr);
    ASSERT_NE(handle, nullptr);
    EXPECT_EQ(code, status::kOk);
    EXPECT_EQ(rioGetHeight(handle), 3u);
    EXPECT_EQ(rioGetWidth(handle), 12u);
    EXPECT_EQ(rioGetColumnDpi(handle), 300);
    EXPECT_EQ(rioGetRowDpi(handle), 150);
    EXPECT_EQ(rioGetReadFormat(handle), format::kTiffG3);
    const std::vector<std::vector<std::int32_t>> expected = {
        {0, 2, 4, 5, 10, 12, -1, -1}, {-1, -1}, {1, 11, -1, -1}};
    for (const auto& row : expected) {
        const std::int32_t* runs = rioReadLine(handle, &code);
        ASSERT_NE(runs, nullptr);
        EXPECT_EQ(runs[-2], 0);
        EXPECT_EQ(runs[-1], 0);
        EXPECT_EQ(std::vector<std::int32_t>(runs, runs + row.size()), row);
    }
    EXPECT_EQ(rioReadLine(handle, &code), nullptr);  // no fourth row
    EXPECT_NE(code, status::kOk);
    rioCloseRaster(handle);
    rioCloseStream(stream);
    EXPECT_STREQ(rioStatusText(status::kBadFormat), "bad raster file format");
    EXPECT_STREQ(rioStatusText(-1000), "unknown status");
}

TEST(RioFiles, CountTheirPagesSoThatASaveCanRefuseToDropThem) {
    PicturePtr picture = Picture({"#."});
    FilePtr file = Exported(picture.get(), format::kTiffG4);
    const std::string path = "/proc/self/fd/" + std::to_string(fileno(file.get()));
    EXPECT_EQ(rioFilePageCount(path.c_str()), 1u);
    EXPECT_EQ(rioFilePageCount("/nonexistent/file.tif"), 0u);
}

TEST(RioImport, ContentThatIsNoRasterIsABadFormat) {
    FilePtr file = FileWith({'h', 'e', 'l', 'l', 'o'});
    kestrix::ClearToolLastError();
    EXPECT_EQ(Imported(file.get(), format::kDetect), nullptr);
    EXPECT_EQ(kestrix::ToolLastError(), kestrix::tool_error::kBadFileFormat);
    // A PCX asked for as TIFF is no TIFF.
    PicturePtr picture = Picture({"##.", "..#"});
    FilePtr pcx = Exported(picture.get(), format::kPcx);
    kestrix::ClearToolLastError();
    EXPECT_EQ(Imported(pcx.get(), format::kTiffG4), nullptr);
    EXPECT_EQ(kestrix::ToolLastError(), kestrix::tool_error::kBadFileFormat);
}

TEST(RioImport, MissingResolutionIsZero) {
    PicturePtr picture = Picture({"#..#"}, 0);
    for (const std::int32_t format : kFormats) {
        FilePtr file = Exported(picture.get(), format);
        ASSERT_NE(file, nullptr);
        PicturePtr back = Imported(file.get(), format::kDetect);
        ASSERT_NE(back, nullptr) << format;
        EXPECT_EQ(back->columnDpi, 0) << format;
        EXPECT_EQ(back->rowDpi, 0) << format;
    }
}

TEST(RioImport, HeaderDataKeepsCentimetreUnitsOnTheNextSave) {
    PicturePtr picture = Picture({"#.", ".#"}, 87);
    FilePtr first = Exported(picture.get(), format::kTiffG4);
    void* header = nullptr;
    PicturePtr back = Imported(first.get(), format::kDetect, nullptr, &header);
    ASSERT_NE(header, nullptr);
    static_cast<RioHeaderData*>(header)->centimetreUnits = 1;
    static_cast<RioHeaderData*>(header)->bigEndian = 1;
    FilePtr second = Exported(back.get(), format::kTiffG4, header);
    std::free(header);
    const auto bytes = Contents(second.get());
    ASSERT_GE(bytes.size(), 2u);
    EXPECT_EQ(bytes[0], 'M');
    void* again = nullptr;
    PicturePtr last = Imported(second.get(), format::kDetect, nullptr, &again);
    ASSERT_NE(last, nullptr);
    EXPECT_EQ(static_cast<RioHeaderData*>(again)->centimetreUnits, 1);
    EXPECT_EQ(last->columnDpi, 87);
    std::free(again);
}

}  // namespace
}  // namespace zun::rio::testing
