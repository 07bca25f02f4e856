// The raster text object.
//
// The box: a text whose angle, folded into the first quadrant, snaps to 0 or 90 degrees keeps
// its extents rectangle; any other is boxed along its own direction, centred on the extents'
// centre, as long as the extents' diagonal and 1.15 text heights tall. An MText is boxed along
// its direction with its frame width (or its text when that is wider, and its border), shifted
// along the direction by half the overflow the way the attachment lets the text grow.
#include "rasterize/raster_text.h"

#include <algorithm>
#include <cmath>
#include <numbers>
#include <string>

#include "platform/cad/database_tables.h"
#include "platform/cad/editor_output.h"
#include "platform/cad/editor_sysvars.h"
#include "platform/cad/mtext_editor.h"
#include "rasterize/entity_walker.h"
#include "shell/command_line_output.h"
#include "shell/database_helpers.h"
#include "shell/pixel_coordinates.h"
#include "shell/prompt_table.h"
#include "support/qova_prompts.h"

namespace {

constexpr double kPi = std::numbers::pi;
constexpr double kTwoPi = 6.283185307179586;
constexpr double kHalfPi = 1.5707963267948966;
constexpr double kFiveDegrees = 0.08726646259971647;
constexpr double kZeroAngle = 1e-8;
constexpr int32_t kSnapDownBelow = 29;  // hundredths of a step
constexpr int32_t kSnapUpAbove = 71;
constexpr double kTextBoxHeightFactor = 1.15;
constexpr double kWidthTolerance = 2.220446049250313e-16;

ZunPoint Polar(const ZunPoint& from, double angle, double distance) {
    const ads_point start = {from.x, from.y, 0};
    ads_point end = {0, 0, 0};
    acutPolar(start, angle, distance, end);
    return {end[0], end[1]};
}

ZunPoint Midpoint(const AcDbExtents& extents) {
    return {(extents.minPoint().x + extents.maxPoint().x) / 2,
            (extents.minPoint().y + extents.maxPoint().y) / 2};
}

ZunPoint WorldToPixel(double x, double y) {
    gPoint p{x, y};
    WcsToPixel(&p);
    return {p.x, p.y};
}

bool IsLeftAttachment(int32_t attachment) {
    return attachment == AcDbMText::kTopLeft || attachment == AcDbMText::kMiddleLeft ||
           attachment == AcDbMText::kBottomLeft;
}
bool IsRightAttachment(int32_t attachment) {
    return attachment == AcDbMText::kTopRight || attachment == AcDbMText::kMiddleRight ||
           attachment == AcDbMText::kBottomRight;
}

}  // namespace

CGtext::CGtext() : m_extents(AcGePoint3d(0, 0, 0), AcGePoint3d(1, 1, 0)) {}

void CGtext::ResetPlacement() {
    m_insPnt = {};
    m_insPntPix = {};
    m_angle = 0.0;
    m_height = 0.0;
    m_wrapRasterize = 1;
    m_noTrueType = 0;
    m_lineWidth = 1;
}

void CGtext::SetPlacement(double x, double y, double angle, double height) {
    ResetPlacement();
    m_insPnt = {x, y};
    m_angle = angle;
    m_height = height;
    m_insPntPix = WorldToPixel(x, y);
}

bool CGtext::OpenText(AcDbObjectId id) {
    ResetPlacement();
    m_textKind = kTextKindNone;
    AcDbEntity* entity = nullptr;
    if (acdbOpenAcDbEntity(entity, id, AcDb::kForRead) != Acad::eOk) {
        acutPrintf(L"Error: Can't open Text objects\n");
        return false;
    }
    AcDbExtents extents;
    if (const auto* text = AcDbText::cast(entity)) {
        m_height = text->height();
        m_insPnt = {text->position().x, text->position().y};
        m_angle = text->rotation();
        CheckTrueTypeStyle(text->textStyle());
        if (text->getGeomExtents(extents) == Acad::eOk) SetExtents(extents);
        ComputeTextBox(*text);
        m_textKind = kTextKindSingleLine;
    } else if (const auto* mtext = AcDbMText::cast(entity)) {
        m_height = mtext->actualHeight();
        m_insPnt = {mtext->location().x, mtext->location().y};
        m_angle = mtext->rotation();
        CheckTrueTypeStyle(mtext->textStyle());
        if (mtext->getGeomExtents(extents) == Acad::eOk) SetExtents(extents);
        ComputeMTextBox(*mtext);
        m_textKind = kTextKindParagraph;
    }
    m_insPntPix = WorldToPixel(m_insPnt.x, m_insPnt.y);
    m_mtextId = id;
    entity->close();
    return true;
}

void CGtext::SetExtents(const AcDbExtents& extents) {
    m_extents = extents;
    const ZunPoint low = WorldToPixel(extents.minPoint().x, extents.minPoint().y);
    const ZunPoint high = WorldToPixel(extents.maxPoint().x, extents.maxPoint().y);
    double lowY = low.y, highY = high.y;
    if (lowY > highY) std::swap(lowY, highY);
    m_extentsScreen.set(AcGePoint3d(low.x, lowY, 0), AcGePoint3d(high.x, highY, 0));
}

void CGtext::CheckTrueTypeStyle(AcDbObjectId style) {
    AcDbObject* object = nullptr;
    if (acdbOpenObject(object, style, AcDb::kForRead) != Acad::eOk) return;
    const auto* record = AcDbTextStyleTableRecord::cast(object);
    if (!record) {
        object->close();
        return;
    }
    ACHAR* face = nullptr;
    bool bold = false, italic = false;
    int32_t charset = 0, pitch = 0;
    const Acad::ErrorStatus status = record->font(face, bold, italic, charset, pitch);
    if (status != Acad::eOk) {
        acutPrintf(L" font() retrival failed: %s\n", acadErrorStatusText(status));
    } else {
        m_noTrueType = (!face || !*face) ? 1 : 0;
    }
    acutDelString(face);
    object->close();
}

void CGtext::BoxAround(ZunPoint centre, double theta, double length, double height) {
    const ZunPoint end = Polar(centre, theta, length / 2);
    const ZunPoint start = Polar(centre, theta, -length / 2);
    const double up = theta + kHalfPi;
    m_box[0] = Polar(start, up, -height / 2);
    m_box[1] = Polar(end, up, -height / 2);
    m_box[2] = Polar(end, up, height / 2);
    m_box[3] = Polar(start, up, height / 2);
}

void CGtext::ComputeTextBox(const AcDbText& text) {
    const double a = SnapAngleTo5Degrees(FoldAngleToQuadrant(*this));
    const AcGePoint3d& low = m_extents.minPoint();
    const AcGePoint3d& high = m_extents.maxPoint();
    if (a == 0.0 || a == kHalfPi) {
        m_box[0] = {low.x, low.y};
        m_box[1] = {high.x, low.y};
        m_box[2] = {high.x, high.y};
        m_box[3] = {low.x, high.y};
        return;
    }
    const double length = std::hypot(high.x - low.x, high.y - low.y);
    BoxAround(Midpoint(m_extents), text.rotation(), length, kTextBoxHeightFactor * text.height());
}

void CGtext::ComputeMTextBox(const AcDbMText& mtext) {
    ZunPoint centre = Midpoint(m_extents);
    const double theta = mtext.rotation();
    const double textHeight = mtext.textHeight();
    double height = mtext.actualHeight();
    double frame = mtext.width();
    if (frame <= 0) {
        frame = std::max(std::fabs(m_extents.maxPoint().x - m_extents.minPoint().x),
                         std::fabs(m_extents.maxPoint().y - m_extents.minPoint().y));
    }
    double width = std::max(frame, mtext.actualWidth());
    double border = 0.0;
    if (mtext.showBorders()) {
        height += textHeight;
        border = textHeight;
    }
    if (std::fabs(width - frame) > kWidthTolerance) {
        m_boxWidened = 1;
        // The extents are the frame's; a text wider than its frame runs out of it on the side
        // away from its attachment (both sides for a centred one).
        double shift = std::fabs(frame - width) / 2;
        const int32_t attachment = mtext.attachment();
        if (IsRightAttachment(attachment))
            shift = -shift;
        else if (!IsLeftAttachment(attachment))
            shift = 0;
        if (shift != 0) centre = Polar(centre, theta, shift);
    }
    if (border > 0) {
        width += border;
        m_boxWidened = 1;
    }
    BoxAround(centre, theta, width, height);
}

bool CGtext::Rasterize() {
    return RasterizeObjectId(m_mtextId, m_wrapRasterize != 0);
}

void CGtext::EraseText() {
    if (m_mtextId.isNull()) return;
    AcDbObject* object = nullptr;
    const Acad::ErrorStatus status = acdbOpenObject(object, m_mtextId, AcDb::kForWrite);
    if (status != Acad::eOk) {
        PrintAcadError(status, L" Open entity pointer failed");
        return;
    }
    object->erase();
    object->close();
}

bool CGtext::EditMTextInteractive() {
    auto* mtext = new AcDbMText;
    AcDbDatabase* database = acdbHostApplicationServices()->workingDatabase();
    mtext->setDatabaseDefaults(database);
    if (m_height > 0) mtext->setTextHeight(m_height);
    if (database) mtext->setTextStyle(database->textstyle());
    mtext->setContents(L"");
    mtext->setAttachment(AcDbMText::kBottomLeft);
    mtext->setLocation(AcGePoint3d(m_insPnt.x, m_insPnt.y, 0));
    mtext->setRotation(m_angle);
    AcDbObjectId id;
    const Acad::ErrorStatus status = AddEntityToModelSpace(&id, mtext);
    if (status != Acad::eOk) {
        PrintAcadError(status, nullptr);
        delete mtext;
        return false;
    }
    PromptLine(GetPrompt(prompt::kEditRasterText));
    if (acedEditMTextInteractive(mtext, true, false) == 0) {
        mtext->erase();
        mtext->close();
        return false;
    }
    AcDbExtents extents;
    if (mtext->getGeomExtents(extents) == Acad::eOk) SetExtents(extents);
    mtext->close();
    return OpenText(id);
}

bool CGtext::EditMTextInPlace() {
    AcDbMText* mtext = nullptr;
    if (acdbOpenObject(mtext, m_mtextId, AcDb::kForWrite) != Acad::eOk) {
        acutPrintf(L"Error: Can't open MText object\n");
        return false;
    }
    PromptLine(GetPrompt(prompt::kEditRasterText));
    if (acedEditMTextInteractive(mtext, true, false) == 0) {
        mtext->close();
        return false;
    }
    AcDbExtents extents;
    if (mtext->getGeomExtents(extents) == Acad::eOk) SetExtents(extents);
    mtext->close();
    return true;
}

int32_t CGtext::EditTextThroughMText() {
    auto* mtext = new AcDbMText;
    AcDbText* text = nullptr;
    if (acdbOpenObject(text, m_mtextId, AcDb::kForWrite) != Acad::eOk) {
        acutPrintf(L"Error: Can't open Text object\n");
        delete mtext;
        return 0;
    }
    CopyTextToMText(*text, mtext);
    text->setVisibility(AcDb::kInvisible);
    text->close();
    AcDbObjectId mtextId;
    const Acad::ErrorStatus status = AddEntityToModelSpace(&mtextId, mtext);
    if (status != Acad::eOk) {
        PrintAcadError(status, nullptr);
        delete mtext;
        mtext = nullptr;
    }
    PromptLine(GetPrompt(prompt::kEditRasterText));
    const int32_t result = mtext ? acedEditMTextInteractive(mtext, true, false) : 0;
    if (acdbOpenObject(text, m_mtextId, AcDb::kForWrite) != Acad::eOk) {
        acutPrintf(L"Error: Can't open Text object and it is currently invisible\n");
        if (mtext) {
            mtext->erase();
            mtext->close();
        }
        return 0;
    }
    if (result != 0 && mtext) {
        // A single-line text holds no line breaks: typed lines are joined by spaces.
        std::wstring words = mtext->text();
        std::replace(words.begin(), words.end(), L'\n', L' ');
        text->setTextString(words.c_str());
        AcDbExtents extents;
        if (text->getGeomExtents(extents) == Acad::eOk) SetExtents(extents);
    }
    if (mtext) {
        mtext->erase();
        mtext->close();
    }
    text->setVisibility(AcDb::kVisible);
    text->close();
    return result;
}

// ---------------------------------------------------------------------------------------------

int32_t MTextAttachmentForText(const AcDbText& text) {
    const int32_t horizontal = text.horizontalMode();
    int32_t vertical = text.verticalMode();
    if (horizontal == AcDb::kTextAlign || horizontal == AcDb::kTextFit)
        return AcDbMText::kBottomLeft;
    if (horizontal == AcDb::kTextMid) return AcDbMText::kMiddleCenter;
    if (horizontal > AcDb::kTextRight) return AcDbMText::kTopLeft;
    if (vertical == AcDb::kTextBottom) vertical = AcDb::kTextBase;
    switch (vertical) {
        case AcDb::kTextTop:
            return AcDbMText::kTopLeft + horizontal;
        case AcDb::kTextVertMid:
            return AcDbMText::kMiddleLeft + horizontal;
        case AcDb::kTextBase:
            return AcDbMText::kBottomLeft + horizontal;
        default:
            return AcDbMText::kTopLeft;
    }
}

void CopyTextToMText(const AcDbText& text, AcDbMText* mtext) {
    mtext->setDatabaseDefaults(text.database());
    mtext->setTextHeight(text.height());
    mtext->setNormal(text.normal());
    mtext->setRotation(text.rotation());
    mtext->setContents(text.textStringConst());
    mtext->setTextStyle(text.textStyle());
    mtext->setLayer(text.layer());
    mtext->setAttachment(AcDbMText::AttachmentPoint(MTextAttachmentForText(text)));
    mtext->setLocation(AcGePoint3d(0, 0, 0));
    AcDbExtents textExtents, mtextExtents;
    if (text.getGeomExtents(textExtents) == Acad::eOk &&
        mtext->getGeomExtents(mtextExtents) == Acad::eOk) {
        mtext->setLocation(AcGePoint3d::kOrigin +
                           (textExtents.maxPoint() - mtextExtents.maxPoint()));
    }
    if (mtext->width() == 0)
        mtext->setWidth(std::fabs(textExtents.maxPoint().x - textExtents.minPoint().x));
}

double FoldAngleToQuadrant(const CGtext& text) {
    double angle = text.m_angle;
    if (angle == 0 || !std::isfinite(angle)) return 0;
    // fmod rather than a loop of turns, which never ends for an angle of 1e300.
    angle = std::fmod(angle, kPi);
    if (angle < 0) angle += kPi;
    return angle > kHalfPi ? kPi - angle : angle;
}

double SnapAngleTo5Degrees(double angle) {
    if (std::fabs(angle) < kZeroAngle) return 0;
    const double q = angle / kFiveDegrees;
    const double steps = std::trunc(std::fabs(q));
    const auto hundredths = static_cast<int32_t>(std::fabs(q - std::trunc(q)) * 100);
    if (hundredths < kSnapDownBelow) return steps * kFiveDegrees;
    if (hundredths > kSnapUpAbove) return (steps + 1) * kFiveDegrees;
    return angle;
}

AcDbEntity* OpenEntityOfClass(const ads_name entity, AcDbObjectId* id, AcRxClass* cls) {
    const Acad::ErrorStatus status = acdbGetObjectId(*id, entity);
    if (status != Acad::eOk) {
        PrintFormattedText(FormatPrompt(prompt::kNoObjectId, acadErrorStatusText(status)));
        return nullptr;
    }
    AcDbEntity* opened = nullptr;
    if (acdbOpenAcDbEntity(opened, *id, AcDb::kForRead) != Acad::eOk) {
        PrintFormattedText(GetPrompt(prompt::kEntityNotOpened));
        return nullptr;
    }
    if (cls && !opened->isKindOf(cls)) {
        PrintFormattedText(
            FormatPrompt(prompt::kEntityOfOtherClass, std::wstring(opened->isA()->name())));
        opened->close();
        return nullptr;
    }
    return opened;
}
