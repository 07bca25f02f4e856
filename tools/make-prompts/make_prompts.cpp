// Builds a prompt file and its header of names from one prompt source.
//
// A prompt source has one prompt a line: `number  name  text`. The number is the prompt's place in
// the table, the name becomes a constant in the header, and the text runs to the end of the line.
// In the text `\n` stands for a line feed, `\t` for a tab and `\\` for a backslash; the prompt file
// itself holds no escapes. Blank lines and lines starting with `#` are ignored. Numbers that the
// source skips get empty texts.
//
// The prompt file is code page 1252 text, scrambled byte by byte: every byte is stored
// complemented, except that the stored byte 0xFF stands for itself (its complement, 0, never occurs
// in a text). It opens with "$" header lines; then each prompt stands between two bars, in number
// order, one a line.
//
// One table may be written in several sources (one for each feature); numbers and names must be
// unique across them.
//
// Usage: make-prompts PROMPT_FILE HEADER NAMESPACE SOURCE...
#include <cstdint>
#include <cstdio>
#include <fstream>
#include <iostream>
#include <map>
#include <set>
#include <sstream>
#include <string>
#include <vector>

namespace {

constexpr unsigned char kReservedByte = 0xFF;

struct Prompt {
    std::string name;
    std::string text;  // code page 1252
    int line = 0;
};

[[noreturn]] void Fail(const std::string& where, const std::string& what) {
    std::cerr << where << ": " << what << "\n";
    std::exit(1);
}

// The characters of code page 1252 that differ from Latin-1, at bytes 0x80 to 0x9F.
constexpr char32_t kCp1252High[32] = {
    0x20AC, 0,      0x201A, 0x0192, 0x201E, 0x2026, 0x2020, 0x2021, 0x02C6, 0x2030, 0x0160,
    0x2039, 0x0152, 0,      0x017D, 0,      0,      0x2018, 0x2019, 0x201C, 0x201D, 0x2022,
    0x2013, 0x2014, 0x02DC, 0x2122, 0x0161, 0x203A, 0x0153, 0,      0x017E, 0x0178};

bool ToCp1252(char32_t c, unsigned char& out) {
    if (c < 0x80 || (c >= 0xA0 && c <= 0xFF)) {
        out = static_cast<unsigned char>(c);
        return true;
    }
    for (int i = 0; i < 32; ++i) {
        if (kCp1252High[i] != 0 && kCp1252High[i] == c) {
            out = static_cast<unsigned char>(0x80 + i);
            return true;
        }
    }
    return false;
}

// Decodes UTF-8 and resolves the escapes; returns false on a character 1252 cannot hold.
bool ConvertText(const std::string& utf8, std::string& out, std::string& error) {
    for (std::size_t i = 0; i < utf8.size();) {
        auto byte = static_cast<unsigned char>(utf8[i]);
        char32_t c = byte;
        int extra = byte < 0x80 ? 0 : byte < 0xE0 ? 1 : byte < 0xF0 ? 2 : 3;
        if (byte >= 0x80) c = byte & (0x3F >> extra);
        if (i + extra >= utf8.size() + (extra ? 0 : 1)) {
            error = "truncated UTF-8";
            return false;
        }
        for (int k = 1; k <= extra; ++k) c = (c << 6) | (utf8[i + k] & 0x3F);
        i += extra + 1;
        if (c == '\\' && i < utf8.size()) {
            char next = utf8[i++];
            if (next == 'n') {
                out += '\n';
            } else if (next == 't') {
                out += '\t';
            } else if (next == '\\') {
                out += '\\';
            } else {
                error = std::string("unknown escape \\") + next;
                return false;
            }
            continue;
        }
        if (c == '|') {
            error = "a text cannot hold a bar";
            return false;
        }
        unsigned char mapped = 0;
        if (!ToCp1252(c, mapped) || mapped == 0xFF - kReservedByte) {
            error = "character outside code page 1252";
            return false;
        }
        out += static_cast<char>(mapped);
    }
    return true;
}

void ReadSource(const std::string& path, std::map<int, Prompt>& prompts,
                std::set<std::string>& names) {
    std::ifstream in(path);
    if (!in) Fail(path, "cannot be read");
    std::string line;
    for (int number = 1; std::getline(in, line); ++number) {
        if (!line.empty() && line.back() == '\r') line.pop_back();
        const std::string where = path + ":" + std::to_string(number);
        std::istringstream fields(line);
        std::string first;
        if (!(fields >> first) || first[0] == '#') continue;
        std::string name;
        if (!(fields >> name)) Fail(where, "a prompt needs a number, a name and a text");
        int index = 0;
        try {
            std::size_t used = 0;
            index = std::stoi(first, &used);
            if (used != first.size() || index < 0) throw std::invalid_argument(first);
        } catch (const std::exception&) {
            Fail(where, "bad prompt number " + first);
        }
        std::string rest;
        std::getline(fields, rest);
        const std::size_t start = rest.find_first_not_of(" \t");
        rest = start == std::string::npos ? "" : rest.substr(start);
        Prompt prompt{name, "", number};
        std::string error;
        if (!ConvertText(rest, prompt.text, error)) Fail(where, error);
        if (prompt.text.size() > 1024) Fail(where, "a text holds at most 1024 bytes");
        if (!prompts.emplace(index, prompt).second) Fail(where, "number used twice");
        if (!names.insert(name).second) Fail(where, "name used twice: " + name);
    }
}

std::string Scramble(const std::string& text) {
    std::string out = text;
    for (char& c : out) {
        auto byte = static_cast<unsigned char>(c);
        c = static_cast<char>(byte == kReservedByte ? byte : static_cast<unsigned char>(~byte));
    }
    return out;
}

void WritePromptFile(const std::string& path, const std::map<int, Prompt>& prompts) {
    std::string plain = "$ prompt file, generated; do not edit\n";
    const int count = prompts.empty() ? 0 : prompts.rbegin()->first + 1;
    for (int i = 0; i < count; ++i) {
        auto found = prompts.find(i);
        plain += "|" + (found == prompts.end() ? std::string() : found->second.text) + "|\n";
    }
    std::ofstream out(path, std::ios::binary);
    out << Scramble(plain);
    if (!out.flush()) Fail(path, "cannot be written");
}

void WriteHeader(const std::string& path, const std::map<int, Prompt>& prompts,
                 const std::string& space) {
    std::ofstream out(path);
    out << "// Prompt numbers by name, generated from the prompt source; do not edit.\n"
        << "#pragma once\n\nnamespace " << space << " {\n\n";
    for (const auto& [number, prompt] : prompts)
        out << "inline constexpr int k" << prompt.name << " = " << number << ";\n";
    // A table read from a file that holds fewer entries was cut short.
    const int count = prompts.empty() ? 0 : prompts.rbegin()->first + 1;
    out << "\n// Entries of the prompt file the build writes.\n"
        << "inline constexpr int kTableEntries = " << count << ";\n";
    out << "\n}  // namespace " << space << "\n";
    if (!out.flush()) Fail(path, "cannot be written");
}

}  // namespace

int main(int argc, char** argv) {
    if (argc < 5) {
        std::cerr << "usage: make-prompts PROMPT_FILE HEADER NAMESPACE SOURCE...\n";
        return 2;
    }
    std::map<int, Prompt> prompts;
    std::set<std::string> names;
    for (int i = 4; i < argc; ++i) ReadSource(argv[i], prompts, names);
    WritePromptFile(argv[1], prompts);
    WriteHeader(argv[2], prompts, argv[3]);
    return 0;
}
