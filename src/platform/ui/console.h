// Where dialogs, message boxes and file dialogs meet the user. Nothing here draws a window: every
// dialog is a model (named controls, values, callbacks) that shows itself as text through the
// installed `DialogConsole` and takes its answers from it, one line at a time. The host connects
// the console to the terminal or to a script. No dialog accepts by itself: a console that has no
// more answers cancels the dialog that asked.
//
// The answers a dialog understands (blanks around words and "=" are free):
//   key = value       give a tile a value: an edit box its text, a toggle 0 or 1, a radio
//                     button 1, a radio cluster the key of the button to select, a list box or
//                     popup list the index of an item (or several, blank-separated, when multiple
//                     selection is allowed), a slider a number. The tile's action runs as when the
//                     user changes it (reason 1).
//   drag key = value  a slider dragged to a value (reason 3): the action runs with reason 3.
//   double key = N    a list box item double-clicked (reason 4).
//   press key         press a button, toggle (flips it) or radio button (selects it).
//   press key X Y     click an image button at pixel X, Y of the image.
//   accept            press the dialog's default button ("accept" unless another is marked
//                     is_default); refused when the dialog has none.
//   cancel            press the dialog's cancel button, or end the dialog with status 0 when it
//                     has none.
//   list              show the dialog again.
//   show key          show every attribute of one tile.
// A value may be written in double quotes (with \" and \\ escaped) to keep blanks at its ends.
// An empty line shows the dialog again. After each answer the dialog shows the tiles whose value
// or state the answer changed (actions often rewrite them), and when it ends, its status.
// An answer that names no tile, a disabled tile, or a value that does not fit the tile is
// refused (`Refuse`), and the dialog asks again.
//
// Message boxes take: ok, cancel, yes, no, abort, retry, ignore (the buttons the box shows), or
// "press NAME". File dialogs take: file = NAME, folder = PATH, type = N, accept (or ok), cancel,
// list.
#pragma once

#include <deque>
#include <functional>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace zun::ui {

class DialogConsole {
public:
    virtual ~DialogConsole() = default;
    // Shows a dialog's listing, a message box's text or a notice.
    virtual void Show(std::wstring_view text) = 0;
    // The next answer for the dialog named `title`, or nothing when there are no more answers
    // (the dialog is then cancelled).
    virtual std::optional<std::wstring> ReadAnswer(std::wstring_view title) = 0;
    // An answer was refused; `why` says what was wrong. A script host may stop here.
    virtual void Refuse(std::wstring_view answer, std::wstring_view why) = 0;
};

// Installs the console that every dialog uses; null installs the silent one, which shows nothing
// and cancels every dialog. Returns the console that was installed before.
DialogConsole* InstallConsole(DialogConsole* console);
DialogConsole& Console();

// A console fed from a list of lines that records everything shown and refused; for tests and for
// answers queued by the host.
class ScriptedConsole : public DialogConsole {
public:
    ScriptedConsole() = default;
    explicit ScriptedConsole(std::vector<std::wstring> answers);
    void Add(std::wstring answer) { answers_.push_back(std::move(answer)); }
    void Show(std::wstring_view text) override;
    std::optional<std::wstring> ReadAnswer(std::wstring_view title) override;
    void Refuse(std::wstring_view answer, std::wstring_view why) override;

    const std::wstring& Transcript() const { return transcript_; }
    const std::vector<std::wstring>& Refusals() const { return refusals_; }
    std::size_t Remaining() const { return answers_.size(); }

private:
    std::deque<std::wstring> answers_;
    std::wstring transcript_;
    std::vector<std::wstring> refusals_;
};

// A console made of three functions, for hosts that answer from their own input queue.
class FunctionConsole : public DialogConsole {
public:
    using ShowFunction = std::function<void(std::wstring_view text)>;
    using ReadFunction = std::function<std::optional<std::wstring>(std::wstring_view title)>;
    using RefuseFunction = std::function<void(std::wstring_view answer, std::wstring_view why)>;
    FunctionConsole(ShowFunction show, ReadFunction read, RefuseFunction refuse)
        : show_(std::move(show)), read_(std::move(read)), refuse_(std::move(refuse)) {}
    void Show(std::wstring_view text) override {
        if (show_) show_(text);
    }
    std::optional<std::wstring> ReadAnswer(std::wstring_view title) override {
        return read_ ? read_(title) : std::nullopt;
    }
    void Refuse(std::wstring_view answer, std::wstring_view why) override {
        if (refuse_) refuse_(answer, why);
    }

private:
    ShowFunction show_;
    ReadFunction read_;
    RefuseFunction refuse_;
};

// Installs a console for the life of this object and puts the previous one back.
class ScopedConsole {
public:
    explicit ScopedConsole(DialogConsole& console) : previous_(InstallConsole(&console)) {}
    ~ScopedConsole() { InstallConsole(previous_); }
    ScopedConsole(const ScopedConsole&) = delete;
    ScopedConsole& operator=(const ScopedConsole&) = delete;

private:
    DialogConsole* previous_;
};

}  // namespace zun::ui
