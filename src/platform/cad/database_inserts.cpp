// Block references with their attributes, hatches kept as records, and splines.
//
// A block reference maps block coordinates to world coordinates by: move the block's base point
// to the origin, scale by (sx, sy, sz), rotate by the rotation about z, take the plane of the
// normal (arbitrary-axis rule), move to the insertion point. The file holds the insertion point in
// the plane's coordinates.
#include <algorithm>
#include <cmath>

#include "platform/cad/database_internal.h"
#include "platform/cad/dxf_entity_groups.h"

using zun::cad::DxfGroup;
using zun::cad::kPi;

namespace {

constexpr double kDegrees = 180.0 / kPi;

}  // namespace

AcDbBlockReference::AcDbBlockReference(const AcGePoint3d& position, AcDbObjectId block)
    : position_(position) {
    if (block.slot() && block.slot()->object) {
        if (auto* record = AcDbBlockTableRecord::cast(block.slot()->object.get())) {
            blockName_ = record->getName();
        }
    }
}

AcDbBlockReference::~AcDbBlockReference() = default;

AcDbObjectId AcDbBlockReference::blockTableRecord() const {
    AcDbDatabase* db = database();
    if (!db) db = acdbHostApplicationServices()->workingDatabase();
    return db ? zun::cad::FindRecord(db->blockTableId(), blockName_) : AcDbObjectId();
}

Acad::ErrorStatus AcDbBlockReference::setBlockTableRecord(AcDbObjectId block) {
    auto* record = block.slot() && block.slot()->object
                       ? AcDbBlockTableRecord::cast(block.slot()->object.get())
                       : nullptr;
    if (!record) return Acad::eInvalidInput;
    if (!assertWriteEnabled()) return Acad::eNotOpenForWrite;
    blockName_ = record->getName();
    return Acad::eOk;
}
Acad::ErrorStatus AcDbBlockReference::setPosition(const AcGePoint3d& p) {
    if (!assertWriteEnabled()) return Acad::eNotOpenForWrite;
    position_ = p;
    return Acad::eOk;
}
Acad::ErrorStatus AcDbBlockReference::setScaleFactors(const AcGeScale3d& s) {
    if (s.sx == 0 || s.sy == 0 || s.sz == 0) return Acad::eInvalidInput;
    if (!assertWriteEnabled()) return Acad::eNotOpenForWrite;
    scale_ = s;
    return Acad::eOk;
}
Acad::ErrorStatus AcDbBlockReference::setRotation(double r) {
    if (!assertWriteEnabled()) return Acad::eNotOpenForWrite;
    rotation_ = zun::cad::NormalizeAngle(r);
    return Acad::eOk;
}
Acad::ErrorStatus AcDbBlockReference::setNormal(const AcGeVector3d& n) {
    if (n.isZeroLength()) return Acad::eInvalidInput;
    if (!assertWriteEnabled()) return Acad::eNotOpenForWrite;
    normal_ = n.normal();
    return Acad::eOk;
}

AcGeMatrix3d AcDbBlockReference::blockTransform() const {
    AcGePoint3d base;
    const AcDbObjectId block = blockTableRecord();
    if (block.slot() && block.slot()->object) {
        base = AcDbBlockTableRecord::cast(block.slot()->object.get())->origin();
    }
    AcGeMatrix3d scale;
    scale.entry[0][0] = scale_.sx;
    scale.entry[1][1] = scale_.sy;
    scale.entry[2][2] = scale_.sz;
    const AcGeMatrix3d plane = zun::cad::ObjectToWorld(normal_);
    // The position is a world point; the rotation is about the plane's normal.
    return AcGeMatrix3d::translation(position_.asVector()) * plane *
           AcGeMatrix3d::rotation(rotation_, AcGeVector3d::kZAxis) * scale *
           AcGeMatrix3d::translation(-base.asVector());
}

Acad::ErrorStatus AcDbBlockReference::appendAttribute(AcDbObjectId& id, AcDbAttribute* attribute) {
    id = AcDbObjectId();
    if (!attribute) return Acad::eNullEntityPointer;
    if (!assertWriteEnabled()) return Acad::eNotOpenForWrite;
    if (AcDbDatabase* db = database()) {
        const Acad::ErrorStatus status = db->addAcDbObject(id, attribute);
        if (status != Acad::eOk) return status;
        attribute->zunSetOwnerRaw(objectId());
        attributeIds_.push_back(id);
        zun::cad::AddSequenceEnd(*this, seqend_);
        return Acad::eOk;
    }
    pending_.emplace_back(attribute);
    return Acad::eOk;
}

// An insert without attributes has no SEQEND.
void AcDbBlockReference::zunMoveIntoDatabase() {
    if (pending_.empty()) return;
    zun::cad::MoveSubentitiesIntoDatabase(*this, pending_, attributeIds_, seqend_);
}

AcDbObjectIterator* AcDbBlockReference::attributeIterator() const {
    return new AcDbObjectIterator(attributeIds_);
}

void AcDbBlockReference::zunSetSubentities(std::vector<AcDbObjectId> attributes,
                                           AcDbObjectId seqend) {
    attributeIds_ = std::move(attributes);
    seqend_ = seqend;
}

Acad::ErrorStatus AcDbBlockReference::transformBy(const AcGeMatrix3d& m) {
    // The new block transform is m times the old one; it must still be a scale, a rotation in a
    // plane and a move.
    const AcGeMatrix3d total = m * blockTransform();
    AcGeVector3d x(total.entry[0][0], total.entry[1][0], total.entry[2][0]);
    AcGeVector3d y(total.entry[0][1], total.entry[1][1], total.entry[2][1]);
    AcGeVector3d z(total.entry[0][2], total.entry[1][2], total.entry[2][2]);
    if (std::fabs(x.dotProduct(y)) > 1e-9 * x.length() * y.length()) {
        return Acad::eCannotScaleNonUniformly;
    }
    if (!assertWriteEnabled()) return Acad::eNotOpenForWrite;
    const double sx = x.length(), sy = y.length();
    double sz = z.length();
    AcGeVector3d n = x.crossProduct(y).normal();
    if (n.dotProduct(z) < 0) sz = -sz;
    const AcGeMatrix3d toPlane = zun::cad::WorldToObject(n);
    AcGeVector3d xi = x;
    xi.transformBy(toPlane);
    AcGePoint3d base;
    const AcDbObjectId block = blockTableRecord();
    if (block.slot() && block.slot()->object) {
        base = AcDbBlockTableRecord::cast(block.slot()->object.get())->origin();
    }
    position_ = AcGePoint3d(base).transformBy(total);
    normal_ = n;
    rotation_ = zun::cad::NormalizeAngle(std::atan2(xi.y, xi.x));
    scale_ = AcGeScale3d(sx, sy, sz);
    for (const AcDbObjectId& id : attributeIds_) {
        AcDbEntity* attribute = nullptr;
        if (acdbOpenAcDbEntity(attribute, id, AcDb::kForWrite) != Acad::eOk) continue;
        attribute->transformBy(m);
        attribute->close();
    }
    return Acad::eOk;
}

Acad::ErrorStatus AcDbBlockReference::getGeomExtents(AcDbExtents& extents) const {
    std::vector<AcGePoint3dArray> strokes;
    zunStrokes(strokes, 0);
    AcDbExtents out;
    for (const auto& s : strokes) {
        for (const AcGePoint3d& p : s) out.addPoint(p);
    }
    if (out.isEmpty()) return Acad::eInvalidExtents;
    extents = out;
    return Acad::eOk;
}

namespace {

// The block's entities in world coordinates, nested references followed to a fixed depth. A
// block met again inside itself (`open` holds the blocks being stroked) is passed over: two
// references of a block to itself would otherwise double the work at every level.
void StrokeBlock(const AcDbBlockReference& reference, const AcGeMatrix3d& outer, int32_t depth,
                 double tolerance, std::vector<const AcDbBlockTableRecord*>& open,
                 std::vector<AcGePoint3dArray>& strokes) {
    if (depth > AcDbBlockReference::kZunStrokeDepth) return;
    const AcDbObjectId blockId = reference.blockTableRecord();
    if (!blockId.slot() || !blockId.slot()->object) return;
    const auto* block = AcDbBlockTableRecord::cast(blockId.slot()->object.get());
    if (!block || std::find(open.begin(), open.end(), block) != open.end()) return;
    open.push_back(block);
    const AcGeMatrix3d transform = outer * reference.blockTransform();
    for (const AcDbObjectId& id : block->zunEntities()) {
        if (id.isErased() || !id.slot()->object) continue;
        const auto* entity = AcDbEntity::cast(id.slot()->object.get());
        if (!entity || AcDbAttributeDefinition::cast(entity)) continue;
        if (const auto* nested = AcDbBlockReference::cast(entity)) {
            StrokeBlock(*nested, transform, depth + 1, tolerance, open, strokes);
            continue;
        }
        std::vector<AcGePoint3dArray> own;
        entity->zunStrokes(own, tolerance);
        for (auto& s : own) {
            for (AcGePoint3d& p : s) p.transformBy(transform);
            strokes.push_back(std::move(s));
        }
    }
    open.pop_back();
}

}  // namespace

void AcDbBlockReference::zunStrokes(std::vector<AcGePoint3dArray>& strokes,
                                    double tolerance) const {
    std::vector<const AcDbBlockTableRecord*> open;
    StrokeBlock(*this, AcGeMatrix3d(), 0, tolerance, open, strokes);
    for (const AcDbObjectId& id : attributeIds_) {
        if (id.isErased() || !id.slot()->object) continue;
        if (const auto* a = AcDbEntity::cast(id.slot()->object.get()))
            a->zunStrokes(strokes, tolerance);
    }
}

Acad::ErrorStatus AcDbBlockReference::explode(AcDbVoidPtrArray& entities) const {
    const AcDbObjectId blockId = blockTableRecord();
    if (!blockId.slot() || !blockId.slot()->object) return Acad::eInvalidBlockName;
    const auto* block = AcDbBlockTableRecord::cast(blockId.slot()->object.get());
    const AcGeMatrix3d transform = blockTransform();
    for (const AcDbObjectId& id : block->zunEntities()) {
        if (id.isErased() || !id.slot()->object) continue;
        const auto* entity = AcDbEntity::cast(id.slot()->object.get());
        if (!entity || AcDbAttributeDefinition::cast(entity)) continue;
        AcDbEntity* copy = nullptr;
        if (entity->getTransformedCopy(transform, copy) != Acad::eOk || !copy) continue;
        // Entities on layer 0 and colours by block take the reference's.
        if (zun::cad::ToUpperWide(copy->layer()) == L"0") copy->setLayer(layer());
        if (copy->color().isByBlock()) copy->setColor(color());
        entities.append(copy);
    }
    for (const AcDbObjectId& id : attributeIds_) {
        if (id.isErased() || !id.slot()->object) continue;
        const auto* a = AcDbAttribute::cast(id.slot()->object.get());
        if (!a || a->isInvisible()) continue;
        auto* text = new AcDbText(a->position(), a->textStringConst(), a->textStyle(), a->height(),
                                  a->rotation());
        text->setLayer(a->layer());
        text->setColor(a->color());
        text->setNormal(a->normal());
        entities.append(text);
    }
    return Acad::eOk;
}

Acad::ErrorStatus AcDbBlockReference::dxfInFields(AcDbDxfFiler* filer) {
    AcDbEntity::dxfInFields(filer);
    AcGePoint3d ocs;
    while (const DxfGroup* g = filer->next()) {
        if (zun::cad::ReadNormal(*g, normal_)) continue;
        switch (g->code) {
            case 2:
                blockName_ = g->asWide();
                break;
            case 10:
                ocs.x = g->asDouble();
                break;
            case 20:
                ocs.y = g->asDouble();
                break;
            case 30:
                ocs.z = g->asDouble();
                break;
            case 41:
                scale_.sx = g->asDouble();
                break;
            case 42:
                scale_.sy = g->asDouble();
                break;
            case 43:
                scale_.sz = g->asDouble();
                break;
            case 50:
                rotation_ = g->asDouble() / kDegrees;
                break;
            case 70:
                columns_ = static_cast<int16_t>(g->asInt());
                break;
            case 71:
                rows_ = static_cast<int16_t>(g->asInt());
                break;
            case 44:
                columnSpacing_ = g->asDouble();
                break;
            case 45:
                rowSpacing_ = g->asDouble();
                break;
            default:
                break;
        }
    }
    zun::cad::SettleNormal(normal_);
    position_ = ocs.transformBy(zun::cad::ObjectToWorld(normal_));
    return filer->filerStatus();
}

Acad::ErrorStatus AcDbBlockReference::dxfOutFields(AcDbDxfFiler* filer) const {
    AcDbEntity::dxfOutFields(filer);
    filer->writeSubclassMarker("AcDbBlockReference");
    if (!attributeIds_.empty() || !pending_.empty()) filer->writeInt16(66, 1);
    filer->writeString(2, blockName_.c_str());
    filer->writePoint3d(10, AcGePoint3d(position_).transformBy(zun::cad::WorldToObject(normal_)));
    if (scale_.sx != 1) filer->writeDouble(41, scale_.sx);
    if (scale_.sy != 1) filer->writeDouble(42, scale_.sy);
    if (scale_.sz != 1) filer->writeDouble(43, scale_.sz);
    if (rotation_ != 0) filer->writeDouble(50, rotation_ * kDegrees);
    if (columns_ != 1) filer->writeInt16(70, columns_);
    if (rows_ != 1) filer->writeInt16(71, rows_);
    if (columnSpacing_ != 0) filer->writeDouble(44, columnSpacing_);
    if (rowSpacing_ != 0) filer->writeDouble(45, rowSpacing_);
    zun::cad::WriteNormal(filer, normal_);
    return filer->filerStatus();
}

// ---------------------------------------------------------------------------------------------
// Hatch: the boundary's points are the (10, 20) pairs of the boundary paths, between the count
// of paths (91) and the hatch style (75); they are in the hatch's plane.

namespace {

template <typename Visit>
void ForBoundaryPoints(std::vector<DxfGroup>& body, Visit&& visit) {
    bool inPaths = false;
    for (size_t i = 0; i + 1 < body.size(); ++i) {
        if (body[i].code == 91) inPaths = true;
        if (body[i].code == 75) inPaths = false;
        if (inPaths && (body[i].code == 10 || body[i].code == 11) &&
            body[i + 1].code == body[i].code + 10) {
            visit(body[i], body[i + 1]);
            ++i;
        }
    }
}

}  // namespace

Acad::ErrorStatus AcDbHatch::transformBy(const AcGeMatrix3d& m) {
    // Moves within the plane keep the hatch: translations and rotations about its normal with a
    // uniform scale. Other transforms would need the pattern rebuilt.
    const AcGeMatrix3d toWorld = zun::cad::ObjectToWorld(normal_);
    const AcGeMatrix3d inPlane = zun::cad::WorldToObject(normal_) * m * toWorld;
    if (!m.isUniScaledOrtho() || std::fabs(inPlane.entry[2][0]) > 1e-12 ||
        std::fabs(inPlane.entry[2][1]) > 1e-12 || m.det() < 0) {
        return Acad::eNotApplicable;
    }
    if (!assertWriteEnabled()) return Acad::eNotOpenForWrite;
    const double s = m.scale();
    ForBoundaryPoints(body_, [&](DxfGroup& gx, DxfGroup& gy) {
        AcGePoint3d p(gx.asDouble(), gy.asDouble(), 0);
        p.transformBy(inPlane);
        gx.value = AcDbDxfFiler::FormatDouble(p.x);
        gy.value = AcDbDxfFiler::FormatDouble(p.y);
    });
    bool inPaths = false;
    for (DxfGroup& g : body_) {
        if (g.code == 91) inPaths = true;
        if (g.code == 75) inPaths = false;
        if (inPaths && g.code == 40) g.value = AcDbDxfFiler::FormatDouble(g.asDouble() * s);
        if (g.code == 30) {
            elevation_ = AcGePoint3d(0, 0, g.asDouble()).transformBy(inPlane).z;
            g.value = AcDbDxfFiler::FormatDouble(elevation_);
        }
    }
    return Acad::eOk;
}

Acad::ErrorStatus AcDbHatch::getGeomExtents(AcDbExtents& extents) const {
    std::vector<AcGePoint3dArray> strokes;
    zunStrokes(strokes, 0);
    AcDbExtents out;
    for (const auto& s : strokes) {
        for (const AcGePoint3d& p : s) out.addPoint(p);
    }
    if (out.isEmpty()) return Acad::eInvalidExtents;
    extents = out;
    return Acad::eOk;
}

void AcDbHatch::zunStrokes(std::vector<AcGePoint3dArray>& strokes, double) const {
    const AcGeMatrix3d toWorld = zun::cad::ObjectToWorld(normal_);
    AcGePoint3dArray points;
    auto& body = const_cast<std::vector<DxfGroup>&>(body_);
    ForBoundaryPoints(body, [&](DxfGroup& gx, DxfGroup& gy) {
        points.append(AcGePoint3d(gx.asDouble(), gy.asDouble(), elevation_).transformBy(toWorld));
    });
    if (!points.isEmpty()) strokes.push_back(points);
}

Acad::ErrorStatus AcDbHatch::dxfInFields(AcDbDxfFiler* filer) {
    AcDbEntity::dxfInFields(filer);
    body_.assign(filer->rest(), filer->end());
    for (const DxfGroup& g : body_) {
        if (g.code == 2 && pattern_.empty()) pattern_ = g.asWide();
        if (g.code == 70) solid_ = solid_ || g.asInt() == 1;
        if (g.code == 30) elevation_ = g.asDouble();
        if (g.code == 210) normal_.x = g.asDouble();
        if (g.code == 220) normal_.y = g.asDouble();
        if (g.code == 230) normal_.z = g.asDouble();
        if (g.code == 91 && loops_ == 0) loops_ = g.asInt();
    }
    if (normal_.isZeroLength()) normal_ = AcGeVector3d::kZAxis;
    return filer->filerStatus();
}

Acad::ErrorStatus AcDbHatch::dxfOutFields(AcDbDxfFiler* filer) const {
    AcDbEntity::dxfOutFields(filer);
    for (const DxfGroup& g : body_) filer->writeRaw(g);
    return filer->filerStatus();
}
