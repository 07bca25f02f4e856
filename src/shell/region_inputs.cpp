// The composite region questions; see region_inputs.h.
//
// Circle through three points: with P3 = (a, b) as the origin, c = P2.x - a, d = P1.y - b,
// e = P1.x - a, f = P2.y - b, the centre solves the two perpendicular-bisector equations;
// D = 2 (c d - e f) is zero exactly when the points lie on one line.
//
// Polygons: every new edge is tested against the earlier edges (not against its neighbour) with
// an intersection of the two lines and an on-segment test of the point for both edges, so a
// polygon that the toolkit fills never crosses itself. The closing edge may meet the first edge
// at the first vertex.
#include "shell/region_inputs.h"

#include <algorithm>
#include <cmath>
#include <numbers>

#include "platform/os/numbers.h"
#include "shell/command_line_output.h"
#include "shell/pixel_coordinates.h"
#include "shell/prompt_table.h"
#include "shell/temporary_outline.h"
#include "support/qova_prompts.h"
#include "toolkit/kestrix/geometry/geo.h"

namespace {

constexpr double kPi = std::numbers::pi;
constexpr double kTwoPi = 2.0 * kPi;
constexpr double kDegreesPerRadian = 57.29577951308232;
// Two picks closer than this in x and in y are one point.
constexpr double kSamePoint = 1e-4;
// A closing edge that meets an earlier one this close to the first vertex does not cross it.
constexpr double kAtFirstVertex = 1e-8;
constexpr int32_t kRubberInk = -1;

struct HostPoint {
    explicit HostPoint(const gPoint& p) : value{p.x, p.y, 0.0} {}
    ads_point value;
};

gPoint FromHost(const ads_point p) {
    return {p[0], p[1]};
}

// The first point of a pair: the given one, or asked with the table and list.
bool FirstPoint(const KeywordEntry* table, const wchar_t* keywords, const wchar_t* prompt,
                const gPoint* given, gPoint* first) {
    if (given) {
        *first = *given;
        return true;
    }
    return GetPointOrKeyword(table, keywords, prompt, first) != 0;
}

// A point rubber-banded from `base` with no keywords.
bool NextPoint(int32_t flags, const wchar_t* prompt, PointQuestion question, const gPoint& base,
               gPoint* point) {
    return GetValueWithKeywords(flags, prompt, question, 0, nullptr, base, point) != 0;
}

int32_t AskAngle(const gPoint* base, const wchar_t* prompt, double* angle) {
    if (!base) return acedGetAngle(nullptr, prompt, angle);
    const HostPoint from(*base);
    return acedGetAngle(from.value, prompt, angle);
}

// ---- polygons and fences

bool EdgesCross(const gPoint& a1, const gPoint& a2, const gPoint& b1, const gPoint& b2,
                gPoint* at) {
    using namespace zun::kestrix;
    const geoSegment a{{a1.x, a1.y}, {a2.x, a2.y}};
    const geoSegment b{{b1.x, b1.y}, {b2.x, b2.y}};
    geoPoint point{};
    if (!geoIntersectLines(a, b, &point)) return false;
    if (!geoPointOnSegment(a, point) || !geoPointOnSegment(b, point)) return false;
    *at = {point.x, point.y};
    return true;
}

// Does the edge V[count - 1]-V[count] cross an earlier edge? With `closing`, a crossing at the
// first vertex does not count.
bool NewEdgeCrosses(const gPoint* v, int32_t count, bool closing) {
    for (int32_t i = count - 2; i >= 1; --i) {
        gPoint at{};
        if (!EdgesCross(v[count - 1], v[count], v[i - 1], v[i], &at)) continue;
        if (closing && std::fabs(at.x - v[0].x) < kAtFirstVertex &&
            std::fabs(at.y - v[0].y) < kAtFirstVertex)
            continue;
        return true;
    }
    return false;
}

void AddOutlinePoint(const gPoint& ucs) {
    gPoint pixel = ucs;
    UcsToPixel(&pixel);
    AddTemporaryOutlinePoint(pixel.x, pixel.y);
}

void RedrawOutline(const gPoint* v, int32_t count) {
    for (int32_t i = 0; i < count; ++i) AddOutlinePoint(v[i]);
}

// The shared walk of polygons (closed) and fences (open).
int32_t PickVertices(const KeywordEntry* table, const wchar_t* keywords, const wchar_t* firstPrompt,
                     const wchar_t* nextPrompt, gPolygon* polygon, bool closed) {
    gPoint* v = polygon->vertlst;
    int32_t count = 0;
    gPoint last{};
    while (count < kRegionVertexLimit) {
        if (count == 0) {
            gPoint first{};
            if (!GetPointOrKeyword(table, keywords, firstPrompt, &first)) return 0;
            v[0] = first;
            count = 1;
            last = first;
            AddOutlinePoint(first);
            continue;
        }
        int32_t keywordHit = 0;
        gPoint point{};
        if (!GetValueWithKeywords(0, nextPrompt, acedGetPoint, 1, &keywordHit, last, &point)) {
            if (GetInputStatus() == kInputError) {
                EraseTemporaryOutline();
                return 0;
            }
            if (!closed) break;
            if (count < 3) {
                EraseTemporaryOutline();
                return 0;
            }
            v[count] = v[0];
            if (NewEdgeCrosses(v, count, true)) {
                ShowPrompt(GetPrompt(prompt::kEdgesCross));
                continue;
            }
            AddOutlinePoint(v[0]);
            ++count;
            break;
        }
        if (keywordHit) {
            EraseTemporaryOutline();
            --count;
            if (count > 0) {
                RedrawOutline(v, count);
                last = v[count - 1];
            }
            continue;
        }
        if (std::fabs(point.x - last.x) < kSamePoint && std::fabs(point.y - last.y) < kSamePoint) {
            ShowPrompt(GetPrompt(prompt::kPointTooClose));
            continue;
        }
        v[count] = point;
        if (closed && NewEdgeCrosses(v, count, false)) {
            ShowPrompt(GetPrompt(prompt::kEdgesCross));
            continue;
        }
        AddOutlinePoint(point);
        last = point;
        ++count;
    }
    EraseTemporaryOutline();
    if (count >= kRegionVertexLimit) {
        ShowPrompt(GetPrompt(prompt::kTooManyVertices));
        return 0;
    }
    polygon->vertcnt = count;
    polygon->closed = closed ? kGeometryClosed : kGeometryOpen;
    return 1;
}

// ---- scale factors

bool LevelWithBase(const gPoint& corner, const gPoint& base) {
    return corner.x == base.x || corner.y == base.y;
}

// Measures the factors with a reference and a new corner; false asks the factors again.
bool MeasureFactors(const gPoint& base, double* xFactor, double* yFactor) {
    const HostPoint from(base);
    StartQuestion(kNoEmpty | kNoZero | kNoNegative, nullptr);
    ads_point answer = {0, 0, 0};
    if (acedGetCorner(from.value, GetPrompt(prompt::kReferenceCorner), answer) != RTNORM)
        return false;
    const gPoint reference = FromHost(answer);
    if (LevelWithBase(reference, base)) {
        ShowPrompt(GetPrompt(prompt::kInvalidValue));
        return false;
    }
    DrawRubberRectangle(base, reference, kRubberInk, 0);
    StartQuestion(kNoEmpty | kNoZero | kNoNegative, nullptr);
    const int asked = acedGetCorner(from.value, GetPrompt(prompt::kNewCorner), answer);
    DrawRubberRectangle(base, reference, kRubberInk, 0);
    if (asked != RTNORM) return false;
    const gPoint corner = FromHost(answer);
    if (LevelWithBase(corner, base)) {
        ShowPrompt(GetPrompt(prompt::kInvalidValue));
        return false;
    }
    *xFactor = std::fabs(corner.x - base.x) / std::fabs(reference.x - base.x);
    *yFactor = std::fabs(corner.y - base.y) / std::fabs(reference.y - base.y);
    return true;
}

}  // namespace

int32_t GetLinePoints(const wchar_t* firstPrompt, const wchar_t* secondPrompt, gPoint points[2]) {
    gPoint first{}, second{};
    if (!GetPointOrKeyword(nullptr, nullptr, firstPrompt, &first)) return 0;
    if (!NextPoint(kNoEmpty, secondPrompt, acedGetPoint, first, &second)) return 0;
    points[0] = first;
    points[1] = second;
    return 1;
}

int32_t GetPointPair(const KeywordEntry* table, const wchar_t* keywords, const wchar_t* firstPrompt,
                     const wchar_t* secondPrompt, const gPoint* givenFirst, gPoint points[2]) {
    gPoint first{}, second{};
    if (!FirstPoint(table, keywords, firstPrompt, givenFirst, &first)) return 0;
    if (!NextPoint(kNoEmpty, secondPrompt, acedGetPoint, first, &second)) return 0;
    points[0] = first;
    points[1] = second;
    return 1;
}

int32_t GetPointPairOrEnter(const KeywordEntry* table, const wchar_t* keywords,
                            const wchar_t* firstPrompt, const wchar_t* secondPrompt,
                            const gPoint* givenFirst, gPoint points[2]) {
    gPoint first{}, second = points[1];
    if (!FirstPoint(table, keywords, firstPrompt, givenFirst, &first)) return 0;
    if (!NextPoint(0, secondPrompt, acedGetPoint, first, &second) &&
        GetInputStatus() != kInputEmpty)
        return 0;
    points[0] = first;
    points[1] = second;
    return 1;
}

int32_t GetWindow(const KeywordEntry* table, const wchar_t* keywords, const wchar_t* firstPrompt,
                  const wchar_t* cornerPrompt, const gPoint* givenFirst, gExtents* window) {
    gPoint first{}, second{};
    if (!FirstPoint(table, keywords, firstPrompt, givenFirst, &first)) return 0;
    if (!NextPoint(kNoEmpty, cornerPrompt, acedGetCorner, first, &second)) return 0;
    window->xmin = std::min(first.x, second.x);
    window->ymin = std::min(first.y, second.y);
    window->xmax = std::max(first.x, second.x);
    window->ymax = std::max(first.y, second.y);
    return 1;
}

int32_t CircleThroughThreePoints(const gPoint& p1, const gPoint& p2, const gPoint& p3,
                                 gPoint* centre, double* radius) {
    const double a = p3.x, b = p3.y;
    const double c = p2.x - a, d = p1.y - b, e = p1.x - a, f = p2.y - b;
    const double denominator = 2.0 * (c * d - e * f);
    if (denominator == 0.0) {
        *centre = {0.0, 0.0};
        *radius = 0.0;
        return 0;
    }
    const double s2 = c * c + f * f;
    const double s1 = e * e + d * d;
    *centre = {a + (d * s2 - f * s1) / denominator, b + (c * s1 - e * s2) / denominator};
    *radius = std::hypot(p3.x - centre->x, p3.y - centre->y);
    return 1;
}

int32_t CircleOnDiameter(const gPoint& p1, const gPoint& p2, gPoint* centre, double* radius) {
    *centre = {(p1.x + p2.x) / 2.0, (p1.y + p2.y) / 2.0};
    *radius = std::hypot(p1.x - centre->x, p1.y - centre->y);
    return 1;
}

namespace {

// The second and third points of a three-point question and the circle through all three.
bool ThreePointCircle(const wchar_t* secondPrompt, const wchar_t* thirdPrompt, const gPoint& first,
                      gPoint* second, gPoint* third, gPoint* centre, double* radius) {
    if (!NextPoint(kNoEmpty, secondPrompt, acedGetPoint, first, second)) return false;
    if (!NextPoint(kNoEmpty, thirdPrompt, acedGetPoint, *second, third)) return false;
    if (!CircleThroughThreePoints(first, *second, *third, centre, radius)) {
        ShowMessage(GetPrompt(prompt::kNoCircleThroughPoints));
        return false;
    }
    return true;
}

double AngleFrom(const gPoint& centre, const gPoint& point) {
    const ads_point from = {centre.x, centre.y, 0.0};
    const ads_point to = {point.x, point.y, 0.0};
    return acutAngle(from, to);
}

}  // namespace

int32_t GetCircleThroughPoints(const KeywordEntry* table, const wchar_t* keywords,
                               const wchar_t* firstPrompt, const wchar_t* secondPrompt,
                               const wchar_t* thirdPrompt, gCircle* circle) {
    gPoint first{}, second{}, third{}, centre{};
    double radius = 0.0;
    if (!GetPointOrKeyword(table, keywords, firstPrompt, &first)) return 0;
    if (!ThreePointCircle(secondPrompt, thirdPrompt, first, &second, &third, &centre, &radius))
        return 0;
    *circle = {centre.x, centre.y, radius};
    return 1;
}

int32_t GetArcThroughPoints(const KeywordEntry* table, const wchar_t* keywords,
                            const wchar_t* firstPrompt, const wchar_t* secondPrompt,
                            const wchar_t* thirdPrompt, const gPoint* givenFirst, gArc* arc,
                            gPoint* firstOut) {
    gPoint first{}, second{}, third{}, centre{};
    double radius = 0.0;
    if (!FirstPoint(table, keywords, firstPrompt, givenFirst, &first)) return 0;
    if (firstOut) *firstOut = first;
    if (!ThreePointCircle(secondPrompt, thirdPrompt, first, &second, &third, &centre, &radius))
        return 0;
    const double a = AngleFrom(centre, first);
    const double b = AngleFrom(centre, second);
    const double c = AngleFrom(centre, third);
    const bool counterClockwise = (a < b && b < c) || (b < c && c < a) || (c < a && a < b);
    *arc = {centre.x, centre.y, radius, counterClockwise ? a : c, counterClockwise ? c : a};
    return 1;
}

int32_t GetPolygonPoints(const KeywordEntry* table, const wchar_t* keywords,
                         const wchar_t* firstPrompt, const wchar_t* nextPrompt, gPolygon* polygon) {
    return PickVertices(table, keywords, firstPrompt, nextPrompt, polygon, true);
}

int32_t GetFencePoints(const KeywordEntry* table, const wchar_t* keywords,
                       const wchar_t* firstPrompt, const wchar_t* nextPrompt, gPolygon* polygon) {
    return PickVertices(table, keywords, firstPrompt, nextPrompt, polygon, false);
}

int32_t GetRotation(double* angle, gPoint* base, int32_t keywordFlag) {
    StartQuestion(kNoEmpty | kNoZero | kNoNegative, nullptr);
    ads_point answer = {0, 0, 0};
    if (acedGetPoint(nullptr, GetPrompt(prompt::kBasePoint), answer) != RTNORM) return 0;
    const gPoint from = FromHost(answer);
    StartQuestion(kNoNegative, keywordFlag ? GetPrompt(prompt::kReferenceKeyword) : nullptr);
    double newAngle = *angle;
    int result = AskAngle(
        &from, FormatQuestion(GetPrompt(prompt::kRotationAngleDefault), *angle * kDegreesPerRadian),
        &newAngle);
    if (result == RTKWORD) {
        StartQuestion(kNoNegative, nullptr);
        double reference = *angle;
        const int asked = AskAngle(
            nullptr,
            FormatQuestion(GetPrompt(prompt::kReferenceAngleDefault), *angle * kDegreesPerRadian),
            &reference);
        if (asked != RTNORM && asked != RTNONE) return 0;
        StartQuestion(kNoEmpty | kNoNegative, nullptr);
        if (AskAngle(&from, GetPrompt(prompt::kNewAngle), &newAngle) != RTNORM) return 0;
        *base = from;
        *angle = reference <= newAngle ? newAngle - reference : newAngle + kTwoPi - reference;
        return 1;
    }
    if (result != RTNORM && result != RTNONE) return 0;
    *base = from;
    if (result == RTNORM) *angle = newAngle;
    return 1;
}

int32_t GetRotationAngle(double* angle, gPoint* base) {
    StartQuestion(kNoEmpty | kNoZero, nullptr);
    ads_point answer = {0, 0, 0};
    if (acedGetPoint(nullptr, GetPrompt(prompt::kBasePoint), answer) != RTNORM) return 0;
    const gPoint from = FromHost(answer);
    StartQuestion(0, nullptr);
    double newAngle = *angle;
    const int result = AskAngle(
        &from, FormatQuestion(GetPrompt(prompt::kRotationDefault), *angle * kDegreesPerRadian),
        &newAngle);
    if (result != RTNORM && result != RTNONE) return 0;
    *base = from;
    if (result == RTNORM) *angle = newAngle;
    return 1;
}

int32_t GetScaleFactors(gPoint* base, double* xFactor, double* yFactor) {
    ads_point answer = {0, 0, 0};
    for (;;) {
        StartQuestion(kNoEmpty | kNoZero | kNoNegative, nullptr);
        const int asked = acedGetPoint(nullptr, GetPrompt(prompt::kBasePoint), answer);
        if (asked == RTNORM) break;
        if (asked == RTCAN) return 0;
    }
    const gPoint from = FromHost(answer);
    double x = *xFactor, y = *yFactor;
    for (;;) {
        const wchar_t* question = FormatQuestion(GetPrompt(prompt::kScaleFactorsDefault), x, y);
        StartQuestion(kNoZero | kNoNegative, GetPrompt(prompt::kScaleReferenceKeyword));
        ads_point factors = {0, 0, 0};
        const int asked = acedGetPoint(nullptr, question, factors);
        if (asked == RTCAN) return 0;
        if (asked == RTNONE) break;
        if (asked == RTNORM) {
            if (factors[0] <= 0.0 || factors[1] <= 0.0) {
                ShowPrompt(GetPrompt(prompt::kInvalidValue));
                continue;
            }
            x = factors[0];
            y = factors[1];
            break;
        }
        if (asked == RTKWORD && MeasureFactors(from, &x, &y)) break;
    }
    *base = from;
    *xFactor = x;
    *yFactor = y;
    return 1;
}

int32_t DrawRubberRectangle(const gPoint& a, const gPoint& b, int32_t colour, int32_t highlight) {
    const ads_point corners[5] = {
        {a.x, a.y, 0.0}, {b.x, a.y, 0.0}, {b.x, b.y, 0.0}, {a.x, b.y, 0.0}, {a.x, a.y, 0.0}};
    for (int32_t i = 0; i < 4; ++i) {
        const int result = acedGrDraw(corners[i], corners[i + 1], colour, highlight);
        if (result != RTNORM) return result;
    }
    return RTNORM;
}

int32_t GetSkewAngle(double* angle) {
    StartQuestion(kNoEmpty, nullptr);
    ads_point a = {0, 0, 0}, b = {0, 0, 0};
    if (acedGetPoint(nullptr, GetPrompt(prompt::kLineStartPoint), a) != RTNORM) return 0;
    StartQuestion(kNoEmpty, nullptr);
    if (acedGetPoint(a, GetPrompt(prompt::kLineEndPoint), b) != RTNORM) return 0;
    double t = std::min(acutAngle(a, b), acutAngle(b, a));
    if (t >= kPi / 2.0) t -= kPi / 2.0;
    if (t > kPi / 4.0) t -= kPi / 2.0;
    *angle = t;
    return 1;
}

int32_t GetCornerOrValue(const KeywordEntry* table, const wchar_t* keywords, const wchar_t* prompt,
                         int32_t largerSide, double maximum, double* value) {
    constexpr int32_t kMeasureCode = 0;
    for (;;) {
        StartQuestion(kNoZero | kNoNegative, keywords);
        double answer = 0.0;
        switch (acedGetReal(prompt, &answer)) {
            case RTCAN:
                SetInputStatus(kInputCancelled);
                return 0;
            case RTNONE:
                SetInputStatus(kInputEmpty);
                return 0;
            case RTKWORD: {
                if (!ReadKeywordText()) {
                    SetInputStatus(kInputError);
                    return 0;
                }
                const int32_t code = LookupKeywordUpper(table, InputText());
                if (code != kMeasureCode) {
                    SetInputStatus(code);
                    return 0;
                }
                ads_point a = {0, 0, 0}, b = {0, 0, 0};
                StartQuestion(kNoEmpty | kNoZero | kNoNegative, nullptr);
                if (acedGetPoint(nullptr, GetPrompt(prompt::kMeasureFirstCorner), a) != RTNORM)
                    return 0;
                StartQuestion(kNoEmpty | kNoZero | kNoNegative, nullptr);
                if (acedGetCorner(a, GetPrompt(prompt::kMeasureOtherCorner), b) != RTNORM) return 0;
                const double dx = std::fabs(b[0] - a[0]);
                const double dy = std::fabs(b[1] - a[1]);
                answer = largerSide ? std::max(dx, dy) : std::min(dx, dy);
                SetInputStatus(kInputMeasured);
                break;
            }
            case RTNORM:
                SetInputStatus(kInputTyped);
                break;
            default:
                return 0;
        }
        if (answer <= maximum) {
            *value = answer;
            return 1;
        }
        ShowMessage(GetPrompt(prompt::kValueTooLarge));
    }
}

int32_t GetSizeByCornerOrValue(const wchar_t* pointPrompt, const wchar_t* cornerPrompt,
                               const wchar_t* heightPrompt, double* width, double* height) {
    acedInitGet(kAnyText, nullptr);
    ads_point answer = {0, 0, 0};
    switch (acedGetPoint(nullptr, pointPrompt, answer)) {
        case RTCAN:
            SetInputStatus(kInputCancelled);
            return 0;
        case RTNONE:
            SetInputStatus(kInputEmpty);
            return 0;
        case RTNORM: {
            const gPoint first = FromHost(answer);
            gPoint corner{};
            if (!NextPoint(kNoEmpty, cornerPrompt, acedGetCorner, first, &corner)) return 0;
            *width = corner.x - first.x;
            *height = corner.y - first.y;
            return 1;
        }
        case RTKWORD:
            if (!ReadKeywordText()) {
                SetInputStatus(kInputError);
                return 0;
            }
            *width = zun::os::ParseDoublePrefix(InputText());
            if (*width == 0.0) return 0;
            return GetRealValueSimple(kNoZero, heightPrompt, height);
        default:
            return 0;
    }
}

int32_t GetTextPlacement(double* angle, double* height, gPoint* insertion) {
    StartQuestion(kNoEmpty | kNoZero, nullptr);
    ads_point answer = {0, 0, 0};
    if (acedGetPoint(nullptr, GetPrompt(prompt::kTextInsertionPoint), answer) != RTNORM) return 0;
    const gPoint point = FromHost(answer);
    const HostPoint from(point);
    StartQuestion(kNoZero | kNoNegative, nullptr);
    double newHeight = *height;
    const int sized = acedGetDist(
        from.value, FormatQuestion(GetPrompt(prompt::kTextHeightDefault), *height), &newHeight);
    if (sized != RTNORM && sized != RTNONE) return 0;
    StartQuestion(0, nullptr);
    double newAngle = *angle;
    const int turned = AskAngle(
        &point, FormatQuestion(GetPrompt(prompt::kTextAngleDefault), *angle * kDegreesPerRadian),
        &newAngle);
    if (turned != RTNORM && turned != RTNONE) return 0;
    *insertion = point;
    if (sized == RTNORM) *height = newHeight;
    if (turned == RTNORM) *angle = newAngle;
    return 1;
}
