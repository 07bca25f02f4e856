// Finding entities where the user points: the entity nearest to a picked point within the pick
// box, and the entities inside (window) or touching (crossing) a rectangle of the user
// coordinate system. Entities are measured by the strokes they are drawn with; one without
// strokes (a point, a text) by its extents. The pick box is PICKBOX screen pixels of a screen of
// kScreenRows rows showing the drawing's limits, so it grows with the drawing.
#pragma once

#include "platform/cad/database.h"
#include "platform/cad/database_resbuf.h"

namespace zun::cad {

inline constexpr double kScreenRows = 600;

AcGePoint3d UcsToWorld(const AcGePoint3d& point);
AcGePoint3d WorldToUcs(const AcGePoint3d& point);

// Half the side of the pick box, in drawing units.
double PickTolerance();
// The topmost (last drawn) entity of the working database within the pick box of the point
// (world coordinates); null when there is none.
AcDbObjectId PickEntityAt(const AcGePoint3d& world);
// Entities inside (or, with `crossing`, touching) the rectangle of two user-coordinate corners
// that pass the filter, appended to `found`.
void SelectInWindow(const AcGePoint3d& corner1, const AcGePoint3d& corner2, bool crossing,
                    const resbuf* filter, AcDbObjectIdArray& found);

}  // namespace zun::cad
