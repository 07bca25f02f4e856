// Weak definitions of the neighbour services (see neighbour_services.h).
#include "image/neighbour_services.h"

#include "platform/cad/editor.h"

#define ZUN_PENDING __attribute__((weak))

// Without the raster snaps there is no input context reactor to install or remove.
ZUN_PENDING int32_t InstallContextReactor() {
    return 1;
}
ZUN_PENDING void RemoveContextReactor() {}
// Without the colour images a colour image cannot be reduced to an editable one.
ZUN_PENDING int32_t CmdColorImage(AcDbObjectId) {
    acutPrintf(L"\nColour images cannot be edited yet.\n");
    return 0;
}
