// The module's two prompt tables: every text it shows, every keyword it reads and every
// configuration key lives in a prompt file outside the module and is asked for by number.
//
// A prompt file is stored scrambled byte by byte (each byte complemented, the byte 0xFF standing
// for itself). After unscrambling it opens with "$" header lines; then each entry stands between
// two bars, numbered from 0 in file order, at most 1024 bytes of code page 1252 text. Bytes
// outside the bars are ignored, and the reader interprets no escapes.
//
// Prompt texts may be used as formats; they come from a file a user can edit, so they are only
// ever handed to the type-checked formatter (`FormatPrompt`), never to a printf-style function.
#pragma once

#include <cstdint>
#include <cstdio>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "platform/os/format.h"

// The largest entry, in bytes of text without its terminator.
inline constexpr int32_t kPromptEntryLimit = 1024;

// What a lookup gives for an unloaded table and for a number outside the table.
inline constexpr const wchar_t* kPromptTableMissing = L"Prompt Table non-existent!";
inline constexpr const wchar_t* kPromptOutOfRange = L"Prompt out of range of table!";

struct PromptTable {
    int32_t count = 0;
    // Entry i is prompt number i; a terminator follows each.
    std::vector<std::wstring_view> entries;
    // The texts of a table read from a file in one block, each with its terminator, rather than
    // one block for each of its thousand entries; what stood between two entries stays there.
    std::wstring texts;

    PromptTable() = default;
    PromptTable(const PromptTable&) = delete;  // the entries point into `texts`
    PromptTable& operator=(const PromptTable&) = delete;
};

// A code page as the reader needs it: its largest character in bytes and up to five
// (first, last) ranges of lead bytes.
struct CodePageInfo {
    uint32_t maxCharSize = 1;
    uint8_t leadBytes[10] = {};
};

// The code page of prompt files and of the module's one-byte texts (1252, single-byte).
const CodePageInfo& ActiveCodePageInfo();

// Reads a whole prompt file from an open stream (the caller closes it). Null when the stream is
// no prompt file.
std::unique_ptr<PromptTable> LoadPromptTable(std::FILE* stream);
// Reads the next entry of `rest` (unscrambled text after the header) and leaves `rest` after it,
// appending its text and terminator to `texts` and its length (terminator included) to
// `length`; 1 when an entry was read, 0 at the end of the entries.
int32_t ReadPromptEntry(uint16_t& length, std::string_view& rest, std::string& texts,
                        const CodePageInfo& codePage);

// Entry n of the table, or one of the two fixed diagnostics.
const wchar_t* GetTablePrompt(const PromptTable* table, int32_t n);
// Main prompt n and dialog prompt n.
const wchar_t* GetPrompt(int32_t n);
const wchar_t* GetDlgPrompt(int32_t n);

// The module's tables: set once by the loaders at start-up, kept until unload.
void SetMainPromptTable(std::unique_ptr<PromptTable> table);
void SetDialogPromptTable(std::unique_ptr<PromptTable> table);
const PromptTable* MainPromptTable();
const PromptTable* DialogPromptTable();
// Frees a table with all its entries and leaves the pointer null; a null table is left alone.
void FreePromptTable(std::unique_ptr<PromptTable>& table);
void FreePromptTables();

int32_t IsDbcsLeadByte(uint8_t byte, const CodePageInfo& codePage);
// 1 in a single-byte code page (so a backslash always starts a control code); otherwise whether
// the byte is a lead byte of the active code page.
int32_t IsDbcsLeadByteAcp(uint8_t byte);

// Replaces each backslash-n pair of the text by a line feed and a blank.
void ExpandNewlineEscapes(std::wstring& text);
// Upper-cases a narrow (ASCII) text in place.
void UpperCaseNarrow(std::string& text);

// Main prompt n used as a format with the arguments. A conversion that does not fit its argument
// prints a marker instead and touches no memory.
template <typename... Args>
std::wstring FormatPrompt(int32_t n, const Args&... args) {
    return zun::os::Format(GetPrompt(n), args...);
}
template <typename... Args>
std::wstring FormatDlgPrompt(int32_t n, const Args&... args) {
    return zun::os::Format(GetDlgPrompt(n), args...);
}
