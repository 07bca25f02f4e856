// Text picks: the objects of character size in a window or along a line, without the line work
// that crosses the same area. Objects are taken by size; long lines, arcs and circles among the
// rest are found by vectorising them and traced back into raster, so that they stay in the image;
// objects cut by the border of the area stay in the image too.
#pragma once

#include <cstdint>

#include "toolkit/kestrix/rast/packet_geometry.h"
#include "toolkit/kestrix/rast/rast.h"

namespace zun::kestrix {

// Vector types the text pick looks at, and their value counts.
inline constexpr int32_t kTextPickLine = 1;    // x1, y1, x2, y2
inline constexpr int32_t kTextPickArc = 2;     // cx, cy, r, xs, ys, xe, ye
inline constexpr int32_t kTextPickCircle = 3;  // cx, cy, r

// The vectoriser's output callback: one vector, its values in 1/1024 pixel. 0, or 27 when the
// record could not be kept (the vector is dropped).
using TextPickCollectFn = int32_t (*)(int32_t type, const int32_t* values);
// The progress callback of the vectoriser (per cent).
using VectorProgressFn = void (*)(int32_t percent);

// The raster-to-vector run the text pick hands the remaining objects to. The vectoriser lives
// above this layer, so it is installed here by whoever provides it; while none is, text picks
// fail (error 10 under "r2vCadVectorize", status 7) and change nothing.
struct TextPickVectorizer {
    // Installs a progress callback and returns the one it replaces.
    VectorProgressFn (*setProgress)(VectorProgressFn progress) = nullptr;
    // Vectorises the picture's black pixels, handing each vector to `collect`.
    int32_t (*vectorize)(TPicture* picture, TextPickCollectFn collect) = nullptr;
};
void SetTextPickVectorizer(const TextPickVectorizer& vectorizer);

// Statuses of the text picks.
inline constexpr int32_t kTextPickDone = 0;
inline constexpr int32_t kTextPickNothing = 7;
inline constexpr int32_t kTextPickNoMemory = 27;

// The picks. The size range is adjusted in place. Picked pixels leave the current picture for the
// selection picture; work 1 and work 2 must be clear on entry.
int32_t reditPickTextWindow(const gExtents* window, uint32_t* charSizeMin, uint32_t* charSizeMax,
                            rastGC* gc, TPicture* current, TPicture* work1, TPicture* work2,
                            TPicture* selection);
int32_t reditPickTextLine(const gLine* line, uint32_t* charSizeMin, uint32_t* charSizeMax,
                          rastGC* gc, TPicture* current, TPicture* work1, TPicture* work2,
                          TPicture* selection);
// The common core, on the pixels of the area already moved from the current picture into work 1.
int32_t reditPickText(const gExtents* box, uint32_t* charSizeMin, uint32_t* charSizeMax,
                      const gPolygon* outline, rastGC* gc, TPicture* current, TPicture* work1,
                      TPicture* work2, TPicture* selection);
// The vectoriser's output callback: prepends one collected record.
int32_t reditTextPickCollect(int32_t type, const int32_t* values);

}  // namespace zun::kestrix
