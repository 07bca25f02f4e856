// Attribute definitions met by the entity walker. Only visible definitions are drawn, and inside
// a block only constant ones (the others show their value through each insert's attribute). A
// paragraph-text definition is copied into a temporary MText in model space, moved out of its
// blocks by the chain (a uniform scale by the chain's x factor and a turn about the origin, then
// the move to where the chain takes the origin), burnt in within the running rasterisation and
// erased again. A single-line definition is handed back to the walker's text paths.
#include <memory>
#include <new>

#include "platform/cad/editor_output.h"

#include "rasterize/entity_walker.h"
#include "rasterize/raster_text.h"
#include "rasterize/text_entities.h"
#include "shell/command_line_output.h"
#include "shell/database_helpers.h"
#include "shell/error_report.h"

namespace {

constexpr int32_t kNoMemoryError = 1;

struct MTextDeleter {
    void operator()(AcDbMText* mtext) const { delete mtext; }
};

void CopyMTextFields(const AcDbMText& from, const wchar_t* contents, AcDbMText* to) {
    to->setDatabaseDefaults(acdbHostApplicationServices()->workingDatabase());
    if (contents) {
        to->setContents(contents);
    } else {
        to->setContents(from.zunContents());
    }
    to->setAttachment(from.attachment());
    to->setTextStyle(from.textStyle());
    to->setTextHeight(from.textHeight());
    to->setWidth(from.width());
    to->setRotation(from.rotation());
    to->setLineSpacingStyle(from.lineSpacingStyle());
    to->setLineSpacingFactor(from.lineSpacingFactor());
    to->setNormal(from.normal());
    to->setDirection(from.direction());
    to->setFlowDirection(from.flowDirection());
    to->setLocation(from.location());
    to->setLayer(from.layer());
    to->setColor(from.color());
}

}  // namespace

int32_t RasterizeAttributes(const ads_name entity, const TextTransform* chain, int32_t pen,
                            uint8_t* singleLine) {
    *singleLine = 0;
    AcDbObjectId id;
    AcDbEntity* opened = OpenEntityOfClass(entity, &id, AcDbAttributeDefinition::desc());
    if (!opened) return kTextFailed;
    const auto* definition = AcDbAttributeDefinition::cast(opened);
    const auto close = [&](int32_t result) {
        opened->close();
        return result;
    };
    if (definition->isInvisible()) return close(kTextDrawn);
    if (!definition->isConstant() && chain) return close(kTextDrawn);
    const std::wstring text = definition->textStringConst();
    if (text.empty() && chain) return close(kTextDrawn);
    const std::wstring tag = text.empty() ? definition->tagConst() : L"";
    if (text.empty() && tag.empty()) return close(kTextDrawn);
    if (definition->isMTextAttributeDefinition()) {
        AcDbMText* mtext = definition->getMTextAttributeDefinition();
        opened->close();
        return RasterizeMTextAttribute(mtext, text.empty() ? tag.c_str() : nullptr, chain, pen);
    }
    *singleLine = 1;
    return close(kTextDrawn);
}

int32_t RasterizeMTextAttribute(AcDbMText* given, const wchar_t* contents,
                                const TextTransform* chain, int32_t pen) {
    if (!given) return kTextFailed;
    std::unique_ptr<AcDbMText, MTextDeleter> source(given);
    auto* copy = new (std::nothrow) AcDbMText;
    if (!copy) {
        ReportError(kNoMemoryError);
        return kTextFailed;
    }
    CopyMTextFields(*source, contents, copy);
    source.reset();
    AcDbObjectId id;
    const Acad::ErrorStatus status = AddEntityToModelSpace(&id, copy);
    if (status != Acad::eOk) {
        PrintAcadError(status, nullptr);
        delete copy;
        return kTextFailed;
    }
    const int32_t result = RasterizeTransformedMText(copy, chain, pen);
    PrintAcadError(EraseEntityById(id), nullptr);
    return result;
}

int32_t RasterizeTransformedMText(AcDbMText* mtext, const TextTransform* chain, int32_t pen) {
    if (chain) {
        const Acad::ErrorStatus upgrade = mtext->upgradeOpen();
        if (upgrade != Acad::eOk && upgrade != Acad::eWasOpenForWrite) {
            mtext->close();
            return kTextFailed;
        }
        double sx = 1, sy = 1;
        TextTransformScale(chain, &sx, &sy);
        double turn = 0;
        const double angle = TextTransformAngle(&turn, chain);
        gPoint origin{0, 0};
        ApplyTextTransformToPoint(&origin, chain);
        AcGeMatrix3d transform = AcGeMatrix3d::translation(AcGeVector3d(origin.x, origin.y, 0));
        if (angle != 0) transform = transform * AcGeMatrix3d::rotation(angle, AcGeVector3d::kZAxis);
        if (sx != 1) transform = transform * AcGeMatrix3d::scaling(sx);
        if (mtext->transformBy(transform) != Acad::eOk) {
            mtext->close();
            return kTextFailed;
        }
    }
    const AcDbObjectId id = mtext->objectId();
    mtext->close();
    CGtext text;
    if (!text.OpenText(id)) return kTextFailed;
    text.m_wrapRasterize = 0;
    text.m_lineWidth = pen;
    if (text.Rasterize()) return kTextDrawn;
    acutPrintf(L"\n");
    return kTextFailed;
}
