// The colour, pen-size and rasterise dialogs: the pen table editor that opens from inside the
// raster-to-vector and rasterise settings, the rasterise settings themselves, and the choice of
// one colour number by standard tiles, two palette images, a number or a name.
//
// Pen widths are stored in inches and shown and typed in inches when the settings' units are
// inches, else in millimetres.
#pragma once

#include <cstdint>

#include "platform/ui/dcl.h"
#include "shell/settings.h"

// Statuses of the measuring buttons.
inline constexpr int32_t kStatusMeasureWindow = 16;
inline constexpr int32_t kStatusMeasurePick = 48;

struct PenDialogState {
    // The copy the outer dialogs take from the settings and write back on accept.
    PenEntry workingPens[kPenCount];
    // The "default_width" value; read by nothing after the dialog.
    double penDefaultWidth = 0.0;
    // The pen dialog's own copy and choice.
    PenEntry editPens[kPenCount];
    int32_t selectedPen = -1;
    double localDefaultWidth = 0.0;
};
PenDialogState& PenDialog();

// The action of the "size_table" tile: client data 0 (raster-to-vector settings, the default
// width disabled) or 1 (rasterise settings).
void PenSizeTableDialog(ads_callback_packet* packet);

// 1 accept, 0 cancel or open failure, 16 measure with a window, 48 measure by picking; the fixed
// width (drawing units) receives the working width whenever the dialog ran.
int32_t RasterizeDialog(double* fixedWidth);

// 1 accept (the colour written), 0 cancel or open failure; kind 0 the image colour dialog, any
// other the highlight colour dialog.
int32_t ColorDialog(int32_t initialColour, int32_t* colour, int32_t* status, int32_t kind);
// The colour under a click in the palette image (side 0 "hiside", 1 "loside").
int32_t PaletteColorAt(const ads_callback_packet* packet, int32_t side);
void UpdateColorPreview(ads_callback_packet* packet);
