// Image entities in the drawing; see image_entities.h.
#include "image/image_entities.h"

#include <cmath>

#include "platform/cad/database_image.h"
#include "platform/cad/database_tables.h"
#include "platform/cad/editor.h"
#include "shell/database_helpers.h"
#include "shell/prompt_table.h"
#include "support/qova_prompts.h"

namespace {

// The status of an append without a working database.
constexpr Acad::ErrorStatus kNoWorkingDatabase = static_cast<Acad::ErrorStatus>(124);

// A diagnostic of these helpers: the prompt on a line of its own, after `indent` blanks.
void PrintDiagnostic(int32_t prompt, const wchar_t* indent = L" ") {
    acutPrintf(L"%s%s\n", indent, GetPrompt(prompt));
}

}  // namespace

int32_t GetImageOrigin(AcDbObjectId entityId, AcGePoint3d* origin) {
    *origin = AcGePoint3d(0, 0, 0);
    AcDbObjectPointer<AcDbRasterImage> entity(entityId, AcDb::kForRead);
    if (!entity) {
        acutPrintf(L"  %s\n", FormatPrompt(prompt::kCannotOpenImageStatus,
                                           acadErrorStatusText(entity.openStatus()))
                                  .c_str());
        return 0;
    }
    AcGeVector3d u, v;
    entity->getOrientation(*origin, u, v);
    return 1;
}

int32_t IsmEraseObject(AcDbObjectId id) {
    AcDbObjectPointer<AcDbObject> object(id, AcDb::kForWrite, true);
    if (!object) {
        acutPrintf(L"%s\n", acadErrorStatusText(object.openStatus()));
        PrintDiagnostic(prompt::kCannotOpenObjectToErase);
        return 0;
    }
    const Acad::ErrorStatus erased = object->isErased() ? Acad::eOk : object->erase();
    if (erased != Acad::eOk) acutPrintf(L"%s\n", acadErrorStatusText(erased));
    return erased == Acad::eOk ? 1 : 0;
}

Acad::ErrorStatus AppendEntityToSpace(AcDbEntity* entity, int32_t paper, AcDbObjectId* id) {
    AcDbDatabase* database = GetWorkingDatabase();
    if (!database) return kNoWorkingDatabase;
    AcDbObjectId spaceId;
    {
        AcDbObjectPointer<AcDbBlockTable> table(database->blockTableId(), AcDb::kForRead);
        if (!table) return table.openStatus();
        const Acad::ErrorStatus found =
            table->getAt(paper ? ACDB_PAPER_SPACE : ACDB_MODEL_SPACE, spaceId);
        if (found != Acad::eOk) return found;
    }
    AcDbObjectPointer<AcDbBlockTableRecord> space(spaceId, AcDb::kForWrite);
    if (!space) return space.openStatus();
    AcDbObjectId appended;
    const Acad::ErrorStatus status = space->appendAcDbEntity(appended, entity);
    if (status == Acad::eOk && id) *id = appended;
    return status;
}

int32_t SetImageEntityGeometry(AcDbObjectId entityId, const double origin[2], const double scale[2],
                               double angle) {
    AcDbObjectPointer<AcDbRasterImage> entity(entityId, AcDb::kForWrite, true);
    if (!entity) {
        PrintDiagnostic(prompt::kCannotOpenImageToChange);
        return 0;
    }
    AcGePoint3d oldOrigin;
    AcGeVector3d u, v;
    entity->getOrientation(oldOrigin, u, v);
    // Each side is scaled along itself: the factors are those of the image's columns and rows,
    // which for a rotated entity are not the drawing's axes.
    AcGeVector3d newU(u.x * scale[0], u.y * scale[0], 0);
    AcGeVector3d newV(v.x * scale[1], v.y * scale[1], 0);
    if (angle != 0) {
        const double c = std::cos(angle), s = std::sin(angle);
        newU = AcGeVector3d(newU.x * c - newU.y * s, newU.x * s + newU.y * c, 0);
        newV = AcGeVector3d(newV.x * c - newV.y * s, newV.x * s + newV.y * c, 0);
    }
    const bool accepted = entity->setOrientation(AcGePoint3d(origin[0], origin[1], 0), newU, newV);
    if (!accepted) acutPrintf(L" %s  \n", GetPrompt(prompt::kCannotModifyImageDimensions));
    return accepted ? 1 : 0;
}

bool SetImageTransparent(AcDbObjectId entityId) {
    AcDbObjectPointer<AcDbRasterImage> entity(entityId, AcDb::kForWrite, true);
    if (!entity) {
        PrintDiagnostic(prompt::kCannotOpenMainImageToChange);
        return false;
    }
    entity->setDisplayOpt(AcDbRasterImage::kTransparent, true);
    entity->setShowClipped(false);
    return true;
}

int32_t CopyImageAttributesToClone(AcDbObjectId cloneId, AcDbObjectId mainId) {
    AcGePoint3d origin;
    AcGeVector3d u, v;
    {
        AcDbObjectPointer<AcDbRasterImage> main(mainId, AcDb::kForRead, true);
        if (!main) {
            PrintDiagnostic(prompt::kCannotOpenMainImageToRead);
            return 0;
        }
        main->getOrientation(origin, u, v);
    }
    AcDbObjectPointer<AcDbRasterImage> clone(cloneId, AcDb::kForWrite, true);
    if (!clone) {
        PrintDiagnostic(prompt::kCannotOpenCloneImage);
        return 0;
    }
    clone->setDisplayOpt(AcDbRasterImage::kTransparent, true);
    clone->setShowClipped(false);
    if (!clone->setOrientation(origin, u, v))
        acutPrintf(L" %s  \n", GetPrompt(prompt::kCannotSetPickImageAttributes));
    return 1;
}

int32_t SetRasterImageQuality(int32_t argument) {
    AcDbRasterVariables* variables = AcDbRasterVariables::openRasterVariables(AcDb::kForWrite);
    if (!variables) {
        PrintDiagnostic(prompt::kRasterVariablesNotWritable, L"");
        PrintDiagnostic(prompt::kRasterVariablesModule, L"");
        return 0;
    }
    variables->setImageQuality(argument == 1 ? AcDbRasterVariables::kImageQualityDraft
                                             : AcDbRasterVariables::kImageQualityHigh);
    variables->close();
    return 1;
}
