// DXF groups and the two filers: the value kind of each group code, the conversions of group
// text into numbers, handles and wide text, and the filers through which objects read and write
// their fields. Numbers are read and written in the C locale; a double is written as the
// shortest text that reads back as the same value.
#include <charconv>
#include <cstdlib>
#include <cstring>

#include "platform/cad/database_internal.h"
#include "platform/os/text.h"

namespace zun::cad {

namespace {

std::string_view Trimmed(std::string_view text) {
    while (!text.empty() && (text.front() == ' ' || text.front() == '\t')) text.remove_prefix(1);
    while (!text.empty() && (text.back() == ' ' || text.back() == '\t')) text.remove_suffix(1);
    return text;
}

int HexDigit(wchar_t c) {
    if (c >= '0' && c <= '9') return c - '0';
    if (c >= 'a' && c <= 'f') return c - 'a' + 10;
    if (c >= 'A' && c <= 'F') return c - 'A' + 10;
    return -1;
}

}  // namespace

double DxfGroup::asDouble() const {
    const std::string_view text = Trimmed(value);
    double result = 0;
    const char* begin = text.data();
    if (!text.empty() && text.front() == '+') ++begin;
    std::from_chars(begin, text.data() + text.size(), result);
    return result;
}

int32_t DxfGroup::asInt() const {
    const std::string_view text = Trimmed(value);
    int64_t result = 0;
    const char* begin = text.data();
    if (!text.empty() && text.front() == '+') ++begin;
    const auto [end, ec] = std::from_chars(begin, text.data() + text.size(), result);
    if (ec != std::errc() || (end != text.data() + text.size() && *end == '.')) {
        // Some writers put integers as reals.
        return static_cast<int32_t>(asDouble());
    }
    if (result > INT32_MAX) return INT32_MAX;
    if (result < INT32_MIN) return INT32_MIN;
    return static_cast<int32_t>(result);
}

uint64_t DxfGroup::asHandle() const {
    const std::string_view text = Trimmed(value);
    uint64_t result = 0;
    std::from_chars(text.data(), text.data() + text.size(), result, 16);
    return result;
}

std::wstring DxfGroup::asWide() const {
    return DecodeDxfEscapes(value);
}

DxfValueKind ValueKindOfCode(int32_t code) {
    if (code < 0) return DxfValueKind::kString;
    if (code <= 9) return DxfValueKind::kString;
    if (code <= 59) return DxfValueKind::kDouble;
    if (code <= 79) return DxfValueKind::kInt16;
    if (code <= 89) return DxfValueKind::kInt32;
    if (code <= 99) return DxfValueKind::kInt32;
    if (code == 100 || code == 101 || code == 102) return DxfValueKind::kString;
    if (code == 105) return DxfValueKind::kHandle;
    if (code >= 110 && code <= 149) return DxfValueKind::kDouble;
    if (code >= 160 && code <= 169) return DxfValueKind::kInt64;
    if (code >= 170 && code <= 179) return DxfValueKind::kInt16;
    if (code >= 210 && code <= 239) return DxfValueKind::kDouble;
    if (code >= 270 && code <= 289) return DxfValueKind::kInt16;
    if (code >= 290 && code <= 299) return DxfValueKind::kBool;
    if (code >= 300 && code <= 309) return DxfValueKind::kString;
    if (code >= 310 && code <= 319) return DxfValueKind::kBinary;
    if (code >= 320 && code <= 369) return DxfValueKind::kHandle;
    if (code >= 370 && code <= 389) return DxfValueKind::kInt16;
    if (code >= 390 && code <= 399) return DxfValueKind::kHandle;
    if (code >= 400 && code <= 409) return DxfValueKind::kInt16;
    if (code >= 410 && code <= 419) return DxfValueKind::kString;
    if (code >= 420 && code <= 429) return DxfValueKind::kInt32;
    if (code >= 430 && code <= 439) return DxfValueKind::kString;
    if (code >= 440 && code <= 459) return DxfValueKind::kInt32;
    if (code >= 460 && code <= 469) return DxfValueKind::kDouble;
    if (code >= 470 && code <= 479) return DxfValueKind::kString;
    if (code >= 480 && code <= 481) return DxfValueKind::kHandle;
    if (code == 999) return DxfValueKind::kString;
    if (code >= 1000 && code <= 1009) {
        return code == 1004   ? DxfValueKind::kBinary
               : code == 1005 ? DxfValueKind::kHandle
                              : DxfValueKind::kString;
    }
    if (code >= 1010 && code <= 1059) return DxfValueKind::kDouble;
    if (code >= 1060 && code <= 1070) return DxfValueKind::kInt16;
    if (code == 1071) return DxfValueKind::kInt32;
    return DxfValueKind::kString;
}

bool IsPointCode(int32_t code) {
    return (code >= 10 && code <= 18) || code == 110 || code == 111 || code == 112 || code == 210 ||
           (code >= 1010 && code <= 1013);
}

const DxfGroup* DxfRecord::find(int16_t code) const {
    for (const DxfGroup& g : groups) {
        if (g.code == code) return &g;
    }
    return nullptr;
}

std::string DxfRecord::valueOf(int16_t code, std::string_view fallback) const {
    const DxfGroup* g = find(code);
    return g ? g->value : std::string(fallback);
}

std::string WideToUtf8(std::wstring_view text) {
    return os::WideToUtf8(text);
}
std::wstring Utf8ToWide(std::string_view text) {
    return os::Utf8ToWide(text);
}

std::wstring DecodeDxfEscapes(std::string_view utf8) {
    std::wstring wide = os::Utf8ToWide(utf8);
    if (wide.find(L"\\U+") == std::wstring::npos) return wide;
    std::wstring out;
    out.reserve(wide.size());
    for (size_t i = 0; i < wide.size(); ++i) {
        if (wide[i] == '\\' && i + 6 < wide.size() + 0 && wide[i + 1] == 'U' &&
            wide[i + 2] == '+') {
            int32_t value = 0;
            bool ok = true;
            for (size_t k = 3; k < 7; ++k) {
                const int d = HexDigit(wide[i + k]);
                if (d < 0) ok = false;
                value = value * 16 + (d < 0 ? 0 : d);
            }
            if (ok) {
                out.push_back(static_cast<wchar_t>(value));
                i += 6;
                continue;
            }
        }
        out.push_back(wide[i]);
    }
    return out;
}

std::string ToUpperAscii(std::string_view text) {
    std::string out(text);
    for (char& c : out) {
        if (c >= 'a' && c <= 'z') c = static_cast<char>(c - 'a' + 'A');
    }
    return out;
}

std::wstring ToUpperWide(std::wstring_view text) {
    return os::ToUpper(text);
}

std::string HandleHex(uint64_t handle) {
    char buffer[24];
    const auto [end, ec] = std::to_chars(buffer, buffer + sizeof buffer, handle, 16);
    (void)ec;
    for (char* p = buffer; p < end; ++p) {
        if (*p >= 'a' && *p <= 'f') *p = static_cast<char>(*p - 'a' + 'A');
    }
    return std::string(buffer, end);
}

std::string Narrow(const ACHAR* text) {
    return text ? os::WideToUtf8(text) : std::string();
}

}  // namespace zun::cad

using zun::cad::DxfGroup;

// ---------------------------------------------------------------------------------------------
// The DXF filer

AcDbDxfFiler::AcDbDxfFiler(const DxfGroup* begin, const DxfGroup* end, AcDb::AcDbDwgVersion version)
    : begin_(begin), end_(end), cursor_(begin), version_(version) {}

AcDbDxfFiler::AcDbDxfFiler(AcDb::AcDbDwgVersion version, int32_t precision)
    : version_(version), precision_(precision) {}

const DxfGroup* AcDbDxfFiler::next() {
    if (cursor_ >= end_) return nullptr;
    return cursor_++;
}

const DxfGroup* AcDbDxfFiler::peek() const {
    return cursor_ < end_ ? cursor_ : nullptr;
}

void AcDbDxfFiler::pushBack() {
    if (cursor_ > begin_) --cursor_;
}

bool AcDbDxfFiler::atEnd() const {
    return cursor_ >= end_;
}

std::string AcDbDxfFiler::FormatDouble(double value, int32_t precision) {
    if (value == 0) return "0.0";
    char buffer[64];
    std::to_chars_result r;
    if (precision >= 16 || precision <= 0) {
        r = std::to_chars(buffer, buffer + sizeof buffer, value);
    } else {
        r = std::to_chars(buffer, buffer + sizeof buffer, value, std::chars_format::general,
                          precision);
    }
    std::string text(buffer, r.ptr);
    if (text.find_first_of(".eEn") == std::string::npos) text += ".0";
    return text;
}

void AcDbDxfFiler::writeString(int16_t code, const ACHAR* text) {
    output_.push_back({code, zun::cad::Narrow(text)});
}

void AcDbDxfFiler::writeString(int16_t code, std::string_view utf8) {
    output_.push_back({code, std::string(utf8)});
}

void AcDbDxfFiler::writeDouble(int16_t code, double value) {
    output_.push_back({code, FormatDouble(value, precision_)});
}

void AcDbDxfFiler::writeInt16(int16_t code, int16_t value) {
    output_.push_back({code, std::to_string(value)});
}

void AcDbDxfFiler::writeInt32(int16_t code, int32_t value) {
    output_.push_back({code, std::to_string(value)});
}

void AcDbDxfFiler::writeInt64(int16_t code, int64_t value) {
    output_.push_back({code, std::to_string(value)});
}

void AcDbDxfFiler::writePoint3d(int16_t code, const AcGePoint3d& p) {
    writeDouble(code, p.x);
    writeDouble(static_cast<int16_t>(code + 10), p.y);
    writeDouble(static_cast<int16_t>(code + 20), p.z);
}

void AcDbDxfFiler::writePoint2d(int16_t code, const AcGePoint2d& p) {
    writeDouble(code, p.x);
    writeDouble(static_cast<int16_t>(code + 10), p.y);
}

void AcDbDxfFiler::writeObjectId(int16_t code, AcDbObjectId id) {
    output_.push_back({code, zun::cad::HandleHex(id.handle().value())});
}

void AcDbDxfFiler::writeHandle(int16_t code, AcDbHandle handle) {
    output_.push_back({code, zun::cad::HandleHex(handle.value())});
}

void AcDbDxfFiler::writeSubclassMarker(const char* name) {
    if (includesSubclassMarkers()) output_.push_back({100, name});
}

// ---------------------------------------------------------------------------------------------
// The binary filer: values recorded as groups

Acad::ErrorStatus AcDbDwgFiler::writeString(const ACHAR* text) {
    values_.push_back({1, zun::cad::Narrow(text)});
    return status_;
}
Acad::ErrorStatus AcDbDwgFiler::writeInt16(int16_t value) {
    values_.push_back({70, std::to_string(value)});
    return status_;
}
Acad::ErrorStatus AcDbDwgFiler::writeInt32(int32_t value) {
    values_.push_back({90, std::to_string(value)});
    return status_;
}
Acad::ErrorStatus AcDbDwgFiler::writeDouble(double value) {
    values_.push_back({40, AcDbDxfFiler::FormatDouble(value)});
    return status_;
}
Acad::ErrorStatus AcDbDwgFiler::writePoint3d(const AcGePoint3d& p) {
    values_.push_back({10, AcDbDxfFiler::FormatDouble(p.x)});
    values_.push_back({20, AcDbDxfFiler::FormatDouble(p.y)});
    values_.push_back({30, AcDbDxfFiler::FormatDouble(p.z)});
    return status_;
}
Acad::ErrorStatus AcDbDwgFiler::writeHardPointerId(AcDbObjectId id) {
    values_.push_back({330, zun::cad::HandleHex(id.handle().value())});
    return status_;
}

const DxfGroup* AcDbDwgFiler::nextValue() {
    if (cursor_ >= values_.size()) {
        status_ = Acad::eEndOfFile;
        return nullptr;
    }
    return &values_[cursor_++];
}

Acad::ErrorStatus AcDbDwgFiler::readString(std::wstring& text) {
    const DxfGroup* g = nextValue();
    if (g) text = g->asWide();
    return status_;
}
Acad::ErrorStatus AcDbDwgFiler::readInt16(int16_t* value) {
    const DxfGroup* g = nextValue();
    if (g && value) *value = static_cast<int16_t>(g->asInt());
    return status_;
}
Acad::ErrorStatus AcDbDwgFiler::readInt32(int32_t* value) {
    const DxfGroup* g = nextValue();
    if (g && value) *value = g->asInt();
    return status_;
}
Acad::ErrorStatus AcDbDwgFiler::readDouble(double* value) {
    const DxfGroup* g = nextValue();
    if (g && value) *value = g->asDouble();
    return status_;
}
Acad::ErrorStatus AcDbDwgFiler::readBool(bool* value) {
    const DxfGroup* g = nextValue();
    if (g && value) *value = g->asInt() != 0;
    return status_;
}
Acad::ErrorStatus AcDbDwgFiler::readPoint3d(AcGePoint3d* p) {
    double x = 0, y = 0, z = 0;
    readDouble(&x);
    readDouble(&y);
    readDouble(&z);
    if (p) *p = AcGePoint3d(x, y, z);
    return status_;
}
