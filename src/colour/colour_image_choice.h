// Choosing the colour image a colour command works on: the image the user picked for editing
// the first time, then one chosen from the drawing's colour images, until one is accepted.
#pragma once

#include <cstdint>
#include <functional>

#include "colour/colour_image.h"

// Binds `image` to each chosen image and asks `accept` whether it fits; an image that does not
// is chosen again while the drawing has more than one candidate. False when the user stops, or
// the only candidate was refused.
bool ChooseColourImage(const AcDbObjectId* entity, int32_t boxMode, CIsmColorImage& image,
                       const std::function<bool(CIsmColorImage&)>& accept);
