// Begin and end bookkeeping of module commands, and the activation guard.
//
// The guard counts module command levels: the outermost level disables document activation when
// it was enabled (mark 1) and enables it again when that level ends; a level that found it
// disabled by someone else (mark 2) leaves it alone. Someone enabling activation meanwhile
// resets the count.
#include "shell/command_bookkeeping.h"

#include "platform/cad/editor.h"
#include "platform/os/system_error.h"
#include "shell/prompt_table.h"
#include "support/qova_prompts.h"

namespace {

constexpr int32_t kGuardNone = 0;
constexpr int32_t kGuardOwned = 1;
constexpr int32_t kGuardForeign = 2;

CommandBookkeeping& State() {
    static CommandBookkeeping state;
    return state;
}

}  // namespace

const CommandBookkeeping& Bookkeeping() {
    return State();
}

int32_t IsCommandActive() {
    return State().commandActive;
}

int32_t ActivationGuardReset() {
    AcApDocManager* manager = acDocManager;
    if (!manager) return 0;
    State().guardMark = kGuardNone;
    State().guardCount = 0;
    if (!manager->isDocumentActivationEnabled()) manager->enableDocumentActivation();
    return 1;
}

int32_t ActivationGuardEnter() {
    AcApDocManager* manager = acDocManager;
    if (!manager) return 0;
    CommandBookkeeping& s = State();
    if (manager->isDocumentActivationEnabled()) {
        manager->disableDocumentActivation();
        s.guardMark = kGuardOwned;
    } else if (s.guardMark != kGuardOwned) {
        s.guardMark = kGuardForeign;
    }
    ++s.guardCount;
    return 1;
}

int32_t ActivationGuardLeave() {
    AcApDocManager* manager = acDocManager;
    if (!manager) return 0;
    CommandBookkeeping& s = State();
    if (manager->isDocumentActivationEnabled()) {
        s.guardMark = kGuardNone;
        s.guardCount = 0;
    } else if (s.guardCount > 1) {
        --s.guardCount;
    } else {
        if (s.guardMark == kGuardOwned) manager->enableDocumentActivation();
        s.guardCount = 0;
        s.guardMark = kGuardNone;
    }
    return 1;
}

void BeginCommand() {
    CommandBookkeeping& s = State();
    // What an earlier command or the set-up left in the system error is not this command's.
    zun::os::SetLastSystemError(0);
    s.commandActive = 1;
    s.transparentActive = 0;
    s.refused = 0;
    ActivationGuardReset();
    ActivationGuardEnter();
}

int32_t BeginTransparentCommand() {
    CommandBookkeeping& s = State();
    if (s.transparentActive) {
        acutPrintf(L"  %s\n>>", GetPrompt(prompt::kGuardedCommandRunning));
        s.refused = 1;
        return 0;
    }
    s.transparentActive = 1;
    s.refused = 0;
    ActivationGuardEnter();
    return 1;
}

void EndCommand() {
    CommandBookkeeping& s = State();
    if (s.transparentActive) {
        if (s.refused) {
            s.refused = 0;
        } else {
            s.transparentActive = 0;
            ActivationGuardLeave();
        }
    } else if (s.commandActive) {
        s.refused = 0;
        s.commandActive = 0;
        ActivationGuardLeave();
    }
}
