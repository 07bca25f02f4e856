// The rasteriser's part of the module: the rows of GRASTER and the raster text commands in the
// command table.
#include "rasterize/rasterize_bindings.h"

#include "rasterize/raster_text_commands.h"
#include "rasterize/rasterize_run.h"
#include "shell/command_stubs.h"
#include "shell/command_table.h"
#include "support/qova_prompts.h"

namespace {

constexpr CommandBinding kRows[] = {
    {L"GRASTER", prompt::kCommandGraster, kPickFirstCommand, ModalStub<RasterizeCommand>},
    {L"GTEXT", prompt::kCommandGtext, kModalCommand, ModalStub<CmdText>},
    {L"GCTEXT", prompt::kCommandGctext, kModalCommand, ModalStub<CmdChangeText>},
    {L"GHTEXT", prompt::kCommandGhtext, kModalCommand, ModalStub<CmdHText>},
};

}  // namespace

void BindRasterizeFeature() {
    BindCommands(kRows);
}
