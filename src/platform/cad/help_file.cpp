// Help files; see help_file.h.
#include "platform/cad/help_file.h"

#include "platform/os/text.h"

namespace zun::cad {

namespace {

constexpr std::wstring_view kTopicMark = L"### ";
constexpr std::wstring_view kGroupMark = L"## ";
// Topic names of one group are listed on lines of about this many characters.
constexpr std::size_t kContentsWidth = 96;

std::vector<std::wstring_view> SplitLines(std::wstring_view text) {
    std::vector<std::wstring_view> lines;
    while (!text.empty()) {
        const std::size_t end = text.find(L'\n');
        std::wstring_view line = text.substr(0, end);
        if (!line.empty() && line.back() == L'\r') line.remove_suffix(1);
        lines.push_back(line);
        if (end == std::wstring_view::npos) break;
        text.remove_prefix(end + 1);
    }
    return lines;
}

bool IsHeading(std::wstring_view line) {
    return !line.empty() && line.front() == L'#';
}

// The topic a heading line opens, or empty.
std::wstring_view TopicOf(std::wstring_view line) {
    if (!line.starts_with(kTopicMark)) return {};
    line.remove_prefix(kTopicMark.size());
    return line.substr(0, line.find(L' '));
}

// Text as a terminal shows it: code marks dropped.
std::wstring Plain(std::wstring_view line) {
    std::wstring plain;
    for (const wchar_t c : line)
        if (c != L'`') plain += c;
    return plain;
}

}  // namespace

std::vector<std::wstring> HelpTopicLines(std::wstring_view text, std::wstring_view topic) {
    const std::vector<std::wstring_view> lines = SplitLines(text);
    const std::wstring wanted = zun::os::ToUpper(topic);
    std::vector<std::wstring> shown;
    bool inside = false;
    for (const std::wstring_view line : lines) {
        if (IsHeading(line)) {
            if (inside) break;
            const std::wstring_view name = TopicOf(line);
            inside = !name.empty() && zun::os::ToUpper(name) == wanted;
            if (inside) shown.push_back(Plain(line.substr(kTopicMark.size())));
            continue;
        }
        if (inside) shown.push_back(Plain(line));
    }
    while (!shown.empty() && shown.back().empty()) shown.pop_back();
    return shown;
}

std::vector<std::wstring> HelpContentsLines(std::wstring_view text) {
    std::vector<std::wstring> shown;
    bool introduction = true;
    std::wstring names;
    const auto flushNames = [&] {
        if (!names.empty()) shown.push_back(L"  " + names);
        names.clear();
    };
    for (const std::wstring_view line : SplitLines(text)) {
        if (line.starts_with(kGroupMark)) {
            introduction = false;
            flushNames();
            shown.push_back(Plain(line.substr(kGroupMark.size())) + L":");
        } else if (const std::wstring_view name = TopicOf(line); !name.empty()) {
            introduction = false;
            if (names.size() + name.size() + 1 > kContentsWidth) flushNames();
            names += (names.empty() ? L"" : L" ") + std::wstring(name);
        } else if (introduction) {
            shown.push_back(Plain(line.starts_with(L"# ") ? line.substr(2) : line));
        }
    }
    flushNames();
    return shown;
}

}  // namespace zun::cad
