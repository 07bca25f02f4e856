// The command stack, and reactors that change their own list while they are notified.
#include <gtest/gtest.h>

#include "platform/cad/command_stack.h"
#include "platform/cad/editor_reactor.h"

namespace {

void Nothing() {}

TEST(CommandStack, GroupsNamesAndLookups) {
    AcEdCommandStack stack;
    EXPECT_EQ(stack.addCommand(L"G1", L"ALPHA", L"alpha_local", ACRX_CMD_MODAL, Nothing),
              Acad::eOk);
    EXPECT_EQ(stack.addCommand(L"G1", L"alpha", L"other", ACRX_CMD_MODAL, Nothing),
              Acad::eDuplicateKey);
    EXPECT_EQ(stack.addCommand(L"G1", L"", L"x", ACRX_CMD_MODAL, Nothing), Acad::eInvalidInput);
    EXPECT_EQ(stack.addCommand(L"G2", L"ALPHA", L"ALPHA", ACRX_CMD_TRANSPARENT, Nothing),
              Acad::eOk);
    // The newest group is searched first; names ignore case.
    ASSERT_NE(stack.lookupCmd(L"Alpha"), nullptr);
    EXPECT_EQ(std::wstring(stack.lookupCmd(L"Alpha")->groupName()), L"G2");
    ASSERT_NE(stack.lookupLocalCmd(L"ALPHA_LOCAL"), nullptr);
    EXPECT_EQ(stack.removeGroup(L"g2"), Acad::eOk);
    EXPECT_EQ(std::wstring(stack.lookupCmd(L"alpha")->groupName()), L"G1");
    EXPECT_EQ(stack.removeCmd(L"G1", L"ALPHA"), Acad::eOk);
    EXPECT_EQ(stack.lookupCmd(L"alpha"), nullptr);
    EXPECT_EQ(stack.removeGroup(L"G2"), Acad::eKeyNotFound);
}

TEST(CommandStack, LocalNamesClashIgnoringCaseAndHelpSetAgainReplacesTheOld) {
    AcEdCommandStack stack;
    AcEdCommand* added = nullptr;
    ASSERT_EQ(stack.addCommand(L"G", L"BETA", nullptr, ACRX_CMD_MODAL, Nothing, nullptr, -1,
                               nullptr, &added),
              Acad::eOk);
    EXPECT_STREQ(added->globalName(), L"BETA");
    EXPECT_STREQ(added->localName(), L"BETA");  // no local name: the global one
    EXPECT_STREQ(added->groupName(), L"G");
    EXPECT_EQ(stack.addCommand(L"G", L"GAMMA", L"beta", ACRX_CMD_MODAL, Nothing),
              Acad::eDuplicateKey);
    // A name that another begins with is a name of its own.
    EXPECT_EQ(stack.addCommand(L"G", L"BET", L"BETAX", ACRX_CMD_MODAL, Nothing), Acad::eOk);
    EXPECT_STREQ(stack.lookupLocalCmd(L"betax")->globalName(), L"BET");

    acedSetFunHelp(L"beta", L"old.hlp", L"OLD", 0);
    acedSetFunHelp(L"BETA", L"new.hlp", L"NEW", 0);
    const zun::cad::FunctionHelp* help = zun::cad::FindFunctionHelp(L"Beta");
    ASSERT_TRUE(help);
    EXPECT_EQ(help->file, L"new.hlp");
    EXPECT_STREQ(help->topic.data(), L"NEW");
    EXPECT_EQ(zun::cad::FindFunctionHelp(L"BET"), nullptr);
}

// Removes itself and the reactor after it when notified.
class Leaving : public AcEditorReactor {
public:
    AcEditor* editor = nullptr;
    AcEditorReactor* next = nullptr;
    int calls = 0;
    void commandEnded(const ACHAR*) override {
        ++calls;
        editor->removeReactor(this);
        editor->removeReactor(next);
    }
};

class Counting : public AcEditorReactor {
public:
    int calls = 0;
    void commandEnded(const ACHAR*) override { ++calls; }
};

TEST(EditorReactors, AReactorMayRemoveItselfAndOthersWhileNotified) {
    AcEditor editor;
    Leaving leaving;
    Counting removed, added;
    leaving.editor = &editor;
    leaving.next = &removed;
    editor.addReactor(&leaving);
    editor.addReactor(&removed);
    editor.notify([&](AcEditorReactor& r) {
        r.commandEnded(L"X");
        if (&r == &leaving) editor.addReactor(&added);
    });
    EXPECT_EQ(leaving.calls, 1);
    EXPECT_EQ(removed.calls, 0);  // removed before its turn
    EXPECT_EQ(added.calls, 0);    // added during the notification: from the next one on
    editor.notify([](AcEditorReactor& r) { r.commandEnded(L"Y"); });
    EXPECT_EQ(leaving.calls, 1);
    EXPECT_EQ(added.calls, 1);
}

}  // namespace
