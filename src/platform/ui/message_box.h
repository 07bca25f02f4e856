// Message boxes: a text, a caption, a set of buttons and an icon, answered through the console
// (see console.h). The box types and button ids are those the plug-in passes and expects.
#pragma once

#include <cstdint>
#include <string_view>

namespace zun::ui {

// Button sets (low 4 bits of a box type).
inline constexpr std::uint32_t MB_OK = 0x0;
inline constexpr std::uint32_t MB_OKCANCEL = 0x1;
inline constexpr std::uint32_t MB_ABORTRETRYIGNORE = 0x2;
inline constexpr std::uint32_t MB_YESNOCANCEL = 0x3;
inline constexpr std::uint32_t MB_YESNO = 0x4;
inline constexpr std::uint32_t MB_RETRYCANCEL = 0x5;
// Icons (bits 4 to 7), shown as a word before the text.
inline constexpr std::uint32_t MB_ICONERROR = 0x10;
inline constexpr std::uint32_t MB_ICONQUESTION = 0x20;
inline constexpr std::uint32_t MB_ICONEXCLAMATION = 0x30;
inline constexpr std::uint32_t MB_ICONWARNING = 0x30;
inline constexpr std::uint32_t MB_ICONINFORMATION = 0x40;
// Default button (bits 8 to 11); shown, never pressed by itself.
inline constexpr std::uint32_t MB_DEFBUTTON2 = 0x100;
inline constexpr std::uint32_t MB_DEFBUTTON3 = 0x200;

// Answers.
inline constexpr std::int32_t IDOK = 1;
inline constexpr std::int32_t IDCANCEL = 2;
inline constexpr std::int32_t IDABORT = 3;
inline constexpr std::int32_t IDRETRY = 4;
inline constexpr std::int32_t IDIGNORE = 5;
inline constexpr std::int32_t IDYES = 6;
inline constexpr std::int32_t IDNO = 7;

// Shows the box and returns the button chosen. A box that is cancelled (the answer "cancel", or
// no more answers) returns IDCANCEL when it has a Cancel button, IDOK when OK is its only button
// (as closing such a box does), and 0 otherwise (the box could not be answered). An unknown
// button set gives 0 at once.
std::int32_t MessageBox(std::wstring_view text, std::wstring_view caption, std::uint32_t type);

}  // namespace zun::ui

// The names the plug-in calls. `owner` is not used: every box is shown without an owner.
std::int32_t MessageBoxW(void* owner, const wchar_t* text, const wchar_t* caption,
                         std::uint32_t type);
// The caption is the application's name, "ZunRX".
std::int32_t AfxMessageBox(const wchar_t* text, std::uint32_t type = zun::ui::MB_OK,
                           std::uint32_t helpId = 0);
