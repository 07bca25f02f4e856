// The bodies of the commands that change the current image as a whole (GINVERT, GCROP, GREFLCT,
// GTURN, GRESIZE, GDESKEW), clean up scanned pages (GADESKEW, GACLEAN, GCLEANIOP, GSPECKL, GEDGE),
// rescale the image entity (GCOORDS) and open the help file (GHELP), and the measure of a raster
// line's width that the pen questions use.
//
// A whole-image operation changes the toolkit picture, and the toolkit repaints what changed
// through the drawing bridge. Where an operation changes the picture's size, the host image is
// given blank pixels of the new size and repainted from the picture. The automatic page steps
// repaint the host image only after the toolkit has succeeded: a failed step leaves the host
// image with the pixels it had, so a later save cannot write a blank page over the scan.
#include <algorithm>
#include <cmath>
#include <numbers>
#include <string>

#include "image/drawing_bridge.h"
#include "image/image_activate.h"
#include "image/image_commands_common.h"
#include "image/image_copy.h"
#include "image/image_geometry.h"
#include "image/image_state.h"
#include "image/loaded_images.h"
#include "image/pick_definition.h"
#include "image/raster_commands.h"
#include "image/raster_selection.h"
#include "image/toolkit_wrappers.h"
#include "image/whole_image_commands.h"
#include "platform/cad/editor.h"
#include "shell/command_input.h"
#include "shell/command_line_output.h"
#include "shell/error_report.h"
#include "shell/keyword_tables.h"
#include "shell/message_boxes.h"
#include "shell/pixel_coordinates.h"
#include "shell/prompt_table.h"
#include "shell/region_inputs.h"
#include "shell/settings.h"
#include "shell/sysvar_helpers.h"
#include "support/qova_prompts.h"
#include "toolkit/kestrix/edit/raster_edit.h"

namespace {

// The shortest side of a new or resized picture, pixels (the upper limits are the toolkit
// picture's).
constexpr double kMinimumSide = 20.0;

// The keyword code of the measure answer of a size question.
constexpr int32_t kMeasureKeyword = 4;

// The clean-up mode of the automatic page steps.
constexpr int32_t kCleanMode = 1;

// The help file, looked up on the host's search path.
constexpr const wchar_t* kHelpFile = L"rerozuz.evu";
constexpr size_t kHelpPathLength = 1024;

struct WholeImageState {
    int32_t measuredWidth = 0;
    double speckleSize = 0.0;
    int32_t speckleMode = kSpeckleBlack;
    int32_t speckleOption = 0;
};

WholeImageState& WholeState() {
    static WholeImageState state;
    return state;
}

int32_t Report(int32_t status) {
    if (status != REDIT_OK) ReportError(status);
    return status;
}

double LargerImageSide() {
    const RastSettings& settings = CurrentSettings();
    return std::max(settings.widthPixels, settings.heightPixels);
}

const double* ImageOrigin() {
    return CurrentSettings().extents;
}

// Repaints the host image from the picture after a page step. A step that left the page as it
// was (a straight page, a clean one) needs no repaint: the host image already shows every pixel
// the repaint would paint, and it is only marked changed, as the repaint would have marked it.
// With a clone on screen the repaint also brings the clone to the top, so it is always done.
void RefreshChangedPage() {
    const CIsmState& state = GetIsmState();
    bool inked = false;
    if (!state.GetCloneEntityId().isNull() ||
        !IsmImageMatchesToolkit(state.GetImageDefId(), &inked)) {
        IsmClearAndRefresh();
        return;
    }
    if (!inked) return;
    AcDbRasterImageDef* definition = nullptr;
    if (acdbOpenObject(definition, state.GetImageDefId(), AcDb::kForWrite) != Acad::eOk) return;
    definition->setImageModified(true);
    definition->close();
}

// A whole-image step that the toolkit may fail: the drawing is left alone while it runs and
// repainted from the picture only once it succeeded.
int32_t RunPageStep(int32_t (*step)()) {
    IsmUnregisterDrawing();
    int32_t status = REDIT_FAILED;
    try {
        status = step();
    } catch (...) {
        status = REDIT_NO_MEMORY;
    }
    if (status != REDIT_OK) {
        // A pick the step opened gives its pixels back while the drawing is still away.
        RasterEdit(REDIT_CANCEL, nullptr);
        IsmRegisterDrawing();
        ReportError(status);
        return 0;
    }
    IsmRegisterDrawing();
    RefreshChangedPage();
    return 1;
}

void PrintWorking() {
    MessageLine(GetPrompt(prompt::kWorkingOnPage));
}

// The lengths of the current image entity's two sides, drawing units, and its lower left corner.
struct EntitySides {
    double u = 0.0;
    double v = 0.0;
    double origin[2] = {0.0, 0.0};
};

EntitySides ImageEntitySides() {
    EntitySides sides;
    AcDbRasterImage* entity = nullptr;
    if (acdbOpenObject(entity, GetIsmState().GetImageEntityId(), AcDb::kForRead) != Acad::eOk)
        return sides;
    AcGePoint3d origin;
    AcGeVector3d u, v;
    entity->getOrientation(origin, u, v);
    entity->close();
    sides.u = u.length();
    sides.v = v.length();
    sides.origin[0] = origin.x;
    sides.origin[1] = origin.y;
    return sides;
}

// After the picture changed its size from `before` (the entity then had `oldSides`), the entity
// keeps its size per pixel: its sides grow or shrink with the picture, whether or not the host
// has already stretched them to the new definition. Its lower left corner goes to `origin`.
int32_t KeepEntitySizePerPixel(const reditStatus& before, const EntitySides& oldSides,
                               const double origin[2]) {
    reditStatus picture;
    RasterEdit(REDIT_STATUS, &picture);
    const EntitySides nowSides = ImageEntitySides();
    double scale[2] = {1.0, 1.0};
    if (before.width > 0 && before.height > 0 && nowSides.u > 0 && nowSides.v > 0) {
        scale[0] = oldSides.u / before.width * picture.width / nowSides.u;
        scale[1] = oldSides.v / before.height * picture.height / nowSides.v;
    }
    return IsmModifyImageEntity(origin, scale, 0.0);
}

}  // namespace

int32_t CheckPictureSize(double width, double height) {
    if (width < kMinimumSide || height < kMinimumSide) {
        ShowWarningMessage(GetPrompt(prompt::kImageTooSmall));
        return 0;
    }
    if (!PictureSizeAllowed(width, height)) {
        ShowWarningMessage(GetPrompt(prompt::kImageTooLarge));
        return 0;
    }
    return 1;
}

int32_t MeasureRasterWidth() {
    WholeImageState& state = WholeState();
    gPoint point;
    if (!AskPointOrKeyword(Keywords().selection.data(), nullptr, GetPrompt(prompt::kMeasurePoint),
                           &point)) {
        RasterEdit(REDIT_CANCEL, nullptr);
        return 0;
    }
    reditPoint packet;
    packet.source = ToPixel(point);
    packet.width = 0;
    const int32_t status = RasterEdit(REDIT_WIDTH, &packet);
    if (status != REDIT_OK) ReportError(status);
    state.measuredWidth = packet.width;
    if (packet.width == 0 || status == REDIT_NO_IMAGE) {
        const RastSettings& settings = CurrentSettings();
        state.measuredWidth = static_cast<int32_t>(settings.lineWidthA * settings.resolution);
        MessageLine(
            FormatPrompt(prompt::kMeasureFallback, settings.lineWidthA * kMillimetresPerInch)
                .c_str());
    }
    return 1;
}

int32_t MeasuredWidth() {
    return WholeState().measuredWidth;
}

int32_t CmdInvert() {
    if (!CheckImageReady(CurrentSettings())) return 0;
    return Report(RasterEdit(REDIT_INVERT, nullptr)) == REDIT_OK ? 1 : 0;
}

int32_t CmdCrop() {
    if (!CheckImageReady(CurrentSettings())) return 0;
    gExtents window;
    if (!GetWindow(nullptr, nullptr, GetPrompt(prompt::kWindowFirstCorner),
                   GetPrompt(prompt::kWindowOtherCorner), nullptr, &window))
        return 1;
    reditCrop packet;
    packet.window = window;
    WindowUcsToPixel(&packet.window);
    return Report(RasterEdit(REDIT_CROP, &packet)) == REDIT_OK ? 1 : 0;
}

int32_t CmdReflect() {
    if (!CheckImageReady(CurrentSettings())) return 0;
    int32_t type = kFlipRows;
    if (!AskKeyword(Keywords().reflect, GetPrompt(prompt::kFlipKeywords),
                    GetPrompt(prompt::kFlipAsk), &type))
        return 0;
    reditStatus before;
    RasterEdit(REDIT_STATUS, &before);
    const EntitySides oldSides = ImageEntitySides();
    reditFlip packet;
    packet.type = type;
    if (Report(RasterEdit(REDIT_FLIP, &packet)) != REDIT_OK) return 0;
    SyncImageScale(ImageOrigin()[0], ImageOrigin()[1]);
    reditStatus picture;
    RasterEdit(REDIT_STATUS, &picture);
    if (!IsmImageChangedSize(picture.height, picture.width)) return 0;
    // The flip pads the picture to whole words: the entity grows with it and keeps its corner.
    if (!KeepEntitySizePerPixel(before, oldSides, oldSides.origin)) return 0;
    IsmClearAndRefresh();
    return 1;
}

int32_t CmdTurn() {
    if (!CheckImageReady(CurrentSettings())) return 0;
    int32_t turns = 1;
    int32_t answer = turns;
    if (!GetKeyword(kTurnAngleTable, GetPrompt(prompt::kTurnKeywords), GetPrompt(prompt::kTurnAsk),
                    &answer)) {
        if (GetInputStatus() != kInputEmpty) return 0;
    } else {
        turns = answer;
    }
    reditStatus before;
    RasterEdit(REDIT_STATUS, &before);
    const EntitySides oldSides = ImageEntitySides();
    if (!TurnImage(turns * std::numbers::pi / 2.0)) return 0;
    // A quarter turn swaps the picture's sides: the entity follows and keeps its corner.
    return KeepEntitySizePerPixel(before, oldSides, oldSides.origin);
}

int32_t ResizeRasterImage(const gExtents& window) {
    gExtents pixels = window;
    WindowUcsToPixel(&pixels);
    gPoint corners[2] = {{window.xmin, window.ymax}, {window.xmax, window.ymin}};
    double xmin = std::min(pixels.xmin, pixels.xmax);
    double xmax = std::max(pixels.xmin, pixels.xmax);
    double ymin = std::min(pixels.ymin, pixels.ymax);
    double ymax = std::max(pixels.ymin, pixels.ymax);
    for (gPoint& corner : corners) {
        UcsToPixel(&corner);
        xmin = std::min(xmin, corner.x);
        xmax = std::max(xmax, corner.x);
        ymin = std::min(ymin, corner.y);
        ymax = std::max(ymax, corner.y);
    }
    const double width = xmax - xmin;
    const double height = ymax - ymin;
    if (!CheckPictureSize(width, height)) return 0;
    gPoint origin{xmin, ymax};
    PixelToUcs(&origin);
    reditStatus before;
    RasterEdit(REDIT_STATUS, &before);
    const EntitySides oldSides = ImageEntitySides();
    reditResize packet;
    packet.width = width;
    packet.height = height;
    packet.origin = {-xmin, -ymin};
    int32_t status;
    try {
        status = RasterEdit(REDIT_RESIZE, &packet);
    } catch (...) {
        status = REDIT_NO_MEMORY;
    }
    if (Report(status) != REDIT_OK) return 0;
    SyncImageScale(ImageOrigin()[0], ImageOrigin()[1]);
    reditStatus picture;
    RasterEdit(REDIT_STATUS, &picture);
    if (!IsmImageChangedSize(picture.height, picture.width)) return 0;
    const double newOrigin[2] = {origin.x, origin.y};
    return KeepEntitySizePerPixel(before, oldSides, newOrigin);
}

int32_t CmdResize() {
    if (!CheckImageReady(CurrentSettings())) return 0;
    gPoint first{ImageOrigin()[0], ImageOrigin()[1]};
    if (!GetPointWithDefault(GetPrompt(prompt::kResizeFirstCorner), &first)) return 0;
    gExtents window;
    if (!GetWindow(nullptr, nullptr, nullptr, GetPrompt(prompt::kOppositeCorner), &first, &window))
        return 0;
    return ResizeRasterImage(window);
}

int32_t CmdDeskew() {
    if (!CheckImageReady(CurrentSettings())) return 0;
    auto cancel = [] {
        IsmEndClone();
        IsmCancelEdit();
        return 0;
    };
    if (!SelectRasterObjects(1, &CurrentSettings().selectionOption,
                             GetPrompt(prompt::kSelectKeywords), 0))
        return cancel();
    reditBounds bounds;
    RasterEdit(REDIT_BOUNDS, &bounds);
    gExtents extents = bounds.selection;
    WindowPixelToUcs(&extents);
    double angle = 0.0;
    if (!GetSkewAngle(&angle)) return cancel();
    MessageLine(
        FormatPrompt(prompt::kSkewAngleFound, std::fabs(angle) * 180.0 / std::numbers::pi).c_str());
    gPoint centre{(extents.xmin + extents.xmax) / 2.0, (extents.ymin + extents.ymax) / 2.0};
    IsmEndClone();
    reditDeskew deskew;
    deskew.angle = angle;
    deskew.point = ToPixel(centre);
    if (Report(RasterEdit(REDIT_DESKEW, &deskew)) != REDIT_OK) return 0;
    IsmBeginClone(CurrentSettings().highlightColour);
    RasterEdit(REDIT_ADD, nullptr);
    RasterEdit(REDIT_PREVIOUS, nullptr);
    IsmEndClone();
    reditMove move;
    move.from = move.to = ToPixel(gPoint{0.0, 0.0});
    move.preserve = 0;
    const int32_t status = RasterEdit(REDIT_MOVE, &move);
    if (status != REDIT_OK) {
        ReportError(status);
        return cancel();
    }
    SyncImageScaleAndLimits(ImageOrigin()[0], ImageOrigin()[1]);
    return 1;
}

int32_t CmdAutoDeskew() {
    if (!CheckImageReady(CurrentSettings())) return 0;
    PrintWorking();
    return RunPageStep(AutoDeskewImage);
}

int32_t CmdAutoClean() {
    if (!CheckImageReady(CurrentSettings())) return 0;
    PrintWorking();
    return RunPageStep([]() -> int32_t {
        reditClean packet;
        packet.mode = kCleanMode;
        return RasterEdit(REDIT_AUTOCLEAN, &packet);
    });
}

int32_t CmdCleanIop() {
    if (!CheckImageReady(CurrentSettings())) return 0;
    PrintWorking();
    const int32_t done = RunPageStep([]() -> int32_t {
        reditSpeckle speckle;
        speckle.height = speckle.width = 1.0;
        speckle.mode = kSpeckleBlack;
        const int32_t status = RasterEdit(REDIT_SPECKLE, &speckle);
        if (status != REDIT_OK) return status;
        RasterEdit(REDIT_PICK_CUT, nullptr);
        RasterEdit(REDIT_ADD, nullptr);
        reditClean clean;
        clean.mode = kCleanMode;
        return RasterEdit(REDIT_AUTOCLEANIOP, &clean);
    });
    if (!done) return 0;
    RedrawHighlight();
    if (SelectRasterObjectsInOpenPick(1, &CurrentSettings().selectionOption,
                                      GetPrompt(prompt::kSelectKeywords), 1)) {
        const int32_t status = RasterEdit(REDIT_ERASE, nullptr);
        if (status == REDIT_OK) return 1;
        ReportError(status);
    }
    IsmCancelEdit();
    return 0;
}

int32_t CmdSpeckle() {
    if (!CheckImageReady(CurrentSettings())) return 0;
    WholeImageState& state = WholeState();
    double size = state.speckleSize;
    int32_t mode = state.speckleMode;
    const std::wstring question = FormatPrompt(prompt::kSpeckleSizeAsk, size);
    if (!GetCornerOrValue(Keywords().value[0].data(), GetPrompt(prompt::kPenWidthKeywords),
                          question.c_str(), 0, LargerImageSide(), &size)) {
        const int32_t status = GetInputStatus();
        if (status == kMeasureKeyword) {
            gPoint point;
            if (!AskPointOrKeyword(nullptr, nullptr, GetPrompt(prompt::kSpecklePoint), &point))
                return 0;
            reditPoint packet;
            packet.source = ToPixel(point);
            if (Report(RasterEdit(REDIT_SPECKLE_SIZE, &packet)) != REDIT_OK) return 0;
            size = PixelToModelDistance(packet.width);
        } else if (status != kInputEmpty) {
            return 0;
        }
    }
    const double pixels = ModelToPixelDistance(size);
    const int32_t modePrompt = mode != 0 ? prompt::kSpeckleModeBlack : prompt::kSpeckleModeWhite;
    if (!AskKeyword(Keywords().speckle, GetPrompt(prompt::kSpeckleModeKeywords),
                    GetPrompt(modePrompt), &mode))
        return 0;
    reditSpeckle packet;
    packet.height = packet.width = pixels;
    packet.mode = mode;
    if (Report(RasterEdit(REDIT_SPECKLE, &packet)) != REDIT_OK) return 0;
    state.speckleSize = size;
    state.speckleMode = mode;
    // The speckle pick is open already: a new pick would end it, so the user's windows go to it.
    if (SelectRasterObjectsInOpenPick(1, &state.speckleOption,
                                      GetPrompt(prompt::kSpeckleSelectKeywords), 1)) {
        RasterEdit(REDIT_SPECK_END, nullptr);
        return 1;
    }
    IsmCancelEdit();
    return 0;
}

int32_t CmdEdge() {
    if (!CheckImageReady(CurrentSettings())) return 0;
    if (SelectRasterObjects(1, &CurrentSettings().selectionOption,
                            GetPrompt(prompt::kSelectKeywords), 1)) {
        PrintWorking();
        reditEdge packet;
        packet.mode = kEdgeIntoImage;
        const int32_t status = RasterEdit(REDIT_EDGE, &packet);
        if (status == REDIT_OK) return 1;
        ReportError(status);
    }
    IsmCancelEdit();
    return 0;
}

int32_t CmdCoords() {
    if (!CheckImageReady(CurrentSettings())) return 0;
    ShowGraphicsScreen();
    double first = 1.0;
    if (!GetDistanceValue(FormatPrompt(prompt::kFirstDistance, first).c_str(), nullptr, &first))
        return 0;
    double second = first;
    if (!GetDistanceValue(FormatPrompt(prompt::kSecondDistance, second).c_str(), nullptr, &second))
        return 0;
    double base[3] = {0.0, 0.0, 0.0};
    if (!GetOptionalPoint(FormatPrompt(prompt::kCoordsBasePoint, 0.0, 0.0).c_str(), base)) return 0;
    ShowGraphicsScreen();
    const AcDbObjectId entity = GetIsmState().GetImageEntityId();
    if (entity.isNull()) return 0;
    ads_name name;
    if (acdbGetAdsName(name, entity) != Acad::eOk) return 0;
    SwapSysvarInt(0);
    acedCommand(RTSTR, L"_SCALE", RTENAME, name, RTSTR, L"", RT3DPOINT, base, RTREAL,
                second / first, RTNONE);
    acedCommand(RTNONE);
    SwapSysvarInt(1);
    return 1;
}

int32_t CmdHelp() {
    wchar_t path[kHelpPathLength] = {};
    if (acedFindFile(kHelpFile, path, kHelpPathLength) == RTNORM) acedHelp(path, nullptr, 0);
    return 1;
}
