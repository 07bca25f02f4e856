// The engines the edit operations hand work to: text recognition (toolkit/recognition), the
// raster-to-vector runs and raster snap, and the page clean-up (deskew, despeckle, text rows).
// Each call here has the arguments and results the operations rely on and hands them to the
// engine in its own terms.
#pragma once

#include <cstdint>

#include "toolkit/kestrix/edit/raster_edit.h"
#include "toolkit/kestrix/rast/rast.h"

namespace zun::kestrix::engines {

// ---- raster-to-vector runs (0 done, 20 nothing to vectorise, 24 error trapped, 27 memory) ----
int32_t r2vCadVectorize(TPicture* picture, double orthoTolerance, int32_t orthoUseWidth,
                        double gridTolerance, int32_t gridUseWidth, int32_t composedSegments,
                        int32_t promoteAlignments, reditVectorFn output,
                        const gPolygon* rectifyInfo, int32_t arrowheads, int32_t rectifyOption,
                        int32_t promotionOption, int32_t alignmentWidth);
int32_t vrMapR2vRun(TPicture* picture, double lineWidthMax, const double* widthTable,
                    double smoothing, int32_t composeSegments, int32_t layerFill,
                    int32_t textString, double textOption, uint8_t units, reditVectorFn output);
// Searches the snap picture near the centre; 1 with the point and kind (0: nothing found).
int32_t r2vRasterSnap(TPicture* picture, gPoint centre, double aperture, uint32_t mask,
                      gPoint* found, uint32_t* kind);

// Installs the raster-to-vector run as the vectoriser of the text picks.
void InstallTextPickVectorizer();

// ---- page clean-up (null when it failed) ----
TPicture* Deskew(TPicture* page, double* angle);
TPicture* Despeckle(TPicture* page, TPicture* selectionBuffer, int32_t mode);

// ---- text recognition (the engine in toolkit/recognition; the packets carry its callbacks) ----
// Each call gives the engine's own answer; the edit operations turn it into a status.
int32_t ConvertText(TPicture* selection, int32_t charAlignment, double spaceSize,
                    const reditTextConvert& packet, int32_t recognitionThreshold);
void TrainText(const reditTextTrain& packet);
int32_t TextICRInit(const reditICRInit& packet);  // 0 when the classifiers were built
int32_t TextICROpen(reditICROpen& packet);        // a status: 0, 19 or 27
void TextICRTrain(const reditICRTrain& packet);
int32_t TextICRSave(reditICRSave& packet);                // a status
int32_t TextICRClose(reditICRClose& packet);              // 0 when closed (fileID then -1)
int32_t TextWordInit(reditTextWordInit& packet);          // a status: 0, 19 (a list failed) or 2
int32_t TextWordSave(reditTextWordSave& packet);          // 0 when written
int32_t TextTouchInit(const reditTextTouchInit& packet);  // 0, 1 (none read), 2 (one failed)

}  // namespace zun::kestrix::engines
