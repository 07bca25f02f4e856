// The explodes of the kinds the host keeps as records: a dimension becomes copies of its block's
// entities, a leader its lines and arrowhead (sized as dimensions size theirs: by the leader's
// own override, else its dimension style, else the drawing header), a multileader its leader
// lines, arrowheads, landings and text, and a pattern hatch the lines of its pattern cut to its
// boundary.
//
// Hatch lines. Each line family of the pattern (angle, base point, offset between neighbouring
// lines, dashes) is a set of parallel lines base + k offset + t u, with u the family's direction.
// The boundary paths, flattened into closed polygons in the hatch's plane, are cut by each line;
// sorted along the line, the crossings alternate between entering and leaving the area (the
// even-odd rule, which also leaves islands empty), and the dashes are laid out along the line
// from its own base point, so that neighbouring lines keep the pattern's stagger. A crossing is
// counted where an edge's ends lie on opposite sides of the line (one end counting as above when
// exactly on it), so a line through a vertex is cut once, not twice.
#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <numbers>
#include <string_view>
#include <vector>

#include "platform/cad/database_internal.h"
#include "platform/os/text.h"

using zun::cad::DxfGroup;

namespace {

constexpr double kTwoPi = 6.283185307179586;
constexpr double kDegree = std::numbers::pi / 180.0;
// The most pieces one hatch may make; a pattern too fine for its area stops there.
constexpr size_t kHatchPieceLimit = 200000;
// Points a curved boundary edge is cut into.
constexpr int32_t kCurveSteps = 64;
// Arrowhead of a leader when the drawing sets no size.
constexpr double kDefaultArrowSize = 0.18;

struct Flat {
    double x;
    double y;
};
using Polygon = std::vector<Flat>;

// Reads the groups in order.
class GroupReader {
public:
    explicit GroupReader(const std::vector<DxfGroup>& groups) : groups_(groups) {}
    bool More() const { return at_ < groups_.size(); }
    int16_t Code() const { return More() ? groups_[at_].code : -9999; }
    const DxfGroup& Take() { return groups_[at_++]; }
    // The value of the next group when it has the code, else the fallback (nothing is taken).
    double Real(int16_t code, double fallback = 0.0) {
        return Code() == code ? Take().asDouble() : fallback;
    }
    int32_t Int(int16_t code, int32_t fallback = 0) {
        return Code() == code ? Take().asInt() : fallback;
    }
    Flat Point(int16_t code) {
        Flat p{0, 0};
        p.x = Real(code);
        p.y = Real(static_cast<int16_t>(code + 10));
        if (Code() == code + 20) Take();
        return p;
    }
    // Passes groups until one of the code is next; false at the end.
    bool SkipTo(int16_t code) {
        while (More() && Code() != code) ++at_;
        return More();
    }

private:
    const std::vector<DxfGroup>& groups_;
    size_t at_ = 0;
};

// end - start brought into (0, 2 pi]; 0 when it is not finite (the edge is then a point).
double PositiveSweep(double start, double end) {
    double sweep = end - start;
    if (!std::isfinite(sweep)) return 0.0;
    if (sweep <= 0) {
        sweep = std::fmod(sweep, kTwoPi);
        if (sweep <= 0) sweep += kTwoPi;
    }
    return sweep;
}

void AppendArc(Polygon& out, Flat centre, double radius, double start, double end, bool ccw) {
    // A clockwise edge gives its angles mirrored in x: its points are those of the
    // counter-clockwise arc with y negated about the centre.
    double sweep = PositiveSweep(start, end);
    if (sweep > kTwoPi) sweep = kTwoPi;
    for (int32_t i = 0; i <= kCurveSteps; ++i) {
        const double a = start + sweep * i / kCurveSteps;
        out.push_back(
            {centre.x + radius * std::cos(a), centre.y + radius * (ccw ? 1 : -1) * std::sin(a)});
    }
}

void AppendEllipse(Polygon& out, Flat centre, Flat major, double ratio, double start, double end,
                   bool ccw) {
    // As for arcs, a clockwise edge is the counter-clockwise one mirrored about the major axis.
    double sweep = PositiveSweep(start, end);
    const double side = ccw ? 1.0 : -1.0;
    const Flat minor{-major.y * ratio * side, major.x * ratio * side};
    for (int32_t i = 0; i <= kCurveSteps; ++i) {
        const double t = start + sweep * i / kCurveSteps;
        out.push_back({centre.x + major.x * std::cos(t) + minor.x * std::sin(t),
                       centre.y + major.y * std::cos(t) + minor.y * std::sin(t)});
    }
}

void AppendSpline(Polygon& out, GroupReader& r) {
    const int32_t degree = r.Int(94, 3);
    const bool rational = r.Int(73) != 0;
    const bool periodic = r.Int(74) != 0;
    const int32_t knotCount = r.Int(95);
    const int32_t controlCount = r.Int(96);
    AcGeDoubleArray knots;
    AcGePoint3dArray controls;
    AcGeDoubleArray weights;
    for (int32_t i = 0; i < knotCount && r.Code() == 40; ++i) knots.append(r.Take().asDouble());
    for (int32_t i = 0; i < controlCount && r.Code() == 10; ++i) {
        const Flat p = r.Point(10);
        controls.append(AcGePoint3d(p.x, p.y, 0));
        if (r.Code() == 42) weights.append(r.Take().asDouble());
    }
    if (r.Code() == 97) {
        const int32_t fits = r.Take().asInt();
        for (int32_t i = 0; i < fits && r.Code() == 11; ++i) r.Point(11);
    }
    if (r.Code() == 12) r.Point(12);
    if (r.Code() == 13) r.Point(13);
    if (controls.isEmpty()) return;
    AcDbSpline spline(degree, rational, false, periodic, controls, knots, weights);
    double start = 0;
    double end = 1;
    spline.getStartParam(start);
    spline.getEndParam(end);
    const int32_t steps = std::max(kCurveSteps, controls.length() * 8);
    for (int32_t i = 0; i <= steps; ++i) {
        AcGePoint3d p;
        if (spline.getPointAtParam(start + (end - start) * i / steps, p) == Acad::eOk)
            out.push_back({p.x, p.y});
    }
}

// One boundary path as a closed polygon.
Polygon ReadPath(GroupReader& r) {
    Polygon out;
    const int32_t flags = r.Int(92);
    if (flags & 2) {
        const bool bulges = r.Int(72) != 0;
        r.Int(73);
        const int32_t count = r.Int(93);
        std::vector<std::pair<Flat, double>> vertices;
        for (int32_t i = 0; i < count && r.Code() == 10; ++i) {
            const Flat p = r.Point(10);
            const double b = bulges ? r.Real(42) : 0.0;
            vertices.push_back({p, b});
        }
        for (size_t i = 0; i < vertices.size(); ++i) {
            const Flat a = vertices[i].first;
            const Flat b = vertices[(i + 1) % vertices.size()].first;
            const double bulge = vertices[i].second;
            if (std::fabs(bulge) < 1e-12) {
                out.push_back(a);
                continue;
            }
            const double chord = std::hypot(b.x - a.x, b.y - a.y);
            if (chord <= 0) continue;
            // The arc of included angle 4 atan(bulge), counter-clockwise for a positive bulge:
            // its centre lies off the chord's middle along the left normal.
            const double angle = 4 * std::atan(bulge);
            const double radius = chord / (2 * std::fabs(std::sin(angle / 2)));
            const double off = chord / 2 / std::tan(angle / 2);
            const Flat centre{(a.x + b.x) / 2 - (b.y - a.y) / chord * off,
                              (a.y + b.y) / 2 + (b.x - a.x) / chord * off};
            const double a0 = std::atan2(a.y - centre.y, a.x - centre.x);
            for (int32_t k = 0; k < kCurveSteps; ++k) {
                const double theta = a0 + angle * k / kCurveSteps;
                out.push_back(
                    {centre.x + radius * std::cos(theta), centre.y + radius * std::sin(theta)});
            }
        }
    } else {
        const int32_t edges = r.Int(93);
        for (int32_t e = 0; e < edges && r.Code() == 72; ++e) {
            const int32_t type = r.Take().asInt();
            if (type == 1) {
                out.push_back(r.Point(10));
                out.push_back(r.Point(11));
            } else if (type == 2) {
                const Flat c = r.Point(10);
                const double radius = r.Real(40);
                const double start = r.Real(50) * kDegree;
                const double end = r.Real(51) * kDegree;
                AppendArc(out, c, radius, start, end, r.Int(73, 1) != 0);
            } else if (type == 3) {
                const Flat c = r.Point(10);
                const Flat major = r.Point(11);
                const double ratio = r.Real(40, 1.0);
                const double start = r.Real(50) * kDegree;
                const double end = r.Real(51) * kDegree;
                AppendEllipse(out, c, major, ratio, start, end, r.Int(73, 1) != 0);
            } else if (type == 4) {
                AppendSpline(out, r);
            }
        }
    }
    // The path's source objects.
    if (r.Code() == 97) {
        const int32_t sources = r.Take().asInt();
        for (int32_t i = 0; i < sources && r.Code() == 330; ++i) r.Take();
    }
    return out;
}

struct PatternLine {
    double angle = 0;
    Flat base{0, 0};
    Flat offset{0, 0};
    std::vector<double> dashes;
};

// The crossings (positions along u from the line's origin) of the line with the polygons.
std::vector<double> Crossings(const std::vector<Polygon>& polygons, Flat origin, Flat u, Flat n) {
    std::vector<double> hits;
    for (const Polygon& polygon : polygons) {
        const size_t count = polygon.size();
        for (size_t i = 0; i < count; ++i) {
            const Flat a = polygon[i];
            const Flat b = polygon[(i + 1) % count];
            const double da = (a.x - origin.x) * n.x + (a.y - origin.y) * n.y;
            const double db = (b.x - origin.x) * n.x + (b.y - origin.y) * n.y;
            if ((da >= 0) == (db >= 0)) continue;
            const double ta = (a.x - origin.x) * u.x + (a.y - origin.y) * u.y;
            const double tb = (b.x - origin.x) * u.x + (b.y - origin.y) * u.y;
            hits.push_back(ta + (tb - ta) * da / (da - db));
        }
    }
    std::sort(hits.begin(), hits.end());
    return hits;
}

void AddLine(const AcDbEntity& owner, const AcGeMatrix3d& toWorld, double elevation, Flat origin,
             Flat u, double t0, double t1, AcDbVoidPtrArray& entities) {
    AcGePoint3d a(origin.x + u.x * t0, origin.y + u.y * t0, elevation);
    AcGePoint3d b(origin.x + u.x * t1, origin.y + u.y * t1, elevation);
    auto* line = new AcDbLine(a.transformBy(toWorld), b.transformBy(toWorld));
    line->setLayer(owner.layer());
    line->setColor(owner.color());
    entities.append(line);
}

// The dashes of a line between t0 and t1; the pattern starts at t = 0.
void AddDashes(const AcDbEntity& owner, const AcGeMatrix3d& toWorld, double elevation,
               const PatternLine& family, Flat origin, Flat u, double t0, double t1,
               AcDbVoidPtrArray& entities) {
    double period = 0;
    for (const double d : family.dashes) period += std::fabs(d);
    if (family.dashes.empty() || period <= 0) {
        AddLine(owner, toWorld, elevation, origin, u, t0, t1, entities);
        return;
    }
    double start = std::floor(t0 / period) * period;
    while (start < t1 && static_cast<size_t>(entities.length()) < kHatchPieceLimit) {
        double at = start;
        for (const double d : family.dashes) {
            const double end = at + std::fabs(d);
            if (d >= 0) {
                const double a = std::max(at, t0);
                const double b = std::min(end, t1);
                if (d == 0 && at >= t0 && at <= t1) {
                    AddLine(owner, toWorld, elevation, origin, u, at, at, entities);
                } else if (d > 0 && b > a) {
                    AddLine(owner, toWorld, elevation, origin, u, a, b, entities);
                }
            }
            at = end;
        }
        start += period;
    }
}

}  // namespace

Acad::ErrorStatus AcDbHatch::zunBoundaryLoops(std::vector<AcGePoint3dArray>& loops) const {
    GroupReader r(body_);
    if (!r.SkipTo(91)) return Acad::eNotApplicable;
    const AcGeMatrix3d toWorld = zun::cad::ObjectToWorld(normal_);
    const int32_t paths = r.Take().asInt();
    for (int32_t i = 0; i < paths && r.Code() == 92; ++i) {
        const Polygon p = ReadPath(r);
        if (p.size() < 3) continue;
        AcGePoint3dArray loop;
        for (const Flat& q : p) loop.append(AcGePoint3d(q.x, q.y, elevation_).transformBy(toWorld));
        loops.push_back(std::move(loop));
    }
    return loops.empty() ? Acad::eNotApplicable : Acad::eOk;
}

Acad::ErrorStatus AcDbHatch::explode(AcDbVoidPtrArray& entities) const {
    if (solid_) return Acad::eNotApplicable;
    GroupReader r(body_);
    std::vector<Polygon> polygons;
    if (r.SkipTo(91)) {
        const int32_t paths = r.Take().asInt();
        for (int32_t i = 0; i < paths && r.Code() == 92; ++i) {
            Polygon p = ReadPath(r);
            if (p.size() >= 3) polygons.push_back(std::move(p));
        }
    }
    std::vector<PatternLine> families;
    if (r.SkipTo(78)) {
        const int32_t lines = r.Take().asInt();
        for (int32_t i = 0; i < lines && r.Code() == 53; ++i) {
            PatternLine family;
            family.angle = r.Take().asDouble() * kDegree;
            family.base.x = r.Real(43);
            family.base.y = r.Real(44);
            family.offset.x = r.Real(45);
            family.offset.y = r.Real(46);
            const int32_t dashes = r.Int(79);
            for (int32_t d = 0; d < dashes && r.Code() == 49; ++d)
                family.dashes.push_back(r.Take().asDouble());
            families.push_back(family);
        }
    }
    if (polygons.empty() || families.empty()) return Acad::eNotApplicable;
    const AcGeMatrix3d toWorld = zun::cad::ObjectToWorld(normal_);
    for (const PatternLine& family : families) {
        const Flat u{std::cos(family.angle), std::sin(family.angle)};
        const Flat n{-u.y, u.x};
        const double step = family.offset.x * n.x + family.offset.y * n.y;
        if (std::fabs(step) < 1e-12) continue;
        double low = 1e300;
        double high = -1e300;
        for (const Polygon& p : polygons) {
            for (const Flat& q : p) {
                const double d = (q.x - family.base.x) * n.x + (q.y - family.base.y) * n.y;
                low = std::min(low, d / step);
                high = std::max(high, d / step);
            }
        }
        const double first = std::floor(std::min(low, high));
        const double last = std::ceil(std::max(low, high));
        if (last - first > static_cast<double>(kHatchPieceLimit)) break;
        for (double k = first; k <= last; k += 1.0) {
            const Flat origin{family.base.x + k * family.offset.x,
                              family.base.y + k * family.offset.y};
            const std::vector<double> hits = Crossings(polygons, origin, u, n);
            for (size_t i = 0; i + 1 < hits.size(); i += 2)
                AddDashes(*this, toWorld, elevation_, family, origin, u, hits[i], hits[i + 1],
                          entities);
            if (static_cast<size_t>(entities.length()) >= kHatchPieceLimit) break;
        }
    }
    return Acad::eOk;
}

namespace zun::cad {

std::vector<DxfGroup> GroupsOf(const AcDbObject& object);

namespace {

Acad::ErrorStatus ExplodeDimension(const AcDbEntity& dimension, const std::vector<DxfGroup>& body,
                                   AcDbVoidPtrArray& entities) {
    std::wstring name;
    for (const DxfGroup& g : body)
        if (g.code == 2) name = g.asWide();
    AcDbDatabase* database = dimension.database();
    if (name.empty() || !database) return Acad::eInvalidBlockName;
    AcDbBlockTable* table = nullptr;
    if (database->getBlockTable(table, AcDb::kForRead) != Acad::eOk) return Acad::eInvalidBlockName;
    AcDbObjectId blockId;
    const Acad::ErrorStatus found = table->getAt(name.c_str(), blockId);
    table->close();
    if (found != Acad::eOk || !blockId.slot() || !blockId.slot()->object)
        return Acad::eInvalidBlockName;
    const auto* block = AcDbBlockTableRecord::cast(blockId.slot()->object.get());
    if (!block) return Acad::eInvalidBlockName;
    for (const AcDbObjectId& id : block->zunEntities()) {
        if (id.isErased() || !id.slot()->object) continue;
        const auto* entity = AcDbEntity::cast(id.slot()->object.get());
        if (!entity || AcDbAttributeDefinition::cast(entity)) continue;
        AcDbEntity* copy = nullptr;
        if (entity->getTransformedCopy(AcGeMatrix3d(), copy) != Acad::eOk || !copy) continue;
        if (ToUpperWide(copy->layer()) == L"0") copy->setLayer(dimension.layer());
        if (copy->color().isByBlock()) copy->setColor(dimension.color());
        entities.append(copy);
    }
    return entities.isEmpty() ? Acad::eNotApplicable : Acad::eOk;
}

// Dimension variables by their group codes in a dimension style and its overrides.
constexpr int16_t kArrowSizeCode = 41;   // DIMASZ
constexpr int16_t kScaleCode = 40;       // DIMSCALE
constexpr int16_t kStyleNameCode = 3;    // the leader's dimension style
constexpr int16_t kOverrideCode = 1070;  // group code of an overridden variable
constexpr int16_t kOverrideRealValue = 1040;
constexpr int16_t kOverrideIntValue = 1070;

// The value of a dimension variable that the entity's own overrides set: the application data of
// "ACAD" after the word "DSTYLE", pairs of a group code and its value between braces.
bool OverriddenValue(const AcDbEntity& entity, int16_t code, double& value) {
    const auto& groups = entity.zunXData();
    bool acad = false;
    for (size_t i = 0; i < groups.size(); ++i) {
        const auto& [group, text] = groups[i];
        if (group == 1001) acad = zun::os::EqualIgnoringCase(text, std::string_view("ACAD"));
        if (!acad || group != 1000 || !zun::os::EqualIgnoringCase(text, std::string_view("DSTYLE")))
            continue;
        for (size_t k = i + 2; k + 1 < groups.size() && groups[k].first == kOverrideCode; k += 2) {
            const auto& [valueCode, valueText] = groups[k + 1];
            if (std::atoi(groups[k].second.c_str()) != code) continue;
            if (valueCode != kOverrideRealValue && valueCode != kOverrideIntValue) return false;
            value = std::strtod(valueText.c_str(), nullptr);
            return true;
        }
        return false;
    }
    return false;
}

// The value of a dimension variable in the dimension style of that name.
bool StyleValue(AcDbDatabase* database, const std::wstring& style, int16_t code, double& value) {
    AcDbDimStyleTable* table = nullptr;
    if (!database || style.empty() ||
        database->getDimStyleTable(table, AcDb::kForRead) != Acad::eOk)
        return false;
    AcDbObjectId id;
    const Acad::ErrorStatus found = table->getAt(style.c_str(), id);
    table->close();
    if (found != Acad::eOk || !id.slot() || !id.slot()->object) return false;
    for (const DxfGroup& g : GroupsOf(*id.slot()->object))
        if (g.code == code) {
            value = g.asDouble();
            return true;
        }
    return false;
}

bool HeaderValue(AcDbDatabase* database, const ACHAR* variable, double& value) {
    resbuf* setting = nullptr;
    if (!database || database->getSysVar(variable, setting) != Acad::eOk || !setting) return false;
    const bool real = setting->restype == RTREAL;
    if (real) value = setting->resval.rreal;
    acutRelRb(setting);
    return real;
}

// A dimension variable as dimensions take it: the entity's override, else its style's value,
// else the drawing header's, else the fallback.
double DimensionVariable(const AcDbEntity& entity, const std::vector<DxfGroup>& body, int16_t code,
                         const ACHAR* variable, double fallback) {
    std::wstring style;
    for (const DxfGroup& g : body)
        if (g.code == kStyleNameCode) style = g.asWide();
    double value = fallback;
    if (OverriddenValue(entity, code, value) || StyleValue(entity.database(), style, code, value) ||
        HeaderValue(entity.database(), variable, value))
        return value;
    return fallback;
}

double ArrowSize(const AcDbEntity& leader, const std::vector<DxfGroup>& body) {
    const double size =
        DimensionVariable(leader, body, kArrowSizeCode, L"DIMASZ", kDefaultArrowSize);
    const double scale = DimensionVariable(leader, body, kScaleCode, L"DIMSCALE", 1.0);
    return size * (scale > 0 ? scale : 1.0);
}

Acad::ErrorStatus ExplodeLeader(const AcDbEntity& leader, const std::vector<DxfGroup>& body,
                                AcDbVoidPtrArray& entities) {
    std::vector<AcGePoint3d> vertices;
    bool arrow = true;
    for (size_t i = 0; i < body.size(); ++i) {
        const DxfGroup& g = body[i];
        if (g.code == 71) arrow = g.asInt() != 0;
        if (g.code == 10 && i + 1 < body.size() && body[i + 1].code == 20) {
            const double z =
                i + 2 < body.size() && body[i + 2].code == 30 ? body[i + 2].asDouble() : 0;
            vertices.emplace_back(g.asDouble(), body[i + 1].asDouble(), z);
        }
    }
    if (vertices.size() < 2) return Acad::eNotApplicable;
    auto common = [&](AcDbEntity* piece) {
        piece->setLayer(leader.layer());
        piece->setColor(leader.color());
        piece->setLinetype(leader.linetype());
        entities.append(piece);
    };
    for (size_t i = 0; i + 1 < vertices.size(); ++i)
        common(new AcDbLine(vertices[i], vertices[i + 1]));
    const double size = ArrowSize(leader, body);
    const AcGeVector3d along = vertices[1] - vertices[0];
    const double length = along.length();
    if (arrow && size > 0 && length > 0) {
        const AcGeVector3d u(along.x / length, along.y / length, 0);
        const AcGeVector3d side(-u.y * size / 6, u.x * size / 6, 0);
        const AcGePoint3d tip = vertices[0];
        const AcGePoint3d back = tip + AcGeVector3d(u.x * size, u.y * size, 0);
        common(new AcDbSolid(tip, tip, back + side, back - side));
    }
    return Acad::eOk;
}

// A multileader's leader lines drawn as a spline through their vertices.
constexpr int32_t kCurvedLeader = 2;
const AcGeVector3d kXAxis(1, 0, 0);

// One leader of a multileader: its lines of vertices, where they end and the landing.
struct MultileaderBranch {
    std::vector<std::vector<AcGePoint3d>> lines;
    AcGePoint3d lastPoint;
    bool hasDogleg = false;
    AcGeVector3d dogleg;
    double doglegLength = 0;
    bool horizontal = true;  // attached to the side of the text (0), not above or below (1)
};

// What a multileader shows, as its groups give it.
struct MultileaderParts {
    double scale = 1;
    double textHeight = 0.18;
    double arrowSize = kDefaultArrowSize;
    bool hasText = false;
    std::wstring text;
    AcGePoint3d textLocation;
    AcGeVector3d textDirection{1, 0, 0};
    double textWidth = 0;
    int32_t textAttachment = 1;
    uint64_t textStyle = 0;
    bool hasBlock = false;
    uint64_t block = 0;
    AcGePoint3d blockLocation;
    AcGeScale3d blockScale{1, 1, 1};
    double blockRotation = 0;
    std::vector<MultileaderBranch> branches;
    int32_t lineType = 1;  // 0 none, 1 straight, kCurvedLeader
    bool dogleg = true;
};

AcGePoint3d PointAt(const std::vector<DxfGroup>& body, size_t i) {
    const double y = i + 1 < body.size() ? body[i + 1].asDouble() : 0;
    const double z =
        i + 2 < body.size() && body[i + 2].code == body[i].code + 20 ? body[i + 2].asDouble() : 0;
    return {body[i].asDouble(), y, z};
}

// Reads the groups of the context block (between its braces) and the entity's own after it.
MultileaderParts ReadMultileader(const std::vector<DxfGroup>& body) {
    MultileaderParts m;
    enum class Where { kEntity, kContext, kText, kBlock, kLeader, kLine };
    Where where = Where::kEntity;
    bool contextSeen = false;
    for (size_t i = 0; i < body.size(); ++i) {
        const DxfGroup& g = body[i];
        if (g.code == 300 && g.value == "CONTEXT_DATA{") {
            where = Where::kContext;
            continue;
        }
        if (g.code == 301) {
            where = Where::kEntity;
            contextSeen = true;
            continue;
        }
        if (g.code == 302 && g.value == "LEADER{") {
            m.branches.emplace_back();
            where = Where::kLeader;
            continue;
        }
        if (g.code == 303) {
            where = Where::kContext;
            continue;
        }
        if (g.code == 304 && g.value == "LEADER_LINE{" && where == Where::kLeader) {
            m.branches.back().lines.emplace_back();
            where = Where::kLine;
            continue;
        }
        if (g.code == 305) {
            where = Where::kLeader;
            continue;
        }
        if (where == Where::kLine) {
            if (g.code == 10) m.branches.back().lines.back().push_back(PointAt(body, i));
            continue;
        }
        if (where == Where::kLeader) {
            MultileaderBranch& b = m.branches.back();
            if (g.code == 291) b.hasDogleg = g.asInt() != 0;
            if (g.code == 10) b.lastPoint = PointAt(body, i);
            if (g.code == 11) b.dogleg = PointAt(body, i) - AcGePoint3d();
            if (g.code == 40) b.doglegLength = g.asDouble();
            if (g.code == 271) b.horizontal = g.asInt() == 0;
            continue;
        }
        if (where == Where::kEntity) {
            if (!contextSeen) continue;
            if (g.code == 170) m.lineType = g.asInt();
            if (g.code == 291) m.dogleg = g.asInt() != 0;
            continue;
        }
        // The context, its text and its block. The text's groups follow its flag (290) and the
        // block's its own (296); the plane (110) closes both.
        if (g.code == 290) {
            m.hasText = g.asInt() != 0;
            where = m.hasText ? Where::kText : Where::kContext;
            continue;
        }
        if (g.code == 296) {
            m.hasBlock = g.asInt() != 0;
            where = m.hasBlock ? Where::kBlock : Where::kContext;
            continue;
        }
        if (g.code == 110) where = Where::kContext;
        if (where == Where::kText) {
            if (g.code == 304) m.text = g.asWide();
            if (g.code == 12) m.textLocation = PointAt(body, i);
            if (g.code == 13) m.textDirection = PointAt(body, i) - AcGePoint3d();
            if (g.code == 43) m.textWidth = g.asDouble();
            if (g.code == 171) m.textAttachment = g.asInt();
            if (g.code == 340) m.textStyle = g.asHandle();
        } else if (where == Where::kBlock) {
            if (g.code == 341) m.block = g.asHandle();
            if (g.code == 15) m.blockLocation = PointAt(body, i);
            if (g.code == 16) {
                const AcGePoint3d s = PointAt(body, i);
                m.blockScale = AcGeScale3d(s.x, s.y, s.z);
            }
            if (g.code == 46) m.blockRotation = g.asDouble();
        } else {
            if (g.code == 40) m.scale = g.asDouble();
            if (g.code == 41) m.textHeight = g.asDouble();
            if (g.code == 140) m.arrowSize = g.asDouble();
        }
    }
    return m;
}

// The arrowhead of a leader line: a filled triangle from the tip back along the first segment.
AcDbSolid* Arrowhead(const AcGePoint3d& tip, const AcGePoint3d& toward, double size) {
    const AcGeVector3d along = toward - tip;
    const double length = along.length();
    if (!(size > 0) || !(length > 0)) return nullptr;
    const AcGeVector3d u(along.x / length, along.y / length, 0);
    const AcGeVector3d side(-u.y * size / 6, u.x * size / 6, 0);
    const AcGePoint3d back = tip + AcGeVector3d(u.x * size, u.y * size, 0);
    return new AcDbSolid(tip, tip, back + side, back - side);
}

// A multileader becomes the lines of its leaders with their arrowheads and landings, and its
// text (or its block).
Acad::ErrorStatus ExplodeMultileader(const AcDbEntity& leader, const std::vector<DxfGroup>& body,
                                     AcDbVoidPtrArray& entities) {
    const MultileaderParts m = ReadMultileader(body);
    auto common = [&](AcDbEntity* piece) {
        piece->setLayer(leader.layer());
        piece->setColor(leader.color());
        entities.append(piece);
    };
    if (m.lineType != 0) {
        for (const MultileaderBranch& b : m.branches) {
            for (const std::vector<AcGePoint3d>& line : b.lines) {
                // A leader beside the text ends at the end of its landing, drawn from its last
                // point unless the leader is curved; one above or below ends at its last point.
                std::vector<AcGePoint3d> vertices = line;
                if (b.horizontal) {
                    if (m.dogleg && m.lineType != kCurvedLeader) vertices.push_back(b.lastPoint);
                    const AcGeVector3d along =
                        b.hasDogleg && b.dogleg.length() > 0 ? b.dogleg.normal() : kXAxis;
                    vertices.push_back(b.lastPoint + along * b.doglegLength);
                } else {
                    vertices.push_back(b.lastPoint);
                }
                if (vertices.size() < 2) continue;
                if (AcDbSolid* head = Arrowhead(vertices[0], vertices[1], m.arrowSize))
                    common(head);
                if (m.lineType == kCurvedLeader && vertices.size() > 2) {
                    // The curve leaves the arrowhead's base along the first segment and meets
                    // the text along the landing's direction, or along its last segment.
                    const AcGeVector3d first = (vertices[1] - vertices[0]).normal();
                    const size_t n = vertices.size();
                    const AcGeVector3d last = b.horizontal && b.dogleg.length() > 0
                                                  ? b.dogleg.normal()
                                                  : (vertices[n - 1] - vertices[n - 2]).normal();
                    AcGePoint3dArray fit;
                    for (const AcGePoint3d& v : vertices) fit.append(v);
                    if (m.arrowSize > 0 && m.arrowSize < (vertices[1] - vertices[0]).length())
                        fit[0] = vertices[0] + first * m.arrowSize;
                    common(new AcDbSpline(fit, first, last));
                } else {
                    for (size_t i = 0; i + 1 < vertices.size(); ++i)
                        common(new AcDbLine(vertices[i], vertices[i + 1]));
                }
            }
        }
    }
    AcDbDatabase* database = leader.database();
    if (m.hasText && !m.text.empty()) {
        auto* text = new AcDbMText;
        text->setContents(m.text.c_str());
        text->setLocation(m.textLocation);
        text->setTextHeight(m.textHeight);
        text->setWidth(m.textWidth * m.scale);
        if (m.textDirection.length() > 0) text->setDirection(m.textDirection.normal());
        if (m.textAttachment >= 1 && m.textAttachment <= 9)
            text->setAttachment(static_cast<AcDbMText::AttachmentPoint>(m.textAttachment));
        if (database && m.textStyle != 0) {
            const AcDbObjectId style = database->zunState().IdOf(m.textStyle);
            if (!style.isNull()) text->setTextStyle(style);
        }
        common(text);
    }
    if (m.hasBlock && database && m.block != 0) {
        const AcDbObjectId block = database->zunState().IdOf(m.block);
        if (!block.isNull() && AcDbBlockTableRecord::cast(block.slot()->object.get())) {
            auto* insert = new AcDbBlockReference(m.blockLocation, block);
            insert->setScaleFactors(m.blockScale);
            insert->setRotation(m.blockRotation);
            common(insert);
        }
    }
    return entities.isEmpty() ? Acad::eNotApplicable : Acad::eOk;
}

}  // namespace

Acad::ErrorStatus UnknownEntity::explode(AcDbVoidPtrArray& entities) const {
    if (type_ == "DIMENSION" || type_ == "ARC_DIMENSION" || type_ == "LARGE_RADIAL_DIMENSION")
        return ExplodeDimension(*this, body_, entities);
    if (type_ == "LEADER") return ExplodeLeader(*this, body_, entities);
    if (type_ == "MULTILEADER" || type_ == "MLEADER")
        return ExplodeMultileader(*this, body_, entities);
    return Acad::eNotApplicable;
}

}  // namespace zun::cad
