// Locale-independent number reading and writing; see numbers.h.
//
// Doubles are read with strtod_l in a C locale object of our own, so the decimal point is always
// ".", whatever LC_NUMERIC says. A plain decimal number (digits, a point, an exponent), the form
// drawings hold by the thousand, is read by std::from_chars instead: it rounds correctly, as
// strtod does, reads the same characters of that form, and is several times faster. Every other
// form (hexadecimal, infinity, nan) and every number out of range still goes to strtod_l.
// Integers are read digit by digit with saturation.
#include "platform/os/numbers.h"

#include <locale.h>

#include <charconv>
#include <cmath>
#include <cstdlib>
#include <limits>
#include <optional>

namespace zun::os {

namespace {

locale_t CLocale() {
    static const locale_t locale = newlocale(LC_ALL_MASK, "C", static_cast<locale_t>(nullptr));
    return locale;
}

bool IsBlank(std::uint32_t c) {
    return c == ' ' || (c >= '\t' && c <= '\r');
}

// The leading part of `text` that can belong to a number, as narrow ASCII.
template <typename Char>
std::string AsciiPrefix(std::basic_string_view<Char> text) {
    std::string ascii;
    for (Char c : text) {
        const auto code = static_cast<std::uint32_t>(c);
        if (code == 0 || code > 0x7F) break;
        ascii.push_back(static_cast<char>(code));
    }
    return ascii;
}

bool IsDigit(std::uint32_t c) {
    return c >= '0' && c <= '9';
}

// The characters a decimal number is made of; from_chars decides where it really ends.
bool IsDecimalPart(std::uint32_t c) {
    return IsDigit(c) || c == '.' || c == 'e' || c == 'E' || c == '+' || c == '-';
}

// The longest run of such characters read by from_chars; a longer one goes to strtod_l.
constexpr std::size_t kPlainDecimalMax = 96;

// `text` read as a plain decimal number: blanks, a sign, then digits with an optional point and
// exponent, as strtod reads them. Null for anything else, or for a number out of range, which
// the caller then reads with strtod_l.
template <typename Char>
std::optional<double> ParsePlainDecimal(std::basic_string_view<Char> text, std::size_t* consumed) {
    const auto at = [&](std::size_t i) {
        return i < text.size() ? static_cast<std::uint32_t>(text[i]) : std::uint32_t{0};
    };
    std::size_t start = 0;
    while (IsBlank(at(start))) ++start;
    const bool negative = at(start) == '-';
    if (at(start) == '-' || at(start) == '+') ++start;
    const bool digits = IsDigit(at(start)) || (at(start) == '.' && IsDigit(at(start + 1)));
    const bool hex = at(start) == '0' && (at(start + 1) == 'x' || at(start + 1) == 'X');
    if (!digits || hex) return std::nullopt;
    char run[kPlainDecimalMax];
    std::size_t length = 0;
    for (; IsDecimalPart(at(start + length)); ++length) {
        if (length == kPlainDecimalMax) return std::nullopt;
        run[length] = static_cast<char>(text[start + length]);
    }
    double value = 0;
    const auto [end, error] = std::from_chars(run, run + length, value);
    if (error != std::errc()) return std::nullopt;
    if (consumed != nullptr) *consumed = start + static_cast<std::size_t>(end - run);
    return negative ? -value : value;
}

template <typename Char>
double ParseDoubleAny(std::basic_string_view<Char> text, std::size_t* consumed) {
    if (const std::optional<double> plain = ParsePlainDecimal(text, consumed)) return *plain;
    const std::string ascii = AsciiPrefix(text);
    char* end = nullptr;
    const double value = strtod_l(ascii.c_str(), &end, CLocale());
    if (consumed != nullptr) *consumed = static_cast<std::size_t>(end - ascii.c_str());
    return value;
}

template <typename Char>
std::optional<double> ParseDoubleWhole(std::basic_string_view<Char> text) {
    std::size_t used = 0;
    const double value = ParseDoubleAny(text, &used);
    if (used == 0) return std::nullopt;
    for (std::size_t i = used; i < text.size(); ++i)
        if (!IsBlank(static_cast<std::uint32_t>(text[i]))) return std::nullopt;
    return value;
}

template <typename Char>
std::int64_t ParseIntAny(std::basic_string_view<Char> text, std::size_t* consumed, bool* overflow) {
    std::size_t i = 0;
    while (i < text.size() && IsBlank(static_cast<std::uint32_t>(text[i]))) ++i;
    bool negative = false;
    if (i < text.size() && (text[i] == Char('+') || text[i] == Char('-'))) {
        negative = text[i] == Char('-');
        ++i;
    }
    const std::size_t digitsStart = i;
    constexpr std::uint64_t kLimit = std::uint64_t{1} << 63;  // |INT64_MIN|
    std::uint64_t magnitude = 0;
    bool saturated = false;
    while (i < text.size() && text[i] >= Char('0') && text[i] <= Char('9')) {
        const auto digit = static_cast<std::uint64_t>(text[i] - Char('0'));
        if (magnitude > (kLimit - digit) / 10)
            saturated = true;
        else
            magnitude = magnitude * 10 + digit;
        ++i;
    }
    if (i == digitsStart) {
        if (consumed != nullptr) *consumed = 0;
        return 0;
    }
    if (consumed != nullptr) *consumed = i;
    if (!negative && magnitude == kLimit) saturated = true;
    if (overflow != nullptr) *overflow = saturated;
    if (saturated)
        return negative ? std::numeric_limits<std::int64_t>::min()
                        : std::numeric_limits<std::int64_t>::max();
    return negative ? static_cast<std::int64_t>(0 - magnitude)
                    : static_cast<std::int64_t>(magnitude);
}

std::int32_t ClampToInt32(std::int64_t value) {
    if (value > std::numeric_limits<std::int32_t>::max())
        return std::numeric_limits<std::int32_t>::max();
    if (value < std::numeric_limits<std::int32_t>::min())
        return std::numeric_limits<std::int32_t>::min();
    return static_cast<std::int32_t>(value);
}

template <typename Char>
std::optional<std::int64_t> ParseIntWhole(std::basic_string_view<Char> text) {
    std::size_t used = 0;
    bool overflow = false;
    const std::int64_t value = ParseIntAny(text, &used, &overflow);
    if (used == 0 || overflow) return std::nullopt;
    for (std::size_t i = used; i < text.size(); ++i)
        if (!IsBlank(static_cast<std::uint32_t>(text[i]))) return std::nullopt;
    return value;
}

}  // namespace

double ParseDoublePrefix(std::wstring_view text, std::size_t* consumed) {
    return ParseDoubleAny(text, consumed);
}
double ParseDoublePrefix(std::string_view text, std::size_t* consumed) {
    return ParseDoubleAny(text, consumed);
}
std::optional<double> ParseDouble(std::wstring_view text) {
    return ParseDoubleWhole(text);
}
std::optional<double> ParseDouble(std::string_view text) {
    return ParseDoubleWhole(text);
}

std::int64_t ParseInt64Prefix(std::wstring_view text, std::size_t* consumed) {
    return ParseIntAny(text, consumed, nullptr);
}
std::int64_t ParseInt64Prefix(std::string_view text, std::size_t* consumed) {
    return ParseIntAny(text, consumed, nullptr);
}
std::int32_t ParseInt32Prefix(std::wstring_view text, std::size_t* consumed) {
    return ClampToInt32(ParseIntAny(text, consumed, nullptr));
}
std::int32_t ParseInt32Prefix(std::string_view text, std::size_t* consumed) {
    return ClampToInt32(ParseIntAny(text, consumed, nullptr));
}
std::optional<std::int64_t> ParseInt64(std::wstring_view text) {
    return ParseIntWhole(text);
}
std::optional<std::int64_t> ParseInt64(std::string_view text) {
    return ParseIntWhole(text);
}

std::string DoubleToText(double value) {
    char buffer[64];
    const auto result = std::to_chars(buffer, buffer + sizeof buffer, value);
    return std::string(buffer, result.ptr);
}

std::string DoubleToFixed(double value, std::int32_t decimals) {
    if (decimals < 0) decimals = 0;
    if (!std::isfinite(value)) return std::isnan(value) ? "nan" : value < 0 ? "-inf" : "inf";
    std::string buffer(static_cast<std::size_t>(decimals) + 400, '\0');
    const auto result = std::to_chars(buffer.data(), buffer.data() + buffer.size(), value,
                                      std::chars_format::fixed, decimals);
    buffer.resize(static_cast<std::size_t>(result.ptr - buffer.data()));
    return buffer;
}

std::wstring DoubleToWideFixed(double value, std::int32_t decimals) {
    const std::string narrow = DoubleToFixed(value, decimals);
    return std::wstring(narrow.begin(), narrow.end());
}

std::int32_t SaturateToInt32(double value) {
    if (std::isnan(value)) return 0;
    if (value >= 2147483647.0) return std::numeric_limits<std::int32_t>::max();
    if (value <= -2147483648.0) return std::numeric_limits<std::int32_t>::min();
    return static_cast<std::int32_t>(value);
}

}  // namespace zun::os
