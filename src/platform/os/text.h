// Text encodings of the project: wide text is wchar_t (one code point a character), narrow text is
// UTF-8, and the few one-byte texts (stroke-font strings, recognition labels) are code page 1252.
// Also case folding and case-blind comparison of wide text, independent of the process locale.
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

namespace zun::os {

// Put in place of what cannot be decoded or encoded.
inline constexpr wchar_t kReplacementCharacter = 0xFFFD;

// UTF-8 to wide. Malformed bytes (bad sequences, overlong forms, surrogates, values above
// U+10FFFF) become U+FFFD each.
std::wstring Utf8ToWide(std::string_view text);
// Wide to UTF-8. Characters that are not Unicode scalar values become U+FFFD.
std::string WideToUtf8(std::wstring_view text);
// Strict forms: nothing when the input holds anything malformed.
std::optional<std::wstring> Utf8ToWideStrict(std::string_view text);
std::optional<std::string> WideToUtf8Strict(std::wstring_view text);

// Code page 1252: every byte has a character (the five unassigned bytes map to the C1 controls
// of the same value, as is usual).
wchar_t Cp1252ToWideChar(std::uint8_t byte);
// The byte for a character, or nothing when code page 1252 has none.
std::optional<std::uint8_t> WideCharToCp1252(wchar_t character);
std::wstring Cp1252ToWide(std::string_view bytes);
// Characters without a byte become `replacement`.
std::string WideToCp1252(std::wstring_view text, char replacement = '?');

// Simple case mapping for Latin, Greek and Cyrillic letters; anything else is returned as is.
wchar_t ToUpperChar(wchar_t character);
wchar_t ToLowerChar(wchar_t character);
std::wstring ToUpper(std::wstring_view text);
std::wstring ToLower(std::wstring_view text);
// <0, 0, >0 like wcscmp, on upper-cased characters.
int CompareIgnoringCase(std::wstring_view a, std::wstring_view b);
bool EqualIgnoringCase(std::wstring_view a, std::wstring_view b);
// The same for UTF-8 text (decoded first).
bool EqualIgnoringCase(std::string_view a, std::string_view b);

}  // namespace zun::os
