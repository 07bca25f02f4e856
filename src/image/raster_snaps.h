// The raster snaps: the transparent snap commands and the automatic raster snap of point input.
#pragma once

#include <cstdint>

#include "toolkit/kestrix/rast/packet_geometry.h"

// The transparent snap of `mode` (0 none, 1 end, 2 intersection, 4 nearest, 8 edge, 16 midpoint,
// 32 and 128 perpendicular, 64 centre, 256 tangent, 512 arc midpoint); types the answer into the
// interrupted command. 1 when an answer was typed.
int32_t RunRasterSnap(int32_t mode);

// The automatic raster snap switch.
int32_t GetSnapActive();
int32_t SetSnapActive();
int32_t SetSnapInactive();

int32_t IsSnapCommandRunning();
void SetSnapCommandRunning();
void ClearSnapCommandRunning();

// One snap attempt of the filter for a running snap bit: 1 and the snap point (user coordinates).
int32_t SnapInputPoint(int32_t bit, const gPoint& point, const gPoint& lastPoint, gPoint* out);
