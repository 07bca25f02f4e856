// Weak stand-ins for the drawing-side services of the current image that the shell's region
// inputs call, for a module built without the image commands: with no current image every drag
// fails and a point keeps its coordinates. The image code's own definitions replace these at
// link time.
#include "image/image_geometry.h"
#include "image/region_jigs.h"

#define ZUN_PENDING __attribute__((weak))

ZUN_PENDING int32_t DragCircleTwoPoint(const ACHAR*, const gPoint&, gCircle*) {
    return 0;
}
ZUN_PENDING int32_t DragCircleFromCenter(const ACHAR*, const ACHAR*, gCircle*) {
    return 0;
}
ZUN_PENDING int32_t DragArcRegion(const gPoint&, const gPoint&, const ACHAR*, gArc*) {
    return 0;
}
ZUN_PENDING int32_t DragRotatedRectangleRegion(gPoint*, const ACHAR*) {
    return 0;
}
ZUN_PENDING int32_t DragPolygonRegion(gPoint*, const gPoint&, gPoint*, const ACHAR*) {
    return 0;
}
ZUN_PENDING double GetImageAngle() {
    return 0;
}
ZUN_PENDING double GetModelPerPixelScale() {
    return 1;
}
ZUN_PENDING double* PixelToModel(double* point) {
    return point;
}
ZUN_PENDING void PixelToModelInPlace(double*) {}
ZUN_PENDING double* ModelToPixel(double* point) {
    return point;
}
