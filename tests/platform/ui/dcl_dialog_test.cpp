// Live dialogs through the dialog functions, answered from a scripted console.
#include <gtest/gtest.h>

#include <fstream>

#include "platform/os/format.h"
#include "platform/os/paths.h"
#include "platform/ui/console.h"
#include "platform/ui/dcl.h"

namespace zun::ui {
namespace {

namespace fs = std::filesystem;

constexpr const char* kDialogFile = R"(
settings : dialog {
    label = "Settings";
    : boxed_radio_column {
        key = "mode"; label = "Width";
        : radio_button { key = "fixed"; label = "Fixed"; value = "1"; }
        : radio_button { key = "table"; label = "Table"; }
    }
    : toggle { key = "linear"; label = "Linear"; }
    : list_box { key = "pens"; label = "Pens"; }
    : popup_list { key = "units"; }
    : slider { key = "smooth"; min_value = 1; max_value = 9; }
    : image_button { key = "hiside"; width = 24; height = 5; color = 2; }
    : edit_box { key = "elevation"; edit_limit = 8; }
    : edit_box { key = "locked"; is_enabled = false; }
    : button { key = "pick"; label = "Pick <"; }
    : button { key = "more"; label = "More..."; }
    : button { key = "stop"; label = "Stop all"; }
    ok_cancel;
}
pen : dialog { label = "Pen"; : edit_box { key = "p_width"; } ok_only; }
)";

// What the actions saw, in order.
struct Record {
    std::vector<std::wstring> events;
    int innerStatus = -99;
};
Record record;

void Note(ads_callback_packet* packet, const wchar_t* name) {
    wchar_t key[32];
    ads_get_attr_string(packet->tile, L"key", key, 32);
    record.events.push_back(os::Format(L"%s %s=%s r%d", name, key, packet->value, packet->reason));
}

void OnAny(ads_callback_packet* packet) {
    Note(packet, L"action");
}

// Reads the text as a number and writes it back with two decimals.
void OnElevation(ads_callback_packet* packet) {
    Note(packet, L"elevation");
    const std::wstring shown = os::Format(L"%.2f", wcstod(packet->value, nullptr));
    ads_set_tile(packet->dialog, L"elevation", shown.c_str());
}

void OnPick(ads_callback_packet* packet) {
    ads_done_dialog(packet->dialog, 16);
}

void OnImage(ads_callback_packet* packet) {
    record.events.push_back(os::Format(L"click %d,%d", packet->x, packet->y));
}

// Opens the pen dialog inside the settings dialog.
void OnMore(ads_callback_packet* packet) {
    const int file = *static_cast<int*>(packet->client_data);
    ads_hdlg inner = nullptr;
    ASSERT_EQ(ads_new_dialog(L"pen", file, nullptr, &inner), kDclNormal);
    ads_action_tile(inner, L"p_width", OnAny);
    ads_start_dialog(inner, &record.innerStatus);
    record.events.push_back(L"inner done");
}

void OnStop(ads_callback_packet*) {
    ads_term_dialog();
}

void OnCancel(ads_callback_packet* packet) {
    record.events.push_back(L"cancel action");
    ads_done_dialog(packet->dialog, 0);
}

class DclDialog : public ::testing::Test {
protected:
    void SetUp() override {
        record = {};
        const fs::path folder = os::PrivateTempFolder() / "dialogs";
        fs::create_directories(folder);
        std::ofstream(folder / "Qova.dcl") << kDialogFile;
        SetDialogSearchFolders({folder});
        ASSERT_EQ(ads_load_dialog(L"qova.dcl", &file_), kDclNormal) << LastDialogError().size();
    }
    void TearDown() override { ads_unload_dialog(file_); }

    // Opens the settings dialog with its tiles filled and actions set.
    ads_hdlg OpenSettings() {
        ads_hdlg dialog = nullptr;
        EXPECT_EQ(ads_new_dialog(L"settings", file_, nullptr, &dialog), kDclNormal);
        ads_start_list(dialog, L"pens", LIST_NEW, 0);
        for (const wchar_t* item : {L"1  0.250", L"2  0.350", L"3  0.500"}) ads_add_list(item);
        ads_end_list();
        ads_start_list(dialog, L"units", LIST_NEW, 0);
        ads_add_list(L"inch");
        ads_add_list(L"mm");
        ads_end_list();
        for (const wchar_t* key : {L"mode", L"linear", L"pens", L"units", L"smooth"})
            ads_action_tile(dialog, key, OnAny);
        ads_action_tile(dialog, L"elevation", OnElevation);
        ads_action_tile(dialog, L"pick", OnPick);
        ads_action_tile(dialog, L"hiside", OnImage);
        ads_action_tile(dialog, L"more", OnMore);
        ads_action_tile(dialog, L"stop", OnStop);
        ads_client_data_tile(dialog, L"more", &file_);
        return dialog;
    }

    std::wstring Tile(ads_hdlg dialog, const wchar_t* key) {
        wchar_t value[64];
        ads_get_tile(dialog, key, value, 64);
        return value;
    }

    int file_ = -1;
};

TEST_F(DclDialog, AnswersSetValuesAndRunActionsUntilAccepted) {
    ScriptedConsole console({L"elevation = 12.347", L"press linear", L"mode = table", L"pens = 2",
                             L"drag smooth = 4", L"units = 1", L"accept"});
    ScopedConsole installed(console);
    ads_hdlg dialog = OpenSettings();
    std::wstring seen;
    // The values are read in the accept action, as the plug-in's dialogs do.
    ads_action_tile(dialog, L"accept", [](ads_callback_packet* packet) {
        wchar_t value[16];
        for (const wchar_t* key :
             {L"elevation", L"linear", L"mode", L"fixed", L"pens", L"smooth"}) {
            ads_get_tile(packet->dialog, key, value, 16);
            record.events.push_back(std::wstring(key) + L"=" + value);
        }
        ads_done_dialog(packet->dialog, 1);
    });
    int status = -1;
    ASSERT_EQ(ads_start_dialog(dialog, &status), kDclNormal);
    EXPECT_EQ(status, 1);
    const std::vector<std::wstring> expected = {L"elevation elevation=12.347 r1",
                                                L"action linear=1 r1",
                                                L"action mode=table r1",
                                                L"action pens=2 r1",
                                                L"action smooth=4 r3",
                                                L"action units=1 r1",
                                                L"elevation=12.35",
                                                L"linear=1",
                                                L"mode=table",
                                                L"fixed=0",
                                                L"pens=2",
                                                L"smooth=4"};
    EXPECT_EQ(record.events, expected);
    EXPECT_TRUE(console.Refusals().empty());
    EXPECT_NE(console.Transcript().find(L"1: 2  0.350"), std::wstring::npos);  // list items shown
    // The action's rewrite of the value is shown after the answer, and the end of the dialog.
    EXPECT_NE(console.Transcript().find(L"> elevation = 12.347\n  elevation = \"12.35\"\n"),
              std::wstring::npos);
    EXPECT_NE(console.Transcript().find(L"ended with status 1"), std::wstring::npos);
    EXPECT_EQ(ads_set_tile(dialog, L"linear", L"1"), kDclError);  // the handle is gone
}

TEST_F(DclDialog, RefusedAnswersAskAgain) {
    ScriptedConsole console({L"nothing = 1", L"locked = 3", L"linear = 2", L"pens = 7",
                             L"smooth = 10", L"elevation = 123456789", L"press hiside 500 1",
                             L"press units", L"hello", L"mode = pick", L"press pick"});
    ScopedConsole installed(console);
    int status = -1;
    ads_start_dialog(OpenSettings(), &status);
    EXPECT_EQ(status, 16);  // the pick button's own status
    EXPECT_EQ(console.Refusals().size(), 10u);
    EXPECT_TRUE(record.events.empty());  // no refused answer ran an action
}

TEST_F(DclDialog, ExhaustedAnswersCancelThroughTheCancelButton) {
    ScriptedConsole console({L"press linear"});
    ScopedConsole installed(console);
    ads_hdlg dialog = OpenSettings();
    ads_action_tile(dialog, L"cancel", OnCancel);
    int status = -1;
    ads_start_dialog(dialog, &status);
    EXPECT_EQ(status, 0);
    EXPECT_EQ(record.events.back(), L"cancel action");
}

TEST_F(DclDialog, DialogsNestInsideActions) {
    ScriptedConsole console({L"press more", L"p_width = 0.5", L"accept", L"cancel"});
    ScopedConsole installed(console);
    int status = -1;
    ads_start_dialog(OpenSettings(), &status);
    EXPECT_EQ(record.innerStatus, 1);
    EXPECT_EQ(status, 0);
    EXPECT_EQ(record.events, (std::vector<std::wstring>{L"action p_width=0.5 r1", L"inner done"}));
}

TEST_F(DclDialog, TermDialogEndsEveryOpenDialog) {
    ScriptedConsole console({L"press stop", L"accept"});
    ScopedConsole installed(console);
    ads_hdlg unstarted = nullptr;
    ads_new_dialog(L"pen", file_, nullptr, &unstarted);
    int status = -1;
    ads_start_dialog(OpenSettings(), &status);
    EXPECT_EQ(status, 0);
    EXPECT_EQ(console.Remaining(), 1u);
    EXPECT_EQ(ads_start_dialog(unstarted, &status), kDclError);
}

TEST_F(DclDialog, ListsRadioClustersAndImages) {
    ads_hdlg dialog = OpenSettings();
    EXPECT_EQ(Tile(dialog, L"mode"), L"fixed");  // from the definition's selected button
    ads_set_tile(dialog, L"table", L"1");
    EXPECT_EQ(Tile(dialog, L"mode"), L"table");
    EXPECT_EQ(Tile(dialog, L"fixed"), L"0");
    ads_set_tile(dialog, L"pens", L"2");
    ads_start_list(dialog, L"pens", LIST_CHANGE, 1);
    ads_add_list(L"2  0.700");
    ads_end_list();
    ads_start_list(dialog, L"pens", LIST_APPEND, 0);
    ads_add_list(L"4  1.000");
    ads_end_list();
    EXPECT_EQ(Tile(dialog, L"pens"), L"2");
    ads_start_list(dialog, L"pens", LIST_NEW, 0);
    ads_add_list(L"only");
    ads_end_list();
    EXPECT_EQ(Tile(dialog, L"pens"), L"");  // the selected item is gone
    EXPECT_EQ(ads_start_list(dialog, L"pens", LIST_CHANGE, 5), kDclError);
    EXPECT_EQ(ads_add_list(L"x"), kDclError);  // no list is being filled

    short width = 0, height = 0;
    ASSERT_EQ(ads_dimensions_tile(dialog, L"hiside", &width, &height), kDclNormal);
    EXPECT_EQ(width, 192);
    EXPECT_EQ(height, 80);
    ASSERT_EQ(ads_start_image(dialog, L"hiside"), kDclNormal);
    ads_fill_image(0, 0, width, height, 5);
    ads_vector_image(0, 0, 0, height - 1, -15);
    ads_end_image();
    EXPECT_EQ(ads_fill_image(0, 0, 1, 1, 1), kDclError);  // no image is being drawn
    EXPECT_EQ(ads_start_image(dialog, L"pens"), kDclError);
    const std::wstring listing = DescribeDialog(dialog);
    EXPECT_NE(listing.find(L"fill 0,0 192,80 colour 5"), std::wstring::npos);
    EXPECT_NE(listing.find(L"(o) Table"), std::wstring::npos);

    wchar_t colour[8];
    EXPECT_EQ(ads_get_attr(dialog, L"hiside", L"color", colour, 8), kDclNormal);
    EXPECT_EQ(std::wstring(colour), L"2");
    EXPECT_EQ(ads_mode_tile(dialog, L"nothing", MODE_DISABLE), kDclError);

    ScriptedConsole console({L"press hiside 191 79", L"cancel"});
    ScopedConsole installed(console);
    int status = -1;
    ads_start_dialog(dialog, &status);
    EXPECT_EQ(record.events, std::vector<std::wstring>{L"click 191,79"});
}

TEST_F(DclDialog, DisabledTilesTakeNoAnswerUntilEnabled) {
    ScriptedConsole console({L"press pick", L"accept"});
    ScopedConsole installed(console);
    ads_hdlg dialog = OpenSettings();
    ads_mode_tile(dialog, L"pick", MODE_DISABLE);
    int status = -1;
    ads_start_dialog(dialog, &status);
    EXPECT_EQ(status, 1);
    EXPECT_EQ(console.Refusals().size(), 1u);
}

TEST(DclLoad, FailuresAreReported) {
    int file = 0;
    EXPECT_EQ(ads_load_dialog(L"none.dcl", &file), kDclError);
    EXPECT_EQ(file, -1);
    const fs::path broken = os::PrivateTempFolder() / "broken.dcl";
    std::ofstream(broken) << "d : dialog {\n  : button { key = \"a\" }\n}\n";
    EXPECT_EQ(ads_load_dialog(broken.wstring().c_str(), &file), kDclError);
    EXPECT_NE(LastDialogError().find(L"broken.dcl:2:"), std::wstring::npos);
    ads_hdlg dialog = nullptr;
    EXPECT_EQ(ads_new_dialog(L"d", 12345, nullptr, &dialog), kDclError);
    EXPECT_EQ(dialog, nullptr);
    EXPECT_EQ(ads_start_dialog(nullptr, &file), kDclError);
}

}  // namespace
}  // namespace zun::ui
