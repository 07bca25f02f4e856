// The colour dialogs answered through a scripted console.
#include <gtest/gtest.h>

#include "colour/colour_dialogs.h"
#include "platform/ui/console.h"

namespace {

using namespace zun::ui;

TEST(ColourDialogs, ModeAndCountAnswers) {
    struct Case {
        const wchar_t* answer;
        int32_t confirmed, mode;
    };
    for (const Case& c :
         {Case{L"reduce", 1, kColourModeReduce}, Case{L"separate", 1, kColourModeSeparate},
          Case{L"two", 1, kColourModeTwoColours}, Case{L"cancel", 0, -1}}) {
        ScriptedConsole console({c.answer});
        ScopedConsole scoped(console);
        int32_t mode = -1;
        EXPECT_EQ(RunColourModeDialog(0, &mode, nullptr), c.confirmed) << c.answer;
        EXPECT_EQ(mode, c.mode) << c.answer;
    }
    {
        // A count outside the bounds is refused; the chosen count comes back.
        ScriptedConsole console({L"colours = 3", L"colours = 300", L"colours = 16", L"accept"});
        ScopedConsole scoped(console);
        ColorCountRequest request{40, 40, 40, 4, 1};
        EXPECT_EQ(RunColourCountDialog(0, &request, nullptr), 1);
        EXPECT_EQ(request.value, 16);
        EXPECT_EQ(request.reduce, 1);
        EXPECT_EQ(console.Refusals().size(), 2u);
    }
    {
        // Three colours: nothing lies between 4 and 3, but two colours can still be asked for.
        ScriptedConsole console({L"accept", L"two"});
        ScopedConsole scoped(console);
        ColorCountRequest request{3, 3, 3, 4, 1};
        EXPECT_EQ(RunColourCountDialog(0, &request, nullptr), 1);
        EXPECT_EQ(request.reduce, 0);
    }
}

}  // namespace
