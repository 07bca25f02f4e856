// Choosing a colour image; see colour_image_choice.h.
#include "colour/colour_image_choice.h"

#include "image/image_activate.h"

bool ChooseColourImage(const AcDbObjectId* entity, int32_t boxMode, CIsmColorImage& image,
                       const std::function<bool(CIsmColorImage&)>& accept) {
    bool first = true;
    for (;;) {
        AcDbObjectId id;
        int32_t candidates = 1;
        if (first && entity && !entity->isNull()) {
            id = *entity;
        } else if (!SelectColorImage(boxMode, &id, &candidates)) {
            return false;
        }
        first = false;
        if (image.Init(id) && accept(image)) return true;
        if (candidates <= 1) return false;
    }
}
