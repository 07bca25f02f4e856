// The array dialog: the settings of a rectangular or polar array, edited in a model answered
// through the console (console.h), one line at a time:
//   type = rectangular | polar     rows = N     columns = N     rowspacing = D
//   columnspacing = D     items = N     fill = DEGREES     rotate = 0 | 1
//   pick      (ask the spacing in the drawing: the dialog ends with the pick request set)
//   accept | cancel
// An empty answer or "list" shows the settings again; any other answer is refused.
#pragma once

#include <cstddef>
#include <cstdint>

namespace zun::ui {

// The record the dialog reads and writes; its layout is fixed (byte offsets in the comments).
struct ArrayDialogRecord {
    uint8_t rectangular = 1;     // 0: non-zero rectangular, 0 polar
    int32_t rows = 3;            // 4
    int32_t columns = 2;         // 8
    double rowSpacing = 1.0;     // 16: drawing units
    double columnSpacing = 1.0;  // 24: drawing units
    int32_t items = 4;           // 32: polar item count
    double fill = 360.0;         // 40: polar angle to fill, degrees
    uint8_t rotate = 1;          // 48: non-zero turns the items
    int32_t pickRequest = 0;     // 52: 1 when the user asked to pick the spacing
    int32_t errorCode = 0;       // 56: the error of a failed dialog
};
static_assert(offsetof(ArrayDialogRecord, rows) == 4);
static_assert(offsetof(ArrayDialogRecord, rowSpacing) == 16);
static_assert(offsetof(ArrayDialogRecord, items) == 32);
static_assert(offsetof(ArrayDialogRecord, fill) == 40);
static_assert(offsetof(ArrayDialogRecord, rotate) == 48);
static_assert(offsetof(ArrayDialogRecord, pickRequest) == 52);
static_assert(offsetof(ArrayDialogRecord, errorCode) == 56);

// Shows the dialog over the record: 1 accepted (or the spacing pick asked), 0 cancelled. A
// cancel leaves the record as it was.
int32_t RunArrayDialog(ArrayDialogRecord* record);

}  // namespace zun::ui
