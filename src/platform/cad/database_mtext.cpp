// Paragraph text as laid out (its actual size and frame), its spacing and flow settings, and
// the paragraph text of attribute definitions that carry one.
//
// An attribute definition of paragraph text holds, after its own groups, an embedded object
// (group 101) with the paragraph's groups: 10 location, 40 height, 41 width, 71 attachment,
// 1 and 3 the contents. What the embedded part leaves out comes from the definition itself.
#include <algorithm>

#include "platform/cad/database_internal.h"

using zun::cad::DxfGroup;

namespace {

constexpr int32_t kBorderBit = 16;
constexpr int32_t kMultilineFlag = 2;

}  // namespace

Acad::ErrorStatus AcDbMText::setNormal(const AcGeVector3d& n) {
    if (n.isZeroLength()) return Acad::eInvalidInput;
    if (!assertWriteEnabled()) return Acad::eNotOpenForWrite;
    normal_ = n.normal();
    return Acad::eOk;
}

double AcDbMText::actualHeight() const {
    return layout().height;
}

double AcDbMText::actualWidth() const {
    const MTextLayout box = layout();
    double longest = 0;
    for (const double a : box.advances) longest = std::max(longest, a);
    return longest;
}

bool AcDbMText::showBorders() const {
    for (const DxfGroup& g : extras_) {
        if (g.code == 101) break;
        if (g.code == 90) return (g.asInt() & kBorderBit) != 0;
    }
    return false;
}

Acad::ErrorStatus AcDbMText::setLineSpacingStyle(int32_t style) {
    if (style < 1 || style > 2) return Acad::eInvalidInput;
    if (!assertWriteEnabled()) return Acad::eNotOpenForWrite;
    spacingStyle_ = static_cast<int16_t>(style);
    return Acad::eOk;
}

Acad::ErrorStatus AcDbMText::setLineSpacingFactor(double factor) {
    if (!(factor > 0)) return Acad::eInvalidInput;
    if (!assertWriteEnabled()) return Acad::eNotOpenForWrite;
    lineSpacing_ = factor;
    return Acad::eOk;
}

Acad::ErrorStatus AcDbMText::setFlowDirection(int32_t direction) {
    if (!assertWriteEnabled()) return Acad::eNotOpenForWrite;
    drawingDirection_ = static_cast<int16_t>(direction);
    return Acad::eOk;
}

bool AcDbAttributeDefinition::isMTextAttributeDefinition() const {
    for (const DxfGroup& g : extras_) {
        if (g.code == 101) return true;
        if (g.code == 71 && (g.asInt() & kMultilineFlag) != 0) return true;
    }
    return false;
}

AcDbMText* AcDbAttributeDefinition::getMTextAttributeDefinition() const {
    if (!isMTextAttributeDefinition()) return nullptr;
    auto* mtext = new AcDbMText;
    mtext->setDatabaseDefaults(database());
    AcGePoint3d location = position_;
    double height = height_, width = 0;
    int32_t attachment = AcDbMText::kTopLeft;
    std::wstring chunks, last = text_;
    bool embedded = false, contentsGiven = false;
    for (const DxfGroup& g : extras_) {
        if (g.code == 101) {
            embedded = true;
            continue;
        }
        if (!embedded) continue;
        switch (g.code) {
            case 10:
                location.x = g.asDouble();
                break;
            case 20:
                location.y = g.asDouble();
                break;
            case 30:
                location.z = g.asDouble();
                break;
            case 40:
                height = g.asDouble();
                break;
            case 41:
                width = g.asDouble();
                break;
            case 71:
                attachment = g.asInt();
                break;
            case 3:
                chunks += g.asWide();
                contentsGiven = true;
                break;
            case 1:
                last = g.asWide();
                contentsGiven = true;
                break;
            default:
                break;
        }
    }
    const std::wstring contents = contentsGiven ? chunks + last : text_;
    mtext->setContents(contents.c_str());
    mtext->setLocation(location);
    if (height > 0) mtext->setTextHeight(height);
    mtext->setWidth(width);
    if (attachment >= AcDbMText::kTopLeft && attachment <= AcDbMText::kBottomRight)
        mtext->setAttachment(AcDbMText::AttachmentPoint(attachment));
    mtext->setNormal(normal_);
    mtext->setRotation(rotation_);
    mtext->setTextStyle(textStyle());
    mtext->setLayer(layer());
    mtext->setColor(color());
    return mtext;
}
