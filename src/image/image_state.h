// The current-image state: which raster image entity of the drawing is being edited, which image
// definition holds its pixels, the pick definition and clone entity of a region pick, the entity
// that the toolkit's drawing passes paint into and the definition a save pass works on. Every
// raster command reads it; only making an image current, the clone and the resets change it.
//
// The state holds object ids only; the objects belong to the drawing and are opened for the
// shortest time by whoever needs them.
#pragma once

#include <cstdint>

#include "platform/cad/database.h"

// Modes of the state.
inline constexpr int32_t kIsmModeNormal = 1;
inline constexpr int32_t kIsmModeClone = 2;

class CIsmState {
public:
    CIsmState() = default;
    virtual ~CIsmState() = default;

    AcDbObjectId GetImageEntityId() const { return imageEntity_; }
    AcDbObjectId GetImageDefId() const { return imageDef_; }
    AcDbObjectId GetCloneEntityId() const { return cloneEntity_; }
    AcDbObjectId GetPickDefId() const { return pickDef_; }
    AcDbObjectId GetDrawTargetId() const { return drawTarget_; }
    AcDbObjectId GetSaveTargetId() const { return saveTarget_; }
    int32_t GetMode() const { return mode_; }

    void SetImageEntityId(AcDbObjectId id) { imageEntity_ = id; }
    void SetCloneEntityId(AcDbObjectId id) { cloneEntity_ = id; }
    void SetPickDefId(AcDbObjectId id) { pickDef_ = id; }
    void SetDrawTargetId(AcDbObjectId id) { drawTarget_ = id; }
    void SetSaveTargetId(AcDbObjectId id) { saveTarget_ = id; }
    void SetMode(int32_t mode) { mode_ = mode; }

    // Reads the image entity's definition id into the state: 1, or 0 with a diagnostic (the
    // stored id is then left as it was).
    int32_t LoadImageDefId();
    // Every id null, mode 1.
    void Reset();

private:
    AcDbObjectId imageEntity_;  // the current image
    AcDbObjectId imageDef_;     // its definition, whose pixels the toolkit picture mirrors
    AcDbObjectId cloneEntity_;  // the clone laid over the image during a pick
    AcDbObjectId pickDef_;      // the pick definition the clone shows
    AcDbObjectId drawTarget_;   // where drawing passes paint: the image, or the clone in mode 2
    AcDbObjectId saveTarget_;   // the definition the next save works on
    int32_t mode_ = kIsmModeNormal;
};

// The one state of the module.
CIsmState& GetIsmState();

void IsmResetState();
// Drops the reference to the image reactor without touching it, then resets the state: 1.
int32_t IsmResetAll();
// Deletes the image reactor, resets the state and erases the pick definition entry: 1.
int32_t IsmResetStateAndDictionary();

// 1 when the host has a working database whose named-objects dictionary opens.
int32_t IsDrawingReady();
// 1 when an image entity and its definition are recorded; otherwise main prompt 858 and 0.
int32_t IsmHasImage();
// The current definition's loaded state; 0 without one.
int32_t IsmIsImageLoaded();
// Redisplays the current image entity; 0 silently without one.
int32_t IsmUpdateImageEntity();
// Sets `clipped` to 1 when the current entity is clipped (leaves it otherwise); 0 without one.
int32_t IsmIsImageClipped(int32_t* clipped);

// Operations on the current image; each reports a missing image through IsmHasImage.
int32_t IsmClearCurrentImage();
int32_t IsmClearAndRefresh();
// Copies the current definition's pixels into the toolkit picture.
int32_t CopyFromIeImage();
// After the toolkit changed the picture's size (pixels): blank host images of the new size for
// the definition and the pick definition, then a redraw of the whole picture.
int32_t IsmImageChangedSize(double height, double width);
// Re-orients the current entity: origin (drawing units), scale factors per axis, angle (radians).
int32_t IsmModifyImageEntity(const double origin[2], const double scale[2], double angle);

// Shows the message of a state error code (1-3: 783, 4: 784, 5, 7-9: 785; others nothing), in a
// warning box with box mode 1, else on the command line.
void IsmReportStateError(int32_t code, const char* caller, int32_t boxMode);

// Image events handed on by the image reactor.
void IsmOnImageModified();
void IsmOnImageErased();
void IsmOnImageGoodbye();

// Drops a reset of the edit state asked for while a command ran.
void ClearPendingReset();
