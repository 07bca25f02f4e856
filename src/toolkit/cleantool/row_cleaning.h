// Row cleaning: the specks between and under the characters of text rows, region by region.
#pragma once

#include <cstdint>

#include "toolkit/cleantool/page_context.h"

namespace zun::cleantool {

// Page-level results of the row cleaning: -1 until decided.
struct RowScript {
    int32_t isEnglish = -1;   // the rows look like Latin script
    int32_t upsideDown = -1;  // more descenders than ascenders
};
RowScript& Script();

void clean_rows(ctPage* page);
void set_isEnglish(ctPage* page);
// Small objects per 100 000 pixels around the row (cached in the row).
int32_t row_noise_density(ctPage* page, ctRow* row, int32_t* count, int64_t* area);

}  // namespace zun::cleantool
