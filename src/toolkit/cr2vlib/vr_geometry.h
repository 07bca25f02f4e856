// Fixed-point geometry of the vectoriser: unit directions, distances, intersections and angles
// on integer coordinates (pixels in the plain form, 1/1024 pixel in the extended form).
//
// Points produced by these functions are rounded half away from zero, except feet of
// perpendiculars, which are truncated toward zero. Result codes: 0 no point; 1 one point inside
// the range 0 .. 0x3FFFC00 (tested as unsigned); 2 one point outside it. Unit directions are
// 16-bit pairs of length about 32767. Angle codes map [0, 2 pi) onto 0 .. 2147483646.
#pragma once

#include <cstdint>

namespace zun::cr2vlib {

struct VrPoint {
    std::int32_t x, y;
};

inline bool vrSamePoint(VrPoint a, VrPoint b) {
    return a.x == b.x && a.y == b.y;
}

inline constexpr std::int32_t kVrCoordinateMax = 0x3FFFC00;  // 65535 pixels in 1/1024 pixel
inline constexpr std::int32_t kVrFullTurnCode = 2147483647;
inline constexpr std::int32_t kVrLargestAngleCode = 2147483646;

void vrSetGeomTolerance(std::int32_t tolerance);
std::int32_t vrGeomTolerance();
std::int32_t vrInRange(VrPoint p);  // 1 inside, 2 outside

void vrUnitDirection(std::int32_t dx, std::int32_t dy, std::int16_t* ux, std::int16_t* uy);
double vrDistSq(VrPoint p, VrPoint q);
std::int32_t vrIsFarther(VrPoint p0, VrPoint p1, VrPoint p2);
std::int32_t vrSideOfLine(VrPoint p, VrPoint a, VrPoint b);
std::int32_t vrPointAtDistance(VrPoint p, VrPoint c, double d, VrPoint* q);
double vrDistSqToCircle(VrPoint p, VrPoint c, double r);
std::int32_t vrFootOfPerpendicular(VrPoint p, VrPoint a, std::int32_t dx, std::int32_t dy,
                                   VrPoint* foot);
double vrDistSqToLine(VrPoint p, VrPoint a, std::int32_t dx, std::int32_t dy);
std::int32_t vrIntersectLines(VrPoint a, std::int32_t dxa, std::int32_t dya, VrPoint b,
                              std::int32_t dxb, std::int32_t dyb, VrPoint* x);
std::int32_t vrIntersectLinesThroughPoints(VrPoint p1, VrPoint p2, VrPoint p3, VrPoint p4,
                                           VrPoint* x);
// The circle through three points, in 64-bit integers; 0 when they are collinear or the circle
// does not fit 32-bit coordinates.
std::int32_t vrCircleThrough3Points(VrPoint p1, VrPoint p2, VrPoint p3, VrPoint* c,
                                    std::int32_t* r);
std::int32_t vrAngleCode(VrPoint p, VrPoint q);
float vrDirectionAngle(VrPoint p, VrPoint q);
// The angle from direction c->p2 to c->p1 in (0, 2 pi]; 0 when either point is the centre.
float vrAngleBetween(VrPoint c, VrPoint p1, VrPoint p2);

// ---- Lines and circles (two-point results: 3 both inside, 4 one, stored first, 5 neither) ----
double vrDistSqToSegmentLine(VrPoint p, VrPoint a, VrPoint b);
std::int32_t vrIntersectLineCircle(VrPoint c, double r, VrPoint p1, VrPoint p2, VrPoint* x1,
                                   VrPoint* x2);
std::int32_t vrIntersectCarrierCircle(VrPoint a, std::int32_t dx, std::int32_t dy, VrPoint c,
                                      double r, VrPoint* x1, VrPoint* x2);
std::int32_t vrIntersectCircles(VrPoint c1, double r1, VrPoint c2, double r2, VrPoint* x1,
                                VrPoint* x2);
std::int32_t vrCarriersMeetPoint(VrPoint a, std::int32_t dxa, std::int32_t dya, VrPoint b,
                                 std::int32_t dxb, std::int32_t dyb, VrPoint* x, std::int16_t* ux,
                                 std::int16_t* uy);
std::int32_t vrCarrierCircleMeetPoint(VrPoint a, std::int32_t dx, std::int32_t dy, VrPoint c,
                                      double r, VrPoint* x, std::int16_t* ux, std::int16_t* uy);
std::int32_t vrCirclesMeetPoint(VrPoint c1, double r1, VrPoint c2, double r2, VrPoint* x,
                                std::int16_t* ux, std::int16_t* uy);

}  // namespace zun::cr2vlib
