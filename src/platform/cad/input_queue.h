// The editor's input: every answer to every question comes through one queue. At its bottom lies
// the job's own source (a script, standard input or the terminal); above it, for the time of a
// host command run by code, that command's arguments; on top, text typed by code (a transparent
// command answering the question it interrupted). The queue is re-entrant: a question asked while
// another one waits simply takes the next answer, so a transparent command runs inside a pending
// question and the text it types answers that question once it returns.
#pragma once

#include <cstdint>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

namespace zun::cad {

// Where an answer came from, for messages such as "plan.scr:12: unknown command".
struct AnswerOrigin {
    std::string file;  // the script's name; empty for the terminal and typed text
    std::int32_t line = 0;
};

struct Answer {
    enum class Kind {
        kText,    // a line of text (possibly a command name, a point, a keyword...)
        kEnter,   // an empty answer
        kCancel,  // the cancel word, Ctrl-C, or a source that must not go on
        kEnd,     // the source has nothing more to say
        kError,   // the source cannot give this answer; `text` says why, and the job stops
    };
    Kind kind = Kind::kEnd;
    std::string text;  // UTF-8, for kText
    AnswerOrigin origin;
};

// One source of answers.
class AnswerSource {
public:
    virtual ~AnswerSource() = default;
    // The next answer to the question whose prompt line is `prompt` (interactive sources show it).
    virtual Answer Next(std::string_view prompt) = 0;
    // A refused answer is asked again from an interactive source; from any other it stops the job.
    virtual bool IsInteractive() const { return false; }
    // Whether the editor echoes the prompt and the answer (a terminal shows them itself).
    virtual bool NeedsTranscript() const { return true; }
    // The command prompt waits, so no question does: answers meant only for a question that is
    // asked are passed over.
    virtual void PassOverAnswersIfAsked() {}
};

// The word that stands for cancel in a script.
inline constexpr std::string_view kCancelWord = "^C";

// A script: one answer a line, an empty line is Enter, a line starting with ";" is a comment and
// so is the rest of a line after " ;", "^C" cancels, "$1", "$2"... are the script's arguments and
// "$$" is a dollar sign. Lines may end in CRLF.
//
// "$@1", "$@2"... are arguments that name files, as the shell that started zuncad sees them: a
// relative name is given whole, from the working folder, so that a file prompt or dialog takes
// it there and not in the folder it used last. A line "?TEXT" answers TEXT only if a question is
// asked: when the command prompt comes first (the command has ended without asking) the line is
// passed over. Scripts give so the answers that depend on what is on disk ("OUT exists. Replace
// it?").
class ScriptSource : public AnswerSource {
public:
    // `name` is used in messages ("NAME:LINE: ..."); `arguments` are $1, $2...
    ScriptSource(std::string name, std::string text, std::vector<std::string> arguments);
    // Reads the file; false with a message in `error` when it cannot be read.
    static std::unique_ptr<ScriptSource> FromFile(const std::string& path,
                                                  std::vector<std::string> arguments,
                                                  std::string& error);
    Answer Next(std::string_view prompt) override;
    void PassOverAnswersIfAsked() override;
    const std::string& Name() const { return name_; }
    // The line last read (0 before the first); the end of the script is its last line + 1.
    std::int32_t Line() const { return line_; }

private:
    std::string name_;
    std::vector<std::string> lines_;
    std::vector<std::string> arguments_;
    std::int32_t line_ = 0;
};

// A fixed list of answers, such as the arguments of a host command run by code. When it runs out
// it answers cancel, so the command it feeds ends rather than waiting.
class ListSource : public AnswerSource {
public:
    explicit ListSource(std::vector<Answer> answers) : answers_(std::move(answers)) {}
    Answer Next(std::string_view prompt) override;
    bool Exhausted() const { return next_ >= answers_.size(); }

private:
    std::vector<Answer> answers_;
    std::size_t next_ = 0;
};

class InputQueue {
public:
    // The job's own source; the queue does not own it.
    void SetBase(AnswerSource* source) { base_ = source; }
    AnswerSource* Base() const { return base_; }
    // A source above the base for a while (the queue does not own it); pop it when done.
    void Push(AnswerSource* source) { stack_.push_back(source); }
    void Pop() { stack_.pop_back(); }

    // Text typed by code, read before anything else. An answer of it ends at a line end, at a
    // blank when `blanksEnd` is set in the question that reads it, or at the end of the text.
    void Type(std::string_view text) { typed_ += text; }
    bool HasTyped() const { return !typed_.empty(); }
    void DropTyped() { typed_.clear(); }

    // The next answer for a question. `blanksEnd` is false for questions that take blanks in
    // their answer (texts with spaces allowed).
    Answer Next(std::string_view prompt, bool blanksEnd = true);
    // The source that the next answer would come from, after typed text.
    AnswerSource* Current() const { return stack_.empty() ? base_ : stack_.back(); }

private:
    AnswerSource* base_ = nullptr;
    std::vector<AnswerSource*> stack_;
    std::string typed_;
};

}  // namespace zun::cad
