// The bodies of the commands that edit a selection of raster in the current image, or the paste
// buffer: GERASE, GCOPY, GMOVE, GSCALE, GROTATE, GMIRROR, GRUB, GSLICE, GMCOPY, GCUT, GPASTE and
// GUNDO (GARRAY has a file of its own).
//
// Each runs one frame: the image-ready check, the interactive selection, the command's own
// questions (converted from the current UCS into pixels of the current image), one RasterEdit
// operation, the report of a failure, and one way out. The picked pixels left the image while the
// user picked them (a cut pick); the edit puts them where they belong and closes the pick. A way
// out that gives up sends REDIT_CANCEL, which returns them: with the display callbacks taken away
// first (a full cancel, IsmCancelEdit), or in place (a plain cancel) where the clone is already
// gone.
#include <algorithm>
#include <cmath>
#include <cstdio>
#include <numbers>
#include <string>
#include <string_view>

#include "files/file_dialogs.h"
#include "image/drawing_bridge.h"
#include "image/image_commands_common.h"
#include "image/image_geometry.h"
#include "image/image_state.h"
#include "image/loaded_images.h"
#include "image/pick_definition.h"
#include "image/raster_commands.h"
#include "image/raster_selection.h"
#include "image/toolkit_wrappers.h"
#include "platform/cad/editor.h"
#include "platform/ui/message_box.h"
#include "rasterize/rasterize_run.h"
#include "shell/command_input.h"
#include "shell/command_line_output.h"
#include "shell/error_report.h"
#include "shell/host_version.h"
#include "shell/keyword_tables.h"
#include "shell/message_boxes.h"
#include "shell/pixel_coordinates.h"
#include "shell/prompt_table.h"
#include "shell/question_boxes.h"
#include "shell/region_inputs.h"
#include "shell/settings.h"
#include "shell/text_convert.h"
#include "support/qova_prompts.h"
#include "support/qovadlg_prompts.h"
#include "toolkit/kestrix/edit/raster_edit.h"

namespace {

// The band that GSLICE cuts along a line, pixels.
constexpr double kSliceWidth = 1.05;

// Values kept between runs while the module is loaded.
struct SelectionEditState {
    double rotationAngle = 0.0;
    double mirrorAngle = 0.0;
    double scaleX = 1.0;
    double scaleY = 1.0;
    double pasteRotation = 0.0;
};

SelectionEditState& EditState() {
    static SelectionEditState state;
    return state;
}

const wchar_t* SelectKeywords() {
    return GetPrompt(prompt::kSelectKeywords);
}

// The selection of an edit command over the current image's own selection option.
int32_t SelectForEdit(int32_t cutMode, int32_t endClone) {
    return SelectRasterObjects(cutMode, &CurrentSettings().selectionOption, SelectKeywords(),
                               endClone);
}

// The full cancel: the clone goes, then the pick is cancelled with no display callbacks, so the
// toolkit's restoring repaint reaches nobody.
int32_t FullCancel() {
    IsmEndClone();
    IsmCancelEdit();
    return 0;
}

// The plain cancel: the clone goes, the pick is cancelled with the callbacks in place.
int32_t PlainCancel() {
    IsmEndClone();
    RasterEdit(REDIT_CANCEL, nullptr);
    return 0;
}

// The displacement of GCOPY and GMOVE, both points in pixels.
bool AskDisplacement(gPoint* from, gPoint* to) {
    gPoint first;
    gPoint second;
    if (!GetWindowPoints(&first, &second)) return false;
    *from = ToPixel(first);
    *to = ToPixel(second);
    return true;
}

// The keep-source question of GROTATE and GMIRROR: preserve 0 deletes the source pixels.
// False when refused.
bool AskPreserve(int32_t* preserve) {
    const int32_t flags = GetDialogSysvarFlags();
    SetDialogsEnabledFlag(flags);
    if (HostVersion() > kLastHostWithoutBoxes && (flags & 1) != 0) {
        int32_t answer = 0;
        if (!AskYesNoCancel(GetDlgPrompt(dlgprompt::kKeepSourceQuestion), &answer)) return false;
        *preserve = answer == 1 ? 0 : 1;
        return true;
    }
    const int32_t answer = AskYesNo(GetPrompt(prompt::kKeepSourceAsk), 0);
    if (answer < 0) return false;
    *preserve = answer == 1 ? 0 : 1;
    return true;
}

// The name of a cut or paste file as the toolkit takes it: narrow, at most 255 bytes.
bool ToToolkitName(const std::wstring& name, char (&buffer)[kReditNameLength]) {
    if (WideToNarrow(name.c_str(), buffer, kReditNameLength) != nullptr) return true;
    ReportLastSystemError();
    PrintFormatted(L"%s", FormatPrompt(prompt::kPathNotConverted, name.c_str()).c_str());
    return false;
}

}  // namespace

int32_t CmdErase() {
    if (!CheckImageReady(CurrentSettings())) return 0;
    if (!SelectForEdit(1, 1)) return FullCancel();
    const int32_t status = RasterEdit(REDIT_ERASE, nullptr);
    if (status != REDIT_OK) {
        ReportError(status);
        return FullCancel();
    }
    return 1;
}

namespace {

// GCOPY and GMOVE: the same questions, one operation each.
int32_t CopyOrMove(bool move) {
    if (!CheckImageReady(CurrentSettings())) return 0;
    if (!SelectForEdit(move ? 1 : 0, 0)) return FullCancel();
    gPoint from;
    gPoint to;
    if (!AskDisplacement(&from, &to)) return FullCancel();
    IsmEndClone();
    int32_t status;
    if (move) {
        reditMove packet;
        packet.from = from;
        packet.to = to;
        packet.preserve = 0;
        status = RasterEdit(REDIT_MOVE, &packet);
    } else {
        reditCopy packet;
        packet.from = from;
        packet.to = to;
        status = RasterEdit(REDIT_COPY, &packet);
    }
    if (status != REDIT_OK) {
        ReportError(status);
        return FullCancel();
    }
    return 1;
}

}  // namespace

int32_t CmdCopy() {
    return CopyOrMove(false);
}

int32_t CmdMove() {
    return CopyOrMove(true);
}

int32_t CmdScale() {
    if (!CheckImageReady(CurrentSettings())) return 0;
    if (!SelectForEdit(1, 0)) return FullCancel();
    SelectionEditState& state = EditState();
    gPoint base;
    double x = state.scaleX;
    double y = state.scaleY;
    if (!GetScaleFactors(&base, &x, &y)) return FullCancel();
    IsmEndClone();
    reditScale packet;
    packet.scanline = y;
    packet.pixel = x;
    packet.point = ToPixel(base);
    packet.preserve = 0;
    const int32_t status = RasterEdit(REDIT_SCALE, &packet);
    if (status != REDIT_OK) {
        ReportError(status);
        return FullCancel();
    }
    state.scaleX = x;
    state.scaleY = y;
    return 1;
}

int32_t CmdRotate() {
    if (!CheckImageReady(CurrentSettings())) return 0;
    if (!SelectForEdit(1, 0)) return FullCancel();
    SelectionEditState& state = EditState();
    double angle = state.rotationAngle;
    gPoint base;
    int32_t preserve = 1;
    if (!GetRotation(&angle, &base, 1) || !AskPreserve(&preserve)) return FullCancel();
    IsmEndClone();
    reditRotate packet;
    packet.angle = angle;
    packet.point = ToPixel(base);
    packet.preserve = preserve;
    const int32_t status = RasterEdit(REDIT_ROTATE, &packet);
    if (status != REDIT_OK) {
        ReportError(status);
        return FullCancel();
    }
    state.rotationAngle = angle;
    return 1;
}

int32_t CmdMirror() {
    if (!CheckImageReady(CurrentSettings())) return 0;
    if (!SelectForEdit(1, 0)) return PlainCancel();
    SelectionEditState& state = EditState();
    double angle = state.mirrorAngle;
    gPoint point;
    int32_t preserve = 1;
    if (!GetPointAndAngle(&angle, &point) || !AskPreserve(&preserve)) return PlainCancel();
    reditMirror packet;
    // The mirror axis reaches the toolkit in pixel terms: the image's own turn is taken off.
    packet.angle = angle - GetImageAngle();
    packet.point = ToPixel(point);
    packet.preserve = preserve;
    IsmEndClone();
    const int32_t status = RasterEdit(REDIT_MIRROR, &packet);
    if (status != REDIT_OK) {
        ReportError(status);
        return PlainCancel();
    }
    state.mirrorAngle = angle;
    return 1;
}

int32_t CmdRub() {
    if (!CheckImageReady(CurrentSettings())) return 0;
    RasterEdit(REDIT_PICK_CUT, nullptr);
    RasterEdit(REDIT_ADD, nullptr);
    if (Rasterization(kRubSelectMode) != 0) {
        const int32_t status = RasterEdit(REDIT_ERASE, nullptr);
        if (status == REDIT_OK) return 1;
        ReportError(status);
    }
    IsmCancelEdit();
    return 0;
}

// The band polygon of GSLICE around a pixel line: four corners, `width` across.
void SliceLinePolygon(const gLine& line, double width, gPoint corners[4]) {
    const double theta = std::atan2(line.y2 - line.y1, line.x2 - line.x1);
    const double nx = -std::sin(theta) * width / 2.0;
    const double ny = std::cos(theta) * width / 2.0;
    corners[0] = {line.x1 + nx, line.y1 + ny};
    corners[1] = {line.x1 - nx, line.y1 - ny};
    corners[2] = {line.x2 - nx, line.y2 - ny};
    corners[3] = {line.x2 + nx, line.y2 + ny};
}

int32_t CmdSlice() {
    if (!CheckImageReady(CurrentSettings())) return 0;
    for (;;) {
        gPoint points[2];
        if (!GetLinePoints(GetPrompt(prompt::kLineFirstPoint), GetPrompt(prompt::kLineNextPoint),
                           points)) {
            acutPrintf(L"\n");
            return 1;
        }
        gLine line{points[0].x, points[0].y, points[1].x, points[1].y};
        LineUcsToPixel(&line);
        gPoint corners[4];
        SliceLinePolygon(line, kSliceWidth, corners);
        RasterEdit(REDIT_PICK_CUT, nullptr);
        RasterEdit(REDIT_ADD, nullptr);
        reditPolygon packet;
        packet.poly.vertcnt = 4;
        packet.poly.closed = kGeometryClosed;
        packet.poly.vertlst = corners;
        const int32_t status = RasterEdit(REDIT_POLYGON, &packet);
        if (status != REDIT_OK) {
            ReportError(status);
            // The pick is still open: give its pixels back before leaving.
            IsmCancelEdit();
            return 0;
        }
        RasterEdit(REDIT_ERASE, nullptr);
        acutPrintf(L"\n");
    }
}

int32_t CmdMultiCopy() {
    if (!CheckImageReady(CurrentSettings())) return 0;
    if (!SelectForEdit(0, 0)) return FullCancel();
    gPoint base;
    if (!GetFirstPoint(&base)) return FullCancel();
    IsmEndClone();
    bool failed = false;
    int32_t status = CutImageToPasteBuffer();
    if (status != REDIT_OK) {
        ReportError(status);
        failed = true;
    } else {
        reditStatus picture;
        RasterEdit(REDIT_STATUS, &picture);
        const gPoint basePixel = ToPixel(base);
        for (;;) {
            gPoint target;
            if (!GetSecondPoint(base, &target)) break;
            const gPoint targetPixel = ToPixel(target);
            reditPaste packet;
            std::snprintf(packet.fileName, sizeof packet.fileName, "%s", kPasteBufferName);
            packet.format = 10;
            packet.rowDpi = packet.columnDpi = CurrentSettings().resolution;
            packet.insert.x = targetPixel.x - basePixel.x;
            packet.insert.y = picture.height - (basePixel.y - targetPixel.y);
            status = RasterEdit(REDIT_PASTE, &packet);
            if (status != REDIT_OK) {
                ReportError(status);
                failed = true;
                break;
            }
        }
    }
    IsmCancelEdit();
    return failed ? 0 : 1;
}

namespace {

// The cut window: the smallest window holding the selection and the user's window, clipped to
// the picture.
gExtents CutWindow(const gExtents& selection, const gExtents& window, double width, double height) {
    gExtents cut;
    cut.xmin = std::max(0.0, std::min(selection.xmin, window.xmin));
    cut.ymin = std::max(0.0, std::min(selection.ymin, window.ymin));
    cut.xmax = std::min(width, std::max(selection.xmax, window.xmax));
    cut.ymax = std::min(height, std::max(selection.ymax, window.ymax));
    return cut;
}

bool IsEmptyWindow(const gExtents& w) {
    return w.xmax == w.xmin || w.ymax == w.ymin;
}

// Ends a refused GCUT: the clone goes and the picked pixels come back.
int32_t CancelCut() {
    IsmEndClone();
    ShowGraphicsScreen();
    IsmCancelEdit();
    return 0;
}

}  // namespace

int32_t CmdCut() {
    if (!CheckImageReady(CurrentSettings())) return 0;
    std::wstring name = L"PasteBuffer";
    RastSettings& settings = CurrentSettings();
    int32_t cutMode = settings.cutAnswer;
    const int32_t cutPrompt = cutMode == 0 ? prompt::kCutModeCopy : prompt::kCutModeCut;
    if (!AskKeyword(Keywords().cut, GetPrompt(prompt::kCutModeKeywords), GetPrompt(cutPrompt),
                    &cutMode))
        return 0;
    if (!SelectRasterObjects(cutMode, &CurrentSettings().selectionOption, SelectKeywords(), 0))
        return CancelCut();
    gExtents window;
    if (!GetWindow(nullptr, nullptr, GetPrompt(prompt::kCutFirstCorner),
                   GetPrompt(prompt::kOppositeCorner), nullptr, &window))
        return CancelCut();
    reditStatus picture;
    RasterEdit(REDIT_STATUS, &picture);
    reditBounds bounds;
    RasterEdit(REDIT_BOUNDS, &bounds);
    WindowUcsToPixel(&window);
    if (window.xmin > window.xmax) std::swap(window.xmin, window.xmax);
    if (window.ymin > window.ymax) std::swap(window.ymin, window.ymax);
    if (IsEmptyWindow(bounds.selection) || IsEmptyWindow(window)) {
        ShowPromptMessage(nullptr, GetPrompt(prompt::kCutNothing), zun::ui::MB_OK);
        return CancelCut();
    }
    const gExtents cut = CutWindow(bounds.selection, window, picture.width, picture.height);
    int32_t destination = 0;
    if (!AskKeyword(Keywords().cutPaste, GetPrompt(prompt::kBufferFileKeywords),
                    GetPrompt(prompt::kCutDestinationAsk), &destination))
        return CancelCut();
    std::wstring extension = settings.outputExtension;
    if (destination == 1) {
        name = CurrentSettings().lastFileName;
        std::wstring chosen;
        if (!SaveImageFileAs(GetPrompt(prompt::kRasterFileTitle), name,
                             CurrentSettings().outputFolder, CurrentSettings().outputExtension,
                             CurrentSettings().makeBackup, chosen, 1))
            return CancelCut();
        extension = chosen;
    }
    IsmEndClone();
    reditCut packet;
    if (!ToToolkitName(name, packet.fileName)) {
        IsmCancelEdit();
        return 0;
    }
    packet.window = cut;
    packet.format = CurrentSettings().outputFormat;
    ShowGraphicsScreen();
    const int32_t status = RasterEdit(REDIT_CUT, &packet);
    if (status != REDIT_OK) {
        ReportError(status);
        // The engine reopens the pick after a failed cut: cancel it so the pixels come back.
        IsmCancelEdit();
        return 0;
    }
    MessageLine(FormatPrompt(prompt::kCutDone, name.c_str()).c_str());
    RastSettings& after = CurrentSettings();
    if (destination == 1) {
        after.lastFileName = name;
        after.outputExtension = extension;
    }
    after.cutAnswer = cutMode;
    return 1;
}

namespace {

// Raster formats that a paste names by its file's extension (the others are detected).
constexpr int32_t kCalsFormat = 7;
constexpr int32_t kPlotterFormat = 32;

// The format GPASTE passes for a file: 7 or 32 when the table names one of those formats for
// the text (the file's extension), else 0.
int32_t LookupPasteKeyword(const KeywordEntry* table, std::wstring_view text) {
    const int32_t code = LookupKeyword(table, text);
    return code == kCalsFormat || code == kPlotterFormat ? code : 0;
}

std::wstring_view WithoutDot(const std::wstring& extension) {
    std::wstring_view word = extension;
    if (!word.empty() && word.front() == L'.') word.remove_prefix(1);
    return word;
}

// One step after a paste: the placed paste becomes the selection again.
void ReselectPaste() {
    RasterEdit(REDIT_PICK_CUT, nullptr);
    RasterEdit(REDIT_ADD, nullptr);
    RasterEdit(REDIT_PREVIOUS, nullptr);
}

int32_t FailPasteStep(int32_t status) {
    if (status != REDIT_OK) ReportError(status);
    RasterEdit(REDIT_CANCEL, nullptr);
    return 0;
}

}  // namespace

int32_t CmdPaste() {
    if (IsAnyImageBroken() ||
        (GetLoadedImageCount() > 0 && GetImagePictureFlag(GetCurrentImageIndex()) == 0))
        return 0;
    int32_t source = 0;
    if (!AskKeyword(Keywords().cutPaste, GetPrompt(prompt::kBufferFileKeywords),
                    GetPrompt(prompt::kPasteSourceAsk), &source))
        return 0;
    std::wstring name = L"PasteBuffer";
    std::wstring extension;
    if (source == 1) {
        name = CurrentSettings().lastFileName;
        extension = CurrentSettings().defaultExtension;
        std::wstring configured = CurrentSettings().defaultExtension;
        if (!LocateImageFile(GetPrompt(prompt::kRasterFileTitle), name, configured,
                             CurrentSettings().extensionList, extension, 1))
            return 0;
    }
    if (GetLoadedImageCount() == 0) {
        CurrentSettings().inUse = 0;
        if (!AddRasterImage()) return 0;
    }
    if (CurrentSettings().inUse == 0 && !CheckImageReady(CurrentSettings())) return 0;
    RastSettings& settings = CurrentSettings();
    gPoint insert{settings.insertionX, settings.insertionY};
    if (!GetPointWithDefault(GetPrompt(prompt::kPasteInsertPoint), &insert)) return 0;
    PromptLine(FormatPrompt(prompt::kPastingFrom, name.c_str()).c_str());
    reditPaste packet;
    if (!ToToolkitName(name, packet.fileName)) return 0;
    packet.insert = ToPixel(insert);
    packet.format = source == 1 ? LookupPasteKeyword(kOutputFormatTable, WithoutDot(extension)) : 0;
    packet.rowDpi = packet.columnDpi = settings.resolution;
    ShowGraphicsScreen();
    int32_t status = RasterEdit(REDIT_PASTE, &packet);
    if (status != REDIT_OK) {
        ReportError(status);
        if (status != REDIT_READ_WARNINGS) return 0;
    }
    CurrentSettings().inUse = 1;
    SelectionEditState& state = EditState();
    for (;;) {
        int32_t step = -1;
        if (!GetKeyword(Keywords().paste.data(), GetPrompt(prompt::kPasteStepKeywords),
                        GetPrompt(prompt::kPasteStepAsk), &step)) {
            if (source == 1) {
                CurrentSettings().lastFileName = name;
                CurrentSettings().outputExtension = extension;
            }
            return 1;
        }
        if (step == 0) {
            ReselectPaste();
            gPoint first;
            gPoint second;
            if (!GetWindowPoints(&first, &second)) return FailPasteStep(REDIT_OK);
            reditMove move;
            move.from = ToPixel(first);
            move.to = ToPixel(second);
            status = RasterEdit(REDIT_MOVE, &move);
        } else if (step == 1) {
            ReselectPaste();
            double angle = state.pasteRotation;
            gPoint base;
            if (!GetRotation(&angle, &base, 1)) return FailPasteStep(REDIT_OK);
            reditRotate rotate;
            rotate.angle = angle;
            rotate.point = ToPixel(base);
            status = RasterEdit(REDIT_ROTATE, &rotate);
            if (status == REDIT_OK) state.pasteRotation = angle;
        } else if (step == 2) {
            ReselectPaste();
            double x = 1.0;
            double y = 1.0;
            gPoint base;
            if (!GetScaleFactors(&base, &x, &y)) return FailPasteStep(REDIT_OK);
            reditScale scale;
            scale.scanline = y;
            scale.pixel = x;
            scale.point = ToPixel(base);
            status = RasterEdit(REDIT_SCALE, &scale);
        } else {
            continue;
        }
        if (status != REDIT_OK) {
            ReportError(status);
            return 0;
        }
    }
}

int32_t CmdUndo() {
    if (!CheckImageReady(CurrentSettings())) return 0;
    RasterEdit(REDIT_CANCEL, nullptr);
    const int32_t status = RasterEdit(REDIT_UNDO, nullptr);
    if (status != REDIT_OK) {
        ReportError(status);
        return 0;
    }
    IsmClearAndRefresh();
    return 1;
}
