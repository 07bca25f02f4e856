// SHX text: the text codes, the line drawer over the three font kinds, and the generated
// stroke font.
#include <gtest/gtest.h>

#include <algorithm>

#include "rasterize/shx_text.h"
#include "shx_test_fonts.h"

namespace {

using namespace shxtest;

TEST(ShxText, TextCodes) {
    const std::pair<std::string, std::vector<int32_t>> cases[] = {
        {"%%d", {kShxDegreeCode}},
        {"%%P%%c", {kShxPlusMinusCode, kShxDiameterCode}},
        {"%%%", {37}},
        {"%%123", {123}},
        {"%%12x", {12, 'x'}},
        {"%%1234", {123, '4'}},
        {"%%q", {}},
        {"%x%", {'%', 'x'}},
        {"%%uA%%O", {kShxUnderlineToggle, 'A', kShxOverlineToggle}},
        {"\\U+0041", {'\\', 'U', '+', '0', '0', '4', '1'}},
        {"%%12", {}},  // a sequence still open at the end produces nothing
    };
    for (const auto& [text, codes] : cases) EXPECT_EQ(ParseTextCodes(text), codes) << text;
    // Where a backslash opens the escapes.
    EXPECT_EQ(ParseTextCodes("\\U+0041", true), std::vector<int32_t>{65});
    EXPECT_EQ(ParseTextCodes("\\Ux", true), (std::vector<int32_t>{'\\', 'U', 'x'}));
    EXPECT_EQ(ParseTextCodes("\\n", true), (std::vector<int32_t>{'\\', 'n'}));
    const int32_t hex[] = {'0', '0', 'a', 'F'}, bad[] = {'0', 'g', '1', '2'};
    EXPECT_EQ(ParseHex4(hex), 0xaf);
    EXPECT_EQ(ParseHex4(bad), 0);
}

// Glyph "A" is a stroke 1 north then 1 east with an octant arc; the pen ends 2 units on.
const Bytes kGlyph = {0x14, 0x10, 10, 1, 0x12, 2, 8, 2, 0xff, 0};

std::vector<double> Flatten(const RecordingSink& sink) {
    std::vector<double> values;
    for (const Stroke& s : sink.lines) values.insert(values.end(), {s.a.x, s.a.y, s.b.x, s.b.y});
    for (const RasterArc& a : sink.arcs)
        values.insert(values.end(), {a.xcenter, a.ycenter, a.radius, a.stangle, a.endangle});
    return values;
}

TEST(ShxText, OneGlyphDrawsAlikeInAllThreeKinds) {
    FontFolder folder;
    const Shape glyph{65, Definition("A", kGlyph)};
    folder.Write("shapes.shx", ShapesFile({Metrics(4, 1), glyph}));
    folder.Write("uni.shx", Unifont({Metrics(4, 1), glyph}));
    folder.Write("main.shx", ShapesFile({Metrics(4, 1), {63, Definition("", {0})}}));
    folder.Write("big.shx",
                 Bigfont({Metrics(4, 1), {65, Definition("A", kGlyph)}}, {{0x41, 0x41}}));
    TextPlacement placement;
    placement.insertion = {100, 50};
    placement.height = 8;
    placement.rotation = 0.3;
    RecordingSink shapes, uni, big;
    ASSERT_EQ(DrawShxTextLine("A", "", "shapes", placement, 0, shapes), 0);
    ASSERT_EQ(DrawShxTextLine("A", "", "uni", placement, 0, uni), 0);
    // Through the bigfont: \M+ with a digit, then the code 0041.
    ASSERT_EQ(DrawShxTextLine("\\M+10041", "big", "main", placement, 0, big), 0);
    ASSERT_EQ(shapes.lines.size(), 2u);
    ASSERT_EQ(shapes.arcs.size(), 1u);
    EXPECT_EQ(Flatten(shapes), Flatten(uni));
    EXPECT_EQ(Flatten(shapes), Flatten(big));
    EXPECT_NEAR(shapes.arcs[0].radius, 2, 1e-12);  // one unit at height 8 over above 4
}

TEST(ShxText, UnicodeEscapesReachEveryKindOfFont) {
    // In a single-byte system code page the escape is one character, in whichever font.
    FontFolder folder;
    const Shape alpha{0x3B1, Definition("", kGlyph)};
    folder.Write("shapes.shx", ShapesFile({Metrics(4, 1), alpha, {63, Definition("", {0})}}));
    folder.Write("uni.shx", Unifont({Metrics(4, 1), alpha}));
    TextPlacement placement;
    placement.height = 4;
    for (const char* font : {"shapes", "uni"}) {
        RecordingSink sink;
        ASSERT_EQ(DrawShxTextLine("\\U+03B1", "", font, placement, 0, sink), 0) << font;
        EXPECT_EQ(sink.lines.size(), 2u) << font;
        EXPECT_EQ(sink.arcs.size(), 1u) << font;
    }
}

TEST(ShxText, ASpaceTheFontLacksIsAGapAndAMissingSignItsQuestionMark) {
    // "?" is one stroke, the letter O with stroke three; the O does not stand in for the
    // diameter sign. A space the font lacks moves the pen 0.6 h and draws nothing, in either
    // kind of font.
    FontFolder folder;
    const std::vector<Shape> shapes = {Metrics(4, 1),
                                       {65, Definition("", kGlyph)},
                                       {63, Definition("", {0x10, 0})},
                                       {0xD8, Definition("", {0x10, 0x10, 0x10, 0})}};
    folder.Write("uni.shx", Unifont(shapes));
    folder.Write("shapes.shx", ShapesFile(shapes));
    TextPlacement placement;
    placement.height = 4;
    for (const char* font : {"uni", "shapes"}) {
        RecordingSink letter, sink;
        gPoint end;
        ASSERT_EQ(DrawShxTextLine("A", "", font, placement, 0, letter, false, &end), 0) << font;
        ASSERT_EQ(DrawShxTextLine("A %%c", "", font, placement, 0, sink), 0) << font;
        ASSERT_EQ(sink.lines.size(), 3u) << font;
        EXPECT_EQ(sink.arcs.size(), 1u) << font;
        // The question mark starts 2.4 units (the gap) after the A's end.
        EXPECT_NEAR(sink.lines[2].a.x, end.x + 2.4, 1e-12) << font;
        EXPECT_NEAR(sink.lines[2].b.x - sink.lines[2].a.x, 1, 1e-12) << font;
    }
}

TEST(ShxText, UnderlineRunsFromBeforeTheFirstToBeforeTheNextCharacter) {
    FontFolder folder;
    folder.Write("f.shx", ShapesFile({Metrics(10, 3),
                                      {65, Definition("", {2, 8, 10, 0, 0})},
                                      {66, Definition("", {2, 8, 10, 0, 0})}}));
    TextPlacement placement;
    placement.height = 10;
    RecordingSink closed, open;
    ASSERT_EQ(DrawShxTextLine("%%uAB%%uA", "", "f", placement, 0, closed), 0);
    ASSERT_EQ(closed.lines.size(), 1u);
    EXPECT_NEAR(closed.lines[0].a.x, -1.5, 1e-12);
    EXPECT_NEAR(closed.lines[0].a.y, -2, 1e-12);
    EXPECT_NEAR(closed.lines[0].b.x, 18.5, 1e-12);
    ASSERT_EQ(DrawShxTextLine("A%%oAB", "", "f", placement, 0, open), 0);
    ASSERT_EQ(open.lines.size(), 1u);  // never closed: runs to the end of the text
    EXPECT_NEAR(open.lines[0].a.x, 8.5, 1e-12);
    EXPECT_NEAR(open.lines[0].a.y, 12, 1e-12);
    EXPECT_NEAR(open.lines[0].b.x, 28.5, 1e-12);
}

TEST(ShxText, MissingCharacterOrMetricsFailTheLine) {
    FontFolder folder;
    folder.Write("nomark.shx", ShapesFile({Metrics(10, 3)}));
    folder.Write("nometrics.shx", ShapesFile({{65, Definition("", {0x10, 0})}}));
    TextPlacement placement;
    placement.height = 1;
    RecordingSink sink;
    EXPECT_EQ(DrawShxTextLine("A", "", "nomark", placement, 0, sink), kShxShapeFailed);
    EXPECT_EQ(DrawShxTextLine("A", "", "nometrics", placement, 0, sink), kShxShapeFailed);
    EXPECT_EQ(DrawShxTextLine("A", "", "absent", placement, 0, sink), kShxShapeFailed);
    EXPECT_TRUE(sink.lines.empty());
    EXPECT_EQ(DrawShxTextLine("", "", "nomark", placement, 0, sink), 0);
}

#ifdef ZUN_STROKE_FONT
TEST(ShxText, GeneratedStrokeFontHoldsEveryCharacterAndTheSigns) {
    FontFolder folder;
    ShxHost().findFile = [](const std::string& name) {
        return name == "simplex.shx" ? std::string(ZUN_STROKE_FONT) : std::string();
    };
    std::string name = "simplex";
    ShxFontMetrics metrics;
    ShxFont* font = ShxLoadFont(kShxReadMetrics, name, &metrics);
    ASSERT_NE(font, nullptr);
    EXPECT_EQ(metrics.above, 21);
    EXPECT_EQ(metrics.below, 7);
    EXPECT_EQ(font->version, kShxVersion10);
    std::vector<int32_t> numbers;
    for (const ShxIndexEntry& entry : font->index) numbers.push_back(entry.number);
    for (int32_t code = 32; code <= 129; ++code)
        EXPECT_NE(std::find(numbers.begin(), numbers.end(), code), numbers.end()) << code;
    // Every glyph stays within the cap height and the descender, and ends on the baseline.
    TextPlacement placement;
    placement.height = 21;
    for (int32_t code = 33; code <= 126; ++code) {
        RecordingSink sink;
        // A percent sign and a backslash open codes; these draw them alone.
        const std::string text = code == '%'    ? "%%%"
                                 : code == '\\' ? "\\ "
                                                : std::string(1, static_cast<char>(code));
        ASSERT_EQ(DrawShxTextLine(text, "", "simplex", placement, 0, sink), 0);
        EXPECT_FALSE(sink.lines.empty()) << code;
        for (const Stroke& s : sink.lines)
            for (const gPoint& p : {s.a, s.b}) {
                EXPECT_GE(p.y, -9.0) << code;
                EXPECT_LE(p.y, 25.0) << code;
                EXPECT_GE(p.x, -1.0) << code;
            }
    }
    RecordingSink signs;
    ASSERT_EQ(DrawShxTextLine("%%d%%p%%c", "", "simplex", placement, 0, signs), 0);
    EXPECT_EQ(signs.arcs.size(), 2u);   // the degree ring and the diameter's circle
    EXPECT_EQ(signs.lines.size(), 4u);  // plus-minus and the diameter's stroke
}
#endif

}  // namespace

namespace {

TEST(ShxText, ShapeEntitySearchesEveryShapeFile) {
    FontFolder folder;
    folder.Write("first.shx", ShapesFile({{63, Definition("Q", {0x10, 0})}}));
    folder.Write("second.shx", ShapesFile({{1, Definition("BOX", {0x20, 0x24, 0})}}));
    TextPlacement placement;
    placement.insertion = {5, 5};
    placement.height = 3;
    placement.backward = 1;  // shapes are never mirrored
    RecordingSink sink;
    ASSERT_EQ(DrawShapeFromFiles({"missing", "first", "second"}, "BOX", placement, sink), 0);
    ASSERT_EQ(sink.lines.size(), 2u);
    EXPECT_NEAR(sink.lines[0].b.x, 11, 1e-12);
    EXPECT_NEAR(sink.lines[1].b.y, 11, 1e-12);
    RecordingSink none;
    EXPECT_EQ(DrawShapeFromFiles({"first", "second"}, "CIRCLE", placement, none), kShxShapeFailed);
    EXPECT_EQ(DrawShapeFromFiles({"missing"}, "BOX", placement, none), 0);
    EXPECT_TRUE(none.lines.empty());
}

}  // namespace
