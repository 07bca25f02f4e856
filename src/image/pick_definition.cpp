// The pick definition and the clone; see pick_definition.h.
#include "image/pick_definition.h"

#include "image/image_defs.h"
#include "image/image_entities.h"
#include "image/image_state.h"
#include "platform/cad/database_image.h"
#include "platform/cad/editor.h"
#include "platform/cad/editor_core.h"
#include "platform/cad/editor_text.h"
#include "platform/imaging/image.h"
#include "shell/draw_order.h"

namespace {

struct CloneState {
    AcDbObjectId reactor;  // ties the clone to the pick definition
};

CloneState& Clone() {
    static CloneState state;
    return state;
}

// Removes the state's pick definition, or whatever the key names when the state names none.
int32_t RemoveOldPickDef() {
    CIsmState& state = GetIsmState();
    const AcDbObjectId old = state.GetPickDefId();
    if (old.isNull()) return GcDefDictionary().EraseKey();
    state.SetPickDefId(AcDbObjectId());
    if (!GcDefDictionary().Remove(old)) return 0;
    return IsmEraseObject(old);
}

}  // namespace

int32_t IsmCreatePickDef() {
    DefReactorsOff off;
    if (!RemoveOldPickDef()) return 0;
    std::unique_ptr<Atil::Image> image;
    double resolution[2] = {0, 0};
    int32_t units = 0;
    if (!MakeBlankBitonalImage(image, GetIsmState().GetImageDefId(), resolution, &units)) return 0;
    auto* definition = new (std::nothrow) AcDbRasterImageDef();
    if (!definition) return 0;
    // The definition is stored first and then given its image: the image belongs to the stored
    // object, and a refused store leaves one object to delete.
    AcDbObjectId id;
    if (!GcDefDictionary().Add(definition, &id)) {
        delete definition;
        return 0;
    }
    AcDbRasterImageDef* stored = nullptr;
    if (acdbOpenObject(stored, id, AcDb::kForWrite) != Acad::eOk) {
        acutPrintf(L" Can't open image def\n");
        return 0;
    }
    stored->setResolutionUnits(static_cast<AcDbRasterImageDef::Units>(units));
    stored->setResolutionMMPerPixel(AcGeVector2d(resolution[0], resolution[1]));
    if (stored->zunAdoptImage(std::move(image)) != Acad::eOk) {
        acutPrintf(L"Error: Could not set the image in the def.\n");
        stored->erase();
        stored->close();
        GcDefDictionary().Remove(id);
        return 0;
    }
    stored->close();
    GetIsmState().SetPickDefId(id);
    return 1;
}

int32_t MakeBlankBitonalImage(std::unique_ptr<Atil::Image>& image, AcDbObjectId id,
                              double resolution[2], int32_t* units) {
    AcDbRasterImageDef* definition = nullptr;
    if (acdbOpenObject(definition, id, AcDb::kForWrite) != Acad::eOk) {
        acutPrintf(L" Can't open image def\n");
        return 0;
    }
    const AcGeVector2d pixel = definition->resolutionMMPerPixel();
    resolution[0] = pixel.x;
    resolution[1] = pixel.y;
    *units = definition->resolutionUnits();
    const AcGeVector2d size = definition->size();
    Atil::Image* source = nullptr;
    if (const Acad::ErrorStatus opened = definition->openImage(source);
        opened != Acad::eOk || !source) {
        const std::wstring file = definition->activeFileName();
        definition->close();
        acutPrintf(L" Can't open image (IeImg)\n");
        // A script stops here, with the reason (the first one given counts): the commands after
        // it would fail for want of the image, with reasons that do not say why.
        zun::cad::Editor& editor = zun::cad::TheEditor();
        if (!editor.Interactive())
            editor.CommandFailed("cannot open the image " + zun::cad::Utf8FromWide(file) + ": " +
                                 zun::cad::Utf8FromWide(acadErrorStatusText(opened)));
        return 0;
    }
    definition->closeImage();
    definition->close();
    try {
        Atil::ImagePixel clear;
        clear.setToZero();
        image = std::make_unique<Atil::Image>(
            Atil::Size{static_cast<int32_t>(size.x), static_cast<int32_t>(size.y)},
            Atil::BitonalModel(), clear);
    } catch (const Atil::Exception& error) {
        acutPrintf(L"\n\n %hs\n", error.getMessage());
        image.reset();
        return 0;
    }
    return 1;
}

int32_t ClearImageDefPixels(AcDbObjectId id) {
    AcDbRasterImageDef* definition = nullptr;
    if (acdbOpenObject(definition, id, AcDb::kForWrite) != Acad::eOk) {
        acutPrintf(L" Can't open image def\n");
        return 0;
    }
    const AcGeVector2d pixel = definition->resolutionMMPerPixel();
    // Paints of the pick image still put off are dropped: the clear covers them.
    if (definition->zunClearImage() != Acad::eOk) {
        definition->close();
        acutPrintf(L" Can't open image (IeImg)\n");
        return 0;
    }
    definition->closeImage();
    if (definition->resolutionMMPerPixel().x != pixel.x) definition->setResolutionMMPerPixel(pixel);
    definition->close();
    return 1;
}

int32_t IsmBeginClone(int32_t colourIndex) {
    CIsmState& state = GetIsmState();
    AcDbObjectId clone;
    if (CreateCloneImageEntity(&clone, state.GetPickDefId()) != 0) return 0;
    AcDbObjectId reactor;
    if (CreateImageDefReactor(&reactor, state.GetPickDefId(), clone) != 0) return 0;
    Clone().reactor = reactor;
    CopyImageAttributesToCloneEntity(clone, state.GetImageEntityId(), colourIndex);
    state.SetCloneEntityId(clone);
    state.SetMode(kIsmModeClone);
    state.SetDrawTargetId(clone);
    SetRelativeDrawOrder(clone, state.GetImageEntityId());
    return 1;
}

void IsmEndClone() {
    CIsmState& state = GetIsmState();
    ClearImageDefPixels(state.GetPickDefId());
    state.SetMode(kIsmModeNormal);
    state.SetDrawTargetId(state.GetImageEntityId());
    const AcDbObjectId clone = state.GetCloneEntityId();
    if (clone.isNull()) return;
    RemoveDefReactor(state.GetPickDefId(), Clone().reactor);
    IsmEraseObject(clone);
    IsmEraseObject(Clone().reactor);
    Clone().reactor = AcDbObjectId();
    state.SetCloneEntityId(AcDbObjectId());
}

Acad::ErrorStatus CreateCloneImageEntity(AcDbObjectId* entityId, AcDbObjectId definition) {
    auto* entity = new (std::nothrow) AcDbRasterImage();
    if (!entity) return static_cast<Acad::ErrorStatus>(20);
    Acad::ErrorStatus status = entity->setImageDefId(definition);
    if (status != Acad::eOk) {
        delete entity;
        return status;
    }
    AcDbObjectId id;
    status = AppendEntityToSpace(entity, 0, &id);
    if (status != Acad::eOk) {
        delete entity;
        return status;
    }
    *entityId = id;
    entity->close();
    return Acad::eOk;
}

int32_t CopyImageAttributesToCloneEntity(AcDbObjectId cloneId, AcDbObjectId imageId,
                                         int32_t colourIndex) {
    AcGePoint3d origin;
    AcGeVector3d u, v;
    {
        AcDbRasterImage* image = nullptr;
        if (acdbOpenObject(image, imageId, AcDb::kForRead, true) != Acad::eOk) {
            acutPrintf(L" Can't open main image to read attributes\n");
            return 0;
        }
        image->getOrientation(origin, u, v);
        image->close();
    }
    AcDbRasterImage* clone = nullptr;
    if (acdbOpenObject(clone, cloneId, AcDb::kForWrite) != Acad::eOk) {
        acutPrintf(L" Can't open pick image to change attributes\n");
        return 0;
    }
    clone->setColorIndex(static_cast<int16_t>(colourIndex), true);
    clone->setDisplayOpt(AcDbRasterImage::kTransparent, true);
    clone->setShowClipped(false);
    if (!clone->setOrientation(origin, u, v)) acutPrintf(L" Can't set pick image attributes.  \n");
    clone->close();
    return 1;
}
