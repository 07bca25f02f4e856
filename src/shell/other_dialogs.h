// The remaining dialogs: the base elevation and interval of the contour-elevation command, a
// Yes/No/Cancel save question sized to its text, and the choice between raster and vector edge
// output.
#pragma once

#include <cstddef>
#include <cstdint>

struct OtherDialogsState {
    double ContourBaseElevation = 0.0;
    double ContourInterval = 0.0;
    int32_t EdgeDetectRaster = 1;  // 1 raster edges, 0 vector edges
};
OtherDialogsState& OtherDialogs();

// 1 accept (both values stored), 0 cancel or open failure.
int32_t ElevationDialog();
// 1 for Yes (answer 1) or No (answer 0); 0 for Cancel (answer 0) or an open failure (answer
// untouched).
int32_t YesNoSaveDialog(const wchar_t* firstLine, const wchar_t* secondLine, int32_t* answer);
// The dialog status; the choice receives the edge output whenever the dialog ran.
int32_t EdgeDetectDialog(int32_t* choice);
// The save question's dialog for a first line of this many characters.
const wchar_t* SaveQuestionDialogName(size_t firstLineLength);
