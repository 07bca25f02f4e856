// System variables; see editor_sysvars.h.
#include "platform/cad/editor_sysvars.h"

#include <algorithm>
#include <cstdio>
#include <cstring>
#include <filesystem>
#include <map>
#include <optional>

#include "platform/cad/document_manager.h"
#include "platform/cad/editor_core.h"
#include "platform/cad/editor_pick.h"
#include "platform/cad/editor_reactor.h"
#include "platform/cad/editor_text.h"
#include "platform/cad/input_parse.h"
#include "platform/cad/module_loader.h"

namespace zun::cad {

namespace {

// A session variable: its kind and, for the writable ones, its value.
struct SessionVariable {
    int16_t type = RTSHORT;  // RTSHORT, RTREAL, RTSTR or RT3DPOINT
    bool readOnly = false;
    int16_t shortValue = 0;
    double realValue = 0;
    std::wstring text;
};

std::map<std::wstring, SessionVariable> MakeSessionVariables() {
    std::map<std::wstring, SessionVariable> variables;
    const auto writableShort = [&](const wchar_t* name, int16_t value) {
        SessionVariable v;
        v.shortValue = value;
        variables[name] = v;
    };
    const auto readOnly = [&](const wchar_t* name, int16_t type) {
        SessionVariable v;
        v.type = type;
        v.readOnly = true;
        variables[name] = v;
    };
    writableShort(L"CMDDIA", 0);   // dialogs for commands: off, so commands ask at the prompt
    writableShort(L"FILEDIA", 0);  // file dialogs: off
    writableShort(L"CMDECHO", 1);
    writableShort(L"OSMODE", 0);
    writableShort(L"APERTURE", 10);
    writableShort(L"APBOX", 0);
    writableShort(L"PICKBOX", 3);
    writableShort(L"PICKFIRST", 1);
    writableShort(L"HIGHLIGHT", 1);
    writableShort(L"EXPERT", 0);
    writableShort(L"ERRNO", 0);
    writableShort(L"DIASTAT", 0);
    writableShort(L"TEXTEVAL", 0);
    writableShort(L"SDI", 0);
    writableShort(L"LIMCHECK", 0);  // 1: points outside the drawing's limits are refused
    SessionVariable filletRadius;   // the radius FILLET rounds corners with
    filletRadius.type = RTREAL;
    variables[L"FILLETRAD"] = filletRadius;
    readOnly(L"ACADVER", RTSTR);
    readOnly(L"PRODUCT", RTSTR);
    readOnly(L"PLATFORM", RTSTR);
    readOnly(L"DWGNAME", RTSTR);
    readOnly(L"DWGPREFIX", RTSTR);
    readOnly(L"DWGTITLED", RTSHORT);
    readOnly(L"WRITESTAT", RTSHORT);
    readOnly(L"DBMOD", RTSHORT);
    readOnly(L"CMDACTIVE", RTSHORT);
    readOnly(L"CVPORT", RTSHORT);
    readOnly(L"VIEWSIZE", RTREAL);
    readOnly(L"LASTPOINT", RT3DPOINT);
    readOnly(L"VIEWCTR", RT3DPOINT);
    readOnly(L"SCREENSIZE", RTPOINT);
    return variables;
}

std::map<std::wstring, SessionVariable>& Session() {
    static std::map<std::wstring, SessionVariable> variables = MakeSessionVariables();
    return variables;
}

// A value of any kind, before it is put into a result buffer.
struct Value {
    int16_t type = RTNONE;
    int16_t shortValue = 0;
    double realValue = 0;
    std::wstring text;
    double point[3] = {0, 0, 0};
};

std::wstring WorkingFolder() {
    std::error_code gone;  // a deleted working folder gives the root's "/"
    return WideFromPath(std::filesystem::current_path(gone)) + L"/";
}

std::wstring DocumentFolder(const AcApDocument& document) {
    const std::wstring path = document.fileName();
    if (path.empty()) return WorkingFolder();
    const auto slash = path.find_last_of(L"/\\");
    if (slash == std::wstring::npos) return WorkingFolder();
    return path.substr(0, slash + 1);
}

// The value of a read-only session variable.
Value ComputedValue(const std::wstring& name) {
    Value value;
    AcApDocument* document = acDocManager->curDocument();
    AcDbDatabase* database = acdbHostApplicationServices()->workingDatabase();
    value.type = Session()[name].type;
    if (name == L"ACADVER") {
        value.text = std::to_wstring(kHostApiMajor) + L"." + std::to_wstring(kHostApiMinor);
    } else if (name == L"PRODUCT") {
        value.text = L"zuncad";
    } else if (name == L"PLATFORM") {
        value.text = L"Linux";
    } else if (name == L"DWGNAME") {
        value.text = document ? document->docTitle() : L"";
    } else if (name == L"DWGPREFIX") {
        value.text = document ? DocumentFolder(*document) : L"";
    } else if (name == L"DWGTITLED") {
        value.shortValue = document && *document->fileName() ? 1 : 0;
    } else if (name == L"WRITESTAT") {
        value.shortValue = 1;
        if (document && *document->fileName()) {
            std::error_code error;
            const auto status = std::filesystem::status(PathFromWide(document->fileName()), error);
            if (!error && (status.permissions() & std::filesystem::perms::owner_write) ==
                              std::filesystem::perms::none)
                value.shortValue = 0;
        }
    } else if (name == L"DBMOD") {
        value.shortValue = database && database->isModified() ? 1 : 0;
    } else if (name == L"CMDACTIVE") {
        value.shortValue = TheEditor().CommandActive() ? 1 : 0;
    } else if (name == L"CVPORT") {
        value.shortValue = 2;
    } else if (name == L"VIEWSIZE") {
        value.realValue = CurrentView().height;
    } else if (name == L"LASTPOINT") {
        const AcGePoint3d last = document ? document->LastPoint() : AcGePoint3d();
        value.point[0] = last.x;
        value.point[1] = last.y;
        value.point[2] = last.z;
    } else if (name == L"VIEWCTR") {
        if (database) {
            const AcGePoint3d centre = WorldToUcs(CurrentView().centre);
            value.point[0] = centre.x;
            value.point[1] = centre.y;
        }
    } else if (name == L"SCREENSIZE") {
        value.point[0] = kScreenRows * 4 / 3;
        value.point[1] = kScreenRows;
    }
    return value;
}

std::optional<Value> SessionValue(const std::wstring& name) {
    const auto it = Session().find(name);
    if (it == Session().end()) return std::nullopt;
    if (it->second.readOnly) return ComputedValue(name);
    Value value;
    value.type = it->second.type;
    value.shortValue = it->second.shortValue;
    value.realValue = it->second.realValue;
    value.text = it->second.text;
    return value;
}

void Fill(const Value& value, resbuf* result) {
    result->restype = value.type;
    switch (value.type) {
        case RTSHORT:
            result->resval.rint = value.shortValue;
            break;
        case RTREAL:
            result->resval.rreal = value.realValue;
            break;
        case RTSTR: {
            // The text comes from the list allocator, so that the list functions can free it.
            resbuf* holder = acutBuildList(RTSTR, value.text.c_str(), 0);
            result->resval.rstring = holder ? holder->resval.rstring : nullptr;
            if (holder) holder->resval.rstring = nullptr;
            acutRelRb(holder);
            break;
        }
        default:
            for (int i = 0; i < 3; ++i) result->resval.rpoint[i] = value.point[i];
            break;
    }
}

std::wstring UpperName(const ACHAR* name) {
    return AsciiUpper(std::wstring_view(name));
}

template <typename Notify>
void NotifyEditor(Notify&& notification) {
    acedEditor->notify(notification);
}

// Stores a value in a writable session variable; false when it does not fit.
bool StoreSession(SessionVariable& variable, const resbuf& value) {
    const bool integral = value.restype == RTSHORT || value.restype == RTLONG;
    const double number = value.restype == RTSHORT  ? value.resval.rint
                          : value.restype == RTLONG ? value.resval.rlong
                          : value.restype == RTREAL ? value.resval.rreal
                                                    : 0;
    const bool numeric = integral || value.restype == RTREAL;
    switch (variable.type) {
        case RTSHORT:
            if (!numeric || number != static_cast<double>(static_cast<int64_t>(number)) ||
                number < INT16_MIN || number > INT16_MAX)
                return false;
            variable.shortValue = static_cast<int16_t>(number);
            return true;
        case RTREAL:
            if (!numeric) return false;
            variable.realValue = number;
            return true;
        case RTSTR:
            if (value.restype != RTSTR) return false;
            variable.text = value.resval.rstring ? value.resval.rstring : L"";
            return true;
        default:
            return false;
    }
}

std::wstring NumberText(double value) {
    wchar_t text[64];
    std::swprintf(text, 64, L"%.4f", value);
    return text;
}

}  // namespace

int32_t SysvarInt(std::wstring_view name, int32_t fallback) {
    const auto value = SessionValue(AsciiUpper(name));
    if (!value || value->type != RTSHORT) return fallback;
    return value->shortValue;
}

bool SysvarText(std::wstring_view name, std::wstring& text) {
    resbuf value{};
    const std::wstring upper = AsciiUpper(name);
    if (acedGetVar(upper.c_str(), &value) != RTNORM) return false;
    switch (value.restype) {
        case RTSHORT:
            text = std::to_wstring(value.resval.rint);
            break;
        case RTLONG:
            text = std::to_wstring(value.resval.rlong);
            break;
        case RTREAL:
        case RTANG:
            text = NumberText(value.resval.rreal);
            break;
        case RTSTR:
            text = L"\"" + std::wstring(value.resval.rstring ? value.resval.rstring : L"") + L"\"";
            acutDelString(value.resval.rstring);
            break;
        case RTPOINT:
            text = NumberText(value.resval.rpoint[0]) + L"," + NumberText(value.resval.rpoint[1]);
            break;
        case RT3DPOINT:
            text = NumberText(value.resval.rpoint[0]) + L"," + NumberText(value.resval.rpoint[1]) +
                   L"," + NumberText(value.resval.rpoint[2]);
            break;
        default:
            text = L"<" + std::to_wstring(value.restype) + L">";
            break;
    }
    return true;
}

bool SetSysvarFromText(std::wstring_view name, std::string_view text, std::wstring& why) {
    const std::wstring upper = AsciiUpper(name);
    resbuf current{};
    if (acedGetVar(upper.c_str(), &current) != RTNORM) {
        why = L"Unknown variable name.";
        return false;
    }
    if (current.restype == RTSTR) acutDelString(current.resval.rstring);
    resbuf value{};
    value.restype = current.restype;
    std::wstring wide;
    switch (current.restype) {
        case RTSHORT:
        case RTLONG:
        case RTREAL:
        case RTANG: {
            const auto number = ParseNumber(text);
            if (!number) {
                why = L"Requires a number.";
                return false;
            }
            value.restype = RTREAL;
            value.resval.rreal = *number;
            break;
        }
        case RTSTR:
            wide = WideFromUtf8(text);
            value.resval.rstring = wide.data();
            break;
        case RTPOINT:
        case RT3DPOINT: {
            const auto point = ParsePoint(text, AcGePoint3d());
            if (!point) {
                why = L"Requires a point.";
                return false;
            }
            value.resval.rpoint[0] = point->point.x;
            value.resval.rpoint[1] = point->point.y;
            value.resval.rpoint[2] = point->point.z;
            break;
        }
        default:
            why = L"This variable cannot be set here.";
            return false;
    }
    if (acedSetVar(upper.c_str(), &value) != RTNORM) {
        why = L"The value does not fit the variable, or it is read-only.";
        return false;
    }
    return true;
}

std::vector<std::wstring> SessionSysvarNames() {
    std::vector<std::wstring> names;
    for (const auto& [name, variable] : Session()) names.push_back(name);
    return names;
}

}  // namespace zun::cad

using namespace zun::cad;

int acedGetVar(const ACHAR* name, resbuf* result) {
    if (!name || !result) return RTERROR;
    const std::wstring upper = UpperName(name);
    if (const auto value = SessionValue(upper)) {
        Fill(*value, result);
        return RTNORM;
    }
    AcDbDatabase* database = acdbHostApplicationServices()->workingDatabase();
    if (!database) return RTERROR;
    resbuf* found = nullptr;
    if (database->getSysVar(upper.c_str(), found) != Acad::eOk || !found) return RTERROR;
    // Hand over the value (a text moves with it) and keep the caller's chain pointer.
    result->restype = found->restype;
    result->resval = found->resval;
    if (found->restype == RTSTR) found->resval.rstring = nullptr;
    acutRelRb(found);
    return RTNORM;
}

int acedSetVar(const ACHAR* name, const resbuf* value) {
    if (!name || !value) return RTERROR;
    const std::wstring upper = UpperName(name);
    NotifyEditor([&](AcEditorReactor& r) { r.sysVarWillChange(upper.c_str()); });
    bool done = false;
    const auto session = Session().find(upper);
    if (session != Session().end()) {
        done = !session->second.readOnly && StoreSession(session->second, *value);
    } else if (AcDbDatabase* database = acdbHostApplicationServices()->workingDatabase()) {
        done = database->setSysVar(upper.c_str(), value) == Acad::eOk;
    }
    NotifyEditor([&](AcEditorReactor& r) { r.sysVarChanged(upper.c_str(), done); });
    return done ? RTNORM : RTERROR;
}

void acutDelString(ACHAR*& text) {
    if (!text) return;
    resbuf* holder = acutNewRb(RTSTR);
    if (holder) {
        holder->resval.rstring = text;
        acutRelRb(holder);
    }
    text = nullptr;
}
