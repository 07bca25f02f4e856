// The SHX font reader: the three file kinds, the cache, the special signs and damaged files.
#include <gtest/gtest.h>

#include "rasterize/shx_font.h"
#include "shx_test_fonts.h"

namespace {

using namespace shxtest;

const Bytes kGlyphA = {0x14, 0x10, 0};  // up 1, right 1, end
const Bytes kQuestion = {0x24, 0};

int32_t SpecNumber(ShxFont* font, int32_t number) {
    const ShxShapeBytes bytes = ShxGetShape(font, number, "");
    const int32_t first = bytes ? bytes.data[0] : -1;
    ShxReleaseShapeBuffer(font);
    return first;
}

TEST(ShxFont, LoadsOnceAndFindsTheNameWithOrWithoutExtension) {
    FontFolder folder;
    folder.Write("txt.shx", ShapesFile({Metrics(10, 3), {65, Definition("A", kGlyphA)}}));
    std::string name = "txt";
    ShxFontMetrics metrics;
    ShxFont* font = ShxLoadFont(kShxReadMetrics, name, &metrics);
    ASSERT_NE(font, nullptr);
    EXPECT_EQ(name, "txt.shx");
    EXPECT_EQ(metrics.above, 10);
    EXPECT_EQ(metrics.below, 3);
    EXPECT_EQ(font->version, kShxVersion10);
    folder.Remove("txt.shx");  // from now on only the cache can serve
    std::string again = "txt.shx";
    EXPECT_EQ(ShxLoadFont(kShxReadMetrics, again, nullptr), font);
    const ShxShapeBytes byName = ShxGetShape(font, 0, "A");
    ASSERT_TRUE(byName);
    EXPECT_EQ(byName.size, 3);
    EXPECT_EQ(byName.data[0], 0x14);
}

TEST(ShxFont, SeventhFontEvictsTheLeastRecentlyRequested) {
    FontFolder folder;
    std::vector<ShxFont*> fonts;
    for (int32_t i = 0; i < 7; ++i) {
        folder.Write("f" + std::to_string(i) + ".shx", ShapesFile({Metrics(10, 3)}));
        if (i == 6) {
            std::string first = "f0";  // f0 is requested again, so f1 is the oldest
            ASSERT_EQ(ShxLoadFont(kShxReadMetrics, first, nullptr), fonts[0]);
        }
        std::string name = "f" + std::to_string(i);
        fonts.push_back(ShxLoadFont(kShxReadMetrics, name, nullptr));
        ASSERT_NE(fonts.back(), nullptr);
    }
    folder.Remove("f1.shx");
    folder.Remove("f0.shx");
    std::string f0 = "f0", f1 = "f1";
    EXPECT_NE(ShxLoadFont(kShxReadMetrics, f0, nullptr), nullptr);
    EXPECT_EQ(ShxLoadFont(kShxReadMetrics, f1, nullptr), nullptr);  // evicted, file gone
}

TEST(ShxFont, SpecialSignsMapByFontKindAndVersion) {
    FontFolder folder;
    const std::vector<Shape> signs = {Metrics(10, 3),
                                      {128, Definition("", {1, 0})},
                                      {257, Definition("", {2, 0})},
                                      {177, Definition("", {3, 0})}};
    folder.Write("v10.shx", ShapesFile(signs, "1.0"));
    folder.Write("v11.shx", ShapesFile(signs, "1.1"));
    folder.Write("uni.shx", Unifont(signs));
    ShxHost().promptText = [](int32_t prompt) {
        return prompt == shxprompt::kPlusMinusNumber ? std::string("128") : std::string();
    };
    const std::pair<std::string, int32_t> cases[] = {{"v10", 1}, {"v11", 2}, {"uni", 3}};
    for (const auto& [name, expected] : cases) {
        std::string file = name;
        ShxFont* font = ShxLoadFont(kShxReadMetrics, file, nullptr);
        ASSERT_NE(font, nullptr) << name;
        EXPECT_EQ(SpecNumber(font, kShxPlusMinusCode), expected) << name;
    }
}

TEST(ShxFont, MissingShapesFallBackToQuestionMarkInMemoryButNotInBigfonts) {
    FontFolder folder;
    folder.Write("mem.shx", ShapesFile({Metrics(10, 3), {63, Definition("", kQuestion)}}));
    folder.Write("bare.shx", ShapesFile({Metrics(10, 3)}));
    folder.Write("big.shx", Bigfont({Metrics(10, 0), {63, Definition("", kQuestion)}}, {}));
    std::string mem = "mem", bare = "bare", big = "big";
    ShxFont* memory = ShxLoadFont(kShxReadMetrics, mem, nullptr);
    EXPECT_EQ(SpecNumber(memory, 70), 0x24);
    EXPECT_TRUE(folder.reports.empty());
    EXPECT_EQ(SpecNumber(ShxLoadFont(kShxReadMetrics, bare, nullptr), 70), -1);
    EXPECT_EQ(folder.reports, std::vector<int32_t>{shxprompt::kShapeNotFound});
    ShxFont* bigfont = ShxLoadFont(kShxReadMetrics, big, nullptr);
    ASSERT_NE(bigfont, nullptr);
    EXPECT_EQ(bigfont->below, 10);  // a bigfont's below of 0 is its above
    EXPECT_EQ(SpecNumber(bigfont, 70), -1);
    EXPECT_EQ(SpecNumber(bigfont, 63), 0x24);
    EXPECT_TRUE(bigfont->inUse.empty());
}

TEST(ShxFont, BigfontReadsDefinitionsOnDemandAndKnowsItsLeadBytes) {
    FontFolder folder;
    folder.Write("big.shx", Bigfont({Metrics(12, 4), {0x8141, Definition("KANJI", kGlyphA)}},
                                    {{0x81, 0x9f}, {0xe0, 0xfc}}));
    std::string name = "big";
    ShxFont* font = ShxLoadFont(kShxReadMetrics, name, nullptr);
    ASSERT_NE(font, nullptr);
    EXPECT_EQ(font->type, kShxBigfont);
    EXPECT_EQ(font->index.size(), 2u);  // the hole is dropped
    EXPECT_EQ(ShxIsLeadByte(font, 0x81), 1);
    EXPECT_EQ(ShxIsLeadByte(font, 0xa0), 0);
    EXPECT_EQ(ShxIsLeadByte(nullptr, 0x81), 0);
    ShxCloseFontFile(font);
    std::string again = "big";
    ASSERT_EQ(ShxLoadFont(kShxReadMetrics, again, nullptr), font);  // reopens the file
    EXPECT_EQ(SpecNumber(font, 0x8141), 0x14);
    const ShxShapeBytes byName = ShxGetShape(font, 0, "KANJI");
    ASSERT_TRUE(byName);
    EXPECT_EQ(byName.size, 3);
    ShxReleaseShapeBuffer(font);
}

TEST(ShxFont, UnifontThatEndsEarlyHoldsTheEntriesRead) {
    FontFolder folder;
    Bytes file =
        Unifont({Metrics(10, 3), {65, Definition("", kGlyphA)}, {66, Definition("", kGlyphA)}});
    file.resize(file.size() - 4 - Definition("", kGlyphA).size());  // the last entry is missing
    folder.Write("uni.shx", file);
    std::string name = "uni";
    ShxFont* font = ShxLoadFont(kShxReadMetrics, name, nullptr);
    ASSERT_NE(font, nullptr);
    EXPECT_EQ(font->index.size(), 2u);
    EXPECT_EQ(font->above, 10);
    EXPECT_EQ(SpecNumber(font, 65), 0x14);
}

TEST(ShxFont, DamagedFilesFailWithAMessage) {
    const Bytes good = ShapesFile({Metrics(10, 3), {65, Definition("A", kGlyphA)}});
    Bytes negativeCount = good;
    negativeCount[29] = 0xff;
    Bytes hugeCount = good;
    hugeCount[28] = 0x7f;
    Bytes negativeLength = good;
    negativeLength[33] = 0x80;
    Bytes bigRanges = Bigfont({Metrics(10, 3)}, {});
    bigRanges[29] = 0x40;  // ranges beyond the end of the file
    Bytes uniInfo = Unifont({Metrics(10, 3)});
    uniInfo[30] = 0x7f;  // information block longer than the file
    const Bytes uni = Unifont({Metrics(10, 3), {65, Definition("", kGlyphA)}});
    const Bytes big = Bigfont({Metrics(10, 3), {65, Definition("", kGlyphA)}}, {});
    const std::pair<const char*, Bytes> cases[] = {
        {"header cut", Bytes(good.begin(), good.begin() + 20)},
        {"values cut", Bytes(good.begin(), good.begin() + 28)},
        {"definitions cut", Bytes(good.begin(), good.end() - 1)},
        {"negative count", negativeCount},
        {"count beyond the file", hugeCount},
        {"negative length", negativeLength},
        {"bigfont ranges cut", bigRanges},
        {"unifont information cut", uniInfo},
        {"unifont definition cut", Bytes(uni.begin(), uni.end() - 2)},
        {"unifont entry cut", Bytes(uni.begin(), uni.end() - Definition("", kGlyphA).size() - 2)},
        {"bigfont definition cut", Bytes(big.begin(), big.end() - 1)},
        {"no kind", Bytes(30, 'x')}};
    for (const auto& [what, bytes] : cases) {
        FontFolder folder;
        folder.Write("bad.shx", bytes);
        std::string name = "bad";
        EXPECT_EQ(ShxLoadFont(kShxReadMetrics, name, nullptr), nullptr) << what;
        EXPECT_EQ(folder.reports.size(), 1u) << what;
    }
}

TEST(ShxFont, DefinitionWhoseNameHasNoTerminatorIsMissing) {
    FontFolder folder;
    folder.Write("noname.shx", ShapesFile({Metrics(10, 3), {65, Bytes{'A', 'B'}}}));
    std::string name = "noname";
    ShxFont* font = ShxLoadFont(kShxReadMetrics, name, nullptr);
    ASSERT_NE(font, nullptr);
    EXPECT_FALSE(ShxGetShape(font, 65, ""));
}

TEST(ShxFont, FontWithoutShapeZeroIsReturnedWithoutMetrics) {
    FontFolder folder;
    folder.Write("nometrics.shx", ShapesFile({{63, Definition("", {5, 6, 7, 0})}}));
    std::string name = "nometrics";
    ShxFontMetrics metrics{1, 1, 1};
    ShxFont* font = ShxLoadFont(kShxReadMetrics, name, &metrics);
    ASSERT_NE(font, nullptr);
    EXPECT_EQ(metrics.above, 0);  // not shape 63's bytes
    EXPECT_EQ(folder.reports, std::vector<int32_t>{shxprompt::kNoMetrics});
}

// A font file that cannot be read stands aside for the stroke font, as a missing one does; it is
// reported once, however many texts use it.
TEST(ShxFont, UnreadableFontFallsBackToSimplexAndIsReportedOnce) {
    FontFolder folder;
    folder.Write("simplex.shx", ShapesFile({Metrics(21, 7), {65, Definition("A", kGlyphA)}}));
    const Bytes whole = ShapesFile({Metrics(10, 3), {65, Definition("A", kGlyphA)}});
    folder.Write("cut.shx", Bytes(whole.begin(), whole.begin() + 40));
    for (int32_t text = 0; text < 3; ++text) {
        std::string name = "cut";
        ShxFont* font = ShxLoadFont(kShxReadMetrics, name, nullptr);
        ASSERT_NE(font, nullptr);
        EXPECT_EQ(font->above, 21);
        EXPECT_NE(font->path.find("simplex.shx"), std::string::npos);
    }
    EXPECT_EQ(folder.reports, std::vector<int32_t>{shxprompt::kCannotReadHeader});
}

TEST(ShxFont, UnfoundFontTriesTheAlternateThenSimplex) {
    FontFolder folder;
    folder.Write("simplex.shx", ShapesFile({Metrics(21, 7)}));
    std::string name = "nowhere", path;
    EXPECT_EQ(ResolveStyleFontFile(name, path), 1);
    EXPECT_NE(path.find("simplex.shx"), std::string::npos);
    folder.Remove("simplex.shx");
    EXPECT_EQ(ResolveStyleFontFile(name, path), 0);
    EXPECT_EQ(folder.reports, std::vector<int32_t>{shxprompt::kNotFound});
}

}  // namespace
