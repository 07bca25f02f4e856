// What every entity shares: layer, colour, linetype, line weight and visibility, the entity's
// common part of the DXF record, copies, and the defaults of transforming, measuring, exploding
// and drawing that the kinds of entity refine. Curves get their extents and strokes from their
// parameter range, sampled finely enough for the tolerance asked.
#include <algorithm>
#include <cmath>
#include <cstring>

#include "platform/cad/database_internal.h"

using zun::cad::DxfGroup;

AcDbObjectId AcDbEntity::layerId() const {
    AcDbDatabase* db = database();
    if (!db) db = acdbHostApplicationServices()->workingDatabase();
    return db ? zun::cad::FindRecord(db->layerTableId(), layer_) : AcDbObjectId();
}

Acad::ErrorStatus AcDbEntity::setLayer(const ACHAR* name, bool) {
    if (!name || !*name) return Acad::eInvalidInput;
    if (!assertWriteEnabled()) return Acad::eNotOpenForWrite;
    layer_ = name;
    if (AcDbDatabase* db = database()) zun::cad::EnsureLayer(db, layer_);
    return Acad::eOk;
}

Acad::ErrorStatus AcDbEntity::setLayer(AcDbObjectId layer, bool) {
    auto* record = layer.slot() && layer.slot()->object
                       ? AcDbLayerTableRecord::cast(layer.slot()->object.get())
                       : nullptr;
    if (!record) return Acad::eInvalidLayer;
    if (!assertWriteEnabled()) return Acad::eNotOpenForWrite;
    layer_ = record->getName();
    return Acad::eOk;
}

Acad::ErrorStatus AcDbEntity::setColor(const AcCmColor& color, bool) {
    if (!assertWriteEnabled()) return Acad::eNotOpenForWrite;
    color_ = color;
    // A true colour kept from the file no longer applies.
    commonExtras_.erase(
        std::remove_if(commonExtras_.begin(), commonExtras_.end(),
                       [](const DxfGroup& g) { return g.code == 420 || g.code == 430; }),
        commonExtras_.end());
    return Acad::eOk;
}

Acad::ErrorStatus AcDbEntity::setColorIndex(int16_t index, bool doSubents) {
    AcCmColor color;
    if (color.setColorIndex(index) != Acad::eOk) return Acad::eInvalidInput;
    return setColor(color, doSubents);
}

AcDbObjectId AcDbEntity::linetypeId() const {
    AcDbDatabase* db = database();
    if (!db) db = acdbHostApplicationServices()->workingDatabase();
    return db ? zun::cad::FindRecord(db->linetypeTableId(), linetype_) : AcDbObjectId();
}

Acad::ErrorStatus AcDbEntity::setLinetype(const ACHAR* name, bool) {
    if (!name || !*name) return Acad::eInvalidInput;
    if (!assertWriteEnabled()) return Acad::eNotOpenForWrite;
    linetype_ = name;
    return Acad::eOk;
}

Acad::ErrorStatus AcDbEntity::setLinetype(AcDbObjectId linetype, bool) {
    auto* record = linetype.slot() && linetype.slot()->object
                       ? AcDbLinetypeTableRecord::cast(linetype.slot()->object.get())
                       : nullptr;
    if (!record) return Acad::eInvalidInput;
    if (!assertWriteEnabled()) return Acad::eNotOpenForWrite;
    linetype_ = record->getName();
    return Acad::eOk;
}

Acad::ErrorStatus AcDbEntity::setLinetypeScale(double scale, bool) {
    if (!(scale > 0)) return Acad::eInvalidInput;
    if (!assertWriteEnabled()) return Acad::eNotOpenForWrite;
    linetypeScale_ = scale;
    return Acad::eOk;
}

Acad::ErrorStatus AcDbEntity::setLineWeight(AcDb::LineWeight weight, bool) {
    if (!assertWriteEnabled()) return Acad::eNotOpenForWrite;
    lineWeight_ = weight;
    return Acad::eOk;
}

Acad::ErrorStatus AcDbEntity::setVisibility(AcDb::Visibility visibility, bool) {
    if (!assertWriteEnabled()) return Acad::eNotOpenForWrite;
    visible_ = visibility == AcDb::kVisible;
    return Acad::eOk;
}

void AcDbEntity::setDatabaseDefaults(AcDbDatabase* database) {
    if (!database) database = acdbHostApplicationServices()->workingDatabase();
    if (!database || !assertWriteEnabled()) return;
    zun::cad::DatabaseState& state = database->zunState();
    if (const zun::cad::HeaderVariable* v = state.FindHeader("CLAYER"); v && !v->groups.empty()) {
        layer_ = v->groups[0].asWide();
    }
    if (const zun::cad::HeaderVariable* v = state.FindHeader("CELTYPE"); v && !v->groups.empty()) {
        linetype_ = v->groups[0].asWide();
    }
    if (const zun::cad::HeaderVariable* v = state.FindHeader("CECOLOR"); v && !v->groups.empty()) {
        color_.setColorIndex(static_cast<int16_t>(v->groups[0].asInt()));
    }
    if (const zun::cad::HeaderVariable* v = state.FindHeader("CELTSCALE");
        v && !v->groups.empty()) {
        linetypeScale_ = v->groups[0].asDouble();
    }
    if (const zun::cad::HeaderVariable* v = state.FindHeader("CELWEIGHT");
        v && !v->groups.empty()) {
        lineWeight_ = AcDb::LineWeight(v->groups[0].asInt());
    }
}

Acad::ErrorStatus AcDbEntity::transformBy(const AcGeMatrix3d&) {
    return Acad::eNotApplicable;
}

Acad::ErrorStatus AcDbEntity::getTransformedCopy(const AcGeMatrix3d& transform,
                                                 AcDbEntity*& copy) const {
    copy = zunClone();
    if (!copy) return Acad::eOutOfMemory;
    const Acad::ErrorStatus status = copy->transformBy(transform);
    if (status != Acad::eOk) {
        delete copy;
        copy = nullptr;
    }
    return status;
}

Acad::ErrorStatus AcDbEntity::getGeomExtents(AcDbExtents& extents) const {
    std::vector<AcGePoint3dArray> strokes;
    zunStrokes(strokes, 0);
    AcDbExtents out;
    for (const auto& stroke : strokes) {
        for (const AcGePoint3d& p : stroke) out.addPoint(p);
    }
    if (out.isEmpty()) return Acad::eInvalidExtents;
    extents = out;
    return Acad::eOk;
}

Acad::ErrorStatus AcDbEntity::explode(AcDbVoidPtrArray&) const {
    return Acad::eNotApplicable;
}

void AcDbEntity::zunStrokes(std::vector<AcGePoint3dArray>&, double) const {}

// A copy through the entity's own DXF fields: what it writes, a fresh entity of its class reads.
AcDbEntity* AcDbEntity::zunClone() const {
    AcRxObject* made = isA()->create();
    auto* copy = AcDbEntity::cast(made);
    if (!copy) {
        delete made;
        return nullptr;
    }
    AcDbDxfFiler out(database() ? database()->zunState().version : AcDb::kDHL_CURRENT, 17);
    dxfOutFields(&out);
    const auto& groups = out.output();
    AcDbDxfFiler in(groups.data(), groups.data() + groups.size(), out.dwgVersion());
    copy->dxfInFields(&in);
    copy->zunXDataForWrite() = zunXData();
    if (const auto* unknown = zun::cad::UnknownEntity::cast(this)) {
        static_cast<zun::cad::UnknownEntity*>(copy)->setTypeName(unknown->typeName());
    }
    return copy;
}

Acad::ErrorStatus AcDbEntity::dxfInFields(AcDbDxfFiler* filer) {
    // With subclass markers the common part is the AcDbEntity segment; without, the groups are
    // mixed with the kind's own, which then read past these.
    bool inSegment = false, markers = false;
    commonExtras_.clear();
    const DxfGroup* start = filer->rest();
    while (const DxfGroup* g = filer->next()) {
        if (g->code == 100) {
            markers = true;
            if (g->value == "AcDbEntity") {
                inSegment = true;
                continue;
            }
            if (inSegment) {
                filer->pushBack();
                return filer->filerStatus();
            }
            continue;
        }
        if (markers && !inSegment) continue;
        switch (g->code) {
            case 8:
                layer_ = g->asWide();
                break;
            case 6:
                linetype_ = g->asWide();
                break;
            case 62:
                color_.setColorIndex(
                    static_cast<int16_t>(std::clamp(std::abs(g->asInt()), 0, 257)));
                break;
            case 370:
                lineWeight_ = AcDb::LineWeight(g->asInt());
                break;
            case 48:
                linetypeScale_ = g->asDouble();
                break;
            case 60:
                visible_ = g->asInt() == 0;
                break;
            case 67:
                paperSpace_ = g->asInt() == 1;
                break;
            default:
                if (markers) commonExtras_.push_back(*g);
                break;
        }
    }
    // No segment of its own: the kind reads the same groups again from the start.
    if (!inSegment) {
        while (filer->rest() != start) filer->pushBack();
    }
    return filer->filerStatus();
}

Acad::ErrorStatus AcDbEntity::dxfOutFields(AcDbDxfFiler* filer) const {
    filer->writeSubclassMarker("AcDbEntity");
    if (paperSpace_) filer->writeInt16(67, 1);
    for (const DxfGroup& g : commonExtras_) {
        if (g.code == 410) filer->writeRaw(g);
    }
    filer->writeString(8, layer_.c_str());
    if (zun::cad::ToUpperWide(linetype_) != L"BYLAYER") filer->writeString(6, linetype_.c_str());
    if (color_.colorIndex() != 256) filer->writeInt16(62, color_.colorIndex());
    for (const DxfGroup& g : commonExtras_) {
        if (g.code != 410) filer->writeRaw(g);
    }
    if (filer->includesSubclassMarkers() && lineWeight_ != AcDb::kLnWtByLayer) {
        filer->writeInt16(370, static_cast<int16_t>(lineWeight_));
    }
    if (linetypeScale_ != 1.0) filer->writeDouble(48, linetypeScale_);
    if (!visible_) filer->writeInt16(60, 1);
    return filer->filerStatus();
}

// ---------------------------------------------------------------------------------------------
// Curves

Acad::ErrorStatus AcDbCurve::getStartParam(double& param) const {
    param = 0;
    return Acad::eOk;
}
Acad::ErrorStatus AcDbCurve::getEndParam(double& param) const {
    param = 0;
    return Acad::eNotApplicable;
}
Acad::ErrorStatus AcDbCurve::getStartPoint(AcGePoint3d& point) const {
    double p = 0;
    getStartParam(p);
    return getPointAtParam(p, point);
}
Acad::ErrorStatus AcDbCurve::getEndPoint(AcGePoint3d& point) const {
    double p = 0;
    const Acad::ErrorStatus status = getEndParam(p);
    if (status != Acad::eOk) return status;
    return getPointAtParam(p, point);
}
Acad::ErrorStatus AcDbCurve::getPointAtParam(double, AcGePoint3d&) const {
    return Acad::eNotApplicable;
}

// The length along the curve, summed over fine chords.
Acad::ErrorStatus AcDbCurve::getDistAtParam(double param, double& distance) const {
    double start = 0, end = 0;
    getStartParam(start);
    if (getEndParam(end) != Acad::eOk) return Acad::eNotApplicable;
    if (param < start || param > end) return Acad::eInvalidInput;
    constexpr int kSteps = 1024;
    distance = 0;
    AcGePoint3d previous;
    getPointAtParam(start, previous);
    for (int i = 1; i <= kSteps; ++i) {
        AcGePoint3d p;
        getPointAtParam(start + (param - start) * i / kSteps, p);
        distance += p.distanceTo(previous);
        previous = p;
    }
    return Acad::eOk;
}

Acad::ErrorStatus AcDbCurve::getArea(double& area) const {
    std::vector<AcGePoint3dArray> strokes;
    zunStrokes(strokes, 0);
    area = 0;
    if (strokes.empty()) return Acad::eNotApplicable;
    // The shoelace sum of the closed outline, in the plane of the first points.
    const AcGePoint3dArray& s = strokes[0];
    for (int32_t i = 0; i < s.length(); ++i) {
        const AcGePoint3d& a = s[i];
        const AcGePoint3d& b = s[(i + 1) % s.length()];
        area += a.x * b.y - b.x * a.y;
    }
    area = std::fabs(area) / 2;
    return Acad::eOk;
}

void AcDbCurve::zunStrokes(std::vector<AcGePoint3dArray>& strokes, double tolerance) const {
    double start = 0, end = 0;
    getStartParam(start);
    if (getEndParam(end) != Acad::eOk) return;
    // Enough chords that each stays within the tolerance of a curve of this size; the
    // extents use a fine fixed sampling.
    int32_t steps = 256;
    if (tolerance > 0) {
        double length = 0;
        getDistAtParam(end, length);
        steps = std::clamp(static_cast<int32_t>(std::sqrt(length / tolerance) * 2), 8, 4096);
    }
    AcGePoint3dArray points;
    for (int32_t i = 0; i <= steps; ++i) {
        AcGePoint3d p;
        if (getPointAtParam(start + (end - start) * i / steps, p) == Acad::eOk) points.append(p);
    }
    strokes.push_back(points);
}

Acad::ErrorStatus AcDbCurve::getGeomExtents(AcDbExtents& extents) const {
    return AcDbEntity::getGeomExtents(extents);
}

// ---------------------------------------------------------------------------------------------
// Kinds the host does not understand

namespace zun::cad {

Acad::ErrorStatus UnknownEntity::dxfInFields(AcDbDxfFiler* filer) {
    AcDbEntity::dxfInFields(filer);
    body_.assign(filer->rest(), filer->end());
    return filer->filerStatus();
}

Acad::ErrorStatus UnknownEntity::dxfOutFields(AcDbDxfFiler* filer) const {
    AcDbEntity::dxfOutFields(filer);
    for (const DxfGroup& g : body_) filer->writeRaw(g);
    return filer->filerStatus();
}

Acad::ErrorStatus UnknownObject::dxfInFields(AcDbDxfFiler* filer) {
    body_.assign(filer->rest(), filer->end());
    return filer->filerStatus();
}

Acad::ErrorStatus UnknownObject::dxfOutFields(AcDbDxfFiler* filer) const {
    for (const DxfGroup& g : body_) filer->writeRaw(g);
    return filer->filerStatus();
}

}  // namespace zun::cad
