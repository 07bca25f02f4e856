// The pick definition and the clone: while the user picks a region, a transparent clone image
// entity lies exactly over the current image and shows the pick definition, a blank bitonal image
// of the same size kept in "GcImageDef_DICT". The toolkit's drawing passes paint into the clone
// then, so the selection shows over the unchanged image; ending the clone clears the pick image
// and erases the clone.
#pragma once

#include <cstdint>
#include <memory>

#include "platform/cad/database.h"
#include "platform/imaging/image.h"

int32_t IsmCreatePickDef();
// A blank bitonal image of the definition's size; `resolution` receives its millimetres per
// pixel, `units` its resolution unit code.
int32_t MakeBlankBitonalImage(std::unique_ptr<Atil::Image>& image, AcDbObjectId definition,
                              double resolution[2], int32_t* units);
int32_t ClearImageDefPixels(AcDbObjectId definition);
int32_t IsmBeginClone(int32_t colourIndex);
void IsmEndClone();
Acad::ErrorStatus CreateCloneImageEntity(AcDbObjectId* entity, AcDbObjectId definition);
int32_t CopyImageAttributesToCloneEntity(AcDbObjectId clone, AcDbObjectId image,
                                         int32_t colourIndex);
