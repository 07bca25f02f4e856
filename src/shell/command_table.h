// The command table: one row per command of the module (94, in the command group "ZUN_"), with
// its global name, its local name (a main prompt), its stub, its host command flags and whether
// the configuration file disabled it. The table is registered with the host's command stack at
// the first drawing's load and removed again with the last drawing.
//
// The shell holds the order of the rows: a row's index is its place in the registration and the
// function code the host calls it by. Everything else of a row belongs to the feature whose
// command it is: each feature folder binds its rows (name, local-name prompt, flags and the stub
// that calls its body) in one file, and the module binds every feature before its first message
// is handled. A row that no feature bound has no stub and is not registered.
#pragma once

#include <cstddef>
#include <cstdint>

using CommandHandler = void (*)();

inline constexpr int32_t kCommandCount = 94;
inline constexpr int16_t kCommandEnabled = 1;
inline constexpr int16_t kCommandDisabled = 2;

// The host's command flags of a row.
inline constexpr int32_t kModalCommand = 0;
inline constexpr int32_t kTransparentCommand = 1;
inline constexpr int32_t kPickFirstCommand = 2;  // uses the pick-first selection set
// The local-name prompt of a row whose local name is its global name.
inline constexpr int32_t kGlobalNameIsLocal = -1;

// What a feature binds of one of its commands.
struct CommandBinding {
    const wchar_t* globalName;
    int32_t localNamePrompt;  // a main prompt, or kGlobalNameIsLocal
    int32_t flags;
    CommandHandler stub;
};

// Binds each row to the table's command of its global name; the number of rows bound (a name
// the table does not hold is left out). Binding a row again replaces what it held.
int32_t BindCommands(const CommandBinding* rows, int32_t count);
template <std::size_t N>
int32_t BindCommands(const CommandBinding (&rows)[N]) {
    return BindCommands(rows, static_cast<int32_t>(N));
}

struct CommandTableRow {
    const wchar_t* groupName;
    const wchar_t* globalName;  // set by FillCommandNames
    const wchar_t* localName;   // a main prompt (TESTPLOT: its global name)
    CommandHandler handler;     // the bound stub, null until a feature binds the row
    int32_t flags;              // 0 modal, 1 transparent, 2 uses the pick-first selection
    int16_t enabled;            // 1 enabled, 2 disabled by the configuration file
};

CommandTableRow* CommandTable();
// 1 while the table is registered.
int32_t CommandsRegistered();

// Sets the global and local names of every row; the row count.
int32_t FillCommandNames();
// Registers the rows (a disabled row with DisabledCommandStub, an unbound one not at all); 1 when
// every bound row was registered, 0 when the host refused one (the rows before it stay
// registered).
int32_t RegisterCommands(CommandTableRow* table, int32_t count);
void UnregisterCommands();
// Marks the first row whose local name equals the text (exactly); 1, or 0 when none does.
int32_t SetCommandEnabled(const wchar_t* text, int32_t value);
void SetAllCommandsEnabled(int32_t value);
// The handler of a disabled command: prints main prompt 853.
void DisabledCommandStub();
// The external-function message: runs the row whose index is the function code.
void InvokeFunction();
