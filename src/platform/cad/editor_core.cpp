// The editor: output, questions, the job's state and the command loop; see editor_core.h.
#include "platform/cad/editor_core.h"

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <exception>

#include "platform/cad/command_stack.h"
#include "platform/cad/document_manager.h"
#include "platform/cad/editor_reactor.h"
#include "platform/cad/editor_text.h"
#include "platform/cad/lisp_functions.h"
#include "platform/os/file_replace.h"

namespace zun::cad {

namespace {

constexpr std::wstring_view kCommandPrompt = L"Command: ";
constexpr std::string_view kCancelEcho = "*Cancel*";
// "?" at the command prompt asks for help, as on CAD command lines.
constexpr std::wstring_view kHelpAlias = L"?";
constexpr std::wstring_view kHelpCommand = L"HELP";
// How a command ended, in the host's result codes.
constexpr int32_t kOutcomeEnded = 5100;
constexpr int32_t kOutcomeCancelled = -5002;
constexpr int32_t kOutcomeFailed = -5001;

// The last line of a prompt (what an interactive source shows) and what comes before it.
void SplitPrompt(std::wstring_view prompt, std::wstring_view& before, std::wstring_view& line) {
    const auto lastBreak = prompt.find_last_of(L'\n');
    if (lastBreak == std::wstring_view::npos) {
        before = {};
        line = prompt;
    } else {
        before = prompt.substr(0, lastBreak + 1);
        line = prompt.substr(lastBreak + 1);
    }
}

// A stdout console, used until the program installs its own.
class StandardOutput : public ConsoleOutput {
public:
    void Write(std::string_view text) override {
        std::fwrite(text.data(), 1, text.size(), stdout);
        std::fflush(stdout);
    }
};

StandardOutput& DefaultOutput() {
    static StandardOutput output;
    return output;
}

// Strips the prefixes a command name may carry: "_" (global name), "." (the host's own
// command), "'" (transparent use).
std::wstring_view BareCommandName(std::wstring_view name, bool& hostOnly) {
    hostOnly = false;
    while (!name.empty() &&
           (name.front() == L'_' || name.front() == L'.' || name.front() == L'\'')) {
        if (name.front() == L'.') hostOnly = true;
        name.remove_prefix(1);
    }
    return name;
}

AcEdCommand* LookupCommand(std::wstring_view typed, bool& hostOnly) {
    std::wstring name(BareCommandName(typed, hostOnly));
    if (name.empty()) return nullptr;
    if (name == kHelpAlias) name = kHelpCommand;
    AcEdCommand* command = acedRegCmds->lookupCmd(name.c_str());
    if (command && hostOnly && std::wstring_view(command->groupName()) != kHostCommandGroup) {
        // "." names the host's own command even when a module has one of the same name.
        for (const AcEdCommand* each : acedRegCmds->commands())
            if (std::wstring_view(each->groupName()) == kHostCommandGroup &&
                AsciiUpper(std::wstring_view(each->globalName())) == AsciiUpper(name))
                return const_cast<AcEdCommand*>(each);
        return nullptr;
    }
    return command;
}

// A file that cannot be written stops the job, whichever writer met the failure.
void StopAtWriteFailure(const std::filesystem::path& target, std::error_code error) {
    TheEditor().Stop("cannot write " + target.string() + ": " + error.message());
}

}  // namespace

std::string JobFailure::Text() const {
    if (origin.file.empty()) return message;
    return origin.file + ":" + std::to_string(origin.line) + ": " + message;
}

Editor::Editor() : output_(&DefaultOutput()) {
    os::SetWriteFailureHandler(StopAtWriteFailure);
}

void Editor::WriteOut(std::string_view text) {
    if (text.empty()) return;
    output_->Write(text);
    constexpr std::size_t kKeptOutput = 4096;  // enough for the last lines of a reason
    printedSinceReply_ += text;
    if (printedSinceReply_.size() > kKeptOutput)
        printedSinceReply_.erase(0, printedSinceReply_.size() - kKeptOutput);
    atLineStart_ = text.back() == '\n';
}

void Editor::Print(std::wstring_view text) {
    WriteOut(Utf8FromWide(text));
}
void Editor::Print(std::string_view utf8) {
    WriteOut(utf8);
}

void Editor::PrintLine(std::wstring_view text) {
    PrintLine(std::string_view(Utf8FromWide(text)));
}

void Editor::PrintLine(std::string_view utf8) {
    if (!atLineStart_) WriteOut("\n");
    WriteOut(utf8);
    WriteOut("\n");
}

bool Editor::Interactive() const {
    const AnswerSource* source = input_.Current();
    return source && source->IsInteractive();
}

Reply Editor::ReadReply(std::wstring_view prompt, bool blanksEnd) {
    std::wstring_view before, line;
    SplitPrompt(prompt, before, line);
    // One line end is implied at the start of a line.
    if (!before.empty() && before.front() == L'\n' && atLineStart_) before.remove_prefix(1);
    Print(before);
    const bool typed = input_.HasTyped();
    AnswerSource* source = input_.Current();
    const bool transcript = typed || !source || source->NeedsTranscript();
    const std::string lineText = Utf8FromWide(line);
    if (transcript) Print(line);
    Answer answer = input_.Next(lineText, blanksEnd);
    if (!transcript) atLineStart_ = true;  // the terminal ended the line
    ++replies_;
    Reply reply;
    reply.origin = answer.origin;
    if (!answer.origin.file.empty()) lastOrigin_ = answer.origin;
    switch (answer.kind) {
        case Answer::Kind::kText:
            reply.kind = Answer::Kind::kText;
            reply.text = std::move(answer.text);
            if (transcript) WriteOut(reply.text + "\n");
            break;
        case Answer::Kind::kEnter:
            reply.kind = Answer::Kind::kEnter;
            if (transcript) WriteOut("\n");
            break;
        case Answer::Kind::kCancel:
            reply.kind = Answer::Kind::kCancel;
            if (transcript) WriteOut(std::string(kCancelEcho) + "\n");
            break;
        case Answer::Kind::kError:
            if (transcript) WriteOut("\n");
            Stop(answer.origin, answer.text);
            reply.kind = Answer::Kind::kCancel;
            break;
        case Answer::Kind::kEnd:
            if (transcript) WriteOut("\n");
            reply.kind = Answer::Kind::kEnd;
            break;
    }
    printedSinceReply_.clear();
    return reply;
}

Reply Editor::Ask(std::wstring_view prompt, bool blanksEnd) {
    for (;;) {
        if (Stopped()) {
            if (++cancelsAfterStop_ > kMostCancelsAfterStop) {
                std::fflush(stdout);
                std::fprintf(stderr, "%s\nthe command running then does not end on cancel\n",
                             failure_->Text().c_str());
                std::fflush(stderr);
                std::_Exit(kGiveUpStatus);
            }
            if (CommandFrame* frame = CurrentFrame()) frame->cancelled = true;
            Reply cancel;
            cancel.origin = lastOrigin_;
            return cancel;
        }
        ++questionDepth_;
        Reply reply = ReadReply(prompt, blanksEnd);
        --questionDepth_;
        if (reply.kind == Answer::Kind::kEnd) {
            Stop(reply.origin, reply.origin.file.empty() ? "the input ends inside a question"
                                                         : "the script ends inside a question");
            reply.kind = Answer::Kind::kCancel;
        }
        if (reply.kind == Answer::Kind::kCancel) {
            if (CommandFrame* frame = CurrentFrame()) frame->cancelled = true;
            return reply;
        }
        if (reply.kind == Answer::Kind::kText && reply.text.size() > 1 && reply.text[0] == '\'') {
            RunTransparent(reply);  // then the question is asked again
            continue;
        }
        return reply;
    }
}

bool Editor::RunTransparent(const Reply& reply) {
    const std::wstring name = WideFromUtf8(reply.text);
    bool hostOnly = false;
    AcEdCommand* command = LookupCommand(name, hostOnly);
    if (!command) {
        Refuse(reply,
               L"Unknown command \"" + std::wstring(BareCommandName(name, hostOnly)) + L"\".");
        return false;
    }
    if (!(command->commandFlags() & ACRX_CMD_TRANSPARENT)) {
        Refuse(reply, L"** The command " + std::wstring(command->globalName()) +
                          L" may not be invoked transparently **");
        return false;
    }
    return RunCommand(name, true);
}

bool Editor::Refuse(const Reply& reply, std::wstring_view why) {
    if (Interactive() && !input_.HasTyped()) {
        PrintLine(why);
        return true;
    }
    std::string message = "refused answer";
    if (reply.kind == Answer::Kind::kText) message += " \"" + reply.text + "\"";
    if (reply.kind == Answer::Kind::kEnter) message += " (Enter)";
    message += ": " + Utf8FromWide(why);
    Stop(reply.origin.file.empty() ? lastOrigin_ : reply.origin, message);
    return false;
}

namespace {

// A question without the default it offers ("Raster file <a.tif>: " asks what "Raster file: "
// asks).
std::wstring QuestionWithoutDefault(std::wstring_view prompt) {
    const std::size_t close = prompt.rfind(L'>');
    const std::size_t open = close == std::wstring_view::npos ? close : prompt.rfind(L'<', close);
    if (open == std::wstring_view::npos) return std::wstring(prompt);
    return std::wstring(prompt.substr(0, open)) + std::wstring(prompt.substr(close + 1));
}

}  // namespace

void Editor::NoteTextAnswer(std::wstring_view prompt) {
    const CommandFrame* frame = frames_.empty() ? nullptr : &frames_.back();
    lastTextAnswer_ = {QuestionWithoutDefault(prompt), frames_.size(),
                       frame ? frame->globalName : L"", replies_};
}

bool Editor::StopIfAskedAgain(std::wstring_view prompt) {
    if (Stopped() || Interactive() || input_.HasTyped()) return false;
    const CommandFrame* frame = frames_.empty() ? nullptr : &frames_.back();
    const TextAnswer& last = lastTextAnswer_;
    if (last.replies != replies_ || last.prompt != QuestionWithoutDefault(prompt) ||
        last.frames != frames_.size() || last.command != (frame ? frame->globalName : L""))
        return false;
    // The reason is the last line printed since the answer.
    const std::string_view reason = LastLinePrinted();
    if (reason.empty()) return false;
    Stop(std::string(reason));
    return true;
}

std::string_view Editor::FirstLinePrinted() const {
    const std::string_view printed = printedSinceReply_;
    const std::size_t start = printed.find_first_not_of(" \n");
    if (start == std::string_view::npos) return {};
    return TrimBlanks(printed.substr(start, printed.find('\n', start) - start));
}

std::string_view Editor::LastLinePrinted() const {
    std::string_view printed = printedSinceReply_;
    while (!printed.empty() && (printed.back() == '\n' || printed.back() == ' '))
        printed.remove_suffix(1);
    const std::size_t lineStart = printed.find_last_of('\n');
    return TrimBlanks(lineStart == std::string_view::npos ? printed
                                                          : printed.substr(lineStart + 1));
}

void Editor::Stop(const AnswerOrigin& origin, std::string message) {
    if (Stopped()) return;
    input_.DropTyped();
    if (CommandFrame* frame = CurrentFrame()) frame->cancelled = true;
    JobFailure failure{origin, std::move(message)};
    if (Interactive()) {
        // Said once: a command that printed its reason and then failed with it ("reason", or
        // "first reason: reason") is not echoed.
        const std::string last(LastLinePrinted());
        const std::string& message = failure.message;
        const bool said = !last.empty() && (last == message || last == message + "." ||
                                            message.ends_with(": " + last));
        if (!said) PrintLine(failure.Text());
        return;  // the terminal goes on
    }
    failure_ = std::move(failure);
    cancelsAfterStop_ = 0;
}

void Editor::CommandFailed(std::string message) {
    if (CommandFrame* frame = CurrentFrame()) frame->failed = true;
    Stop(std::move(message));
}

void Editor::RunCommandLoop() {
    quitRequested_ = false;
    while (!quitRequested_ && !Stopped()) {
        // The command prompt always starts a line of its own, whatever the last command printed.
        if (!atLineStart_) WriteOut("\n");
        if (!input_.HasTyped())
            if (AnswerSource* source = input_.Current()) source->PassOverAnswersIfAsked();
        Reply reply = ReadReply(kCommandPrompt, true);
        if (reply.kind == Answer::Kind::kEnd) return;
        if (reply.kind != Answer::Kind::kText) continue;
        Execute(reply.text);
    }
}

bool Editor::Execute(std::string_view line) {
    const auto text = TrimBlanks(line);
    if (text.empty()) return true;
    if (text.front() == '(') return CallLispExpression(text);
    // As on a CAD command line, a blank ends the command name; what follows it answers the
    // command's questions ("HELP GERASE").
    const std::size_t blank = text.find_first_of(" \t");
    const std::wstring name = WideFromUtf8(text.substr(0, blank));
    if (blank != std::string_view::npos) input_.Type(TrimBlanks(text.substr(blank + 1)));
    if (RunCommand(name, false)) return true;
    input_.DropTyped();  // the answers of a command that did not run
    return false;
}

bool Editor::RunCommand(std::wstring_view typed, bool transparent, bool byCode) {
    bool hostOnly = false;
    AcEdCommand* command = LookupCommand(typed, hostOnly);
    if (!command) {
        // A LISP function defined as a command ("C:NAME") runs like one.
        const std::wstring bare(BareCommandName(typed, hostOnly));
        if (!hostOnly && CallLispCommand(bare)) return true;
        const std::wstring message = L"Unknown command \"" + AsciiUpper(bare) + L"\".";
        if (Interactive() || byCode) {
            PrintLine(message);
        } else {
            Stop("unknown command " + Utf8FromWide(AsciiUpper(bare)));
        }
        return false;
    }
    const std::wstring global = command->globalName();
    frames_.push_back({global, transparent, false, false});
    AcApDocument* document = acDocManager->curDocument();
    const bool locks = document != nullptr;
    if (locks)
        acDocManager->lockDocument(document,
                                   transparent ? AcAp::kProtectedAutoWrite : AcAp::kAutoWrite,
                                   global.c_str(), command->localName());
    acedEditor->notify([&](AcEditorReactor& r) { r.commandWillStart(global.c_str()); });
    bool threw = false;
    try {
        command->functionAddr()();
    } catch (const std::exception& error) {
        threw = true;
        PrintLine("; error: " + std::string(error.what()));
    } catch (...) {
        threw = true;
        PrintLine("; error: an exception ended the command");
    }
    const CommandFrame frame = frames_.back();
    frames_.pop_back();
    // The document may have been closed by the command (CLOSE).
    if (locks && acDocManager->IsOpen(document)) acDocManager->unlockDocument(document);
    lastOutcome_ = threw || frame.failed ? kOutcomeFailed
                   : frame.cancelled     ? kOutcomeCancelled
                                         : kOutcomeEnded;
    if (threw || frame.failed) {
        acedEditor->notify([&](AcEditorReactor& r) { r.commandFailed(global.c_str()); });
    } else if (frame.cancelled) {
        acedEditor->notify([&](AcEditorReactor& r) { r.commandCancelled(global.c_str()); });
    } else {
        acedEditor->notify([&](AcEditorReactor& r) { r.commandEnded(global.c_str()); });
    }
    if (threw && !Interactive()) Stop("the command " + Utf8FromWide(global) + " failed");
    if (frames_.empty() && !pendingCloses_.empty()) {
        const std::vector<AcApDocument*> closing = std::move(pendingCloses_);
        pendingCloses_.clear();
        for (AcApDocument* each : closing)
            if (acDocManager->IsOpen(each)) acDocManager->Close(each);
    }
    return true;
}

void Editor::ScheduleClose(AcApDocument* document) {
    if (std::find(pendingCloses_.begin(), pendingCloses_.end(), document) == pendingCloses_.end())
        pendingCloses_.push_back(document);
}

Editor& TheEditor() {
    static Editor editor;
    return editor;
}

}  // namespace zun::cad
