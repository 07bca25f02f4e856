// Blocks: the block table record keeps its entities in drawing order, each entity's slot knowing
// its place, so appending, the last entity and the next entity are O(1). Appending an entity whose
// layer the drawing lacks creates the layer. The draw-order table of a block lives in the block's
// extension dictionary under "ACAD_SORTENTS".
#include <algorithm>

#include "platform/cad/database_internal.h"

using zun::cad::DxfGroup;

AcDbBlockTableRecord::AcDbBlockTableRecord() = default;
AcDbBlockTableRecord::~AcDbBlockTableRecord() = default;

Acad::ErrorStatus AcDbBlockTableRecord::appendAcDbEntity(AcDbObjectId& id, AcDbEntity* entity) {
    id = AcDbObjectId();
    if (!entity) return Acad::eNullEntityPointer;
    if (entity->isDatabaseResident()) return Acad::eAlreadyInDb;
    AcDbDatabase* db = database();
    if (!db) return Acad::eNotInDatabase;
    if (!isWriteEnabled()) return Acad::eNotOpenForWrite;
    zun::cad::DatabaseState& state = db->zunState();
    const std::wstring layer = entity->layer();
    if (!layer.empty() && zun::cad::FindRecord(state.layerTable, layer).isNull()) {
        zun::cad::EnsureLayer(db, layer);
    }
    entity->zunSetOwnerRaw(objectId());
    entity->zunSetPaperSpace(objectId() == state.paperSpace);
    const Acad::ErrorStatus status = db->addAcDbObject(id, entity);
    if (status != Acad::eOk) return status;
    zunAppendRaw(id);
    if (objectId() == state.modelSpace || objectId() == state.paperSpace) state.lastEntity = id;
    return Acad::eOk;
}

void AcDbBlockTableRecord::zunAppendRaw(AcDbObjectId entity) {
    entity.slot()->indexInBlock = static_cast<int32_t>(entities_.size());
    entities_.push_back(entity);
}

Acad::ErrorStatus AcDbBlockTableRecord::newIterator(AcDbBlockTableRecordIterator*& iterator,
                                                    bool atBeginning, bool skipDeleted) const {
    iterator = new AcDbBlockTableRecordIterator(this, skipDeleted);
    iterator->start(atBeginning, skipDeleted);
    return Acad::eOk;
}

Acad::ErrorStatus AcDbBlockTableRecord::setOrigin(const AcGePoint3d& origin) {
    if (!assertWriteEnabled(false)) return Acad::eNotOpenForWrite;
    origin_ = origin;
    blockChanged_ = true;
    return Acad::eOk;
}

bool AcDbBlockTableRecord::isLayout() const {
    const std::wstring upper = zun::cad::ToUpperWide(name_);
    return upper == L"*MODEL_SPACE" || upper.rfind(L"*PAPER_SPACE", 0) == 0;
}

bool AcDbBlockTableRecord::hasAttributeDefinitions() const {
    for (const AcDbObjectId& id : entities_) {
        if (!id.isErased() && id.slot()->object &&
            AcDbAttributeDefinition::cast(id.slot()->object.get())) {
            return true;
        }
    }
    return false;
}

void AcDbBlockTableRecord::zunSetBlockRecords(std::unique_ptr<zun::cad::DxfRecord> begin,
                                              std::unique_ptr<zun::cad::DxfRecord> end) {
    blockBegin_ = std::move(begin);
    blockEnd_ = std::move(end);
}

void AcDbBlockTableRecord::zunSetBlockFields(const AcGePoint3d& origin,
                                             const std::wstring& xrefPath,
                                             const std::wstring& comments, int16_t blockFlags) {
    origin_ = origin;
    xrefPath_ = xrefPath;
    comments_ = comments;
    blockFlags_ = blockFlags;
    flags_ = static_cast<int16_t>(flags_ | (blockFlags & 0x7));
}

Acad::ErrorStatus AcDbBlockTableRecord::getBlockReferenceIds(AcDbObjectIdArray& ids, bool) const {
    ids.removeAll();
    AcDbDatabase* db = database();
    if (!db) return Acad::eNotInDatabase;
    for (const auto& slot : db->zunState().slots) {
        if (slot.erased || !slot.object) continue;
        const auto* insert = AcDbBlockReference::cast(slot.object.get());
        if (insert && insert->blockTableRecord() == objectId()) {
            ids.append(AcDbObjectId(const_cast<zun::cad::ObjectSlot*>(&slot)));
        }
    }
    return Acad::eOk;
}

Acad::ErrorStatus AcDbBlockTableRecord::getSortentsTable(AcDbSortentsTable*& table,
                                                         AcDb::OpenMode mode,
                                                         bool createIfNecessary) {
    table = nullptr;
    AcDbDatabase* db = database();
    if (!db) return Acad::eNotInDatabase;
    AcDbObjectId xdict = extensionDictionary();
    if ((xdict.isNull() || xdict.isErased()) && !createIfNecessary) return Acad::eKeyNotFound;
    if (xdict.isNull() || xdict.isErased()) {
        // The dictionary belongs to the block; making it is part of asking for the table.
        auto* dictionary = new AcDbDictionary;
        dictionary->setHardOwnershipFlag(true);
        db->addAcDbObject(xdict, dictionary);
        dictionary->zunSetOwnerRaw(objectId());
        dictionary->addPersistentReactor(objectId());
        dictionary->close();
        zunSetExtensionDictionaryRaw(xdict);
        zunMarkModified();
    }
    AcDbDictionary* dictionary = nullptr;
    Acad::ErrorStatus status = acdbOpenObject(dictionary, xdict, AcDb::kForWrite);
    if (status != Acad::eOk) return status;
    AcDbObjectId tableId;
    if (dictionary->getAt(L"ACAD_SORTENTS", tableId) != Acad::eOk) {
        if (!createIfNecessary) {
            dictionary->close();
            return Acad::eKeyNotFound;
        }
        auto* created = new AcDbSortentsTable;
        created->setBlockId(objectId());
        status = dictionary->setAt(L"ACAD_SORTENTS", created, tableId);
        if (status != Acad::eOk) {
            delete created;
            dictionary->close();
            return status;
        }
        created->close();
    }
    dictionary->close();
    return acdbOpenObject(table, tableId, mode);
}

Acad::ErrorStatus AcDbBlockTableRecord::dxfInFields(AcDbDxfFiler* filer) {
    while (const DxfGroup* g = filer->next()) {
        if (g->code == 2) name_ = g->asWide();
        if (g->code == 340) layout_ = AcDbObjectId();  // resolved by the layouts themselves
    }
    return filer->filerStatus();
}

Acad::ErrorStatus AcDbBlockTableRecord::dxfOutFields(AcDbDxfFiler* filer) const {
    const zun::cad::DxfRecord* source = zunSourceRecord();
    filer->writeSubclassMarker("AcDbSymbolTableRecord");
    filer->writeSubclassMarker("AcDbBlockTableRecord");
    filer->writeString(2, name_.c_str());
    bool layoutWritten = false;
    if (source) {
        // Keep the layout, units, flags and preview of a block read from the file.
        for (const DxfGroup& g : source->groups) {
            if (g.code == 340 || g.code == 70 || g.code == 280 || g.code == 281 || g.code == 310) {
                filer->writeRaw(g);
                layoutWritten |= g.code == 340;
            }
            if (g.code >= 1000) break;
        }
    }
    if (!source) {
        if (!layoutWritten && !layout_.isNull()) filer->writeObjectId(340, layout_);
        filer->writeInt16(70, 0);
        filer->writeInt16(280, 1);
        filer->writeInt16(281, 0);
    }
    return filer->filerStatus();
}

AcDbBlockTableRecordIterator::AcDbBlockTableRecordIterator(const AcDbBlockTableRecord* block,
                                                           bool skipDeleted)
    : entities_(block->zunEntities()) {
    skip(skipDeleted);
}

void AcDbBlockTableRecordIterator::start(bool atBeginning, bool skipDeleted) {
    index_ = atBeginning ? 0 : (entities_.empty() ? 0 : entities_.size() - 1);
    skip(skipDeleted);
}

bool AcDbBlockTableRecordIterator::done() const {
    return index_ >= entities_.size();
}

void AcDbBlockTableRecordIterator::step(bool forward, bool skipDeleted) {
    if (done()) return;
    index_ = forward ? index_ + 1 : (index_ == 0 ? entities_.size() : index_ - 1);
    if (forward) {
        skip(skipDeleted);
    } else {
        while (skipDeleted && index_ < entities_.size() && entities_[index_].isErased()) {
            index_ = index_ == 0 ? entities_.size() : index_ - 1;
        }
    }
}

void AcDbBlockTableRecordIterator::skip(bool skipDeleted) {
    while (skipDeleted && index_ < entities_.size() && entities_[index_].isErased()) ++index_;
}

Acad::ErrorStatus AcDbBlockTableRecordIterator::getEntityId(AcDbObjectId& id) const {
    if (done()) return Acad::eIteratorDone;
    id = entities_[index_];
    return Acad::eOk;
}

Acad::ErrorStatus AcDbBlockTableRecordIterator::getEntity(AcDbEntity*& entity, AcDb::OpenMode mode,
                                                          bool openErased) const {
    entity = nullptr;
    if (done()) return Acad::eIteratorDone;
    return acdbOpenAcDbEntity(entity, entities_[index_], mode, openErased);
}

Acad::ErrorStatus AcDbBlockTableRecordIterator::seek(AcDbObjectId id) {
    const auto it = std::find(entities_.begin(), entities_.end(), id);
    if (it == entities_.end()) return Acad::eInvalidInput;
    index_ = static_cast<size_t>(it - entities_.begin());
    return Acad::eOk;
}
