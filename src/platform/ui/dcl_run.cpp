// Answering a live dialog: the loop of start_dialog, the answers of console.h and the actions
// they run.
//
// Each answer is one line. It is parsed, checked against the tile it names (which must exist, be
// enabled and take that kind of answer) and applied as the user's own doing: the tile's value
// changes, then its action runs with the reason the answer stands for. An action may end the
// dialog (done_dialog), change tiles or open and run another dialog; the loop only looks at the
// dialog's done flag after each answer. When the console has no more answers the dialog is
// cancelled, through its cancel button when it has one, and ends with status 0 in any case.
#include <algorithm>
#include <map>
#include <vector>

#include "platform/os/numbers.h"
#include "platform/os/text.h"
#include "platform/ui/console.h"
#include "platform/ui/dcl_model.h"

namespace zun::ui::dcl {

namespace {

constexpr int kDefaultEditLimit = 132;

std::wstring_view Trim(std::wstring_view text) {
    while (!text.empty() && (text.front() == L' ' || text.front() == L'\t')) text.remove_prefix(1);
    while (!text.empty() && (text.back() == L' ' || text.back() == L'\t' || text.back() == L'\r'))
        text.remove_suffix(1);
    return text;
}

// A value as written after "=": plain (trimmed) or in double quotes with \" and \\ escaped.
std::optional<std::wstring> ParseAnswerValue(std::wstring_view text) {
    text = Trim(text);
    if (text.empty() || text.front() != L'"') return std::wstring(text);
    std::wstring out;
    for (std::size_t i = 1; i < text.size(); ++i) {
        wchar_t c = text[i];
        if (c == L'"') return i + 1 == text.size() ? std::optional(out) : std::nullopt;
        if (c == L'\\' && i + 1 < text.size()) {
            c = text[++i];
            if (c == L'n') c = L'\n';
        }
        out.push_back(c);
    }
    return std::nullopt;
}

// Splits "word rest" at the first blank.
std::pair<std::wstring_view, std::wstring_view> FirstWord(std::wstring_view text) {
    text = Trim(text);
    const std::size_t blank = text.find_first_of(L" \t");
    if (blank == std::wstring_view::npos) return {text, {}};
    return {text.substr(0, blank), Trim(text.substr(blank))};
}

std::vector<std::int64_t> ParseIndices(const std::wstring& text, bool& ok) {
    std::vector<std::int64_t> indices;
    ok = true;
    std::wstring_view rest = text;
    while (!(rest = Trim(rest)).empty()) {
        const auto [word, after] = FirstWord(rest);
        const auto number = os::ParseInt64(word);
        if (!number) {
            ok = false;
            return {};
        }
        indices.push_back(*number);
        rest = after;
    }
    return indices;
}

class AnswerHandler {
public:
    explicit AnswerHandler(ZunDialog& dialog) : dialog_(dialog) {}

    void Handle(const std::wstring& answer);

private:
    void Refuse(const std::wstring& why) { Console().Refuse(answer_, why); }
    ZunTile* Tile(std::wstring_view key);
    void Press(ZunTile& tile, std::wstring_view rest);
    void Assign(ZunTile& tile, const std::wstring& value, int reason);
    void AssignList(ZunTile& tile, const std::wstring& value, int reason);

    ZunDialog& dialog_;
    std::wstring answer_;
};

ZunTile* AnswerHandler::Tile(std::wstring_view key) {
    ZunTile* tile = dialog_.Find(std::wstring(key).c_str());
    if (tile == nullptr) {
        Refuse(L"the dialog has no tile " + std::wstring(key));
        return nullptr;
    }
    for (ZunTile* up = tile; up != nullptr; up = up->parent) {
        if (!up->enabled) {
            Refuse(L"the tile " + std::wstring(key) + L" is disabled");
            return nullptr;
        }
    }
    return tile;
}

void AnswerHandler::Handle(const std::wstring& answer) {
    answer_ = answer;
    const std::wstring_view line = Trim(answer);
    const auto [word, rest] = FirstWord(line);
    if (line.empty() || word == L"list") {
        Console().Show(Listing(dialog_));
        return;
    }
    if ((word == L"accept" || word == L"ok") && rest.empty()) {
        ZunTile* button = dialog_.DefaultButton();
        if (button == nullptr) return Refuse(L"the dialog has no default button");
        if (!button->enabled) return Refuse(L"the default button is disabled");
        RunAction(*button, CBR_SELECT);
        return;
    }
    if (word == L"cancel" && rest.empty()) {
        ZunTile* button = dialog_.CancelButton();
        if (button != nullptr && button->enabled) {
            RunAction(*button, CBR_SELECT);
        } else {
            dialog_.done = true;
            dialog_.status = DLGCANCEL;
        }
        return;
    }
    if (word == L"show" && !rest.empty()) {
        if (ZunTile* tile = dialog_.Find(std::wstring(rest).c_str()))
            Console().Show(TileListing(*tile));
        else
            Refuse(L"the dialog has no tile " + std::wstring(rest));
        return;
    }
    if (word == L"press" && !rest.empty()) {
        const auto [key, coordinates] = FirstWord(rest);
        if (ZunTile* tile = Tile(key)) Press(*tile, coordinates);
        return;
    }
    int reason = CBR_SELECT;
    std::wstring_view assignment = line;
    if (word == L"drag" || word == L"double") {
        reason = word == L"drag" ? CBR_DRAG : CBR_DOUBLE_CLICK;
        assignment = rest;
    }
    const std::size_t equals = assignment.find(L'=');
    if (equals == std::wstring_view::npos)
        return Refuse(L"expected key = value, press key, accept, cancel or list");
    const std::wstring_view key = Trim(assignment.substr(0, equals));
    const auto value = ParseAnswerValue(assignment.substr(equals + 1));
    if (!value) return Refuse(L"a quoted value is not closed");
    ZunTile* tile = Tile(key);
    if (tile == nullptr) return;
    if (reason == CBR_DRAG && tile->type != L"slider")
        return Refuse(L"only a slider can be dragged");
    if (reason == CBR_DOUBLE_CLICK && tile->type != L"list_box")
        return Refuse(L"only a list box item can be double-clicked");
    Assign(*tile, *value, reason);
}

void AnswerHandler::Press(ZunTile& tile, std::wstring_view rest) {
    if (tile.type == L"button") {
        if (!rest.empty()) return Refuse(L"a button takes no position");
        const bool ends = tile.key == L"accept" || tile.key == L"cancel" || tile.Flag(L"is_cancel");
        if (tile.action == nullptr && dialog_.defaultAction == nullptr && !ends)
            Console().Show(L"  (" + tile.key + L" does nothing here)\n");
        RunAction(tile, CBR_SELECT);
    } else if (tile.type == L"image_button") {
        int x = 0, y = 0;
        if (!rest.empty()) {
            const auto [first, second] = FirstWord(rest);
            const auto px = os::ParseInt64(first);
            const auto py = os::ParseInt64(second);
            short width = 0, height = 0;
            Dimensions(tile, width, height);
            if (!px || !py || *px < 0 || *py < 0 || *px >= width || *py >= height)
                return Refuse(L"the position must be two whole numbers within the image, " +
                              std::to_wstring(width) + L" by " + std::to_wstring(height));
            x = static_cast<int>(*px);
            y = static_cast<int>(*py);
        }
        RunAction(tile, CBR_SELECT, x, y);
    } else if (tile.type == L"toggle") {
        if (!rest.empty()) return Refuse(L"a toggle takes no position");
        SetValue(tile, tile.value == L"1" ? L"0" : L"1");
        RunAction(tile, CBR_SELECT);
    } else if (tile.type == L"radio_button") {
        if (!rest.empty()) return Refuse(L"a radio button takes no position");
        Assign(tile, L"1", CBR_SELECT);
    } else {
        Refuse(L"the tile " + tile.key + L" cannot be pressed; answer " + tile.key + L" = value");
    }
}

void AnswerHandler::Assign(ZunTile& tile, const std::wstring& value, int reason) {
    const std::wstring& type = tile.type;
    if (type == L"edit_box") {
        const auto limit =
            os::ParseInt64(tile.Attribute(L"edit_limit")).value_or(kDefaultEditLimit);
        if (static_cast<std::int64_t>(value.size()) > limit)
            return Refuse(L"the text is longer than " + std::to_wstring(limit) + L" characters");
        SetValue(tile, value);
        RunAction(tile, reason);
    } else if (type == L"toggle") {
        if (value != L"0" && value != L"1") return Refuse(L"a toggle takes 0 or 1");
        SetValue(tile, value);
        RunAction(tile, reason);
    } else if (type == L"radio_button") {
        if (value != L"1") return Refuse(L"select another button of the cluster instead");
        SetValue(tile, value);
        ZunTile* cluster = tile.parent;
        if (tile.action == nullptr && cluster != nullptr && cluster->IsRadioCluster() &&
            cluster->action != nullptr)
            RunAction(*cluster, reason);
        else
            RunAction(tile, reason);
    } else if (tile.IsRadioCluster()) {
        ZunTile* button = dialog_.Find(value.c_str());
        if (button == nullptr || button->parent != &tile || button->type != L"radio_button")
            return Refuse(L"the cluster " + tile.key + L" has no button " + value);
        if (!button->enabled) return Refuse(L"the button " + value + L" is disabled");
        SetValue(tile, value);
        RunAction(button->action != nullptr ? *button : tile, reason);
    } else if (type == L"list_box" || type == L"popup_list") {
        AssignList(tile, value, reason);
    } else if (type == L"slider") {
        const auto number = os::ParseInt64(value);
        const auto low = os::ParseInt64(tile.Attribute(L"min_value", L"0")).value_or(0);
        const auto high = os::ParseInt64(tile.Attribute(L"max_value", L"10000")).value_or(10000);
        if (!number || *number < std::min(low, high) || *number > std::max(low, high))
            return Refuse(L"a whole number from " + std::to_wstring(std::min(low, high)) + L" to " +
                          std::to_wstring(std::max(low, high)) + L" is needed");
        SetValue(tile, std::to_wstring(*number));
        RunAction(tile, reason);
    } else if (type == L"button" || type == L"image_button") {
        Refuse(L"a button is pressed: press " + tile.key);
    } else {
        Refuse(L"the tile " + tile.key + L" takes no answer");
    }
}

void AnswerHandler::AssignList(ZunTile& tile, const std::wstring& value, int reason) {
    bool ok = false;
    std::vector<std::int64_t> indices = ParseIndices(value, ok);
    if (!ok) return Refuse(L"list items are chosen by their numbers");
    const bool several = tile.type == L"list_box" && tile.Flag(L"multiple_select");
    if (tile.type == L"popup_list" && indices.size() != 1)
        return Refuse(L"a popup list takes the number of one item");
    if (!several && indices.size() > 1) return Refuse(L"the list takes one item");
    std::sort(indices.begin(), indices.end());
    indices.erase(std::unique(indices.begin(), indices.end()), indices.end());
    std::wstring text;
    for (std::int64_t index : indices) {
        if (index < 0 || index >= static_cast<std::int64_t>(tile.list.size()))
            return Refuse(L"the list has no item " + std::to_wstring(index));
        if (!text.empty()) text += L" ";
        text += std::to_wstring(index);
    }
    SetValue(tile, text);
    RunAction(tile, reason);
}

}  // namespace

void RunAction(ZunTile& tile, int reason, int x, int y) {
    ZunDialog& dialog = *tile.dialog;
    CLIENTFUNC action = tile.action;
    if (action == nullptr) {
        const bool accept = tile.key == L"accept";
        const bool cancel = tile.key == L"cancel" || tile.Flag(L"is_cancel");
        if (tile.type == L"button" && (accept || cancel)) {
            dialog.done = true;
            dialog.status = accept ? DLGOK : DLGCANCEL;
            return;
        }
        action = dialog.defaultAction;
    }
    if (action == nullptr) return;
    // The action gets a copy of the value that lives until it returns.
    std::vector<wchar_t> value(tile.value.begin(), tile.value.end());
    value.push_back(L'\0');
    ads_callback_packet packet{&dialog, &tile, value.data(), tile.clientData, reason, x, y};
    action(&packet);
}

namespace {

// What a user sees of each keyed tile, to tell which ones an answer changed.
struct TileState {
    std::wstring value;
    bool enabled;
    std::size_t listSize;
};

std::map<std::wstring, TileState> Snapshot(const ZunDialog& dialog) {
    std::map<std::wstring, TileState> states;
    for (const auto& [key, tile] : dialog.byKey)
        states[key] = {tile->value, tile->enabled, tile->list.size()};
    return states;
}

void ShowChanges(const ZunDialog& dialog, const std::map<std::wstring, TileState>& before) {
    std::wstring out;
    for (const auto& [key, tile] : dialog.byKey) {
        const auto it = before.find(key);
        if (it == before.end()) continue;
        const TileState& old = it->second;
        if (old.value == tile->value && old.enabled == tile->enabled &&
            old.listSize == tile->list.size())
            continue;
        out += L"  " + key + L" = \"" + tile->value + L"\"";
        if (old.enabled != tile->enabled) out += tile->enabled ? L"  (enabled)" : L"  (disabled)";
        if (old.listSize != tile->list.size())
            out += L"  (" + std::to_wstring(tile->list.size()) + L" items)";
        out += L"\n";
    }
    if (!out.empty()) Console().Show(out);
}

}  // namespace

void Run(ZunDialog& dialog) {
    Console().Show(Listing(dialog));
    AnswerHandler handler(dialog);
    while (!dialog.done) {
        std::optional<std::wstring> answer = Console().ReadAnswer(dialog.name);
        if (!answer) {
            ZunTile* cancel = dialog.CancelButton();
            if (cancel != nullptr && cancel->enabled) RunAction(*cancel, CBR_SELECT);
            if (!dialog.done) {
                dialog.done = true;
                dialog.status = DLGCANCEL;
            }
            break;
        }
        const auto before = Snapshot(dialog);
        handler.Handle(*answer);
        if (!dialog.done) ShowChanges(dialog, before);
    }
    Console().Show(L"Dialog " + dialog.name + L" ended with status " +
                   std::to_wstring(dialog.status) + L"\n");
}

}  // namespace zun::ui::dcl
