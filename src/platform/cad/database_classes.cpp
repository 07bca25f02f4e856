// The run-time classes of the database: each class's descriptor (name, parent, DXF name and
// factory) and the lookup from a record's DXF type to the class that reads it. Polylines and
// vertices of both kinds share a DXF type; the reader tells them apart by their flags.
#include <algorithm>
#include <array>
#include <string_view>

#include "platform/cad/database_internal.h"
AcRxClass* AcDbDictionary::desc() {
    static AcRxClass cls(L"AcDbDictionary", AcDbObject::desc(), L"DICTIONARY",
                         []() -> AcRxObject* { return new AcDbDictionary; });
    return &cls;
}
AcRxClass* AcDbXrecord::desc() {
    static AcRxClass cls(L"AcDbXrecord", AcDbObject::desc(), L"XRECORD",
                         []() -> AcRxObject* { return new AcDbXrecord; });
    return &cls;
}
AcRxClass* AcDbSortentsTable::desc() {
    static AcRxClass cls(L"AcDbSortentsTable", AcDbObject::desc(), L"SORTENTSTABLE",
                         []() -> AcRxObject* { return new AcDbSortentsTable; });
    return &cls;
}
AcRxClass* AcDbSymbolTable::desc() {
    static AcRxClass cls(L"AcDbSymbolTable", AcDbObject::desc(), L"", nullptr);
    return &cls;
}
AcRxClass* AcDbSymbolTableRecord::desc() {
    static AcRxClass cls(L"AcDbSymbolTableRecord", AcDbObject::desc(), L"", nullptr);
    return &cls;
}
AcRxClass* AcDbBlockTable::desc() {
    static AcRxClass cls(L"AcDbBlockTable", AcDbSymbolTable::desc(), L"",
                         []() -> AcRxObject* { return new AcDbBlockTable; });
    return &cls;
}
AcRxClass* AcDbLayerTable::desc() {
    static AcRxClass cls(L"AcDbLayerTable", AcDbSymbolTable::desc(), L"",
                         []() -> AcRxObject* { return new AcDbLayerTable; });
    return &cls;
}
AcRxClass* AcDbLinetypeTable::desc() {
    static AcRxClass cls(L"AcDbLinetypeTable", AcDbSymbolTable::desc(), L"",
                         []() -> AcRxObject* { return new AcDbLinetypeTable; });
    return &cls;
}
AcRxClass* AcDbTextStyleTable::desc() {
    static AcRxClass cls(L"AcDbTextStyleTable", AcDbSymbolTable::desc(), L"",
                         []() -> AcRxObject* { return new AcDbTextStyleTable; });
    return &cls;
}
AcRxClass* AcDbViewTable::desc() {
    static AcRxClass cls(L"AcDbViewTable", AcDbSymbolTable::desc(), L"",
                         []() -> AcRxObject* { return new AcDbViewTable; });
    return &cls;
}
AcRxClass* AcDbUCSTable::desc() {
    static AcRxClass cls(L"AcDbUCSTable", AcDbSymbolTable::desc(), L"",
                         []() -> AcRxObject* { return new AcDbUCSTable; });
    return &cls;
}
AcRxClass* AcDbViewportTable::desc() {
    static AcRxClass cls(L"AcDbViewportTable", AcDbSymbolTable::desc(), L"",
                         []() -> AcRxObject* { return new AcDbViewportTable; });
    return &cls;
}
AcRxClass* AcDbRegAppTable::desc() {
    static AcRxClass cls(L"AcDbRegAppTable", AcDbSymbolTable::desc(), L"",
                         []() -> AcRxObject* { return new AcDbRegAppTable; });
    return &cls;
}
AcRxClass* AcDbDimStyleTable::desc() {
    static AcRxClass cls(L"AcDbDimStyleTable", AcDbSymbolTable::desc(), L"",
                         []() -> AcRxObject* { return new AcDbDimStyleTable; });
    return &cls;
}
AcRxClass* AcDbBlockTableRecord::desc() {
    static AcRxClass cls(L"AcDbBlockTableRecord", AcDbSymbolTableRecord::desc(), L"BLOCK_RECORD",
                         []() -> AcRxObject* { return new AcDbBlockTableRecord; });
    return &cls;
}
AcRxClass* AcDbLayerTableRecord::desc() {
    static AcRxClass cls(L"AcDbLayerTableRecord", AcDbSymbolTableRecord::desc(), L"LAYER",
                         []() -> AcRxObject* { return new AcDbLayerTableRecord; });
    return &cls;
}
AcRxClass* AcDbLinetypeTableRecord::desc() {
    static AcRxClass cls(L"AcDbLinetypeTableRecord", AcDbSymbolTableRecord::desc(), L"LTYPE",
                         []() -> AcRxObject* { return new AcDbLinetypeTableRecord; });
    return &cls;
}
AcRxClass* AcDbTextStyleTableRecord::desc() {
    static AcRxClass cls(L"AcDbTextStyleTableRecord", AcDbSymbolTableRecord::desc(), L"STYLE",
                         []() -> AcRxObject* { return new AcDbTextStyleTableRecord; });
    return &cls;
}
AcRxClass* AcDbViewTableRecord::desc() {
    static AcRxClass cls(L"AcDbViewTableRecord", AcDbSymbolTableRecord::desc(), L"VIEW",
                         []() -> AcRxObject* { return new AcDbViewTableRecord; });
    return &cls;
}
AcRxClass* AcDbUCSTableRecord::desc() {
    static AcRxClass cls(L"AcDbUCSTableRecord", AcDbSymbolTableRecord::desc(), L"UCS",
                         []() -> AcRxObject* { return new AcDbUCSTableRecord; });
    return &cls;
}
AcRxClass* AcDbViewportTableRecord::desc() {
    static AcRxClass cls(L"AcDbViewportTableRecord", AcDbSymbolTableRecord::desc(), L"VPORT",
                         []() -> AcRxObject* { return new AcDbViewportTableRecord; });
    return &cls;
}
AcRxClass* AcDbRegAppTableRecord::desc() {
    static AcRxClass cls(L"AcDbRegAppTableRecord", AcDbSymbolTableRecord::desc(), L"APPID",
                         []() -> AcRxObject* { return new AcDbRegAppTableRecord; });
    return &cls;
}
AcRxClass* AcDbDimStyleTableRecord::desc() {
    static AcRxClass cls(L"AcDbDimStyleTableRecord", AcDbSymbolTableRecord::desc(), L"DIMSTYLE",
                         []() -> AcRxObject* { return new AcDbDimStyleTableRecord; });
    return &cls;
}
AcRxClass* AcDbEntity::desc() {
    static AcRxClass cls(L"AcDbEntity", AcDbObject::desc(), L"", nullptr);
    return &cls;
}
AcRxClass* AcDbCurve::desc() {
    static AcRxClass cls(L"AcDbCurve", AcDbEntity::desc(), L"", nullptr);
    return &cls;
}
AcRxClass* AcDbLine::desc() {
    static AcRxClass cls(L"AcDbLine", AcDbCurve::desc(), L"LINE",
                         []() -> AcRxObject* { return new AcDbLine; });
    return &cls;
}
AcRxClass* AcDbCircle::desc() {
    static AcRxClass cls(L"AcDbCircle", AcDbCurve::desc(), L"CIRCLE",
                         []() -> AcRxObject* { return new AcDbCircle; });
    return &cls;
}
AcRxClass* AcDbArc::desc() {
    static AcRxClass cls(L"AcDbArc", AcDbCurve::desc(), L"ARC",
                         []() -> AcRxObject* { return new AcDbArc; });
    return &cls;
}
AcRxClass* AcDbEllipse::desc() {
    static AcRxClass cls(L"AcDbEllipse", AcDbCurve::desc(), L"ELLIPSE",
                         []() -> AcRxObject* { return new AcDbEllipse; });
    return &cls;
}
AcRxClass* AcDbPoint::desc() {
    static AcRxClass cls(L"AcDbPoint", AcDbEntity::desc(), L"POINT",
                         []() -> AcRxObject* { return new AcDbPoint; });
    return &cls;
}
AcRxClass* AcDbSolid::desc() {
    static AcRxClass cls(L"AcDbSolid", AcDbEntity::desc(), L"SOLID",
                         []() -> AcRxObject* { return new AcDbSolid; });
    return &cls;
}
AcRxClass* AcDbPolyline::desc() {
    static AcRxClass cls(L"AcDbPolyline", AcDbCurve::desc(), L"LWPOLYLINE",
                         []() -> AcRxObject* { return new AcDbPolyline; });
    return &cls;
}
AcRxClass* AcDbVertex::desc() {
    static AcRxClass cls(L"AcDbVertex", AcDbEntity::desc(), L"", nullptr);
    return &cls;
}
AcRxClass* AcDb2dVertex::desc() {
    static AcRxClass cls(L"AcDb2dVertex", AcDbVertex::desc(), L"VERTEX",
                         []() -> AcRxObject* { return new AcDb2dVertex; });
    return &cls;
}
AcRxClass* AcDb3dPolylineVertex::desc() {
    static AcRxClass cls(L"AcDb3dPolylineVertex", AcDbVertex::desc(), L"VERTEX",
                         []() -> AcRxObject* { return new AcDb3dPolylineVertex; });
    return &cls;
}
AcRxClass* AcDbSequenceEnd::desc() {
    static AcRxClass cls(L"AcDbSequenceEnd", AcDbEntity::desc(), L"SEQEND",
                         []() -> AcRxObject* { return new AcDbSequenceEnd; });
    return &cls;
}
AcRxClass* AcDbOldPolyline::desc() {
    static AcRxClass cls(L"AcDbOldPolyline", AcDbCurve::desc(), L"", nullptr);
    return &cls;
}
AcRxClass* AcDb2dPolyline::desc() {
    static AcRxClass cls(L"AcDb2dPolyline", AcDbOldPolyline::desc(), L"POLYLINE",
                         []() -> AcRxObject* { return new AcDb2dPolyline; });
    return &cls;
}
AcRxClass* AcDb3dPolyline::desc() {
    static AcRxClass cls(L"AcDb3dPolyline", AcDbOldPolyline::desc(), L"POLYLINE",
                         []() -> AcRxObject* { return new AcDb3dPolyline; });
    return &cls;
}
AcRxClass* AcDbSpline::desc() {
    static AcRxClass cls(L"AcDbSpline", AcDbCurve::desc(), L"SPLINE",
                         []() -> AcRxObject* { return new AcDbSpline; });
    return &cls;
}
AcRxClass* AcDbText::desc() {
    static AcRxClass cls(L"AcDbText", AcDbEntity::desc(), L"TEXT",
                         []() -> AcRxObject* { return new AcDbText; });
    return &cls;
}
AcRxClass* AcDbAttributeDefinition::desc() {
    static AcRxClass cls(L"AcDbAttributeDefinition", AcDbText::desc(), L"ATTDEF",
                         []() -> AcRxObject* { return new AcDbAttributeDefinition; });
    return &cls;
}
AcRxClass* AcDbAttribute::desc() {
    static AcRxClass cls(L"AcDbAttribute", AcDbText::desc(), L"ATTRIB",
                         []() -> AcRxObject* { return new AcDbAttribute; });
    return &cls;
}
AcRxClass* AcDbMText::desc() {
    static AcRxClass cls(L"AcDbMText", AcDbEntity::desc(), L"MTEXT",
                         []() -> AcRxObject* { return new AcDbMText; });
    return &cls;
}
AcRxClass* AcDbBlockReference::desc() {
    static AcRxClass cls(L"AcDbBlockReference", AcDbEntity::desc(), L"INSERT",
                         []() -> AcRxObject* { return new AcDbBlockReference; });
    return &cls;
}
AcRxClass* AcDbHatch::desc() {
    static AcRxClass cls(L"AcDbHatch", AcDbEntity::desc(), L"HATCH",
                         []() -> AcRxObject* { return new AcDbHatch; });
    return &cls;
}
AcRxClass* AcDbRasterImageDef::desc() {
    static AcRxClass cls(L"AcDbRasterImageDef", AcDbObject::desc(), L"IMAGEDEF",
                         []() -> AcRxObject* { return new AcDbRasterImageDef; });
    return &cls;
}
AcRxClass* AcDbRasterImage::desc() {
    static AcRxClass cls(L"AcDbRasterImage", AcDbEntity::desc(), L"IMAGE",
                         []() -> AcRxObject* { return new AcDbRasterImage; });
    return &cls;
}
AcRxClass* AcDbRasterImageDefReactor::desc() {
    static AcRxClass cls(L"AcDbRasterImageDefReactor", AcDbObject::desc(), L"IMAGEDEF_REACTOR",
                         []() -> AcRxObject* { return new AcDbRasterImageDefReactor; });
    return &cls;
}
AcRxClass* AcDbRasterVariables::desc() {
    static AcRxClass cls(L"AcDbRasterVariables", AcDbObject::desc(), L"RASTERVARIABLES",
                         []() -> AcRxObject* { return new AcDbRasterVariables; });
    return &cls;
}
AcRxClass* zun::cad::UnknownEntity::desc() {
    static AcRxClass cls(L"UnknownEntity", AcDbEntity::desc(), L"",
                         []() -> AcRxObject* { return new zun::cad::UnknownEntity; });
    return &cls;
}
AcRxClass* zun::cad::UnknownObject::desc() {
    static AcRxClass cls(L"UnknownObject", AcDbObject::desc(), L"",
                         []() -> AcRxObject* { return new zun::cad::UnknownObject; });
    return &cls;
}
namespace zun::cad {

namespace {

using Factory = AcDbObject* (*)();

// The order of the table: shorter types first, so that most comparisons end at the lengths.
constexpr bool TypeBefore(std::string_view a, std::string_view b) {
    return a.size() != b.size() ? a.size() < b.size() : a < b;
}

struct FactoryRow {
    std::string_view type;
    Factory make;
};

// The kinds the host makes itself, by DXF type, sorted by type at compile time so that a look-up
// is a binary search and nothing is built when the first drawing is read.
constexpr auto kFactories = [] {
    auto rows = std::to_array<FactoryRow>({
        {"DICTIONARY", []() -> AcDbObject* { return new AcDbDictionary; }},
        {"XRECORD", []() -> AcDbObject* { return new AcDbXrecord; }},
        {"SORTENTSTABLE", []() -> AcDbObject* { return new AcDbSortentsTable; }},
        {"TABLE:BLOCK_RECORD", []() -> AcDbObject* { return new AcDbBlockTable; }},
        {"TABLE:LAYER", []() -> AcDbObject* { return new AcDbLayerTable; }},
        {"TABLE:LTYPE", []() -> AcDbObject* { return new AcDbLinetypeTable; }},
        {"TABLE:STYLE", []() -> AcDbObject* { return new AcDbTextStyleTable; }},
        {"TABLE:VIEW", []() -> AcDbObject* { return new AcDbViewTable; }},
        {"TABLE:UCS", []() -> AcDbObject* { return new AcDbUCSTable; }},
        {"TABLE:VPORT", []() -> AcDbObject* { return new AcDbViewportTable; }},
        {"TABLE:APPID", []() -> AcDbObject* { return new AcDbRegAppTable; }},
        {"TABLE:DIMSTYLE", []() -> AcDbObject* { return new AcDbDimStyleTable; }},
        {"BLOCK_RECORD", []() -> AcDbObject* { return new AcDbBlockTableRecord; }},
        {"LAYER", []() -> AcDbObject* { return new AcDbLayerTableRecord; }},
        {"LTYPE", []() -> AcDbObject* { return new AcDbLinetypeTableRecord; }},
        {"STYLE", []() -> AcDbObject* { return new AcDbTextStyleTableRecord; }},
        {"VIEW", []() -> AcDbObject* { return new AcDbViewTableRecord; }},
        {"UCS", []() -> AcDbObject* { return new AcDbUCSTableRecord; }},
        {"VPORT", []() -> AcDbObject* { return new AcDbViewportTableRecord; }},
        {"APPID", []() -> AcDbObject* { return new AcDbRegAppTableRecord; }},
        {"DIMSTYLE", []() -> AcDbObject* { return new AcDbDimStyleTableRecord; }},
        {"LINE", []() -> AcDbObject* { return new AcDbLine; }},
        {"CIRCLE", []() -> AcDbObject* { return new AcDbCircle; }},
        {"ARC", []() -> AcDbObject* { return new AcDbArc; }},
        {"ELLIPSE", []() -> AcDbObject* { return new AcDbEllipse; }},
        {"POINT", []() -> AcDbObject* { return new AcDbPoint; }},
        {"SOLID", []() -> AcDbObject* { return new AcDbSolid; }},
        {"LWPOLYLINE", []() -> AcDbObject* { return new AcDbPolyline; }},
        {"VERTEX", []() -> AcDbObject* { return new AcDb2dVertex; }},
        {"VERTEX:3D", []() -> AcDbObject* { return new AcDb3dPolylineVertex; }},
        {"SEQEND", []() -> AcDbObject* { return new AcDbSequenceEnd; }},
        {"POLYLINE", []() -> AcDbObject* { return new AcDb2dPolyline; }},
        {"POLYLINE:3D", []() -> AcDbObject* { return new AcDb3dPolyline; }},
        {"SPLINE", []() -> AcDbObject* { return new AcDbSpline; }},
        {"TEXT", []() -> AcDbObject* { return new AcDbText; }},
        {"ATTDEF", []() -> AcDbObject* { return new AcDbAttributeDefinition; }},
        {"ATTRIB", []() -> AcDbObject* { return new AcDbAttribute; }},
        {"MTEXT", []() -> AcDbObject* { return new AcDbMText; }},
        {"INSERT", []() -> AcDbObject* { return new AcDbBlockReference; }},
        {"HATCH", []() -> AcDbObject* { return new AcDbHatch; }},
        {"IMAGEDEF", []() -> AcDbObject* { return new AcDbRasterImageDef; }},
        {"IMAGE", []() -> AcDbObject* { return new AcDbRasterImage; }},
        {"IMAGEDEF_REACTOR", []() -> AcDbObject* { return new AcDbRasterImageDefReactor; }},
        {"RASTERVARIABLES", []() -> AcDbObject* { return new AcDbRasterVariables; }},
    });
    std::sort(rows.begin(), rows.end(),
              [](const FactoryRow& a, const FactoryRow& b) { return TypeBefore(a.type, b.type); });
    return rows;
}();

Factory FactoryFor(std::string_view type) {
    const auto it = std::lower_bound(kFactories.begin(), kFactories.end(), type,
                                     [](const FactoryRow& row, std::string_view wanted) {
                                         return TypeBefore(row.type, wanted);
                                     });
    return it != kFactories.end() && it->type == type ? it->make : nullptr;
}

}  // namespace

AcDbObject* CreateObjectForDxfType(const std::string& type) {
    if (const Factory make = FactoryFor(type)) return make();
    if (const AcRxClass* cls = FindCustomClass(type)) {
        AcRxObject* made = cls->create();
        if (auto* object = AcDbObject::cast(made)) return object;
        delete made;
    }
    return nullptr;
}

std::string DxfTypeOf(const AcDbObject& object) {
    if (const auto* e = UnknownEntity::cast(&object)) return e->typeName();
    if (const auto* o = UnknownObject::cast(&object)) return o->typeName();
    if (AcDbSymbolTable::cast(&object)) return "TABLE";
    return Narrow(object.isA()->dxfName());
}

}  // namespace zun::cad
