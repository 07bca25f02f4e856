// The module's front door: the four exports of the host's module protocol, and the binding of
// every feature to the shell that comes before the first message is handled.
#pragma once

#include "platform/cad/module_loader.h"

extern "C" {
AcRx::AppRetCode acrxEntryPoint(AcRx::AppMsgCode message, void* applicationId);
int acrxGetApiVersion(int* major, int* minor, int* build, int* revision);
int odrxGetAPIVersion(int* major, int* minor, int* build, int* revision);
OdRxModule* odrxCreateModuleObject();
}

// Binds each feature's command rows and hooks into the shell, once; acrxEntryPoint does it
// before it hands on the first message.
void BindModuleFeatures();
