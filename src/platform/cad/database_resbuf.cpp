// Result buffers and the entity list interface. A list is converted to and from the DXF groups
// the objects read and write, so that entmake, entget and entmod follow exactly the fields the
// DXF reader and writer know: a point is one buffer for its x (code), y (code + 10) and z
// (code + 20) groups, and a handle is an entity name.
#include <cmath>
#include <cstdarg>
#include <cstdlib>
#include <cstring>
#include <cwchar>
#include <map>

#include "platform/cad/database_internal.h"
#include "platform/os/text.h"

using zun::cad::DxfGroup;
using zun::cad::DxfValueKind;

namespace {

ACHAR* CopyWide(const std::wstring& text) {
    auto* out = static_cast<ACHAR*>(std::malloc((text.size() + 1) * sizeof(ACHAR)));
    if (out) std::wmemcpy(out, text.c_str(), text.size() + 1);
    return out;
}

// How a buffer of this type or group code holds its value.
enum class Slot { kNone, kReal, kPoint, kShort, kLong, kString, kName, kInt64, kBinary };

Slot SlotOf(int32_t type) {
    switch (type) {
        case RTREAL:
        case RTANG:
        case RTORINT:
            return Slot::kReal;
        case RTPOINT:
        case RT3DPOINT:
            return Slot::kPoint;
        case RTSHORT:
            return Slot::kShort;
        case RTLONG:
            return Slot::kLong;
        case RTSTR:
        case RTDXF0:
            return Slot::kString;
        case RTENAME:
        case RTPICKS:
            return Slot::kName;
        case RTINT64:
        case RTLONG_PTR:
            return Slot::kInt64;
        case RTLB:
        case RTLE:
        case RTDOTE:
        case RTNIL:
        case RTT:
        case RTNONE:
        case RTVOID:
            return Slot::kNone;
        default:
            break;
    }
    if (type == -1 || type == -2) return Slot::kName;
    if (type == -3) return Slot::kNone;
    if (type == -4 || type == -5) return Slot::kString;
    if (type < -5 || type > 1071) return Slot::kNone;
    if (zun::cad::IsPointCode(type)) return Slot::kPoint;
    switch (zun::cad::ValueKindOfCode(type)) {
        case DxfValueKind::kDouble:
            return Slot::kReal;
        case DxfValueKind::kInt16:
        case DxfValueKind::kBool:
            return Slot::kShort;
        case DxfValueKind::kInt32:
            return Slot::kLong;
        case DxfValueKind::kInt64:
            return Slot::kInt64;
        case DxfValueKind::kBinary:
            return Slot::kBinary;
        case DxfValueKind::kHandle:
            // Owner and pointer handles are entity names; the handle group 5 and 105 is text.
            return (type >= 320 && type <= 369) || (type >= 390 && type <= 399) ||
                           (type >= 480 && type <= 481)
                       ? Slot::kName
                       : Slot::kString;
        default:
            return Slot::kString;
    }
}

AcDbDatabase* Working() {
    return acdbHostApplicationServices()->workingDatabase();
}

AcDbObjectId IdOfName(const int64_t* name) {
    AcDbObjectId id;
    if (name) id.setFromOldId(name[0]);
    return id;
}

}  // namespace

resbuf* acutNewRb(int32_t type) {
    auto* rb = static_cast<resbuf*>(std::calloc(1, sizeof(resbuf)));
    if (!rb) return nullptr;
    rb->restype = static_cast<int16_t>(type);
    return rb;
}

int32_t acutRelRb(resbuf* list) {
    while (list) {
        resbuf* next = list->rbnext;
        const Slot slot = SlotOf(list->restype);
        if (slot == Slot::kString) std::free(list->resval.rstring);
        if (slot == Slot::kBinary) std::free(list->resval.rbinary.buf);
        std::free(list);
        list = next;
    }
    return RTNORM;
}

resbuf* zunCopyRb(const resbuf* list) {
    resbuf head{};
    resbuf* tail = &head;
    for (; list; list = list->rbnext) {
        resbuf* rb = acutNewRb(list->restype);
        if (!rb) break;
        rb->resval = list->resval;
        const Slot slot = SlotOf(list->restype);
        if (slot == Slot::kString)
            rb->resval.rstring = CopyWide(list->resval.rstring ? list->resval.rstring : L"");
        if (slot == Slot::kBinary && list->resval.rbinary.buf) {
            rb->resval.rbinary.buf =
                static_cast<char*>(std::malloc(static_cast<size_t>(list->resval.rbinary.clen)));
            std::memcpy(rb->resval.rbinary.buf, list->resval.rbinary.buf,
                        static_cast<size_t>(list->resval.rbinary.clen));
        }
        tail->rbnext = rb;
        tail = rb;
    }
    return head.rbnext;
}

resbuf* acutBuildList(int32_t type, ...) {
    va_list args;
    va_start(args, type);
    resbuf head{};
    resbuf* tail = &head;
    bool failed = false;
    while (type != 0) {
        // The entity type word is group 0 once in the list.
        resbuf* rb = acutNewRb(type == RTDXF0 ? 0 : type);
        if (!rb) {
            failed = true;
            break;
        }
        switch (SlotOf(type)) {
            case Slot::kReal:
                rb->resval.rreal = va_arg(args, double);
                break;
            case Slot::kPoint: {
                const double* p = va_arg(args, const double*);
                if (!p)
                    failed = true;
                else
                    for (int i = 0; i < 3; ++i) rb->resval.rpoint[i] = p[i];
                break;
            }
            case Slot::kShort:
                rb->resval.rint = static_cast<int16_t>(va_arg(args, int));
                break;
            case Slot::kLong:
                rb->resval.rlong = va_arg(args, int32_t);
                break;
            case Slot::kInt64:
                rb->resval.mnInt64 = va_arg(args, int64_t);
                break;
            case Slot::kString: {
                const ACHAR* s = va_arg(args, const ACHAR*);
                rb->resval.rstring = CopyWide(s ? s : L"");
                break;
            }
            case Slot::kName: {
                const int64_t* n = va_arg(args, const int64_t*);
                if (n) rb->resval.rlname[0] = n[0], rb->resval.rlname[1] = n[1];
                break;
            }
            case Slot::kBinary: {
                const ads_binary* b = va_arg(args, const ads_binary*);
                if (b && b->clen > 0 && b->buf) {
                    rb->resval.rbinary.clen = b->clen;
                    rb->resval.rbinary.buf =
                        static_cast<char*>(std::malloc(static_cast<size_t>(b->clen)));
                    std::memcpy(rb->resval.rbinary.buf, b->buf, static_cast<size_t>(b->clen));
                }
                break;
            }
            case Slot::kNone:
                break;
        }
        tail->rbnext = rb;
        tail = rb;
        if (failed) break;
        type = va_arg(args, int32_t);
    }
    va_end(args);
    if (failed) {
        acutRelRb(head.rbnext);
        return nullptr;
    }
    return head.rbnext;
}

// ---------------------------------------------------------------------------------------------
// Groups and buffers

Acad::ErrorStatus AcDbDxfFiler::readItem(resbuf* item) {
    const DxfGroup* g = next();
    if (!g) return Acad::eEndOfObject;
    if (!item) return Acad::eInvalidInput;
    item->restype = g->code;
    switch (SlotOf(g->code)) {
        case Slot::kPoint: {
            item->resval.rpoint[0] = g->asDouble();
            item->resval.rpoint[1] = item->resval.rpoint[2] = 0;
            for (int k = 1; k <= 2; ++k) {
                const DxfGroup* n = peek();
                if (!n || n->code != g->code + 10 * k) break;
                item->resval.rpoint[k] = next()->asDouble();
            }
            break;
        }
        case Slot::kReal:
            item->resval.rreal = g->asDouble();
            break;
        case Slot::kShort:
            item->resval.rint = static_cast<int16_t>(g->asInt());
            break;
        case Slot::kLong:
            item->resval.rlong = g->asInt();
            break;
        case Slot::kInt64:
            item->resval.mnInt64 = std::atoll(g->value.c_str());
            break;
        case Slot::kName: {
            AcDbDatabase* db = Working();
            zun::cad::ObjectSlot* slot = db ? db->zunState().SlotOf(g->asHandle(), false) : nullptr;
            item->resval.rlname[0] = reinterpret_cast<int64_t>(slot);
            item->resval.rlname[1] = 0;
            break;
        }
        case Slot::kBinary: {
            const std::string& hex = g->value;
            const size_t n = hex.size() / 2;
            item->resval.rbinary.clen = static_cast<int16_t>(n);
            item->resval.rbinary.buf = static_cast<char*>(std::malloc(n ? n : 1));
            for (size_t i = 0; i < n; ++i) {
                item->resval.rbinary.buf[i] =
                    static_cast<char>(std::strtol(hex.substr(2 * i, 2).c_str(), nullptr, 16));
            }
            break;
        }
        case Slot::kString:
            item->resval.rstring = CopyWide(g->asWide());
            break;
        case Slot::kNone:
            break;
    }
    return Acad::eOk;
}

Acad::ErrorStatus AcDbDxfFiler::writeItem(const resbuf* item) {
    if (!item) return Acad::eInvalidInput;
    const int16_t code = item->restype == RTDXF0 ? 0 : item->restype;
    switch (SlotOf(code)) {
        case Slot::kPoint:
            writeDouble(code, item->resval.rpoint[0]);
            writeDouble(static_cast<int16_t>(code + 10), item->resval.rpoint[1]);
            writeDouble(static_cast<int16_t>(code + 20), item->resval.rpoint[2]);
            break;
        case Slot::kReal:
            writeDouble(code, item->resval.rreal);
            break;
        case Slot::kShort:
            writeInt16(code, item->resval.rint);
            break;
        case Slot::kLong:
            writeInt32(code, item->resval.rlong);
            break;
        case Slot::kInt64:
            writeInt64(code, item->resval.mnInt64);
            break;
        case Slot::kName:
            writeObjectId(code, IdOfName(item->resval.rlname));
            break;
        case Slot::kBinary: {
            std::string hex;
            static const char kHex[] = "0123456789ABCDEF";
            for (int16_t i = 0; i < item->resval.rbinary.clen; ++i) {
                const auto b = static_cast<unsigned char>(item->resval.rbinary.buf[i]);
                hex.push_back(kHex[b >> 4]);
                hex.push_back(kHex[b & 15]);
            }
            writeString(code, std::string_view(hex));
            break;
        }
        case Slot::kString:
            writeString(code, item->resval.rstring ? item->resval.rstring : L"");
            break;
        case Slot::kNone:
            if (code < -5 || code > 1071) return Acad::eInvalidResBuf;
            break;
    }
    return Acad::eOk;
}

namespace zun::cad {

// Lists give angles in radians; the file gives the angle groups 50 to 58 in degrees, except for
// the kinds that keep radians there too.
bool IsAngleCode(int16_t code) {
    return code >= 50 && code <= 58;
}
bool AngleGroupsInDegrees(const std::string& type) {
    return type != "MTEXT";
}

// The groups of an object as written, without the application groups in braces; handles of
// the common part kept.
std::vector<DxfGroup> GroupsOf(const AcDbObject& object) {
    AcDbDatabase* db = object.database();
    AcDbDxfFiler filer(db ? db->zunState().version : AcDb::kDHL_CURRENT, 16);
    if (db && db->zunState().version <= AcDb::kDHL_1009) {
        // Old drawings have no subclass markers; entity lists are the same either way.
        AcDbDxfFiler modern(AcDb::kDHL_1015, 16);
        WriteObjectRecord(object, modern, DxfTypeOf(object));
        filer = modern;
    } else {
        WriteObjectRecord(object, filer, DxfTypeOf(object));
    }
    std::vector<DxfGroup> out;
    bool braces = false;
    for (DxfGroup& g : filer.output()) {
        if (g.code == 102) {
            braces = !g.value.empty() && g.value[0] == '{';
            continue;
        }
        if (braces) continue;
        out.push_back(std::move(g));
    }
    return out;
}

// A list of an entity's data: the -1 name, the type, then its groups.
resbuf* EntityList(AcDbObjectId id, bool withXData) {
    if (!id.slot() || !id.slot()->object) return nullptr;
    const AcDbObject& object = *id.slot()->object;
    std::vector<DxfGroup> groups = GroupsOf(object);
    resbuf head{};
    resbuf* tail = &head;
    resbuf* name = acutNewRb(-1);
    name->resval.rlname[0] = id.asOldId();
    tail = tail->rbnext = name;
    resbuf* type = acutNewRb(0);
    type->resval.rstring = CopyWide(Utf8ToWide(DxfTypeOf(object)));
    tail = tail->rbnext = type;
    size_t end = groups.size();
    for (size_t k = 0; k < groups.size(); ++k) {
        if (groups[k].code >= 1000) {
            end = k;
            break;
        }
    }
    AcDbDxfFiler reader(groups.data(), groups.data() + end, AcDb::kDHL_CURRENT);
    const bool degrees = AngleGroupsInDegrees(DxfTypeOf(object));
    while (!reader.atEnd()) {
        resbuf* item = acutNewRb(0);
        reader.readItem(item);
        if (degrees && IsAngleCode(item->restype)) item->resval.rreal *= kPi / 180;
        tail = tail->rbnext = item;
    }
    if (withXData && end < groups.size()) {
        tail = tail->rbnext = acutNewRb(-3);
        AcDbDxfFiler xdata(groups.data() + end, groups.data() + groups.size(), AcDb::kDHL_CURRENT);
        while (!xdata.atEnd()) {
            resbuf* item = acutNewRb(0);
            xdata.readItem(item);
            tail = tail->rbnext = item;
        }
    }
    return head.rbnext;
}

}  // namespace zun::cad

resbuf* AcDbObject::xData(const ACHAR* appName) const {
    resbuf head{};
    resbuf* tail = &head;
    const auto& groups = xdata_;
    std::vector<DxfGroup> copy;
    for (const auto& [code, value] : groups) copy.push_back({code, value});
    AcDbDxfFiler reader(copy.data(), copy.data() + copy.size(), AcDb::kDHL_CURRENT);
    bool taking = false;
    while (!reader.atEnd()) {
        resbuf* item = acutNewRb(0);
        reader.readItem(item);
        if (item->restype == 1001) {
            taking = !appName || std::wcscmp(appName, L"*") == 0 ||
                     zun::os::EqualIgnoringCase(std::wstring(item->resval.rstring),
                                                std::wstring(appName));
        }
        if (taking) {
            tail = tail->rbnext = item;
        } else {
            acutRelRb(item);
        }
    }
    return head.rbnext;
}

Acad::ErrorStatus AcDbObject::setXData(const resbuf* xdata) {
    if (!assertWriteEnabled(false)) return Acad::eNotOpenForWrite;
    // Per application: the groups given replace that application's groups.
    std::map<std::wstring, std::vector<std::pair<int16_t, std::string>>> apps;
    std::vector<std::wstring> order;
    std::wstring current;
    for (const auto& [code, value] : xdata_) {
        if (code == 1001) {
            current = zun::os::ToUpper(zun::cad::Utf8ToWide(value));
            if (!apps.count(current)) order.push_back(current);
            apps[current].clear();
        }
        if (!current.empty()) apps[current].emplace_back(code, value);
    }
    current.clear();
    AcDbDatabase* db = database();
    for (const resbuf* rb = xdata; rb; rb = rb->rbnext) {
        AcDbDxfFiler filer(AcDb::kDHL_CURRENT, 16);
        if (filer.writeItem(rb) != Acad::eOk) return Acad::eInvalidResBuf;
        for (DxfGroup& g : filer.output()) {
            if (g.code == 1001) {
                current = zun::os::ToUpper(zun::cad::Utf8ToWide(g.value));
                if (db && zun::cad::FindRecord(db->regAppTableId(), current).isNull()) {
                    return Acad::eRegappIdNotFound;
                }
                if (!apps.count(current)) order.push_back(current);
                apps[current].clear();
            }
            if (current.empty()) return Acad::eInvalidResBuf;
            apps[current].emplace_back(g.code, std::move(g.value));
        }
    }
    xdata_.clear();
    for (const std::wstring& app : order) {
        if (apps[app].size() <= 1) continue;  // an application given alone is removed
        for (auto& g : apps[app]) xdata_.push_back(g);
    }
    return Acad::eOk;
}

// ---------------------------------------------------------------------------------------------
// Names

Acad::ErrorStatus acdbGetAdsName(ads_name name, AcDbObjectId id) {
    if (id.isNull()) return Acad::eNullObjectId;
    name[0] = id.asOldId();
    name[1] = 0;
    return Acad::eOk;
}

Acad::ErrorStatus acdbGetObjectId(AcDbObjectId& id, const ads_name name) {
    id = AcDbObjectId();
    if (!name || name[0] == 0) return Acad::eInvalidAdsName;
    // A name that names no slot of a living database is refused rather than followed.
    if (!zun::cad::IsLiveSlot(reinterpret_cast<const zun::cad::ObjectSlot*>(name[0]))) {
        return Acad::eInvalidAdsName;
    }
    id.setFromOldId(name[0]);
    return Acad::eOk;
}
