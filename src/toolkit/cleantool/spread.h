// Two-page spreads: the dark gutter and page edges of a scanned book opening, found as large
// objects hugging the page's content box, cut into straight strips, and turned into one or two
// page polygons; then each picked object goes back into the page or is removed as page edge.
#pragma once

#include <cstdint>

#include "toolkit/cleantool/page_context.h"

namespace zun::cleantool {

// 1 when the content box was found and the gutter search ran (the page's spread record then
// tells what it found), 0 otherwise.
int32_t find_spread(ctPage* page, int32_t mode);
int32_t FindGutterObjects(ctPage* page, int32_t mode);
ctGutter* NewGutterObject(ctPage* page);
void MakePagePolygons(ctPage* page, const ctStrip* crease);
// 0 when there is no spread record, else 1.
int32_t ClassifyGutterObjects(ctPage* page);

// The strips of the newest gutter object: 0 when it has no crease candidate.
int32_t gutter_object_strips(ctPage* page);
const ctStrip* choose_crease(ctPage* page);
// Decides which pixels of a border object are border (removed) and which are page content (put
// back). 1 on success, also when it does nothing; on failure the whole object goes back.
int32_t RemoveBorderObjects(ctPage* page, ctGutter* record);

}  // namespace zun::cleantool
