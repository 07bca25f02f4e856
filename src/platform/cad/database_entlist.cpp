// The entity list interface over the working database (entmake, entget, entmod, entdel,
// entnext, entlast, entupd, handent, the table functions) and the geometry helpers of the list
// interface (angles, distances, unit conversion, intersections, coordinate systems).
#include <cmath>
#include <cstring>
#include <cwchar>
#include <map>
#include <unordered_set>

#include "platform/cad/database_internal.h"
#include "platform/cad/dxf_entity_groups.h"
#include "platform/os/text.h"

using zun::cad::DxfGroup;

namespace zun::cad {
bool IsAngleCode(int16_t code);
bool AngleGroupsInDegrees(const std::string& type);
resbuf* EntityList(AcDbObjectId id, bool withXData);
std::vector<DxfGroup> GroupsOf(const AcDbObject& object);
bool IsLiveSlot(const ObjectSlot* slot);
}  // namespace zun::cad

namespace {

AcDbDatabase* Working() {
    return acdbHostApplicationServices()->workingDatabase();
}

// The id of a name, or null when the name names nothing alive.
AcDbObjectId Named(const ads_name name) {
    AcDbObjectId id;
    if (!name || name[0] == 0) return id;
    auto* slot = reinterpret_cast<zun::cad::ObjectSlot*>(name[0]);
    if (!zun::cad::IsLiveSlot(slot) || !slot->object) return id;
    return AcDbObjectId(slot);
}

void SetName(ads_name name, AcDbObjectId id) {
    name[0] = id.asOldId();
    name[1] = 0;
}

// The groups of a list; the type (group 0) apart. False for a buffer that is no group.
bool GroupsOfList(const resbuf* list, std::string& type, std::vector<DxfGroup>& groups) {
    AcDbDxfFiler filer(AcDb::kDHL_CURRENT, 17);
    for (const resbuf* rb = list; rb; rb = rb->rbnext) {
        if (rb->restype == -1 || rb->restype == -2 || rb->restype == -3) continue;
        if (rb->restype == 0 || rb->restype == RTDXF0) {
            if (!rb->resval.rstring) return false;
            type = zun::cad::ToUpperAscii(zun::cad::Narrow(rb->resval.rstring));
            continue;
        }
        if (rb->restype < 0 || rb->restype > 1071) return false;
        if (filer.writeItem(rb) != Acad::eOk) return false;
    }
    groups = std::move(filer.output());
    if (zun::cad::AngleGroupsInDegrees(type)) {
        for (DxfGroup& g : groups) {
            if (zun::cad::IsAngleCode(g.code)) {
                g.value = AcDbDxfFiler::FormatDouble(g.asDouble() * 180 / zun::cad::kPi, 17);
            }
        }
    }
    return !type.empty();
}

bool Has(const std::vector<DxfGroup>& groups, int16_t code) {
    for (const DxfGroup& g : groups) {
        if (g.code == code) return true;
    }
    return false;
}

// The groups a kind of entity cannot be made without.
bool HasRequiredGroups(const std::string& type, const std::vector<DxfGroup>& g) {
    if (type == "LINE") return Has(g, 10) && Has(g, 11);
    if (type == "CIRCLE") return Has(g, 10) && Has(g, 40);
    if (type == "ARC") return Has(g, 10) && Has(g, 40) && Has(g, 50) && Has(g, 51);
    if (type == "TEXT" || type == "MTEXT") return Has(g, 10) && Has(g, 1);
    if (type == "POINT" || type == "VERTEX") return Has(g, 10);
    if (type == "SOLID" || type == "TRACE") return Has(g, 10) && Has(g, 11) && Has(g, 12);
    if (type == "INSERT") return Has(g, 2) && Has(g, 10);
    if (type == "LWPOLYLINE") return Has(g, 10);
    if (type == "ELLIPSE") return Has(g, 10) && Has(g, 11) && Has(g, 40);
    return true;
}

// The kinds of entity the host keeps as their records, as the drawing reader does: they have no
// class of their own here, but they are drawn, exploded and written back from their groups.
bool IsRecordEntityKind(const std::string& type, const zun::cad::DatabaseState& state) {
    static const char* const kKinds[] = {
        "DIMENSION",   "LEADER",  "TOLERANCE", "MLINE",       "RAY",         "XLINE",
        "3DFACE",      "TRACE",   "SHAPE",     "MULTILEADER", "MLEADER",     "REGION",
        "3DSOLID",     "BODY",    "SURFACE",   "HELIX",       "ACAD_TABLE",  "ARCALIGNEDTEXT",
        "RTEXT",       "WIPEOUT", "OLEFRAME",  "OLE2FRAME",   "PDFUNDERLAY", "DWFUNDERLAY",
        "DGNUNDERLAY", "MESH",    "LIGHT",     "VIEWPORT"};
    for (const char* kind : kKinds) {
        if (type == kind) return true;
    }
    // A class of the drawing that says it is an entity (group 281 set).
    for (const zun::cad::DxfRecord& record : state.classes) {
        if (record.valueOf(1) != type) continue;
        const zun::cad::DxfGroup* entity = record.find(281);
        return entity && entity->asInt() != 0;
    }
    return false;
}

// Makes an entity of the groups (not in any database); null when the kind is unknown or the
// values are out of range.
AcDbEntity* MakeEntity(const std::string& type, std::vector<DxfGroup>& groups,
                       zun::cad::DatabaseState& state) {
    std::string kind = type;
    if (type == "POLYLINE") {
        for (const DxfGroup& g : groups) {
            if (g.code == 70 && (g.asInt() & (8 | 16 | 64))) kind = "POLYLINE:3D";
        }
    }
    if (type == "VERTEX" && state.entMake.complex &&
        AcDb3dPolyline::cast(state.entMake.complex.get())) {
        kind = "VERTEX:3D";
    }
    AcDbObject* object = zun::cad::CreateObjectForDxfType(kind);
    if (!object && IsRecordEntityKind(type, state)) {
        auto* kept = new zun::cad::UnknownEntity;
        kept->setTypeName(type);
        object = kept;
    }
    auto* entity = AcDbEntity::cast(object);
    if (!entity) {
        delete object;
        return nullptr;
    }
    zun::cad::DxfRecord record;
    record.type = type;
    record.groups = groups;
    zun::cad::ReadObjectRecord(state, *entity, record);
    entity->zunSetOwnerRaw(AcDbObjectId());
    if (const auto* circle = AcDbCircle::cast(entity); circle && !(circle->radius() > 0)) {
        delete entity;
        return nullptr;
    }
    if (const auto* arc = AcDbArc::cast(entity); arc && !(arc->radius() > 0)) {
        delete entity;
        return nullptr;
    }
    if (const auto* spline = AcDbSpline::cast(entity); spline && !spline->zunDataAgree()) {
        delete entity;
        return nullptr;
    }
    if (const auto* insert = AcDbBlockReference::cast(entity);
        insert && insert->blockTableRecord().isNull()) {
        delete entity;
        return nullptr;
    }
    return entity;
}

struct TableCursor {
    std::map<std::wstring, size_t> next;  // table name -> index of the next record
};

TableCursor& Cursors() {
    static TableCursor cursors;
    return cursors;
}

AcDbObjectId TableOf(AcDbDatabase* db, const std::wstring& name) {
    const std::wstring n = zun::os::ToUpper(name);
    if (n == L"LAYER") return db->layerTableId();
    if (n == L"LTYPE") return db->linetypeTableId();
    if (n == L"STYLE") return db->textStyleTableId();
    if (n == L"BLOCK") return db->blockTableId();
    if (n == L"VIEW") return db->viewTableId();
    if (n == L"UCS") return db->UCSTableId();
    if (n == L"VPORT") return db->viewportTableId();
    if (n == L"APPID") return db->regAppTableId();
    if (n == L"DIMSTYLE") return db->dimStyleTableId();
    return {};
}

resbuf* RecordList(AcDbObjectId id, const std::wstring& table) {
    auto* record = AcDbSymbolTableRecord::cast(id.slot()->object.get());
    resbuf head{};
    resbuf* tail = &head;
    tail = tail->rbnext = acutBuildList(RTDXF0, zun::os::ToUpper(table).c_str(), 0);
    tail = tail->rbnext = acutBuildList(2, record->getName(), 0);
    tail = tail->rbnext = acutBuildList(70, static_cast<int>(record->zunFlags()), 0);
    if (const auto* block = AcDbBlockTableRecord::cast(record)) {
        const AcGePoint3d o = block->origin();
        const double p[3] = {o.x, o.y, o.z};
        tail = tail->rbnext = acutBuildList(10, p, 0);
        for (const AcDbObjectId& e : block->zunEntities()) {
            if (e.isErased()) continue;
            ads_name first;
            SetName(first, e);
            tail->rbnext = acutBuildList(-2, first, 0);
            break;
        }
        return head.rbnext;
    }
    std::vector<DxfGroup> groups = zun::cad::GroupsOf(*record);
    for (const DxfGroup& g : groups) {
        if (g.code == 2 || g.code == 70 || g.code == 5 || g.code == 105 || g.code == 100 ||
            g.code == 330 || g.code >= 1000) {
            continue;
        }
        AcDbDxfFiler reader(&g, &g + 1, AcDb::kDHL_CURRENT);
        resbuf* item = acutNewRb(0);
        reader.readItem(item);
        tail = tail->rbnext = item;
    }
    return head.rbnext;
}

// The main entity after `from` in its block, model space continuing into paper space.
AcDbObjectId NextMain(zun::cad::DatabaseState& state, AcDbObjectId from) {
    AcDbObjectId block = from.isNull() ? state.modelSpace : from.slot()->object->ownerId();
    size_t index = from.isNull() ? 0 : static_cast<size_t>(from.slot()->indexInBlock + 1);
    while (block.slot() && block.slot()->object) {
        const auto* b = AcDbBlockTableRecord::cast(block.slot()->object.get());
        if (!b) break;
        const auto& entities = b->zunEntities();
        for (; index < entities.size(); ++index) {
            if (!entities[index].isErased()) return entities[index];
        }
        if (block != state.modelSpace) break;
        block = state.paperSpace;
        index = 0;
    }
    return {};
}

// BLOCK opens a block definition; its entities follow, and ENDBLK adds it.
int32_t BeginBlockDefinition(const std::vector<DxfGroup>& groups, zun::cad::EntMakeState& pending) {
    std::wstring name;
    AcGePoint3d origin;
    for (const DxfGroup& g : groups) {
        if (g.code == 2) name = g.asWide();
        zun::cad::ReadCoordinate(g, 10, origin);
    }
    if (name.empty()) return RTREJ;
    pending.block = std::make_unique<AcDbBlockTableRecord>();
    pending.block->setName(name.c_str());
    pending.block->setOrigin(origin);
    pending.blockEntities.clear();
    return RTNORM;
}

// The block record the pending definition goes into: a new one added to the table, or the
// existing one of its name emptied (redefining a block replaces its entities). Null on failure.
AcDbBlockTableRecord* DefinitionRecord(AcDbDatabase* db, zun::cad::EntMakeState& pending) {
    AcDbBlockTable* table = nullptr;
    if (db->getBlockTable(table, AcDb::kForWrite) != Acad::eOk) return nullptr;
    AcDbBlockTableRecord* block = pending.block.release();
    AcDbObjectId existing;
    if (table->getAt(block->getName(), existing) == Acad::eOk) {
        delete block;
        table->close();
        block = nullptr;
        if (acdbOpenObject(block, existing, AcDb::kForWrite) != Acad::eOk) return nullptr;
        for (const AcDbObjectId& e : block->zunEntities()) {
            AcDbObject* old = nullptr;
            if (acdbOpenObject(old, e, AcDb::kForWrite) == Acad::eOk) {
                old->erase();
                old->close();
            }
        }
        return block;
    }
    AcDbObjectId blockId;
    const bool added = table->add(blockId, block) == Acad::eOk;
    table->close();
    if (!added) {
        delete block;
        return nullptr;
    }
    return block;
}

int32_t EndBlockDefinition(AcDbDatabase* db, zun::cad::EntMakeState& pending) {
    if (!pending.block) return RTREJ;
    AcDbBlockTableRecord* block = DefinitionRecord(db, pending);
    if (!block) return RTERROR;
    for (auto& e : pending.blockEntities) {
        AcDbObjectId id;
        AcDbEntity* entity = e.release();
        if (block->appendAcDbEntity(id, entity) == Acad::eOk)
            entity->close();
        else
            delete entity;
    }
    pending.blockEntities.clear();
    block->close();
    return RTNORM;
}

// A VERTEX or ATTRIB goes into the polyline or insert whose SEQEND has not come yet.
int32_t AddToComplex(AcDbEntity* entity, zun::cad::EntMakeState& pending) {
    auto* complex = pending.complex.get();
    if (complex) {
        if (auto* poly = dynamic_cast<AcDbOldPolyline*>(complex);
            poly && AcDbVertex::cast(entity)) {
            poly->appendVertex(static_cast<AcDbVertex*>(entity));
            return RTNORM;
        }
        auto* insert = AcDbBlockReference::cast(complex);
        auto* attribute = AcDbAttribute::cast(entity);
        if (insert && attribute) {
            AcDbObjectId id;
            insert->appendAttribute(id, attribute);
            return RTNORM;
        }
    }
    delete entity;
    return RTREJ;
}

// A finished entity goes into the block being defined, else into its space.
int32_t AddFinished(AcDbDatabase* db, AcDbEntity* entity, zun::cad::EntMakeState& pending,
                    ads_name result) {
    if (pending.block) {
        pending.blockEntities.emplace_back(entity);
        return RTNORM;
    }
    AcDbBlockTableRecord* space = nullptr;
    const bool paper = entity->zunInPaperSpace();
    if (acdbOpenObject(space, paper ? db->paperSpaceId() : db->modelSpaceId(), AcDb::kForWrite) !=
        Acad::eOk) {
        delete entity;
        return RTERROR;
    }
    AcDbObjectId id;
    const Acad::ErrorStatus status = space->appendAcDbEntity(id, entity);
    space->close();
    if (status != Acad::eOk) {
        delete entity;
        return RTREJ;
    }
    entity->close();
    if (result) SetName(result, id);
    return RTNORM;
}

}  // namespace

int32_t acdbEntMakeX(const resbuf* list, ads_name result) {
    if (result) ads_name_clear(result);
    AcDbDatabase* db = Working();
    if (!db || !list) return RTREJ;
    zun::cad::DatabaseState& state = db->zunState();
    std::string type;
    std::vector<DxfGroup> groups;
    if (!GroupsOfList(list, type, groups)) return RTREJ;
    zun::cad::EntMakeState& pending = state.entMake;
    if (type == "BLOCK") return BeginBlockDefinition(groups, pending);
    if (type == "ENDBLK") return EndBlockDefinition(db, pending);
    if (!HasRequiredGroups(type, groups)) return RTREJ;
    AcDbEntity* entity = MakeEntity(type, groups, state);
    if (!entity) return RTREJ;
    if (type == "VERTEX" || type == "ATTRIB") return AddToComplex(entity, pending);
    if (type == "SEQEND") {
        delete entity;
        if (!pending.complex) return RTREJ;
        entity = pending.complex.release();
    } else if (type == "POLYLINE" || (type == "INSERT" && Has(groups, 66))) {
        // Its vertices or attributes follow, up to its SEQEND.
        bool follows = type == "POLYLINE";
        for (const DxfGroup& g : groups) {
            if (g.code == 66 && g.asInt() == 1) follows = true;
        }
        if (follows) {
            pending.complex.reset(entity);
            return RTNORM;
        }
    }
    return AddFinished(db, entity, pending, result);
}

int32_t acdbEntMake(const resbuf* entity) {
    return acdbEntMakeX(entity, nullptr);
}

resbuf* acdbEntGet(const ads_name entity) {
    const AcDbObjectId id = Named(entity);
    if (id.isNull() || id.isErased() || !AcDbEntity::cast(id.slot()->object.get())) return nullptr;
    return zun::cad::EntityList(id, false);
}

resbuf* acdbEntGetX(const ads_name entity, const resbuf* apps) {
    const AcDbObjectId id = Named(entity);
    if (id.isNull() || id.isErased()) return nullptr;
    resbuf* list = zun::cad::EntityList(id, false);
    if (!apps || !list) return list;
    resbuf* tail = list;
    while (tail->rbnext) tail = tail->rbnext;
    bool first = true;
    for (const resbuf* app = apps; app; app = app->rbnext) {
        if (app->restype != RTSTR || !app->resval.rstring) continue;
        resbuf* xdata = id.slot()->object->xData(app->resval.rstring);
        if (!xdata) continue;
        if (first) {
            tail = tail->rbnext = acutNewRb(-3);
            first = false;
        }
        tail->rbnext = xdata;
        while (tail->rbnext) tail = tail->rbnext;
    }
    return list;
}

int32_t acdbEntMod(const resbuf* list) {
    ads_name name{0, 0};
    for (const resbuf* rb = list; rb; rb = rb->rbnext) {
        if (rb->restype == -1) ads_name_set(rb->resval.rlname, name);
    }
    const AcDbObjectId id = Named(name);
    if (id.isNull() || id.isErased()) return RTERROR;
    AcDbDatabase* db = id.database();
    zun::cad::DatabaseState& state = db->zunState();
    // The list's groups replace the entity's groups of the same code, the n-th by the n-th.
    std::vector<DxfGroup> current = zun::cad::GroupsOf(*id.slot()->object);
    std::string type;
    std::vector<DxfGroup> given;
    if (!GroupsOfList(list, type, given)) return RTERROR;
    if (type != zun::cad::DxfTypeOf(*id.slot()->object)) return RTERROR;
    std::map<int16_t, size_t> seen;
    std::vector<DxfGroup> merged = current;
    for (const DxfGroup& g : given) {
        if (g.code == 5 || g.code == 330 || g.code == 100) continue;
        size_t occurrence = seen[g.code]++;
        bool replaced = false;
        for (DxfGroup& m : merged) {
            if (m.code == g.code && occurrence-- == 0) {
                m.value = g.value;
                replaced = true;
                break;
            }
        }
        if (!replaced) {
            size_t at = merged.size();
            for (size_t k = 0; k < merged.size(); ++k) {
                if (merged[k].code >= 1000) {
                    at = k;
                    break;
                }
            }
            merged.insert(merged.begin() + static_cast<std::ptrdiff_t>(at), g);
        }
    }
    AcDbEntity* fresh = MakeEntity(type, merged, state);
    if (!fresh) return RTERROR;
    AcDbEntity* entity = nullptr;
    if (acdbOpenAcDbEntity(entity, id, AcDb::kForWrite) != Acad::eOk) {
        delete fresh;
        return RTERROR;
    }
    // The entity takes the fields of the fresh one: both are of one class, so the fresh one's
    // groups read into the entity give the same fields.
    std::vector<DxfGroup> body = zun::cad::GroupsOf(*fresh);
    delete fresh;
    zun::cad::DxfRecord record;
    record.type = type;
    record.groups = std::move(body);
    // Fields are read afresh into the open entity; its lists are emptied by its readers.
    zun::cad::ReadObjectRecord(state, *entity, record);
    entity->zunSetOwnerRaw(id.slot()->object->ownerId());
    entity->assertWriteEnabled();
    const std::wstring layer = entity->layer();
    zun::cad::EnsureLayer(db, layer);
    entity->close();
    return RTNORM;
}

int32_t acdbEntDel(const ads_name entity) {
    if (!entity || entity[0] == 0) return RTERROR;
    auto* slot = reinterpret_cast<zun::cad::ObjectSlot*>(entity[0]);
    if (!zun::cad::IsLiveSlot(slot) || !slot->object || !AcDbEntity::cast(slot->object.get())) {
        return RTERROR;
    }
    AcDbObject* object = nullptr;
    if (acdbOpenObject(object, AcDbObjectId(slot), AcDb::kForWrite, true) != Acad::eOk)
        return RTERROR;
    const Acad::ErrorStatus status = object->erase(!slot->erased);
    object->close();
    return status == Acad::eOk ? RTNORM : RTERROR;
}

int32_t acdbEntNext(const ads_name entity, ads_name result) {
    ads_name_clear(result);
    AcDbDatabase* db = Working();
    if (!db) return RTERROR;
    zun::cad::DatabaseState& state = db->zunState();
    AcDbObjectId next;
    if (!entity || ads_name_nil(entity)) {
        next = NextMain(state, AcDbObjectId());
    } else {
        const AcDbObjectId id = Named(entity);
        if (id.isNull()) return RTERROR;
        AcDbObject* object = id.slot()->object.get();
        std::vector<AcDbObjectId> subs;
        AcDbObjectId seqend;
        if (const auto* poly = dynamic_cast<const AcDbOldPolyline*>(object)) {
            subs = poly->zunVertexIds();
            seqend = poly->zunSequenceEnd();
        } else if (const auto* insert = AcDbBlockReference::cast(object)) {
            subs = insert->zunAttributeIds();
            seqend = insert->zunSequenceEnd();
        }
        if (!subs.empty() || !seqend.isNull()) {
            for (const AcDbObjectId& s : subs) {
                if (!s.isErased()) {
                    next = s;
                    break;
                }
            }
            if (next.isNull()) next = seqend;
        } else if (id.slot()->indexInBlock < 0) {
            // A sub-entity: the next of its owner's list, then the end marker, then on.
            const AcDbObjectId owner = object->ownerId();
            AcDbObject* parent = owner.slot() ? owner.slot()->object.get() : nullptr;
            if (const auto* poly = dynamic_cast<const AcDbOldPolyline*>(parent)) {
                subs = poly->zunVertexIds();
                seqend = poly->zunSequenceEnd();
            } else if (const auto* insert = AcDbBlockReference::cast(parent)) {
                subs = insert->zunAttributeIds();
                seqend = insert->zunSequenceEnd();
            }
            if (id == seqend) {
                next = parent && owner.slot()->indexInBlock >= 0 ? NextMain(state, owner)
                                                                 : AcDbObjectId();
            } else {
                auto it = std::find(subs.begin(), subs.end(), id);
                if (it != subs.end()) ++it;
                while (it != subs.end() && it->isErased()) ++it;
                next = it != subs.end() ? *it : seqend;
            }
        } else {
            next = NextMain(state, id);
        }
    }
    if (next.isNull()) return RTERROR;
    SetName(result, next);
    return RTNORM;
}

int32_t acdbEntLast(ads_name result) {
    ads_name_clear(result);
    AcDbDatabase* db = Working();
    if (!db) return RTERROR;
    AcDbObjectId id = db->zunLastEntity();
    if (!id.isNull() && id.isErased()) {
        // Step back to the last one alive in its block.
        const AcDbObjectId owner = id.slot()->object->ownerId();
        const auto* block = AcDbBlockTableRecord::cast(owner.slot()->object.get());
        id = AcDbObjectId();
        if (block) {
            const auto& list = block->zunEntities();
            for (size_t i = list.size(); i-- > 0;) {
                if (!list[i].isErased()) {
                    id = list[i];
                    break;
                }
            }
        }
    }
    if (id.isNull()) return RTERROR;
    SetName(result, id);
    return RTNORM;
}

int32_t acdbEntUpd(const ads_name entity) {
    const AcDbObjectId id = Named(entity);
    AcDbEntity* e = nullptr;
    if (acdbOpenAcDbEntity(e, id, AcDb::kForWrite) != Acad::eOk) return RTERROR;
    e->assertWriteEnabled(true);
    e->close();
    return RTNORM;
}

int32_t acdbHandEnt(const ACHAR* handle, ads_name entity) {
    ads_name_clear(entity);
    AcDbDatabase* db = Working();
    if (!db || !handle) return RTERROR;
    zun::cad::ObjectSlot* slot = db->zunState().SlotOf(AcDbHandle(handle).value(), false);
    if (!slot || !slot->object || slot->erased) return RTERROR;
    SetName(entity, AcDbObjectId(slot));
    return RTNORM;
}

resbuf* acdbTblSearch(const ACHAR* table, const ACHAR* name, int32_t setNext) {
    AcDbDatabase* db = Working();
    if (!db || !table || !name) return nullptr;
    const AcDbObjectId tableId = TableOf(db, table);
    auto* symbols = tableId.slot() ? AcDbSymbolTable::cast(tableId.slot()->object.get()) : nullptr;
    if (!symbols) return nullptr;
    AcDbObjectId id;
    if (symbols->getAt(name, id) != Acad::eOk) return nullptr;
    if (setNext) {
        const auto& records = symbols->zunRecords();
        const auto it = std::find(records.begin(), records.end(), id);
        Cursors().next[zun::os::ToUpper(table)] = static_cast<size_t>(it - records.begin()) + 1;
    }
    return RecordList(id, table);
}

resbuf* acdbTblNext(const ACHAR* table, int32_t rewind) {
    AcDbDatabase* db = Working();
    if (!db || !table) return nullptr;
    const AcDbObjectId tableId = TableOf(db, table);
    auto* symbols = tableId.slot() ? AcDbSymbolTable::cast(tableId.slot()->object.get()) : nullptr;
    if (!symbols) return nullptr;
    size_t& next = Cursors().next[zun::os::ToUpper(table)];
    if (rewind) next = 0;
    const auto& records = symbols->zunRecords();
    while (next < records.size() && records[next].isErased()) ++next;
    if (next >= records.size()) return nullptr;
    return RecordList(records[next++], table);
}

int32_t acdbTblObjName(const ACHAR* table, const ACHAR* name, ads_name result) {
    ads_name_clear(result);
    AcDbDatabase* db = Working();
    if (!db || !table || !name) return RTERROR;
    const AcDbObjectId tableId = TableOf(db, table);
    auto* symbols = tableId.slot() ? AcDbSymbolTable::cast(tableId.slot()->object.get()) : nullptr;
    AcDbObjectId id;
    if (!symbols || symbols->getAt(name, id) != Acad::eOk) return RTERROR;
    SetName(result, id);
    return RTNORM;
}

// ---------------------------------------------------------------------------------------------
// Geometry of the list interface

ads_real acutAngle(const ads_point from, const ads_point to) {
    return zun::cad::NormalizeAngle(std::atan2(to[1] - from[1], to[0] - from[0]));
}

ads_real acutDistance(const ads_point from, const ads_point to) {
    return std::sqrt((to[0] - from[0]) * (to[0] - from[0]) + (to[1] - from[1]) * (to[1] - from[1]) +
                     (to[2] - from[2]) * (to[2] - from[2]));
}

void acutPolar(const ads_point from, ads_real angle, ads_real distance, ads_point result) {
    result[0] = from[0] + distance * std::cos(angle);
    result[1] = from[1] + distance * std::sin(angle);
    result[2] = from[2];
}

namespace {

struct UnitEntry {
    const wchar_t* name;
    double value;  // metres, or radians for angles
    bool angle;
};

constexpr UnitEntry kUnits[] = {
    {L"inch", 0.0254, false},
    {L"inches", 0.0254, false},
    {L"foot", 0.3048, false},
    {L"feet", 0.3048, false},
    {L"mile", 1609.344, false},
    {L"millimeter", 0.001, false},
    {L"mm", 0.001, false},
    {L"centimeter", 0.01, false},
    {L"cm", 0.01, false},
    {L"meter", 1.0, false},
    {L"m", 1.0, false},
    {L"kilometer", 1000.0, false},
    {L"km", 1000.0, false},
    {L"microinch", 2.54e-8, false},
    {L"mils", 2.54e-5, false},
    {L"mil", 2.54e-5, false},
    {L"yard", 0.9144, false},
    {L"angstrom", 1e-10, false},
    {L"nanometer", 1e-9, false},
    {L"micron", 1e-6, false},
    {L"decimeter", 0.1, false},
    {L"dekameter", 10.0, false},
    {L"hectometer", 100.0, false},
    {L"gigameter", 1e9, false},
    {L"astronomical", 1.495978707e11, false},
    {L"lightyear", 9.4607304725808e15, false},
    {L"parsec", 3.0856775814913673e16, false},
    {L"radian", 1.0, true},
    {L"degree", zun::cad::kPi / 180, true},
    {L"grad", zun::cad::kPi / 200, true},
};

const UnitEntry* FindUnit(const ACHAR* name) {
    if (!name) return nullptr;
    const std::wstring n = zun::os::ToLower(name);
    for (const UnitEntry& u : kUnits) {
        if (n == u.name) return &u;
    }
    return nullptr;
}

}  // namespace

int32_t acutCvUnit(ads_real value, const ACHAR* from, const ACHAR* to, ads_real* result) {
    const UnitEntry* a = FindUnit(from);
    const UnitEntry* b = FindUnit(to);
    if (!a || !b || a->angle != b->angle || !result) return RTERROR;
    *result = value * a->value / b->value;
    return RTNORM;
}

// The lines meet where a1 + s (a2 - a1) = b1 + t (b2 - b1) in the plane; z follows the first.
int32_t acdbInters(const ads_point a1, const ads_point a2, const ads_point b1, const ads_point b2,
                   int32_t segmentsOnly, ads_point result) {
    const double dx1 = a2[0] - a1[0], dy1 = a2[1] - a1[1];
    const double dx2 = b2[0] - b1[0], dy2 = b2[1] - b1[1];
    const double d = dx1 * dy2 - dy1 * dx2;
    if (std::fabs(d) < 1e-12 * (std::fabs(dx1 * dy2) + std::fabs(dy1 * dx2) + 1e-300))
        return RTNONE;
    const double s = ((b1[0] - a1[0]) * dy2 - (b1[1] - a1[1]) * dx2) / d;
    const double t = ((b1[0] - a1[0]) * dy1 - (b1[1] - a1[1]) * dx1) / d;
    constexpr double kEdge = 1e-10;
    if (segmentsOnly && (s < -kEdge || s > 1 + kEdge || t < -kEdge || t > 1 + kEdge)) return RTNONE;
    result[0] = a1[0] + s * dx1;
    result[1] = a1[1] + s * dy1;
    result[2] = a1[2] + s * (a2[2] - a1[2]);
    return RTNORM;
}

namespace {

// The transform from a coordinate system given as in acedTrans into world coordinates.
bool SystemToWorld(const resbuf* system, AcGeMatrix3d& m) {
    if (!system) return false;
    AcDbDatabase* db = Working();
    if (system->restype == RTSHORT) {
        const int16_t code = system->resval.rint;
        if (code == 0) {
            m = AcGeMatrix3d();
            return true;
        }
        if (code >= 1 && code <= 3) {
            m = db ? db->ucsToWorld() : AcGeMatrix3d();
            return true;
        }
        return false;
    }
    if (system->restype == RT3DPOINT || system->restype == RTPOINT) {
        const AcGeVector3d n(system->resval.rpoint[0], system->resval.rpoint[1],
                             system->resval.rpoint[2]);
        if (n.isZeroLength()) return false;
        m = zun::cad::ObjectToWorld(n);
        return true;
    }
    if (system->restype == RTENAME) {
        const AcDbObjectId id = Named(system->resval.rlname);
        if (id.isNull()) return false;
        AcGeVector3d n = AcGeVector3d::kZAxis;
        for (const DxfGroup& g : zun::cad::GroupsOf(*id.slot()->object)) {
            if (g.code == 210) n.x = g.asDouble();
            if (g.code == 220) n.y = g.asDouble();
            if (g.code == 230) n.z = g.asDouble();
        }
        // Entities whose points are world coordinates use the world system.
        const AcDbObject* o = id.slot()->object.get();
        if (AcDbLine::cast(o) || AcDbPoint::cast(o) || AcDbEllipse::cast(o) ||
            AcDbSpline::cast(o) || AcDbMText::cast(o) || AcDbRasterImage::cast(o) ||
            AcDb3dPolyline::cast(o)) {
            n = AcGeVector3d::kZAxis;
        }
        m = zun::cad::ObjectToWorld(n);
        return true;
    }
    return false;
}

}  // namespace

int32_t acedTrans(const ads_point point, const resbuf* from, const resbuf* to, int32_t displacement,
                  ads_point result) {
    AcGeMatrix3d a, b;
    if (!SystemToWorld(from, a) || !SystemToWorld(to, b)) return RTERROR;
    const AcGeMatrix3d m = b.inverse() * a;
    if (displacement) {
        AcGeVector3d v(point[0], point[1], point[2]);
        v.transformBy(m);
        result[0] = v.x, result[1] = v.y, result[2] = v.z;
    } else {
        AcGePoint3d p(point[0], point[1], point[2]);
        p.transformBy(m);
        result[0] = p.x, result[1] = p.y, result[2] = p.z;
    }
    return RTNORM;
}
