// The imaging library: images, read pipes, filters, pastes and pixel contexts.
#include <gtest/gtest.h>

#include <string>
#include <utility>
#include <vector>

#include "platform/imaging/image.h"

namespace Atil {
namespace {

// '#' black, '.' white.
Image Bitonal(const std::vector<std::string>& rows) {
    Image image(
        Size{static_cast<std::int32_t>(rows[0].size()), static_cast<std::int32_t>(rows.size())},
        BitonalModel());
    std::unique_ptr<ImageContext> context(image.createContext());
    for (std::int32_t y = 0; y < static_cast<std::int32_t>(rows.size()); ++y)
        for (std::int32_t x = 0; x < static_cast<std::int32_t>(rows[y].size()); ++x)
            context->put1(x, y, rows[y][x] == '#');
    return image;
}

std::vector<std::string> Text(Image& image) {
    std::unique_ptr<ImageContext> context(image.createContext());
    std::vector<std::string> rows;
    for (std::int32_t y = 0; y < image.size().height; ++y) {
        std::string row;
        for (std::int32_t x = 0; x < image.size().width; ++x)
            row += context->get1(x, y) ? '#' : '.';
        rows.push_back(row);
    }
    return rows;
}

// Paints one column of one row black as the rows go by, like the drawing bridge's filter.
class MarkFilter : public ImageFilter {
public:
    MarkFilter(RowProviderInterface* input, std::int32_t row, std::int32_t column)
        : row_(row), column_(column) {
        connectInput(input);
        total_ = input->size().height;
        init(input->size());
    }
    void getNextRow(DataBuffer& buffer) override {
        const std::int32_t y = total_ - rowsRemaining();
        ImageFilter::getNextRow(buffer);
        if (y == row_)
            buffer.dataPtr()[column_ / 8] |= static_cast<std::uint8_t>(0x80 >> (column_ % 8));
    }

private:
    std::int32_t row_, column_, total_ = 0;
};

TEST(Paste, ThroughAFilterOfTheImagesOwnPipeChangesOnlyItsRowAndCopiesNothing) {
    Image image = Bitonal({"#...#....", ".........", "..##....."});
    image.paste(new MarkFilter(image.read(image.size(), {}), 1, 7), {}, false);
    EXPECT_EQ(Text(image), (std::vector<std::string>{"#...#....", ".......#.", "..##....."}));
    EXPECT_EQ(image.lastPasteCopiedBytes(), 0);
}

TEST(Paste, FromTheImagesOwnPipeElsewhereReadsThePixelsAsTheyWere) {
    Image image = Bitonal({"#........", ".#.......", "..#......"});
    // Shifted one row down and two columns right: without care row 0 would smear down.
    image.paste(image.read({7, 2}, {0, 0}), {2, 1}, false);
    EXPECT_EQ(Text(image), (std::vector<std::string>{"#........", ".##......", "...#....."}));
}

TEST(Paste, PaletteRowsArePastedAsIndicesOtherModelsConverted) {
    RgbPaletteModel greys(4), reds(4);
    const RgbColor g[] = {MakeRgbColor(0, 0, 0), MakeRgbColor(80, 80, 80),
                          MakeRgbColor(160, 160, 160), MakeRgbColor(255, 255, 255)};
    const RgbColor r[] = {MakeRgbColor(255, 0, 0), MakeRgbColor(128, 0, 0), MakeRgbColor(64, 0, 0),
                          MakeRgbColor(0, 0, 0)};
    greys.setEntries(0, 4, g);
    reds.setEntries(0, 4, r);
    Image source({4, 1}, greys), target({4, 1}, reds);
    std::unique_ptr<ImageContext> context(source.createContext());
    for (std::int32_t x = 0; x < 4; ++x) context->put8(x, 0, static_cast<std::uint8_t>(x));
    target.paste(source.read(source.size(), {}), {}, false);
    std::unique_ptr<ImageContext> out(target.createContext());
    for (std::int32_t x = 0; x < 4; ++x) EXPECT_EQ(out->get8(x, 0), x);

    // Grey levels into a bitonal image: dark becomes black.
    Image bitonal({4, 1}, BitonalModel());
    bitonal.paste(source.read(source.size(), {}), {}, false);
    EXPECT_EQ(Text(bitonal), (std::vector<std::string>{"##.."}));
}

TEST(Paste, IsCutToTheImageAndRefusesAnInvalidProvider) {
    Image small = Bitonal({"...", "..."});
    Image big = Bitonal({"####", "####", "####"});
    small.paste(big.read(big.size(), {}), {1, 1}, false);
    EXPECT_EQ(Text(small), (std::vector<std::string>{"...", ".##"}));
    auto* filter = new MarkFilter(big.read(big.size(), {}), 0, 0);
    EXPECT_NO_THROW(small.paste(filter, {-2, -2}, false));
    EXPECT_THROW(small.paste(nullptr, {}, false), Exception);
    EXPECT_THROW(big.read({5, 1}, {}), Exception);
    EXPECT_THROW(big.read({2, 2}, {3, 0}), Exception);
}

TEST(Paste, BlendsRgbByAlphaWhenAsked) {
    Image under({1, 1}, RgbModel(32), [] {
        ImagePixel p;
        p.set(MakeRgbColor(0, 0, 200));
        return p;
    }());
    Image over({1, 1}, RgbModel(32), [] {
        ImagePixel p;
        p.set(MakeRgbColor(255, 0, 0, 128));
        return p;
    }());
    under.paste(over.read(over.size(), {}), {}, true);
    std::unique_ptr<ImageContext> context(under.createContext());
    EXPECT_EQ(context->get32(0, 0), MakeRgbColor(128, 0, 100));
}

TEST(ImageContext, ReadsAndWritesEachDepthAndNothingOutside) {
    Image bitonal({10, 2}, BitonalModel());
    std::unique_ptr<ImageContext> b(bitonal.createContext());
    b->put1(9, 1, 1);
    EXPECT_EQ(bitonal.row(1)[1], 0x40);  // column 9 is bit 0x40 of byte 1
    EXPECT_EQ(b->get1(9, 1), 1);
    b->put1(10, 1, 1);
    b->put8(0, 0, 7);
    EXPECT_EQ(b->get8(0, 0), 0);
    EXPECT_EQ(b->get1(-1, 0), 0);

    Image rgb({4, 1}, RgbModel(24));
    std::unique_ptr<ImageContext> c(rgb.createContext());
    c->put32(3, 0, 0x12345678);
    EXPECT_EQ(rgb.row(0)[12], 0x78);  // column 3 starts at byte 12
    EXPECT_EQ(c->get32(3, 0), 0x12345678u);
    EXPECT_EQ(rgb.dataModel().bitsPerPixel(), 24);
}

TEST(Image, ClearsToItsPixelCopiesDeeplyAndChangesModel) {
    ImagePixel white;
    white.set(0xff);
    Image grey({3, 2}, GrayModel(), white);
    EXPECT_EQ(grey.row(1)[2], 0xff);
    Image copy = grey;
    copy.row(0)[0] = 0;
    EXPECT_EQ(grey.row(0)[0], 0xff);
    grey = copy;
    EXPECT_EQ(grey.row(0)[0], 0);
    grey.setDataModel(BitonalModel());
    EXPECT_EQ(grey.dataModel().dataModelType(), DataModel::kBitonalModel);
    EXPECT_EQ(Text(grey), (std::vector<std::string>{"#..", "..."}));
    RgbPaletteModel palette(2);
    EXPECT_EQ(palette.dataModelType(), 2);
    EXPECT_FALSE(Image().isValid());
    EXPECT_THROW(Image({0, 3}, GrayModel()), Exception);
}

// A blank image is not written when it is made, and clearing a large one gives its pages back
// rather than writing them: either way every pixel reads white, and it can be drawn on again.
TEST(Image, StartsBlankAndClearsBackToBlankSmallOrLarge) {
    for (const Size size : {Size{13, 3}, Size{9000, 4000}}) {
        Image image(size, BitonalModel());
        const std::int32_t right = size.width - 1, bottom = size.height - 1;
        std::unique_ptr<ImageContext> context(image.createContext());
        for (const auto& [x, y] : {std::pair{0, 0}, {right, bottom}, {right / 2, bottom / 2}}) {
            EXPECT_EQ(context->get1(x, y), 0) << size.width;
            context->put1(x, y, 1);
        }
        image.clear();
        for (std::int32_t y : {0, bottom / 2, bottom})
            for (std::int32_t i = 0; i < image.bytesPerRow(); ++i)
                ASSERT_EQ(image.row(y)[i], 0) << size.width << " row " << y << " byte " << i;
        context->put1(right, bottom, 1);
        EXPECT_EQ(context->get1(right, bottom), 1);
        EXPECT_EQ(context->get1(right - 1, bottom), 0);
    }
}

TEST(DataBuffer, HoldsWholeWordsForBitonalRows) {
    DataBuffer buffer(5);  // a row of 33 to 40 pixels
    EXPECT_EQ(buffer.bufferSize(), 5);
    std::uint8_t* bytes = buffer.dataPtr();
    for (int i = 5; i < 8; ++i) EXPECT_EQ(bytes[i], 0);  // readable as two 32-bit words
}

TEST(ImageFilter, IsNotValidUntilInitialisedWithAnInput) {
    struct Plain : ImageFilter {};
    Plain filter;
    EXPECT_FALSE(filter.isValid());
    Image image = Bitonal({"#."});
    filter.connectInput(image.read(image.size(), {}));
    EXPECT_FALSE(filter.isValid());
    filter.init(image.size());
    EXPECT_TRUE(filter.isValid());
    EXPECT_EQ(filter.rowsRemaining(), 1);
    EXPECT_THROW(filter.input(1), Exception);
    EXPECT_EQ(filter.convertColor(1, BitonalModel()), 1u);
    EXPECT_EQ(filter.convertColor(MakeRgbColor(10, 10, 10), RgbModel()), 1u);
}

}  // namespace
}  // namespace Atil
