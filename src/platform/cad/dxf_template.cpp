// The drawing every new database starts from: layer 0, the standard linetypes, text style and
// dimension style, model and paper space with their layouts, and the named objects dictionary.
// It is read like any drawing file, so a new drawing and a drawing read from disk are the same
// kind of thing. Its groups are listed here from the shapes that repeat in it (a table, a table
// record, a block, a layout), each once; handles are fixed, so the groups are the same every time.
// The reader takes them as they stand, without their being written out as text and cut again.
#include <cstdint>
#include <initializer_list>
#include <span>
#include <string_view>
#include <utility>
#include <vector>

#include "platform/cad/database_internal.h"

namespace zun::cad {

namespace {

using Groups = std::initializer_list<std::pair<int32_t, std::string_view>>;

// The handles of the template's objects (hexadecimal, as the file writes them).
namespace handle {
constexpr std::string_view kNone = "0";
constexpr std::string_view kBlockTable = "1", kLayerTable = "2", kStyleTable = "3";
constexpr std::string_view kLinetypeTable = "5", kViewTable = "6", kUcsTable = "7";
constexpr std::string_view kViewportTable = "8", kAppidTable = "9", kDimstyleTable = "A";
constexpr std::string_view kNamedObjects = "C", kGroups = "D", kLayouts = "18";
constexpr std::string_view kModelSpace = "19", kPaperSpace = "1C";
constexpr std::string_view kModelLayout = "1F", kPaperLayout = "20";
}  // namespace handle

// The template's groups in file order. Every value is a literal, so the list holds no text of
// its own.
class TemplateGroups {
public:
    TemplateGroups() { groups_.reserve(kTemplateGroups); }
    void Add(int32_t code, std::string_view value) {
        groups_.push_back({static_cast<int16_t>(code), value});
    }
    void Add(Groups groups) {
        for (const auto& [code, value] : groups) Add(code, value);
    }
    void BeginSection(std::string_view name) { Add({{0, "SECTION"}, {2, name}}); }
    void EndSection() { Add(0, "ENDSEC"); }
    // A record's start: its type, handle and owner.
    void Record(std::string_view type, std::string_view handle, std::string_view owner) {
        Add({{0, type}, {5, handle}, {330, owner}});
    }
    // An object whose owner keeps it as a reactor too (dictionaries and layouts).
    void OwnedObject(std::string_view type, std::string_view handle, std::string_view owner) {
        Add({{0, type}, {5, handle}, {102, "{ACAD_REACTORS"}, {330, owner}, {102, "}"}});
        Add(330, owner);
    }
    void BeginTable(std::string_view name, std::string_view handle, std::string_view count) {
        Add({{0, "TABLE"}, {2, name}});
        Add({{5, handle}, {330, handle::kNone}, {100, "AcDbSymbolTable"}, {70, count}});
    }
    void EndTable() { Add(0, "ENDTAB"); }
    // A table record's start up to its name and flags; its own groups follow.
    void TableRecord(std::string_view type, std::string_view handle, std::string_view table,
                     std::string_view subclass, std::string_view name) {
        Record(type, handle, table);
        Add({{100, "AcDbSymbolTableRecord"}, {100, subclass}, {2, name}});
    }
    std::vector<DxfGroupText> Take() { return std::move(groups_); }

private:
    // Room for the template's groups (just under 500), so that the list is allocated once.
    static constexpr size_t kTemplateGroups = 512;
    std::vector<DxfGroupText> groups_;
};

// A header variable: its name, then up to three groups (the unused ones have code 0).
struct TemplateVariable {
    std::string_view name;
    std::pair<int32_t, std::string_view> groups[3];
};

void Header(TemplateGroups& out) {
    out.BeginSection("HEADER");
    static constexpr TemplateVariable  // in the order they are written
        variables[] = {
            {"$ACADVER", {{1, "AC1015"}}},
            {"$ACADMAINTVER", {{70, "6"}}},
            {"$DWGCODEPAGE", {{3, "ANSI_1252"}}},
            {"$INSBASE", {{10, "0.0"}, {20, "0.0"}, {30, "0.0"}}},
            {"$EXTMIN", {{10, "1e+20"}, {20, "1e+20"}, {30, "1e+20"}}},
            {"$EXTMAX", {{10, "-1e+20"}, {20, "-1e+20"}, {30, "-1e+20"}}},
            {"$LIMMIN", {{10, "0.0"}, {20, "0.0"}}},
            {"$LIMMAX", {{10, "420.0"}, {20, "297.0"}}},
            {"$ORTHOMODE", {{70, "0"}}},
            {"$FILLMODE", {{70, "1"}}},
            {"$MIRRTEXT", {{70, "0"}}},
            {"$LTSCALE", {{40, "1.0"}}},
            {"$ATTMODE", {{70, "1"}}},
            {"$TEXTSIZE", {{40, "2.5"}}},
            {"$TEXTSTYLE", {{7, "Standard"}}},
            {"$CLAYER", {{8, "0"}}},
            {"$CELTYPE", {{6, "ByLayer"}}},
            {"$CECOLOR", {{62, "256"}}},
            {"$CELTSCALE", {{40, "1.0"}}},
            {"$DIMSTYLE", {{2, "Standard"}}},
            {"$LUNITS", {{70, "2"}}},
            {"$LUPREC", {{70, "4"}}},
            {"$AUNITS", {{70, "0"}}},
            {"$AUPREC", {{70, "0"}}},
            {"$ELEVATION", {{40, "0.0"}}},
            {"$THICKNESS", {{40, "0.0"}}},
            {"$PDMODE", {{70, "0"}}},
            {"$PDSIZE", {{40, "0.0"}}},
            {"$HANDSEED", {{5, "30"}}},
            {"$UCSNAME", {{2, ""}}},
            {"$UCSORG", {{10, "0.0"}, {20, "0.0"}, {30, "0.0"}}},
            {"$UCSXDIR", {{10, "1.0"}, {20, "0.0"}, {30, "0.0"}}},
            {"$UCSYDIR", {{10, "0.0"}, {20, "1.0"}, {30, "0.0"}}},
            {"$TILEMODE", {{70, "1"}}},
            {"$MEASUREMENT", {{70, "1"}}},
            {"$CELWEIGHT", {{370, "-1"}}},
            {"$EXTNAMES", {{290, "1"}}},
            {"$INSUNITS", {{70, "4"}}},
            {"$SORTENTS", {{280, "127"}}},
            {"$PSTYLEMODE", {{290, "1"}}},
        };
    for (const auto& [name, groups] : variables) {
        out.Add(9, name);
        for (const auto& [code, value] : groups)
            if (code != 0) out.Add(code, value);
    }
    out.EndSection();
}

void ViewportTable(TemplateGroups& out) {
    out.BeginTable("VPORT", handle::kViewportTable, "1");
    out.TableRecord("VPORT", "17", handle::kViewportTable, "AcDbViewportTableRecord", "*Active");
    out.Add({{70, "0"},     {10, "0.0"},   {20, "0.0"},   {11, "1.0"},  {21, "1.0"},  {12, "210.0"},
             {22, "148.5"}, {13, "0.0"},   {23, "0.0"},   {14, "10.0"}, {24, "10.0"}, {15, "10.0"},
             {25, "10.0"},  {16, "0.0"},   {26, "0.0"},   {36, "1.0"},  {17, "0.0"},  {27, "0.0"},
             {37, "0.0"},   {40, "297.0"}, {41, "1.414"}, {42, "50.0"}, {43, "0.0"},  {44, "0.0"},
             {50, "0.0"},   {51, "0.0"},   {71, "0"},     {72, "100"},  {73, "1"},    {74, "3"},
             {75, "0"},     {76, "0"},     {77, "0"},     {78, "0"}});
    out.EndTable();
}

void LinetypeTable(TemplateGroups& out) {
    out.BeginTable("LTYPE", handle::kLinetypeTable, "3");
    const std::string_view linetypes[][3] = {
        {"13", "ByBlock", ""}, {"14", "ByLayer", ""}, {"15", "Continuous", "Solid line"}};
    for (const auto& [handle, name, description] : linetypes) {
        out.TableRecord("LTYPE", handle, handle::kLinetypeTable, "AcDbLinetypeTableRecord", name);
        out.Add({{70, "0"}, {3, description}, {72, "65"}, {73, "0"}, {40, "0.0"}});
    }
    out.EndTable();
}

void LayerAndStyleTables(TemplateGroups& out) {
    out.BeginTable("LAYER", handle::kLayerTable, "1");
    out.TableRecord("LAYER", "10", handle::kLayerTable, "AcDbLayerTableRecord", "0");
    out.Add({{70, "0"}, {62, "7"}, {6, "Continuous"}, {370, "-3"}});
    out.EndTable();
    out.BeginTable("STYLE", handle::kStyleTable, "1");
    out.TableRecord("STYLE", "11", handle::kStyleTable, "AcDbTextStyleTableRecord", "Standard");
    out.Add({{70, "0"},
             {40, "0.0"},
             {41, "1.0"},
             {50, "0.0"},
             {71, "0"},
             {42, "2.5"},
             {3, "txt"},
             {4, ""}});
    out.EndTable();
}

void ViewUcsAndAppidTables(TemplateGroups& out) {
    out.BeginTable("VIEW", handle::kViewTable, "0");
    out.EndTable();
    out.BeginTable("UCS", handle::kUcsTable, "0");
    out.EndTable();
    out.BeginTable("APPID", handle::kAppidTable, "1");
    out.TableRecord("APPID", "12", handle::kAppidTable, "AcDbRegAppTableRecord", "ACAD");
    out.Add(70, "0");
    out.EndTable();
}

void DimstyleTable(TemplateGroups& out) {
    // The dimension style table has a subclass of its own, and its record's handle has code 105.
    out.BeginTable("DIMSTYLE", handle::kDimstyleTable, "1");
    out.Add({{100, "AcDbDimStyleTable"}, {71, "0"}});
    out.Add({{0, "DIMSTYLE"}, {105, "16"}, {330, handle::kDimstyleTable}});
    out.Add({{100, "AcDbSymbolTableRecord"},
             {100, "AcDbDimStyleTableRecord"},
             {2, "Standard"},
             {70, "0"}});
    out.EndTable();
}

// The two spaces: each a block record naming its layout, and a block with its end.
struct Space {
    std::string_view name;
    std::string_view record, block, end, layout;
    bool paper;
};
constexpr Space kSpaces[] = {
    {"*Model_Space", handle::kModelSpace, "1A", "1B", handle::kModelLayout, false},
    {"*Paper_Space", handle::kPaperSpace, "1D", "1E", handle::kPaperLayout, true},
};

void BlockRecordTable(TemplateGroups& out) {
    out.BeginTable("BLOCK_RECORD", handle::kBlockTable, "2");
    for (const Space& space : kSpaces) {
        out.TableRecord("BLOCK_RECORD", space.record, handle::kBlockTable, "AcDbBlockTableRecord",
                        space.name);
        out.Add(340, space.layout);
    }
    out.EndTable();
}

void Blocks(TemplateGroups& out) {
    out.BeginSection("BLOCKS");
    for (const Space& space : kSpaces) {
        const auto entity = [&](std::string_view type, std::string_view handle) {
            out.Record(type, handle, space.record);
            out.Add(100, "AcDbEntity");
            if (space.paper) out.Add(67, "1");
            out.Add(8, "0");
        };
        entity("BLOCK", space.block);
        out.Add({{100, "AcDbBlockBegin"},
                 {2, space.name},
                 {70, "0"},
                 {10, "0.0"},
                 {20, "0.0"},
                 {30, "0.0"},
                 {3, space.name},
                 {1, ""}});
        entity("ENDBLK", space.end);
        out.Add(100, "AcDbBlockEnd");
    }
    out.EndSection();
}

void Dictionaries(TemplateGroups& out) {
    out.Record("DICTIONARY", handle::kNamedObjects, handle::kNone);
    out.Add({{100, "AcDbDictionary"},
             {281, "1"},
             {3, "ACAD_GROUP"},
             {350, handle::kGroups},
             {3, "ACAD_LAYOUT"},
             {350, handle::kLayouts}});
    out.OwnedObject("DICTIONARY", handle::kGroups, handle::kNamedObjects);
    out.Add({{100, "AcDbDictionary"}, {281, "1"}});
    out.OwnedObject("DICTIONARY", handle::kLayouts, handle::kNamedObjects);
    out.Add({{100, "AcDbDictionary"},
             {281, "1"},
             {3, "Layout1"},
             {350, handle::kPaperLayout},
             {3, "Model"},
             {350, handle::kModelLayout}});
}

// A layout: its plot settings (none_device, a sheet of the limits' size), then its own part.
struct Layout {
    std::string_view handle, name;
    std::string_view plotFlags, plotType, standardScale, tabOrder, blockRecord;
};

void LayoutObject(TemplateGroups& out, const Layout& layout) {
    out.OwnedObject("LAYOUT", layout.handle, handle::kLayouts);
    out.Add({{100, "AcDbPlotSettings"}, {1, ""}, {2, "none_device"}, {4, ""}, {6, ""}});
    for (const int32_t margin : {40, 41, 42, 43, 44, 45, 46, 47, 48, 49, 140, 141})
        out.Add(margin, "0.0");
    out.Add({{142, "1.0"},
             {143, "1.0"},
             {70, layout.plotFlags},
             {72, "1"},
             {73, "0"},
             {74, layout.plotType},
             {7, ""},
             {75, layout.standardScale},
             {147, "1.0"},
             {148, "0.0"},
             {149, "0.0"}});
    out.Add({{100, "AcDbLayout"}, {1, layout.name}, {70, "1"}, {71, layout.tabOrder}});
    out.Add(
        {{10, "0.0"},    {20, "0.0"},    {11, "420.0"},  {21, "297.0"}, {12, "0.0"},
         {22, "0.0"},    {32, "0.0"},    {14, "1e+20"},  {24, "1e+20"}, {34, "1e+20"},
         {15, "-1e+20"}, {25, "-1e+20"}, {35, "-1e+20"}, {146, "0.0"},  {13, "0.0"},
         {23, "0.0"},    {33, "0.0"},    {16, "1.0"},    {26, "0.0"},   {36, "0.0"},
         {17, "0.0"},    {27, "1.0"},    {37, "0.0"},    {76, "0"},     {330, layout.blockRecord}});
}

void Objects(TemplateGroups& out) {
    out.BeginSection("OBJECTS");
    Dictionaries(out);
    LayoutObject(out, {handle::kModelLayout, "Model", "1712", "0", "0", "0", handle::kModelSpace});
    LayoutObject(out,
                 {handle::kPaperLayout, "Layout1", "688", "5", "16", "1", handle::kPaperSpace});
    out.EndSection();
}

std::vector<DxfGroupText> TemplateDrawing() {
    TemplateGroups out;
    Header(out);
    out.BeginSection("CLASSES");
    out.EndSection();
    out.BeginSection("TABLES");
    ViewportTable(out);
    LinetypeTable(out);
    LayerAndStyleTables(out);
    ViewUcsAndAppidTables(out);
    DimstyleTable(out);
    BlockRecordTable(out);
    out.EndSection();
    Blocks(out);
    out.BeginSection("ENTITIES");
    out.EndSection();
    Objects(out);
    out.Add(0, "EOF");
    return out.Take();
}

}  // namespace

std::span<const DxfGroupText> DefaultDrawingGroups() {
    static const std::vector<DxfGroupText> kTemplate = TemplateDrawing();
    return kTemplate;
}

void BuildDefaultDrawing(AcDbDatabase& database) {
    DxfReadError error;
    ReadDxfGroups(database, DefaultDrawingGroups(), &error);
    DatabaseState& state = database.zunState();
    state.fileName.clear();
    state.modified = false;
}

}  // namespace zun::cad
