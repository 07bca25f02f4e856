// Prompt files: header, bars, limits and lookups, read from small scrambled files made here.
#include <gtest/gtest.h>

#include <unistd.h>

#include <cstdio>
#include <string>

#include "platform/os/text.h"
#include "shell/prompt_table.h"

namespace {

// A stream holding `plain` as a prompt file stores it (every byte complemented but 0xFF).
std::FILE* PromptFile(const std::string& plain) {
    std::FILE* file = std::tmpfile();
    for (const char c : plain) {
        const auto byte = static_cast<unsigned char>(c);
        std::fputc(byte == 0xFF ? byte : static_cast<unsigned char>(~byte), file);
    }
    std::rewind(file);
    return file;
}

std::unique_ptr<PromptTable> Load(const std::string& plain) {
    std::FILE* file = PromptFile(plain);
    auto table = LoadPromptTable(file);
    std::fclose(file);
    return table;
}

TEST(PromptFile, EntriesStandBetweenBarsAndTextOutsideIsIgnored) {
    const auto table = Load("$ header\n$ second header\n12 |a| comment |b|\n|two\nlines|");
    ASSERT_TRUE(table);
    ASSERT_EQ(table->count, 3);
    EXPECT_STREQ(GetTablePrompt(table.get(), 0), L"a");
    EXPECT_STREQ(GetTablePrompt(table.get(), 1), L"b");
    EXPECT_STREQ(GetTablePrompt(table.get(), 2), L"two\nlines");
    EXPECT_STREQ(GetTablePrompt(table.get(), 3), kPromptOutOfRange);
    EXPECT_STREQ(GetTablePrompt(table.get(), -1), kPromptOutOfRange);
    EXPECT_STREQ(GetTablePrompt(nullptr, 0), kPromptTableMissing);
    // The closing bar of one entry does not open the next.
    const auto adjacent = Load("$\n|a||b|");
    ASSERT_TRUE(adjacent);
    ASSERT_EQ(adjacent->count, 2);
    EXPECT_STREQ(GetTablePrompt(adjacent.get(), 1), L"b");
}

// A stream that cannot seek, a pipe, is read a block at a time; the entries cross the blocks.
TEST(PromptFile, AStreamThatCannotSeekIsReadWhole) {
    std::string plain = "$\n";
    for (int n = 0; n < 2000; ++n) plain += "|entry " + std::to_string(n) + "|\n";
    int ends[2];
    ASSERT_EQ(pipe(ends), 0);
    for (const char c : plain) {
        const auto byte = static_cast<unsigned char>(c);
        const auto stored = static_cast<unsigned char>(~byte);
        ASSERT_EQ(write(ends[1], &stored, 1), 1);
    }
    close(ends[1]);
    std::FILE* stream = fdopen(ends[0], "rb");
    ASSERT_TRUE(stream);
    const auto table = LoadPromptTable(stream);
    std::fclose(stream);
    ASSERT_TRUE(table);
    ASSERT_EQ(table->count, 2000);
    EXPECT_STREQ(GetTablePrompt(table.get(), 1999), L"entry 1999");
}

TEST(PromptFile, HeaderOnlyGivesAnEmptyTableAndNoHeaderNoTable) {
    const auto empty = Load("$ only a header without a line end");
    ASSERT_TRUE(empty);
    EXPECT_EQ(empty->count, 0);
    EXPECT_STREQ(GetTablePrompt(empty.get(), 0), kPromptOutOfRange);
    EXPECT_FALSE(Load("|a|"));
    EXPECT_FALSE(Load(""));
}

TEST(PromptFile, ByteOutsideAsciiIsCodePage1252AndBackslashIsPlain) {
    const auto table = Load("$\n|caf\xE9 \x80 \\n|");
    ASSERT_TRUE(table);
    EXPECT_EQ(table->entries[0], L"caf\u00E9 \u20AC \\n");
    // Every byte but the bar, 0xFF among them, comes through the unscrambling of whole blocks
    // and of the tail.
    std::string every;
    std::wstring wide;
    for (int byte = 1; byte < 256; ++byte) {
        if (byte == '|') continue;
        every += static_cast<char>(byte);
        wide += zun::os::Cp1252ToWideChar(static_cast<uint8_t>(byte));
    }
    const auto all = Load("$\n|" + every + "|");
    ASSERT_TRUE(all);
    EXPECT_EQ(all->entries[0], wide);
}

TEST(PromptFile, EntryOf1024BytesIsKeptAndALongerOneEndsTheTable) {
    const std::string full(1024, 'x');
    const auto table = Load("$\n|first|\n|" + full + "|\n|" + full + "y|\n|after|");
    ASSERT_TRUE(table);
    ASSERT_EQ(table->count, 2);
    EXPECT_EQ(table->entries[1].size(), 1024u);
}

TEST(PromptFile, UnterminatedLastEntryIsDropped) {
    const auto table = Load("$\n|kept|\n|lost");
    ASSERT_TRUE(table);
    EXPECT_EQ(table->count, 1);
}

TEST(PromptFormat, AFormatThatDoesNotFitItsArgumentsTouchesNoMemory) {
    auto table = std::make_unique<PromptTable>();
    table->entries = {L"%s then %d", L"%n%s%s%s"};
    table->count = 2;
    SetMainPromptTable(std::move(table));
    EXPECT_EQ(FormatPrompt(0, L"text", 7), L"text then 7");
    // Wrong kinds, a write request and missing arguments only leave markers.
    EXPECT_EQ(FormatPrompt(0, 7, L"text"), L"<?> then <?>");
    EXPECT_EQ(FormatPrompt(1, L"a").rfind(L"<?>", 0), 0u);
    FreePromptTables();
    EXPECT_STREQ(GetPrompt(0), kPromptTableMissing);
}

TEST(PromptFile, SingleByteCodePageHasNoLeadBytes) {
    CodePageInfo dbcs;
    dbcs.maxCharSize = 2;
    dbcs.leadBytes[0] = 0x81;
    dbcs.leadBytes[1] = 0x9F;
    EXPECT_EQ(IsDbcsLeadByte(0x81, dbcs), 1);
    EXPECT_EQ(IsDbcsLeadByte(0xA0, dbcs), 0);
    EXPECT_EQ(IsDbcsLeadByteAcp('\\'), 1);

    // In a double-byte code page a trail byte that reads as a bar stays inside the entry.
    std::string_view source = "|\x81|x|";
    std::string texts;
    uint16_t length = 0;
    ASSERT_EQ(ReadPromptEntry(length, source, texts, dbcs), 1);
    EXPECT_EQ(length, 4);  // lead, trail, x and the terminator
    EXPECT_EQ(texts, std::string("\x81|x", 3) + '\0');
    EXPECT_TRUE(source.empty());
}

}  // namespace
