// The vectorising driver; see vectorize_driver.h.
//
// The settings live in the shell's vectorising options (shared with the settings dialog) and
// the gap distance in the module settings; the two lists of preferred angles are kept here.
// GSMOOTH's default stroke width is the settings' pen width in drawing units; it is stored back
// only when the user gave a new width, so that runs answered with Enter never drift it.
#include "vectorize/vectorize_driver.h"

#include <cmath>
#include <numbers>
#include <string>

#include "image/drawing_bridge.h"
#include "image/loaded_images.h"
#include "image/pick_definition.h"
#include "image/raster_selection.h"
#include "image/whole_image_commands.h"
#include "platform/cad/editor.h"
#include "platform/cad/editor_core.h"
#include "platform/os/text.h"
#include "shell/command_input.h"
#include "shell/command_line_output.h"
#include "shell/database_helpers.h"
#include "shell/dialog_options.h"
#include "shell/entity_builders.h"
#include "shell/error_report.h"
#include "shell/host_version.h"
#include "shell/keyword_tables.h"
#include "shell/pixel_coordinates.h"
#include "shell/prompt_table.h"
#include "shell/region_inputs.h"
#include "shell/settings.h"
#include "shell/vectorize_dialog.h"
#include "support/qova_prompts.h"
#include "toolkit/kestrix/edit/raster_edit.h"
#include "toolkit/r2vtool/r2v_runs.h"
#include "vectorize/vector_output.h"

namespace {

constexpr double kConvertTolerance = 10.0;
constexpr double kLargestValue = 10000.0;
constexpr int32_t kStatusException = 22;
constexpr int32_t kSmoothRunsPerCycle = 10;
constexpr int32_t kDialogHostVersion = 11;
constexpr int32_t kSmoothingBase = 10;
constexpr double kContourWidthMax = 0.16;
constexpr uint8_t kContourUnitsInches = 'I';
constexpr int32_t kMeasureKeyword = 4;
constexpr int32_t kProgressLeast = 0;
constexpr int32_t kProgressGreatest = 100;
// Codes of the stroke width question besides the width modes.
constexpr int32_t kWidthCodeWindow = 0;

struct DriverState {
    PreferredAngleLists angles;
    int32_t smoothRuns = 0;
    double lastTypedAngle = 0.0;
};

DriverState& Driver() {
    static DriverState state;
    return state;
}

VectorizeOptionsState& Options() {
    return VectorizeOptions();
}

double Degrees(double radians) {
    return radians * 180.0 / std::numbers::pi;
}

// A keyword question whose text names the current value; Enter keeps it. 0 on cancel.
int32_t AskChoice(int32_t questionPrompt, int32_t listPrompt,
                  const std::vector<KeywordEntry>& table, int32_t* value) {
    int32_t code = *value;
    if (GetKeyword(table.data(), GetPrompt(listPrompt), GetPrompt(questionPrompt), &code)) {
        if (code != kKeywordNotFound) *value = code;
        return 1;
    }
    return GetInputStatus() == kInputCancelled ? 0 : 1;
}

// A yes/no question with one text for each current value.
int32_t AskYesNo(int32_t onPrompt, int32_t offPrompt, int32_t* value) {
    return AskChoice(*value ? onPrompt : offPrompt, prompt::kYesNoKeywordList,
                     Keywords().YesNoKeywords, value);
}

void AppendLimited(std::vector<PreferredAngle>& list, const std::vector<PreferredAngle>& fresh) {
    for (const PreferredAngle& entry : fresh) {
        if (list.size() >= kPreferredAngleLimit) break;
        list.push_back(entry);
    }
}

// A point of the user coordinate system in pixels.
gPoint PixelOf(const ads_point point) {
    gPoint pixel{point[0], point[1]};
    UcsToPixel(&pixel);
    return pixel;
}

// The distance of a preferred angle, drawing units asked, pixels kept; the host's result.
int32_t AskDistanceInPixels(double* distance) {
    double units = 0.0;
    StartQuestion(RSG_NONULL | RSG_NONEG, nullptr);
    const int32_t status = acedGetDist(nullptr, GetPrompt(prompt::kAskAngleDistance), &units);
    if (status == RTNORM) *distance = ModelToPixelDistance(units);
    return status;
}

int32_t PickLines() {
    std::vector<PreferredAngle> fresh;
    for (;;) {
        gPoint mid;
        double angle = 0.0;
        const int32_t result = PickLineAngle(&mid, &angle);
        if (result == RTCAN) return -1;
        if (result != RTNORM) break;
        GetRealValueSimple(0, FormatQuestion(GetPrompt(prompt::kRetypeLineAngle), angle), &angle);
        double distance = 0.0;
        if (!AskVectorDistance(&distance) || distance == 0.0) continue;
        fresh.push_back({mid, {angle * std::numbers::pi / 180.0, distance}});
    }
    AppendLimited(Driver().angles.picked, fresh);
    return 2;
}

int32_t TypeAngles() {
    std::vector<PreferredAngle> fresh;
    const std::wstring keywords = GetPrompt(prompt::kMeasureKeywords);
    const std::vector<KeywordEntry> table = {{GetPrompt(prompt::kWordMeasure), kMeasureKeyword},
                                             {nullptr, kKeywordNotFound}};
    for (;;) {
        double angle = Driver().lastTypedAngle;
        SetInputStatus(0);
        const int32_t answered = GetRealValue(
            0, table.data(), keywords.c_str(),
            FormatQuestion(GetPrompt(prompt::kAskTypedAngle), Driver().lastTypedAngle), &angle);
        const int32_t status = GetInputStatus();
        gPoint reference{-1.0, 0.0};
        if (!answered) {
            if (status == kInputCancelled) return -1;
            if (status != kMeasureKeyword) break;
            gPoint mid;
            const int32_t picked = PickLineAngle(&mid, &angle);
            if (picked == RTCAN) return -1;
            if (picked != RTNORM) continue;
            reference.y = mid.y;
        }
        Driver().lastTypedAngle = angle;
        double distance = 0.0;
        int32_t asked;
        while ((asked = AskDistanceInPixels(&distance)) != RTNORM)
            if (asked == RTCAN) return -1;
        fresh.push_back({reference, {angle * std::numbers::pi / 180.0, distance}});
    }
    AppendLimited(Driver().angles.typed, fresh);
    return 2;
}

int32_t WidthFromWindow(double* width, bool* widthGiven) {
    ads_point a = {0, 0, 0}, b = {0, 0, 0};
    acedInitGet(RSG_NONULL, nullptr);
    if (acedGetPoint(nullptr, GetPrompt(prompt::kMeasureFirstCorner), a) != RTNORM) return -1;
    acedInitGet(RSG_NONULL, nullptr);
    if (acedGetCorner(a, GetPrompt(prompt::kMeasureOtherCorner), b) != RTNORM) return -1;
    const double dx = std::fabs(b[0] - a[0]);
    const double dy = std::fabs(b[1] - a[1]);
    *width = dx > dy ? dy : dx;
    *widthGiven = true;
    return 2;
}

// The measured raster width in drawing units; false when nothing was measured.
bool MeasuredWidthUnits(double* width) {
    if (!MeasureRasterWidth()) return false;
    const RastSettings& settings = CurrentSettings();
    if (settings.resolution == 0.0) return false;
    *width = MeasuredWidth() / settings.resolution * settings.unitsPerInchX;
    return true;
}

int32_t DistanceFromPick() {
    double distance = 0.0;
    if (GetDistanceValue(GetPrompt(prompt::kAskGapDistance), nullptr, &distance) &&
        distance > 0.0) {
        SettingsGlobals().vectorizeValue =
            static_cast<int32_t>(std::lround(ModelToPixelDistance(distance)));
        return 1;
    }
    return 2;
}

// The gap distance: a value, a window's shorter side, or Measure to pick it.
int32_t AskGapDistance() {
    const std::wstring keywords =
        std::wstring(GetPrompt(prompt::kWordCorners)) + L" " + GetPrompt(prompt::kWordMeasure);
    double value = SettingsGlobals().vectorizeValue;
    SetInputStatus(0);
    if (GetCornerOrValue(
            Keywords().value[0].data(), keywords.c_str(),
            FormatQuestion(GetPrompt(prompt::kAskVectorizeGap), SettingsGlobals().vectorizeValue),
            0, kLargestValue, &value)) {
        SettingsGlobals().vectorizeValue = static_cast<int32_t>(value);
        return 1;
    }
    const int32_t status = GetInputStatus();
    if (status == kInputCancelled) return 0;
    if (status == kMeasureKeyword)
        return VectorizeInputHelper(kPickDistance, nullptr, nullptr) >= 0;
    return 1;
}

int32_t AskSmoothing() {
    for (;;) {
        int32_t answer = kSmoothingBase - Options().VectorizeSmoothing;
        if (!GetIntegerValue(0, FormatQuestion(GetPrompt(prompt::kAskSmoothing), answer), &answer))
            return 0;
        if (answer >= 1 && answer <= kSmoothingBase - 1) {
            Options().VectorizeSmoothing = kSmoothingBase - answer;
            return 1;
        }
    }
}

int32_t AskLineOptions() {
    VectorizeOptionsState& o = Options();
    const int32_t wasRectify = o.VectorizeAngleList;
    if (!AskYesNo(prompt::kAskRectifyOn, prompt::kAskRectifyOff, &o.VectorizeAngleList)) return 0;
    if (o.VectorizeAngleList && !wasRectify &&
        VectorizeInputHelper(kPickTypedAngles, nullptr, nullptr) < 0)
        return 0;
    if (!o.VectorizeAngleList && wasRectify) Driver().angles.typed.clear();
    if (!AskYesNo(prompt::kAskArrowheadsOn, prompt::kAskArrowheadsOff, &o.VectorizeArrowheads))
        return 0;
    if (!AskYesNo(prompt::kAskLinestylesOn, prompt::kAskLinestylesOff, &o.VectorizeLinestyles))
        return 0;
    if (!AskYesNo(prompt::kAskPromoteOn, prompt::kAskPromoteOff, &o.VectorizeLinear)) return 0;
    return AskGapDistance();
}

int32_t AskAngleMode() {
    int32_t mode = Options().VectorizeAngleMode;
    static constexpr int32_t kQuestions[] = {prompt::kAskAngleModeCad, prompt::kAskAngleModeNone,
                                             prompt::kAskAngleModeMap};
    const int32_t question = kQuestions[mode >= 0 && mode <= 2 ? mode : 0];
    if (!AskChoice(question, prompt::kAngleModeKeywords, Keywords().vectorizeMode, &mode)) return 0;
    if (mode == kAnglesReference && VectorizeInputHelper(kPickLines, nullptr, nullptr) < 0)
        return 0;
    Options().VectorizeAngleMode = mode;
    return 1;
}

int32_t AskPenOutput() {
    VectorizeOptionsState& o = Options();
    if (!AskChoice(o.VectorizeByWidth ? prompt::kAskPenOutputTable : prompt::kAskPenOutputNone,
                   prompt::kPenOutputKeywords, Keywords().vectorize[0], &o.VectorizeByWidth))
        return 0;
    if (o.VectorizeByWidth == 1) {
        if (!EditPenWidths()) return 0;
        ShowGraphicsScreen();
    }
    return 1;
}

int32_t AskElevationAndKeep() {
    VectorizeOptionsState& o = Options();
    double elevation = o.EntityElevation;
    SetInputStatus(0);
    if (GetRealValueSimple(0, FormatQuestion(GetPrompt(prompt::kAskEntityElevation), elevation),
                           &elevation))
        o.EntityElevation = elevation;
    else if (GetInputStatus() == kInputCancelled)
        return 0;
    return AskYesNo(prompt::kAskKeepRasterOn, prompt::kAskKeepRasterOff, &o.VectorizeKeepRaster);
}

void FillConvertPacket(int32_t type, reditConvert& packet, std::vector<gPoint>& vertices) {
    const VectorizeOptionsState& o = Options();
    const bool edges = type == kVectorizeEdgeRun;
    packet.orthoTolerance = edges ? 0.0 : kConvertTolerance;
    packet.gridTolerance = edges ? 0.0 : kConvertTolerance;
    packet.orthoUseWidth = 0;
    packet.gridUseWidth = 0;
    packet.composedSegments = 1;
    packet.function = type == kVectorizeSmoothRun ? CollectVectorRecord : VectorOutputCallback;
    packet.erase = type == kVectorizeSmoothRun ? 1 : (o.VectorizeKeepRaster == 0 ? 1 : 0);
    if (type == kVectorizeConvert) {
        packet.promoteAlignments = o.VectorizeLinear;
        packet.arrowheads = o.VectorizeArrowheads;
        packet.promotionOption = o.VectorizeLinestyles;
        packet.rectifyOption = o.VectorizeAngleList;
        packet.alignmentWidth =
            o.VectorizeLinear ? AlignmentWidthOf(SettingsGlobals().vectorizeValue) : 0;
    } else {
        packet.promoteAlignments = 0;
        packet.arrowheads = 1;
        packet.promotionOption = 0;
        packet.rectifyOption = 0;
        packet.alignmentWidth = 0;
    }
    vertices = RectifyVertices(type, o.VectorizeAngleList, o.VectorizeAngleMode);
    packet.rectifyInfo = {static_cast<int32_t>(vertices.size()), kGeometryOpen,
                          vertices.empty() ? nullptr : vertices.data()};
}

void FillContourPacket(int32_t type, reditContour& packet, double* widths) {
    const RastSettings& settings = CurrentSettings();
    for (int32_t pen = 0; pen < kPenCount; ++pen) widths[pen] = settings.pens[pen].width;
    packet.lineWidthMax = kContourWidthMax;
    packet.widthTable = widths;
    packet.smoothing = Options().VectorizeSmoothing;
    packet.textOption = 0.0;
    packet.composeSegments = 1;
    packet.layerFill = 1;
    packet.textString = 1;
    packet.function = type == kVectorizeSmoothRun ? CollectVectorRecord : VectorOutputCallback;
    packet.erase = type == kVectorizeSmoothRun ? 1 : (Options().VectorizeKeepRaster == 0 ? 1 : 0);
    packet.units = kContourUnitsInches;
}

// The conversion itself, inside the progress meter; an exception counts as status 22.
int32_t RunConversion(int32_t type) {
    reditConvert convert;
    reditContour contour;
    std::vector<gPoint> vertices;
    double widths[kPenCount] = {};
    const bool contourMode = Options().VectorizeContourMode == 1;
    if (contourMode)
        FillContourPacket(type, contour, widths);
    else
        FillConvertPacket(type, convert, vertices);
    IsmEndClone();
    acedSetStatusBarProgressMeter(GetPrompt(prompt::kVectorizingProgress), kProgressLeast,
                                  kProgressGreatest);
    int32_t status;
    try {
        if (type == kVectorizeEdgeRun) {
            reditEdge edge;
            edge.mode = contourMode ? kEdgeContour : kEdgeConvert;
            edge.packet = contourMode ? static_cast<void*>(&contour) : static_cast<void*>(&convert);
            status = RasterEdit(REDIT_EDGE, &edge);
        } else if (contourMode) {
            status = RasterEdit(REDIT_CONTOUR, &contour);
        } else {
            status = RasterEdit(REDIT_CONVERT, &convert);
        }
    } catch (...) {
        status = kStatusException;
    }
    acedRestoreStatusBar();
    return status;
}

// A conversion that did not finish (a fault, a page too large, an interrupt) fails the command
// with its reason, so that a script stops before it saves a drawing without the entities. A
// page that held nothing to vectorise is no failure; memory reports fail the command already.
void FailConversion(int32_t status) {
    std::string why = zun::r2vtool::r2vTakeRunFailure();
    if (why.empty()) why = zun::os::WideToUtf8(GetPrompt(status));
    zun::cad::TheEditor().FailActiveCommand("the conversion failed: " + why);
}

// The dialog loop; 0 when cancelled.
int32_t AskInDialog(int32_t type, double* width, bool* widthGiven) {
    int32_t code = kFirstOpening;
    for (;;) {
        const double shown = *width;
        const int32_t result = RasterConvertDialog(type, width, code);
        if (result == 0) return 0;
        if (*width != shown) *widthGiven = true;
        const int32_t next = VectorizeInputHelper(result, width, widthGiven);
        if (next < 0) return 0;
        if (next == 0) return 1;
        code = next;
    }
}

int32_t CancelRun() {
    IsmEndClone();
    ShowGraphicsScreen();
    IsmCancelEdit();
    return 0;
}

}  // namespace

PreferredAngleLists& PreferredAngles() {
    return Driver().angles;
}

double FoldLineAngle(const gPoint& first, const gPoint& second) {
    double angle = Degrees(std::atan2(second.y - first.y, second.x - first.x));
    if (angle < 0.0) angle += 360.0;
    if (angle > 180.0) angle -= 180.0;
    if (angle > 90.0) angle -= 180.0;
    return angle;
}

int32_t AlignmentWidthOf(int32_t distance) {
    return static_cast<int32_t>((distance + 3) * 1.25);
}

std::vector<gPoint> RectifyVertices(int32_t type, int32_t rectify, int32_t angleMode) {
    std::vector<gPoint> vertices;
    const auto add = [&vertices](const PreferredAngle& entry) {
        vertices.push_back(entry.reference);
        vertices.push_back(entry.angleAndDistance);
    };
    if (rectify)
        for (const PreferredAngle& entry : Driver().angles.typed) add(entry);
    if (type == kVectorizeEdgeRun) return vertices;
    if (angleMode == kAnglesOrthogonal) {
        add({{0.0, 0.0}, {0.0, 0.0}});
        add({{0.0, 0.0}, {std::numbers::pi / 2.0, 0.0}});
    } else if (angleMode == kAnglesReference) {
        for (const PreferredAngle& entry : Driver().angles.picked) add(entry);
    }
    return vertices;
}

int32_t PickLineAngle(gPoint* point, double* angle) {
    ads_point first = {0, 0, 0}, second = {0, 0, 0};
    int32_t result = acedGetPoint(nullptr, GetPrompt(prompt::kPickLineFirstPoint), first);
    if (result != RTNORM) return result;
    result = acedGetPoint(first, GetPrompt(prompt::kPickLineSecondPoint), second);
    if (result != RTNORM) return result;
    const gPoint a = PixelOf(first), b = PixelOf(second);
    *point = {(a.x + b.x) * 0.5, (a.y + b.y) * 0.5};
    *angle = FoldLineAngle({first[0], first[1]}, {second[0], second[1]});
    return RTNORM;
}

int32_t AskVectorDistance(double* distance) {
    return AskDistanceInPixels(distance) == RTNORM ? 1 : 0;
}

int32_t VectorizeInputHelper(int32_t code, double* width, bool* widthGiven) {
    switch (code) {
        case kPickWidthWindow:
            return WidthFromWindow(width, widthGiven);
        case kPickLines:
            return PickLines();
        case kPickMeasuredWidth:
            if (MeasuredWidthUnits(width)) *widthGiven = true;
            return 2;
        case kPickTypedAngles:
            return TypeAngles();
        case kPickDistance:
            return DistanceFromPick();
        default:
            return 0;
    }
}

int32_t VectorizeSmoothWidthPrompt(double* width, bool* widthGiven) {
    static constexpr int32_t kQuestions[] = {
        prompt::kAskSmoothWidthFixed, prompt::kAskSmoothWidthTable, prompt::kAskSmoothWidthAuto,
        prompt::kAskSmoothWidthFixed, prompt::kAskSmoothWidthFixed};
    VectorizeOptionsState& o = Options();
    const int32_t mode = o.VectorizeWidthMode >= 0 && o.VectorizeWidthMode <= 4
                             ? o.VectorizeWidthMode
                             : kWidthFixedTyped;
    double value = *width;
    SetInputStatus(0);
    const int32_t answered = GetCornerOrValue(
        Keywords().value[2].data(), GetPrompt(prompt::kSmoothWidthKeywords),
        FormatQuestion(GetPrompt(kQuestions[mode]), *width), 0, kLargestValue, &value);
    int32_t code = GetInputStatus();
    if (!answered && code == kInputCancelled) return 0;
    // Enter answers with the current mode: the pen table is opened again and a measured width
    // measured again; the other modes keep the width as it is (taking Enter for a typed width
    // would divide a millimetre width by 25.4 at every run).
    if (!answered && (code == kInputEmpty || code == kKeywordNotFound)) {
        if (mode != kWidthPenTable && mode != kWidthMeasuredPick) return 1;
        code = mode == kWidthPenTable ? kWidthPenTable : kMeasureKeyword;
    }
    const RastSettings& settings = CurrentSettings();
    switch (code) {
        case kWidthCodeWindow:
            if (settings.unitsPerInchX != 0.0) *width = value / settings.unitsPerInchX;
            *widthGiven = true;
            o.VectorizeWidthMode = kWidthFixedTyped;
            return 1;
        case kWidthPenTable:
            if (!EditPenWidths()) return 0;
            ShowGraphicsScreen();
            o.VectorizeWidthMode = kWidthPenTable;
            return 1;
        case kWidthAverage:
            o.VectorizeWidthMode = kWidthAverage;
            return 1;
        case kWidthFixedTyped:
            *width = settings.units == kUnitsMillimetres ? value / kMillimetresPerInch : value;
            *widthGiven = true;
            o.VectorizeWidthMode = kWidthFixedTyped;
            return 1;
        case kMeasureKeyword:
            if (MeasuredWidthUnits(width)) *widthGiven = true;
            o.VectorizeWidthMode = kWidthMeasuredPick;
            return 1;
        default:
            return 1;
    }
}

int32_t VectorizeSettingsPrompt(int32_t type, double* width, bool* widthGiven) {
    VectorizeOptionsState& o = Options();
    if (!AskChoice(
            o.VectorizeContourMode ? prompt::kAskVectorizeOutlines : prompt::kAskVectorizeLines,
            prompt::kVectorizeModeKeywords, Keywords().vectorize[1], &o.VectorizeContourMode))
        return 0;
    const bool lineMode = o.VectorizeContourMode == 0;
    if (lineMode && type != kVectorizeEdgeRun && !AskAngleMode()) return 0;
    if (type == kVectorizeConvert && !AskPenOutput()) return 0;
    if (type == kVectorizeSmoothRun && !VectorizeSmoothWidthPrompt(width, widthGiven)) return 0;
    if (type == kVectorizeConvert && lineMode && !AskLineOptions()) return 0;
    if (!lineMode) {
        if (type != kVectorizeSmoothRun &&
            !AskChoice(o.VectorizeSpline ? prompt::kAskCurveSpline : prompt::kAskCurvePolyline,
                       prompt::kCurveKeywords, Keywords().vectorize[2], &o.VectorizeSpline))
            return 0;
        if (!AskSmoothing()) return 0;
    }
    if (type != kVectorizeSmoothRun && !AskElevationAndKeep()) return 0;
    return 1;
}

int32_t RunVectorize(int32_t type) {
    RastSettings& settings = CurrentSettings();
    if (!CheckImageReady(settings)) return 0;
    DriverState& driver = Driver();
    if (driver.smoothRuns == kSmoothRunsPerCycle) driver.smoothRuns = 1;
    OutputMode().smoothing = type == kVectorizeSmoothRun;
    OutputMode().edges = type == kVectorizeEdgeRun;
    StartVectorOutput();
    double width = settings.lineWidthA;
    bool widthGiven = false;
    if (type == kVectorizeSmoothRun && settings.unitsPerInchX != 1.0 && driver.smoothRuns < 1)
        width *= kMillimetresPerInch;
    if (!SelectRasterObjects(1, &settings.selectionOption, GetPrompt(prompt::kSelectKeywords), 0))
        return CancelRun();
    const bool dialog = HostVersion() > kDialogHostVersion && (GetDialogSysvarFlags() & 1) != 0;
    if (dialog ? !AskInDialog(type, &width, &widthGiven)
               : !VectorizeSettingsPrompt(type, &width, &widthGiven))
        return CancelRun();
    if (widthGiven) CurrentSettings().lineWidthA = width;
    if (type == kVectorizeSmoothRun) ++driver.smoothRuns;
    PromptLine(GetPrompt(prompt::kWorkingOnPage));
    zun::r2vtool::r2vTakeRunFailure();  // an earlier run's reason is not this one's
    const int32_t status = RunConversion(type);
    RunHostCommand();
    if (status == REDIT_OK) return 1;
    ReportError(status);
    if (status != zun::r2vtool::run_result::kNoResult) FailConversion(status);
    return CancelRun();
}
