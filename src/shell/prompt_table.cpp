// Reading prompt files into prompt tables, and looking prompts up by number.
//
// The reader takes the file in whole and widens the text after its header in one pass; the
// entries are views into that one block, each ended where its closing bar stood.
#include "shell/prompt_table.h"

#include <cstdio>
#include <cstring>

#include "platform/os/file_replace.h"
#include "platform/os/text.h"

namespace {

// The scrambling of prompt files: every byte is stored complemented, except this one value,
// which stands for itself.
constexpr uint8_t kReservedByte = 0xFF;
constexpr int32_t kLengthListStep = 20;
constexpr std::size_t kUnscrambleBlock = 16;
constexpr const char* kEntryTooLong = "Prompt error, prompt too many characters\n";

struct PromptState {
    std::unique_ptr<PromptTable> main;
    std::unique_ptr<PromptTable> dialog;
};

PromptState& Prompts() {
    static PromptState state;
    return state;
}

// The rest of a stream, unscrambled. A prompt file is a few tens of kilobytes and is read once,
// from start to end, so it is taken in whole and walked in memory rather than byte by byte; a
// read that fails leaves what came before it.
std::string ReadUnscrambled(std::FILE* stream) {
    std::string bytes;
    zun::os::ReadStreamContents(stream, bytes);
    // Unscrambled a block at a time, through a copy that the stores cannot change, so that the
    // compiler does a block with a few vector instructions.
    const auto plain = [](uint8_t stored) {
        return static_cast<uint8_t>(stored == kReservedByte ? stored : ~stored);
    };
    std::size_t at = 0;
    for (; at + kUnscrambleBlock <= bytes.size(); at += kUnscrambleBlock) {
        uint8_t block[kUnscrambleBlock];
        std::memcpy(block, bytes.data() + at, kUnscrambleBlock);
        for (uint8_t& stored : block) stored = plain(stored);
        std::memcpy(bytes.data() + at, block, kUnscrambleBlock);
    }
    for (; at < bytes.size(); ++at)
        bytes[at] = static_cast<char>(plain(static_cast<uint8_t>(bytes[at])));
    return bytes;
}

// Skips the "$" header lines; false when the text does not begin with one.
bool SkipHeader(std::string_view& rest) {
    if (rest.empty() || rest.front() != '$') return false;
    while (!rest.empty() && rest.front() == '$') {
        const std::size_t lineEnd = rest.find('\n');
        rest.remove_prefix(lineEnd == std::string_view::npos ? rest.size() : lineEnd + 1);
    }
    return true;
}

// The text of an entry in a double-byte code page, where a trail byte that reads as a bar stays
// inside the entry; false at the end of the text or when the entry is too long. `rest` starts
// after the opening bar and is left after the closing one.
bool TakeMultiByteEntry(std::string_view& rest, const CodePageInfo& codePage,
                        std::string_view& text, bool& tooLong) {
    const std::string_view start = rest;
    std::size_t size = 0;
    for (;;) {
        if (rest.empty()) return false;
        const auto byte = static_cast<uint8_t>(rest.front());
        rest.remove_prefix(1);
        if (byte == '|') break;
        const std::size_t width = IsDbcsLeadByte(byte, codePage) ? 2 : 1;
        if (width == 2) {
            if (rest.empty()) return false;
            rest.remove_prefix(1);
        }
        if (size + width > static_cast<std::size_t>(kPromptEntryLimit)) {
            tooLong = true;
            return false;
        }
        size += width;
    }
    text = start.substr(0, size);
    return true;
}

// The same in a single-byte code page: the text runs to the next bar.
bool TakeSingleByteEntry(std::string_view& rest, std::string_view& text, bool& tooLong) {
    const std::size_t bar = rest.find('|');
    const std::size_t size = bar == std::string_view::npos ? rest.size() : bar;
    if (size > static_cast<std::size_t>(kPromptEntryLimit)) {
        tooLong = true;
        return false;
    }
    if (bar == std::string_view::npos) return false;  // an unterminated last entry is dropped
    text = rest.substr(0, size);
    rest.remove_prefix(size + 1);
    return true;
}

}  // namespace

const CodePageInfo& ActiveCodePageInfo() {
    static const CodePageInfo info;  // code page 1252: one byte a character, no lead bytes
    return info;
}

int32_t IsDbcsLeadByte(uint8_t byte, const CodePageInfo& codePage) {
    for (int i = 0; i < 10; i += 2) {
        const uint8_t first = codePage.leadBytes[i], last = codePage.leadBytes[i + 1];
        if (first == 0 && last == 0) break;
        if (byte >= first && byte <= last) return 1;
    }
    return 0;
}

int32_t IsDbcsLeadByteAcp(uint8_t byte) {
    const CodePageInfo& info = ActiveCodePageInfo();
    if (info.maxCharSize == 1) return 1;
    return IsDbcsLeadByte(byte, info);
}

int32_t ReadPromptEntry(uint16_t& length, std::string_view& rest, std::string& texts,
                        const CodePageInfo& codePage) {
    const std::size_t opening = rest.find('|');
    if (opening == std::string_view::npos) return 0;
    rest.remove_prefix(opening + 1);

    std::string_view text;
    bool tooLong = false;
    const bool taken = codePage.maxCharSize > 1 ? TakeMultiByteEntry(rest, codePage, text, tooLong)
                                                : TakeSingleByteEntry(rest, text, tooLong);
    if (tooLong) std::fputs(kEntryTooLong, stdout);
    if (!taken) return 0;
    length = static_cast<uint16_t>(text.size() + 1);
    texts.append(text);
    texts.push_back('\0');
    return 1;
}

namespace {

// In a single-byte code page a character is a byte, so the text after the header is widened in
// one pass and the entries are found by their bars in the narrow text, at the same offsets. Each
// closing bar becomes its entry's terminator; what lies between the entries stays unused.
std::unique_ptr<PromptTable> ReadSingleByteEntries(std::string_view rest) {
    auto table = std::make_unique<PromptTable>();
    table->texts = zun::os::Cp1252ToWide(rest);
    for (std::size_t at = 0;;) {
        const std::size_t opening = rest.find('|', at);
        if (opening == std::string_view::npos) break;
        const std::size_t start = opening + 1;
        const std::size_t closing = rest.find('|', start);
        const std::size_t size =
            (closing == std::string_view::npos ? rest.size() : closing) - start;
        if (size > static_cast<std::size_t>(kPromptEntryLimit)) {
            std::fputs(kEntryTooLong, stdout);
            break;
        }
        if (closing == std::string_view::npos) break;  // an unterminated last entry is dropped
        table->texts[closing] = L'\0';
        table->entries.emplace_back(table->texts.data() + start, size);
        at = closing + 1;
    }
    table->count = static_cast<int32_t>(table->entries.size());
    return table;
}

// In a double-byte code page an entry's end depends on its lead bytes, so the entries are taken
// one by one.
std::unique_ptr<PromptTable> ReadMultiByteEntries(std::string_view rest,
                                                  const CodePageInfo& codePage) {
    std::vector<uint16_t> lengths;
    lengths.reserve(kLengthListStep);
    std::string texts;
    texts.reserve(rest.size());  // the texts are never longer than the file
    uint16_t length = 0;
    while (ReadPromptEntry(length, rest, texts, codePage)) lengths.push_back(length);

    auto table = std::make_unique<PromptTable>();
    table->count = static_cast<int32_t>(lengths.size());
    table->texts = zun::os::Cp1252ToWide(texts);  // the terminators stay terminators
    table->entries.reserve(lengths.size());
    std::size_t at = 0;
    for (const uint16_t size : lengths) {
        table->entries.emplace_back(table->texts.data() + at, size - 1);
        at += size;
    }
    return table;
}

}  // namespace

std::unique_ptr<PromptTable> LoadPromptTable(std::FILE* stream) {
    const CodePageInfo& codePage = ActiveCodePageInfo();
    const std::string plain = ReadUnscrambled(stream);
    std::string_view rest = plain;
    if (!SkipHeader(rest)) return nullptr;
    return codePage.maxCharSize > 1 ? ReadMultiByteEntries(rest, codePage)
                                    : ReadSingleByteEntries(rest);
}

const wchar_t* GetTablePrompt(const PromptTable* table, int32_t n) {
    if (!table) return kPromptTableMissing;
    if (n < 0 || n >= table->count) return kPromptOutOfRange;
    return table->entries[static_cast<std::size_t>(n)].data();
}

const wchar_t* GetPrompt(int32_t n) {
    return GetTablePrompt(Prompts().main.get(), n);
}

const wchar_t* GetDlgPrompt(int32_t n) {
    return GetTablePrompt(Prompts().dialog.get(), n);
}

void SetMainPromptTable(std::unique_ptr<PromptTable> table) {
    Prompts().main = std::move(table);
}

void SetDialogPromptTable(std::unique_ptr<PromptTable> table) {
    Prompts().dialog = std::move(table);
}

const PromptTable* MainPromptTable() {
    return Prompts().main.get();
}

const PromptTable* DialogPromptTable() {
    return Prompts().dialog.get();
}

void FreePromptTable(std::unique_ptr<PromptTable>& table) {
    table.reset();
}

void FreePromptTables() {
    FreePromptTable(Prompts().main);
    FreePromptTable(Prompts().dialog);
}

void ExpandNewlineEscapes(std::wstring& text) {
    for (std::size_t i = 0; i + 1 < text.size(); ++i) {
        if (text[i] == L'\\' && text[i + 1] == L'n') {
            text[i] = L'\n';
            text[i + 1] = L' ';
        }
    }
}

void UpperCaseNarrow(std::string& text) {
    for (char& c : text)
        if (c >= 'a' && c <= 'z') c = static_cast<char>(c - 'a' + 'A');
}
