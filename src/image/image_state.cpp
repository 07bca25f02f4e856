// The current-image state and the small operations on the current image; see image_state.h.
#include "image/image_state.h"

#include "image/drawing_bridge.h"
#include "image/image_activate.h"
#include "image/image_copy.h"
#include "image/image_defs.h"
#include "image/image_entities.h"
#include "image/image_geometry.h"
#include "image/pick_definition.h"
#include "image/toolkit_wrappers.h"
#include "platform/cad/database_dictionary.h"
#include "platform/cad/database_resbuf.h"
#include "platform/cad/editor.h"
#include "shell/command_bookkeeping.h"
#include "shell/command_line_output.h"
#include "shell/database_helpers.h"
#include "shell/message_boxes.h"
#include "shell/prompt_table.h"
#include "shell/settings.h"
#include "support/qova_prompts.h"

namespace {

// State error codes and the messages they show.
constexpr int32_t kStateErrorFirstGeneral = 1;
constexpr int32_t kStateErrorLastGeneral = 3;
constexpr int32_t kStateErrorMemory = 4;
constexpr int32_t kStateErrorGeometry = 5;
constexpr int32_t kStateErrorSilent = 6;
constexpr int32_t kStateErrorLast = 9;
// The error reported when a resize or re-orientation of the current image fails.
constexpr int32_t kStateErrorResize = kStateErrorGeometry;

}  // namespace

CIsmState& GetIsmState() {
    static CIsmState state;
    return state;
}

int32_t CIsmState::LoadImageDefId() {
    if (imageEntity_.isNull()) {
        acutPrintf(L" Image entity not set\n");
        return 0;
    }
    AcDbObjectPointer<AcDbRasterImage> entity(imageEntity_, AcDb::kForRead);
    if (!entity) {
        acutPrintf(L" Can't open image\n");
        return 0;
    }
    imageDef_ = entity->imageDefId();
    return 1;
}

void CIsmState::Reset() {
    *this = CIsmState();
}

void IsmResetState() {
    GetIsmState().Reset();
}

int32_t IsmResetAll() {
    ResetImageReactor();
    IsmResetState();
    return 1;
}

int32_t IsmResetStateAndDictionary() {
    DeleteImageReactor();
    IsmResetState();
    GcDefDictionary().EraseKey();
    return 1;
}

int32_t IsDrawingReady() {
    AcDbDatabase* database = GetWorkingDatabase();
    if (!database) return 0;
    AcDbDictionary* named = nullptr;
    if (database->getNamedObjectsDictionary(named, AcDb::kForRead) != Acad::eOk || !named) return 0;
    named->close();
    return 1;
}

int32_t IsmHasImage() {
    const CIsmState& state = GetIsmState();
    if (!state.GetImageDefId().isNull() && !state.GetImageEntityId().isNull()) return 1;
    MessageLine(GetPrompt(prompt::kNoCurrentImage));
    return 0;
}

int32_t IsmIsImageLoaded() {
    const AcDbObjectId id = GetIsmState().GetImageDefId();
    if (id.isNull()) return 0;
    AcDbObjectPointer<AcDbRasterImageDef> definition(id, AcDb::kForRead);
    if (!definition) {
        acutPrintf(L" Can't open image def\n");
        return 0;
    }
    return definition->isLoaded() ? 1 : 0;
}

int32_t IsmUpdateImageEntity() {
    const AcDbObjectId id = GetIsmState().GetImageEntityId();
    if (id.isNull()) return 0;
    ads_name name;
    if (acdbGetAdsName(name, id) != Acad::eOk) return 0;
    acdbEntUpd(name);
    return 1;
}

int32_t IsmIsImageClipped(int32_t* clipped) {
    const AcDbObjectId id = GetIsmState().GetImageEntityId();
    if (id.isNull()) return 0;
    AcDbObjectPointer<AcDbRasterImage> entity(id, AcDb::kForRead);
    if (!entity) return 0;
    if (entity->isClipped()) *clipped = 1;
    return 1;
}

int32_t IsmClearCurrentImage() {
    if (!IsmHasImage()) return 0;
    return ClearImageDefPixels(GetIsmState().GetImageDefId());
}

int32_t IsmClearAndRefresh() {
    if (!IsmHasImage()) return 0;
    ClearImageDefPixels(GetIsmState().GetImageDefId());
    return RedrawImageLayer(0);
}

int32_t CopyFromIeImage() {
    if (!IsmHasImage()) return 0;
    if (IsmCopyImageToToolkit(GetIsmState().GetImageDefId(), 0)) return 1;
    acutPrintf(L"CopyFromIeImage failed\n");
    return 0;
}

int32_t IsmImageChangedSize(double height, double width) {
    if (!IsmHasImage()) return 0;
    const CIsmState& state = GetIsmState();
    if (!ResizeImageDefPixels(height, width, state.GetImageDefId()) ||
        (!state.GetPickDefId().isNull() &&
         !ResizeImageDefPixels(height, width, state.GetPickDefId()))) {
        IsmReportStateError(kStateErrorResize, "IsmImageChangedSize", 0);
        return 0;
    }
    // The row buffer must hold a row of the new width: size it again and register it anew.
    IsmPrepareDrawing(width, height);
    RedrawImageLayer(0);
    return 1;
}

int32_t IsmModifyImageEntity(const double origin[2], const double scale[2], double angle) {
    if (!IsmHasImage()) return 0;
    if (SetImageEntityGeometry(GetIsmState().GetImageEntityId(), origin, scale, angle)) return 1;
    IsmReportStateError(kStateErrorResize, "IsmModifyImageEntity", 0);
    return 0;
}

void IsmReportStateError(int32_t code, const char*, int32_t boxMode) {
    int32_t message = -1;
    if (code >= kStateErrorFirstGeneral && code <= kStateErrorLastGeneral) {
        message = prompt::kImageStateError;
    } else if (code == kStateErrorMemory) {
        message = prompt::kImageStateMemory;
    } else if (code >= kStateErrorGeometry && code <= kStateErrorLast &&
               code != kStateErrorSilent) {
        message = prompt::kImageStateFailed;
    }
    if (message < 0) return;
    if (boxMode == 1) {
        ShowWarningMessage(GetPrompt(message));
    } else {
        MessageLine(GetPrompt(message));
    }
}

void ClearPendingReset() {}

void IsmOnImageModified() {
    if (CurrentSettings().resetOnImageChange == 1 && !IsCommandActive()) {
        ResetEditSession();
        return;
    }
    IsmReloadImageGeometry();
}

void IsmOnImageErased() {
    ResetEditSession();
}

void IsmOnImageGoodbye() {}
