// The host's editing commands that modules run on entities they made:
//   MOVE, SCALE, ROTATE   selected entities moved, scaled about a base point, turned about one
//                         (ROTATE's Reference takes the angle the entities have now, by two
//                         points or a number, and turns them to a new angle)
//   CHANGE                selected entities' Properties: Elevation, Color, LAyer
//   TRIM, EXTEND          lines cut back to, or lengthened up to, the chosen edges (lines,
//                         polylines, arcs and circles; Enter at the edge selection takes every
//                         entity); the line is picked on the part to cut or near the end to
//                         lengthen
//   FILLET                two lines meet at their corner (radius 0, the only one offered): each
//                         keeps the part on which it was picked, or its longer part when it was
//                         named by handle
//   REDRAW                redisplays the drawing: nothing is shown here, so it only answers
// A line named by handle (as commands run by code name entities) is followed by its pick point
// where the side matters (TRIM and EXTEND ask it).
#pragma once

#include "platform/cad/database.h"

namespace zun::cad {

void CmdMove();
void CmdScale();
void CmdRotate();
void CmdChange();
void CmdTrim();
void CmdExtend();
void CmdFillet();
void CmdRedraw();

// The end point nearest to a world point within the aperture (APERTURE screen pixels), from the
// lines, arcs and polylines of the working drawing; false when none is that near.
bool NearestEndPoint(const AcGePoint3d& world, AcGePoint3d* snapped);
// The running object snap of point input: with OSMODE's end-point bit (1) set, a point near an
// end point becomes that end point. True when it moved the point.
bool ObjectSnapPoint(AcGePoint3d* world);

}  // namespace zun::cad
