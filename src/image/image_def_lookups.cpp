// Image definition and entity utilities; see image_utilities.h.
#include "image/image_def_lookups.h"

#include <cmath>

#include "platform/cad/database_dictionary.h"
#include "platform/cad/database_image.h"
#include "platform/cad/database_tables.h"
#include "platform/cad/editor.h"
#include "platform/imaging/image.h"
#include "shell/database_helpers.h"
#include "shell/error_report.h"

namespace {

// The status of an append without a working database.
constexpr Acad::ErrorStatus kNoWorkingDatabase = static_cast<Acad::ErrorStatus>(124);

AcDbObjectId ImageDictionaryId() {
    AcDbDatabase* database = GetWorkingDatabase();
    return database ? AcDbRasterImageDef::imageDictionary(database) : AcDbObjectId();
}

// The entities that show a definition keep their size per pixel when it is resized: each takes
// the new pixel count, which the host reports as a change of its graphics.
void ResizeEntitiesOfDef(const AcDbRasterImageDef& definition, const AcGeVector2d& size) {
    for (const AcDbObjectId& reactorId : definition.getPersistentReactors()) {
        AcDbObjectId owner;
        {
            AcDbObjectPointer<AcDbRasterImageDefReactor> reactor(reactorId, AcDb::kForRead);
            if (!reactor) continue;
            owner = reactor->ownerId();
        }
        AcDbObjectPointer<AcDbRasterImage> entity(owner, AcDb::kForWrite);
        if (entity) entity->zunSetImageSize(size);
    }
}

}  // namespace

int32_t GetImageDefIdOfEntity(AcDbObjectId entityId, AcDbObjectId* definition) {
    if (entityId.isNull()) return 0;
    AcDbObjectPointer<AcDbRasterImage> entity(entityId, AcDb::kForRead);
    if (!entity) return 0;
    *definition = entity->imageDefId();
    return 1;
}

std::optional<std::wstring> GetImageDictionaryName(AcDbObjectId definition) {
    const AcDbObjectId dictionaryId = ImageDictionaryId();
    if (dictionaryId.isNull()) return std::nullopt;
    AcDbObjectPointer<AcDbDictionary> dictionary(dictionaryId, AcDb::kForRead);
    if (!dictionary || dictionary->numEntries() == 0) return std::nullopt;
    std::wstring name;
    if (dictionary->nameAt(definition, name) != Acad::eOk) return std::nullopt;
    return name;
}

std::optional<std::wstring> GetImageEntityName(AcDbObjectId entity) {
    AcDbObjectId definition;
    if (!GetImageDefIdOfEntity(entity, &definition)) return std::nullopt;
    return GetImageDictionaryName(definition);
}

std::optional<std::wstring> GetImageFileName(AcDbObjectId id) {
    bool embedded = false;
    std::wstring active;
    {
        AcDbObjectPointer<AcDbRasterImageDef> definition(id, AcDb::kForRead);
        if (!definition) return std::nullopt;
        embedded = IsEmbeddedImageDef(definition.object());
        active = definition->activeFileName();
    }
    if (embedded) {
        if (auto name = GetImageDictionaryName(id)) return name;
    }
    return active;
}

int32_t GetImageOrigin(AcDbObjectId entityId, AcGePoint3d* origin) {
    *origin = AcGePoint3d(0, 0, 0);
    AcDbObjectPointer<AcDbRasterImage> entity(entityId, AcDb::kForRead);
    if (!entity) {
        acutPrintf(L"  Can't open image: %s\n", acadErrorStatusText(entity.openStatus()));
        return 0;
    }
    AcGeVector3d u, v;
    entity->getOrientation(*origin, u, v);
    return 1;
}

bool IsEmbeddedImageDef(const AcDbRasterImageDef* definition) {
    return definition && (definition->isEmbedded() || definition->zunOwnsImage());
}

int32_t QueryImageDefEmbedded(AcDbObjectId id, int32_t* embedded) {
    AcDbObjectPointer<AcDbRasterImageDef> definition(id, AcDb::kForRead);
    if (!definition) {
        acutPrintf(L"%s\n", acadErrorStatusText(definition.openStatus()));
        return 0;
    }
    *embedded = IsEmbeddedImageDef(definition.object()) ? 1 : 0;
    return 1;
}

int32_t IsImageDefModified(AcDbObjectId id, int32_t* modified) {
    *modified = 0;
    AcDbObjectPointer<AcDbRasterImageDef> definition(id, AcDb::kForRead);
    if (!definition) {
        acutPrintf(L"  Can't open image def: %s\n", acadErrorStatusText(definition.openStatus()));
        return 0;
    }
    if (definition->imageModified()) *modified = 1;
    return 1;
}

int32_t IsmEraseObject(AcDbObjectId id) {
    AcDbObject* object = nullptr;
    const Acad::ErrorStatus status = acdbOpenObject(object, id, AcDb::kForWrite, true);
    if (status != Acad::eOk) {
        acutPrintf(L"%s\n", acadErrorStatusText(status));
        acutPrintf(L" Can't open object to erase from ACAD database\n");
        return 0;
    }
    const Acad::ErrorStatus erased = object->isErased() ? Acad::eOk : object->erase();
    if (erased != Acad::eOk) acutPrintf(L"%s\n", acadErrorStatusText(erased));
    object->close();
    return erased == Acad::eOk ? 1 : 0;
}

Acad::ErrorStatus AppendEntityToSpace(AcDbEntity* entity, int32_t paper, AcDbObjectId* id) {
    AcDbDatabase* database = GetWorkingDatabase();
    if (!database) return kNoWorkingDatabase;
    AcDbBlockTable* table = nullptr;
    Acad::ErrorStatus status = database->getBlockTable(table, AcDb::kForRead);
    if (status != Acad::eOk) return status;
    AcDbBlockTableRecord* space = nullptr;
    status = table->getAt(paper ? ACDB_PAPER_SPACE : ACDB_MODEL_SPACE, space, AcDb::kForWrite);
    table->close();
    if (status != Acad::eOk) return status;
    AcDbObjectId appended;
    status = space->appendAcDbEntity(appended, entity);
    space->close();
    if (status == Acad::eOk && id) *id = appended;
    return status;
}

void PurgeUnusedImageDefs() {
    const AcDbObjectId dictionaryId = ImageDictionaryId();
    if (dictionaryId.isNull()) return;
    AcDbDictionary* dictionary = nullptr;
    const Acad::ErrorStatus open = acdbOpenObject(dictionary, dictionaryId, AcDb::kForWrite);
    if (open != Acad::eOk) {
        acutPrintf(L"\nError:  %s\n", acadErrorStatusText(open));
        return;
    }
    if (dictionary->numEntries() == 0) {
        dictionary->close();
        return;
    }
    AcDbObjectIdArray unused;
    std::unique_ptr<AcDbDictionaryIterator> it(dictionary->newIterator());
    for (; it && !it->done(); it->next()) {
        AcDbRasterImageDef* definition = nullptr;
        if (acdbOpenObject(definition, it->objectId(), AcDb::kForRead) != Acad::eOk) continue;
        if (definition->entityCount() == 0 && !IsEmbeddedImageDef(definition)) {
            if (definition->upgradeOpen() == Acad::eOk && definition->erase() == Acad::eOk) {
                unused.append(it->objectId());
            }
        }
        definition->close();
    }
    it.reset();
    for (const AcDbObjectId& id : unused) {
        const Acad::ErrorStatus removed = dictionary->remove(id);
        if (removed != Acad::eOk) acutPrintf(L"%s\n", acadErrorStatusText(removed));
    }
    dictionary->close();
}

int32_t SetImageEntityGeometry(AcDbObjectId entityId, const double origin[2], const double scale[2],
                               double angle) {
    AcDbRasterImage* entity = nullptr;
    if (acdbOpenObject(entity, entityId, AcDb::kForWrite, true) != Acad::eOk) {
        acutPrintf(L" Can't open image to change attributes\n");
        return 0;
    }
    AcGePoint3d oldOrigin;
    AcGeVector3d u, v;
    entity->getOrientation(oldOrigin, u, v);
    // Each side is scaled along itself: the factors are those of the image's columns and rows,
    // which for a rotated entity are not the drawing's axes.
    AcGeVector3d newU(u.x * scale[0], u.y * scale[0], 0);
    AcGeVector3d newV(v.x * scale[1], v.y * scale[1], 0);
    if (angle != 0) {
        const double c = std::cos(angle), s = std::sin(angle);
        newU = AcGeVector3d(newU.x * c - newU.y * s, newU.x * s + newU.y * c, 0);
        newV = AcGeVector3d(newV.x * c - newV.y * s, newV.x * s + newV.y * c, 0);
    }
    const bool accepted = entity->setOrientation(AcGePoint3d(origin[0], origin[1], 0), newU, newV);
    if (!accepted) acutPrintf(L" Can't modify image dimensions.  \n");
    entity->close();
    return accepted ? 1 : 0;
}

bool SetImageTransparent(AcDbObjectId entityId) {
    AcDbRasterImage* entity = nullptr;
    if (acdbOpenObject(entity, entityId, AcDb::kForWrite, true) != Acad::eOk) {
        acutPrintf(L" Can't open main image to change attributes\n");
        return false;
    }
    entity->setDisplayOpt(AcDbRasterImage::kTransparent, true);
    entity->setShowClipped(false);
    entity->close();
    return true;
}

int32_t CopyImageAttributesToClone(AcDbObjectId cloneId, AcDbObjectId mainId) {
    AcGePoint3d origin;
    AcGeVector3d u, v;
    {
        AcDbRasterImage* main = nullptr;
        if (acdbOpenObject(main, mainId, AcDb::kForRead, true) != Acad::eOk) {
            acutPrintf(L" Can't open main image to read attributes\n");
            return 0;
        }
        main->getOrientation(origin, u, v);
        main->close();
    }
    AcDbRasterImage* clone = nullptr;
    if (acdbOpenObject(clone, cloneId, AcDb::kForWrite, true) != Acad::eOk) {
        acutPrintf(L" Can't open clone image to change attributes\n");
        return 0;
    }
    clone->setDisplayOpt(AcDbRasterImage::kTransparent, true);
    clone->setShowClipped(false);
    if (!clone->setOrientation(origin, u, v)) acutPrintf(L" Can't set pick image attributes.  \n");
    clone->close();
    return 1;
}

int32_t ResizeBitonalImage(double height, double width, Atil::Image& image) {
    const int32_t columns = static_cast<int32_t>(width);
    const int32_t rows = static_cast<int32_t>(height);
    try {
        Atil::ImagePixel clear;
        clear.setToZero();
        Atil::Image resized(Atil::Size{columns, rows}, Atil::BitonalModel(), clear);
        if (!resized.isValid()) {
            acutPrintf(L"Resize error: New image is not valid.\n");
            ReportError(kErrorImageLost);
            return 0;
        }
        resized.clear();
        image = resized;
    } catch (const Atil::Exception&) {
        acutPrintf(L"Resize exception error: .\n");
        return 0;
    } catch (const std::bad_alloc&) {
        acutPrintf(L"Resize error: New image could not be created.\n");
        ReportError(kErrorAllocation);
        return 0;
    }
    return 1;
}

int32_t ResizeImageDefPixels(double height, double width, AcDbObjectId id) {
    AcDbRasterImageDef* definition = nullptr;
    if (acdbOpenObject(definition, id, AcDb::kForWrite) != Acad::eOk) return 0;
    const AcGeVector2d pixel = definition->resolutionMMPerPixel();
    Atil::Image* image = nullptr;
    if (definition->openImage(image) != Acad::eOk || !image) {
        definition->close();
        return 0;
    }
    int32_t result = 1;
    const Atil::Size size = image->size();
    if (size.width != static_cast<int32_t>(width) || size.height != static_cast<int32_t>(height)) {
        result = ResizeBitonalImage(height, width, *image);
    } else {
        image->clear();
    }
    definition->closeImage();
    const AcGeVector2d newSize(image->size().width, image->size().height);
    definition->zunSetSize(newSize);
    ResizeEntitiesOfDef(*definition, newSize);
    if (definition->resolutionMMPerPixel().x != pixel.x) definition->setResolutionMMPerPixel(pixel);
    definition->setImageModified(true);
    definition->close();
    return result;
}

int32_t SetRasterImageQuality(int32_t argument) {
    AcDbRasterVariables* variables = AcDbRasterVariables::openRasterVariables(AcDb::kForWrite);
    if (!variables) {
        acutPrintf(L"Can't access RasterVariables for write\n");
        acutPrintf(L"Is VEV.AZO loaded?\n");
        return 0;
    }
    variables->setImageQuality(argument == 1 ? AcDbRasterVariables::kImageQualityDraft
                                             : AcDbRasterVariables::kImageQualityHigh);
    variables->close();
    return 1;
}

// The shell's name for the image quality setting it makes at every drawing load.
int32_t SetRasterVariablesFrame(int32_t mode) {
    return SetRasterImageQuality(mode);
}
