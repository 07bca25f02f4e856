// The editor: the host's command line. It prints what commands and modules say, asks every
// question through the input queue, keeps the transcript of prompts and answers, runs the command
// loop and knows whether the job is going well.
//
// A job is the run of one script (or of the terminal). It stops at the first thing that went
// wrong: an unknown command, a refused answer, a script that ends inside a question, a file that
// cannot be read or written. The editor then remembers where (the script's name and line) and
// what, and from then on answers every question with cancel, so that whatever command is running
// winds down through its ordinary cancel path; the command loop then ends. At the terminal a
// refused answer is only reported and asked again.
#pragma once

#include <cstdint>
#include <functional>
#include <optional>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "platform/cad/input_queue.h"

class AcApDocument;

namespace zun::cad {

// Where the command line's text goes (UTF-8).
class ConsoleOutput {
public:
    virtual ~ConsoleOutput() = default;
    virtual void Write(std::string_view text) = 0;
};

// What stopped a job.
struct JobFailure {
    AnswerOrigin origin;
    std::string message;
    // "SCRIPT:LINE: message", or only the message when it came from no script.
    std::string Text() const;
};

// One answer as a question receives it.
struct Reply {
    Answer::Kind kind = Answer::Kind::kCancel;  // kText, kEnter or kCancel
    std::string text;                           // UTF-8, for kText
    AnswerOrigin origin;
};

// A command being run: the editor's record of it, innermost last.
struct CommandFrame {
    std::wstring globalName;
    bool transparent = false;
    bool cancelled = false;  // a question of it was cancelled
    bool failed = false;     // it reported a failure
};

class Editor {
public:
    Editor();

    // Output ----------------------------------------------------------------------------------
    void SetOutput(ConsoleOutput* output) { output_ = output; }
    void Print(std::wstring_view text);
    void Print(std::string_view utf8);
    // The text on a line of its own.
    void PrintLine(std::wstring_view text);
    void PrintLine(std::string_view utf8);
    bool AtLineStart() const { return atLineStart_; }

    // Questions -------------------------------------------------------------------------------
    InputQueue& Input() { return input_; }
    // Asks one question: shows the prompt (a leading line end is dropped at the start of a
    // line), reads an answer, runs transparent commands given in its place ("'NAME") and asks
    // again after them, and echoes the answer in the transcript. Gives kText, kEnter or kCancel;
    // after the job stopped, kCancel at once. `blanksEnd`: see InputQueue::Next.
    Reply Ask(std::wstring_view prompt, bool blanksEnd = true);
    // The answer does not fit the question. At the terminal `why` is printed and true returned
    // (ask again); from a script the job stops ("refused answer ...") and false is returned
    // (the question then answers cancel).
    bool Refuse(const Reply& reply, std::wstring_view why);
    // The origin of the last answer read, for messages about what it named.
    const AnswerOrigin& LastOrigin() const { return lastOrigin_; }
    // Nesting of questions (0 at the command prompt).
    int32_t QuestionDepth() const { return questionDepth_; }
    // A text question that a script answered and that is asked again at once, with a reason
    // printed in between ("File x.tif not found."), would take the script's next lines as
    // answers: the job stops there with that reason, and true is returned (the question then
    // answers cancel). The default a prompt offers does not count ("Raster file <x.tif>: " is
    // asked again after "Raster file <>: "). Text questions call this before they ask, and
    // NoteTextAnswer after a text answer.
    bool StopIfAskedAgain(std::wstring_view prompt);
    void NoteTextAnswer(std::wstring_view prompt);
    // The first and the last line printed since the last answer, without blanks around them
    // (empty when nothing was): the first reason a failing command gave, the last one said.
    std::string_view FirstLinePrinted() const;
    std::string_view LastLinePrinted() const;

    // The job ------------------------------------------------------------------------------------
    // Stops the job (the first failure counts). At the terminal the failure is only printed and
    // the session goes on; otherwise the program reports it when the job ends.
    void Stop(const AnswerOrigin& origin, std::string message);
    // Stops the job at the last answer read.
    void Stop(std::string message) { Stop(lastOrigin_, std::move(message)); }
    bool Stopped() const { return failure_.has_value(); }
    const std::optional<JobFailure>& Failure() const { return failure_; }
    // Forgets a failure: the terminal goes on after one.
    void ClearFailure() { failure_.reset(); }
    bool Interactive() const;

    // Commands ----------------------------------------------------------------------------------
    // The command loop: asks "Command: " until the source ends, QUIT ran or the job stopped.
    void RunCommandLoop();
    // Runs what was typed at the command prompt: a command name (with an optional "_", "." or
    // "'" in front) or a LISP call "(name args...)". False when it named nothing.
    bool Execute(std::string_view line);
    // Runs a command by name; `transparent` when it interrupts a question. False when unknown or
    // refused. An unknown name stops a script, unless the command was asked for by code
    // (`byCode`), whose caller is told by the result.
    bool RunCommand(std::wstring_view name, bool transparent, bool byCode = false);
    std::vector<CommandFrame>& Frames() { return frames_; }
    CommandFrame* CurrentFrame() { return frames_.empty() ? nullptr : &frames_.back(); }
    bool CommandActive() const { return !frames_.empty(); }
    // The running command's failure: it ends as failed, and the job stops with the message.
    void CommandFailed(std::string message);
    // CommandFailed while a command runs; outside one (start-up, a reactor) nothing.
    void FailActiveCommand(std::string message) {
        if (CommandActive()) CommandFailed(std::move(message));
    }
    // How the last command that finished ended: RTNORM, RTCAN (cancelled) or RTERROR (failed).
    int32_t LastCommandOutcome() const { return lastOutcome_; }
    // Closes a document once the running command has ended (CLOSE and QUIT close drawings after
    // their command's end has been reported, as reactors expect).
    void ScheduleClose(AcApDocument* document);
    // QUIT asks the loop to end.
    void RequestQuit() { quitRequested_ = true; }
    bool QuitRequested() const { return quitRequested_; }

private:
    void WriteOut(std::string_view text);
    Reply ReadReply(std::wstring_view prompt, bool blanksEnd);
    bool RunTransparent(const Reply& reply);

    ConsoleOutput* output_ = nullptr;
    bool atLineStart_ = true;
    InputQueue input_;
    AnswerOrigin lastOrigin_;
    int32_t questionDepth_ = 0;
    // What was printed since the last answer was read, and how many answers were read.
    std::string printedSinceReply_;
    std::int64_t replies_ = 0;
    // The last text question answered: its prompt, its command and the answers read then.
    struct TextAnswer {
        std::wstring prompt;
        std::size_t frames = 0;
        std::wstring command;
        std::int64_t replies = -1;
    } lastTextAnswer_;
    std::optional<JobFailure> failure_;
    std::int64_t cancelsAfterStop_ = 0;
    std::vector<CommandFrame> frames_;
    bool quitRequested_ = false;
    int32_t lastOutcome_ = 0;
    std::vector<AcApDocument*> pendingCloses_;
};

Editor& TheEditor();

// The longest a command may go on asking questions after the job stopped; a command that does
// not end on cancel is then given up on and the process ends with an error.
inline constexpr std::int64_t kMostCancelsAfterStop = 100000;
// The exit status of a process given up so.
inline constexpr int kGiveUpStatus = 3;

}  // namespace zun::cad
