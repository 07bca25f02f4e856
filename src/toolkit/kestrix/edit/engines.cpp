// The engines the edit operations hand work to (see engines.h): the raster-to-vector runs
// and snap, the page clean-up and text recognition.
#include "toolkit/kestrix/edit/engines.h"

#include "toolkit/cleantool/deskew.h"
#include "toolkit/cleantool/despeckle.h"
#include "toolkit/kestrix/edit/edit_state.h"
#include "toolkit/kestrix/picture/tool_error.h"
#include "toolkit/kestrix/rast/text_pick.h"
#include "toolkit/r2vtool/map_run.h"
#include "toolkit/r2vtool/r2v_runs.h"
#include "toolkit/r2vtool/raster_snap.h"
#include "toolkit/recognition/classifier.h"
#include "toolkit/recognition/recognition.h"

namespace zun::kestrix::engines {

int32_t r2vCadVectorize(TPicture* picture, double orthoTolerance, int32_t orthoUseWidth,
                        double gridTolerance, int32_t gridUseWidth, int32_t composedSegments,
                        int32_t promoteAlignments, reditVectorFn output,
                        const gPolygon* rectifyInfo, int32_t arrowheads, int32_t rectifyOption,
                        int32_t promotionOption, int32_t alignmentWidth) {
    return r2vtool::r2vCadVectorize(picture, orthoTolerance, orthoUseWidth, gridTolerance,
                                    gridUseWidth, composedSegments, promoteAlignments, output,
                                    rectifyInfo, arrowheads, rectifyOption, promotionOption,
                                    static_cast<int16_t>(alignmentWidth));
}

int32_t vrMapR2vRun(TPicture* picture, double lineWidthMax, const double* widthTable,
                    double smoothing, int32_t composeSegments, int32_t layerFill,
                    int32_t textString, double textOption, uint8_t units, reditVectorFn output) {
    return r2vtool::vrMapR2vRun(picture, lineWidthMax, widthTable, smoothing, composeSegments,
                                layerFill, textString, textOption, static_cast<char>(units),
                                output);
}

int32_t r2vRasterSnap(TPicture* picture, gPoint centre, double aperture, uint32_t mask,
                      gPoint* found, uint32_t* kind) {
    int32_t foundKind = 0;
    const int32_t status = r2vtool::r2vRasterSnap(picture, centre, aperture,
                                                  static_cast<int32_t>(mask), found, &foundKind);
    if (kind) *kind = static_cast<uint32_t>(foundKind);
    return status;
}

namespace {

// The text pick swaps the progress callback for a silent one around its run and puts back what
// the swap returned. The run's callbacks take and give an int, the pick's give nothing, so the
// swap keeps the run's callback here and hands the pick a token that stands for it.
struct TextPickProgress {
    r2vtool::R2vProgressFn saved = nullptr;
    VectorProgressFn forwarded = nullptr;
};

TextPickProgress& PickProgress() {
    static TextPickProgress state;
    return state;
}

int ForwardPickProgress(int percent) {
    if (VectorProgressFn f = PickProgress().forwarded) f(percent);
    return 0;
}

void SavedProgressToken(int32_t) {}

VectorProgressFn SwapPickProgress(VectorProgressFn progress) {
    TextPickProgress& p = PickProgress();
    if (progress == SavedProgressToken) {
        r2vtool::r2vSetProgressCallback(p.saved);
        p = TextPickProgress{};
        return nullptr;
    }
    p.saved = r2vtool::r2vProgressCallback();
    p.forwarded = progress;
    r2vtool::r2vSetProgressCallback(progress ? ForwardPickProgress : nullptr);
    return SavedProgressToken;
}

// The text pick's run: line and arc recognition only, no rectify, no arrowheads.
int32_t VectorizeForTextPick(TPicture* picture, TextPickCollectFn collect) {
    const gPolygon noAngles{};
    return r2vtool::r2vCadVectorize(picture, 0.0, 1, 0.0, 1, 1, 0, collect, &noAngles, 0, 0, 0, 0);
}

}  // namespace

void InstallTextPickVectorizer() {
    SetTextPickVectorizer({SwapPickProgress, VectorizeForTextPick});
}

TPicture* Deskew(TPicture* page, double* angle) {
    return cleantool::Deskew(page, angle);
}

TPicture* Despeckle(TPicture* page, TPicture* selectionBuffer, int32_t mode) {
    return cleantool::Despeckle(page, selectionBuffer, mode);
}

int32_t ConvertText(TPicture* selection, int32_t charAlignment, double spaceSize,
                    const reditTextConvert& packet, int32_t recognitionThreshold) {
    recognition::ConvertRequest request;
    request.charAlignment = charAlignment;
    request.spaceSize = spaceSize;
    request.recognitionThreshold = recognitionThreshold;
    request.ambiguous = packet.ambiguous;
    request.numAmbiguous = packet.numAmbiguous;
    request.callback = packet.callback;
    request.maxSpaces = packet.maxSpaces;
    request.minCharSize = packet.minCharSize;
    request.maxCharSize = packet.maxCharSize;
    request.verify = packet.ptrVerifyFunction;
    request.wordFlag = packet.wordflag;
    request.wordLowSimilarity = packet.wordlowsim;
    request.wordHighSimilarity = packet.wordhighsim;
    request.wordVerify = packet.ptrWordVerifyFunction;
    request.touchFlag = packet.touchflag;
    recognition::SetVerifyPictures(Session().current, Session().selection);
    const int32_t result = recognition::ConvertText(selection, request);
    recognition::SetVerifyPictures(nullptr, nullptr);
    return result;
}

void TrainText(const reditTextTrain& packet) {
    recognition::reditOpTrainText(packet.numOrients, packet.SearchOrientations, packet.numChars,
                                  packet.SearchChars, packet.ptrVerifyFunction);
}

int32_t TextICRInit(const reditICRInit& packet) {
    return recognition::reditOpTextICRInit(packet.orientations, packet.numOfOrients);
}

int32_t TextICROpen(reditICROpen& packet) {
    return recognition::reditOpTextICROpen(packet.fileName, &packet.fileID, &packet.numOfChars,
                                           &packet.failureReason);
}

void TextICRTrain(const reditICRTrain& packet) {
    recognition::reditOpTextICRTrain(packet.fileID, packet.trainOn);
}

int32_t TextICRSave(reditICRSave& packet) {
    return recognition::reditOpTextICRSave(packet.fileName, packet.fileID, &packet.numOfChars);
}

int32_t TextICRClose(reditICRClose& packet) {
    return recognition::reditOpTextICRClose(&packet.fileID);
}

int32_t TextWordInit(reditTextWordInit& packet) {
    return recognition::reditOpTextWordInit(packet.dictCount, packet.dictNameList,
                                            packet.errorFlagList, packet.trainIndex,
                                            packet.simFileName);
}

int32_t TextWordSave(reditTextWordSave& packet) {
    return recognition::reditOpTextWordSave(&packet.numOfWords);
}

int32_t TextTouchInit(const reditTextTouchInit& packet) {
    return recognition::reditOpTextTouchInit(packet.cfgFileName, packet.refFileName);
}

}  // namespace zun::kestrix::engines
