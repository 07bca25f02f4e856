// The raster-to-vector settings dialog: the options of line or contour vectorising, smoothing
// and edge vectorising. Buttons that need input from the drawing end the dialog with their own
// status; the driver serves the request and opens the dialog again with a reopen code, so the
// user's changes live in working copies until the dialog is accepted.
#pragma once

#include <cstdint>

// Dialog kinds.
inline constexpr int32_t kVectorizeLines = 0;   // "rasterconvert"
inline constexpr int32_t kVectorizeSmooth = 1;  // "rastersmooth"
inline constexpr int32_t kVectorizeEdges = 2;   // "edgeconvert"
// Reopen codes.
inline constexpr int32_t kFirstOpening = 0;
inline constexpr int32_t kAfterGapPick = 1;
inline constexpr int32_t kAfterOtherPick = 2;
// Statuses besides accept and cancel.
inline constexpr int32_t kStatusFixedWidthWindow = 16;
inline constexpr int32_t kStatusPickReference = 32;
inline constexpr int32_t kStatusFixedWidthPick = 48;
inline constexpr int32_t kStatusPickGap = 80;

// The dialog status; the fixed width (drawing units) is read and written for kind 1 only.
int32_t RasterConvertDialog(int32_t kind, double* fixedWidth, int32_t reopenCode);
