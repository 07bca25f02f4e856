// The clean-up commands on circles, arcs and contour polylines: GCALIKE gives the selected
// circles and arcs the radius of a reference, GCONCEN gives them one centre, GCELEV sets picked
// contour polylines to rising elevations.
#include <cwchar>
#include <string>

#include "platform/cad/editor.h"
#include "shell/other_dialogs.h"
#include "shell/prompt_table.h"
#include "support/qova_prompts.h"
#include "vectorize/cleanup_commands.h"
#include "vectorize/cleanup_support.h"

namespace {

using cleanup::EntityData;
using cleanup::EntityList;
using cleanup::EntityType;
using cleanup::FindGroup;
using cleanup::GroupPoint;
using cleanup::SelectionSet;

constexpr double kOfferedInterval = 5.0;
constexpr size_t kKeywordLength = 20;

struct CircleCleanupState {
    int32_t diameterMode = 0;
};

CircleCleanupState& Circles() {
    static CircleCleanupState state;
    return state;
}

// The selection of arcs and circles; false when nothing was selected.
bool SelectArcsAndCircles(SelectionSet& set) {
    EntityList filter(acutBuildList(-4, L"<or", RTDXF0, L"ARC", RTDXF0, L"CIRCLE", -4, L"or>", 0));
    return acedSSGet(nullptr, nullptr, nullptr, filter.get(), set.Fill()) == RTNORM;
}

// Sets a real group of the entity.
void SetRealGroup(const ads_name entity, int32_t code, double value) {
    EntityList data = EntityData(entity);
    resbuf* group = FindGroup(data.get(), code);
    if (!group) return;
    group->resval.rreal = value;
    acdbEntMod(data.get());
}

// Sets a point group of the entity (all three coordinates).
void SetPointGroup(const ads_name entity, int32_t code, const ads_point point) {
    EntityList data = EntityData(entity);
    resbuf* group = FindGroup(data.get(), code);
    if (!group) return;
    for (int32_t i = 0; i < 3; ++i) group->resval.rpoint[i] = point[i];
    acdbEntMod(data.get());
}

// Applies `change` to every entity of the set.
template <typename Change>
void ForEachMember(const SelectionSet& set, Change&& change) {
    const int32_t length = set.Length();
    for (int32_t i = 0; i < length; ++i) {
        ads_name member;
        if (acedSSName(set.Name(), i, member) == RTNORM) change(member);
    }
}

// The radius (or diameter) question of GCALIKE; RTCAN, or RTNORM with the radius.
int32_t AskAlikeRadius(const ads_point centre, double* radius) {
    double r = *radius;
    double d = 2.0 * r;
    for (;;) {
        const bool diameter = Circles().diameterMode != 0;
        acedInitGet(cleanup::kNoZero | cleanup::kNoNegative, GetPrompt(prompt::kAlikeKeywords));
        const std::wstring question = diameter ? FormatPrompt(prompt::kAskAlikeDiameter, d)
                                               : FormatPrompt(prompt::kAskAlikeRadius, r);
        double answer = 0.0;
        const int status = acedGetDist(centre, question.c_str(), &answer);
        if (status == RTCAN) return RTCAN;
        if (status == RTKWORD) {
            ACHAR keyword[kKeywordLength + 1] = {};
            acedGetInput(keyword, kKeywordLength + 1);
            Circles().diameterMode =
                std::wstring(keyword).size() > 0 &&
                        wcscasecmp(keyword, GetPrompt(prompt::kWordDiameter)) == 0
                    ? 1
                    : 0;
            continue;
        }
        if (status == RTERROR) continue;
        if (status == RTNORM) (diameter ? d : r) = answer;
        *radius = diameter ? d / 2.0 : r;
        return RTNORM;
    }
}

}  // namespace

int32_t CmdCircleAlike() {
    cleanup::EchoOff echo;
    SelectionSet set;
    if (!SelectArcsAndCircles(set)) return 1;
    ads_name reference;
    ads_point picked;
    for (;;) {
        const int status = acedEntSel(GetPrompt(prompt::kPickAlikeReference), reference, picked);
        if (status == RTCAN) return 0;
        if (status == RTNORM) break;
    }
    const std::wstring type = EntityType(reference);
    if (type != L"CIRCLE" && type != L"ARC") return 1;
    EntityList data = EntityData(reference);
    const resbuf* radiusGroup = FindGroup(data.get(), 40);
    ads_point centre = {0, 0, 0};
    if (!radiusGroup || !GroupPoint(data.get(), 10, centre)) return 1;
    double radius = radiusGroup->resval.rreal;
    if (AskAlikeRadius(centre, &radius) == RTCAN) return 0;
    if (type == L"ARC") {
        SetRealGroup(reference, 40, radius);
        acdbEntUpd(reference);
    } else {
        acedCommand(RTSTR, L"_erase", RTENAME, reference, RTSTR, L"", 0);
        acedCommand(RTSTR, L"_circle", RT3DPOINT, centre, RTREAL, radius, 0);
    }
    if (acedSSMemb(reference, set.Name()) == RTNORM) acedSSDel(reference, set.Name());
    ForEachMember(set, [radius](const ads_name member) { SetRealGroup(member, 40, radius); });
    return 1;
}

int32_t CmdConcentric() {
    cleanup::EchoOff echo;
    SelectionSet set;
    if (!SelectArcsAndCircles(set)) return 1;
    ads_point centre = {0, 0, 0};
    for (;;) {
        acedInitGet(0, GetPrompt(prompt::kMeasureKeywords));
        ads_name reference;
        ads_point picked;
        const int status =
            acedEntSel(GetPrompt(prompt::kPickConcentricReference), reference, picked);
        if (status == RTCAN) return 0;
        if (status == RTKWORD) {
            // Only a given point is a centre: Enter asks for the reference again.
            const int given =
                acedGetPoint(nullptr, GetPrompt(prompt::kAskConcentricCentre), centre);
            if (given == RTCAN) return 0;
            if (given == RTNORM) break;
            continue;
        }
        if (status == RTNORM) {
            EntityList data = EntityData(reference);
            if (!GroupPoint(data.get(), 10, centre)) continue;
            break;
        }
    }
    ForEachMember(set, [&centre](const ads_name member) { SetPointGroup(member, 10, centre); });
    return 1;
}

int32_t CmdContourElevation() {
    OtherDialogsState& kept = OtherDialogs();
    if (kept.ContourInterval == 0.0) kept.ContourInterval = kOfferedInterval;
    if (!ElevationDialog()) return 0;
    if (kept.ContourInterval == 0.0) kept.ContourInterval = kOfferedInterval;
    cleanup::EchoOff echo;
    double elevation = kept.ContourBaseElevation;
    for (;;) {
        acedInitGet(0, GetPrompt(prompt::kContourElevationKeywords));
        ads_name contour;
        ads_point picked;
        const int status = acedEntSel(GetPrompt(prompt::kPickContourPolyline), contour, picked);
        if (status == RTERROR) continue;
        if (status == RTCAN) return 0;
        if (status == RTKWORD) return 1;
        if (status != RTNORM) continue;
        const std::wstring type = EntityType(contour);
        if (type == L"LWPOLYLINE") {
            acedCommand(RTSTR, L"_.change", RTENAME, contour, RTSTR, L"", RTSTR, L"_P", RTSTR,
                        L"_E", RTREAL, elevation, RTSTR, L"", 0);
        } else if (type == L"POLYLINE") {
            EntityList data = EntityData(contour);
            if (resbuf* origin = FindGroup(data.get(), 10)) {
                origin->resval.rpoint[2] = elevation;
                acdbEntMod(data.get());
                acdbEntUpd(contour);
            }
        } else {
            continue;
        }
        acedPrompt(FormatPrompt(prompt::kContourElevationSet, elevation).c_str());
        elevation += kept.ContourInterval;
    }
}
