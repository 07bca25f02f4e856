// Message boxes answered through the console; see message_box.h.
#include "platform/ui/message_box.h"

#include <string>
#include <vector>

#include "platform/os/text.h"
#include "platform/ui/console.h"

namespace zun::ui {

namespace {

constexpr std::uint32_t kButtonSetMask = 0xF;
constexpr std::uint32_t kIconMask = 0xF0;
constexpr std::uint32_t kDefaultButtonMask = 0xF00;
constexpr const wchar_t* kApplicationCaption = L"ZunRX";

struct Button {
    const wchar_t* word;
    std::int32_t id;
};

std::vector<Button> ButtonsOf(std::uint32_t type) {
    switch (type & kButtonSetMask) {
        case MB_OK:
            return {{L"ok", IDOK}};
        case MB_OKCANCEL:
            return {{L"ok", IDOK}, {L"cancel", IDCANCEL}};
        case MB_ABORTRETRYIGNORE:
            return {{L"abort", IDABORT}, {L"retry", IDRETRY}, {L"ignore", IDIGNORE}};
        case MB_YESNOCANCEL:
            return {{L"yes", IDYES}, {L"no", IDNO}, {L"cancel", IDCANCEL}};
        case MB_YESNO:
            return {{L"yes", IDYES}, {L"no", IDNO}};
        case MB_RETRYCANCEL:
            return {{L"retry", IDRETRY}, {L"cancel", IDCANCEL}};
        default:
            return {};
    }
}

const wchar_t* IconWord(std::uint32_t type) {
    switch (type & kIconMask) {
        case MB_ICONERROR:
            return L"Error";
        case MB_ICONQUESTION:
            return L"Question";
        case MB_ICONEXCLAMATION:
            return L"Warning";
        case MB_ICONINFORMATION:
            return L"Information";
        default:
            return L"Message";
    }
}

std::wstring Listing(std::wstring_view text, std::wstring_view caption, std::uint32_t type,
                     const std::vector<Button>& buttons) {
    std::wstring out = L"[" + std::wstring(IconWord(type)) + L"] " + std::wstring(caption) + L"\n";
    std::wstring_view rest = text;
    while (!rest.empty()) {
        const std::size_t end = rest.find(L'\n');
        out += L"  " + std::wstring(rest.substr(0, end)) + L"\n";
        rest = end == std::wstring_view::npos ? std::wstring_view() : rest.substr(end + 1);
    }
    const std::size_t defaultIndex = (type & kDefaultButtonMask) >> 8;
    out += L"  (answers:";
    for (std::size_t i = 0; i < buttons.size(); ++i) {
        out += L" " + std::wstring(buttons[i].word);
        if (i == defaultIndex) out += L" (default)";
    }
    out += L")\n";
    return out;
}

// What closing the box without a choice gives.
std::int32_t CancelAnswer(const std::vector<Button>& buttons) {
    for (const Button& button : buttons)
        if (button.id == IDCANCEL) return IDCANCEL;
    if (buttons.size() == 1 && buttons[0].id == IDOK) return IDOK;
    return 0;
}

}  // namespace

std::int32_t MessageBox(std::wstring_view text, std::wstring_view caption, std::uint32_t type) {
    const std::vector<Button> buttons = ButtonsOf(type);
    if (buttons.empty()) return 0;
    DialogConsole& console = Console();
    const std::wstring listing = Listing(text, caption, type, buttons);
    console.Show(listing);
    for (;;) {
        const std::optional<std::wstring> answer = console.ReadAnswer(caption);
        if (!answer) return CancelAnswer(buttons);
        std::wstring word = os::ToLower(*answer);
        const auto first = word.find_first_not_of(L" \t");
        const auto last = word.find_last_not_of(L" \t\r");
        word = first == std::wstring::npos ? L"" : word.substr(first, last - first + 1);
        if (word.rfind(L"press ", 0) == 0) word = word.substr(6);
        if (word.empty() || word == L"list") {
            console.Show(listing);
            continue;
        }
        for (const Button& button : buttons)
            if (word == button.word) return button.id;
        if (word == L"cancel") return CancelAnswer(buttons);
        // The box's text says what the script did not expect.
        const std::wstring_view said = text.substr(0, text.find(L'\n'));
        console.Refuse(*answer, L"the box \"" + std::wstring(said) + L"\" has no button " + word);
    }
}

}  // namespace zun::ui

std::int32_t MessageBoxW(void*, const wchar_t* text, const wchar_t* caption, std::uint32_t type) {
    return zun::ui::MessageBox(text != nullptr ? text : L"", caption != nullptr ? caption : L"",
                               type);
}

std::int32_t AfxMessageBox(const wchar_t* text, std::uint32_t type, std::uint32_t) {
    return zun::ui::MessageBox(text != nullptr ? text : L"", zun::ui::kApplicationCaption, type);
}
