// The host's editing commands; see edit_commands.h.
//
// Geometry is worked in world coordinates, in the plane (z of the entities is kept). A line is
// S + t (E - S): t 0 at its start, 1 at its end. TRIM gathers the parameters at which the
// edges cross the line, takes the two nearest on each side of the pick and removes what lies
// between them (the line is shortened, or split in two when edges lie on both sides). EXTEND
// looks beyond the end nearer to the pick for the first crossing of the line's prolongation
// with an edge. FILLET intersects the two lines' prolongations and moves one end of each there.
#include "platform/cad/edit_commands.h"

#include <algorithm>
#include <cmath>
#include <limits>
#include <numbers>
#include <optional>
#include <string>
#include <vector>

#include "platform/cad/database_entities.h"
#include "platform/cad/editor_core.h"
#include "platform/cad/editor_pick.h"
#include "platform/cad/editor_sysvars.h"
#include "platform/cad/host_commands.h"
#include "platform/cad/input_functions.h"

namespace zun::cad {

namespace {

constexpr double kEpsilon = 1e-9;
constexpr size_t kKeywordCapacity = 64;
constexpr int32_t kDefaultAperture = 10;
constexpr int32_t kDefaultPickBox = 3;
// The largest colour number CHANGE takes: 256 is by layer (0, by block, is the smallest).
constexpr int32_t kLargestColourNumber = 256;

Editor& Ed() {
    return TheEditor();
}

AcGePoint3d WorldOf(const ads_point point) {
    return UcsToWorld(AcGePoint3d(point[0], point[1], point[2]));
}

int32_t ShortVariable(const wchar_t* name, int32_t fallback) {
    resbuf value{};
    if (acedGetVar(name, &value) != RTNORM || value.restype != RTSHORT) return fallback;
    return value.resval.rint;
}

double RealVariable(const wchar_t* name) {
    resbuf value{};
    if (acedGetVar(name, &value) != RTNORM || value.restype != RTREAL) return 0.0;
    return value.resval.rreal;
}

// The selected entities; empty when nothing was selected or the user cancelled (`cancelled`).
AcDbObjectIdArray SelectIds(const wchar_t* prompt, bool* cancelled = nullptr) {
    AcDbObjectIdArray ids;
    if (prompt) Ed().PrintLine(prompt);
    ads_name set;
    const int status = acedSSGet(nullptr, nullptr, nullptr, nullptr, set);
    if (cancelled) *cancelled = status == RTCAN;
    if (status != RTNORM) return ids;
    SelectionSetIds(set, ids);
    acedSSFree(set);
    return ids;
}

// Applies a transform to each entity.
void TransformAll(const AcDbObjectIdArray& ids, const AcGeMatrix3d& transform) {
    for (const AcDbObjectId& id : ids) {
        AcDbEntity* entity = nullptr;
        if (acdbOpenAcDbEntity(entity, id, AcDb::kForWrite) != Acad::eOk) continue;
        if (entity->transformBy(transform) != Acad::eOk)
            Ed().PrintLine(L"An entity of this kind cannot be transformed so.");
        entity->close();
    }
}

bool AskBasePoint(ads_point base) {
    return acedGetPoint(nullptr, L"\nSpecify base point: ", base) == RTNORM;
}

// ---- plane geometry

struct Line2 {
    AcGePoint3d start, end;
    AcGeVector3d Direction() const { return end - start; }
    AcGePoint3d At(double t) const { return start + Direction() * t; }
    // The parameter of the foot of a point.
    double ParameterOf(const AcGePoint3d& p) const {
        const AcGeVector3d d = Direction();
        const double length2 = d.x * d.x + d.y * d.y;
        return length2 > 0 ? ((p.x - start.x) * d.x + (p.y - start.y) * d.y) / length2 : 0.0;
    }
    double DistanceTo(const AcGePoint3d& p) const {
        const double t = std::clamp(ParameterOf(p), 0.0, 1.0);
        const AcGePoint3d q = At(t);
        return std::hypot(p.x - q.x, p.y - q.y);
    }
};

double Cross(double ax, double ay, double bx, double by) {
    return ax * by - ay * bx;
}

// The parameter on `line` (its whole prolongation) where it meets the segment a-b; none when
// they are parallel or the meeting lies off the segment.
std::optional<double> MeetSegment(const Line2& line, const AcGePoint3d& a, const AcGePoint3d& b) {
    const AcGeVector3d d = line.Direction();
    const double ex = b.x - a.x, ey = b.y - a.y;
    const double denominator = Cross(d.x, d.y, ex, ey);
    if (std::fabs(denominator) < kEpsilon) return std::nullopt;
    const double wx = a.x - line.start.x, wy = a.y - line.start.y;
    const double t = Cross(wx, wy, ex, ey) / denominator;
    const double u = Cross(wx, wy, d.x, d.y) / denominator;
    if (u < -kEpsilon || u > 1 + kEpsilon) return std::nullopt;
    return t;
}

bool AngleWithin(double angle, double start, double end) {
    const double turn = 2 * std::numbers::pi;
    const double sweep = std::fmod(std::fmod(end - start, turn) + turn, turn);
    const double offset = std::fmod(std::fmod(angle - start, turn) + turn, turn);
    return offset <= sweep + kEpsilon;
}

// The parameters where the line's prolongation meets a circle (or, with angles, an arc).
void MeetCircle(const Line2& line, const AcGePoint3d& centre, double radius,
                std::optional<std::pair<double, double>> arc, std::vector<double>& out) {
    const AcGeVector3d d = line.Direction();
    const double fx = line.start.x - centre.x, fy = line.start.y - centre.y;
    const double a = d.x * d.x + d.y * d.y;
    if (a < kEpsilon) return;
    const double b = 2 * (fx * d.x + fy * d.y);
    const double c = fx * fx + fy * fy - radius * radius;
    const double discriminant = b * b - 4 * a * c;
    if (discriminant < 0) return;
    const double root = std::sqrt(discriminant);
    for (const double t : {(-b - root) / (2 * a), (-b + root) / (2 * a)}) {
        const AcGePoint3d p = line.At(t);
        const double angle = std::atan2(p.y - centre.y, p.x - centre.x);
        if (arc && !AngleWithin(angle, arc->first, arc->second)) continue;
        out.push_back(t);
    }
}

// Every parameter at which the line's prolongation meets the edge entity.
void MeetEdge(const Line2& line, const AcDbEntity& edge, std::vector<double>& out) {
    if (const AcDbLine* other = AcDbLine::cast(&edge)) {
        if (auto t = MeetSegment(line, other->startPoint(), other->endPoint())) out.push_back(*t);
    } else if (const AcDbArc* arc = AcDbArc::cast(&edge)) {
        MeetCircle(line, arc->center(), arc->radius(),
                   std::make_pair(arc->startAngle(), arc->endAngle()), out);
    } else if (const AcDbCircle* circle = AcDbCircle::cast(&edge)) {
        MeetCircle(line, circle->center(), circle->radius(), std::nullopt, out);
    } else if (const AcDbPolyline* polyline = AcDbPolyline::cast(&edge)) {
        const uint32_t n = polyline->numVerts();
        const uint32_t segments = polyline->isClosed() ? n : (n > 0 ? n - 1 : 0);
        for (uint32_t i = 0; i < segments; ++i) {
            AcGePoint3d a, b;
            polyline->getPointAt(i, a);
            polyline->getPointAt((i + 1) % n, b);
            if (auto t = MeetSegment(line, a, b)) out.push_back(*t);
        }
    }
}

// The edges' meetings with the line, the line itself left out.
std::vector<double> MeetEdges(const Line2& line, const AcDbObjectId& self,
                              const AcDbObjectIdArray& edges) {
    std::vector<double> found;
    for (const AcDbObjectId& id : edges) {
        if (id == self) continue;
        AcDbEntity* edge = nullptr;
        if (acdbOpenAcDbEntity(edge, id, AcDb::kForRead) != Acad::eOk) continue;
        MeetEdge(line, *edge, found);
        edge->close();
    }
    return found;
}

// The edges chosen by the user; Enter takes every entity of the drawing.
bool AskEdges(const wchar_t* prompt, AcDbObjectIdArray& edges) {
    bool cancelled = false;
    edges = SelectIds(prompt, &cancelled);
    if (cancelled) return false;
    if (edges.isEmpty()) SelectAll(WorkingDatabase(), nullptr, edges);
    return true;
}

// A line to work on and the point it was picked at (world). RTNORM, RTNONE (Enter: done),
// RTCAN; other entities are refused and asked again. The line is picked by a point on it, or
// named by "#HANDLE"; with `needPoint` a named line is followed by its pick point.
int AskLine(const wchar_t* prompt, bool needPoint, AcDbObjectId* id, Line2* line,
            std::optional<AcGePoint3d>* pick) {
    for (;;) {
        ads_point at = {0, 0, 0};
        acedInitGet(RSG_OTHER, nullptr);
        const int status = acedGetPoint(nullptr, prompt, at);
        if (status == RTCAN) return RTCAN;
        if (status == RTKWORD) {
            ACHAR text[kKeywordCapacity] = {};
            acedGetInput(text, kKeywordCapacity);
            ads_name name;
            if (text[0] != L'#' || acdbHandEnt(text + 1, name) != RTNORM ||
                acdbGetObjectId(*id, name) != Acad::eOk) {
                Ed().PrintLine(L"No entity has that handle.");
                continue;
            }
            pick->reset();
            if (needPoint) {
                const int pointStatus =
                    acedGetPoint(nullptr, L"\nSpecify the pick point on the line: ", at);
                if (pointStatus == RTCAN) return RTCAN;
                if (pointStatus != RTNORM) return RTNONE;
                *pick = WorldOf(at);
            }
        } else if (status == RTNORM) {
            *pick = WorldOf(at);
            *id = PickEntityAt(**pick);
            if (id->isNull()) {
                Ed().PrintLine(L"Nothing found.");
                continue;
            }
        } else {
            return RTNONE;
        }
        AcDbLine* entity = nullptr;
        if (acdbOpenObject(entity, *id, AcDb::kForRead) != Acad::eOk) {
            Ed().PrintLine(L"Only lines can be worked on here.");
            continue;
        }
        *line = {entity->startPoint(), entity->endPoint()};
        entity->close();
        return RTNORM;
    }
}

bool SetLine(const AcDbObjectId& id, const Line2& line) {
    AcDbLine* entity = nullptr;
    if (acdbOpenObject(entity, id, AcDb::kForWrite) != Acad::eOk) return false;
    entity->setStartPoint(line.start);
    entity->setEndPoint(line.end);
    entity->close();
    return true;
}

// A copy of the line (layer, colour and the rest kept) from `from` to `to`, in its block.
bool AddLineLike(const AcDbObjectId& id, const AcGePoint3d& from, const AcGePoint3d& to) {
    AcDbLine* original = nullptr;
    if (acdbOpenObject(original, id, AcDb::kForRead) != Acad::eOk) return false;
    AcDbEntity* copy = nullptr;
    const AcDbObjectId owner = original->ownerId();
    const Acad::ErrorStatus copied = original->getTransformedCopy(AcGeMatrix3d(), copy);
    original->close();
    AcDbLine* line = copied == Acad::eOk ? AcDbLine::cast(copy) : nullptr;
    if (!line) {
        delete copy;
        return false;
    }
    line->setStartPoint(from);
    line->setEndPoint(to);
    AcDbBlockTableRecord* block = nullptr;
    if (acdbOpenObject(block, owner, AcDb::kForWrite) != Acad::eOk) {
        delete line;
        return false;
    }
    const Acad::ErrorStatus status = block->appendAcDbEntity(line);
    block->close();
    if (status != Acad::eOk) {
        delete line;
        return false;
    }
    line->close();
    return true;
}

void TrimLine(const AcDbObjectId& id, const Line2& line, double pick,
              const std::vector<double>& meetings) {
    double below = -std::numeric_limits<double>::infinity();
    double above = std::numeric_limits<double>::infinity();
    for (const double t : meetings) {
        if (t <= kEpsilon || t >= 1 - kEpsilon) continue;
        if (t < pick) below = std::max(below, t);
        if (t > pick) above = std::min(above, t);
    }
    const bool hasBelow = std::isfinite(below), hasAbove = std::isfinite(above);
    if (!hasBelow && !hasAbove) {
        Ed().PrintLine(L"The line does not cross an edge.");
        return;
    }
    if (hasBelow && hasAbove) {
        const AcGePoint3d cut = line.At(above);
        SetLine(id, {line.start, line.At(below)});
        AddLineLike(id, cut, line.end);
    } else if (hasBelow) {
        SetLine(id, {line.start, line.At(below)});
    } else {
        SetLine(id, {line.At(above), line.end});
    }
}

void ExtendLine(const AcDbObjectId& id, const Line2& line, double pick,
                const std::vector<double>& meetings) {
    const bool atEnd = pick >= 0.5;
    double best =
        atEnd ? std::numeric_limits<double>::infinity() : -std::numeric_limits<double>::infinity();
    for (const double t : meetings) {
        if (atEnd && t > 1 + kEpsilon) best = std::min(best, t);
        if (!atEnd && t < -kEpsilon) best = std::max(best, t);
    }
    if (!std::isfinite(best)) {
        Ed().PrintLine(L"The line does not meet an edge.");
        return;
    }
    SetLine(id, atEnd ? Line2{line.start, line.At(best)} : Line2{line.At(best), line.end});
}

// Asks the edges and then lines until Enter, handing each to `work`.
template <typename Work>
void EdgeCommand(const wchar_t* edgePrompt, const wchar_t* linePrompt, Work&& work) {
    if (!NeedDrawing()) return;
    AcDbObjectIdArray edges;
    if (!AskEdges(edgePrompt, edges)) return;
    for (;;) {
        AcDbObjectId id;
        Line2 line;
        std::optional<AcGePoint3d> pick;
        if (AskLine(linePrompt, true, &id, &line, &pick) != RTNORM) return;
        work(id, line, line.ParameterOf(*pick), MeetEdges(line, id, edges));
    }
}

// The meeting of the two lines' prolongations; none for parallel lines.
std::optional<AcGePoint3d> Corner(const Line2& a, const Line2& b) {
    const AcGeVector3d d = a.Direction(), e = b.Direction();
    const double denominator = Cross(d.x, d.y, e.x, e.y);
    if (std::fabs(denominator) < kEpsilon) return std::nullopt;
    const double t = Cross(b.start.x - a.start.x, b.start.y - a.start.y, e.x, e.y) / denominator;
    return a.At(t);
}

// The line brought to the corner: the part on which it was picked, else its longer part, stays.
Line2 ToCorner(const Line2& line, const AcGePoint3d& corner,
               const std::optional<AcGePoint3d>& pick) {
    const double cornerAt = line.ParameterOf(corner);
    bool keepStart;
    if (pick)
        keepStart = line.ParameterOf(*pick) < cornerAt;
    else
        keepStart = std::fabs(cornerAt) >= std::fabs(1 - cornerAt);
    return keepStart ? Line2{line.start, corner} : Line2{corner, line.end};
}

// Every end point of the entity a snap may lock onto.
void EndPointsOf(const AcDbEntity& entity, std::vector<AcGePoint3d>& out) {
    if (const AcDbPolyline* polyline = AcDbPolyline::cast(&entity)) {
        for (uint32_t i = 0; i < polyline->numVerts(); ++i) {
            AcGePoint3d p;
            if (polyline->getPointAt(i, p) == Acad::eOk) out.push_back(p);
        }
        return;
    }
    const AcDbCurve* curve = AcDbCurve::cast(&entity);
    if (!curve || curve->isClosed() || AcDbCircle::cast(&entity)) return;
    AcGePoint3d start, end;
    if (curve->getStartPoint(start) == Acad::eOk) out.push_back(start);
    if (curve->getEndPoint(end) == Acad::eOk) out.push_back(end);
}

}  // namespace

bool NearestEndPoint(const AcGePoint3d& world, AcGePoint3d* snapped) {
    AcDbDatabase* database = WorkingDatabase();
    if (!database) return false;
    const double aperture = PickTolerance() * ShortVariable(L"APERTURE", kDefaultAperture) /
                            std::max(1, ShortVariable(L"PICKBOX", kDefaultPickBox));
    AcDbObjectIdArray ids;
    SelectAll(database, nullptr, ids);
    double best = aperture;
    bool found = false;
    std::vector<AcGePoint3d> ends;
    for (const AcDbObjectId& id : ids) {
        AcDbEntity* entity = nullptr;
        if (acdbOpenAcDbEntity(entity, id, AcDb::kForRead) != Acad::eOk) continue;
        ends.clear();
        EndPointsOf(*entity, ends);
        entity->close();
        for (const AcGePoint3d& end : ends) {
            const double distance = std::hypot(end.x - world.x, end.y - world.y);
            if (distance <= best) {
                best = distance;
                *snapped = end;
                found = true;
            }
        }
    }
    return found;
}

bool ObjectSnapPoint(AcGePoint3d* world) {
    constexpr int32_t kEndPointSnap = 1;
    if ((ShortVariable(L"OSMODE", 0) & kEndPointSnap) == 0) return false;
    AcGePoint3d snapped;
    if (!NearestEndPoint(*world, &snapped)) return false;
    *world = snapped;
    return true;
}

void CmdMove() {
    if (!NeedDrawing()) return;
    const AcDbObjectIdArray ids = SelectIds(nullptr);
    if (ids.isEmpty()) return;
    ads_point base, to;
    if (!AskBasePoint(base)) return;
    if (acedGetPoint(base, L"\nSpecify second point: ", to) != RTNORM) return;
    TransformAll(ids, AcGeMatrix3d::translation(WorldOf(to) - WorldOf(base)));
}

void CmdScale() {
    if (!NeedDrawing()) return;
    const AcDbObjectIdArray ids = SelectIds(nullptr);
    if (ids.isEmpty()) return;
    ads_point base;
    if (!AskBasePoint(base)) return;
    acedInitGet(RSG_NONULL | RSG_NOZERO | RSG_NONEG, nullptr);
    double factor = 1.0;
    if (acedGetReal(L"\nSpecify scale factor: ", &factor) != RTNORM) return;
    TransformAll(ids, AcGeMatrix3d::scaling(factor, WorldOf(base)));
}

void CmdRotate() {
    if (!NeedDrawing()) return;
    const AcDbObjectIdArray ids = SelectIds(nullptr);
    if (ids.isEmpty()) return;
    ads_point base;
    if (!AskBasePoint(base)) return;
    acedInitGet(RSG_NONULL, L"Reference");
    double angle = 0.0;
    int status = acedGetAngle(base, L"\nSpecify rotation angle or [Reference]: ", &angle);
    if (status == RTKWORD) {
        double reference = 0.0, target = 0.0;
        acedInitGet(RSG_NONULL, nullptr);
        if (acedGetAngle(nullptr, L"\nSpecify the reference angle: ", &reference) != RTNORM) return;
        acedInitGet(RSG_NONULL, nullptr);
        status = acedGetAngle(base, L"\nSpecify the new angle: ", &target);
        angle = target - reference;
    }
    if (status != RTNORM) return;
    TransformAll(ids, AcGeMatrix3d::rotation(angle, AcGeVector3d::kZAxis, WorldOf(base)));
}

void CmdChange() {
    if (!NeedDrawing()) return;
    const AcDbObjectIdArray ids = SelectIds(nullptr);
    if (ids.isEmpty()) return;
    ACHAR keyword[kKeywordCapacity] = {};
    acedInitGet(RSG_NONULL, L"Properties");
    if (acedGetKword(L"\nSpecify change [Properties]: ", keyword, kKeywordCapacity) != RTNORM)
        return;
    for (;;) {
        acedInitGet(0, L"Elevation Color LAyer");
        const int status = acedGetKword(L"\nEnter property to change [Elevation/Color/LAyer]: ",
                                        keyword, kKeywordCapacity);
        if (status != RTNORM) return;
        const std::wstring property = keyword;
        if (property == L"Elevation") {
            double elevation = 0.0;
            if (acedGetReal(L"\nSpecify new elevation: ", &elevation) != RTNORM) return;
            for (const AcDbObjectId& id : ids) {
                AcDbEntity* entity = nullptr;
                if (acdbOpenAcDbEntity(entity, id, AcDb::kForWrite) != Acad::eOk) continue;
                if (AcDbPolyline* polyline = AcDbPolyline::cast(entity)) {
                    polyline->setElevation(elevation);
                } else if (AcDbLine* line = AcDbLine::cast(entity)) {
                    AcGePoint3d a = line->startPoint(), b = line->endPoint();
                    a.z = b.z = elevation;
                    line->setStartPoint(a);
                    line->setEndPoint(b);
                } else if (AcDbCurve::cast(entity)) {
                    AcGePoint3d start;
                    AcDbCurve::cast(entity)->getStartPoint(start);
                    entity->transformBy(
                        AcGeMatrix3d::translation(AcGeVector3d(0, 0, elevation - start.z)));
                }
                entity->close();
            }
        } else if (property == L"Color") {
            int colour = 0;
            acedInitGet(RSG_NONULL | RSG_NONEG, nullptr);
            if (AskIntegerUpTo(L"\nEnter new colour number: ", kLargestColourNumber, &colour) !=
                RTNORM)
                return;
            for (const AcDbObjectId& id : ids) {
                AcDbEntity* entity = nullptr;
                if (acdbOpenAcDbEntity(entity, id, AcDb::kForWrite) != Acad::eOk) continue;
                entity->setColorIndex(static_cast<int16_t>(colour));
                entity->close();
            }
        } else if (property == L"LAyer") {
            ACHAR name[256] = {};
            if (acedGetString(1, L"\nEnter new layer name: ", name, 256) != RTNORM) return;
            for (const AcDbObjectId& id : ids) {
                AcDbEntity* entity = nullptr;
                if (acdbOpenAcDbEntity(entity, id, AcDb::kForWrite) != Acad::eOk) continue;
                entity->setLayer(name);
                entity->close();
            }
        }
    }
}

void CmdTrim() {
    EdgeCommand(L"\nSelect cutting edges (Enter for all):", L"\nSelect the line to trim: ",
                TrimLine);
}

void CmdExtend() {
    EdgeCommand(L"\nSelect boundary edges (Enter for all):", L"\nSelect the line to extend: ",
                ExtendLine);
}

void CmdFillet() {
    if (!NeedDrawing()) return;
    AcDbObjectId first, second;
    Line2 a, b;
    std::optional<AcGePoint3d> pickA, pickB;
    if (AskLine(L"\nSelect first line: ", false, &first, &a, &pickA) != RTNORM) return;
    if (AskLine(L"\nSelect second line: ", false, &second, &b, &pickB) != RTNORM) return;
    if (RealVariable(L"FILLETRAD") > 0.0) {
        Ed().CommandFailed("lines are filleted with radius 0 only (set FILLETRAD to 0)");
        return;
    }
    if (second == first) return;
    const std::optional<AcGePoint3d> corner = Corner(a, b);
    if (!corner) {
        Ed().PrintLine(L"The lines are parallel.");
        return;
    }
    SetLine(first, ToCorner(a, *corner, pickA));
    SetLine(second, ToCorner(b, *corner, pickB));
}

void CmdRedraw() {}

}  // namespace zun::cad
