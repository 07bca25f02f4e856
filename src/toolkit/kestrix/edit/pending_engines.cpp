// Stand-ins for the engines that are not built yet (see pending_engines.h). Each answers with the
// failure its engine would give and reports "not supported" under its own name.
#include "toolkit/kestrix/edit/pending_engines.h"

#include "toolkit/kestrix/picture/tool_error.h"

namespace zun::kestrix::pending {
namespace {

// The status of a raster-to-vector run that trapped an error.
constexpr int32_t kRunErrorTrapped = 24;

void NotBuilt(const char* name) {
    FailTool(tool_error::kUnsupported, name);
}

}  // namespace

int32_t r2vCadVectorize(TPicture*, double, int32_t, double, int32_t, int32_t, int32_t,
                        reditVectorFn, const gPolygon*, int32_t, int32_t, int32_t, int32_t) {
    NotBuilt("r2vCadVectorize");
    return kRunErrorTrapped;
}

int32_t vrMapR2vRun(TPicture*, double, const double*, double, int32_t, int32_t, int32_t, double,
                    uint8_t, reditVectorFn) {
    NotBuilt("vrMapR2vRun");
    return kRunErrorTrapped;
}

int32_t r2vRasterSnap(TPicture*, gPoint, double, uint32_t, gPoint* found, uint32_t* kind) {
    NotBuilt("r2vRasterSnap");
    if (found) *found = gPoint{};
    if (kind) *kind = 0;
    return 0;
}

TPicture* Deskew(TPicture*, double* angle) {
    NotBuilt("Deskew");
    if (angle) *angle = 0.0;
    return nullptr;
}

TPicture* Despeckle(TPicture*, TPicture*, int32_t) {
    NotBuilt("Despeckle");
    return nullptr;
}

int32_t ConvertText(TPicture*, int32_t, double, const reditTextConvert&, int32_t) {
    NotBuilt("reditOpConvertText");
    return 0;
}

void TrainText(const reditTextTrain&) {
    NotBuilt("reditOpTrainText");
}

int32_t TextICRInit(const reditICRInit&) {
    NotBuilt("reditOpTextICRInit");
    return 0;
}

int32_t TextICROpen(reditICROpen& packet) {
    NotBuilt("reditOpTextICROpen");
    packet.fileID = -1;
    packet.numOfChars = 0;
    return REDIT_NO_FILE;
}

int32_t TextICRTrain(const reditICRTrain&) {
    NotBuilt("reditOpTextICRTrain");
    return 0;
}

int32_t TextICRSave(reditICRSave& packet) {
    NotBuilt("reditOpTextICRSave");
    packet.numOfChars = 0;
    return REDIT_WRITE_FAILED;
}

int32_t TextICRClose(const reditICRClose&) {
    NotBuilt("reditOpTextICRClose");
    return 0;
}

int32_t TextWordInit(reditTextWordInit& packet) {
    NotBuilt("reditOpTextWordInit");
    for (int32_t i = 0; packet.errorFlagList && i < packet.dictCount; ++i)
        packet.errorFlagList[i] = 1;
    return 1;
}

int32_t TextWordSave(reditTextWordSave& packet) {
    NotBuilt("reditOpTextWordSave");
    packet.numOfWords = 0;
    return 1;
}

int32_t TextTouchInit(const reditTextTouchInit&) {
    NotBuilt("reditOpTextTouchInit");
    return 1;
}

}  // namespace zun::kestrix::pending
