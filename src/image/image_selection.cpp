// Image selection and the image-list dialog; see image_selection.h.
#include "image/image_selection.h"

#include <cmath>
#include <filesystem>
#include <numbers>

#include "image/image_activate.h"
#include "image/image_def_lookups.h"
#include "image/image_geometry.h"
#include "image/image_list_dialog.h"
#include "image/image_state.h"
#include "image/loaded_images.h"
#include "platform/cad/database_dictionary.h"
#include "platform/cad/database_image.h"
#include "platform/cad/database_resbuf.h"
#include "platform/cad/database_tables.h"
#include "platform/cad/editor.h"
#include "platform/cad/input_functions.h"
#include "platform/imaging/image.h"
#include "platform/os/paths.h"
#include "shell/command_line_output.h"
#include "shell/database_helpers.h"
#include "shell/prompt_table.h"
#include "support/qova_prompts.h"

namespace {

constexpr double kRadiansToDegrees = 180.0 / std::numbers::pi;

AcDbObjectId ImageDictionaryId() {
    AcDbDatabase* database = GetWorkingDatabase();
    return database ? AcDbRasterImageDef::imageDictionary(database) : AcDbObjectId();
}

// The image entity that owns a definition reactor when it qualifies (not erased, layer not
// locked); null otherwise.
AcDbObjectId QualifyingOwner(AcDbObjectId reactorId) {
    AcDbObjectId owner;
    {
        AcDbObjectPointer<AcDbRasterImageDefReactor> reactor(reactorId, AcDb::kForRead);
        if (!reactor) return AcDbObjectId();
        owner = reactor->ownerId();
    }
    AcDbObjectPointer<AcDbRasterImage> entity(owner, AcDb::kForRead);
    if (!entity || entity->isErased()) return AcDbObjectId();
    AcDbObjectPointer<AcDbLayerTableRecord> layer(entity->layerId(), AcDb::kForRead);
    if (layer && layer->isLocked()) return AcDbObjectId();
    return owner;
}

// Calls `visit` for each loaded, non-proxy definition of the image dictionary; false when the
// dictionary is missing, does not open or is empty.
template <typename Visit>
bool ForEachDefinition(bool loadedOnly, Visit visit) {
    const AcDbObjectId dictionaryId = ImageDictionaryId();
    if (dictionaryId.isNull()) return false;
    AcDbObjectIdArray ids;
    {
        AcDbObjectPointer<AcDbDictionary> dictionary(dictionaryId, AcDb::kForRead);
        if (!dictionary || dictionary->numEntries() == 0) return false;
        std::unique_ptr<AcDbDictionaryIterator> it(dictionary->newIterator());
        for (; it && !it->done(); it->next()) ids.append(it->objectId());
    }
    for (const AcDbObjectId& id : ids) {
        AcDbObjectPointer<AcDbRasterImageDef> definition(id, AcDb::kForRead);
        if (!definition) continue;
        if (loadedOnly && !definition->isLoaded()) continue;
        visit(definition.object());
    }
    return true;
}

bool IsBitonalDef(AcDbRasterImageDef* definition) {
    return definition->zunOrganization() == 0;
}

}  // namespace

int32_t ScanPersistentReactors(AcDbRasterImageDef* definition, AcDbObjectId* entity) {
    const AcDbObjectIdArray& reactors = definition->getPersistentReactors();
    if (reactors.isEmpty()) return 0;
    AcDbObjectId modelSpace;
    if (GetModelSpaceId(&modelSpace) != Acad::eOk) return 0;
    int32_t count = 0;
    AcDbObjectId previous;
    for (const AcDbObjectId& reactorId : reactors) {
        const AcDbObjectId owner = QualifyingOwner(reactorId);
        if (owner.isNull()) continue;
        if (!IsOwnedBy(modelSpace, owner)) {
            MessageLine(GetPrompt(prompt::kImageNotInModelSpace));
            continue;
        }
        *entity = owner;
        if (owner != previous) {
            ++count;
            previous = owner;
        }
    }
    return count;
}

void CIsmSelectObject::Reset() {
    mode = kSelectBitonal;
    loadedOnly = 1;
    kindFilter = 3;
    dialogAllowed = 1;
    bitonalCount = colourCount = embeddedCount = 0;
    selected = AcDbObjectId();
    bitonalIds.setLogicalLength(0);
    colourIds.setLogicalLength(0);
    embeddedIds.setLogicalLength(0);
}

int32_t CIsmSelectObject::ScanImages() {
    const bool scanned = ForEachDefinition(loadedOnly != 0, [&](AcDbRasterImageDef* definition) {
        AcDbObjectId entity;
        const int32_t n = ScanPersistentReactors(definition, &entity);
        if (n <= 0) return;
        if (!IsBitonalDef(definition)) {
            colourCount += n;
            colourIds.append(entity);
        } else {
            bitonalCount += n;
            bitonalIds.append(entity);
            if (IsEmbeddedImageDef(definition)) {
                embeddedCount += n;
                embeddedIds.append(entity);
            }
        }
    });
    return scanned && bitonalCount + colourCount != 0 ? 1 : 0;
}

// The pick loop takes what the mode asks for: a bitonal image in modes 1 and 4, a colour image in
// mode 2, any image in mode 3. An implied selection is used once, so a pre-selected image that
// does not fit is not offered again and again.
int32_t CIsmSelectObject::Select() {
    if (!ScanImages()) {
        MessageLine(GetPrompt(prompt::kImageStateError));
        return 0;
    }
    int32_t candidates = 0;
    AcDbObjectId only;
    int32_t pickPrompt = 0;
    switch (mode) {
        case kSelectBitonal:
            candidates = bitonalCount;
            if (candidates) only = bitonalIds[0];
            pickPrompt = prompt::kPickBitonalImage;
            break;
        case kSelectColour:
            candidates = colourCount;
            if (candidates) only = colourIds[0];
            pickPrompt = prompt::kPickColourImage;
            break;
        case kSelectAny:
            candidates = bitonalCount + colourCount;
            if (candidates) only = bitonalCount ? bitonalIds[0] : colourIds[0];
            pickPrompt = prompt::kPickImageToDetach;
            break;
        case kSelectEmbedded:
            candidates = embeddedCount;
            if (candidates) only = embeddedIds[0];
            pickPrompt = prompt::kPickEmbeddedImage;
            break;
        default:
            return 0;
    }
    if (candidates == 0) return 0;
    if (candidates == 1) {
        selected = only;
        return 1;
    }
    if (dialogAllowed) {
        AcDbObjectId chosen;
        if (!RunImageListDialog(&chosen, mode, 1)) return 0;
        if (!chosen.isNull()) {
            selected = chosen;
            return 1;
        }
    }
    bool impliedTried = false;
    for (;;) {
        acutPrintf(L"\n");
        AcDbObjectId picked;
        if (impliedTried) {
            ads_name entity;
            ads_point point;
            const int result = acedEntSel(GetPrompt(pickPrompt), entity, point);
            if (result == RTCAN) return 0;
            if (result != RTNORM || acdbGetObjectId(picked, entity) != Acad::eOk) continue;
            AcDbObjectPointer<AcDbRasterImage> image(picked, AcDb::kForRead);
            if (!image) {
                acutPrintf(L"\n");
                PromptLine(GetPrompt(prompt::kNotAnImage));
                continue;
            }
        } else {
            impliedTried = true;
            if (!PickImageOfClass(&picked, GetPrompt(pickPrompt), AcDbRasterImage::desc(), 0))
                return 0;
        }
        int32_t bitonal = 0;
        if (!IsBitonalImage(&bitonal, picked)) continue;
        const bool fits = mode == kSelectAny || (mode == kSelectColour ? !bitonal : bitonal != 0);
        if (fits) {
            selected = picked;
            return 1;
        }
    }
}

AcDbObjectId CIsmSelectObject::GetImageDefId(AcDbObjectId* id) {
    *id = AcDbObjectId();
    AcDbObjectPointer<AcDbRasterImage> entity(selected, AcDb::kForRead);
    if (!entity) {
        PromptLine(GetPrompt(prompt::kImageDoesNotOpen));
        acutPrintf(L" Can't open image\n");
        return *id;
    }
    *id = entity->imageDefId();
    return *id;
}

int32_t FindFirstImage(AcDbObjectId* bitonal, AcDbObjectId* colour, int32_t* bitonalCount,
                       int32_t* colourCount) {
    *bitonal = *colour = AcDbObjectId();
    *bitonalCount = *colourCount = 0;
    const bool scanned = ForEachDefinition(true, [&](AcDbRasterImageDef* definition) {
        AcDbObjectId entity;
        const int32_t n = ScanPersistentReactors(definition, &entity);
        const bool isBitonal = IsBitonalDef(definition);
        (isBitonal ? *bitonalCount : *colourCount) += n;
        if (n > 0) (isBitonal ? *bitonal : *colour) = entity;
    });
    return scanned && *bitonalCount + *colourCount != 0 ? 1 : 0;
}

int32_t FindOnlyImage(AcDbObjectId* id, int32_t preferBitonal, int32_t* bitonalCount,
                      int32_t* colourCount) {
    AcDbObjectId bitonal, colour;
    if (!FindFirstImage(&bitonal, &colour, bitonalCount, colourCount)) return 0;
    if (preferBitonal) {
        if (*bitonalCount == 1) *id = bitonal;
        if (*bitonalCount > 0) return 1;
    }
    if (*colourCount == 1) *id = colour;
    return 1;
}

int32_t CountImageEntities(int32_t* count) {
    *count = 0;
    const AcDbObjectId dictionaryId = ImageDictionaryId();
    if (dictionaryId.isNull()) return 1;
    {
        AcDbObjectPointer<AcDbDictionary> dictionary(dictionaryId, AcDb::kForRead);
        if (!dictionary) return 0;
    }
    ForEachDefinition(true, [&](AcDbRasterImageDef* definition) {
        AcDbObjectId entity;
        *count += ScanPersistentReactors(definition, &entity);
    });
    return 1;
}

int32_t RunImageListDialog(AcDbObjectId* id, int32_t mode, int32_t allEntities) {
    ImageListRecord record;
    record.fill = FillImageList;
    record.mode = mode;
    record.allEntities = allEntities;
    std::vector<zun::ui::ImageListRow> rows;
    if (!FillImageList(&record, &rows)) return 0;
    const auto choice = zun::ui::RunImageListDialog(GetPrompt(prompt::kImageListTitle), rows);
    if (!choice) return 0;
    record.nothingChosen = choice->chosen ? 0 : 1;
    record.chosenId = choice->itemData;
    if (record.nothingChosen == 1) return 1;
    id->setFromOldId(record.chosenId);
    return 1;
}

const wchar_t* FileNamePart(const wchar_t* path) {
    if (!path) return nullptr;
    const wchar_t* back = std::wcsrchr(path, L'\\');
    if (back) return back + 1;
    const wchar_t* slash = std::wcsrchr(path, L'/');
    return slash ? slash + 1 : path;
}

namespace {

// One row of the image list for each qualifying entity that shows the definition (only the first
// unless the record asks for all); the count of rows added.
int32_t AddImageRows(const ImageListRecord& record, AcDbRasterImageDef* definition, bool bitonal,
                     bool embedded, std::vector<zun::ui::ImageListRow>* rows) {
    const std::wstring name = GetImageDictionaryName(definition->objectId()).value_or(L"");
    std::wstring file = definition->activeFileName();
    if (file.empty()) file = name;
    if (file.empty()) return 0;
    int32_t count = 0;
    AcDbObjectId previous;
    for (const AcDbObjectId& reactorId : definition->getPersistentReactors()) {
        const AcDbObjectId owner = QualifyingOwner(reactorId);
        if (owner.isNull() || owner == previous) continue;
        previous = owner;
        zun::ui::ImageListRow row;
        row.columns = {name, FileNamePart(file.c_str()),
                       GetPrompt(bitonal ? prompt::kWordYes : prompt::kWordNo), file,
                       GetPrompt(embedded ? prompt::kWordYes : prompt::kWordNo)};
        row.itemData = owner.asOldId();
        if (rows) rows->push_back(std::move(row));
        ++count;
        if (!record.allEntities) break;
    }
    return count;
}

}  // namespace

int32_t FillImageList(ImageListRecord* record, void* list) {
    auto* rows = static_cast<std::vector<zun::ui::ImageListRow>*>(list);
    int32_t count = 0;
    const bool walked = ForEachDefinition(true, [&](AcDbRasterImageDef* definition) {
        const bool bitonal = IsBitonalDef(definition);
        const bool embedded = IsEmbeddedImageDef(definition);
        if ((record->mode == kSelectBitonal && !bitonal) ||
            (record->mode == kSelectColour && bitonal) ||
            (record->mode == kSelectEmbedded && !embedded))
            return;
        count += AddImageRows(*record, definition, bitonal, embedded, rows);
    });
    if (!walked) return 0;
    record->rowCount = count;
    return 1;
}

int32_t IsEntityOfClass(AcDbObjectId id, const AcRxClass* type) {
    AcDbObjectPointer<AcDbEntity> entity(id, AcDb::kForRead);
    return entity && entity->isKindOf(type) && !entity->isErased() ? 1 : 0;
}

int32_t FindReactorEntityOfClass(AcDbObjectId id, const AcRxClass* type, AcDbObjectId* found) {
    AcDbObjectIdArray reactors;
    {
        AcDbObjectPointer<AcDbObject> object(id, AcDb::kForRead);
        if (!object) return 0;
        reactors = object->getPersistentReactors();
    }
    int32_t any = 0;
    for (const AcDbObjectId& reactor : reactors) {
        if (!IsEntityOfClass(reactor, type)) continue;
        *found = reactor;
        any = 1;
    }
    return any;
}

bool FindUnlockedImageOfDef(AcDbRasterImageDef* definition, AcDbObjectIdArray* ids) {
    const AcDbObjectIdArray& reactors = definition->getPersistentReactors();
    if (reactors.isEmpty()) return false;
    for (const AcDbObjectId& reactorId : reactors) {
        const AcDbObjectId owner = QualifyingOwner(reactorId);
        if (!owner.isNull() && ids && !ids->contains(owner)) ids->append(owner);
    }
    return true;
}

int32_t PickImageOfClass(AcDbObjectId* id, const wchar_t* prompt, const AcRxClass* cls,
                         int32_t highlight) {
    ads_name set;
    resbuf* filter = acutBuildList(RTDXF0, L"IMAGE", 0);
    if (acedSSGet(L"_I", nullptr, nullptr, filter, set) == RTNORM) {
        int32_t length = 0;
        acedSSLength(set, &length);
        ads_name first;
        const bool single = length == 1 && acedSSName(set, 0, first) == RTNORM &&
                            acdbGetObjectId(*id, first) == Acad::eOk;
        acedSSFree(set);
        if (single) {
            acutRelRb(filter);
            return 1;
        }
    }
    acutRelRb(filter);
    for (;;) {
        ads_name entity;
        ads_point point;
        const int result = acedEntSel(prompt, entity, point);
        if (result == RTCAN) return 0;
        if (result != RTNORM) continue;
        AcDbObjectId picked;
        if (acdbGetObjectId(picked, entity) != Acad::eOk) continue;
        AcDbEntity* object = nullptr;
        if (acdbOpenObject(object, picked, AcDb::kForRead) != Acad::eOk) continue;
        const bool fits = !cls || object->isKindOf(cls);
        object->close();
        if (fits) {
            *id = picked;
            if (highlight) acedRedraw(entity, 3);
            return 1;
        }
        acutPrintf(L"\n");
        PromptLine(GetPrompt(prompt::kNotAnImage));
    }
}

int32_t PickImageByKind(AcDbObjectId* id, const wchar_t* prompt, int32_t bitonalWanted) {
    for (;;) {
        if (!PickImageOfClass(id, prompt, AcDbRasterImage::desc(), 0)) return 0;
        int32_t bitonal = 0;
        if (IsBitonalImage(&bitonal, *id) && bitonal == bitonalWanted) return 1;
        acutPrintf(L"\n");
        PromptLine(GetPrompt(prompt::kNotAnImage));
    }
}

int32_t PickTextEntity(AcDbObjectId* id, const wchar_t* prompt, int32_t) {
    for (;;) {
        ads_name entity;
        ads_point point;
        const int result = acedEntSel(prompt, entity, point);
        if (result == RTCAN) return 0;
        if (result != RTNORM || acdbGetObjectId(*id, entity) != Acad::eOk) continue;
        AcDbEntity* object = nullptr;
        if (acdbOpenObject(object, *id, AcDb::kForRead) != Acad::eOk) continue;
        const bool text = object->isKindOf(AcDbText::desc()) || object->isKindOf(AcDbMText::desc());
        object->close();
        if (text) return 1;
        acutPrintf(L"\n");
        MessageLine(GetPrompt(prompt::kNotAnImage));
    }
}

void EnsureImageDefUnits(AcDbRasterImageDef* definition) {
    if (definition->resolutionUnits() == AcDbRasterImageDef::kNone)
        definition->setResolutionUnits(AcDbRasterImageDef::kInch);
}

int32_t PrintImageInfo() {
    acutPrintf(L"\n\n");
    const AcDbObjectId dictionaryId = ImageDictionaryId();
    if (dictionaryId.isNull()) return 0;
    {
        AcDbObjectPointer<AcDbDictionary> dictionary(dictionaryId, AcDb::kForRead);
        if (!dictionary) {
            acutPrintf(L"%s\n", GetPrompt(prompt::kImageDictionaryNotOpen));
            return 0;
        }
        if (dictionary->numEntries() == 0) {
            acutPrintf(L"%s\n", GetPrompt(prompt::kImageDictionaryEmpty));
            return 0;
        }
    }
    ForEachDefinition(false, [&](AcDbRasterImageDef* definition) {
        acutPrintf(L"------------------------------------------------------\n");
        // The host gives the saved path as the active one when it finds no file there.
        const std::wstring active = definition->activeFileName();
        if (!active.empty()) {
            std::error_code error;
            if (std::filesystem::is_regular_file(zun::os::NativePath(active), error))
                acutPrintf(L"%s\n", FormatPrompt(prompt::kInfoActiveFile, active).c_str());
            else
                acutPrintf(L"%s\n", GetPrompt(prompt::kInfoFileNotFound));
        }
        acutPrintf(L"%s\n",
                   FormatPrompt(prompt::kInfoSourceFile, std::wstring(definition->sourceFileName()))
                       .c_str());
        AcDbObjectId entityId;
        const int32_t shown = ScanPersistentReactors(definition, &entityId);
        if (!definition->isLoaded() || shown == 0) {
            if (definition->isLoaded()) acutPrintf(L"\n");
            return;
        }
        const std::wstring name = GetImageDictionaryName(definition->objectId()).value_or(L"");
        acutPrintf(L"%s\n", FormatPrompt(prompt::kInfoName, name).c_str());
        if (definition->objectId() == GetIsmState().GetImageDefId())
            acutPrintf(L"%s\n", GetPrompt(prompt::kInfoCurrent));
        acutPrintf(L"\n");
        const wchar_t* type = std::wcsrchr(definition->activeFileName(), L'.');
        acutPrintf(
            L"%s\n",
            FormatPrompt(prompt::kInfoFileType, std::wstring(type ? type + 1 : L"")).c_str());
        const int32_t organization = definition->zunOrganization();
        acutPrintf(L"%s\n", FormatPrompt(prompt::kInfoModified,
                                         std::wstring(GetPrompt(definition->imageModified()
                                                                    ? prompt::kInfoYes
                                                                    : prompt::kInfoNo)))
                                .c_str());
        acutPrintf(L"%s\n",
                   FormatPrompt(prompt::kInfoColourDepth, definition->colorDepth()).c_str());
        acutPrintf(L"%s\n",
                   FormatPrompt(prompt::kInfoOrganization,
                                std::wstring(GetPrompt(organization == 0 ? prompt::kInfoBitonal
                                                                         : prompt::kInfoColour)))
                       .c_str());
        acutPrintf(L"\n");
        // An image whose file states no resolution is placed at the drawing's own, and said so.
        const AcGeVector2d pixel = definition->resolutionMMPerPixel();
        const bool stated =
            definition->resolutionUnits() != AcDbRasterImageDef::kNone && pixel.x > 0;
        const int32_t dpi = static_cast<int32_t>(
            std::lround(stated ? kMillimetresPerInch / pixel.x : kUnstatedResolution));
        acutPrintf(
            L"%s\n",
            FormatPrompt(stated ? prompt::kInfoResolution : prompt::kInfoResolutionUnstated, dpi)
                .c_str());
        AcDbObjectPointer<AcDbRasterImage> entity(entityId, AcDb::kForRead);
        if (!entity) return;
        AcGePoint3d origin;
        AcGeVector3d u, v;
        entity->getOrientation(origin, u, v);
        if (definition->resolutionUnits() != AcDbRasterImageDef::kNone) {
            const AcDbDatabase* database = GetWorkingDatabase();
            const int32_t insertion = database ? static_cast<int32_t>(database->insunits()) : 0;
            acutPrintf(L"%s\n",
                       FormatPrompt(prompt::kInfoScale, std::wstring(GetUnitName(insertion)),
                                    ImageInsertionScale(*entity.object()).x)
                           .c_str());
        } else {
            acutPrintf(L"%s\n", FormatPrompt(prompt::kInfoScale, std::wstring(L"Unitless"),
                                             definition->size().x)
                                    .c_str());
        }
        acutPrintf(
            L"%s\n",
            FormatPrompt(prompt::kInfoAngle, AngleOfVector(u.x, u.y) * kRadiansToDegrees).c_str());
        const AcGeVector2d size = definition->size();
        acutPrintf(L"%s\n", FormatPrompt(prompt::kInfoSize, static_cast<int32_t>(size.x),
                                         static_cast<int32_t>(size.y))
                                .c_str());
        PrintImageExtents();
        AcDbExtents extents;
        if (entity->getGeomExtents(extents) == Acad::eOk) {
            acutPrintf(L"%s\n", FormatPrompt(prompt::kInfoExtents, extents.minPoint().x,
                                             extents.minPoint().y, extents.maxPoint().x,
                                             extents.maxPoint().y)
                                    .c_str());
        }
    });
    acutPrintf(L"\n");
    return 1;
}
