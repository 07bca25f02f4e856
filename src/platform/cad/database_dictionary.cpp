// Dictionaries, extension records and the draw-order table.
//
// Draw order: every entity of a block has a sort key, the sort handle the table lists for it or
// else its own handle; entities are drawn in ascending key order (the block's order breaks ties).
// Reordering takes the keys the entities hold now, sorted, and deals them out again in the new
// order, so that entities the move does not touch keep their places relative to each other and
// an entity appended later (with a higher handle) is drawn last.
#include <algorithm>
#include <map>

#include "platform/cad/database_internal.h"
#include "platform/os/text.h"

using zun::cad::DxfGroup;

// ---------------------------------------------------------------------------------------------
// Dictionaries

int32_t AcDbDictionary::indexOf(const ACHAR* key) const {
    if (!key) return -1;
    for (size_t i = 0; i < entries_.size(); ++i) {
        if (!entries_[i].id.isErased() && zun::os::EqualIgnoringCase(entries_[i].key, key)) {
            return static_cast<int32_t>(i);
        }
    }
    return -1;
}

Acad::ErrorStatus AcDbDictionary::getAt(const ACHAR* key, AcDbObjectId& id) const {
    const int32_t i = indexOf(key);
    id = i < 0 ? AcDbObjectId() : entries_[static_cast<size_t>(i)].id;
    return i < 0 ? Acad::eKeyNotFound : Acad::eOk;
}

Acad::ErrorStatus AcDbDictionary::getAt(const ACHAR* key, AcDbObject*& object,
                                        AcDb::OpenMode mode) const {
    object = nullptr;
    AcDbObjectId id;
    const Acad::ErrorStatus status = getAt(key, id);
    return status != Acad::eOk ? status : acdbOpenObject(object, id, mode);
}

bool AcDbDictionary::has(const ACHAR* key) const {
    return indexOf(key) >= 0;
}

bool AcDbDictionary::has(AcDbObjectId id) const {
    return !id.isErased() && std::any_of(entries_.begin(), entries_.end(),
                                         [&](const Entry& e) { return e.id == id; });
}

Acad::ErrorStatus AcDbDictionary::nameAt(AcDbObjectId id, std::wstring& key) const {
    for (const Entry& e : entries_) {
        if (e.id == id && !id.isErased()) {
            key = e.key;
            return Acad::eOk;
        }
    }
    return Acad::eKeyNotFound;
}

Acad::ErrorStatus AcDbDictionary::setAt(const ACHAR* key, AcDbObject* object, AcDbObjectId& id) {
    id = AcDbObjectId();
    if (!key || !*key) return Acad::eInvalidKey;
    if (!object) return Acad::eNullObjectPointer;
    AcDbDatabase* db = database();
    if (!db) return Acad::eNoDatabase;
    if (!assertWriteEnabled(false)) return Acad::eNotOpenForWrite;
    if (!object->isDatabaseResident()) {
        const Acad::ErrorStatus status = db->addAcDbObject(id, object);
        if (status != Acad::eOk) return status;
    } else {
        id = object->objectId();
    }
    object->zunSetOwnerRaw(objectId());
    if (!object->hasPersistentReactor(objectId()) && object->isWriteEnabled()) {
        object->addPersistentReactor(objectId());
    }
    const int32_t existing = indexOf(key);
    if (existing >= 0) {
        Entry& entry = entries_[static_cast<size_t>(existing)];
        if (entry.id != id) {
            AcDbObject* old = nullptr;
            if (acdbOpenObject(old, entry.id, AcDb::kForWrite) == Acad::eOk) {
                old->erase();
                old->close();
            }
            entry.id = id;
        }
        return Acad::eOk;
    }
    // An erased entry of the same key gives its place.
    for (Entry& e : entries_) {
        if (e.id.isErased() && zun::os::EqualIgnoringCase(e.key, key)) {
            e = {key, id, static_cast<int16_t>(hardOwner_ ? 360 : 350)};
            return Acad::eOk;
        }
    }
    entries_.push_back({key, id, static_cast<int16_t>(hardOwner_ ? 360 : 350)});
    return Acad::eOk;
}

Acad::ErrorStatus AcDbDictionary::remove(const ACHAR* key) {
    AcDbObjectId id;
    return remove(key, id);
}

Acad::ErrorStatus AcDbDictionary::remove(const ACHAR* key, AcDbObjectId& id) {
    const int32_t i = indexOf(key);
    if (i < 0) return Acad::eKeyNotFound;
    if (!assertWriteEnabled(false)) return Acad::eNotOpenForWrite;
    id = entries_[static_cast<size_t>(i)].id;
    entries_.erase(entries_.begin() + i);
    if (id.slot() && id.slot()->object && id.slot()->object->ownerId() == objectId()) {
        id.slot()->object->zunSetOwnerRaw(AcDbObjectId());
    }
    return Acad::eOk;
}

Acad::ErrorStatus AcDbDictionary::remove(AcDbObjectId id) {
    for (const Entry& e : entries_) {
        if (e.id == id) return remove(std::wstring(e.key).c_str());
    }
    return Acad::eKeyNotFound;
}

Acad::ErrorStatus AcDbDictionary::setName(const ACHAR* oldName, const ACHAR* newName) {
    const int32_t i = indexOf(oldName);
    if (i < 0) return Acad::eKeyNotFound;
    if (!newName || !*newName) return Acad::eInvalidKey;
    if (indexOf(newName) >= 0) return Acad::eDuplicateKey;
    if (!assertWriteEnabled(false)) return Acad::eNotOpenForWrite;
    entries_[static_cast<size_t>(i)].key = newName;
    return Acad::eOk;
}

AcDbDictionaryIterator* AcDbDictionary::newIterator() const {
    std::vector<Entry> live;
    for (const Entry& e : entries_) {
        if (!e.id.isErased() && e.id.slot() && e.id.slot()->object) live.push_back(e);
    }
    return new AcDbDictionaryIterator(std::move(live));
}

void AcDbDictionary::setMergeStyle(AcDb::DuplicateRecordCloning style) {
    if (assertWriteEnabled(false)) mergeStyle_ = style;
}

void AcDbDictionary::setHardOwnershipFlag(bool hard) {
    if (assertWriteEnabled(false)) hardOwner_ = hard;
}

Acad::ErrorStatus AcDbDictionary::dxfInFields(AcDbDxfFiler* filer) {
    zun::cad::DatabaseState& state = database()->zunState();
    std::wstring key;
    while (const DxfGroup* g = filer->next()) {
        switch (g->code) {
            case 280:
                hardOwner_ = g->asInt() != 0;
                break;
            case 281:
                mergeStyle_ = AcDb::DuplicateRecordCloning(g->asInt());
                break;
            case 3:
                key = g->asWide();
                break;
            case 350:
            case 360:
                entries_.push_back({key, state.IdOf(g->asHandle()), g->code});
                break;
            default:
                break;
        }
    }
    return filer->filerStatus();
}

Acad::ErrorStatus AcDbDictionary::dxfOutFields(AcDbDxfFiler* filer) const {
    filer->writeSubclassMarker("AcDbDictionary");
    if (hardOwner_) filer->writeInt16(280, 1);
    filer->writeInt16(281, static_cast<int16_t>(mergeStyle_));
    for (const Entry& e : entries_) {
        if (!e.id.slot() || !e.id.slot()->object || e.id.isErased()) continue;
        filer->writeString(3, e.key.c_str());
        filer->writeObjectId(e.code, e.id);
    }
    return filer->filerStatus();
}

// ---------------------------------------------------------------------------------------------
// Extension records

Acad::ErrorStatus AcDbXrecord::rbChain(resbuf** chain, AcDbDatabase*) const {
    if (!chain) return Acad::eInvalidInput;
    resbuf head{};
    resbuf* tail = &head;
    for (const DxfGroup& g : data_) {
        AcDbDxfFiler filer(&g, &g + 1, AcDb::kDHL_CURRENT);
        resbuf* item = acutNewRb(g.code);
        filer.readItem(item);
        tail->rbnext = item;
        tail = item;
    }
    *chain = head.rbnext;
    return Acad::eOk;
}

Acad::ErrorStatus AcDbXrecord::setFromRbChain(const resbuf& chain, AcDbDatabase*) {
    if (!assertWriteEnabled(false)) return Acad::eNotOpenForWrite;
    AcDbDxfFiler filer(AcDb::kDHL_CURRENT, 16);
    for (const resbuf* rb = &chain; rb; rb = rb->rbnext) {
        const Acad::ErrorStatus status = filer.writeItem(rb);
        if (status != Acad::eOk) return status;
    }
    data_ = std::move(filer.output());
    return Acad::eOk;
}

Acad::ErrorStatus AcDbXrecord::dxfInFields(AcDbDxfFiler* filer) {
    data_.clear();
    while (const DxfGroup* g = filer->next()) {
        if (g->code == 100) continue;
        if (g->code == 280 && data_.empty()) {
            cloning_ = static_cast<int16_t>(g->asInt());
            continue;
        }
        data_.push_back(*g);
    }
    return filer->filerStatus();
}

Acad::ErrorStatus AcDbXrecord::dxfOutFields(AcDbDxfFiler* filer) const {
    filer->writeSubclassMarker("AcDbXrecord");
    filer->writeInt16(280, cloning_);
    for (const DxfGroup& g : data_) filer->writeRaw(g);
    return filer->filerStatus();
}

// ---------------------------------------------------------------------------------------------
// Draw order

Acad::ErrorStatus AcDbSortentsTable::setBlockId(AcDbObjectId block) {
    if (!assertWriteEnabled(false)) return Acad::eNotOpenForWrite;
    block_ = block;
    return Acad::eOk;
}

Acad::ErrorStatus AcDbSortentsTable::getFullDrawOrder(AcDbObjectIdArray& ids, uint8_t) const {
    ids.removeAll();
    const auto* block = block_.slot() && block_.slot()->object
                            ? AcDbBlockTableRecord::cast(block_.slot()->object.get())
                            : nullptr;
    if (!block) return Acad::eInvalidOpenState;
    std::unordered_map<AcDbObjectId, uint64_t> keys;
    for (const auto& [entity, sortHandle] : entries_) keys[entity] = sortHandle;
    struct Item {
        uint64_t key;
        size_t position;
        AcDbObjectId id;
    };
    std::vector<Item> items;
    const auto& entities = block->zunEntities();
    items.reserve(entities.size());
    for (size_t i = 0; i < entities.size(); ++i) {
        const AcDbObjectId& id = entities[i];
        if (id.isErased()) continue;
        const auto it = keys.find(id);
        items.push_back({it == keys.end() ? id.handle().value() : it->second, i, id});
    }
    std::sort(items.begin(), items.end(), [](const Item& a, const Item& b) {
        return a.key != b.key ? a.key < b.key : a.position < b.position;
    });
    for (const Item& item : items) ids.append(item.id);
    return Acad::eOk;
}

Acad::ErrorStatus AcDbSortentsTable::getRelativeDrawOrder(AcDbObjectIdArray& ids, uint8_t) const {
    AcDbObjectIdArray full;
    const Acad::ErrorStatus status = getFullDrawOrder(full);
    if (status != Acad::eOk) return status;
    AcDbObjectIdArray out;
    for (const AcDbObjectId& id : full) {
        if (ids.contains(id)) out.append(id);
    }
    ids = out;
    return Acad::eOk;
}

bool AcDbSortentsTable::firstEntityIsDrawnBeforeSecond(AcDbObjectId first,
                                                       AcDbObjectId second) const {
    AcDbObjectIdArray full;
    getFullDrawOrder(full);
    return full.find(first) >= 0 && full.find(first) < full.find(second);
}

void AcDbSortentsTable::setOrder(const std::vector<AcDbObjectId>& drawOrder) {
    // The keys held now, sorted, dealt out again in the new order.
    std::unordered_map<AcDbObjectId, uint64_t> current;
    for (const auto& [entity, sortHandle] : entries_) current[entity] = sortHandle;
    std::vector<uint64_t> keys;
    keys.reserve(drawOrder.size());
    for (const AcDbObjectId& id : drawOrder) {
        const auto it = current.find(id);
        keys.push_back(it == current.end() ? id.handle().value() : it->second);
    }
    std::sort(keys.begin(), keys.end());
    keys.erase(std::unique(keys.begin(), keys.end()), keys.end());
    // Keys must be distinct for the order to hold; when some were shared, fresh ones follow.
    while (keys.size() < drawOrder.size()) keys.push_back(keys.empty() ? 1 : keys.back() + 1);
    entries_.clear();
    for (size_t i = 0; i < drawOrder.size(); ++i) {
        if (drawOrder[i].handle().value() != keys[i]) entries_.emplace_back(drawOrder[i], keys[i]);
    }
}

namespace {

bool Valid(const AcDbObjectIdArray& ids, const AcDbObjectIdArray& full) {
    for (const AcDbObjectId& id : ids) {
        if (!full.contains(id)) return false;
    }
    return true;
}

}  // namespace

Acad::ErrorStatus AcDbSortentsTable::moveToTop(const AcDbObjectIdArray& ids) {
    if (!assertWriteEnabled(false)) return Acad::eNotOpenForWrite;
    AcDbObjectIdArray full;
    Acad::ErrorStatus status = getFullDrawOrder(full);
    if (status != Acad::eOk) return status;
    if (!Valid(ids, full)) return Acad::eInvalidInput;
    std::vector<AcDbObjectId> order, moved;
    for (const AcDbObjectId& id : full) (ids.contains(id) ? moved : order).push_back(id);
    order.insert(order.end(), moved.begin(), moved.end());
    setOrder(order);
    return Acad::eOk;
}

Acad::ErrorStatus AcDbSortentsTable::moveToBottom(const AcDbObjectIdArray& ids) {
    if (!assertWriteEnabled(false)) return Acad::eNotOpenForWrite;
    AcDbObjectIdArray full;
    Acad::ErrorStatus status = getFullDrawOrder(full);
    if (status != Acad::eOk) return status;
    if (!Valid(ids, full)) return Acad::eInvalidInput;
    std::vector<AcDbObjectId> order, rest;
    for (const AcDbObjectId& id : full) (ids.contains(id) ? order : rest).push_back(id);
    order.insert(order.end(), rest.begin(), rest.end());
    setOrder(order);
    return Acad::eOk;
}

Acad::ErrorStatus AcDbSortentsTable::moveAbove(const AcDbObjectIdArray& ids, AcDbObjectId target) {
    return moveBeside(ids, target, true);
}

Acad::ErrorStatus AcDbSortentsTable::moveBelow(const AcDbObjectIdArray& ids, AcDbObjectId target) {
    return moveBeside(ids, target, false);
}

Acad::ErrorStatus AcDbSortentsTable::moveBeside(const AcDbObjectIdArray& ids, AcDbObjectId target,
                                                bool above) {
    if (!assertWriteEnabled(false)) return Acad::eNotOpenForWrite;
    AcDbObjectIdArray full;
    Acad::ErrorStatus status = getFullDrawOrder(full);
    if (status != Acad::eOk) return status;
    if (!Valid(ids, full) || !full.contains(target) || ids.contains(target)) {
        return Acad::eInvalidInput;
    }
    std::vector<AcDbObjectId> order, moved;
    for (const AcDbObjectId& id : full) {
        if (ids.contains(id)) moved.push_back(id);
    }
    for (const AcDbObjectId& id : full) {
        if (ids.contains(id)) continue;
        if (id == target && !above) order.insert(order.end(), moved.begin(), moved.end());
        order.push_back(id);
        if (id == target && above) order.insert(order.end(), moved.begin(), moved.end());
    }
    setOrder(order);
    return Acad::eOk;
}

Acad::ErrorStatus AcDbSortentsTable::swapOrder(AcDbObjectId a, AcDbObjectId b) {
    if (!assertWriteEnabled(false)) return Acad::eNotOpenForWrite;
    AcDbObjectIdArray full;
    Acad::ErrorStatus status = getFullDrawOrder(full);
    if (status != Acad::eOk) return status;
    const int32_t ia = full.find(a), ib = full.find(b);
    if (ia < 0 || ib < 0) return Acad::eInvalidInput;
    std::vector<AcDbObjectId> order(full.begin(), full.end());
    std::swap(order[static_cast<size_t>(ia)], order[static_cast<size_t>(ib)]);
    setOrder(order);
    return Acad::eOk;
}

Acad::ErrorStatus AcDbSortentsTable::setRelativeDrawOrder(const AcDbObjectIdArray& ids) {
    if (!assertWriteEnabled(false)) return Acad::eNotOpenForWrite;
    AcDbObjectIdArray full;
    Acad::ErrorStatus status = getFullDrawOrder(full);
    if (status != Acad::eOk) return status;
    if (!Valid(ids, full)) return Acad::eInvalidInput;
    std::vector<AcDbObjectId> order(full.begin(), full.end());
    int32_t next = 0;
    for (AcDbObjectId& id : order) {
        if (ids.contains(id)) id = ids[next++];
    }
    setOrder(order);
    return Acad::eOk;
}

bool AcDbSortentsTable::zunListsErased() const {
    for (const auto& [entity, sortHandle] : entries_) {
        if (!entity.slot() || !entity.slot()->object || entity.isErased()) return true;
    }
    return false;
}

Acad::ErrorStatus AcDbSortentsTable::dxfInFields(AcDbDxfFiler* filer) {
    zun::cad::DatabaseState& state = database()->zunState();
    AcDbObjectId pending;
    while (const DxfGroup* g = filer->next()) {
        if (g->code == 330) block_ = state.IdOf(g->asHandle());
        if (g->code == 331) pending = state.IdOf(g->asHandle());
        if (g->code == 5 && !pending.isNull()) {
            entries_.emplace_back(pending, g->asHandle());
            pending = AcDbObjectId();
        }
    }
    return filer->filerStatus();
}

Acad::ErrorStatus AcDbSortentsTable::dxfOutFields(AcDbDxfFiler* filer) const {
    filer->writeSubclassMarker("AcDbSortentsTable");
    filer->writeObjectId(330, block_);
    for (const auto& [entity, sortHandle] : entries_) {
        if (!entity.slot() || !entity.slot()->object || entity.isErased()) continue;
        filer->writeObjectId(331, entity);
        filer->writeHandle(5, AcDbHandle(sortHandle));
    }
    return filer->filerStatus();
}
