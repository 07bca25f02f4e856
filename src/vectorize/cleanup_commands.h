// The commands that tidy vectorised drawings in CAD: circles of one size (GCALIKE), concentric
// circles and arcs (GCONCEN), contour polylines at their elevations (GCELEV), broken lines
// joined (GJOIN), lines trimmed or extended to their neighbours (GRELIMIT), small filled
// arrowhead triangles removed (GRAHEAD) and nearly square lines straightened (GVSKEW). They work
// on the drawing's entities through the host's entity, selection and command interfaces.
//
// While a command works the host's command echo is off; it is put back as it was on every way
// out, and so are the object snap mode and fillet radius that some of them change.
#pragma once

#include <cstdint>
#include <vector>

#include "platform/cad/editor.h"

// The bodies; each returns 1 or 0 (the command table does not use it).
int32_t CmdCircleAlike();
int32_t CmdContourElevation();
int32_t CmdConcentric();
int32_t CmdJoinLines();
int32_t CmdRemoveArrowheads();
int32_t CmdRelimitLines();
int32_t CmdSnapLineAngles();

// A new selection set of the SOLIDs of `set` whose third and fourth corners coincide (the
// triangles); `result` stays empty when the set's length cannot be read. `set` stays the
// caller's to free. RTNORM when the result holds a set.
int32_t FilterTriangleSolids(const ads_name set, ads_name result);
// The angle, degrees, that GVSKEW turns a line of angle `degrees` (0 to 360) to under the
// tolerance (degrees); the angle itself when it is to stay.
double SkewTargetAngle(double degrees, double tolerance);
// Of all the end points given, the two farthest apart (the first found on a tie).
void FarthestPair(const std::vector<AcGePoint3d>& points, AcGePoint3d* first, AcGePoint3d* second);
