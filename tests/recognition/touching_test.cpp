// The reference patterns the build writes split characters that touch.
#include <gtest/gtest.h>

#include <fstream>
#include <map>
#include <string>
#include <vector>

#include "toolkit/recognition/characters.h"

#ifdef ZUN_TEST_REFERENCE_PATTERNS
namespace {

using namespace zun::recognition;

// The pixel rows of the pattern of each label at `index` in the reference file: the file holds
// each face's patterns of a label upright and then turned, face after face.
std::map<char, std::vector<std::string>> ReferenceRows(int32_t index = 0) {
    std::ifstream in(ZUN_TEST_REFERENCE_PATTERNS);
    std::map<char, std::vector<std::string>> rows;
    std::map<char, int32_t> seen;
    char label = 0;
    bool wanted = false;
    for (std::string line; std::getline(in, line);) {
        if (line.size() > 1 && line[0] == '\'') {
            label = line[1];
            wanted = seen[label]++ == index;
        }
        if (wanted && !line.empty() && line[0] == '|') rows[label].push_back(line.substr(1));
    }
    return rows;
}

// The characters of `text` side by side, with no column between them.
charNode SetSideBySide(const std::map<char, std::vector<std::string>>& rows,
                       const std::string& text) {
    charNode node;
    int32_t left = 0;
    for (char c : text) {
        const std::vector<std::string>& glyph = rows.at(c);
        int32_t width = 0;
        for (size_t y = 0; y < glyph.size(); ++y)
            for (size_t x = 0; x < glyph[y].size(); ++x) {
                width = std::max(width, int32_t(x) + 1);
                if (glyph[y][x] == '*') node.points.push_back({double(left + x), double(y)});
            }
        left += width;
    }
    return node;
}

// Serif letters set with no column between them touch at their serifs, as print at 300 dpi does:
// the shipped references and weights cut each such pair in two, and leave every letter and digit
// alone whole (at half a reference's size, so that it does not meet its very self).
TEST(TouchingCharacters, TheShippedPatternsSplitLettersJoinedAtTheirSerifs) {
    constexpr int32_t kSerifFace = 2;  // the upright patterns of the second face
    const auto rows = ReferenceRows(kSerifFace);
    ASSERT_EQ(reditOpTextTouchInit(nullptr, nullptr), 1);  // unloaded
    EXPECT_FALSE(ReferencePatternsLoaded());
    ASSERT_EQ(reditOpTextTouchInit(ZUN_TEST_TOUCH_SETTINGS, ZUN_TEST_REFERENCE_PATTERNS), 0);
    for (const char* pair : {"HN", "XN", "NV", "AK", "TH", "KL", "nn", "rm", "hk", "ft"}) {
        ASSERT_TRUE(rows.count(pair[0]) && rows.count(pair[1])) << pair;
        std::vector<charNode> nodes = {SetSideBySide(rows, pair)};
        ASSERT_TRUE(SplitTouchingCharacters(&nodes, 200, 4));
        EXPECT_EQ(nodes.size(), 2u) << pair;
    }
    for (const auto& [label, glyph] : ReferenceRows()) {
        std::vector<std::string> half;
        for (size_t y = 0; y < glyph.size(); y += 2) {
            half.emplace_back();
            for (size_t x = 0; x < glyph[y].size(); x += 2) half.back() += glyph[y][x];
        }
        std::vector<charNode> nodes = {SetSideBySide({{label, half}}, std::string(1, label))};
        ASSERT_TRUE(SplitTouchingCharacters(&nodes, 200, 4));
        EXPECT_EQ(nodes.size(), 1u) << label;
    }
}

}  // namespace
#endif
