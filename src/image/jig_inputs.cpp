// The region questions that end in a drag; see jig_inputs.h.
#include "image/jig_inputs.h"

#include <algorithm>

#include "image/region_jigs.h"
#include "platform/cad/editor.h"
#include "shell/prompt_table.h"
#include "shell/region_inputs.h"
#include "support/qova_prompts.h"

int32_t GetArcByJig(const wchar_t* firstPrompt, const wchar_t* secondPrompt,
                    const wchar_t* dragPrompt, gArc* arc) {
    gPoint points[2] = {};
    if (!GetPointPair(nullptr, nullptr, firstPrompt, secondPrompt, nullptr, points)) return 0;
    return DragArcRegion(points[0], points[1], dragPrompt, arc);
}

int32_t GetCircleByCenterJig(const wchar_t* centrePrompt, const wchar_t* radiusPrompt,
                             gCircle* circle) {
    return DragCircleFromCenter(centrePrompt, radiusPrompt, circle);
}

int32_t GetCircleByJig(const KeywordEntry* table, const wchar_t* keywords,
                       const wchar_t* firstPrompt, const wchar_t* dragPrompt, gCircle* circle) {
    gPoint first{};
    if (!GetPointOrKeyword(table, keywords, firstPrompt, &first)) return 0;
    acutPrintf(L"\n");
    return DragCircleTwoPoint(dragPrompt, first, circle);
}

int32_t GetRotatedRectangleByJig(const wchar_t* firstPrompt, const wchar_t* secondPrompt,
                                 const wchar_t* dragPrompt, gPoint points[4]) {
    gPoint corners[4] = {};
    if (!GetPointPair(nullptr, nullptr, firstPrompt, secondPrompt, nullptr, corners)) return 0;
    if (!DragRotatedRectangleRegion(corners, dragPrompt)) return 0;
    std::copy(corners, corners + 4, points);
    return 1;
}

int32_t GetRotatedRectanglePolygon(const KeywordEntry* table, const wchar_t* keywords,
                                   const wchar_t* firstPrompt, const wchar_t* secondPrompt,
                                   const wchar_t* dragPrompt, gPolygon* polygon) {
    constexpr int32_t kRectangleVertices = 5;
    polygon->vertcnt = kRectangleVertices;
    polygon->closed = kGeometryClosed;
    gPoint* v = polygon->vertlst;
    gPoint corners[4] = {};
    if (!GetPointPair(table, keywords, firstPrompt, secondPrompt, nullptr, corners)) return 0;
    if (!DragRotatedRectangleRegion(corners, dragPrompt)) return 0;
    std::copy(corners, corners + 4, v);
    v[4] = v[0];
    return 1;
}

int32_t GetPolygonDisplacement(gPoint points[4], const gPoint& base, gPoint* destination) {
    acedPrompt(L"\n");
    acedPrompt(L"\n");
    if (!DragPolygonRegion(points, base, destination, GetPrompt(prompt::kSecondPoint))) {
        acedPrompt(L"\n");
        return 0;
    }
    return 1;
}
