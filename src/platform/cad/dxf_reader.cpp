// Reading a DXF file into a database. The text is cut into groups (a code line and a value
// line), the groups into records (each starting at a group 0), and the records of each section
// become objects: table heads and records, blocks and their entities, the entities of the two
// layouts, the objects of the dictionaries. Every object keeps its record, so that what is not
// understood is written back as it was. Handles read stay the objects' handles; references
// between objects are resolved through the handle table, also forward ones.
//
// A file that is cut short or garbled gives an error with the line where it went wrong; the
// database is then left empty.
#include <algorithm>
#include <charconv>
#include <cmath>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <span>
#include <sstream>

#include "platform/cad/database_internal.h"
#include "platform/os/file_replace.h"
#include "platform/os/numbers.h"
#include "platform/os/paths.h"
#include "platform/os/text.h"

namespace zun::cad {

namespace {

constexpr int16_t kHandleCode = 5;
constexpr int16_t kDimStyleHandleCode = 105;
constexpr int16_t kOwnerCode = 330;

// Thrown inside the reader; caught at its entry.
struct ReadFailure {
    int64_t line;
    std::string message;
};

// Cuts the text into records. Values keep their spaces; line ends may be CRLF.
class GroupScanner {
public:
    // A file's text: its numbers are checked, and text in code page 1252 is decoded.
    static constexpr bool kFileText = true;

    explicit GroupScanner(std::string_view text) : text_(text) {
        // A byte-order mark is no part of the first code.
        if (text_.substr(0, 3) == "\xEF\xBB\xBF") pos_ = 3;
    }

    // The next group; false at the end of the text.
    bool Next(DxfGroup& group) {
        if (pos_ >= text_.size()) return false;
        const int64_t codeLine = line_ + 1;
        std::string_view codeText = NextLine();
        while (!codeText.empty() && (codeText.front() == ' ' || codeText.front() == '\t')) {
            codeText.remove_prefix(1);
        }
        while (!codeText.empty() && (codeText.back() == ' ' || codeText.back() == '\t')) {
            codeText.remove_suffix(1);
        }
        if (codeText.empty() && pos_ >= text_.size()) return false;  // blank last line
        int32_t code = 0;
        const auto [end, ec] =
            std::from_chars(codeText.data(), codeText.data() + codeText.size(), code);
        if (ec != std::errc() || end != codeText.data() + codeText.size() || code < -5 ||
            code > 1071) {
            throw ReadFailure{codeLine, "group code expected, found '" +
                                            std::string(codeText.substr(0, 40)) + "'"};
        }
        if (pos_ >= text_.size()) {
            throw ReadFailure{codeLine + 1, "unexpected end of file: value of group " +
                                                std::to_string(code) + " missing"};
        }
        group.code = static_cast<int16_t>(code);
        group.value.assign(NextLine());
        groupLine_ = codeLine;
        return true;
    }
    int64_t GroupLine() const { return groupLine_; }
    int64_t Line() const { return line_; }
    // Not known before the lines are read.
    size_t GroupsBeforeNextRecord() const { return 0; }

private:
    std::string_view NextLine() {
        const size_t end = text_.find('\n', pos_);
        std::string_view line =
            text_.substr(pos_, end == std::string_view::npos ? text_.npos : end - pos_);
        pos_ = end == std::string_view::npos ? text_.size() : end + 1;
        if (!line.empty() && line.back() == '\r') line.remove_suffix(1);
        ++line_;
        return line;
    }
    std::string_view text_;
    size_t pos_ = 0;
    int64_t line_ = 0;
    int64_t groupLine_ = 0;
};

// Groups already cut, as the text of a file would give them: group i stands on lines 2i + 1 (its
// code) and 2i + 2 (its value), so records and errors carry the lines that text would have. The
// list is the host's own, UTF-8 with good numbers, so it is neither checked nor decoded, and the
// length of each record is known before it is read.
class GroupList {
public:
    static constexpr bool kFileText = false;

    explicit GroupList(std::span<const DxfGroupText> groups) : groups_(groups) {}

    bool Next(DxfGroup& group) {
        if (next_ >= groups_.size()) return false;
        group.code = groups_[next_].code;
        group.value.assign(groups_[next_].value);
        ++next_;
        return true;
    }
    int64_t GroupLine() const { return 2 * static_cast<int64_t>(next_) - 1; }
    int64_t Line() const { return 2 * static_cast<int64_t>(next_); }
    // The groups that follow before the next group 0.
    size_t GroupsBeforeNextRecord() const {
        size_t count = 0;
        while (next_ + count < groups_.size() && groups_[next_ + count].code != 0) ++count;
        return count;
    }

private:
    std::span<const DxfGroupText> groups_;
    size_t next_ = 0;
};

// A group of a numeric code must hold one finite number and nothing else: "12abc" or "1,5"
// would be read as 12 or 1 and written back as they stand, which other readers refuse, and a
// "nan" or "inf" coordinate draws nothing sensible anywhere. A circle or arc of negative radius
// is refused too. The file is refused with the line, as for any other fault of its form.
bool IsNumericKind(DxfValueKind kind) {
    return kind == DxfValueKind::kDouble || kind == DxfValueKind::kInt16 ||
           kind == DxfValueKind::kInt32 || kind == DxfValueKind::kInt64 ||
           kind == DxfValueKind::kBool;
}

void CheckValue(const DxfRecord& record, const DxfGroup& group, int64_t codeLine) {
    if (!IsNumericKind(ValueKindOfCode(group.code))) return;
    const std::string_view text = group.value;
    const std::optional<double> number = os::ParseDouble(text);
    const bool hex = text.find_first_of("xX") != std::string_view::npos;
    if (!number || hex || !std::isfinite(*number)) {
        throw ReadFailure{codeLine + 1, "group " + std::to_string(group.code) + ": '" +
                                            std::string(text.substr(0, 40)) + "' is not a number"};
    }
    if (group.code == 40 && *number < 0 && (record.type == "CIRCLE" || record.type == "ARC")) {
        throw ReadFailure{codeLine + 1,
                          record.type + " with a negative radius (" + std::string(text) + ")"};
    }
}

struct Section {
    std::string name;
    int64_t line = 0;
    std::vector<DxfRecord> records;
};

// Reads every section of the file; checks the SECTION / ENDSEC / EOF frame. `scanner` gives the
// groups, from a text or from a list.
template <typename Scanner>
std::vector<Section> ReadSections(Scanner& scanner, bool& cp1252) {
    std::vector<Section> sections;
    DxfGroup group;
    bool sawEof = false;
    cp1252 = true;
    while (scanner.Next(group)) {
        if (group.code == 999) continue;  // a comment
        if (group.code != 0) {
            throw ReadFailure{scanner.GroupLine(), "group 0 SECTION expected, found group " +
                                                       std::to_string(group.code)};
        }
        if (group.value == "EOF") {
            sawEof = true;
            break;
        }
        if (group.value != "SECTION") {
            throw ReadFailure{scanner.GroupLine(), "SECTION expected, found '" + group.value + "'"};
        }
        Section& section = sections.emplace_back();
        section.line = scanner.GroupLine();
        if (!scanner.Next(group) || group.code != 2) {
            throw ReadFailure{scanner.GroupLine(), "section name (group 2) expected"};
        }
        section.name = group.value;
        bool ended = false;
        bool inHeader = section.name == "HEADER";
        DxfRecord* record = nullptr;
        if (inHeader) {
            record = &section.records.emplace_back();
            record->line = section.line;
            record->groups.reserve(scanner.GroupsBeforeNextRecord());
        }
        while (scanner.Next(group)) {
            if (group.code == 0) {
                if (group.value == "ENDSEC") {
                    ended = true;
                    break;
                }
                if (group.value == "EOF" || group.value == "SECTION") {
                    throw ReadFailure{scanner.GroupLine(),
                                      "section " + section.name + " not ended by ENDSEC"};
                }
                if (inHeader) {
                    throw ReadFailure{scanner.GroupLine(), "unexpected record in the header"};
                }
                record = &section.records.emplace_back();
                record->type = std::move(group.value);
                record->line = scanner.GroupLine();
                record->groups.reserve(scanner.GroupsBeforeNextRecord());
                continue;
            }
            if (!record) {
                const bool structured = section.name == "CLASSES" || section.name == "TABLES" ||
                                        section.name == "BLOCKS" || section.name == "ENTITIES" ||
                                        section.name == "OBJECTS";
                if (structured) {
                    throw ReadFailure{scanner.GroupLine(),
                                      "group 0 expected at the start of a record"};
                }
                // Sections such as the thumbnail hold groups without records.
                record = &section.records.emplace_back();
                record->line = scanner.GroupLine();
            }
            if (inHeader && group.code == 9 && group.value == "$ACADVER") {
                // The version decides the encoding of the whole file.
                DxfGroup version;
                record->groups.push_back(std::move(group));
                if (scanner.Next(version)) {
                    cp1252 = VersionFromName(version.value) < AcDb::kDHL_1021;
                    record->groups.push_back(std::move(version));
                }
                continue;
            }
            if constexpr (Scanner::kFileText) CheckValue(*record, group, scanner.GroupLine());
            record->groups.push_back(std::move(group));
        }
        if (!ended) {
            throw ReadFailure{scanner.Line(), "unexpected end of file in section " + section.name};
        }
    }
    if (!sawEof) throw ReadFailure{scanner.Line(), "unexpected end of file: EOF missing"};
    return sections;
}

// Text of files before 2007 is code page 1252; the database keeps UTF-8.
void RecodeToUtf8(std::vector<Section>& sections) {
    for (Section& section : sections) {
        for (DxfRecord& record : section.records) {
            for (DxfGroup& g : record.groups) {
                bool high = false;
                for (const char c : g.value) high |= (static_cast<unsigned char>(c) >= 0x80);
                if (high) g.value = os::WideToUtf8(os::Cp1252ToWide(g.value));
            }
        }
    }
}

class Loader {
public:
    explicit Loader(AcDbDatabase& db) : db_(db), state_(db.zunState()) {}

    void Load(std::vector<Section>& sections) {
        for (Section& section : sections) {
            if (section.name == "HEADER") {
                LoadHeader(section);
            } else if (section.name == "CLASSES") {
                state_.classes = std::move(section.records);
            } else if (section.name == "TABLES") {
                LoadTables(section);
            } else if (section.name == "BLOCKS") {
                LoadBlocks(section);
            } else if (section.name == "ENTITIES") {
                LoadEntities(section);
            } else if (section.name == "OBJECTS") {
                LoadObjects(section);
            } else {
                state_.keptSections.push_back({section.name, std::move(section.records)});
            }
        }
        FinishComplex(0);
        Complete();
    }

private:
    void LoadHeader(Section& section) {
        if (section.records.empty()) return;
        std::vector<DxfGroup>& groups = section.records[0].groups;
        const auto names = static_cast<size_t>(std::count_if(
            groups.begin(), groups.end(), [](const DxfGroup& g) { return g.code == 9; }));
        state_.header.reserve(state_.header.size() + names);
        state_.headerIndex.reserve(state_.headerIndex.size() + names);
        HeaderVariable* current = nullptr;
        for (DxfGroup& g : groups) {
            if (g.code == 9) {
                current = &state_.HeaderFor(g.value);
                current->groups.clear();
                continue;
            }
            if (current) current->groups.push_back(std::move(g));
        }
        if (const HeaderVariable* v = state_.FindHeader("ACADVER"); v && !v->groups.empty()) {
            state_.version = VersionFromName(v->groups[0].value);
        } else {
            state_.version = AcDb::kDHL_1009;
        }
        if (const HeaderVariable* v = state_.FindHeader("HANDSEED"); v && !v->groups.empty()) {
            handSeed_ = v->groups[0].asHandle();
        }
    }

    // The object for a record, filled from it and put into the database under its handle.
    AcDbObject* MakeObject(DxfRecord& record, const std::string& type) {
        AcDbObject* object = CreateObjectForDxfType(type);
        if (!object) {
            if (isEntitySection_) {
                auto* unknown = new UnknownEntity;
                unknown->setTypeName(type);
                object = unknown;
            } else {
                auto* unknown = new UnknownObject;
                unknown->setTypeName(type);
                object = unknown;
            }
        }
        uint64_t handle = 0;
        for (const DxfGroup& g : record.groups) {
            if (g.code == kHandleCode || (g.code == kDimStyleHandleCode && type == "DIMSTYLE")) {
                handle = g.asHandle();
                break;
            }
            if (g.code == 100) break;
        }
        if (handle == 0 && state_.version <= AcDb::kDHL_1009) {
            // Old drawings give the handle anywhere in the record.
            if (const DxfGroup* g = record.find(kHandleCode)) handle = g->asHandle();
        }
        state_.Adopt(object, handle);
        ReadObjectRecord(state_, *object, record);
        object->zunSetSourceRecord(std::make_unique<DxfRecord>(std::move(record)));
        object->zunClearModified();
        return object;
    }

    void LoadTables(Section& section) {
        AcDbSymbolTable* table = nullptr;
        std::vector<DxfRecord>* kept = nullptr;
        for (DxfRecord& record : section.records) {
            if (record.type == "TABLE") {
                const std::string type = "TABLE:" + record.valueOf(2);
                table = nullptr;
                kept = nullptr;
                if (AcDbObject* probe = CreateObjectForDxfType(type)) {
                    delete probe;
                    table = AcDbSymbolTable::cast(MakeObject(record, type));
                    state_.tables.push_back(table->objectId());
                } else {
                    // A table the host does not know is kept as it is.
                    ReserveHandle(record);
                    kept = &state_.keptTables.emplace_back();
                    kept->push_back(std::move(record));
                }
                continue;
            }
            if (record.type == "ENDTAB") {
                table = nullptr;
                kept = nullptr;
                continue;
            }
            if (kept) {
                ReserveHandle(record);
                kept->push_back(std::move(record));
                continue;
            }
            if (!table) throw ReadFailure{record.line, "table record outside a table"};
            const int64_t line = record.line;
            const std::string type = record.type;
            AcDbObject* object = MakeObject(record, type);
            auto* symbol = AcDbSymbolTableRecord::cast(object);
            if (!symbol) {
                throw ReadFailure{
                    line, "record " + type + " does not belong in table " + table->zunTableName()};
            }
            symbol->zunSetOwnerRaw(table->objectId());
            table->zunAddRecordRaw(symbol->objectId(), symbol->getName());
        }
    }

    AcDbBlockTableRecord* BlockNamed(const std::wstring& name) {
        AcDbObjectId id = FindRecord(state_.blockTable, name);
        return id.isNull() ? nullptr : AcDbBlockTableRecord::cast(id.slot()->object.get());
    }

    // Drawings without a block record table get the host's own, which is not written back.
    AcDbBlockTable* BlockTable() {
        if (!state_.blockTable.isNull()) {
            return AcDbBlockTable::cast(state_.blockTable.slot()->object.get());
        }
        BindWellKnownObjects(state_);
        if (!state_.blockTable.isNull()) {
            return AcDbBlockTable::cast(state_.blockTable.slot()->object.get());
        }
        auto* table = new AcDbBlockTable;
        state_.blockTable = state_.Adopt(table);
        state_.blockTableWritten = state_.version > AcDb::kDHL_1009;
        if (state_.blockTableWritten) state_.tables.push_back(state_.blockTable);
        return table;
    }

    AcDbBlockTableRecord* EnsureBlock(const std::wstring& name) {
        if (AcDbBlockTableRecord* block = BlockNamed(name)) return block;
        AcDbBlockTable* table = BlockTable();
        auto* block = new AcDbBlockTableRecord;
        block->setName(name.c_str());
        const AcDbObjectId id = state_.Adopt(block);
        block->zunSetOwnerRaw(table->objectId());
        table->zunAddRecordRaw(id, block->getName());
        if (state_.version > AcDb::kDHL_1009) block->zunMarkModified();
        return block;
    }

    static std::wstring SpaceName(std::wstring name) {
        const std::wstring upper = ToUpperWide(name);
        if (upper == L"$MODEL_SPACE") return L"*Model_Space";
        if (upper == L"$PAPER_SPACE") return L"*Paper_Space";
        return name;
    }

    void LoadBlocks(Section& section) {
        BlockTable();
        AcDbBlockTableRecord* block = nullptr;
        std::unique_ptr<DxfRecord> begin;
        isEntitySection_ = true;
        for (DxfRecord& record : section.records) {
            if (record.type == "BLOCK") {
                FinishComplex(record.line);
                if (block) throw ReadFailure{record.line, "BLOCK inside a block (ENDBLK missing)"};
                const std::wstring name = SpaceName(Utf8ToWide(record.valueOf(2)));
                block = nullptr;
                if (const DxfGroup* owner = record.find(kOwnerCode)) {
                    ObjectSlot* slot = state_.SlotOf(owner->asHandle(), false);
                    if (slot && slot->object)
                        block = AcDbBlockTableRecord::cast(slot->object.get());
                }
                if (!block) block = EnsureBlock(name);
                ReserveHandle(record);
                AcGePoint3d origin;
                for (const DxfGroup& g : record.groups) {
                    if (g.code == 10) origin.x = g.asDouble();
                    if (g.code == 20) origin.y = g.asDouble();
                    if (g.code == 30) origin.z = g.asDouble();
                }
                block->zunSetBlockFields(
                    origin, Utf8ToWide(record.valueOf(1)), Utf8ToWide(record.valueOf(4)),
                    static_cast<int16_t>(record.find(70) ? record.find(70)->asInt() : 0));
                begin = std::make_unique<DxfRecord>(std::move(record));
                continue;
            }
            if (record.type == "ENDBLK") {
                FinishComplex(record.line);
                if (!block) throw ReadFailure{record.line, "ENDBLK without BLOCK"};
                ReserveHandle(record);
                block->zunSetBlockRecords(std::move(begin),
                                          std::make_unique<DxfRecord>(std::move(record)));
                block = nullptr;
                continue;
            }
            if (!block) throw ReadFailure{record.line, "entity outside a block"};
            LoadEntity(record, block);
        }
        if (block) throw ReadFailure{section.line, "block not ended by ENDBLK"};
        FinishComplex(0);
        isEntitySection_ = false;
    }

    void ReserveHandle(const DxfRecord& record) {
        if (const DxfGroup* h = record.find(kHandleCode)) state_.SlotOf(h->asHandle(), true);
    }

    void LoadEntities(Section& section) {
        BlockTable();
        AcDbBlockTableRecord* model = EnsureBlock(L"*Model_Space");
        AcDbBlockTableRecord* paper = EnsureBlock(L"*Paper_Space");
        isEntitySection_ = true;
        for (DxfRecord& record : section.records) {
            AcDbBlockTableRecord* owner = model;
            bool ownerFound = false;
            for (const DxfGroup& g : record.groups) {
                if (g.code == 100) break;
                if (g.code == kOwnerCode) {
                    ObjectSlot* slot = state_.SlotOf(g.asHandle(), false);
                    if (slot && slot->object) {
                        if (auto* b = AcDbBlockTableRecord::cast(slot->object.get())) {
                            owner = b;
                            ownerFound = true;
                        }
                    }
                    break;
                }
            }
            if (!ownerFound) {
                const DxfGroup* space = record.find(67);
                if (space && space->asInt() == 1) owner = paper;
            }
            LoadEntity(record, owner);
        }
        FinishComplex(0);
        isEntitySection_ = false;
    }

    void LoadEntity(DxfRecord& record, AcDbBlockTableRecord* block) {
        const std::string type = record.type;
        const int64_t line = record.line;
        if (type == "VERTEX" || type == "ATTRIB" || type == "SEQEND") {
            if (!complex_) {
                if (type == "SEQEND") throw ReadFailure{line, "SEQEND without POLYLINE or INSERT"};
                throw ReadFailure{line, type + " outside a POLYLINE or INSERT"};
            }
            const bool vertex3d = type == "VERTEX" && AcDb3dPolyline::cast(complex_);
            AcDbObject* object = MakeObject(record, vertex3d ? "VERTEX:3D" : type);
            object->zunSetOwnerRaw(complex_->objectId());
            if (type == "SEQEND") {
                seqend_ = object->objectId();
                FinishComplex(line);
            } else {
                subentities_.push_back(object->objectId());
            }
            return;
        }
        FinishComplex(line);
        std::string kind = type;
        if (type == "POLYLINE") {
            // 3D polylines and meshes (flags 8, 16, 64) keep 3D vertices.
            const int32_t flags = record.find(70) ? record.find(70)->asInt() : 0;
            if (flags & (8 | 16 | 64)) kind = "POLYLINE:3D";
        }
        AcDbObject* object = MakeObject(record, kind);
        if (const auto* spline = AcDbSpline::cast(object); spline && !spline->zunDataAgree()) {
            throw ReadFailure{line, "SPLINE of degree " + std::to_string(spline->degree()) +
                                        " with " + std::to_string(spline->zunKnotCount()) +
                                        " knots and " + std::to_string(spline->numControlPoints()) +
                                        " control points: they do not agree"};
        }
        object->zunSetOwnerRaw(block->objectId());
        block->zunAppendRaw(object->objectId());
        state_.lastEntity = object->objectId();
        if (auto* entity = AcDbEntity::cast(object);
            entity && block->objectId() == state_.paperSpace) {
            entity->zunSetPaperSpace(true);
        }
        const bool polyline = type == "POLYLINE";
        const DxfGroup* follows = object->zunSourceRecord()->find(66);
        const bool attributes = type == "INSERT" && follows && follows->asInt() == 1;
        if (polyline || attributes) {
            complex_ = AcDbEntity::cast(object);
            complexLine_ = line;
        }
    }

    // Ends the vertices or attributes being collected; a missing SEQEND is forgiven at the end
    // of the block only when no vertex was lost.
    void FinishComplex(int64_t line) {
        if (!complex_) return;
        if (seqend_.isNull() && line != 0 && !subentities_.empty()) {
            // Another entity follows without SEQEND: the vertices so far are kept.
        }
        if (auto* poly = dynamic_cast<AcDbOldPolyline*>(complex_)) {
            poly->zunSetSubentities(std::move(subentities_), seqend_);
        } else if (auto* insert = AcDbBlockReference::cast(complex_)) {
            insert->zunSetSubentities(std::move(subentities_), seqend_);
        }
        complex_ = nullptr;
        subentities_.clear();
        seqend_ = AcDbObjectId();
    }

    void LoadObjects(Section& section) {
        for (DxfRecord& record : section.records) {
            const std::string type = record.type;
            AcDbObject* object = MakeObject(record, type);
            state_.objects.push_back(object->objectId());
            if (state_.namedObjects.isNull() && AcDbDictionary::cast(object)) {
                state_.namedObjects = object->objectId();
            }
        }
    }

    // After all sections: the well-known ids, a table for each kind the host relies on, the
    // handle seed.
    void Complete() {
        BindWellKnownObjects(state_);
        BlockTable();
        EnsureBlock(L"*Model_Space");
        EnsureBlock(L"*Paper_Space");
        BindWellKnownObjects(state_);
        EnsureTable<AcDbLayerTable>(state_.layerTable);
        EnsureTable<AcDbLinetypeTable>(state_.linetypeTable);
        EnsureTable<AcDbTextStyleTable>(state_.styleTable);
        EnsureTable<AcDbRegAppTable>(state_.appidTable);
        BindWellKnownObjects(state_);
        if (FindRecord(state_.layerTable, L"0").isNull()) EnsureLayer(&db_, L"0");
        EnsureNamedObjects();
        if (handSeed_ > state_.nextHandle) state_.nextHandle = handSeed_;
    }

    // A file without an objects section (as old releases wrote) still gets the dictionary at the
    // root of every drawing's objects, which the module keeps its image settings in. It is the
    // first object, as readers expect.
    void EnsureNamedObjects() {
        if (!state_.namedObjects.isNull()) return;
        state_.namedObjects = state_.Adopt(new AcDbDictionary);
        state_.objects.insert(state_.objects.begin(), state_.namedObjects);
    }

    template <typename T>
    void EnsureTable(AcDbObjectId& id) {
        if (!id.isNull()) return;
        auto* table = new T;
        id = state_.Adopt(table);
        state_.tables.push_back(id);
    }

    AcDbDatabase& db_;
    DatabaseState& state_;
    uint64_t handSeed_ = 0;
    bool isEntitySection_ = false;
    AcDbEntity* complex_ = nullptr;
    int64_t complexLine_ = 0;
    std::vector<AcDbObjectId> subentities_;
    AcDbObjectId seqend_;
};

void ResetDatabase(AcDbDatabase& database) {
    DatabaseState& state = database.zunState();
    for (auto& slot : state.slots) slot.object.reset();
    for (auto& slot : state.slots) ForgetSlot(&slot);
    AcDbDatabase* self = state.self;
    auto reactors = std::move(state.reactors);
    DxfReadError error = state.lastError;
    state = DatabaseState();
    state.self = self;
    state.reactors = std::move(reactors);
    state.lastError = error;
}

template <typename Scanner>
Acad::ErrorStatus ReadDxfGroups(AcDbDatabase& database, Scanner& scanner, DxfReadError* error) {
    DxfReadError failure;
    try {
        ResetDatabase(database);
        bool cp1252 = true;
        std::vector<Section> sections = ReadSections(scanner, cp1252);
        if (Scanner::kFileText && cp1252) RecodeToUtf8(sections);
        Loader(database).Load(sections);
        database.zunState().modified = false;
    } catch (const ReadFailure& f) {
        failure = {Acad::eDxfReadAborted, f.line,
                   "line " + std::to_string(f.line) + ": " + f.message};
    } catch (const std::bad_alloc&) {
        failure = {Acad::eOutOfMemory, 0, "out of memory"};
    }
    if (failure.status != Acad::eOk) {
        ResetDatabase(database);
        BuildDefaultDrawing(database);
    }
    database.zunState().lastError = failure;
    if (error) *error = failure;
    return failure.status;
}

}  // namespace

Acad::ErrorStatus ReadDxfText(AcDbDatabase& database, std::string_view text, DxfReadError* error) {
    GroupScanner scanner(text);
    return ReadDxfGroups(database, scanner, error);
}

Acad::ErrorStatus ReadDxfGroups(AcDbDatabase& database, std::span<const DxfGroupText> groups,
                                DxfReadError* error) {
    GroupList list(groups);
    return ReadDxfGroups(database, list, error);
}

Acad::ErrorStatus ReadDxf(AcDbDatabase& database, const std::string& path, DxfReadError* error) {
    std::string text;
    if (const std::error_code ec = os::ReadFileContents(path, text)) {
        DxfReadError failure{Acad::eFileNotFound, 0, path + ": " + ec.message()};
        database.zunState().lastError = failure;
        if (error) *error = failure;
        return failure.status;
    }
    const Acad::ErrorStatus status = ReadDxfText(database, text, error);
    if (status == Acad::eOk) database.zunState().fileName = FullDrawingName(os::Utf8ToWide(path));
    return status;
}

std::wstring FullDrawingName(std::wstring_view name) {
    const std::filesystem::path native = os::NativePath(name);
    if (name.empty() || native.is_absolute()) return std::wstring(name);
    std::error_code error;
    const std::filesystem::path full = std::filesystem::absolute(native, error);
    return error ? std::wstring(name) : os::WidePath(full.lexically_normal());
}

}  // namespace zun::cad
