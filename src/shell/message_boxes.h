// Message boxes with the module's caption: a warning, an OK / Cancel question and a
// Yes / No / Cancel question. Every feature reports through them when dialogs are enabled.
#pragma once

#include <cstdint>

// Box types and button ids that the module passes and expects.
inline constexpr uint32_t kBoxOk = 0x0;
inline constexpr uint32_t kBoxOkCancel = 0x1;
inline constexpr uint32_t kBoxWarning = 0x30;          // OK with the exclamation mark
inline constexpr uint32_t kBoxWarningOkCancel = 0x31;  // OK and Cancel with the exclamation mark
inline constexpr uint32_t kBoxYesNoCancel = 0x23;      // with the question mark
inline constexpr int32_t kButtonOk = 1;
inline constexpr int32_t kButtonCancel = 2;
inline constexpr int32_t kButtonYes = 6;
inline constexpr int32_t kButtonNo = 7;

// Shows the text in a box of the type (never with an owner window) and returns the button id,
// 0 when the box could not be shown.
int32_t ShowPromptMessage(void* owner, const wchar_t* text, uint32_t type);
// An exclamation-mark box with an OK button; 1.
int32_t ShowWarningMessage(const wchar_t* text);
// Always 1, so callers test the answer: 1 for OK, 0 for Cancel, untouched when the box could
// not be shown.
int32_t AskOkCancel(const wchar_t* text, int32_t* answer);
// 1 for Yes (answer 1) or No (answer 0); 0 for Cancel or a box that could not be shown (answer 0).
int32_t AskYesNoCancel(const wchar_t* text, int32_t* answer);
