// DXF as the database keeps it: a drawing is a sequence of group records (a code and a value),
// and every object remembers the record it was read from. An object left unchanged is written
// back from that record byte for byte, so data the host does not understand survives a save; an
// object made or changed here is written afresh from its fields through the DXF filer.
#pragma once

#include <cstdint>
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "platform/cad/database.h"

namespace zun::cad {

// One group: the code and the value as text (UTF-8), exactly as the file gave it.
struct DxfGroup {
    int16_t code = 0;
    std::string value;

    double asDouble() const;      // 0 for a value that is no number
    int32_t asInt() const;        // integers, also when written as "1.0"
    uint64_t asHandle() const;    // hex
    std::wstring asWide() const;  // decodes \U+XXXX escapes
    bool operator==(const DxfGroup&) const = default;
};

// The kinds of value a group code carries, after the DXF code ranges.
enum class DxfValueKind { kString, kDouble, kInt16, kInt32, kInt64, kBool, kHandle, kBinary };
DxfValueKind ValueKindOfCode(int32_t code);
// True for codes whose value is the first of a point (10, 11... with the y in code + 10).
bool IsPointCode(int32_t code);

// An object's record: its type (the value of group 0) and its groups after that one.
class DxfRecord {
public:
    std::string type;
    std::vector<DxfGroup> groups;
    // Line number in the file of group 0 (1-based), 0 for a record made here.
    int64_t line = 0;

    const DxfGroup* find(int16_t code) const;
    std::string valueOf(int16_t code, std::string_view fallback = "") const;
};

// Text encoding between the API's wide text and a file's bytes: UTF-8 from 2007 on, code page
// 1252 before (with \U+XXXX for what the code page lacks).
std::string WideToUtf8(std::wstring_view text);
std::wstring Utf8ToWide(std::string_view text);
std::wstring DecodeDxfEscapes(std::string_view utf8);

// A failure to read a drawing: what was wrong and the line of the file where it was found.
struct DxfReadError {
    Acad::ErrorStatus status = Acad::eOk;
    int64_t line = 0;
    std::string message;  // "line 123: group code expected, found 'xyz'"
};

// Reads a DXF file into a database, replacing what it held. On failure the database holds a new
// empty drawing and the error says where the file went wrong.
Acad::ErrorStatus ReadDxf(AcDbDatabase& database, const std::string& path, DxfReadError* error);
Acad::ErrorStatus ReadDxfText(AcDbDatabase& database, std::string_view text, DxfReadError* error);
// The same from groups already cut, read as the text that lists them one line a code and one a
// value would be.
struct DxfGroupText {
    int16_t code = 0;
    std::string_view value;
};
Acad::ErrorStatus ReadDxfGroups(AcDbDatabase& database, std::span<const DxfGroupText> groups,
                                DxfReadError* error);
// The error of the database's last readDxfFile.
const DxfReadError& LastReadError(const AcDbDatabase& database);
// The name a drawing is kept under once it is read or written: a name relative to the working
// folder is made full, so that the drawing's folder (DWGPREFIX) and the files looked for beside
// the drawing do not follow the working folder. Other names are kept as written.
std::wstring FullDrawingName(std::wstring_view name);

// Writes the drawing as DXF text, in the version it was read in (`version` is not used). With
// `target`, the file the text is for: image files named relative to the working folder are then
// named relative to the target's folder, so the drawing finds them wherever it is opened from.
Acad::ErrorStatus WriteDxfText(AcDbDatabase& database, std::string& out,
                               AcDb::AcDbDwgVersion version = AcDb::kDHL_MC0_0,
                               int32_t precision = 16, const std::wstring& target = {});
// Writes beside the target, checks the write, keeps the old file's mode, then renames over it.
// A failure at any step removes the temporary file and leaves the target as it was; a read-only
// target fails. `error` receives the system's text.
bool ReplaceFileSafely(const std::string& path, std::string_view contents,
                       std::string* error = nullptr);

// The file version names ("AC1015") and the database versions.
AcDb::AcDbDwgVersion VersionFromName(std::string_view acadver);
const char* VersionName(AcDb::AcDbDwgVersion version);

}  // namespace zun::cad

// The filer handed to dxfInFields and dxfOutFields: it reads the groups of an object's record
// in order, or collects the groups an object writes.
class AcDbDxfFiler {
public:
    // A reading filer over the groups [begin, end).
    AcDbDxfFiler(const zun::cad::DxfGroup* begin, const zun::cad::DxfGroup* end,
                 AcDb::AcDbDwgVersion version);
    // A writing filer.
    AcDbDxfFiler(AcDb::AcDbDwgVersion version, int32_t precision);

    AcDb::AcDbDwgVersion dwgVersion() const { return version_; }
    Acad::ErrorStatus dwgVersion(AcDb::AcDbDwgVersion& ver,
                                 AcDb::MaintenanceReleaseVersion& maint) const {
        ver = version_;
        maint = AcDb::kMRelease0;
        return Acad::eOk;
    }
    bool isReading() const { return begin_ != nullptr; }
    bool includesSubclassMarkers() const { return version_ > AcDb::kDHL_1009; }
    Acad::ErrorStatus filerStatus() const { return status_; }
    void setError(Acad::ErrorStatus status) { status_ = status; }
    int32_t precision() const { return precision_; }

    // Reading: the next group, or null at the end of the record.
    const zun::cad::DxfGroup* next();
    const zun::cad::DxfGroup* peek() const;
    void pushBack();
    bool atEnd() const;
    // Reads the next group as a result buffer (restype is the group code); eEndOfObject at
    // the end.
    Acad::ErrorStatus readItem(resbuf* item);
    Acad::ErrorStatus readResBuf(resbuf* item) { return readItem(item); }
    // The groups not yet read.
    const zun::cad::DxfGroup* rest() const { return cursor_; }
    const zun::cad::DxfGroup* end() const { return end_; }

    // Writing.
    void writeString(int16_t code, const ACHAR* text);
    void writeString(int16_t code, std::string_view utf8);
    void writeDouble(int16_t code, double value);
    void writeInt16(int16_t code, int16_t value);
    void writeInt32(int16_t code, int32_t value);
    void writeInt64(int16_t code, int64_t value);
    void writeBool(int16_t code, bool value) { writeInt16(code, value ? 1 : 0); }
    void writeUInt8(int16_t code, uint8_t value) { writeInt16(code, value); }
    void writePoint3d(int16_t code, const AcGePoint3d& p);
    void writePoint2d(int16_t code, const AcGePoint2d& p);
    void writeVector3d(int16_t code, const AcGeVector3d& v) {
        writePoint3d(code, AcGePoint3d(v.x, v.y, v.z));
    }
    void writeObjectId(int16_t code, AcDbObjectId id);
    void writeHandle(int16_t code, AcDbHandle handle);
    void writeSubclassMarker(const char* name);
    Acad::ErrorStatus writeItem(const resbuf* item);
    void writeRaw(const zun::cad::DxfGroup& group) { output_.push_back(group); }
    std::vector<zun::cad::DxfGroup>& output() { return output_; }

    // Numbers as written: shortest text that reads back to the same double.
    static std::string FormatDouble(double value, int32_t precision = 16);

private:
    const zun::cad::DxfGroup* begin_ = nullptr;
    const zun::cad::DxfGroup* end_ = nullptr;
    const zun::cad::DxfGroup* cursor_ = nullptr;
    std::vector<zun::cad::DxfGroup> output_;
    AcDb::AcDbDwgVersion version_;
    int32_t precision_ = 16;
    Acad::ErrorStatus status_ = Acad::eOk;
};

// The binary filer that custom objects write themselves to. The host writes drawings as DXF,
// so this filer only records what an object writes (the groups land in the object's DXF record)
// and tells the object the version being written.
class AcDbDwgFiler {
public:
    AcDbDwgFiler(AcDb::AcDbDwgVersion version, bool reading)
        : version_(version), reading_(reading) {}
    virtual ~AcDbDwgFiler() = default;
    Acad::ErrorStatus filerStatus() const { return status_; }
    void setFilerStatus(Acad::ErrorStatus status) { status_ = status; }
    Acad::ErrorStatus dwgVersion(AcDb::AcDbDwgVersion& ver,
                                 AcDb::MaintenanceReleaseVersion& maint) const {
        ver = version_;
        maint = AcDb::kMRelease0;
        return Acad::eOk;
    }
    bool isReading() const { return reading_; }

    Acad::ErrorStatus writeString(const ACHAR* text);
    Acad::ErrorStatus writeInt16(int16_t value);
    Acad::ErrorStatus writeInt32(int32_t value);
    Acad::ErrorStatus writeDouble(double value);
    Acad::ErrorStatus writeBool(bool value) { return writeInt16(value ? 1 : 0); }
    Acad::ErrorStatus writePoint3d(const AcGePoint3d& p);
    Acad::ErrorStatus writeHardPointerId(AcDbObjectId id);
    Acad::ErrorStatus writeSoftPointerId(AcDbObjectId id) { return writeHardPointerId(id); }
    Acad::ErrorStatus readString(std::wstring& text);
    Acad::ErrorStatus readInt16(int16_t* value);
    Acad::ErrorStatus readInt32(int32_t* value);
    Acad::ErrorStatus readDouble(double* value);
    Acad::ErrorStatus readBool(bool* value);
    Acad::ErrorStatus readPoint3d(AcGePoint3d* p);

    // The values written, as DXF groups (strings 1, reals 40, shorts 70, longs 90, points 10,
    // ids 330), in order; reading takes them back in the same order.
    std::vector<zun::cad::DxfGroup>& values() { return values_; }

private:
    const zun::cad::DxfGroup* nextValue();
    AcDb::AcDbDwgVersion version_;
    bool reading_;
    Acad::ErrorStatus status_ = Acad::eOk;
    std::vector<zun::cad::DxfGroup> values_;
    size_t cursor_ = 0;
};
