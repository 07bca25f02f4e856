// Reading prompt files into prompt tables, and looking prompts up by number.
//
// The reader walks the file once. Entry texts are appended to one string as they are found and
// their lengths to a small list, so the number of entries need not be known in advance; at the
// end the texts are converted to wide text in one pass.
#include "shell/prompt_table.h"

#include <cstdio>

#include "platform/os/text.h"

namespace {

// The scrambling of prompt files: every byte is stored complemented, except this one value,
// which stands for itself.
constexpr uint8_t kReservedByte = 0xFF;
constexpr int32_t kLengthListStep = 20;

struct PromptState {
    std::unique_ptr<PromptTable> main;
    std::unique_ptr<PromptTable> dialog;
};

PromptState& Prompts() {
    static PromptState state;
    return state;
}

// The next unscrambled byte, or EOF. A prompt file is read by one thread from start to end, so
// the stream's lock is not taken for each of its bytes.
int ReadByte(std::FILE* stream) {
    const int stored = getc_unlocked(stream);
    if (stored == EOF) return EOF;
    const auto byte = static_cast<uint8_t>(stored);
    return byte == kReservedByte ? byte : static_cast<uint8_t>(~byte);
}

// Pushes an unscrambled byte back as it was stored.
void UnreadByte(int byte, std::FILE* stream) {
    if (byte == EOF) return;
    const auto plain = static_cast<uint8_t>(byte);
    std::ungetc(plain == kReservedByte ? plain : static_cast<uint8_t>(~plain), stream);
}

// Skips the "$" header lines; false when the file does not begin with one.
bool SkipHeader(std::FILE* stream) {
    int byte = ReadByte(stream);
    if (byte != '$') return false;
    while (byte == '$') {
        do {
            byte = ReadByte(stream);
        } while (byte != EOF && byte != '\n');
        if (byte == EOF) return true;
        byte = ReadByte(stream);
    }
    UnreadByte(byte, stream);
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

int32_t ReadPromptEntry(uint16_t& length, std::FILE* stream, std::string& texts,
                        const CodePageInfo& codePage) {
    int byte;
    do {
        byte = ReadByte(stream);
        if (byte == EOF) return 0;
    } while (byte != '|');

    // An entry is held on the stack while it is read: it has at most kPromptEntryLimit bytes.
    char text[kPromptEntryLimit];
    std::size_t size = 0;
    const auto tooLong = [&](std::size_t extra) {
        if (size + extra <= static_cast<std::size_t>(kPromptEntryLimit)) return false;
        std::fputs("Prompt error, prompt too many characters\n", stdout);
        return true;
    };
    for (;;) {
        byte = ReadByte(stream);
        if (byte == EOF) return 0;  // an unterminated last entry is dropped
        if (byte == '|') break;
        if (codePage.maxCharSize > 1 && IsDbcsLeadByte(static_cast<uint8_t>(byte), codePage)) {
            const int trail = ReadByte(stream);
            if (trail == EOF) return 0;
            if (tooLong(2)) return 0;
            text[size++] = static_cast<char>(byte);
            text[size++] = static_cast<char>(trail);
            continue;
        }
        if (tooLong(1)) return 0;
        text[size++] = static_cast<char>(byte);
    }
    length = static_cast<uint16_t>(size + 1);
    texts.append(text, size);
    texts.push_back('\0');
    return 1;
}

std::unique_ptr<PromptTable> LoadPromptTable(std::FILE* stream) {
    const CodePageInfo& codePage = ActiveCodePageInfo();
    if (!SkipHeader(stream)) return nullptr;

    std::vector<uint16_t> lengths;
    lengths.reserve(kLengthListStep);
    std::string texts;
    uint16_t length = 0;
    while (ReadPromptEntry(length, stream, texts, codePage)) lengths.push_back(length);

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
