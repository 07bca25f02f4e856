// The engines the edit operations hand work to (see pending_engines.h). Those not built yet answer
// with the failure their engine would give and report "not supported" under their own name; text
// recognition is handed to its engine.
#include "toolkit/kestrix/edit/pending_engines.h"

#include "toolkit/cleantool/deskew.h"
#include "toolkit/cleantool/despeckle.h"
#include "toolkit/kestrix/edit/edit_state.h"
#include "toolkit/kestrix/picture/tool_error.h"
#include "toolkit/recognition/classifier.h"
#include "toolkit/recognition/recognition.h"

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

TPicture* Deskew(TPicture* page, double* angle) {
    return cleantool::Deskew(page, angle);
}

TPicture* Despeckle(TPicture* page, TPicture* selectionBuffer, int32_t mode) {
    return cleantool::Despeckle(page, selectionBuffer, mode);
}

// A callback of the packet's placeholder type taken back as the type it was stored as.
template <typename To, typename From>
To CallbackAs(From callback) {
    return reinterpret_cast<To>(reinterpret_cast<void (*)()>(callback));
}

// The recognition packets carry the recognition engine's own callbacks (recognition.h) in their
// callback fields, and `reditTextTrain::SearchChars` an array of `numChars` texts.
int32_t ConvertText(TPicture* selection, int32_t charAlignment, double spaceSize,
                    const reditTextConvert& packet, int32_t recognitionThreshold) {
    recognition::ConvertRequest request;
    request.charAlignment = charAlignment;
    request.spaceSize = spaceSize;
    request.recognitionThreshold = recognitionThreshold;
    request.ambiguous = packet.ambiguous;
    request.numAmbiguous = packet.numAmbiguous;
    request.callback = CallbackAs<recognition::StringCallbackFn>(packet.callback);
    request.maxSpaces = packet.maxSpaces;
    request.minCharSize = packet.minCharSize;
    request.maxCharSize = packet.maxCharSize;
    request.verify = CallbackAs<recognition::CharVerifyFn>(packet.ptrVerifyFunction);
    request.wordFlag = packet.wordflag;
    request.wordLowSimilarity = packet.wordlowsim;
    request.wordHighSimilarity = packet.wordhighsim;
    request.wordVerify = CallbackAs<recognition::WordVerifyFn>(packet.ptrWordVerifyFunction);
    request.touchFlag = packet.touchflag;
    recognition::SetVerifyPictures(Session().current, Session().selection);
    const int32_t result = recognition::ConvertText(selection, request);
    recognition::SetVerifyPictures(nullptr, nullptr);
    return result;
}

void TrainText(const reditTextTrain& packet) {
    recognition::TrainText(packet.numOrients, packet.SearchOrientations, packet.numChars,
                           reinterpret_cast<char* const*>(packet.SearchChars),
                           CallbackAs<recognition::CharVerifyFn>(packet.ptrVerifyFunction));
}

int32_t TextICRInit(const reditICRInit& packet) {
    return recognition::InitClassifiers(packet.orientations, packet.numOfOrients) == REDIT_OK;
}

int32_t TextICROpen(reditICROpen& packet) {
    return recognition::OpenClassifier(packet.fileName, &packet.fileID, &packet.numOfChars,
                                       &packet.failureReason);
}

int32_t TextICRTrain(const reditICRTrain& packet) {
    recognition::SetClassifierTraining(packet.fileID, packet.trainOn);
    return 1;
}

int32_t TextICRSave(reditICRSave& packet) {
    return recognition::SaveClassifier(packet.fileName, packet.fileID, &packet.numOfChars);
}

int32_t TextICRClose(reditICRClose& packet) {
    return recognition::CloseClassifier(&packet.fileID) == REDIT_OK;
}

int32_t TextWordInit(reditTextWordInit& packet) {
    const int32_t status =
        recognition::InitWordLists(packet.dictCount, packet.dictNameList, packet.errorFlagList,
                                   packet.trainIndex, packet.simFileName);
    return status == REDIT_NO_FILE ? 1 : status;
}

int32_t TextWordSave(reditTextWordSave& packet) {
    return recognition::SaveTrainingWords(&packet.numOfWords) != REDIT_OK;
}

int32_t TextTouchInit(const reditTextTouchInit& packet) {
    return recognition::InitTouchingCharacters(packet.cfgFileName, packet.refFileName);
}

}  // namespace zun::kestrix::pending
