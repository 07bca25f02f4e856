// The entity walker: one entity from its group list to the drawing path of its kind.
//
// Colour and pen. In pen-by-colour mode an entity's colour (by block: the enclosing insert's,
// by layer: the layer's) picks its pen from the pen table; otherwise every entity takes the run
// mode's pen width. Pen-table widths are inches, mode widths drawing units, pens pixels.
//
// Blocks. An insert is walked by walking its block's entities with one more transform link in
// front of the chain, once for every cell of a multiple insert, last row and column first.
// Entities that the rasteriser does not draw itself are exploded by the host; the pieces are
// walked and erased again, so the drawing ends the walk as it began but for the exploded entity,
// which the run keeps or erases.
#include "rasterize/entity_walker.h"

#include <algorithm>
#include <cmath>
#include <memory>
#include <vector>

#include "platform/cad/command_call.h"
#include "platform/cad/editor.h"
#include "platform/cad/editor_progress.h"
#include "platform/os/text.h"
#include "rasterize/dashed_shapes.h"
#include "rasterize/host_handles.h"
#include "rasterize/linetypes.h"
#include "rasterize/shx_text.h"
#include "rasterize/spline_facet.h"
#include "rasterize/text_entities.h"
#include "shell/command_line_output.h"
#include "shell/keyword_tables.h"
#include "shell/prompt_table.h"
#include "shell/settings.h"
#include "shell/sysvar_helpers.h"
#include "support/qova_prompts.h"
#include "toolkit/kestrix/edit/raster_edit.h"

using zun::kestrix::kGeoTolerance;
using zun::kestrix::kGeoTwoPi;

namespace {

// Block classification of ClassifyBlockEntity.
constexpr int32_t kBlockWalk = 0;
constexpr int32_t kBlockFailed = 2;
constexpr int32_t kBlockSkip = 4;
constexpr int32_t kBlockCopy = 5;

// Kinds of dimension that the type table does not name; each carries its geometry block as a
// dimension does, and is drawn as one.
constexpr const wchar_t* kBlockDimensionTypes[] = {L"ARC_DIMENSION", L"LARGE_RADIAL_DIMENSION"};
// A mesh of faces, which the rasteriser does not draw; it says so, as for a polyface mesh.
constexpr const wchar_t* kMeshType = L"MESH";
constexpr int16_t kSubclassMarker = 100;

// Spline facetting of the walker.
constexpr double kSplineChordTolerance = 0.001;
constexpr int32_t kSplineNodeLimit = 10000;

// Ellipse parameters above this are reduced by a turn.
constexpr double kParameterLimit = 6.383185307179586;
// Above this many turns past the limit a parameter is reduced by fmod.
constexpr double kParameterTurnsStepped = 64.0;

const resbuf* FindGroup(const resbuf* list, int32_t code) {
    for (; list; list = list->rbnext)
        if (list->restype == code) return list;
    return nullptr;
}

std::wstring GroupText(const resbuf* list, int32_t code) {
    const resbuf* g = FindGroup(list, code);
    return g && g->resval.rstring ? std::wstring(g->resval.rstring) : std::wstring();
}

double GroupReal(const resbuf* list, int32_t code, double fallback) {
    const resbuf* g = FindGroup(list, code);
    return g ? g->resval.rreal : fallback;
}

int32_t GroupInt(const resbuf* list, int32_t code, int32_t fallback) {
    const resbuf* g = FindGroup(list, code);
    if (!g) return fallback;
    return g->restype == 90 || (g->restype >= 1060 && g->restype <= 1071) ? g->resval.rlong
                                                                          : g->resval.rint;
}

gPoint GroupPoint(const resbuf* list, int32_t code) {
    const resbuf* g = FindGroup(list, code);
    return g ? gPoint{g->resval.rpoint[0], g->resval.rpoint[1]} : gPoint{};
}

bool IsType(const std::wstring& word, int32_t promptNumber) {
    const wchar_t* text = GetPrompt(promptNumber);
    return text && word == text;
}

int32_t TypeCode(const std::wstring& word) {
    const int32_t code = LookupKeyword(Keywords().entityType, word);
    if (code >= 0) return code;
    for (const wchar_t* dimension : kBlockDimensionTypes)
        if (word == dimension) return kTypeDimension;
    return code;
}

// Names the entity's class, its last subclass marker, as one the rasteriser cannot draw; always
// a failure.
int32_t ReportNotDrawn(const resbuf* groups) {
    std::wstring className;
    for (const resbuf* g = groups; g; g = g->rbnext)
        if (g->restype == kSubclassMarker && g->resval.rstring) className = g->resval.rstring;
    PrintFormattedText(FormatPrompt(prompt::kEntityClassNotDrawn, className) + L"\n");
    return kWalkFailed;
}

int32_t TypeCodeOf(const ads_name entity) {
    GroupList list(acdbEntGet(entity));
    if (!list) return -2;
    return TypeCode(GroupText(list.get(), 0));
}

bool Failed(int32_t result) {
    return result == kWalkFailed;
}

// What one walk knows of its entity.
struct Walk {
    ads_name entity = {0, 0};
    const TextTransform* chain = nullptr;
    int32_t runMode = kWalkRasterize;
    int32_t inheritedColor = 0;
    std::wstring linetype;  // the inherited linetype
    int32_t topLevel = 1;
    int32_t pen = 1;
    int32_t penByColor = 0;
    int32_t color = 0;
    std::wstring layerLinetype;
    const resbuf* groups = nullptr;
    TextTransform link;
};

int32_t EntityPen(const Walk& w, const resbuf* groups) {
    if (!w.penByColor) return w.pen;
    const int32_t color = GroupInt(groups, 62, 0);
    return color != 0 ? PenSizeForColor(color, w.runMode) : w.pen;
}

void CountDone() {
    --Walker().remainingCount;
}

// ---- colour, layer and pen

void ReadColorAndLayer(Walk& w) {
    int32_t entityColor = 0;
    int32_t layerColor = 0;
    bool colorSeen = false;
    bool layerSeen = false;
    for (const resbuf* g = w.groups ? w.groups->rbnext : nullptr;
         g && ((w.penByColor && !colorSeen) || !layerSeen); g = g->rbnext) {
        if (g->restype == 62 && w.penByColor && !colorSeen) {
            colorSeen = true;
            entityColor = g->resval.rint != 0 ? g->resval.rint : w.inheritedColor;
        } else if (g->restype == 8 && !layerSeen) {
            layerSeen = true;
            GroupList layer(acdbTblSearch(GetPrompt(prompt::kLayerTableName),
                                          g->resval.rstring ? g->resval.rstring : L"", 0));
            if (layer) {
                if (w.penByColor) layerColor = std::abs(GroupInt(layer.get(), 62, 0));
                w.layerLinetype = GroupText(layer.get(), 6);
            }
        }
    }
    w.color = entityColor != 0 ? entityColor : layerColor;
}

const PenEntry* FindPen(int32_t color) {
    const RastSettings& s = CurrentSettings();
    for (const PenEntry& pen : s.pens)
        if (pen.colour == color) return &pen;
    return nullptr;
}

double ModeWidth(int32_t runMode) {
    const RastSettings& s = CurrentSettings();
    return runMode == kWalkRasterize ? s.lineWidthA : s.lineWidthB;
}

// Pixels of a pen-table width (inches) and of a mode width (drawing units).
int32_t TablePenPixels(double inches) {
    const RastSettings& s = CurrentSettings();
    const double metric = s.units == kUnitsMillimetres ? kMillimetresPerInch : 1.0;
    return NearestInteger(s.resolution * inches * metric / s.unitsPerInchX);
}

int32_t ModePenPixels(int32_t runMode) {
    const RastSettings& s = CurrentSettings();
    return NearestInteger(s.resolution * ModeWidth(runMode) / s.unitsPerInchX);
}

// The run's pen, and whether the pen table chooses it by colour in this run mode.
void StartPen(Walk& w) {
    const RastSettings& settings = CurrentSettings();
    w.pen = settings.lineWidthPixels;
    w.penByColor = (settings.lineWidthAIsDefault && w.runMode == kWalkRasterize) ||
                   (settings.lineWidthBIsDefault && w.runMode == kWalkSelect);
}

void SettlePen(Walk& w) {
    const PenEntry* entry = FindPen(w.color);
    if (w.penByColor && entry) {
        w.pen = TablePenPixels(entry->width);
    } else if (!entry) {
        w.pen = ModePenPixels(w.runMode);
    }
    if (w.pen < 1) w.pen = 1;
}

// ---- explode

bool IsSelected(const ads_name entity) {
    const WalkerState& state = Walker();
    return state.haveSelection && state.members.count(entity[0]) != 0;
}

bool IsErased(const ads_name entity) {
    AcDbObjectId id;
    return acdbGetObjectId(id, entity) == Acad::eOk && id.isErased();
}

// A vertex, attribute or end marker: part of the polyline or insert before it.
bool IsSubEntity(const ads_name entity) {
    GroupList list(acdbEntGet(entity));
    if (!list) return false;
    const std::wstring type = GroupText(list.get(), 0);
    const int32_t code = TypeCode(type);
    return IsType(type, prompt::kVertexEntityType) || code == kTypeAttribute ||
           code == kTypeSequenceEnd;
}

int32_t Explode(Walk& w, int32_t code) {
    int32_t oldHighlight = 0;
    int32_t oldEcho = 0;
    if (code == kTypeMText) {
        oldHighlight = SwapRasterizeSysvarInt(0);
        oldEcho = SwapSysvarInt(0);
    } else {
        oldEcho = SwapSysvarInt(0);
        oldHighlight = SwapRasterizeSysvarInt(0);
    }
    ads_name last = {0, 0};
    const bool haveLast = acdbEntLast(last) == RTNORM;
    // The empty answer ends the host's selection after the one entity.
    if (haveLast) acedCommand(RTSTR, L"_EXPLODE", RTENAME, w.entity, RTSTR, L"", RTNONE);
    const bool member = IsSelected(w.entity);
    int32_t result = kWalkExploded;
    if (!haveLast || !IsErased(w.entity)) {
        // The host did not explode it: nothing was drawn and nothing is to be erased.
        result = kWalkFailed;
    } else {
        bool piecesFailed = false;
        ads_name piece = {0, 0};
        if (acdbEntNext(last, piece) == RTNORM) {
            for (;;) {
                ads_name next = {0, 0};
                const bool more = acdbEntNext(piece, next) == RTNORM;
                // Vertices, attributes and end markers are walked and erased with their owner.
                if (!IsSubEntity(piece)) {
                    if (Failed(RasterizeEntities(piece,
                                                 Walker().blockDepth != 0 ? w.chain : nullptr,
                                                 w.runMode, w.inheritedColor, w.linetype, 0)))
                        piecesFailed = true;
                    acdbEntDel(piece);
                }
                if (!more) break;
                ads_name_set(next, piece);
            }
        }
        // A copy or a piece comes back for its caller to erase; a selected entity stays erased
        // for the run to decide, unless a piece failed: then it is kept as it was.
        if (!member || piecesFailed) acdbEntDel(w.entity);
        if (piecesFailed) result = kWalkFailed;
        CountDone();
    }
    SwapRasterizeSysvarInt(oldHighlight);
    SwapSysvarInt(oldEcho);
    return result;
}

// ---- blocks

int32_t ClassifyHatch(const ads_name entity) {
    AcDbObjectId id;
    const Acad::ErrorStatus status = acdbGetObjectId(id, entity);
    if (status != Acad::eOk) {
        PrintFormatted(GetPrompt(prompt::kNoObjectId), acadErrorStatusText(status));
        return kBlockFailed;
    }
    AcDbEntity* opened = nullptr;
    if (acdbOpenAcDbEntity(opened, id, AcDb::kForRead) != Acad::eOk) {
        PromptLine(GetPrompt(prompt::kEntityNotOpened));
        return kBlockFailed;
    }
    OpenObject<AcDbEntity> object(opened);
    if (const auto* hatch = AcDbHatch::cast(object.get()))
        return hatch->isSolidFill() ? kBlockSkip : kBlockCopy;
    PrintFormatted(GetPrompt(prompt::kUnexpectedEntityClass), object->isA()->name());
    return kBlockFailed;
}

int32_t ClassifyBlockEntity(const ads_name entity) {
    const int32_t code = TypeCodeOf(entity);
    switch (code) {
        case -2:
            return kBlockFailed;
        case kTypeText:
        case kTypeDimension:
        case 15:
        case 16:
        case 18:
        case 25:
        case 26:
        case 27:
        case 28:
        case 30:
        case 31:
        case 32:
            return kBlockCopy;
        case kTypeHatch:
            return ClassifyHatch(entity);
        case kTypeNothing:
            return kBlockSkip;
        default:
            return kBlockWalk;
    }
}

// A copy of a block entity in model space, with all its extended data; true when made.
bool CopyEntityToModelSpace(const ads_name entity) {
    GroupList apps(acutBuildList(RTSTR, L"*", 0));
    GroupList list(acdbEntGetX(entity, apps.get()));
    return list && acdbEntMake(list.get()) == RTNORM;
}

// Walks the block's entities under one cell's link; false when one failed.
bool WalkBlockCell(const Walk& w, const ads_name first, const TextTransform& link, int32_t color,
                   const std::wstring& linetype) {
    bool ok = true;
    ads_name entity;
    ads_name_set(first, entity);
    for (;;) {
        if (RunBroken()) return false;
        const int32_t kind = ClassifyBlockEntity(entity);
        if (kind == kBlockWalk) {
            const int32_t result = RasterizeEntities(entity, &link, w.runMode, color, linetype, 1);
            if (result == kWalkEndOfBlock) break;
            if (Failed(result)) ok = false;
        } else if (kind == kBlockCopy) {
            ads_name copy = {0, 0};
            if (CopyEntityToModelSpace(entity) && acdbEntLast(copy) == RTNORM) {
                if (Failed(RasterizeEntities(copy, &link, w.runMode, color, linetype, 0)))
                    ok = false;
                acdbEntDel(copy);
            } else {
                ok = false;
            }
        } else if (kind == kBlockFailed) {
            ok = false;
        }
        ads_name next;
        if (acdbEntNext(entity, next) != RTNORM) break;
        ads_name_set(next, entity);
    }
    return ok;
}

bool DrawInsertAttributes(const Walk& w) {
    bool ok = true;
    ads_name entity;
    ads_name_set(w.entity, entity);
    for (;;) {
        ads_name next;
        if (acdbEntNext(entity, next) != RTNORM) break;
        ads_name_set(next, entity);
        GroupList list(acdbEntGet(entity));
        if (!list) break;
        const int32_t code = TypeCode(GroupText(list.get(), 0));
        if (code == kTypeSequenceEnd) break;
        if (code != kTypeAttribute) continue;
        if (Failed(RasterizeShxText(Walker().blockDepth, kTextKindAttribute, list.get(), w.chain,
                                    w.pen, w.penByColor, w.color, w.runMode)))
            ok = false;
    }
    return ok;
}

int32_t WalkInsert(Walk& w) {
    const resbuf* g = w.groups;
    const std::wstring block = GroupText(g, 2);
    const resbuf* linetypeGroup = FindGroup(g, 6);
    const std::wstring linetype =
        linetypeGroup && linetypeGroup->resval.rstring ? linetypeGroup->resval.rstring : w.linetype;
    const gPoint insertion = GroupPoint(g, 10);
    const double xScale = GroupReal(g, 41, 1.0);
    const double yScale = GroupReal(g, 42, 1.0);
    const double columnSpacing = GroupReal(g, 44, 0.0);
    const double rowSpacing = GroupReal(g, 45, 0.0);
    // The list gives angles in radians.
    const double rotation = GroupReal(g, 50, 0.0);
    const int32_t ownColor = GroupInt(g, 62, 0);
    const int32_t color = ownColor != 0 ? ownColor : w.color;
    int32_t columns = GroupInt(g, 70, 0);
    int32_t rows = GroupInt(g, 71, 0);

    // A failed attribute is noted; the block is drawn all the same.
    const bool attributesOk = GroupInt(g, 66, 0) != 1 || DrawInsertAttributes(w);

    GroupList record(acdbTblSearch(GetPrompt(prompt::kBlockTableName), block.c_str(), 0));
    const resbuf* firstGroup = record ? FindGroup(record.get(), -2) : nullptr;
    if (!firstGroup) {
        PrintFormatted(GetPrompt(prompt::kBlockNotFound), block.c_str());
        acutPrintf(L"\n");
        return attributesOk ? kWalkDrawn : kWalkFailed;
    }
    const std::wstring key = BlockKey(block);
    if (IsOpenBlock(key)) {
        PrintFormatted(L"\nThe block %s inserts itself; the insert is left out.\n", block);
        return kWalkFailed;
    }
    if (Walker().blockDepth >= kMostBlockNesting) {
        PrintFormatted(L"\nThe block %s lies more than %d blocks deep; the insert is left out.\n",
                       block, kMostBlockNesting);
        return kWalkFailed;
    }
    const gPoint base = GroupPoint(record.get(), 10);
    ads_name first;
    ads_name_set(firstGroup->resval.rlname, first);

    WalkerState& state = Walker();
    bool ok = true;
    ++state.blockDepth;
    state.openBlocks.push_back(key);
    if (columns == 0) columns = 1;
    if (rows == 0) rows = 1;
    const bool turned = std::fabs(rotation) >= kGeoTolerance;
    const double c = turned ? std::cos(rotation) : 1.0;
    const double s = turned ? std::sin(rotation) : 0.0;
    for (int32_t r = rows - 1; r >= 0 && ok; --r) {
        for (int32_t k = columns - 1; k >= 0 && ok; --k) {
            const double dx = k * columnSpacing;
            const double dy = r * rowSpacing;
            TextTransform link;
            link.xScale = xScale;
            link.yScale = yScale;
            link.rotation = rotation;
            link.insertionX = insertion.x + dx * c - dy * s;
            link.insertionY = insertion.y + dx * s + dy * c;
            link.baseX = base.x;
            link.baseY = base.y;
            link.next = w.chain;
            if (!WalkBlockCell(w, first, link, color, linetype)) ok = false;
        }
    }
    state.openBlocks.pop_back();
    --state.blockDepth;
    return ok && attributesOk ? kWalkDrawn : kWalkFailed;
}

// ---- the drawing paths

int32_t DrawLine(Walk& w, const gPoint& start, const gPoint& end, const std::wstring& linetype,
                 double scale, int32_t pen) {
    AcDbLinetypeTableRecord* record = OpenLinetypeRecord(w.linetype, w.layerLinetype, linetype);
    if (record) {
        const int32_t result = DrawLinetypeLine(record, start, end, pen, scale, w.chain);
        record->close();
        return result;
    }
    LinetypeDashes dashes;
    ReadLinetypeDashes(w.linetype, w.layerLinetype, linetype, scale, &dashes);
    return RasterDrawDashedLine(&dashes, start, end, pen, w.chain);
}

int32_t HandleLine(Walk& w) {
    const int32_t result =
        DrawLine(w, GroupPoint(w.groups, 10), GroupPoint(w.groups, 11), GroupText(w.groups, 6),
                 GroupReal(w.groups, 48, 1.0), EntityPen(w, w.groups));
    if (!Failed(result) && w.topLevel) CountDone();
    return result;
}

// The flags of an entity (group 70); 0 when it has none.
int32_t ReadFlagsGroup(const resbuf* groups) {
    return GroupInt(groups, 70, 0);
}

// Whether the entity names a block (a non-empty group 2), as a dimension drawn by one does.
bool HasBlockName(const resbuf* groups) {
    return !GroupText(groups, 2).empty();
}

RasterArc ReadArcGroups(const resbuf* groups) {
    RasterArc arc;
    const gPoint centre = GroupPoint(groups, 10);
    arc.xcenter = centre.x;
    arc.ycenter = centre.y;
    arc.radius = arc.radius2 = GroupReal(groups, 40, 0.0);
    arc.stangle = GroupReal(groups, 50, 0.0);
    arc.endangle = GroupReal(groups, 51, 0.0);
    return arc;
}

// An arc or ellipse record whose numbers are not all finite cannot be drawn; it is refused with
// a message (outcome failed) rather than handed to paths that would loop or draw nonsense.
bool RefusedCurve(const RasterArc& arc, const wchar_t* kind) {
    const double values[] = {arc.xcenter, arc.ycenter,  arc.radius,  arc.radius2,
                             arc.stangle, arc.endangle, arc.rotation};
    for (const double v : values) {
        if (std::isfinite(v)) continue;
        PrintFormatted(L"\nThe %s has a value that is not a finite number; it is left out.\n",
                       kind);
        return true;
    }
    return false;
}

int32_t HandleArcOrCircle(Walk& w, bool circle) {
    RasterArc arc = ReadArcGroups(w.groups);
    if (RefusedCurve(arc, circle ? L"circle" : L"arc")) return kWalkFailed;
    LinetypeDashes dashes;
    ReadLinetypeDashes(w.linetype, w.layerLinetype, GroupText(w.groups, 6), 1.0, &dashes);
    const int32_t pen = EntityPen(w, w.groups);
    const int32_t result = circle ? RasterDrawDashedCircle(&arc, &dashes, pen, w.chain)
                                  : RasterDrawDashedArc(&arc, &dashes, pen, w.chain);
    if (!Failed(result)) CountDone();
    return result;
}

// Whole turns are taken off by fmod first when there are many of them: subtracting 2 pi from
// 1e300 changes nothing. A value that is not finite stays so, for the caller to refuse.
double ReduceParameter(double value) {
    if (value > kParameterLimit + kGeoTwoPi * kParameterTurnsStepped)
        value = std::fmod(value, kGeoTwoPi);
    while (value > kParameterLimit) value -= kGeoTwoPi;
    return value;
}

RasterArc ReadEllipseGroups(const resbuf* groups) {
    RasterArc e;
    const gPoint centre = GroupPoint(groups, 10);
    const gPoint axis = GroupPoint(groups, 11);
    const double ratio = GroupReal(groups, 40, 1.0);
    double start = ReduceParameter(GroupReal(groups, 41, 0.0));
    double end = ReduceParameter(GroupReal(groups, 42, kGeoTwoPi));
    const resbuf* normal = FindGroup(groups, 210);
    if (normal && normal->resval.rpoint[2] < 0.0) {
        const double s = kGeoTwoPi - end;
        end = ReduceParameter(kGeoTwoPi - start);
        start = ReduceParameter(s);
    }
    e.xcenter = centre.x;
    e.ycenter = centre.y;
    e.radius = std::hypot(axis.x, axis.y);
    e.radius2 = e.radius * ratio;
    e.rotation = std::atan2(axis.y, axis.x);
    e.stangle = start;
    e.endangle = end;
    return e;
}

int32_t HandleEllipse(Walk& w) {
    RasterArc e = ReadEllipseGroups(w.groups);
    if (RefusedCurve(e, L"ellipse")) return kWalkFailed;
    const int32_t pen = EntityPen(w, w.groups);
    LinetypeDashes dashes;
    ReadLinetypeDashes(w.linetype, w.layerLinetype, GroupText(w.groups, 6), 1.0, &dashes);
    const int32_t result = std::fabs(e.endangle - e.stangle) < kGeoTwoPi
                               ? RasterDrawDashedEllipseArc(&e, &dashes, pen, w.chain)
                               : RasterDrawDashedEllipse(&e, &dashes, pen, w.chain);
    if (!Failed(result)) CountDone();
    return result;
}

int32_t HandlePoint(Walk& w) {
    gPoint p = GroupPoint(w.groups, 10);
    ApplyTextTransformToPoint(&p, w.chain);
    const int32_t result =
        RasterDrawLine(p, p, EntityPen(w, w.groups), nullptr, 0) == kRasterDrawFailed ? kWalkFailed
                                                                                      : kWalkDrawn;
    if (!Failed(result)) CountDone();
    return result;
}

// The ends of a ray or construction line within the image extents.
void RayEnds(bool ray, const gPoint& base, const gPoint& direction, gPoint* start, gPoint* end) {
    const double* ext = CurrentSettings().extents;
    const double minX = ext[0];
    const double minY = ext[1];
    const double maxX = ext[2];
    const double maxY = ext[3];
    const double dx = direction.x;
    const double dy = direction.y;
    if (ray) {
        *start = base;
        if (std::fabs(dx) < kGeoTolerance) {
            *end = {base.x, dy == 1.0 ? maxY : minY};
        } else if (std::fabs(dy) < kGeoTolerance) {
            *end = {dx == 1.0 ? maxX : minX, base.y};
        } else {
            const double x = dx >= 0.0 ? maxX : minX;
            *end = {x, base.y + dy / dx * (x - base.x)};
        }
        return;
    }
    if (std::fabs(dx) < kGeoTolerance) {
        *start = {base.x, dy != 1.0 ? maxY : minY};
        *end = {base.x, dy != 1.0 ? minY : maxY};
    } else if (std::fabs(dy) < kGeoTolerance) {
        *start = {dx != 1.0 ? maxX : minX, base.y};
        *end = {dx != 1.0 ? minX : maxX, base.y};
    } else {
        const double x1 = dx >= 0.0 ? minX : maxX;
        const double x2 = dx >= 0.0 ? maxX : minX;
        *start = {x1, base.y + dy / dx * (x1 - base.x)};
        *end = {x2, base.y + dy / dx * (x2 - base.x)};
    }
}

int32_t HandleRay(Walk& w, bool ray) {
    gPoint start;
    gPoint end;
    RayEnds(ray, GroupPoint(w.groups, 10), GroupPoint(w.groups, 11), &start, &end);
    const int32_t result = DrawLine(w, start, end, GroupText(w.groups, 6),
                                    GroupReal(w.groups, 48, 1.0), EntityPen(w, w.groups));
    if (!Failed(result)) CountDone();
    return result;
}

int32_t HandleSpline(Walk& w) {
    FacetSplineChordal facets;
    AcDbObjectId id;
    const Acad::ErrorStatus status = acdbGetObjectId(id, w.entity);
    if (status != Acad::eOk) {
        PrintFormatted(GetPrompt(prompt::kNoObjectId), acadErrorStatusText(status));
        return kWalkFailed;
    }
    AcDbEntity* opened = nullptr;
    if (acdbOpenAcDbEntity(opened, id, AcDb::kForRead) != Acad::eOk) {
        PromptLine(GetPrompt(prompt::kEntityNotOpened));
        return kWalkFailed;
    }
    OpenObject<AcDbEntity> object(opened);
    const auto* spline = AcDbSpline::cast(object.get());
    if (!spline) {
        PrintFormatted(GetPrompt(prompt::kUnexpectedEntityClass), object->isA()->name());
        return kWalkFailed;
    }
    if (!facets.SetSpline(spline, kSplineChordTolerance, kSplineNodeLimit)) {
        PromptLine(GetPrompt(prompt::kSplineDataUnreadable));
        return kWalkFailed;
    }
    AcGePoint3dArray points;
    const int32_t facetted = facets.Facet(points);
    const std::wstring linetype = spline->linetype();
    object.reset();
    if (!facetted) {
        PromptLine(GetPrompt(prompt::kSplineNotFacetted));
        return kWalkFailed;
    }
    LinetypeDashes dashes;
    ReadLinetypeDashes(w.linetype, w.layerLinetype, linetype, 1.0, &dashes);
    int32_t result = kWalkDrawn;
    for (int32_t i = 1; i < points.length(); ++i) {
        if (RasterDrawDashedLine(&dashes, {points[i - 1].x, points[i - 1].y},
                                 {points[i].x, points[i].y}, w.pen, w.chain) == kShapeFailed)
            result = kWalkFailed;
    }
    if (!Failed(result)) CountDone();
    return result;
}

int32_t HandleTolerance(Walk& w) {
    const std::wstring text = GroupText(w.groups, 1);
    std::wstring style;
    int32_t pen = w.pen;
    for (const resbuf* g = w.groups; g; g = g->rbnext) {
        if ((g->restype == 3 || g->restype == 7) && g->resval.rstring) style = g->resval.rstring;
        if (g->restype == 62 && w.penByColor && g->resval.rint != 0)
            pen = PenSizeForColor(g->resval.rint, w.runMode);
    }
    const gPoint insertion = GroupPoint(w.groups, 10);
    const gPoint direction = FindGroup(w.groups, 11) ? GroupPoint(w.groups, 11) : gPoint{1.0, 0.0};
    const double x = std::clamp(direction.x, -1.0, 1.0);
    const double rotation = direction.y >= 0.0 ? std::acos(x) : kGeoTwoPi - std::acos(x);
    LinetypeDashes dashes;
    ReadLinetypeDashes(w.linetype, w.layerLinetype, GroupText(w.groups, 6), 1.0, &dashes);
    LinetypeDashes continuous;
    ReadLinetypeDashes(L"", L"", L"", 1.0, &continuous);
    TextTransform link;
    link.rotation = rotation;
    link.insertionX = insertion.x;
    link.insertionY = insertion.y;
    link.next = w.chain;
    gPoint origin{0.0, 0.0};
    const int32_t result =
        RasterizeTolerance(w.entity, style, text, dashes, continuous, &origin, pen, &link);
    if (!Failed(result)) CountDone();
    return result;
}

int32_t HandleText(Walk& w, int32_t kind) {
    if (RasterizeTrueTypeText(w.entity, Walker().blockDepth, w.chain, w.pen) != kWalkFailed) {
        if (w.topLevel) CountDone();
        return kWalkDrawn;
    }
    const int32_t result = RasterizeShxText(Walker().blockDepth, kind, w.groups, w.chain, w.pen,
                                            w.penByColor, w.color, w.runMode);
    if (!Failed(result) && w.topLevel) CountDone();
    return result;
}

int32_t HandleAttributeDefinition(Walk& w) {
    uint8_t singleLine = 0;
    if (Failed(RasterizeAttributes(w.entity, w.chain, w.pen, &singleLine))) return kWalkFailed;
    if (singleLine == 1) return HandleText(w, kTextKindAttributeDefinition);
    CountDone();
    return kWalkDrawn;
}

// Strokes of a shape entity through the chain.
class ChainSink : public ShxStrokeSink {
public:
    ChainSink(double pen, const TextTransform* chain) : pen_(pen), chain_(chain) {}
    int32_t Line(const gPoint& first, const gPoint& second) override {
        return RasterDrawDashedLine(nullptr, first, second, pen_, chain_);
    }
    int32_t Arc(const RasterArc& arc, bool) override {
        RasterArc copy = arc;
        if (arc.stangle == arc.endangle)
            return RasterDrawDashedCircle(&copy, nullptr, pen_, chain_);
        return RasterDrawDashedArc(&copy, nullptr, pen_, chain_);
    }

private:
    double pen_;
    const TextTransform* chain_;
};

std::vector<std::string> ShapeFiles() {
    std::vector<std::string> files;
    for (resbuf* style = acdbTblNext(L"STYLE", 1); style; style = acdbTblNext(L"STYLE", 0)) {
        GroupList list(style);
        if ((GroupInt(list.get(), 70, 0) & 1) != 0) {
            const std::wstring file = GroupText(list.get(), 3);
            if (!file.empty()) files.push_back(zun::os::WideToUtf8(file));
        }
    }
    return files;
}

int32_t RasterizeShapeEntity(const resbuf* groups, const TextTransform* chain, int32_t pen) {
    TextPlacement placement;
    placement.insertion = GroupPoint(groups, 10);
    placement.height = GroupReal(groups, 40, 1.0);
    placement.rotation = GroupReal(groups, 50, 0.0);
    placement.widthFactor = GroupReal(groups, 41, 1.0);
    placement.obliquing = GroupReal(groups, 51, 0.0);
    ChainSink sink(pen, chain);
    const int32_t result = DrawShapeFromFiles(
        ShapeFiles(), zun::os::WideToUtf8(GroupText(groups, 2)), placement, sink);
    return result == kShxShapeFailed ? kWalkFailed : kWalkDrawn;
}

int32_t Dispatch(Walk& w, int32_t code) {
    switch (code) {
        case kTypePolyline:
        case kTypeLwPolyline: {
            const int32_t result =
                RasterizePolyline(w.entity, w.chain, w.pen, w.linetype, w.layerLinetype);
            if (!Failed(result)) CountDone();
            return result;
        }
        case kTypeArc:
            return HandleArcOrCircle(w, false);
        case kTypeCircle:
            return HandleArcOrCircle(w, true);
        case kTypeLine:
            return HandleLine(w);
        case kTypeInsert:
            return WalkInsert(w);
        case kTypeEndBlock:
            return kWalkEndOfBlock;
        case kTypeShape: {
            const int32_t result = RasterizeShapeEntity(w.groups, w.chain, w.pen);
            if (!Failed(result)) CountDone();
            return result;
        }
        case kTypeText:
            return HandleText(w, kTextKindText);
        case kTypePoint:
            return HandlePoint(w);
        case kTypeSolid:
        case kTypeTrace: {
            const int32_t result = RasterizeSolid(w.groups, w.chain, w.pen);
            if (!Failed(result)) CountDone();
            return result;
        }
        case kTypeAttributeDefinition:
            return HandleAttributeDefinition(w);
        case kTypeAttribute:
        case kTypeSequenceEnd:
        case kTypeNothing:
            return kWalkDrawn;
        case kTypeEllipse:
            return HandleEllipse(w);
        case kTypeRay:
            return HandleRay(w, true);
        case kTypeXline:
            return HandleRay(w, false);
        case kTypeSpline:
            return HandleSpline(w);
        case kTypeTolerance:
            return HandleTolerance(w);
        case kTypeHatch:
            if (ReadFlagsGroup(w.groups) != 0) {  // a solid fill
                CountDone();
                return kWalkSkipped;
            }
            return Explode(w, code);
        case kTypeDimension:
            if (!HasBlockName(w.groups)) {
                CountDone();
                return kWalkSkipped;
            }
            return Explode(w, code);
        default:
            return Explode(w, code);
    }
}

void UpdateProgress(const ads_name entity) {
    if (!IsSelected(entity)) return;
    WalkerState& state = Walker();
    if (state.entityCount <= 0) return;
    // In double: a count near its limit times 100 does not fit 64 bits.
    const double done = static_cast<double>(state.entityCount - state.remainingCount);
    const int32_t percent = static_cast<int32_t>(
        std::clamp(done * 100.0 / static_cast<double>(state.entityCount), 0.0, 100.0));
    if (percent == state.shownPercent) return;
    state.shownPercent = percent;
    acedSetStatusBarProgressMeterPos(percent);
}

}  // namespace

WalkerState& Walker() {
    static WalkerState state;
    return state;
}

std::wstring BlockKey(const std::wstring& name) {
    return zun::os::ToUpper(name);
}

bool IsOpenBlock(const std::wstring& key) {
    const std::vector<std::wstring>& open = Walker().openBlocks;
    return std::find(open.begin(), open.end(), key) != open.end();
}

bool RunBroken() {
    WalkerState& state = Walker();
    if (state.userBreak) return true;
    if (acedUsrBrk() == 0) return false;
    state.userBreak = true;
    acutPrintf(L"\n*Break*: the rasterising was broken off.\n");
    return true;
}

int32_t NearestInteger(double value) {
    const double rounded = value >= 0.0 ? value + 0.5 : value - 0.5;
    if (!(rounded < 2147483647.0)) return INT32_MAX;
    if (!(rounded > -2147483648.0)) return INT32_MIN;
    return static_cast<int32_t>(rounded);
}

int32_t PenSizeForColor(int32_t color, int32_t runMode) {
    const PenEntry* entry = FindPen(color);
    const int32_t pen = entry ? TablePenPixels(entry->width) : ModePenPixels(runMode);
    return pen == 0 ? 1 : pen;
}

int32_t RasterizeEntities(const ads_name entity, const TextTransform* chain, int32_t runMode,
                          int32_t inheritedColor, const std::wstring& inheritedLinetype,
                          int32_t topLevel) {
    Walk w;
    ads_name_set(entity, w.entity);
    w.chain = chain;
    w.runMode = runMode;
    w.inheritedColor = inheritedColor;
    w.linetype = inheritedLinetype;
    w.topLevel = topLevel;
    StartPen(w);
    GroupList list(acdbEntGet(entity));
    if (!list) return kWalkFailed;
    const resbuf* typeGroup = FindGroup(list.get(), 0);
    if (!typeGroup || !typeGroup->resval.rstring) return kWalkFailed;
    w.groups = list.get();
    ReadColorAndLayer(w);
    SettlePen(w);
    const std::wstring type = typeGroup->resval.rstring;
    if (IsType(type, prompt::kEntityTypeRasterImage) || IsType(type, prompt::kEntityTypeViewport))
        return kWalkSkipped;
    if (IsType(type, prompt::kVertexEntityType)) return kWalkDrawn;
    if (type == kMeshType) return ReportNotDrawn(w.groups);
    const int32_t code = TypeCode(type);
    if (code < 0) return kWalkFailed;
    const int32_t result = Dispatch(w, code);
    UpdateProgress(entity);
    return result;
}

bool RasterizeObjectId(AcDbObjectId id, bool bracket) {
    ads_name name;
    const Acad::ErrorStatus status = acdbGetAdsName(name, id);
    if (status != Acad::eOk) {
        acutPrintf(L"\nError invalid objectId: %s", acadErrorStatusText(status));
        return false;
    }
    Walker().userBreak = false;
    if (bracket) {
        reditBeginRasterize begin;
        begin.color = 1;
        RasterEdit(REDIT_BEGIN_RASTERIZE, &begin);
    }
    const int32_t result = RasterizeEntities(name, nullptr, kWalkRasterize, 0, L"", 1);
    if (bracket) RasterEdit(REDIT_END_RASTERIZE, nullptr);
    return result != kWalkFailed;
}

int32_t EntityPenSize(AcDbObjectId id) {
    Walk w;
    StartPen(w);
    if (acdbGetAdsName(w.entity, id) != Acad::eOk) return w.pen;
    GroupList list(acdbEntGet(w.entity));
    if (!list) return w.pen;
    w.groups = list.get();
    ReadColorAndLayer(w);
    SettlePen(w);
    return w.pen;
}
