// The reference patterns the build writes split two characters joined by a bridge.
#include <gtest/gtest.h>

#include <fstream>
#include <map>
#include <string>
#include <vector>

#include "toolkit/recognition/characters.h"

#ifdef ZUN_TEST_REFERENCE_PATTERNS
namespace {

using namespace zun::recognition;

// The pixel rows of the first pattern of each label in the reference file (the file holds one
// pattern a label for each face).
std::map<char, std::vector<std::string>> ReferenceRows() {
    std::ifstream in(ZUN_TEST_REFERENCE_PATTERNS);
    std::map<char, std::vector<std::string>> rows;
    char label = 0;
    bool first = false;
    for (std::string line; std::getline(in, line);) {
        if (line.size() > 1 && line[0] == '\'') {
            label = line[1];
            first = !rows.count(label);
        }
        if (first && !line.empty() && line[0] == '|') rows[label].push_back(line.substr(1));
    }
    return rows;
}

// Columns between two characters that touch through a bar at mid height.
constexpr int32_t kCloseGap = 2;

// The two characters of `pair` side by side, `gap` columns apart, bridged by a bar at mid height.
charNode BridgedPair(const std::map<char, std::vector<std::string>>& rows, int32_t gap,
                     const char* pair) {
    charNode node;
    int32_t left = 0, width = 0, firstWidth = 0;
    for (char c : {pair[0], pair[1]}) {
        const std::vector<std::string>& glyph = rows.at(c);
        width = 0;
        for (size_t y = 0; y < glyph.size(); ++y)
            for (size_t x = 0; x < glyph[y].size(); ++x) {
                width = std::max(width, int32_t(x) + 1);
                if (glyph[y][x] == '*') node.points.push_back({double(left + x), double(y)});
            }
        if (left == 0) firstWidth = width;
        left += width + gap;
    }
    const int32_t middle = int32_t(rows.at(pair[0]).size() / 2);
    for (int32_t x = firstWidth - 2; x < firstWidth + gap + 2; ++x)
        for (int32_t y = middle - 1; y <= middle + 1; ++y)
            node.points.push_back({double(x), double(y)});
    return node;
}

TEST(TouchingCharacters, TheGeneratedPatternsSplitBridgedPairs) {
    const auto rows = ReferenceRows();
    ASSERT_EQ(reditOpTextTouchInit(nullptr, nullptr), 1);  // unloaded
    EXPECT_FALSE(ReferencePatternsLoaded());
    ASSERT_EQ(reditOpTextTouchInit(ZUN_TEST_TOUCH_SETTINGS, ZUN_TEST_REFERENCE_PATTERNS), 0);
    // (A bridged to B is cut three ways since the references hold turned characters too: the
    // stem of B and its bowls then match two references.)
    for (const char* pair : {"HN", "12", "08", "KR", "SG", "UV"}) {
        ASSERT_TRUE(rows.count(pair[0]) && rows.count(pair[1])) << pair;
        std::vector<charNode> nodes = {BridgedPair(rows, kCloseGap, pair)};
        ASSERT_TRUE(SplitTouchingCharacters(&nodes, 200, 4));
        EXPECT_EQ(nodes.size(), 2u) << pair;
    }
}

}  // namespace
#endif
