// Locale-free number reading and writing.
#include "platform/os/numbers.h"

#include <gtest/gtest.h>

#include <clocale>
#include <cmath>
#include <limits>
#include <string>

namespace zun::os {
namespace {

TEST(Numbers, ReadsTheLeadingNumberLikeTheCLibrary) {
    struct Case {
        const wchar_t* text;
        double value;
        std::size_t consumed;
    };
    const Case cases[] = {
        {L"12.5", 12.5, 4}, {L"  -3e2x", -300.0, 6}, {L"abc", 0.0, 0}, {L".", 0.0, 0},
        {L"", 0.0, 0},      {L"0x10", 16.0, 4},      {L"1,5", 1.0, 1}, {L"7\u00e9", 7.0, 1},
    };
    for (const Case& c : cases) {
        std::size_t consumed = 99;
        EXPECT_EQ(ParseDoublePrefix(std::wstring_view(c.text), &consumed), c.value) << c.text;
        EXPECT_EQ(consumed, c.consumed) << c.text;
    }
    EXPECT_TRUE(std::isinf(ParseDoublePrefix(std::wstring_view(L"1e999"))));
    EXPECT_EQ(ParseDouble(L" 2.25 "), 2.25);
    EXPECT_FALSE(ParseDouble(L"2.25m").has_value());
    EXPECT_FALSE(ParseDouble(L"").has_value());
}

TEST(Numbers, IgnoreADecimalCommaLocale) {
    const char* previous = std::setlocale(LC_NUMERIC, nullptr);
    const std::string saved = previous != nullptr ? previous : "C";
    if (std::setlocale(LC_NUMERIC, "de_DE.UTF-8") == nullptr) GTEST_SKIP() << "no German locale";
    const double value = ParseDoublePrefix(std::string_view("1.5"));
    const std::string text = DoubleToFixed(1.5, 1);
    std::setlocale(LC_NUMERIC, saved.c_str());
    EXPECT_EQ(value, 1.5);
    EXPECT_EQ(text, "1.5");
}

TEST(Numbers, IntegersSaturate) {
    EXPECT_EQ(ParseInt32Prefix(std::wstring_view(L"  +42abc")), 42);
    EXPECT_EQ(ParseInt32Prefix(std::wstring_view(L"99999999999")),
              std::numeric_limits<std::int32_t>::max());
    EXPECT_EQ(ParseInt32Prefix(std::wstring_view(L"-99999999999")),
              std::numeric_limits<std::int32_t>::min());
    EXPECT_EQ(ParseInt64Prefix(std::string_view("-9223372036854775808")),
              std::numeric_limits<std::int64_t>::min());
    EXPECT_EQ(ParseInt64Prefix(std::string_view("9223372036854775808")),
              std::numeric_limits<std::int64_t>::max());
    EXPECT_FALSE(ParseInt64(std::string_view("9223372036854775808")).has_value());
    EXPECT_FALSE(ParseInt64(std::string_view("12 3")).has_value());
    EXPECT_EQ(ParseInt64(std::wstring_view(L" -7 ")), -7);
    EXPECT_EQ(SaturateToInt32(1e12), std::numeric_limits<std::int32_t>::max());
    EXPECT_EQ(SaturateToInt32(-1e12), std::numeric_limits<std::int32_t>::min());
    EXPECT_EQ(SaturateToInt32(std::nan("")), 0);
    EXPECT_EQ(SaturateToInt32(-2.9), -2);
}

TEST(Numbers, PrintsShortestAndFixed) {
    EXPECT_EQ(DoubleToText(0.1), "0.1");
    EXPECT_EQ(DoubleToText(1e300), "1e+300");
    EXPECT_EQ(DoubleToFixed(12.347, 2), "12.35");
    EXPECT_EQ(DoubleToWideFixed(-0.5, 3), L"-0.500");
}

}  // namespace
}  // namespace zun::os
