// Edge pixels: every black pixel of a source picture with a white pixel among its four
// neighbours, marked in an edge picture. The outer border of the tile grid has no neighbours.
#pragma once

#include <cstdint>

#include "toolkit/kestrix/picture/tpicture.h"

namespace zun::kestrix {

// Clears `edge` and marks the source's edge pixels in it. 1 done; 0 for a null argument or when a
// tile cannot be had, after AbandonEdgeTPicture.
std::int32_t EdgeTPicture(TPicture* owner, TPicture* source, TPicture* edge);
// The failure path: the source's black pixels go back into the owner, then source and edge are
// cleared.
void AbandonEdgeTPicture(TPicture* owner, TPicture* source, TPicture* edge);

}  // namespace zun::kestrix
