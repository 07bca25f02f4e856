// Draw order, isolation and image writing; see draw_order.h.
#include "shell/draw_order.h"

#include <exception>
#include <filesystem>

#include "platform/imaging/image_file.h"
#include "platform/os/paths.h"
#include "shell/database_helpers.h"
#include "shell/settings.h"

namespace {

constexpr const wchar_t* kSortentsKey = L"ACAD_SORTENTS";
constexpr const wchar_t* kSortentsVariable = L"SORTENTS";
constexpr int32_t kSortentsAll = 127;
constexpr int32_t kAnyImageFormat = 5;

bool Contains(const AcDbObjectIdArray& ids, AcDbObjectId id) {
    for (int32_t i = 0; i < ids.length(); ++i)
        if (ids[i] == id) return true;
    return false;
}

}  // namespace

void SortentsTableHandle::Hold(AcDbSortentsTable* table, AcApDocument* lockedDocument) {
    Close();
    table_ = table;
    lockedDocument_ = lockedDocument;
}

void SortentsTableHandle::Close() {
    if (table_) table_->close();
    table_ = nullptr;
    if (lockedDocument_) acDocManager->unlockDocument(lockedDocument_);
    lockedDocument_ = nullptr;
}

bool GetModelSpaceSortentsTable(SortentsTableHandle* handle) {
    AcDbDatabase* database = GetWorkingDatabase();
    if (!database) return false;
    AcDbBlockTable* blocks = nullptr;
    if (database->getBlockTable(blocks, AcDb::kForRead) != Acad::eOk) {
        acutPrintf(L"\nCouldn't get the block table");
        return false;
    }
    AcApDocument* document = acDocManager ? acDocManager->document(database) : nullptr;
    if (document &&
        acDocManager->lockDocument(document, AcAp::kWrite, nullptr, nullptr, true) != Acad::eOk)
        document = nullptr;
    // Every way out below releases the lock again.
    const auto unlock = [&] {
        if (document) acDocManager->unlockDocument(document);
    };
    AcDbBlockTableRecord* space = nullptr;
    if (blocks->getAt(L"*Model_Space", space, AcDb::kForRead) != Acad::eOk) {
        acutPrintf(L"\nCouldn't get the MODEL_SPACE block record opened");
        blocks->close();
        unlock();
        return false;
    }
    blocks->close();
    AcDbSortentsTable* table = nullptr;
    if (space->getSortentsTable(table, AcDb::kForWrite, true) != Acad::eOk || !table) {
        acutPrintf(L"\nCouldn't get or create AcDbSortEntsTable of Model Space");
        space->close();
        unlock();
        return false;
    }
    space->close();
    handle->Hold(table, document);
    return true;
}

void SetRelativeDrawOrder(AcDbObjectId first, AcDbObjectId second) {
    SortentsTableHandle table;
    if (!GetModelSpaceSortentsTable(&table)) return;
    AcDbObjectIdArray ids;
    ids.append(first);
    ids.append(second);
    const Acad::ErrorStatus status = table->setRelativeDrawOrder(ids);
    if (status != Acad::eOk)
        acutPrintf(L" Cannot set relative draw order: %s\n", acadErrorStatusText(status));
}

void MoveToTopDrawOrder(AcDbObjectId id) {
    SortentsTableHandle table;
    if (!GetModelSpaceSortentsTable(&table)) return;
    AcDbObjectIdArray ids;
    ids.append(id);
    const Acad::ErrorStatus status = table->moveToTop(ids);
    if (status != Acad::eOk)
        acutPrintf(L" Cannot move entity to top of draw order: %s\n", acadErrorStatusText(status));
}

AcDbSortentsTable* GetOwnerSortentsTable(AcDbObject* object) {
    if (!object || object->ownerId().isNull()) return nullptr;
    AcDbBlockTableRecord* owner = nullptr;
    if (acdbOpenObject(owner, object->ownerId(), AcDb::kForRead) != Acad::eOk) return nullptr;
    AcDbObjectId dictionaryId = owner->extensionDictionary();
    if (dictionaryId.isNull()) {
        if (owner->upgradeOpen() != Acad::eOk || owner->createExtensionDictionary() != Acad::eOk) {
            owner->close();
            return nullptr;
        }
        dictionaryId = owner->extensionDictionary();
        if (dictionaryId.isNull()) {
            owner->close();
            return nullptr;
        }
    }
    const AcDbObjectId blockId = owner->objectId();
    AcDbDictionary* dictionary = nullptr;
    const Acad::ErrorStatus opened = acdbOpenObject(dictionary, dictionaryId, AcDb::kForRead);
    owner->close();
    if (opened != Acad::eOk) return nullptr;
    AcDbObject* entry = nullptr;
    if (dictionary->getAt(kSortentsKey, entry, AcDb::kForWrite) != Acad::eOk) {
        if (dictionary->upgradeOpen() != Acad::eOk) {
            dictionary->close();
            return nullptr;
        }
        auto* table = new AcDbSortentsTable();
        AcDbObjectId tableId;
        if (dictionary->setAt(kSortentsKey, table, tableId) != Acad::eOk) {
            delete table;
            dictionary->close();
            return nullptr;
        }
        table->setBlockId(blockId);
        entry = table;
    }
    dictionary->close();
    if (AcDbSortentsTable* table = AcDbSortentsTable::cast(entry)) return table;
    entry->close();
    return nullptr;
}

int32_t MoveToBottomDrawOrder(AcDbObjectId id) {
    EnsureSortentsAll();
    AcDbEntity* entity = nullptr;
    if (acdbOpenAcDbEntity(entity, id, AcDb::kForWrite) != Acad::eOk) return 0;
    AcDbSortentsTable* table = GetOwnerSortentsTable(entity);
    entity->close();
    if (!table) return 0;
    AcDbObjectIdArray ids;
    ids.append(id);
    table->moveToBottom(ids);
    table->close();
    return 1;
}

void EnsureSortentsAll() {
    resbuf value{};
    if (acedGetVar(kSortentsVariable, &value) != RTNORM || value.restype != RTSHORT) return;
    if ((value.resval.rint & kSortentsAll) != kSortentsAll)
        SetSortents(value.resval.rint | kSortentsAll);
}

void SetSortents(int32_t value) {
    resbuf setting{};
    setting.restype = RTSHORT;
    setting.resval.rint = static_cast<int16_t>(value & 0xFFFF);
    acedSetVar(kSortentsVariable, &setting);
}

int32_t IsolateModelSpaceEntity(AcDbObjectId entity, AcDbObjectIdArray* hidden, int32_t restore) {
    if (!restore) hidden->removeAll();
    AcDbBlockTableRecord* space = OpenModelSpace(AcDb::kForWrite);
    if (!space) return 0;
    AcDbBlockTableRecordIterator* iterator = nullptr;
    if (space->newIterator(iterator, true, true) != Acad::eOk || !iterator) {
        space->close();
        return 0;
    }
    for (iterator->start(true, true); !iterator->done(); iterator->step(true, true)) {
        AcDbEntity* item = nullptr;
        if (iterator->getEntity(item, AcDb::kForWrite) != Acad::eOk) continue;
        const AcDbObjectId id = item->objectId();
        if (!restore) {
            if (id != entity) {
                if (item->visibility() == AcDb::kVisible)
                    item->setVisibility(AcDb::kInvisible, true);
                else
                    hidden->append(id);
            }
        } else if (!Contains(*hidden, id)) {
            item->setVisibility(AcDb::kVisible, true);
        }
        item->close();
    }
    delete iterator;
    space->close();
    return 1;
}

int32_t SetEntitiesVisible(const AcDbObjectIdArray& ids, int32_t visible) {
    for (int32_t i = 0; i < ids.length(); ++i) {
        AcDbEntity* entity = nullptr;
        if (acdbOpenAcDbEntity(entity, ids[i], AcDb::kForWrite) != Acad::eOk) continue;
        entity->setVisibility(visible ? AcDb::kVisible : AcDb::kInvisible, true);
        entity->close();
    }
    return 1;
}

int32_t QueryImageFileFormat(const Atil::Image* /*image*/, int32_t* /*flags*/) {
    return kAnyImageFormat;
}

int32_t WriteAtilImageToFile(const AcDbRasterImageDef* definition, const Atil::Image* image,
                             const wchar_t* path, const wchar_t* /*formatName*/,
                             int32_t /*formatCode*/, Atil::FileStatus* status) {
    Atil::FileStatus answer = Atil::FileStatus::kWriteFailed;
    Atil::FileResolution resolution;
    if (definition) {
        const AcGeVector2d mmPerPixel = definition->resolutionMMPerPixel();
        resolution.xMmPerPixel = mmPerPixel.x;
        resolution.yMmPerPixel = mmPerPixel.y;
        // An image that states no resolution is written at the one the drawing places it at.
        if (mmPerPixel.x <= 0 || mmPerPixel.y <= 0)
            resolution.xMmPerPixel = resolution.yMmPerPixel =
                kMillimetresPerInch / kUnstatedResolution;
    }
    if (image && image->isValid() && path) {
        try {
            answer = Atil::WriteImageToFile(*image, zun::os::NativePath(path), resolution);
        } catch (...) {
            acutPrintf(L"\nError writeImageToFile() threw exception.\n");
            answer = Atil::FileStatus::kWriteFailed;
        }
    }
    if (status) *status = answer;
    return answer == Atil::FileStatus::kOk ? 1 : 0;
}

int32_t MapImageCodeA(int32_t code) {
    switch (code) {
        case 0:
            return 13;
        case 1:
            return 14;
        case 2:
            return 1;
        case 3:
            return 15;
        default:
            return 0;
    }
}

int32_t MapImageCodeB(int32_t code) {
    switch (code) {
        case 14:
            return 1;
        case 15:
            return 3;
        default:
            return 2;
    }
}
