// Message boxes answered from a scripted console.
#include "platform/ui/message_box.h"

#include <gtest/gtest.h>

#include "platform/ui/console.h"

namespace zun::ui {
namespace {

TEST(MessageBox, AnswersGiveTheButtonIds) {
    struct Case {
        std::uint32_t type;
        std::vector<std::wstring> answers;
        std::int32_t expected;
    };
    const Case cases[] = {
        {MB_OK | MB_ICONEXCLAMATION, {L"ok"}, IDOK},
        {MB_OKCANCEL, {L"  Cancel "}, IDCANCEL},
        {MB_YESNOCANCEL | MB_ICONQUESTION, {L"press no"}, IDNO},
        {MB_YESNOCANCEL, {L"yes"}, IDYES},
        {MB_ABORTRETRYIGNORE, {L"retry"}, IDRETRY},
        // Exhausted answers cancel: Cancel when there is one, OK for a lone OK, else nothing.
        {MB_OKCANCEL, {}, IDCANCEL},
        {MB_OK, {}, IDOK},
        {MB_YESNO, {}, 0},
        {MB_YESNO, {L"cancel"}, 0},
        {0x7, {L"ok"}, 0},  // not a button set
    };
    for (const Case& c : cases) {
        ScriptedConsole console(c.answers);
        ScopedConsole installed(console);
        EXPECT_EQ(MessageBoxW(nullptr, L"Save changes?", L"MorvaneCAD Alert", c.type), c.expected)
            << c.type;
    }
}

TEST(MessageBox, ShowsItsTextAndRefusesAButtonItHasNot) {
    ScriptedConsole console({L"yes", L"list", L"ok"});
    ScopedConsole installed(console);
    EXPECT_EQ(MessageBox(L"Support files could not be accessed.\nExiting.", L"Alert",
                         MB_OK | MB_ICONEXCLAMATION),
              IDOK);
    ASSERT_EQ(console.Refusals().size(), 1u);
    EXPECT_NE(console.Transcript().find(L"[Warning] Alert\n  Support files could not be "
                                        L"accessed.\n  Exiting.\n"),
              std::wstring::npos);
    EXPECT_EQ(AfxMessageBox(L"text"), IDOK);  // no answers left: a lone OK box closes with OK
    EXPECT_NE(console.Transcript().find(L"ZunRX"), std::wstring::npos);
}

}  // namespace
}  // namespace zun::ui
