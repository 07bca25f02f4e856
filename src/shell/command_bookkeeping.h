// What the module keeps while its commands run: which kind of module command is running, the
// refusal of a guarded command while another one runs, and the activation guard, which keeps the
// host from switching the active drawing while module commands run.
//
// Modal module commands start with `BeginCommand`; the twenty guarded commands (the raster snaps,
// the scans and the CAD clean-up commands) with `BeginTransparentCommand`. The editor reactor
// calls `EndCommand` for every command that ends, is cancelled or fails.
#pragma once

#include <cstdint>

void BeginCommand();
// 1 when the guarded command may run; 0 (with the refusal printed) while another one runs.
int32_t BeginTransparentCommand();
void EndCommand();
int32_t IsCommandActive();

// The activation guard: 0 without a document manager, else 1.
int32_t ActivationGuardReset();
int32_t ActivationGuardEnter();
int32_t ActivationGuardLeave();

// The state, for tests and diagnostics.
struct CommandBookkeeping {
    int32_t commandActive = 0;
    int32_t transparentActive = 0;
    int32_t refused = 0;
    // 0 none; 1 the module disabled document activation; 2 it was disabled by someone else.
    int32_t guardMark = 0;
    int32_t guardCount = 0;
};
const CommandBookkeeping& Bookkeeping();
