// Reloading the current image's geometry and the drawing scale that follows it; see
// image_geometry.h.
#include "image/image_geometry.h"
#include "image/image_state.h"
#include "shell/settings.h"

int32_t IsmReloadImageGeometry() {
    const AcDbObjectId entity = GetIsmState().GetImageEntityId();
    if (entity.isNull()) return 0;
    if (!LoadImageGeometry(entity)) return 0;
    UpdateDrawingScale(GetPixelSize());
    return 1;
}

int32_t IsmReloadGeometry() {
    return IsmReloadImageGeometry();
}

double UpdateDrawingScale(double pixelSize) {
    RastSettings& settings = CurrentSettings();
    settings.unitsPerInchX =
        settings.cfg54 != 0 ? settings.unitsPerInchY * pixelSize : settings.unitsPerInchY;
    return settings.unitsPerInchX;
}
