// Dialogs laid out by a template of numbered controls, as resource dialogs are: each control has
// a kind, a caption and a place in dialog units, and the dialog class reacts to notifications
// (a button clicked, an edit box changed, a list selection changed) and to mouse messages at
// client pixels, and paints into a pixel surface (pixel_surface.h). Nothing draws a window: the
// dialog shows itself as text through the installed console (console.h) and takes its answers
// one line at a time; "png FILE" writes what it has painted.
//
// The answers (control ids are numbers; blanks around words and "=" are free):
//   ID = TEXT          an edit box gets the text (EN_CHANGE); a list or combo box selects item
//                      TEXT, counted from 0 (CBN_SELCHANGE)
//   edit ID = TEXT     the edit field of a combo box gets the text (CBN_EDITCHANGE)
//   press ID           a button is clicked; a radio button is checked first (BN_CLICKED)
//   accept | enter | ok  the Enter key: the OK command (id 1)
//   cancel             the Escape key: the Cancel command (id 2)
//   click X Y          the left button pressed and released at client pixel X, Y
//   drag X1 Y1 X2 Y2   the left button pressed at the first point and released at the second
//   rclick X Y         the right button released at X, Y
//   help               the help key (WM_HELP); refused by a dialog that does not answer it
//   png FILE           writes the dialog's pixels to a PNG file
//   list               shows the dialog again (so does an empty line)
// A TEXT may be written in double quotes to keep blanks at its ends. An answer that names no
// control, or a hidden or disabled one, is refused and the dialog asks again. When the console
// has no more answers the dialog is cancelled.
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "platform/ui/pixel_surface.h"

namespace zun::ui {

enum class ControlKind : std::uint8_t {
    kStatic,
    kEdit,
    kButton,
    kDefaultButton,
    kRadio,
    kGroupBox,
    kFrame,        // a black frame: a drawing area
    kDropList,     // a drop-down list
    kSimpleCombo,  // a list always shown, with an edit field
};

struct ControlTemplate {
    int32_t id = 0;
    ControlKind kind = ControlKind::kStatic;
    const wchar_t* caption = L"";
    int16_t x = 0, y = 0, width = 0, height = 0;  // dialog units
    bool hidden = false;
};

struct DialogTemplate {
    int32_t id = 0;
    const wchar_t* caption = L"";
    int16_t width = 0, height = 0;  // dialog units
    std::vector<ControlTemplate> controls;
};

// Notification codes.
inline constexpr int32_t BN_CLICKED = 0;
inline constexpr int32_t CBN_SELCHANGE = 1;
inline constexpr int32_t CBN_EDITCHANGE = 5;
inline constexpr int32_t CBN_EDITUPDATE = 6;
inline constexpr int32_t CBN_SELENDOK = 9;
inline constexpr int32_t EN_CHANGE = 0x300;

// Client pixels of dialog units (the base units of an 8-point dialog font).
int32_t DialogUnitsToPixelsX(int32_t units);
int32_t DialogUnitsToPixelsY(int32_t units);

struct DialogControl {
    ControlTemplate layout;
    SurfaceRect rect;  // client pixels
    std::wstring text;
    bool visible = true;
    bool enabled = true;
    bool checked = false;
    std::vector<std::wstring> items;  // lists and combo boxes
    int32_t selection = -1;
    int32_t topIndex = 0;
    int32_t textLimit = 0;  // 0: no limit
};

class TemplateDialog {
public:
    explicit TemplateDialog(DialogTemplate layout);
    virtual ~TemplateDialog() = default;
    TemplateDialog(const TemplateDialog&) = delete;
    TemplateDialog& operator=(const TemplateDialog&) = delete;

    // Runs the dialog until it ends; the answer given to EndDialog (IDCANCEL when cancelled).
    int32_t DoModal();
    void EndDialog(int32_t result);
    bool Ended() const { return ended_; }

    // Runs one answer as the console would give it; false when it was refused.
    bool Answer(const std::wstring& line);
    // Repaints the whole surface: background, frames, then OnPaint.
    void Repaint();

    DialogControl* Item(int32_t id);
    const DialogControl* Item(int32_t id) const;
    void SetTitle(std::wstring title) { title_ = std::move(title); }
    const std::wstring& Title() const { return title_; }
    // Sets a control's text; an edit box then notifies EN_CHANGE, as a real one does.
    void SetItemText(int32_t id, const std::wstring& text);
    std::wstring ItemText(int32_t id) const;
    void ShowItem(int32_t id, bool show);
    void EnableItem(int32_t id, bool enable);
    bool IsItemEnabled(int32_t id) const;
    bool IsItemVisible(int32_t id) const;
    void CheckItem(int32_t id, bool check);
    void SetFocusItem(int32_t id) { focus_ = id; }
    int32_t FocusItem() const { return focus_; }
    // Lists and combo boxes.
    int32_t AddItem(int32_t id, const std::wstring& text);
    int32_t InsertItem(int32_t id, int32_t index, const std::wstring& text);
    void DeleteItem(int32_t id, int32_t index);
    void SelectItem(int32_t id, int32_t index);  // also scrolls it to the top
    int32_t Selection(int32_t id) const;
    int32_t ItemCount(int32_t id) const;
    void LimitText(int32_t id, int32_t limit);

    SurfaceRect ItemRect(int32_t id) const;
    PixelSurface& Surface() { return surface_; }
    // The dialog as text: the title, every visible control, then Describe.
    std::wstring Listing() const;

protected:
    virtual int32_t OnInitDialog() { return 1; }
    virtual void OnCommand(int32_t id, int32_t code);
    virtual void OnOK() { EndDialog(kOkId); }
    virtual void OnCancel() { EndDialog(kCancelId); }
    virtual void OnLButtonDown(int32_t, int32_t) {}
    virtual void OnLButtonUp(int32_t, int32_t) {}
    virtual void OnRButtonUp(int32_t, int32_t) {}
    // The help key: true when the dialog answered it.
    virtual bool OnHelpInfo() { return false; }
    virtual void OnPaint(PixelSurface&) {}
    // More lines of the listing, such as where the dialog's drawn cells lie.
    virtual std::wstring Describe() const { return {}; }

private:
    static constexpr int32_t kOkId = 1;
    static constexpr int32_t kCancelId = 2;

    std::vector<std::wstring> ControlLines() const;
    bool Refuse(const std::wstring& line, const std::wstring& why);
    bool AnswerValue(const std::wstring& line, int32_t id, const std::wstring& value);
    bool AnswerPress(const std::wstring& line, int32_t id);
    DialogControl* UsableItem(const std::wstring& line, int32_t id);

    DialogTemplate layout_;
    std::wstring title_;
    std::vector<DialogControl> controls_;
    PixelSurface surface_;
    int32_t focus_ = 0;
    bool ended_ = false;
    int32_t result_ = kCancelId;
};

}  // namespace zun::ui
