// The CAD entity builders; see entity_builders.h.
//
// The straightening of traced lines: a line whose slope is below 1 in 20 and whose rise is
// below the tolerance is made level at its mean height (and the same for nearly vertical lines),
// so that traced line work that wobbles by a pixel comes out square.
#include "shell/entity_builders.h"

#include <cmath>
#include <cwctype>
#include <memory>

#include "platform/cad/editor.h"
#include "shell/command_line_output.h"
#include "shell/database_helpers.h"
#include "shell/dialog_options.h"
#include "shell/pixel_coordinates.h"
#include "shell/prompt_table.h"
#include "shell/settings.h"
#include "shell/sysvar_helpers.h"
#include "support/qova_prompts.h"

namespace {

constexpr double kLevelSlope = 0.05;
constexpr int32_t kNoPen = -1;
constexpr int32_t kRedrawMode = 1;
constexpr int32_t kStandardHeights = 8;
constexpr int32_t kMillimetreUnits = 2;
constexpr int32_t kSplineOrder = 4;
constexpr double kPiAsTyped = 3.141592654;
constexpr size_t kPathLength = 1024;

// A text variable's value, released when it goes out of scope.
class SysvarText {
public:
    explicit SysvarText(const wchar_t* name) : text_(ReadSysvarString(0, name, nullptr, 0)) {}
    ~SysvarText() {
        if (text_) acutDelString(text_);
    }
    SysvarText(const SysvarText&) = delete;
    SysvarText& operator=(const SysvarText&) = delete;
    const wchar_t* get() const { return text_ ? text_ : L""; }

private:
    wchar_t* text_;
};

// A result-buffer list, released when it goes out of scope.
struct ListDeleter {
    void operator()(resbuf* list) const { acutRelRb(list); }
};
using EntityList = std::unique_ptr<resbuf, ListDeleter>;

int PenColour(int32_t pen) {
    return CurrentSettings().pens[pen].colour;
}

// Appends a (type, value) pair after `tail`; false when no buffer could be made.
bool Append(resbuf*& tail, resbuf* item) {
    if (!item) return false;
    tail->rbnext = item;
    while (tail->rbnext) tail = tail->rbnext;
    return true;
}

bool AppendColour(resbuf*& tail, int32_t pen) {
    if (pen == kNoPen) return true;
    return Append(tail, acutBuildList(62, PenColour(pen), 0));
}

// Hands a list to the host and draws the new entity; reports a refusal or a list that failed.
void MakeFromList(EntityList list) {
    if (!list) {
        ReportCommandError(GetPrompt(prompt::kEntityBuilderName),
                           GetPrompt(prompt::kEntityListFailed));
        return;
    }
    if (acdbEntMake(list.get()) == RTNORM) {
        ads_name made;
        if (acdbEntLast(made) == RTNORM) acedRedraw(made, kRedrawMode);
    } else {
        ReportCommandError(GetPrompt(prompt::kEntityBuilderName),
                           GetPrompt(prompt::kEntityRefused));
    }
}

// The list of an entity: its type word, layer and first groups, then the colour, then the rest.
EntityList BuildList(resbuf* head, int32_t pen, resbuf* rest) {
    EntityList list(head);
    EntityList tailList(rest);
    if (!head) return nullptr;
    resbuf* tail = head;
    while (tail->rbnext) tail = tail->rbnext;
    if (!AppendColour(tail, pen)) return nullptr;
    if (rest) {
        tail->rbnext = tailList.release();
    }
    return list;
}

double Elevation() {
    return VectorizeOptions().EntityElevation;
}

AcGePoint3d CornerVariable(int32_t promptNumber) {
    resbuf value{};
    if (acedGetVar(GetPrompt(promptNumber), &value) != RTNORM) return AcGePoint3d();
    if (value.restype == RTSTR) {
        acutDelString(value.resval.rstring);
        return AcGePoint3d();
    }
    return AcGePoint3d(value.resval.rpoint[0], value.resval.rpoint[1], value.resval.rpoint[2]);
}

void SetLimits(const ads_point lower, const ads_point upper) {
    acedCommand(RTSTR, GetPrompt(prompt::kLimitsCommand), RTPOINT, lower, RTPOINT, upper, 0);
}

double SnapTextHeight(double height) {
    const RastSettings& settings = CurrentSettings();
    const double factor = settings.units == kMillimetreUnits ? kMillimetresPerInch : 1.0;
    double chosen = settings.cfg38Lengths[0] * factor;
    for (int32_t i = 1; i < kStandardHeights; ++i) {
        const double candidate = settings.cfg38Lengths[i] * factor;
        if (candidate == 0.0) continue;
        if (std::fabs(candidate - height) < std::fabs(chosen - height)) chosen = candidate;
    }
    if (chosen == 0.0) ReadSysvarReal(0, GetPrompt(prompt::kTextSizeVariable), &chosen);
    return chosen;
}

}  // namespace

int32_t MakeArcEntity(gArc* arc, double /*unused*/, int32_t pen, const wchar_t* layer) {
    const SysvarText current(GetPrompt(prompt::kCurrentLayerVariable));
    const ads_point centre = {arc->xcenter, arc->ycenter, Elevation()};
    MakeFromList(
        BuildList(acutBuildList(RTDXF0, GetPrompt(prompt::kArcEntityType), 8,
                                layer ? layer : current.get(), 10, centre, 40, arc->radius, 0),
                  pen, acutBuildList(50, arc->stangle, 51, arc->endangle, 0)));
    return 1;
}

int32_t MakeCircleEntity(gCircle* circle, double /*unused*/, int32_t pen, const wchar_t* layer) {
    const SysvarText current(GetPrompt(prompt::kCurrentLayerVariable));
    const ads_point centre = {circle->xcenter, circle->ycenter, Elevation()};
    MakeFromList(
        BuildList(acutBuildList(RTDXF0, GetPrompt(prompt::kCircleEntityType), 8,
                                layer ? layer : current.get(), 10, centre, 40, circle->radius, 0),
                  pen, nullptr));
    return 1;
}

int32_t MakeLineEntity(gLine* line, double /*unused*/, int32_t pen, const wchar_t* layer) {
    const SysvarText current(GetPrompt(prompt::kCurrentLayerVariable));
    const ads_point start = {line->x1, line->y1, Elevation()};
    const ads_point end = {line->x2, line->y2, Elevation()};
    MakeFromList(BuildList(acutBuildList(RTDXF0, GetPrompt(prompt::kLineEntityType), 8,
                                         layer ? layer : current.get(), 10, start, 11, end, 0),
                           pen, nullptr));
    return 1;
}

int32_t MakeTracedLineEntity(gLine* line, double tolerancePixels, int32_t pen,
                             const wchar_t* /*layer*/) {
    const double tolerance = PixelToModelDistance(tolerancePixels);
    const double dx = line->x1 - line->x2;
    const double dy = line->y1 - line->y2;
    if (std::fabs(dx) > std::fabs(dy)) {
        if (std::fabs(dy / dx) < kLevelSlope && std::fabs(dy) < tolerance) {
            line->y1 -= dy / 2.0;
            line->y2 += dy / 2.0;
        }
    } else if (dy != 0.0 && std::fabs(dx / dy) < kLevelSlope && std::fabs(dx) < tolerance) {
        line->x1 -= dx / 2.0;
        line->x2 += dx / 2.0;
    }
    return MakeLineEntity(line, tolerancePixels, pen, nullptr);
}

int32_t MakeFourPointEntity(const gPoint triangle[3], int32_t pen, const wchar_t* layer) {
    const SysvarText current(GetPrompt(prompt::kCurrentLayerVariable));
    const double z = Elevation();
    const ads_point a = {triangle[0].x, triangle[0].y, z};
    const ads_point b = {triangle[1].x, triangle[1].y, z};
    const ads_point c = {triangle[2].x, triangle[2].y, z};
    MakeFromList(
        BuildList(acutBuildList(RTDXF0, GetPrompt(prompt::kSolidEntityType), 8,
                                layer ? layer : current.get(), 10, a, 11, b, 12, c, 13, c, 0),
                  pen, nullptr));
    return 1;
}

int32_t MakePolylineEntity(int32_t count, const gPoint* points, double /*unused*/, int32_t pen,
                           const wchar_t* layer) {
    const SysvarText current(GetPrompt(prompt::kCurrentLayerVariable));
    const wchar_t* layerName = layer ? layer : current.get();
    EntityList header =
        BuildList(acutBuildList(RTDXF0, GetPrompt(prompt::kPolylineEntityType), 8, layerName, 0),
                  pen, acutBuildList(38, Elevation(), 66, 1, 0));
    if (!header) {
        ReportCommandError(GetPrompt(prompt::kEntityBuilderName),
                           GetPrompt(prompt::kEntityListFailed));
        return 1;
    }
    if (acdbEntMake(header.get()) != RTNORM) {
        ReportCommandError(GetPrompt(prompt::kEntityBuilderName),
                           GetPrompt(prompt::kEntityRefused));
        return 1;
    }
    for (int32_t i = 0; i < count; ++i) {
        const ads_point vertex = {points[i].x, points[i].y, Elevation()};
        EntityList list(acutBuildList(RTDXF0, GetPrompt(prompt::kVertexEntityType), 8, layerName,
                                      10, vertex, 0));
        if (!list) {
            // The vertices made so far still get their end record.
            ReportCommandError(GetPrompt(prompt::kEntityBuilderName),
                               GetPrompt(prompt::kEntityListFailed));
            break;
        }
        if (acdbEntMake(list.get()) != RTNORM) {
            ReportCommandError(GetPrompt(prompt::kEntityBuilderName),
                               GetPrompt(prompt::kEntityRefused));
            return 1;
        }
    }
    EntityList end(acutBuildList(RTDXF0, L"SEQEND", 0));
    if (end && acdbEntMake(end.get()) == RTNORM) {
        ads_name made;
        if (acdbEntLast(made) == RTNORM) acedRedraw(made, kRedrawMode);
    }
    return 1;
}

int32_t MakeSplineEntity(int32_t count, const gPoint* points, double /*unused*/, int32_t colour,
                         const wchar_t* layer) {
    AcGePoint3dArray fitPoints;
    for (int32_t i = 0; i < count; ++i)
        fitPoints.append(AcGePoint3d(points[i].x, points[i].y, Elevation()));
    auto spline = std::make_unique<AcDbSpline>(fitPoints, kSplineOrder, 0.0);
    AcDbDatabase* database = GetWorkingDatabase();
    if (!database) return 0;
    AcDbBlockTable* table = nullptr;
    if (database->getBlockTable(table, AcDb::kForRead) != Acad::eOk) return 0;
    AcDbBlockTableRecord* space = nullptr;
    const Acad::ErrorStatus opened = table->getAt(L"*Model_Space", space, AcDb::kForWrite);
    table->close();
    if (opened != Acad::eOk) return 0;
    AcDbObjectId id;
    if (space->appendAcDbEntity(id, spline.get()) != Acad::eOk) {
        space->close();
        return 0;
    }
    AcDbSpline* added = spline.release();
    if (colour >= 1 && colour <= 255) added->setColorIndex(static_cast<int16_t>(colour));
    if (layer) added->setLayer(layer);
    added->close();
    space->close();
    return 1;
}

int32_t MakeTextEntity(double height, const gPoint& insertion, int16_t rotationDegrees,
                       const wchar_t* text, int32_t pen, const wchar_t* layer) {
    if (!text) return 0;
    const double snapped = SnapTextHeight(height);
    const SysvarText style(GetPrompt(prompt::kTextStyleVariable));
    const double rotation = static_cast<float>(rotationDegrees / 180.0 * kPiAsTyped);
    const SysvarText current(GetPrompt(prompt::kCurrentLayerVariable));
    const ads_point point = {insertion.x, insertion.y, 0.0};
    MakeFromList(BuildList(
        acutBuildList(RTDXF0, GetPrompt(prompt::kTextEntityType), 8, layer ? layer : current.get(),
                      10, point, 40, snapped, 7, style.get(), 1, text, 0),
        pen, acutBuildList(50, rotation, 0)));
    return 1;
}

void GetDrawingExtents(gExtents* box) {
    const AcGePoint3d lower = CornerVariable(prompt::kLimitsMinVariable);
    const AcGePoint3d upper = CornerVariable(prompt::kLimitsMaxVariable);
    *box = {lower.x, lower.y, upper.x, upper.y};
}

void GetAlternateCorners(gExtents* box) {
    const AcGePoint3d lower = CornerVariable(prompt::kExtentsMinVariable);
    const AcGePoint3d upper = CornerVariable(prompt::kExtentsMaxVariable);
    *box = {lower.x, lower.y, upper.x, upper.y};
}

void ExtendLimitsToBox(double xmin, double ymin, double xmax, double ymax) {
    AcGePoint3d lower = CornerVariable(prompt::kLimitsMinVariable);
    AcGePoint3d upper = CornerVariable(prompt::kLimitsMaxVariable);
    bool grown = false;
    if (lower.x > xmin) lower.x = xmin, grown = true;
    if (lower.y > ymin) lower.y = ymin, grown = true;
    if (upper.x < xmax) upper.x = xmax, grown = true;
    if (upper.y < ymax) upper.y = ymax, grown = true;
    const int32_t echo = SwapSysvarInt(0);
    if (grown) {
        const ads_point from = {lower.x, lower.y, lower.z};
        const ads_point to = {upper.x, upper.y, upper.z};
        SetLimits(from, to);
    }
    acedGraphScr();
    SwapSysvarInt(echo);
}

void ScaleCornerSysvars(double factor) {
    const int32_t echo = SwapSysvarInt(0);
    const AcGePoint3d lower = CornerVariable(prompt::kLimitsMinVariable);
    const AcGePoint3d upper = CornerVariable(prompt::kLimitsMaxVariable);
    const ads_point from = {lower.x * factor, lower.y * factor, 0.0};
    const ads_point to = {upper.x * factor, upper.y * factor, 0.0};
    SetLimits(from, to);
    SwapSysvarInt(echo);
}

int32_t RunHostCommand() {
    const int32_t echo = SwapSysvarInt(0);
    acedRetVoid();
    acedGraphScr();
    acedCommand(RTSTR, GetPrompt(prompt::kRedrawCommand), 0);
    SwapSysvarInt(echo);
    return 1;
}

int32_t LocateSysvarFile(std::wstring* name, std::wstring* extension,
                         const wchar_t* const* extensions) {
    const SysvarText drawing(GetPrompt(prompt::kDrawingNameVariable));
    std::wstring candidate = drawing.get();
    const std::wstring unnamed = GetPrompt(prompt::kUnnamedDrawing);
    auto sameIgnoringCase = [](const std::wstring& a, const std::wstring& b) {
        if (a.size() != b.size()) return false;
        for (size_t i = 0; i < a.size(); ++i)
            if (std::towupper(a[i]) != std::towupper(b[i])) return false;
        return true;
    };
    if (sameIgnoringCase(candidate, unnamed)) return 0;
    wchar_t found[kPathLength] = {};
    const size_t folderEnd = candidate.find_last_of(L"\\/");
    const size_t point = candidate.rfind(L'.');
    const bool hasExtension =
        point != std::wstring::npos && (folderEnd == std::wstring::npos || point > folderEnd);
    if (!hasExtension) {
        bool located = false;
        for (const wchar_t* const* e = extensions; e && *e && !located; ++e) {
            const std::wstring tried = candidate + *e;
            located = acedFindFile(tried.c_str(), found, kPathLength) == RTNORM;
            if (located) candidate = tried;
        }
        if (!located) {
            PromptLine(FormatPrompt(prompt::kFileNotFound, candidate).c_str());
            return 0;
        }
    } else if (acedFindFile(candidate.c_str(), found, kPathLength) != RTNORM) {
        PromptLine(FormatPrompt(prompt::kFileNotFound, candidate).c_str());
        return 0;
    }
    const size_t dot = candidate.rfind(L'.');
    *extension = dot == std::wstring::npos ? std::wstring() : candidate.substr(dot);
    *name = found;
    return 1;
}
