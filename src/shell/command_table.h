// The command table: one row per command of the module (94, in the command group "ZUN_"), with
// its global name, its local name (a main prompt), its stub, its host command flags and whether
// the configuration file disabled it. The table is registered with the host's command stack at
// the first drawing's load and removed again with the last drawing.
#pragma once

#include <cstdint>

using CommandHandler = void (*)();

inline constexpr int32_t kCommandCount = 94;
inline constexpr int16_t kCommandEnabled = 1;
inline constexpr int16_t kCommandDisabled = 2;

struct CommandTableRow {
    const wchar_t* groupName;
    const wchar_t* globalName;  // set by FillCommandNames
    const wchar_t* localName;   // a main prompt (TESTPLOT: its global name)
    CommandHandler handler;
    int32_t flags;    // 0 modal, 1 transparent, 2 uses the pick-first selection
    int16_t enabled;  // 1 enabled, 2 disabled by the configuration file
};

CommandTableRow* CommandTable();
// 1 while the table is registered.
int32_t CommandsRegistered();

// Sets the global and local names of every row; the row count.
int32_t FillCommandNames();
// Registers the rows (a disabled row with DisabledCommandStub); 1 when every row was registered,
// 0 when the host refused one (the rows before it stay registered).
int32_t RegisterCommands(CommandTableRow* table, int32_t count);
void UnregisterCommands();
// Marks the first row whose local name equals the text (exactly); 1, or 0 when none does.
int32_t SetCommandEnabled(const wchar_t* text, int32_t value);
void SetAllCommandsEnabled(int32_t value);
// The handler of a disabled command: prints main prompt 853.
void DisabledCommandStub();
// The external-function message: runs the row whose index is the function code.
void InvokeFunction();
