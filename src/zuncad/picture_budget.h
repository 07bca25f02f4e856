// How many entities a picture of the drawing would draw, counted before a pixel is drawn, so that
// PNGOUT refuses blocks that multiply past any real drawing instead of running for hours.
#pragma once

#include <cstdint>

#include "platform/cad/database.h"

namespace zun::zuncad {

// The most entities a picture draws, blocks and their cells included: the budget GBURN has.
inline constexpr int64_t kPictureEntityBudget = 100'000'000;

// The entities the picture and the extents it is framed by would walk for the model-space
// entities `ids`, whichever is more; a value past the budget means past it (the count stops).
int64_t CountPictureEntities(const AcDbObjectIdArray& ids);

}  // namespace zun::zuncad
