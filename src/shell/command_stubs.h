// The command stubs: the handler the host calls for a command. A stub tells the host the command
// gives no LISP result, runs the begin bookkeeping (or the transparent-command guard) and calls
// the command's body in its feature. Each feature makes the stubs of its rows from these, with
// its bodies as the template arguments.
#pragma once

#include <cstdint>

#include "platform/cad/editor.h"
#include "shell/command_bookkeeping.h"

// A modal command: the begin bookkeeping, then the body.
template <int32_t (*Body)()>
void ModalStub() {
    acedRetVoid();
    BeginCommand();
    Body();
}

// A guarded command: the body runs only when no other guarded command is running.
template <int32_t (*Body)()>
void GuardedStub() {
    acedRetVoid();
    if (BeginTransparentCommand()) Body();
}

// A guarded command whose body takes the row's mode (the raster snaps pass their snap bits).
template <int32_t (*Body)(int32_t), int32_t Mode>
void GuardedModeStub() {
    acedRetVoid();
    if (BeginTransparentCommand()) Body(Mode);
}
