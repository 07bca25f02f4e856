// Template dialogs answered through the console; see template_dialog.h.
#include "platform/ui/template_dialog.h"

#include <algorithm>
#include <cwchar>
#include <sstream>

#include "platform/os/text.h"
#include "platform/ui/console.h"

namespace zun::ui {

namespace {

// Base units of an 8-point dialog font: a dialog unit is a quarter of 6 pixels across and an
// eighth of 13 pixels down.
constexpr int32_t kBaseUnitX = 6;
constexpr int32_t kBaseUnitY = 13;

std::wstring Trim(std::wstring_view text) {
    while (!text.empty() && (text.front() == L' ' || text.front() == L'\t')) text.remove_prefix(1);
    while (!text.empty() && (text.back() == L' ' || text.back() == L'\t' || text.back() == L'\r'))
        text.remove_suffix(1);
    return std::wstring(text);
}

// A value as written after "=": plain (trimmed) or in double quotes with \" and \\ escaped.
std::optional<std::wstring> Unquote(const std::wstring& raw) {
    const std::wstring text = Trim(raw);
    if (text.empty() || text.front() != L'"') return text;
    std::wstring out;
    for (size_t i = 1; i < text.size(); ++i) {
        wchar_t c = text[i];
        if (c == L'"') return i + 1 == text.size() ? std::optional(out) : std::nullopt;
        if (c == L'\\' && i + 1 < text.size()) c = text[++i];
        out.push_back(c);
    }
    return std::nullopt;
}

std::optional<int32_t> ParseInt(const std::wstring& text) {
    const std::wstring t = Trim(text);
    if (t.empty()) return std::nullopt;
    size_t i = t[0] == L'-' ? 1 : 0;
    if (i == t.size()) return std::nullopt;
    int64_t value = 0;
    for (; i < t.size(); ++i) {
        if (t[i] < L'0' || t[i] > L'9') return std::nullopt;
        value = value * 10 + (t[i] - L'0');
        if (value > INT32_MAX) return std::nullopt;
    }
    return static_cast<int32_t>(t[0] == L'-' ? -value : value);
}

std::vector<int32_t> ParseInts(const std::wstring& text, bool& ok) {
    std::wistringstream words(text);
    std::vector<int32_t> values;
    std::wstring word;
    ok = true;
    while (words >> word) {
        const auto value = ParseInt(word);
        if (!value)
            ok = false;
        else
            values.push_back(*value);
    }
    return values;
}

const wchar_t* KindName(ControlKind kind) {
    switch (kind) {
        case ControlKind::kStatic:
            return L"text";
        case ControlKind::kEdit:
            return L"edit";
        case ControlKind::kButton:
            return L"button";
        case ControlKind::kDefaultButton:
            return L"default button";
        case ControlKind::kRadio:
            return L"radio";
        case ControlKind::kGroupBox:
            return L"group";
        case ControlKind::kFrame:
            return L"frame";
        case ControlKind::kDropList:
            return L"list";
        case ControlKind::kSimpleCombo:
            return L"combo";
    }
    return L"control";
}

bool IsList(ControlKind kind) {
    return kind == ControlKind::kDropList || kind == ControlKind::kSimpleCombo;
}

bool IsButton(ControlKind kind) {
    return kind == ControlKind::kButton || kind == ControlKind::kDefaultButton ||
           kind == ControlKind::kRadio;
}

}  // namespace

int32_t DialogUnitsToPixelsX(int32_t units) {
    return (units * kBaseUnitX + 2) / 4;
}

int32_t DialogUnitsToPixelsY(int32_t units) {
    return (units * kBaseUnitY + 4) / 8;
}

TemplateDialog::TemplateDialog(DialogTemplate layout)
    : layout_(std::move(layout)), title_(layout_.caption) {
    for (const ControlTemplate& t : layout_.controls) {
        DialogControl control;
        control.layout = t;
        control.text = t.caption ? t.caption : L"";
        control.visible = !t.hidden;
        control.rect =
            SurfaceRect{DialogUnitsToPixelsX(t.x), DialogUnitsToPixelsY(t.y),
                        DialogUnitsToPixelsX(t.x + t.width), DialogUnitsToPixelsY(t.y + t.height)};
        controls_.push_back(std::move(control));
    }
    surface_ =
        PixelSurface(DialogUnitsToPixelsX(layout_.width), DialogUnitsToPixelsY(layout_.height),
                     SystemColour(kButtonFaceColourIndex));
}

DialogControl* TemplateDialog::Item(int32_t id) {
    for (DialogControl& c : controls_)
        if (c.layout.id == id) return &c;
    return nullptr;
}

const DialogControl* TemplateDialog::Item(int32_t id) const {
    for (const DialogControl& c : controls_)
        if (c.layout.id == id) return &c;
    return nullptr;
}

void TemplateDialog::SetItemText(int32_t id, const std::wstring& text) {
    DialogControl* c = Item(id);
    if (!c) return;
    c->text = c->textLimit > 0 && text.size() > static_cast<size_t>(c->textLimit)
                  ? text.substr(0, static_cast<size_t>(c->textLimit))
                  : text;
    if (c->layout.kind == ControlKind::kEdit) OnCommand(id, EN_CHANGE);
}

std::wstring TemplateDialog::ItemText(int32_t id) const {
    const DialogControl* c = Item(id);
    return c ? c->text : std::wstring();
}

void TemplateDialog::ShowItem(int32_t id, bool show) {
    if (DialogControl* c = Item(id)) c->visible = show;
}

void TemplateDialog::EnableItem(int32_t id, bool enable) {
    if (DialogControl* c = Item(id)) c->enabled = enable;
}

bool TemplateDialog::IsItemEnabled(int32_t id) const {
    const DialogControl* c = Item(id);
    return c && c->enabled;
}

bool TemplateDialog::IsItemVisible(int32_t id) const {
    const DialogControl* c = Item(id);
    return c && c->visible;
}

void TemplateDialog::CheckItem(int32_t id, bool check) {
    if (DialogControl* c = Item(id)) c->checked = check;
}

int32_t TemplateDialog::AddItem(int32_t id, const std::wstring& text) {
    DialogControl* c = Item(id);
    if (!c) return -1;
    c->items.push_back(text);
    return static_cast<int32_t>(c->items.size()) - 1;
}

int32_t TemplateDialog::InsertItem(int32_t id, int32_t index, const std::wstring& text) {
    DialogControl* c = Item(id);
    if (!c || index < 0 || index > static_cast<int32_t>(c->items.size())) return -1;
    c->items.insert(c->items.begin() + index, text);
    if (c->selection >= index) ++c->selection;
    return index;
}

void TemplateDialog::DeleteItem(int32_t id, int32_t index) {
    DialogControl* c = Item(id);
    if (!c || index < 0 || index >= static_cast<int32_t>(c->items.size())) return;
    c->items.erase(c->items.begin() + index);
    if (c->selection == index)
        c->selection = -1;
    else if (c->selection > index)
        --c->selection;
}

void TemplateDialog::SelectItem(int32_t id, int32_t index) {
    DialogControl* c = Item(id);
    if (!c) return;
    if (index < 0 || index >= static_cast<int32_t>(c->items.size())) {
        c->selection = -1;
        return;
    }
    c->selection = index;
    c->topIndex = index;
    // A combo box's edit field shows the selected item.
    if (c->layout.kind == ControlKind::kSimpleCombo || c->layout.kind == ControlKind::kDropList)
        c->text = c->items[static_cast<size_t>(index)];
}

int32_t TemplateDialog::Selection(int32_t id) const {
    const DialogControl* c = Item(id);
    return c ? c->selection : -1;
}

int32_t TemplateDialog::ItemCount(int32_t id) const {
    const DialogControl* c = Item(id);
    return c ? static_cast<int32_t>(c->items.size()) : 0;
}

void TemplateDialog::LimitText(int32_t id, int32_t limit) {
    if (DialogControl* c = Item(id)) c->textLimit = limit;
}

SurfaceRect TemplateDialog::ItemRect(int32_t id) const {
    const DialogControl* c = Item(id);
    return c ? c->rect : SurfaceRect{};
}

void TemplateDialog::EndDialog(int32_t result) {
    ended_ = true;
    result_ = result;
}

void TemplateDialog::OnCommand(int32_t id, int32_t code) {
    if (code != BN_CLICKED) return;
    if (id == kOkId)
        OnOK();
    else if (id == kCancelId)
        OnCancel();
}

void TemplateDialog::Repaint() {
    surface_.FillRect(SurfaceRect{0, 0, surface_.Width(), surface_.Height()},
                      SystemColour(kButtonFaceColourIndex));
    for (const DialogControl& c : controls_) {
        if (!c.visible || c.layout.kind != ControlKind::kFrame) continue;
        const SurfaceRect& r = c.rect;
        const SurfaceColour black = MakeSurfaceColour(0, 0, 0);
        surface_.Line(r.left, r.top, r.right, r.top, black);
        surface_.Line(r.left, r.bottom - 1, r.right, r.bottom - 1, black);
        surface_.Line(r.left, r.top, r.left, r.bottom, black);
        surface_.Line(r.right - 1, r.top, r.right - 1, r.bottom, black);
    }
    OnPaint(surface_);
}

std::vector<std::wstring> TemplateDialog::ControlLines() const {
    std::vector<std::wstring> lines;
    for (const DialogControl& c : controls_) {
        std::wostringstream line;
        line << L"  " << c.layout.id << L" " << KindName(c.layout.kind);
        if (!c.visible)
            line << L" (hidden)";
        else if (!c.enabled)
            line << L" (disabled)";
        if (c.layout.kind == ControlKind::kRadio && c.checked) line << L" [x]";
        if (!c.text.empty()) line << L" \"" << c.text << L"\"";
        if (IsList(c.layout.kind)) {
            line << L" {";
            for (size_t i = 0; i < c.items.size(); ++i)
                line << (i ? L" | " : L"") << (static_cast<int32_t>(i) == c.selection ? L"*" : L"")
                     << i << L":" << c.items[i];
            line << L"}";
        }
        if (c.layout.kind == ControlKind::kFrame)
            line << L" at " << c.rect.left << L"," << c.rect.top << L" size " << c.rect.Width()
                 << L"x" << c.rect.Height();
        lines.push_back(line.str());
    }
    return lines;
}

std::wstring TemplateDialog::Listing() const {
    std::wstring out = title_ + L"\n";
    for (const std::wstring& line : ControlLines())
        if (line.find(L"(hidden)") == std::wstring::npos) out += line + L"\n";
    out += Describe();
    return out;
}

bool TemplateDialog::Refuse(const std::wstring& line, const std::wstring& why) {
    Console().Refuse(line, why);
    return false;
}

DialogControl* TemplateDialog::UsableItem(const std::wstring& line, int32_t id) {
    DialogControl* c = Item(id);
    if (!c) {
        Refuse(line, L"the dialog has no control " + std::to_wstring(id));
        return nullptr;
    }
    if (!c->visible || !c->enabled) {
        Refuse(line, L"control " + std::to_wstring(id) + L" is not available");
        return nullptr;
    }
    return c;
}

bool TemplateDialog::AnswerValue(const std::wstring& line, int32_t id, const std::wstring& value) {
    DialogControl* c = UsableItem(line, id);
    if (!c) return false;
    if (c->layout.kind == ControlKind::kEdit) {
        SetItemText(id, value);
        return true;
    }
    if (!IsList(c->layout.kind)) return Refuse(line, L"control takes no value");
    const auto index = ParseInt(value);
    if (!index || *index < 0 || *index >= static_cast<int32_t>(c->items.size()))
        return Refuse(line, L"no such item");
    SelectItem(id, *index);
    OnCommand(id, CBN_SELCHANGE);
    return true;
}

bool TemplateDialog::AnswerPress(const std::wstring& line, int32_t id) {
    DialogControl* c = UsableItem(line, id);
    if (!c) return false;
    if (!IsButton(c->layout.kind)) return Refuse(line, L"control is no button");
    if (c->layout.kind == ControlKind::kRadio) {
        // An automatic radio button checks itself and clears the others of its run of radios.
        auto self = std::find_if(controls_.begin(), controls_.end(),
                                 [id](const DialogControl& d) { return d.layout.id == id; });
        auto first = self, last = self;
        while (first != controls_.begin() && (first - 1)->layout.kind == ControlKind::kRadio)
            --first;
        while (last + 1 != controls_.end() && (last + 1)->layout.kind == ControlKind::kRadio)
            ++last;
        for (auto it = first; it <= last; ++it) it->checked = it == self;
    }
    OnCommand(id, BN_CLICKED);
    return true;
}

bool TemplateDialog::Answer(const std::wstring& raw) {
    const std::wstring line = Trim(raw);
    DialogConsole& console = Console();
    std::wistringstream words(line);
    std::wstring word;
    words >> word;
    std::wstring rest;
    std::getline(words, rest);
    rest = Trim(rest);
    if (word.empty() || word == L"list") {
        console.Show(Listing());
        return true;
    }
    if (word == L"accept" || word == L"enter" || word == L"ok") {
        OnCommand(kOkId, BN_CLICKED);
        return true;
    }
    if (word == L"cancel") {
        OnCommand(kCancelId, BN_CLICKED);
        return true;
    }
    if (word == L"help") {
        if (!OnHelpInfo()) return Refuse(line, L"the dialog has no help");
        return true;
    }
    if (word == L"press") {
        const auto id = ParseInt(rest);
        if (!id) return Refuse(line, L"press takes a control id");
        return AnswerPress(line, *id);
    }
    if (word == L"click" || word == L"drag" || word == L"rclick") {
        bool ok = false;
        const std::vector<int32_t> v = ParseInts(rest, ok);
        const size_t wanted = word == L"drag" ? 4 : 2;
        if (!ok || v.size() != wanted) return Refuse(line, L"give the client pixels");
        if (word == L"rclick") {
            OnRButtonUp(v[0], v[1]);
        } else {
            OnLButtonDown(v[0], v[1]);
            OnLButtonUp(v[wanted - 2], v[wanted - 1]);
        }
        return true;
    }
    if (word == L"png") {
        const auto file = Unquote(rest);
        if (!file || file->empty()) return Refuse(line, L"png takes a file name");
        Repaint();
        if (!surface_.WritePng(std::filesystem::path(os::WideToUtf8(*file))))
            return Refuse(line, L"the picture cannot be written");
        console.Show(L"picture written to " + *file + L"\n");
        return true;
    }
    bool editField = false;
    std::wstring target = line;
    if (word == L"edit") {
        editField = true;
        target = rest;
    }
    const size_t equals = target.find(L'=');
    if (equals == std::wstring::npos) return Refuse(line, L"not an answer of this dialog");
    const auto id = ParseInt(target.substr(0, equals));
    const auto value = Unquote(target.substr(equals + 1));
    if (!id || !value) return Refuse(line, L"write ID = VALUE");
    if (!editField) return AnswerValue(line, *id, *value);
    DialogControl* c = UsableItem(line, *id);
    if (!c) return false;
    if (c->layout.kind != ControlKind::kSimpleCombo)
        return Refuse(line, L"control has no edit field");
    c->text = c->textLimit > 0 && value->size() > static_cast<size_t>(c->textLimit)
                  ? value->substr(0, static_cast<size_t>(c->textLimit))
                  : *value;
    c->selection = -1;
    OnCommand(*id, CBN_EDITUPDATE);
    OnCommand(*id, CBN_EDITCHANGE);
    return true;
}

int32_t TemplateDialog::DoModal() {
    ended_ = false;
    result_ = kCancelId;
    OnInitDialog();
    Repaint();
    DialogConsole& console = Console();
    console.Show(Listing());
    while (!ended_) {
        const std::optional<std::wstring> answer = console.ReadAnswer(title_);
        if (!answer) {
            OnCancel();
            if (!ended_) EndDialog(kCancelId);
            break;
        }
        const std::vector<std::wstring> before = ControlLines();
        if (!Answer(*answer) || ended_) continue;
        const std::vector<std::wstring> after = ControlLines();
        std::wstring changed;
        for (size_t i = 0; i < after.size(); ++i)
            if (i >= before.size() || before[i] != after[i]) changed += after[i] + L"\n";
        if (!changed.empty()) console.Show(changed);
    }
    console.Show(title_ + L": " + (result_ == kOkId ? L"accepted" : L"ended") + L" (" +
                 std::to_wstring(result_) + L")\n");
    return result_;
}

}  // namespace zun::ui
