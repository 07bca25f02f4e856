// Colour reduction of small images drawn here, checked pixel by pixel.
#include "colour/colour_reduction.h"

#include <gtest/gtest.h>

#include <map>
#include <string>
#include <vector>

#include "shell/error_report.h"

namespace {

constexpr int32_t kDirectColour = 3;
constexpr int32_t kPalette = 1;

// An RGB image from rows of letters, each letter a colour.
Atil::Image Drawn(const std::vector<std::string>& rows,
                  const std::map<char, Atil::RgbColor>& colours) {
    const int32_t width = static_cast<int32_t>(rows[0].size());
    Atil::Image image(Atil::Size{width, static_cast<int32_t>(rows.size())}, Atil::RgbModel(32));
    Atil::ImageContext pixels(image);
    for (size_t y = 0; y < rows.size(); ++y)
        for (int32_t x = 0; x < width; ++x)
            pixels.put32(x, static_cast<int32_t>(y), colours.at(rows[y][x]));
    return image;
}

std::vector<std::string> Ink(Atil::Image& image) {
    Atil::ImageContext pixels(image);
    std::vector<std::string> rows;
    for (int32_t y = 0; y < image.size().height; ++y) {
        std::string row;
        for (int32_t x = 0; x < image.size().width; ++x) row += pixels.get1(x, y) ? '#' : '.';
        rows.push_back(row);
    }
    return rows;
}

int32_t Reduce(Atil::Image& image, int32_t organization, int32_t depth, int32_t wanted) {
    return ColorReduction(ColourReductionJob{&image, organization, depth, wanted, L"Reducing"});
}

const Atil::RgbColor kBlue = Atil::MakeRgbColor(20, 30, 120);
const Atil::RgbColor kYellow = Atil::MakeRgbColor(250, 240, 180);

TEST(ColourReduction, TwoColoursMakeTheDarkerOneInk) {
    const std::vector<std::string> text = {"yybbyyyy", "ybyybyyy", "ybbbbyby", "ybyybyyy"};
    Atil::Image image = Drawn(text, {{'y', kYellow}, {'b', kBlue}});
    ASSERT_EQ(Reduce(image, kDirectColour, 32, 2), 1);
    EXPECT_EQ(image.dataModel().dataModelType(), Atil::DataModel::kBitonalModel);
    EXPECT_EQ(Ink(image),
              (std::vector<std::string>{"..##....", ".#..#...", ".####.#.", ".#..#..."}));
}

TEST(ColourReduction, OneColourBecomesBlackOrWhiteByItsDarkness) {
    struct Case {
        Atil::RgbColor colour;
        char expected;
    };
    for (const Case& c : {Case{kBlue, '#'}, Case{kYellow, '.'}}) {
        Atil::Image image = Drawn({"ccc", "ccc"}, {{'c', c.colour}});
        ASSERT_EQ(Reduce(image, kDirectColour, 32, 2), 1);
        const std::string row(3, c.expected);
        EXPECT_EQ(Ink(image), (std::vector<std::string>{row, row}));
    }
}

TEST(ColourReduction, GradientToFiveColoursMapsToNearestEntries) {
    Atil::Image image(Atil::Size{64, 64}, Atil::RgbModel(32));
    {
        Atil::ImageContext pixels(image);
        for (int32_t y = 0; y < 64; ++y)
            for (int32_t x = 0; x < 64; ++x)
                pixels.put32(x, y, Atil::MakeRgbColor(4 * x, 4 * y, 2 * (x + y), 255));
    }
    ASSERT_EQ(Reduce(image, kDirectColour, 32, 5), 1);
    std::map<Atil::RgbColor, int32_t> mapped;
    Atil::ImageContext pixels(image);
    for (int32_t y = 0; y < 64; ++y)
        for (int32_t x = 0; x < 64; ++x) ++mapped[pixels.get32(x, y)];
    const std::map<Atil::RgbColor, int32_t> expected = {{Atil::MakeRgbColor(29, 61, 45), 516},
                                                        {Atil::MakeRgbColor(93, 61, 77), 520},
                                                        {Atil::MakeRgbColor(81, 157, 119), 1156},
                                                        {Atil::MakeRgbColor(176, 68, 122), 817},
                                                        {Atil::MakeRgbColor(199, 159, 179), 1087}};
    EXPECT_EQ(mapped, expected);
}

TEST(ColourReduction, FourColoursToFourStayExact) {
    const std::map<char, Atil::RgbColor> colours = {{'r', Atil::MakeRgbColor(200, 10, 10)},
                                                    {'g', Atil::MakeRgbColor(10, 200, 10)},
                                                    {'b', kBlue},
                                                    {'y', kYellow}};
    const std::vector<std::string> rows = {"rgby", "yyrb", "gggr"};
    Atil::Image image = Drawn(rows, colours);
    ASSERT_EQ(Reduce(image, kDirectColour, 32, 4), 1);
    Atil::ImageContext pixels(image);
    for (int32_t y = 0; y < 3; ++y)
        for (int32_t x = 0; x < 4; ++x)
            EXPECT_EQ(pixels.get32(x, y), colours.at(rows[y][x])) << x << "," << y;
}

TEST(ColourReduction, PaletteImageKeepsItsPaletteAndGetsNewFirstEntries) {
    Atil::RgbPaletteModel model(256);
    Atil::RgbColor entries[256];
    for (uint32_t i = 0; i < 256; ++i) entries[i] = Atil::MakeRgbColor(i, (i * 7) % 256, 255 - i);
    model.setEntries(0, 256, entries);
    Atil::Image image(Atil::Size{16, 16}, model);
    {
        Atil::ImageContext pixels(image);
        for (int32_t y = 0; y < 16; ++y)
            for (int32_t x = 0; x < 16; ++x) pixels.put8(x, y, static_cast<uint8_t>(16 * y + x));
    }
    ASSERT_EQ(Reduce(image, kPalette, 8, 8), 1);
    ASSERT_EQ(image.dataModel().dataModelType(), Atil::DataModel::kRgbPaletteModel);
    const auto& palette = static_cast<const Atil::RgbPaletteModel&>(image.dataModel());
    EXPECT_EQ(palette.numEntries(), 256);
    Atil::RgbColor after[256];
    palette.getEntries(0, 256, after);
    EXPECT_EQ(after[255], entries[255]);  // entries past the new colours keep theirs
    Atil::ImageContext pixels(image);
    for (int32_t y = 0; y < 16; ++y)
        for (int32_t x = 0; x < 16; ++x) EXPECT_LT(pixels.get8(x, y), 8);
}

TEST(ColourReduction, RefusalsChangeNothing) {
    struct Case {
        int32_t depth, wanted;
    };
    // No colours wanted; depths whose rows are not read (4 and 16 bits, or 8 bits over 32-bit
    // rows, would read past the row).
    for (const Case& c : {Case{32, 0}, Case{32, -3}, Case{4, 2}, Case{16, 8}, Case{8, 8}}) {
        Atil::Image image = Drawn({"yb"}, {{'y', kYellow}, {'b', kBlue}});
        EXPECT_EQ(Reduce(image, kDirectColour, c.depth, c.wanted), 0) << c.depth << " " << c.wanted;
        EXPECT_EQ(image.dataModel().dataModelType(), Atil::DataModel::kRgbModel);
        Atil::ImageContext pixels(image);
        EXPECT_EQ(pixels.get32(0, 0), kYellow);
        EXPECT_EQ(pixels.get32(1, 0), kBlue);
    }
}

}  // namespace

namespace {

TEST(ColourReduction, LargeWhitePageKeepsOnlyItsTextAsInk) {
    // 4200 x 4200 pixels (17.6 M, more than a 32-bit sum of white can hold) with three dark-blue
    // strokes of 300 x 20 pixels.
    constexpr int32_t kSide = 4200;
    Atil::Image image(Atil::Size{kSide, kSide}, Atil::RgbModel(32));
    const Atil::RgbColor white = Atil::MakeRgbColor(255, 255, 255);
    {
        Atil::ImageContext pixels(image);
        for (int32_t y = 0; y < kSide; ++y)
            for (int32_t x = 0; x < kSide; ++x) {
                const bool text = x >= 1000 && x < 1300 && (y % 1000) < 20 && y < 3000;
                pixels.put32(x, y, text ? kBlue : white);
            }
    }
    ASSERT_EQ(Reduce(image, kDirectColour, 32, 2), 1);
    int64_t ink = 0;
    bool onlyText = true;
    for (int32_t y = 0; y < kSide; ++y) {
        const uint8_t* row = image.row(y);
        for (int32_t x = 0; x < kSide; ++x) {
            const bool set = row[x / 8] & (0x80 >> (x % 8));
            const bool text = x >= 1000 && x < 1300 && (y % 1000) < 20 && y < 3000;
            ink += set;
            onlyText = onlyText && set == text;
        }
    }
    EXPECT_EQ(ink, 3 * 300 * 20);
    EXPECT_TRUE(onlyText);
}

}  // namespace

namespace {

constexpr int32_t kGrey = 2;

Atil::Image GreyImage(const std::vector<std::vector<uint8_t>>& rows) {
    Atil::Image image(
        Atil::Size{static_cast<int32_t>(rows[0].size()), static_cast<int32_t>(rows.size())},
        Atil::GrayModel());
    for (size_t y = 0; y < rows.size(); ++y)
        for (size_t x = 0; x < rows[y].size(); ++x)
            image.row(static_cast<int32_t>(y))[x] = rows[y][x];
    return image;
}

TEST(ColourReduction, GreyImagesAreReducedOnTheirLevels) {
    // Four levels to three: the 16-leaf palette (10, 12, 200, 250, in that order) is merged in
    // runs of 1, 1 and 2 entries, so 200 and 250 become their mean weighted by pixels, 225.
    Atil::Image image = GreyImage({{10, 10, 12, 200}, {250, 10, 200, 250}});
    ASSERT_EQ(Reduce(image, kGrey, 8, 3), 1);
    EXPECT_EQ(image.dataModel().dataModelType(), Atil::DataModel::kGrayModel);
    const std::vector<uint8_t> first(image.row(0), image.row(0) + 4);
    const std::vector<uint8_t> second(image.row(1), image.row(1) + 4);
    EXPECT_EQ(first, (std::vector<uint8_t>{10, 10, 12, 225}));
    EXPECT_EQ(second, (std::vector<uint8_t>{225, 10, 225, 225}));

    // Two colours: the darker level is ink; a page of one light level stays white, one of a dark
    // level becomes black.
    image = GreyImage({{30, 220, 220}});
    ASSERT_EQ(Reduce(image, kGrey, 8, 2), 1);
    EXPECT_EQ(Ink(image), (std::vector<std::string>{"#.."}));
    for (const uint8_t level : {uint8_t{200}, uint8_t{60}}) {
        image = GreyImage({{level, level}});
        ASSERT_EQ(Reduce(image, kGrey, 8, 2), 1);
        EXPECT_EQ(Ink(image), (std::vector<std::string>{level < 128 ? "##" : ".."})) << +level;
    }
}

}  // namespace

// The host reports errors through the command code, which these tests do not load; the reduction
// only has to report the right number.
std::vector<int32_t> reportedErrors;
void ReportError(int32_t n) {
    reportedErrors.push_back(n);
}

namespace {

TEST(ColourReduction, ABitonalImageThatCannotBeMadeIsReportedAsError1) {
    reportedErrors.clear();
    EXPECT_EQ(Reduce2Bitonal(Atil::Size{1 << 20, 1 << 20}), nullptr);  // far beyond any memory
    EXPECT_EQ(reportedErrors, (std::vector<int32_t>{kErrorAllocation}));
}

}  // namespace
