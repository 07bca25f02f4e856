// Reading numbers, points and keywords; see input_parse.h.
#include "platform/cad/input_parse.h"

#include <locale.h>
#include <cerrno>
#include <cmath>
#include <cstdlib>
#include <numbers>

#include "platform/cad/editor_text.h"

namespace zun::cad {

namespace {

constexpr double kDegreesToRadians = std::numbers::pi / 180.0;

// strtod in the C locale, whatever the process locale is.
double StrtodC(const char* text, char** end) {
    static locale_t cLocale = newlocale(LC_NUMERIC_MASK, "C", nullptr);
    return strtod_l(text, end, cLocale);
}

std::vector<std::string_view> SplitCommas(std::string_view text) {
    std::vector<std::string_view> parts;
    std::size_t start = 0;
    for (;;) {
        const auto comma = text.find(',', start);
        parts.push_back(
            text.substr(start, comma == std::string_view::npos ? comma : comma - start));
        if (comma == std::string_view::npos) return parts;
        start = comma + 1;
    }
}

// The capital letters of a keyword, in order.
std::wstring Abbreviation(std::wstring_view word) {
    std::wstring capitals;
    for (wchar_t c : word)
        if ((c >= L'A' && c <= L'Z') || (c >= L'0' && c <= L'9' && !capitals.empty()))
            capitals += c;
    return capitals;
}

// The shortest prefix that chooses the word: up to and including its last capital letter.
std::size_t ShortestPrefix(std::wstring_view word) {
    std::size_t last = std::wstring_view::npos;
    for (std::size_t i = 0; i < word.size(); ++i)
        if (word[i] >= L'A' && word[i] <= L'Z') last = i;
    return last == std::wstring_view::npos ? word.size() : last + 1;
}

bool ChoosesWord(std::wstring_view word, std::wstring_view answer) {
    const std::wstring upperWord = AsciiUpper(word);
    const std::wstring upperAnswer = AsciiUpper(answer);
    if (upperAnswer.empty()) return false;
    if (upperAnswer == upperWord) return true;
    const std::wstring capitals = Abbreviation(word);
    if (!capitals.empty() && capitals.size() < word.size() && upperAnswer == capitals) return true;
    return upperAnswer.size() >= ShortestPrefix(word) && upperAnswer.size() <= upperWord.size() &&
           upperWord.compare(0, upperAnswer.size(), upperAnswer) == 0;
}

}  // namespace

std::optional<double> ParseNumber(std::string_view text) {
    const std::string copy(TrimBlanks(text));
    if (copy.empty()) return std::nullopt;
    char* end = nullptr;
    errno = 0;
    const double value = StrtodC(copy.c_str(), &end);
    if (end == copy.c_str() || *end != '\0' || errno == ERANGE || !std::isfinite(value))
        return std::nullopt;
    return value;
}

std::optional<ParsedPoint> ParsePoint(std::string_view text, const AcGePoint3d& lastPoint) {
    text = TrimBlanks(text);
    ParsedPoint parsed;
    bool relative = false;
    if (!text.empty() && text.front() == '@') {
        relative = true;
        text.remove_prefix(1);
        if (TrimBlanks(text).empty()) {
            parsed.point = lastPoint;
            return parsed;
        }
    } else if (!text.empty() && text.front() == '*') {
        parsed.world = true;
        text.remove_prefix(1);
    }
    const auto angleMark = text.find('<');
    if (angleMark != std::string_view::npos) {
        const auto distance = ParseNumber(text.substr(0, angleMark));
        const auto angle = ParseNumber(text.substr(angleMark + 1));
        if (!distance || !angle) return std::nullopt;
        const double radians = *angle * kDegreesToRadians;
        parsed.point = AcGePoint3d(*distance * std::cos(radians), *distance * std::sin(radians), 0);
    } else {
        const auto parts = SplitCommas(text);
        if (parts.size() < 2 || parts.size() > 3) return std::nullopt;
        double values[3] = {0, 0, 0};
        for (std::size_t i = 0; i < parts.size(); ++i) {
            const auto value = ParseNumber(parts[i]);
            if (!value) return std::nullopt;
            values[i] = *value;
        }
        parsed.point = AcGePoint3d(values[0], values[1], values[2]);
        parsed.hasZ = parts.size() == 3;
    }
    if (relative) {
        parsed.point = AcGePoint3d(lastPoint.x + parsed.point.x, lastPoint.y + parsed.point.y,
                                   lastPoint.z + parsed.point.z);
        parsed.hasZ = true;
    }
    return parsed;
}

std::vector<Keyword> ParseKeywordList(std::wstring_view list) {
    std::vector<std::wstring> locals, globals;
    bool inGlobals = false;
    std::size_t at = 0;
    while (at < list.size()) {
        while (at < list.size() && (list[at] == L' ' || list[at] == L'\t')) ++at;
        if (at >= list.size()) break;
        auto end = list.find_first_of(L" \t", at);
        if (end == std::wstring_view::npos) end = list.size();
        std::wstring word(list.substr(at, end - at));
        at = end;
        if (word == L"_") {
            inGlobals = true;
            continue;
        }
        if (!inGlobals && word.size() > 1 && word.front() == L'_') {
            // "_Global" glued to the separator.
            inGlobals = true;
            word.erase(0, 1);
        }
        (inGlobals ? globals : locals).push_back(std::move(word));
    }
    std::vector<Keyword> keywords;
    for (std::size_t i = 0; i < locals.size(); ++i)
        keywords.push_back({locals[i], globals.size() == locals.size() ? globals[i] : locals[i]});
    return keywords;
}

const Keyword* MatchKeyword(const std::vector<Keyword>& keywords, std::wstring_view answer) {
    const bool global = !answer.empty() && answer.front() == L'_';
    if (global) answer.remove_prefix(1);
    const std::wstring upper = AsciiUpper(answer);
    for (const Keyword& keyword : keywords)
        if (AsciiUpper(global ? keyword.global : keyword.local) == upper) return &keyword;
    for (const Keyword& keyword : keywords)
        if (ChoosesWord(global ? keyword.global : keyword.local, answer)) return &keyword;
    return nullptr;
}

}  // namespace zun::cad
