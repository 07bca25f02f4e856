// Result buffers: the linked lists of typed values through which the host's list interface
// passes entity data, system variables and selection filters, with the functions that build,
// free and convert them, entity names (ads_name) and selection sets.
//
// An entity's data list holds the groups of its DXF record (restype = group code) after a
// leading -1 group with its entity name: points as one buffer with three doubles, handles
// (codes 320 to 369 and 390 to 399 and 480 to 481) as entity names.
#pragma once

#include <cstdint>

#include "platform/cad/database.h"

// Result codes of the list interface.
constexpr int32_t RTNORM = 5100;
constexpr int32_t RTERROR = -5001;
constexpr int32_t RTCAN = -5002;
constexpr int32_t RTREJ = -5003;
constexpr int32_t RTFAIL = -5004;
constexpr int32_t RTKWORD = -5005;
constexpr int32_t RTINPUTTRUNCATED = -5008;

// Value types of result buffers.
constexpr int16_t RTNONE = 5000;
constexpr int16_t RTREAL = 5001;
constexpr int16_t RTPOINT = 5002;
constexpr int16_t RTSHORT = 5003;
constexpr int16_t RTANG = 5004;
constexpr int16_t RTSTR = 5005;
constexpr int16_t RTENAME = 5006;
constexpr int16_t RTPICKS = 5007;
constexpr int16_t RTORINT = 5008;
constexpr int16_t RT3DPOINT = 5009;
constexpr int16_t RTLONG = 5010;
constexpr int16_t RTVOID = 5014;
constexpr int16_t RTLB = 5016;
constexpr int16_t RTLE = 5017;
constexpr int16_t RTDOTE = 5018;
constexpr int16_t RTNIL = 5019;
constexpr int16_t RTDXF0 = 5020;
constexpr int16_t RTT = 5021;
constexpr int16_t RTRESBUF = 5023;
constexpr int16_t RTMODELESS = 5027;
constexpr int16_t RTLONG_PTR = 5030;
constexpr int16_t RTINT64 = 5031;

using ads_real = double;
using ads_point = ads_real[3];
using ads_name = int64_t[2];
using ads_matrix = ads_real[4][4];
using ads_pointp = ads_real*;
using ads_namep = int64_t*;

struct ads_binary {
    int16_t clen;
    char* buf;
};

union ads_u_val {
    ads_real rreal;
    ads_real rpoint[3];
    int16_t rint;
    ACHAR* rstring;
    int64_t rlname[2];
    int32_t rlong;
    int64_t mnLongPtr;
    int64_t mnInt64;
    ads_binary rbinary;
    uint8_t ihandle[8];
};

struct resbuf {
    resbuf* rbnext;
    int16_t restype;
    ads_u_val resval;
};

// Copies of the names and points.
inline void ads_name_set(const ads_name from, ads_name to) {
    to[0] = from[0];
    to[1] = from[1];
}
inline void ads_name_clear(ads_name name) {
    name[0] = name[1] = 0;
}
inline bool ads_name_nil(const ads_name name) {
    return name[0] == 0 && name[1] == 0;
}
inline bool ads_name_equal(const ads_name a, const ads_name b) {
    return a[0] == b[0] && a[1] == b[1];
}
inline void ads_point_set(const ads_point from, ads_point to) {
    to[0] = from[0];
    to[1] = from[1];
    to[2] = from[2];
}

// Building and freeing lists. acutBuildList takes (type, value) pairs ended by 0: the type is a
// value type (RTSTR...) or a group code, whose value type follows from the code; strings are
// `const ACHAR*`, points `const ads_real*` (three doubles), shorts and RTLONG `int`, reals
// `double`, entity names `const int64_t*`. RTLB, RTLE, RTDOTE, RTNIL, RTT take no value. A
// list that cannot be built gives null.
resbuf* acutBuildList(int32_t type, ...);
resbuf* acutNewRb(int32_t type);
int32_t acutRelRb(resbuf* list);
// A deep copy of a list.
resbuf* zunCopyRb(const resbuf* list);

// Geometry utilities.
ads_real acutAngle(const ads_point from, const ads_point to);
ads_real acutDistance(const ads_point from, const ads_point to);
void acutPolar(const ads_point from, ads_real angle, ads_real distance, ads_point result);
// Converts a value between units named in the conversion table ("inch", "millimeter",
// "radian", "degree"...); RTERROR for a pair it cannot convert.
int32_t acutCvUnit(ads_real value, const ACHAR* from, const ACHAR* to, ads_real* result);
// Intersection of lines a1-a2 and b1-b2 (of the segments when `segmentsOnly` is 1); RTNONE when
// there is none.
int32_t acdbInters(const ads_point a1, const ads_point a2, const ads_point b1, const ads_point b2,
                   int32_t segmentsOnly, ads_point result);
// Transforms a point (or a displacement when `displacement` is 1) between coordinate systems:
// `from` and `to` are RTSHORT 0 world, 1 UCS, 2 display (taken as UCS here), or an RTENAME for
// the entity's object coordinates, or an RT3DPOINT normal. RTNORM or RTERROR.
int32_t acedTrans(const ads_point point, const resbuf* from, const resbuf* to, int32_t displacement,
                  ads_point result);

// Entity names: an object's id as an old id, and back.
Acad::ErrorStatus acdbGetAdsName(ads_name name, AcDbObjectId id);
Acad::ErrorStatus acdbGetObjectId(AcDbObjectId& id, const ads_name name);

// The entity list interface over the working database.
// acdbEntMake: a new entity in model space (or the block being defined between a BLOCK list and
// an ENDBLK list); POLYLINE and INSERT with attributes collect their VERTEX / ATTRIB lists until
// a SEQEND list. RTNORM, or RTREJ for a list that does not describe an entity.
int32_t acdbEntMake(const resbuf* entity);
int32_t acdbEntMakeX(const resbuf* entity, ads_name result);
// The entity's data list; null for an unknown or erased entity. With `apps`, the extended data of
// those applications follows a -3 group.
resbuf* acdbEntGet(const ads_name entity);
resbuf* acdbEntGetX(const ads_name entity, const resbuf* apps);
// Changes the entity (named by the list's -1 group) to the values of the list.
int32_t acdbEntMod(const resbuf* entity);
// Erases the entity, or unerases it when it was erased.
int32_t acdbEntDel(const ads_name entity);
// The first entity of the drawing (empty `entity`), or the one after `entity` (the next
// sub-entity of a polyline or insert included); RTERROR at the end.
int32_t acdbEntNext(const ads_name entity, ads_name result);
// The last main entity appended to the drawing.
int32_t acdbEntLast(ads_name result);
// Redisplays the entity; it notifies the entity's reactors of a change of graphics.
int32_t acdbEntUpd(const ads_name entity);
// The entity with that handle (hex text).
int32_t acdbHandEnt(const ACHAR* handle, ads_name entity);
// Symbol table records as lists: "LAYER", "LTYPE", "STYLE", "BLOCK", "VIEW", "UCS", "VPORT",
// "APPID", "DIMSTYLE".
resbuf* acdbTblSearch(const ACHAR* table, const ACHAR* name, int32_t setNext);
resbuf* acdbTblNext(const ACHAR* table, int32_t rewind);
int32_t acdbTblObjName(const ACHAR* table, const ACHAR* name, ads_name result);

// Selection sets. A set's name is its first element; sets live until freed.
int32_t acedSSAdd(const ads_name entity, const ads_name set, ads_name result);
int32_t acedSSDel(const ads_name entity, const ads_name set);
int32_t acedSSFree(const ads_name set);
int32_t acedSSLength(const ads_name set, int32_t* length);
int32_t acedSSName(const ads_name set, int32_t index, ads_name entity);
int32_t acedSSMemb(const ads_name entity, const ads_name set);

namespace zun::cad {
// Does the entity pass the selection filter? The filter is a list of groups compared with the
// entity's data (strings with wildcards, * # @ . ? ~ [...] ` and commas; numbers equal), with -4
// groups for relational tests ("<", ">", "<=", ">=", "!=", "/=", "=", "*", "&", "&=") of the next
// group and for the <AND AND> <OR OR> <XOR XOR> <NOT NOT> grouping. An empty filter passes all.
// False also for a filter that is malformed.
bool EntityMatchesFilter(AcDbObjectId entity, const resbuf* filter);
bool IsFilterWellFormed(const resbuf* filter);
// Every main entity (not erased) of model and paper space that passes, in drawing order; the
// body of "select all" with a filter.
Acad::ErrorStatus SelectAll(AcDbDatabase* database, const resbuf* filter,
                            AcDbObjectIdArray& result);
// Makes a new selection set of the ids; RTNORM, or RTERROR for an empty list.
int32_t MakeSelectionSet(const AcDbObjectIdArray& ids, ads_name set);
// The ids of a set, or false when the name is no set.
bool SelectionSetIds(const ads_name set, AcDbObjectIdArray& ids);
// Matches text against a wildcard pattern, ignoring case.
bool WildcardMatch(const std::wstring& text, const std::wstring& pattern);
}  // namespace zun::cad
