// The module's two reactors. `SaveWatch` hears every command start and end (to end the command
// bookkeeping, to save the raster images after the host's save commands and to reset the edit
// state after certain host commands) and every save (to save the images of other saves and to put
// a Saver into the drawing for the time of the save). `GCDocReactor` resets the edit state when
// the user switches drawings, reads the configuration again for the drawing that became current,
// and saves the images of a drawing being closed.
#pragma once

#include <cstdint>

#include "platform/cad/editor.h"

class SaveWatch : public AcEditorReactor {
public:
    SaveWatch();
    ~SaveWatch() override;
    SaveWatch(const SaveWatch&) = delete;
    SaveWatch& operator=(const SaveWatch&) = delete;

    void beginSave(AcDbDatabase* database, const ACHAR* fileName) override;
    void saveComplete(AcDbDatabase* database, const ACHAR* fileName) override;
    void commandCancelled(const ACHAR* commandName) override;
    void commandEnded(const ACHAR* commandName) override;
    void commandFailed(const ACHAR* commandName) override;
    void commandWillStart(const ACHAR* commandName) override;

    int32_t lastVersion = 0;  // drawing-format version of the save in progress or last done
    int32_t saveRunning = 0;  // 1 from the start of QSAVE, SAVE or SAVEAS to the next command
};

class GCDocReactor : public AcApDocManagerReactor {
public:
    void documentBecameCurrent(AcApDocument* document) override;
    void documentLockModeChanged(AcApDocument* document, AcAp::DocLockMode myPreviousMode,
                                 AcAp::DocLockMode myCurrentMode, AcAp::DocLockMode currentMode,
                                 const ACHAR* globalCommandName) override;
    void documentToBeActivated(AcApDocument* document) override;
    void documentToBeDeactivated(AcApDocument* document) override;
    void documentToBeDestroyed(AcApDocument* document) override;
};

// The editor reactor, or null before the first drawing load.
SaveWatch* TheSaveWatch();
void InstallSaveWatch();
// Removes the "SAVER" entry and the editor reactor (module unload).
void RemoveSaveWatch();
int32_t InstallDocReactor();
void RemoveDocReactor();
int32_t HasDocReactor();
// Prints the save format message and saves the modified images.
void OnDrawingSaved();
void ReloadConfiguration();
// 1 after QUIT, CLOSE or EXIT ended with dialogs off.
int32_t IsQuitting();
