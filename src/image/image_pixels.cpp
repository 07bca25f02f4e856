// The images of image definitions; see image_pixels.h. The definition keeps its own image.
#include "image/image_pixels.h"

Acad::ErrorStatus OpenDefImage(AcDbRasterImageDef* definition, Atil::Image*& image) {
    image = nullptr;
    if (!definition) return Acad::eNullObjectPointer;
    return definition->openImage(image);
}

void CloseDefImage(AcDbRasterImageDef* definition) {
    if (definition) definition->closeImage();
}

Acad::ErrorStatus SetDefImage(AcDbRasterImageDef* definition, std::unique_ptr<Atil::Image> image) {
    if (!definition) return Acad::eInvalidInput;
    return definition->zunAdoptImage(std::move(image));
}

void ReloadDefImage(const AcDbRasterImageDef* definition) {
    if (definition) const_cast<AcDbRasterImageDef*>(definition)->zunReloadImage();
}

bool DefImageModified(const AcDbRasterImageDef* definition) {
    return definition && definition->imageModified();
}

void SetDefImageModified(const AcDbRasterImageDef* definition, bool modified) {
    if (definition) const_cast<AcDbRasterImageDef*>(definition)->setImageModified(modified);
}

bool DefImageEmbedded(const AcDbRasterImageDef* definition) {
    return definition && definition->zunOwnsImage();
}

int32_t DefImageOrganization(AcDbRasterImageDef* definition) {
    return definition->zunOrganization();
}
