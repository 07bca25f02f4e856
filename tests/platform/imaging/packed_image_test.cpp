// Packed images: a page kept as its non-zero words reads, pastes and writes exactly as the same
// page kept whole, through every door the image has.
#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <memory>
#include <random>
#include <string>
#include <vector>

#include "platform/imaging/image.h"
#include "platform/imaging/image_file.h"
#include "platform/imaging/packed_rows.h"
#include "platform/process_scratch.h"

namespace Atil {
namespace {

// Rows of `rowBytes` random bytes, most of them zero, some rows blank, the last byte of every
// row inked now and then (it falls in a short last word when rowBytes is not a multiple of 8).
std::vector<std::uint8_t> SparseRows(std::size_t rowBytes, std::int32_t height,
                                     std::uint32_t seed) {
    std::mt19937 random(seed);
    std::vector<std::uint8_t> rows(rowBytes * static_cast<std::size_t>(height), 0);
    for (std::int32_t y = 0; y < height; ++y) {
        if (random() % 4 == 0) continue;
        std::uint8_t* row = rows.data() + rowBytes * static_cast<std::size_t>(y);
        for (std::size_t i = 0; i < rowBytes; ++i)
            if (random() % 9 == 0) row[i] = static_cast<std::uint8_t>(random() | 1);
        if (random() % 3 == 0) row[rowBytes - 1] = 0x80;
    }
    return rows;
}

TEST(PackedRows, GiveBackEveryRowForAnyRowLength) {
    for (const std::size_t rowBytes : {std::size_t{1}, std::size_t{7}, std::size_t{8},
                                       std::size_t{9}, std::size_t{517}, std::size_t{520}}) {
        SCOPED_TRACE(rowBytes);
        const std::int32_t height = 2 * PackedRows::kBandRows + 5;
        const auto rows = SparseRows(rowBytes, height, static_cast<std::uint32_t>(rowBytes));
        PackedRows packed(rowBytes, height);
        for (std::int32_t band = 0; band < packed.bandCount(); ++band)
            packed.PackBand(band, rows.data() + rowBytes * packed.bandTop(band));
        std::vector<std::uint8_t> row(rowBytes, 0xee);
        for (std::int32_t y = 0; y < height; ++y) {
            packed.UnpackRow(y, row.data());
            ASSERT_TRUE(std::equal(row.begin(), row.end(), rows.begin() + rowBytes * y)) << y;
        }
    }
}

TEST(PackedRows, TakeRoomForInkOnly) {
    const std::size_t rowBytes = 2200;
    const std::int32_t height = 3 * PackedRows::kBandRows;
    std::vector<std::uint8_t> band(rowBytes * PackedRows::kBandRows, 0);
    PackedRows packed(rowBytes, height);
    for (std::int32_t b = 0; b < packed.bandCount(); ++b) packed.PackBand(b, band.data());
    EXPECT_EQ(packed.packedBytes(), 0u);
    EXPECT_TRUE(packed.bandIsBlank(1));
    band[5 * rowBytes + 1000] = 0x10;  // one pixel
    packed.PackBand(1, band.data());
    EXPECT_FALSE(packed.bandIsBlank(1));
    EXPECT_LT(packed.packedBytes(), 1024u);
}

// The same page twice: kept whole, and packed (written through a pass).
struct TwoPages {
    Image whole, packed;
};

TwoPages Pages(Size size, std::uint32_t seed) {
    TwoPages pages{Image(size, BitonalModel()), Image::Packed(size, BitonalModel())};
    const std::size_t rowBytes = static_cast<std::size_t>(pages.whole.bytesPerRow());
    auto rows = SparseRows(rowBytes, size.height, seed);
    if (size.width % 8)  // padding bits are 0
        for (std::int32_t y = 0; y < size.height; ++y)
            rows[rowBytes * (y + 1) - 1] &= static_cast<std::uint8_t>(0xff00 >> (size.width % 8));
    Image::RowPass pass(pages.packed, true);
    for (std::int32_t y = 0; y < size.height; ++y) {
        std::copy_n(rows.begin() + rowBytes * y, rowBytes, pages.whole.row(y));
        std::copy_n(rows.begin() + rowBytes * y, rowBytes, pass.row(y));
    }
    pass.finish();
    return pages;
}

// Every row, read through a pass (which does not unpack a packed image).
std::vector<std::vector<std::uint8_t>> Rows(const Image& image) {
    std::vector<std::vector<std::uint8_t>> rows;
    Image::RowPass pass(image);
    for (std::int32_t y = 0; y < image.size().height; ++y)
        rows.emplace_back(pass.row(y), pass.row(y) + image.bytesPerRow());
    return rows;
}

std::vector<std::vector<std::uint8_t>> Piped(const Image& image, Size size, Offset offset) {
    std::unique_ptr<RowProviderInterface> pipe(image.read(size, offset));
    std::vector<std::vector<std::uint8_t>> rows;
    DataBuffer buffer(pipe->bytesPerRow());
    for (std::int32_t y = 0; y < size.height; ++y) {
        pipe->getNextRow(buffer);
        rows.emplace_back(buffer.dataPtr(), buffer.dataPtr() + pipe->bytesPerRow());
    }
    return rows;
}

// Paints one pixel black in each of the given rows as the rows go by.
class MarkRows : public ImageFilter {
public:
    MarkRows(RowProviderInterface* input, std::vector<std::int32_t> rows, std::int32_t column)
        : rows_(std::move(rows)), column_(column) {
        connectInput(input);
        init(input->size());
    }
    void getNextRow(DataBuffer& buffer) override {
        ImageFilter::getNextRow(buffer);
        if (std::find(rows_.begin(), rows_.end(), next_++) != rows_.end())
            buffer.dataPtr()[column_ / 8] |= static_cast<std::uint8_t>(0x80 >> (column_ % 8));
    }

private:
    std::vector<std::int32_t> rows_;
    std::int32_t column_, next_ = 0;
};

TEST(PackedImage, ReadsThroughPassesAndPipesAsTheWholeOne) {
    const Size size{77, 2 * PackedRows::kBandRows + 22};
    const TwoPages pages = Pages(size, 3);
    EXPECT_TRUE(pages.packed.isPacked());
    EXPECT_EQ(Rows(pages.packed), Rows(pages.whole));
    const struct {
        Size size;
        Offset offset;
    } windows[] = {{size, {0, 0}}, {{40, 70}, {3, 60}}, {{16, 5}, {8, size.height - 5}}};
    for (const auto& window : windows)
        EXPECT_EQ(Piped(pages.packed, window.size, window.offset),
                  Piped(pages.whole, window.size, window.offset));
    EXPECT_TRUE(pages.packed.isPacked());
}

TEST(PackedImage, PastesAsTheWholeOneAndStaysPacked) {
    const Size size{77, 2 * PackedRows::kBandRows + 22};
    TwoPages pages = Pages(size, 5);
    // In place, on both sides of a band's edge and in the last short band.
    const std::vector<std::int32_t> marked{0, PackedRows::kBandRows - 1, PackedRows::kBandRows,
                                           size.height - 1};
    for (Image* image : {&pages.whole, &pages.packed})
        image->paste(new MarkRows(image->read(size, {}), marked, 76), {}, false);
    EXPECT_EQ(pages.packed.lastPasteCopiedBytes(), 0);
    EXPECT_EQ(Rows(pages.packed), Rows(pages.whole));
    // From its own pipe elsewhere: the pipe reads the pixels as they were.
    for (Image* image : {&pages.whole, &pages.packed})
        image->paste(image->read({60, 100}, {0, 0}), {13, 3}, false);
    EXPECT_EQ(Rows(pages.packed), Rows(pages.whole));
    EXPECT_TRUE(pages.packed.isPacked());
    pages.packed.clear();
    EXPECT_TRUE(pages.packed.isPacked());
    EXPECT_EQ(Rows(pages.packed), Rows(Image(size, BitonalModel())));
}

TEST(PackedImage, HandingOutARowUnpacksItForGoodAndItsPipesReadOn) {
    const Size size{64, PackedRows::kBandRows + 9};
    TwoPages pages = Pages(size, 11);
    std::unique_ptr<RowProviderInterface> pipe(pages.packed.read(size, {}));
    DataBuffer buffer(pipe->bytesPerRow());
    pipe->getNextRow(buffer);
    pages.packed.row(1)[0] ^= 0xff;  // unpacks
    pages.whole.row(1)[0] ^= 0xff;
    EXPECT_FALSE(pages.packed.isPacked());
    pipe->getNextRow(buffer);
    EXPECT_TRUE(std::equal(buffer.dataPtr(), buffer.dataPtr() + 8, pages.whole.row(1)));
    std::unique_ptr<ImageContext> packed(pages.packed.createContext());
    std::unique_ptr<ImageContext> whole(pages.whole.createContext());
    EXPECT_EQ(packed->get1(3, 70), whole->get1(3, 70));
    EXPECT_EQ(Rows(pages.packed), Rows(pages.whole));
}

std::string FileBytes(const std::filesystem::path& path) {
    std::ifstream in(path, std::ios::binary);
    return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}

TEST(PackedImage, ABitonalFileIsReadPackedAndWrittenBackByteForByte) {
    static const ProcessScratch scratch("zun_packed_");
    const TwoPages pages = Pages({203, 3 * PackedRows::kBandRows + 1}, 17);
    for (const char* name : {"page.tif", "page.pcx", "page.png"}) {
        SCOPED_TRACE(name);
        const auto first = scratch / (std::string("first-") + name);
        const auto again = scratch / (std::string("again-") + name);
        ASSERT_EQ(WriteImageToFile(pages.whole, first, FileResolution{0.1, 0.1}), FileStatus::kOk);
        Image read;
        ASSERT_EQ(ReadImageFile(first, read), FileStatus::kOk);
        EXPECT_TRUE(read.isPacked());
        EXPECT_EQ(Rows(read), Rows(pages.whole));
        ASSERT_EQ(WriteImageToFile(read, again, FileResolution{0.1, 0.1}), FileStatus::kOk);
        EXPECT_TRUE(read.isPacked());
        EXPECT_EQ(FileBytes(again), FileBytes(first));
    }
}

}  // namespace
}  // namespace Atil
