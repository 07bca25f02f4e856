// Small pieces that the raster edit command bodies share: copying a formatted prompt into a
// fixed buffer, the distance and pen conversions of the settings record, and the keyword
// question with a default.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>

#include "shell/keyword_tables.h"
#include "toolkit/kestrix/rast/packet_geometry.h"

// The CAD rasteriser's mode in which the shapes of selected entities select raster.
inline constexpr int32_t kRubSelectMode = 2;

// Copies the text into the buffer of `length` characters, cut to fit and terminated.
void CopyPromptText(wchar_t* buffer, size_t length, const std::wstring& text);

// A keyword question: the table's code of the answer; Enter keeps `*code`; 0 on cancel or error.
int32_t AskKeyword(const std::vector<KeywordEntry>& table, const wchar_t* keywords,
                   const wchar_t* prompt, int32_t* code);

// The Yes/No question with the keyword list of prompt 134: 1 yes, 0 no, `empty` on Enter;
// -1 when refused.
int32_t AskYesNo(const wchar_t* prompt, int32_t empty);

// A 0/1 switch asked as an integer with the current state as the default (the name is the
// switch's prompt text): 1 with the new state in `*state`; 0 when the answer was Enter or refused,
// or was another number (that one is reported); the state is then left.
int32_t AskSwitch(const wchar_t* name, int32_t* state);

// A point of the current UCS converted to pixels.
gPoint ToPixel(gPoint point);
