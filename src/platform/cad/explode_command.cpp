// EXPLODE: the explode of each entity's class, and the swap of the entity for its pieces in its
// owner block.
#include "platform/cad/explode_command.h"

#include <string>

#include "platform/cad/database.h"
#include "platform/cad/database_resbuf.h"
#include "platform/cad/editor_output.h"

namespace zun::cad {
namespace {

void DeletePieces(AcDbVoidPtrArray& pieces, int32_t from) {
    for (int32_t i = from; i < pieces.length(); ++i) delete static_cast<AcDbEntity*>(pieces[i]);
}

// Appends the pieces to the owner block; false (nothing appended beyond what was) on failure.
bool AppendPieces(AcDbObjectId ownerId, AcDbVoidPtrArray& pieces) {
    AcDbObject* owner = nullptr;
    if (acdbOpenObject(owner, ownerId, AcDb::kForWrite) != Acad::eOk) return false;
    auto* block = AcDbBlockTableRecord::cast(owner);
    if (!block) {
        owner->close();
        return false;
    }
    for (int32_t i = 0; i < pieces.length(); ++i) {
        auto* piece = static_cast<AcDbEntity*>(pieces[i]);
        if (block->appendAcDbEntity(piece) != Acad::eOk) {
            DeletePieces(pieces, i);
            block->close();
            return false;
        }
        piece->close();
    }
    block->close();
    return true;
}

// Explodes one entity; false when it stays as it was.
bool ExplodeEntity(const AcDbObjectId& id) {
    AcDbEntity* entity = nullptr;
    if (acdbOpenObject(entity, id, AcDb::kForWrite) != Acad::eOk) return false;
    AcDbVoidPtrArray pieces;
    const Acad::ErrorStatus status = entity->explode(pieces);
    if (status != Acad::eOk) {
        DeletePieces(pieces, 0);
        acutPrintf(L"\nCannot explode %s: %s", entity->isA()->name(), acadErrorStatusText(status));
        entity->close();
        return false;
    }
    const AcDbObjectId owner = entity->ownerId();
    if (!AppendPieces(owner, pieces)) {
        acutPrintf(L"\nCannot add the pieces of %s", entity->isA()->name());
        entity->close();
        return false;
    }
    entity->erase();
    entity->close();
    return true;
}

}  // namespace

void ExplodeEntities(const AcDbObjectIdArray& ids) {
    int32_t done = 0;
    for (const AcDbObjectId& id : ids) done += ExplodeEntity(id) ? 1 : 0;
    if (done == 0) acutPrintf(L"\nNothing was exploded.");
}

}  // namespace zun::cad
