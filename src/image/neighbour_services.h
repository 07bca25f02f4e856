// What the current-image code calls in its neighbours: the input context reactor of the raster
// snaps and the colour-image flow, defined by those neighbours.
#pragma once

#include <cstdint>

#include "platform/cad/database.h"

// Puts the raster snaps' input context reactor on the document: 1, or 0 when it cannot.
int32_t InstallContextReactor();
void RemoveContextReactor();
// The colour-image flow for an image chosen for editing: 1/0.
int32_t CmdColorImage(AcDbObjectId entity);
