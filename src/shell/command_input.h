// Single questions on the host's command line, in one set of conventions: each starts on a new
// line; a cancel, an empty answer and a typed keyword are reported through the module-wide
// `InputStatus`; keyword texts become codes through the caller's keyword table; outputs are
// written only on success, so an empty answer leaves the caller's value as the default.
//
// Points, distances and angles are in the current UCS, as the host's input functions give them;
// only x and y of a point are used unless a function says 3D.
#pragma once

#include <cstdint>
#include <string>

#include "platform/cad/editor.h"
#include "platform/os/format.h"
#include "shell/keyword_tables.h"
#include "toolkit/kestrix/rast/packet_geometry.h"

// Values of InputStatus besides keyword codes.
inline constexpr int32_t kInputCancelled = 100;
inline constexpr int32_t kInputEmpty = 101;
inline constexpr int32_t kInputError = 102;
// GetCornerOrValue's own statuses.
inline constexpr int32_t kInputMeasured = 0;
inline constexpr int32_t kInputTyped = 3;

// acedInitGet flags the questions pass.
inline constexpr int32_t kNoEmpty = 1;
inline constexpr int32_t kNoZero = 2;
inline constexpr int32_t kNoNegative = 4;
inline constexpr int32_t kAnyText = 128;

// The size of the shared text buffer, in characters.
inline constexpr size_t kInputTextLength = 1024;

struct CommandInputState {
    // The result of the last question: one of the statuses above or a keyword code.
    int32_t InputStatus = 0;
    // The keyword text of the last RTKWORD or GetKeyword answer.
    wchar_t InputTextBuffer[kInputTextLength] = {};
    // The last prompt formatted with a default value.
    std::wstring formattedPrompt;
};

CommandInputState& CommandInput();

void SetInputStatus(int32_t status);
int32_t GetInputStatus(int32_t* status = nullptr);
// The text that the last keyword question read.
const wchar_t* InputText();

// The point questions (acedGetPoint, acedGetCorner).
using PointQuestion = int (*)(const ads_point base, const ACHAR* prompt, ads_point result);

int32_t GetPointOrKeyword(const KeywordEntry* table, const wchar_t* keywords, const wchar_t* prompt,
                          gPoint* point);
int32_t AskPointOrKeyword(const KeywordEntry* table, const wchar_t* keywords, const wchar_t* prompt,
                          gPoint* point);
// A point rubber-banded from `base`; with `undo` the undo keyword list is offered. A keyword
// answer sets `keywordHit` and returns 1 without a point; a cancel sets status 102.
int32_t GetValueWithKeywords(int32_t flags, const wchar_t* prompt, PointQuestion question,
                             int32_t undo, int32_t* keywordHit, const gPoint& base, gPoint* point);
// A keyword: its code goes to `code` and InputStatus.
int32_t GetKeyword(const KeywordEntry* table, const wchar_t* keywords, const wchar_t* prompt,
                   int32_t* code);
int32_t GetRealValue(int32_t flags, const KeywordEntry* table, const wchar_t* keywords,
                     const wchar_t* prompt, double* value);
int32_t GetRealValueSimple(int32_t flags, const wchar_t* prompt, double* value);
int32_t GetIntegerValue(int32_t flags, const wchar_t* prompt, int32_t* value);
// A text ended by a blank; an empty answer is a success.
int32_t GetStringOrEnter(int32_t flags, const wchar_t* prompt, wchar_t* buffer, size_t length);
// Waits for any answer; 0 only on a cancel.
int32_t WaitForEnter(const wchar_t* prompt);
int32_t GetOptionalPoint(const wchar_t* prompt, double point[3]);
int32_t GetDistanceValue(const wchar_t* prompt, const gPoint* base, double* distance);
// RTKWORD (-5005) for a keyword, and for an empty answer while the distance holds -1.
int32_t GetDistanceWithKeywords(const wchar_t* prompt, const gPoint* base, double* distance,
                                const wchar_t* keywords);
int32_t GetFirstPoint(gPoint* point);
int32_t GetSecondPoint(const gPoint& base, gPoint* point);
// An empty second answer gives the window from (0, 0) to the first point.
int32_t GetWindowPoints(gPoint* first, gPoint* second);
// The format shows the point's x and y.
int32_t GetPointWithDefault(const wchar_t* format, gPoint* point);
// RTNONE (5000) on an empty answer.
int32_t GetPointWithDefaultOrEnter(const wchar_t* format, gPoint* point);
int32_t GetPointShowingDefault(const wchar_t* format, gPoint* point);
int32_t GetPointAndAngle(double* angle, gPoint* point);

// Helpers shared with the region questions.
// Starts a question: a new line, then the flags and keywords of the next host question.
void StartQuestion(int32_t flags, const wchar_t* keywords);
// Reads the keyword of an RTKWORD answer into the text buffer; false when it cannot be read.
bool ReadKeywordText();
// Formats a prompt into the shared buffer and returns it.
template <typename... Args>
const wchar_t* FormatQuestion(const wchar_t* format, const Args&... args) {
    std::wstring& text = CommandInput().formattedPrompt;
    text = zun::os::Format(format, args...);
    if (text.size() >= kInputTextLength) text.resize(kInputTextLength - 1);
    return text.c_str();
}
