// Regions shown while the user drags them: a circle on a diameter or about a centre, an arc
// through two fixed points and the cursor, a rectangle on a fixed first side, and a four-corner
// outline moved with the cursor. Each drag function makes a jig over the host's AcEdJig, runs
// the host's drag under a prompt, copies the result into a plain record and deletes the jig.
// Points and records are in the current UCS (the jigs drag in world coordinates inside);
// nothing here knows about pixels.
#pragma once

#include <cstdint>

#include "platform/cad/editor.h"
#include "toolkit/kestrix/rast/packet_geometry.h"

// The drag functions return 1 when the drag ended normally and the result was written, else 0
// (nothing written, no input status set).

// The circle whose diameter runs from the first point to the cursor.
int32_t DragCircleTwoPoint(const ACHAR* prompt, const gPoint& first, gCircle* circle);
// Asks the centre (user coordinates), then drags the radius. 0 when either prompt is null.
int32_t DragCircleFromCenter(const ACHAR* centrePrompt, const ACHAR* radiusPrompt, gCircle* circle);
// The circle jig about `centre` (world): radius mode drags the radius, else the far end of a
// diameter from `centre`. The circle written is in the UCS.
int32_t RunCircleJig(const ACHAR* prompt, const AcGePoint3d& centre, int32_t radiusMode,
                     gCircle* circle);
// The arc through the two points and the cursor.
int32_t DragArcRegion(const gPoint& first, const gPoint& second, const ACHAR* prompt, gArc* arc);
// The rectangle on the side points[0]-points[1]; writes points 2 and 3.
int32_t DragRotatedRectangleRegion(gPoint points[4], const ACHAR* prompt);
// The rectangle of twice the cursor's distance, centred on the line points[0]-points[1]; writes
// all four points.
int32_t DragCenterRectangleRegion(gPoint points[4], const ACHAR* prompt);
// Moves the outline from the base point to the cursor; writes the moved outline and the final
// point.
int32_t DragPolygonRegion(gPoint points[4], const gPoint& base, gPoint* finalPoint,
                          const ACHAR* prompt);
