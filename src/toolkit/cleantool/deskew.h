// Deskew: the skew angle of a scanned page from its text rows and its long lines, and the
// rotation that straightens it.
//
// Angles are radians, positive when text rows descend to the right in image coordinates (rows
// grow downwards); rotating by the estimate straightens the rows. Both estimators vote into one
// table of 20 angle slots; the slot with the greatest weight wins.
#pragma once

#include <cstdint>

#include "toolkit/cleantool/levels.h"

namespace zun::cleantool {

// The deskewed page and the rotation applied (0 when none). A rotation is made into a new picture
// that replaces the page only when it succeeds: the result is then that new picture and the page
// passed has been freed. Without a rotation the page itself comes back. Null, with the page intact
// and the toolkit last error set, when the rotation failed or memory ran out in the estimate;
// null for a null page.
TPicture* Deskew(TPicture* page, double* angle);
// The same, but the page passed is never freed: a rotated page comes back as a new picture.
TPicture* DeskewKeep(TPicture* page, double* angle);
// The estimate alone; 0 when the page shows no skew. Memory that runs out anywhere in it is no
// estimate: the error log gets its fatal out-of-memory entry and the estimate ends by throwing
// ToolkitFatalError (or std::bad_alloc), everything it made freed first. Deskew and DeskewKeep
// turn that into their null result.
double EstimateSkew(TPicture* page);
// The end of an estimate that ran out of memory: the fatal entry in the error log, then, should
// the log's handler return, the same error thrown.
[[noreturn]] void DeskewOutOfMemory(const char* source, int32_t line, const char* message);

// The page rotated by the angle about its centre, row by row in 1.15 fixed point, as a new picture
// of the same size; null when memory ran out.
TPicture* RotateImage(TPicture* page, double angle);

// ---- The vote table ----
void vote_reset(double window, double minLength, int32_t width, int32_t height);
int32_t vote_add(double angle, double tolerance, int32_t weight);
int32_t vote_best(int32_t minCount, double* angle);

// ---- The estimators ----
int32_t DeskewByRows(ctLevel* level0, ctGrid* grid, int32_t hMin, int32_t hMax, int32_t lineMass,
                     int32_t transposed);
int32_t row_chain(ctObject* seed, ctGrid* grid, int32_t hMin);
int32_t SkewFromLines(ctLevel* level, double* angle);
// A line vector of the line vote (end points and width in 1/1024 pixel).
int32_t SkewVoteCallback(int32_t type, const int32_t* vector);

}  // namespace zun::cleantool
