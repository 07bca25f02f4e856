// Feature tables: lines of text marked (class 8) before the text rows are known. One pass for
// horizontal lines, one for vertical lines; each builds its table, examines it and frees it.
#pragma once

#include <cstdint>

#include "toolkit/cleantool/page_context.h"

namespace zun::cleantool {

int32_t read_ftab_params_h(ctPage* page);
int32_t read_ftab_params_v(ctPage* page);

}  // namespace zun::cleantool
