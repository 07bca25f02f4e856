// The host's EXPLODE: each selected entity is replaced by the pieces its class's explode makes
// (a block reference by its block's entities, paragraph text by single-line texts, and so on).
// The pieces go into the block that owned the entity, after its last entity, in the order the
// explode gave them; the entity is then erased. An entity whose class cannot be exploded stays
// and is reported.
#pragma once

#include "platform/cad/database.h"

namespace zun::cad {

// Explodes the entities; prints when none of them could be.
void ExplodeEntities(const AcDbObjectIdArray& ids);

}  // namespace zun::cad
