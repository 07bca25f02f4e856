// Numbers read from and written to text in the C locale, whatever locale the process runs in.
// The readers follow the C library's conventions (leading blanks, an optional sign, as much of
// the text as forms a number) but never depend on LC_NUMERIC and never overflow: integers
// saturate, doubles follow strtod (infinity on overflow).
#pragma once

#include <cstddef>
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

namespace zun::os {

// Reads a decimal floating number at the start of `text` (blanks skipped; decimal or hex forms,
// "inf", "nan"). `consumed` receives how many characters were used (0 when none formed a number).
double ParseDoublePrefix(std::wstring_view text, std::size_t* consumed = nullptr);
double ParseDoublePrefix(std::string_view text, std::size_t* consumed = nullptr);
// The whole text (blanks around it allowed) must be one number.
std::optional<double> ParseDouble(std::wstring_view text);
std::optional<double> ParseDouble(std::string_view text);

// Reads a decimal integer at the start of `text` (blanks skipped, optional sign), saturating at
// the int32 / int64 limits.
std::int64_t ParseInt64Prefix(std::wstring_view text, std::size_t* consumed = nullptr);
std::int64_t ParseInt64Prefix(std::string_view text, std::size_t* consumed = nullptr);
std::int32_t ParseInt32Prefix(std::wstring_view text, std::size_t* consumed = nullptr);
std::int32_t ParseInt32Prefix(std::string_view text, std::size_t* consumed = nullptr);
// The whole text must be one integer within int64.
std::optional<std::int64_t> ParseInt64(std::wstring_view text);
std::optional<std::int64_t> ParseInt64(std::string_view text);

// The shortest text that reads back as the same double ("0.1", "1e+300", "-0").
std::string DoubleToText(double value);
// Fixed notation with `decimals` digits after the point, like "%.*f".
std::string DoubleToFixed(double value, std::int32_t decimals);
std::wstring DoubleToWideFixed(double value, std::int32_t decimals);

// Double to integer conversions that saturate (NaN gives 0).
std::int32_t SaturateToInt32(double value);

}  // namespace zun::os
