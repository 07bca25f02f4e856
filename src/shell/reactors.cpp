// The editor reactor `SaveWatch` and the document reactor `GCDocReactor`.
#include "shell/reactors.h"

#include <string>

#include "platform/os/text.h"
#include "shell/command_bookkeeping.h"
#include "shell/command_line_output.h"
#include "shell/configuration.h"
#include "shell/feature_hooks.h"
#include "shell/host_version.h"
#include "shell/prompt_table.h"
#include "shell/saver.h"
#include "shell/settings.h"
#include "support/qova_prompts.h"

namespace {

// Host commands whose end resets the edit state (main prompts).
constexpr int32_t kResettingCommands[] = {
    prompt::kHostImageCommand, prompt::kHostImageAttachCommand, prompt::kHostImageClipCommand};
constexpr const wchar_t* kSaveCommands[] = {L"QSAVE", L"SAVE", L"SAVEAS"};
constexpr const wchar_t* kClosingCommands[] = {L"QUIT", L"CLOSE", L"EXIT"};
constexpr const wchar_t* kAutoSaveExtension = L".sv$";
constexpr int32_t kNoDocumentFormat = 60;

// Save-format code -> main prompt of its message.
int32_t SaveFormatMessage(int32_t code) {
    switch (code) {
        case 1:
            return prompt::kSaveFormatR12;
        case 4:
            return prompt::kSaveFormatR13;
        case 8:
        case 9:
            return prompt::kSaveFormatR14;
        case 12:
        case 13:
            return prompt::kSaveFormat2000;
        case 24:
        case 25:
            return prompt::kSaveFormat2004;
        case 36:
        case 37:
            return prompt::kSaveFormat2007;
        case 48:
        case 49:
            return prompt::kSaveFormat2010;
        case 64:
        case 65:
            return prompt::kSaveFormat2018;
        default:
            return prompt::kSaveFormat2013;
    }
}

// The reactors are handed to the host, which may outlive the module's globals at process exit;
// they are deleted when they are removed from the host, never by a global's destructor (which
// would call into a host already gone).
struct ReactorState {
    SaveWatch* saveWatch = nullptr;
    GCDocReactor* docReactor = nullptr;
    int32_t quitting = 0;
};

ReactorState& State() {
    static ReactorState state;
    return state;
}

template <std::size_t N>
bool IsOneOf(const ACHAR* name, const wchar_t* const (&names)[N]) {
    if (!name) return false;
    for (const wchar_t* candidate : names)
        if (std::wstring_view(name) == candidate) return true;
    return false;
}

bool IsPromptName(const ACHAR* name, int32_t prompt) {
    return name && std::wstring_view(name) == GetPrompt(prompt);
}

}  // namespace

SaveWatch::SaveWatch() {
    RemoveSaverEntry();
}

SaveWatch::~SaveWatch() {
    RemoveSaverEntry();
}

void SaveWatch::commandWillStart(const ACHAR* commandName) {
    saveRunning = IsOneOf(commandName, kSaveCommands) ? 1 : 0;
    Hooks().recordLastEntity();
}

void SaveWatch::commandEnded(const ACHAR* commandName) {
    ReactorState& s = State();
    if (IsOneOf(commandName, kClosingCommands)) {
        if (!DialogsEnabled()) s.quitting = 1;
    } else {
        s.quitting = 0;
    }
    if (saveRunning) {
        if (!CurrentSettings().skipImageSave) OnDrawingSaved();
    } else {
        for (const int32_t prompt : kResettingCommands) {
            if (IsPromptName(commandName, prompt)) {
                Hooks().resetEditSession();
                break;
            }
        }
    }
    if ((commandName && std::wstring_view(commandName) == L"IEMBED") ||
        IsPromptName(commandName, prompt::kHostEmbedCommand)) {
        Hooks().resetEditSession();
        Hooks().purgeUnusedImageDefs();
    }
    EndCommand();
    Hooks().clearPendingReset();
    Hooks().openNewToolkitImage();
}

void SaveWatch::commandCancelled(const ACHAR*) {
    EndCommand();
    Hooks().clearPendingReset();
}

void SaveWatch::commandFailed(const ACHAR*) {
    EndCommand();
    Hooks().clearPendingReset();
}

void SaveWatch::beginSave(AcDbDatabase*, const ACHAR* fileName) {
    const std::wstring name = fileName ? fileName : L"";
    const std::size_t dot = name.rfind(L'.');
    if (dot != std::wstring::npos &&
        !zun::os::EqualIgnoringCase(std::wstring_view(name).substr(dot), kAutoSaveExtension) &&
        !saveRunning && !CurrentSettings().skipImageSave)
        OnDrawingSaved();
    PutSaverEntry();
}

void SaveWatch::saveComplete(AcDbDatabase* database, const ACHAR*) {
    // Taking the module's own entry out again is no change of the user's: a drawing that the
    // save left unmodified stays so, and is not offered for saving again.
    const bool wasClean = database && !database->isModified();
    RemoveSaverEntry();
    if (wasClean) database->zunSetModified(false);
}

void GCDocReactor::documentBecameCurrent(AcApDocument*) {
    Hooks().resetEditSession();
    ReloadConfiguration();
}

void GCDocReactor::documentLockModeChanged(AcApDocument* document, AcAp::DocLockMode myPreviousMode,
                                           AcAp::DocLockMode myCurrentMode,
                                           AcAp::DocLockMode currentMode,
                                           const ACHAR* globalCommandName) {
    AcApDocManagerReactor::documentLockModeChanged(document, myPreviousMode, myCurrentMode,
                                                   currentMode, globalCommandName);
}

void GCDocReactor::documentToBeActivated(AcApDocument*) {}

void GCDocReactor::documentToBeDeactivated(AcApDocument*) {
    Hooks().resetEditSession();
}

void GCDocReactor::documentToBeDestroyed(AcApDocument*) {
    if (!CurrentSettings().skipImageSave && !State().quitting)
        Hooks().saveModifiedImagesOnClose(DialogsEnabled());
    Hooks().resetEditSession();
}

SaveWatch* TheSaveWatch() {
    return State().saveWatch;
}

void InstallSaveWatch() {
    ReactorState& s = State();
    if (s.saveWatch) {
        RemoveSaverEntry();
    } else {
        s.saveWatch = new SaveWatch;
        if (AcEditor* editor = AcEditor::cast(acrxSysRegistry()->at(L"AcEditor")))
            editor->addReactor(s.saveWatch);
    }
    DefineLastSave();
}

void RemoveSaveWatch() {
    ReactorState& s = State();
    if (!s.saveWatch) return;
    RemoveSaverEntry();
    if (AcEditor* editor = AcEditor::cast(acrxSysRegistry()->at(L"AcEditor")))
        editor->removeReactor(s.saveWatch);
    delete s.saveWatch;
    s.saveWatch = nullptr;
}

int32_t InstallDocReactor() {
    ReactorState& s = State();
    if (s.docReactor) return 1;
    s.docReactor = new GCDocReactor;
    if (AcApDocManager* manager = acDocManager) manager->addReactor(s.docReactor);
    return 1;
}

void RemoveDocReactor() {
    ReactorState& s = State();
    if (!s.docReactor) return;
    if (AcApDocManager* manager = acDocManager) manager->removeReactor(s.docReactor);
    delete s.docReactor;
    s.docReactor = nullptr;
}

int32_t HasDocReactor() {
    return State().docReactor ? 1 : 0;
}

void OnDrawingSaved() {
    int32_t code = kNoDocumentFormat;
    if (AcApDocManager* manager = acDocManager)
        if (AcApDocument* document = manager->curDocument()) code = document->formatForSave();
    PromptLine(GetPrompt(SaveFormatMessage(code)));
    Hooks().saveModifiedImages();
}

void ReloadConfiguration() {
    Hooks().resetDrawingTransform();
    RereadConfiguration(CurrentSettings());
}

int32_t IsQuitting() {
    return State().quitting;
}
