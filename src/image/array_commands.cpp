// GARRAY: copies of the selection in rows and columns, or about a centre.
//
// The steps reach the toolkit in pixels: the column spacing is the x step; the row spacing,
// measured up the drawing, is the negated y step because pixel rows run down. A polar array's
// step is the angle between items, in radians, counter-clockwise in the drawing.
#include <cmath>
#include <numbers>

#include "image/array_commands.h"
#include "image/array_dialog.h"
#include "image/drawing_bridge.h"
#include "image/image_commands_common.h"
#include "image/loaded_images.h"
#include "image/pick_definition.h"
#include "image/raster_commands.h"
#include "image/raster_selection.h"
#include "shell/command_input.h"
#include "shell/command_line_output.h"
#include "shell/error_report.h"
#include "shell/host_version.h"
#include "shell/keyword_tables.h"
#include "shell/pixel_coordinates.h"
#include "shell/prompt_table.h"
#include "shell/region_inputs.h"
#include "shell/settings.h"
#include "support/qova_prompts.h"
#include "toolkit/kestrix/edit/raster_edit.h"

namespace {

constexpr int32_t kRectangular = 0;
constexpr int32_t kPolar = 1;
constexpr double kFullTurnDegrees = 360.0;

struct ArrayState {
    int32_t lastType = kRectangular;
};

ArrayState& Arrays() {
    static ArrayState state;
    return state;
}

int32_t RefuseArray() {
    IsmEndClone();
    RasterEdit(REDIT_CANCEL, nullptr);
    return 0;
}

// The array operation itself; a failure is reported and the body still counts the command as
// run only when the array was made.
int32_t RunArray(int32_t op, void* packet) {
    IsmEndClone();
    const int32_t status = RasterEdit(op, packet);
    if (status != REDIT_OK) {
        ReportError(status);
        return 0;
    }
    return 1;
}

// The cell-or-distances answer: column and row spacing in drawing units. A picked cell gives its
// x extent as the column spacing and its y extent as the row spacing; typed values give the row
// spacing first (prompt 520) and the column spacing second.
bool AskSpacing(double* columnSpacing, double* rowSpacing) {
    CommandInput().InputTextBuffer[0] = L'\0';
    double first = 0.0;
    double second = 0.0;
    if (!GetSizeByCornerOrValue(GetPrompt(prompt::kArrayRowSpacing),
                                GetPrompt(prompt::kArrayOtherCorner),
                                GetPrompt(prompt::kArrayColumnSpacing), &first, &second))
        return false;
    const bool typed = InputText()[0] != L'\0';
    *columnSpacing = typed ? second : first;
    *rowSpacing = typed ? first : second;
    return true;
}

int32_t RectangularArray() {
    int32_t rows = 1;
    int32_t columns = 1;
    if (!GetIntegerValue(kNoZero | kNoNegative, GetPrompt(prompt::kArrayRows), &rows) ||
        !GetIntegerValue(kNoZero | kNoNegative, GetPrompt(prompt::kArrayColumns), &columns))
        return RefuseArray();
    if (rows == 1 && columns == 1) {
        MessageLine(GetPrompt(prompt::kArrayNothingToDo));
        return RefuseArray();
    }
    double columnSpacing = 0.0;
    double rowSpacing = 0.0;
    if (rows == 1) {
        if (!GetDistanceValue(GetPrompt(prompt::kArrayColumnSpacing), nullptr, &columnSpacing))
            return RefuseArray();
    } else if (columns == 1) {
        if (!GetDistanceValue(GetPrompt(prompt::kArrayRowSpacing), nullptr, &rowSpacing))
            return RefuseArray();
    } else if (!AskSpacing(&columnSpacing, &rowSpacing)) {
        return RefuseArray();
    }
    reditRectArray packet;
    packet.columns = columns;
    packet.rows = rows;
    packet.xStep = ModelToPixelDistance(columnSpacing);
    packet.yStep = -ModelToPixelDistance(rowSpacing);
    if (!RunArray(REDIT_RECT_ARRAY, &packet)) return 0;
    Arrays().lastType = kRectangular;
    return 1;
}

int32_t PolarArray() {
    gPoint centre{0.0, 0.0};
    if (!GetPointWithDefault(GetPrompt(prompt::kArrayCentre), &centre)) return RefuseArray();
    int32_t items = 0;
    if (!GetIntegerValue(kNoZero | kNoNegative, GetPrompt(prompt::kArrayItems), &items))
        return RefuseArray();
    PolarArrayPlan plan;
    if (items == 0) {
        double fill = kFullTurnDegrees;
        double between = 0.0;
        if (!GetRealValueSimple(kNoZero, GetPrompt(prompt::kArrayFill), &fill) &&
            GetInputStatus() != kInputEmpty)
            return RefuseArray();
        if (!GetRealValueSimple(kNoZero | kNoNegative, GetPrompt(prompt::kArrayAngleBetween),
                                &between))
            return RefuseArray();
        plan = PlanPolarArrayByStep(fill, between);
    } else {
        double fill = kFullTurnDegrees;
        if (!GetRealValueSimple(0, GetPrompt(prompt::kArrayFill), &fill) &&
            GetInputStatus() != kInputEmpty)
            return RefuseArray();
        double between = 0.0;
        if (fill == 0.0 &&
            !GetRealValueSimple(kNoZero, GetPrompt(prompt::kArrayAngleBetweenItems), &between))
            return RefuseArray();
        plan = PlanPolarArrayByCount(items, fill, between);
        if (plan.items == 0) {
            MessageLine(GetPrompt(prompt::kArrayNothingToDo));
            return RefuseArray();
        }
    }
    const int32_t rotate = AskYesNo(GetPrompt(prompt::kArrayRotateAsk), 1);
    if (rotate < 0) return RefuseArray();
    reditPolarArray packet;
    packet.items = plan.items;
    packet.basePoint = ToPixel(centre);
    packet.angle = plan.stepDegrees * std::numbers::pi / 180.0;
    packet.rotate = rotate;
    if (rotate == 0) {
        gPoint base{0.0, 0.0};
        if (!GetPointWithDefault(GetPrompt(prompt::kArrayBasePoint), &base)) return RefuseArray();
        packet.dataPoint = ToPixel(base);
    }
    if (!RunArray(REDIT_POLAR_ARRAY, &packet)) return 0;
    Arrays().lastType = kPolar;
    return 1;
}

// The dialog path: the record keeps what the user set from one use to the next.
zun::ui::ArrayDialogRecord& DialogRecord() {
    static zun::ui::ArrayDialogRecord record;
    return record;
}

int32_t RunArrayDialogPath() {
    zun::ui::ArrayDialogRecord& record = DialogRecord();
    for (;;) {
        if (!zun::ui::RunArrayDialog(&record)) {
            ReportSystemError(record.errorCode);
            return RefuseArray();
        }
        if (record.pickRequest != 1) break;
        double columnSpacing = 0.0;
        double rowSpacing = 0.0;
        if (AskSpacing(&columnSpacing, &rowSpacing)) {
            record.columnSpacing = columnSpacing;
            record.rowSpacing = rowSpacing;
        }
    }
    if (record.rectangular != 0) {
        reditRectArray packet;
        packet.columns = record.columns;
        packet.rows = record.rows;
        packet.xStep = ModelToPixelDistance(record.columnSpacing);
        packet.yStep = -ModelToPixelDistance(record.rowSpacing);
        return RunArray(REDIT_RECT_ARRAY, &packet);
    }
    gPoint centre{0.0, 0.0};
    if (!GetPointWithDefault(GetPrompt(prompt::kArrayCentre), &centre)) return RefuseArray();
    const PolarArrayPlan plan = PlanPolarArrayByCount(record.items, record.fill, 0.0);
    reditPolarArray packet;
    // A single item makes no copies.
    packet.items = plan.items == 0 ? 1 : plan.items;
    packet.basePoint = ToPixel(centre);
    packet.angle = plan.stepDegrees * std::numbers::pi / 180.0;
    packet.rotate = record.rotate != 0 ? 1 : 0;
    if (packet.rotate == 0) {
        gPoint base{0.0, 0.0};
        if (!GetPointWithDefault(GetPrompt(prompt::kArrayBasePoint), &base)) return RefuseArray();
        packet.dataPoint = ToPixel(base);
    }
    return RunArray(REDIT_POLAR_ARRAY, &packet);
}

// Both bodies pick the raster to copy first; a refused pick cancels it.
int32_t SelectArraySource() {
    return SelectRasterObjects(1, &CurrentSettings().selectionOption,
                               GetPrompt(prompt::kSelectKeywords), 0);
}

}  // namespace

int32_t CmdArrayDialog() {
    if (!CheckImageReady(CurrentSettings())) return 0;
    if (!SelectArraySource()) return RefuseArray();
    return RunArrayDialogPath();
}

int32_t CmdArray() {
    if (!CheckImageReady(CurrentSettings())) return 0;
    const int32_t flags = GetDialogSysvarFlags();
    SetDialogsEnabledFlag(flags);
    if (HostVersion() > kLastHostWithoutBoxes && (flags & 1) != 0) return CmdArrayDialog();
    if (!SelectArraySource()) return RefuseArray();
    int32_t type = Arrays().lastType;
    const std::wstring question = FormatPrompt(
        prompt::kArrayTypeAsk,
        GetPrompt(type == kRectangular ? prompt::kArrayRectangularWord : prompt::kArrayPolarWord));
    if (!AskKeyword(Keywords().array, GetPrompt(prompt::kArrayTypeKeywords), question.c_str(),
                    &type))
        return RefuseArray();
    return type == kPolar ? PolarArray() : RectangularArray();
}
