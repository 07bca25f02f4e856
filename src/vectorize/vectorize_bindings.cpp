// The vector clean-up's part of the module: the rows of its commands on CAD entities in the
// command table, all of them guarded.
#include "vectorize/vectorize_bindings.h"

#include "shell/command_stubs.h"
#include "shell/command_table.h"
#include "support/qova_prompts.h"
#include "vectorize/cleanup_commands.h"

namespace {

constexpr CommandBinding kRows[] = {
    {L"GCELEV", prompt::kCommandGcelev, kModalCommand, GuardedStub<CmdContourElevation>},
    {L"GRAHEAD", prompt::kCommandGrahead, kPickFirstCommand, GuardedStub<CmdRemoveArrowheads>},
    {L"GRELIMIT", prompt::kCommandGrelimit, kModalCommand, GuardedStub<CmdRelimitLines>},
    {L"GJOIN", prompt::kCommandGjoin, kModalCommand, GuardedStub<CmdJoinLines>},
    {L"GVSKEW", prompt::kCommandGvskew, kPickFirstCommand, GuardedStub<CmdSnapLineAngles>},
    {L"GCONCEN", prompt::kCommandGconcen, kPickFirstCommand, GuardedStub<CmdConcentric>},
    {L"GCALIKE", prompt::kCommandGcalike, kPickFirstCommand, GuardedStub<CmdCircleAlike>},
};

}  // namespace

void BindVectorizeFeature() {
    BindCommands(kRows);
}
