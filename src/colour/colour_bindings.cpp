// The colour code's part of the module: the rows of the colour image commands in the command
// table.
#include "colour/colour_bindings.h"

#include "colour/colour_commands.h"
#include "shell/command_stubs.h"
#include "shell/command_table.h"
#include "support/qova_prompts.h"

namespace {

constexpr CommandBinding kRows[] = {
    {L"GFILTER", prompt::kCommandGfilter, kModalCommand, ModalStub<CmdFilter>},
    {L"GSEPARATE", prompt::kCommandGseparate, kModalCommand, ModalStub<CmdSeparate>},
    {L"GREDUCE", prompt::kCommandGreduce, kModalCommand, ModalStub<CmdReduce>},
    {L"GBITONAL", prompt::kCommandGbitonal, kModalCommand, ModalStub<CmdBitonal>},
};

}  // namespace

void BindColourFeature() {
    BindCommands(kRows);
}
