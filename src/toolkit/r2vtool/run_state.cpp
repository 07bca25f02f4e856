// The holdings of a raster-to-vector run (see run_state.h).
#include "toolkit/r2vtool/run_state.h"

#include "toolkit/cr2vlib/vr_runs.h"
#include "toolkit/cr2vlib/vr_store.h"

namespace zun::r2vtool {

using namespace zun::cr2vlib;

void RunHoldings::Begin() {
    savedList = V_Get_object_list()->next;
    savedCurrent = V_Get_current_object();
}

void RunHoldings::Release() {
    if (result) (freeResult ? freeResult : vrFreeRecogResult)(result);
    result = nullptr;
    vrFreeVrRecogParam(parameters);
    parameters = nullptr;
}

void RunHoldings::ReleaseAfterTrap() {
    V_Close_scan();
    vrFreeRunInProgress();
    Release();
    vrFreeVrObjectList(objects);
    objects = nullptr;
    V_Set_object_list(savedList);
    V_Set_current_object(savedCurrent);
}

}  // namespace zun::r2vtool
