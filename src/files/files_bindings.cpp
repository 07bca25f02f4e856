// The file code's part of the module: the rows of the import, export and PDF commands in the
// command table, and what it takes on for the shell: the checks of a loaded drawing's image
// files, the saves of modified images when the drawing is saved or closed, and the images in
// toolkit formats that host commands add.
#include "files/files_bindings.h"

#include "files/file_types.h"
#include "files/image_export.h"
#include "files/image_save.h"
#include "files/pdf_export.h"
#include "files/pdf_import.h"
#include "files/toolkit_images.h"
#include "shell/command_stubs.h"
#include "shell/command_table.h"
#include "shell/feature_hooks.h"
#include "support/qova_prompts.h"

namespace {

constexpr CommandBinding kRows[] = {
    {L"GPDFATTACH", prompt::kCommandGpdfattach, kModalCommand, ModalStub<CmdPdfAttach>},
    {L"GPDFSAVE", prompt::kCommandGpdfsave, kModalCommand, ModalStub<CmdPdfSave>},
    {L"GIMPORT", prompt::kCommandGimport, kModalCommand, ModalStub<CmdImport>},
    {L"GREFERENCE", prompt::kCommandGreference, kModalCommand, ModalStub<CmdReference>},
    {L"GEXPORT", prompt::kCommandGexport, kModalCommand, ModalStub<CmdExport>},
};

}  // namespace

void BindFilesFeature() {
    BindCommands(kRows);
    FeatureHooks& hooks = Hooks();
    hooks.promptsLoaded = PromptsLoadedHook;
    hooks.checkImageFiles = CheckImageFilesExist;
    hooks.convertToolkitImageDefs = ConvertToolkitImageDefs;
    hooks.recordLastEntity = RecordLastEntity;
    hooks.openNewToolkitImage = OpenNewToolkitImage;
    hooks.saveModifiedImages = SaveModifiedImages;
    hooks.saveModifiedImagesOnClose = SaveModifiedImagesOnClose;
}
