// Linetypes, polylines and solids of the rasteriser.
//
// A polyline is drawn segment by segment. A bulge b on a segment of chord length L is the
// tangent of a quarter of the arc's included angle, so the half sweep is H = 2 atan|b| and the
// radius R = L / (4|b|) + |b| L / 4 (from the sagitta |b| L / 2). The arc is always described
// counter-clockwise: for a positive bulge it starts at the start point, for a negative one at
// the end point, and its start angle lies H before the chord's normal. Segments with widths are
// filled bands (tapered when the widths differ), the others strokes of the run's pen.
#include "rasterize/linetypes.h"

#include <cmath>
#include <memory>

#include "platform/cad/editor.h"
#include "platform/os/text.h"
#include "rasterize/dashed_shapes.h"
#include "rasterize/host_handles.h"
#include "rasterize/raster_entity.h"
#include "rasterize/shx_font.h"
#include "rasterize/shx_shape.h"
#include "rasterize/shx_text.h"
#include "shell/command_line_output.h"
#include "shell/pixel_coordinates.h"
#include "shell/prompt_table.h"
#include "shell/settings.h"
#include "support/qova_prompts.h"
#include "toolkit/kestrix/edit/raster_edit.h"

using zun::kestrix::geoPoint;
using zun::kestrix::geoSegment;
using zun::kestrix::kGeoPi;
using zun::kestrix::kGeoTolerance;

namespace {

bool SameText(const std::wstring& a, const wchar_t* b) {
    return b != nullptr && zun::os::ToUpper(a) == zun::os::ToUpper(std::wstring(b));
}

int32_t IntegerVariable(const wchar_t* name, int32_t fallback) {
    resbuf value{};
    if (acedGetVar(name, &value) != RTNORM) return fallback;
    if (value.restype == RTSHORT) return value.resval.rint;
    if (value.restype == RTLONG) return value.resval.rlong;
    return fallback;
}

// One polyline segment and what the whole polyline shares.
struct PathSegment {
    gPoint start;
    gPoint end;
    double startWidth = 0.0;
    double endWidth = 0.0;
    double bulge = 0.0;
    int32_t first = 1;
    int32_t closing = 0;
    int32_t pen = 1;
    int32_t closed = 0;
    double linetypeScale = 1.0;
    LinetypeDashes dashes;
    AcDbLinetypeTableRecord* record = nullptr;
    const TextTransform* chain = nullptr;
    double previousEndWidth = 0.0;
    gPoint firstPoint;
    double firstStartWidth = 0.0;
};

int32_t DrawStraight(PathSegment& s, double pen) {
    if (std::fabs(s.startWidth - s.endWidth) >= kGeoTolerance) {
        return RasterDrawTaperedSegment(s.start, s.end, s.startWidth, s.endWidth, s.first ? 0 : 1,
                                        &s.dashes, s.chain, &s.previousEndWidth);
    }
    if (s.record != nullptr)
        return DrawLinetypeLine(s.record, s.start, s.end, pen, s.linetypeScale, s.chain);
    return RasterDrawDashedLine(&s.dashes, s.start, s.end, pen, s.chain);
}

}  // namespace

RasterArc BulgeArc(const gPoint& start, const gPoint& end, double bulge) {
    const double chord = std::hypot(end.x - start.x, end.y - start.y);
    const double chordAngle = zun::kestrix::geoAngleAboutCenter({start.x, start.y}, {end.x, end.y});
    const double b = std::fabs(bulge);
    const double radius = chord / (4.0 * b) + b * chord / 4.0;
    const double half = 2.0 * std::atan(b);
    double normal = 0.0;
    gPoint reference = start;
    if (bulge < 0.0) {
        normal = chordAngle + kGeoPi / 2.0;
        reference = end;
    } else {
        normal = chordAngle - kGeoPi / 2.0;
    }
    RasterArc arc;
    arc.stangle = zun::kestrix::geoNormalizeAngle(normal - half);
    arc.xcenter = reference.x - radius * std::cos(arc.stangle);
    arc.ycenter = reference.y - radius * std::sin(arc.stangle);
    arc.endangle = zun::kestrix::geoNormalizeAngle(arc.stangle + 2.0 * half);
    arc.radius = radius;
    arc.radius2 = radius;
    return arc;
}

namespace {

int32_t DrawPathSegment(PathSegment& s) {
    if (s.first && s.closed) {
        s.firstPoint = s.start;
        s.firstStartWidth = s.startWidth;
    }
    double pen = s.pen;
    if (s.startWidth != 0.0 || s.endWidth != 0.0)
        pen = ModelToPixelFactor(std::max(s.startWidth, s.endWidth)) * ChainMaxScale(s.chain);
    int32_t result = kLinetypeDrawn;
    const bool tapered = std::fabs(s.startWidth - s.endWidth) >= kGeoTolerance;
    if (std::fabs(s.bulge) < kGeoTolerance) {
        result = DrawStraight(s, pen);
        if (!tapered) ForgetWideJoint();
    } else {
        ForgetWideJoint();
        RasterArc arc = BulgeArc(s.start, s.end, s.bulge);
        result = tapered ? RasterDrawWideArc(&arc, &s.dashes, s.startWidth, s.endWidth, s.chain)
                         : RasterDrawDashedArc(&arc, &s.dashes, pen, s.chain);
    }
    s.first = 0;
    s.previousEndWidth = s.endWidth;
    return result;
}

bool Differs(const gPoint& a, const gPoint& b) {
    return std::fabs(a.x - b.x) > kGeoTolerance || std::fabs(a.y - b.y) > kGeoTolerance;
}

// The closing segment of a closed polyline whose last point is not its first; the bulge is the
// last vertex's, which belongs to the segment from it back to the first vertex.
int32_t DrawClosingSegment(PathSegment& s, double lastBulge) {
    if (!s.closed || s.first || !Differs(s.end, s.firstPoint)) return kLinetypeDrawn;
    s.start = s.end;
    s.end = s.firstPoint;
    s.startWidth = s.previousEndWidth;
    s.endWidth = s.firstStartWidth;
    s.bulge = lastBulge;
    s.closing = 1;
    return DrawPathSegment(s);
}

void ReadPolylineLinetype(PathSegment& s, const AcDbEntity& entity, const std::wstring& inherited,
                          const std::wstring& layerLinetype) {
    const std::wstring name = entity.linetype();
    s.linetypeScale = entity.linetypeScale();
    s.record = OpenLinetypeRecord(inherited, layerLinetype, name);
    ReadLinetypeDashes(inherited, layerLinetype, name, s.linetypeScale, &s.dashes);
}

gPoint Flat(const AcGePoint3d& p) {
    return {p.x, p.y};
}

int32_t DrawLightweight(const AcDbPolyline& poly, PathSegment& s) {
    const uint32_t count = poly.numVerts();
    // Seen from above, a polyline whose normal points down turns the other way.
    const double turn = poly.normal().z < 0.0 ? -1.0 : 1.0;
    for (uint32_t i = 0; i < count; ++i) {
        if (i + 1 == count && !poly.isClosed()) break;
        AcGePoint3d a;
        AcGePoint3d b;
        if (poly.getPointAt(i, a) != Acad::eOk || poly.getPointAt((i + 1) % count, b) != Acad::eOk)
            continue;
        s.start = Flat(a);
        s.end = Flat(b);
        if (!Differs(s.start, s.end)) continue;
        poly.getWidthsAt(i, s.startWidth, s.endWidth);
        poly.getBulgeAt(i, s.bulge);
        s.bulge *= turn;
        if (DrawPathSegment(s) == kLinetypeFailed) return kLinetypeFailed;
    }
    return kLinetypeDrawn;
}

int32_t Draw2dPolyline(const AcDb2dPolyline& poly, PathSegment& s) {
    std::unique_ptr<AcDbObjectIterator> vertices(poly.vertexIterator());
    bool seen = false;
    double bulge = 0.0;
    double startWidth = 0.0;
    double endWidth = 0.0;
    const double turn = poly.normal().z < 0.0 ? -1.0 : 1.0;
    for (vertices->start(); !vertices->done(); vertices->step()) {
        AcDb2dVertex* opened = nullptr;
        if (acdbOpenObject(opened, vertices->objectId(), AcDb::kForRead) != Acad::eOk) continue;
        OpenObject<AcDb2dVertex> vertex(opened);
        if (vertex->vertexType() == AcDb::k2dSplineCtlVertex) continue;
        s.end = Flat(poly.vertexPosition(*vertex));
        if (seen) {
            s.startWidth = startWidth;
            s.endWidth = endWidth;
            s.bulge = bulge;
            if (DrawPathSegment(s) == kLinetypeFailed) return kLinetypeFailed;
        }
        seen = true;
        s.start = s.end;
        startWidth = vertex->startWidth();
        endWidth = vertex->endWidth();
        bulge = vertex->bulge() * turn;
    }
    if (!seen) return kLinetypeDrawn;
    return DrawClosingSegment(s, bulge);
}

}  // namespace

std::wstring ResolveLinetypeName(const std::wstring& inherited, const std::wstring& layer,
                                 const std::wstring& entity) {
    if (SameText(entity, GetPrompt(prompt::kLinetypeByBlock))) return inherited;
    if (!entity.empty() && !SameText(entity, GetPrompt(prompt::kLinetypeByLayer))) return entity;
    return layer;
}

double GetGlobalLinetypeScale() {
    resbuf value{};
    if (acedGetVar(GetPrompt(prompt::kLinetypeScaleVariable), &value) != RTNORM) return 1.0;
    return value.restype == RTREAL ? value.resval.rreal : 1.0;
}

int32_t ReadLinetypeDashes(const std::wstring& inherited, const std::wstring& layer,
                           const std::wstring& entity, double entityScale, LinetypeDashes* dashes) {
    dashes->count = 0;
    dashes->patternLength = 0.0;
    dashes->dashes.clear();
    const std::wstring name = ResolveLinetypeName(inherited, layer, entity);
    if (name.empty()) return 0;
    const double scale = GetGlobalLinetypeScale() * entityScale;
    GroupList groups(acdbTblSearch(GetPrompt(prompt::kLinetypeTableName), name.c_str(), 0));
    if (!groups) return 0;
    int32_t expected = 0;
    for (const resbuf* g = groups.get(); g; g = g->rbnext) {
        if (g->restype == 73) {
            expected = std::max<int32_t>(0, g->resval.rint);
            dashes->dashes.reserve(static_cast<size_t>(expected));
        } else if (g->restype == 40) {
            dashes->patternLength = g->resval.rreal * scale;
        } else if (g->restype == 49 && static_cast<int32_t>(dashes->dashes.size()) < expected) {
            dashes->dashes.push_back(g->resval.rreal * scale);
        }
    }
    dashes->count = static_cast<int32_t>(dashes->dashes.size());
    return dashes->count;
}

AcDbLinetypeTableRecord* OpenLinetypeRecord(const std::wstring& inherited,
                                            const std::wstring& layer, const std::wstring& entity) {
    const std::wstring name = ResolveLinetypeName(inherited, layer, entity);
    AcDbDatabase* database = acdbCurDwg();
    if (name.empty() || !database) return nullptr;
    AcDbLinetypeTable* table = nullptr;
    if (database->getLinetypeTable(table, AcDb::kForRead) != Acad::eOk) return nullptr;
    AcDbLinetypeTableRecord* record = nullptr;
    const Acad::ErrorStatus status = table->getAt(name.c_str(), record, AcDb::kForRead, true);
    table->close();
    return status == Acad::eOk ? record : nullptr;
}

double ChainMaxScale(const TextTransform* chain) {
    if (!chain) return 1.0;
    double x = 1.0;
    double y = 1.0;
    TextTransformScale(chain, &x, &y);
    return std::max(std::fabs(x), std::fabs(y));
}

namespace {

// What the text and shape elements of a complex linetype share: the font of the (last) style
// that an element names and the placement that style gives its glyphs.
struct ComplexElements {
    bool present = false;
    ShxFont* font = nullptr;
    std::string fontFile;
    TextPlacement placement;
    double styleHeight = 0.0;
    int32_t vertical = 0;
};

// Reads the element styles; false when a style's font cannot be named or loaded.
bool ReadComplexElements(const AcDbLinetypeTableRecord& record, ComplexElements* out) {
    for (int32_t i = 0; i < record.numDashes(); ++i) {
        const AcDbObjectId styleId = record.shapeStyleAt(i);
        if (styleId.isNull()) continue;
        AcDbTextStyleTableRecord* opened = nullptr;
        if (acdbOpenObject(opened, styleId, AcDb::kForRead) != Acad::eOk) continue;
        OpenObject<AcDbTextStyleTableRecord> style(opened);
        out->present = true;
        const ACHAR* file = nullptr;
        if (style->fileName(file) != Acad::eOk || !file) return false;
        out->fontFile = zun::os::WideToUtf8(file);
        std::string name = out->fontFile;
        ShxFontMetrics metrics;
        out->font = ShxLoadFont(kShxReadMetrics, name, &metrics);
        if (!out->font) return false;
        out->fontFile = name;
        out->placement.obliquing = style->obliquingAngle();
        out->placement.widthFactor = style->xScale();
        out->styleHeight = style->textSize();
        out->placement.backward = (style->flagBits() & 2) != 0 ? 1 : 0;
        out->placement.upsideDown = (style->flagBits() & 4) != 0 ? 1 : 0;
        out->vertical = style->isVertical() ? 1 : 0;
    }
    return true;
}

// A text or shape element at P: its offset turns with the line and grows with the scale, as
// the element's glyphs do.
int32_t DrawComplexElement(const AcDbLinetypeTableRecord& record, int32_t index,
                           ComplexElements& elements, const gPoint& at, double lineAngle,
                           double scale, double pen) {
    const AcGeVector2d offset = record.shapeOffsetAt(index);
    const double c = std::cos(lineAngle);
    const double s = std::sin(lineAngle);
    TextPlacement placement = elements.placement;
    placement.insertion = {at.x + (offset.x * c - offset.y * s) * scale,
                           at.y + (offset.x * s + offset.y * c) * scale};
    placement.rotation = record.shapeIsUcsOrientedAt(index)
                             ? record.shapeRotationAt(index)
                             : lineAngle + record.shapeRotationAt(index);
    ShxRasterSink sink(pen, nullptr);
    const ACHAR* text = nullptr;
    if (record.textAt(index, text) == Acad::eOk) {
        const double height = record.shapeScaleAt(index) * scale;
        placement.height = elements.styleHeight > 0.0 ? height * elements.styleHeight : height;
        return DrawShxTextLine(zun::os::WideToUtf8(text ? text : L""), "", elements.fontFile,
                               placement, elements.vertical, sink) == kShxShapeFailed
                   ? kLinetypeFailed
                   : kLinetypeDrawn;
    }
    const ShxShapeBytes bytes = ShxGetShape(elements.font, record.shapeNumberAt(index), "");
    if (!bytes) return kLinetypeFailed;
    placement.backward = placement.upsideDown = 0;
    ShapePen shapePen;
    double glyphScale = record.shapeScaleAt(index) * scale;
    return ShxDrawShape(elements.font, bytes, placement.insertion, BuildGlyphMatrix(placement),
                        shapePen, glyphScale, placement.rotation, elements.vertical,
                        sink) == kShxShapeFailed
               ? kLinetypeFailed
               : kLinetypeDrawn;
}

}  // namespace

int32_t DrawLinetypeLine(AcDbLinetypeTableRecord* record, const gPoint& startPoint,
                         const gPoint& endPoint, double pen, double entityScale,
                         const TextTransform* chain) {
    if (!record) return kLinetypeFailed;
    if (pen < 1.0) pen = 1.0;
    gPoint p = startPoint;
    gPoint e = endPoint;
    ApplyTextTransformToPoint(&p, chain);
    ApplyTextTransformToPoint(&e, chain);
    const double scale = GetGlobalLinetypeScale() * entityScale;
    const double pattern = record->patternLength() * scale;
    const int32_t count = record->numDashes();
    ComplexElements elements;
    if (count > 0 && !ReadComplexElements(*record, &elements)) return kLinetypeFailed;
    const double dx = e.x - p.x;
    const double dy = e.y - p.y;
    const double length = std::hypot(dx, dy);
    const double angle = std::atan2(dy, dx);
    const int32_t n = count > 0 && PatternShowsInPixels(pattern) && length > 0.0
                          ? static_cast<int32_t>(std::min(length / pattern, 1e6))
                          : 0;
    if (n > 0) {
        const double remainder = length - n * pattern;
        if (elements.present) {
            // The remainder is shared out as solid line at both ends.
            const gPoint q{p.x + dx * remainder / (2.0 * length),
                           p.y + dy * remainder / (2.0 * length)};
            if (RasterDrawLine(p, q, pen, nullptr, 0) == kRasterDrawFailed) return kLinetypeFailed;
            p = q;
        }
        bool first = !elements.present;
        for (int32_t k = 0; k < n; ++k) {
            for (int32_t i = 0; i < count; ++i) {
                const double dash = record->dashLengthAt(i) * scale;
                const double v = std::fabs(dash);
                const double t = first ? (v + remainder) / (2.0 * length) : v / length;
                first = false;
                const gPoint q{p.x + dx * t, p.y + dy * t};
                if (dash < 0.0) p = q;
                if (!record->shapeStyleAt(i).isNull() && elements.present) {
                    if (DrawComplexElement(*record, i, elements, p, angle, scale, pen) ==
                        kLinetypeFailed)
                        return kLinetypeFailed;
                    continue;
                }
                if (dash >= 0.0) {
                    if (RasterDrawLine(p, dash == 0.0 ? p : q, pen, nullptr, 0) ==
                        kRasterDrawFailed)
                        return kLinetypeFailed;
                    p = q;
                }
            }
        }
    }
    return RasterDrawLine(p, e, pen, nullptr, 0) == kRasterDrawFailed ? kLinetypeFailed
                                                                      : kLinetypeDrawn;
}

int32_t RasterizePolyline(const ads_name entity, const TextTransform* chain, int32_t pen,
                          const std::wstring& inherited, const std::wstring& layerLinetype) {
    // Meshes and 3D polylines come here as polylines too; the opener names their class.
    RasterEntityKind kind{};
    AcDbEntity* opened = OpenRasterEntity(entity, &kind);
    if (opened == nullptr) return kLinetypeFailed;
    OpenObject<AcDbEntity> object(opened);
    PathSegment s;
    s.pen = CurrentSettings().cfg51 == 1 ? 1 : pen;
    s.chain = chain;
    int32_t result = kLinetypeFailed;
    if (const auto* light = AcDbPolyline::cast(object.get())) {
        s.closed = light->isClosed() ? 1 : 0;
        if (light->numVerts() == 0) return kLinetypeDrawn;
        ReadPolylineLinetype(s, *light, inherited, layerLinetype);
        result = DrawLightweight(*light, s);
    } else if (const auto* old = AcDb2dPolyline::cast(object.get())) {
        if (old->polyType() == AcDb::k2dQuadSplinePoly) return kLinetypeFailed;
        s.closed = old->isClosed() ? 1 : 0;
        ReadPolylineLinetype(s, *old, inherited, layerLinetype);
        result = Draw2dPolyline(*old, s);
    }
    if (s.record) s.record->close();
    return result;
}

// ---- solids

namespace {

gPoint GroupPoint(const resbuf* g) {
    return {g->resval.rpoint[0], g->resval.rpoint[1]};
}

// The outline without points that repeat their predecessor.
int32_t RemoveRepeatedPoints(gPoint* points, int32_t count) {
    int32_t kept = 1;
    for (int32_t i = 1; i < count; ++i) {
        if (Differs(points[i], points[kept - 1])) points[kept++] = points[i];
    }
    return kept;
}

int32_t Polygon(std::initializer_list<gPoint> corners, int32_t fill, int32_t pen) {
    std::vector<gPoint> points(corners);
    return RasterDrawPolygon(points.data(), static_cast<int32_t>(points.size()), fill, pen) ==
                   kRasterDrawFailed
               ? kLinetypeFailed
               : kLinetypeDrawn;
}

// Where segment a crosses segment b, if it does.
bool Crossing(const gPoint& a1, const gPoint& a2, const gPoint& b1, const gPoint& b2, gPoint* at) {
    const geoSegment a{{a1.x, a1.y}, {a2.x, a2.y}};
    const geoSegment b{{b1.x, b1.y}, {b2.x, b2.y}};
    geoPoint x{};
    if (!zun::kestrix::geoIntersectLines(a, b, &x)) return false;
    if (!zun::kestrix::geoPointOnSegment(a, x) || !zun::kestrix::geoPointOnSegment(b, x))
        return false;
    *at = {x.x, x.y};
    return true;
}

}  // namespace

int32_t RasterizeSolid(const resbuf* groups, const TextTransform* chain, int32_t pen) {
    const int32_t fill = IntegerVariable(GetPrompt(prompt::kFillModeVariable), 1);
    gPoint slots[5];
    for (const resbuf* g = groups; g; g = g->rbnext) {
        const int32_t slot = g->restype == 10   ? 0
                             : g->restype == 11 ? 1
                             : g->restype == 13 ? 2
                             : g->restype == 12 ? 3
                                                : -1;
        if (slot >= 0) slots[slot] = GroupPoint(g);
    }
    for (int32_t i = 0; i < 4; ++i) {
        ApplyTextTransformToPoint(&slots[i], chain);
        WcsToPixel(&slots[i]);
    }
    const int32_t n = RemoveRepeatedPoints(slots, 4);
    if (n == 2) {
        reditLine packet;
        packet.source = {slots[0].x, slots[0].y, slots[1].x, slots[1].y};
        packet.width = pen;
        const int32_t status = RasterEdit(REDIT_LINE, &packet);
        if (status == REDIT_OK || status == REDIT_NOTHING_FOUND) return kLinetypeDrawn;
        ShowMessage(GetPrompt(status));
        return kLinetypeFailed;
    }
    if (n == 3) return Polygon({slots[0], slots[1], slots[2], slots[0]}, fill, pen);
    if (n != 4) return kLinetypeDrawn;
    slots[4] = slots[0];
    gPoint x;
    if (Crossing(slots[0], slots[1], slots[2], slots[3], &x)) {
        if (Polygon({x, slots[1], slots[2], x}, fill, pen) == kLinetypeFailed)
            return kLinetypeFailed;
        return Polygon({slots[0], slots[3], x, slots[0]}, fill, pen);
    }
    if (Crossing(slots[1], slots[2], slots[3], slots[4], &x)) {
        if (Polygon({slots[0], slots[1], x, slots[0]}, fill, pen) == kLinetypeFailed)
            return kLinetypeFailed;
        return Polygon({slots[2], slots[3], x, slots[2]}, fill, pen);
    }
    return Polygon({slots[0], slots[1], slots[2], slots[3], slots[4]}, fill, pen);
}
