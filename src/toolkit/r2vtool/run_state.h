// What the raster-to-vector runs share besides the trap: the progress reports, the check that the
// ink fits 16-bit records, and the holdings of a run - its parameters, its recognition result and
// the record store's selection - kept outside the run's frames so that a sprung trap can free them.
#pragma once

#include <cstdint>

#include "toolkit/cr2vlib/vr_database.h"
#include "toolkit/cr2vlib/vr_objects.h"
#include "toolkit/cr2vlib/vr_param.h"
#include "toolkit/kestrix/picture/tpicture.h"

namespace zun::r2vtool {

// The largest pixel coordinate a plain record holds.
inline constexpr std::uint32_t kVrPixelMax = 65535;

// Reports a fixed progress value to the installed callback.
void r2vReportProgress(int percent);
// Object progress (done x 90 / total) through the installed callback when it differs from *last.
void r2vProgressInto(double done, double total, int* last);
// False when a black pixel lies beyond the 16-bit pixel range of the records.
bool r2vInkWithinRecordRange(const zun::kestrix::TPicture* picture);
// The refusal of such a picture: its reason kept for r2vTakeRunFailure, and status 24.
std::int32_t RefuseInkBeyondRecords();

using RecogResultFree = void (*)(zun::cr2vlib::VrRecogResult* result);

struct RunHoldings {
    zun::cr2vlib::VrRecogParam* parameters = nullptr;
    zun::cr2vlib::VrRecogResult* result = nullptr;
    zun::cr2vlib::VrObjectList* objects = nullptr;  // an object list not yet handed on
    RecogResultFree freeResult = nullptr;           // null: vrFreeRecogResult
    zun::cr2vlib::VrRecord* savedList = nullptr;
    zun::cr2vlib::VrRecord* savedCurrent = nullptr;

    // Remembers the store's selection.
    void Begin();
    // Frees the result and the parameters of a finished run.
    void Release();
    // Frees whatever a trapped run left - what the stages had in progress too - and puts the
    // store's selection back.
    void ReleaseAfterTrap();
};

}  // namespace zun::r2vtool
