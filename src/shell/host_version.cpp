// The host version and the dialogs-enabled flag, module-wide values read from system variables.
#include "shell/host_version.h"

#include <string>

#include "platform/cad/editor.h"
#include "platform/os/numbers.h"
#include "shell/prompt_table.h"
#include "support/qova_prompts.h"
#include "support/qovadlg_prompts.h"

namespace {

struct HostState {
    int32_t hostVersion = 0;
    int32_t dialogsEnabled = 0;
};

HostState& Host() {
    static HostState state;
    return state;
}

// A 16-bit variable as an int; 0 when it cannot be read.
int32_t ReadShortVariable(const wchar_t* name) {
    resbuf value{};
    if (acedGetVar(name, &value) != RTNORM) return 0;
    if (value.restype == RTSTR) {
        acutDelString(value.resval.rstring);
        return 0;
    }
    return value.restype == RTSHORT ? value.resval.rint : 0;
}

}  // namespace

int32_t HostVersion() {
    return Host().hostVersion;
}

void SetHostVersion(int32_t version) {
    Host().hostVersion = version;
}

void ReadHostVersion() {
    resbuf value{};
    if (acedGetVar(GetPrompt(prompt::kHostVersionVariable), &value) != RTNORM) return;
    if (value.restype != RTSTR || !value.resval.rstring) return;
    const std::wstring first = std::wstring(value.resval.rstring).substr(0, 2);
    acutDelString(value.resval.rstring);
    Host().hostVersion = zun::os::ParseInt32Prefix(first);
}

int32_t DialogsEnabledFlag() {
    return Host().dialogsEnabled;
}

void SetDialogsEnabledFlag(int32_t flags) {
    Host().dialogsEnabled = flags;
}

int32_t GetDialogSysvarFlags() {
    int32_t flags = 0;
    if (ReadShortVariable(GetDlgPrompt(dlgprompt::kCommandDialogVariable)) != 0) flags |= 1;
    if (ReadShortVariable(GetDlgPrompt(dlgprompt::kFileDialogVariable)) != 0) flags |= 2;
    return flags;
}

int32_t DialogSysvarBit0() {
    return GetDialogSysvarFlags() & 1;
}

int32_t DialogSysvarBit1() {
    return GetDialogSysvarFlags() & 2;
}

int32_t DialogsEnabled() {
    const int32_t flags = GetDialogSysvarFlags();
    Host().dialogsEnabled = flags;
    return Host().hostVersion > kLastHostWithoutBoxes && (flags & 1) ? 1 : 0;
}
