// Locale-free number reading and writing.
#include "platform/os/numbers.h"

#include <gtest/gtest.h>

#include <locale.h>

#include <clocale>
#include <cmath>
#include <cstdio>
#include <cstring>
#include <limits>
#include <random>
#include <string>
#include <utility>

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

// What the C library reads from `text`: the value and the characters used.
std::pair<double, std::size_t> ReadByTheCLibrary(const std::string& text) {
    static const locale_t c = newlocale(LC_ALL_MASK, "C", static_cast<locale_t>(nullptr));
    char* end = nullptr;
    const double value = strtod_l(text.c_str(), &end, c);
    return {value, static_cast<std::size_t>(end - text.c_str())};
}

// Same bits, so that -0 and 0 differ and a NaN equals itself.
std::uint64_t Bits(double value) {
    std::uint64_t bits = 0;
    std::memcpy(&bits, &value, sizeof bits);
    return bits;
}

void ExpectReadAsTheCLibraryReads(const std::string& text) {
    const auto [value, used] = ReadByTheCLibrary(text);
    std::size_t consumed = 99;
    EXPECT_EQ(Bits(ParseDoublePrefix(std::string_view(text), &consumed)), Bits(value)) << text;
    EXPECT_EQ(consumed, used) << text;
    const std::wstring wide(text.begin(), text.end());
    consumed = 99;
    EXPECT_EQ(Bits(ParseDoublePrefix(std::wstring_view(wide), &consumed)), Bits(value)) << text;
    EXPECT_EQ(consumed, used) << text;
}

TEST(Numbers, ReadEveryFormToTheBitAsTheCLibraryDoes) {
    // Plain decimals take a faster road than the other forms; both must end where strtod ends.
    const char* const cases[] = {
        // Long mantissas and halfway cases, where a wrong rounding shows in the last bit.
        "0.1",
        "0.30000000000000004",
        "2.2250738585072011e-308",
        "2.2250738585072014e-308",
        "9007199254740993",
        "9007199254740992.5",
        "9007199254740993.0000000000000000000001",
        "1.00000000000000011102230246251565404236316680908203125",
        "1.00000000000000011102230246251565404236316680908203124",
        "1.00000000000000011102230246251565404236316680908203126",
        "123456789012345678901234567890123456789012345678901234567890",
        "0.000000000000000000000000000000000000000000000000000000000000000000000000000001",
        "3.141592653589793238462643383279502884197169399375105820974944592307816406286208998",
        // Exponents at the limits: the largest and smallest doubles, subnormals, out of range.
        "1.7976931348623157e308",
        "1.7976931348623158e308",
        "1.7976931348623159e308",
        "1e309",
        "4.9406564584124654e-324",
        "2.4703282292062327e-324",
        "2.4703282292062328e-324",
        "1e-400",
        "-1e-400",
        "1e0000000000000000000000000000005",
        "1e-99999999999",
        "1e+99999",
        // Signs, blanks, points and exponents that stop short.
        "-0",
        "+0",
        "-0.0e0",
        "+1.5",
        "-.5",
        "+-5",
        "-+5",
        "--5",
        " \t\n\v\f\r7",
        "- 5",
        ".",
        "-.",
        ".e5",
        "5.",
        "5.e3",
        "1e",
        "1e+",
        "1e-x",
        "1.5e+3.2",
        "1.2.3",
        "00012",
        "1,5",
        // Hexadecimal, infinity and nan, left to the C library.
        "0x1p3",
        "0X1.8P+1",
        "-0x10",
        "0x",
        "0xg",
        "00x1",
        "inf",
        "-Infinity",
        "infinit",
        "nan",
        "nan(123)",
        "-nan",
        "NaN",
        // Nothing, and junk after a number.
        "",
        " ",
        "abc",
        "12.5m",
        "7\x01",
        "3 4",
    };
    for (const char* text : cases) ExpectReadAsTheCLibraryReads(text);
    // Strings drawn from the characters numbers are made of, and doubles written every way.
    std::mt19937 random(20261230);
    const std::string alphabet = "0123456789..eE+-- xXp";
    for (int i = 0; i < 20000; ++i) {
        std::string text(random() % 12, ' ');
        for (char& c : text) c = alphabet[random() % alphabet.size()];
        ExpectReadAsTheCLibraryReads(text);
    }
    for (int i = 0; i < 20000; ++i) {
        std::uint64_t bits = (std::uint64_t{random()} << 32) | random();
        double value = 0;
        std::memcpy(&value, &bits, sizeof value);
        char text[64];
        const char* formats[] = {"%.17g", "%.16g", "%.40e", "%.3f", "%a"};
        std::snprintf(text, sizeof text, formats[i % 5], value);
        ExpectReadAsTheCLibraryReads(text);
    }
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
