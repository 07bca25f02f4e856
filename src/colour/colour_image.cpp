// The colour image wrapper; see colour_image.h.
#include "colour/colour_image.h"

#include "colour/colour_reduction.h"
#include "image/image_activate.h"
#include "platform/cad/database_image.h"
#include "platform/cad/editor_output.h"
#include "platform/imaging/image.h"
#include "shell/prompt_table.h"
#include "support/qova_prompts.h"

namespace {

// The label of the reduction's status-bar meter.
constexpr int32_t kReducingColoursPrompt = 1094;

// Data model kinds beyond the imaging layer's own that need nothing here either; any other
// kind is reported.
constexpr int32_t kOtherKnownModel = 4;

void PrintCannotOpen(const wchar_t* what) {
    acutPrintf(L"%ls%ls", GetPrompt(prompt::kImageDoesNotOpen), what);
}

}  // namespace

CIsmColorImage::~CIsmColorImage() {
    CloseImage();
}

void CIsmColorImage::Reset() {
    CloseImage();
    imageId = AcDbObjectId::kNull;
    imageDefId = AcDbObjectId::kNull;
    counts.colorCount = 0;
    mmPerPixel[0] = mmPerPixel[1] = 0;
    resolutionUnits = 0;
    definitionSize[0] = definitionSize[1] = 0;
    colorDepth = 0;
    image = nullptr;
}

int32_t CIsmColorImage::Init(AcDbObjectId entity) {
    Reset();
    imageId = entity;
    if (entity.isNull()) {
        PrintCannotOpen(L" Can't open NULL image def\n");
        return 0;
    }
    {
        AcDbObjectPointer<AcDbRasterImage> raster(entity, AcDb::kForRead);
        if (raster) imageDefId = raster->imageDefId();
        AcDbObjectPointer<AcDbRasterImageDef> definition;
        if (!raster || definition.open(imageDefId, AcDb::kForRead) != Acad::eOk) {
            PrintCannotOpen(L" Can't open image def\n");
            return 0;
        }
        const AcGeVector2d pixel = definition->resolutionMMPerPixel();
        const AcGeVector2d size = definition->size();
        mmPerPixel[0] = pixel.x;
        mmPerPixel[1] = pixel.y;
        resolutionUnits = definition->resolutionUnits();
        definitionSize[0] = size.x;
        definitionSize[1] = size.y;
        colorDepth = definition->colorDepth();
        organization = definition->zunOrganization();
        names.sourceName = definition->sourceFileName();
        SplitActiveFileName(definition->activeFileName(), names);
    }
    resolution = ResolutionFromPixelSize(resolutionUnits, mmPerPixel[0]);
    if (!_openReadImage()) return 0;
    // The definition's depth and organization follow the image it holds in memory.
    colorDepth = image->dataModel().bitsPerPixel();
    organization = openDef->zunOrganization();
    switch (static_cast<int32_t>(image->dataModel().dataModelType())) {
        case Atil::DataModel::kRgbPaletteModel:
            counts.colorCount =
                static_cast<const Atil::RgbPaletteModel&>(image->dataModel()).numEntries();
            break;
        case Atil::DataModel::kRgbModel:
        case Atil::DataModel::kGrayModel:
        case Atil::DataModel::kBitonalModel:
        case kOtherKnownModel:
            break;
        default:
            acutPrintf(L"\t  Error no known datamodeltype: %s", L"CIsmColorImage::Init");
            break;
    }
    counts.paletteSize = counts.colorCount;
    width = image->size().width;
    height = image->size().height;
    CloseImage();
    return 1;
}

int32_t CIsmColorImage::_openReadImage() {
    if (image) return 1;
    if (imageId.isNull() || imageDefId.isNull()) {
        acutPrintf(L" _openReadImage - Init() not called\n");
        return 0;
    }
    AcDbRasterImageDef* definition = nullptr;
    Acad::ErrorStatus status = acdbOpenObject(definition, imageDefId, AcDb::kForWrite);
    if (status != Acad::eOk) {
        acutPrintf(L"%ls", acadErrorStatusText(status));
        PrintCannotOpen(L" _openReadImage - Can't open image def\n");
        return 0;
    }
    Atil::Image* opened = nullptr;
    status = definition->openImage(opened);
    if (status != Acad::eOk) {
        acutPrintf(L"%ls _openReadImage - Can't open image (IeImg)\n", acadErrorStatusText(status));
        definition->close();
        return 0;
    }
    if (!opened || !opened->isValid()) {
        acutPrintf(L"\n _openReadImage - pImage not valid\n");
        definition->closeImage();
        definition->close();
        return 0;
    }
    openDef = definition;
    image = opened;
    return 1;
}

void CIsmColorImage::CloseImage() {
    if (openDef) {
        if (image) openDef->closeImage();
        openDef->close();
    }
    image = nullptr;
    openDef = nullptr;
}

int32_t CIsmColorImage::CountImageColors() {
    if (organization == 0 || colorDepth == 1) {
        const Atil::Image none;
        return ::CountImageColors(none, organization, colorDepth, counts);
    }
    if (colorDepth != 8 && colorDepth != 24 && colorDepth != 32) {
        counts.colorCount = counts.paletteSize = 0;
        return 0;
    }
    if (!_openReadImage()) {
        counts.colorCount = counts.paletteSize = 0;
        return 0;
    }
    const int32_t found = ::CountImageColors(*image, organization, colorDepth, counts);
    CloseImage();
    return found;
}

int32_t CIsmColorImage::Reduce(int32_t wanted) {
    AcDbObjectPointer<AcDbRasterImageDef> definition(imageDefId, AcDb::kForWrite);
    if (!definition) {
        PrintCannotOpen(L" Can't open image def\n");
        return 0;
    }
    Atil::Image* opened = nullptr;
    const Acad::ErrorStatus status = definition->openImage(opened);
    if (status != Acad::eOk) {
        acutPrintf(L"%ls", acadErrorStatusText(status));
        PrintCannotOpen(L" Can't open image (IeImg)\n");
        return 0;
    }
    if (!opened) {
        PrintCannotOpen(L" Pimage is NULL\n");
        definition->closeImage();
        return 0;
    }
    if (!opened->isValid()) {
        acutPrintf(L"\n pImage not valid\n");
        definition->closeImage();
        return 0;
    }
    const int32_t result = ColorReduction(ColourReductionJob{
        opened, organization, colorDepth, wanted, GetPrompt(kReducingColoursPrompt)});
    definition->closeImage();
    // Also after a failure: the pixels may have been rewritten in part.
    definition->setImageModified(true);
    return result;
}
