// The live dialogs behind the dialog functions of dcl.h: a tree of tiles made from a dialog's
// definition, with the values, modes, lists, images, client data and actions the caller gives
// them. This header is shared by the files of this folder only.
#pragma once

#include <filesystem>
#include <map>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "platform/ui/dcl.h"
#include "platform/ui/dcl_file.h"

// One drawing operation of an image tile, in the tile's pixels.
struct ZunImageOperation {
    enum class Kind : std::uint8_t { kFill, kVector, kSlide } kind;
    int x1, y1, x2, y2;  // fill: x, y, width, height; vector: the two ends
    int colour;
    std::wstring slide;
};

struct ZunTile {
    ZunDialog* dialog = nullptr;
    ZunTile* parent = nullptr;
    std::wstring type;  // a base tile type
    std::wstring key;
    std::map<std::wstring, std::wstring> attributes;
    std::wstring value;
    bool enabled = true;
    bool focused = false;
    CLIENTFUNC action = nullptr;
    void* clientData = nullptr;
    std::vector<std::wstring> list;        // list boxes and popup lists
    std::vector<ZunImageOperation> image;  // image tiles and image buttons
    std::vector<std::unique_ptr<ZunTile>> children;

    std::wstring Attribute(const std::wstring& name, const std::wstring& fallback = {}) const;
    bool Flag(const std::wstring& name) const;  // an attribute that is true
    bool IsCluster() const { return !children.empty() || type == L"row" || type == L"column"; }
    bool IsRadioCluster() const;
    bool IsInteractive() const;
    std::wstring Label() const;  // what the tile shows as its label
};

struct ZunDialog {
    std::wstring name;
    int fileId = 0;
    std::unique_ptr<ZunTile> root;
    std::map<std::wstring, ZunTile*> byKey;
    CLIENTFUNC defaultAction = nullptr;
    int x = -1, y = -1;
    bool started = false;
    bool done = false;
    int status = 0;

    ZunTile* Find(const wchar_t* key) const;
    ZunTile* DefaultButton() const;
    ZunTile* CancelButton() const;
};

namespace zun::ui::dcl {

// Builds the live tile tree of a dialog definition.
std::unique_ptr<ZunDialog> MakeDialog(const TileDefinition& definition);

// Gives a tile a value as the program does (set_tile): radio buttons and clusters stay in step.
void SetValue(ZunTile& tile, const std::wstring& value);

// The dialog as text: one line for each tile that shows something.
std::wstring Listing(const ZunDialog& dialog);
// One tile with all its attributes, list items and drawing operations.
std::wstring TileListing(const ZunTile& tile);

// Pixel size of an image tile.
void Dimensions(const ZunTile& tile, short& width, short& height);

// Answers the dialog from the console until it is done; see console.h for the answers.
void Run(ZunDialog& dialog);

// Runs a tile's action (or the dialog's default action) as the user's doing.
void RunAction(ZunTile& tile, int reason, int x = 0, int y = 0);

// Where load_dialog looks for files that are not found as written.
const std::vector<std::filesystem::path>& SearchFolders();

}  // namespace zun::ui::dcl
