// The module's dialog definition file and the conventions every one of its DCL dialogs follows:
// the file is loaded once, each dialog is opened from it by name (an open failure is reported
// through the host's failure call with the dialog's name), tiles are set from texts formatted in
// one shared buffer, and the "accept" and "cancel" tiles end a dialog with status 1 and 0.
// Statuses other than 0 and 1 are a dialog's own buttons or requests to pick something in the
// drawing, which the caller serves before it opens the dialog again.
#pragma once

#include <array>
#include <cstdint>
#include <string>

#include "platform/os/format.h"
#include "platform/ui/dcl.h"

inline constexpr const wchar_t* kDialogFileName = L"qova.dcl";
inline constexpr int32_t kColourCount = 256;
// The longest colour name shown, and the longest text composed in the dialog text buffer.
inline constexpr size_t kColourNameLimit = 9;
inline constexpr size_t kDialogTextLimit = 1023;
// Dialog statuses.
inline constexpr int32_t kDialogCancelled = 0;
inline constexpr int32_t kDialogAccepted = 1;
// Colours of image tiles.
inline constexpr int32_t kFrameColour = 7;
inline constexpr int32_t kDialogBackground = -15;

struct DialogFileState {
    int32_t fileId = -1;
    bool loaded = false;
    // The text shown for each colour number.
    std::array<std::wstring, kColourCount> colourNames;
    // Where the dialogs format tile values and failure texts; each use overwrites it.
    std::wstring textBuffer;
};

DialogFileState& DialogFile();

// Loads the dialog file (once a module load); 1, or 0 after the failure was reported.
int32_t LoadDialogFile();
int32_t GetDialogFileId();
// The colour name of a colour number (empty outside 0 to 255).
const wchar_t* ColourName(int32_t colour);

// Opens a dialog of the file. On failure the text is dialog prompt 1 followed by `failureName`,
// reported through the host's failure call, and null is returned.
ads_hdlg OpenModuleDialog(const wchar_t* name, const std::wstring& failureName);
// The failure suffix most dialogs use: the name in double quotes and a line feed.
std::wstring QuotedDialogName(const wchar_t* name);

// Sets a tile to a text formatted in the dialog text buffer (cut to its limit).
template <typename... Args>
void SetTileFormatted(ads_hdlg dialog, const wchar_t* key, const wchar_t* format,
                      const Args&... args) {
    std::wstring& buffer = DialogFile().textBuffer;
    buffer = zun::os::Format(format, args...);
    if (buffer.size() > kDialogTextLimit) buffer.resize(kDialogTextLimit);
    ads_set_tile(dialog, key, buffer.c_str());
}

// The value of an unsigned decimal text ("12.5"), else 0.0 (signs, exponents, blanks, a second
// point and any other character refuse the text).
double ParseDecimal(const wchar_t* text);
// The integer value of a text as the C library reads it (0 for no number, null included).
int32_t TextToInt(const wchar_t* text);
// The double value of a text as the C library reads it (0 for no number, null included).
double TextToDouble(const wchar_t* text);
// True for a null or empty value text, which actions pass over.
bool IsEmptyValue(const wchar_t* text);

// Paints the whole image tile in the colour, with a frame of colour 7 when asked.
void FillImageTile(ads_hdlg dialog, const wchar_t* key, int32_t colour, bool framed);
// Draws an outline into the image tile being drawn.
void DrawImageFrame(int32_t x, int32_t y, int32_t width, int32_t height, int32_t colour);

void AcceptDialogAction(ads_callback_packet* packet);
void CancelDialogAction(ads_callback_packet* packet);
// Registers the two on a dialog.
void RegisterAcceptCancel(ads_hdlg dialog);
