// The database itself: its slots and handles, the header variables, the well-known tables and
// dictionaries, and the database reactors. Every object lives in a slot of a deque, so the
// address an id holds stays valid for the life of the database, and open-by-id is one pointer
// step; handles map to slots through a hash table.
#include <algorithm>
#include <cstring>

#include "platform/cad/database_internal.h"

namespace zun::cad {

ObjectSlot* DatabaseState::NewSlot(uint64_t handle) {
    if (handle == 0) {
        while (byHandle.count(nextHandle)) ++nextHandle;
        handle = nextHandle++;
    } else if (handle >= nextHandle) {
        nextHandle = handle + 1;
    }
    ObjectSlot& slot = slots.emplace_back();
    RegisterSlot(&slot);
    slot.database = self;
    slot.handle = handle;
    byHandle[handle] = &slot;
    return &slot;
}

ObjectSlot* DatabaseState::SlotOf(uint64_t handle, bool create) {
    const auto it = byHandle.find(handle);
    if (it != byHandle.end()) return it->second;
    return create ? NewSlot(handle) : nullptr;
}

AcDbObjectId DatabaseState::Adopt(AcDbObject* object, uint64_t handle) {
    ObjectSlot* slot = nullptr;
    if (handle) {
        slot = SlotOf(handle, true);
        if (slot->object) slot = NewSlot();  // a handle used twice: the second gets a new one
    } else {
        slot = NewSlot();
    }
    slot->object.reset(object);
    object->zunAttach(slot);
    return AcDbObjectId(slot);
}

namespace {

// The key of a header variable: its name in capitals, without '$'.
std::string HeaderKey(std::string_view name) {
    if (!name.empty() && name[0] == '$') name.remove_prefix(1);
    return ToUpperAscii(name);
}

}  // namespace

HeaderVariable* DatabaseState::FindHeader(std::string_view name) {
    const auto it = headerIndex.find(HeaderKey(name));
    return it == headerIndex.end() ? nullptr : &header[it->second];
}

HeaderVariable& DatabaseState::HeaderFor(std::string_view name) {
    std::string key = HeaderKey(name);
    const auto [it, added] = headerIndex.try_emplace(key, header.size());
    if (!added) return header[it->second];
    header.push_back({std::move(key), {}});
    return header.back();
}

void DatabaseState::SetHeaderString(std::string_view name, int16_t code, std::string value) {
    HeaderVariable& variable = HeaderFor(name);
    variable.groups = {{code, std::move(value)}};
}

void DatabaseState::NotifyAppended(const AcDbObject* object) {
    modified = true;
    const auto list = reactors;
    for (AcDbDatabaseReactor* r : list) {
        if (std::find(reactors.begin(), reactors.end(), r) != reactors.end()) {
            r->objectAppended(self, object);
        }
    }
}

void DatabaseState::NotifyModified(const AcDbObject* object) {
    const auto list = reactors;
    for (AcDbDatabaseReactor* r : list) {
        if (std::find(reactors.begin(), reactors.end(), r) != reactors.end()) {
            r->objectModified(self, object);
        }
    }
}

void DatabaseState::NotifyErased(const AcDbObject* object, bool erased) {
    const auto list = reactors;
    for (AcDbDatabaseReactor* r : list) {
        if (std::find(reactors.begin(), reactors.end(), r) != reactors.end()) {
            r->objectErased(self, object, erased);
        }
    }
}

AcDbObjectId FindRecord(AcDbObjectId table, const std::wstring& name) {
    if (!table.slot() || !table.slot()->object) return {};
    auto* symbols = AcDbSymbolTable::cast(table.slot()->object.get());
    AcDbObjectId id;
    if (!symbols || symbols->getAt(name.c_str(), id) != Acad::eOk) return {};
    return id;
}

AcDbObjectId EnsureLayer(AcDbDatabase* database, const std::wstring& name) {
    if (!database || name.empty()) return {};
    DatabaseState& state = database->zunState();
    AcDbObjectId id = FindRecord(state.layerTable, name);
    if (!id.isNull()) return id;
    AcDbLayerTable* table = nullptr;
    if (acdbOpenObject(table, state.layerTable, AcDb::kForWrite) != Acad::eOk) return {};
    auto* layer = new AcDbLayerTableRecord;
    layer->setName(name.c_str());
    layer->setLinetypeObjectId(database->continuousLinetype());
    if (table->add(id, layer) == Acad::eOk) {
        layer->close();
    } else {
        delete layer;
        id = AcDbObjectId();
    }
    table->close();
    return id;
}

namespace {

AcDbObjectId TableNamed(DatabaseState& state, const char* name) {
    for (const AcDbObjectId& id : state.tables) {
        auto* table = AcDbSymbolTable::cast(id.slot()->object.get());
        if (table && std::strcmp(table->zunTableName(), name) == 0) return id;
    }
    return {};
}

AcDbObjectId HeaderRecord(const AcDbDatabase* db, const char* variable, AcDbObjectId table,
                          const wchar_t* fallback) {
    DatabaseState& state = db->zunState();
    const HeaderVariable* h = state.FindHeader(variable);
    std::wstring name = h && !h->groups.empty() ? h->groups[0].asWide() : fallback;
    AcDbObjectId id = FindRecord(table, name);
    if (id.isNull() && fallback) id = FindRecord(table, fallback);
    return id;
}

double HeaderReal(const AcDbDatabase* db, const char* variable, double fallback) {
    const HeaderVariable* h = db->zunState().FindHeader(variable);
    return h && !h->groups.empty() ? h->groups[0].asDouble() : fallback;
}

AcGePoint3d HeaderPoint(const AcDbDatabase* db, const char* variable, AcGePoint3d fallback) {
    const HeaderVariable* h = db->zunState().FindHeader(variable);
    if (!h) return fallback;
    AcGePoint3d p;
    for (const DxfGroup& g : h->groups) {
        if (g.code == 10) p.x = g.asDouble();
        if (g.code == 20) p.y = g.asDouble();
        if (g.code == 30) p.z = g.asDouble();
    }
    return p;
}

void SetHeaderPoint(DatabaseState& state, const char* variable, const AcGePoint3d& p, bool z) {
    HeaderVariable& h = state.HeaderFor(variable);
    h.groups = {{10, AcDbDxfFiler::FormatDouble(p.x)}, {20, AcDbDxfFiler::FormatDouble(p.y)}};
    if (z) h.groups.push_back({30, AcDbDxfFiler::FormatDouble(p.z)});
}

}  // namespace

void BindWellKnownObjects(DatabaseState& state) {
    // A table the host made itself (not in the file's list) keeps its id.
    const auto bind = [&](AcDbObjectId& id, const char* name) {
        const AcDbObjectId found = TableNamed(state, name);
        if (!found.isNull()) id = found;
    };
    bind(state.blockTable, "BLOCK_RECORD");
    bind(state.layerTable, "LAYER");
    bind(state.linetypeTable, "LTYPE");
    bind(state.styleTable, "STYLE");
    bind(state.viewTable, "VIEW");
    bind(state.ucsTable, "UCS");
    bind(state.viewportTable, "VPORT");
    bind(state.appidTable, "APPID");
    bind(state.dimstyleTable, "DIMSTYLE");
    state.modelSpace = FindRecord(state.blockTable, L"*Model_Space");
    state.paperSpace = FindRecord(state.blockTable, L"*Paper_Space");
}

}  // namespace zun::cad

using zun::cad::DatabaseState;
using zun::cad::DxfGroup;
using zun::cad::HeaderPoint;
using zun::cad::HeaderReal;
using zun::cad::HeaderRecord;
using zun::cad::HeaderVariable;

AcRxClass* AcDbDatabase::desc() {
    static AcRxClass cls(L"AcDbDatabase", AcRxObject::desc(), L"", nullptr);
    return &cls;
}

AcDbDatabase::AcDbDatabase(bool buildDefaultDrawing, bool)
    : state_(std::make_unique<DatabaseState>()) {
    state_->self = this;
    if (buildDefaultDrawing) zun::cad::BuildDefaultDrawing(*this);
}

AcDbDatabase::~AcDbDatabase() {
    const auto reactors = state_->reactors;
    for (AcDbDatabaseReactor* r : reactors) r->goodbye(this);
    for (auto& slot : state_->slots) {
        if (slot.object) slot.object->zunGoodbye();
    }
    if (acdbHostApplicationServices()->workingDatabase() == this) {
        acdbHostApplicationServices()->setWorkingDatabase(nullptr);
    }
    // Objects are destroyed with their slots; they must not reach other slots then.
    for (auto& slot : state_->slots) slot.object.reset();
    for (auto& slot : state_->slots) zun::cad::ForgetSlot(&slot);
}

const ACHAR* AcDbDatabase::fileName() const {
    return state_->fileName.c_str();
}
AcDb::AcDbDwgVersion AcDbDatabase::originalFileVersion() const {
    return state_->version;
}
AcDb::AcDbDwgVersion AcDbDatabase::lastSavedAsVersion() const {
    return state_->lastSavedVersion;
}

Acad::ErrorStatus AcDbDatabase::addAcDbObject(AcDbObjectId& id, AcDbObject* object) {
    id = AcDbObjectId();
    if (!object) return Acad::eNullObjectPointer;
    if (object->isDatabaseResident()) return Acad::eAlreadyInDb;
    id = state_->Adopt(object);
    object->zunOpen(AcDb::kForWrite);
    object->zunMarkModified();
    if (!AcDbEntity::cast(object)) state_->objects.push_back(id);
    object->zunAppended();
    state_->NotifyAppended(object);
    return Acad::eOk;
}

Acad::ErrorStatus AcDbDatabase::getAcDbObjectId(AcDbObjectId& id, bool createIfNotFound,
                                                const AcDbHandle& handle, uint32_t) {
    zun::cad::ObjectSlot* slot = state_->SlotOf(handle.value(), false);
    if (!slot || (!slot->object && !createIfNotFound)) {
        id = AcDbObjectId();
        return Acad::eUnknownHandle;
    }
    id = AcDbObjectId(slot);
    return Acad::eOk;
}

namespace {
template <typename T>
Acad::ErrorStatus OpenTable(AcDbObjectId id, T*& table, AcDb::OpenMode mode) {
    table = nullptr;
    if (id.isNull()) return Acad::eMissingSymbolTable;
    return acdbOpenObject(table, id, mode);
}
}  // namespace

Acad::ErrorStatus AcDbDatabase::getBlockTable(AcDbBlockTable*& t, AcDb::OpenMode m) {
    return OpenTable(state_->blockTable, t, m);
}
Acad::ErrorStatus AcDbDatabase::getLayerTable(AcDbLayerTable*& t, AcDb::OpenMode m) {
    return OpenTable(state_->layerTable, t, m);
}
Acad::ErrorStatus AcDbDatabase::getLinetypeTable(AcDbLinetypeTable*& t, AcDb::OpenMode m) {
    return OpenTable(state_->linetypeTable, t, m);
}
Acad::ErrorStatus AcDbDatabase::getTextStyleTable(AcDbTextStyleTable*& t, AcDb::OpenMode m) {
    return OpenTable(state_->styleTable, t, m);
}
Acad::ErrorStatus AcDbDatabase::getViewTable(AcDbViewTable*& t, AcDb::OpenMode m) {
    return OpenTable(state_->viewTable, t, m);
}
Acad::ErrorStatus AcDbDatabase::getUCSTable(AcDbUCSTable*& t, AcDb::OpenMode m) {
    return OpenTable(state_->ucsTable, t, m);
}
Acad::ErrorStatus AcDbDatabase::getViewportTable(AcDbViewportTable*& t, AcDb::OpenMode m) {
    return OpenTable(state_->viewportTable, t, m);
}
Acad::ErrorStatus AcDbDatabase::getRegAppTable(AcDbRegAppTable*& t, AcDb::OpenMode m) {
    return OpenTable(state_->appidTable, t, m);
}
Acad::ErrorStatus AcDbDatabase::getDimStyleTable(AcDbDimStyleTable*& t, AcDb::OpenMode m) {
    return OpenTable(state_->dimstyleTable, t, m);
}
AcDbObjectId AcDbDatabase::blockTableId() const {
    return state_->blockTable;
}
AcDbObjectId AcDbDatabase::layerTableId() const {
    return state_->layerTable;
}
AcDbObjectId AcDbDatabase::linetypeTableId() const {
    return state_->linetypeTable;
}
AcDbObjectId AcDbDatabase::textStyleTableId() const {
    return state_->styleTable;
}
AcDbObjectId AcDbDatabase::viewTableId() const {
    return state_->viewTable;
}
AcDbObjectId AcDbDatabase::UCSTableId() const {
    return state_->ucsTable;
}
AcDbObjectId AcDbDatabase::viewportTableId() const {
    return state_->viewportTable;
}
AcDbObjectId AcDbDatabase::regAppTableId() const {
    return state_->appidTable;
}
AcDbObjectId AcDbDatabase::dimStyleTableId() const {
    return state_->dimstyleTable;
}
AcDbObjectId AcDbDatabase::modelSpaceId() const {
    return state_->modelSpace;
}
AcDbObjectId AcDbDatabase::paperSpaceId() const {
    return state_->paperSpace;
}
AcDbObjectId AcDbDatabase::namedObjectsDictionaryId() const {
    return state_->namedObjects;
}

Acad::ErrorStatus AcDbDatabase::getNamedObjectsDictionary(AcDbDictionary*& dict,
                                                          AcDb::OpenMode mode) {
    dict = nullptr;
    if (state_->namedObjects.isNull()) return Acad::eKeyNotFound;
    return acdbOpenObject(dict, state_->namedObjects, mode);
}

AcDbObjectId AcDbDatabase::clayer() const {
    return HeaderRecord(this, "CLAYER", state_->layerTable, L"0");
}

Acad::ErrorStatus AcDbDatabase::setClayer(AcDbObjectId layer) {
    auto* record = layer.slot() && layer.slot()->object
                       ? AcDbLayerTableRecord::cast(layer.slot()->object.get())
                       : nullptr;
    if (!record || layer.database() != this) return Acad::eInvalidLayer;
    state_->SetHeaderString("CLAYER", 8, zun::cad::Narrow(record->getName()));
    state_->modified = true;
    return Acad::eOk;
}

AcDbObjectId AcDbDatabase::celtype() const {
    return HeaderRecord(this, "CELTYPE", state_->linetypeTable, L"ByLayer");
}
AcDbObjectId AcDbDatabase::textstyle() const {
    return HeaderRecord(this, "TEXTSTYLE", state_->styleTable, L"Standard");
}
AcDbObjectId AcDbDatabase::byLayerLinetype() const {
    return zun::cad::FindRecord(state_->linetypeTable, L"ByLayer");
}
AcDbObjectId AcDbDatabase::byBlockLinetype() const {
    return zun::cad::FindRecord(state_->linetypeTable, L"ByBlock");
}
AcDbObjectId AcDbDatabase::continuousLinetype() const {
    return zun::cad::FindRecord(state_->linetypeTable, L"Continuous");
}
AcDbObjectId AcDbDatabase::layerZero() const {
    return zun::cad::FindRecord(state_->layerTable, L"0");
}
double AcDbDatabase::textsize() const {
    return HeaderReal(this, "TEXTSIZE", 2.5);
}
double AcDbDatabase::elevation() const {
    return HeaderReal(this, "ELEVATION", 0);
}
double AcDbDatabase::thickness() const {
    return HeaderReal(this, "THICKNESS", 0);
}
int16_t AcDbDatabase::insunits() const {
    return static_cast<int16_t>(HeaderReal(this, "INSUNITS", 0));
}
bool AcDbDatabase::tilemode() const {
    return HeaderReal(this, "TILEMODE", 1) != 0;
}
AcGePoint3d AcDbDatabase::limmin() const {
    return HeaderPoint(this, "LIMMIN", {0, 0, 0});
}
AcGePoint3d AcDbDatabase::limmax() const {
    return HeaderPoint(this, "LIMMAX", {420, 297, 0});
}
AcGePoint3d AcDbDatabase::extmin() const {
    return HeaderPoint(this, "EXTMIN", {1e20, 1e20, 1e20});
}
AcGePoint3d AcDbDatabase::extmax() const {
    return HeaderPoint(this, "EXTMAX", {-1e20, -1e20, -1e20});
}
AcGePoint3d AcDbDatabase::ucsorg() const {
    return HeaderPoint(this, "UCSORG", {0, 0, 0});
}
AcGeVector3d AcDbDatabase::ucsxdir() const {
    return HeaderPoint(this, "UCSXDIR", {1, 0, 0}).asVector();
}
AcGeVector3d AcDbDatabase::ucsydir() const {
    return HeaderPoint(this, "UCSYDIR", {0, 1, 0}).asVector();
}

Acad::ErrorStatus AcDbDatabase::setUcs(const AcGePoint3d& origin, const AcGeVector3d& xAxis,
                                       const AcGeVector3d& yAxis) {
    const AcGeVector3d x = xAxis.normal();
    // The y axis is made square to x within the plane the two span.
    AcGeVector3d y = yAxis - x * x.dotProduct(yAxis);
    if (x.isZeroLength() || y.isZeroLength()) return Acad::eInvalidInput;
    y.normalize();
    zun::cad::SetHeaderPoint(*state_, "UCSORG", origin, true);
    zun::cad::SetHeaderPoint(*state_, "UCSXDIR", AcGePoint3d(x.x, x.y, x.z), true);
    zun::cad::SetHeaderPoint(*state_, "UCSYDIR", AcGePoint3d(y.x, y.y, y.z), true);
    state_->modified = true;
    return Acad::eOk;
}

AcGeMatrix3d AcDbDatabase::ucsToWorld() const {
    const AcGeVector3d x = ucsxdir().normal(), y = ucsydir().normal();
    AcGeMatrix3d m;
    m.setCoordSystem(ucsorg(), x, y, x.crossProduct(y));
    return m;
}

Acad::ErrorStatus AcDbDatabase::updateExt(bool) {
    AcDbExtents total;
    const AcDbObjectId spaces[] = {state_->modelSpace};
    for (const AcDbObjectId& spaceId : spaces) {
        auto* space = spaceId.slot() && spaceId.slot()->object
                          ? AcDbBlockTableRecord::cast(spaceId.slot()->object.get())
                          : nullptr;
        if (!space) continue;
        for (const AcDbObjectId& id : space->zunEntities()) {
            if (id.isErased() || !id.slot()->object) continue;
            const auto* entity = AcDbEntity::cast(id.slot()->object.get());
            AcDbExtents e;
            if (entity && entity->getGeomExtents(e) == Acad::eOk) total.addExt(e);
        }
    }
    if (total.isEmpty()) {
        zun::cad::SetHeaderPoint(*state_, "EXTMIN", {1e20, 1e20, 1e20}, true);
        zun::cad::SetHeaderPoint(*state_, "EXTMAX", {-1e20, -1e20, -1e20}, true);
    } else {
        zun::cad::SetHeaderPoint(*state_, "EXTMIN", total.minPoint(), true);
        zun::cad::SetHeaderPoint(*state_, "EXTMAX", total.maxPoint(), true);
    }
    return Acad::eOk;
}

namespace {

// The result-buffer type a header variable is read as.
int16_t RbTypeOf(const HeaderVariable& v) {
    if (v.groups.empty()) return RTNONE;
    const int16_t code = v.groups[0].code;
    if (code == 10) return v.groups.size() >= 3 ? RT3DPOINT : RTPOINT;
    switch (zun::cad::ValueKindOfCode(code)) {
        case zun::cad::DxfValueKind::kDouble:
            return code == 50 ? RTANG : RTREAL;
        case zun::cad::DxfValueKind::kInt16:
        case zun::cad::DxfValueKind::kBool:
            return RTSHORT;
        case zun::cad::DxfValueKind::kInt32:
            return RTLONG;
        default:
            return RTSTR;
    }
}

}  // namespace

bool AcDbDatabase::hasSysVar(const ACHAR* name) const {
    return name && state_->FindHeader(zun::cad::Narrow(name)) != nullptr;
}

Acad::ErrorStatus AcDbDatabase::getSysVar(const ACHAR* name, resbuf*& value) const {
    value = nullptr;
    const HeaderVariable* v = name ? state_->FindHeader(zun::cad::Narrow(name)) : nullptr;
    if (!v || v->groups.empty()) return Acad::eKeyNotFound;
    const int16_t type = RbTypeOf(*v);
    value = acutNewRb(type);
    if (!value) return Acad::eOutOfMemory;
    switch (type) {
        case RTPOINT:
        case RT3DPOINT:
            for (const DxfGroup& g : v->groups) {
                if (g.code >= 10 && g.code <= 30 && g.code % 10 == 0) {
                    value->resval.rpoint[g.code / 10 - 1] = g.asDouble();
                }
            }
            break;
        case RTREAL:
        case RTANG:
            value->resval.rreal = v->groups[0].asDouble();
            break;
        case RTSHORT:
            value->resval.rint = static_cast<int16_t>(v->groups[0].asInt());
            break;
        case RTLONG:
            value->resval.rlong = v->groups[0].asInt();
            break;
        default: {
            const std::wstring text = v->groups[0].asWide();
            value->resval.rstring =
                static_cast<ACHAR*>(std::malloc((text.size() + 1) * sizeof(ACHAR)));
            std::wmemcpy(value->resval.rstring, text.c_str(), text.size() + 1);
        }
    }
    return Acad::eOk;
}

Acad::ErrorStatus AcDbDatabase::setSysVar(const ACHAR* name, const resbuf* value) {
    HeaderVariable* v = name ? state_->FindHeader(zun::cad::Narrow(name)) : nullptr;
    if (!v || v->groups.empty()) return Acad::eKeyNotFound;
    if (!value) return Acad::eInvalidInput;
    const int16_t type = RbTypeOf(*v);
    const bool numberGiven = value->restype == RTSHORT || value->restype == RTLONG ||
                             value->restype == RTREAL || value->restype == RTANG ||
                             value->restype == RTORINT;
    const double number = value->restype == RTSHORT  ? value->resval.rint
                          : value->restype == RTLONG ? value->resval.rlong
                                                     : value->resval.rreal;
    std::vector<DxfGroup> groups = v->groups;
    switch (type) {
        case RTPOINT:
        case RT3DPOINT:
            if (value->restype != RTPOINT && value->restype != RT3DPOINT) {
                return Acad::eInvalidInput;
            }
            for (DxfGroup& g : groups) {
                if (g.code >= 10 && g.code <= 30 && g.code % 10 == 0) {
                    g.value = AcDbDxfFiler::FormatDouble(value->resval.rpoint[g.code / 10 - 1]);
                }
            }
            break;
        case RTREAL:
        case RTANG:
            if (!numberGiven) return Acad::eInvalidInput;
            groups[0].value = AcDbDxfFiler::FormatDouble(number);
            break;
        case RTSHORT:
            if (!numberGiven || number < -32768 || number > 32767) return Acad::eInvalidInput;
            groups[0].value = std::to_string(static_cast<int16_t>(number));
            break;
        case RTLONG:
            if (!numberGiven) return Acad::eInvalidInput;
            groups[0].value = std::to_string(static_cast<int32_t>(number));
            break;
        default:
            if (value->restype != RTSTR || !value->resval.rstring) return Acad::eInvalidInput;
            groups[0].value = zun::cad::Narrow(value->resval.rstring);
    }
    const auto reactors = state_->reactors;
    for (AcDbDatabaseReactor* r : reactors) r->headerSysVarWillChange(this, name);
    v->groups = std::move(groups);
    state_->modified = true;
    for (AcDbDatabaseReactor* r : reactors) r->headerSysVarChanged(this, name, true);
    return Acad::eOk;
}

void AcDbDatabase::addReactor(AcDbDatabaseReactor* reactor) {
    auto& list = state_->reactors;
    if (reactor && std::find(list.begin(), list.end(), reactor) == list.end()) {
        list.push_back(reactor);
    }
}

void AcDbDatabase::removeReactor(AcDbDatabaseReactor* reactor) {
    auto& list = state_->reactors;
    list.erase(std::remove(list.begin(), list.end(), reactor), list.end());
}

bool AcDbDatabase::isModified() const {
    return state_->modified;
}
void AcDbDatabase::zunSetModified(bool modified) {
    state_->modified = modified;
}
AcDbObjectId AcDbDatabase::zunLastEntity() const {
    return state_->lastEntity;
}

Acad::ErrorStatus AcDbDatabase::readDxfFile(const ACHAR* fileName) {
    return zun::cad::ReadDxf(*this, zun::cad::Narrow(fileName), &state_->lastError);
}

Acad::ErrorStatus AcDbDatabase::dxfOut(const ACHAR* fileName, int32_t precision,
                                       AcDb::AcDbDwgVersion version) {
    std::string text;
    const Acad::ErrorStatus status =
        zun::cad::WriteDxfText(*this, text, version, precision, fileName ? fileName : L"");
    if (status != Acad::eOk) return status;
    if (!zun::cad::ReplaceFileSafely(zun::cad::Narrow(fileName), text)) return Acad::eFileAccessErr;
    state_->fileName = zun::cad::FullDrawingName(fileName);
    state_->modified = false;
    state_->lastSavedVersion = state_->version;
    return Acad::eOk;
}

const zun::cad::DxfReadError& zun::cad::LastReadError(const AcDbDatabase& database) {
    return database.zunState().lastError;
}

AcDbHostApplicationServices* acdbHostApplicationServices() {
    static AcDbHostApplicationServices services;
    return &services;
}
