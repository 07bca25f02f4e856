// The bodies of the commands that draw new line work into the pixels of the current image
// (GLINE, GLINE2, GARC, GCIRCLE, GRECTANGLE, GROTRECTANGLE, GHYBRIDMODE), change a traced raster
// line, arc or circle into a new one (GCLINE, GCARC, GCCIRCLE, GCCIRCLE2P, GCHANGE) and offset a
// raster shape (GOFFSET).
//
// Pen widths are asked in drawing units and used in pixels: w units are w x resolution / scale
// pixels, where the scale is the image's drawing units per inch (1 at native size), so the
// default pen of 0.01 is 3 pixels on a 300 dpi scan. The conversion goes through the image's
// own pixel-to-drawing transform, which holds exactly that scale. A drawing pass is
// REDIT_BEGIN_RASTERIZE, the shapes, REDIT_END_RASTERIZE; in hybrid mode each drawn shape is also
// made a CAD entity.
#include <algorithm>
#include <cmath>
#include <string>

#include "image/drawing_bridge.h"
#include "image/image_commands_common.h"
#include "image/image_geometry.h"
#include "image/jig_inputs.h"
#include "image/loaded_images.h"
#include "image/pick_definition.h"
#include "image/raster_commands.h"
#include "image/raster_selection.h"
#include "image/toolkit_wrappers.h"
#include "image/whole_image_commands.h"
#include "platform/cad/editor.h"
#include "rasterize/raster_primitives.h"
#include "shell/command_input.h"
#include "shell/command_line_output.h"
#include "shell/entity_builders.h"
#include "shell/error_report.h"
#include "shell/keyword_tables.h"
#include "shell/pixel_coordinates.h"
#include "shell/prompt_table.h"
#include "shell/region_inputs.h"
#include "shell/settings.h"
#include "support/qova_prompts.h"
#include "toolkit/kestrix/edit/raster_edit.h"
#include "toolkit/kestrix/geometry/geo.h"

namespace {

// The widest pen, pixels.
constexpr double kWidestPen = 100.0;
// The keyword code of the measure answer of the pen question.
constexpr int32_t kMeasureKeyword = 4;
// GOFFSET: the offset distance that marks the through-point mode; the nearest a through point
// may be to an arc's centre, pixels; the extent below which a line counts as vertical or level.
constexpr double kThroughMode = -1.0;
constexpr double kSmallestRadius = 10.0;
constexpr double kAxisExtent = 10.0;
constexpr size_t kShapePromptLength = 1024;

struct DrawingCommandState {
    double rememberedPen = 0.0;
    int32_t changeOption = selection::kLine;
    int32_t offsetOption = selection::kLine;
    double offsetDistance = kThroughMode;
    int32_t offsetByDistance = 1;
    wchar_t shapePrompt[kShapePromptLength] = {};
};

DrawingCommandState& DrawState() {
    static DrawingCommandState state;
    return state;
}

// Pen widths between drawing units and pixels through the current image's own scale: w units
// are w x resolution / (drawing units per image inch) pixels.
double UnitsToPixels(double units) {
    return ModelToPixelDistance(units);
}

double PixelsToUnits(double pixels) {
    return PixelToModelDistance(pixels);
}

bool Hybrid() {
    return CurrentSettings().keepSource == 1;
}

void SetShapePrompt(const std::wstring& text) {
    CopyPromptText(DrawState().shapePrompt, kShapePromptLength, text);
}

}  // namespace

int32_t AskPenWidth(double* width) {
    if (!CheckImageReady(CurrentSettings())) return 0;
    DrawingCommandState& state = DrawState();
    for (;;) {
        const RastSettings& settings = CurrentSettings();
        double value = state.rememberedPen != 0.0 ? state.rememberedPen : settings.lineWidthA;
        SetShapePrompt(FormatPrompt(prompt::kPenWidthAsk, value));
        const double limit = std::max(settings.widthPixels, settings.heightPixels);
        double pixels;
        if (GetCornerOrValue(Keywords().value[0].data(), GetPrompt(prompt::kPenWidthKeywords),
                             state.shapePrompt, 1, limit, &value)) {
            pixels = UnitsToPixels(value);
        } else if (GetInputStatus() == kInputEmpty) {
            pixels = UnitsToPixels(value);
        } else if (GetInputStatus() == kMeasureKeyword) {
            if (!MeasureRasterWidth()) return 0;
            pixels = MeasuredWidth();
        } else {
            return 0;
        }
        if (pixels > kWidestPen) {
            PromptLine(GetPrompt(prompt::kPenTooWide));
            continue;
        }
        *width = pixels;
        return 1;
    }
}

double RememberPenWidth(double pixels) {
    const double units = PixelsToUnits(pixels);
    DrawState().rememberedPen = units;
    return units;
}

namespace {

// One drawing pass around a drawing call.
template <typename Draw>
void DrawingPass(Draw draw) {
    reditBeginRasterize begin;
    begin.color = 1;
    RasterEdit(REDIT_BEGIN_RASTERIZE, &begin);
    draw();
    RasterEdit(REDIT_END_RASTERIZE, nullptr);
}

// A point asked of the host: 1 with a point, 0 on Enter or cancel.
bool AskHostPoint(const gPoint* base, int32_t promptNumber, gPoint* point) {
    ads_point from = {0, 0, 0};
    ads_point result = {0, 0, 0};
    if (base != nullptr) {
        from[0] = base->x;
        from[1] = base->y;
    }
    acedInitGet(0, nullptr);
    if (acedGetPoint(base != nullptr ? from : nullptr, GetPrompt(promptNumber), result) != RTNORM)
        return false;
    *point = {result[0], result[1]};
    return true;
}

// A UCS point in world coordinates, as the rasteriser's drawing calls take them.
gPoint UcsToWorld(const gPoint& p) {
    resbuf from{};
    resbuf to{};
    from.restype = RTSHORT;
    from.resval.rint = 1;
    to.restype = RTSHORT;
    to.resval.rint = 0;
    ads_point in = {p.x, p.y, 0};
    ads_point out = {p.x, p.y, 0};
    acedTrans(in, &from, &to, 0, out);
    return {out[0], out[1]};
}

void DrawLineSegment(const gPoint& a, const gPoint& b, double width) {
    DrawingPass([&] { RasterDrawLine(UcsToWorld(a), UcsToWorld(b), width, nullptr, 0); });
    if (Hybrid()) {
        gLine line{a.x, a.y, b.x, b.y};
        MakeLineEntity(&line, 0.0, -1, nullptr);
    }
}

// A polyline of corners (user coordinates) drawn with the pen as REDIT_PLINE; the entity of
// hybrid mode runs through the closed outline.
int32_t DrawOutline(gPoint corners[5], double width) {
    gPoint pixels[4];
    for (int32_t i = 0; i < 4; ++i) pixels[i] = ToPixel(corners[i]);
    reditPline packet;
    packet.source = {4, kGeometryClosed, pixels};
    packet.width = static_cast<int32_t>(width + 0.5);
    int32_t status = REDIT_OK;
    DrawingPass([&] { status = RasterEdit(REDIT_PLINE, &packet); });
    if (status != REDIT_OK) {
        ReportError(status);
        return 0;
    }
    RememberPenWidth(width);
    corners[4] = corners[0];
    if (Hybrid()) MakePolylineEntity(5, corners, 0.0, -1, nullptr);
    return 1;
}

}  // namespace

int32_t CmdLine() {
    double width = 0.0;
    if (!AskPenWidth(&width)) return 0;
    gPoint last;
    if (!AskHostPoint(nullptr, prompt::kLineFirstPoint, &last)) return 0;
    for (;;) {
        gPoint next;
        if (!AskHostPoint(&last, prompt::kLineNextPoint, &next)) {
            RememberPenWidth(width);
            return 1;
        }
        DrawLineSegment(last, next, width);
        last = next;
    }
}

int32_t CmdLine2() {
    double width = 0.0;
    if (!AskPenWidth(&width)) return 0;
    for (;;) {
        gPoint points[2];
        if (!GetLinePoints(GetPrompt(prompt::kLineFirstPoint), GetPrompt(prompt::kLineNextPoint),
                           points)) {
            RememberPenWidth(width);
            return 1;
        }
        DrawLineSegment(points[0], points[1], width);
    }
}

int32_t CmdArc() {
    double width = 0.0;
    if (!AskPenWidth(&width)) return 0;
    gArc arc;
    if (!GetArcByJig(GetPrompt(prompt::kThreePointFirst), GetPrompt(prompt::kThreePointSecond),
                     GetPrompt(prompt::kThreePointThird), &arc))
        return 0;
    RememberPenWidth(width);
    const gPoint centre = UcsToWorld({arc.xcenter, arc.ycenter});
    RasterArc record;
    record.xcenter = centre.x;
    record.ycenter = centre.y;
    record.radius = record.radius2 = arc.radius;
    record.stangle = arc.stangle;
    record.endangle = arc.endangle;
    DrawingPass([&] { RasterDrawArc(record, width); });
    if (Hybrid()) MakeArcEntity(&arc, 0.0, -1, nullptr);
    return 1;
}

int32_t CmdCircle() {
    double width = 0.0;
    if (!AskPenWidth(&width)) return 0;
    gCircle circle;
    if (!GetCircleByCenterJig(GetPrompt(prompt::kCircleCentre), GetPrompt(prompt::kCircleRadius),
                              &circle))
        return 0;
    RememberPenWidth(width);
    const gPoint centre = UcsToWorld({circle.xcenter, circle.ycenter});
    // The rasteriser converts its record's centre in place: it gets a copy.
    RasterCircle record{centre.x, centre.y, circle.radius};
    DrawingPass([&] { RasterDrawCircle(record, width); });
    if (Hybrid()) MakeCircleEntity(&circle, 0.0, -1, nullptr);
    return 1;
}

int32_t CmdRectangle() {
    double width = 0.0;
    if (!AskPenWidth(&width)) return 0;
    gExtents window;
    if (!GetWindow(nullptr, nullptr, GetPrompt(prompt::kWindowFirstCorner),
                   GetPrompt(prompt::kWindowOtherCorner), nullptr, &window))
        return 0;
    gPoint corners[5] = {{window.xmin, window.ymin},
                         {window.xmin, window.ymax},
                         {window.xmax, window.ymax},
                         {window.xmax, window.ymin},
                         {}};
    return DrawOutline(corners, width);
}

int32_t CmdRotRectangle() {
    double width = 0.0;
    if (!AskPenWidth(&width)) return 0;
    gPoint corners[5];
    if (!GetRotatedRectangleByJig(GetPrompt(prompt::kRectFirstCorner),
                                  GetPrompt(prompt::kRectSecondCorner),
                                  GetPrompt(prompt::kRectWidth), corners))
        return 0;
    return DrawOutline(corners, width);
}

int32_t CmdHybridMode() {
    AskSwitch(GetPrompt(prompt::kHybridModeName), &CurrentSettings().keepSource);
    return 1;
}

namespace {

// The shape of a change or an offset, in user coordinates and in pixels.
struct ShapeAnswer {
    int32_t kind = selection::kLine;
    gLine line;
    gArc arc;
    gCircle circle;
    gPoint arcFirst;
};

// Asks the approximate shape of `kind`: 1 with the answer, 0 when the input was refused (the
// input status tells why).
int32_t AskShape(int32_t kind, const wchar_t* first, const KeywordEntry* table,
                 const wchar_t* keywords, ShapeAnswer* answer) {
    SetInputStatus(kInputError);
    answer->kind = kind;
    switch (kind) {
        case selection::kLine: {
            gPoint p[2];
            const int32_t ok = table == nullptr
                                   ? GetLinePoints(first, GetPrompt(prompt::kLineEndPoint), p)
                                   : GetPointPair(table, keywords, first,
                                                  GetPrompt(prompt::kLineEndPoint), nullptr, p);
            if (!ok) return 0;
            answer->line = {p[0].x, p[0].y, p[1].x, p[1].y};
            return 1;
        }
        case selection::kArc:
            return GetArcThroughPoints(table, keywords, first, GetPrompt(prompt::kArcSecondPoint),
                                       GetPrompt(prompt::kArcEndPoint), nullptr, &answer->arc,
                                       &answer->arcFirst);
        case selection::kCircle:
            return GetCircleThroughPoints(table, keywords, first,
                                          GetPrompt(prompt::kCircleSecondPoint),
                                          GetPrompt(prompt::kCircleThirdPoint), &answer->circle);
        case selection::kCircleTwoPoint:
            return GetCircleByJig(table, keywords, first, GetPrompt(prompt::kCircleSecondPoint),
                                  &answer->circle);
        default:
            return 0;
    }
}

int32_t OwnFirstPrompt(int32_t kind) {
    switch (kind) {
        case selection::kArc:
            return prompt::kArcFirstPoint;
        case selection::kCircle:
        case selection::kCircleTwoPoint:
            return prompt::kCircleFirstPoint;
        default:
            return prompt::kLineStartPoint;
    }
}

double Distance(const gPoint& a, const gPoint& b) {
    return std::hypot(a.x - b.x, a.y - b.y);
}

// The new geometry of a change, asked while the clone shows the picked raster; written into the
// packet's source in pixels. False when refused.
template <typename Packet>
bool AskNewGeometry(const ShapeAnswer& shape, Packet& packet);

template <>
bool AskNewGeometry(const ShapeAnswer& shape, reditLine& packet) {
    gLine traced = packet.fitted;
    LinePixelToUcs(&traced);
    const gPoint sourceFirst{shape.line.x1, shape.line.y1};
    gPoint start{traced.x1, traced.y1};
    const gPoint other{traced.x2, traced.y2};
    if (Distance(start, sourceFirst) > Distance(other, sourceFirst)) start = other;
    gPoint p[2];
    if (!GetPointPair(nullptr, nullptr, nullptr, GetPrompt(prompt::kNewEndPoint), &start, p))
        return false;
    packet.source = {p[0].x, p[0].y, p[1].x, p[1].y};
    LineUcsToPixel(&packet.source);
    return true;
}

template <>
bool AskNewGeometry(const ShapeAnswer& shape, reditArc& packet) {
    gArc traced = packet.fitted;
    ArcPixelToUcs(&traced);
    gPoint start, middle, end;
    GetArcPoints(traced, &start, &middle, &end);
    const gPoint from =
        Distance(start, shape.arcFirst) < Distance(end, shape.arcFirst) ? start : end;
    gArc arc;
    if (!GetArcThroughPoints(nullptr, nullptr, nullptr, GetPrompt(prompt::kNewArcSecondPoint),
                             GetPrompt(prompt::kNewEndPoint), &from, &arc, nullptr))
        return false;
    packet.source = arc;
    ArcUcsToPixel(&packet.source);
    return true;
}

template <>
bool AskNewGeometry(const ShapeAnswer&, reditCircle& packet) {
    gCircle traced = packet.fitted;
    CirclePixelToUcs(&traced);
    acutPrintf(L"\n");
    PromptLine(FormatPrompt(prompt::kTracedRadius, traced.radius).c_str());
    double radius = traced.radius;
    const gPoint centre{traced.xcenter, traced.ycenter};
    if (!GetDistanceValue(GetPrompt(prompt::kNewRadius), &centre, &radius)) return false;
    traced.radius = radius;
    packet.source = traced;
    CircleUcsToPixel(&packet.source);
    return true;
}

// Pick, new geometry, erase and redraw of one traced shape.
template <typename Packet>
int32_t ChangeTraced(int32_t op, const ShapeAnswer& shape, Packet& packet) {
    RasterEdit(REDIT_PICK_SHOW_ENT, nullptr);
    RasterEdit(REDIT_ADD, nullptr);
    if (IsmBeginClone(CurrentSettings().highlightColour) != 1) {
        IsmCancelEdit();
        return -1;
    }
    int32_t status = RasterEdit(op, &packet);
    if (status != REDIT_OK) {
        IsmEndClone();
        ReportError(status);
        RasterEdit(REDIT_CANCEL, nullptr);
        return 0;
    }
    const bool given = AskNewGeometry(shape, packet);
    IsmEndClone();
    if (!given) {
        RasterEdit(REDIT_CANCEL, nullptr);
        return 0;
    }
    RasterEdit(REDIT_ERASE, nullptr);
    status = RasterEdit(op, &packet);
    if (status == REDIT_OK) {
        RasterEdit(REDIT_APPLY, nullptr);
        return 1;
    }
    ReportError(status);
    RasterEdit(REDIT_UNDO, nullptr);
    return 0;
}

// Changes one shape: -1 when the clone could not be begun.
int32_t ChangeShape(const ShapeAnswer& shape) {
    if (shape.kind == selection::kLine) {
        reditLine packet;
        packet.source = shape.line;
        LineUcsToPixel(&packet.source);
        return ChangeTraced(REDIT_LINE, shape, packet);
    }
    if (shape.kind == selection::kArc) {
        reditArc packet;
        packet.source = shape.arc;
        ArcUcsToPixel(&packet.source);
        return ChangeTraced(REDIT_ARC, shape, packet);
    }
    reditCircle packet;
    packet.source = shape.circle;
    CircleUcsToPixel(&packet.source);
    return ChangeTraced(REDIT_CIRCLE, shape, packet);
}

int32_t ChangeLoop(int32_t kind) {
    if (!CheckImageReady(CurrentSettings())) return 0;
    for (;;) {
        ShapeAnswer shape;
        if (!AskShape(kind, GetPrompt(OwnFirstPrompt(kind)), nullptr, nullptr, &shape)) return 1;
        if (ChangeShape(shape) < 0) return 0;
    }
}

bool IsShapeCode(int32_t code) {
    return code == selection::kLine || code == selection::kArc || code == selection::kCircle ||
           code == selection::kCircleTwoPoint;
}

// The shape loop of GCHANGE and GOFFSET: asks shapes of the option in effect (a keyword
// switches the shape) and hands each given shape to `act`, which returns 1 to ask again, 0 to
// end with 1, or -1 to end with 0.
template <typename Act>
int32_t ShapeLoop(int32_t* remembered, Act act) {
    DrawingCommandState& state = DrawState();
    int32_t option = *remembered;
    const wchar_t* keywords = GetPrompt(prompt::kTraceKeywords);
    for (;;) {
        if (const wchar_t* word = GetKeywordText(Keywords().selection, option))
            SetShapePrompt(FormatPrompt(prompt::kSelectAdding, word));
        const wchar_t* first =
            option == *remembered ? state.shapePrompt : GetPrompt(OwnFirstPrompt(option));
        ShapeAnswer shape;
        if (AskShape(option, first, Keywords().selection.data(), keywords, &shape)) {
            *remembered = option;
            const int32_t next = act(shape);
            if (next <= 0) return next == 0 ? 1 : 0;
            continue;
        }
        const int32_t status = GetInputStatus();
        if (status == kInputCancelled) return 0;
        if (status == kInputEmpty) return 1;
        option = IsShapeCode(status) ? status : *remembered;
    }
}

}  // namespace

int32_t CmdChangeLine() {
    return ChangeLoop(selection::kLine);
}

int32_t CmdChangeArc() {
    return ChangeLoop(selection::kArc);
}

int32_t CmdChangeCircle() {
    return ChangeLoop(selection::kCircle);
}

int32_t CmdChangeCircle2P() {
    return ChangeLoop(selection::kCircleTwoPoint);
}

int32_t CmdChange() {
    if (!CheckImageReady(CurrentSettings())) return 0;
    return ShapeLoop(&DrawState().changeOption,
                     [](const ShapeAnswer& shape) { return ChangeShape(shape) < 0 ? -1 : 0; });
}

namespace {

bool Rises(double x1, double y1, double x2, double y2) {
    return (x1 < x2 && y1 < y2) || (x2 < x1 && y2 < y1);
}

// The side of the point against the user-coordinate line, 2 and 3 exchanged for a rising line.
int32_t SideOf(const gLine& line, const gPoint& point) {
    using zun::kestrix::geoSegment;
    const geoSegment segment{{line.x1, line.y1}, {line.x2, line.y2}};
    if (std::fabs(line.x1 - line.x2) < zun::kestrix::kGeoTolerance) return 1;
    int32_t side = zun::kestrix::geoLineSide(segment, {point.x, point.y});
    if (Rises(line.x1, line.y1, line.x2, line.y2) && side != 1) side = side == 2 ? 3 : 2;
    return side;
}

// The displacement of an oblique line's copy by d towards a side, from (x1, y1).
gPoint ObliqueOffset(const gLine& px, double d, int32_t side) {
    const double a = std::atan(std::fabs(px.y1 - px.y2) / std::fabs(px.x1 - px.x2));
    gPoint offset{d * std::sin(a), d * std::cos(a)};
    if (Rises(px.x1, px.y1, px.x2, px.y2)) offset.y = -offset.y;
    if (side == 1) offset = {0.0, 0.0};
    if (side == 3) offset = {-offset.x, -offset.y};
    return offset;
}

// Offsets the picked raster line: the copy's displacement in pixels. False when refused.
bool LineOffset(const gLine& ucsLine, const gLine& px, double distance, bool byDistance,
                gPoint* from, gPoint* to) {
    const gPoint origin{0.0, 0.0};
    gPoint point = origin;
    const int32_t promptNumber =
        byDistance ? prompt::kOffsetSidePoint : prompt::kOffsetThroughPoint;
    if (GetPointShowingDefault(GetPrompt(promptNumber), &point) != 1) return false;
    const gPoint pixel = ToPixel(point);
    const int32_t side = SideOf(ucsLine, point);
    if (byDistance) {
        *from = {px.x1, px.y1};
        if (std::fabs(px.x1 - px.x2) >= kAxisExtent && std::fabs(px.y1 - px.y2) >= kAxisExtent) {
            const gPoint offset = ObliqueOffset(px, distance, side);
            *to = {from->x + offset.x, from->y + offset.y};
        } else if (std::fabs(px.x1 - px.x2) >= kAxisExtent) {
            const double d = pixel.y < std::max(px.y1, px.y2) ? -distance : distance;
            *to = {px.x1, px.y1 + d};
        } else {
            const double d = pixel.x < std::max(px.x1, px.x2) ? -distance : distance;
            *to = {px.x1 + d, px.y1};
        }
        return true;
    }
    // Through a point: the copy moves from the foot of the perpendicular to the point itself,
    // which is exact whatever the line's direction.
    zun::kestrix::geoPoint foot;
    zun::kestrix::geoPerpendicularFoot({{px.x1, px.y1}, {px.x2, px.y2}}, {pixel.x, pixel.y}, &foot);
    *from = {foot.x, foot.y};
    *to = pixel;
    return true;
}

// Asks the new radius of an offset arc or circle (pixels): by distance from a side point, or
// through a point. False when refused.
bool CircleOffsetRadius(const gCircle& px, double distance, bool byDistance, double* radius) {
    for (;;) {
        gPoint point{0.0, 0.0};
        const int32_t promptNumber =
            byDistance ? prompt::kOffsetSidePoint : prompt::kOffsetThroughPoint;
        if (GetPointShowingDefault(GetPrompt(promptNumber), &point) != 1) return false;
        const gPoint pixel = ToPixel(point);
        if (byDistance) {
            const int32_t where = zun::kestrix::geoCircleClassifyPoint(
                {{px.xcenter, px.ycenter}, px.radius}, {pixel.x, pixel.y});
            if (where == 2) {
                if (distance < px.radius) {
                    *radius = px.radius - distance;
                    return true;
                }
                PromptLine(GetPrompt(prompt::kOffsetTooClose));
                continue;
            }
            *radius = px.radius + distance;
            return true;
        }
        const double r = std::hypot(pixel.x - px.xcenter, pixel.y - px.ycenter);
        if (r < kSmallestRadius) {
            PromptLine(GetPrompt(prompt::kOffsetTooClose));
            continue;
        }
        *radius = r;
        return true;
    }
}

// One offset of a given shape: 1 to ask the next shape, -1 to end with 0.
int32_t OffsetShape(const ShapeAnswer& shape) {
    DrawingCommandState& state = DrawState();
    const double distance = UnitsToPixels(state.offsetDistance);
    const bool byDistance = state.offsetByDistance == 1;
    RasterEdit(REDIT_PICK_SELECT, nullptr);
    RasterEdit(REDIT_ADD, nullptr);
    if (IsmBeginClone(CurrentSettings().highlightColour) != 1) {
        IsmCancelEdit();
        return -1;
    }
    auto refuse = [] {
        IsmEndClone();
        RasterEdit(REDIT_CANCEL, nullptr);
        return -1;
    };
    if (shape.kind == selection::kLine) {
        reditLine packet;
        packet.source = shape.line;
        LineUcsToPixel(&packet.source);
        const int32_t status = RasterEdit(REDIT_LINE, &packet);
        if (status != REDIT_OK) {
            IsmEndClone();
            ReportError(status);
            RasterEdit(REDIT_CANCEL, nullptr);
            return -1;
        }
        gPoint from;
        gPoint to;
        if (!LineOffset(shape.line, packet.source, distance, byDistance, &from, &to))
            return refuse();
        IsmEndClone();
        reditCopy copy;
        copy.from = from;
        copy.to = to;
        const int32_t copied = RasterEdit(REDIT_COPY, &copy);
        if (copied == REDIT_OK)
            RasterEdit(REDIT_CLEAR, nullptr);
        else
            ReportError(copied);
        return 1;
    }
    const bool arc = shape.kind == selection::kArc;
    reditArc arcPacket;
    reditCircle circlePacket;
    int32_t status;
    gCircle source;
    if (arc) {
        arcPacket.source = shape.arc;
        ArcUcsToPixel(&arcPacket.source);
        status = RasterEdit(REDIT_ARC, &arcPacket);
        source = {arcPacket.source.xcenter, arcPacket.source.ycenter, arcPacket.source.radius};
    } else {
        circlePacket.source = shape.circle;
        CircleUcsToPixel(&circlePacket.source);
        status = RasterEdit(REDIT_CIRCLE, &circlePacket);
        source = circlePacket.source;
    }
    if (status != REDIT_OK) {
        IsmEndClone();
        ReportError(status);
        RasterEdit(REDIT_CANCEL, nullptr);
        return -1;
    }
    double radius = 0.0;
    if (!CircleOffsetRadius(source, distance, byDistance, &radius)) return refuse();
    IsmEndClone();
    RasterEdit(REDIT_UNPICK, nullptr);
    reditBeginRasterize begin;
    begin.color = 1;
    RasterEdit(REDIT_BEGIN_RASTERIZE, &begin);
    if (arc) {
        arcPacket.source.radius = radius;
        status = RasterEdit(REDIT_ARC, &arcPacket);
    } else {
        circlePacket.source.radius = radius;
        status = RasterEdit(REDIT_CIRCLE, &circlePacket);
    }
    if (status == REDIT_OK) {
        RasterEdit(REDIT_END_RASTERIZE, nullptr);
        RasterEdit(REDIT_CLEAR, nullptr);
    } else {
        ReportError(status);
        RasterEdit(REDIT_END_RASTERIZE, nullptr);
    }
    return 1;
}

}  // namespace

int32_t CmdOffset() {
    if (!CheckImageReady(CurrentSettings())) return 0;
    DrawingCommandState& state = DrawState();
    double distance = state.offsetDistance;
    std::wstring question = state.offsetDistance == kThroughMode
                                ? std::wstring(GetPrompt(prompt::kOffsetDistanceThrough))
                                : FormatPrompt(prompt::kOffsetDistanceDefault, distance);
    SetShapePrompt(question);
    const int32_t answer = GetDistanceWithKeywords(state.shapePrompt, nullptr, &distance,
                                                   GetPrompt(prompt::kOffsetKeywords));
    if (answer == 1) {
        state.offsetDistance = distance;
        state.offsetByDistance = 1;
    } else if (answer == RTKWORD) {
        state.offsetDistance = kThroughMode;
        state.offsetByDistance = 0;
    } else {
        return 0;
    }
    return ShapeLoop(&state.offsetOption, OffsetShape);
}
