// GARRAY: the planning of a polar array, kept apart so that it can be checked on its own, and the
// body that sets an array up through the array dialog.
#pragma once

#include <cstdint>

struct PolarArrayPlan {
    int32_t items = 0;         // 0: no array (a single item with an angle to fill)
    double stepDegrees = 0.0;  // the angle between items; negative turns clockwise
};

// By the angle to fill and the angle between items: as many items as fit, one more when the
// last lands exactly on the end of a fill short of a whole turn.
PolarArrayPlan PlanPolarArrayByStep(double fill, double between);
// By the item count and the angle to fill (0: the angle between items is given).
PolarArrayPlan PlanPolarArrayByCount(int32_t items, double fill, double between);

// GARRAY through the array dialog: picks the raster, then the dialog sets up the array (asking
// for spacings by the cursor when the dialog requests it).
int32_t CmdArrayDialog();
