// Conversions between the module's narrow texts (the system's active code page, UTF-8 here) and
// the host's wide texts, with the reports that callers give when one fails.
#pragma once

#include <cstddef>
#include <cstdint>
#include <optional>
#include <string>

// The converted text in `buffer` (terminated), or null when it is invalid or does not fit in
// `capacity` characters.
wchar_t* NarrowToWideBuffer(const char* text, wchar_t* buffer, std::size_t capacity);
// The converted text, or nothing when the text is invalid.
std::optional<std::wstring> NarrowToWide(const char* text);
// The converted text in `buffer` (terminated), or null with an empty buffer when it cannot be
// converted or does not fit in `capacity` bytes.
char* WideToNarrow(const wchar_t* text, char* buffer, std::size_t capacity);
std::optional<std::string> WideToNarrowAlloc(const wchar_t* text);

// Main prompt 1130 with the text that could not be converted, then the last system error.
void ReportConversionError(const wchar_t* text);
// Main prompt 1131 with the operation or item concerned, then the last system error.
void ReportConversionErrorIn(const wchar_t* name);
