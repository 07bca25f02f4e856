// The dialog functions of the host's dialog facility, under the names the plug-in calls.
//
// load_dialog reads a dialog definition file (dcl_file.h); new_dialog makes a live dialog of one
// of its definitions; the caller sets tile values, modes, lists, images, client data and actions;
// start_dialog shows the dialog through the console (console.h) and answers it until an action,
// or the "accept" / "cancel" answer, ends it with done_dialog; start_dialog then gives the status.
// Actions run re-entrantly inside start_dialog, and an action may open and run another dialog,
// which ends before the outer one goes on. term_dialog ends every open dialog with status 0
// (cancel). Without an explicit action, the tiles "accept" and "cancel" (and any tile marked
// is_cancel) end the dialog with 1 and 0, as the host's dialogs do.
//
// Results are the host's codes: RTNORM (5100) for success, RTERROR (-5001) for a bad handle,
// key, file or call order. A cancelled dialog is no error: start_dialog gives RTNORM and the
// status 0 (kDclCancel, RTCAN, is offered for callers that pass it on). Texts are wide.
#pragma once

#include <cstdint>
#include <filesystem>
#include <string>
#include <vector>

struct ZunDialog;
struct ZunTile;

namespace zun::ui {
inline constexpr int kDclNormal = 5100;   // RTNORM
inline constexpr int kDclError = -5001;   // RTERROR
inline constexpr int kDclCancel = -5002;  // RTCAN

// Reason codes of an action.
inline constexpr int CBR_SELECT = 1;        // the user selected or changed the tile
inline constexpr int CBR_LOST_FOCUS = 2;    // an edit box lost the focus
inline constexpr int CBR_DRAG = 3;          // a slider is being dragged
inline constexpr int CBR_DOUBLE_CLICK = 4;  // a list item was double-clicked

// Modes of mode_tile.
inline constexpr short MODE_ENABLE = 0;
inline constexpr short MODE_DISABLE = 1;
inline constexpr short MODE_SETFOCUS = 2;
inline constexpr short MODE_SETSEL = 3;
inline constexpr short MODE_FLIP = 4;

// Operations of start_list.
inline constexpr short LIST_CHANGE = 1;  // replace items from the index on
inline constexpr short LIST_APPEND = 2;  // add items at the end
inline constexpr short LIST_NEW = 3;     // replace the whole list

// done_dialog statuses by convention.
inline constexpr int DLGCANCEL = 0;
inline constexpr int DLGOK = 1;

// Folders where load_dialog looks for a dialog file that is not found as written (names are
// matched ignoring case). The host sets them to its support folders.
void SetDialogSearchFolders(std::vector<std::filesystem::path> folders);
// Why the last load_dialog or new_dialog failed ("file:line: what"), for the host's diagnostics.
std::wstring LastDialogError();
// A dialog as the console shows it; empty for a handle that is not a live dialog.
std::wstring DescribeDialog(const ::ZunDialog* dialog);
}  // namespace zun::ui

using ads_hdlg = ZunDialog*;
using ads_htile = ZunTile*;

// What an action receives.
struct ads_callback_packet {
    ads_hdlg dialog;
    ads_htile tile;
    wchar_t* value;     // the tile's value as text (a copy, valid during the call)
    void* client_data;  // set with ads_client_data_tile
    int reason;         // CBR_*
    int x, y;           // where an image button was clicked
};
using CLIENTFUNC = void (*)(ads_callback_packet* packet);

int ads_load_dialog(const wchar_t* file, int* fileId);
int ads_unload_dialog(int fileId);
// `defaultAction` runs for tiles without an action of their own (may be null).
int ads_new_dialog(const wchar_t* name, int fileId, CLIENTFUNC defaultAction, ads_hdlg* dialog);
// A dialog positioned at (x, y); the position is only shown.
int ads_new_positioned_dialog(const wchar_t* name, int fileId, CLIENTFUNC defaultAction, int x,
                              int y, ads_hdlg* dialog);
int ads_start_dialog(ads_hdlg dialog, int* status);
int ads_done_dialog(ads_hdlg dialog, int status);
int ads_done_positioned_dialog(ads_hdlg dialog, int status, int* x, int* y);
int ads_term_dialog();

int ads_action_tile(ads_hdlg dialog, const wchar_t* key, CLIENTFUNC action);
int ads_set_tile(ads_hdlg dialog, const wchar_t* key, const wchar_t* value);
// Copies the value (at most `capacity` characters with the terminator).
int ads_get_tile(ads_hdlg dialog, const wchar_t* key, wchar_t* value, int capacity);
int ads_get_attr(ads_hdlg dialog, const wchar_t* key, const wchar_t* attribute, wchar_t* value,
                 int capacity);
int ads_get_attr_string(ads_htile tile, const wchar_t* attribute, wchar_t* value, int capacity);
int ads_mode_tile(ads_hdlg dialog, const wchar_t* key, short mode);
int ads_client_data_tile(ads_hdlg dialog, const wchar_t* key, void* clientData);

// Lists of list boxes and popup lists: start_list, add_list for each item, end_list.
int ads_start_list(ads_hdlg dialog, const wchar_t* key, short operation, short index);
int ads_add_list(const wchar_t* item);
int ads_end_list();

// Image tiles: their size in pixels, and drawing into them in colour numbers (0 to 255; -2 to
// -18 the dialog's own colours, such as -15 for its background). Drawings are kept as a list of
// operations and shown in the tile's listing.
int ads_dimensions_tile(ads_hdlg dialog, const wchar_t* key, short* width, short* height);
int ads_start_image(ads_hdlg dialog, const wchar_t* key);
int ads_fill_image(int x, int y, int width, int height, int colour);
int ads_vector_image(int x1, int y1, int x2, int y2, int colour);
int ads_end_image();
