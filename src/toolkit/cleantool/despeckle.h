// Despeckle: the automatic page clean-up. It straightens the page, copies it into the selection,
// finds and splits a two-page spread at its gutter, and erases from each page every object that
// the page analysis does not keep.
#pragma once

#include <cstdint>

#include "toolkit/cleantool/page_context.h"

namespace zun::cleantool {

// Cleans the page in mode 1 (clean), 8 (text pick: erases the text rows' objects; no deskew, no
// spread search) or 16 (text extract: erases all but the text). The selection, when given (same
// size as the page), receives the straightened page before anything is erased.
//
// Returns the cleaned page: the page passed, cleaned in place, or a new picture (straightened or
// put together from the two pages of a spread), in which case the page passed has been freed.
// Null when a step failed: the page passed is then the caller's as before (pixels moved out of it
// are back; in place it may be partly cleaned) and the toolkit last error is set. Null for a null
// page.
TPicture* Despeckle(TPicture* image, TPicture* selection, int32_t mode);

}  // namespace zun::cleantool
