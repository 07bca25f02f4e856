// Text encodings and case mapping.
#include "platform/os/text.h"

#include <gtest/gtest.h>

namespace zun::os {
namespace {

TEST(Text, Utf8RoundTripsEveryPlane) {
    const std::wstring text = L"a\u00e9\u0416\u20ac\U0001F600";
    const std::string utf8 = WideToUtf8(text);
    EXPECT_EQ(utf8, "a\xC3\xA9\xD0\x96\xE2\x82\xAC\xF0\x9F\x98\x80");
    EXPECT_EQ(Utf8ToWide(utf8), text);
    EXPECT_EQ(Utf8ToWideStrict(utf8), text);
    // Plain stretches before, between and after the other characters come through as they are.
    const std::wstring mixed = L"name \u00e9t\u00e9 \u20ac\u20ac 12\U0001F600.";
    EXPECT_EQ(Utf8ToWide(WideToUtf8(mixed)), mixed);
    EXPECT_EQ(Utf8ToWideStrict(WideToUtf8(mixed)), mixed);
    EXPECT_EQ(Utf8ToWide("ab\xC3\xA9"
                         "cd\xFF"
                         "ef\xC3"),
              L"ab\u00e9cd\uFFFDef\uFFFD");
    EXPECT_EQ(WideToUtf8(std::wstring(L"ab") + static_cast<wchar_t>(0xDC00) + L"cd"),
              "ab\xEF\xBF\xBD"
              "cd");
    // Plain stretches are taken a word at a time: other characters behind stretches of every
    // length fall at every place of a word, and a stretch can end the text.
    std::string bytes;
    std::wstring wide;
    for (std::size_t run = 0; run < 20; ++run) {
        bytes += std::string(run, 'a') + "\xC3\xA9\xE2\x82\xAC";
        wide += std::wstring(run, L'a') + L"\u00e9\u20ac";
    }
    bytes += "tail";
    wide += L"tail";
    EXPECT_EQ(Utf8ToWide(bytes), wide);
    EXPECT_EQ(Utf8ToWideStrict(bytes), wide);
    EXPECT_EQ(WideToUtf8(wide), bytes);
}

TEST(Text, MalformedUtf8BecomesReplacementCharacters) {
    struct Case {
        std::string bytes;
        std::wstring wide;
    };
    const Case cases[] = {
        {"a\xFF"
         "b",
         L"a\uFFFD"
         L"b"},                                             // a byte that never starts a sequence
        {"\xC3", L"\uFFFD"},                                // cut short
        {"\xC0\xAF", L"\uFFFD\uFFFD"},                      // overlong "/"
        {"\xED\xA0\x80", L"\uFFFD\uFFFD\uFFFD"},            // a surrogate
        {"\xF4\x90\x80\x80", L"\uFFFD\uFFFD\uFFFD\uFFFD"},  // above U+10FFFF
    };
    for (const Case& c : cases) {
        EXPECT_EQ(Utf8ToWide(c.bytes), c.wide);
        EXPECT_FALSE(Utf8ToWideStrict(c.bytes).has_value());
    }
    const std::wstring surrogate(1, static_cast<wchar_t>(0xD800));
    EXPECT_EQ(WideToUtf8(surrogate), "\xEF\xBF\xBD");
    EXPECT_FALSE(WideToUtf8Strict(surrogate).has_value());
}

TEST(Text, CodePage1252) {
    EXPECT_EQ(Cp1252ToWide("\x80\x93\xE9\x41"), L"\u20ac\u201c\u00e9A");
    EXPECT_EQ(WideToCp1252(L"\u20ac\u00e9\u0416"), "\x80\xE9?");
    for (int byte = 0; byte < 256; ++byte) {
        const wchar_t c = Cp1252ToWideChar(static_cast<std::uint8_t>(byte));
        EXPECT_EQ(WideCharToCp1252(c), static_cast<std::uint8_t>(byte)) << byte;
    }
    // Whole texts are converted a word of bytes at a time: every byte, behind ASCII runs of every
    // length, falls at every place of a word and in the tail.
    std::string text;
    for (int byte = 0; byte < 256; ++byte)
        text += std::string(byte % 11, 'a') + static_cast<char>(byte);
    const std::wstring wide = Cp1252ToWide(text);
    ASSERT_EQ(wide.size(), text.size());
    for (std::size_t i = 0; i < text.size(); ++i)
        EXPECT_EQ(wide[i], Cp1252ToWideChar(static_cast<std::uint8_t>(text[i]))) << i;
}

TEST(Text, CaseBlindComparison) {
    EXPECT_TRUE(EqualIgnoringCase(L"QOVA.DCL", L"qova.dcl"));
    EXPECT_TRUE(EqualIgnoringCase(L"\u00c9T\u00c9 \u0416\u0141", L"\u00e9t\u00e9 \u0436\u0142"));
    EXPECT_TRUE(EqualIgnoringCase(std::string("Stra\u00dfe"), std::string("STRA\u00dfE")));
    EXPECT_FALSE(EqualIgnoringCase(L"abc", L"abd"));
    EXPECT_LT(CompareIgnoringCase(L"abc", L"ABD"), 0);
    EXPECT_GT(CompareIgnoringCase(L"abcd", L"ABC"), 0);
    EXPECT_EQ(ToUpper(L"\u00ff\u0142\u0148"), L"\u0178\u0141\u0147");
    EXPECT_EQ(ToLower(L"\u0178\u0141\u0147"), L"\u00ff\u0142\u0148");
}

}  // namespace
}  // namespace zun::os
