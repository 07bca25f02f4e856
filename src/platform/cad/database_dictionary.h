// Dictionaries (name -> object, owning or not), extension records and the draw-order table of a
// block. Keys compare ignoring case and keep the case they were given.
#pragma once

#include <map>
#include <string>
#include <vector>

#include "platform/cad/database.h"

class AcDbDictionaryIterator;

class AcDbDictionary : public AcDbObject {
public:
    ZUN_DECLARE_MEMBERS(AcDbDictionary)
    Acad::ErrorStatus getAt(const ACHAR* key, AcDbObjectId& id) const;
    Acad::ErrorStatus getAt(const ACHAR* key, AcDbObject*& object, AcDb::OpenMode mode) const;
    bool has(const ACHAR* key) const;
    bool has(AcDbObjectId id) const;
    Acad::ErrorStatus nameAt(AcDbObjectId id, std::wstring& key) const;
    int32_t numEntries() const { return static_cast<int32_t>(entries_.size()); }
    // Stores the object under the key, adding it to the database when it is not yet there and
    // making this dictionary its owner (a hard owner). An object replaced under the same key
    // is erased. The dictionary must be open for write.
    Acad::ErrorStatus setAt(const ACHAR* key, AcDbObject* object, AcDbObjectId& id);
    // Drops the entry (the object stays, ownerless).
    Acad::ErrorStatus remove(const ACHAR* key);
    Acad::ErrorStatus remove(const ACHAR* key, AcDbObjectId& id);
    Acad::ErrorStatus remove(AcDbObjectId id);
    Acad::ErrorStatus setName(const ACHAR* oldName, const ACHAR* newName);
    AcDbDictionaryIterator* newIterator() const;
    // 0 not cloned, 1 kept, 2 replaced... as the file's group 281.
    AcDb::DuplicateRecordCloning mergeStyle() const { return mergeStyle_; }
    void setMergeStyle(AcDb::DuplicateRecordCloning style);
    bool isHardOwner() const { return hardOwner_; }
    void setHardOwnershipFlag(bool hard);

    Acad::ErrorStatus dxfInFields(AcDbDxfFiler* filer) override;
    Acad::ErrorStatus dxfOutFields(AcDbDxfFiler* filer) const override;

    struct Entry {
        std::wstring key;
        AcDbObjectId id;
        int16_t code = 350;  // 350 a soft owner, 360 a hard owner
    };
    const std::vector<Entry>& zunEntries() const { return entries_; }

private:
    int32_t indexOf(const ACHAR* key) const;
    std::vector<Entry> entries_;
    bool hardOwner_ = false;
    AcDb::DuplicateRecordCloning mergeStyle_ = AcDb::kDrcIgnore;
};

class AcDbDictionaryIterator {
public:
    explicit AcDbDictionaryIterator(std::vector<AcDbDictionary::Entry> entries)
        : entries_(std::move(entries)) {}
    const ACHAR* name() const { return entries_[index_].key.c_str(); }
    AcDbObjectId objectId() const { return entries_[index_].id; }
    Acad::ErrorStatus getObject(AcDbObject*& object, AcDb::OpenMode mode) const {
        return acdbOpenObject(object, objectId(), mode);
    }
    bool done() const { return index_ >= entries_.size(); }
    bool next() { return ++index_ < entries_.size(); }

private:
    std::vector<AcDbDictionary::Entry> entries_;
    size_t index_ = 0;
};

// An extension record: a list of groups kept for an application.
class AcDbXrecord : public AcDbObject {
public:
    ZUN_DECLARE_MEMBERS(AcDbXrecord)
    // The data as a result-buffer chain; the caller frees it with acutRelRb.
    Acad::ErrorStatus rbChain(resbuf** chain, AcDbDatabase* = nullptr) const;
    Acad::ErrorStatus setFromRbChain(const resbuf& chain, AcDbDatabase* = nullptr);
    Acad::ErrorStatus dxfInFields(AcDbDxfFiler* filer) override;
    Acad::ErrorStatus dxfOutFields(AcDbDxfFiler* filer) const override;

private:
    int16_t cloning_ = 1;
    std::vector<zun::cad::DxfGroup> data_;
};

// The draw order of the entities of one block. An entity that the table does not list is drawn
// in the block's own order, by its handle; a listed one is drawn at the place of the sort handle
// the table gives it. Moving entities rewrites the sort handles of the block's entities.
class AcDbSortentsTable : public AcDbObject {
public:
    ZUN_DECLARE_MEMBERS(AcDbSortentsTable)
    AcDbObjectId blockId() const { return block_; }
    Acad::ErrorStatus setBlockId(AcDbObjectId block);
    Acad::ErrorStatus moveToTop(const AcDbObjectIdArray& ids);
    Acad::ErrorStatus moveToBottom(const AcDbObjectIdArray& ids);
    Acad::ErrorStatus moveAbove(const AcDbObjectIdArray& ids, AcDbObjectId target);
    Acad::ErrorStatus moveBelow(const AcDbObjectIdArray& ids, AcDbObjectId target);
    Acad::ErrorStatus swapOrder(AcDbObjectId a, AcDbObjectId b);
    // Puts the listed entities in the order of the list, at the places they held together.
    Acad::ErrorStatus setRelativeDrawOrder(const AcDbObjectIdArray& ids);
    // The block's entities (not erased) in draw order, first drawn first.
    Acad::ErrorStatus getFullDrawOrder(AcDbObjectIdArray& ids, uint8_t honorSortentsMask = 0) const;
    Acad::ErrorStatus getRelativeDrawOrder(AcDbObjectIdArray& ids,
                                           uint8_t honorSortentsMask = 0) const;
    bool firstEntityIsDrawnBeforeSecond(AcDbObjectId first, AcDbObjectId second) const;

    Acad::ErrorStatus dxfInFields(AcDbDxfFiler* filer) override;
    Acad::ErrorStatus dxfOutFields(AcDbDxfFiler* filer) const override;
    // True when an entity the table lists is erased (the table is then written afresh).
    bool zunListsErased() const;

private:
    void setOrder(const std::vector<AcDbObjectId>& drawOrder);
    // moveAbove and moveBelow: the listed entities, in draw order, just after or just before the
    // target.
    Acad::ErrorStatus moveBeside(const AcDbObjectIdArray& ids, AcDbObjectId target, bool above);
    AcDbObjectId block_;
    // (entity, sort handle) pairs as the file holds them.
    std::vector<std::pair<AcDbObjectId, uint64_t>> entries_;
};
using AcDbSortEntsTable = AcDbSortentsTable;
