// Single-line text, attribute definitions and attributes, and paragraph text. The file holds a
// text's points in object coordinates and its angles in degrees; the host keeps world points and
// radians. Paragraph text comes in chunks of at most 250 characters (groups 3, then a last 1).
#include <cmath>
#include <cstdlib>
#include <cstring>
#include <cwchar>

#include "platform/cad/database_internal.h"
#include "platform/cad/dxf_entity_groups.h"
#include "platform/cad/text_extents.h"

using zun::cad::DxfGroup;
using zun::cad::kPi;

namespace {

constexpr double kDegrees = 180.0 / kPi;
constexpr double kLineStepPerHeight = 1.667;  // baseline to baseline, in text heights
constexpr size_t kChunk = 250;

ACHAR* CopyText(const std::wstring& text) {
    auto* out = static_cast<ACHAR*>(std::malloc((text.size() + 1) * sizeof(ACHAR)));
    if (out) std::wmemcpy(out, text.c_str(), text.size() + 1);
    return out;
}

// The text style record `style` names, or null when it names none.
const AcDbTextStyleTableRecord* StyleRecord(AcDbObjectId style) {
    return style.slot() && style.slot()->object
               ? AcDbTextStyleTableRecord::cast(style.slot()->object.get())
               : nullptr;
}

// Gives a text the style `style` names: its name in `name`, marked as given.
Acad::ErrorStatus SetStyle(AcDbObject& text, AcDbObjectId style, std::wstring& name, bool& given) {
    const auto* record = StyleRecord(style);
    if (!record) return Acad::eInvalidInput;
    if (!text.assertWriteEnabled()) return Acad::eNotOpenForWrite;
    name = record->getName();
    given = true;
    return Acad::eOk;
}

AcDbObjectId StyleId(const AcDbObject& object, const std::wstring& name) {
    AcDbDatabase* db = object.database();
    if (!db) db = acdbHostApplicationServices()->workingDatabase();
    return db ? zun::cad::FindRecord(db->textStyleTableId(), name) : AcDbObjectId();
}

// The attribute part of an attribute or of its definition, read again after the text's own
// groups: the tag (2), the prompt (3, definitions only: when `prompt` is given) and the flags (70).
// Every other group of that subclass, and of any subclass after it, is kept to be written back;
// the vertical alignment (74) is the text's.
void ReadAttributePart(AcDbDxfFiler groups, const char* subclass, std::wstring& tag,
                       std::wstring* prompt, int16_t& flags, std::vector<DxfGroup>& extras) {
    bool own = false;
    extras.clear();
    while (const DxfGroup* g = groups.next()) {
        if (g->code == 100) {
            own = g->value == subclass;
            if (!own && !extras.empty()) extras.push_back(*g);
            continue;
        }
        if (g->code == 2)
            tag = g->asWide();
        else if (g->code == 3 && prompt)
            *prompt = g->asWide();
        else if (g->code == 70)
            flags = static_cast<int16_t>(g->asInt());
        else if (own && g->code != 74)
            extras.push_back(*g);
    }
}

void WriteAttributePart(AcDbDxfFiler* filer, const char* subclass, const std::wstring& tag,
                        const std::wstring* prompt, int16_t flags, int16_t vertical,
                        const std::vector<DxfGroup>& extras) {
    filer->writeSubclassMarker(subclass);
    if (prompt) filer->writeString(3, prompt->c_str());
    filer->writeString(2, tag.c_str());
    filer->writeInt16(70, flags);
    if (vertical != 0) filer->writeInt16(74, vertical);
    for (const DxfGroup& g : extras) filer->writeRaw(g);
}

}  // namespace

AcDbText::AcDbText(const AcGePoint3d& position, const ACHAR* text, AcDbObjectId style,
                   double height, double rotation)
    : position_(position), text_(text ? text : L""), height_(height), rotation_(rotation) {
    if (const auto* record = StyleRecord(style)) {
        style_ = record->getName();
        styleGiven_ = true;
    }
}

Acad::ErrorStatus AcDbText::setPosition(const AcGePoint3d& p) {
    if (!assertWriteEnabled()) return Acad::eNotOpenForWrite;
    position_ = p;
    return Acad::eOk;
}
Acad::ErrorStatus AcDbText::setAlignmentPoint(const AcGePoint3d& p) {
    if (!assertWriteEnabled()) return Acad::eNotOpenForWrite;
    alignment_ = p;
    return Acad::eOk;
}
ACHAR* AcDbText::textString() const {
    return CopyText(text_);
}
Acad::ErrorStatus AcDbText::setTextString(const ACHAR* text) {
    if (!text) return Acad::eInvalidInput;
    if (!assertWriteEnabled()) return Acad::eNotOpenForWrite;
    text_ = text;
    return Acad::eOk;
}
Acad::ErrorStatus AcDbText::setHeight(double h) {
    if (!(h > 0)) return Acad::eInvalidInput;
    if (!assertWriteEnabled()) return Acad::eNotOpenForWrite;
    height_ = h;
    return Acad::eOk;
}
Acad::ErrorStatus AcDbText::setRotation(double r) {
    if (!assertWriteEnabled()) return Acad::eNotOpenForWrite;
    rotation_ = r;
    return Acad::eOk;
}
Acad::ErrorStatus AcDbText::setWidthFactor(double f) {
    if (!(f > 0)) return Acad::eInvalidInput;
    if (!assertWriteEnabled()) return Acad::eNotOpenForWrite;
    widthFactor_ = f;
    return Acad::eOk;
}
Acad::ErrorStatus AcDbText::setOblique(double a) {
    if (!assertWriteEnabled()) return Acad::eNotOpenForWrite;
    oblique_ = a;
    return Acad::eOk;
}
AcDbObjectId AcDbText::textStyle() const {
    return StyleId(*this, style_);
}
Acad::ErrorStatus AcDbText::setTextStyle(AcDbObjectId style) {
    return SetStyle(*this, style, style_, styleGiven_);
}
Acad::ErrorStatus AcDbText::setHorizontalMode(AcDb::TextHorzMode mode) {
    if (!assertWriteEnabled()) return Acad::eNotOpenForWrite;
    horizontal_ = static_cast<int16_t>(mode);
    return Acad::eOk;
}
Acad::ErrorStatus AcDbText::setVerticalMode(AcDb::TextVertMode mode) {
    if (!assertWriteEnabled()) return Acad::eNotOpenForWrite;
    vertical_ = static_cast<int16_t>(mode);
    return Acad::eOk;
}
Acad::ErrorStatus AcDbText::setNormal(const AcGeVector3d& n) {
    if (n.isZeroLength()) return Acad::eInvalidInput;
    if (!assertWriteEnabled()) return Acad::eNotOpenForWrite;
    normal_ = n.normal();
    return Acad::eOk;
}

Acad::ErrorStatus AcDbText::transformBy(const AcGeMatrix3d& m) {
    if (!assertWriteEnabled()) return Acad::eNotOpenForWrite;
    // The direction of the baseline and of the height follow the transform.
    const AcGeMatrix3d toWorld = zun::cad::ObjectToWorld(normal_);
    AcGeVector3d baseline(std::cos(rotation_), std::sin(rotation_), 0);
    baseline.transformBy(toWorld);
    AcGeVector3d up = normal_.crossProduct(baseline);
    baseline.transformBy(m);
    up.transformBy(m);
    position_.transformBy(m);
    alignment_.transformBy(m);
    AcGeVector3d n = normal_;
    n.transformBy(m);
    if (!n.isZeroLength()) normal_ = n.normal();
    if (m.det() < 0) normal_ = normal_ * -1.0, generation_ = static_cast<int16_t>(generation_ ^ 2);
    const double scaleUp = up.length();
    if (scaleUp > 0) height_ *= scaleUp;
    const AcGeVector3d inPlane =
        AcGeVector3d(baseline).transformBy(zun::cad::WorldToObject(normal_));
    rotation_ = zun::cad::NormalizeAngle(std::atan2(inPlane.y, inPlane.x));
    if (scaleUp > 0) widthFactor_ *= baseline.length() / scaleUp;
    return Acad::eOk;
}

// The room the text's glyphs take: along its baseline from its position (the left baseline
// point whatever the justification) from where its glyphs begin to where they end, up by their
// ascent and down by their descent.
Acad::ErrorStatus AcDbText::getGeomExtents(AcDbExtents& extents) const {
    const zun::cad::TextLineMetrics line =
        zun::cad::MeasureTextLine(database(), style_, text_, height_, widthFactor_);
    AcGeVector3d along, up;
    baseline(along, up);
    extents = AcDbExtents();
    for (const double x : {line.left, line.right})
        for (const double y : {-line.descent, line.ascent})
            extents.addPoint(position_ + along * x + up * y);
    return Acad::eOk;
}

void AcDbText::baseline(AcGeVector3d& along, AcGeVector3d& up) const {
    along = AcGeVector3d(std::cos(rotation_), std::sin(rotation_), 0);
    along.transformBy(zun::cad::ObjectToWorld(normal_));
    up = normal_.crossProduct(along);
}

// The text's box: its baseline from its position, its height up from there.
void AcDbText::zunStrokes(std::vector<AcGePoint3dArray>& strokes, double) const {
    const double width =
        zun::cad::TextLineAdvance(database(), style_, text_, height_, widthFactor_);
    AcGeVector3d along, up;
    baseline(along, up);
    const AcGePoint3d origin = position_;
    strokes.push_back({origin, origin + along * width, origin + along * width + up * height_,
                       origin + up * height_, origin});
}

Acad::ErrorStatus AcDbText::dxfInFields(AcDbDxfFiler* filer) {
    AcDbEntity::dxfInFields(filer);
    AcGePoint3d p, a;
    bool alignmentGiven = false;
    int32_t segment = 0;  // which AcDbText marker; attributes put their 73/74 after another
    while (const DxfGroup* g = filer->next()) {
        if (zun::cad::ReadNormal(*g, normal_)) continue;
        switch (g->code) {
            case 100:
                if (g->value == "AcDbText") ++segment;
                break;
            case 10:
                p.x = g->asDouble();
                break;
            case 20:
                p.y = g->asDouble();
                break;
            case 30:
                p.z = g->asDouble();
                break;
            case 11:
                a.x = g->asDouble(), alignmentGiven = true;
                break;
            case 21:
                a.y = g->asDouble();
                break;
            case 31:
                a.z = g->asDouble();
                break;
            case 39:
                thickness_ = g->asDouble();
                break;
            case 40:
                height_ = g->asDouble();
                break;
            case 1:
                text_ = g->asWide();
                break;
            case 50:
                rotation_ = g->asDouble() / kDegrees;
                break;
            case 41:
                widthFactor_ = g->asDouble();
                break;
            case 51:
                oblique_ = g->asDouble() / kDegrees;
                break;
            case 7:
                style_ = g->asWide(), styleGiven_ = true;
                break;
            case 71:
                generation_ = static_cast<int16_t>(g->asInt());
                break;
            case 72:
                horizontal_ = static_cast<int16_t>(g->asInt());
                break;
            case 73:
                if (isA() == AcDbText::desc()) vertical_ = static_cast<int16_t>(g->asInt());
                break;
            case 74:
                if (isA() != AcDbText::desc()) vertical_ = static_cast<int16_t>(g->asInt());
                break;
            default:
                break;
        }
    }
    (void)segment;
    zun::cad::SettleNormal(normal_);
    const AcGeMatrix3d toWorld = zun::cad::ObjectToWorld(normal_);
    position_ = p.transformBy(toWorld);
    alignment_ = alignmentGiven ? a.transformBy(toWorld) : position_;
    return filer->filerStatus();
}

Acad::ErrorStatus AcDbText::dxfOutFields(AcDbDxfFiler* filer) const {
    AcDbEntity::dxfOutFields(filer);
    filer->writeSubclassMarker("AcDbText");
    const AcGeMatrix3d toObject = zun::cad::WorldToObject(normal_);
    if (thickness_ != 0) filer->writeDouble(39, thickness_);
    filer->writePoint3d(10, AcGePoint3d(position_).transformBy(toObject));
    filer->writeDouble(40, height_);
    filer->writeString(1, text_.c_str());
    if (rotation_ != 0) filer->writeDouble(50, rotation_ * kDegrees);
    if (widthFactor_ != 1) filer->writeDouble(41, widthFactor_);
    if (oblique_ != 0) filer->writeDouble(51, oblique_ * kDegrees);
    if (styleGiven_) filer->writeString(7, style_.c_str());
    if (generation_ != 0) filer->writeInt16(71, generation_);
    if (horizontal_ != 0) filer->writeInt16(72, horizontal_);
    if (!isDefaultAlignment())
        filer->writePoint3d(11, AcGePoint3d(alignment_).transformBy(toObject));
    zun::cad::WriteNormal(filer, normal_);
    if (isA() == AcDbText::desc()) {
        filer->writeSubclassMarker("AcDbText");
        if (vertical_ != 0) filer->writeInt16(73, vertical_);
    }
    dxfOutAttributePart(filer);
    return filer->filerStatus();
}

Acad::ErrorStatus AcDbAttributeDefinition::setTag(const ACHAR* tag) {
    if (!tag || !*tag) return Acad::eInvalidInput;
    if (!assertWriteEnabled()) return Acad::eNotOpenForWrite;
    tag_ = tag;
    return Acad::eOk;
}
Acad::ErrorStatus AcDbAttributeDefinition::setPrompt(const ACHAR* prompt) {
    if (!assertWriteEnabled()) return Acad::eNotOpenForWrite;
    prompt_ = prompt ? prompt : L"";
    return Acad::eOk;
}
Acad::ErrorStatus AcDbAttributeDefinition::dxfInFields(AcDbDxfFiler* filer) {
    const AcDbDxfFiler copy = *filer;
    AcDbText::dxfInFields(filer);
    ReadAttributePart(copy, alignmentSubclass(), tag_, &prompt_, flags_, extras_);
    return filer->filerStatus();
}
void AcDbAttributeDefinition::dxfOutAttributePart(AcDbDxfFiler* filer) const {
    WriteAttributePart(filer, alignmentSubclass(), tag_, &prompt_, flags_, vertical_, extras_);
}

Acad::ErrorStatus AcDbAttribute::setTag(const ACHAR* tag) {
    if (!tag || !*tag) return Acad::eInvalidInput;
    if (!assertWriteEnabled()) return Acad::eNotOpenForWrite;
    tag_ = tag;
    return Acad::eOk;
}
Acad::ErrorStatus AcDbAttribute::dxfInFields(AcDbDxfFiler* filer) {
    const AcDbDxfFiler copy = *filer;
    AcDbText::dxfInFields(filer);
    ReadAttributePart(copy, alignmentSubclass(), tag_, nullptr, flags_, extras_);
    return filer->filerStatus();
}
void AcDbAttribute::dxfOutAttributePart(AcDbDxfFiler* filer) const {
    WriteAttributePart(filer, alignmentSubclass(), tag_, nullptr, flags_, vertical_, extras_);
}

// ---------------------------------------------------------------------------------------------
// Paragraph text

Acad::ErrorStatus AcDbMText::setLocation(const AcGePoint3d& p) {
    if (!assertWriteEnabled()) return Acad::eNotOpenForWrite;
    location_ = p;
    return Acad::eOk;
}
ACHAR* AcDbMText::contents() const {
    return CopyText(contents_);
}
int32_t AcDbMText::setContents(const ACHAR* text) {
    if (!text || !assertWriteEnabled()) return 0;
    contents_ = text;
    return static_cast<int32_t>(contents_.size());
}

// Formatting codes dropped: "\P" is a paragraph, "\~" a space, "\\" "\{" "\}" the characters;
// "\X...;" groups and the one-letter switches (\L \l \O \o \K \k) carry no text; braces group.
std::wstring AcDbMText::text() const {
    std::wstring out;
    const std::wstring& s = contents_;
    for (size_t i = 0; i < s.size(); ++i) {
        const wchar_t c = s[i];
        if (c == L'{' || c == L'}') continue;
        // A line feed in the contents is written "^J" in the file, and kept so.
        if (c == L'^' && i + 1 < s.size() && s[i + 1] == L'J') {
            out.push_back(L'\n');
            ++i;
            continue;
        }
        if (c != L'\\' || i + 1 >= s.size()) {
            out.push_back(c);
            continue;
        }
        const wchar_t code = s[++i];
        switch (code) {
            case L'P':
                out.push_back(L'\n');
                break;
            case L'~':
                out.push_back(L' ');
                break;
            case L'\\':
            case L'{':
            case L'}':
                out.push_back(code);
                break;
            case L'L':
            case L'l':
            case L'O':
            case L'o':
            case L'K':
            case L'k':
                break;
            case L'S': {
                // A stack: its two parts, side by side.
                const size_t end = s.find(L';', i);
                std::wstring stack =
                    s.substr(i + 1, end == std::wstring::npos ? std::wstring::npos : end - i - 1);
                for (wchar_t& sc : stack) {
                    if (sc == L'^' || sc == L'#') sc = L'/';
                }
                out += stack;
                i = end == std::wstring::npos ? s.size() : end;
                break;
            }
            default: {
                const size_t end = s.find(L';', i);
                i = end == std::wstring::npos ? s.size() : end;
            }
        }
    }
    return out;
}

Acad::ErrorStatus AcDbMText::setTextHeight(double h) {
    if (!(h > 0)) return Acad::eInvalidInput;
    if (!assertWriteEnabled()) return Acad::eNotOpenForWrite;
    height_ = h;
    return Acad::eOk;
}
Acad::ErrorStatus AcDbMText::setWidth(double w) {
    if (w < 0) return Acad::eInvalidInput;
    if (!assertWriteEnabled()) return Acad::eNotOpenForWrite;
    width_ = w;
    return Acad::eOk;
}
double AcDbMText::rotation() const {
    AcGeVector3d d = direction_;
    d.transformBy(zun::cad::WorldToObject(normal_));
    return zun::cad::NormalizeAngle(std::atan2(d.y, d.x));
}
Acad::ErrorStatus AcDbMText::setRotation(double r) {
    if (!assertWriteEnabled()) return Acad::eNotOpenForWrite;
    direction_ =
        AcGeVector3d(std::cos(r), std::sin(r), 0).transformBy(zun::cad::ObjectToWorld(normal_));
    hasDirection_ = true;
    return Acad::eOk;
}
Acad::ErrorStatus AcDbMText::setDirection(const AcGeVector3d& d) {
    if (d.isZeroLength()) return Acad::eInvalidInput;
    if (!assertWriteEnabled()) return Acad::eNotOpenForWrite;
    direction_ = d.normal();
    hasDirection_ = true;
    return Acad::eOk;
}
Acad::ErrorStatus AcDbMText::setAttachment(AttachmentPoint a) {
    if (a < kTopLeft || a > kBottomRight) return Acad::eInvalidInput;
    if (!assertWriteEnabled()) return Acad::eNotOpenForWrite;
    attachment_ = static_cast<int16_t>(a);
    return Acad::eOk;
}
AcDbObjectId AcDbMText::textStyle() const {
    return StyleId(*this, style_);
}
Acad::ErrorStatus AcDbMText::setTextStyle(AcDbObjectId style) {
    return SetStyle(*this, style, style_, styleGiven_);
}

Acad::ErrorStatus AcDbMText::transformBy(const AcGeMatrix3d& m) {
    if (!assertWriteEnabled()) return Acad::eNotOpenForWrite;
    AcGeVector3d up = normal_.crossProduct(direction_);
    location_.transformBy(m);
    direction_.transformBy(m);
    up.transformBy(m);
    AcGeVector3d n = normal_;
    n.transformBy(m);
    if (!n.isZeroLength()) normal_ = n.normal();
    const double s = up.length();
    if (s > 0) {
        height_ *= s;
        width_ *= s;
    }
    if (!direction_.isZeroLength()) direction_.normalize();
    hasDirection_ = true;
    return Acad::eOk;
}

Acad::ErrorStatus AcDbMText::getGeomExtents(AcDbExtents& extents) const {
    const MTextLayout box = layout();
    extents = AcDbExtents();
    extents.addPoint(box.topLeft);
    extents.addPoint(box.topLeft + box.x * box.width);
    extents.addPoint(box.topLeft - box.y * box.height);
    extents.addPoint(box.topLeft + box.x * box.width - box.y * box.height);
    return Acad::eOk;
}

// The box of the lines of plain text, placed by the attachment point: line i has its baseline
// one text height plus i line steps below the top, and lines are aligned in the box by the
// attachment's column (left, centre, right).
AcDbMText::MTextLayout AcDbMText::layout() const {
    MTextLayout box;
    const std::wstring plain = text();
    const auto advance = [&](const std::wstring& line) {
        return zun::cad::TextLineAdvance(database(), style_, line, height_, 1.0);
    };
    const auto take = [&](const std::wstring& line) {
        box.lines.push_back(line);
        box.advances.push_back(advance(line));
    };
    size_t start = 0;
    while (start <= plain.size()) {
        size_t end = plain.find(L'\n', start);
        if (end == std::wstring::npos) end = plain.size();
        const std::wstring paragraph = plain.substr(start, end - start);
        start = end + 1;
        if (width_ <= 0 || advance(paragraph) <= width_) {
            take(paragraph);
            continue;
        }
        // Wrapped at the spaces so that each line fits the width; a word longer than the width
        // stands on a line of its own.
        std::wstring line;
        size_t from = 0;
        while (from <= paragraph.size()) {
            size_t space = paragraph.find(L' ', from);
            if (space == std::wstring::npos) space = paragraph.size();
            const std::wstring word = paragraph.substr(from, space - from);
            from = space + 1;
            const std::wstring longer = line.empty() ? word : line + L' ' + word;
            if (!line.empty() && advance(longer) > width_) {
                take(line);
                line = word;
            } else {
                line = longer;
            }
        }
        take(line);
    }
    double longest = 0;
    for (const double a : box.advances) longest = std::max(longest, a);
    box.width = width_ > 0 ? width_ : longest;
    box.step = height_ * kLineStepPerHeight * lineSpacing_;
    box.height = height_ + box.step * static_cast<double>(box.lines.size() - 1);
    box.x = direction_.normal();
    box.y = normal_.crossProduct(box.x);
    box.column = (attachment_ - 1) % 3;
    const int32_t row = (attachment_ - 1) / 3;
    box.topLeft =
        location_ - box.x * (box.width * box.column / 2.0) + box.y * (box.height * row / 2.0);
    return box;
}

Acad::ErrorStatus AcDbMText::explode(AcDbVoidPtrArray& entities) const {
    // One single-line text a line, in the paragraph's style, with its left baseline point.
    const MTextLayout box = layout();
    const double rotation = this->rotation();
    const AcDbObjectId style = textStyle();
    for (size_t i = 0; i < box.lines.size(); ++i) {
        if (box.lines[i].empty()) continue;
        const double indent = (box.width - box.advances[i]) * box.column / 2.0;
        const AcGePoint3d position =
            box.topLeft + box.x * indent - box.y * (height_ + box.step * static_cast<double>(i));
        auto* text = new AcDbText(position, box.lines[i].c_str(), style, height_, rotation);
        text->setLayer(layer());
        text->setColor(color());
        text->setNormal(normal_);
        entities.append(text);
    }
    return Acad::eOk;
}

Acad::ErrorStatus AcDbMText::dxfInFields(AcDbDxfFiler* filer) {
    AcDbEntity::dxfInFields(filer);
    std::wstring chunks, last;
    extras_.clear();
    bool directionGiven = false;
    double rotationDegrees = 0;
    bool rotationGiven = false;
    while (const DxfGroup* g = filer->next()) {
        if (g->code == 101) {
            // An embedded object repeats codes of its own; it is kept as it is.
            extras_.push_back(*g);
            while (const DxfGroup* rest = filer->next()) extras_.push_back(*rest);
            break;
        }
        if (zun::cad::ReadNormal(*g, normal_)) continue;
        switch (g->code) {
            case 100:
                break;
            case 10:
                location_.x = g->asDouble();
                break;
            case 20:
                location_.y = g->asDouble();
                break;
            case 30:
                location_.z = g->asDouble();
                break;
            case 40:
                height_ = g->asDouble();
                break;
            case 41:
                width_ = g->asDouble();
                break;
            case 71:
                attachment_ = static_cast<int16_t>(g->asInt());
                break;
            case 72:
                drawingDirection_ = static_cast<int16_t>(g->asInt());
                break;
            case 3:
                chunks += g->asWide();
                break;
            case 1:
                last = g->asWide();
                break;
            case 7:
                style_ = g->asWide(), styleGiven_ = true;
                break;
            case 11:
                direction_.x = g->asDouble(), directionGiven = true;
                break;
            case 21:
                direction_.y = g->asDouble();
                break;
            case 31:
                direction_.z = g->asDouble();
                break;
            case 50:
                rotationDegrees = g->asDouble(), rotationGiven = true;
                break;
            case 73:
                spacingStyle_ = static_cast<int16_t>(g->asInt());
                break;
            case 44:
                lineSpacing_ = g->asDouble();
                break;
            default:
                extras_.push_back(*g);
                break;
        }
    }
    contents_ = chunks + last;
    zun::cad::SettleNormal(normal_);
    if (!directionGiven) {
        // The rotation group is radians for paragraph text.
        const double r = rotationGiven ? rotationDegrees : 0;
        direction_ =
            AcGeVector3d(std::cos(r), std::sin(r), 0).transformBy(zun::cad::ObjectToWorld(normal_));
        hasDirection_ = rotationGiven;
    }
    return filer->filerStatus();
}

Acad::ErrorStatus AcDbMText::dxfOutFields(AcDbDxfFiler* filer) const {
    AcDbEntity::dxfOutFields(filer);
    filer->writeSubclassMarker("AcDbMText");
    filer->writePoint3d(10, location_);
    filer->writeDouble(40, height_);
    filer->writeDouble(41, width_);
    filer->writeInt16(71, attachment_);
    filer->writeInt16(72, drawingDirection_);
    // Chunks of 250 characters, cut between characters of the UTF-8 text.
    const std::string text = zun::cad::WideToUtf8(contents_);
    size_t at = 0;
    while (text.size() - at > kChunk) {
        size_t cut = at + kChunk;
        while (cut > at && (static_cast<unsigned char>(text[cut]) & 0xC0) == 0x80) --cut;
        filer->writeString(3, std::string_view(text).substr(at, cut - at));
        at = cut;
    }
    filer->writeString(1, std::string_view(text).substr(at));
    if (styleGiven_) filer->writeString(7, style_.c_str());
    zun::cad::WriteNormal(filer, normal_);
    if (hasDirection_) filer->writeVector3d(11, direction_);
    filer->writeInt16(73, spacingStyle_);
    filer->writeDouble(44, lineSpacing_);
    for (const DxfGroup& g : extras_) filer->writeRaw(g);
    return filer->filerStatus();
}
