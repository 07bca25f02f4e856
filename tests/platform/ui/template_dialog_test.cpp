// Template dialogs answered through a scripted console, and the pixel surface they paint into.
#include <gtest/gtest.h>

#include <filesystem>

#include "platform/ui/console.h"
#include "platform/ui/pixel_surface.h"
#include "platform/ui/template_dialog.h"

namespace {

using namespace zun::ui;

// A dialog that records what it was told.
class Recorder : public TemplateDialog {
public:
    Recorder()
        : TemplateDialog({7,
                          L"Recorder",
                          100,
                          60,
                          {{10, ControlKind::kEdit, L"", 5, 5, 40, 12},
                           {11, ControlKind::kRadio, L"a", 5, 20, 40, 10},
                           {12, ControlKind::kRadio, L"b", 5, 30, 40, 10},
                           {13, ControlKind::kButton, L"go", 50, 5, 40, 12},
                           {14, ControlKind::kDropList, L"", 50, 20, 40, 30},
                           {1, ControlKind::kDefaultButton, L"OK", 50, 45, 20, 12}}}) {}
    std::vector<std::pair<int32_t, int32_t>> commands;
    std::vector<std::wstring> mouse;

protected:
    int32_t OnInitDialog() override {
        AddItem(14, L"first");
        AddItem(14, L"second");
        EnableItem(13, false);
        return 1;
    }
    void OnCommand(int32_t id, int32_t code) override {
        commands.emplace_back(id, code);
        TemplateDialog::OnCommand(id, code);
    }
    void OnLButtonDown(int32_t x, int32_t y) override {
        mouse.push_back(L"down " + std::to_wstring(x) + L"," + std::to_wstring(y));
    }
    void OnLButtonUp(int32_t x, int32_t y) override {
        mouse.push_back(L"up " + std::to_wstring(x) + L"," + std::to_wstring(y));
    }
    void OnRButtonUp(int32_t x, int32_t y) override {
        mouse.push_back(L"right " + std::to_wstring(x) + L"," + std::to_wstring(y));
    }
};

TEST(TemplateDialog, AnswersBecomeNotificationsAndMouseMessages) {
    ScriptedConsole console({L"10 = 42", L"press 12", L"press 11", L"press 13", L"14 = 1",
                             L"14 = 5", L"drag 1 2 30 40", L"rclick 7 8", L"accept"});
    ScopedConsole scoped(console);
    Recorder dialog;
    EXPECT_EQ(dialog.DoModal(), 1);
    EXPECT_EQ(dialog.ItemText(10), L"42");
    // An automatic radio button clears the others of its run.
    EXPECT_TRUE(dialog.Item(11)->checked);
    EXPECT_FALSE(dialog.Item(12)->checked);
    EXPECT_EQ(dialog.Selection(14), 1);
    const std::vector<std::pair<int32_t, int32_t>> expected = {
        {10, EN_CHANGE}, {12, BN_CLICKED}, {11, BN_CLICKED}, {14, CBN_SELCHANGE}, {1, BN_CLICKED}};
    EXPECT_EQ(dialog.commands, expected);
    EXPECT_EQ(dialog.mouse, (std::vector<std::wstring>{L"down 1,2", L"up 30,40", L"right 7,8"}));
    // The disabled button and the missing item were refused.
    EXPECT_EQ(console.Refusals().size(), 2u);
}

TEST(TemplateDialog, RunningOutOfAnswersCancels) {
    ScriptedConsole console({L"10 = 1"});
    ScopedConsole scoped(console);
    Recorder dialog;
    EXPECT_EQ(dialog.DoModal(), 2);
}

TEST(PixelSurface, LinesLeaveTheirEndAndEverythingIsClipped) {
    PixelSurface surface(10, 4, 0);
    surface.Line(2, 1, 6, 1, 7);
    for (int32_t x = 0; x < 10; ++x) EXPECT_EQ(surface.At(x, 1), x >= 2 && x < 6 ? 7u : 0u) << x;
    surface.FillRect({-5, -5, 3, 2}, 9);
    EXPECT_EQ(surface.At(0, 0), 9u);
    EXPECT_EQ(surface.At(2, 1), 9u);
    EXPECT_EQ(surface.At(3, 1), 7u);
    const auto png = std::filesystem::temp_directory_path() / "zun_surface_test.png";
    EXPECT_TRUE(surface.WritePng(png));
    EXPECT_GT(std::filesystem::file_size(png), 0u);
    std::filesystem::remove(png);
}

}  // namespace
