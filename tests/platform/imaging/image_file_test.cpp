// Image files: every format the host writes, by its extension in any case, read back pixel for
// pixel with its resolution; the formats it only reads; and the files it must not spoil.
#include <gif_lib.h>
#include <gtest/gtest.h>
#include <tiffio.h>

#include <filesystem>
#include <fstream>
#include <random>
#include <string>

#include "platform/imaging/image_file.h"
#include "platform/process_scratch.h"

namespace Atil {
namespace {

std::filesystem::path Temp(const std::string& name) {
    static const ProcessScratch scratch("zun_imaging_");
    return scratch / name;
}

Image Pattern(const DataModel& model, Size size) {
    Image image(size, model);
    std::mt19937 random(7);
    for (std::int32_t y = 0; y < size.height; ++y) {
        std::uint8_t* row = image.row(y);
        for (std::int32_t i = 0; i < image.bytesPerRow(); ++i)
            row[i] = static_cast<std::uint8_t>(random());
        if (model.dataModelType() == DataModel::kRgbModel)
            for (std::int32_t x = 0; x < size.width; ++x) row[4 * x + 3] = 255;
        if (model.dataModelType() == DataModel::kRgbPaletteModel)
            for (std::int32_t x = 0; x < size.width; ++x) row[x] %= 16;
        if (model.dataModelType() == DataModel::kBitonalModel && size.width % 8)
            row[image.bytesPerRow() - 1] &= static_cast<std::uint8_t>(0xff00 >> (size.width % 8));
    }
    return image;
}

RgbPaletteModel SixteenColours() {
    RgbPaletteModel palette(16);
    for (std::int32_t i = 0; i < 16; ++i) {
        const RgbColor c = MakeRgbColor(i * 16, 255 - i * 8, i * 5);
        palette.setEntries(i, 1, &c);
    }
    return palette;
}

bool SamePixels(const Image& a, const Image& b) {
    if (!(a.size() == b.size())) return false;
    for (std::int32_t y = 0; y < a.size().height; ++y)
        for (std::int32_t x = 0; x < a.size().width; ++x) {
            auto stored = [](const Image& image, std::int32_t px, std::int32_t py) {
                const std::uint8_t* row = image.row(py);
                switch (image.dataModel().dataModelType()) {
                    case DataModel::kBitonalModel:
                        return image.dataModel().colorOf((row[px / 8] >> (7 - px % 8)) & 1);
                    case DataModel::kRgbModel:
                        return static_cast<RgbColor>(row[4 * px] | row[4 * px + 1] << 8 |
                                                     row[4 * px + 2] << 16 | 0xffu << 24);
                    default:
                        return image.dataModel().colorOf(row[px]) | 0xff000000u;
                }
            };
            if (stored(a, x, y) != stored(b, x, y)) return false;
        }
    return true;
}

TEST(ImageFiles, EveryWrittenFormatReadsBackWithItsResolution) {
    const RgbPaletteModel palette = SixteenColours();
    struct Case {
        const char* extension;
        const DataModel* model;
    };
    const BitonalModel bitonal;
    const GrayModel grey;
    const RgbModel rgb;
    const Case cases[] = {{"TIF", &bitonal}, {"tiff", &grey}, {"Tif", &palette}, {"tif", &rgb},
                          {"BMP", &bitonal}, {"bmp", &grey},  {"dib", &palette}, {"bmp", &rgb},
                          {"PNG", &bitonal}, {"png", &grey},  {"png", &palette}, {"Png", &rgb},
                          {"PCX", &bitonal}, {"pcx", &grey},  {"pcx", &palette}, {"pcx", &rgb},
                          {"CG4", &bitonal}};
    for (const Case& c : cases) {
        for (const std::int32_t width : {1, 33, 2700}) {
            SCOPED_TRACE(std::string(c.extension) + " " + std::to_string(width) + " " +
                         std::to_string(c.model->dataModelType()));
            const Image image = Pattern(*c.model, {width, 9});
            const auto path = Temp(std::string("out.") + c.extension);
            // CALS keeps one density for both axes.
            const bool oneDensity = std::string(c.extension) == "CG4";
            const FileResolution resolution{25.4 / 87, 25.4 / (oneDensity ? 87 : 95)};
            ASSERT_EQ(WriteImageToFile(image, path, resolution), FileStatus::kOk);
            Image back;
            FileResolution read;
            ASSERT_EQ(ReadImageFile(path, back, &read), FileStatus::kOk);
            EXPECT_TRUE(SamePixels(image, back));
            EXPECT_EQ(static_cast<int>(25.4 / read.xMmPerPixel + 1e-6), 87);
            EXPECT_EQ(static_cast<int>(25.4 / read.yMmPerPixel + 1e-6), oneDensity ? 87 : 95);
            if (c.model->dataModelType() == DataModel::kBitonalModel) {
                EXPECT_EQ(back.dataModel().dataModelType(), DataModel::kBitonalModel);
            }
        }
    }
}

TEST(ImageFiles, BitonalTiffIsGroupFourAndJpegKeepsItsResolution) {
    const Image page = Pattern(BitonalModel(), {64, 8});
    const auto path = Temp("page.tif");
    ASSERT_EQ(WriteImageToFile(page, path, {25.4 / 300, 25.4 / 300}), FileStatus::kOk);
    TIFF* tiff = TIFFOpen(path.c_str(), "r");
    ASSERT_NE(tiff, nullptr);
    std::uint16_t compression = 0;
    TIFFGetField(tiff, TIFFTAG_COMPRESSION, &compression);
    TIFFClose(tiff);
    EXPECT_EQ(compression, COMPRESSION_CCITTFAX4);

    const Image colour = Pattern(RgbModel(), {16, 16});
    ASSERT_EQ(WriteImageToFile(colour, Temp("c.JPG"), {25.4 / 91, 25.4 / 91}), FileStatus::kOk);
    FileProbe probe;
    ASSERT_EQ(ProbeImageFile(Temp("c.JPG"), probe), FileStatus::kOk);
    EXPECT_EQ(probe.size, (Size{16, 16}));
    EXPECT_EQ(probe.bitsPerPixel, 24);
    EXPECT_EQ(static_cast<int>(25.4 / probe.resolution.xMmPerPixel + 1e-6), 91);
}

TEST(ImageFiles, AFileWithoutResolutionReadsZero) {
    const auto path = Temp("nores.png");
    ASSERT_EQ(WriteImageToFile(Pattern(GrayModel(), {5, 5}), path, {}), FileStatus::kOk);
    Image back;
    FileResolution read{1, 1};
    ASSERT_EQ(ReadImageFile(path, back, &read), FileStatus::kOk);
    EXPECT_EQ(read.xMmPerPixel, 0);
    EXPECT_EQ(read.yMmPerPixel, 0);
}

TEST(ImageFiles, ReadsGifAndTga) {
    // A 2 x 2 GIF (black, white / white, black), coded by giflib, and an uncompressed 24-bit TGA
    // stored bottom up.
    {
        int error = 0;
        GifFileType* out = EGifOpenFileName(Temp("a.gif").c_str(), false, &error);
        ASSERT_NE(out, nullptr);
        GifColorType colours[2] = {{0, 0, 0}, {255, 255, 255}};
        ColorMapObject* map = GifMakeMapObject(2, colours);
        EGifPutScreenDesc(out, 2, 2, 1, 0, map);
        EGifPutImageDesc(out, 0, 0, 2, 2, false, nullptr);
        GifPixelType rows[2][2] = {{0, 1}, {1, 0}};
        EGifPutLine(out, rows[0], 2);
        EGifPutLine(out, rows[1], 2);
        EGifCloseFile(out, &error);
        GifFreeMapObject(map);
    }
    std::vector<std::uint8_t> tga = {0, 0, 2, 0, 0, 0, 0, 0, 0, 0, 0, 0, 2, 0, 1, 0, 24, 0};
    tga.insert(tga.end(), {30, 20, 10, 60, 50, 40});  // blue, green, red
    std::ofstream(Temp("a.tga"), std::ios::binary)
        .write(reinterpret_cast<const char*>(tga.data()), static_cast<std::streamsize>(tga.size()));
    for (const std::string name : {"a.gif", "a.tga"}) {
        const auto path = Temp(name);
        Image image;
        ASSERT_EQ(ReadImageFile(path, image), FileStatus::kOk) << name;
        if (name == "a.gif") {
            const auto& model = image.dataModel();
            EXPECT_EQ(model.dataModelType(), DataModel::kRgbPaletteModel);
            EXPECT_EQ(model.colorOf(image.row(0)[0]), MakeRgbColor(0, 0, 0));
            EXPECT_EQ(model.colorOf(image.row(0)[1]), MakeRgbColor(255, 255, 255));
            EXPECT_EQ(model.colorOf(image.row(1)[0]), MakeRgbColor(255, 255, 255));
        } else {
            EXPECT_EQ(image.size(), (Size{2, 1}));
            EXPECT_EQ(image.row(0)[0], 10);
            EXPECT_EQ(image.row(0)[4], 40);
        }
    }
}

TEST(ImageFiles, ReplacingTheImageOfAMultiPageTiffKeepsTheOtherPages) {
    const auto path = Temp("pages.tif");
    TIFF* tiff = TIFFOpen(path.c_str(), "w");
    ASSERT_NE(tiff, nullptr);
    // Page 1 bitonal, page 2 grey at 150 dpi, page 3 bitonal and damaged.
    for (int page = 0; page < 3; ++page) {
        TIFFSetField(tiff, TIFFTAG_IMAGEWIDTH, 4);
        TIFFSetField(tiff, TIFFTAG_IMAGELENGTH, 2);
        TIFFSetField(tiff, TIFFTAG_BITSPERSAMPLE, page == 1 ? 8 : 1);
        TIFFSetField(tiff, TIFFTAG_PHOTOMETRIC,
                     page == 1 ? PHOTOMETRIC_MINISBLACK : PHOTOMETRIC_MINISWHITE);
        TIFFSetField(tiff, TIFFTAG_XRESOLUTION, 150.f);
        TIFFSetField(tiff, TIFFTAG_YRESOLUTION, 150.f);
        std::uint8_t rows[2][4] = {{0x90, 10, 20, 30}, {0x60, 40, 50, 60}};
        for (std::uint32_t y = 0; y < 2; ++y) TIFFWriteScanline(tiff, rows[y], y, 0);
        TIFFWriteDirectory(tiff);
    }
    TIFFClose(tiff);
    const Image page1 = Pattern(BitonalModel(), {8, 8});
    ASSERT_EQ(WriteImageToFile(page1, path, {25.4 / 300, 25.4 / 300}), FileStatus::kOk);
    FileProbe probe;
    ASSERT_EQ(ProbeImageFile(path, probe), FileStatus::kOk);
    EXPECT_EQ(probe.pageCount, 3);
    Image back;
    ASSERT_EQ(ReadImageFile(path, back), FileStatus::kOk);
    EXPECT_TRUE(SamePixels(back, page1));
    tiff = TIFFOpen(path.c_str(), "r");
    ASSERT_NE(tiff, nullptr);
    ASSERT_EQ(TIFFSetDirectory(tiff, 1), 1);
    std::uint8_t row[4] = {};
    TIFFReadScanline(tiff, row, 0, 0);
    TIFFReadScanline(tiff, row, 1, 0);
    EXPECT_EQ(row[0], 0x60);
    EXPECT_EQ(row[3], 60);
    float dpi = 0;
    TIFFGetField(tiff, TIFFTAG_XRESOLUTION, &dpi);
    EXPECT_EQ(dpi, 150.f);
    ASSERT_EQ(TIFFSetDirectory(tiff, 2), 1);
    TIFFReadScanline(tiff, row, 0, 0);
    EXPECT_EQ(row[0] & 0xf0, 0x90);
    TIFFClose(tiff);
}

TEST(ImageFiles, AMultiPageTiffWhosePagesCannotBeKeptIsNotReplaced) {
    constexpr std::uint16_t kUnknownCompression = 34712;
    const auto path = Temp("broken_pages.tif");
    TIFF* tiff = TIFFOpen(path.c_str(), "w");
    ASSERT_NE(tiff, nullptr);
    std::uint8_t row[1] = {0x80};
    for (int page = 0; page < 2; ++page) {
        TIFFSetField(tiff, TIFFTAG_IMAGEWIDTH, 1);
        TIFFSetField(tiff, TIFFTAG_IMAGELENGTH, 1);
        TIFFSetField(tiff, TIFFTAG_BITSPERSAMPLE, 1);
        TIFFSetField(tiff, TIFFTAG_PHOTOMETRIC, PHOTOMETRIC_MINISWHITE);
        if (page == 1) {
            // Page 2 in a compression that nothing here decodes.
            TIFFSetField(tiff, TIFFTAG_COMPRESSION, kUnknownCompression);
            TIFFWriteRawStrip(tiff, 0, row, 1);
        } else {
            TIFFWriteScanline(tiff, row, 0, 0);
        }
        TIFFWriteDirectory(tiff);
    }
    TIFFClose(tiff);
    const auto before = std::filesystem::file_size(path);
    EXPECT_EQ(WriteImageToFile(Pattern(BitonalModel(), {8, 8}), path, {}),
              FileStatus::kWouldLosePages);
    EXPECT_EQ(std::filesystem::file_size(path), before);
    EXPECT_NE(std::string(FileStatusText(FileStatus::kWouldLosePages)).find("pages"),
              std::string::npos);
}

TEST(ImageFiles, RefusalsLeaveTheOldFileAndNameTheirCause) {
    const auto path = Temp("keep.cg4");
    ASSERT_EQ(WriteImageToFile(Pattern(BitonalModel(), {8, 8}), path, {}), FileStatus::kOk);
    const auto before = std::filesystem::file_size(path);
    EXPECT_EQ(WriteImageToFile(Pattern(RgbModel(), {8, 8}), path, {}), FileStatus::kUnsupported);
    EXPECT_EQ(std::filesystem::file_size(path), before);
    EXPECT_EQ(WriteImageToFile(Pattern(RgbModel(), {8, 8}), Temp("x.gif"), {}),
              FileStatus::kUnsupported);
    EXPECT_EQ(WriteImageToFile(Image(), Temp("x.png"), {}), FileStatus::kUnsupported);
    Image image;
    EXPECT_EQ(ReadImageFile(Temp("missing.tif"), image), FileStatus::kNotFound);
    std::ofstream(Temp("junk.tif")) << "not an image";
    EXPECT_EQ(ReadImageFile(Temp("junk.tif"), image), FileStatus::kNotAnImage);
}

TEST(ImageFiles, ADamagedFileGivesWhatCouldBeRead) {
    const auto path = Temp("cut.png");
    ASSERT_EQ(WriteImageToFile(Pattern(GrayModel(), {300, 300}), path, {}), FileStatus::kOk);
    std::filesystem::resize_file(path, std::filesystem::file_size(path) / 2);
    Image image;
    EXPECT_EQ(ReadImageFile(path, image), FileStatus::kDamaged);
    EXPECT_EQ(image.size(), (Size{300, 300}));
}

}  // namespace
}  // namespace Atil

namespace Atil {
namespace {

TEST(ImageFiles, AHeaderClaimingAHugeImageTakesNoMemory) {
    // A PCX header of 65279 x 65279 colour pixels (17 GB as an image) with no data behind it.
    std::vector<std::uint8_t> pcx(128, 0);
    pcx[0] = 0x0a, pcx[1] = 5, pcx[2] = 1, pcx[3] = 8;
    pcx[8] = pcx[9] = pcx[10] = pcx[11] = 0xfe;  // xmax = ymax = 65534
    pcx[65] = 3;
    pcx[66] = 0xfe, pcx[67] = 0xff;  // 65534 bytes a plane line
    const auto path = Temp("huge.pcx");
    std::ofstream(path, std::ios::binary)
        .write(reinterpret_cast<const char*>(pcx.data()), static_cast<std::streamsize>(pcx.size()));
    Image image;
    EXPECT_EQ(ReadImageFile(path, image), FileStatus::kTooLarge);
    EXPECT_FALSE(image.isValid());
}

}  // namespace
}  // namespace Atil
