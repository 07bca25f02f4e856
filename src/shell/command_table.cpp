// The command table: the module's 94 commands, their names, flags and stubs.
#include "shell/command_table.h"

#include <string>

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
constexpr int32_t kNoPrompt = -1;
// The local name of a row without a prompt of its own is its global name.
constexpr std::size_t kHelpTopicStart = 2;

constexpr int32_t kModal = ACRX_CMD_MODAL;
constexpr int32_t kTransparent = ACRX_CMD_TRANSPARENT;
constexpr int32_t kPickFirst = ACRX_CMD_USEPICKSET;

// A row as it is defined: its global name, the main prompt of its local name and its flags.
struct RowDefinition {
    const wchar_t* globalName;
    int32_t localNamePrompt;
    int32_t flags;
};

constexpr RowDefinition kRows[kCommandCount] = {
    {L"GTRACE", prompt::kCommandGtrace, kModal},
    {L"GPASTE", prompt::kCommandGpaste, kModal},
    {L"GSAVE", prompt::kCommandGsave, kModal},
    {L"GCUT", prompt::kCommandGcut, kModal},
    {L"GCROP", prompt::kCommandGcrop, kModal},
    {L"GRASTER", prompt::kCommandGraster, kPickFirst},
    {L"GERASE", prompt::kCommandGerase, kModal},
    {L"GSPECKL", prompt::kCommandGspeckl, kModal},
    {L"GCOPY", prompt::kCommandGcopy, kModal},
    {L"GMOVE", prompt::kCommandGmove, kModal},
    {L"GSCALE", prompt::kCommandGscale, kModal},
    {L"GROTATE", prompt::kCommandGrotate, kModal},
    {L"GMIRROR", prompt::kCommandGmirror, kModal},
    {L"GDESKEW", prompt::kCommandGdeskew, kModal},
    {L"GVECTOR", prompt::kCommandGvector, kModal},
    {L"GINFO", prompt::kCommandGinfo, kModal},
    {L"GCHANGE", prompt::kCommandGchange, kModal},
    {L"GCREATE", prompt::kCommandGcreate, kModal},
    {L"TESTPLOT", kNoPrompt, kModal},
    {L"GSMOOTH", prompt::kCommandGsmooth, kModal},
    {L"GINVERT", prompt::kCommandGinvert, kModal},
    {L"GRESIZE", prompt::kCommandGresize, kModal},
    {L"GTURN", prompt::kCommandGturn, kModal},
    {L"GARRAY", prompt::kCommandGarray, kModal},
    {L"GHELP", prompt::kCommandGhelp, kModal},
    {L"GINACTIVE", prompt::kCommandGinactive, kModal},
    {L"GREFLCT", prompt::kCommandGreflct, kModal},
    {L"GCONVRT", prompt::kCommandGconvrt, kModal},
    {L"GRUB", prompt::kCommandGrub, kModal},
    {L"GOSNAP", prompt::kCommandGosnap, kModal},
    {L"GTCONVRT", prompt::kCommandGtconvrt, kModal},
    {L"GEDGE", prompt::kCommandGedge, kModal},
    {L"GECONVRT", prompt::kCommandGeconvrt, kModal},
    {L"GTCONFIG", prompt::kCommandGtconfig, kModal},
    {L"GTRAIN", prompt::kCommandGtrain, kModal},
    {L"GARC", prompt::kCommandGarc, kModal},
    {L"GCIRCLE", prompt::kCommandGcircle, kModal},
    {L"GLINE", prompt::kCommandGline, kModal},
    {L"GOFFSET", prompt::kCommandGoffset, kModal},
    {L"GADESKEW", prompt::kCommandGadeskew, kModal},
    {L"GOSR", prompt::kCommandGosr, kModal},
    {L"GBURN", prompt::kCommandGburn, kModal},
    {L"GACTIVE", prompt::kCommandGactive, kModal},
    {L"GATTACH", prompt::kCommandGattach, kModal},
    {L"RNONE", prompt::kCommandRnone, kTransparent},
    {L"REND", prompt::kCommandRend, kTransparent},
    {L"RINT", prompt::kCommandRint, kTransparent},
    {L"RNEA", prompt::kCommandRnea, kTransparent},
    {L"REDGE", prompt::kCommandRedge, kTransparent},
    {L"RMID", prompt::kCommandRmid, kTransparent},
    {L"RPER", prompt::kCommandRper, kTransparent},
    {L"RCEN", prompt::kCommandRcen, kTransparent},
    {L"RPERA", prompt::kCommandRpera, kTransparent},
    {L"RTAN", prompt::kCommandRtan, kTransparent},
    {L"RMIDA", prompt::kCommandRmida, kTransparent},
    {L"GWARP", prompt::kCommandGwarp, kModal},
    {L"GVSCAN", prompt::kCommandGvscan, kModal},
    {L"GSCAN", prompt::kCommandGscan, kModal},
    {L"GCELEV", prompt::kCommandGcelev, kModal},
    {L"GRAHEAD", prompt::kCommandGrahead, kPickFirst},
    {L"GRELIMIT", prompt::kCommandGrelimit, kModal},
    {L"GJOIN", prompt::kCommandGjoin, kModal},
    {L"GVSKEW", prompt::kCommandGvskew, kPickFirst},
    {L"GCONCEN", prompt::kCommandGconcen, kPickFirst},
    {L"GCALIKE", prompt::kCommandGcalike, kPickFirst},
    {L"GAUTOSNAP", prompt::kCommandGautosnap, kModal},
    {L"GACLEAN", prompt::kCommandGaclean, kModal},
    {L"GCLEANIOP", prompt::kCommandGcleaniop, kModal},
    {L"GFILTER", prompt::kCommandGfilter, kModal},
    {L"GSEPARATE", prompt::kCommandGseparate, kModal},
    {L"GREDUCE", prompt::kCommandGreduce, kModal},
    {L"GBITONAL", prompt::kCommandGbitonal, kModal},
    {L"GSLICE", prompt::kCommandGslice, kModal},
    {L"GRECTANGLE", prompt::kCommandGrectangle, kModal},
    {L"GLINE2", prompt::kCommandGline2, kModal},
    {L"GCLINE", prompt::kCommandGcline, kModal},
    {L"GCARC", prompt::kCommandGcarc, kModal},
    {L"GCCIRCLE", prompt::kCommandGccircle, kModal},
    {L"GCCIRCLE2P", prompt::kCommandGccircle2P, kModal},
    {L"GDETACH", prompt::kCommandGdetach, kModal},
    {L"GTEXT", prompt::kCommandGtext, kModal},
    {L"GCTEXT", prompt::kCommandGctext, kModal},
    {L"GHYBRIDMODE", prompt::kCommandGhybridmode, kModal},
    {L"GHTEXT", prompt::kCommandGhtext, kModal},
    {L"GROTRECTANGLE", prompt::kCommandGrotrectangle, kModal},
    {L"GMCOPY", prompt::kCommandGmcopy, kModal},
    {L"GCOORDS", prompt::kCommandGcoords, kModal},
    {L"GPDFATTACH", prompt::kCommandGpdfattach, kModal},
    {L"GPDFSAVE", prompt::kCommandGpdfsave, kModal},
    {L"GIMPORT", prompt::kCommandGimport, kModal},
    {L"GREFERENCE", prompt::kCommandGreference, kModal},
    {L"GEXPORT", prompt::kCommandGexport, kModal},
    {L"GUNEMBED", prompt::kCommandGunembed, kModal},
    {L"GUNDO", prompt::kCommandGundo, kModal},
};

struct TableState {
    CommandTableRow rows[kCommandCount] = {};
    int32_t registered = 0;
    TableState() {
        for (int32_t i = 0; i < kCommandCount; ++i)
            rows[i] = {kGroupName, L"", L"", StubForRow(i), kRows[i].flags, kCommandEnabled};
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
    CommandTableRow* rows = Table().rows;
    for (int32_t i = 0; i < kCommandCount; ++i) {
        rows[i].globalName = kRows[i].globalName;
        rows[i].localName = kRows[i].localNamePrompt == kNoPrompt
                                ? kRows[i].globalName
                                : GetPrompt(kRows[i].localNamePrompt);
    }
    return kCommandCount;
}

int32_t RegisterCommands(CommandTableRow* table, int32_t count) {
    for (int32_t i = 0; i < count; ++i)
        if (table[i].enabled == kCommandDisabled) table[i].handler = DisabledCommandStub;
    if (HostVersion() > kLastHostWithoutBoxes) SwapSysvarInt(SwapSysvarInt(0));
    for (int32_t i = 0; i < count; ++i) {
        const CommandTableRow& row = table[i];
        AcEdCommandStack* stack = CommandStack();
        if (!stack) return 0;
        if (stack->addCommand(row.groupName, row.globalName, row.localName, row.flags,
                              row.handler) != Acad::eOk)
            return 0;
        const std::wstring local = row.localName;
        const std::wstring topic =
            local.size() > kHelpTopicStart ? local.substr(kHelpTopicStart) : std::wstring();
        acedSetFunHelp(row.localName, kHelpFile, topic.c_str(), kHelpCommand);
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
