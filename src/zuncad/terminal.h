// The terminal: answers typed with line editing (libedit), a history kept between sessions,
// completion of command names with Tab, and Ctrl-C as cancel. Also the progress bar drawn in
// place on the terminal.
#pragma once

#include <memory>
#include <string>

#include "platform/cad/editor_progress.h"
#include "platform/cad/input_queue.h"

namespace zun::zuncad {

class TerminalSource : public cad::AnswerSource {
public:
    // Whether the line editing library can be had; when not, why (a session cannot start).
    static bool CanStart(std::string& why);
    TerminalSource();
    ~TerminalSource() override;
    cad::Answer Next(std::string_view prompt) override;
    bool IsInteractive() const override { return true; }
    bool NeedsTranscript() const override { return false; }

private:
    struct Line;
    std::unique_ptr<Line> line_;
};

// Draws the progress meter as a bar on standard error when it is a terminal.
class TerminalProgress : public cad::ProgressDisplay {
public:
    void Show(const std::wstring& label, double fraction) override;
    void Hide() override;

private:
    bool shown_ = false;
    int lastPercent_ = -1;
};

// Installs the Ctrl-C handler: at a question it cancels, while a command runs it asks the
// command to break off (acedUsrBrk).
void InstallInterruptHandler();

}  // namespace zun::zuncad
