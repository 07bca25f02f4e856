// The interactive raster selection loop and the trace loop.
//
// The loop keeps an option in effect (a code of the selection keyword table) and a previous
// option (the option of the last successful pick). Each pass acts on the option in effect: a pick
// option asks its region again and again, sending each answer as one pick, until the input fails;
// the input status that the failure left then chooses the next option (a typed keyword), ends the
// loop (100 cancel, 101 Enter) or repeats the previous option (102 input error). An immediate
// option (previous, undo, remove, add, all, view, page text, CAD entities) acts once and falls
// back to the previous option without reading the status.
//
// Every answer is in the current UCS; it reaches the toolkit in pixels of the current image
// (x the column, y the row from the top). On an image at an angle an axis-parallel window of the
// UCS is no longer axis-parallel in pixels, so it is sent as a five-vertex polygon.
#include "image/raster_selection.h"

#include <algorithm>
#include <cmath>
#include <string>

#include "image/drawing_bridge.h"
#include "image/image_commands_common.h"
#include "image/image_geometry.h"
#include "image/jig_inputs.h"
#include "image/loaded_images.h"
#include "image/pick_definition.h"
#include "image/toolkit_wrappers.h"
#include "platform/cad/editor.h"
#include "rasterize/rasterize_run.h"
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

// The view window: half its width and half its height as fractions of the view height.
constexpr double kViewHalfWidth = 0.707;
constexpr double kViewHalfHeight = 0.6;

// One pick of the open pick: the status is reported, the loop goes on.
int32_t SendPick(int32_t op, void* packet) {
    const int32_t status = RasterEdit(op, packet);
    if (status != REDIT_OK) ReportError(status);
    return status;
}

const KeywordEntry* SelectionTable() {
    return Keywords().selection.data();
}

// Fills the option prompt buffer for the option in effect; an option without a keyword text
// leaves the buffer as it was.
void FillOptionPrompt(int32_t option, int32_t mode) {
    const wchar_t* word = GetKeywordText(Keywords().selection, option);
    if (word == nullptr) return;
    const int32_t prompt =
        mode == kSelectionAdding ? prompt::kSelectAdding : prompt::kSelectRemoving;
    CopyPromptText(RasterSelection().optionPrompt, kOptionPromptLength, FormatPrompt(prompt, word));
}

// The first prompt of a pick option: the option prompt while the same option goes on, else the
// option's own.
const wchar_t* FirstPrompt(int32_t option, int32_t previous, int32_t own) {
    return option == previous ? RasterSelection().optionPrompt : GetPrompt(own);
}

gPolygon VertexPolygon() {
    gPolygon polygon;
    polygon.vertlst = RasterSelection().vertices;
    return polygon;
}

// The mapped-edit fill of a window pick: the UCS window in pixels.
void FillWindowPacket(void* user, const gPoint&, int32_t, void* packet) {
    auto* window = static_cast<reditWindow*>(packet);
    window->extents = *static_cast<const gExtents*>(user);
    WindowUcsToPixel(&window->extents);
}

// A UCS window as the pick of `op`, or as the polygon pick `polygonOp` on an image at an angle.
void SendWindowPick(const gExtents& window, int32_t op, int32_t polygonOp) {
    if (IsImageAngleNonZero() && polygonOp != 0) {
        gPolygon polygon = VertexPolygon();
        WindowToPolygon(window, &polygon);
        polygon.closed = kGeometryClosed;
        PolygonUcsToPixel(&polygon);
        reditPolygon packet;
        packet.poly = polygon;
        SendPick(polygonOp, &packet);
        return;
    }
    gExtents ucs = window;
    reditWindow packet;
    RunMappedEdit(FillWindowPacket, &ucs, op, &packet);
}

// The window of the current view in user coordinates.
gExtents CurrentViewWindow() {
    const int32_t echo = SwapSysvarInt(0);
    resbuf centre{};
    resbuf size{};
    acedGetVar(L"VIEWCTR", &centre);
    acedGetVar(L"VIEWSIZE", &size);
    SwapSysvarInt(echo);
    const double height = size.resval.rreal;
    gExtents window;
    window.xmin = centre.resval.rpoint[0] - kViewHalfWidth * height;
    window.xmax = centre.resval.rpoint[0] + kViewHalfWidth * height;
    window.ymin = centre.resval.rpoint[1] - kViewHalfHeight * height;
    window.ymax = centre.resval.rpoint[1] + kViewHalfHeight * height;
    return window;
}

// Character sizes of the text picks in pixels, from the recognition settings (inches).
void CharacterSizes(uint32_t* minimum, uint32_t* maximum) {
    const RastSettings& settings = CurrentSettings();
    const double unitFactor = settings.units == kUnitsInches ? 1.0 : kMillimetresPerInch;
    const double scale = settings.unitsPerInchX / unitFactor;
    const double perInch = scale != 0.0 ? settings.resolution / scale : 0.0;
    *minimum = static_cast<uint32_t>(std::max(0.0, settings.minCharSize * perInch));
    *maximum = static_cast<uint32_t>(std::max(0.0, settings.maxCharSize * perInch));
}

// Loop state of one selection run.
struct SelectionLoop {
    int32_t option = selection::kWindow;
    int32_t previous = selection::kWindow;
    int32_t mode = kSelectionAdding;
    bool again = false;
    const wchar_t* keywords = nullptr;

    // Clears the input status before a question, so that a question that fails without
    // setting one (a cancelled drag, three points on one line) counts as an input error and
    // never as a stale Enter.
    void BeforeInput() const { SetInputStatus(kInputError); }

    void Picked() { previous = option; }

    void RunWindowOption(int32_t op, int32_t polygonOp) {
        gExtents window;
        for (;;) {
            BeforeInput();
            const wchar_t* first = FirstPrompt(option, previous, prompt::kWindowFirstCorner);
            if (!GetWindow(SelectionTable(), keywords, first, GetPrompt(prompt::kWindowOtherCorner),
                           nullptr, &window))
                return;
            Picked();
            SendWindowPick(window, op, polygonOp);
        }
    }

    void RunPolygonOption(int32_t op, bool fence) {
        for (;;) {
            BeforeInput();
            gPolygon polygon = VertexPolygon();
            const int32_t ownFirst = fence ? prompt::kFenceFirstPoint : prompt::kPolygonFirstPoint;
            const wchar_t* first = FirstPrompt(option, previous, ownFirst);
            const wchar_t* next = GetPrompt(prompt::kNextPoint);
            const int32_t ok =
                fence ? GetFencePoints(SelectionTable(), keywords, first, next, &polygon)
                      : GetPolygonPoints(SelectionTable(), keywords, first, next, &polygon);
            if (!ok) return;
            Picked();
            PolygonUcsToPixel(&polygon);
            if (fence) {
                reditPline packet;
                packet.source.vertcnt = polygon.vertcnt;
                packet.source.closed = polygon.closed;
                packet.source.vertlst = polygon.vertlst;
                SendPick(REDIT_PLINE, &packet);
            } else {
                reditPolygon packet;
                packet.poly = polygon;
                SendPick(op, &packet);
            }
        }
    }

    void RunRotatedOption(int32_t op) {
        for (;;) {
            BeforeInput();
            gPolygon polygon = VertexPolygon();
            std::wstring first;
            if (option == previous)
                first = zun::os::Format(L"%s %s", RasterSelection().optionPrompt,
                                        GetPrompt(prompt::kRectFirstCorner));
            else
                first = GetPrompt(prompt::kRectFirstCorner);
            if (!GetRotatedRectanglePolygon(SelectionTable(), keywords, first.c_str(),
                                            GetPrompt(prompt::kRectSecondCorner),
                                            GetPrompt(prompt::kRectWidth), &polygon))
                return;
            Picked();
            PolygonUcsToPixel(&polygon);
            reditPolygon packet;
            packet.poly = polygon;
            SendPick(op, &packet);
        }
    }

    void RunLineOption(int32_t op) {
        for (;;) {
            BeforeInput();
            gPoint points[2];
            const wchar_t* first = FirstPrompt(option, previous, prompt::kLineStartPoint);
            if (!GetPointPair(SelectionTable(), keywords, first, GetPrompt(prompt::kLineEndPoint),
                              nullptr, points))
                return;
            Picked();
            gLine line{points[0].x, points[0].y, points[1].x, points[1].y};
            LineUcsToPixel(&line);
            if (op == REDIT_TEXTLINE) {
                reditTextLine packet;
                packet.SourceLine = line;
                CharacterSizes(&packet.CharSizeMin, &packet.CharSizeMax);
                SendPick(op, &packet);
            } else {
                reditLine packet;
                packet.source = line;
                SendPick(op, &packet);
            }
        }
    }

    void RunTextWindowOption() {
        gExtents window;
        for (;;) {
            BeforeInput();
            const wchar_t* first = FirstPrompt(option, previous, prompt::kWindowFirstCorner);
            if (!GetWindow(SelectionTable(), keywords, first, GetPrompt(prompt::kWindowOtherCorner),
                           nullptr, &window))
                return;
            Picked();
            reditTextWindow packet;
            packet.Window = window;
            WindowUcsToPixel(&packet.Window);
            CharacterSizes(&packet.CharSizeMin, &packet.CharSizeMax);
            SendPick(REDIT_TEXTWINDOW, &packet);
        }
    }

    void RunArcOption() {
        for (;;) {
            BeforeInput();
            reditArc packet;
            const wchar_t* first = FirstPrompt(option, previous, prompt::kArcFirstPoint);
            if (!GetArcThroughPoints(
                    SelectionTable(), keywords, first, GetPrompt(prompt::kArcSecondPoint),
                    GetPrompt(prompt::kArcEndPoint), nullptr, &packet.source, nullptr))
                return;
            Picked();
            ArcUcsToPixel(&packet.source);
            SendPick(REDIT_ARC, &packet);
        }
    }

    void RunCircleOption(bool twoPoint) {
        for (;;) {
            BeforeInput();
            reditCircle packet;
            const wchar_t* first = FirstPrompt(option, previous, prompt::kCircleFirstPoint);
            const int32_t ok =
                twoPoint
                    ? GetCircleByJig(SelectionTable(), keywords, first,
                                     GetPrompt(prompt::kCircleSecondPoint), &packet.source)
                    : GetCircleThroughPoints(SelectionTable(), keywords, first,
                                             GetPrompt(prompt::kCircleSecondPoint),
                                             GetPrompt(prompt::kCircleThirdPoint), &packet.source);
            if (!ok) return;
            Picked();
            CircleUcsToPixel(&packet.source);
            SendPick(REDIT_CIRCLE, &packet);
        }
    }

    void RunPointOption(int32_t op) {
        for (;;) {
            BeforeInput();
            reditPoint packet;
            if (!AskPointOrKeyword(SelectionTable(), keywords, RasterSelection().optionPrompt,
                                   &packet.source))
                return;
            Picked();
            UcsToPixel(&packet.source);
            SendPick(op, &packet);
        }
    }

    // The immediate options act once and fall back to the previous option.
    void RunImmediate() {
        const int32_t status = [&]() -> int32_t {
            switch (option) {
                case selection::kPrevious: {
                    const int32_t s = SendPick(REDIT_PREVIOUS, nullptr);
                    if (s == REDIT_OK) PromptLine(GetPrompt(prompt::kPreviousRecalled));
                    return s;
                }
                case selection::kUndo:
                    return SendPick(REDIT_UNPICK, nullptr);
                case selection::kRemove: {
                    const int32_t s = SendPick(REDIT_REMOVE, nullptr);
                    if (s == REDIT_OK) mode = kSelectionRemoving;
                    return s;
                }
                case selection::kAdd:
                    mode = kSelectionAdding;
                    RasterEdit(REDIT_ADD, nullptr);
                    return REDIT_OK;
                case selection::kAll: {
                    const int32_t s = SendPick(REDIT_ALL, nullptr);
                    if (s == REDIT_OK) PromptLine(GetPrompt(prompt::kAllSelected));
                    return s;
                }
                case selection::kView:
                    SendWindowPick(CurrentViewWindow(), REDIT_WINDOW, REDIT_POLYGON);
                    return REDIT_OK;
                case selection::kPageText: {
                    const int32_t s = SendPick(REDIT_TEXTIOP, nullptr);
                    if (s == REDIT_OK) PromptLine(GetPrompt(prompt::kPageTextSelected));
                    return s;
                }
                default:
                    return REDIT_OK;
            }
        }();
        (void)status;
        option = previous;
        again = true;
    }

    // CAD entities: the rasteriser's shapes act as picks; nothing selected ends the selection
    // as Enter does.
    void RunEntities() {
        if (Rasterization(kRubSelectMode) == 0) {
            option = kInputEmpty;
            again = true;
            return;
        }
        option = previous;
        again = true;
    }

    // Acts on the option in effect. Returns false when the loop ends.
    void Act() {
        using namespace selection;
        switch (option) {
            case kWindow:
                RunWindowOption(REDIT_WINDOW, REDIT_POLYGON);
                break;
            case kPolygon:
                RunPolygonOption(REDIT_POLYGON, false);
                break;
            case kLine:
                RunLineOption(REDIT_LINE);
                break;
            case kArc:
                RunArcOption();
                break;
            case kCircle:
                RunCircleOption(false);
                break;
            case kCircleTwoPoint:
                RunCircleOption(true);
                break;
            case kPrevious:
            case kUndo:
            case kRemove:
            case kAdd:
            case kAll:
            case kView:
            case kPageText:
                RunImmediate();
                break;
            case kObject:
                RunPointOption(REDIT_OBJECT);
                break;
            case kCrossing:
                RunWindowOption(REDIT_CROSSING, REDIT_PCROSSING);
                break;
            case kCrossingPolygon:
                RunPolygonOption(REDIT_PCROSSING, false);
                break;
            case kFence:
                RunPolygonOption(REDIT_PLINE, true);
                break;
            case kInside:
                RunWindowOption(REDIT_INSIDE, REDIT_PINSIDE);
                break;
            case kInsidePolygon:
                RunPolygonOption(REDIT_PINSIDE, false);
                break;
            case kEntities:
                RunEntities();
                break;
            case kPoint:
            case kPixel:
                RunPointOption(REDIT_POINT);
                break;
            case kTextLine:
                RunLineOption(REDIT_TEXTLINE);
                break;
            case kTextWindow:
                RunTextWindowOption();
                break;
            case kOutside:
                RunWindowOption(REDIT_OUTSIDE_WINDOW, 0);
                break;
            case kRotatedInside:
                RunRotatedOption(REDIT_PINSIDE);
                break;
            case kRotatedCrossing:
                RunRotatedOption(REDIT_PCROSSING);
                break;
            case kRotatedWindow:
                RunRotatedOption(REDIT_POLYGON);
                break;
            case kInputError:
                option = previous;
                again = true;
                break;
            default:
                // A keyword without an action of its own (the table's end code among them):
                // an input error, and the option of the last pick is asked again.
                option = previous;
                again = true;
                break;
        }
    }
};

}  // namespace

RasterSelectionState& RasterSelection() {
    static RasterSelectionState state;
    return state;
}

int32_t RunRasterSelection(int32_t cutMode, int32_t* option, const wchar_t* keywords,
                           int32_t openPick) {
    SelectionLoop loop;
    loop.keywords = keywords;
    if (openPick == 1) {
        RasterEdit(cutMode == 1 ? REDIT_PICK_CUT : REDIT_PICK_SELECT, nullptr);
        RasterEdit(REDIT_ADD, nullptr);
    }
    loop.previous = loop.option = *option;
    for (;;) {
        loop.again = false;
        if (loop.option == kInputCancelled || loop.option == kInputEmpty) {
            *option = loop.previous;
            return loop.option == kInputEmpty ? 1 : 0;
        }
        FillOptionPrompt(loop.option, loop.mode);
        loop.Act();
        if (loop.again) continue;
        loop.option = GetInputStatus();
        if (loop.option < 0) {
            *option = loop.previous;
            return 0;
        }
    }
}

int32_t SelectRasterObjects(int32_t cutMode, int32_t* option, const wchar_t* keywords,
                            int32_t endClone) {
    if (IsmBeginClone(CurrentSettings().highlightColour) != 1) return 0;
    const int32_t result = RunRasterSelection(cutMode, option, keywords, 1);
    if (endClone == 1) IsmEndClone();
    return result;
}

int32_t SelectRasterObjectsInOpenPick(int32_t cutMode, int32_t* option, const wchar_t* keywords,
                                      int32_t endClone) {
    if (IsmBeginClone(CurrentSettings().highlightColour) != 1) return 0;
    RedrawHighlight();
    const int32_t result = RunRasterSelection(cutMode, option, keywords, 0);
    if (endClone == 1) IsmEndClone();
    return result;
}

int32_t SelectRasterInRotatedWindow(int32_t cutMode, int32_t* option, const wchar_t* keywords,
                                    gPoint corners[4]) {
    if (IsmBeginClone(CurrentSettings().highlightColour) != 1) return 0;
    RasterEdit(cutMode == 1 ? REDIT_PICK_CUT : REDIT_PICK_SELECT, nullptr);
    RasterEdit(REDIT_ADD, nullptr);
    int32_t picked = 0;
    for (;;) {
        gPolygon polygon = VertexPolygon();
        if (!GetRotatedRectanglePolygon(nullptr, nullptr, GetPrompt(prompt::kRectFirstCorner),
                                        GetPrompt(prompt::kRectSecondCorner),
                                        GetPrompt(prompt::kRectWidth), &polygon))
            break;
        for (int32_t i = 0; i < 4; ++i) corners[i] = polygon.vertlst[i];
        PolygonUcsToPixel(&polygon);
        reditPolygon packet;
        packet.poly = polygon;
        const int32_t status = RasterEdit(REDIT_POLYGON, &packet);
        if (status != REDIT_OK) {
            ReportError(status);
            break;
        }
        if (SelectionHasBounds()) {
            picked = 1;
            break;
        }
        ShowWarningMessage(GetPrompt(prompt::kNothingSelected));
    }
    int32_t result = 0;
    if (picked == 1)
        result = RunRasterSelection(cutMode, option, keywords, 0);
    else
        IsmCancelEdit();
    IsmEndClone();
    return result;
}

int32_t SelectRasterInPolygon(int32_t cutMode, int32_t* option, const wchar_t* keywords,
                              const gPolygon& polygon) {
    if (IsmBeginClone(CurrentSettings().highlightColour) != 1) return 0;
    RasterEdit(cutMode == 1 ? REDIT_PICK_CUT : REDIT_PICK_SELECT, nullptr);
    RasterEdit(REDIT_ADD, nullptr);
    gPolygon copy = VertexPolygon();
    copy.vertcnt = std::min(polygon.vertcnt, kPickVertexCapacity);
    copy.closed = polygon.closed;
    for (int32_t i = 0; i < copy.vertcnt; ++i) copy.vertlst[i] = polygon.vertlst[i];
    reditPolygon packet;
    packet.poly = copy;
    const int32_t status = RasterEdit(REDIT_POLYGON, &packet);
    if (status != REDIT_OK) {
        ReportError(status);
        IsmCancelEdit();
        IsmEndClone();
        return 0;
    }
    const int32_t result = RunRasterSelection(cutMode, option, keywords, 0);
    IsmEndClone();
    return result;
}

namespace {

// One traced shape: a pick of its own, then erased or given back; the fitted shape goes to the
// sink in user coordinates.
template <typename Packet, typename Sink, typename ToUcs>
void TraceOne(int32_t op, Packet& packet, int32_t erase, Sink sink, ToUcs toUcs) {
    RasterEdit(REDIT_PICK_ENT, nullptr);
    RasterEdit(REDIT_ADD, nullptr);
    const int32_t status = RasterEdit(op, &packet);
    if (status != REDIT_OK) {
        ReportError(status);
        RasterEdit(REDIT_CANCEL, nullptr);
        return;
    }
    RasterEdit(erase ? REDIT_ERASE : REDIT_CANCEL, nullptr);
    toUcs(&packet.fitted);
    if (sink != nullptr) sink(&packet.fitted, static_cast<double>(packet.width), -1, nullptr);
}

}  // namespace

int32_t TraceRasterShapes(int32_t erase, TracedLineSink lineSink, TracedArcSink arcSink,
                          TracedCircleSink circleSink) {
    if (!CheckImageReady(CurrentSettings())) return 0;
    RasterSelectionState& state = RasterSelection();
    const wchar_t* keywords = GetPrompt(prompt::kTraceKeywords);
    const KeywordEntry* table = SelectionTable();
    int32_t option = state.traceOption;
    for (;;) {
        FillOptionPrompt(option, kSelectionAdding);
        auto first = [&](int32_t own) {
            return option == state.traceOption ? state.optionPrompt : GetPrompt(own);
        };
        bool known = true;
        for (;;) {
            SetInputStatus(kInputError);
            if (option == selection::kLine) {
                gPoint points[2];
                if (!GetPointPair(table, keywords, first(prompt::kLineStartPoint),
                                  GetPrompt(prompt::kLineEndPoint), nullptr, points))
                    break;
                state.traceOption = option;
                reditLine packet;
                packet.source = {points[0].x, points[0].y, points[1].x, points[1].y};
                LineUcsToPixel(&packet.source);
                TraceOne(REDIT_LINE, packet, erase, lineSink, LinePixelToUcs);
            } else if (option == selection::kArc) {
                reditArc packet;
                if (!GetArcThroughPoints(table, keywords, first(prompt::kArcFirstPoint),
                                         GetPrompt(prompt::kArcSecondPoint),
                                         GetPrompt(prompt::kArcEndPoint), nullptr, &packet.source,
                                         nullptr))
                    break;
                state.traceOption = option;
                ArcUcsToPixel(&packet.source);
                TraceOne(REDIT_ARC, packet, erase, arcSink, ArcPixelToUcs);
            } else if (option == selection::kCircle || option == selection::kCircleTwoPoint) {
                reditCircle packet;
                const int32_t ok =
                    option == selection::kCircle
                        ? GetCircleThroughPoints(table, keywords, first(prompt::kCircleFirstPoint),
                                                 GetPrompt(prompt::kCircleSecondPoint),
                                                 GetPrompt(prompt::kCircleThirdPoint),
                                                 &packet.source)
                        : GetCircleByJig(table, keywords, first(prompt::kCircleFirstPoint),
                                         GetPrompt(prompt::kCircleSecondPoint), &packet.source);
                if (!ok) break;
                state.traceOption = option;
                CircleUcsToPixel(&packet.source);
                TraceOne(REDIT_CIRCLE, packet, erase, circleSink, CirclePixelToUcs);
            } else {
                known = false;
                break;
            }
        }
        if (!known) {
            // A code without a shape: an input error, and the trace option is asked again.
            option = state.traceOption;
            continue;
        }
        const int32_t status = GetInputStatus();
        if (status < 0) return 1;
        if (status == kInputCancelled) return 0;
        if (status == kInputEmpty) return 1;
        option = status == kInputError ? state.traceOption : status;
    }
}
