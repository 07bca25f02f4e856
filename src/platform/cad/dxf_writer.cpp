// Writing a database as DXF text. Objects left as they were read are written from their records;
// new and changed objects are written from their fields. The sections follow the order every
// reader expects (header, classes, tables, blocks, entities, objects), the handle seed is set past
// the last handle, and the classes section names every class of object written that needs one,
// so that images and module objects open in other programs.
#include <algorithm>
#include <map>
#include <set>
#include <unordered_map>

#include "platform/cad/database_internal.h"
#include "platform/os/file_replace.h"
#include "platform/os/text.h"

namespace zun::cad {

namespace {

struct ClassInfo {
    const char* dxfName;
    const char* className;
    const char* appName;
    int32_t proxyFlags;
    bool isEntity;
};

// Classes that the classes section must list when objects of theirs are written.
constexpr ClassInfo kKnownClasses[] = {
    {"IMAGE", "AcDbRasterImage", "ISM", 127, true},
    {"IMAGEDEF", "AcDbRasterImageDef", "ISM", 0, false},
    {"IMAGEDEF_REACTOR", "AcDbRasterImageDefReactor", "ISM", 1, false},
    {"RASTERVARIABLES", "AcDbRasterVariables", "ISM", 0, false},
    {"SORTENTSTABLE", "AcDbSortentsTable", "ZunCAD", 0, false},
    {"LWPOLYLINE", "AcDbPolyline", "ZunCAD", 0, true},
    {"HATCH", "AcDbHatch", "ZunCAD", 0, true},
    {"XRECORD", "AcDbXrecord", "ZunCAD", 0, false},
};

class Writer {
public:
    Writer(AcDbDatabase& db, int32_t precision)
        : db_(db), state_(db.zunState()), precision_(precision) {
        version_ = state_.version;
        cp1252_ = version_ < AcDb::kDHL_1021;
        modern_ = version_ > AcDb::kDHL_1009;
    }

    void Write(std::string& out) {
        std::string body;
        body.reserve(1 << 20);
        WriteBlocks(body);
        WriteEntities(body);
        if (modern_) WriteObjects(body);
        for (const KeptSection& section : state_.keptSections) {
            Section(body, section.name);
            for (const DxfRecord& r : section.records) {
                if (r.type.empty()) {
                    for (const DxfGroup& g : r.groups) Group(body, g.code, g.value);
                } else {
                    Emit(body, r.type, r.groups);
                }
            }
            Group(body, 0, "ENDSEC");
        }
        out.clear();
        out.reserve(body.size() + (1 << 16));
        WriteHeader(out);
        if (modern_) WriteClasses(out);
        WriteTables(out);
        out += body;
        Group(out, 0, "EOF");
    }

private:
    void Group(std::string& out, int16_t code, std::string_view value) {
        char codeText[8];
        const int n = std::snprintf(codeText, sizeof codeText, "%3d\n", code);
        out.append(codeText, static_cast<size_t>(n));
        if (cp1252_ && NeedsRecoding(value)) {
            out += ToCp1252(value);
        } else {
            out += value;
        }
        out += '\n';
    }

    static bool NeedsRecoding(std::string_view value) {
        for (const char c : value) {
            if (static_cast<unsigned char>(c) >= 0x80) return true;
        }
        return false;
    }

    static std::string ToCp1252(std::string_view utf8) {
        std::string out;
        for (const wchar_t c : os::Utf8ToWide(utf8)) {
            if (const auto byte = os::WideCharToCp1252(c)) {
                out.push_back(static_cast<char>(*byte));
            } else {
                char escape[16];
                std::snprintf(escape, sizeof escape, "\\U+%04X",
                              static_cast<unsigned>(c) & 0xFFFFu);
                out += escape;
            }
        }
        return out;
    }

    void Emit(std::string& out, const std::string& type, const std::vector<DxfGroup>& groups) {
        Group(out, 0, type);
        for (const DxfGroup& g : groups) Group(out, g.code, g.value);
    }

    void Section(std::string& out, std::string_view name) {
        Group(out, 0, "SECTION");
        Group(out, 2, name);
    }

    static bool Alive(const AcDbObjectId& id) {
        return id.slot() && id.slot()->object && !id.slot()->erased;
    }

    // An unchanged object is written as read unless it names objects that are gone.
    bool WrittenAsRead(const AcDbObject& object) const {
        if (object.isModified() || !object.zunSourceRecord()) return false;
        for (const AcDbObjectId& r : object.getPersistentReactors()) {
            if (!Alive(r)) return false;
        }
        if (const auto* dict = AcDbDictionary::cast(&object)) {
            for (const auto& e : dict->zunEntries()) {
                if (!Alive(e.id)) return false;
            }
        }
        if (const auto* order = AcDbSortentsTable::cast(&object)) return !order->zunListsErased();
        return true;
    }

    // The DXF type of an object; the names of the host's own classes are looked up once.
    const std::string& TypeOf(const AcDbObject& object) {
        const AcRxClass* cls = object.isA();
        if (cls == zun::cad::UnknownEntity::desc() || cls == zun::cad::UnknownObject::desc() ||
            AcDbSymbolTable::cast(&object)) {
            scratchType_ = DxfTypeOf(object);
            return scratchType_;
        }
        auto it = typeNames_.find(cls);
        if (it == typeNames_.end()) it = typeNames_.emplace(cls, DxfTypeOf(object)).first;
        return it->second;
    }

    void WriteObject(std::string& out, AcDbObject& object) {
        const std::string type = TypeOf(object);
        const AcRxClass* cls = object.isA();
        if (cls->isCustom()) customTypes_.insert(cls);
        ++typeCounts_[type];
        if (WrittenAsRead(object) && !cls->isCustom()) {
            // Written as read: the file's own classes section already says what it needs.
            const DxfRecord& r = *object.zunSourceRecord();
            Emit(out, r.type, r.groups);
            return;
        }
        freshTypes_.insert(type);
        AcDbObject* written = &object;
        std::unique_ptr<AcDbObject> replacement;
        if (cls->isCustom() && version_ < AcDb::kDHL_CURRENT) {
            AcDbObject* replace = nullptr;
            AcDbObjectId replaceId;
            bool exchange = false;
            // The object is asked open for write, as it expects; one open elsewhere is asked as is.
            const bool opened = object.zunOpen(AcDb::kForWrite) == Acad::eOk;
            object.decomposeForSave(version_, replace, replaceId, exchange);
            if (opened) object.close();
            if (replace && replace != &object) {
                replacement.reset(replace);
                written = replace;
            }
        }
        AcDbDxfFiler filer(version_, precision_);
        WriteObjectRecord(object, filer, type);
        if (cls->isCustom()) {
            AcDbDwgFiler dwg(version_, false);
            written->dwgOutFields(&dwg);
            if (!dwg.values().empty()) {
                filer.writeString(100, Narrow(cls->name()));
                for (const DxfGroup& g : dwg.values()) filer.writeRaw(g);
            }
        }
        Emit(out, type, filer.output());
    }

    void WriteHeader(std::string& out) {
        HeaderVariable& seed = state_.HeaderFor("HANDSEED");
        uint64_t next = state_.nextHandle;
        for (const auto& [handle, slot] : state_.byHandle) next = std::max(next, handle + 1);
        if (modern_ || !seed.groups.empty()) seed.groups = {{5, HandleHex(next)}};
        Section(out, "HEADER");
        for (const HeaderVariable& v : state_.header) {
            if (v.groups.empty()) continue;
            Group(out, 9, "$" + v.name);
            for (const DxfGroup& g : v.groups) Group(out, g.code, g.value);
        }
        Group(out, 0, "ENDSEC");
    }

    void WriteClasses(std::string& out) {
        Section(out, "CLASSES");
        std::set<std::string> listed;
        for (const DxfRecord& r : state_.classes) {
            Emit(out, r.type, r.groups);
            listed.insert(r.valueOf(1));
        }
        const bool counts = version_ >= AcDb::kDHL_1018;
        for (const ClassInfo& c : kKnownClasses) {
            const auto it = typeCounts_.find(c.dxfName);
            if (!freshTypes_.count(c.dxfName) || listed.count(c.dxfName)) continue;
            Group(out, 0, "CLASS");
            Group(out, 1, c.dxfName);
            Group(out, 2, c.className);
            Group(out, 3, c.appName);
            Group(out, 90, std::to_string(c.proxyFlags));
            if (counts) Group(out, 91, std::to_string(it->second));
            Group(out, 280, "0");
            Group(out, 281, c.isEntity ? "1" : "0");
        }
        for (const AcRxClass* cls : customTypes_) {
            const std::string dxf = Narrow(cls->dxfName());
            if (listed.count(dxf)) continue;
            Group(out, 0, "CLASS");
            Group(out, 1, dxf);
            Group(out, 2, Narrow(cls->name()));
            Group(out, 3, Narrow(cls->appName()));
            Group(out, 90, std::to_string(cls->proxyFlags()));
            if (counts) Group(out, 91, std::to_string(typeCounts_[dxf]));
            Group(out, 280, "0");
            Group(out, 281, cls->isDerivedFrom(AcDbEntity::desc()) ? "1" : "0");
        }
        Group(out, 0, "ENDSEC");
    }

    void WriteTables(std::string& out) {
        Section(out, "TABLES");
        for (const AcDbObjectId& id : state_.tables) {
            if (id == state_.blockTable && !state_.blockTableWritten) continue;
            auto* table = AcDbSymbolTable::cast(id.slot()->object.get());
            if (!table) continue;
            WriteObject(out, *table);
            for (const AcDbObjectId& record : table->zunRecords()) {
                if (Alive(record)) WriteObject(out, *record.slot()->object);
            }
            Group(out, 0, "ENDTAB");
        }
        for (const auto& kept : state_.keptTables) {
            for (const DxfRecord& r : kept) Emit(out, r.type, r.groups);
            Group(out, 0, "ENDTAB");
        }
        Group(out, 0, "ENDSEC");
    }

    // An entity made for the file only (not in the database), with a handle of its own when the
    // drawing keeps handles.
    void EmitTemporary(std::string& out, const AcDbEntity& entity, const std::string& type) {
        AcDbDxfFiler filer(version_, precision_);
        const HeaderVariable* handling = state_.FindHeader("HANDLING");
        if (handling && !handling->groups.empty() && handling->groups[0].asInt() != 0) {
            filer.writeHandle(5, AcDbHandle(state_.NewSlot()->handle));
        }
        entity.dxfOutFields(&filer);
        Emit(out, type, filer.output());
    }

    // Kinds that drawings of R12 cannot hold are written as the kinds they can: a lightweight
    // polyline as a polyline with vertices, curves as polylines through their strokes, paragraph
    // text as lines of text. Images are written as their frame.
    bool WriteLowered(std::string& out, const AcDbEntity& entity) {
        const std::string& type = TypeOf(entity);
        const bool newer = type == "LWPOLYLINE" || type == "ELLIPSE" || type == "SPLINE" ||
                           type == "MTEXT" || type == "IMAGE";
        if (modern_ || !newer || !entity.isModified()) return false;
        if (type == "MTEXT") {
            AcDbVoidPtrArray pieces;
            entity.explode(pieces);
            for (void* p : pieces) {
                std::unique_ptr<AcDbEntity> piece(static_cast<AcDbEntity*>(p));
                piece->setLayer(entity.layer());
                EmitTemporary(out, *piece, "TEXT");
            }
            return true;
        }
        // The outline as a polyline: with its bulges for a lightweight polyline, else strokes.
        std::vector<std::pair<AcGePoint3d, double>> vertices;
        bool closed = false;
        AcGeVector3d normal = AcGeVector3d::kZAxis;
        double elevation = 0;
        if (const auto* lw = AcDbPolyline::cast(&entity)) {
            for (uint32_t i = 0; i < lw->numVerts(); ++i) {
                AcGePoint2d p;
                double bulge = 0;
                lw->getPointAt(i, p);
                lw->getBulgeAt(i, bulge);
                vertices.emplace_back(AcGePoint3d(p.x, p.y, lw->elevation()), bulge);
            }
            closed = lw->isClosed();
            normal = lw->normal();
            elevation = lw->elevation();
        } else {
            std::vector<AcGePoint3dArray> strokes;
            entity.zunStrokes(strokes, 0);
            for (const AcGePoint3d& p : strokes.empty() ? AcGePoint3dArray() : strokes[0]) {
                vertices.emplace_back(p, 0.0);
            }
        }
        AcDb2dPolyline header(AcDb::k2dSimplePoly, AcGePoint3dArray(), elevation, closed);
        header.setLayer(entity.layer());
        header.setColor(entity.color());
        header.setNormal(normal);
        EmitTemporary(out, header, "POLYLINE");
        for (const auto& [point, bulge] : vertices) {
            AcDb2dVertex vertex(point, bulge);
            vertex.setLayer(entity.layer());
            EmitTemporary(out, vertex, "VERTEX");
        }
        AcDbSequenceEnd end;
        end.setLayer(entity.layer());
        EmitTemporary(out, end, "SEQEND");
        return true;
    }

    void WriteEntity(std::string& out, const AcDbObjectId& id) {
        if (!Alive(id)) return;
        AcDbObject& object = *id.slot()->object;
        if (const auto* entity = AcDbEntity::cast(&object); entity && WriteLowered(out, *entity))
            return;
        WriteObject(out, object);
        const std::vector<AcDbObjectId>* subs = nullptr;
        AcDbObjectId seqend;
        if (const auto* poly = dynamic_cast<const AcDbOldPolyline*>(&object)) {
            subs = &poly->zunVertexIds();
            seqend = poly->zunSequenceEnd();
        } else if (const auto* insert = AcDbBlockReference::cast(&object)) {
            if (!insert->zunAttributeIds().empty() || !insert->zunSequenceEnd().isNull()) {
                subs = &insert->zunAttributeIds();
                seqend = insert->zunSequenceEnd();
            }
        }
        if (!subs) return;
        for (const AcDbObjectId& sub : *subs) {
            if (Alive(sub)) WriteObject(out, *sub.slot()->object);
        }
        if (Alive(seqend)) {
            WriteObject(out, *seqend.slot()->object);
        } else {
            // The end marker is part of the file's structure; one is made when it is missing.
            AcDbDxfFiler filer(version_, precision_);
            if (modern_) {
                filer.writeHandle(5, AcDbHandle(state_.NewSlot()->handle));
                filer.writeObjectId(330, id);
                filer.writeSubclassMarker("AcDbEntity");
            }
            const auto* entity = AcDbEntity::cast(&object);
            filer.writeString(8, entity ? entity->layer() : L"0");
            Emit(out, "SEQEND", filer.output());
        }
    }

    void WriteBlockFrame(std::string& out, AcDbBlockTableRecord& block, bool begin) {
        DxfRecord* raw = begin ? block.zunBlockBegin() : block.zunBlockEnd();
        if (raw && !block.zunBlockEntitiesChanged()) {
            Emit(out, raw->type, raw->groups);
            return;
        }
        AcDbDxfFiler filer(version_, precision_);
        uint64_t handle = 0;
        if (raw) {
            if (const DxfGroup* h = raw->find(5)) handle = h->asHandle();
        }
        if (handle == 0) handle = state_.NewSlot()->handle;
        if (modern_ || raw) filer.writeHandle(5, AcDbHandle(handle));
        if (modern_) {
            filer.writeObjectId(330, block.objectId());
            filer.writeSubclassMarker("AcDbEntity");
            if (block.objectId() == state_.paperSpace) filer.writeInt16(67, 1);
        }
        filer.writeString(8, L"0");
        if (begin) {
            filer.writeSubclassMarker("AcDbBlockBegin");
            filer.writeString(2, block.getName());
            filer.writeInt16(70, block.zunBlockFlags());
            filer.writePoint3d(10, block.origin());
            filer.writeString(3, block.getName());
            const ACHAR* path = nullptr;
            block.pathName(path);
            filer.writeString(1, path);
            const ACHAR* comments = nullptr;
            block.comments(comments);
            if (comments && *comments) filer.writeString(4, comments);
        } else {
            filer.writeSubclassMarker("AcDbBlockEnd");
        }
        Emit(out, begin ? "BLOCK" : "ENDBLK", filer.output());
    }

    void WriteBlocks(std::string& out) {
        Section(out, "BLOCKS");
        auto* table = AcDbBlockTable::cast(state_.blockTable.slot()->object.get());
        for (const AcDbObjectId& id : table->zunRecords()) {
            if (!Alive(id)) continue;
            auto* block = AcDbBlockTableRecord::cast(id.slot()->object.get());
            if (!block) continue;
            const bool layout = id == state_.modelSpace || id == state_.paperSpace;
            if (layout && !modern_ && !block->zunBlockBegin()) continue;
            WriteBlockFrame(out, *block, true);
            if (!layout) {
                for (const AcDbObjectId& e : block->zunEntities()) WriteEntity(out, e);
            }
            WriteBlockFrame(out, *block, false);
        }
        Group(out, 0, "ENDSEC");
    }

    void WriteEntities(std::string& out) {
        Section(out, "ENTITIES");
        for (const AcDbObjectId& spaceId : {state_.modelSpace, state_.paperSpace}) {
            if (!Alive(spaceId)) continue;
            auto* space = AcDbBlockTableRecord::cast(spaceId.slot()->object.get());
            if (!space) continue;
            for (const AcDbObjectId& e : space->zunEntities()) WriteEntity(out, e);
        }
        Group(out, 0, "ENDSEC");
    }

    void WriteObjects(std::string& out) {
        Section(out, "OBJECTS");
        for (const AcDbObjectId& id : state_.objects) {
            if (Alive(id)) WriteObject(out, *id.slot()->object);
        }
        Group(out, 0, "ENDSEC");
    }

    AcDbDatabase& db_;
    DatabaseState& state_;
    int32_t precision_;
    AcDb::AcDbDwgVersion version_;
    bool cp1252_ = false, modern_ = true;
    std::map<std::string, int32_t> typeCounts_;
    std::unordered_map<const AcRxClass*, std::string> typeNames_;
    std::set<std::string> freshTypes_;  // types of objects written afresh
    std::string scratchType_;
    std::set<const AcRxClass*> customTypes_;
};

}  // namespace

void WriteObjectRecord(const AcDbObject& object, AcDbDxfFiler& filer, const std::string& type) {
    AcDbDatabase* db = object.database();
    const bool modern = filer.includesSubclassMarkers();
    const bool handles = modern || (db && db->zunState().FindHeader("HANDLING") &&
                                    db->zunState().FindHeader("HANDLING")->groups.size() == 1 &&
                                    db->zunState().FindHeader("HANDLING")->groups[0].asInt() != 0);
    // A table's head names the table first: 0 TABLE, 2 LAYER, 5 handle, 330 owner.
    if (const AcDbSymbolTable* table = AcDbSymbolTable::cast(&object))
        filer.writeString(2, std::string_view(table->zunTableName()));
    if (handles && object.isDatabaseResident()) {
        filer.writeHandle(type == "DIMSTYLE" ? 105 : 5, object.getDbHandle());
    }
    if (modern) {
        std::vector<AcDbObjectId> reactors;
        for (const AcDbObjectId& r : object.getPersistentReactors()) {
            if (r.slot() && r.slot()->object && !r.isErased()) reactors.push_back(r);
        }
        if (!reactors.empty()) {
            filer.writeString(102, std::string_view("{ACAD_REACTORS"));
            for (const AcDbObjectId& r : reactors) filer.writeObjectId(330, r);
            filer.writeString(102, std::string_view("}"));
        }
        const AcDbObjectId xdict = object.extensionDictionary();
        if (!xdict.isNull() && !xdict.isErased()) {
            filer.writeString(102, std::string_view("{ACAD_XDICTIONARY"));
            filer.writeObjectId(360, xdict);
            filer.writeString(102, std::string_view("}"));
        }
        filer.writeObjectId(330, object.ownerId());
    }
    object.dxfOutFields(&filer);
    for (const auto& [code, value] : object.zunXData()) filer.writeRaw({code, value});
}

Acad::ErrorStatus ReadObjectRecord(DatabaseState& state, AcDbObject& object,
                                   const DxfRecord& record) {
    const std::vector<DxfGroup>& groups = record.groups;
    size_t i = 0;
    bool ownerSeen = false;
    AcDbObjectIdArray reactors;
    // The common part: handle, application groups in braces, owner.
    while (i < groups.size()) {
        const DxfGroup& g = groups[i];
        if (g.code == 5 || g.code == 105) {
            ++i;
        } else if (g.code == 102 && !g.value.empty() && g.value[0] == '{') {
            const bool reactorGroup = g.value == "{ACAD_REACTORS";
            const bool xdictGroup = g.value == "{ACAD_XDICTIONARY";
            ++i;
            while (i < groups.size() && !(groups[i].code == 102 && groups[i].value == "}")) {
                if (reactorGroup && groups[i].code == 330)
                    reactors.append(state.IdOf(groups[i].asHandle()));
                if (xdictGroup && groups[i].code == 360) {
                    object.zunSetExtensionDictionaryRaw(state.IdOf(groups[i].asHandle()));
                }
                ++i;
            }
            if (i < groups.size()) ++i;
        } else if (g.code == 330 && !ownerSeen) {
            ownerSeen = true;
            object.zunSetOwnerRaw(state.IdOf(g.asHandle()));
            ++i;
        } else {
            break;
        }
    }
    for (const AcDbObjectId& r : reactors) {
        if (!object.reactors()->contains(r)) object.reactors()->append(r);
    }
    size_t end = groups.size();
    for (size_t k = i; k < groups.size(); ++k) {
        if (groups[k].code >= 1000) {
            end = k;
            break;
        }
    }
    auto& xdata = object.zunXDataForWrite();
    xdata.clear();
    for (size_t k = end; k < groups.size(); ++k)
        xdata.emplace_back(groups[k].code, groups[k].value);
    AcDbDxfFiler filer(groups.data() + i, groups.data() + end, state.version);
    return object.dxfInFields(&filer);
}

Acad::ErrorStatus WriteDxfText(AcDbDatabase& database, std::string& out, AcDb::AcDbDwgVersion,
                               int32_t precision, const std::wstring& target) {
    database.zunState().writingTo = target;
    Writer(database, precision).Write(out);
    database.zunState().writingTo.clear();
    return Acad::eOk;
}

bool ReplaceFileSafely(const std::string& path, std::string_view contents, std::string* error) {
    const std::error_code ec = os::ReplaceFileContents(std::filesystem::path(path), contents);
    if (ec && error) *error = ec.message();
    return !ec;
}

AcDb::AcDbDwgVersion VersionFromName(std::string_view name) {
    struct Entry {
        const char* name;
        AcDb::AcDbDwgVersion version;
    };
    static constexpr Entry kVersions[] = {
        {"AC1009", AcDb::kDHL_1009}, {"AC1012", AcDb::kDHL_1012}, {"AC1014", AcDb::kDHL_1014},
        {"AC1015", AcDb::kDHL_1015}, {"AC1018", AcDb::kDHL_1018}, {"AC1021", AcDb::kDHL_1021},
        {"AC1024", AcDb::kDHL_1024}, {"AC1027", AcDb::kDHL_1027}, {"AC1032", AcDb::kDHL_1032},
    };
    for (const Entry& e : kVersions) {
        if (name == e.name) return e.version;
    }
    // Older than R12 reads as R12; newer than known as the newest.
    return name < std::string_view("AC1009") ? AcDb::kDHL_1009 : AcDb::kDHL_1032;
}

const char* VersionName(AcDb::AcDbDwgVersion version) {
    switch (version) {
        case AcDb::kDHL_1009:
            return "AC1009";
        case AcDb::kDHL_1012:
            return "AC1012";
        case AcDb::kDHL_1014:
            return "AC1014";
        case AcDb::kDHL_1015:
            return "AC1015";
        case AcDb::kDHL_1018:
            return "AC1018";
        case AcDb::kDHL_1021:
            return "AC1021";
        case AcDb::kDHL_1024:
            return "AC1024";
        case AcDb::kDHL_1027:
            return "AC1027";
        default:
            return "AC1032";
    }
}

}  // namespace zun::cad
