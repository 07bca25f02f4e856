// The region questions whose last answer is dragged: an arc through two picked points and the
// cursor, a circle about a centre or on a diameter, a rectangle on a picked side (as four corners
// or as a closed polygon), and an outline moved to its new place. Each asks its points as the
// shell's region questions do (region_inputs.h), then runs the jig of region_jigs.h; results are
// in the current UCS, 1 for success and 0 for failure.
#pragma once

#include <cstdint>

#include "shell/command_input.h"

int32_t GetArcByJig(const wchar_t* firstPrompt, const wchar_t* secondPrompt,
                    const wchar_t* dragPrompt, gArc* arc);
int32_t GetCircleByCenterJig(const wchar_t* centrePrompt, const wchar_t* radiusPrompt,
                             gCircle* circle);
int32_t GetCircleByJig(const KeywordEntry* table, const wchar_t* keywords,
                       const wchar_t* firstPrompt, const wchar_t* dragPrompt, gCircle* circle);
int32_t GetRotatedRectangleByJig(const wchar_t* firstPrompt, const wchar_t* secondPrompt,
                                 const wchar_t* dragPrompt, gPoint points[4]);
// Five vertices, closed, the last one the first again.
int32_t GetRotatedRectanglePolygon(const KeywordEntry* table, const wchar_t* keywords,
                                   const wchar_t* firstPrompt, const wchar_t* secondPrompt,
                                   const wchar_t* dragPrompt, gPolygon* polygon);
int32_t GetPolygonDisplacement(gPoint points[4], const gPoint& base, gPoint* destination);
