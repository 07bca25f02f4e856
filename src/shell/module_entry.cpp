// The application messages.
//
// Start-up registers the Saver class and service, loads the dialog and main prompt tables (then
// the keyword tables, command names and configuration) and installs the document reactor. Each
// drawing load sets the drawing up; the first drawing's load also installs the editor reactor,
// defines "lastsave" and registers the commands, which the last drawing's unload removes again.
//
// A prompt table that cannot be loaded leaves the module unusable: every later message only says
// so. In that state no reactor is installed, and the unload messages still take down what
// start-up did register, so nothing is left behind running on unfilled tables.
#include "shell/module_entry.h"

#include <cstdio>
#include <exception>
#include <string>

#include "platform/cad/editor.h"
#include "platform/os/format.h"
#include "platform/os/paths.h"
#include "platform/os/text.h"
#include "platform/os/win32.h"
#include "platform/ui/message_box.h"
#include "shell/command_table.h"
#include "shell/configuration.h"
#include "shell/feature_hooks.h"
#include "shell/host_version.h"
#include "shell/keyword_tables.h"
#include "shell/path_utils.h"
#include "shell/prompt_table.h"
#include "shell/reactors.h"
#include "shell/saver.h"
#include "shell/settings.h"
#include "support/qova_prompts.h"
#include "support/qovadlg_prompts.h"
#include "toolkit/r2vtool/r2v_runs.h"

namespace {

constexpr const char* kDialogPromptFile = "qovadlg.pmt";
constexpr const char* kMainPromptFile = "qova.pmt";
constexpr const wchar_t* kPromptErrorLine = L"Prompt file error, zunrx.arx must be reloaded.\n";
constexpr const wchar_t* kPromptErrorBox =
    L"Support files could not be accessed.  Users must have poweruser privileges to run this "
    L"application.  Exiting.";
constexpr const wchar_t* kPromptErrorCaption = L"MorvaneCAD Alert";
constexpr uint32_t kWarningBox = 0x30;

struct EntryState {
    int32_t promptFileError = 0;
    // What start-up registered, so that unload takes down exactly that.
    int32_t saverRegistered = 0;
};

EntryState& State() {
    static EntryState state;
    return state;
}

AcRxDynamicLinker* DynamicLinker() {
    return AcRxDynamicLinker::cast(acrxSysRegistry()->at(L"DynamicLinker"));
}

void RegisterWithLinker(void* applicationId, bool& mdiAware) {
    if (AcRxDynamicLinker* linker = DynamicLinker()) linker->unlockApplication(applicationId);
    AcRxDynamicLinker* linker = DynamicLinker();
    mdiAware = linker && linker->registerAppMDIAware(applicationId);
    if (mdiAware) return;
    acutPrintf(L"Error can't register app as MDI\n");
    linker = DynamicLinker();
    if (!linker || !linker->registerAppNotMDIAware(applicationId))
        acutPrintf(L"Error can't register app as SDI\n");
}

void RegisterSaverAndProgress() {
    RegisterSaverClass();
    acrxRegisterService(kSaverService);
    State().saverRegistered = 1;
    zun::r2vtool::r2vSetProgressCallback(SetProgressMeterPos);
}

void UnregisterSaverService() {
    if (AcRxObject* service = acrxServiceDictionary()->remove(kSaverService)) delete service;
}

// Finds, opens and reads one prompt file; the table, or null after the messages. A file with
// fewer entries than the module was built with (cut short, or of an older module) is refused as
// a missing one is: its commands would ask with the wrong texts or none.
std::unique_ptr<PromptTable> OpenPromptTable(const char* fileName, int32_t entries,
                                             std::FILE*& stream) {
    char path[kFindFileBuffer];
    if (zun_FindFile(fileName, path) != RTNORM) {
        acutPrintf(L"zun_FindFile() cannot find %hs.\n", fileName);
        return nullptr;
    }
    stream = zun::win32::_wfopen(zun::os::Utf8ToWide(path).c_str(), L"rb");
    if (!stream) {
        acutPrintf(L"ERROR: Unable to open prompts file %hs.\n", fileName);
        std::fflush(stdout);
        return nullptr;
    }
    auto table = LoadPromptTable(stream);
    if (table && table->count < entries) {
        acutPrintf(L"ERROR: %hs holds %d of the %d prompts of this module; the file is damaged.\n",
                   fileName, table->count, entries);
        table.reset();
    }
    if (!table) {
        std::printf("ERROR: %s: Initialization of prompt table failed.\n", fileName);
        acutPrintf(L"ERROR: %hs: Initialization of prompt table failed.\n", fileName);
        std::fflush(stdout);
        std::fclose(stream);
        stream = nullptr;
    }
    return table;
}

void ShowPromptFileError() {
    acedPrompt(kPromptErrorLine);
    MessageBoxW(nullptr, kPromptErrorBox, kPromptErrorCaption, kWarningBox);
}

void HandleDrawingLoaded() {
    if (acDocManager && acDocManager->documentCount() == 1) {
        InstallSaveWatch();
        Hooks().setRasterVariables(1);
        FirstDocumentLoaded(1);
    } else {
        Hooks().setRasterVariables(1);
        Hooks().resetRasterModule();
    }
    Hooks().checkImageFiles();
    Hooks().convertToolkitImageDefs();
}

void HandleDrawingUnloaded() {
    if (acDocManager && acDocManager->documentCount() == 1) {
        Hooks().saveTextRecognition(1);
        UnregisterCommands();
    }
    acutPrintf(L"ZunRX Unloaded.\n");
}

// In the prompt-file error state only the unload messages act: they remove what start-up
// registered before the failure.
void HandleInErrorState(AcRx::AppMsgCode message) {
    ShowPromptFileError();
    if (message == AcRx::kPreQuitMsg || message == AcRx::kUnloadAppMsg) RemoveDocReactor();
    if (message == AcRx::kUnloadAppMsg) UnloadApplication();
}

void Dispatch(AcRx::AppMsgCode message, void* applicationId) {
    EntryState& s = State();
    if (s.promptFileError) {
        HandleInErrorState(message);
        return;
    }
    switch (message) {
        case AcRx::kInitAppMsg: {
            bool mdiAware = false;
            RegisterWithLinker(applicationId, mdiAware);
            InitApplication(s.promptFileError);
            if (mdiAware && !s.promptFileError) InstallDocReactor();
            break;
        }
        case AcRx::kUnloadAppMsg:
            RemoveDocReactor();
            UnloadApplication();
            break;
        case AcRx::kLoadDwgMsg:
            HandleDrawingLoaded();
            break;
        case AcRx::kUnloadDwgMsg:
            HandleDrawingUnloaded();
            break;
        case AcRx::kInvSubrMsg:
            InvokeFunction();
            break;
        case AcRx::kSaveMsg:
            if (SaveWatch* watch = TheSaveWatch()) watch->lastVersion = 0;
            break;
        case AcRx::kPreQuitMsg:
            RemoveDocReactor();
            break;
        default:
            break;
    }
}

}  // namespace

int32_t PromptFileError() {
    return State().promptFileError;
}

int SetProgressMeterPos(int position) {
    return acedSetStatusBarProgressMeterPos(position);
}

int32_t LoadDialogPrompts() {
    std::FILE* stream = nullptr;
    auto table = OpenPromptTable(kDialogPromptFile, dlgprompt::kTableEntries, stream);
    if (!table) return 0;
    SetDialogPromptTable(std::move(table));
    std::fclose(stream);
    return 1;
}

int32_t LoadCommandPrompts() {
    std::FILE* stream = nullptr;
    auto table = OpenPromptTable(kMainPromptFile, prompt::kTableEntries, stream);
    if (!table) return 0;
    SetMainPromptTable(std::move(table));
    LoadKeywordTables();
    FillCommandNames();
    std::fclose(stream);
    ClearSettings(CurrentSettings());
    // Loaded with the host, before its first drawing: that drawing's becoming current reads the
    // configuration again straight after this.
    const bool beforeAnyDrawing = !acDocManager || acDocManager->documentCount() == 0;
    if (beforeAnyDrawing)
        ReadStartUpConfiguration(CurrentSettings());
    else
        ReadConfiguration(CurrentSettings());
    return 1;
}

int32_t InitApplication(int32_t& errorFlag) {
    // The folders that killed runs left are removed as the module starts, whatever the run uses;
    // the process's own private folder is made when something first needs it.
    zun::os::ClearAbandonedTempFolders();
    RegisterSaverAndProgress();
    if (LoadDialogPrompts() && LoadCommandPrompts()) {
        Hooks().promptsLoaded();
        Hooks().resetDrawingTransform();
    } else {
        errorFlag = 1;
    }
    return 0;
}

int32_t FirstDocumentLoaded(int32_t resetRasterModule) {
    ReadHostVersion();
    if (!CommandsRegistered()) RegisterCommands(CommandTable(), kCommandCount);
    if (resetRasterModule) Hooks().resetRasterModule();
    acutPrintf(L"ZunRX Loaded - MDE aware.\n");
    return RTNORM;
}

void UnloadApplication() {
    RemoveSaveWatch();
    if (State().saverRegistered) {
        UnregisterSaverService();
        DeleteSaverClass();
        State().saverRegistered = 0;
    }
    Hooks().freeRowBuffer();
}

AcRx::AppRetCode HandleModuleMessage(AcRx::AppMsgCode message, void* applicationId) {
    try {
        Dispatch(message, applicationId);
    } catch (...) {
        WriteDebugLog(L"mesg: ", L"Exception");
    }
    return AcRx::kRetOK;
}
