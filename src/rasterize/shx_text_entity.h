// What a text, attribute or attribute definition says about its SHX drawing, read from the
// entity's group list: the text to draw, its style, layer, colour and placement, and whether it
// is drawn at all.
#pragma once

#include <cstdint>
#include <string>

#include "platform/cad/database_resbuf.h"
#include "rasterize/shx_shape.h"

// Entity kinds as the entity walker passes them.
inline constexpr int32_t kShxEntityText = 7;
inline constexpr int32_t kShxEntityAttributeDefinition = 12;
inline constexpr int32_t kShxEntityAttribute = 13;

struct ShxTextGroups {
    std::wstring text;
    std::wstring style;
    std::wstring layer;
    TextPlacement placement;
    int32_t color = 0;           // group 62; 0 is by block
    int32_t attributeFlags = 0;  // group 70 of attributes and their definitions
};

// Attribute flags (group 70).
inline constexpr int32_t kAttributeInvisible = 1;
inline constexpr int32_t kAttributeConstant = 2;
// Text generation flags (group 71).
inline constexpr int32_t kTextBackward = 2;
inline constexpr int32_t kTextUpsideDown = 4;

// The text value is group 1 for texts and attributes, and for attribute definitions inside a
// block (block depth above 0); outside blocks an attribute definition shows its tag (group 2).
ShxTextGroups ReadShxTextGroups(const resbuf* groups, int32_t kind, int32_t blockDepth);
// False for an invisible attribute or definition, and for a definition inside a block that is
// not constant (its value comes with each insert's attribute).
bool ShxTextIsDrawn(const ShxTextGroups& groups, int32_t kind, int32_t blockDepth);
