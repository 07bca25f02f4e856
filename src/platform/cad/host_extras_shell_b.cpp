// Pixel transforms of single points and the failure report; see host_extras_shell_b.h.
#include "platform/cad/host_extras_shell_b.h"

#include "platform/cad/editor_output.h"

void pixelToModel(const AcGeMatrix3d& pixelToModelMatrix, const AcGePoint2d& pixel,
                  AcGePoint3d& model) {
    model = pixelToModelMatrix * AcGePoint3d(pixel.x, pixel.y, 0.0);
}

void modelToPixel(const AcGeMatrix3d& modelToPixelMatrix, const AcGePoint3d& model,
                  AcGePoint2d& pixel) {
    const AcGePoint3d p = modelToPixelMatrix * model;
    pixel.x = p.x;
    pixel.y = p.y;
}

void acdbFail(const ACHAR* message) {
    if (!message) return;
    acutPrintf(L"\n%s", message);
}
