// The module's message output: a warning box or the command line, whichever the dialog mode
// chooses, and the short lines, host errors and screens of the command line.
#pragma once

#include <cstdint>

#include <string>

#include "platform/cad/database.h"
#include "platform/os/format.h"

// A warning box when the host version is above 11 and the dialogs-enabled flag is set, else a new
// line and the text on the command line followed by the bell.
void ShowMessage(const wchar_t* text);
// The same without the bell.
void ShowPrompt(const wchar_t* text);
// The text as a line on the command line, and in a warning box where ShowMessage would show one;
// without boxes the line is printed once, after the bell, and what follows starts a line of its
// own.
void PrintAndShowMessage(const wchar_t* text);
// A new line, then the text.
void PromptLine(const wchar_t* text);
// A line of its own: a new line, the text and the line's end (a message after which the next
// prompt starts afresh).
void MessageLine(const wchar_t* text);
// Nothing for eOk; else " label: status \n" or " Error: status \n". Returns the status.
Acad::ErrorStatus PrintAcadError(Acad::ErrorStatus status, const wchar_t* label);
// Main prompt 32 with the command name, the bell, then the second message on a line of its own.
void ReportCommandError(const wchar_t* name, const wchar_t* second);
int32_t ShowTextScreen();
int32_t ShowGraphicsScreen();

// The longest text PrintFormatted prints.
inline constexpr size_t kPrintBufferLimit = 1023;
void PrintFormattedText(std::wstring text);
// A format and its values, checked against each other, printed on the command line.
template <typename... Args>
void PrintFormatted(const wchar_t* format, const Args&... args) {
    PrintFormattedText(zun::os::Format(format, args...));
}
