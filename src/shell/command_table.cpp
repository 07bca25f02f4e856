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
    {L"GTRACE", 353, kModal},         {L"GPASTE", 355, kModal},       {L"GSAVE", 356, kModal},
    {L"GCUT", 357, kModal},           {L"GCROP", 358, kModal},        {L"GRASTER", 359, kPickFirst},
    {L"GERASE", 360, kModal},         {L"GSPECKL", 361, kModal},      {L"GCOPY", 362, kModal},
    {L"GMOVE", 363, kModal},          {L"GSCALE", 364, kModal},       {L"GROTATE", 365, kModal},
    {L"GMIRROR", 366, kModal},        {L"GDESKEW", 367, kModal},      {L"GVECTOR", 368, kModal},
    {L"GINFO", 369, kModal},          {L"GCHANGE", 371, kModal},      {L"GCREATE", 373, kModal},
    {L"TESTPLOT", kNoPrompt, kModal}, {L"GSMOOTH", 376, kModal},      {L"GINVERT", 377, kModal},
    {L"GRESIZE", 378, kModal},        {L"GTURN", 380, kModal},        {L"GARRAY", 381, kModal},
    {L"GHELP", 582, kModal},          {L"GINACTIVE", 583, kModal},    {L"GREFLCT", 383, kModal},
    {L"GCONVRT", 386, kModal},        {L"GRUB", 387, kModal},         {L"GOSNAP", 388, kModal},
    {L"GTCONVRT", 614, kModal},       {L"GEDGE", 616, kModal},        {L"GECONVRT", 684, kModal},
    {L"GTCONFIG", 617, kModal},       {L"GTRAIN", 632, kModal},       {L"GARC", 1054, kModal},
    {L"GCIRCLE", 1055, kModal},       {L"GLINE", 669, kModal},        {L"GOFFSET", 672, kModal},
    {L"GADESKEW", 682, kModal},       {L"GOSR", 727, kModal},         {L"GBURN", 596, kModal},
    {L"GACTIVE", 780, kModal},        {L"GATTACH", 781, kModal},      {L"RNONE", 844, kTransparent},
    {L"REND", 834, kTransparent},     {L"RINT", 835, kTransparent},   {L"RNEA", 836, kTransparent},
    {L"REDGE", 843, kTransparent},    {L"RMID", 839, kTransparent},   {L"RPER", 837, kTransparent},
    {L"RCEN", 841, kTransparent},     {L"RPERA", 838, kTransparent},  {L"RTAN", 842, kTransparent},
    {L"RMIDA", 840, kTransparent},    {L"GWARP", 905, kModal},        {L"GVSCAN", 911, kModal},
    {L"GSCAN", 925, kModal},          {L"GCELEV", 940, kModal},       {L"GRAHEAD", 941, kPickFirst},
    {L"GRELIMIT", 942, kModal},       {L"GJOIN", 943, kModal},        {L"GVSKEW", 944, kPickFirst},
    {L"GCONCEN", 945, kPickFirst},    {L"GCALIKE", 946, kPickFirst},  {L"GAUTOSNAP", 1019, kModal},
    {L"GACLEAN", 1058, kModal},       {L"GCLEANIOP", 1059, kModal},   {L"GFILTER", 1076, kModal},
    {L"GSEPARATE", 1077, kModal},     {L"GREDUCE", 1078, kModal},     {L"GBITONAL", 1095, kModal},
    {L"GSLICE", 1145, kModal},        {L"GRECTANGLE", 1146, kModal},  {L"GLINE2", 1148, kModal},
    {L"GCLINE", 1151, kModal},        {L"GCARC", 1152, kModal},       {L"GCCIRCLE", 1153, kModal},
    {L"GCCIRCLE2P", 1154, kModal},    {L"GDETACH", 1158, kModal},     {L"GTEXT", 1167, kModal},
    {L"GCTEXT", 1168, kModal},        {L"GHYBRIDMODE", 1174, kModal}, {L"GHTEXT", 1179, kModal},
    {L"GROTRECTANGLE", 1181, kModal}, {L"GMCOPY", 1196, kModal},      {L"GCOORDS", 374, kModal},
    {L"GPDFATTACH", 1212, kModal},    {L"GPDFSAVE", 1213, kModal},    {L"GIMPORT", 1225, kModal},
    {L"GREFERENCE", 1231, kModal},    {L"GEXPORT", 1234, kModal},     {L"GUNEMBED", 1245, kModal},
    {L"GUNDO", 370, kModal},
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
