// Selection sets and selection filters.
//
// A filter is a list of groups compared with an entity's data list. A plain group passes when
// the entity has a group of that code with an equal value: texts compare as wildcard patterns
// ignoring case, numbers exactly, points by each coordinate. A -4 group with a relational
// operator tests the group after it instead; -4 groups "<AND" ... "AND>" (and OR, XOR, NOT)
// group tests. The top level is an AND. Colour (62) and linetype (6) of an entity without them
// are 256 and "BYLAYER", as the entity uses them.
#include <cmath>
#include <cwctype>
#include <map>

#include "platform/cad/database_internal.h"
#include "platform/os/text.h"

namespace zun::cad {
resbuf* EntityList(AcDbObjectId id, bool withXData);
}

namespace {

struct SelectionSets {
    std::map<int64_t, std::vector<AcDbObjectId>> sets;
    int64_t next = 1;
};

SelectionSets& Sets() {
    static SelectionSets state;
    return state;
}

std::vector<AcDbObjectId>* SetOf(const ads_name name) {
    if (!name) return nullptr;
    const auto it = Sets().sets.find(name[0]);
    return it == Sets().sets.end() ? nullptr : &it->second;
}

AcDbObjectId IdOf(const ads_name name) {
    AcDbObjectId id;
    acdbGetObjectId(id, name);
    return id;
}

// Matches one pattern (no commas) at position i of the text and j of the pattern.
bool MatchOne(const std::wstring& t, size_t i, const std::wstring& p, size_t j) {
    while (j < p.size()) {
        const wchar_t c = p[j];
        if (c == L'*') {
            for (size_t k = i; k <= t.size(); ++k) {
                if (MatchOne(t, k, p, j + 1)) return true;
            }
            return false;
        }
        if (i >= t.size()) return false;
        const wchar_t ch = t[i];
        if (c == L'`' && j + 1 < p.size()) {
            if (zun::os::ToUpperChar(ch) != zun::os::ToUpperChar(p[j + 1])) return false;
            j += 2;
        } else if (c == L'?') {
            ++j;
        } else if (c == L'#') {
            if (!std::iswdigit(ch)) return false;
            ++j;
        } else if (c == L'@') {
            if (!std::iswalpha(ch)) return false;
            ++j;
        } else if (c == L'.') {
            if (std::iswalnum(ch)) return false;
            ++j;
        } else if (c == L'[') {
            size_t k = j + 1;
            bool negate = k < p.size() && p[k] == L'~';
            if (negate) ++k;
            bool found = false;
            const size_t first = k;
            while (k < p.size() && (p[k] != L']' || k == first)) {
                if (k + 2 < p.size() && p[k + 1] == L'-' && p[k + 2] != L']') {
                    const wchar_t u = zun::os::ToUpperChar(ch);
                    if (u >= zun::os::ToUpperChar(p[k]) && u <= zun::os::ToUpperChar(p[k + 2]))
                        found = true;
                    k += 3;
                } else {
                    if (zun::os::ToUpperChar(p[k]) == zun::os::ToUpperChar(ch)) found = true;
                    ++k;
                }
            }
            if (k >= p.size() || found == negate) return false;
            j = k + 1;
        } else {
            if (zun::os::ToUpperChar(ch) != zun::os::ToUpperChar(c)) return false;
            ++j;
        }
        ++i;
    }
    return i == t.size();
}

struct Cursor {
    const resbuf* at;
};

bool CompareNumber(double a, double b, const std::wstring& op) {
    if (op == L"*") return true;
    if (op == L"=") return a == b;
    if (op == L"!=" || op == L"/=" || op == L"<>") return a != b;
    if (op == L"<") return a < b;
    if (op == L"<=") return a <= b;
    if (op == L">") return a > b;
    if (op == L">=") return a >= b;
    if (op == L"&") return (static_cast<int64_t>(a) & static_cast<int64_t>(b)) != 0;
    if (op == L"&=")
        return (static_cast<int64_t>(a) & static_cast<int64_t>(b)) == static_cast<int64_t>(b);
    return false;
}

double NumberOf(const resbuf* rb) {
    const int16_t code = rb->restype;
    if ((code >= 60 && code <= 79) || (code >= 170 && code <= 179) ||
        (code >= 270 && code <= 289) || (code >= 290 && code <= 299) ||
        (code >= 370 && code <= 389) || (code >= 400 && code <= 409) ||
        (code >= 1060 && code <= 1070)) {
        return rb->resval.rint;
    }
    if ((code >= 90 && code <= 99) || (code >= 420 && code <= 459) || code == 1071)
        return rb->resval.rlong;
    return rb->resval.rreal;
}

bool IsTextCode(int16_t code) {
    return (code >= 0 && code <= 9) || code == 100 || code == 102 || (code >= 300 && code <= 309) ||
           (code >= 410 && code <= 419) || (code >= 430 && code <= 439) ||
           (code >= 470 && code <= 479) || code == 999 || (code >= 1000 && code <= 1003);
}

// Does one group of the entity pass the test (operator, filter group)?
bool GroupPasses(const resbuf* entity, const resbuf* test, const std::wstring& op) {
    const int16_t code = test->restype;
    if (IsTextCode(code)) {
        const std::wstring value = entity->resval.rstring ? entity->resval.rstring : L"";
        const std::wstring pattern = test->resval.rstring ? test->resval.rstring : L"";
        const bool match = zun::cad::WildcardMatch(value, pattern);
        if (op == L"!=" || op == L"/=" || op == L"<>") return !match;
        return op == L"*" || match;
    }
    if (zun::cad::IsPointCode(code)) {
        std::wstring ops[3] = {op, op, op};
        if (op.find(L',') != std::wstring::npos) {
            size_t at = 0;
            for (int k = 0; k < 3; ++k) {
                const size_t comma = op.find(L',', at);
                ops[k] =
                    op.substr(at, comma == std::wstring::npos ? std::wstring::npos : comma - at);
                at = comma == std::wstring::npos ? op.size() : comma + 1;
            }
        }
        for (int k = 0; k < 3; ++k) {
            if (!CompareNumber(entity->resval.rpoint[k], test->resval.rpoint[k], ops[k]))
                return false;
        }
        return true;
    }
    if ((code >= 320 && code <= 369) || code == -1) {
        return entity->resval.rlname[0] == test->resval.rlname[0];
    }
    return CompareNumber(NumberOf(entity), NumberOf(test), op);
}

bool TestGroup(const resbuf* data, const resbuf* test, const std::wstring& op) {
    bool found = false;
    for (const resbuf* rb = data; rb; rb = rb->rbnext) {
        if (rb->restype != test->restype) continue;
        found = true;
        if (GroupPasses(rb, test, op)) return true;
    }
    if (!found) {
        // What an entity leaves out has its default.
        resbuf fallback{};
        fallback.restype = test->restype;
        if (test->restype == 62) {
            fallback.resval.rint = 256;
            return GroupPasses(&fallback, test, op);
        }
        if (test->restype == 6) {
            wchar_t bylayer[] = L"BYLAYER";
            fallback.resval.rstring = bylayer;
            return GroupPasses(&fallback, test, op);
        }
        if (test->restype == 67) {
            fallback.resval.rint = 0;
            return GroupPasses(&fallback, test, op);
        }
    }
    return false;
}

// Evaluates tests until the end of the list or a closing operator; `ok` false when malformed.
std::vector<bool> Evaluate(const resbuf* data, Cursor& c, bool& ok, const wchar_t* closing) {
    std::vector<bool> results;
    while (c.at) {
        const resbuf* rb = c.at;
        if (rb->restype == -4) {
            const std::wstring op = rb->resval.rstring ? zun::os::ToUpper(rb->resval.rstring) : L"";
            if (closing && op == closing) {
                c.at = rb->rbnext;
                return results;
            }
            if (op == L"<AND" || op == L"<OR" || op == L"<XOR" || op == L"<NOT") {
                c.at = rb->rbnext;
                const std::wstring close = op.substr(1) + L">";
                std::vector<bool> inner = Evaluate(data, c, ok, close.c_str());
                if (!ok) return results;
                if (op == L"<AND") {
                    ok = !inner.empty();
                    bool all = true;
                    for (const bool b : inner) all = all && b;
                    results.push_back(all);
                } else if (op == L"<OR") {
                    ok = !inner.empty();
                    bool any = false;
                    for (const bool b : inner) any = any || b;
                    results.push_back(any);
                } else if (op == L"<XOR") {
                    ok = inner.size() == 2;
                    results.push_back(ok && inner[0] != inner[1]);
                } else {
                    ok = inner.size() == 1;
                    results.push_back(ok && !inner[0]);
                }
                if (!ok) return results;
                continue;
            }
            // A relational test of the next group.
            const resbuf* test = rb->rbnext;
            if (!test || test->restype == -4) {
                ok = false;
                return results;
            }
            results.push_back(TestGroup(data, test, op));
            c.at = test->rbnext;
            continue;
        }
        if (rb->restype == -3) {
            // Extended data: the entity must carry data of each application named after it.
            c.at = rb->rbnext;
            bool all = true;
            while (c.at && c.at->restype == 1001) {
                all = all && TestGroup(data, c.at, L"=");
                c.at = c.at->rbnext;
            }
            results.push_back(all);
            continue;
        }
        results.push_back(TestGroup(data, rb, L"="));
        c.at = rb->rbnext;
    }
    if (closing) ok = false;  // a group not closed
    return results;
}

}  // namespace

namespace zun::cad {

bool WildcardMatch(const std::wstring& text, const std::wstring& pattern) {
    // Commas separate alternatives, unless quoted by a reverse quote.
    size_t start = 0;
    for (size_t i = 0; i <= pattern.size(); ++i) {
        if (i < pattern.size() && pattern[i] == L'`') {
            ++i;
            continue;
        }
        if (i == pattern.size() || pattern[i] == L',') {
            const std::wstring one = pattern.substr(start, i - start);
            bool negate = !one.empty() && one[0] == L'~';
            const std::wstring body = negate ? one.substr(1) : one;
            const bool match = MatchOne(text, 0, body, 0);
            if (match != negate) return true;
            start = i + 1;
        }
    }
    return false;
}

bool IsFilterWellFormed(const resbuf* filter) {
    Cursor c{filter};
    bool ok = true;
    Evaluate(nullptr, c, ok, nullptr);
    return ok;
}

bool EntityMatchesFilter(AcDbObjectId entity, const resbuf* filter) {
    if (entity.isNull() || entity.isErased() || !entity.slot()->object) return false;
    if (!filter) return true;
    resbuf* data = EntityList(entity, true);
    Cursor c{filter};
    bool ok = true;
    const std::vector<bool> results = Evaluate(data, c, ok, nullptr);
    acutRelRb(data);
    if (!ok) return false;
    for (const bool r : results) {
        if (!r) return false;
    }
    return true;
}

Acad::ErrorStatus SelectAll(AcDbDatabase* database, const resbuf* filter,
                            AcDbObjectIdArray& result) {
    result.removeAll();
    if (!database) return Acad::eNoDatabase;
    if (filter && !IsFilterWellFormed(filter)) return Acad::eInvalidInput;
    DatabaseState& state = database->zunState();
    for (const AcDbObjectId& spaceId : {state.modelSpace, state.paperSpace}) {
        if (!spaceId.slot() || !spaceId.slot()->object) continue;
        const auto* space = AcDbBlockTableRecord::cast(spaceId.slot()->object.get());
        for (const AcDbObjectId& id : space->zunEntities()) {
            if (!id.isErased() && EntityMatchesFilter(id, filter)) result.append(id);
        }
    }
    return Acad::eOk;
}

int32_t MakeSelectionSet(const AcDbObjectIdArray& ids, ads_name set) {
    ads_name_clear(set);
    if (ids.isEmpty()) return RTERROR;
    const int64_t key = Sets().next++;
    Sets().sets[key] = std::vector<AcDbObjectId>(ids.begin(), ids.end());
    set[0] = key;
    return RTNORM;
}

bool SelectionSetIds(const ads_name set, AcDbObjectIdArray& ids) {
    ids.removeAll();
    const std::vector<AcDbObjectId>* members = SetOf(set);
    if (!members) return false;
    for (const AcDbObjectId& id : *members) ids.append(id);
    return true;
}

}  // namespace zun::cad

int32_t acedSSAdd(const ads_name entity, const ads_name set, ads_name result) {
    const bool noEntity = !entity || ads_name_nil(entity);
    const AcDbObjectId id = noEntity ? AcDbObjectId() : IdOf(entity);
    if (!noEntity && id.isNull()) return RTERROR;
    std::vector<AcDbObjectId>* members = (!set || ads_name_nil(set)) ? nullptr : SetOf(set);
    if (set && !ads_name_nil(set) && !members) return RTERROR;
    if (!members) {
        const int64_t key = Sets().next++;
        members = &Sets().sets[key];
        result[0] = key;
        result[1] = 0;
    } else {
        result[0] = set[0];
        result[1] = 0;
    }
    if (!id.isNull() && std::find(members->begin(), members->end(), id) == members->end()) {
        members->push_back(id);
    }
    return RTNORM;
}

int32_t acedSSDel(const ads_name entity, const ads_name set) {
    std::vector<AcDbObjectId>* members = SetOf(set);
    const AcDbObjectId id = IdOf(entity);
    if (!members || id.isNull()) return RTERROR;
    const auto it = std::find(members->begin(), members->end(), id);
    if (it == members->end()) return RTERROR;
    members->erase(it);
    return RTNORM;
}

int32_t acedSSFree(const ads_name set) {
    if (!set) return RTERROR;
    return Sets().sets.erase(set[0]) ? RTNORM : RTERROR;
}

int32_t acedSSLength(const ads_name set, int32_t* length) {
    const std::vector<AcDbObjectId>* members = SetOf(set);
    if (!members || !length) return RTERROR;
    *length = static_cast<int32_t>(members->size());
    return RTNORM;
}

int32_t acedSSName(const ads_name set, int32_t index, ads_name entity) {
    const std::vector<AcDbObjectId>* members = SetOf(set);
    if (!members || index < 0 || static_cast<size_t>(index) >= members->size()) return RTERROR;
    entity[0] = (*members)[static_cast<size_t>(index)].asOldId();
    entity[1] = 0;
    return RTNORM;
}

int32_t acedSSMemb(const ads_name entity, const ads_name set) {
    const std::vector<AcDbObjectId>* members = SetOf(set);
    const AcDbObjectId id = IdOf(entity);
    if (!members || id.isNull()) return RTERROR;
    return std::find(members->begin(), members->end(), id) != members->end() ? RTNORM : RTERROR;
}
