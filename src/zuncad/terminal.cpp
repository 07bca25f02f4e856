// The terminal's line editing and progress bar; see terminal.h.
//
// The line editing library is loaded when a terminal session starts, not with the program: a
// script never needs it, and it and the libraries it stands on are a good part of a start.
#include "zuncad/terminal.h"

#include <histedit.h>
#include <signal.h>
#include <unistd.h>

#include <atomic>
#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <string>
#include <vector>

#include "platform/cad/command_stack.h"
#include "platform/cad/editor_output.h"
#include "platform/cad/editor_text.h"
#include "platform/os/library_functions.h"

namespace zun::zuncad {

namespace {

constexpr int kHistorySize = 1000;
constexpr int kBarWidth = 40;
constexpr const char* kLineEditingLibrary = "libedit.so.2";

// The functions taken from the line editing library, by their own names.
// clang-format off
#define ZUN_LINE_EDITING_FUNCTIONS(X)                                                         \
    X(el_init) X(el_end) X(el_set) X(el_gets) X(el_line) X(el_deletestr) X(el_insertstr)      \
    X(history_init) X(history) X(history_end)
// clang-format on

struct LineEditing {
    ZUN_LINE_EDITING_FUNCTIONS(ZUN_LIBRARY_FUNCTION_FIELD)
    std::string failure;  // why the line editing library cannot be had; empty once it is loaded
};

// The library, loaded on first use and kept to the end of the process.
const LineEditing& Editing() {
    static const LineEditing editing = zun::os::LoadLibraryFunctions<LineEditing>(
        kLineEditingLibrary,
        [](auto& from, auto& taken) { ZUN_LINE_EDITING_FUNCTIONS(ZUN_TAKE_LIBRARY_FUNCTION) });
    return editing;
}

std::atomic<bool> gInterrupted{false};
// The prompt libedit shows; set before each read.
std::string gPrompt;

char* PromptFunction(EditLine*) {
    return gPrompt.data();
}

void OnInterrupt(int) {
    gInterrupted = true;
    cad::RequestUserBreak();
}

std::filesystem::path HistoryPath() {
    const char* state = std::getenv("XDG_STATE_HOME");
    const char* home = std::getenv("HOME");
    std::filesystem::path folder;
    if (state && *state)
        folder = std::filesystem::path(state) / "zunrx";
    else if (home && *home)
        folder = std::filesystem::path(home) / ".local/state/zunrx";
    else
        return {};
    std::error_code error;
    std::filesystem::create_directories(folder, error);
    return error ? std::filesystem::path() : folder / "zuncad_history";
}

// Tab: completes the word before the cursor to a command name, or lists the candidates.
unsigned char CompleteCommand(EditLine* editLine, int) {
    const LineInfo* info = Editing().el_line(editLine);
    std::string typed(info->buffer, static_cast<std::size_t>(info->cursor - info->buffer));
    const auto start = typed.find_last_of(" '");
    const std::string word = start == std::string::npos ? typed : typed.substr(start + 1);
    const std::string upper = cad::AsciiUpper(word);
    std::vector<std::string> matches;
    for (const AcEdCommand* command : acedRegCmds->commands()) {
        const std::string name = cad::Utf8FromWide(command->globalName());
        if (name.compare(0, upper.size(), upper) == 0) matches.push_back(name);
    }
    if (matches.empty()) return CC_REFRESH_BEEP;
    if (matches.size() == 1) {
        Editing().el_deletestr(editLine, static_cast<int>(word.size()));
        Editing().el_insertstr(editLine, matches.front().c_str());
        return CC_REDISPLAY;
    }
    std::fputc('\n', stdout);
    for (const std::string& match : matches) std::printf("%s  ", match.c_str());
    std::fputc('\n', stdout);
    return CC_REDISPLAY;
}

}  // namespace

struct TerminalSource::Line {
    EditLine* editLine = nullptr;
    History* history = nullptr;
    HistEvent event{};
    std::filesystem::path historyPath;
};

bool TerminalSource::CanStart(std::string& why) {
    why = Editing().failure;
    return why.empty();
}

TerminalSource::TerminalSource() : line_(std::make_unique<Line>()) {
    line_->editLine = Editing().el_init("zuncad", stdin, stdout, stderr);
    line_->history = Editing().history_init();
    Editing().history(line_->history, &line_->event, H_SETSIZE, kHistorySize);
    Editing().history(line_->history, &line_->event, H_SETUNIQUE, 1);
    line_->historyPath = HistoryPath();
    if (!line_->historyPath.empty())
        Editing().history(line_->history, &line_->event, H_LOAD, line_->historyPath.c_str());
    Editing().el_set(line_->editLine, EL_EDITOR, "emacs");
    Editing().el_set(line_->editLine, EL_PROMPT, PromptFunction);
    Editing().el_set(line_->editLine, EL_HIST, Editing().history, line_->history);
    Editing().el_set(line_->editLine, EL_ADDFN, "zun-complete", "Complete a command name",
                     CompleteCommand);
    Editing().el_set(line_->editLine, EL_BIND, "^I", "zun-complete", nullptr);
}

TerminalSource::~TerminalSource() {
    if (!line_->historyPath.empty())
        Editing().history(line_->history, &line_->event, H_SAVE, line_->historyPath.c_str());
    Editing().history_end(line_->history);
    Editing().el_end(line_->editLine);
}

cad::Answer TerminalSource::Next(std::string_view prompt) {
    gPrompt = std::string(prompt);
    gInterrupted = false;
    int count = 0;
    const char* text = Editing().el_gets(line_->editLine, &count);
    cad::Answer answer;
    if (gInterrupted || (!text && errno == EINTR)) {
        gInterrupted = false;
        std::fputs("*Cancel*\n", stdout);
        answer.kind = cad::Answer::Kind::kCancel;
        return answer;
    }
    if (!text || count <= 0) {
        std::fputc('\n', stdout);
        answer.kind = cad::Answer::Kind::kEnd;
        return answer;
    }
    std::string line(text, static_cast<std::size_t>(count));
    while (!line.empty() && (line.back() == '\n' || line.back() == '\r')) line.pop_back();
    const std::string_view trimmed = cad::TrimBlanks(line);
    if (trimmed.empty()) {
        answer.kind = cad::Answer::Kind::kEnter;
        return answer;
    }
    Editing().history(line_->history, &line_->event, H_ENTER, std::string(trimmed).c_str());
    if (trimmed == cad::kCancelWord) {
        answer.kind = cad::Answer::Kind::kCancel;
        return answer;
    }
    answer.kind = cad::Answer::Kind::kText;
    answer.text = std::string(trimmed);
    return answer;
}

void TerminalProgress::Show(const std::wstring& label, double fraction) {
    if (!isatty(STDERR_FILENO)) return;
    const int percent = static_cast<int>(fraction * 100 + 0.5);
    if (shown_ && percent == lastPercent_) return;
    lastPercent_ = percent;
    shown_ = true;
    const int filled = static_cast<int>(fraction * kBarWidth + 0.5);
    std::string bar(static_cast<std::size_t>(filled), '#');
    bar.append(static_cast<std::size_t>(kBarWidth - filled), '.');
    std::fprintf(stderr, "\r%s [%s] %3d%%", cad::Utf8FromWide(label).c_str(), bar.c_str(), percent);
    std::fflush(stderr);
}

void TerminalProgress::Hide() {
    if (!shown_) return;
    shown_ = false;
    lastPercent_ = -1;
    std::fprintf(stderr, "\r\033[K");
    std::fflush(stderr);
}

void InstallInterruptHandler() {
    struct sigaction action {};
    action.sa_handler = OnInterrupt;
    sigemptyset(&action.sa_mask);
    action.sa_flags = 0;  // no restart: a read waiting at a question is interrupted
    sigaction(SIGINT, &action, nullptr);
}

}  // namespace zun::zuncad
