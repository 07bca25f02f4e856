// The composite questions from which the raster commands take their regions and transforms:
// point pairs and windows, circles and arcs through three points, polygons and fences (with a
// temporary outline while they are picked), rotations, scale factors, a skew angle, a value or a
// measured side, a size and a text placement. The questions that end in a drag are the image
// code's (image/jig_inputs.h).
//
// The conventions of command_input.h hold: a new line first, result 1 for success and 0 for
// failure, outputs written only on success, InputStatus set as each function says. Points,
// distances and angles are in the current UCS; angles in radians (prompts show degrees).
#pragma once

#include <cstdint>

#include "shell/command_input.h"

// A polygon or fence takes at most this many vertices (the caller's list holds 128).
inline constexpr int32_t kRegionVertexLimit = 127;

int32_t GetLinePoints(const wchar_t* firstPrompt, const wchar_t* secondPrompt, gPoint points[2]);
int32_t GetPointPair(const KeywordEntry* table, const wchar_t* keywords, const wchar_t* firstPrompt,
                     const wchar_t* secondPrompt, const gPoint* givenFirst, gPoint points[2]);
// Also 1 when the second question gets an empty answer (the second point keeps its value).
int32_t GetPointPairOrEnter(const KeywordEntry* table, const wchar_t* keywords,
                            const wchar_t* firstPrompt, const wchar_t* secondPrompt,
                            const gPoint* givenFirst, gPoint points[2]);
// The window ordered: xmin, ymin the smaller values.
int32_t GetWindow(const KeywordEntry* table, const wchar_t* keywords, const wchar_t* firstPrompt,
                  const wchar_t* cornerPrompt, const gPoint* givenFirst, gExtents* window);

int32_t GetArcThroughPoints(const KeywordEntry* table, const wchar_t* keywords,
                            const wchar_t* firstPrompt, const wchar_t* secondPrompt,
                            const wchar_t* thirdPrompt, const gPoint* givenFirst, gArc* arc,
                            gPoint* firstOut);
int32_t GetCircleThroughPoints(const KeywordEntry* table, const wchar_t* keywords,
                               const wchar_t* firstPrompt, const wchar_t* secondPrompt,
                               const wchar_t* thirdPrompt, gCircle* circle);
// A closed polygon (its first vertex repeated last) of at least three picked points.
int32_t GetPolygonPoints(const KeywordEntry* table, const wchar_t* keywords,
                         const wchar_t* firstPrompt, const wchar_t* nextPrompt, gPolygon* polygon);
// An open fence of any number of points up to 126.
int32_t GetFencePoints(const KeywordEntry* table, const wchar_t* keywords,
                       const wchar_t* firstPrompt, const wchar_t* nextPrompt, gPolygon* polygon);
int32_t GetRotation(double* angle, gPoint* base, int32_t keywordFlag);
int32_t GetRotationAngle(double* angle, gPoint* base);
int32_t GetScaleFactors(gPoint* base, double* xFactor, double* yFactor);
// In (-pi/4, pi/4].
int32_t GetSkewAngle(double* angle);
// A typed value, or with the keyword of code 0 the larger (flag set) or smaller side of a
// measured rectangle; values above `maximum` are refused and asked again.
int32_t GetCornerOrValue(const KeywordEntry* table, const wchar_t* keywords, const wchar_t* prompt,
                         int32_t largerSide, double maximum, double* value);
int32_t GetSizeByCornerOrValue(const wchar_t* pointPrompt, const wchar_t* cornerPrompt,
                               const wchar_t* heightPrompt, double* width, double* height);
int32_t GetTextPlacement(double* angle, double* height, gPoint* insertion);

// 1 with the circle through three points; 0 (centre 0,0, radius 0) when they lie on one line.
int32_t CircleThroughThreePoints(const gPoint& p1, const gPoint& p2, const gPoint& p3,
                                 gPoint* centre, double* radius);
int32_t CircleOnDiameter(const gPoint& p1, const gPoint& p2, gPoint* centre, double* radius);
// Draws the rectangle's four edges with the host's ink; RTNORM, or the first other result.
int32_t DrawRubberRectangle(const gPoint& a, const gPoint& b, int32_t colour, int32_t highlight);
