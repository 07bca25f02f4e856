// Symbol tables and their records. A table keeps its records in file order with an index by
// upper-cased name; a record's name may change, and the index follows. Records read from a file
// keep the groups the host does not model (plot styles, materials, view settings); a changed
// record is written from its fields.
#include <algorithm>

#include "platform/cad/database_internal.h"
#include "platform/cad/dxf_entity_groups.h"

using zun::cad::DxfGroup;

namespace {

// The groups of the common part of every record: the name (2) and the flags (70). True when `g`
// was one of them, which it then sets.
bool ReadNameOrFlags(const DxfGroup& g, std::wstring& name, int16_t& flags) {
    if (g.code == 2)
        name = g.asWide();
    else if (g.code == 70)
        flags = static_cast<int16_t>(g.asInt());
    else
        return false;
    return true;
}

// Replays the groups of a record's own part (after the common part), for records that the host
// writes as they were read even when the table around them changed.
// `tableHead`: the source is a table's head, whose name the writer gave before the handle.
bool ReplaySource(const AcDbObject& object, AcDbDxfFiler* filer, int16_t countCode, int32_t count,
                  const std::wstring* name = nullptr, bool tableHead = false) {
    const zun::cad::DxfRecord* source = object.zunSourceRecord();
    if (!source) return false;
    size_t i = 0;
    const auto& g = source->groups;
    bool owner = false;
    while (i < g.size()) {
        if (g[i].code == 5 || g[i].code == 105 || (tableHead && g[i].code == 2)) {
            ++i;
        } else if (g[i].code == 102 && !g[i].value.empty() && g[i].value[0] == '{') {
            while (i < g.size() && !(g[i].code == 102 && g[i].value == "}")) ++i;
            if (i < g.size()) ++i;
        } else if (g[i].code == 330 && !owner) {
            owner = true;
            ++i;
        } else {
            break;
        }
    }
    for (; i < g.size() && g[i].code < 1000; ++i) {
        if (g[i].code == countCode) {
            filer->writeInt16(countCode, static_cast<int16_t>(count));
        } else if (name && g[i].code == 2) {
            filer->writeString(2, name->c_str());
        } else {
            filer->writeRaw(g[i]);
        }
    }
    return true;
}

}  // namespace

// ---------------------------------------------------------------------------------------------
// Tables

Acad::ErrorStatus AcDbSymbolTable::getAt(const ACHAR* name, AcDbObjectId& id,
                                         bool getErased) const {
    id = AcDbObjectId();
    if (!name) return Acad::eInvalidInput;
    const auto it = byName_.find(zun::cad::ToUpperWide(name));
    if (it == byName_.end()) return Acad::eKeyNotFound;
    if (it->second.isErased() && !getErased) return Acad::eKeyNotFound;
    id = it->second;
    return Acad::eOk;
}

Acad::ErrorStatus AcDbSymbolTable::getAt(const ACHAR* name, AcDbSymbolTableRecord*& record,
                                         AcDb::OpenMode mode, bool openErased) const {
    record = nullptr;
    AcDbObjectId id;
    const Acad::ErrorStatus status = getAt(name, id, openErased);
    if (status != Acad::eOk) return status;
    return acdbOpenObject(record, id, mode, openErased);
}

bool AcDbSymbolTable::has(const ACHAR* name) const {
    AcDbObjectId id;
    return getAt(name, id) == Acad::eOk;
}

bool AcDbSymbolTable::has(AcDbObjectId id) const {
    return !id.isErased() && std::find(records_.begin(), records_.end(), id) != records_.end();
}

Acad::ErrorStatus AcDbSymbolTable::add(AcDbObjectId& id, AcDbSymbolTableRecord* record) {
    id = AcDbObjectId();
    if (!record) return Acad::eNullObjectPointer;
    if (!record->isKindOf(recordClass())) return Acad::eWrongObjectType;
    if (!isWriteEnabled()) return Acad::eNotOpenForWrite;
    AcDbDatabase* db = database();
    if (!db) return Acad::eNoDatabase;
    const std::wstring name = record->getName();
    if (name.empty()) return Acad::eInvalidSymbolTableName;
    // A name may not hold the characters the drawing file uses as separators.
    if (name.find_first_of(L"<>/\\\":;?*|,=`") != std::wstring::npos &&
        !(name[0] == L'*' && name.find_first_of(L"<>/\\\":;?|,=`", 1) == std::wstring::npos)) {
        return Acad::eInvalidSymbolTableName;
    }
    if (has(name.c_str())) return Acad::eDuplicateRecordName;
    const Acad::ErrorStatus status = db->addAcDbObject(id, record);
    if (status != Acad::eOk) return status;
    // Records live in their table, not in the objects section.
    auto& objects = db->zunState().objects;
    if (!objects.empty() && objects.back() == id) objects.pop_back();
    record->zunSetOwnerRaw(objectId());
    zunAddRecordRaw(id, name);
    assertWriteEnabled(false);
    return Acad::eOk;
}

void AcDbSymbolTable::zunAddRecordRaw(AcDbObjectId id, const std::wstring& name) {
    records_.push_back(id);
    const std::wstring key = zun::cad::ToUpperWide(name);
    auto it = byName_.find(key);
    // A name read twice keeps the first record; an erased one gives way.
    if (it == byName_.end() || it->second.isErased()) byName_[key] = id;
}

void AcDbSymbolTable::zunRename(AcDbObjectId id, const std::wstring& oldName,
                                const std::wstring& newName) {
    const auto it = byName_.find(zun::cad::ToUpperWide(oldName));
    if (it != byName_.end() && it->second == id) byName_.erase(it);
    byName_[zun::cad::ToUpperWide(newName)] = id;
}

Acad::ErrorStatus AcDbSymbolTable::newIterator(AcDbSymbolTableIterator*& iterator, bool atBeginning,
                                               bool skipDeleted) const {
    iterator = new AcDbSymbolTableIterator(this, skipDeleted);
    iterator->start(atBeginning, skipDeleted);
    return Acad::eOk;
}

Acad::ErrorStatus AcDbSymbolTable::dxfInFields(AcDbDxfFiler* filer) {
    return filer->filerStatus();
}

Acad::ErrorStatus AcDbSymbolTable::dxfOutFields(AcDbDxfFiler* filer) const {
    int32_t count = 0;
    for (const AcDbObjectId& id : records_) count += id.isErased() ? 0 : 1;
    // The name stands before the handle; the writer of the record gives it.
    if (ReplaySource(*this, filer, 70, count, nullptr, true)) return filer->filerStatus();
    filer->writeSubclassMarker("AcDbSymbolTable");
    filer->writeInt16(70, static_cast<int16_t>(count));
    if (std::string_view(zunTableName()) == "DIMSTYLE") {
        filer->writeSubclassMarker("AcDbDimStyleTable");
        filer->writeInt16(71, 0);
    }
    return filer->filerStatus();
}

AcDbSymbolTableIterator::AcDbSymbolTableIterator(const AcDbSymbolTable* table, bool skipDeleted)
    : records_(table->zunRecords()) {
    skip(skipDeleted);
}

void AcDbSymbolTableIterator::start(bool atBeginning, bool skipDeleted) {
    index_ = atBeginning ? 0 : (records_.empty() ? 0 : records_.size() - 1);
    skip(skipDeleted);
}

bool AcDbSymbolTableIterator::done() const {
    return index_ >= records_.size();
}

void AcDbSymbolTableIterator::step(bool forward, bool skipDeleted) {
    if (done()) return;
    if (forward) {
        ++index_;
    } else {
        index_ = index_ == 0 ? records_.size() : index_ - 1;
    }
    skip(skipDeleted);
}

void AcDbSymbolTableIterator::skip(bool skipDeleted) {
    while (skipDeleted && index_ < records_.size() && records_[index_].isErased()) ++index_;
}

Acad::ErrorStatus AcDbSymbolTableIterator::getRecordId(AcDbObjectId& id) const {
    if (done()) return Acad::eIteratorDone;
    id = records_[index_];
    return Acad::eOk;
}

Acad::ErrorStatus AcDbSymbolTableIterator::getRecord(AcDbSymbolTableRecord*& record,
                                                     AcDb::OpenMode mode, bool openErased) const {
    record = nullptr;
    if (done()) return Acad::eIteratorDone;
    return acdbOpenObject(record, records_[index_], mode, openErased);
}

// ---------------------------------------------------------------------------------------------
// Records

Acad::ErrorStatus AcDbSymbolTableRecord::getName(const ACHAR*& name) const {
    name = name_.c_str();
    return Acad::eOk;
}

Acad::ErrorStatus AcDbSymbolTableRecord::getName(std::wstring& name) const {
    name = name_;
    return Acad::eOk;
}

Acad::ErrorStatus AcDbSymbolTableRecord::setName(const ACHAR* name) {
    if (!name || !*name) return Acad::eInvalidInput;
    if (!assertWriteEnabled(false)) return Acad::eNotOpenForWrite;
    const std::wstring old = name_;
    name_ = name;
    AcDbObjectId owner = ownerId();
    if (owner.slot() && owner.slot()->object) {
        if (auto* table = AcDbSymbolTable::cast(owner.slot()->object.get())) {
            table->zunRename(objectId(), old, name_);
        }
    }
    return Acad::eOk;
}

Acad::ErrorStatus AcDbSymbolTableRecord::dxfInFields(AcDbDxfFiler* filer) {
    // The flags end the common part.
    while (const DxfGroup* g = filer->next()) {
        if (ReadNameOrFlags(*g, name_, flags_) && g->code == 70) return filer->filerStatus();
    }
    return filer->filerStatus();
}

Acad::ErrorStatus AcDbSymbolTableRecord::dxfOutFields(AcDbDxfFiler* filer) const {
    // Records whose fields the host does not model are written as read, under their name.
    const bool opaque = AcDbViewTableRecord::cast(this) || AcDbViewportTableRecord::cast(this) ||
                        AcDbRegAppTableRecord::cast(this) || AcDbDimStyleTableRecord::cast(this);
    if (opaque && ReplaySource(*this, filer, -9999, 0, &name_)) return filer->filerStatus();
    filer->writeSubclassMarker("AcDbSymbolTableRecord");
    filer->writeSubclassMarker(zunSubclass());
    filer->writeString(2, name_.c_str());
    filer->writeInt16(70, flags_);
    return filer->filerStatus();
}

Acad::ErrorStatus AcCmColor::setColorIndex(int16_t index) {
    if (index < 0 || index > 257) return Acad::eInvalidInput;
    index_ = index;
    trueColor_ = false;
    return Acad::eOk;
}

Acad::ErrorStatus AcCmColor::setRGB(uint8_t red, uint8_t green, uint8_t blue) {
    trueColor_ = true;
    rgb_ = (uint32_t(red) << 16) | (uint32_t(green) << 8) | blue;
    return Acad::eOk;
}

void AcDbLayerTableRecord::setColor(const AcCmColor& color) {
    if (assertWriteEnabled(false)) color_ = color;
}
void AcDbLayerTableRecord::setIsOff(bool off) {
    if (assertWriteEnabled(false)) off_ = off;
}
Acad::ErrorStatus AcDbLayerTableRecord::setIsFrozen(bool frozen) {
    if (!assertWriteEnabled(false)) return Acad::eNotOpenForWrite;
    flags_ = static_cast<int16_t>(frozen ? flags_ | 1 : flags_ & ~1);
    return Acad::eOk;
}
void AcDbLayerTableRecord::setIsLocked(bool locked) {
    if (assertWriteEnabled(false)) flags_ = static_cast<int16_t>(locked ? flags_ | 4 : flags_ & ~4);
}
Acad::ErrorStatus AcDbLayerTableRecord::setIsPlottable(bool plottable) {
    if (!assertWriteEnabled(false)) return Acad::eNotOpenForWrite;
    plottable_ = plottable;
    return Acad::eOk;
}
void AcDbLayerTableRecord::setLinetypeObjectId(AcDbObjectId id) {
    if (assertWriteEnabled(false)) linetype_ = id;
}
Acad::ErrorStatus AcDbLayerTableRecord::setLineWeight(AcDb::LineWeight weight) {
    if (!assertWriteEnabled(false)) return Acad::eNotOpenForWrite;
    lineWeight_ = weight;
    return Acad::eOk;
}

AcDbObjectId AcDbLayerTableRecord::linetypeObjectId() const {
    if (!linetype_.isNull() || linetypeName_.empty()) return linetype_;
    AcDbDatabase* db = database();
    return db ? zun::cad::FindRecord(db->linetypeTableId(), linetypeName_) : AcDbObjectId();
}

Acad::ErrorStatus AcDbLayerTableRecord::dxfInFields(AcDbDxfFiler* filer) {
    while (const DxfGroup* g = filer->next()) {
        if (ReadNameOrFlags(*g, name_, flags_)) continue;
        switch (g->code) {
            case 62: {
                const int32_t c = g->asInt();
                off_ = c < 0;
                color_.setColorIndex(static_cast<int16_t>(std::min(std::abs(c), 256)));
                break;
            }
            case 6:
                linetypeName_ = g->asWide();
                break;
            case 290:
                plottable_ = g->asInt() != 0;
                break;
            case 370:
                lineWeight_ = AcDb::LineWeight(g->asInt());
                break;
            default:
                break;
        }
    }
    return filer->filerStatus();
}

Acad::ErrorStatus AcDbLayerTableRecord::dxfOutFields(AcDbDxfFiler* filer) const {
    AcDbSymbolTableRecord::dxfOutFields(filer);
    const int16_t index =
        color_.colorIndex() == 0 || color_.colorIndex() > 255 ? 7 : color_.colorIndex();
    filer->writeInt16(62, off_ ? static_cast<int16_t>(-index) : index);
    std::wstring linetype = L"Continuous";
    if (linetype_.slot() && linetype_.slot()->object) {
        if (auto* r = AcDbSymbolTableRecord::cast(linetype_.slot()->object.get()))
            linetype = r->getName();
    } else if (!linetypeName_.empty()) {
        linetype = linetypeName_;
    }
    filer->writeString(6, linetype.c_str());
    if (filer->includesSubclassMarkers()) {
        if (!plottable_) filer->writeInt16(290, 0);
        filer->writeInt16(370, static_cast<int16_t>(lineWeight_));
    }
    return filer->filerStatus();
}

Acad::ErrorStatus AcDbLinetypeTableRecord::setComments(const ACHAR* text) {
    if (!assertWriteEnabled(false)) return Acad::eNotOpenForWrite;
    comments_ = text ? text : L"";
    return Acad::eOk;
}
Acad::ErrorStatus AcDbLinetypeTableRecord::setPatternLength(double length) {
    if (!assertWriteEnabled(false)) return Acad::eNotOpenForWrite;
    patternLength_ = length;
    return Acad::eOk;
}
Acad::ErrorStatus AcDbLinetypeTableRecord::setNumDashes(int32_t count) {
    if (count < 0) return Acad::eInvalidInput;
    if (!assertWriteEnabled(false)) return Acad::eNotOpenForWrite;
    dashes_.resize(static_cast<size_t>(count));
    elements_.resize(static_cast<size_t>(count));
    return Acad::eOk;
}
double AcDbLinetypeTableRecord::dashLengthAt(int32_t index) const {
    return index >= 0 && index < numDashes() ? dashes_[static_cast<size_t>(index)] : 0.0;
}
Acad::ErrorStatus AcDbLinetypeTableRecord::setDashLengthAt(int32_t index, double length) {
    if (index < 0 || index >= numDashes()) return Acad::eInvalidIndex;
    if (!assertWriteEnabled(false)) return Acad::eNotOpenForWrite;
    dashes_[static_cast<size_t>(index)] = length;
    return Acad::eOk;
}

Acad::ErrorStatus AcDbLinetypeTableRecord::dxfInFields(AcDbDxfFiler* filer) {
    zun::cad::DatabaseState* state = database() ? &database()->zunState() : nullptr;
    // The groups after a dash that describe its shape or text.
    auto readElement = [state](const DxfGroup& g, Element& e) {
        switch (g.code) {
            case 74:
                e.flags = static_cast<int16_t>(g.asInt());
                break;
            case 75:
                e.shape = static_cast<int16_t>(g.asInt());
                break;
            case 340:
                if (state) e.style = state->IdOf(g.asHandle());
                break;
            case 46:
                e.scale = g.asDouble();
                break;
            case 50:
                e.rotation = g.asDouble() * zun::cad::kPi / 180.0;
                break;
            case 44:
                e.offset.x = g.asDouble();
                break;
            case 45:
                e.offset.y = g.asDouble();
                break;
            case 9:
                e.text = g.asWide();
                break;
            default:
                break;
        }
    };
    while (const DxfGroup* g = filer->next()) {
        if (ReadNameOrFlags(*g, name_, flags_)) continue;
        switch (g->code) {
            case 3:
                comments_ = g->asWide();
                break;
            case 40:
                patternLength_ = g->asDouble();
                break;
            case 49:
                dashes_.push_back(g->asDouble());
                elements_.emplace_back();
                break;
            default:
                if (!elements_.empty()) readElement(*g, elements_.back());
                break;
        }
    }
    return filer->filerStatus();
}

Acad::ErrorStatus AcDbLinetypeTableRecord::dxfOutFields(AcDbDxfFiler* filer) const {
    AcDbSymbolTableRecord::dxfOutFields(filer);
    filer->writeString(3, comments_.c_str());
    filer->writeInt16(72, 65);
    filer->writeInt16(73, static_cast<int16_t>(dashes_.size()));
    filer->writeDouble(40, patternLength_);
    for (size_t i = 0; i < dashes_.size(); ++i) {
        filer->writeDouble(49, dashes_[i]);
        const Element* e = elementAt(static_cast<int32_t>(i));
        if (!e || e->flags == 0 || !filer->includesSubclassMarkers()) {
            if (filer->includesSubclassMarkers()) filer->writeInt16(74, 0);
            continue;
        }
        filer->writeInt16(74, e->flags);
        filer->writeInt16(75, e->shape);
        filer->writeObjectId(340, e->style);
        filer->writeDouble(46, e->scale);
        filer->writeDouble(50, e->rotation * 180.0 / zun::cad::kPi);
        filer->writeDouble(44, e->offset.x);
        filer->writeDouble(45, e->offset.y);
        if (e->flags & 2) filer->writeString(9, e->text.c_str());
    }
    return filer->filerStatus();
}

const AcDbLinetypeTableRecord::Element* AcDbLinetypeTableRecord::elementAt(int32_t index) const {
    return index >= 0 && index < static_cast<int32_t>(elements_.size()) && index < numDashes()
               ? &elements_[static_cast<size_t>(index)]
               : nullptr;
}
AcDbObjectId AcDbLinetypeTableRecord::shapeStyleAt(int32_t index) const {
    const Element* e = elementAt(index);
    return e && e->flags != 0 ? e->style : AcDbObjectId();
}
int32_t AcDbLinetypeTableRecord::shapeNumberAt(int32_t index) const {
    const Element* e = elementAt(index);
    return e ? e->shape : 0;
}
AcGeVector2d AcDbLinetypeTableRecord::shapeOffsetAt(int32_t index) const {
    const Element* e = elementAt(index);
    return e ? e->offset : AcGeVector2d();
}
double AcDbLinetypeTableRecord::shapeScaleAt(int32_t index) const {
    const Element* e = elementAt(index);
    return e ? e->scale : 1.0;
}
double AcDbLinetypeTableRecord::shapeRotationAt(int32_t index) const {
    const Element* e = elementAt(index);
    return e ? e->rotation : 0.0;
}
bool AcDbLinetypeTableRecord::shapeIsUcsOrientedAt(int32_t index) const {
    const Element* e = elementAt(index);
    return e && (e->flags & 1) != 0;
}
Acad::ErrorStatus AcDbLinetypeTableRecord::textAt(int32_t index, const ACHAR*& text) const {
    const Element* e = elementAt(index);
    if (!e || (e->flags & 2) == 0) return Acad::eInvalidIndex;
    text = e->text.c_str();
    return Acad::eOk;
}

Acad::ErrorStatus AcDbTextStyleTableRecord::setTextSize(double size) {
    if (size < 0) return Acad::eInvalidInput;
    if (!assertWriteEnabled(false)) return Acad::eNotOpenForWrite;
    textSize_ = size;
    return Acad::eOk;
}
Acad::ErrorStatus AcDbTextStyleTableRecord::setXScale(double scale) {
    if (scale <= 0) return Acad::eInvalidInput;
    if (!assertWriteEnabled(false)) return Acad::eNotOpenForWrite;
    xScale_ = scale;
    return Acad::eOk;
}
Acad::ErrorStatus AcDbTextStyleTableRecord::setObliquingAngle(double angle) {
    if (!assertWriteEnabled(false)) return Acad::eNotOpenForWrite;
    oblique_ = angle;
    return Acad::eOk;
}
Acad::ErrorStatus AcDbTextStyleTableRecord::setPriorSize(double size) {
    if (!assertWriteEnabled(false)) return Acad::eNotOpenForWrite;
    priorSize_ = size;
    return Acad::eOk;
}
void AcDbTextStyleTableRecord::setFlagBits(uint8_t bits) {
    if (assertWriteEnabled(false)) generation_ = bits;
}
Acad::ErrorStatus AcDbTextStyleTableRecord::setFileName(const ACHAR* name) {
    if (!assertWriteEnabled(false)) return Acad::eNotOpenForWrite;
    fileName_ = name ? name : L"";
    return Acad::eOk;
}
Acad::ErrorStatus AcDbTextStyleTableRecord::setBigFontFileName(const ACHAR* name) {
    if (!assertWriteEnabled(false)) return Acad::eNotOpenForWrite;
    bigFont_ = name ? name : L"";
    return Acad::eOk;
}

Acad::ErrorStatus AcDbTextStyleTableRecord::dxfInFields(AcDbDxfFiler* filer) {
    while (const DxfGroup* g = filer->next()) {
        if (ReadNameOrFlags(*g, name_, flags_)) continue;
        switch (g->code) {
            case 40:
                textSize_ = g->asDouble();
                break;
            case 41:
                xScale_ = g->asDouble();
                break;
            case 50:
                oblique_ = g->asDouble() * zun::cad::kPi / 180;
                break;
            case 71:
                generation_ = static_cast<uint8_t>(g->asInt());
                break;
            case 42:
                priorSize_ = g->asDouble();
                break;
            case 3:
                fileName_ = g->asWide();
                break;
            case 4:
                bigFont_ = g->asWide();
                break;
            default:
                break;
        }
    }
    return filer->filerStatus();
}

Acad::ErrorStatus AcDbTextStyleTableRecord::dxfOutFields(AcDbDxfFiler* filer) const {
    AcDbSymbolTableRecord::dxfOutFields(filer);
    filer->writeDouble(40, textSize_);
    filer->writeDouble(41, xScale_);
    filer->writeDouble(50, oblique_ * 180 / zun::cad::kPi);
    filer->writeInt16(71, generation_);
    filer->writeDouble(42, priorSize_);
    filer->writeString(3, fileName_.c_str());
    filer->writeString(4, bigFont_.c_str());
    return filer->filerStatus();
}

void AcDbUCSTableRecord::setOrigin(const AcGePoint3d& p) {
    if (assertWriteEnabled(false)) origin_ = p;
}
void AcDbUCSTableRecord::setXAxis(const AcGeVector3d& v) {
    if (assertWriteEnabled(false)) xAxis_ = v;
}
void AcDbUCSTableRecord::setYAxis(const AcGeVector3d& v) {
    if (assertWriteEnabled(false)) yAxis_ = v;
}

Acad::ErrorStatus AcDbUCSTableRecord::dxfInFields(AcDbDxfFiler* filer) {
    while (const DxfGroup* g = filer->next()) {
        if (ReadNameOrFlags(*g, name_, flags_)) continue;
        if (zun::cad::ReadCoordinate(*g, 10, origin_)) continue;
        if (zun::cad::ReadVector(*g, 11, xAxis_)) continue;
        zun::cad::ReadVector(*g, 12, yAxis_);
    }
    return filer->filerStatus();
}

Acad::ErrorStatus AcDbUCSTableRecord::dxfOutFields(AcDbDxfFiler* filer) const {
    AcDbSymbolTableRecord::dxfOutFields(filer);
    filer->writePoint3d(10, origin_);
    filer->writeVector3d(11, xAxis_);
    filer->writeVector3d(12, yAxis_);
    if (filer->includesSubclassMarkers()) {
        filer->writeInt16(79, 0);
        filer->writeDouble(146, 0);
    }
    return filer->filerStatus();
}
