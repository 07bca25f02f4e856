// Text recognition's part of the module: the rows of its commands in the command table, the
// save of its training at the last drawing's unload and the configuration keys it reads.
#include "recognition/recognition_bindings.h"

#include "recognition/recognition_commands.h"
#include "shell/command_stubs.h"
#include "shell/command_table.h"
#include "shell/feature_hooks.h"
#include "support/qova_prompts.h"

namespace {

constexpr CommandBinding kRows[] = {
    {L"GTCONVRT", prompt::kCommandGtconvrt, kModalCommand, ModalStub<CmdTextConvert>},
    {L"GTCONFIG", prompt::kCommandGtconfig, kModalCommand, ModalStub<TextRecognitionSetup>},
    {L"GTRAIN", prompt::kCommandGtrain, kModalCommand, ModalStub<CmdTrain>},
};

}  // namespace

void BindRecognitionFeature() {
    BindCommands(kRows);
    FeatureHooks& hooks = Hooks();
    hooks.saveTextRecognition = SaveTextRecognition;
    hooks.addRecognitionName = AddRecognitionName;
    hooks.addRecognitionFile = AddRecognitionFile;
    hooks.addRecognitionString = AddRecognitionString;
    hooks.recognitionTokens = TextRecognitionNoop;
}
