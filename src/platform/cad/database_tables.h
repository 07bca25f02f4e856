// Symbol tables: named records looked up by name (ignoring case, as the drawing file does), each
// table owning its records. The block table's records own their entities, in drawing order.
#pragma once

#include <map>
#include <string>
#include <vector>

#include "platform/cad/database.h"

class AcDbSymbolTableRecord;
class AcDbSymbolTableIterator;
class AcDbBlockTableRecordIterator;
class AcDbSortentsTable;
class AcCmColor;

class AcDbSymbolTable : public AcDbObject {
public:
    ZUN_DECLARE_MEMBERS(AcDbSymbolTable)
    Acad::ErrorStatus getAt(const ACHAR* name, AcDbObjectId& id, bool getErased = false) const;
    // Opens the record of that name.
    Acad::ErrorStatus getAt(const ACHAR* name, AcDbSymbolTableRecord*& record, AcDb::OpenMode mode,
                            bool openErased = false) const;
    bool has(const ACHAR* name) const;
    bool has(AcDbObjectId id) const;
    // Adds a record (which must have a name the table lacks); the table must be open for write.
    Acad::ErrorStatus add(AcDbObjectId& id, AcDbSymbolTableRecord* record);
    Acad::ErrorStatus add(AcDbSymbolTableRecord* record) {
        AcDbObjectId id;
        return add(id, record);
    }
    Acad::ErrorStatus newIterator(AcDbSymbolTableIterator*& iterator, bool atBeginning = true,
                                  bool skipDeleted = true) const;
    // The record class this table holds.
    virtual AcRxClass* recordClass() const = 0;
    // The DXF name of the table ("LAYER").
    virtual const char* zunTableName() const = 0;

    // Host internals: records in file order, and the name index (upper-case UTF-8).
    const std::vector<AcDbObjectId>& zunRecords() const { return records_; }
    void zunAddRecordRaw(AcDbObjectId id, const std::wstring& name);
    void zunRename(AcDbObjectId id, const std::wstring& oldName, const std::wstring& newName);
    Acad::ErrorStatus dxfInFields(AcDbDxfFiler* filer) override;
    Acad::ErrorStatus dxfOutFields(AcDbDxfFiler* filer) const override;

private:
    std::vector<AcDbObjectId> records_;
    std::map<std::wstring, AcDbObjectId> byName_;
};

class AcDbSymbolTableIterator {
public:
    AcDbSymbolTableIterator(const AcDbSymbolTable* table, bool skipDeleted);
    void start(bool atBeginning = true, bool skipDeleted = true);
    bool done() const;
    void step(bool forward = true, bool skipDeleted = true);
    Acad::ErrorStatus getRecordId(AcDbObjectId& id) const;
    Acad::ErrorStatus getRecord(AcDbSymbolTableRecord*& record, AcDb::OpenMode mode,
                                bool openErased = false) const;
    template <typename T>
    Acad::ErrorStatus getRecord(T*& record, AcDb::OpenMode mode, bool openErased = false) const {
        AcDbObjectId id;
        if (getRecordId(id) != Acad::eOk) return Acad::eIteratorDone;
        return acdbOpenObject(record, id, mode, openErased);
    }

private:
    void skip(bool skipDeleted);
    std::vector<AcDbObjectId> records_;
    size_t index_ = 0;
};

class AcDbSymbolTableRecord : public AcDbObject {
public:
    ZUN_DECLARE_MEMBERS(AcDbSymbolTableRecord)
    Acad::ErrorStatus getName(const ACHAR*& name) const;
    Acad::ErrorStatus getName(std::wstring& name) const;
    const ACHAR* getName() const { return name_.c_str(); }
    Acad::ErrorStatus setName(const ACHAR* name);
    bool isDependent() const { return (flags_ & 16) != 0; }
    bool isResolved() const { return (flags_ & 32) != 0; }
    int16_t zunFlags() const { return flags_; }
    void zunSetFlags(int16_t flags) { flags_ = flags; }
    Acad::ErrorStatus dxfInFields(AcDbDxfFiler* filer) override;
    Acad::ErrorStatus dxfOutFields(AcDbDxfFiler* filer) const override;
    // The record's subclass marker after AcDbSymbolTableRecord ("AcDbLayerTableRecord").
    virtual const char* zunSubclass() const = 0;

protected:
    std::wstring name_;
    int16_t flags_ = 0;
};

// A colour: by layer (256), by block (0), an index 1 to 255, or a true colour.
class AcCmColor {
public:
    enum ColorMethod : int32_t { kByLayer = 0xC0, kByBlock = 0xC1, kByColor = 0xC2, kByACI = 0xC3 };
    AcCmColor() = default;
    int16_t colorIndex() const { return index_; }
    Acad::ErrorStatus setColorIndex(int16_t index);
    bool isByLayer() const { return index_ == 256 && !trueColor_; }
    bool isByBlock() const { return index_ == 0 && !trueColor_; }
    bool isByACI() const { return !trueColor_ && index_ > 0 && index_ < 256; }
    bool isByColor() const { return trueColor_; }
    Acad::ErrorStatus setRGB(uint8_t red, uint8_t green, uint8_t blue);
    uint8_t red() const { return static_cast<uint8_t>(rgb_ >> 16); }
    uint8_t green() const { return static_cast<uint8_t>(rgb_ >> 8); }
    uint8_t blue() const { return static_cast<uint8_t>(rgb_); }
    uint32_t zunRgb() const { return rgb_; }
    ColorMethod colorMethod() const {
        return trueColor_ ? kByColor : index_ == 256 ? kByLayer : index_ == 0 ? kByBlock : kByACI;
    }
    bool operator==(const AcCmColor&) const = default;

private:
    int16_t index_ = 256;
    bool trueColor_ = false;
    uint32_t rgb_ = 0;
};

class AcDbLayerTableRecord : public AcDbSymbolTableRecord {
public:
    ZUN_DECLARE_MEMBERS(AcDbLayerTableRecord)
    AcCmColor color() const { return color_; }
    void setColor(const AcCmColor& color);
    bool isOff() const { return off_; }
    void setIsOff(bool off);
    bool isFrozen() const { return (flags_ & 1) != 0; }
    Acad::ErrorStatus setIsFrozen(bool frozen);
    bool isLocked() const { return (flags_ & 4) != 0; }
    void setIsLocked(bool locked);
    bool isPlottable() const { return plottable_; }
    Acad::ErrorStatus setIsPlottable(bool plottable);
    AcDbObjectId linetypeObjectId() const;
    void setLinetypeObjectId(AcDbObjectId id);
    AcDb::LineWeight lineWeight() const { return lineWeight_; }
    Acad::ErrorStatus setLineWeight(AcDb::LineWeight weight);
    Acad::ErrorStatus dxfInFields(AcDbDxfFiler* filer) override;
    Acad::ErrorStatus dxfOutFields(AcDbDxfFiler* filer) const override;
    const char* zunSubclass() const override { return "AcDbLayerTableRecord"; }

private:
    AcCmColor color_ = [] {
        AcCmColor c;
        c.setColorIndex(7);
        return c;
    }();
    bool off_ = false;
    bool plottable_ = true;
    AcDbObjectId linetype_;
    std::wstring linetypeName_;  // as read, resolved when asked
    AcDb::LineWeight lineWeight_ = AcDb::kLnWtByLwDefault;
};

class AcDbLinetypeTableRecord : public AcDbSymbolTableRecord {
public:
    ZUN_DECLARE_MEMBERS(AcDbLinetypeTableRecord)
    Acad::ErrorStatus comments(const ACHAR*& text) const {
        text = comments_.c_str();
        return Acad::eOk;
    }
    Acad::ErrorStatus setComments(const ACHAR* text);
    double patternLength() const { return patternLength_; }
    Acad::ErrorStatus setPatternLength(double length);
    int32_t numDashes() const { return static_cast<int32_t>(dashes_.size()); }
    Acad::ErrorStatus setNumDashes(int32_t count);
    double dashLengthAt(int32_t index) const;
    Acad::ErrorStatus setDashLengthAt(int32_t index, double length);
    // The complex elements: a dash may carry a shape (its number in the style's shape file) or
    // a text in a text style, placed at the dash by an offset, scale and rotation (radians).
    // A dash without an element has a null style.
    AcDbObjectId shapeStyleAt(int32_t index) const;
    int32_t shapeNumberAt(int32_t index) const;
    AcGeVector2d shapeOffsetAt(int32_t index) const;
    double shapeScaleAt(int32_t index) const;
    double shapeRotationAt(int32_t index) const;
    bool shapeIsUcsOrientedAt(int32_t index) const;
    Acad::ErrorStatus textAt(int32_t index, const ACHAR*& text) const;
    Acad::ErrorStatus dxfInFields(AcDbDxfFiler* filer) override;
    Acad::ErrorStatus dxfOutFields(AcDbDxfFiler* filer) const override;
    const char* zunSubclass() const override { return "AcDbLinetypeTableRecord"; }

private:
    // Group 74 of an element: bit 0 absolute rotation, bit 1 a text, bit 2 a shape.
    struct Element {
        int16_t flags = 0;
        int16_t shape = 0;
        AcDbObjectId style;
        double scale = 1.0;
        double rotation = 0.0;
        AcGeVector2d offset;
        std::wstring text;
    };
    const Element* elementAt(int32_t index) const;
    std::wstring comments_;
    double patternLength_ = 0;
    std::vector<double> dashes_;
    std::vector<Element> elements_;  // one per dash read from the file
};

class AcDbTextStyleTableRecord : public AcDbSymbolTableRecord {
public:
    ZUN_DECLARE_MEMBERS(AcDbTextStyleTableRecord)
    double textSize() const { return textSize_; }
    Acad::ErrorStatus setTextSize(double size);
    double xScale() const { return xScale_; }
    Acad::ErrorStatus setXScale(double scale);
    double obliquingAngle() const { return oblique_; }
    Acad::ErrorStatus setObliquingAngle(double angle);
    double priorSize() const { return priorSize_; }
    Acad::ErrorStatus setPriorSize(double size);
    bool isShapeFile() const { return (flags_ & 1) != 0; }
    bool isVertical() const { return (flags_ & 4) != 0; }
    uint8_t flagBits() const { return generation_; }  // 2 backwards, 4 upside down
    void setFlagBits(uint8_t bits);
    Acad::ErrorStatus fileName(const ACHAR*& name) const {
        name = fileName_.c_str();
        return Acad::eOk;
    }
    Acad::ErrorStatus setFileName(const ACHAR* name);
    Acad::ErrorStatus bigFontFileName(const ACHAR*& name) const {
        name = bigFont_.c_str();
        return Acad::eOk;
    }
    Acad::ErrorStatus setBigFontFileName(const ACHAR* name);
    // The TrueType face of the style: its family name (empty for an SHX style), bold, italic,
    // character set and pitch-and-family. The face comes from the style's extended data of the
    // "ACAD" application (a 1000 name, a 1071 flag word), else from a TrueType file name.
    // `typeface` is a copy the caller frees with acutDelString.
    Acad::ErrorStatus font(ACHAR*& typeface, bool& bold, bool& italic, int32_t& charset,
                           int32_t& pitchAndFamily) const;
    Acad::ErrorStatus setFont(const ACHAR* typeface, bool bold, bool italic, int32_t charset,
                              int32_t pitchAndFamily);
    Acad::ErrorStatus dxfInFields(AcDbDxfFiler* filer) override;
    Acad::ErrorStatus dxfOutFields(AcDbDxfFiler* filer) const override;
    const char* zunSubclass() const override { return "AcDbTextStyleTableRecord"; }

private:
    std::wstring faceName_;  // set by setFont; empty: the extended data decides
    int32_t faceFlags_ = 0;  // 1071 word of setFont
    bool faceSet_ = false;
    double textSize_ = 0, xScale_ = 1, oblique_ = 0, priorSize_ = 2.5;
    uint8_t generation_ = 0;
    std::wstring fileName_ = L"txt", bigFont_;
};

// A block: its name, base point and entities in drawing order. "*Model_Space" and
// "*Paper_Space" are the two layouts' blocks.
class AcDbBlockTableRecord : public AcDbSymbolTableRecord {
public:
    ZUN_DECLARE_MEMBERS(AcDbBlockTableRecord)
    AcDbBlockTableRecord();
    ~AcDbBlockTableRecord() override;
    // Appends an entity: the record takes it into its database, makes itself the owner and puts
    // it last. The entity stays open for the caller to close. A layer the entity names that the
    // drawing lacks is created.
    Acad::ErrorStatus appendAcDbEntity(AcDbObjectId& id, AcDbEntity* entity);
    Acad::ErrorStatus appendAcDbEntity(AcDbEntity* entity) {
        AcDbObjectId id;
        return appendAcDbEntity(id, entity);
    }
    Acad::ErrorStatus newIterator(AcDbBlockTableRecordIterator*& iterator, bool atBeginning = true,
                                  bool skipDeleted = true) const;
    AcGePoint3d origin() const { return origin_; }
    Acad::ErrorStatus setOrigin(const AcGePoint3d& origin);
    bool isLayout() const;
    bool isAnonymous() const { return (flags_ & 1) != 0; }
    bool hasAttributeDefinitions() const;
    bool isFromExternalReference() const { return (flags_ & 4) != 0; }
    Acad::ErrorStatus pathName(const ACHAR*& path) const {
        path = xrefPath_.c_str();
        return Acad::eOk;
    }
    Acad::ErrorStatus comments(const ACHAR*& text) const {
        text = comments_.c_str();
        return Acad::eOk;
    }
    // The draw-order table of this block, created (in the block's extension dictionary under
    // "ACAD_SORTENTS") when asked for and missing. The table is returned open in `mode`.
    Acad::ErrorStatus getSortentsTable(AcDbSortentsTable*& table, AcDb::OpenMode mode,
                                       bool createIfNecessary = false);
    Acad::ErrorStatus getBlockReferenceIds(AcDbObjectIdArray& ids, bool directOnly = true) const;
    Acad::ErrorStatus dxfInFields(AcDbDxfFiler* filer) override;
    Acad::ErrorStatus dxfOutFields(AcDbDxfFiler* filer) const override;
    const char* zunSubclass() const override { return "AcDbBlockTableRecord"; }

    // Host internals.
    const std::vector<AcDbObjectId>& zunEntities() const { return entities_; }
    // Puts an entity (already in the database) into this block at the end, keeping its
    // position so that the next entity is found in O(1).
    void zunAppendRaw(AcDbObjectId entity);
    // The records of the BLOCK and ENDBLK entities of this block, as read.
    zun::cad::DxfRecord* zunBlockBegin() { return blockBegin_.get(); }
    zun::cad::DxfRecord* zunBlockEnd() { return blockEnd_.get(); }
    void zunSetBlockRecords(std::unique_ptr<zun::cad::DxfRecord> begin,
                            std::unique_ptr<zun::cad::DxfRecord> end);
    bool zunBlockEntitiesChanged() const { return blockChanged_; }
    void zunSetBlockFields(const AcGePoint3d& origin, const std::wstring& xrefPath,
                           const std::wstring& comments, int16_t blockFlags);
    int16_t zunBlockFlags() const { return blockFlags_; }
    AcDbObjectId zunLayout() const { return layout_; }
    void zunSetLayout(AcDbObjectId layout) { layout_ = layout; }

private:
    std::vector<AcDbObjectId> entities_;
    AcGePoint3d origin_;
    std::wstring xrefPath_, comments_;
    int16_t blockFlags_ = 0;
    AcDbObjectId layout_;
    std::unique_ptr<zun::cad::DxfRecord> blockBegin_, blockEnd_;
    bool blockChanged_ = false;  // name, origin or flags changed since read
};

class AcDbBlockTableRecordIterator {
public:
    explicit AcDbBlockTableRecordIterator(const AcDbBlockTableRecord* block, bool skipDeleted);
    void start(bool atBeginning = true, bool skipDeleted = true);
    bool done() const;
    void step(bool forward = true, bool skipDeleted = true);
    Acad::ErrorStatus getEntityId(AcDbObjectId& id) const;
    Acad::ErrorStatus getEntity(AcDbEntity*& entity, AcDb::OpenMode mode,
                                bool openErased = false) const;
    Acad::ErrorStatus seek(AcDbObjectId id);

private:
    void skip(bool skipDeleted);
    std::vector<AcDbObjectId> entities_;
    size_t index_ = 0;
};

class AcDbViewTableRecord : public AcDbSymbolTableRecord {
public:
    ZUN_DECLARE_MEMBERS(AcDbViewTableRecord)
    const char* zunSubclass() const override { return "AcDbViewTableRecord"; }
};

class AcDbUCSTableRecord : public AcDbSymbolTableRecord {
public:
    ZUN_DECLARE_MEMBERS(AcDbUCSTableRecord)
    AcGePoint3d origin() const { return origin_; }
    void setOrigin(const AcGePoint3d& p);
    AcGeVector3d xAxis() const { return xAxis_; }
    void setXAxis(const AcGeVector3d& v);
    AcGeVector3d yAxis() const { return yAxis_; }
    void setYAxis(const AcGeVector3d& v);
    Acad::ErrorStatus dxfInFields(AcDbDxfFiler* filer) override;
    Acad::ErrorStatus dxfOutFields(AcDbDxfFiler* filer) const override;
    const char* zunSubclass() const override { return "AcDbUCSTableRecord"; }

private:
    AcGePoint3d origin_;
    AcGeVector3d xAxis_ = AcGeVector3d::kXAxis, yAxis_ = AcGeVector3d::kYAxis;
};

class AcDbViewportTableRecord : public AcDbSymbolTableRecord {
public:
    ZUN_DECLARE_MEMBERS(AcDbViewportTableRecord)
    const char* zunSubclass() const override { return "AcDbViewportTableRecord"; }
};

class AcDbRegAppTableRecord : public AcDbSymbolTableRecord {
public:
    ZUN_DECLARE_MEMBERS(AcDbRegAppTableRecord)
    const char* zunSubclass() const override { return "AcDbRegAppTableRecord"; }
};

class AcDbDimStyleTableRecord : public AcDbSymbolTableRecord {
public:
    ZUN_DECLARE_MEMBERS(AcDbDimStyleTableRecord)
    const char* zunSubclass() const override { return "AcDbDimStyleTableRecord"; }
};

#define ZUN_DECLARE_TABLE(TABLE, RECORD, DXFNAME)                                        \
    class TABLE : public AcDbSymbolTable {                                               \
    public:                                                                              \
        ZUN_DECLARE_MEMBERS(TABLE)                                                       \
        AcRxClass* recordClass() const override { return RECORD::desc(); }               \
        const char* zunTableName() const override { return DXFNAME; }                    \
        Acad::ErrorStatus getAt(const ACHAR* name, AcDbObjectId& id,                     \
                                bool getErased = false) const {                          \
            return AcDbSymbolTable::getAt(name, id, getErased);                          \
        }                                                                                \
        Acad::ErrorStatus getAt(const ACHAR* name, RECORD*& record, AcDb::OpenMode mode, \
                                bool openErased = false) const {                         \
            AcDbObjectId id;                                                             \
            record = nullptr;                                                            \
            const Acad::ErrorStatus s = AcDbSymbolTable::getAt(name, id, openErased);    \
            return s != Acad::eOk ? s : acdbOpenObject(record, id, mode, openErased);    \
        }                                                                                \
    };

ZUN_DECLARE_TABLE(AcDbBlockTable, AcDbBlockTableRecord, "BLOCK_RECORD")
ZUN_DECLARE_TABLE(AcDbLayerTable, AcDbLayerTableRecord, "LAYER")
ZUN_DECLARE_TABLE(AcDbLinetypeTable, AcDbLinetypeTableRecord, "LTYPE")
ZUN_DECLARE_TABLE(AcDbTextStyleTable, AcDbTextStyleTableRecord, "STYLE")
ZUN_DECLARE_TABLE(AcDbViewTable, AcDbViewTableRecord, "VIEW")
ZUN_DECLARE_TABLE(AcDbUCSTable, AcDbUCSTableRecord, "UCS")
ZUN_DECLARE_TABLE(AcDbViewportTable, AcDbViewportTableRecord, "VPORT")
ZUN_DECLARE_TABLE(AcDbRegAppTable, AcDbRegAppTableRecord, "APPID")
ZUN_DECLARE_TABLE(AcDbDimStyleTable, AcDbDimStyleTableRecord, "DIMSTYLE")

using AcDbLayerTableIterator = AcDbSymbolTableIterator;
using AcDbBlockTableIterator = AcDbSymbolTableIterator;
using AcDbLinetypeTableIterator = AcDbSymbolTableIterator;
using AcDbTextStyleTableIterator = AcDbSymbolTableIterator;

// The names of the layouts' blocks.
#define ACDB_MODEL_SPACE L"*Model_Space"
#define ACDB_PAPER_SPACE L"*Paper_Space"
