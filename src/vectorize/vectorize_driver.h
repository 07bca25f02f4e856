// The driver of the vectorising commands: GCONVRT (raster line work into CAD entities), GSMOOTH
// (vectorise and draw the result back into the raster, which smooths it) and GECONVRT (vectorise
// the outline edges). It checks the image, lets the user select the raster, asks the settings in
// the dialog or on the command line, fills the toolkit's packet, runs the conversion with a
// progress meter and reports errors. The records come back through the output callbacks of
// vector_output.h.
#pragma once

#include <cstddef>
#include <cstdint>
#include <vector>

#include "toolkit/kestrix/rast/packet_geometry.h"

// Run types.
inline constexpr int32_t kVectorizeConvert = 0;
inline constexpr int32_t kVectorizeSmoothRun = 1;
inline constexpr int32_t kVectorizeEdgeRun = 2;

// Picking codes of the settings dialog and the questions.
inline constexpr int32_t kPickWidthWindow = 16;
inline constexpr int32_t kPickLines = 32;
inline constexpr int32_t kPickMeasuredWidth = 48;
inline constexpr int32_t kPickTypedAngles = 64;
inline constexpr int32_t kPickDistance = 80;

// One preferred angle: a reference point (pixels; x -1 for a typed angle) and (angle in radians,
// distance in pixels).
struct PreferredAngle {
    gPoint reference;
    gPoint angleAndDistance;
};
inline constexpr size_t kPreferredAngleLimit = 20;

// The two lists of preferred angles kept between runs.
struct PreferredAngleLists {
    std::vector<PreferredAngle> typed;
    std::vector<PreferredAngle> picked;
};
PreferredAngleLists& PreferredAngles();

// 1 when the vectorisation ran without error, else 0.
int32_t RunVectorize(int32_t type);
// The command-line questions; 0 when the user cancelled. `width` (drawing units) is GSMOOTH's
// default stroke width, and `widthGiven` is set when the user gave a new one.
int32_t VectorizeSettingsPrompt(int32_t type, double* width, bool* widthGiven);
// One picking action for the dialog or the questions: -1 on cancel, 0 for an unknown code, 1 or 2
// after the action.
int32_t VectorizeInputHelper(int32_t code, double* width, bool* widthGiven);
// GSMOOTH's width question; 0 when cancelled.
int32_t VectorizeSmoothWidthPrompt(double* width, bool* widthGiven);
// Two points of a reference line: their midpoint in pixels and the line's angle in degrees,
// folded into (-90, 90]. The host's result of the point questions (RTNORM when both came).
int32_t PickLineAngle(gPoint* point, double* angle);
// A distance in drawing units asked and turned into pixels; 0 when refused.
int32_t AskVectorDistance(double* distance);
// The angle of a line from `first` to `second`, degrees, folded into (-90, 90].
double FoldLineAngle(const gPoint& first, const gPoint& second);
// The alignment width handed on for a distance when alignments are promoted.
int32_t AlignmentWidthOf(int32_t distance);
// The vertex list of the preferred angles for a run (rectify on or off, the angle mode).
std::vector<gPoint> RectifyVertices(int32_t type, int32_t rectify, int32_t angleMode);
