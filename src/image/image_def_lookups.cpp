// Lookups on image definitions; see image_def_lookups.h.
#include "image/image_def_lookups.h"

#include <memory>

#include "platform/cad/database_dictionary.h"
#include "platform/cad/database_image.h"
#include "platform/cad/editor.h"
#include "shell/database_helpers.h"
#include "shell/prompt_table.h"
#include "support/qova_prompts.h"

namespace {

AcDbObjectId ImageDictionaryId() {
    AcDbDatabase* database = GetWorkingDatabase();
    return database ? AcDbRasterImageDef::imageDictionary(database) : AcDbObjectId();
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
        acutPrintf(L"  %s\n", FormatPrompt(prompt::kCannotOpenImageDefStatus,
                                           acadErrorStatusText(definition.openStatus()))
                                  .c_str());
        return 0;
    }
    if (definition->imageModified()) *modified = 1;
    return 1;
}

void PurgeUnusedImageDefs() {
    const AcDbObjectId dictionaryId = ImageDictionaryId();
    if (dictionaryId.isNull()) return;
    AcDbObjectPointer<AcDbDictionary> dictionary(dictionaryId, AcDb::kForWrite);
    if (!dictionary) {
        acutPrintf(L"\n%s\n", FormatPrompt(prompt::kImageDictionaryError,
                                           acadErrorStatusText(dictionary.openStatus()))
                                  .c_str());
        return;
    }
    if (dictionary->numEntries() == 0) return;
    AcDbObjectIdArray unused;
    std::unique_ptr<AcDbDictionaryIterator> it(dictionary->newIterator());
    for (; it && !it->done(); it->next()) {
        AcDbObjectPointer<AcDbRasterImageDef> definition(it->objectId(), AcDb::kForRead);
        if (!definition) continue;
        if (definition->entityCount() == 0 && !IsEmbeddedImageDef(definition.object()) &&
            definition->upgradeOpen() == Acad::eOk && definition->erase() == Acad::eOk)
            unused.append(it->objectId());
    }
    it.reset();
    for (const AcDbObjectId& id : unused) {
        const Acad::ErrorStatus removed = dictionary->remove(id);
        if (removed != Acad::eOk) acutPrintf(L"%s\n", acadErrorStatusText(removed));
    }
}
