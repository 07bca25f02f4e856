// The clean-up commands on lines and arrowheads: GJOIN joins picked line pieces into one line,
// GRELIMIT trims or extends a line to a boundary, GVSKEW straightens nearly square lines,
// GRAHEAD erases filled arrowhead triangles.
//
// GJOIN's new line spans the two end points of all picked lines that lie farthest apart, so the
// result does not depend on the order in which the pieces were picked.
//
// GVSKEW measures a line's angle from its start to its end in degrees, 0 to 360, and turns it
// about its midpoint onto the square angle within the tolerance t: bands (0, t], [180 - t,
// 180 + t], [360 - t, 360], (90 - t, 90 + t] and [270 - t, 270 + t], tried in that order.
#include <cmath>
#include <cwchar>
#include <string>

#include "platform/cad/editor.h"
#include "shell/prompt_table.h"
#include "support/qova_prompts.h"
#include "toolkit/kestrix/geometry/geo.h"
#include "vectorize/cleanup_commands.h"
#include "vectorize/cleanup_support.h"

namespace {

using cleanup::EntityData;
using cleanup::EntityList;
using cleanup::EntityType;
using cleanup::FindGroup;
using cleanup::GroupPoint;
using cleanup::SelectionSet;

constexpr double kDegreesPerRadian = 57.29577951308232;
constexpr double kSmallestTolerance = 1.0;
constexpr double kLargestTolerance = 10.0;
constexpr int32_t kEndPointSnap = 1;
constexpr int32_t kEndAndNearestSnap = 513;
constexpr size_t kKeywordLength = 100;

struct LineCleanupState {
    double skewTolerance = 1.0;  // degrees
};

LineCleanupState& Lines() {
    static LineCleanupState state;
    return state;
}

bool IsLine(const ads_name entity) {
    return EntityType(entity) == L"LINE";
}

// The two end points of a line; false when they cannot be read.
bool LineEnds(const ads_name line, ads_point start, ads_point end) {
    EntityList data = EntityData(line);
    return GroupPoint(data.get(), 10, start) && GroupPoint(data.get(), 11, end);
}

AcGePoint3d PointOf(const ads_point p) {
    return AcGePoint3d(p[0], p[1], p[2]);
}

// The entity at a point (the pick box around it); the host's result.
int PickAt(ads_point point, ads_name entity) {
    ads_matrix transform;
    resbuf* references = nullptr;
    const int status = acedNEntSelP(nullptr, entity, point, 1, transform, &references);
    if (references) acutRelRb(references);
    return status;
}

bool SamePlanePoint(const ads_point a, const ads_point b) {
    return a[0] == b[0] && a[1] == b[1];
}

// Trims the line to the boundary, or extends it, as the host's commands do.
void TrimOrExtend(const wchar_t* command, const ads_name boundary, const ads_name line,
                  const ads_point pick) {
    acedCommand(RTSTR, command, RTENAME, boundary, RTSTR, L"", RTENAME, line, RTPOINT, pick, RTSTR,
                L"", 0);
}

void FilletToBoundary(const ads_name line, const ads_name boundary) {
    resbuf saved{};
    const bool read = acedGetVar(L"FILLETRAD", &saved) == RTNORM;
    resbuf zero{};
    zero.restype = RTREAL;
    zero.resval.rreal = 0.0;
    acedSetVar(L"FILLETRAD", &zero);
    acedCommand(RTSTR, L"_fillet", RTENAME, line, RTENAME, boundary, 0);
    if (read) acedSetVar(L"FILLETRAD", &saved);
}

// Brings the line picked at `pick` to the boundary entity.
void RelimitToBoundary(const ads_name line, const ads_point pick, const ads_name boundary,
                       const ads_point boundaryPick) {
    const std::wstring type = EntityType(boundary);
    ads_point start, end;
    if (!LineEnds(line, start, end)) return;
    if (type == L"LINE") {
        ads_point b1, b2;
        if (!LineEnds(boundary, b1, b2)) return;
        if (SamePlanePoint(boundaryPick, b1) || SamePlanePoint(boundaryPick, b2)) {
            FilletToBoundary(line, boundary);
            return;
        }
        ads_point meeting;
        const bool crosses = acdbInters(start, end, b1, b2, 1, meeting) == RTNORM;
        TrimOrExtend(crosses ? L"_trim" : L"_extend", boundary, line, pick);
    } else if (type == L"ARC" || type == L"CIRCLE" || type == L"LWPOLYLINE" ||
               type == L"POLYLINE") {
        TrimOrExtend(L"_trim", boundary, line, pick);
        ads_point newStart, newEnd;
        if (LineEnds(line, newStart, newEnd) && SamePlanePoint(start, newStart) &&
            SamePlanePoint(end, newEnd))
            TrimOrExtend(L"_extend", boundary, line, pick);
    }
}

// Asks the first line of GJOIN (a point, and the line there); RTCAN or RTNORM.
int AskFirstJoinLine(ads_name line) {
    for (;;) {
        ads_point point;
        const int status = acedGetPoint(nullptr, GetPrompt(prompt::kPickFirstJoinLine), point);
        if (status == RTCAN) return RTCAN;
        if (status != RTNORM) continue;
        const int picked = PickAt(point, line);
        if (picked == RTCAN) return RTCAN;
        if (picked == RTNORM && IsLine(line)) return RTNORM;
    }
}

bool AddLineEnds(const ads_name line, std::vector<AcGePoint3d>& ends) {
    ads_point start, end;
    if (!LineEnds(line, start, end)) return false;
    ends.push_back(PointOf(start));
    ends.push_back(PointOf(end));
    return true;
}

// Draws the joined line and erases the pieces.
void JoinPieces(const std::vector<AcGePoint3d>& ends, const SelectionSet& pieces) {
    AcGePoint3d from, to;
    FarthestPair(ends, &from, &to);
    const ads_point p = {from.x, from.y, from.z};
    const ads_point e = {to.x, to.y, to.z};
    acedCommand(RTSTR, L"_LINE", RT3DPOINT, p, RT3DPOINT, e, RTSTR, L"", 0);
    acedCommand(RTSTR, L"_ERASE", RTPICKS, pieces.Name(), RTSTR, L"", 0);
}

// The kept tolerance asked again until it lies in 1 to 10; false on cancel or error.
bool AskSkewTolerance() {
    const double shown = Lines().skewTolerance;
    for (;;) {
        const std::wstring question = FormatPrompt(prompt::kAskSkewTolerance, shown);
        acedInitGet(cleanup::kNoZero | cleanup::kNoNegative, nullptr);
        double answer = Lines().skewTolerance;
        const int status = acedGetReal(question.c_str(), &answer);
        if (status == RTERROR || status == RTCAN) return false;
        if (status == RTNONE) answer = Lines().skewTolerance;
        if (answer < kSmallestTolerance || answer > kLargestTolerance) continue;
        Lines().skewTolerance = answer;
        return true;
    }
}

}  // namespace

double SkewTargetAngle(double f, double t) {
    if (f == 0.0 || f == 90.0 || f == 180.0 || f == 270.0 || f == 360.0) return f;
    if (f > 0.0 && f <= t) return 0.0;
    if (f >= 180.0 - t && f <= 180.0 + t) return 180.0;
    if (f >= 360.0 - t && f <= 360.0) return 360.0;
    if (f > 90.0 - t && f <= 90.0 + t) return 90.0;
    if (f >= 270.0 - t && f <= 270.0 + t) return 270.0;
    return f;
}

void FarthestPair(const std::vector<AcGePoint3d>& points, AcGePoint3d* first, AcGePoint3d* second) {
    double best = -1.0;
    for (size_t i = 0; i < points.size(); ++i) {
        for (size_t j = i + 1; j < points.size(); ++j) {
            const double distance =
                std::hypot(points[j].x - points[i].x, points[j].y - points[i].y);
            if (distance > best) {
                best = distance;
                *first = points[i];
                *second = points[j];
            }
        }
    }
}

int32_t FilterTriangleSolids(const ads_name set, ads_name result) {
    ads_name_clear(result);
    int32_t length = 0;
    // The set stays the caller's, whatever happens here.
    if (acedSSLength(set, &length) != RTNORM) return RTERROR;
    bool made = false;
    for (int32_t i = 0; i < length; ++i) {
        ads_name member;
        if (acedSSName(set, i, member) != RTNORM) continue;
        EntityList data = EntityData(member);
        ads_point third, fourth;
        if (!GroupPoint(data.get(), 12, third) || !GroupPoint(data.get(), 13, fourth)) continue;
        if (!SamePlanePoint(third, fourth)) continue;
        if (!made) {
            if (acedSSAdd(member, nullptr, result) != RTNORM) return RTERROR;
            made = true;
        } else {
            acedSSAdd(member, result, result);
        }
    }
    return made ? RTNORM : RTERROR;
}

int32_t CmdJoinLines() {
    cleanup::ShortVariable osmode(L"OSMODE", kEndPointSnap);
    cleanup::EchoOff echo;
    ads_name first;
    if (AskFirstJoinLine(first) != RTNORM) return 0;
    std::vector<AcGePoint3d> ends;
    if (!AddLineEnds(first, ends)) return 0;
    SelectionSet pieces;
    if (acedSSAdd(first, nullptr, pieces.Fill()) != RTNORM) return 0;
    for (;;) {
        ads_name picked;
        ads_point at;
        const int status = acedEntSel(GetPrompt(prompt::kPickNextLine), picked, at);
        if (status == RTCAN) return 0;
        if (status != RTNORM) {
            if (pieces.Length() > 1) {
                JoinPieces(ends, pieces);
                return 1;
            }
            acedPrompt(GetPrompt(prompt::kPickAnotherLine));
            continue;
        }
        if (acedSSMemb(picked, pieces.Name()) == RTNORM) {
            acedPrompt(GetPrompt(prompt::kPickAnotherLine));
        } else if (IsLine(picked) && AddLineEnds(picked, ends)) {
            acedSSAdd(picked, pieces.Name(), pieces.Name());
        } else {
            acedPrompt(GetPrompt(prompt::kNotALine));
        }
    }
}

int32_t CmdRelimitLines() {
    cleanup::ShortVariable osmode(L"OSMODE", kEndPointSnap);
    cleanup::EchoOff echo;
    for (;;) {
        acedInitGet(0, nullptr);
        ads_point pick;
        if (acedGetPoint(nullptr, GetPrompt(prompt::kPickRelimitLine), pick) != RTNORM) break;
        ads_name line;
        const int picked = PickAt(pick, line);
        if (picked == RTCAN) break;
        if (picked != RTNORM || !IsLine(line)) continue;
        osmode.Set(kEndAndNearestSnap);
        ads_name boundary;
        ads_point boundaryPick;
        int found = RTERROR;
        while (found != RTNORM) {
            acedInitGet(cleanup::kNoEmpty | cleanup::kNoZero, nullptr);
            if (acedGetPoint(nullptr, GetPrompt(prompt::kPickNextLine), boundaryPick) != RTNORM)
                return 0;
            found = PickAt(boundaryPick, boundary);
            if (found == RTCAN) return 0;
        }
        RelimitToBoundary(line, pick, boundary, boundaryPick);
        acutPrintf(L"\n%s\n", GetPrompt(prompt::kLineRelimited));
    }
    return 0;
}

int32_t CmdSnapLineAngles() {
    cleanup::EchoOff echo;
    SelectionSet lines;
    EntityList filter(acutBuildList(RTDXF0, L"LINE", 0));
    if (acedSSGet(nullptr, nullptr, nullptr, filter.get(), lines.Fill()) != RTNORM) return 0;
    if (!AskSkewTolerance()) return 0;
    const double tolerance = Lines().skewTolerance;
    const int32_t length = lines.Length();
    for (int32_t i = 0; i < length; ++i) {
        ads_name line;
        ads_point start, end;
        if (acedSSName(lines.Name(), i, line) != RTNORM || !LineEnds(line, start, end)) continue;
        const double f = acutAngle(start, end) * kDegreesPerRadian;
        if (f == 0.0 || f == 90.0 || f == 180.0 || f == 270.0 || f == 360.0) continue;
        const double target = SkewTargetAngle(f, tolerance);
        zun::kestrix::geoPoint middle;
        zun::kestrix::geoMidpoint({start[0], start[1]}, {end[0], end[1]}, &middle);
        const ads_point base = {middle.x, middle.y, (start[2] + end[2]) * 0.5};
        acedCommand(RTSTR, L"_rotate", RTENAME, line, RTSTR, L"", RT3DPOINT, base, RTSTR, L"_R",
                    RT3DPOINT, start, RT3DPOINT, end, RTREAL, target, 0);
    }
    return 1;
}

int32_t CmdRemoveArrowheads() {
    acedInitGet(0, GetPrompt(prompt::kArrowheadKeywords));
    ACHAR keyword[kKeywordLength + 1] = {};
    const int status =
        acedGetKword(GetPrompt(prompt::kAskArrowheadSelection), keyword, kKeywordLength + 1);
    if (status == RTCAN) return 0;
    cleanup::EchoOff echo;
    EntityList filter(acutBuildList(RTDXF0, L"SOLID", 0));
    SelectionSet solids;
    bool selected = false;
    if (status == RTNONE || wcscasecmp(keyword, GetPrompt(prompt::kWordSelect)) == 0) {
        selected = acedSSGet(nullptr, nullptr, nullptr, filter.get(), solids.Fill()) == RTNORM;
    } else if (wcscasecmp(keyword, GetPrompt(prompt::kWordAllArrowheads)) == 0) {
        selected = acedSSGet(L"X", nullptr, nullptr, filter.get(), solids.Fill()) == RTNORM;
    } else {
        return 1;
    }
    if (!selected) {
        acedPrompt(GetPrompt(prompt::kNoArrowheadSelected));
        return 1;
    }
    SelectionSet triangles;
    if (FilterTriangleSolids(solids.Name(), triangles.Fill()) == RTNORM)
        acedCommand(RTSTR, L"_.erase", RTPICKS, triangles.Name(), RTSTR, L"", 0);
    else
        acedPrompt(GetPrompt(prompt::kNoArrowheadSelected));
    return 1;
}
