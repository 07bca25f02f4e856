// The builders by which the module writes new CAD entities into the drawing: lines, arcs,
// circles, four-corner filled entities, polylines, splines and single-line text, on a given or
// the current layer, coloured from the pen table of the current settings and at the entity
// elevation of the vectorising options. Beside them: the drawing's corner variables, a host
// command run quietly, and the straightening of nearly level traced lines.
//
// Shapes are in drawing units; angles in radians. A pen index is -1 (the host's default colour)
// or 0 to 15. The list builders report a refused entity on the command line and still answer 1.
#pragma once

#include <cstdint>
#include <string>

#include "toolkit/kestrix/rast/packet_geometry.h"

// The line, arc and circle builders share one shape of signature so that the tracing commands
// can pass them as callbacks; the double is not read (a tolerance for the traced line).
int32_t MakeArcEntity(gArc* arc, double unused, int32_t pen, const wchar_t* layer);
int32_t MakeCircleEntity(gCircle* circle, double unused, int32_t pen, const wchar_t* layer);
int32_t MakeLineEntity(gLine* line, double unused, int32_t pen, const wchar_t* layer);
// Straightens a nearly horizontal or vertical line (in place) before making it; the tolerance
// is in pixels of the current image; the layer is not read.
int32_t MakeTracedLineEntity(gLine* line, double tolerancePixels, int32_t pen,
                             const wchar_t* layer);
int32_t MakeFourPointEntity(const gPoint triangle[3], int32_t pen, const wchar_t* layer);
int32_t MakePolylineEntity(int32_t count, const gPoint* points, double unused, int32_t pen,
                           const wchar_t* layer);
// A spline through the points; a colour of 1 to 255 is set. 1, or 0 after a host error.
int32_t MakeSplineEntity(int32_t count, const gPoint* points, double unused, int32_t colour,
                         const wchar_t* layer);
// The height snaps to the nearest standard text height; rotation in degrees. 0 for null text.
int32_t MakeTextEntity(double height, const gPoint& insertion, int16_t rotationDegrees,
                       const wchar_t* text, int32_t pen, const wchar_t* layer);

// The drawing's limits (lower and upper corner).
void GetDrawingExtents(gExtents* box);
// The drawing's extents variables.
void GetAlternateCorners(gExtents* box);
// Grows the limits to hold the box.
void ExtendLimitsToBox(double xmin, double ymin, double xmax, double ymax);
void ScaleCornerSysvars(double factor);
// Runs the redraw command with the command echo off; 1.
int32_t RunHostCommand();
// Finds the drawing's file (trying the extensions when its name has none); 1 with the full path
// and its extension.
int32_t LocateSysvarFile(std::wstring* name, std::wstring* extension,
                         const wchar_t* const* extensions);
