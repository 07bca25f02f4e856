// The command table: the order of the module's 94 commands, and the rows the features bind.
#include "shell/command_table.h"

#include <algorithm>
#include <array>
#include <cwchar>
#include <string>
#include <string_view>

#include "platform/cad/editor.h"
#include "shell/command_stubs.h"
#include "shell/host_version.h"
#include "shell/prompt_table.h"
#include "shell/sysvar_helpers.h"
#include "support/qova_prompts.h"

namespace {

constexpr const wchar_t* kGroupName = L"ZUN_";
constexpr const wchar_t* kHelpFile = L"rerozuz.evu";
constexpr int32_t kHelpCommand = 0x101;
constexpr std::size_t kHelpTopicStart = 2;

static_assert(kModalCommand == ACRX_CMD_MODAL && kTransparentCommand == ACRX_CMD_TRANSPARENT &&
              kPickFirstCommand == ACRX_CMD_USEPICKSET);

// The commands in the order of their registration; a command's index is its function code.
constexpr const wchar_t* kCommandNames[kCommandCount] = {
    L"GTRACE",        L"GPASTE",     L"GSAVE",    L"GCUT",       L"GCROP",       L"GRASTER",
    L"GERASE",        L"GSPECKL",    L"GCOPY",    L"GMOVE",      L"GSCALE",      L"GROTATE",
    L"GMIRROR",       L"GDESKEW",    L"GVECTOR",  L"GINFO",      L"GCHANGE",     L"GCREATE",
    L"TESTPLOT",      L"GSMOOTH",    L"GINVERT",  L"GRESIZE",    L"GTURN",       L"GARRAY",
    L"GHELP",         L"GINACTIVE",  L"GREFLCT",  L"GCONVRT",    L"GRUB",        L"GOSNAP",
    L"GTCONVRT",      L"GEDGE",      L"GECONVRT", L"GTCONFIG",   L"GTRAIN",      L"GARC",
    L"GCIRCLE",       L"GLINE",      L"GOFFSET",  L"GADESKEW",   L"GOSR",        L"GBURN",
    L"GACTIVE",       L"GATTACH",    L"RNONE",    L"REND",       L"RINT",        L"RNEA",
    L"REDGE",         L"RMID",       L"RPER",     L"RCEN",       L"RPERA",       L"RTAN",
    L"RMIDA",         L"GWARP",      L"GVSCAN",   L"GSCAN",      L"GCELEV",      L"GRAHEAD",
    L"GRELIMIT",      L"GJOIN",      L"GVSKEW",   L"GCONCEN",    L"GCALIKE",     L"GAUTOSNAP",
    L"GACLEAN",       L"GCLEANIOP",  L"GFILTER",  L"GSEPARATE",  L"GREDUCE",     L"GBITONAL",
    L"GSLICE",        L"GRECTANGLE", L"GLINE2",   L"GCLINE",     L"GCARC",       L"GCCIRCLE",
    L"GCCIRCLE2P",    L"GDETACH",    L"GTEXT",    L"GCTEXT",     L"GHYBRIDMODE", L"GHTEXT",
    L"GROTRECTANGLE", L"GMCOPY",     L"GCOORDS",  L"GPDFATTACH", L"GPDFSAVE",    L"GIMPORT",
    L"GREFERENCE",    L"GEXPORT",    L"GUNEMBED", L"GUNDO",
};

// The shell's one command: TESTPLOT only prints that there is nothing to plot.
const CommandBinding kShellRows[] = {
    {L"TESTPLOT", kGlobalNameIsLocal, kModalCommand, ModalStub<CmdTestPlot>},
};

// The table's names, measured once, with their indices, in the order of the names: binding
// looks up every row of every feature by name, and so searches by halves instead of comparing
// with the whole table.
struct NamedIndex {
    std::wstring_view name;
    int32_t index;
};

constexpr std::array<NamedIndex, kCommandCount> IndicesByName() {
    std::array<NamedIndex, kCommandCount> order{};
    for (int32_t i = 0; i < kCommandCount; ++i)
        order[static_cast<std::size_t>(i)] = {kCommandNames[i], i};
    std::sort(order.begin(), order.end(),
              [](const NamedIndex& a, const NamedIndex& b) { return a.name < b.name; });
    return order;
}

constexpr std::array<NamedIndex, kCommandCount> kIndicesByName = IndicesByName();

// A name stands once in the table, so the search finds the one row the name means.
constexpr bool NamesAreDistinct() {
    for (std::size_t i = 1; i < kIndicesByName.size(); ++i)
        if (kIndicesByName[i - 1].name == kIndicesByName[i].name) return false;
    return true;
}
static_assert(NamesAreDistinct());

int32_t IndexOf(const wchar_t* globalName) {
    if (!globalName) return -1;
    const std::wstring_view name = globalName;
    const auto* found = std::lower_bound(
        kIndicesByName.begin(), kIndicesByName.end(), name,
        [](const NamedIndex& entry, std::wstring_view key) { return entry.name < key; });
    return found != kIndicesByName.end() && found->name == name ? found->index : -1;
}

struct TableState {
    CommandTableRow rows[kCommandCount] = {};
    int32_t localNamePrompts[kCommandCount] = {};
    int32_t registered = 0;

    TableState() {
        for (int32_t i = 0; i < kCommandCount; ++i) {
            rows[i] = {kGroupName, L"", L"", nullptr, kModalCommand, kCommandEnabled};
            localNamePrompts[i] = kGlobalNameIsLocal;
        }
        Bind(kShellRows, 1);
    }

    int32_t Bind(const CommandBinding* bindings, int32_t count) {
        int32_t bound = 0;
        for (int32_t i = 0; i < count; ++i) {
            const int32_t index = IndexOf(bindings[i].globalName);
            if (index < 0) continue;
            rows[index].handler = bindings[i].stub;
            rows[index].flags = bindings[i].flags;
            localNamePrompts[index] = bindings[i].localNamePrompt;
            ++bound;
        }
        return bound;
    }
};

TableState& Table() {
    static TableState state;
    return state;
}

AcEdCommandStack* CommandStack() {
    return AcEdCommandStack::cast(acrxSysRegistry()->at(L"ACAD_REGISTERED_COMMANDS"));
}

}  // namespace

CommandTableRow* CommandTable() {
    return Table().rows;
}

int32_t CommandsRegistered() {
    return Table().registered;
}

int32_t FillCommandNames() {
    TableState& table = Table();
    for (int32_t i = 0; i < kCommandCount; ++i) {
        const int32_t localName = table.localNamePrompts[i];
        table.rows[i].globalName = kCommandNames[i];
        table.rows[i].localName =
            localName == kGlobalNameIsLocal ? kCommandNames[i] : GetPrompt(localName);
    }
    return kCommandCount;
}

int32_t BindCommands(const CommandBinding* rows, int32_t count) {
    return rows ? Table().Bind(rows, count) : 0;
}

int32_t RegisterCommands(CommandTableRow* table, int32_t count) {
    for (int32_t i = 0; i < count; ++i)
        if (table[i].enabled == kCommandDisabled) table[i].handler = DisabledCommandStub;
    if (HostVersion() > kLastHostWithoutBoxes) SwapSysvarInt(SwapSysvarInt(0));
    AcEdCommandStack* const stack = CommandStack();  // looked up once for all the rows
    for (int32_t i = 0; i < count; ++i) {
        const CommandTableRow& row = table[i];
        if (!row.handler) continue;
        if (!stack) return 0;
        if (stack->addCommand(row.groupName, row.globalName, row.localName, row.flags,
                              row.handler) != Acad::eOk)
            return 0;
        // The topic is the local name without its first two letters: the tail of the same text.
        const wchar_t* topic =
            std::wcslen(row.localName) > kHelpTopicStart ? row.localName + kHelpTopicStart : L"";
        acedSetFunHelp(row.localName, kHelpFile, topic, kHelpCommand);
    }
    Table().registered = 1;
    return 1;
}

void UnregisterCommands() {
    if (AcEdCommandStack* stack = CommandStack()) stack->removeGroup(kGroupName);
    Table().registered = 0;
}

int32_t SetCommandEnabled(const wchar_t* text, int32_t value) {
    if (!text) return 0;
    for (CommandTableRow& row : Table().rows) {
        if (row.localName && std::wstring_view(row.localName) == text) {
            row.enabled = static_cast<int16_t>(value);
            return 1;
        }
    }
    return 0;
}

void SetAllCommandsEnabled(int32_t value) {
    for (CommandTableRow& row : Table().rows) row.enabled = static_cast<int16_t>(value);
}

void DisabledCommandStub() {
    acedPrompt(GetPrompt(prompt::kCommandDisabled));
}

void InvokeFunction() {
    acedRetVoid();
    const int code = acedGetFunCode();
    if (code < 0 || code >= kCommandCount) return;
    if (CommandHandler handler = Table().rows[code].handler) handler();
}
