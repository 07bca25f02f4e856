// Pixel transforms of single points and the failure report; see host_extras_shell_b.h.
#include "platform/cad/host_extras_shell_b.h"

#include <cwchar>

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

// A failure is reported on a line of its own, whether or not its text ends the line, so that
// what is printed next does not run on from it.
void acdbFail(const ACHAR* message) {
    if (!message) return;
    const size_t length = std::wcslen(message);
    acutPrintf(length > 0 && message[length - 1] == L'\n' ? L"\n%s" : L"\n%s\n", message);
}
