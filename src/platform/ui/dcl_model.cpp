// Live dialog tiles: building them from definitions, their values and their text listing.
//
// Values follow the host's conventions: an edit box holds its text, a toggle "0" or "1", a radio
// button "0" or "1" and its radio cluster the key of the selected button, a list box the
// blank-separated indices of its selected items ("" for none), a popup list one index, a slider
// an integer, a button or text tile the label it shows when a value was set.
#include <algorithm>

#include "platform/os/numbers.h"
#include "platform/ui/dcl_model.h"

namespace {

// Image tiles are measured in character cells in the definition and in pixels when drawn.
constexpr int kPixelsPerCharacterWide = 8;
constexpr int kPixelsPerCharacterHigh = 16;
constexpr double kDefaultImageWidth = 10.0;
constexpr double kDefaultImageHeight = 3.0;
// The operations of an image listed in the dialog listing; `show key` lists them all.
constexpr std::size_t kImageOperationsListed = 3;

bool IsRadioClusterType(const std::wstring& type) {
    return type == L"radio_row" || type == L"radio_column" || type == L"boxed_radio_row" ||
           type == L"boxed_radio_column";
}

std::wstring Quoted(const std::wstring& text) {
    std::wstring out = L"\"";
    for (wchar_t c : text) {
        if (c == L'"' || c == L'\\') out.push_back(L'\\');
        if (c == L'\n') {
            out += L"\\n";
            continue;
        }
        out.push_back(c);
    }
    return out + L"\"";
}

std::wstring StripMnemonic(const std::wstring& label) {
    std::wstring out;
    for (std::size_t i = 0; i < label.size(); ++i) {
        if (label[i] == L'&' && i + 1 < label.size() && label[i + 1] != L'&') continue;
        out.push_back(label[i]);
    }
    return out;
}

void Build(ZunDialog& dialog, ZunTile& tile, ZunTile* parent,
           const zun::ui::TileDefinition& definition) {
    tile.dialog = &dialog;
    tile.parent = parent;
    tile.type = definition.type;
    tile.attributes = definition.attributes;
    tile.key = definition.Attribute(L"key");
    tile.enabled = definition.Attribute(L"is_enabled", L"true") != L"false";
    if (tile.type == L"toggle" || tile.type == L"radio_button")
        tile.value = definition.Attribute(L"value", L"0") == L"1" ? L"1" : L"0";
    else if (tile.type == L"slider")
        tile.value = definition.Attribute(L"value", definition.Attribute(L"min_value", L"0"));
    else if (tile.type == L"popup_list")
        tile.value = definition.Attribute(L"value", L"0");
    else if (tile.type == L"list_box" || tile.type == L"edit_box" || tile.type == L"text" ||
             tile.type == L"text_part" || IsRadioClusterType(tile.type))
        tile.value = definition.Attribute(L"value");
    for (const zun::ui::TileDefinition& childDefinition : definition.children) {
        auto child = std::make_unique<ZunTile>();
        Build(dialog, *child, &tile, childDefinition);
        tile.children.push_back(std::move(child));
    }
    // A radio cluster's value names its selected button, whichever was given.
    if (IsRadioClusterType(tile.type)) {
        for (const auto& child : tile.children)
            if (child->type == L"radio_button" && child->value == L"1") tile.value = child->key;
        if (!tile.value.empty())
            for (const auto& child : tile.children)
                if (child->type == L"radio_button")
                    child->value = child->key == tile.value ? L"1" : L"0";
    }
    if (!tile.key.empty() && !dialog.byKey.contains(tile.key)) dialog.byKey[tile.key] = &tile;
}

void ListTile(const ZunTile& tile, int depth, std::wstring& out);

void ListChildren(const ZunTile& tile, int depth, std::wstring& out) {
    for (const auto& child : tile.children) ListTile(*child, depth, out);
}

std::wstring Describe(const ZunTile& tile) {
    const std::wstring label = tile.Label();
    std::wstring line;
    const std::wstring& type = tile.type;
    if (type == L"button") {
        line = L"[" + (label.empty() ? tile.key : label) + L"]";
        if (tile.Flag(L"is_default")) line += L" (default)";
        if (!tile.key.empty()) line += L"  press " + tile.key;
    } else if (type == L"image_button") {
        short width = 0, height = 0;
        zun::ui::dcl::Dimensions(tile, width, height);
        line = L"[image " + std::to_wstring(width) + L"x" + std::to_wstring(height) + L"]";
        if (!label.empty()) line += L" " + label;
        line += L"  press " + tile.key + L" X Y";
    } else if (type == L"toggle") {
        line = (tile.value == L"1" ? L"[x] " : L"[ ] ") + label + L"  " + tile.key + L" = " +
               tile.value;
    } else if (type == L"radio_button") {
        line = (tile.value == L"1" ? L"(o) " : L"( ) ") + label + L"  press " + tile.key;
    } else if (type == L"edit_box") {
        line = label + (label.empty() ? L"" : L"  ") + tile.key + L" = " + Quoted(tile.value);
    } else if (type == L"slider") {
        line = label + (label.empty() ? L"" : L"  ") + tile.key + L" = " + tile.value + L"  (" +
               tile.Attribute(L"min_value", L"0") + L" to " +
               tile.Attribute(L"max_value", L"10000") + L")";
    } else if (type == L"list_box" || type == L"popup_list") {
        line = label + (label.empty() ? L"" : L"  ") + tile.key + L" = " +
               (tile.value.empty() ? L"(none)" : tile.value) + L"  (" +
               (type == L"list_box" ? L"list" : L"popup list") +
               (tile.Flag(L"multiple_select") ? L", several" : L"") + L")";
    } else if (type == L"image") {
        short width = 0, height = 0;
        zun::ui::dcl::Dimensions(tile, width, height);
        line = L"image " + (tile.key.empty() ? L"" : tile.key + L" ") + std::to_wstring(width) +
               L"x" + std::to_wstring(height);
    } else if (type == L"text" || type == L"text_part") {
        const std::wstring shown = tile.value.empty() ? label : tile.value;
        if (shown.empty()) return {};
        line = shown;
        if (!tile.key.empty()) line += L"  (" + tile.key + L")";
    } else {
        return {};
    }
    if (!tile.enabled) line += L"  (disabled)";
    if (tile.focused) line += L"  (focus)";
    return line;
}

void ListTile(const ZunTile& tile, int depth, std::wstring& out) {
    const std::wstring indent(static_cast<std::size_t>(depth) * 2 + 2, L' ');
    if (tile.type == L"spacer") return;
    if (!tile.children.empty() || tile.IsCluster()) {
        const std::wstring label = tile.Label();
        int inner = depth;
        if (!label.empty() && tile.type != L"dialog") {
            out +=
                indent + label +
                (tile.IsRadioCluster() && !tile.key.empty() ? L"  " + tile.key + L" = " + tile.value
                                                            : L"") +
                (tile.enabled ? L"" : L"  (disabled)") + L"\n";
            ++inner;
        }
        ListChildren(tile, inner, out);
        return;
    }
    const std::wstring line = Describe(tile);
    if (line.empty()) return;
    out += indent + line + L"\n";
    if ((tile.type == L"list_box" || tile.type == L"popup_list") && !tile.list.empty()) {
        for (std::size_t i = 0; i < tile.list.size(); ++i)
            out += indent + L"    " + std::to_wstring(i) + L": " + tile.list[i] + L"\n";
    }
    if (!tile.image.empty()) {
        for (std::size_t i = 0; i < std::min(tile.image.size(), kImageOperationsListed); ++i) {
            const ZunImageOperation& op = tile.image[i];
            out += indent + L"    " +
                   (op.kind == ZunImageOperation::Kind::kFill     ? L"fill "
                    : op.kind == ZunImageOperation::Kind::kVector ? L"line "
                                                                  : L"slide ") +
                   std::to_wstring(op.x1) + L"," + std::to_wstring(op.y1) + L" " +
                   std::to_wstring(op.x2) + L"," + std::to_wstring(op.y2) + L" colour " +
                   std::to_wstring(op.colour) + L"\n";
        }
        if (tile.image.size() > kImageOperationsListed)
            out += indent + L"    ... " + std::to_wstring(tile.image.size()) +
                   L" drawing operations (show " + tile.key + L")\n";
    }
}

}  // namespace

std::wstring ZunTile::Attribute(const std::wstring& name, const std::wstring& fallback) const {
    const auto it = attributes.find(name);
    return it == attributes.end() ? fallback : it->second;
}

bool ZunTile::Flag(const std::wstring& name) const {
    return Attribute(name) == L"true";
}

bool ZunTile::IsRadioCluster() const {
    return IsRadioClusterType(type);
}

bool ZunTile::IsInteractive() const {
    return type == L"button" || type == L"image_button" || type == L"toggle" ||
           type == L"radio_button" || type == L"edit_box" || type == L"slider" ||
           type == L"list_box" || type == L"popup_list" || IsRadioCluster();
}

std::wstring ZunTile::Label() const {
    if ((type == L"button" || type == L"text") && !value.empty()) return StripMnemonic(value);
    return StripMnemonic(Attribute(L"label"));
}

ZunTile* ZunDialog::Find(const wchar_t* key) const {
    if (key == nullptr) return nullptr;
    const auto it = byKey.find(key);
    return it == byKey.end() ? nullptr : it->second;
}

namespace {

ZunTile* FindFlagged(ZunTile& tile, const wchar_t* flag) {
    if (tile.type == L"button" && tile.Flag(flag)) return &tile;
    for (const auto& child : tile.children)
        if (ZunTile* found = FindFlagged(*child, flag)) return found;
    return nullptr;
}

}  // namespace

ZunTile* ZunDialog::DefaultButton() const {
    if (ZunTile* flagged = FindFlagged(*root, L"is_default")) return flagged;
    return Find(L"accept");
}

ZunTile* ZunDialog::CancelButton() const {
    if (ZunTile* flagged = FindFlagged(*root, L"is_cancel")) return flagged;
    return Find(L"cancel");
}

namespace zun::ui::dcl {

std::unique_ptr<ZunDialog> MakeDialog(const TileDefinition& definition) {
    auto dialog = std::make_unique<ZunDialog>();
    dialog->name = definition.name;
    dialog->root = std::make_unique<ZunTile>();
    Build(*dialog, *dialog->root, nullptr, definition);
    return dialog;
}

void SetValue(ZunTile& tile, const std::wstring& value) {
    if (tile.type == L"radio_button") {
        tile.value = value == L"1" ? L"1" : L"0";
        ZunTile* cluster = tile.parent;
        if (cluster != nullptr && cluster->IsRadioCluster() && tile.value == L"1") {
            for (const auto& sibling : cluster->children)
                if (sibling.get() != &tile && sibling->type == L"radio_button")
                    sibling->value = L"0";
            cluster->value = tile.key;
        } else if (cluster != nullptr && cluster->IsRadioCluster() && cluster->value == tile.key) {
            cluster->value.clear();
        }
        return;
    }
    if (tile.IsRadioCluster()) {
        tile.value = value;
        for (const auto& child : tile.children)
            if (child->type == L"radio_button") child->value = child->key == value ? L"1" : L"0";
        return;
    }
    if (tile.type == L"toggle") {
        tile.value = value == L"1" ? L"1" : L"0";
        return;
    }
    tile.value = value;
}

std::wstring Listing(const ZunDialog& dialog) {
    std::wstring out = L"Dialog " + dialog.name;
    const std::wstring title = dialog.root->Label();
    if (!title.empty()) out += L": " + title;
    out += L"\n";
    ListChildren(*dialog.root, 0, out);
    out += L"  (answers: key = value, press key, accept, cancel, list, show key)\n";
    return out;
}

std::wstring TileListing(const ZunTile& tile) {
    std::wstring out = tile.type + (tile.key.empty() ? L"" : L" " + tile.key) + L"\n";
    for (const auto& [name, value] : tile.attributes)
        out += L"  " + name + L" = " + Quoted(value) + L"\n";
    out += L"  value = " + Quoted(tile.value) + (tile.enabled ? L"" : L" (disabled)") + L"\n";
    for (std::size_t i = 0; i < tile.list.size(); ++i)
        out += L"  " + std::to_wstring(i) + L": " + tile.list[i] + L"\n";
    for (const ZunImageOperation& op : tile.image)
        out += std::wstring(L"  ") +
               (op.kind == ZunImageOperation::Kind::kFill     ? L"fill "
                : op.kind == ZunImageOperation::Kind::kVector ? L"line "
                                                              : L"slide ") +
               std::to_wstring(op.x1) + L"," + std::to_wstring(op.y1) + L" " +
               std::to_wstring(op.x2) + L"," + std::to_wstring(op.y2) + L" colour " +
               std::to_wstring(op.colour) + (op.slide.empty() ? L"" : L" " + op.slide) + L"\n";
    return out;
}

void Dimensions(const ZunTile& tile, short& width, short& height) {
    const auto number = [&](const wchar_t* name) -> std::optional<double> {
        const std::wstring text = tile.Attribute(name);
        return text.empty() ? std::nullopt : os::ParseDouble(text);
    };
    double w = number(L"width").value_or(0.0);
    double h = number(L"height").value_or(0.0);
    const double aspect = number(L"aspect_ratio").value_or(0.0);
    // The aspect ratio is width over height.
    if (w <= 0.0 && h > 0.0 && aspect > 0.0) w = h * aspect;
    if (h <= 0.0 && w > 0.0 && aspect > 0.0) h = w / aspect;
    if (w <= 0.0) w = kDefaultImageWidth;
    if (h <= 0.0) h = kDefaultImageHeight;
    width =
        static_cast<short>(std::clamp(os::SaturateToInt32(w * kPixelsPerCharacterWide), 1, 4096));
    height =
        static_cast<short>(std::clamp(os::SaturateToInt32(h * kPixelsPerCharacterHigh), 1, 4096));
}

}  // namespace zun::ui::dcl
