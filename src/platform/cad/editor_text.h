// Text conversions of the editor: answers and scripts are UTF-8, the programming interface speaks
// wide text (wchar_t, one code point a character on this platform). Invalid UTF-8 bytes become
// U+FFFD rather than being dropped, so a bad byte in a script shows where it was.
#pragma once

#include <filesystem>
#include <string>
#include <string_view>

namespace zun::cad {

std::wstring WideFromUtf8(std::string_view text);
std::string Utf8FromWide(std::wstring_view text);

// Upper case of ASCII letters only; command names and keywords are compared this way, so that a
// file name in another script keeps its case.
std::string AsciiUpper(std::string_view text);
std::wstring AsciiUpper(std::wstring_view text);

// File-system paths from and to wide text, through UTF-8 (the bytes of a name here), whatever
// the process locale is.
std::filesystem::path PathFromWide(std::wstring_view text);
std::wstring WideFromPath(const std::filesystem::path& path);

// The text without blanks (spaces and tabs) at either end.
std::string_view TrimBlanks(std::string_view text);

}  // namespace zun::cad
