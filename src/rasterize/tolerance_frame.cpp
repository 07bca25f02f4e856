// Tolerance frames. A row is laid out from its origin left to right: a gap, then each cell's
// symbols and characters, a separator line between cells with a gap on both sides, and a gap at
// the end; a character after a symbol moves 0.135 h further, a gap after a character is 0.3 h
// shorter (the font's own spacing already lies behind it). The box height of a row is the
// tallest symbol (or the text height without symbols) plus a gap above and below; the first row
// is centred on the insertion point and later rows stack downward.
//
// The symbols are stroke drawings in a cell of fixed width, centred in the cell, with every
// number in symbol units U: lines, full circles and counter-clockwise arcs.
#include "rasterize/tolerance_frame.h"

#include <algorithm>
#include <memory>
#include <numbers>
#include <vector>

#include "rasterize/dashed_shapes.h"
#include "shell/command_line_output.h"
#include "shell/prompt_table.h"
#include "shell/settings.h"
#include "support/qova_prompts.h"

namespace {

constexpr double kPi = std::numbers::pi;
constexpr double kSymbolAfterCharacter = 0.135;  // of the text height
constexpr double kGapBehindCharacter = 0.3;      // of the text height
constexpr int32_t kOverrideTextHeight = 140;
constexpr int32_t kOverrideGap = 147;
constexpr int32_t kOverrideTextStyle = 340;

struct ResbufDeleter {
    void operator()(resbuf* list) const { acutRelRb(list); }
};
using ResbufList = std::unique_ptr<resbuf, ResbufDeleter>;

// One stroke of a symbol drawing, in symbol units about the cell's centre.
struct SymbolStroke {
    enum Kind { kLine, kCircle, kArc } kind;
    double a, b, c, d;  // line: x1, y1, x2, y2; circle: radius; arc: centre x, y, radius
    double start = 0, end = 0;
};

struct SymbolDrawing {
    double width;
    std::vector<SymbolStroke> strokes;
};

SymbolStroke Line(double x1, double y1, double x2, double y2) {
    return {SymbolStroke::kLine, x1, y1, x2, y2};
}
SymbolStroke Circle(double r) {
    return {SymbolStroke::kCircle, r, 0, 0, 0};
}
SymbolStroke ArcAt(double x, double y, double r, double start, double end) {
    return {SymbolStroke::kArc, x, y, r, 0, start, end};
}

// The open polyline of the "regardless of feature size" S: Q1 to Q10, then -Q10 to -Q1, about
// a centre a little off the cell's.
std::vector<SymbolStroke> RegardlessOfSizeStrokes() {
    static constexpr double kQ[10][2] = {{0.0456, 0.0486},  {0.0317, 0.0625},  {0.0115, 0.0694},
                                         {-0.0163, 0.0694}, {-0.0367, 0.0627}, {-0.0505, 0.0488},
                                         {-0.0505, 0.0351}, {-0.0437, 0.0215}, {-0.0365, 0.0144},
                                         {-0.0234, 0.0078}};
    constexpr double dx = -0.0025, dy = 0.0054;
    std::vector<gPoint> points;
    for (const auto& q : kQ) points.push_back({q[0], q[1]});
    for (int32_t i = 9; i >= 0; --i) points.push_back({-kQ[i][0], -kQ[i][1]});
    std::vector<SymbolStroke> strokes{Circle(0.13)};
    for (size_t i = 1; i < points.size(); ++i)
        strokes.push_back(
            Line(points[i - 1].x + dx, points[i - 1].y + dy, points[i].x + dx, points[i].y + dy));
    return strokes;
}

const std::vector<SymbolDrawing>& SymbolDrawings() {
    static const std::vector<SymbolDrawing> drawings = {
        {0.27, {Circle(0.09), Line(0.13, 0, -0.13, 0), Line(0, 0.13, 0, -0.13)}},
        {0.27, {Circle(0.09), Circle(0.136)}},
        {0.27,
         {Line(0.135, 0, -0.135, 0), Line(-0.05, -0.09, 0.05, -0.09),
          Line(-0.05, 0.09, 0.05, 0.09)}},
        {0.27, {Line(-0.13, -0.13, 0.025, 0.14), Line(-0.03, -0.13, 0.125, 0.14)}},
        {0.36, {Line(0, 0.135, 0, -0.135), Line(-0.18, -0.135, 0.18, -0.135)}},
        {0.27, {Line(-0.135, -0.09, 0.135, -0.09), Line(-0.135, -0.09, 0.135, 0.06)}},
        {0.36,
         {Circle(0.09), Line(-0.18, -0.135, -0.0256, 0.135), Line(0.026, -0.135, 0.1804, 0.135)}},
        {0.37,
         {Line(-0.186, -0.09, 0.084, -0.09), Line(-0.086, 0.09, 0.184, 0.09),
          Line(-0.186, -0.09, -0.086, 0.09), Line(0.084, -0.09, 0.184, 0.09)}},
        {0.27, {Circle(0.135)}},
        {0.36, {Line(-0.18, 0, 0.18, 0)}},
        {0.36, {ArcAt(0, -0.09, 0.18, 0, kPi), Line(-0.18, -0.09, 0.18, -0.09)}},
        {0.36, {ArcAt(0, -0.09, 0.18, 0, kPi)}},
        {0.27,
         {Line(-0.135, -0.135, 0.031, 0.031), Line(0.0695, -0.0071, -0.0075, 0.0691),
          Line(0.135, 0.135, 0.0695, -0.0071), Line(0.135, 0.135, -0.0075, 0.0691)}},
        {0.47,
         {Line(-0.235, -0.135, -0.068, 0.032), Line(-0.235, -0.135, -0.038, -0.135),
          Line(-0.0295, -0.0059, -0.1065, 0.0701), Line(0.035, 0.135, -0.0295, -0.0059),
          Line(0.035, 0.135, -0.1065, 0.0701), Line(-0.038, -0.135, 0.129, 0.032),
          Line(0.232, 0.135, 0.1675, -0.0059), Line(0.232, 0.135, 0.0905, 0.0701),
          Line(0.1675, -0.0059, 0.0905, 0.0701)}},
        {0.18, {Circle(0.09), Line(0.078, 0.134, -0.078, -0.134)}},
        {0.27,
         {Circle(0.13), Line(0, -0.07, 0.057, 0.075), Line(0.057, 0.075, 0.057, -0.07),
          Line(0, -0.07, -0.057, 0.075), Line(-0.057, -0.07, -0.057, 0.075)}},
        {0.27,
         {Circle(0.13), Line(-0.045, -0.07, 0.038, -0.07), Line(-0.045, -0.07, -0.045, 0.0745)}},
        {0.27, RegardlessOfSizeStrokes()},
        {0.27,
         {Circle(0.13), Line(-0.0463, 0.0744, -0.0463, -0.0706),
          Line(0.0159, -0.0011, -0.0463, -0.0011), Line(-0.0463, 0.0744, 0.0159, 0.0744),
          ArcAt(0.0159, 0.0366, 0.0377, 3 * kPi / 2, kPi / 2)}},
    };
    return drawings;
}

int32_t DrawStroke(const SymbolStroke& stroke, const gPoint& centre, double unit,
                   const LinetypeDashes& dashes, int32_t pen, const TextTransform* chain) {
    switch (stroke.kind) {
        case SymbolStroke::kLine:
            return RasterDrawDashedLine(
                &dashes, {centre.x + stroke.a * unit, centre.y + stroke.b * unit},
                {centre.x + stroke.c * unit, centre.y + stroke.d * unit}, pen, chain);
        case SymbolStroke::kCircle: {
            RasterArc circle;
            circle.xcenter = centre.x;
            circle.ycenter = centre.y;
            circle.radius = stroke.a * unit;
            return RasterDrawDashedCircle(&circle, &dashes, pen, chain);
        }
        case SymbolStroke::kArc: {
            RasterArc arc;
            arc.xcenter = centre.x + stroke.a * unit;
            arc.ycenter = centre.y + stroke.b * unit;
            arc.radius = stroke.c * unit;
            arc.stangle = stroke.start;
            arc.endangle = stroke.end;
            return RasterDrawDashedArc(&arc, &dashes, pen, chain);
        }
    }
    return kShapeFailed;
}

bool StartsWith(const std::wstring& text, size_t at, const wchar_t* prefix) {
    const std::wstring_view p(prefix);
    return !p.empty() && text.compare(at, p.size(), p) == 0;
}

// The frame's codes, read from the prompt file.
struct FrameCodes {
    std::wstring marker = GetPrompt(prompt::kToleranceSymbolMarker);
    std::wstring separator = GetPrompt(prompt::kToleranceBoxSeparator);
};

double SymbolUnitFactor(double ratio) {
    return MetricDefault(1.0) * ratio;
}

// One item of a row as the layout walks it.
enum class LastItem { kNone, kSymbol, kCharacter };

}  // namespace

std::vector<std::wstring> SplitToleranceRows(const std::wstring& text) {
    // The drawing file writes a line feed inside a value as "^J", and the host keeps it so.
    static constexpr std::wstring_view kFileLineFeed = L"^J";
    std::vector<std::wstring> rows(1);
    for (size_t i = 0; i < text.size(); ++i) {
        if (text[i] == L'\r' || text[i] == L'\n') {
            rows.emplace_back();
        } else if (text.compare(i, kFileLineFeed.size(), kFileLineFeed) == 0) {
            rows.emplace_back();
            ++i;
        } else {
            rows.back().push_back(text[i]);
        }
    }
    return rows;
}

double MetricDefault(double x) {
    return CurrentSettings().units == kUnitsMillimetres ? kMetricDefaultFactor * x : x;
}

double ScaledMetricDefault(double x, double factor) {
    return MetricDefault(x) * factor;
}

int32_t SpecialSymbolIndex(wchar_t key) {
    const std::wstring keys = GetPrompt(prompt::kToleranceSymbolKeys);
    for (size_t i = 0; i < keys.size(); ++i) {
        if (static_cast<uint16_t>(keys[i]) == static_cast<uint16_t>(key))
            return static_cast<int32_t>(i);
    }
    return kSymbolNotFound;
}

double SpecialSymbolHeight(wchar_t key) {
    const int32_t index = SpecialSymbolIndex(key);
    if (index == kSymbolNotFound || index >= kSymbolCount) return -1.0;
    return MetricDefault(kDefaultToleranceHeight);
}

double ToleranceSymbolMaxHeight(const std::wstring& row) {
    const FrameCodes codes;
    double largest = 0.0;
    size_t i = 0;
    while (i < row.size()) {
        if (StartsWith(row, i, codes.separator.c_str())) {
            i += codes.separator.size();
        } else if (StartsWith(row, i, codes.marker.c_str())) {
            const size_t key = i + codes.marker.size();
            if (key >= row.size()) return -1.0;
            const double height = SpecialSymbolHeight(row[key]);
            if (height < 0) return -1.0;
            largest = std::max(largest, height);
            i = key + 2;
        } else {
            ++i;
        }
    }
    return largest;
}

int32_t DrawSpecialSymbol(wchar_t key, const gPoint& corner, double /*gap*/, double boxHeight,
                          double* width, double ratio, const LinetypeDashes& symbolDashes,
                          int32_t pen, const TextTransform* chain) {
    const int32_t index = SpecialSymbolIndex(key);
    if (index == kSymbolNotFound || index >= kSymbolCount) return 0;
    const SymbolDrawing& drawing = SymbolDrawings()[static_cast<size_t>(index)];
    const double unit = SymbolUnitFactor(ratio);
    const double w = drawing.width * unit;
    const gPoint centre{corner.x + w / 2, corner.y + boxHeight / 2};
    *width = w;
    for (const SymbolStroke& stroke : drawing.strokes) {
        if (DrawStroke(stroke, centre, unit, symbolDashes, pen, chain) != kShapeDrawn) return 0;
    }
    return 1;
}

int32_t DrawToleranceRowContent(const std::wstring& row, double ratio, double gap, double height,
                                const gPoint& rowOrigin, gPoint* rowEnd, double boxHeight,
                                TextStyleRef* style, const std::wstring& dimStyleName,
                                const LinetypeDashes& symbolDashes, int32_t pen,
                                const TextTransform* chain) {
    const FrameCodes codes;
    const double behindCharacter = kGapBehindCharacter * height;
    gPoint p{rowOrigin.x + gap, rowOrigin.y};
    bool content = false;
    LastItem last = LastItem::kNone;
    const auto closeCell = [&] {
        p.x += gap - (last == LastItem::kCharacter ? behindCharacter : 0.0);
    };
    size_t i = 0;
    while (i < row.size()) {
        if (StartsWith(row, i, codes.separator.c_str())) {
            i += codes.separator.size();
            if (!content) continue;
            closeCell();
            if (RasterDrawDashedLine(&symbolDashes, p, {p.x, p.y + boxHeight}, pen, chain) !=
                kShapeDrawn)
                return 0;
            p.x += gap;
            content = false;
            last = LastItem::kNone;
        } else if (StartsWith(row, i, codes.marker.c_str())) {
            const size_t key = i + codes.marker.size();
            if (key >= row.size()) return 0;
            double width = 0;
            if (!DrawSpecialSymbol(row[key], p, gap, boxHeight, &width, ratio, symbolDashes, pen,
                                   chain))
                return 0;
            i = key + 2;
            last = LastItem::kSymbol;
            p.x += width;
            content = true;
        } else {
            if (last == LastItem::kSymbol) p.x += kSymbolAfterCharacter * height;
            last = LastItem::kCharacter;
            double advance = 0;
            const gPoint at{p.x, p.y + boxHeight / 2 - height / 2};
            if (DrawShxCharacter(TextForShxFont(row.substr(i, 1)), style, dimStyleName, height, at,
                                 &advance, chain, pen) != kTextDrawn)
                return 0;
            p.x += advance;
            content = true;
            ++i;
        }
    }
    if (content)
        closeCell();
    else
        p.x -= gap;
    *rowEnd = p;
    return 1;
}

int32_t DrawToleranceRow(int32_t rowNumber, const std::wstring& row, double gap, double height,
                         double styleHeight, TextStyleRef* style, const std::wstring& dimStyleName,
                         const LinetypeDashes& frameDashes, const LinetypeDashes& symbolDashes,
                         gPoint* rowOrigin, int32_t pen, const TextTransform* chain) {
    const double tallest = ToleranceSymbolMaxHeight(row);
    if (tallest < 0) return kTextFailed;
    const double ratio = styleHeight != 0 ? height / styleHeight : 1.0;
    const double cell = tallest != 0 ? tallest * ratio : height;
    const double box = cell + 2 * gap;
    rowOrigin->y -= rowNumber == 1 ? box / 2 : box;
    gPoint end;
    if (!DrawToleranceRowContent(row, ratio, gap, height, *rowOrigin, &end, box, style,
                                 dimStyleName, symbolDashes, pen, chain))
        return kTextFailed;
    const gPoint& o = *rowOrigin;
    const gPoint endTop{end.x, end.y + box}, originTop{o.x, o.y + box};
    const gPoint edges[4][2] = {{end, endTop}, {o, end}, {endTop, originTop}, {o, originTop}};
    for (const auto& edge : edges) {
        if (RasterDrawDashedLine(&frameDashes, edge[0], edge[1], pen, chain) != kShapeDrawn)
            return kTextFailed;
    }
    return kTextDrawn;
}

int32_t GetDimStyleValue(const std::wstring& table, const std::wstring& record, int32_t code,
                         int32_t kind, double* real, std::wstring* text) {
    if (table.empty() || record.empty()) return 0;
    ResbufList groups(acdbTblSearch(table.c_str(), record.c_str(), 0));
    for (const resbuf* rb = groups.get(); rb; rb = rb->rbnext) {
        if (rb->restype != code) continue;
        if (kind == kDimStyleText) {
            if (text) *text = rb->resval.rstring ? rb->resval.rstring : L"";
        } else if (real) {
            *real = rb->resval.rreal;
        }
        return 1;
    }
    return 0;
}

int32_t ReadDimStyleOverrides(const ads_name entity, double* height, double* gap,
                              TextStyleRef* style) {
    ResbufList apps(acutBuildList(RTSTR, L"*", 0));
    if (!apps) {
        PrintFormattedText(L"\n" + FormatPrompt(prompt::kNoMemoryForText, std::wstring(L"*")));
        return 0;
    }
    ResbufList groups(acdbEntGetX(entity, apps.get()));
    if (!groups) return 0;
    const std::wstring tag = GetPrompt(prompt::kDimStyleOverrideTag);
    bool inSection = false;
    for (const resbuf* rb = groups.get(); rb; rb = rb->rbnext) {
        if (rb->restype == -3) {
            inSection = false;
        } else if (rb->restype == 1000 && rb->resval.rstring && tag == rb->resval.rstring) {
            inSection = true;
        } else if (inSection && rb->restype == 1070 && rb->rbnext) {
            const resbuf* value = rb->rbnext;
            const int32_t code = rb->resval.rint;
            if (code == kOverrideTextHeight && value->restype == 1040) {
                *height = value->resval.rreal;
            } else if (code == kOverrideGap && value->restype == 1040) {
                *gap = value->resval.rreal;
            } else if (code == kOverrideTextStyle && value->restype == 1005 &&
                       value->resval.rstring) {
                ads_name name = {0, 0};
                if (acdbHandEnt(value->resval.rstring, name) == RTNORM) {
                    ads_name_set(name, style->name);
                    style->set = true;
                }
            }
        }
    }
    return 1;
}

int32_t RasterizeTolerance(const ads_name entity, const std::wstring& styleName,
                           const std::wstring& text, const LinetypeDashes& frameDashes,
                           const LinetypeDashes& symbolDashes, gPoint* rowOrigin, int32_t pen,
                           const TextTransform* chain) {
    const std::wstring table = GetPrompt(prompt::kToleranceDimStyleTable);
    double gap = MetricDefault(kDefaultToleranceGap);
    GetDimStyleValue(table, styleName, kOverrideGap, kDimStyleReal, &gap, nullptr);
    double styleHeight = MetricDefault(kDefaultToleranceHeight);
    GetDimStyleValue(table, styleName, kOverrideTextHeight, kDimStyleReal, &styleHeight, nullptr);
    double height = styleHeight;
    TextStyleRef style;
    ReadDimStyleOverrides(entity, &height, &gap, &style);
    int32_t rowNumber = 1;
    for (const std::wstring& row : SplitToleranceRows(text)) {
        if (DrawToleranceRow(rowNumber++, row, gap, height, styleHeight, &style, styleName,
                             frameDashes, symbolDashes, rowOrigin, pen, chain) != kTextDrawn)
            return kTextFailed;
    }
    return kTextDrawn;
}
