// The handling of the host's application messages (start-up, each drawing loaded and unloaded,
// saves, quitting, unloading). The module's exports (module/exports.cpp) hand every message
// here once the features are bound.
#pragma once

#include <cstdint>

#include "platform/cad/module_loader.h"

// One application message; an exception that reaches here is written to the debug log. Always
// kRetOK.
AcRx::AppRetCode HandleModuleMessage(AcRx::AppMsgCode message, void* applicationId);

// Start-up: sets `errorFlag` to 1 when a prompt table cannot be loaded; 0.
int32_t InitApplication(int32_t& errorFlag);
int32_t LoadDialogPrompts();
int32_t LoadCommandPrompts();
// The set-up of a first drawing; RTNORM.
int32_t FirstDocumentLoaded(int32_t resetRasterModule);
void UnloadApplication();
// The raster toolkit's progress callback: the host's status-bar meter at `position` per cent.
int SetProgressMeterPos(int position);
// 1 after a prompt table failed to load at start-up.
int32_t PromptFileError();
