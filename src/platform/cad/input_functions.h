// The questions a command asks: points, corners, distances, angles, numbers, keywords, texts,
// entities and selection sets. Each prints its prompt, reads answers (see input_parse.h for how
// they are written) until one fits, and returns the host's result code: RTNORM for an answer,
// RTNONE for Enter where Enter is allowed, RTKWORD for a keyword of the acedInitGet list (read it
// with acedGetInput), RTCAN for cancel, RTERROR for a call that cannot be asked. acedInitGet
// sets the flags and keywords of the next question only. Points are in user coordinates; each
// point answered passes through the current drawing's input point filter and monitors (in world
// coordinates) and becomes the drawing's last point.
//
// Answers that do not fit (a text that is no point, a zero where zero is refused, an unknown
// keyword) are asked again at the terminal and stop a script.
#pragma once

#include <cstddef>
#include <cstdint>

#include "platform/cad/database.h"
#include "platform/cad/database_resbuf.h"

// acedInitGet flags.
inline constexpr int32_t RSG_NONULL = 0x1;  // Enter is refused
inline constexpr int32_t RSG_NOZERO = 0x2;  // zero is refused
inline constexpr int32_t RSG_NONEG = 0x4;   // negative values are refused
inline constexpr int32_t RSG_NOLIM = 0x8;   // the drawing limits are not checked
inline constexpr int32_t RSG_GETZ = 0x10;   // a z is asked for
inline constexpr int32_t RSG_DASH = 0x20;   // dashed rubber band
inline constexpr int32_t RSG_2D = 0x40;     // distances are measured in the plane
inline constexpr int32_t RSG_OTHER = 0x80;  // any text is an answer (RTKWORD)
inline constexpr int32_t RSG_DDISTFIRST = 0x100;
inline constexpr int32_t RSG_TRACKUCS = 0x200;
inline constexpr int32_t RSG_NOORTHOZ = 0x400;
inline constexpr int32_t RSG_NOOSNAP = 0x800;
inline constexpr int32_t RSG_NODDIST = 0x1000;

int acedInitGet(int32_t flags, const ACHAR* keywordList);

int acedGetPoint(const ads_point base, const ACHAR* prompt, ads_point result);
int acedGetCorner(const ads_point base, const ACHAR* prompt, ads_point result);
int acedGetDist(const ads_point base, const ACHAR* prompt, ads_real* result);
// An angle in radians from the angle base (0 here, so from the x axis).
int acedGetAngle(const ads_point base, const ACHAR* prompt, ads_real* result);
int acedGetReal(const ACHAR* prompt, ads_real* result);
int acedGetInt(const ACHAR* prompt, int* result);
// A keyword of the list, returned as the list writes it (its global word for a "_" answer);
// `length` is the capacity of `result` in characters.
int acedGetKword(const ACHAR* prompt, ACHAR* result, size_t length);
// A text; with `spacesAllowed` 0 a blank ends a typed answer. An answer longer than `length` - 1
// characters is refused.
int acedGetString(int spacesAllowed, const ACHAR* prompt, ACHAR* result, size_t length);
// The keyword (or, with RSG_OTHER, the text) of the last RTKWORD; RTINPUTTRUNCATED when it did
// not fit, RTERROR when there is none.
int acedGetInput(ACHAR* result, size_t length);

// An entity picked by a point on it, or named by "Last" (the last one drawn) or "#HANDLE" (its
// handle in hex, as commands run by code name entities); RTERROR when the point finds none.
// `point` receives the picked point.
int acedEntSel(const ACHAR* prompt, ads_name entity, ads_point point);
// The same, with the point given when `pickFlag` is set; the transform is the identity and the
// reference list null (no nesting in blocks here).
int acedNEntSelP(const ACHAR* prompt, ads_name entity, ads_point point, int pickFlag,
                 ads_matrix transform, resbuf** references);
// Selection: `mode` null asks "Select objects:" until Enter (answers: a point, W or C and two
// corners, ALL, L, P, #HANDLE, R to remove, A to add); "X" takes every entity; "L" the last; "P"
// the previous set; "W" and "C" the window or crossing of the two points; "I" the pick-first set
// (there is none here: RTERROR); ":S" one pick. A leading "_" is allowed. The filter keeps only
// the entities that pass it. RTERROR when nothing is selected.
int acedSSGet(const ACHAR* mode, const void* point1, const void* point2, const resbuf* filter,
              ads_name set);
// Redisplay and screens: nothing to show here, so they only answer RTNORM.
int acedRedraw(const ads_name entity, int mode);
int acedGrDraw(const ads_point from, const ads_point to, int colour, int highlight);
int acedTextPage();
int acedGraphScr();

namespace zun::cad {

// acedGetInt with a largest answer of the host's own (acedGetInt's is 32767); an answer outside
// the range is refused with the range, its lowest end as the acedInitGet flags allow.
int AskIntegerUpTo(const ACHAR* prompt, int32_t highest, int* result);

}  // namespace zun::cad
