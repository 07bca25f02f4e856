// What the database's own files share and nobody else needs: the slot behind every object id,
// the state of one database, and the run-time class registry.
#pragma once

#include <deque>
#include <memory>
#include <span>
#include <string>
#include <unordered_map>
#include <vector>

#include "platform/cad/database.h"
#include "platform/cad/database_entities.h"

namespace zun::cad {

// The slot an id names: the object (owned once it is in the database), its handle and where it
// sits in its block, so that stepping to the next entity is O(1).
struct ObjectSlot {
    AcDbDatabase* database = nullptr;
    uint64_t handle = 0;
    std::unique_ptr<AcDbObject> object;
    bool erased = false;
    int32_t indexInBlock = -1;
};

// One header variable: its name without '$' and its groups.
struct HeaderVariable {
    std::string name;
    std::vector<DxfGroup> groups;
};

// A section the host keeps as it is (THUMBNAILIMAGE, ACDSDATA and anything unknown).
struct KeptSection {
    std::string name;
    std::vector<DxfRecord> records;
};

// The collecting state of acdbEntMake for entities made of several lists.
struct EntMakeState {
    std::unique_ptr<AcDbEntity> complex;          // a POLYLINE or INSERT waiting for its SEQEND
    std::unique_ptr<AcDbBlockTableRecord> block;  // a block being defined
    std::vector<std::unique_ptr<AcDbEntity>> blockEntities;  // its entities so far
};

struct DatabaseState {
    AcDbDatabase* self = nullptr;
    std::deque<ObjectSlot> slots;
    std::unordered_map<uint64_t, ObjectSlot*> byHandle;
    uint64_t nextHandle = 1;

    std::wstring fileName;
    // The file a DXF text is being written for, while it is written.
    std::wstring writingTo;
    AcDb::AcDbDwgVersion version = AcDb::kDHL_1032;
    AcDb::AcDbDwgVersion lastSavedVersion = AcDb::kDHL_MC0_0;
    std::vector<HeaderVariable> header;
    std::unordered_map<std::string, size_t> headerIndex;  // upper-case name -> index
    std::vector<DxfRecord> classes;
    std::vector<KeptSection> keptSections;
    // The tables in the order of the file.
    std::vector<AcDbObjectId> tables;
    // Tables of kinds the host does not know: the TABLE record and its records, as read.
    std::vector<std::vector<DxfRecord>> keptTables;
    AcDbObjectId blockTable, layerTable, linetypeTable, styleTable, viewTable, ucsTable,
        viewportTable, appidTable, dimstyleTable;
    // A drawing read without a block record table (R12): its block table is the host's own.
    bool blockTableWritten = true;
    AcDbObjectId namedObjects, modelSpace, paperSpace;
    std::vector<AcDbObjectId> objects;  // OBJECTS section order
    std::vector<AcDbDatabaseReactor*> reactors;
    AcDbObjectId lastEntity;
    bool modified = false;
    DxfReadError lastError;
    EntMakeState entMake;

    // A slot for a new object; the handle is the next free one unless given.
    ObjectSlot* NewSlot(uint64_t handle = 0);
    // The slot of a handle; with `create` an empty slot is made for a handle not yet seen.
    ObjectSlot* SlotOf(uint64_t handle, bool create);
    AcDbObjectId IdOf(uint64_t handle) {
        ObjectSlot* slot = handle ? SlotOf(handle, true) : nullptr;
        return AcDbObjectId(slot);
    }
    // Puts an object into the database under a new slot.
    AcDbObjectId Adopt(AcDbObject* object, uint64_t handle = 0);
    HeaderVariable* FindHeader(std::string_view name);
    HeaderVariable& HeaderFor(std::string_view name);  // created (empty) when missing
    void SetHeaderString(std::string_view name, int16_t code, std::string value);
    void NotifyAppended(const AcDbObject* object);
    void NotifyModified(const AcDbObject* object);
    void NotifyErased(const AcDbObject* object, bool erased);
};

// Every slot of every database is registered while it lives, so that an entity name coming from
// outside can be checked before it is followed.
void RegisterSlot(const ObjectSlot* slot);
void ForgetSlot(const ObjectSlot* slot);
bool IsLiveSlot(const ObjectSlot* slot);

// A module's class registered under that DXF name, or null.
const AcRxClass* FindCustomClass(const std::string& dxfName);

std::string ToUpperAscii(std::string_view text);
std::wstring ToUpperWide(std::wstring_view text);
std::string HandleHex(uint64_t handle);
std::string Narrow(const ACHAR* text);  // wide to UTF-8, null as ""

// Sets up the standard contents of a new drawing (read from the host's template drawing).
void BuildDefaultDrawing(AcDbDatabase& database);
// The groups of that template drawing, in file order.
std::span<const DxfGroupText> DefaultDrawingGroups();
// After reading: the ids of the tables, spaces and dictionaries, found by their names.
void BindWellKnownObjects(DatabaseState& state);
// Creates a layer of that name (colour 7, continuous) when the drawing lacks it; its id.
AcDbObjectId EnsureLayer(AcDbDatabase* database, const std::wstring& name);
// The id of a symbol table record by name, null when missing.
AcDbObjectId FindRecord(AcDbObjectId table, const std::wstring& name);

// The record of an object as written: the common part, its fields and its extended data.
void WriteObjectRecord(const AcDbObject& object, AcDbDxfFiler& filer, const std::string& type);
// Fills an object from a record: the common part (handle, reactors, owner, extended data) and
// then its own fields.
Acad::ErrorStatus ReadObjectRecord(DatabaseState& state, AcDbObject& object,
                                   const DxfRecord& record);

// Gives an owner of sub-entities (a polyline, an insert) the SEQEND that closes them, on its layer
// and owned by it, when it has none yet.
inline void AddSequenceEnd(AcDbEntity& owner, AcDbObjectId& seqend) {
    if (!seqend.isNull()) return;
    auto* end = new AcDbSequenceEnd;
    end->setLayer(owner.layer());
    end->zunSetOwnerRaw(owner.objectId());
    owner.database()->addAcDbObject(seqend, end);
    end->close();
}

// Puts the sub-entities an owner collected before it was in a database (a polyline's vertices,
// an insert's attributes) into its database, owned by it and listed after the ones it has, then
// closes them with a SEQEND.
template <class Subentity>
void MoveSubentitiesIntoDatabase(AcDbEntity& owner,
                                 std::vector<std::unique_ptr<Subentity>>& pending,
                                 std::vector<AcDbObjectId>& ids, AcDbObjectId& seqend) {
    AcDbDatabase* db = owner.database();
    if (!db) return;
    for (auto& waiting : pending) {
        AcDbObjectId id;
        Subentity* subentity = waiting.release();
        subentity->zunSetOwnerRaw(owner.objectId());
        db->addAcDbObject(id, subentity);
        subentity->close();
        ids.push_back(id);
    }
    pending.clear();
    AddSequenceEnd(owner, seqend);
}

}  // namespace zun::cad
