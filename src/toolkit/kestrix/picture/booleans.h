// Whole-picture pixel logic, tile slot by tile slot: OR, AND, XOR, AND NOT, C = A AND B, inversion.
//
// Only the overlap of the operands' tile grids is processed. Markers are used wherever a tile's
// result is constant and tile words are touched only where both operands are real tiles. Results
// are not packed. While A records undo every changed slot is saved once (copy on first change).
// An empty-B flag of 1 consumes B as it goes: each visited slot of B is freed and made white; it
// is refused with error 4 while B records undo.
#pragma once

#include <cstdint>

#include "toolkit/kestrix/picture/tpicture.h"

namespace zun::kestrix {

// Empty-B flag values.
inline constexpr std::int32_t kKeepSource = 0;
inline constexpr std::int32_t kEmptySource = 1;

// A = A op B. 1 done; 0 refused (error 4) or out of memory (error 1; the slot in hand unchanged).
std::int32_t TPictureOrTPicture(TPicture* a, TPicture* b, std::int32_t emptyB);
std::int32_t TPictureAndTPicture(TPicture* a, TPicture* b, std::int32_t emptyB);
std::int32_t TPictureXorTPicture(TPicture* a, TPicture* b, std::int32_t emptyB);
std::int32_t TPictureAndNotTPicture(TPicture* a, TPicture* b, std::int32_t emptyB);
// C = A AND B over the common tiles (C white on entry). 0 and C cleared when a copy fails; 0 with
// error 4 when C records undo.
std::int32_t TPictureEqualsTPictureAndTPicture(TPicture* c, const TPicture* a, const TPicture* b);
// Every pixel inverted. 0 when out of memory, with the pixels as before.
std::int32_t NotTPicture(TPicture* a);
// Every non-white slot ANDed with the pattern tile. 0 when a copy fails (that slot unchanged).
std::int32_t TPictureAndTile(TPicture* a, const TileWord* pattern);

}  // namespace zun::kestrix
