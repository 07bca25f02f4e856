// Scripts, answer lists and the input queue; see input_queue.h.
#include "platform/cad/input_queue.h"

#include <filesystem>

#include "platform/cad/editor_text.h"
#include "platform/os/file_replace.h"

namespace zun::cad {

namespace {

// Splits text into lines, dropping the CR of CRLF line ends.
std::vector<std::string> SplitLines(const std::string& text) {
    std::vector<std::string> lines;
    std::size_t start = 0;
    while (start < text.size()) {
        auto end = text.find('\n', start);
        if (end == std::string::npos) end = text.size();
        std::string line = text.substr(start, end - start);
        if (!line.empty() && line.back() == '\r') line.pop_back();
        lines.push_back(std::move(line));
        start = end + 1;
    }
    return lines;
}

// Removes a comment: the whole line when it starts with ";", else from " ;" on.
std::string_view StripComment(std::string_view line) {
    const auto text = TrimBlanks(line);
    if (!text.empty() && text.front() == ';') return {};
    for (std::size_t i = 1; i < line.size(); ++i)
        if (line[i] == ';' && (line[i - 1] == ' ' || line[i - 1] == '\t')) return line.substr(0, i);
    return line;
}

bool IsCommentLine(std::string_view line) {
    const auto text = TrimBlanks(line);
    return !text.empty() && text.front() == ';';
}

// "?TEXT": an answer only if a question is asked. A lone "?" is an answer of its own.
constexpr char kIfAsked = '?';
bool IsAnswerIfAsked(std::string_view line) {
    const auto text = TrimBlanks(StripComment(line));
    return text.size() > 1 && text.front() == kIfAsked;
}

// A file argument as the shell sees it: a relative name is relative to the working folder, so it
// is given whole, and file prompts and dialogs take it where the shell would.
std::string FileArgument(const std::string& argument) {
    if (argument.empty()) return argument;
    const std::filesystem::path path(argument);
    if (path.is_absolute()) return argument;
    std::error_code error;
    const std::filesystem::path folder = std::filesystem::current_path(error);
    if (error) return argument;
    return (folder / path).lexically_normal().string();
}

}  // namespace

ScriptSource::ScriptSource(std::string name, std::string text, std::vector<std::string> arguments)
    : name_(std::move(name)), lines_(SplitLines(text)), arguments_(std::move(arguments)) {}

std::unique_ptr<ScriptSource> ScriptSource::FromFile(const std::string& path,
                                                     std::vector<std::string> arguments,
                                                     std::string& error) {
    std::error_code folderError;
    if (std::filesystem::is_directory(path, folderError)) {
        error = "cannot read the script " + path + ": it is a folder";
        return nullptr;
    }
    // Read through the C library: a file stream would set up a locale for this one read.
    std::string text;
    if (os::ReadFileContents(path, text)) {
        error = "cannot read the script " + path;
        return nullptr;
    }
    return std::make_unique<ScriptSource>(path, std::move(text), std::move(arguments));
}

Answer ScriptSource::Next(std::string_view) {
    while (line_ < static_cast<std::int32_t>(lines_.size())) {
        const std::string& raw = lines_[line_++];
        Answer answer;
        answer.origin = {name_, line_};
        if (IsCommentLine(raw)) continue;
        auto text = TrimBlanks(StripComment(raw));
        if (IsAnswerIfAsked(text)) text = TrimBlanks(text.substr(1));
        // Arguments: $N (one or more digits) and $$.
        std::string expanded;
        for (std::size_t i = 0; i < text.size(); ++i) {
            if (text[i] != '$' || i + 1 >= text.size()) {
                expanded += text[i];
                continue;
            }
            if (text[i + 1] == '$') {
                expanded += '$';
                ++i;
                continue;
            }
            const bool file = text[i + 1] == '@';
            std::size_t digits = file ? i + 2 : i + 1;
            const std::size_t first = digits;
            std::size_t number = 0;
            while (digits < text.size() && text[digits] >= '0' && text[digits] <= '9' &&
                   number < 1000)
                number = number * 10 + static_cast<std::size_t>(text[digits++] - '0');
            if (digits == first) {
                expanded += '$';
                continue;
            }
            if (number == 0 || number > arguments_.size()) {
                answer.kind = Answer::Kind::kError;
                answer.text = "the script has no argument $" + std::to_string(number);
                return answer;
            }
            expanded += file ? FileArgument(arguments_[number - 1]) : arguments_[number - 1];
            i = digits - 1;
        }
        if (expanded.empty()) {
            answer.kind = Answer::Kind::kEnter;
        } else if (expanded == kCancelWord) {
            answer.kind = Answer::Kind::kCancel;
        } else {
            answer.kind = Answer::Kind::kText;
            answer.text = std::move(expanded);
        }
        return answer;
    }
    Answer end;
    end.kind = Answer::Kind::kEnd;
    end.origin = {name_, static_cast<std::int32_t>(lines_.size()) + 1};
    return end;
}

void ScriptSource::PassOverAnswersIfAsked() {
    while (line_ < static_cast<std::int32_t>(lines_.size()) &&
           (IsCommentLine(lines_[line_]) || IsAnswerIfAsked(lines_[line_])))
        ++line_;
}

Answer ListSource::Next(std::string_view) {
    if (next_ < answers_.size()) return answers_[next_++];
    Answer cancel;
    cancel.kind = Answer::Kind::kCancel;
    return cancel;
}

Answer InputQueue::Next(std::string_view prompt, bool blanksEnd) {
    if (!typed_.empty()) {
        const auto end = typed_.find_first_of(blanksEnd ? " \n" : "\n");
        Answer answer;
        answer.text = typed_.substr(0, end);
        typed_.erase(0, end == std::string::npos ? typed_.size() : end + 1);
        answer.kind = answer.text.empty() ? Answer::Kind::kEnter : Answer::Kind::kText;
        return answer;
    }
    AnswerSource* source = Current();
    if (!source) return Answer{};
    return source->Next(prompt);
}

}  // namespace zun::cad
