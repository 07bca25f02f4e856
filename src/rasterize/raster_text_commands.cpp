// GTEXT, GCTEXT and GHTEXT: raster text typed in the MText editor and burnt into the current
// image, at a picked point, in place of the raster inside a turned window, or in place of the
// raster under an existing text of the drawing after editing it.
//
// A text that cannot be burnt in (no font for its style, say) fails the command: the typed
// MText then stays in the drawing, so that nothing the user typed is lost.
#include <cmath>
#include <exception>

#include "image/drawing_bridge.h"
#include "image/image_geometry.h"
#include "image/image_selection.h"
#include "image/loaded_images.h"
#include "image/raster_commands.h"
#include "image/raster_selection.h"
#include "image/toolkit_wrappers.h"
#include "platform/cad/editor_output.h"
#include "platform/cad/transaction_manager.h"
#include "rasterize/entity_walker.h"
#include "rasterize/raster_text.h"
#include "rasterize/raster_text_commands.h"
#include "shell/command_input.h"
#include "shell/command_line_output.h"
#include "shell/error_report.h"
#include "shell/message_boxes.h"
#include "shell/pixel_coordinates.h"
#include "shell/prompt_table.h"
#include "shell/region_inputs.h"
#include "shell/settings.h"
#include "support/qova_prompts.h"
#include "toolkit/kestrix/edit/raster_edit.h"
#include "toolkit/kestrix/geometry/geo.h"

namespace {

constexpr int32_t kCutPickMode = 1;
constexpr double kSamePoint = 1e-8;
constexpr int32_t kBoxVertices = 5;
constexpr int32_t kUcs = 1;
constexpr int32_t kWorld = 0;
// Pixels an erase box reaches beyond half the pen, for the rounding of the pen's edge.
constexpr double kEraseMargin = 1.0;

// The start every raster text command shares: an editable, unrotated image.
bool ReadyForRasterText() {
    if (!CheckImageReady(CurrentSettings())) return false;
    if (IsImageRotated()) {
        ShowPromptMessage(nullptr, GetPrompt(prompt::kImageRotatedForText), kBoxOk);
        return false;
    }
    return true;
}

double DefaultTextHeight() {
    const AcDbDatabase* database = acdbHostApplicationServices()->workingDatabase();
    return database ? database->textsize() : 0.0;
}

gPoint UserToWorld(const gPoint& point) {
    resbuf from{}, to{};
    from.restype = RTSHORT;
    from.resval.rint = kUcs;
    to.restype = RTSHORT;
    to.resval.rint = kWorld;
    const ads_point in = {point.x, point.y, 0};
    ads_point out = {point.x, point.y, 0};
    if (acedTrans(in, &from, &to, 0, out) != RTNORM) return point;
    return {out[0], out[1]};
}

// The direction of the window's first edge, snapped to five degrees where it lies near a step.
double WindowAngle(const gPoint& first, const gPoint& second) {
    if (std::fabs(second.x - first.x) < kSamePoint && std::fabs(second.y - first.y) < kSamePoint)
        return 0.0;
    const double angle = zun::kestrix::geoNormalizeAngle(
        zun::kestrix::geoAngleAboutCenter({first.x, first.y}, {second.x, second.y}));
    return SnapAngleTo5Degrees(angle);
}

// Moves every corner of the closed box `by` pixels outwards along both of its edges, so that
// the box holds the whole pen drawn along the glyphs' centre lines, not only its inner half.
void WidenBox(gPolygon* polygon, double by) {
    gPoint* v = polygon->vertlst;
    const int32_t corners = polygon->vertcnt - 1;
    gPoint widened[kBoxVertices];
    for (int32_t i = 0; i < corners; ++i) {
        widened[i] = v[i];
        for (const gPoint& neighbour : {v[(i + 1) % corners], v[(i + corners - 1) % corners]}) {
            const double length = std::hypot(v[i].x - neighbour.x, v[i].y - neighbour.y);
            if (length < kSamePoint) continue;
            widened[i].x += (v[i].x - neighbour.x) / length * by;
            widened[i].y += (v[i].y - neighbour.y) / length * by;
        }
    }
    for (int32_t i = 0; i < corners; ++i) v[i] = widened[i];
    v[corners] = v[0];
}

}  // namespace

void TextBoxToPolygon(const CGtext& text, gPolygon* polygon) {
    for (int32_t i = 0; i < 4; ++i) polygon->vertlst[i] = {text.m_box[i].x, text.m_box[i].y};
    polygon->vertlst[4] = polygon->vertlst[0];
    polygon->vertcnt = kBoxVertices;
    polygon->closed = 1;
}

int32_t CmdText() {
    if (!ReadyForRasterText()) return 0;
    double rotation = 0.0;
    double height = DefaultTextHeight();
    gPoint point;
    acutPrintf(L"\n");
    if (!GetTextPlacement(&rotation, &height, &point)) return 0;
    const gPoint world = UserToWorld(point);
    CGtext text;
    text.SetPlacement(world.x, world.y, rotation, height);
    AcTransactionManager* transactions = acTransactionManagerPtr();
    transactions->startTransaction();
    if (!text.EditMTextInteractive()) {
        transactions->abortTransaction();
        return 0;
    }
    if (!text.Rasterize()) {
        transactions->endTransaction();
        return 0;
    }
    if (CurrentSettings().keepSource == 0) text.EraseText();
    transactions->endTransaction();
    return 1;
}

int32_t CmdChangeText() {
    if (!ReadyForRasterText()) return 0;
    RastSettings& settings = CurrentSettings();
    gPoint corners[4];
    acutPrintf(L"\n");
    if (!SelectRasterInRotatedWindow(kCutPickMode, &settings.selectionOption,
                                     GetPrompt(prompt::kSelectKeywords), corners)) {
        IsmCancelEdit();
        return 0;
    }
    if (!SelectionHasBounds()) {
        PromptLine(GetPrompt(prompt::kNothingSelected));
        IsmCancelEdit();
        return 0;
    }
    const gPoint first = UserToWorld(corners[0]);
    const gPoint second = UserToWorld(corners[1]);
    const double angle = WindowAngle(first, second);
    double height = DefaultTextHeight();
    const std::wstring question = FormatPrompt(prompt::kRasterTextHeight, height);
    if (!GetDistanceValue(question.c_str(), &corners[0], &height)) {
        IsmCancelEdit();
        return 0;
    }
    CGtext text;
    text.SetPlacement(first.x, first.y, angle, height);
    if (!text.EditMTextInteractive()) {
        IsmCancelEdit();
        return 0;
    }
    const int32_t status = RasterEdit(REDIT_ERASE, nullptr);
    if (status != REDIT_OK) {
        ReportError(status);
        text.EraseText();
        IsmCancelEdit();
        return 0;
    }
    bool drawn = false;
    try {
        drawn = text.Rasterize();
    } catch (const std::exception&) {
        CmdUndo();
    }
    if (!drawn) {
        IsmCancelEdit();
        return 0;
    }
    text.EraseText();
    IsmCancelEdit();
    return 1;
}

int32_t CmdHText() {
    if (!ReadyForRasterText()) return 0;
    ShowGraphicsScreen();
    PromptLine(L"\n");
    AcDbObjectId id;
    if (!PickTextEntity(&id, GetPrompt(prompt::kSelectTextToEdit), 0)) return 0;
    CGtext text;
    if (!text.OpenText(id)) return 0;
    gPoint vertices[kBoxVertices];
    gPolygon polygon;
    polygon.vertlst = vertices;
    TextBoxToPolygon(text, &polygon);
    for (gPoint& vertex : vertices) WcsToPixel(&vertex);
    WidenBox(&polygon, EntityPenSize(id) / 2.0 + kEraseMargin);
    RastSettings& settings = CurrentSettings();
    if (!SelectRasterInPolygon(kCutPickMode, &settings.selectionOption,
                               GetPrompt(prompt::kSelectKeywords), polygon)) {
        IsmCancelEdit();
        return 0;
    }
    bool edited = false;
    if (text.m_textKind == kTextKindSingleLine)
        edited = text.EditTextThroughMText() != 0;
    else if (text.m_textKind == kTextKindParagraph)
        edited = text.EditMTextInPlace();
    if (!edited) {
        IsmCancelEdit();
        return 0;
    }
    const int32_t status = RasterEdit(REDIT_ERASE, nullptr);
    if (status != REDIT_OK) ReportError(status);
    const bool drawn = text.Rasterize();
    IsmCancelEdit();
    return drawn ? 1 : 0;
}
