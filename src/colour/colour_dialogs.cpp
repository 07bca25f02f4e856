// The colour-mode and colour-count dialogs, answered through the console.
#include "colour/colour_dialogs.h"

#include <cwctype>
#include <sstream>
#include <string>

#include "platform/ui/console.h"

namespace zun::ui {

namespace {

// Dialog prompts of the texts these dialogs show, with the words used when a text is missing.
constexpr int32_t kModeTitlePrompt = 260;
constexpr int32_t kCountTitlePrompt = 261;

std::wstring Text(const PromptCallbacks* texts, int32_t number, const wchar_t* fallback) {
    if (texts && texts->dialogPrompt) {
        const wchar_t* text = texts->dialogPrompt(number);
        // A missing entry comes back as a diagnostic that starts with an asterisk or is empty.
        if (text && *text && *text != L'*') return text;
    }
    return fallback;
}

std::wstring Lower(std::wstring text) {
    for (wchar_t& c : text) c = static_cast<wchar_t>(std::towlower(c));
    return text;
}

// The first word of an answer and the rest after an "=" (or after the word).
void SplitAnswer(const std::wstring& answer, std::wstring& word, std::wstring& value) {
    std::wstring text = answer;
    const size_t equals = text.find(L'=');
    if (equals != std::wstring::npos) {
        value = text.substr(equals + 1);
        text = text.substr(0, equals);
    } else {
        value.clear();
    }
    std::wistringstream words(Lower(text));
    word.clear();
    words >> word;
    std::wstring rest;
    if (equals == std::wstring::npos && words >> rest) value = rest;
}

bool ParseCount(const std::wstring& text, int32_t& value) {
    std::wistringstream in(text);
    int64_t number = 0;
    if (!(in >> number)) return false;
    std::wstring trailing;
    if (in >> trailing) return false;
    if (number < 0 || number > 1 << 20) return false;
    value = static_cast<int32_t>(number);
    return true;
}

std::wstring CountListing(const std::wstring& title, const ColorCountRequest& r) {
    std::wostringstream out;
    out << title << L"\n  colours in the image: " << r.count << L"\n  colours = " << r.value
        << L"  (" << r.minimum << L" to " << r.maximum << L")\n"
        << L"colours = N | accept | two | cancel\n";
    return out.str();
}

}  // namespace

int32_t RunColourModeDialog(int32_t, int32_t* mode, const PromptCallbacks* texts) {
    const std::wstring title = Text(texts, kModeTitlePrompt, L"Colour image");
    DialogConsole& console = Console();
    console.Show(title +
                 L"\n  reduce    reduce the number of colours of this image\n"
                 L"  separate  separate the colours into bitonal images\n"
                 L"  two       convert the image to two colours\n"
                 L"reduce | separate | two | cancel\n");
    for (;;) {
        const std::optional<std::wstring> answer = console.ReadAnswer(title);
        if (!answer) return 0;
        std::wstring word, value;
        SplitAnswer(*answer, word, value);
        if (word == L"cancel") return 0;
        if (word == L"reduce")
            *mode = kColourModeReduce;
        else if (word == L"separate")
            *mode = kColourModeSeparate;
        else if (word == L"two")
            *mode = kColourModeTwoColours;
        else {
            console.Refuse(*answer, L"not an answer of the colour mode dialog");
            continue;
        }
        return 1;
    }
}

int32_t RunColourCountDialog(int32_t, ColorCountRequest* request, const PromptCallbacks* texts) {
    const std::wstring title = Text(texts, kCountTitlePrompt, L"Number of colours");
    DialogConsole& console = Console();
    ColorCountRequest& r = *request;
    console.Show(CountListing(title, r));
    for (;;) {
        const std::optional<std::wstring> answer = console.ReadAnswer(title);
        if (!answer) return 0;
        std::wstring word, value;
        SplitAnswer(*answer, word, value);
        if (word.empty() || word == L"list") {
            console.Show(CountListing(title, r));
        } else if (word == L"cancel") {
            return 0;
        } else if (word == L"two") {
            r.reduce = 0;
            return 1;
        } else if (word == L"colours" || word == L"colors") {
            int32_t chosen = 0;
            if (!ParseCount(value, chosen) || chosen < r.minimum || chosen > r.maximum) {
                console.Refuse(*answer, L"the number of colours lies outside " +
                                            std::to_wstring(r.minimum) + L" to " +
                                            std::to_wstring(r.maximum));
                continue;
            }
            r.value = chosen;
            console.Show(L"  colours = " + std::to_wstring(chosen) + L"\n");
        } else if (word == L"accept" || word == L"ok") {
            if (r.value < r.minimum || r.value > r.maximum) {
                console.Refuse(*answer, L"choose a number of colours first");
                continue;
            }
            r.reduce = 1;
            return 1;
        } else {
            console.Refuse(*answer, L"not an answer of the colour count dialog");
        }
    }
}

}  // namespace zun::ui
