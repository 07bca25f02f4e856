// Random sequences of picture operations checked against a byte-per-pixel model, on pictures of
// awkward sizes whose tiles mix markers and real tiles.
#include <gtest/gtest.h>

#include <random>

#include "toolkit/kestrix/picture/booleans.h"
#include "toolkit/kestrix/picture/picture_model.h"
#include "toolkit/kestrix/picture/row_access.h"
#include "toolkit/kestrix/picture/tile_undo.h"
#include "toolkit/kestrix/picture/toolkit_heap.h"

namespace zun::kestrix {
namespace {

using testing::Model;
using testing::ModelOf;
using testing::PictureHolder;
using testing::PictureOf;

constexpr std::uint32_t kSizes[] = {1, 31, 32, 33, 100};

// The black runs of a model row segment, as an Sline.
std::vector<std::int32_t> ModelRuns(const Model& m, std::uint32_t y, std::uint32_t x0,
                                    std::uint32_t x1) {
    std::vector<std::int32_t> runs;
    for (std::uint32_t x = x0; x <= x1; ++x) {
        const bool black = x < m.width && m.at(x, y);
        const bool before = x > x0 && x - 1 < m.width && m.at(x - 1, y);
        if (black && !before) runs.push_back(static_cast<std::int32_t>(x));
        if (!black && before) runs.push_back(static_cast<std::int32_t>(x));
    }
    if (runs.size() % 2 == 1) runs.push_back(static_cast<std::int32_t>(x1 + 1));
    runs.push_back(-1);
    runs.push_back(-1);
    return runs;
}

std::vector<std::int32_t> PictureRuns(const TPicture* p, std::uint32_t y, std::uint32_t x0,
                                      std::uint32_t x1) {
    std::vector<std::int32_t> runs(x1 - x0 + 8);
    GetRowRunsTPicture(p, y, runs.data(), x0, x1, nullptr);
    std::size_t n = 0;
    while (runs[n] != -1) n += 2;
    runs.resize(n + 2);
    return runs;
}

// The model's pixel at x of row y, white outside the model.
bool ModelPixel(const Model& m, std::int64_t x, std::uint32_t y) {
    return x >= 0 && x < m.width && y < m.height && m.at(static_cast<std::uint32_t>(x), y);
}

bool WordPixel(TileWord w, int p) {
    return (RowWordValue(w) >> (31 - p)) & 1;
}

class Sequence {
public:
    Sequence(std::uint32_t h, std::uint32_t w, std::uint32_t seed)
        : random_(seed), model_(testing::RandomModel(random_, h, w)), picture_(PictureOf(model_)) {}

    void Step() {
        const std::uint32_t op = random_() % 8;
        switch (op) {
            case 0:
                PaintSpan();
                break;
            case 1:
                PaintRuns();
                break;
            case 2:
                PaintColumn();
                break;
            case 3:
                PutWords();
                break;
            case 4:
                Combine();
                break;
            case 5:
                Invert();
                break;
            case 6:
                Resize();
                break;
            default:
                PackSometimes();
                break;
        }
        const Model actual = ModelOf(picture_);
        ASSERT_EQ(actual.height, model_.height);
        ASSERT_EQ(actual.width, model_.width);
        for (std::uint32_t y = 0; y < model_.height; ++y)
            for (std::uint32_t x = 0; x < model_.width; ++x)
                ASSERT_EQ(actual.at(x, y), model_.at(x, y))
                    << "operation " << op << " at (" << x << ", " << y << ")";
    }

    void CheckReaders() {
        if (model_.height == 0 || model_.width == 0) return;
        const std::uint32_t y = random_() % model_.height;
        const std::uint32_t x0 = random_() % model_.width;
        const std::uint32_t x1 = x0 + random_() % (model_.width - x0);
        ASSERT_EQ(PictureRuns(picture_, y, x0, x1), ModelRuns(model_, y, x0, x1));
        CheckWords(y, x0, x1, 0);
        if (x0 % 32 > 0)
            CheckWords(y, x0, x1, -static_cast<std::int32_t>(1 + random_() % (x0 % 32)));
        if (x0 % 32 < 31)
            CheckWords(y, x0, x1, static_cast<std::int32_t>(1 + random_() % (31 - x0 % 32)));
    }

    TPicture* picture() { return picture_.picture; }
    Model& model() { return model_; }
    std::mt19937& random() { return random_; }

private:
    std::uint32_t Colour() { return random_() % 2; }

    void PaintSpan() {
        const std::uint32_t y = random_() % model_.height;
        const std::uint32_t a = random_() % model_.width, b = random_() % model_.width;
        const std::uint32_t colour = Colour();
        ASSERT_EQ(PutRowSpanTPicture(picture_, y, std::min(a, b), std::max(a, b), colour), 1);
        for (std::uint32_t x = std::min(a, b); x <= std::max(a, b); ++x) model_.at(x, y) = colour;
    }

    void PaintRuns() {
        const std::uint32_t y = random_() % model_.height;
        std::vector<std::int32_t> runs;
        std::int32_t x = static_cast<std::int32_t>(random_() % 5);
        while (x < static_cast<std::int32_t>(model_.width) + 10) {
            const std::int32_t e = x + 1 + static_cast<std::int32_t>(random_() % 40);
            runs.push_back(x);
            runs.push_back(e);
            x = e + 1 + static_cast<std::int32_t>(random_() % 40);
        }
        runs.push_back(-1);
        runs.push_back(-1);
        const std::uint32_t colour = Colour();
        ASSERT_EQ(PutRowRunsTPicture(picture_, y, runs.data(), colour), 1);
        for (std::size_t i = 0; runs[i] != -1; i += 2)
            for (std::int32_t c = runs[i]; c < runs[i + 1] && c < std::int32_t(model_.width); ++c)
                model_.at(static_cast<std::uint32_t>(c), y) = colour;
    }

    void PaintColumn() {
        const std::uint32_t x = random_() % model_.width;
        const std::int32_t s = static_cast<std::int32_t>(random_() % model_.height);
        const std::int32_t e = s + 1 + static_cast<std::int32_t>(random_() % (model_.height - s));
        const std::int32_t runs[] = {s, e, -1, -1};
        const std::uint32_t colour = Colour();
        ASSERT_EQ(PutColumnRunsTPicture(picture_, x, runs, colour), 1);
        for (std::int32_t y = s; y < e; ++y) model_.at(x, static_cast<std::uint32_t>(y)) = colour;
    }

    void PutWords() {
        const std::uint32_t y = random_() % model_.height;
        const std::uint32_t count = picture_->tileColumns;
        std::vector<TileWord> words(count);
        for (auto& w : words) {
            const std::uint32_t kind = random_() % 3;
            w = kind == 0 ? kWhiteWord : kind == 1 ? kBlackWord : static_cast<TileWord>(random_());
        }
        const bool orIn = random_() % 2 == 0;
        ASSERT_EQ(orIn ? OrRowWordsTPicture(picture_, y, 0, words.data(), count)
                       : PutRowWordsTPicture(picture_, y, 0, words.data(), count),
                  1);
        for (std::uint32_t x = 0; x < model_.width; ++x) {
            const bool bit = WordPixel(words[x / 32], static_cast<int>(x % 32));
            model_.at(x, y) = orIn ? (model_.at(x, y) | bit) : bit;
        }
    }

    void Combine() {
        const std::uint32_t h = kSizes[random_() % 5], w = kSizes[random_() % 5];
        const Model other = testing::RandomModel(random_, h, w);
        PictureHolder b(PictureOf(other));
        const std::uint32_t op = random_() % 4;
        const std::int32_t empty = static_cast<std::int32_t>(random_() % 2);
        // B's padding reads as the marker it sits under, or white in a real tile.
        Model bGrid(32 * b->tileRows, 32 * b->tileColumns);
        for (std::uint32_t y = 0; y < bGrid.height; ++y)
            for (std::uint32_t x = 0; x < bGrid.width; ++x)
                bGrid.at(x, y) = static_cast<std::uint8_t>(testing::PixelOf(b, x, y));
        std::int32_t (*const ops[])(TPicture*, TPicture*, std::int32_t) = {
            TPictureOrTPicture, TPictureAndTPicture, TPictureXorTPicture, TPictureAndNotTPicture};
        ASSERT_EQ(ops[op](picture_, b, empty), 1);
        // Only whole tiles of the overlap take part.
        const std::uint32_t rows = std::min(picture_->tileRows, b->tileRows) * 32;
        const std::uint32_t columns = std::min(picture_->tileColumns, b->tileColumns) * 32;
        for (std::uint32_t y = 0; y < std::min(rows, model_.height); ++y)
            for (std::uint32_t x = 0; x < std::min(columns, model_.width); ++x) {
                const std::uint8_t a = model_.at(x, y);
                const std::uint8_t bb = bGrid.at(x, y);
                model_.at(x, y) = static_cast<std::uint8_t>(op == 0   ? (a | bb)
                                                            : op == 1 ? (a & bb)
                                                            : op == 2 ? (a ^ bb)
                                                                      : (a & !bb));
            }
        if (empty == 1)
            for (std::uint32_t i = 0; i < b->tileCount; ++i) {
                const std::uint32_t c = i % b->tileColumns, r = i / b->tileColumns;
                if (c < columns / 32 && r < rows / 32) {
                    ASSERT_EQ(b->slots[i], kWhiteSlot);
                }
            }
    }

    void Invert() {
        ASSERT_EQ(NotTPicture(picture_), 1);
        for (auto& p : model_.pixels) p = !p;
    }

    void Resize() {
        const std::uint32_t h = kSizes[random_() % 5], w = kSizes[random_() % 5];
        picture_.picture =
            ResizeTPicture(picture_, static_cast<std::int32_t>(h), static_cast<std::int32_t>(w));
        Model resized(h, w);
        for (std::uint32_t y = 0; y < std::min(h, model_.height); ++y)
            for (std::uint32_t x = 0; x < std::min(w, model_.width); ++x)
                resized.at(x, y) = model_.at(x, y);
        model_ = resized;
    }

    void PackSometimes() {
        PackWhiteTPicture(picture_);
        PackBlackTPicture(picture_);
    }

    void CheckWords(std::uint32_t y, std::uint32_t x0, std::uint32_t x1, std::int32_t shift) {
        std::vector<TileWord> words(picture_->tileColumns + 2, 0);
        std::vector<WordOffset> offsets(picture_->tileColumns + 3);
        GetRowWordsShiftedTPicture(picture_, y, x0, x1, offsets.data(), words.data(), shift);
        const std::uint32_t first = x0 / 32;
        const std::int64_t lastOut = (static_cast<std::int64_t>(x1) + shift) / 32;
        for (std::int64_t i = 0; i <= lastOut - first; ++i)
            for (int p = 0; p < 32; ++p) {
                const std::int64_t x = 32 * (first + i) + p;  // output column
                const std::int64_t source = x - shift;
                const bool expected = source >= x0 && source <= x1 && ModelPixel(model_, source, y);
                ASSERT_EQ(WordPixel(words[static_cast<std::size_t>(i)], p), expected)
                    << "shift " << shift << " column " << x;
            }
        for (std::size_t k = 0; offsets[k] != kWordOffsetEnd; ++k) ASSERT_EQ(offsets[k] % 4, 0);
    }

    std::mt19937 random_;
    Model model_;
    PictureHolder picture_;
};

TEST(RandomSequences, MatchTheModel) {
    std::uint32_t seed = 1;
    for (std::uint32_t h : kSizes)
        for (std::uint32_t w : kSizes) {
            Sequence sequence(h, w, seed++);
            for (int step = 0; step < 60; ++step) {
                ASSERT_NO_FATAL_FAILURE(sequence.Step()) << h << "x" << w << " step " << step;
                ASSERT_NO_FATAL_FAILURE(sequence.CheckReaders());
            }
        }
}

// While recording, booleans, inversion and clearing save each slot once; toggling gives back the
// state at the start exactly, and the undo inquiry marks exactly the changed pixels.
TEST(RandomSequences, UndoRestoresAndInquiresExactly) {
    std::uint32_t seed = 100;
    for (std::uint32_t h : kSizes)
        for (std::uint32_t w : kSizes) {
            std::mt19937 random(seed++);
            PictureHolder p(PictureOf(testing::RandomModel(random, h, w)));
            const Model before = ModelOf(p);
            ASSERT_EQ(UndoProtectTPicture(p), 1);
            for (int step = 0; step < 12; ++step) {
                const std::uint32_t op = random() % 6;
                PictureHolder b(PictureOf(testing::RandomModel(random, h, w)));
                if (op == 4) {
                    ASSERT_EQ(NotTPicture(p), 1);
                } else if (op == 5) {
                    if (random() % 4 == 0) ClearTPicture(p);
                } else {
                    std::int32_t (*const ops[])(TPicture*, TPicture*, std::int32_t) = {
                        TPictureOrTPicture, TPictureAndTPicture, TPictureXorTPicture,
                        TPictureAndNotTPicture};
                    ASSERT_EQ(ops[op](p, b, static_cast<std::int32_t>(random() % 2)), 1);
                }
                ASSERT_LE(p->undoCount, p->tileCount);
            }
            const Model after = ModelOf(p);
            PictureHolder diff(AllocTPicture(h, w));
            ASSERT_EQ(UndoInquireTPicture(p, diff), 1);
            Model changed(h, w);
            for (std::size_t i = 0; i < changed.pixels.size(); ++i)
                changed.pixels[i] = before.pixels[i] ^ after.pixels[i];
            EXPECT_EQ(ModelOf(diff), changed) << h << "x" << w;
            UndoToggleTPicture(p);
            EXPECT_EQ(ModelOf(p), before) << h << "x" << w;
            UndoToggleTPicture(p);
            EXPECT_EQ(ModelOf(p), after) << h << "x" << w;
        }
}

}  // namespace
}  // namespace zun::kestrix
