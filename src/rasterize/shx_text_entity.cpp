// Reading the groups of text entities for the SHX text path. Angles in group lists are radians;
// points are drawing coordinates.
#include "rasterize/shx_text_entity.h"

namespace {

constexpr int16_t kGroupText = 1;
constexpr int16_t kGroupTag = 2;
constexpr int16_t kGroupStyle = 7;
constexpr int16_t kGroupLayer = 8;
constexpr int16_t kGroupInsertion = 10;
constexpr int16_t kGroupHeight = 40;
constexpr int16_t kGroupWidthFactor = 41;
constexpr int16_t kGroupRotation = 50;
constexpr int16_t kGroupObliquing = 51;
constexpr int16_t kGroupColor = 62;
constexpr int16_t kGroupAttributeFlags = 70;
constexpr int16_t kGroupGeneration = 71;

bool IsAttributeKind(int32_t kind) {
    return kind == kShxEntityAttribute || kind == kShxEntityAttributeDefinition;
}

std::wstring Text(const resbuf* group) {
    return group->resval.rstring ? std::wstring(group->resval.rstring) : std::wstring();
}

}  // namespace

ShxTextGroups ReadShxTextGroups(const resbuf* groups, int32_t kind, int32_t blockDepth) {
    ShxTextGroups out;
    const bool definition = kind == kShxEntityAttributeDefinition;
    const bool valueFromText = !definition || blockDepth > 0;
    for (const resbuf* group = groups; group; group = group->rbnext) {
        switch (group->restype) {
            case kGroupText:
                if (valueFromText) out.text = Text(group);
                break;
            case kGroupTag:
                if (definition && blockDepth == 0) out.text = Text(group);
                break;
            case kGroupStyle:
                out.style = Text(group);
                break;
            case kGroupLayer:
                out.layer = Text(group);
                break;
            case kGroupInsertion:
                out.placement.insertion = {group->resval.rpoint[0], group->resval.rpoint[1]};
                break;
            case kGroupHeight:
                out.placement.height = group->resval.rreal;
                break;
            case kGroupWidthFactor:
                out.placement.widthFactor = group->resval.rreal;
                break;
            case kGroupRotation:
                out.placement.rotation = group->resval.rreal;
                break;
            case kGroupObliquing:
                out.placement.obliquing = group->resval.rreal;
                break;
            case kGroupColor:
                out.color = group->resval.rint;
                break;
            case kGroupAttributeFlags:
                if (IsAttributeKind(kind)) out.attributeFlags = group->resval.rint;
                break;
            case kGroupGeneration:
                out.placement.backward = (group->resval.rint & kTextBackward) != 0;
                out.placement.upsideDown = (group->resval.rint & kTextUpsideDown) != 0;
                break;
            default:
                break;
        }
    }
    return out;
}

bool ShxTextIsDrawn(const ShxTextGroups& groups, int32_t kind, int32_t blockDepth) {
    if (kind == kShxEntityAttributeDefinition && blockDepth > 0 &&
        (groups.attributeFlags & kAttributeConstant) == 0)
        return false;
    if (IsAttributeKind(kind) && (groups.attributeFlags & kAttributeInvisible) != 0) return false;
    return true;
}
