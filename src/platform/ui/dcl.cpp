// The dialog functions of dcl.h over the live dialogs of dcl_model.h.
//
// All state is one struct: the loaded files by id, the live dialogs (a handle is valid while its
// dialog is in that list; start_dialog removes it when it returns), and the list or image being
// filled between start_list / end_list and start_image / end_image.
#include "platform/ui/dcl.h"

#include <algorithm>
#include <cstring>
#include <map>
#include <memory>

#include "platform/os/numbers.h"
#include "platform/os/paths.h"
#include "platform/ui/dcl_file.h"
#include "platform/ui/dcl_model.h"

namespace {

namespace ui = zun::ui;
namespace dcl = zun::ui::dcl;

struct DclState {
    std::map<int, std::unique_ptr<ui::DclFile>> files;
    int nextFileId = 1;
    std::vector<std::unique_ptr<ZunDialog>> dialogs;
    std::vector<std::filesystem::path> searchFolders;
    std::wstring lastError;
    // The list being filled.
    ZunTile* listTile = nullptr;
    short listOperation = 0;
    short listIndex = 0;
    std::vector<std::wstring> listItems;
    // The image being drawn.
    ZunTile* imageTile = nullptr;
};

// Never destroyed: it holds memory only (the parsed dialog files above all), which the end of
// the process gives back at once rather than one definition at a time.
DclState& State() {
    static DclState* const state = new DclState;
    return *state;
}

bool IsLive(const ZunDialog* dialog) {
    const auto& dialogs = State().dialogs;
    return dialog != nullptr &&
           std::any_of(dialogs.begin(), dialogs.end(),
                       [&](const std::unique_ptr<ZunDialog>& d) { return d.get() == dialog; });
}

ZunTile* LiveTile(ads_hdlg dialog, const wchar_t* key) {
    return IsLive(dialog) ? dialog->Find(key) : nullptr;
}

bool IsLiveTile(const ZunTile* tile) {
    if (tile == nullptr || !IsLive(tile->dialog)) return false;
    // A tile handle must be one of its dialog's tiles.
    std::vector<const ZunTile*> pending{tile->dialog->root.get()};
    while (!pending.empty()) {
        const ZunTile* current = pending.back();
        pending.pop_back();
        if (current == tile) return true;
        for (const auto& child : current->children) pending.push_back(child.get());
    }
    return false;
}

int CopyText(const std::wstring& text, wchar_t* buffer, int capacity) {
    if (buffer == nullptr || capacity <= 0) return ui::kDclError;
    const std::size_t fits = std::min(text.size(), static_cast<std::size_t>(capacity - 1));
    std::copy_n(text.data(), fits, buffer);
    buffer[fits] = L'\0';
    return ui::kDclNormal;
}

std::wstring AttributeOf(const ZunTile& tile, const wchar_t* attribute) {
    const std::wstring name = attribute;
    if (name == L"key") return tile.key;
    if (name == L"value") return tile.Attribute(L"value");
    return tile.Attribute(name);
}

// Whether every index of a list tile's value ("2" or "0 3 4") names an item of a list this long.
bool SelectionFits(const std::wstring& value, std::size_t items) {
    std::size_t start = 0;
    while (start < value.size()) {
        std::size_t end = value.find(L' ', start);
        if (end == std::wstring::npos) end = value.size();
        if (end > start) {
            const auto index =
                zun::os::ParseInt64(std::wstring_view(value).substr(start, end - start));
            if (!index || *index < 0 || static_cast<std::uint64_t>(*index) >= items) return false;
        }
        start = end + 1;
    }
    return true;
}

bool IsImageTile(const ZunTile& tile) {
    return tile.type == L"image" || tile.type == L"image_button";
}

void AddImageOperation(ZunImageOperation operation) {
    ZunTile* tile = State().imageTile;
    // A fill over the whole tile hides everything drawn before it.
    if (operation.kind == ZunImageOperation::Kind::kFill) {
        short width = 0, height = 0;
        dcl::Dimensions(*tile, width, height);
        if (operation.x1 <= 0 && operation.y1 <= 0 && operation.x1 + operation.x2 >= width &&
            operation.y1 + operation.y2 >= height)
            tile->image.clear();
    }
    tile->image.push_back(std::move(operation));
}

}  // namespace

namespace zun::ui {

void SetDialogSearchFolders(std::vector<std::filesystem::path> folders) {
    State().searchFolders = std::move(folders);
}

std::wstring LastDialogError() {
    return State().lastError;
}

std::wstring DescribeDialog(const ZunDialog* dialog) {
    return IsLive(dialog) ? dcl::Listing(*dialog) : std::wstring();
}

namespace dcl {
const std::vector<std::filesystem::path>& SearchFolders() {
    return State().searchFolders;
}
}  // namespace dcl

}  // namespace zun::ui

int ads_load_dialog(const wchar_t* file, int* fileId) {
    DclState& state = State();
    if (fileId != nullptr) *fileId = -1;
    if (file == nullptr || fileId == nullptr) return ui::kDclError;
    const auto found = zun::os::FindSupportFile(file, state.searchFolders);
    if (!found) {
        state.lastError = std::wstring(file) + L": the dialog file cannot be found";
        return ui::kDclError;
    }
    ui::DclError error;
    auto loaded = ui::DclFile::Load(*found, &error);
    if (!loaded) {
        state.lastError = error.Text();
        return ui::kDclError;
    }
    *fileId = state.nextFileId++;
    state.files[*fileId] = std::move(loaded);
    return ui::kDclNormal;
}

int ads_unload_dialog(int fileId) {
    return State().files.erase(fileId) > 0 ? ui::kDclNormal : ui::kDclError;
}

int ads_new_positioned_dialog(const wchar_t* name, int fileId, CLIENTFUNC defaultAction, int x,
                              int y, ads_hdlg* dialog) {
    DclState& state = State();
    if (dialog != nullptr) *dialog = nullptr;
    if (name == nullptr || dialog == nullptr) return ui::kDclError;
    const auto file = state.files.find(fileId);
    if (file == state.files.end()) {
        state.lastError = L"no dialog file is loaded under the id " + std::to_wstring(fileId);
        return ui::kDclError;
    }
    ui::DclError error;
    const auto definition = file->second->Dialog(name, &error);
    if (!definition) {
        state.lastError = error.Text();
        return ui::kDclError;
    }
    auto live = dcl::MakeDialog(*definition);
    live->fileId = fileId;
    live->defaultAction = defaultAction;
    live->x = x;
    live->y = y;
    *dialog = live.get();
    state.dialogs.push_back(std::move(live));
    return ui::kDclNormal;
}

int ads_new_dialog(const wchar_t* name, int fileId, CLIENTFUNC defaultAction, ads_hdlg* dialog) {
    return ads_new_positioned_dialog(name, fileId, defaultAction, -1, -1, dialog);
}

int ads_start_dialog(ads_hdlg dialog, int* status) {
    if (status != nullptr) *status = ui::DLGCANCEL;
    if (!IsLive(dialog) || dialog->started) return ui::kDclError;
    dialog->started = true;
    // The dialog is freed when this call ends, also when an action throws.
    struct Release {
        ads_hdlg dialog;
        ~Release() {
            DclState& state = State();
            std::erase_if(state.dialogs,
                          [&](const std::unique_ptr<ZunDialog>& d) { return d.get() == dialog; });
            if (state.listTile != nullptr && !IsLiveTile(state.listTile)) state.listTile = nullptr;
            if (state.imageTile != nullptr && !IsLiveTile(state.imageTile))
                state.imageTile = nullptr;
        }
    } release{dialog};
    if (!dialog->done) dcl::Run(*dialog);
    if (status != nullptr) *status = dialog->status;
    return ui::kDclNormal;
}

int ads_done_dialog(ads_hdlg dialog, int status) {
    if (!IsLive(dialog)) return ui::kDclError;
    dialog->done = true;
    dialog->status = status;
    return ui::kDclNormal;
}

int ads_done_positioned_dialog(ads_hdlg dialog, int status, int* x, int* y) {
    if (!IsLive(dialog)) return ui::kDclError;
    if (x != nullptr) *x = dialog->x;
    if (y != nullptr) *y = dialog->y;
    return ads_done_dialog(dialog, status);
}

int ads_term_dialog() {
    auto& dialogs = State().dialogs;
    for (const auto& dialog : dialogs) {
        dialog->done = true;
        dialog->status = ui::DLGCANCEL;
    }
    // Dialogs that never started have no start_dialog to free them.
    std::erase_if(dialogs, [](const std::unique_ptr<ZunDialog>& d) { return !d->started; });
    State().listTile = nullptr;
    State().imageTile = nullptr;
    return ui::kDclNormal;
}

int ads_action_tile(ads_hdlg dialog, const wchar_t* key, CLIENTFUNC action) {
    ZunTile* tile = LiveTile(dialog, key);
    if (tile == nullptr) return ui::kDclError;
    tile->action = action;
    return ui::kDclNormal;
}

int ads_set_tile(ads_hdlg dialog, const wchar_t* key, const wchar_t* value) {
    ZunTile* tile = LiveTile(dialog, key);
    if (tile == nullptr) return ui::kDclError;
    dcl::SetValue(*tile, value != nullptr ? value : L"");
    return ui::kDclNormal;
}

int ads_get_tile(ads_hdlg dialog, const wchar_t* key, wchar_t* value, int capacity) {
    ZunTile* tile = LiveTile(dialog, key);
    if (tile == nullptr) {
        CopyText(L"", value, capacity);
        return ui::kDclError;
    }
    return CopyText(tile->value, value, capacity);
}

int ads_get_attr(ads_hdlg dialog, const wchar_t* key, const wchar_t* attribute, wchar_t* value,
                 int capacity) {
    ZunTile* tile = LiveTile(dialog, key);
    if (tile == nullptr || attribute == nullptr) {
        CopyText(L"", value, capacity);
        return ui::kDclError;
    }
    return CopyText(AttributeOf(*tile, attribute), value, capacity);
}

int ads_get_attr_string(ads_htile tile, const wchar_t* attribute, wchar_t* value, int capacity) {
    if (!IsLiveTile(tile) || attribute == nullptr) {
        CopyText(L"", value, capacity);
        return ui::kDclError;
    }
    return CopyText(AttributeOf(*tile, attribute), value, capacity);
}

int ads_mode_tile(ads_hdlg dialog, const wchar_t* key, short mode) {
    ZunTile* tile = LiveTile(dialog, key);
    if (tile == nullptr) return ui::kDclError;
    switch (mode) {
        case ui::MODE_ENABLE:
            tile->enabled = true;
            break;
        case ui::MODE_DISABLE:
            tile->enabled = false;
            break;
        case ui::MODE_SETFOCUS:
        case ui::MODE_SETSEL: {
            std::vector<ZunTile*> pending{dialog->root.get()};
            while (!pending.empty()) {
                ZunTile* current = pending.back();
                pending.pop_back();
                current->focused = false;
                for (const auto& child : current->children) pending.push_back(child.get());
            }
            tile->focused = true;
            break;
        }
        case ui::MODE_FLIP:
            break;  // highlighting is not shown in text
        default:
            return ui::kDclError;
    }
    return ui::kDclNormal;
}

int ads_client_data_tile(ads_hdlg dialog, const wchar_t* key, void* clientData) {
    ZunTile* tile = LiveTile(dialog, key);
    if (tile == nullptr) return ui::kDclError;
    tile->clientData = clientData;
    return ui::kDclNormal;
}

int ads_start_list(ads_hdlg dialog, const wchar_t* key, short operation, short index) {
    DclState& state = State();
    ZunTile* tile = LiveTile(dialog, key);
    state.listTile = nullptr;
    if (tile == nullptr || (tile->type != L"list_box" && tile->type != L"popup_list"))
        return ui::kDclError;
    if (operation != ui::LIST_CHANGE && operation != ui::LIST_APPEND && operation != ui::LIST_NEW)
        return ui::kDclError;
    if (operation == ui::LIST_CHANGE && (index < 0 || std::size_t(index) >= tile->list.size()))
        return ui::kDclError;
    state.listTile = tile;
    state.listOperation = operation;
    state.listIndex = index;
    state.listItems.clear();
    return ui::kDclNormal;
}

int ads_add_list(const wchar_t* item) {
    DclState& state = State();
    if (state.listTile == nullptr || item == nullptr) return ui::kDclError;
    state.listItems.emplace_back(item);
    return ui::kDclNormal;
}

int ads_end_list() {
    DclState& state = State();
    ZunTile* tile = state.listTile;
    state.listTile = nullptr;
    if (tile == nullptr) return ui::kDclError;
    std::vector<std::wstring>& list = tile->list;
    if (state.listOperation == ui::LIST_NEW) {
        list = std::move(state.listItems);
    } else if (state.listOperation == ui::LIST_APPEND) {
        list.insert(list.end(), state.listItems.begin(), state.listItems.end());
    } else {
        // Items replace the list from the index on; items past its end are added.
        std::size_t at = static_cast<std::size_t>(state.listIndex);
        for (std::wstring& item : state.listItems) {
            if (at < list.size())
                list[at] = std::move(item);
            else
                list.push_back(std::move(item));
            ++at;
        }
    }
    state.listItems.clear();
    // A selection of items that are gone is dropped.
    if (!SelectionFits(tile->value, list.size()))
        tile->value = tile->type == L"popup_list" && !list.empty() ? L"0" : L"";
    return ui::kDclNormal;
}

int ads_dimensions_tile(ads_hdlg dialog, const wchar_t* key, short* width, short* height) {
    ZunTile* tile = LiveTile(dialog, key);
    if (tile == nullptr || width == nullptr || height == nullptr) return ui::kDclError;
    dcl::Dimensions(*tile, *width, *height);
    return ui::kDclNormal;
}

int ads_start_image(ads_hdlg dialog, const wchar_t* key) {
    ZunTile* tile = LiveTile(dialog, key);
    State().imageTile = nullptr;
    if (tile == nullptr || !IsImageTile(*tile)) return ui::kDclError;
    State().imageTile = tile;
    return ui::kDclNormal;
}

int ads_fill_image(int x, int y, int width, int height, int colour) {
    if (State().imageTile == nullptr) return ui::kDclError;
    AddImageOperation({ZunImageOperation::Kind::kFill, x, y, width, height, colour, {}});
    return ui::kDclNormal;
}

int ads_vector_image(int x1, int y1, int x2, int y2, int colour) {
    if (State().imageTile == nullptr) return ui::kDclError;
    AddImageOperation({ZunImageOperation::Kind::kVector, x1, y1, x2, y2, colour, {}});
    return ui::kDclNormal;
}

int ads_end_image() {
    if (State().imageTile == nullptr) return ui::kDclError;
    State().imageTile = nullptr;
    return ui::kDclNormal;
}
