// Finding entities where the user points: the entity nearest to a picked point within the pick
// box, and the entities inside (window) or touching (crossing) a rectangle of the user
// coordinate system. Entities are measured by the strokes they are drawn with; one without
// strokes (a point, a text) by its extents. The pick box is PICKBOX screen pixels of a screen of
// kScreenRows rows showing the current view, so it grows with the drawing.
//
// The view is what a zoom to extents shows: the extents of everything in model space (an
// attached image among them), centred on a screen of kScreenColumns x kScreenRows and as high
// as the extents need to fit it; a drawing with no extents shows its limits. It follows every
// change of the extents.
#pragma once

#include "platform/cad/database.h"
#include "platform/cad/database_resbuf.h"

namespace zun::cad {

inline constexpr double kScreenRows = 600;
inline constexpr double kScreenColumns = kScreenRows * 4 / 3;

struct DrawingView {
    AcGePoint3d centre;  // world coordinates
    double height = 0;   // drawing units
};
// The view of the working database.
DrawingView CurrentView();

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
