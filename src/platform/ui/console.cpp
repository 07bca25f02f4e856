// The installed dialog console and the scripted console; see console.h.
#include "platform/ui/console.h"

namespace zun::ui {

namespace {

// Shows nothing and has no answers: every dialog it is asked about is cancelled.
class SilentConsole : public DialogConsole {
public:
    void Show(std::wstring_view) override {}
    std::optional<std::wstring> ReadAnswer(std::wstring_view) override { return std::nullopt; }
    void Refuse(std::wstring_view, std::wstring_view) override {}
};

struct ConsoleState {
    SilentConsole silent;
    DialogConsole* installed = &silent;
};

ConsoleState& State() {
    static ConsoleState state;
    return state;
}

}  // namespace

DialogConsole* InstallConsole(DialogConsole* console) {
    ConsoleState& state = State();
    DialogConsole* previous = state.installed;
    state.installed = console != nullptr ? console : &state.silent;
    return previous;
}

DialogConsole& Console() {
    return *State().installed;
}

ScriptedConsole::ScriptedConsole(std::vector<std::wstring> answers)
    : answers_(answers.begin(), answers.end()) {}

void ScriptedConsole::Show(std::wstring_view text) {
    transcript_ += text;
    if (!text.empty() && text.back() != L'\n') transcript_ += L'\n';
}

std::optional<std::wstring> ScriptedConsole::ReadAnswer(std::wstring_view) {
    if (answers_.empty()) return std::nullopt;
    std::wstring answer = std::move(answers_.front());
    answers_.pop_front();
    transcript_ += L"> " + answer + L"\n";
    return answer;
}

void ScriptedConsole::Refuse(std::wstring_view answer, std::wstring_view why) {
    refusals_.push_back(std::wstring(answer) + L": " + std::wstring(why));
    transcript_ += L"refused: " + std::wstring(why) + L"\n";
}

}  // namespace zun::ui
