// The temporary outline of polygon and fence picks; see temporary_outline.h.
#include "shell/temporary_outline.h"

#include "platform/cad/editor.h"
#include "shell/database_helpers.h"
#include "shell/pixel_coordinates.h"

namespace {

AcGeVector3d VectorVariable(AcDbDatabase* database, const ACHAR* name, const AcGeVector3d& none) {
    resbuf* value = nullptr;
    AcGeVector3d vector = none;
    if (database->getSysVar(name, value) == Acad::eOk && value &&
        (value->restype == RT3DPOINT || value->restype == RTPOINT))
        vector =
            AcGeVector3d(value->resval.rpoint[0], value->resval.rpoint[1], value->resval.rpoint[2]);
    acutRelRb(value);
    return vector;
}

void CloseOrAbort(AcDbObject* object, const ACHAR* message) {
    if (object->close() != Acad::eOk) acrx_abort(L"%s", message);
}

}  // namespace

TemporaryOutlineState& TemporaryOutline() {
    static TemporaryOutlineState state;
    return state;
}

int32_t AddTemporaryOutlinePoint(double pixelX, double pixelY) {
    TemporaryOutlineState& outline = TemporaryOutline();
    gPoint point{pixelX, pixelY};
    PixelToUcs(&point);
    if (outline.count >= kOutlineSlots) return outline.count;
    if (outline.count > 0) AddTemporaryLine(outline.last, point);
    outline.last = point;
    return ++outline.count;
}

void AddTemporaryLine(const gPoint& from, const gPoint& to) {
    TemporaryOutlineState& outline = TemporaryOutline();
    AcDbDatabase* database = GetWorkingDatabase();
    if (!database || outline.count < 0 || outline.count >= kOutlineSlots) return;
    AcGeVector3d normal;
    GetPaperSpaceUcsNormal(database, &normal);
    auto* line = new AcDbLine(AcGePoint3d(from.x, from.y, 0.0), AcGePoint3d(to.x, to.y, 0.0));
    line->setDatabaseDefaults(database);
    line->setNormal(normal);
    AcDbBlockTable* table = nullptr;
    if (database->getBlockTable(table, AcDb::kForRead) != Acad::eOk) {
        acutPrintf(L"Unable to open block table.\n");
        delete line;
        return;
    }
    AcDbBlockTableRecord* space = nullptr;
    if (table->getAt(L"*Model_Space", space, AcDb::kForWrite) != Acad::eOk) {
        acutPrintf(L"Unable to open model space block.\n");
        CloseOrAbort(table, L"Unable to close block table.\n");
        delete line;
        return;
    }
    CloseOrAbort(table, L"Unable to close block table.\n");
    AcDbObjectId id;
    if (space->appendAcDbEntity(id, line) != Acad::eOk) {
        acutPrintf(L"Unable to append entity.\n");
        CloseOrAbort(space, L"Unable to close database record.\n");
        delete line;
        return;
    }
    CloseOrAbort(line, L"Unable to close entity.\n");
    CloseOrAbort(space, L"Unable to close database record.\n");
    outline.lines[static_cast<size_t>(outline.count)] = id;
}

void EraseTemporaryOutline() {
    TemporaryOutlineState& outline = TemporaryOutline();
    for (int32_t i = outline.count - 1; i >= 1; --i) {
        if (i >= kOutlineSlots) continue;
        AcDbObjectId& id = outline.lines[static_cast<size_t>(i)];
        AcDbEntity* line = nullptr;
        if (!id.isNull() && acdbOpenAcDbEntity(line, id, AcDb::kForWrite) == Acad::eOk) {
            line->erase();
            CloseOrAbort(line, L"Unable to close database record.\n");
        }
        id = AcDbObjectId();
    }
    outline.count = 0;
}

void GetPaperSpaceUcsNormal(AcDbDatabase* database, AcGeVector3d* normal) {
    const AcGeVector3d x = VectorVariable(database, L"PUCSXDIR", AcGeVector3d::kXAxis);
    const AcGeVector3d y = VectorVariable(database, L"PUCSYDIR", AcGeVector3d::kYAxis);
    AcGeVector3d n = x.crossProduct(y);
    if (n.isZeroLength()) n = AcGeVector3d::kZAxis;
    *normal = n.normal();
}
