// The checked formatter against printf's own results, and its refusals of bad formats.
#include "platform/os/format.h"

#include <gtest/gtest.h>

#include <clocale>
#include <cstdio>
#include <string>

namespace zun::os {
namespace {

std::string Printf(const char* format, auto... args) {
    char buffer[512];
    std::snprintf(buffer, sizeof buffer, format, args...);
    return buffer;
}

TEST(Format, NumbersMatchPrintf) {
    // Each row is formatted by the C library and by us; they must agree.
    EXPECT_EQ(Format("%d|%5d|%-5d|%05d|%+d|% d", 42, 42, 42, -42, 7, 7),
              Printf("%d|%5d|%-5d|%05d|%+d|% d", 42, 42, 42, -42, 7, 7));
    EXPECT_EQ(Format("%u|%x|%X|%#x|%o|%#o|%.3d|%.0d", 4000000000u, 255, 255, 255, 8, 8, 5, 0),
              Printf("%u|%x|%X|%#x|%o|%#o|%.3d|%.0d", 4000000000u, 255, 255, 255, 8, 8, 5, 0));
    EXPECT_EQ(Format("%u|%x", -1, -1), Printf("%u|%x", -1, -1));
    EXPECT_EQ(Format("%lld|%I64d|%zu", std::int64_t{-9000000000}, std::int64_t{9000000000},
                     std::size_t{12}),
              "-9000000000|9000000000|12");
    for (const char* format : {"%f", "%.3f", "%10.2f", "%-10.1f|", "%e", "%.2E", "%g", "%G", "%.3g",
                               "%#g", "%#.0f", "%+.1f", "%010.3f", "%a", "%.0e"}) {
        for (double value :
             {0.0, -0.0, 1.0, 12.347, -1234567.891, 1e-5, 1e21, 0.5, 2.5, 123456789.0}) {
            EXPECT_EQ(Format(format, value), Printf(format, value)) << format << " " << value;
        }
    }
    EXPECT_EQ(Format("%f %F %e", 1.0 / 0.0, -1.0 / 0.0, 0.0 / 0.0 * -1.0),
              Printf("%f %F %e", 1.0 / 0.0, -1.0 / 0.0, 0.0 / 0.0 * -1.0));
    EXPECT_EQ(Format("%*d|%-*d|%.*f", 4, 1, 4, 2, 2, 3.14159), "   1|2   |3.14");
    EXPECT_EQ(Format("%%|%c|%5.2s|", 'A', "abc"), "%|A|   ab|");
}

TEST(Format, IgnoresTheProcessLocale) {
    // A locale with a decimal comma must not change our output.
    const char* previous = std::setlocale(LC_NUMERIC, nullptr);
    const std::string saved = previous != nullptr ? previous : "C";
    if (std::setlocale(LC_NUMERIC, "de_DE.UTF-8") == nullptr) GTEST_SKIP() << "no German locale";
    const std::string text = Format("%.2f", 1.5);
    std::setlocale(LC_NUMERIC, saved.c_str());
    EXPECT_EQ(text, "1.50");
}

TEST(Format, WideAndNarrowTextFitEitherWidth) {
    // In a wide format %s is wide text; narrow text given to it is converted, not misread.
    EXPECT_EQ(Format(L"%s and %s", L"wide", "narrow"), L"wide and narrow");
    EXPECT_EQ(Format(L"%hs|%ls|%S", "a", L"b", "c"), L"a|b|c");
    EXPECT_EQ(Format("%s %ls %S", "x", L"\u00e9t\u00e9", L"y"), "x \u00e9t\u00e9 y");
    EXPECT_EQ(Format(L"%c%lc", L'\u0416', 'z'), L"\u0416z");
    EXPECT_EQ(Format(L"[%-6s]", L"ab"), L"[ab    ]");
    EXPECT_EQ(Format(L"%s", static_cast<const wchar_t*>(nullptr)), L"(null)");
    EXPECT_EQ(Format(L"%s|%s", std::string_view("abc", 2), std::wstring_view(L"xyz", 1)), L"ab|x");
    // Precision cuts narrow text in bytes without splitting a character.
    EXPECT_EQ(Format("%.2s|", "\u00e9\u00e9"), "\u00e9|");
}

TEST(Format, BadFormatsTouchNoMemoryAndSayWhy) {
    struct Case {
        const wchar_t* format;
        std::wstring expected;
        FormatFault fault;
    };
    const Case cases[] = {
        {L"%s items", L"<?> items", FormatFault::kWrongArgument},  // text conversion, an integer
        {L"%d of %d", L"3 of <?>", FormatFault::kMissingArgument},
        {L"count%n", L"count<?>", FormatFault::kWriteCount},
        {L"%y", L"<?>", FormatFault::kBadConversion},
        {L"50%", L"50<?>", FormatFault::kBadConversion},
        {L"%f", L"<?>", FormatFault::kWrongArgument},  // a float conversion, an integer
        {L"%*d", L"<?>", FormatFault::kMissingArgument},
        {L"%*d|%d", L"<?>|<?>", FormatFault::kMissingArgument},
    };
    for (const Case& c : cases) {
        FormatReport report;
        const FormatArg args[] = {FormatArg(3)};
        EXPECT_EQ(FormatWide(c.format, args, &report), c.expected) << c.format;
        EXPECT_EQ(report.fault, c.fault) << c.format;
        EXPECT_FALSE(report.ok());
    }
    FormatReport report;
    const FormatArg extra[] = {FormatArg(1), FormatArg(2)};
    EXPECT_EQ(FormatWide(L"%d", extra, &report), L"1");
    EXPECT_EQ(report.fault, FormatFault::kUnusedArguments);
    EXPECT_TRUE(report.ok());
    // A width taken from a text argument: the whole conversion is marked, and the next
    // conversion still gets its own argument.
    const FormatArg textWidth[] = {FormatArg(L"wide"), FormatArg(5), FormatArg(7)};
    EXPECT_EQ(FormatWide(L"[%*d] %d", textWidth, &report), L"[<?>] 7");
    EXPECT_EQ(report.fault, FormatFault::kWrongArgument);
}

TEST(Format, RandomFormatsNeverTouchMemory) {
    // Formats as a damaged prompt file might hold them, with arguments of every kind; under the
    // sanitizers any stray read or write fails this test.
    const std::wstring alphabet = L"%%%-+ #0*.19hlLzjtIqwdiuoxXfeEgGaAcCsSpn%%ab";
    const FormatArg args[] = {FormatArg(-5),      FormatArg(7u),
                              FormatArg(2.5),     FormatArg("text"),
                              FormatArg(L"wide"), FormatArg(static_cast<const void*>(args))};
    std::uint32_t seed = 12345;
    const auto next = [&seed] { return seed = seed * 1664525u + 1013904223u; };
    for (int round = 0; round < 20000; ++round) {
        std::wstring format;
        const std::uint32_t length = next() % 12;
        for (std::uint32_t k = 0; k < length; ++k)
            format += alphabet[(next() >> 8) % alphabet.size()];
        const std::size_t count = (next() >> 8) % (std::size(args) + 1);
        FormatReport report;
        const std::wstring text = FormatWide(format, std::span(args, count), &report);
        // A marker appears exactly when a fault is reported.
        EXPECT_EQ(report.ok(), text.find(L"<?>") == std::wstring::npos)
            << std::string(format.begin(), format.end());
    }
}

TEST(Format, IntoABufferAlwaysTerminates) {
    wchar_t buffer[8];
    EXPECT_EQ(FormatInto(buffer, 8, L"%d", 1234), 4);
    EXPECT_EQ(std::wstring(buffer), L"1234");
    EXPECT_EQ(FormatInto(buffer, 8, L"%s", L"much too long"), -1);
    EXPECT_EQ(std::wstring(buffer), L"much to");
    char narrow[4];
    EXPECT_EQ(FormatInto(narrow, 4, "%s", "\u00e9\u00e9"), -1);  // 4 bytes do not fit in 3
    EXPECT_EQ(std::string(narrow), "\u00e9");
}

TEST(Format, ChecksAFormatAgainstTheKindsTheCodeWillPass) {
    const FormatArg::Kind number[] = {FormatArg::Kind::kSigned};
    EXPECT_TRUE(CheckWideFormat(L"Gap %d pixels", number).ok());
    EXPECT_FALSE(CheckWideFormat(L"Gap %s pixels", number).ok());
    EXPECT_FALSE(CheckWideFormat(L"Gap %d of %d", number).ok());
}

}  // namespace
}  // namespace zun::os
