// Picking and window selection; see editor_pick.h.
#include "platform/cad/editor_pick.h"

#include <algorithm>
#include <cmath>
#include <limits>
#include <vector>

#include "platform/cad/database_internal.h"
#include "platform/cad/editor_sysvars.h"

namespace zun::cad {

namespace {

constexpr double kSmallestTolerance = 1e-9;
// The view's height when there is no drawing to show.
constexpr double kNoDrawingViewHeight = 9;
// Chords of curves deviate at most this share of the pick box from the curve.
constexpr double kStrokeShare = 0.25;

AcGePoint3d Transform(const AcGePoint3d& point, int16_t from, int16_t to) {
    resbuf fromSystem{nullptr, RTSHORT, {}};
    resbuf toSystem{nullptr, RTSHORT, {}};
    fromSystem.resval.rint = from;
    toSystem.resval.rint = to;
    const ads_point in = {point.x, point.y, point.z};
    ads_point out = {point.x, point.y, point.z};
    if (acedTrans(in, &fromSystem, &toSystem, 0, out) != RTNORM) return point;
    return AcGePoint3d(out[0], out[1], out[2]);
}

struct Rectangle {
    double xmin, ymin, xmax, ymax;
    bool Contains(double x, double y) const {
        return x >= xmin && x <= xmax && y >= ymin && y <= ymax;
    }
};

double SegmentDistance(double px, double py, const AcGePoint3d& a, const AcGePoint3d& b) {
    const double dx = b.x - a.x, dy = b.y - a.y;
    const double length2 = dx * dx + dy * dy;
    double t = length2 > 0 ? ((px - a.x) * dx + (py - a.y) * dy) / length2 : 0;
    t = std::clamp(t, 0.0, 1.0);
    return std::hypot(px - (a.x + t * dx), py - (a.y + t * dy));
}

// Does the segment (in the rectangle's coordinates) meet the rectangle?
bool SegmentMeets(const Rectangle& r, const AcGePoint3d& a, const AcGePoint3d& b) {
    if (r.Contains(a.x, a.y) || r.Contains(b.x, b.y)) return true;
    // Clip the segment's parameter range against the four sides (Liang-Barsky).
    double t0 = 0, t1 = 1;
    const double dx = b.x - a.x, dy = b.y - a.y;
    const double p[4] = {-dx, dx, -dy, dy};
    const double q[4] = {a.x - r.xmin, r.xmax - a.x, a.y - r.ymin, r.ymax - a.y};
    for (int i = 0; i < 4; ++i) {
        if (p[i] == 0) {
            if (q[i] < 0) return false;
            continue;
        }
        const double t = q[i] / p[i];
        if (p[i] < 0)
            t0 = std::max(t0, t);
        else
            t1 = std::min(t1, t);
        if (t0 > t1) return false;
    }
    return true;
}

// The entity's strokes, or its extents' outline when it has none; world coordinates.
std::vector<AcGePoint3dArray> Outline(const AcDbEntity& entity, double tolerance) {
    std::vector<AcGePoint3dArray> strokes;
    entity.zunStrokes(strokes, tolerance);
    strokes.erase(std::remove_if(strokes.begin(), strokes.end(),
                                 [](const AcGePoint3dArray& s) { return s.isEmpty(); }),
                  strokes.end());
    if (!strokes.empty()) return strokes;
    AcDbExtents extents;
    if (entity.getGeomExtents(extents) != Acad::eOk || extents.isEmpty()) return strokes;
    const AcGePoint3d lo = extents.minPoint(), hi = extents.maxPoint();
    strokes.push_back({lo, AcGePoint3d(hi.x, lo.y, lo.z), hi, AcGePoint3d(lo.x, hi.y, lo.z), lo});
    return strokes;
}

// Does the point lie inside the closed outline of the entity's first stroke (even-odd rule)?
bool InsideBox(const AcDbEntity& entity, const AcGePoint3d& world) {
    const std::vector<AcGePoint3dArray> strokes = Outline(entity, 0);
    if (strokes.empty() || strokes[0].length() < 3) return false;
    const AcGePoint3dArray& box = strokes[0];
    bool inside = false;
    for (int32_t i = 0, j = box.length() - 1; i < box.length(); j = i++) {
        if ((box[i].y > world.y) != (box[j].y > world.y) &&
            world.x <
                box[j].x + (box[i].x - box[j].x) * (world.y - box[j].y) / (box[i].y - box[j].y))
            inside = !inside;
    }
    return inside;
}

std::vector<AcDbObjectId> Candidates(const resbuf* filter) {
    AcDbObjectIdArray ids;
    AcDbDatabase* database = acdbHostApplicationServices()->workingDatabase();
    if (database) SelectAll(database, filter, ids);
    return std::vector<AcDbObjectId>(ids.begin(), ids.end());
}

}  // namespace

AcGePoint3d UcsToWorld(const AcGePoint3d& point) {
    return Transform(point, 1, 0);
}
AcGePoint3d WorldToUcs(const AcGePoint3d& point) {
    return Transform(point, 0, 1);
}

DrawingView CurrentView() {
    DrawingView view;
    view.height = kNoDrawingViewHeight;
    AcDbDatabase* database = acdbHostApplicationServices()->workingDatabase();
    if (!database) return view;
    // Read in place, as the extents are: model space may be open for write meanwhile.
    AcDbExtents extents;
    const AcDbObjectId spaceId = database->modelSpaceId();
    const auto* space = spaceId.slot() && spaceId.slot()->object
                            ? AcDbBlockTableRecord::cast(spaceId.slot()->object.get())
                            : nullptr;
    if (space) {
        for (const AcDbObjectId& id : space->zunEntities()) {
            if (id.isErased() || !id.slot() || !id.slot()->object) continue;
            const auto* entity = AcDbEntity::cast(id.slot()->object.get());
            AcDbExtents e;
            if (entity && entity->getGeomExtents(e) == Acad::eOk) extents.addExt(e);
        }
    }
    AcGePoint3d lo = database->limmin(), hi = database->limmax();
    if (!extents.isEmpty()) {
        const AcGePoint3d a = extents.minPoint(), b = extents.maxPoint();
        if (b.x - a.x > 0 || b.y - a.y > 0) lo = a, hi = b;
    }
    view.centre = AcGePoint3d((lo.x + hi.x) / 2, (lo.y + hi.y) / 2, 0);
    const double height = std::max(hi.y - lo.y, (hi.x - lo.x) * kScreenRows / kScreenColumns);
    if (height > 0 && std::isfinite(height)) view.height = height;
    return view;
}

double PickTolerance() {
    const double pixels = static_cast<double>(SysvarInt(L"PICKBOX", 3));
    return std::max(kSmallestTolerance, pixels * CurrentView().height / kScreenRows);
}

AcDbObjectId PickEntityAt(const AcGePoint3d& world) {
    const double tolerance = PickTolerance();
    AcDbObjectId best;
    double bestDistance = std::numeric_limits<double>::infinity();
    for (const AcDbObjectId& id : Candidates(nullptr)) {
        AcDbEntity* entity = nullptr;
        if (acdbOpenAcDbEntity(entity, id, AcDb::kForRead) != Acad::eOk) continue;
        double distance = std::numeric_limits<double>::infinity();
        for (const AcGePoint3dArray& stroke : Outline(*entity, tolerance * kStrokeShare)) {
            if (stroke.length() == 1)
                distance =
                    std::min(distance, std::hypot(world.x - stroke[0].x, world.y - stroke[0].y));
            for (int32_t i = 1; i < stroke.length(); ++i)
                distance =
                    std::min(distance, SegmentDistance(world.x, world.y, stroke[i - 1], stroke[i]));
        }
        // A text is picked anywhere inside its box, not only on its outline.
        if ((AcDbText::cast(entity) || AcDbMText::cast(entity)) && InsideBox(*entity, world))
            distance = 0;
        entity->close();
        // Later entities are drawn on top, so they win ties.
        if (distance <= tolerance && distance <= bestDistance) {
            bestDistance = distance;
            best = id;
        }
    }
    return best;
}

void SelectInWindow(const AcGePoint3d& corner1, const AcGePoint3d& corner2, bool crossing,
                    const resbuf* filter, AcDbObjectIdArray& found) {
    const Rectangle window{std::min(corner1.x, corner2.x), std::min(corner1.y, corner2.y),
                           std::max(corner1.x, corner2.x), std::max(corner1.y, corner2.y)};
    const double tolerance = PickTolerance() * kStrokeShare;
    for (const AcDbObjectId& id : Candidates(filter)) {
        AcDbEntity* entity = nullptr;
        if (acdbOpenAcDbEntity(entity, id, AcDb::kForRead) != Acad::eOk) continue;
        std::vector<AcGePoint3dArray> strokes = Outline(*entity, tolerance);
        entity->close();
        if (strokes.empty()) continue;
        bool allInside = true, anyTouch = false;
        for (AcGePoint3dArray& stroke : strokes) {
            for (AcGePoint3d& point : stroke) {
                point = WorldToUcs(point);
                if (!window.Contains(point.x, point.y)) allInside = false;
            }
            if (stroke.length() == 1 && window.Contains(stroke[0].x, stroke[0].y)) anyTouch = true;
            for (int32_t i = 1; i < stroke.length() && !anyTouch; ++i)
                anyTouch = SegmentMeets(window, stroke[i - 1], stroke[i]);
        }
        if ((allInside || (crossing && anyTouch)) && !found.contains(id)) found.append(id);
    }
}

}  // namespace zun::cad
