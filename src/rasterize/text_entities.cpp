// Single-line texts, attributes and attribute definitions into the raster: first the TrueType
// path (a style that names a face), else the style's SHX fonts; and the SHX characters of
// tolerance frames. Fonts are found by the text style's record in the drawing's style table.
#include "rasterize/text_entities.h"

#include <memory>

#include "platform/cad/database_tables.h"
#include "platform/cad/editor_sysvars.h"
#include "platform/os/text.h"
#include "rasterize/dashed_shapes.h"
#include "rasterize/entity_walker.h"
#include "rasterize/raster_entity.h"
#include "rasterize/shx_host_services.h"
#include "rasterize/shx_text.h"
#include "rasterize/shx_text_entity.h"
#include "rasterize/truetype_text.h"
#include "shell/command_line_output.h"
#include "shell/dialog_options.h"
#include "shell/prompt_table.h"
#include "support/qova_prompts.h"

namespace {

constexpr int32_t kStyleVerticalBit = 4;

struct ResbufDeleter {
    void operator()(resbuf* list) const { acutRelRb(list); }
};
using ResbufList = std::unique_ptr<resbuf, ResbufDeleter>;

// Frees an opened object's close on every path.
struct Closer {
    void operator()(AcDbObject* object) const {
        if (object) object->close();
    }
};
template <typename T>
using OpenObject = std::unique_ptr<T, Closer>;

const resbuf* FindGroup(const resbuf* list, int32_t code) {
    for (const resbuf* rb = list; rb; rb = rb->rbnext) {
        if (rb->restype == code) return rb;
    }
    return nullptr;
}

std::wstring GroupText(const resbuf* list, int32_t code) {
    const resbuf* rb = FindGroup(list, code);
    return rb && rb->resval.rstring ? std::wstring(rb->resval.rstring) : std::wstring();
}

// What a text style record says about its SHX fonts.
struct StyleFonts {
    std::string font;
    std::string bigfont;
    int32_t vertical = 0;
};

StyleFonts FontsOfStyleGroups(const resbuf* style) {
    StyleFonts fonts;
    fonts.font = zun::os::WideToUtf8(GroupText(style, 3));
    fonts.bigfont = zun::os::WideToUtf8(GroupText(style, 4));
    if (const resbuf* flags = FindGroup(style, 70))
        fonts.vertical = (flags->resval.rint & kStyleVerticalBit) != 0 ? 1 : 0;
    return fonts;
}

int32_t LayerColor(const std::wstring& layer) {
    if (layer.empty()) return 0;
    ResbufList record(acdbTblSearch(GetPrompt(prompt::kLayerTableName), layer.c_str(), 0));
    const resbuf* color = FindGroup(record.get(), 62);
    return color ? color->resval.rint : 0;
}

}  // namespace

// ---------------------------------------------------------------------------------------------

int32_t ShxChainSink::Line(const gPoint& first, const gPoint& second) {
    return RasterDrawDashedLine(nullptr, first, second, pen_, chain_);
}

int32_t ShxChainSink::Arc(const RasterArc& arc, bool /*bulge*/) {
    RasterArc copy = arc;
    if (arc.stangle == arc.endangle) return RasterDrawDashedCircle(&copy, nullptr, pen_, chain_);
    return RasterDrawDashedArc(&copy, nullptr, pen_, chain_);
}

std::string TextForShxFont(const std::wstring& text) {
    std::string out;
    for (const wchar_t c : text) {
        if (const auto byte = zun::os::WideCharToCp1252(c)) {
            out.push_back(static_cast<char>(*byte));
        } else {
            static constexpr char kHex[] = "0123456789ABCDEF";
            const auto code = static_cast<uint32_t>(c) & 0xFFFF;
            out += "\\U+";
            for (int32_t shift = 12; shift >= 0; shift -= 4)
                out.push_back(kHex[(code >> shift) & 15]);
        }
    }
    return out;
}

int32_t GetGlyphFillSetting() {
    resbuf value{};
    if (acedGetVar(GetPrompt(prompt::kGlyphFillVariable), &value) != RTNORM) return 0;
    if (value.restype == RTSHORT) return value.resval.rint;
    if (value.restype == RTLONG) return value.resval.rlong;
    return 0;
}

AcDbEntity* OpenRasterEntity(const ads_name entity, RasterEntityKind* kind) {
    AcDbObjectId id;
    const Acad::ErrorStatus status = acdbGetObjectId(id, entity);
    if (status != Acad::eOk) {
        PrintFormattedText(FormatPrompt(prompt::kNoObjectId, acadErrorStatusText(status)));
        return nullptr;
    }
    AcDbEntity* opened = nullptr;
    if (acdbOpenAcDbEntity(opened, id, AcDb::kForRead) != Acad::eOk) {
        PrintFormattedText(GetPrompt(prompt::kEntityNotOpened));
        return nullptr;
    }
    static constexpr struct {
        const wchar_t* className;
        RasterEntityKind kind;
    } kKinds[] = {
        {L"AcDbPolyline", kRasterLwPolyline},
        {L"AcDb2dPolyline", kRaster2dPolyline},
        {L"AcDbText", kRasterText},
        {L"AcDbMText", kRasterMText},
        {L"AcDbLeader", kRasterLeader},
        {L"AcDbAttributeDefinition", kRasterAttributeDefinition},
    };
    const std::wstring className = opened->isA()->name();
    for (const auto& row : kKinds) {
        if (className == row.className) {
            *kind = row.kind;
            return opened;
        }
    }
    PrintFormattedText(FormatPrompt(prompt::kEntityClassNotDrawn, className) + L"\n");
    opened->close();
    return nullptr;
}

int32_t RasterizeTrueTypeText(const ads_name entity, int32_t blockDepth, const TextTransform* chain,
                              int32_t pen) {
    RasterEntityKind kind = kRasterLwPolyline;
    OpenObject<AcDbEntity> opened(OpenRasterEntity(entity, &kind));
    if (!opened || (kind != kRasterText && kind != kRasterAttributeDefinition)) return kTextFailed;
    const auto* text = AcDbText::cast(opened.get());
    // An attribute definition the walker hands over is drawn as the SHX path draws it: outside
    // blocks it shows its tag, inside them its value.
    std::wstring tag;
    if (const auto* definition = AcDbAttributeDefinition::cast(opened.get());
        definition && blockDepth == 0)
        tag = definition->tagConst();
    AcDbTextStyleTableRecord* styleRecord = nullptr;
    if (acdbOpenObject(styleRecord, text->textStyle(), AcDb::kForRead) != Acad::eOk) {
        PrintFormattedText(GetPrompt(prompt::kEntityNotOpened));
        return kTextFailed;
    }
    OpenObject<AcDbTextStyleTableRecord> style(styleRecord);
    ACHAR* face = nullptr;
    bool bold = false, italic = false;
    TrueTypeTextRequest request;
    if (style->font(face, bold, italic, request.charset, request.pitchAndFamily) != Acad::eOk)
        return kTextFailed;
    request.face = face ? face : L"";
    acutDelString(face);
    if (request.face.empty()) return kTextFailed;
    request.text = text;
    if (!tag.empty()) request.shown = tag.c_str();
    request.style = style.get();
    request.bold = bold ? 1 : 0;
    request.italic = italic ? 1 : 0;
    const int32_t runWidth = RasterizeOptions().RasterizeTtfLineWidth == 1 ? pen : 1;
    return RasterizeText(request, blockDepth, chain, runWidth) != 0 ? kTextDrawn : kTextFailed;
}

int32_t RasterizeShxText(int32_t blockDepth, int32_t kind, const resbuf* groups,
                         const TextTransform* chain, int32_t pen, int32_t penByColor, int32_t color,
                         int32_t runMode) {
    UseHostForShxFonts();
    const ShxTextGroups text = ReadShxTextGroups(groups, kind, blockDepth);
    if (kind == kTextKindAttributeDefinition && blockDepth > 0 &&
        (text.attributeFlags & kAttributeConstant) == 0)
        return kTextDrawn;
    if (penByColor) {
        int32_t use = text.color;
        if (use == 0) use = color;
        if (use == 0) use = LayerColor(text.layer);
        pen = PenSizeForColor(use, runMode);
    }
    if (!ShxTextIsDrawn(text, kind, blockDepth)) return kTextDrawn;
    // A text that names no style is in the drawing's standard style.
    const std::wstring styleName =
        text.style.empty() ? std::wstring(GetPrompt(prompt::kDefaultTextStyle)) : text.style;
    ResbufList style(acdbTblSearch(GetPrompt(prompt::kStyleTableName), styleName.c_str(), 0));
    const StyleFonts fonts = FontsOfStyleGroups(style.get());
    ShxChainSink sink(pen, chain);
    return DrawShxTextLine(TextForShxFont(text.text), fonts.bigfont, fonts.font, text.placement,
                           fonts.vertical, sink, GetGlyphFillSetting() != 0) == kShxShapeDone
               ? kTextDrawn
               : kTextFailed;
}

int32_t DrawShxCharacter(const std::string& text, TextStyleRef* style,
                         const std::wstring& dimStyleName, double height, const gPoint& position,
                         double* advance, const TextTransform* chain, int32_t pen) {
    UseHostForShxFonts();
    if (!style->set && !dimStyleName.empty()) {
        ResbufList dimStyle(
            acdbTblSearch(GetPrompt(prompt::kDimStyleTableName), dimStyleName.c_str(), 0));
        if (const resbuf* handle = FindGroup(dimStyle.get(), 340)) {
            ads_name_set(handle->resval.rlname, style->name);
            style->set = style->name[0] != 0;
        }
    }
    ResbufList record(style->set ? acdbEntGet(style->name)
                                 : acdbTblSearch(GetPrompt(prompt::kStyleTableName),
                                                 GetPrompt(prompt::kDefaultTextStyle), 0));
    if (!record) return kTextFailed;
    const StyleFonts fonts = FontsOfStyleGroups(record.get());
    if (fonts.font.empty() && fonts.bigfont.empty()) return kTextFailed;
    TextPlacement placement;
    placement.insertion = position;
    placement.height = height;
    ShxChainSink sink(pen, chain);
    gPoint reached;
    if (DrawShxTextLine(text, fonts.bigfont, fonts.font, placement, 0, sink, false, &reached) !=
        kShxShapeDone)
        return kTextFailed;
    *advance += reached.x;
    return kTextDrawn;
}
