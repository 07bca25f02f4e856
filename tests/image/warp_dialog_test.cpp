// The warp command's control-point dialog answered through a scripted console.
#include "image/warp_dialog.h"

#include <gtest/gtest.h>

#include "platform/ui/console.h"

namespace {

struct Answer {
    const wchar_t* line;
    int32_t result;
    int16_t continueFlag;
    int16_t command;
    int32_t selected;
};

TEST(WarpDialog, AnswersBecomeCommandCodes) {
    const std::vector<zun::ui::WarpPoint> sources = {{0, 0}, {1, 1}};
    const std::vector<zun::ui::WarpPoint> targets = {{0, 1}, {1, 2}};
    const Answer answers[] = {
        {L"add", 1, 1, zun::ui::kWarpAddPairs, -7},
        {L"delete 2", 1, 1, zun::ui::kWarpDeletePair, 1},
        {L"edit 3", 1, 1, zun::ui::kWarpEditPair, -1},  // no third pair: none chosen
        {L"all", 1, 1, zun::ui::kWarpDeleteAll, -7},
        {L"grid", 1, 1, zun::ui::kWarpGrid, -7},
        {L"warp", 1, 0, -7, -7},
        {L"cancel", 0, -7, -7, -7},
    };
    for (const Answer& a : answers) {
        zun::ui::ScriptedConsole console({L"", L"nonsense", a.line});
        zun::ui::DialogConsole* before = zun::ui::InstallConsole(&console);
        int16_t command = -7;
        int16_t continueFlag = -7;
        int32_t selected = -7;
        const int32_t result =
            zun::ui::RunWarpDialog(sources, targets, &command, &continueFlag, &selected);
        zun::ui::InstallConsole(before);
        EXPECT_EQ(result, a.result) << a.line;
        if (a.continueFlag != -7) {
            EXPECT_EQ(continueFlag, a.continueFlag) << a.line;
        }
        if (a.command != -7) {
            EXPECT_EQ(command, a.command) << a.line;
        }
        if (a.selected != -7) {
            EXPECT_EQ(selected, a.selected) << a.line;
        }
        // The answer that is no command is refused, and the pairs are listed.
        EXPECT_EQ(console.Refusals().size(), 1u) << a.line;
        EXPECT_NE(console.Transcript().find(L"0,1"), std::wstring::npos);
    }
}

TEST(WarpDialog, NoMoreAnswersCancels) {
    zun::ui::ScriptedConsole console;
    zun::ui::DialogConsole* before = zun::ui::InstallConsole(&console);
    int16_t command = 0, continueFlag = 0;
    int32_t selected = 0;
    EXPECT_EQ(zun::ui::RunWarpDialog({}, {}, &command, &continueFlag, &selected), 0);
    zun::ui::InstallConsole(before);
}

}  // namespace
