// Text rows: chains of character objects side by side, horizontal or vertical, with their height
// and their top and base lines.
//
// find_rows paints the character-sized objects into a row mask and shrinks it (by 8, or 16 above
// 400 dpi) so that rows and text blocks become single blobs, estimates the page's text size from
// the object heights, and grows rows from seed objects inside each block, trying the block's
// dominant direction first. Vertical rows are then held transposed, so every row is measured as
// a horizontal one.
#pragma once

#include <cstdint>
#include <vector>

#include "toolkit/cleantool/page_context.h"

namespace zun::cleantool {

int32_t find_rows(ctPage* page);
// height 0: measure the row's band; height > 0: widen the row across to that height. Then takes
// in the unclassified objects meeting the row.
int32_t row_measure(ctPage* page, ctRow* row, int32_t height);
// The rows ordered for the region step: horizontal rows and rows of one solid object first, then
// vertical rows; each group by top edge, then left edge.
std::vector<ctRow*> row_sort(ctPage* page);
// 1 when the row continues a text row of the page's text area.
int32_t row_continues(ctPage* page, ctRow* row);
// 4 text-like, 5 other, 6 sparse.
int32_t area_kind(const ctPage* page, const ctObject* area);

}  // namespace zun::cleantool
